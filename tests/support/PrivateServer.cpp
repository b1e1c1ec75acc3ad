/*
 * Runs a private database server for one test on its own directory and port, through a shell
 * script, and gives the connection settings for it. The constructor copies the empty template
 * database into the directory and starts the server; the destructor resumes a possibly paused
 * server before stopping it, so a stopped process can still exit. pause and resume send SIGSTOP
 * and SIGCONT to the process ID read from server.pid. Free functions read and reset the test
 * process's own peak resident memory from /proc.
 */
#include "PrivateServer.h"

#include "TestSupport.h"
#include "core/Ini.h"
#include "core/Settings.h"

#include <QFile>
#include <QProcess>
#include <QTcpSocket>
#include <csignal>

namespace TestSupport {

namespace {
// Running, and not a zombie left for a parent that does not reap it.
bool alive(int pid) {
    // A missing or unreadable stat file means the process is gone. The state field is the
    // character two places after the last ')', because the command name in parentheses may itself
    // contain ')' or spaces; state 'Z' counts as not alive.
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray stat = f.readAll();
    const int close = stat.lastIndexOf(')');
    return close > 0 && stat.size() > close + 2 && stat[close + 2] != 'Z';
}

QString script() {
    return sourceDir() + QStringLiteral("/scripts/fbserver.sh");
}
} // namespace

// A failed start is not thrown; it leaves m_port unset and the script's stderr in m_error.
PrivateServer::PrivateServer(const QString &wireCrypt) : m_wireCrypt(wireCrypt) {
    QFile::copy(templatePath(Env::Data::Empty), database());
    start();
}

PrivateServer::~PrivateServer() {
    resume();
    stop();
}

QString PrivateServer::database() const {
    return m_dir.filePath(QStringLiteral("private.fdb"));
}

DbConfig PrivateServer::config() const {
    DbConfig c;
    c.hostName = QStringLiteral("127.0.0.1");
    c.port = m_port;
    c.database = database();
    c.user = QStringLiteral("SYSDBA");
    c.password = qEnvironmentVariable("ORVELIN_DB_PASSWORD", QStringLiteral("brolvecit"));
    return c;
}

void PrivateServer::writeConfig() const {
    IniFile ini(QStringLiteral("config.ini"));
    const QString s = QStringLiteral("Common");
    ini.writeString(s, QStringLiteral("HostName"), QStringLiteral("127.0.0.1"));
    ini.writeString(s, QStringLiteral("Database"), database());
    ini.writeInt(s, QStringLiteral("Port"), m_port);
    ini.writeString(s, QStringLiteral("ServerPassword"), config().password);
}

bool PrivateServer::start() {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ORVELIN_FB_WIRECRYPT"), m_wireCrypt);
    p.setProcessEnvironment(env);
    // Away from the shared test server's port range.
    const int wanted = m_port > 0 ? m_port : 3150 + int(QCoreApplication::applicationPid() % 500);
    p.start(QStringLiteral("bash"),
            {script(), QStringLiteral("start"), m_dir.path(), QString::number(wanted)});
    p.waitForFinished(60000);
    // The script prints the port on stdout; a non-zero exit or a port that is not positive counts
    // as failure.
    const int port = QString::fromLatin1(p.readAllStandardOutput()).trimmed().toInt();
    if (p.exitCode() != 0 || port <= 0) {
        m_error = QString::fromLocal8Bit(p.readAllStandardError());
        return false;
    }
    m_port = port;
    return true;
}

void PrivateServer::stop() {
    const int old = pid();
    QProcess p;
    p.start(QStringLiteral("bash"), {script(), QStringLiteral("stop"), m_dir.path()});
    p.waitForFinished(30000);
    // Wait until the port is free again, so a restart gets the same port.
    for (int i = 0; i < 200 && m_port > 0; ++i) {
        QTcpSocket probe;
        probe.connectToHost(QStringLiteral("127.0.0.1"), quint16(m_port));
        if (!probe.waitForConnected(200))
            break;
        probe.abort();
        QTest::qWait(50);
    }
    // A server closes its port before its last connections and may keep
    // serving them a while: after a grace period it is killed, so a stop
    // always ends the connections it had.
    for (int i = 0; i < 60 && old > 0 && alive(old); ++i)
        QTest::qWait(50);
    if (old > 0 && alive(old))
        ::kill(old, SIGKILL);
    for (int i = 0; i < 200 && old > 0 && alive(old); ++i)
        QTest::qWait(50);
}

// Returns 0 when the file is missing, does not parse, or names a process that is no longer alive;
// the callers treat 0 as no server.
int PrivateServer::pid() const {
    QFile f(m_dir.filePath(QStringLiteral("server.pid")));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const int id = f.readAll().trimmed().toInt();
    return id > 0 && alive(id) ? id : 0;
}

void PrivateServer::pause() {
    if (const int id = pid())
        ::kill(id, SIGSTOP);
}

void PrivateServer::resume() {
    if (const int id = pid())
        ::kill(id, SIGCONT);
}

// Returns the VmHWM figure, which /proc reports in kB, or 0 if the file or the line is missing.
qint64 peakMemoryKb() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return 0;
}

// On Linux, writing "5" to clear_refs resets the peak resident set size, so the next peakMemoryKb
// measures from this point.
void resetPeakMemory() {
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

} // namespace TestSupport
