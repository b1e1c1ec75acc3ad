// Seeds 12,000 processes (a quarter launched by the user, many waiting for the
// user in an agreement or a mission, restarted documents, finished ones) and
// times the process viewer: each category, searches and the process card;
// statements, round trips over a slow link and milliseconds, embedded and
// (when a server is given) against the server. Prints figures; asserts nothing.
//   bench_processes                                           embedded only
//   bench_processes [--server-only] HOST PORT DATABASE [RTT_PORT]
#include "BenchSupport.h"

#include "core/Db.h"
#include "core/TGenMDIForm.h"
#include "processes/ProcessesModule.h"
#include "processes/TProcessForm.h"
#include "processes/TProcessViewerForm.h"
#include "processes/ViewerData.h"

#include <QElapsedTimer>
#include <QTextStream>

#include <functional>

using namespace TestSupport;

namespace {

QTextStream out(stdout);

// The loop runs this many times. Restarted documents add a second PROCESS_LIST row, so that table
// ends up with more rows than this.
constexpr int kProcesses = 12000;
constexpr int kPeople = 50;

// The user is "Наблюдатель Бенч Процессович"; the others are colleagues.
int seed() {
    // A single transaction, committed before the user ID is returned.
    Transaction t;
    const int root = rootDepartment();
    // One status of its own, shared by the user and all the colleagues.
    const int status = addStatus(QStringLiteral("Бенч процессов"));
    const int me = addUser(QStringLiteral("Наблюдатель Бенч Процессович"), QStringLiteral("pbench"),
                           QStringLiteral("x"), root, status);
    QList<int> people;
    for (int i = 0; i < kPeople; ++i)
        people << addUser(QStringLiteral("Участник%1 Петр Ильич").arg(i + 1),
                          QStringLiteral("pbench%1").arg(i + 1), QStringLiteral("x"), root, status);
    // One card and one plan are shared by every document and process.
    const int card = Db::insertReturningId(
        QStringLiteral("insert into DOCUMENT_CARD (NAME) values ('Бенч') returning ID"));
    const int plan =
        Db::insertReturningId(QStringLiteral("insert into PLAN_LIST (TITLE) values ('Бенч') returning ID"));
    // The statement texts are built once and reused with new parameters on each pass of the loop.
    const QString doc =
        QStringLiteral("insert into DOCUMENT (DOCUMENT_CARD_ID, NAME, CREATOR_ID, STATUS,"
                       " DOCUMENT_VERSION, RETURN_TO_IMPROVE) values (?, ?, ?, ?, ?, ?) returning ID");
    const QString proc =
        QStringLiteral("insert into PROCESS_LIST (TITLE, CREATOR_ID, DOCUMENT_ID, PROCESS_VERSION,"
                       " PLAN_ID) values (?, ?, ?, ?, ?) returning ID");
    const QString finish =
        QStringLiteral("update PROCESS_LIST set FINISH_DATETIME=current_timestamp where ID=?");
    const QString agree =
        QStringLiteral("insert into AGREE (DOCUMENT_ID, PROCESS_ID, STATUS) values (?, ?, ?) returning ID");
    const QString route =
        QStringLiteral("insert into DOCUMENT_AGREE_ROUTE (AGREE_ID, STEP_ITEM, SECTION_ITEM,"
                       " USER_ID, VOTE, ACTUAL) values (?, 1, ?, ?, ?, 1)");
    const QString mission =
        QStringLiteral("insert into MISSION (TITLE, WORKER_ID, CREATOR_ID, STATUS, PROCESS_ID)"
                       " values ('Поручение', ?, ?, ?, ?) returning ID");
    const QString element = QStringLiteral("insert into PROCESS_ELEMENT (PROCESS_ID, PLACE_ITEM, "
                                           "ELEMENT_TYPE, ELEMENT_ID, TITLE, START_DATETIME)"
                                           " values (?, ?, ?, ?, 'Элемент', ?)");
    // One timestamp serves as the start of every started element.
    const QDateTime now = QDateTime::currentDateTime();
    for (int n = 1; n <= kProcesses; ++n) {
        // For every n divisible by 4 the user is the creator, 3000 processes in all; the other
        // processes cycle through the colleagues by n % 50.
        const int creator = n % 4 == 0 ? me : people[n % kPeople];
        // Every n divisible by 3, a third of the processes, ends finished.
        const bool finished = n % 3 == 0;
        const QString title = QStringLiteral("Процесс %1 по договору %2").arg(n).arg(n % 97);
        // Every tenth n gives 1200 processes with DOCUMENT_ID -1 and a single mission element. For
        // n = 20 the user is both creator and worker, and the process stays open because 20 % 3 !=
        // 0.
        if (n % 10 == 0) {
            // A mission-only process.
            const int p = Db::insertReturningId(proc, {title, creator, -1, 1, plan});
            // The user is the worker on every twentieth n, which is half of the mission-only
            // processes.
            const int worker = n % 20 == 0 ? me : people[(n + 1) % kPeople];
            // The mission's status depends only on finished.
            const int m = Db::insertReturningId(mission, {worker, creator, finished ? 7 : 2, p});
            // A single element at place 1, of type 1, pointing at the mission.
            Db::exec(element, {p, 1, 1, m, now});
            if (finished)
                Db::exec(finish, {p});
            continue;
        }
        // Every seventh document was sent back and restarted: its first process ended.
        const bool restarted = n % 7 == 0;
        // The mission-only cases have already left the loop, so n = 70 never gets here, while n =
        // 35 is restarted. Restarted documents are at version 2 with RETURN_TO_IMPROVE 1.
        const int d = Db::insertReturningId(doc, {card, QStringLiteral("Документ %1").arg(n), creator,
                                                  finished ? 7 : 2, restarted ? 2 : 1, restarted ? 1 : 0});
        if (restarted) {
            // The old version-1 process is finished at once; the live process is version 2.
            const int old = Db::insertReturningId(proc, {title, creator, d, 1, plan});
            Db::exec(finish, {old});
        }
        const int p = Db::insertReturningId(proc, {title, creator, d, restarted ? 2 : 1, plan});
        // The agreement's status follows finished.
        const int a = Db::insertReturningId(agree, {d, p, finished ? 0 : 1});
        // The first route section belongs to the user on every fifth n (n = 35 qualifies), with
        // vote 0. The second belongs to a colleague voting n % 2.
        Db::exec(route, {a, 1, n % 5 == 0 ? me : people[(n + 2) % kPeople], 0});
        Db::exec(route, {a, 2, people[(n + 3) % kPeople], n % 2});
        // Two elements follow: the agreement, started now at place 1, and place 2 with ID 0 and a
        // null start.
        Db::exec(element, {p, 1, 3, a, now});
        Db::exec(element, {p, 2, 8, 0, Db::nullTimestamp()});
        if (finished)
            Db::exec(finish, {p});
    }
    t.commit();
    // The user's ID, which run logs in as and builds the bare statements for.
    return me;
}

using Bench::Cost;
using Bench::timed;

// A list beside its bare statement (the rows it shows, fetched and nothing
// more) takes the best of three of each, so a stray pause does not decide a ratio.
void measure(const QString &what, const std::function<void()> &step, const std::function<int()> &rows = {},
             const std::function<ViewerData::Statement()> &bare = {}) {
    // A step with a bare statement runs three times and keeps its smallest time, while the
    // statement count and trips come from the first run. The step must therefore be repeatable, as
    // showCategory and showSearch are.
    const int runs = bare ? 3 : 1;
    Cost c = timed(step);
    for (int run = 1; run < runs; ++run)
        c.ms = qMin(c.ms, timed(step).ms);
    QString bareTrips, bareMs, ratio;
    if (bare) {
        // The bare statement is built once, outside the timing; only its fetch is timed.
        const ViewerData::Statement st = bare();
        const auto fetch = [&] { Db::select(st.sql, st.params); };
        Cost b = timed(fetch);
        for (int run = 1; run < runs; ++run)
            b.ms = qMin(b.ms, timed(fetch).ms);
        bareTrips = Bench::trips(b);
        bareMs = QString::number(b.ms);
        // Both sides are floored at 1 ms so the ratio never divides by zero. For example, 12 ms
        // against 0 ms gives 12.00.
        ratio = QString::number(double(qMax<qint64>(c.ms, 1)) / double(qMax<qint64>(b.ms, 1)), 'f', 2);
    }
    out << QStringLiteral("  %1 %2 %3 %4 %5 %6 %7 %8\n")
               .arg(what.left(46), -46)
               .arg(c.statements, 6)
               .arg(Bench::trips(c), 6)
               .arg(c.ms, 7)
               .arg(rows ? QString::number(rows()) : QString(), 6)
               .arg(bareTrips, 10)
               .arg(bareMs, 8)
               .arg(ratio, 6);
    out.flush();
}

void run(const QString &mode, int me) {
    loginAs(me);
    auto w = mainWindow();
    Processes::install(w.get());
    out << mode << "\n"
        << QStringLiteral("  %1 %2 %3 %4 %5 %6 %7 %8\n")
               .arg(QStringLiteral("step"), -46)
               .arg(QStringLiteral("stmts"), 6)
               .arg(QStringLiteral("trips"), 6)
               .arg(QStringLiteral("ms"), 7)
               .arg(QStringLiteral("rows"), 6)
               .arg(QStringLiteral("bare trips"), 10)
               .arg(QStringLiteral("bare ms"), 8)
               .arg(QStringLiteral("ratio"), 6);
    out.flush();
    TProcessViewerForm *v = nullptr;
    // A window showing its placeholder has no list and counts as 0 rows.
    const auto rows = [&v] { return v->isPlaceholderShown() ? 0 : int(v->items().size()); };
    // The viewer is opened once and sets v before any category step uses it.
    measure(QStringLiteral("open the viewer"),
            [&] { v = TProcessViewerForm::open(w.get(), TProcessViewerForm::Entry::ByProcesses); });
    // Each category's bare statement is built for the user's ID, so both sides select for the same
    // user.
    for (const ViewerData::Category &c : ViewerData::categories())
        measure(
            QStringLiteral("category ") + c.anchor, [&] { v->showCategory(c.anchor); }, rows,
            [&] { return ViewerData::categoryStatement(c.anchor, me); });
    const auto search = [&](const QString &what, const ViewerData::SearchCriteria &criteria) {
        measure(
            what, [&] { v->showSearch(criteria); }, rows,
            [&] { return ViewerData::searchStatement(criteria, me); });
    };
    ViewerData::SearchCriteria phrase;
    phrase.phrase = QStringLiteral("по договору 42");
    search(QStringLiteral("search: a phrase in the title"), phrase);
    ViewerData::SearchCriteria finished;
    finished.status = ViewerData::SearchCriteria::Finished;
    search(QStringLiteral("search: finished"), finished);
    ViewerData::SearchCriteria today;
    // Both ends of the creation range are set to the current date.
    today.createdFrom = today.createdTo = QDate::currentDate();
    search(QStringLiteral("search: created today (all of them)"), today);
    v->showCategory(QStringLiteral("AllActiveProcess"));
    // The card step opens the first active process; the ID is 0 when the category is empty.
    const int id = v->items().isEmpty() ? 0 : v->items().first().id;
    measure(QStringLiteral("open a process card"),
            [&] { TProcessForm::open(w.get(), id, QStringLiteral("ProcessViewForm")); });
    v->closeWindow();
    // Deferred deletes are flushed so the viewer is destroyed before run returns.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The user's ID is handed back through me, because main seeds inside a scope and calls run after
// that scope ends.
void seedAndReport(const QString &mode, int &me) {
    QElapsedTimer seeding;
    seeding.start();
    me = seed();
    out << mode
        << QStringLiteral(": seeded %1 processes in %2 s\n")
               .arg(kProcesses)
               .arg(seeding.elapsed() / 1000.0, 0, 'f', 1);
    out.flush();
}

} // namespace

int main(int argc, char *argv[]) {
    OrvelinApplication app(argc, argv);
    TDM dm;
    return Bench::runModes(Bench::arguments(argc, argv), false, [](const QString &mode, Env &) {
        // me is declared outside the braces so it outlives the Bench::Direct scope and reaches
        // run.
        int me = 0;
        {
            Bench::Direct direct;
            seedAndReport(mode.section(QLatin1Char(' '), 0, 0), me);
        }
        run(mode, me);
        return true;
    });
}
