// Times live in-boxes on a server: from another client's commit to this
// client's side-panel counter showing the new value, p50 and p95, with 1 and
// with 50 clients registered (the others are processes of this program on
// this machine, each listening for its own user and reading its counters
// when woken, for a bounded time); and the statements one wake-up costs.
// Prints figures; asserts nothing.
//   bench_events HOST PORT DATABASE
#include "BenchSupport.h"

#include "core/DbEvents.h"
#include "core/LiveUpdates.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "core/TGenMDIForm.h"
#include "documents/DocumentListData.h"
#include "documents/DocumentsModule.h"
#include "documents/TDocumentForm.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTextStream>

#include <algorithm>
#include <memory>
#include <vector>

using namespace TestSupport;

namespace {

// Times how long a commit on a second connection takes to show up in this client's open document
// list counter, with this client alone and then with 49 more listeners running. The program runs
// in two roles. Started with --listener it becomes a child that opens its own connection, listens
// for one user's event, re-reads that user's counters each time it is woken, and quits after a set
// time. Otherwise main seeds users and waiting documents, opens the list, and calls measure three
// times, twice while the Listeners processes are alive. It then counts the statements of an idle
// client.
QTextStream out(stdout);
// The same category is both shown in the list and read back through counter(), so the two must
// match.
constexpr int kAgreeToMe = 2;
// With 40 samples, percentile picks sorted index 20 for p50 and index 38 for p95.
constexpr int kSamples = 40;
constexpr int kClients = 50;
constexpr int kListenerSeconds = 120; // a listener ends by itself after this

// A document waiting for the user's agreement, unread.
int addWaitingDocument(int user, int creator) {
    const int doc = Db::insertReturningId(
        "insert into DOCUMENT (NAME, CREATOR_ID, STATUS, DOCUMENT_VERSION) values ('Живой', ?, 2, 1) returning ID",
        {creator});
    const int agree =
        Db::insertReturningId("insert into AGREE (DOCUMENT_ID, PROCESS_ID, STATUS) values (?, 0, 1) returning ID",
                              {doc});
    Db::exec("insert into DOCUMENT_AGREE_ROUTE (AGREE_ID, STEP_ITEM, SECTION_ITEM, USER_ID, VOTE, ACTUAL) "
             "values (?, 1, 1, ?, 0, 1)",
             {agree, user});
    return doc;
}

// The vector is taken by value, so sorting leaves the caller's copy untouched. This is nearest
// rank: index floor(n*p/100), clamped to the last element. For example n=40 and p=95 gives 38.
// Empty input gives -1, which is printed as it is.
qint64 percentile(std::vector<qint64> v, int p) {
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(v.size() * p / 100))];
}

// Another client: listens for its user and reads its counters when woken.
int runListener(const QStringList &a) {
    DbConfig cfg;
    cfg.hostName = a[0];
    cfg.port = a[1].toInt();
    cfg.database = a[2];
    cfg.user = QStringLiteral("SYSDBA");
    cfg.password = qEnvironmentVariable("ORVELIN_DB_PASSWORD", QStringLiteral("brolvecit"));
    const int user = a[3].toInt();
    DbConnection conn;
    conn.open(cfg);
    Db::Use use(conn);
    DbEvents events;
    // The parent's Listeners::start waits for this text on the pipe. The flush makes it visible at
    // once instead of when the child exits.
    QObject::connect(&events, &DbEvents::listening, [] {
        std::printf("ready\n");
        std::fflush(stdout);
    });
    // The result is thrown away. Only the statements a woken client issues matter here.
    QObject::connect(&events, &DbEvents::delivered, [user] { DocumentList::unreadCounters(user); });
    events.start(cfg, {LiveUpdates::userEvent(user)});
    // The child quits by itself after a[4] seconds, even if it is never killed.
    QTimer::singleShot(a[4].toInt() * 1000, qApp, &QCoreApplication::quit);
    return QCoreApplication::exec();
}

// The destructor kills each child and waits up to 5 s for it. Leaving the scope that holds a
// Listeners ends all of them before the idle count.
struct Listeners {
    std::vector<std::unique_ptr<QProcess>> procs;
    ~Listeners() {
        for (auto &p : procs) {
            p->kill();
            p->waitForFinished(5000);
        }
    }
    // All processes are started before any is awaited, so their start-ups overlap. It fails if any
    // child does not print ready within 30 s. Children already started are still killed by the
    // destructor.
    bool start(const QStringList &server, const QList<int> &users) {
        for (int u : users) {
            auto p = std::make_unique<QProcess>();
            p->start(QCoreApplication::applicationFilePath(),
                     QStringList{QStringLiteral("--listener")} + server +
                         QStringList{QString::number(u), QString::number(kListenerSeconds)});
            procs.push_back(std::move(p));
        }
        for (auto &p : procs) {
            if (!p->waitForReadyRead(30000) || !p->readAllStandardOutput().contains("ready"))
                return false;
        }
        return true;
    }
};

struct Figures {
    qint64 p50 = -1, p95 = -1, statements = 0;
    // Samples whose change was not seen within 5 s. They are left out of the percentiles and the
    // statement average.
    int lost = 0;
};

// Flips the read mark of the waiting document in `a`'s commit and waits for
// the counter of the open list to follow; `everyone` marks the document of
// every listener in the same commit, so all of them wake at once.
Figures measure(TDocumentForm *list, DbConnection &a, int doc, int me, const QList<QPair<int, int>> &others,
                bool everyone) {
    std::vector<qint64> ms;
    qint64 statements = 0;
    Figures f;
    for (int i = 0; i < kSamples; ++i) {
        QTest::qWait(LiveUpdates::kMinInterval + 50); // one wake-up per sample, not a batch
        // The flip direction depends on this value. A nonzero counter gets an insert, an empty one
        // gets the delete, so the counter alternates from sample to sample.
        const int was = list->counter(kAgreeToMe);
        {
            Db::Use use(a);
            Transaction t;
            auto flip = [was](int d, int u) {
                if (was)
                    Db::exec("insert into DOCUMENT_UNREAD (DOCUMENT_ID, USER_ID, STATE, UNREAD) values (?, ?, 2, 0)",
                             {d, u});
                else
                    Db::exec("delete from DOCUMENT_UNREAD where DOCUMENT_ID=? and USER_ID=?", {d, u});
            };
            flip(doc, me);
            if (everyone)
                for (const auto &[d, u] : others)
                    flip(d, u);
            // The commit and the Db::Use on a end before the reset, so the flip's own statements
            // are never counted.
            t.commit();
        }
        Db::resetStatementCount();
        QElapsedTimer timer;
        timer.start();
        // Polls the event loop in slices of up to 5 ms, for up to 5 s.
        while (list->counter(kAgreeToMe) == was && timer.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        if (list->counter(kAgreeToMe) == was) {
            ++f.lost;
            continue;
        }
        ms.push_back(timer.elapsed());
        // Lets the rest of the wake-up's reads finish before its statements are added.
        QTest::qWait(100);
        statements += Db::statementCount();
    }
    f.p50 = percentile(ms, 50);
    f.p95 = percentile(ms, 95);
    // The average is taken over seen samples only.
    f.statements = ms.empty() ? 0 : statements / qint64(ms.size());
    return f;
}

} // namespace

int main(int argc, char *argv[]) {
    QStringList args = Bench::arguments(argc, argv);
    // The listener role builds only a plain QCoreApplication and skips TDM and the main window.
    if (args.value(0) == QLatin1String("--listener")) {
        QCoreApplication app(argc, argv);
        return runListener(args.mid(1));
    }
    OrvelinApplication app(argc, argv);
    TDM dm;
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: bench_events HOST PORT DATABASE\n");
        return 2;
    }
    const QStringList server = args.mid(0, 3);
    // Forces runModes to run against the server only.
    args.prepend(QStringLiteral("--server-only"));
    return Bench::runModes(args, false, [&](const QString &mode, Env &) {
        // The process id makes status names and logins unique across runs.
        const QString run = QString::number(QCoreApplication::applicationPid());
        const int st = addStatus(QStringLiteral("Живые ") + run);
        QList<int> users;
        for (int i = 0; i < kClients; ++i)
            users << addUser(QStringLiteral("Живой %1 %2").arg(i).arg(run), QStringLiteral("live%1_%2").arg(i).arg(run),
                             QStringLiteral("x"), rootDepartment(), st);
        // Users[0] is this client and gets a document created by the last user. Every other user
        // gets one created by this client, which lets the all-woken run flip them in one commit.
        const int me = users.first();
        const int doc = addWaitingDocument(me, users.last());
        QList<QPair<int, int>> others;
        for (int i = 1; i < users.size(); ++i)
            others << qMakePair(addWaitingDocument(users[i], me), users[i]);

        DbConnection a;
        a.open(TDM::connection().config());
        loginAs(me);
        UserSettings s = UserSettings::load();
        s.notifications = false;
        s.save();
        auto w = mainWindow();
        Documents::install(w.get());
        w->startLiveUpdates();
        QElapsedTimer wait;
        wait.start();
        // Waits up to 20 s for the live update channel before taking any sample.
        while (!w->liveUpdates()->isListening() && wait.elapsed() < 20000)
            QTest::qWait(50);
        if (!w->liveUpdates()->isListening()) {
            std::fprintf(stderr, "the event channel of the server did not open\n");
            return false;
        }
        auto *list = TDocumentForm::showFor(w.get(), TDocumentForm::Entry::ByDocuments);
        list->showCategory(kAgreeToMe);
        // Gives the list a second to load before the first counter read.
        QTest::qWait(1000);

        out << "bench_events (" << mode << "): commit of another client to the counter of the open list, "
            << kSamples << " samples each\n";
        auto print = [](const QString &what, const Figures &f) {
            out << QStringLiteral("  %1: p50 %2 ms, p95 %3 ms, %4 statements per wake-up%5\n")
                       .arg(what, -44)
                       .arg(f.p50)
                       .arg(f.p95)
                       .arg(f.statements)
                       .arg(f.lost ? QStringLiteral(", %1 not seen within 5 s").arg(f.lost) : QString());
            out.flush();
        };
        print(QStringLiteral("1 client registered"), measure(list, a, doc, me, others, false));
        {
            // The listeners live only in this block, so the idle count runs with this client
            // alone.
            Listeners listeners;
            if (!listeners.start(server, users.mid(1))) {
                std::fprintf(stderr, "the other clients did not start listening\n");
                return false;
            }
            // Listeners are registered, but with everyone false only this client's mark flips.
            print(QStringLiteral("50 clients registered, this one woken"), measure(list, a, doc, me, others, false));
            print(QStringLiteral("50 clients registered, all 50 woken at once"),
                  measure(list, a, doc, me, others, true));
        }
        // What an idle client costs: no statement while nothing happens.
        Db::resetStatementCount();
        QTest::qWait(3000);
        out << "  idle client, 3 s: " << Db::statementCount() << " statements\n";
        out.flush();
        return true;
    });
}
