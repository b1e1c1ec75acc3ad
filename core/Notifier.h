#pragma once
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>

// Desktop notifications through the freedesktop notification service on the
// session bus. Without a service (or a session bus) nothing is shown and
// nothing else changes.
namespace Notifier {

struct Shown {
    QString title;
    QString body;
};

// Shows one notification with an "Открыть" action that calls open.
void show(const QString &title, const QString &body, std::function<void()> open);

// Records every notification instead of showing it, for as long as it lives;
// open() of a recorded one does what "Открыть" would.
class Recorder {
public:
    Recorder();
    ~Recorder();
    Recorder(const Recorder &) = delete;
    Recorder &operator=(const Recorder &) = delete;
    QList<Shown> shown;
    QList<std::function<void()>> actions;
    void open(int i) const { actions.value(i) ? actions.value(i)() : void(); }
};
Recorder *recorder();

} // namespace Notifier

// Answers the service's signals: which action of which notification was
// chosen, and which were closed.
class NotificationActions : public QObject {
    Q_OBJECT
public:
    static NotificationActions *instance();
    void add(uint id, std::function<void()> open);

public slots:
    void actionInvoked(uint id, const QString &key);
    void closed(uint id, uint reason);

private:
    explicit NotificationActions(QObject *parent);
    QHash<uint, std::function<void()>> m_actions;
};
