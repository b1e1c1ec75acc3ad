#pragma once
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <functional>

class DbEvents;
class QAbstractScrollArea;
class QSystemTrayIcon;
class TGenMDIForm;
struct DbConfig;

// An element that reaches the user and may be worth a notification: a
// document waiting for the user's action, a mission given or returned to the
// user, a new message in one they take part in.
struct NewElement {
    QString key;  // the element and its state: a new state is a new element
    QString kind; // "На согласование", "Новое поручение", ...
    QString name; // the document's or the mission's name
    std::function<void()> open;
};

// Runs a list's reload and puts its scroll position back, so a refresh the
// user did not ask for moves nothing under their eyes.
void reloadKeepingScroll(QAbstractScrollArea *view, const std::function<void()> &reload);
// True when the wake-up names include the session user's own event.
bool wokenForMe(const QSet<QString> &names);

// Keeps the program's windows current with what other users do: the database
// posts an event per affected user (and per changed document or mission) at
// commit; on a wake-up, at most once per kMinInterval, the open windows read
// again what they show, new elements are announced on the desktop and the
// tray icon shows how many there are. No timer asks the database anything:
// without events nothing runs.
class LiveUpdates : public QObject {
    Q_OBJECT
public:
    static constexpr int kMinInterval = 300; // ms between two refreshes

    explicit LiveUpdates(TGenMDIForm *main);
    ~LiveUpdates() override;

    // The event names: one per user, per document and per mission.
    static QString userEvent(int userId);
    static QString documentEvent(int documentId);
    static QString missionEvent(int missionId);

    // Listens for the user's events on an attachment with these settings.
    void start(const DbConfig &cfg, int userId);
    void stop();
    bool isListening() const;

    // An editor listens for its document's or mission's name while it is open.
    void watch(const QString &name);
    void unwatch(const QString &name);

    // The database woke the program with these names.
    void wake(const QStringList &names);
    // The data module's connection was lost and made anew.
    void reconnected();

    int refreshCount() const { return m_refreshes; }
    int newElementCount() const { return m_newCount; }
    QSystemTrayIcon *tray() const { return m_tray; }

signals:
    // After each refresh the wake-ups caused (tests and benchmarks wait for it).
    void refreshed();
    void listening();

private:
    void refresh();
    void announce(const QList<NewElement> &elements);
    void updateTray();
    QStringList names() const;

    TGenMDIForm *m_main;
    DbEvents *m_events = nullptr;
    QSystemTrayIcon *m_tray = nullptr;
    QTimer m_timer;
    QElapsedTimer m_last;
    QSet<QString> m_pending;      // names of wake-ups not refreshed yet
    QHash<QString, QSet<QString>> m_deferred; // names for windows that were busy, by object name
    QHash<QString, int> m_watched; // editors' names, with how many watch each
    int m_userId = 0;
    int m_refreshes = 0;
    int m_newCount = 0;
    bool m_reported = false;
    bool m_known = false;     // the first look at the new elements only learns them
    QSet<QString> m_seen;     // keys of the new elements known so far
};
