/*
 * Turns database events into window refreshes and desktop notices. start() makes a DbEvents
 * listener for the user's event plus the names editors watch; delivered names go to wake(), which
 * gathers them in m_pending and arms a single-shot timer, so refreshes come at most once per
 * kMinInterval. refresh() hands the gathered names to each child window's liveChange, keeps them
 * for windows that answer false and retries later, and, when the user's own event is among them,
 * passes the main form's new elements to announce(), which sets the tray count and notifies about
 * keys not seen before.
 */
#include "LiveUpdates.h"

#include "Db.h"
#include "DbEvents.h"
#include "Notifier.h"
#include "Session.h"
#include "Settings.h"
#include "TChildForm.h"
#include "TGenMDIForm.h"

#include <QApplication>
#include <QIcon>
#include <QAbstractScrollArea>
#include <QPainter>
#include <QScrollBar>
#include <QStatusBar>
#include <QSystemTrayIcon>

namespace {
// Every event name starts with this prefix; userEvent(7) gives the prefix followed by "U7".
const QString kPrefix = QStringLiteral("ORVELIN_");
const QString kUnavailable = QStringLiteral("Обновление списков по изменениям других пользователей недоступно "
                                            "(канал событий сервера закрыт): списки обновляются как прежде.");

// The tray picture: the program's icon with the number over it.
QIcon trayIcon(int count) {
    // Drawn at 32×32 on a transparent ground; without a window icon a blue rounded square stands
    // in.
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QIcon app = QApplication::windowIcon();
    if (!app.isNull())
        p.drawPixmap(0, 0, app.pixmap(32, 32));
    else {
        p.setBrush(QColor(0x3a, 0x7b, 0xd5));
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRectF(2, 2, 28, 28), 5, 5);
    }
    // No badge for zero; above 99 it shows "99+" in a smaller font so three characters fit the
    // 20-pixel circle.
    if (count > 0) {
        p.setBrush(QColor(0xd9, 0x30, 0x30));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRectF(12, 12, 20, 20));
        QFont f = p.font();
        f.setPixelSize(count > 99 ? 8 : 12);
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QRectF(12, 12, 20, 20), Qt::AlignCenter, count > 99 ? QStringLiteral("99+") : QString::number(count));
    }
    p.end();
    return QIcon(pm);
}
} // namespace

void reloadKeepingScroll(QAbstractScrollArea *view, const std::function<void()> &reload) {
    // Both positions are read before the reload and set after it; a position past the new maximum
    // is clamped by the scroll bar.
    const int v = view->verticalScrollBar()->value();
    const int h = view->horizontalScrollBar()->value();
    reload();
    view->verticalScrollBar()->setValue(v);
    view->horizontalScrollBar()->setValue(h);
}

bool wokenForMe(const QSet<QString> &names) {
    // Compares against the session's user ID at call time, not against the ID given to start().
    return names.contains(LiveUpdates::userEvent(session().UserId));
}

// The single-shot timer fires only when wake() or refresh() arms it.
LiveUpdates::LiveUpdates(TGenMDIForm *main) : QObject(main), m_main(main) {
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &LiveUpdates::refresh);
}

LiveUpdates::~LiveUpdates() {
    stop();
}

QString LiveUpdates::userEvent(int userId) {
    return kPrefix + QLatin1Char('U') + QString::number(userId);
}
QString LiveUpdates::documentEvent(int documentId) {
    return kPrefix + QLatin1Char('D') + QString::number(documentId);
}
QString LiveUpdates::missionEvent(int missionId) {
    return kPrefix + QLatin1Char('M') + QString::number(missionId);
}

// Calling stop() first lets a second start replace the listener; m_known is cleared so the first
// announcement after a start only learns the elements.
void LiveUpdates::start(const DbConfig &cfg, int userId) {
    stop();
    m_userId = userId;
    m_reported = false;
    m_known = false;
    m_events = new DbEvents(this);
    connect(m_events, &DbEvents::delivered, this, &LiveUpdates::wake);
    connect(m_events, &DbEvents::listening, this, [this](bool again) {
        // Clearing m_reported lets a later loss show the status message again.
        m_reported = false;
        // While the attachment was lost anything may have changed unseen.
        if (again)
            wake(names());
        emit listening();
    });
    connect(m_events, &DbEvents::unavailable, this, [this](const QString &why) {
        // The message shows once until the listener reports listening again.
        if (m_reported)
            return;
        m_reported = true;
        m_main->statusBar()->showMessage(kUnavailable);
        qInfo("events unavailable: %s", qPrintable(why));
    });
    m_events->start(cfg, names());
    // The tray icon is made once; stop() leaves it, so a later start reuses it.
    if (QSystemTrayIcon::isSystemTrayAvailable() && !m_tray) {
        m_tray = new QSystemTrayIcon(trayIcon(0), this);
        m_tray->setToolTip(QStringLiteral("ORVELIN"));
        connect(m_tray, &QSystemTrayIcon::activated, this, [this] {
            if (m_main->onOpenNewElements)
                m_main->onOpenNewElements();
        });
        m_tray->show();
    }
    // What is new already at login is known, not announced.
    wake({userEvent(userId)});
}

void LiveUpdates::stop() {
    m_timer.stop();
    delete m_events;
    m_events = nullptr;
    m_pending.clear();
    m_deferred.clear();
}

bool LiveUpdates::isListening() const {
    return m_events && m_events->isListening();
}

QStringList LiveUpdates::names() const {
    // The user's own event comes first, then the watched names in hash order.
    QStringList all{userEvent(m_userId)};
    for (auto it = m_watched.cbegin(); it != m_watched.cend(); ++it)
        all << it.key();
    return all;
}

void LiveUpdates::watch(const QString &name) {
    // Only the first watch of a name, count 0 to 1, changes what is listened for; without a
    // listener the name is picked up by names() at the next start.
    if (m_watched[name]++ == 0 && m_events)
        m_events->setNames(names());
}

void LiveUpdates::unwatch(const QString &name) {
    // Unknown names are ignored; a name watched twice stays until unwatched twice.
    auto it = m_watched.find(name);
    if (it == m_watched.end())
        return;
    if (--it.value() > 0)
        return;
    m_watched.erase(it);
    if (m_events)
        m_events->setNames(names());
}

void LiveUpdates::wake(const QStringList &names) {
    for (const QString &n : names)
        m_pending.insert(n);
    if (m_timer.isActive())
        return;
    // The first wake-up after a quiet spell runs at once (after the events
    // already queued); the next ones wait out the interval, together.
    const qint64 since = m_last.isValid() ? m_last.elapsed() : kMinInterval;
    m_timer.start(int(qMax<qint64>(0, kMinInterval - since)));
}

void LiveUpdates::reconnected() {
    if (m_events)
        m_events->reconnect();
    // Every listened name counts as woken, so each window reads again.
    wake(names());
}

void LiveUpdates::refresh() {
    // Both sets are emptied before the windows run, so wake-ups that arrive meanwhile form the
    // next batch.
    const QSet<QString> names = std::exchange(m_pending, {});
    QHash<QString, QSet<QString>> deferred = std::exchange(m_deferred, {});
    m_last.restart();
    ++m_refreshes;
    for (TChildForm *f : m_main->childWindows()) {
        QSet<QString> its = names;
        // A window gets the new names plus those kept for it earlier; names kept for windows no
        // longer open are dropped with `deferred`.
        its.unite(deferred.take(f->objectName()));
        if (its.isEmpty())
            continue;
        bool done = true;
        // One window's failure leaves the others current.
        try {
            done = f->liveChange(its);
        } catch (const std::exception &) {
        }
        // A window that throws counts as done, so its names are not retried.
        if (!done)
            m_deferred.insert(f->objectName(), its);
    }
    if (names.contains(userEvent(m_userId)) && m_main->onNewElements) {
        try {
            announce(m_main->onNewElements());
        } catch (const std::exception &) {
        }
    }
    // While any window is deferred, another refresh comes after the full interval.
    if (!m_deferred.isEmpty())
        m_timer.start(kMinInterval);
    emit refreshed();
}

void LiveUpdates::announce(const QList<NewElement> &elements) {
    // The count covers all elements, the notice only keys not in m_seen: a first call with {a, b}
    // only learns them, a next one with {a, b, c} announces c alone, and an empty list clears
    // m_seen, so a key that comes back is announced again.
    QSet<QString> keys;
    for (const NewElement &e : elements)
        keys.insert(e.key);
    m_newCount = int(elements.size());
    updateTray();
    QList<NewElement> fresh;
    if (m_known)
        for (const NewElement &e : elements)
            if (!m_seen.contains(e.key))
                fresh << e;
    m_seen = keys;
    m_known = true;
    if (fresh.isEmpty() || !UserSettings::load().notifications)
        return;
    // The notice may be clicked after the main form is gone; QPointer turns null then.
    QPointer<TGenMDIForm> main = m_main;
    auto forward = [main] {
        if (!main)
            return;
        if (main->isMinimized())
            main->showNormal();
        main->raise();
        main->activateWindow();
    };
    // One new element gets its own notice that opens it; several get one notice with the count
    // that opens the list of new elements.
    if (fresh.size() == 1) {
        const NewElement e = fresh.first();
        Notifier::show(e.kind + QStringLiteral(": ") + e.name, QString(), [forward, open = e.open] {
            forward();
            if (open)
                open();
        });
        return;
    }
    Notifier::show(QStringLiteral("Новых элементов: %1").arg(fresh.size()), QString(), [forward, main] {
        forward();
        if (main && main->onOpenNewElements)
            main->onOpenNewElements();
    });
}

void LiveUpdates::updateTray() {
    // Without a system tray there is no icon to update.
    if (!m_tray)
        return;
    m_tray->setIcon(trayIcon(m_newCount));
    m_tray->setToolTip(m_newCount ? QStringLiteral("ORVELIN: новых элементов %1").arg(m_newCount)
                                  : QStringLiteral("ORVELIN: новых элементов нет"));
}
