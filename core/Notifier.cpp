/*
 * Shows desktop notifications through the freedesktop notification service and runs a callback
 * when the user picks one's action. While a Recorder lives, show() only appends the title, body
 * and callback to it. Otherwise show() sends an asynchronous Notify call; when the reply brings
 * the id the service gave the notification, the NotificationActions singleton stores the callback
 * under that id. That singleton's ActionInvoked handler runs the stored callback, and
 * NotificationClosed drops it, so the id-to-callback table is the state shared between the sending
 * and the answering side.
 */
#include "Notifier.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusMessage>
#include <QHash>

namespace {
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
// Holds the most recently constructed Recorder; show() checks it first.
Notifier::Recorder *g_recorder = nullptr;
} // namespace

namespace Notifier {

Recorder::Recorder() {
    g_recorder = this;
}
Recorder::~Recorder() {
    // Only the recorder that is current clears the pointer, so destroying an older one leaves a
    // newer one in place.
    if (g_recorder == this)
        g_recorder = nullptr;
}
Recorder *recorder() {
    return g_recorder;
}

void show(const QString &title, const QString &body, std::function<void()> open) {
    if (g_recorder) {
        g_recorder->shown << Shown{title, body};
        g_recorder->actions << std::move(open);
        return;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // Created before the call goes out, so its bus subscriptions exist before any action signal
    // for this notification can arrive; it also owns the watcher.
    NotificationActions *actions = NotificationActions::instance();
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    // Notify arguments in the specification's order: application name, replaces id 0 for a new
    // notification, icon, summary, body, action key and label pairs, no hints, and -1 for the
    // server's default timeout.
    call << QStringLiteral("ORVELIN") << uint(0) << QStringLiteral("orvelin") << title << body
         << QStringList{QStringLiteral("default"), QStringLiteral("Открыть"), QStringLiteral("open"),
                        QStringLiteral("Открыть")}
         << QVariantMap{} << int(-1);
    // Asynchronous: a missing or slow service never holds the window.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), actions);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, actions,
                     [actions, open = std::move(open)](QDBusPendingCallWatcher *w) {
                         // The reply value is the id the service assigned; the action and close
                         // signals carry the same id.
                         const QDBusPendingReply<uint> reply = *w;
                         // On an error reply nothing is stored, so the callback is dropped.
                         if (!reply.isError())
                             actions->add(reply.value(), open);
                         // Deleted later because the watcher is still delivering its finished
                         // signal.
                         w->deleteLater();
                     });
}

} // namespace Notifier

NotificationActions::NotificationActions(QObject *parent) : QObject(parent) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The bus offers its signals by name only.
    bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                SLOT(actionInvoked(uint, QString)));
    bus.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                SLOT(closed(uint, uint)));
}

NotificationActions *NotificationActions::instance() {
    // Built once on first use and parented to the application object, which deletes it on exit.
    static NotificationActions *one = new NotificationActions(qApp);
    return one;
}

void NotificationActions::add(uint id, std::function<void()> open) {
    m_actions.insert(id, std::move(open));
}

void NotificationActions::actionInvoked(uint id, const QString &) {
    // The signals come for every notification on the bus, including other programs'; value() gives
    // an empty function for an unknown id, which is skipped. The entry stays, so the action can
    // run again until the notification closes.
    if (const auto open = m_actions.value(id))
        open();
}

void NotificationActions::closed(uint id, uint) {
    m_actions.remove(id);
}
