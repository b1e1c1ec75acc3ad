/*
 * Builds a yellow bar that tells an editor its shown data changed elsewhere, and the watch that
 * decides when to show it. ChangeWatch registers its event name with the main window's
 * LiveUpdates, keeps a stamp read through a function the editor supplies, and on each wake-up
 * compares a fresh stamp with the kept one, showing the bar when they differ. The bar only emits
 * refreshClicked; reloading and calling remember() afterwards are the editor's job. "Not now"
 * merely hides the bar, so a later wake-up for the same name can show it again.
 */
#include "ChangedBar.h"

#include "LiveUpdates.h"
#include "TGenMDIForm.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSet>

// The bar is built hidden; it appears only when ChangeWatch::check finds a differing stamp, and
// the editor reacts to refreshClicked.
ChangedBar::ChangedBar(const QString &text, QWidget *parent) : QFrame(parent) {
    setObjectName(QStringLiteral("ChangedBar"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0xff, 0xf3, 0x9a));
    p.setColor(QPalette::WindowText, Qt::black);
    setPalette(p);
    setFrameShape(QFrame::StyledPanel);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(6, 2, 6, 2);
    TextLabel = new QLabel(text, this);
    TextLabel->setObjectName(QStringLiteral("ChangedText"));
    RefreshBtn = new QPushButton(QStringLiteral("Обновить"), this);
    RefreshBtn->setObjectName(QStringLiteral("ChangedRefreshBtn"));
    HideBtn = new QPushButton(QStringLiteral("Не сейчас"), this);
    HideBtn->setObjectName(QStringLiteral("ChangedHideBtn"));
    // A shortcut marked in the label text moves focus to the refresh button, because a label
    // cannot take focus itself.
    TextLabel->setBuddy(RefreshBtn);
    row->addWidget(TextLabel, 1);
    row->addWidget(RefreshBtn);
    row->addWidget(HideBtn);
    connect(RefreshBtn, &QPushButton::clicked, this, &ChangedBar::refreshClicked);
    // Hiding leaves the kept stamp as it was, so the next wake-up for this name whose stamp still
    // differs shows the bar again.
    connect(HideBtn, &QPushButton::clicked, this, &QWidget::hide);
    hide();
}

ChangeWatch::ChangeWatch(QWidget *owner, ChangedBar *bar) : m_owner(owner), m_bar(bar) {}

// Only a watch that follow() registered is unregistered, and only while the main window and its
// LiveUpdates still exist.
ChangeWatch::~ChangeWatch() {
    if (m_name.isEmpty())
        return;
    if (TGenMDIForm *main = TGenMDIForm::instance())
        if (LiveUpdates *live = main->liveUpdates())
            live->unwatch(m_name);
}

// The name is re-registered only when it changes, and the old name is dropped first. Without
// LiveUpdates the name is cleared, which turns check() and remember() into no-ops. remember() then
// takes the stamp of what is loaded now.
void ChangeWatch::follow(const QString &eventName, std::function<QString()> stamp) {
    LiveUpdates *live = TGenMDIForm::instance() ? TGenMDIForm::instance()->liveUpdates() : nullptr;
    if (eventName != m_name && live) {
        if (!m_name.isEmpty())
            live->unwatch(m_name);
        live->watch(eventName);
    }
    m_name = live ? eventName : QString();
    m_read = std::move(stamp);
    remember();
}

void ChangeWatch::remember() {
    // Nothing to read before follow() has supplied both a name and a reader.
    if (m_name.isEmpty() || !m_read)
        return;
    // A stamp that cannot be read now is read at the next wake-up.
    try {
        // A failed read leaves the stamp empty; check() then takes its next reading as the new
        // baseline instead of showing the bar.
        m_stamp = m_read();
    } catch (const std::exception &) {
        m_stamp.clear();
    }
}

bool ChangeWatch::check(const QSet<QString> &names) {
    // True means handled: the wake-up is not for this editor, or the bar is already up and reading
    // again would change nothing.
    if (m_name.isEmpty() || !names.contains(m_name) || m_bar->isVisibleTo(m_owner))
        return true;
    // The editor's own action may be waiting on a dialog; its writes are
    // remembered when it ends.
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget())
        return false;
    const QString now = m_read();
    // With no baseline (an earlier read failed), the current stamp becomes it and the bar stays
    // hidden; only a later differing stamp shows it.
    if (m_stamp.isEmpty()) {
        m_stamp = now;
        return true;
    }
    // The kept stamp is not replaced here, so the bar keeps reflecting the difference until the
    // editor calls remember() after reloading.
    if (now != m_stamp)
        m_bar->show();
    return true;
}

// Visible relative to the owner, so the answer does not depend on whether the owner's window is
// shown right now.
bool ChangeWatch::isShown() const {
    return m_bar->isVisibleTo(m_owner);
}

void ChangeWatch::hide() {
    m_bar->hide();
}
