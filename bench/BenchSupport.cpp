/*
 * Gives the benchmarks a shared set-up: runModes strips the flags, runs the caller's callback on
 * an embedded demo database, then again on a server when HOST PORT DATABASE are given, and stores
 * in file-scope state the proxy's control port, the growth flag and an optional direct connection.
 * timed brackets one step with the statement counter, an elapsed timer and two reads of the
 * proxy's round-trip count. A Direct built while that direct connection exists routes Db calls
 * through it; runModes resets the connection after the server run, so a Direct must not outlive
 * the callback.
 */
#include "BenchSupport.h"

#include "core/Ini.h"
#include "core/Settings.h"
#include "core/TChildForm.h"
#include "core/TGenMDIForm.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

using namespace TestSupport;

namespace Bench {

namespace {
// Set by runModes from the fourth positional argument or the environment; roundTrips and
// overSlowLink only read it.
int g_rttPort = 0; // 0: no proxy to ask
bool g_growth = false;
// Opened only when ORVELIN_BENCH_SEED_PORT is set; runModes resets it once the server run returns.
std::unique_ptr<DbConnection> g_direct; // the server's own port, when seeding goes past the link
} // namespace

QStringList arguments(int argc, char *argv[]) {
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    return args;
}

// Any text that is not an integer from 1 to 65535 ends the process through qFatal, for example
// "0", "70000" or "abc".
int portNumber(const QString &text) {
    bool ok = false;
    const int port = text.toInt(&ok);
    if (!ok || port <= 0 || port > 65535)
        qFatal("bad port number: %s", qPrintable(text));
    return port;
}

// Closing only queues deleteLater requests; dispatching DeferredDelete here destroys the windows
// now rather than on some later event-loop pass.
void closeAll(TGenMDIForm *w) {
    for (TChildForm *c : w->childWindows())
        c->closeWindow();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Connects to the proxy's control port on loopback and reads until the proxy closes the
// connection, then parses the trimmed text. A failed connect leaves the text empty, so it returns
// -1, as it does for a reply that is not a number.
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

bool overSlowLink() {
    return g_rttPort > 0;
}

bool growth() {
    return g_growth;
}

// Both proxy reads sit outside the timer, so asking the proxy does not add to ms. Round trips are
// the difference of the two reads, for example 120 and then 134 gives 14, and stay -1 if either
// read failed.
Cost timed(const std::function<void()> &step) {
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

QString trips(qint64 roundTrips) {
    return roundTrips >= 0 ? QString::number(roundTrips) : QStringLiteral("-");
}

// Without a direct connection m_use stays empty and the object changes nothing.
Direct::Direct() {
    if (g_direct)
        m_use.emplace(*g_direct);
}

// The flags are removed first so that HOST, PORT and DATABASE sit at args[0], args[1] and args[2].
// Fewer than three of them ends after the embedded run with exit code 0.
int runModes(QStringList args, bool patient, const std::function<bool(const QString &mode, Env &env)> &run) {
    const bool serverOnly = args.removeAll(QStringLiteral("--server-only")) > 0;
    g_growth = args.removeAll(QStringLiteral("--growth")) > 0;
    // With `patient` the call timeout is written into config.ini before each open.
    auto open = [patient](Env &env, const QString &where) {
        if (patient)
            IniFile(QStringLiteral("config.ini"))
                .writeInt(QStringLiteral("Common"), QStringLiteral("CallTimeout"), 900);
        if (env.open())
            return true;
        std::fprintf(stderr, "cannot open %s\n", qPrintable(where));
        return false;
    };
    if (!serverOnly) {
        Env env(Env::Data::Demo, false);
        if (!open(env, env.dbPath()) || !run(QStringLiteral("embedded"), env))
            return 1;
    }
    if (args.size() < 3)
        return 0;
    // A fourth positional argument takes precedence over ORVELIN_BENCH_RTT_PORT.
    if (args.size() >= 4)
        g_rttPort = portNumber(args[3]);
    else if (qEnvironmentVariableIsSet("ORVELIN_BENCH_RTT_PORT"))
        g_rttPort = portNumber(qEnvironmentVariable("ORVELIN_BENCH_RTT_PORT"));
    Env env(Env::Data::Demo, false);
    // The positional order is host, port, database, while writeConfig takes host, database, port.
    env.writeConfig(args[0], args[2], portNumber(args[1]));
    // The bench server's password comes from its set-up (bench/run.sh), not the program.
    IniFile(QStringLiteral("config.ini"))
        .writeString(QStringLiteral("Common"), QStringLiteral("ServerPassword"),
                     qEnvironmentVariable("ORVELIN_DB_PASSWORD", QStringLiteral("brolvecit")));
    QString where = QStringLiteral("%1/%2:%3").arg(args[0], args[1], args[2]);
    if (!open(env, where))
        return 1;
    // One trivial select must raise the proxy's count; if the count cannot be read or does not
    // grow, the timed connection bypasses the proxy and the run stops with 1.
    if (g_rttPort > 0) {
        // The connection must pass the proxy, or the round trips say nothing.
        const qint64 before = roundTrips();
        Db::scalar(QStringLiteral("select 1 from RDB$DATABASE"));
        const qint64 after = roundTrips();
        if (before < 0 || after <= before) {
            std::fprintf(stderr, "the connection does not pass the proxy on control port %d\n", g_rttPort);
            return 1;
        }
        where += QStringLiteral(" over the slow link (round trips counted by the proxy)");
    }
    // The loaded configuration is reused with only its port changed; a failed open returns 1
    // before anything is run against the server.
    if (const QByteArray seedPort = qgetenv("ORVELIN_BENCH_SEED_PORT"); !seedPort.isEmpty()) {
        DbConfig cfg = DbConfig::load();
        cfg.port = portNumber(QString::fromLatin1(seedPort));
        g_direct = std::make_unique<DbConnection>();
        try {
            g_direct->open(cfg);
        } catch (const DbError &e) {
            std::fprintf(stderr, "cannot open %s on port %d: %s\n", qPrintable(args[2]), cfg.port,
                         qPrintable(e.text()));
            return 1;
        }
    }
    const bool ok = run(QStringLiteral("server ") + where, env);
    // Reset before returning, so no Direct made during the callback can still use it.
    g_direct.reset();
    return ok ? 0 : 1;
}

} // namespace Bench
