// Launches a scheme of 30 elements whose routes and member lists name every
// post of a staff where each post has several holders, then advances the
// process through its first elements by the participants' own votes.
// Statements and milliseconds per step, for a small staff and a full one, so
// that the two can be compared: the statements of a step should follow the
// elements, not the people; round trips over a slow link beside them.
// Embedded and (when a server is given) against the server. Prints figures;
// asserts nothing.
//   bench_launch                                            embedded only
//   bench_launch [--server-only] HOST PORT DATABASE [RTT_PORT]
#include "BenchSupport.h"

#include "core/Db.h"
#include "core/Ini.h"
#include "processes/Advance.h"
#include "processes/DocumentStatus.h"
#include "processes/LaunchData.h"
#include "processes/StageActions.h"

#include <QElapsedTimer>
#include <QTextStream>

using namespace TestSupport;

namespace {

QTextStream out(stdout);

constexpr int kElements = 30;

struct Size {
    const char *name;
    int posts;
    int users; // spread evenly over the posts
};
constexpr Size kSizes[] = {{"small", 5, 20}, {"full", 50, 200}};

struct Seeded {
    int creator = 0;
    int document = 0;
    int plan = 0;
};

// The element types in scheme order: the first four are the ones advanced
// through; the scheme ends with the dispatch to the archive.
int typeAt(int place) {
    static constexpr int kCycle[] = {3, 4, 2, 6, 1, 5};
    if (place == kElements)
        return 8;
    return kCycle[(place - 1) % 6];
}

Seeded seed(const Size &size, const QString &tag) {
    Transaction t;
    Seeded s;
    const int root = rootDepartment();
    const int status = addStatus(QStringLiteral("Бенч запуска %1").arg(tag));
    QList<int> posts;
    const int holders = size.users / size.posts;
    for (int p = 0; p < size.posts; ++p)
        posts << addPost(QStringLiteral("Должность %1 %2").arg(tag).arg(p + 1), root, holders);
    for (int u = 0; u < size.users; ++u)
        addUser(QStringLiteral("Участник%1 %2 Запускович").arg(u + 1).arg(tag),
                QStringLiteral("lbench_%1_%2").arg(tag).arg(u + 1), QStringLiteral("x"), root, status, true,
                posts[u % size.posts]);
    s.creator = addUser(QStringLiteral("Автор %1 Запускович").arg(tag), QStringLiteral("lbench_%1").arg(tag),
                        QStringLiteral("x"), root, status);
    s.document = Db::insertReturningId(
        QStringLiteral("insert into DOCUMENT (NAME, CREATOR_ID, STATUS) values (?, ?, 0) returning ID"),
        {QStringLiteral("Документ %1").arg(tag), s.creator});
    s.plan = Db::insertReturningId(QStringLiteral("insert into PLAN_LIST (TITLE) values (?) returning ID"),
                                   {QStringLiteral("Схема %1").arg(tag)});

    // A route lays the posts out in steps of up to ten sections.
    const int sections = std::min(size.posts, 10);
    for (int place = 1; place <= kElements; ++place) {
        const int type = typeAt(place);
        const int element = Db::insertReturningId(
            QStringLiteral(
                "insert into PLAN_ELEMENT (PLAN_ID, PLACE_ITEM, ELEMENT_TYPE, TITLE, READY, ACTUAL)"
                " values (?, ?, ?, ?, 1, 1) returning ID"),
            {s.plan, place, type, QStringLiteral("Элемент %1").arg(place)});
        switch (type) {
        case 2:
        case 3:
            for (int p = 0; p < size.posts; ++p)
                Db::exec(
                    QStringLiteral("insert into DOCUMENT_PLAN_ROUTE (ELEMENT_ID, STEP_ITEM, SECTION_ITEM,"
                                   " POST_ID) values (?, ?, ?, ?)"),
                    {element, p / sections + 1, p % sections + 1, posts[p]});
            break;
        case 4:
        case 6:
            for (int post : posts)
                Db::exec(
                    QStringLiteral("insert into DOCUMENT_PLAN_MEMBERS (ELEMENT_ID, POST_ID) values (?, ?)"),
                    {element, post});
            break;
        case 5:
            Db::exec(
                QStringLiteral("insert into DOCUMENT_PLAN_REGISTRATION (ELEMENT_ID, POST_ID) values (?, ?)"),
                {element, posts[0]});
            break;
        case 1:
            Db::exec(
                QStringLiteral("insert into MISSION_BLANK (ELEMENT_ID, TITLE, DESCRIPTON, WORKER_POST_ID,"
                               " CREATOR_ID) values (?, 'Поручение', 'Описание', ?, ?)"),
                {element, posts[0], s.creator});
            for (int post : posts)
                Db::exec(
                    QStringLiteral("insert into MISSION_BLANK_WORKGROUP (ELEMENT_ID, POST_ID) values (?, ?)"),
                    {element, post});
            break;
        default:
            break;
        }
    }
    t.commit();
    return s;
}

using Bench::Cost;
using Bench::timed;

void print(const QString &step, const Size &size, const Cost &c, int people) {
    out << QStringLiteral("  %1 %2 %3 %4 %5 %6\n")
               .arg(step.left(44), -44)
               .arg(QString::fromLatin1(size.name), -6)
               .arg(people, 6)
               .arg(c.statements, 6)
               .arg(Bench::trips(c), 6)
               .arg(c.ms, 7);
    out.flush();
}

QList<int> waiting(const QString &sql, int id) {
    QList<int> users;
    for (const Row r : Db::select(sql, {id}))
        users << r.toInt(QStringLiteral("USER_ID"));
    return users;
}

int liveRow(int process, int place) {
    return Db::scalar(
               QStringLiteral("select ELEMENT_ID from PROCESS_ELEMENT where PROCESS_ID=? and PLACE_ITEM=?"),
               {process, place})
        .toInt();
}

// Every participant of a running element acts in turn; the first action
// and the one that ends the element are reported.
template <class Act>
void actInTurn(const QString &what, const Size &size, const QList<int> &users, int document, int state,
               Act &&act) {
    Cost first, last, all;
    for (int i = 0; i < users.size(); ++i) {
        const StageActions::Actor a{document, users[i], state};
        const Cost c = timed([&] { act(a); });
        all.statements += c.statements;
        all.roundTrips = c.roundTrips < 0 ? -1 : qMax<qint64>(all.roundTrips, 0) + c.roundTrips;
        all.ms += c.ms;
        if (i == 0)
            first = c;
        if (i + 1 == users.size())
            last = c;
    }
    print(what + QStringLiteral(": first vote"), size, first, int(users.size()));
    print(what + QStringLiteral(": last vote, next starts"), size, last, int(users.size()));
    print(what + QStringLiteral(": all votes"), size, all, int(users.size()));
}

void run(const Size &size, const QString &tag) {
    Seeded s;
    {
        Bench::Direct direct;
        s = seed(size, tag);
    }
    loginAs(s.creator);
    LaunchData::Launch launch;
    print(QStringLiteral("launch: prepare (30 elements)"), size, timed([&] {
              launch =
                  LaunchData::prepare(s.plan, QStringLiteral("Процесс %1").arg(tag), s.document, s.creator);
          }),
          size.users);
    print(QStringLiteral("launch: start"), size,
          timed([&] { LaunchData::start(launch.processId, launch.elements); }), size.users);
    const int p = launch.processId;
    const int doc = s.document;

    // Element 1, an agreement: the route's users step by step.
    QList<int> route;
    for (const Row r : Db::select(QStringLiteral("select USER_ID from DOCUMENT_AGREE_ROUTE where AGREE_ID=?"
                                                 " and ACTUAL=1 order by STEP_ITEM, SECTION_ITEM"),
                                  {liveRow(p, 1)}))
        route << r.toInt(QStringLiteral("USER_ID"));
    actInTurn(QStringLiteral("agreement"), size, route, doc, DocumentStatus::Agreement,
              [](const StageActions::Actor &a) { StageActions::agree(a); });

    // Element 2, a signing by every holder of every post.
    actInTurn(QStringLiteral("signing"), size,
              waiting(QStringLiteral("select USER_ID from DOCUMENT_SIGNATURE_MEMBERS where SIGNATURE_ID=?"
                                     " and ACTUAL=1 order by ID"),
                      liveRow(p, 2)),
              doc, DocumentStatus::Signing, [](const StageActions::Actor &a) { StageActions::sign(a); });

    // Element 3, a consideration, ended by the operation itself; the
    // familiarisation of every holder starts.
    print(QStringLiteral("advance: consideration to familiarisation"), size,
          timed([&] { Processes::advanceProcess(p, liveRow(p, 3), doc); }), size.users);

    const int running =
        Db::scalar(QStringLiteral("select count(*) from PROCESS_ELEMENT where PROCESS_ID=? and START_DATETIME"
                                  " is not null and FINISH_DATETIME is null and PLACE_ITEM=4"),
                   {p})
            .toInt();
    if (running != 1)
        out << "  (the familiarisation did not start)\n";
}

void report(const QString &mode) {
    out << mode << "\n"
        << QStringLiteral("  %1 %2 %3 %4 %5 %6\n")
               .arg(QStringLiteral("step"), -44)
               .arg(QStringLiteral("size"), -6)
               .arg(QStringLiteral("people"), 6)
               .arg(QStringLiteral("stmts"), 6)
               .arg(QStringLiteral("trips"), 6)
               .arg(QStringLiteral("ms"), 7);
    out.flush();
    int n = 0;
    for (const Size &size : kSizes)
        run(size, QStringLiteral("%1%2").arg(mode.left(1)).arg(++n));
}

} // namespace

int main(int argc, char *argv[]) {
    OrvelinApplication app(argc, argv);
    TDM dm;
    // Seeding writes a few thousand rows in one transaction.
    return Bench::runModes(Bench::arguments(argc, argv), true, [](const QString &mode, Env &) {
        report(mode);
        return true;
    });
}
