// Seeds a large organisation with a year of work and times the five reports:
// statements issued, round trips over a slow link and milliseconds per
// report, beside the bare grouped count statement of the same report, then
// the export of a 5,000-row table. Prints figures; asserts nothing.
//   bench_reports                                                embedded only
//   bench_reports [--server-only] HOST PORT DATABASE [RTT_PORT]   also (or only) against a server
#include "BenchSupport.h"

#include "core/Db.h"
#include "core/Ini.h"
#include "core/Session.h"
#include "core/TGenMDIForm.h"
#include "reports/ReportData.h"
#include "reports/TDocumentReportForm.h"
#include "reports/TDocumentStatusReportForm.h"
#include "reports/TElementStatusReportForm.h"
#include "reports/TMissionReportForm.h"
#include "reports/TProcessReportForm.h"
#include "reports/TReportTableForm.h"

#include <QCalendarWidget>
#include <QElapsedTimer>
#include <QFile>
#include <QTabWidget>
#include <QTableView>
#include <QTextStream>

#include <cstdlib>

using namespace TestSupport;
using ReportData::Family;
using ReportData::Scope;

namespace {

// Default row counts; seedAndReport quarters the documents, missions and processes over the slow
// link.
struct Sizes {
    int departments = 50;
    int users = 5000;
    int documents = 200000;
    int missions = 100000;
    int processes = 50000;
    int elementsPerProcess = 4;
    int cards = 20;
    int schemes = 20;
};

QTextStream out(stdout);

// Everything goes in with a few set-based statements: loops run on the
// server inside EXECUTE BLOCK, and the dates are spread afterwards in bulk
// (the server stamps the creation moment on insert).
void seed(const Sizes &s) {
    // One transaction for every set-based statement, committed at the end.
    Transaction t;
    const int root = rootDepartment();
    // Every seeded user gets the lowest visible status ID.
    const int status = Db::scalar(QStringLiteral("select min(ID) from STATUS where VISIBLE=1")).toInt();
    // A server-side loop inserts Отд-0 to Отд-49, all at level 1 under the root.
    Db::exec(QStringLiteral("execute block (root int = ?, n int = ?) as declare i int = 0; begin "
                            "while (i < n) do begin "
                            "insert into DEPARTMENT (NAME, ABBREVIATE, N_LEVEL, PARENT_ID) "
                            "values ('Отд-' || :i, 'О' || :i, 1, :root); i = i + 1; end end"),
             {root, s.departments});
    // Отд-0's ID is the base. The users' block adds mod(i, nd) to it, so the fifty department IDs
    // are taken as consecutive.
    const int firstDept = Db::scalar(QStringLiteral("select ID from DEPARTMENT where NAME='Отд-0'")).toInt();
    // A single post at the root for everyone, its count equal to the number of users.
    const int everyone =
        Db::insertReturningId(QStringLiteral("insert into POST (NAME, POSTCOUNT, DEPARTMENT_ID) values "
                                             "('Специалист', ?, ?) returning ID"),
                              {s.users, root});
    // User i is named with i padded to five digits and gets login rep-i and department d0 + i mod
    // 50, which makes 100 users per department. Users 7, 57, 107 and so on land in Отд-7.
    Db::exec(QStringLiteral(
                 "execute block (n int = ?, d0 int = ?, nd int = ?, post int = ?, st int = ?) as "
                 "declare i int = 0; begin while (i < n) do begin "
                 "insert into USERS (NAME, LOGIN, PAROLE, DEPARTMENT_ID, POST_ID, STATUS_ID, CREATOR_ID) "
                 "values ('Сотрудник ' || lpad(:i, 5, '0') || ' Иван Петрович', 'rep-' || :i, '', "
                 ":d0 + mod(:i, :nd), :post, :st, 0); i = i + 1; end end"),
             {s.users, firstDept, s.departments, everyone, status});
    // Creators and workers below are u0 + mod(i, nu), so the user IDs are taken as consecutive
    // from rep-0.
    const int u0 = Db::scalar(QStringLiteral("select ID from USERS where LOGIN='rep-0'")).toInt();
    // Cards and schemes are inserted in the same loop, s.cards times each.
    Db::exec(QStringLiteral("execute block (n int = ?) as declare i int = 0; begin while (i < n) do begin "
                            "insert into DOCUMENT_CARD (NAME) values ('Карточка-' || :i); "
                            "insert into PLAN_LIST (TITLE) values ('Схема-' || :i); i = i + 1; end end"),
             {s.cards});
    const int c0 = Db::scalar(QStringLiteral("select ID from DOCUMENT_CARD where NAME='Карточка-0'")).toInt();
    const int p0 = Db::scalar(QStringLiteral("select ID from PLAN_LIST where TITLE='Схема-0'")).toInt();
    // Statuses -1..7 in turn; from registration on a number, so the server stamps it.
    Db::exec(
        QStringLiteral("execute block (n int = ?, u0 int = ?, nu int = ?, c0 int = ?, nc int = ?) as "
                       "declare i int = 0; declare st int; begin while (i < n) do begin "
                       "st = mod(i, 9) - 1; "
                       "insert into DOCUMENT (NAME, CREATOR_ID, DOCUMENT_CARD_ID, STATUS, PREFIX_NUMBER) "
                       "values ('Документ ' || :i, :u0 + mod(:i, :nu), :c0 + mod(:i, :nc), :st, "
                       "iif(:st >= 5, 'N-' || :i, null)); i = i + 1; end end"),
        {s.documents, u0, s.users, c0, s.cards});
    // Dates are spread by ID mod 365 from the first day of the seeded year. Registration stays
    // null where the server stamped none and otherwise falls two days after creation; archiving
    // falls five days after.
    Db::exec(
        QStringLiteral("update DOCUMENT set CREATE_DATETIME=dateadd(day, mod(ID, 365), timestamp "
                       "'2027-01-01 09:00:00'), REGISTER_DATETIME=iif(REGISTER_DATETIME is null, null, "
                       "dateadd(day, mod(ID, 365) + 2, timestamp '2027-01-01 11:00:00')), "
                       "ARCHIVE_DATETIME=iif(ARCHIVE_DATETIME is null, null, dateadd(day, mod(ID, 365) + 5, "
                       "timestamp '2027-01-01 15:00:00'))"));
    // Mission i has creator u0 + i mod nu and worker u0 + (7i + 1) mod nu; for i = 0 these are u0
    // and u0 + 1. Statuses cycle through 0 to 5.
    Db::exec(QStringLiteral(
                 "execute block (n int = ?, u0 int = ?, nu int = ?) as declare i int = 0; "
                 "begin while (i < n) do begin "
                 "insert into MISSION (TITLE, CREATOR_ID, WORKER_ID, STATUS) values ('Поручение ' || :i, "
                 ":u0 + mod(:i, :nu), :u0 + mod(:i * 7 + 1, :nu), mod(:i, 6)); i = i + 1; end end"),
             {s.missions, u0, s.users});
    // Each status gets its dates: 2 and 5 an acceptance the next day, 3 a discard the next day, 5
    // a finish after three days and 4 a shelving after four.
    Db::exec(QStringLiteral(
        "update MISSION set CREATE_DATETIME=dateadd(day, mod(ID, 365), timestamp '2027-01-01 09:00:00'), "
        "ACCEPT_DATETIME=iif(STATUS in (2, 5), dateadd(day, mod(ID, 365) + 1, timestamp '2027-01-01 "
        "10:00:00'), "
        "null), DISCARD_DATETIME=iif(STATUS=3, dateadd(day, mod(ID, 365) + 1, timestamp '2027-01-01 "
        "10:00:00'), "
        "null), FINISH_DATETIME=iif(STATUS=5, dateadd(day, mod(ID, 365) + 3, timestamp '2027-01-01 "
        "10:00:00'), "
        "null), SHELVE_DATETIME=iif(STATUS=4, dateadd(day, mod(ID, 365) + 4, timestamp '2027-01-01 "
        "10:00:00'), "
        "null)"));
    // Processes without documents, each with k elements at places 0 to k-1 of type mod(i + j, 7) +
    // 1, in 1 to 7. An element is started when j <= i mod 3, so for i = 1 places 0 and 1 are
    // started and places 2 and 3 are not.
    Db::exec(QStringLiteral(
                 "execute block (n int = ?, u0 int = ?, nu int = ?, p0 int = ?, np int = ?, k int = ?) "
                 "as declare i int = 0; declare j int; declare pid int; begin while (i < n) do begin "
                 "insert into PROCESS_LIST (TITLE, CREATOR_ID, DOCUMENT_ID, PLAN_ID) values "
                 "('Процесс ' || :i, :u0 + mod(:i, :nu), -1, :p0 + mod(:i, :np)) returning ID into :pid; "
                 "j = 0; while (j < k) do begin "
                 "insert into PROCESS_ELEMENT (PROCESS_ID, PLACE_ITEM, ELEMENT_TYPE, START_DATETIME) "
                 "values (:pid, :j, mod(:i + :j, 7) + 1, iif(:j <= mod(:i, 3), current_timestamp, null)); "
                 "j = j + 1; end i = i + 1; end end"),
             {s.processes, u0, s.users, p0, s.schemes, s.elementsPerProcess});
    // Processes with an even ID are finished ten days after creation.
    Db::exec(QStringLiteral(
        "update PROCESS_LIST set CREATE_DATETIME=dateadd(day, mod(ID, 365), timestamp "
        "'2027-01-01 09:00:00'), FINISH_DATETIME=iif(mod(ID, 2)=0, dateadd(day, mod(ID, 365) + "
        "10, timestamp '2027-01-01 09:00:00'), null)"));
    // Started elements at place 0 with an even ID are finished.
    Db::exec(QStringLiteral("update PROCESS_ELEMENT set FINISH_DATETIME=current_timestamp where "
                            "START_DATETIME is not null and PLACE_ITEM=0 and mod(ID, 2)=0"));
    // The administrator may filter by every card and scheme.
    const int adminStatus =
        Db::scalar(QStringLiteral("select STATUS_ID from USERS where LOGIN='admin'")).toInt();
    // One read right for the admin's status per card and per plan, with keywords DocCard<ID> and
    // Plan<ID>.
    Db::exec(QStringLiteral("insert into ACCESS (STATUS_ID, KEYWORD, TO_READ) select ?, 'DocCard' || ID, 1 "
                            "from DOCUMENT_CARD"),
             {adminStatus});
    Db::exec(QStringLiteral("insert into ACCESS (STATUS_ID, KEYWORD, TO_READ) select ?, 'Plan' || ID, 1 "
                            "from PLAN_LIST"),
             {adminStatus});
    t.commit();
}

void seedAndReport(const QString &mode) {
    Sizes sizes;
    if (Bench::overSlowLink()) {
        // Over the slow link the round trips matter, not the volume.
        sizes.documents /= 4;
        sizes.missions /= 4;
        sizes.processes /= 4;
    }
    QElapsedTimer seeding;
    seeding.start();
    seed(sizes);
    out << mode
        << QStringLiteral(
               ": seeded %1 users, %2 documents, %3 missions, %4 processes with %5 elements in %6 s\n")
               .arg(sizes.users)
               .arg(sizes.documents)
               .arg(sizes.missions)
               .arg(sizes.processes)
               .arg(sizes.processes * sizes.elementsPerProcess)
               .arg(seeding.elapsed() / 1000.0, 0, 'f', 1);
    out.flush();
}

// Opens the parameter form of one report family; it returns null only for a value outside the five
// cases.
ReportParamForm *openForm(TGenMDIForm *w, Family f) {
    switch (f) {
    case Family::Missions:
        return TMissionReportForm::open(w);
    case Family::Documents:
        return TDocumentReportForm::open(w);
    case Family::DocumentStatuses:
        return TDocumentStatusReportForm::open(w);
    case Family::Processes:
        return TProcessReportForm::open(w);
    case Family::ElementTypes:
        return TElementStatusReportForm::open(w);
    }
    return nullptr;
}

// One scope the reports run over. id and name serve the department and post scopes, and names
// serves the users scope.
struct Choice {
    QString label;
    Scope scope;
    int id = 0;
    QString name;
    QStringList names;
};

void run(const QString &mode) {
    loginAs(userIdByLogin(QStringLiteral("admin")));
    auto w = mainWindow();
    // Отд-7 holds 5000 / 50 = 100 users.
    const int dept =
        Db::scalar(QStringLiteral("select ID from DEPARTMENT where NAME='Отд-7' and VISIBLE=1")).toInt();
    const int post = Db::scalar(QStringLiteral("select ID from POST where NAME='Специалист'")).toInt();
    QStringList names;
    // The 200 rep- users with the highest IDs.
    for (const Row r :
         Db::select(QStringLiteral("select first 200 NAME from USERS where LOGIN starting with 'rep-' "
                                   "order by ID desc")))
        names << r.str("NAME");
    const QList<Choice> choices{
        {QStringLiteral("department (100 users)"), Scope::Department, dept, QStringLiteral("Отд-7"), {}},
        {QStringLiteral("200 users by name"), Scope::Users, 0, {}, names},
        {QStringLiteral("post (5000 users)"), Scope::Post, post, QStringLiteral("Специалист"), {}},
    };
    out << mode << "\n"
        << QStringLiteral("  %1 %2 %3 %4 %5 %6 %7\n")
               .arg(QStringLiteral("report"), -50)
               .arg(QStringLiteral("stmts"), 6)
               .arg(QStringLiteral("trips"), 6)
               .arg(QStringLiteral("ms"), 7)
               .arg(QStringLiteral("bare ms"), 8)
               .arg(QStringLiteral("ratio"), 6)
               .arg(QStringLiteral("rows"), 6);
    {
        // What any report pays beside its data: an empty table window
        // created, shown, painted once and closed.
        qint64 bestMs = -1;
        // The best of five runs; bestMs is -1 until the first run sets it.
        for (int run = 0; run < 5; ++run) {
            QElapsedTimer timer;
            timer.start();
            TReportTableForm *t = TReportTableForm::create(w.get(), QStringLiteral("EmptyTableForm"));
            w->showChild(t);
            QCoreApplication::processEvents();
            t->repaint();
            const qint64 ms = timer.elapsed();
            bestMs = bestMs < 0 ? ms : qMin(bestMs, ms);
            t->closeWindow();
            // Deferred deletes are flushed so each run starts with no table left open.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        out << QStringLiteral("  an empty table window, opened and painted: %1 ms\n").arg(bestMs);
    }
    TReportTableForm *large = nullptr;
    // Five families times three scopes make fifteen report rows.
    for (Family family : {Family::Missions, Family::Documents, Family::DocumentStatuses, Family::Processes,
                          Family::ElementTypes}) {
        for (const Choice &choice : choices) {
            ReportParamForm *f = openForm(w.get(), family);
            // Forms without date pickers are left as they open. The range covers the whole seeded
            // year.
            if (f->BeginDate) {
                f->BeginDate->setSelectedDate(QDate(2027, 1, 1));
                f->EndDate->setSelectedDate(QDate(2027, 12, 31));
            }
            // Replies are placed against the form's window number before its report type is set.
            // Type index 0, 1 and 2 go with the users, department and post scopes.
            if (choice.scope == Scope::Users) {
                w->setReply(f->windowNumber(), 50, choice.names.join(QLatin1Char('\n')));
                f->ReportType->setCurrentIndex(0);
            } else if (choice.scope == Scope::Department) {
                w->setReply(f->windowNumber(), 51, choice.name);
                w->setReply(f->windowNumber(), 52, QString::number(choice.id));
                f->ReportType->setCurrentIndex(1);
            } else {
                w->setReply(f->windowNumber(), 53, choice.name);
                w->setReply(f->windowNumber(), 54, QString::number(choice.id));
                f->ReportType->setCurrentIndex(2);
            }
            f->activated();
            QCoreApplication::processEvents();
            // The bare grouped count over the same users, fetched whole and
            // nothing else.
            ReportData::Query q;
            q.family = family;
            q.scope = choice.scope;
            q.scopeId = choice.id;
            q.begin = QDate(2027, 1, 1);
            q.end = QDate(2027, 12, 31);
            auto readUsers = [&] {
                if (choice.scope == Scope::Users)
                    return ReportData::usersByNames(choice.names);
                if (choice.scope == Scope::Department)
                    return ReportData::usersOfDepartment(choice.id);
                return ReportData::usersOfPost(choice.id);
            };
            // The users are read once to build the statements and again inside each timed run.
            QList<ReportData::UserRow> rows = readUsers();
            const QList<ReportData::Statement> statements = ReportData::countStatements(q, rows);
            // Warm once, so every side runs on a warm cache; then the best of
            // a few runs of each, so a stray pause on the machine does not
            // decide a ratio.
            for (const auto &s : statements)
                Db::select(s.sql, s.params);
            constexpr int kRuns = 3;
            // -1 marks a best not yet set. stmts and trips are overwritten on every run, so they
            // keep the last run's values.
            qint64 bareMs = -1, usersMs = -1, countMs = -1, ms = -1, stmts = 0, trips = -1;
            auto best = [](qint64 &b, qint64 v) { b = b < 0 ? v : qMin(b, v); };
            TReportTableForm *t = nullptr;
            for (int run = 0; run < kRuns; ++run) {
                QElapsedTimer bare;
                bare.start();
                for (const auto &s : statements)
                    Db::select(s.sql, s.params);
                best(bareMs, bare.elapsed());

                QElapsedTimer part;
                part.start();
                rows = readUsers();
                best(usersMs, part.elapsed());
                part.start();
                ReportData::count(q, rows);
                best(countMs, part.elapsed());

                // The previous run's table is closed before the next report, so one table per form
                // is open at a time. The last table survives for the row count and the export.
                if (t) {
                    t->closeWindow();
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                }
                // The report as a user sees it: the table filled, shown and
                // painted once.
                const Bench::Cost c = Bench::timed([&] {
                    // ReportBtnClick may return null; then nothing is repainted and the rows
                    // column prints 0.
                    t = f->ReportBtnClick();
                    QCoreApplication::processEvents();
                    if (t)
                        t->repaint();
                });
                best(ms, c.ms);
                stmts = c.statements;
                trips = c.roundTrips;
            }
            // The report's own computation: its users and its grouped count.
            const qint64 calcMs = usersMs + countMs;
            out << QStringLiteral("  %1 %2 %3 %4 %5 %6 %7   users %8 count %9 computed %10\n")
                       .arg((ReportData::title(family) + QStringLiteral(", ") + choice.label).left(50), -50)
                       .arg(stmts, 6)
                       .arg(Bench::trips(trips), 6)
                       .arg(ms, 7)
                       .arg(bareMs, 8)
                       .arg(bareMs > 0 ? QString::number(double(ms) / double(bareMs), 'f', 2)
                                       : QStringLiteral("-"),
                            6)
                       .arg(t ? t->reportRowCount() : 0, 6)
                       .arg(usersMs)
                       .arg(countMs)
                       .arg(bareMs > 0 ? QString::number(double(calcMs) / double(bareMs), 'f', 2)
                                       : QStringLiteral("-"));
            out.flush();
            // The element-types report over the post's 5000 users stays open for the export.
            if (family == Family::ElementTypes && choice.scope == Scope::Post)
                large = t;
        }
    }
    if (large) {
        Msg::Recorder quiet; // the workbook is not handed to a desktop here
        QElapsedTimer timer;
        timer.start();
        // Times the export of the kept table, prints the workbook's size in whole kilobytes and
        // deletes the file.
        const QString path = large->ExportBtnClick();
        out << QStringLiteral("  export of a %1-row table: %2 s, %3 KB\n")
                   .arg(5000)
                   .arg(timer.elapsed() / 1000.0, 0, 'f', 2)
                   .arg(QFile(path).size() / 1024);
        QFile::remove(path);
    }
    Bench::closeAll(w.get());
}

} // namespace

int main(int argc, char *argv[]) {
    OrvelinApplication app(argc, argv);
    TDM dm;
    // Seeding runs statements over hundreds of thousands of rows.
    return Bench::runModes(Bench::arguments(argc, argv), true, [](const QString &mode, Env &) {
        {
            // Only the seeding runs while Bench::Direct is alive; the braces end it before run.
            Bench::Direct direct;
            seedAndReport(mode.section(QLatin1Char(' '), 0, 0));
        }
        run(mode);
        return true;
    });
}
