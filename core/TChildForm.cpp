/*
 * Gives every child window its part in the main window's bookkeeping. The window reports its
 * activation, hands replies to its caller by number, and is released from the main form when it
 * closes. Closing runs through closeEvent whether it starts at the window or at its ChildFrame.
 * The close is asked once, dependent families close first, a normal-state placement is saved, the
 * main form releases the window, and the opener returns to the front. ChildFrame marks a close
 * that comes from the frame, so the window does not also delete the frame.
 */
#include "TChildForm.h"

#include "Ini.h"
#include "Msg.h"
#include "TGenMDIForm.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QTextEdit>
#include <QShortcut>

TChildForm::TChildForm(TGenMDIForm *main) : QWidget(nullptr), m_main(main) {}

// Covers a window destroyed without passing through closeEvent, which releases it earlier.
TChildForm::~TChildForm() {
    if (m_main)
        m_main->releaseChild(this);
}

QMdiSubWindow *TChildForm::subWindow() const {
    return qobject_cast<QMdiSubWindow *>(parentWidget());
}

// metaObject gives the most derived class that declares Q_OBJECT, so each window type saves its
// own placement.
QString TChildForm::className() const {
    return QString::fromLatin1(metaObject()->className());
}

void TChildForm::activated() {
    if (m_main)
        m_main->pressWindowButton(m_number);
    // Replies that a picker wrote while this window was in the background are read as soon as it
    // comes forward.
    ReadReplies();
}

QString TChildForm::takeReply(int slot) {
    return m_main ? m_main->takeReply(m_number, slot) : QString();
}

void TChildForm::setCaller(int windowNumber) {
    m_callerNumber = windowNumber;
    m_callerWindow = nullptr;
    // The last listed window with that number wins; when none has it, the opener stays as it was.
    if (m_main)
        for (TChildForm *w : m_main->childWindows())
            if (w->windowNumber() == windowNumber)
                m_callerWindow = w;
    if (m_callerWindow)
        m_opener = m_callerWindow;
}

void TChildForm::replyToCaller(int slot, const QString &value) {
    // The pointer alone is not enough. The number is checked again and the window must still be
    // listed, since a closed caller's number may have passed to another window.
    if (m_main && m_callerWindow && m_callerWindow->windowNumber() == m_callerNumber &&
        m_main->childWindows().contains(m_callerWindow.data()))
        m_main->setReply(m_callerNumber, slot, value);
}

bool TChildForm::closeWindow() {
    if (QMdiSubWindow *sub = subWindow())
        return sub->close();
    return close();
}

bool TChildForm::queryClose() {
    // The answer is cached until closeEvent accepts, so asking again within the same close does
    // not show the question twice.
    if (!m_closeApproved)
        m_closeApproved = canClose();
    return m_closeApproved;
}

bool TChildForm::askSaveOnClose(const QString &question, const std::function<bool()> &save) {
    switch (Msg::show(QMessageBox::Warning, QStringLiteral("Закрытие окна"), question,
                      QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel)) {
    case QMessageBox::Yes:
        return save();
    case QMessageBox::No:
        return true;
    // Cancel and a dismissed box, which returns the default button, both keep the window open.
    default:
        return false;
    }
}

void TChildForm::closeEvent(QCloseEvent *e) {
    // A window closes once: a second request (a family closed twice over)
    // neither asks nor saves again.
    if (m_closed) {
        e->accept();
        return;
    }
    if (!queryClose()) {
        e->ignore();
        return;
    }
    m_closeApproved = false;
    m_closed = true;
    // Recorded before the release below, while the main form still counts this window as its
    // active child.
    m_closingActive = m_main && m_main->activeChild() == this;
    if (m_main)
        for (const QString &family : dependentFamilies())
            m_main->CloseWindowFamily(family);
    QMdiSubWindow *frame = subWindow();
    // The geometry of a maximised or minimised frame is not its normal placement, so only a normal
    // one is saved.
    if (frame && !frame->isMaximized() && !frame->isMinimized()) {
        const QRect g = frame->geometry();
        SaveWindowPlacement(className(), g.left(), g.width(), g.height(), g.top());
    }
    e->accept();
    // Number, name, button and slots are free from now on, not only once the
    // window object is finally deleted.
    if (m_main)
        m_main->releaseChild(this);
    // A window that closes itself takes its frame along.
    if (frame && !m_frameClosing) {
        frame->hide();
        frame->deleteLater();
        if (m_main)
            m_main->returnToOpener(this);
    }
}

void ChildFrame::closeEvent(QCloseEvent *e) {
    auto *child = qobject_cast<TChildForm *>(widget());
    if (child)
        child->m_frameClosing = true;
    QMdiSubWindow::closeEvent(e);
    // A refused close clears the mark, so a later close from the window itself still removes the
    // frame.
    if (child && !e->isAccepted())
        child->m_frameClosing = false;
    // Only now: the work area has already handed activation to some other
    // window while the closing one was hidden.
    if (child && e->isAccepted() && child->m_main)
        child->m_main->returnToOpener(child);
}

void TChildForm::setWindowKeys(const std::function<void()> &onEnter) {
    if (onEnter)
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter})
            new QShortcut(QKeySequence(key), this, this, onEnter, Qt::WidgetWithChildrenShortcut);
    new QShortcut(
        QKeySequence(Qt::Key_Escape), this, this, [this] { closeWindow(); }, Qt::WidgetWithChildrenShortcut);
}

// The default has nothing to read again, so every change counts as handled.
bool TChildForm::liveChange(const QSet<QString> &) {
    return true;
}

bool TChildForm::userBusy() const {
    // An open popup anywhere, such as a menu or a combo list, counts, even outside this window.
    if (QApplication::activePopupWidget())
        return true;
    QWidget *focus = QApplication::focusWidget();
    if (!focus || !isAncestorOf(focus))
        return false;
    if (auto *line = qobject_cast<QLineEdit *>(focus))
        return !line->isReadOnly();
    if (auto *text = qobject_cast<QTextEdit *>(focus))
        return !text->isReadOnly();
    // A combo box counts when it takes typing or its list is open; any focused spin box counts.
    if (auto *combo = qobject_cast<QComboBox *>(focus))
        return combo->isEditable() || combo->view()->isVisible();
    return qobject_cast<QAbstractSpinBox *>(focus) != nullptr;
}
