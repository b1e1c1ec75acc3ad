// Seeds a large organisation and times the organisation windows: statements
// issued, round trips and milliseconds per step, embedded and (when a server is
// given) against the server. Next to each step that fills a list or tree
// stands the bare select of the same rows over the same link, so the overhead
// of the window shows. Prints figures; asserts nothing.
//   bench_org                                                 embedded only
//   bench_org [--server-only] HOST PORT DATABASE [RTT_PORT]   also (or only) against a server
// (RTT_PORT and ORVELIN_BENCH_SEED_PORT: see Bench::runModes).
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
#include <QTest>

#include <QElapsedTimer>
#include <QTextStream>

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
    // All seeding runs in one transaction, committed at the end, so no row is seen by a window
    // before the whole organisation is in.
    Transaction t;
    // The root is level 0 and becomes the parent of every first-level department.
    const int root = rootDepartment();
    QList<int> all;
    QList<int> previous{root};
    // Width of each level, indexed by level - 1: there are six entries, so s.levels must not
    // exceed six. With the defaults the widths add up to 4+16+64+256+660+1000 = 2000, exactly
    // s.departments.
    const int perLevel[] = {4, 16, 64, 256, 660, 1000};
    int made = 0;
    // The loop stops when the levels run out or the department budget is spent, whichever comes
    // first; a smaller budget leaves the lower levels short or absent.
    for (int level = 1; level <= s.levels && made < s.departments; ++level) {
        QList<int> current;
        // The last level made takes only what is left of the budget. With the defaults every level
        // gets its full width.
        const int count = qMin(perLevel[level - 1], s.departments - made);
        for (int i = 0; i < count; ++i) {
            // Parents are dealt round-robin from the level above. On level 2, child i hangs under
            // parent i % 4, so each of the 4 first-level departments gets 4 children.
            const int parent = previous[i % previous.size()];
            const int id = Db::insertReturningId(
                QStringLiteral(
                    "insert into DEPARTMENT (NAME, ABBREVIATE, N_LEVEL, PARENT_ID) values (?, ?, ?, ?) "
                    "returning ID"),
                {QStringLiteral("Подразделение %1.%2").arg(level).arg(i + 1), QStringLiteral("П%1").arg(made),
                 level, parent});
            current << id;
        }
        // made counts every department so far and drives both the loop condition and the
        // abbreviation numbers.
        made += count;
        // all keeps the departments in creation order, level by level; posts and users index into
        // it by position.
        all << current;
        // The level just made supplies the parents of the next one.
        previous = current;
    }
    QList<int> posts;
    // Post i goes to department all[i % 2000], so department d gets posts d, d+2000, ..., d+8000.
    // Because 2000 is a multiple of 50, their names are (d % 50 + k) % 50 + 1 for k = 0..4: five
    // different names. Department index 0 gets names 1 to 5. Each post has a count of 3.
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
    // Ordinary users get the lowest visible status ID; the administrator keeps its own status.
    const int status = Db::scalar(QStringLiteral("select min(ID) from STATUS where VISIBLE=1")).toInt();
    // The administrator's status holds a right for every scheme and card.
    const int adminStatus =
        Db::scalar(QStringLiteral("select STATUS_ID from USERS where LOGIN='admin'")).toInt();
    // One grant per scheme row, keyword Plan<ID>, covering the rows inserted above and any already
    // present.
    for (const Row r : Db::select(QStringLiteral("select ID from PLAN_LIST")))
        grant(adminStatus, QStringLiteral("Plan%1").arg(r.toInt("ID")));
    for (const Row r : Db::select(QStringLiteral("select ID from DOCUMENT_CARD")))
        grant(adminStatus, QStringLiteral("DocCard%1").arg(r.toInt("ID")));
    // With 5000 users and 10000 posts, user i takes post i, so only the first 5000 posts are held.
    for (int i = 0; i < s.users; ++i) {
        const int post = posts[i % posts.size()];
        // The department uses the same index as the post, all[(i % 10000) % 2000], so every user
        // sits in the department of their post. A department at index d below 1000 gets users d,
        // d+2000 and d+4000; the others get two. Passwords are empty and the login is u<n>.
        Db::exec(QStringLiteral("insert into USERS (NAME, LOGIN, PAROLE, DEPARTMENT_ID, POST_ID, STATUS_ID, "
                                "CREATOR_ID) values (?, ?, '', ?, ?, ?, 0)"),
                 {QStringLiteral("Сотрудник %1 Иван Петрович").arg(i + 1), QStringLiteral("u%1").arg(i + 1),
                  all[(i % posts.size()) % all.size()], post, status});
    }
    t.commit();
}

using Bench::Cost;
using Bench::timed;
using Bench::trips;

// Prints the mode and the column headings. The widths match the rows measure prints, and a
// negative width left-aligns the step name in 46 characters.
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
// tree (the post filter's names and the users' IDs included where the window
// shows or needs them) and nothing else; gives the number of rows read.
using Bare = std::function<int()>;

// Runs a step, then its bare select if it has one, and prints a table row.
template <class F> void measure(const QString &what, F &&step, const Bare &bare = {}) {
    // The whole step is timed and its statements counted; trips derives the round-trip figure from
    // the same Cost.
    const Cost c = timed(step);
    QString line = QStringLiteral("  %1 %2 %3 %4")
                       .arg(what.left(46), -46)
                       .arg(c.statements, 6)
                       .arg(trips(c), 6)
                       .arg(c.ms, 7);
    // Steps without a bare select, such as the import and the search, print only the left-hand
    // columns.
    if (bare) {
        int rows = 0;
        // The bare select is timed on its own after the step. Its row count leaves through the
        // captured variable, so counting is not part of the Cost.
        const Cost b = timed([&] { rows = bare(); });
        line +=
            QStringLiteral("   %1 %2 %3 %4").arg(b.statements, 11).arg(trips(b), 6).arg(b.ms, 7).arg(rows, 6);
    }
    out << line << "\n";
    out.flush();
}

// Scopes are pasted into the SQL text, not bound as parameters. A condition that
// PeopleData::isIdCondition rejects therefore stops the run through qFatal instead of being
// spliced in.
QString checkedScope(const QString &scope) {
    if (!PeopleData::isIdCondition(scope))
        qFatal("unexpected scope condition");
    return scope;
}

// With an empty scope every visible department is read. Otherwise the scope goes in parentheses,
// so an OR inside it cannot escape the AND with VISIBLE=1. Rows are ordered by level, then by ID.
int departmentTree(const QString &scope = {}) {
    QString sql = QStringLiteral("select ID, NAME, PARENT_ID from DEPARTMENT where ");
    if (!scope.isEmpty())
        sql += QStringLiteral("(") + checkedScope(scope) + QStringLiteral(") and ");
    return Db::select(sql + QStringLiteral("VISIBLE=1 order by N_LEVEL, ID")).size();
}

// withIds: the user management window tells namesakes apart by their IDs.
int userList(const QString &scope = {}, bool withIds = false) {
    QString sql = withIds ? QStringLiteral("select ID, NAME from USERS where VISIBLE=1")
                          : QStringLiteral("select NAME from USERS where VISIBLE=1");
    // A scope limits the users to the departments its condition matches, through a subselect on
    // DEPARTMENT.
    if (!scope.isEmpty())
        sql += QStringLiteral(" and DEPARTMENT_ID in (select ID from DEPARTMENT where ") +
               checkedScope(scope) + QStringLiteral(")");
    return Db::select(sql).size();
}

// The post filter's names, which every window with a user list shows beside it.
int postNames(const QString &scope = {}) {
    // distinct makes the filter list each name once, although the seeding repeats fifty names
    // across all the departments.
    QString sql = QStringLiteral("select distinct NAME from POST where VISIBLE=1");
    if (!scope.isEmpty())
        sql += QStringLiteral(" and DEPARTMENT_ID in (select ID from DEPARTMENT where ") + checkedScope(scope) +
               QStringLiteral(")");
    return Db::select(sql + QStringLiteral(" order by NAME")).size();
}

// The department is looked up by name among the visible ones. The subselect must return a single
// row, so the name has to be unique, as the seeded level.index names are.
int departmentUsers(const QString &department) {
    return Db::select(QStringLiteral("select NAME from USERS where VISIBLE=1 and DEPARTMENT_ID="
                                     "(select ID from DEPARTMENT where NAME=? and VISIBLE=1)"),
                      {department})
        .size();
}

// Finds the same department by name through a join and returns its visible posts sorted by name.
int departmentPosts(const QString &department) {
    return Db::select(QStringLiteral("select P.NAME from POST P join DEPARTMENT D on D.ID=P.DEPARTMENT_ID "
                                     "where D.NAME=? and D.VISIBLE=1 and P.VISIBLE=1 order by P.NAME"),
                      {department})
        .size();
}

// The rights one category of the rights editor lists: the catalogue's
// categories come first, then the schemes and the cards.
int categoryRights(int row, int catalogueCount, const QString &title) {
    // The row just after the catalogue is the scheme category and the row after that is the cards.
    // run sets catalogueCount to the list's count minus these two.
    if (row == catalogueCount)
        return Db::select(QStringLiteral("select ID, TITLE from PLAN_LIST where VISIBLE=1 order by ID"))
            .size();
    if (row > catalogueCount)
        return Db::select(QStringLiteral("select ID, NAME from DOCUMENT_CARD where VISIBLE=1 order by ID"))
            .size();
    // A catalogue row is matched by its RIGHT_GROUP title, and its rights are read subgroup by
    // subgroup, then by ID.
    return Db::select(QStringLiteral("select L.TITLE, L.KEYWORD, S.TITLE as SUBGROUP from RIGHT_LIST L "
                                     "join RIGHT_SUBGROUP S on S.ID=L.RIGHT_SUBGROUP_ID "
                                     "join RIGHT_GROUP G on G.ID=S.RIGHT_GROUP_ID where G.TITLE=? "
                                     "order by S.ID, L.ID"),
                      {title})
        .size();
}

// Seeds with the default Sizes and reports the elapsed seeding time in seconds, to one decimal.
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

// Every step opens its window on one main window. closeAll ends each group, so the next group
// opens its windows anew.
void run(const QString &mode) {
    // Runs as the seeded admin, whose status seed granted a right for every scheme and card.
    const int admin = userIdByLogin(QStringLiteral("admin"));
    loginAs(admin);
    auto w = mainWindow();
    Org::install(w.get());
    header(mode);

    // Read once after login. The pickers' bare selects use these as their department conditions,
    // so both sides cover the same departments.
    const QString missionScope = session().MissionScope;
    const QString workGroupScope = session().WorkGroupScope;

    // The bare side of the structure window is the whole visible tree.
    measure(
        QStringLiteral("structure window"), [&] { TStructureEditForm::open(w.get()); },
        [] { return departmentTree(); });
    Bench::closeAll(w.get());

    // The probe form only hosts the pickers, which take its window number.
    ProbeForm *probe = ProbeForm::open(w.get());
    TSelectPostForm *postPicker = nullptr;
    // The step stores the picker in postPicker for the next measure, so these steps depend on
    // their order.
    measure(
        QStringLiteral("post picker (kind 53, no scope)"),
        [&] { postPicker = TSelectPostForm::open(w.get(), probe->windowNumber(), 53); },
        [] { return departmentTree(); });
    // The first department of the first level. By seed's arithmetic it holds five posts and three
    // users.
    const QString postDept = QStringLiteral("Подразделение 1.1");
    measure(
        QStringLiteral("post picker: list a department's posts"), [&] { postPicker->listPosts(postDept); },
        [&] { return departmentPosts(postDept); });
    Bench::closeAll(w.get());

    // The admin's status. Its title is read too, because TStatusEditForm::open takes both.
    const int adminStatus = session().StatusId.toInt();
    const QString statusTitle =
        Db::scalar(QStringLiteral("select TITLE from STATUS where ID=?"), {adminStatus}).toString();
    TStatusEditForm *editor = nullptr;
    measure(
        QStringLiteral("rights editor"),
        [&] { editor = TStatusEditForm::open(w.get(), adminStatus, statusTitle); },
        [] { return Db::select(QStringLiteral("select TITLE from RIGHT_GROUP")).size(); });
    // The last two rows are the schemes and the cards (see categoryRights); every row before them
    // is a catalogue group.
    const int catalogueCount = editor->CategoryList->count() - 2;
    // Each category is clicked in turn. Its title, read before the click, labels the row and
    // selects the bare query's group.
    for (int row = 0; row < editor->CategoryList->count(); ++row) {
        const QString title = editor->CategoryList->item(row)->text();
        measure(
            QStringLiteral("rights editor: category \"%1\"").arg(title),
            [&] { editor->CategoryListClick(row); },
            [&] { return categoryRights(row, catalogueCount, title); });
    }
    Bench::closeAll(w.get());

    // The first sixth-level department, at index 1000 of the creation order. It holds posts 1000,
    // 3000, ..., 9000, but only users 1000 and 3000, since user indices stop at 4999.
    const QString dept = QStringLiteral("Подразделение 6.1");
    TUserManageForm *users = nullptr;
    // The bare side is three selects: the tree, the post filter's names and the users with their
    // IDs.
    measure(
        QStringLiteral("user management (all users)"), [&] { users = TUserManageForm::open(w.get()); },
        [] { return departmentTree() + postNames() + userList({}, true); });
    // The listed count is printed so it can be compared with the bare rows.
    out << QStringLiteral("    users listed: %1\n").arg(users->UserList->count());
    measure(
        QStringLiteral("user management: choose a department"), [&] { users->showDepartment(dept); },
        [&] { return departmentUsers(dept); });
    measure(
        QStringLiteral("user management: back to all departments"),
        [&] {
            // After the all node is selected, the change handler is called directly to refill the
            // lists.
            users->DepartmentTree_->selectAllNode();
            users->DepartmentTreeChange();
        },
        [] { return postNames() + userList({}, true); });

    // A roomy post in one department takes the imported users.
    const int deptId =
        Db::scalar(QStringLiteral("select ID from DEPARTMENT where NAME=? and VISIBLE=1"), {dept}).toInt();
    // A capacity of 1000, more than the 500 names imported below, in the department chosen above.
    addPost(QStringLiteral("Стажер"), deptId, 1000);
    // The management window is set to that department and that post first; the import window is
    // opened on the management window afterwards.
    users->showDepartment(dept);
    users->PostFilter->setCurrentIndex(users->PostFilter->findText(QStringLiteral("Стажер")));
    users->PostFilterChange();
    TUserImportForm *import = TUserImportForm::open(w.get(), users);
    import->StatusBox->setCurrentIndex(import->StatusBox->findText(statusTitle));
    // These names are reused later: the work-group picker takes its first 50 as members.
    QStringList names;
    for (int i = 0; i < 500; ++i)
        names << QStringLiteral("Импортов%1 Семен Ильич").arg(i + 1);
    import->NameList->setPlainText(names.join(QLatin1Char('\n')));
    // A user takes longer than this to paste and look over a list: what the
    // window prepares in the background meanwhile is not the click's cost.
    QTest::qWait(1000);
    {
        // Messages the import shows are recorded instead of displayed, then counted.
        Msg::Recorder quiet;
        measure(QStringLiteral("import of 500 names"), [&] { import->ExecuteBtnClick(); });
        // The number of users whose names start with the import prefix gives the imported total.
        out << QStringLiteral("    imported: %1, messages: %2\n")
                   .arg(Db::scalar(QStringLiteral("select count(*) from USERS where NAME starting with ?"),
                                   {QStringLiteral("Импортов")})
                            .toInt())
                   .arg(quiet.shown.size());
    }
    Bench::closeAll(w.get());

    // A new probe hosts each picker group after closeAll.
    probe = ProbeForm::open(w.get());
    TSelectWorkerForm *worker = nullptr;
    // The bare side here is only the tree under the mission scope; the users come with the next
    // step.
    measure(
        QStringLiteral("employee picker (mission worker)"),
        [&] { worker = Pickers::missionWorker(w.get(), probe->windowNumber()); },
        [&] { return departmentTree(missionScope); });
    // The bare side of all departments is the post names and the users under the same mission
    // scope.
    measure(
        QStringLiteral("employee picker: all departments"),
        [&] {
            worker->DepartmentTree_->selectAllNode();
            worker->DepartmentTreeClick(worker->DepartmentTree_->allNode());
        },
        [&] { return postNames(missionScope) + userList(missionScope); });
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
            // The first 50 imported names are passed to the picker as its members.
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
        [&] { return postNames(workGroupScope) + userList(workGroupScope); });
    Bench::closeAll(w.get());
}

} // namespace

int main(int argc, char *argv[]) {
    OrvelinApplication app(argc, argv);
    TDM dm;
    // The lambda seeds for the mode it is given, then runs the steps, and returns true.
    return Bench::runModes(Bench::arguments(argc, argv), false, [](const QString &mode, Env &) {
        {
            // The inner braces end Bench::Direct's lifetime before run, so only the seeding
            // happens inside it. seedAndReport is given the first word of the mode.
            Bench::Direct direct;
            seedAndReport(mode.section(QLatin1Char(' '), 0, 0));
        }
        run(mode);
        return true;
    });
}
