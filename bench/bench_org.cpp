// Seeds a large organisation and times the organisation windows: statements
// issued and milliseconds to open, embedded and (when a server is given)
// against the server. Prints figures; asserts nothing.
//   bench_org                       embedded only
//   bench_org HOST PORT DATABASE    also against a server database
#include "tests/support/TestSupport.h"

#include "core/Db.h"
#include "core/Session.h"
#include "core/TGenMDIForm.h"
#include "org/DepartmentTree.h"
#include "org/OrgModule.h"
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
            {QStringLiteral("Должность %1").arg(i % 50 + 1), 3, all[i % all.size()]});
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

// Runs an opening step and prints its statements and time.
template <class F> void measure(const QString &what, F &&open) {
    QCoreApplication::processEvents();
    Db::resetStatementCount();
    QElapsedTimer timer;
    timer.start();
    open();
    const qint64 ms = timer.elapsed();
    out << QStringLiteral("  %1  statements %2  %3 ms\n")
               .arg(what, -44)
               .arg(Db::statementCount(), 5)
               .arg(ms, 6);
    out.flush();
}

void closeAll(TGenMDIForm *w) {
    for (TChildForm *c : w->childWindows())
        c->closeWindow();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void run(const QString &mode) {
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
    const int admin = userIdByLogin(QStringLiteral("admin"));
    loginAs(admin);
    auto w = mainWindow();
    Org::install(w.get());

    measure(QStringLiteral("structure window"), [&] { TStructureEditForm::open(w.get()); });
    closeAll(w.get());

    ProbeForm *probe = ProbeForm::open(w.get());
    TSelectPostForm *postPicker = nullptr;
    measure(QStringLiteral("post picker (kind 53, no scope)"),
            [&] { postPicker = TSelectPostForm::open(w.get(), probe->windowNumber(), 53); });
    measure(QStringLiteral("post picker: list a department's posts"),
            [&] { postPicker->listPosts(QStringLiteral("Подразделение 1.1")); });
    closeAll(w.get());

    const int adminStatus = session().StatusId.toInt();
    const QString statusTitle =
        Db::scalar(QStringLiteral("select TITLE from STATUS where ID=?"), {adminStatus}).toString();
    TStatusEditForm *editor = nullptr;
    measure(QStringLiteral("rights editor"),
            [&] { editor = TStatusEditForm::open(w.get(), adminStatus, statusTitle); });
    for (int row = 0; row < editor->CategoryList->count(); ++row)
        measure(QStringLiteral("rights editor: category \"%1\"").arg(editor->CategoryList->item(row)->text()),
                [&] { editor->CategoryListClick(row); });
    closeAll(w.get());

    const QString dept = QStringLiteral("Подразделение 6.1");
    TUserManageForm *users = nullptr;
    measure(QStringLiteral("user management (all users)"), [&] { users = TUserManageForm::open(w.get()); });
    out << QStringLiteral("    users listed: %1\n").arg(users->UserList->count());
    measure(QStringLiteral("user management: choose a department"), [&] { users->showDepartment(dept); });
    measure(QStringLiteral("user management: back to all departments"), [&] {
        users->DepartmentTree_->selectAllNode();
        users->DepartmentTreeChange();
    });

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
    closeAll(w.get());

    probe = ProbeForm::open(w.get());
    TSelectWorkerForm *worker = nullptr;
    measure(QStringLiteral("employee picker (mission worker)"),
            [&] { worker = Pickers::missionWorker(w.get(), probe->windowNumber()); });
    measure(QStringLiteral("employee picker: all departments"), [&] {
        worker->DepartmentTree_->selectAllNode();
        worker->DepartmentTreeClick(worker->DepartmentTree_->allNode());
    });
    out << QStringLiteral("    users listed: %1\n").arg(worker->UserList->count());
    measure(QStringLiteral("employee picker: search \"сотрудник 12\""),
            [&] { worker->SearchBox->setText(QStringLiteral("сотрудник 12")); });
    closeAll(w.get());

    probe = ProbeForm::open(w.get());
    TSelectWorkGroupForm *group = nullptr;
    measure(QStringLiteral("work-group picker (report users, 50 members)"), [&] {
        group = Pickers::reportUsers(w.get(), probe->windowNumber(), names.mid(0, 50),
                                     QStringLiteral("Отчет: Выбор пользователей"),
                                     QStringLiteral("BenchReportSelectUsersForm"));
    });
    measure(QStringLiteral("work-group picker: all departments"), [&] {
        group->DepartmentTree_->selectAllNode();
        group->DepartmentTreeClick(group->DepartmentTree_->allNode());
    });
    closeAll(w.get());
}

} // namespace

int main(int argc, char *argv[]) {
    OrvelinApplication app(argc, argv);
    TDM dm;
    {
        Env env(Env::Data::Demo);
        run(QStringLiteral("embedded"));
    }
    if (argc >= 4) {
        Env env(Env::Data::Demo, false);
        env.writeConfig(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[3]),
                        QString(argv[2]).toInt());
        if (!env.open()) {
            out << "server: cannot open " << argv[3] << "\n";
            return 1;
        }
        run(QStringLiteral("server"));
    }
    return 0;
}
