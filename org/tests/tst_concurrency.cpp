// Two clients at once, on the private server of the test run: the second
// client works on a thread of its own with its own connection, started at
// the very moment the first has made its checks and is about to write.
#include "tests/support/TestSupport.h"

#include "core/Db.h"
#include "core/Session.h"
#include "org/DepartmentData.h"
#include "org/OrgData.h"
#include "org/PostData.h"
#include "org/StatusData.h"
#include "org/UserData.h"

#include <QDateTime>
#include <chrono>
#include <functional>
#include <future>
#include <thread>

using namespace TestSupport;

namespace {

// Runs `first` on this client; when it reaches its write, `second` runs on
// the other client's thread. The first goes on once the second has finished,
// or after a while when the second waits for a row the first holds.
// Gives whether each was refused.
QPair<bool, bool> race(DbConnection &other, const std::function<bool()> &first,
                       const std::function<bool()> &second) {
    std::promise<bool> secondDone;
    std::future<bool> secondResult = secondDone.get_future();
    std::thread thread;
    auto startSecond = [&] {
        thread = std::thread([&] {
            Db::Use use(other);
            try {
                secondDone.set_value(second());
            } catch (...) {
                secondDone.set_exception(std::current_exception());
            }
        });
    };
    OrgData::setBeforeWrite([&] {
        startSecond();
        secondResult.wait_for(std::chrono::milliseconds(1500));
    });
    bool firstRefused = false;
    try {
        firstRefused = first();
    } catch (...) {
        if (thread.joinable())
            thread.join();
        throw;
    }
    OrgData::setBeforeWrite(nullptr);
    if (!thread.joinable()) // the first was refused before it came to write
        startSecond();
    thread.join();
    return {firstRefused, secondResult.get()};
}

} // namespace

class TstConcurrency : public QObject {
    Q_OBJECT
    std::unique_ptr<Env> env;
    std::unique_ptr<DbConnection> other;
    QString run; // names are unique per run: the server database is shared
    int root = 0;
    QString rootName;

    static int count(const QString &sql, const QVariantList &params) {
        return Db::scalar(sql, params).toInt();
    }

private slots:
    void init() {
        env = std::make_unique<Env>(Env::Data::Empty, false);
        if (!useServer(*env))
            QSKIP("no Firebird server was started for this run (ORVELIN_TEST_SERVER_HOST/DB)");
        other = secondClient(5);
        run = QString::number(QDateTime::currentMSecsSinceEpoch() % 100000000);
        root = rootDepartment();
        rootName = Db::scalar(QStringLiteral("select NAME from DEPARTMENT where ID=?"), {root}).toString();
    }
    void cleanup() {
        other.reset();
        env.reset();
    }

    // Two clients create the same thing within milliseconds: one succeeds,
    // the other is refused with the duplicate (or full post) answer, never a
    // database error, and the database holds one.
    void concurrentCreate_data() {
        QTest::addColumn<QString>("what");
        for (const char *c : {"department", "post", "status", "user name", "login", "last free place",
                              "import against editor"})
            QTest::newRow(c) << QString::fromLatin1(c);
    }
    void concurrentCreate() {
        QFETCH(QString, what);
        const QString name = what + QStringLiteral(" ") + run;
        std::function<bool()> create;
        std::function<bool()> create2;
        QString stored;
        QVariantList params;
        if (what == "department") {
            create = [&] {
                return DepartmentData::create(name, {}, rootName) == DepartmentData::Outcome::Duplicate;
            };
            create2 = create;
            stored = "select count(*) from DEPARTMENT where NAME=? and VISIBLE=1";
            params = {name};
        } else if (what == "post") {
            const int dep = addDepartment(name, root, 1);
            create = [=] {
                return PostData::create(dep, QStringLiteral("Инженер"), 1) == PostData::Outcome::Duplicate;
            };
            create2 = create;
            stored = "select count(*) from POST where DEPARTMENT_ID=? and VISIBLE=1";
            params = {dep};
        } else if (what == "status") {
            create = [&] { return StatusData::create(name) == StatusData::Outcome::Duplicate; };
            create2 = create;
            stored = "select count(*) from STATUS where TITLE=? and VISIBLE=1";
            params = {name};
        } else {
            // The second client takes another post and status where the
            // unique indexes alone must decide; a post's last place is one row
            // that both lock.
            const int dep = addDepartment(name, root, 1);
            const bool samePlace = what == "last free place";
            addPost(QStringLiteral("Инженер"), dep, samePlace ? 1 : 5);
            addPost(QStringLiteral("Техник"), dep, 5);
            addStatus(name);
            addStatus(name + " 2");
            auto user = [=](const QString &userName, const QString &login, bool second) {
                UserData::Request r;
                r.name = userName;
                r.login = login;
                r.parole = QStringLiteral("x");
                r.department = name;
                r.post = second && !samePlace ? QStringLiteral("Техник") : QStringLiteral("Инженер");
                r.status = second && !samePlace ? name + " 2" : name;
                return r;
            };
            auto refused = [](const UserData::Request &r, UserData::Outcome expected) {
                return UserData::save(r).outcome == expected;
            };
            const QString login = QStringLiteral("l") + run;
            using O = UserData::Outcome;
            if (what == "user name") {
                create = [=] { return refused(user(name, login + "a", false), O::NameTaken); };
                create2 = [=] { return refused(user(name, login + "b", true), O::NameTaken); };
            } else if (what == "login") {
                create = [=] { return refused(user(name + "a", login, false), O::LoginTaken); };
                create2 = [=] { return refused(user(name + "b", login, true), O::LoginTaken); };
            } else if (samePlace) {
                create = [=] { return refused(user(name + "a", login + "a", false), O::PostFull); };
                create2 = [=] { return refused(user(name + "b", login + "b", true), O::PostFull); };
            } else {
                create = [=] {
                    UserData::Target t;
                    UserData::resolve(name, QStringLiteral("Инженер"), name, t);
                    return UserData::importBatch(t, {{name + "a", login}}) == QList<O>{O::LoginTaken};
                };
                create2 = [=] { return refused(user(name + "b", login, true), O::LoginTaken); };
            }
            stored = "select count(*) from USERS where DEPARTMENT_ID=? and VISIBLE=1";
            params = {dep};
        }
        const auto [firstRefused, secondRefused] = race(*other, create, create2);
        QCOMPARE(count(stored, params), 1);
        QVERIFY2(firstRefused != secondRefused, "exactly one of the two is refused");
    }

    // Two administrators save rights of one status at once, both adding the
    // same keyword, each with another flag: one row, both flags.
    void concurrentRightsSaves() {
        const int status = addStatus(QStringLiteral("Права ") + run);
        const QString keyword = QStringLiteral("StructureManager");
        auto edit = [=](StatusData::Flags f) {
            return [=] {
                StatusData::save(status, {}, {{keyword, f}});
                return false;
            };
        };
        race(*other, edit({true, false, false}), edit({false, false, true}));
        const Rows rows = Db::select(
            QStringLiteral("select TO_READ, TO_WRITE, TO_DELETE from ACCESS where STATUS_ID=? and KEYWORD=?"),
            {status, keyword});
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().toInt("TO_READ"), 1);
        QCOMPARE(rows.first().toInt("TO_WRITE"), 0);
        QCOMPARE(rows.first().toInt("TO_DELETE"), 1);
    }
};

ORVELIN_TEST_MAIN(TstConcurrency)
#include "tst_concurrency.moc"
