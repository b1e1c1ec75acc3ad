#pragma once
#include <QObject>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <functional>
#include <future>
#include <memory>
#include <thread>
#include <utility>

#include "core/Application.h"
#include "core/Db.h"
#include "core/Msg.h"
#include "core/TDM.h"

class SidePanel;
class TChildForm;
class TGenMDIForm;

namespace TestSupport {

// A fresh folder that stands for the program's folder (config.ini and the
// other files), with a fresh copy of the database built from the scripts.
class Env {
public:
    enum class Data { Empty, Demo };
    explicit Env(Data data = Data::Empty, bool open = true);
    ~Env();
    QString dir() const { return m_dir.path(); }
    QString dbPath() const;
    void writeConfig(const QString &host, const QString &database, int port = 3050);
    bool open();

private:
    QTemporaryDir m_dir;
};

QString templatePath(Env::Data data);

// The private Firebird server of this test run (scripts/test.sh): points the
// environment at its database and opens it as the program would. False when
// no server was started; the caller then skips. The database is shared by
// every test of the run, so fixture names must be unique per test.
bool useServer(Env &env);
// A second client's own connection to that server database (Db::Use makes
// it current on a thread); its writes wait lockTimeout seconds for a row.
std::unique_ptr<DbConnection> secondClient(int lockTimeout = 10);
// The two clients of a test on that server: this one (a fresh Env pointed at
// it) and `other`. start() is false when no server was started; the test
// then skips.
struct TwoClients {
    std::unique_ptr<Env> env;
    std::unique_ptr<DbConnection> other;
    bool start(int lockTimeout = 10);
    void stop();
};

// A test object whose functions run with both clients; each skips when no
// server was started for the run.
class TwoClientTest : public QObject {
    Q_OBJECT
protected:
    TwoClients clients;
    // The rows of a race whose first client commits or rolls back ("commit").
    static void commitOrRollBack();
private slots:
    void init();
    void cleanup();
};

// Runs `second` on the other client's connection in a thread while this
// thread holds `first` open; 700 ms later ends `first` (commit, or roll back
// when commit is false) and waits for the thread. Tells whether the second
// was still waiting when the first ended, and what it gave (its exception
// comes through).
template <class R>
std::pair<bool, R> whileHeld(DbConnection &other, std::unique_ptr<Transaction> &first, bool commit,
                             const std::function<R()> &second) {
    std::promise<R> done;
    std::future<R> result = done.get_future();
    std::thread client([&] {
        Db::Use use(other);
        try {
            done.set_value(second());
        } catch (...) {
            done.set_exception(std::current_exception());
        }
    });
    const bool waited = result.wait_for(std::chrono::milliseconds(700)) == std::future_status::timeout;
    if (commit)
        first->commit();
    first.reset();
    client.join();
    return {waited, result.get()};
}
QString sourceDir();

// Fixture rows. Passwords use few iterations so tests stay quick.
int addDepartment(const QString &name, int parentId, int level, bool visible = true);
int addStatus(const QString &title);
void grant(int statusId, const QString &keyword, int read = 1, int write = 0, int del = 0);
int addPost(const QString &name, int departmentId, int count = 1);
int addUser(const QString &name, const QString &login, const QString &password, int departmentId,
            int statusId, bool visible = true, int postId = 0);
int rootDepartment();

// Fills the session for a user as a successful login does.
void loginAs(int userId);
int userIdByLogin(const QString &login);

// Pages the engine fetched for this connection so far: a count that shows
// which rows a statement reads, whatever the machine's speed.
qint64 pageFetches();

// A main window after login, shown offscreen.
std::unique_ptr<TGenMDIForm> mainWindow();

// What a side panel shows after a link up to the next link: the blue
// counter or nothing; "<no link>" when no panel has the link.
QString linkSuffix(const SidePanel *panel, const QString &anchor);

// Types text of any script into the focused widget (keyClicks handles Latin-1 only).
void typeText(QWidget *w, const QString &text);

// --- which window the user faces after a close
// The child window that is active once the closed one is really gone (its
// pending events and deferred deletion done): after a picker or dialog
// closes, its caller, which has read its reply slots by then.
TChildForm *activeAfterClose(TGenMDIForm *w);
// ---

template <class T> T *child(QObject *root, const QString &name) {
    return root->findChild<T *>(name);
}

template <class T> int runOne(int argc, char *argv[]) {
    T tc;
    return QTest::qExec(&tc, argc, argv);
}
// Runs the test objects one after the other; failed when any failed.
template <class... Tests> int runEach(int argc, char *argv[]) {
    int status = 0;
    ((status |= runOne<Tests>(argc, argv)), ...);
    return status;
}
} // namespace TestSupport

#define ORVELIN_TEST_MAINS(...)                                                                              \
    int main(int argc, char *argv[]) {                                                                       \
        OrvelinApplication app(argc, argv);                                                                  \
        TDM dm;                                                                                              \
        return TestSupport::runEach<__VA_ARGS__>(argc, argv);                                                \
    }

#define ORVELIN_TEST_MAIN(TestObject)                                                                        \
    int main(int argc, char *argv[]) {                                                                       \
        OrvelinApplication app(argc, argv);                                                                  \
        TDM dm;                                                                                              \
        TestObject tc;                                                                                       \
        return QTest::qExec(&tc, argc, argv);                                                                \
    }
