// Seeds a user with 20,000 missions (as creator, worker and work-group member)
// among other users' missions and times the mission list window: opening with
// its counters, each category, searches, a mark and a reload; statements,
// round trips over a slow link and milliseconds, embedded and (when a server
// is given) against the server. With --growth, other users' missions grow
// tenfold and the lists are measured again, with the ratio of the two.
// Prints figures; asserts nothing.
//   bench_missions                                               embedded only
//   bench_missions [--server-only] [--growth] HOST PORT DATABASE [RTT_PORT]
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
#include <functional>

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

// Missions of one kind, seeded on the server in one statement; `n0` numbers
// them on from the missions before. Kinds: 0 the user creates, 1 the user
// works on, 2 the user is in the work group, 3 the user has no part.
// people[k] is p0 + k. Every third has a deadline, some of them past; one in
// fifty belongs to a document and is never listed here.
void addMissions(int kind, int count, int n0, int me, int p0, int people) {
    Db::exec(
        QStringLiteral(
            "execute block (K int = ?, CNT int = ?, N0 int = ?, ME int = ?, P0 int = ?, NP int = ?, "
            "NOW timestamp = ?) as "
            "declare i int = 0; declare n int; declare c int; declare w int; declare gu int; "
            "declare g int; declare id int; begin "
            "while (i < CNT) do begin n = N0 + i + 1; "
            "if (K = 0) then begin c = ME; w = P0 + mod(i, NP); gu = P0 + mod(i + 1, NP); "
            "g = iif(mod(i, 3) = 0, 1, 0); end "
            "else if (K = 1) then begin c = P0 + mod(i, NP); w = ME; gu = P0 + mod(i + 2, NP); "
            "g = iif(mod(i, 3) = 0, 1, 0); end "
            "else if (K = 2) then begin c = P0 + mod(i, NP); w = P0 + mod(i + 3, NP); gu = ME; "
            "g = iif(mod(i, 4) = 0, 1, 0); end "
            "else begin c = P0 + mod(i, NP); w = P0 + mod(i + 5, NP); gu = P0 + mod(i + 7, NP); g = 1; end "
            "insert into MISSION (TITLE, DESCRIPTION, CREATOR_ID, WORKER_ID, STATUS, UNREAD_C, UNREAD_W, "
            "FINISH_NEED_DATETIME, DOCUMENT_ID) values ('Поручение ' || :n || ' по объекту ' || mod(:n, 97), "
            "'Описание поручения ' || :n || ': сроки, объёмы, склад ' || mod(:n, 13), :c, :w, "
            "decode(mod(:n, 10), 0, 0, 1, 1, 2, 2, 3, 2, 4, 3, 5, 5, 6, 5, 7, 7, 8, 7, 9, 7), "
            "iif(mod(:n, 4) = 0, 1, 0), iif(mod(:n, 5) = 0, 1, 0), "
            "iif(mod(:n, 3) = 0, dateadd(iif(mod(:n, 7) = 0, -mod(:n, 40) - 1, mod(:n, 40) + 1) day to "
            ":NOW), "
            "null), iif(mod(:n, 50) = 0, :n, null)) returning ID into :id; "
            "insert into MISSION_WORKGROUP (MISSION_ID, USER_ID, ACTUAL, UNREAD) values (:id, :gu, 1, :g); "
            "i = i + 1; end end"),
        {kind, count, n0, me, p0, people, QDateTime::currentDateTime()});
}

struct Seeded {
    int me = 0;
    int firstPerson = 0;
    int missions = 0; // numbered so far
};

// The user is "Исполнитель Бенч Тестович"; the others are colleagues.
Seeded seed(const Sizes &s) {
    Transaction t;
    const int root = rootDepartment();
    const int status = addStatus(QStringLiteral("Бенч"));
    Seeded r;
    r.me = addUser(QStringLiteral("Исполнитель Бенч Тестович"), QStringLiteral("bench"), QStringLiteral("x"),
                   root, status);
    for (int i = 0; i < s.people; ++i) {
        const int id = addUser(QStringLiteral("Коллега%1 Иван Петрович").arg(i + 1),
                               QStringLiteral("bench%1").arg(i + 1), QStringLiteral("x"), root, status);
        if (i == 0)
            r.firstPerson = id;
        else if (id != r.firstPerson + i)
            qFatal("the colleagues' IDs are not consecutive");
    }
    const int counts[] = {s.asCreator, s.asWorker, s.asMember, s.others};
    for (int kind = 0; kind < 4; ++kind) {
        addMissions(kind, counts[kind], r.missions, r.me, r.firstPerson, s.people);
        r.missions += counts[kind];
    }
    t.commit();
    return r;
}

// Other users' missions nine times as many again, the user's own unchanged.
void grow(const Sizes &s, Seeded &r) {
    Transaction t;
    addMissions(3, s.others * 9, r.missions, r.me, r.firstPerson, s.people);
    r.missions += s.others * 9;
    t.commit();
}

using Bench::Cost;
using Bench::timed;

void header(const QString &mode) {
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
}

// The list steps of one size, by name, for the growth comparison.
QList<std::pair<QString, Cost>> g_figures;

// The bare statement of a list: the rows it shows, fetched and nothing more.
int bareRows(const MissionList::Statement &st) {
    return Db::select(st.sql, st.params).size();
}

// In growth mode, and for a list set beside its bare statement, the best of
// three, so a stray pause does not decide a ratio.
template <class F>
void measure(const QString &what, F &&step, const std::function<int()> &rows = {},
             const std::function<MissionList::Statement()> &bare = {}) {
    const int runs = Bench::growth() || bare ? 3 : 1;
    Cost c = timed(step);
    for (int run = 1; run < runs; ++run)
        c.ms = qMin(c.ms, timed(step).ms);
    g_figures.append({what, c});
    QString bareTrips, bareMs, ratio;
    if (bare) {
        const MissionList::Statement st = bare();
        Cost b = timed([&] { bareRows(st); });
        for (int run = 1; run < runs; ++run)
            b.ms = qMin(b.ms, timed([&] { bareRows(st); }).ms);
        bareTrips = Bench::trips(b);
        bareMs = QString::number(b.ms);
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

void seedAndReport(const QString &mode, const Sizes &s, Seeded &r) {
    QElapsedTimer seeding;
    seeding.start();
    r = seed(s);
    out << mode
        << QStringLiteral(": seeded %1 missions of the user (%2 as creator, %3 as worker, %4 as member) "
                          "and %5 of others in %6 s\n")
               .arg(s.asCreator + s.asWorker + s.asMember)
               .arg(s.asCreator)
               .arg(s.asWorker)
               .arg(s.asMember)
               .arg(s.others)
               .arg(seeding.elapsed() / 1000.0, 0, 'f', 1);
    out.flush();
}

// The lists: every category, the counters, a reload, the searches.
void lists(TGenMDIForm *w, int me) {
    g_figures.clear();
    TMissionForm *f = nullptr;
    const auto rows = [&f] { return f->isPlaceholderShown() ? 0 : f->MissionGrid->rowCount(); };
    // Closed first: the best of three opens a fresh window each time.
    measure(QStringLiteral("open the list window with its counters"), [&] {
        Bench::closeAll(w);
        f = TMissionForm::OpenMissionList(w);
    });
    measure(QStringLiteral("counters"), [&] { MissionList::unreadCounters(me); });
    for (const MissionList::Category &c : MissionList::categories())
        measure(
            QStringLiteral("category %1 %2").arg(c.number).arg(c.anchor), [&] { f->showCategory(c.number); },
            rows, [&] { return MissionList::categoryStatement(c.number, me); });
    measure(
        QStringLiteral("reload the current list"), [&] { f->reloadList(); }, rows);

    const auto search = [&](const QString &what, const MissionList::SearchCriteria &criteria, int tab) {
        const auto marks = tab == 1 ? MissionList::Marks::Creator : MissionList::Marks::Worker;
        measure(
            what, [&] { f->showSearch(criteria, tab); }, rows,
            [&] { return MissionList::searchStatement(criteria, marks, me); });
    };
    MissionList::SearchCriteria phrase;
    phrase.phrase = QStringLiteral("по объекту 42");
    search(QStringLiteral("search: a phrase in the title"), phrase, 0);
    MissionList::SearchCriteria description;
    description.phrase = QStringLiteral("склад 7");
    search(QStringLiteral("search: a phrase in the description"), description, 0);
    MissionList::SearchCriteria people;
    people.workerId = Db::scalar(QStringLiteral("select ID from USERS where LOGIN='bench3'")).toInt();
    people.status = 2;
    search(QStringLiteral("search: worker and status"), people, 1);
    MissionList::SearchCriteria today;
    today.created = QDate::currentDate();
    search(QStringLiteral("search: created today (all of them)"), today, 0);
}

void run(const QString &mode, const Sizes &s, Seeded &seeded) {
    loginAs(seeded.me);
    auto w = mainWindow();
    Missions::install(w.get());
    header(mode);
    lists(w.get(), seeded.me);
    TMissionForm *f = TMissionForm::OpenMissionList(w.get());
    f->showCategory(1);
    f->MissionGrid->selectRow(0);
    measure(QStringLiteral("mark a row unread"), [&] { f->MarkUnreadClick(); });
    measure(QStringLiteral("mark a row read"), [&] { f->MarkReadClick(); });
    Bench::closeAll(w.get());
    if (!Bench::growth())
        return;

    const auto before = g_figures;
    QElapsedTimer seeding;
    seeding.start();
    {
        Bench::Direct direct;
        grow(s, seeded);
    }
    out << QStringLiteral("  grown: %1 more missions of others in %2 s; the same steps again\n")
               .arg(s.others * 9)
               .arg(seeding.elapsed() / 1000.0, 0, 'f', 1);
    lists(w.get(), seeded.me);
    Bench::closeAll(w.get());
    out << QStringLiteral("  growth: others' missions %1 -> %2, the user's unchanged\n")
               .arg(s.others)
               .arg(s.others * 10)
        << QStringLiteral("  %1 %2 %3 %4 %5 %6\n")
               .arg(QStringLiteral("step"), -46)
               .arg(QStringLiteral("stmts"), 6)
               .arg(QStringLiteral("trips"), 11)
               .arg(QStringLiteral("ms"), 13)
               .arg(QStringLiteral("ratio"), 6)
               .arg(QString());
    for (int i = 0; i < before.size() && i < g_figures.size(); ++i) {
        const Cost &a = before[i].second;
        const Cost &b = g_figures[i].second;
        out << QStringLiteral("  %1 %2 %3 %4 %5%6\n")
                   .arg(before[i].first.left(46), -46)
                   .arg(QStringLiteral("%1/%2").arg(a.statements).arg(b.statements), 6)
                   .arg(QStringLiteral("%1/%2").arg(Bench::trips(a), Bench::trips(b)), 11)
                   .arg(QStringLiteral("%1/%2").arg(a.ms).arg(b.ms), 13)
                   .arg(
                       QString::number(double(qMax<qint64>(b.ms, 1)) / double(qMax<qint64>(a.ms, 1)), 'f', 2),
                       6)
                   .arg(b.ms > 1.2 * qMax<qint64>(a.ms, 5) ? QStringLiteral("  above 1.2") : QString());
    }
    out.flush();
}

} // namespace

int main(int argc, char *argv[]) {
    OrvelinApplication app(argc, argv);
    TDM dm;
    return Bench::runModes(Bench::arguments(argc, argv), true, [](const QString &mode, Env &) {
        const Sizes s;
        Seeded seeded;
        {
            Bench::Direct direct;
            seedAndReport(mode.section(QLatin1Char(' '), 0, 0), s, seeded);
        }
        run(mode, s, seeded);
        return true;
    });
}
