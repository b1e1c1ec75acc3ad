#pragma once
#include <QObject>
#include <QStringList>

#include <future>
#include <memory>

struct DbConfig;

// Listens for events the database posts (POST_EVENT in triggers) on an
// attachment of its own, in a thread of its own: statements of the data
// module never wait for it, and a server whose event port cannot be reached
// (a connect that hangs behind a firewall) holds nothing but this thread.
// Each name is registered with the engine and registered again after every
// delivery; the engine's callback only hands the delivery to that thread,
// which tells the GUI thread through queued signals.
class DbEvents : public QObject {
    Q_OBJECT
public:
    explicit DbEvents(QObject *parent = nullptr);
    ~DbEvents() override; // cancels the registrations and detaches

    // Attaches with these settings and registers the names; asynchronous.
    void start(const DbConfig &cfg, const QStringList &names);
    void stop();
    // The whole set of names to listen for.
    void setNames(const QStringList &names);
    // The data module attached anew: so does the listener, when it lost its
    // attachment too (it also tries by itself, at growing intervals).
    void reconnect();
    bool isListening() const;

signals:
    // Names whose count grew since the last delivery.
    void delivered(const QStringList &names);
    // The names are registered; reconnected: after an attachment that was
    // lost, so anything may have changed unseen.
    void listening(bool reconnected);
    // The events cannot be received (the engine's text); said once per loss.
    void unavailable(const QString &why);

private:
    struct Worker;
    std::shared_ptr<Worker> m_worker;
    std::future<void> m_stopped; // ready once the listener thread has ended
};
