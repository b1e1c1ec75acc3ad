// Seeds a large organisation and times the organisation windows: statements
// issued, round trips and milliseconds per step, embedded and (when a server is
// given) against the server. Next to each step that fills a list or tree
// stands the bare select of the same rows over the same link, so the overhead
// of the window shows. Prints figures; asserts nothing.
//   bench_org                                            embedded only
//   bench_org [--server-only] HOST PORT DATABASE [RTT_PORT]   also (or only) against a server
// RTT_PORT (or ORVELIN_BENCH_RTT_PORT) is the control port of bench/delayproxy,
// which tells its round-trip count. ORVELIN_BENCH_SEED_PORT seeds the server
// through that port instead (straight past a slow proxy) and times over PORT.
#include "BenchSupport.h"

#include "core/Db.h"
#include "core/Session.h"
#include "core/TGenMDIForm.h"
#include "org/DepartmentTree.h"
#include "org/OrgModule.h"
#include "org/PeopleData.h"
#include "org/Pickers.h"
#include "org/TSelectPostForm.h"
#include "org/TSelectWorkGroupForm.h"
#include "org/TSelectWorkerForm.h"
#include "org/TStatusEditForm.h"
#include "org/TStructureEditForm.h"
#include "org/TUserImportForm.h"
#include "org/TUserManageForm.h"
#include "tests/support/ProbeForm.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>

#include <QElapsedTimer>
#include <QTextStream>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>

using namespace TestSupport;

namespace {

struct Sizes {
    int departments = 2000;
    int levels = 6;
    int posts = 10000;
    int users = 5000;
    int schemes = 300;
    int cards = 300;
};

QTextStream out(stdout);

// Departments spread over the levels below the root, each level wider than
// the one above; posts and users spread evenly over the departments.
void seed(const Sizes &s) {
    Transaction t;
    const int root = rootDepartment();
    QList<int> all;
    QList<int> previous{root};
    const int perLevel[] = {4, 16, 64, 256, 660, 1000};
    int made = 0;
    for (int level = 1; level <= s.levels && made < s.departments; ++level) {
        QList<int> current;
        const int count = qMin(perLevel[level - 1], s.departments - made);
        for (int i = 0; i < count; ++i) {
            const int parent = previous[i % previous.size()];
            const int id = Db::insertReturningId(
                QStringLiteral(
                    "insert into DEPARTMENT (NAME, ABBREVIATE, N_LEVEL, PARENT_ID) values (?, ?, ?, ?) "
                    "returning ID"),
                {QStringLiteral("Подразделение %1.%2").arg(level).arg(i + 1), QStringLiteral("П%1").arg(made),
                 level, parent});
            current << id;
        }
        made += count;
        all << current;
        previous = current;
    }
    QList<int> posts;
    for (int i = 0; i < s.posts; ++i)
        posts << Db::insertReturningId(
            QStringLiteral("insert into POST (NAME, POSTCOUNT, DEPARTMENT_ID) values (?, ?, ?) returning ID"),
            // Fifty names in all, never twice in one department.
            {QStringLiteral("Должность %1").arg((i % 50 + i / all.size()) % 50 + 1), 3, all[i % all.size()]});
    for (int i = 0; i < s.schemes; ++i)
        Db::exec(QStringLiteral("insert into PLAN_LIST (TITLE) values (?)"),
                 {QStringLiteral("Схема %1").arg(i + 1)});
    for (int i = 0; i < s.cards; ++i)
        Db::exec(QStringLiteral("insert into DOCUMENT_CARD (NAME) values (?)"),
                 {QStringLiteral("Карточка %1").arg(i + 1)});
    const int status = Db::scalar(QStringLiteral("select min(ID) from STATUS where VISIBLE=1")).toInt();
    // The administrator's status holds a right for every scheme and card.
    const int adminStatus =
        Db::scalar(QStringLiteral("select STATUS_ID from USERS where LOGIN='admin'")).toInt();
    for (const Row r : Db::select(QStringLiteral("select ID from PLAN_LIST")))
        grant(adminStatus, QStringLiteral("Plan%1").arg(r.toInt("ID")));
    for (const Row r : Db::select(QStringLiteral("select ID from DOCUMENT_CARD")))
        grant(adminStatus, QStringLiteral("DocCard%1").arg(r.toInt("ID")));
    for (int i = 0; i < s.users; ++i) {
        const int post = posts[i % posts.size()];
        Db::exec(QStringLiteral("insert into USERS (NAME, LOGIN, PAROLE, DEPARTMENT_ID, POST_ID, STATUS_ID, "
                                "CREATOR_ID) values (?, ?, '', ?, ?, ?, 0)"),
                 {QStringLiteral("Сотрудник %1 Иван Петрович").arg(i + 1), QStringLiteral("u%1").arg(i + 1),
                  all[(i % posts.size()) % all.size()], post, status});
    }
    t.commit();
}

int g_rttPort = 0; // 0: no proxy to ask

// The proxy's round-trip count so far, or -1 when there is none to ask.
qint64 roundTrips() {
    if (g_rttPort <= 0)
        return -1;
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(quint16(g_rttPort));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    QByteArray line;
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0) {
        char buf[64];
        ssize_t n;
        while ((n = ::read(fd, buf, sizeof buf)) > 0)
            line.append(buf, n);
    }
    if (fd >= 0)
        ::close(fd);
    bool ok = false;
    const qint64 count = line.trimmed().toLongLong(&ok);
    return ok ? count : -1;
}

struct Cost {
    qint64 statements = 0;
    qint64 roundTrips = -1;
    qint64 ms = 0;
};

template <class F> Cost timed(F &&step) {
    QCoreApplication::processEvents();
    Db::resetStatementCount();
    const qint64 before = roundTrips();
    QElapsedTimer timer;
    timer.start();
    step();
    Cost c;
    c.ms = timer.elapsed();
    c.statements = Db::statementCount();
    const qint64 after = roundTrips();
    c.roundTrips = before >= 0 && after >= 0 ? after - before : -1;
    return c;
}

QString trips(const Cost &c) {
    return c.roundTrips >= 0 ? QString::number(c.roundTrips) : QStringLiteral("-");
}

void header(const QString &mode) {
    out << mode << "\n"
        << QStringLiteral("  %1 %2 %3 %4   %5 %6 %7 %8\n")
               .arg(QStringLiteral("step"), -46)
               .arg(QStringLiteral("stmts"), 6)
               .arg(QStringLiteral("trips"), 6)
               .arg(QStringLiteral("ms"), 7)
               .arg(QStringLiteral("bare: stmts"), 11)
               .arg(QStringLiteral("trips"), 6)
               .arg(QStringLiteral("ms"), 7)
               .arg(QStringLiteral("rows"), 6);
    out.flush();
}

// The bare select: the rows a step shows, read with one select per list or
// tree and nothing else; gives the number of rows read.
using Bare = std::function<int()>;

// Runs a step, then its bare select if it has one, and prints a table row.
template <class F> void measure(const QString &what, F &&step, const Bare &bare = {}) {
    const Cost c = timed(step);
    QString line = QStringLiteral("  %1 %2 %3 %4")
                       .arg(what.left(46), -46)
                       .arg(c.statements, 6)
                       .arg(trips(c), 6)
                       .arg(c.ms, 7);
    if (bare) {
        int rows = 0;
        const Cost b = timed([&] { rows = bare(); });
        line +=
            QStringLiteral("   %1 %2 %3 %4").arg(b.statements, 11).arg(trips(b), 6).arg(b.ms, 7).arg(rows, 6);
    }
    out << line << "\n";
    out.flush();
}

QString checkedScope(const QString &scope) {
    if (!PeopleData::isIdCondition(scope))
        qFatal("unexpected scope condition");
    return scope;
}

int departmentTree(const QString &scope = {}) {
    QString sql = QStringLiteral("select ID, NAME, PARENT_ID from DEPARTMENT where ");
    if (!scope.isEmpty())
        sql += QStringLiteral("(") + checkedScope(scope) + QStringLiteral(") and ");
    return Db::select(sql + QStringLiteral("VISIBLE=1 order by N_LEVEL, ID")).size();
}

int userList(const QString &scope = {}) {
    QString sql = QStringLiteral("select NAME from USERS where VISIBLE=1");
    if (!scope.isEmpty())
        sql += QStringLiteral(" and DEPARTMENT_ID in (select ID from DEPARTMENT where ") +
               checkedScope(scope) + QStringLiteral(")");
    return Db::select(sql).size();
}

int departmentUsers(const QString &department) {
    return Db::select(QStringLiteral("select NAME from USERS where VISIBLE=1 and DEPARTMENT_ID="
                                     "(select ID from DEPARTMENT where NAME=? and VISIBLE=1)"),
                      {department})
        .size();
}

int departmentPosts(const QString &department) {
    return Db::select(QStringLiteral("select P.NAME from POST P join DEPARTMENT D on D.ID=P.DEPARTMENT_ID "
                                     "where D.NAME=? and D.VISIBLE=1 and P.VISIBLE=1 order by P.NAME"),
                      {department})
        .size();
}

// The rights one category of the rights editor lists: the catalogue's
// categories come first, then the schemes and the cards.
int categoryRights(int row, int catalogueCount, const QString &title) {
    if (row == catalogueCount)
        return Db::select(QStringLiteral("select ID, TITLE from PLAN_LIST where VISIBLE=1 order by ID"))
            .size();
    if (row > catalogueCount)
        return Db::select(QStringLiteral("select ID, NAME from DOCUMENT_CARD where VISIBLE=1 order by ID"))
            .size();
    return Db::select(QStringLiteral("select L.TITLE, L.KEYWORD, S.TITLE as SUBGROUP from RIGHT_LIST L "
                                     "join RIGHT_SUBGROUP S on S.ID=L.RIGHT_SUBGROUP_ID "
                                     "join RIGHT_GROUP G on G.ID=S.RIGHT_GROUP_ID where G.TITLE=? "
                                     "order by S.ID, L.ID"),
                      {title})
        .size();
}

void seedAndReport(const QString &mode) {
    const Sizes sizes;
    QElapsedTimer seeding;
    seeding.start();
    seed(sizes);
    out << mode
        << QStringLiteral(": seeded %1 departments in %2 levels, %3 posts, %4 users in %5 s\n")
               .arg(sizes.departments)
               .arg(sizes.levels)
               .arg(sizes.posts)
               .arg(sizes.users)
               .arg(seeding.elapsed() / 1000.0, 0, 'f', 1);
}

void run(const QString &mode) {
    const int admin = userIdByLogin(QStringLiteral("admin"));
    loginAs(admin);
    auto w = mainWindow();
    Org::install(w.get());
    header(mode);

    const QString missionScope = session().MissionScope;
    const QString workGroupScope = session().WorkGroupScope;

    measure(
        QStringLiteral("structure window"), [&] { TStructureEditForm::open(w.get()); },
        [] { return departmentTree(); });
    Bench::closeAll(w.get());

    ProbeForm *probe = ProbeForm::open(w.get());
    TSelectPostForm *postPicker = nullptr;
    measure(
        QStringLiteral("post picker (kind 53, no scope)"),
        [&] { postPicker = TSelectPostForm::open(w.get(), probe->windowNumber(), 53); },
        [] { return departmentTree(); });
    const QString postDept = QStringLiteral("Подразделение 1.1");
    measure(
        QStringLiteral("post picker: list a department's posts"), [&] { postPicker->listPosts(postDept); },
        [&] { return departmentPosts(postDept); });
    Bench::closeAll(w.get());

    const int adminStatus = session().StatusId.toInt();
    const QString statusTitle =
        Db::scalar(QStringLiteral("select TITLE from STATUS where ID=?"), {adminStatus}).toString();
    TStatusEditForm *editor = nullptr;
    measure(
        QStringLiteral("rights editor"),
        [&] { editor = TStatusEditForm::open(w.get(), adminStatus, statusTitle); },
        [] { return Db::select(QStringLiteral("select TITLE from RIGHT_GROUP")).size(); });
    const int catalogueCount = editor->CategoryList->count() - 2;
    for (int row = 0; row < editor->CategoryList->count(); ++row) {
        const QString title = editor->CategoryList->item(row)->text();
        measure(
            QStringLiteral("rights editor: category \"%1\"").arg(title),
            [&] { editor->CategoryListClick(row); },
            [&] { return categoryRights(row, catalogueCount, title); });
    }
    Bench::closeAll(w.get());

    const QString dept = QStringLiteral("Подразделение 6.1");
    TUserManageForm *users = nullptr;
    measure(
        QStringLiteral("user management (all users)"), [&] { users = TUserManageForm::open(w.get()); },
        [] { return departmentTree() + userList(); });
    out << QStringLiteral("    users listed: %1\n").arg(users->UserList->count());
    measure(
        QStringLiteral("user management: choose a department"), [&] { users->showDepartment(dept); },
        [&] { return departmentUsers(dept); });
    measure(
        QStringLiteral("user management: back to all departments"),
        [&] {
            users->DepartmentTree_->selectAllNode();
            users->DepartmentTreeChange();
        },
        [] { return userList(); });

    // A roomy post in one department takes the imported users.
    const int deptId =
        Db::scalar(QStringLiteral("select ID from DEPARTMENT where NAME=? and VISIBLE=1"), {dept}).toInt();
    addPost(QStringLiteral("Стажер"), deptId, 1000);
    users->showDepartment(dept);
    users->PostFilter->setCurrentIndex(users->PostFilter->findText(QStringLiteral("Стажер")));
    users->PostFilterChange();
    TUserImportForm *import = TUserImportForm::open(w.get(), users);
    import->StatusBox->setCurrentIndex(import->StatusBox->findText(statusTitle));
    QStringList names;
    for (int i = 0; i < 500; ++i)
        names << QStringLiteral("Импортов%1 Семен Ильич").arg(i + 1);
    import->NameList->setPlainText(names.join(QLatin1Char('\n')));
    {
        Msg::Recorder quiet;
        measure(QStringLiteral("import of 500 names"), [&] { import->ExecuteBtnClick(); });
        out << QStringLiteral("    imported: %1, messages: %2\n")
                   .arg(Db::scalar(QStringLiteral("select count(*) from USERS where NAME starting with ?"),
                                   {QStringLiteral("Импортов")})
                            .toInt())
                   .arg(quiet.shown.size());
    }
    Bench::closeAll(w.get());

    probe = ProbeForm::open(w.get());
    TSelectWorkerForm *worker = nullptr;
    measure(
        QStringLiteral("employee picker (mission worker)"),
        [&] { worker = Pickers::missionWorker(w.get(), probe->windowNumber()); },
        [&] { return departmentTree(missionScope); });
    measure(
        QStringLiteral("employee picker: all departments"),
        [&] {
            worker->DepartmentTree_->selectAllNode();
            worker->DepartmentTreeClick(worker->DepartmentTree_->allNode());
        },
        [&] { return userList(missionScope); });
    out << QStringLiteral("    users listed: %1\n").arg(worker->UserList->count());
    // The search filters the list in memory: no bare select to set beside it.
    measure(QStringLiteral("employee picker: search \"сотрудник 12\""),
            [&] { worker->SearchBox->setText(QStringLiteral("сотрудник 12")); });
    Bench::closeAll(w.get());

    probe = ProbeForm::open(w.get());
    TSelectWorkGroupForm *group = nullptr;
    measure(
        QStringLiteral("work-group picker (report users, 50 members)"),
        [&] {
            group = Pickers::reportUsers(w.get(), probe->windowNumber(), names.mid(0, 50),
                                         QStringLiteral("Отчет: Выбор пользователей"),
                                         QStringLiteral("BenchReportSelectUsersForm"));
        },
        [&] { return departmentTree(workGroupScope); });
    measure(
        QStringLiteral("work-group picker: all departments"),
        [&] {
            group->DepartmentTree_->selectAllNode();
            group->DepartmentTreeClick(group->DepartmentTree_->allNode());
        },
        [&] { return userList(workGroupScope); });
    Bench::closeAll(w.get());
}

} // namespace

int main(int argc, char *argv[]) {
    OrvelinApplication app(argc, argv);
    QStringList args = Bench::arguments(argc, argv);
    const bool serverOnly = args.removeAll(QStringLiteral("--server-only")) > 0;
    TDM dm;
    if (!serverOnly) {
        Env env(Env::Data::Demo);
        seedAndReport(QStringLiteral("embedded"));
        run(QStringLiteral("embedded"));
    }
    if (args.size() >= 3) {
        const QString host = args[0];
        const int port = Bench::portNumber(args[1]);
        const QString database = args[2];
        if (args.size() >= 4)
            g_rttPort = Bench::portNumber(args[3]);
        else if (qEnvironmentVariableIsSet("ORVELIN_BENCH_RTT_PORT"))
            g_rttPort = Bench::portNumber(qEnvironmentVariable("ORVELIN_BENCH_RTT_PORT"));
        const QByteArray seedPort = qgetenv("ORVELIN_BENCH_SEED_PORT");

        Env env(Env::Data::Demo, false);
        auto connect = [&](int p) {
            env.writeConfig(host, database, p);
            if (!env.open()) {
                out << "server: cannot open " << host << "/" << p << ":" << database << "\n";
                out.flush();
                std::exit(1);
            }
        };
        if (!seedPort.isEmpty()) {
            // Seeding over the slow link would take many minutes and is not what is timed.
            connect(Bench::portNumber(QString::fromLatin1(seedPort)));
            seedAndReport(QStringLiteral("server"));
            TDM::instance()->close();
            connect(port);
        } else {
            connect(port);
            seedAndReport(QStringLiteral("server"));
        }
        QString mode = QStringLiteral("server %1/%2:%3").arg(host).arg(port).arg(database);
        if (g_rttPort > 0) {
            // The connection must pass the proxy, or the round trips say nothing.
            const qint64 before = roundTrips();
            Db::scalar(QStringLiteral("select 1 from RDB$DATABASE"));
            const qint64 after = roundTrips();
            if (before < 0 || after <= before) {
                out << "server: the connection does not pass the proxy on control port " << g_rttPort << "\n";
                out.flush();
                return 1;
            }
            mode += QStringLiteral(" (round trips counted by the proxy)");
        }
        run(mode);
    }
    return 0;
}
