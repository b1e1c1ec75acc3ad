// Seeds a user with 20,000 missions (as creator, worker and work-group member)
// among other users' missions and times the mission list window: opening with
// its counters, each category, searches, a mark and a reload; statements and
// milliseconds, embedded and (when a server is given) against the server.
// Prints figures; asserts nothing.
//   bench_missions                          embedded only
//   bench_missions [--server-only] HOST PORT DATABASE
#include "BenchSupport.h"

#include "core/Db.h"
#include "core/Session.h"
#include "core/TGenMDIForm.h"
#include "missions/MissionListData.h"
#include "missions/MissionsModule.h"
#include "missions/TMissionForm.h"

#include <QElapsedTimer>
#include <QTableWidget>
#include <QTextStream>

#include <cstdlib>

using namespace TestSupport;

namespace {

QTextStream out(stdout);

struct Sizes {
    int asCreator = 7000;
    int asWorker = 7000;
    int asMember = 6000;
    int others = 20000; // missions of other users only
    int people = 50;
};

// The user is "Исполнитель Бенч Тестович"; the others are colleagues.
int seed(const Sizes &s) {
    Transaction t;
    const int root = rootDepartment();
    const int status = addStatus(QStringLiteral("Бенч"));
    const int me = addUser(QStringLiteral("Исполнитель Бенч Тестович"), QStringLiteral("bench"),
                           QStringLiteral("x"), root, status);
    QList<int> people;
    for (int i = 0; i < s.people; ++i)
        people << addUser(QStringLiteral("Коллега%1 Иван Петрович").arg(i + 1),
                          QStringLiteral("bench%1").arg(i + 1), QStringLiteral("x"), root, status);
    const int statuses[] = {0, 1, 2, 2, 3, 5, 5, 7, 7, 7};
    const QDateTime now = QDateTime::currentDateTime();
    const QString insert = QStringLiteral(
        "insert into MISSION (TITLE, DESCRIPTION, CREATOR_ID, WORKER_ID, STATUS, UNREAD_C, UNREAD_W, "
        "FINISH_NEED_DATETIME, DOCUMENT_ID) values (?, ?, ?, ?, ?, ?, ?, ?, ?) returning ID");
    const QString member = QStringLiteral(
        "insert into MISSION_WORKGROUP (MISSION_ID, USER_ID, ACTUAL, UNREAD) values (?, ?, 1, ?)");
    int n = 0;
    auto add = [&](int creator, int worker) {
        ++n;
        const int st = statuses[n % 10];
        const QVariant deadline =
            n % 3 == 0 ? QVariant(now.addDays(n % 7 == 0 ? -(n % 40) - 1 : n % 40 + 1)) : Db::nullTimestamp();
        // One in fifty belongs to a document and is never listed here.
        const QVariant document = n % 50 == 0 ? QVariant(n) : Db::nullInt();
        return Db::insertReturningId(
            insert, {QStringLiteral("Поручение %1 по объекту %2").arg(n).arg(n % 97),
                     QStringLiteral("Описание поручения %1: сроки, объёмы, склад %2").arg(n).arg(n % 13),
                     creator, worker, st, n % 4 == 0 ? 1 : 0, n % 5 == 0 ? 1 : 0, deadline, document});
    };
    for (int i = 0; i < s.asCreator; ++i) {
        const int id = add(me, people[i % people.size()]);
        Db::exec(member, {id, people[(i + 1) % people.size()], i % 3 == 0 ? 1 : 0});
    }
    for (int i = 0; i < s.asWorker; ++i) {
        const int id = add(people[i % people.size()], me);
        Db::exec(member, {id, people[(i + 2) % people.size()], i % 3 == 0 ? 1 : 0});
    }
    for (int i = 0; i < s.asMember; ++i) {
        const int id = add(people[i % people.size()], people[(i + 3) % people.size()]);
        Db::exec(member, {id, me, i % 4 == 0 ? 1 : 0});
    }
    for (int i = 0; i < s.others; ++i) {
        const int id = add(people[i % people.size()], people[(i + 5) % people.size()]);
        Db::exec(member, {id, people[(i + 7) % people.size()], 1});
    }
    t.commit();
    return me;
}

using Bench::Cost;
using Bench::timed;

void header(const QString &mode) {
    out << mode << "\n"
        << QStringLiteral("  %1 %2 %3 %4\n")
               .arg(QStringLiteral("step"), -46)
               .arg(QStringLiteral("stmts"), 6)
               .arg(QStringLiteral("ms"), 7)
               .arg(QStringLiteral("rows"), 6);
    out.flush();
}

template <class F> void measure(const QString &what, F &&step, const std::function<int()> &rows = {}) {
    const Cost c = timed(step);
    out << QStringLiteral("  %1 %2 %3 %4\n")
               .arg(what.left(46), -46)
               .arg(c.statements, 6)
               .arg(c.ms, 7)
               .arg(rows ? QString::number(rows()) : QString(), 6);
    out.flush();
}

void seedAndReport(const QString &mode, int &me) {
    const Sizes s;
    QElapsedTimer seeding;
    seeding.start();
    me = seed(s);
    out << mode
        << QStringLiteral(": seeded %1 missions of the user (%2 as creator, %3 as worker, %4 as member) "
                          "and %5 of others in %6 s\n")
               .arg(s.asCreator + s.asWorker + s.asMember)
               .arg(s.asCreator)
               .arg(s.asWorker)
               .arg(s.asMember)
               .arg(s.others)
               .arg(seeding.elapsed() / 1000.0, 0, 'f', 1);
}

void run(const QString &mode, int me) {
    loginAs(me);
    auto w = mainWindow();
    Missions::install(w.get());
    header(mode);
    TMissionForm *f = nullptr;
    const auto rows = [&f] { return f->isPlaceholderShown() ? 0 : f->MissionGrid->rowCount(); };
    measure(QStringLiteral("open the list window with its counters"),
            [&] { f = TMissionForm::OpenMissionList(w.get()); });
    for (const MissionList::Category &c : MissionList::categories())
        measure(
            QStringLiteral("category %1 %2").arg(c.number).arg(c.anchor), [&] { f->showCategory(c.number); },
            rows);
    measure(
        QStringLiteral("reload the current list"), [&] { f->reloadList(); }, rows);
    f->showCategory(1);
    f->MissionGrid->selectRow(0);
    measure(QStringLiteral("mark a row unread"), [&] { f->MarkUnreadClick(); });
    measure(QStringLiteral("mark a row read"), [&] { f->MarkReadClick(); });

    MissionList::SearchCriteria phrase;
    phrase.phrase = QStringLiteral("по объекту 42");
    measure(
        QStringLiteral("search: a phrase in the title"), [&] { f->showSearch(phrase, 0); }, rows);
    MissionList::SearchCriteria description;
    description.phrase = QStringLiteral("склад 7");
    measure(
        QStringLiteral("search: a phrase in the description"), [&] { f->showSearch(description, 0); }, rows);
    MissionList::SearchCriteria people;
    people.workerId = Db::scalar(QStringLiteral("select ID from USERS where LOGIN='bench3'")).toInt();
    people.status = 2;
    measure(
        QStringLiteral("search: worker and status"), [&] { f->showSearch(people, 1); }, rows);
    MissionList::SearchCriteria today;
    today.created = QDate::currentDate();
    measure(
        QStringLiteral("search: created today (all of them)"), [&] { f->showSearch(today, 0); }, rows);
    f->closeWindow();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

int main(int argc, char *argv[]) {
    OrvelinApplication app(argc, argv);
    TDM dm;
    return Bench::runModes(Bench::arguments(argc, argv), false, [](const QString &mode, Env &) {
        int me = 0;
        seedAndReport(mode.section(QLatin1Char(' '), 0, 0), me);
        run(mode, me);
        return true;
    });
}
