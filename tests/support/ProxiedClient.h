/*
 * Builds a test client whose database connection reaches a private server through the delay proxy,
 * so a test can count the network round trips its work costs. Proxy starts the proxy program found
 * next to the test binary, waits for its control port and reads the running count from it.
 * ProxiedClient starts the server, then the proxy, then the connection, in that order, and records
 * in missing why it stopped.
 */
#pragma once

#include "tests/support/PrivateServer.h"

#include "core/Db.h"
#include "core/Settings.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTcpSocket>
#include <QTest>

#include <memory>

namespace TestSupport {

// Round trips counted by the project's delay proxy in front of a server.
class Proxy {
public:
    Proxy(int targetPort) {
        const QString exe = QCoreApplication::applicationDirPath() + QStringLiteral("/delayproxy");
        if (!QFileInfo::exists(exe))
            return;
        // Each process id gets its own port pair: pid 1234 gives 1234 % 400 = 34, so the proxy
        // listens on 3768 and its control port is 3769.
        const int base = 3700 + int(QCoreApplication::applicationPid() % 400) * 2;
        m_port = base;
        m_control = base + 1;
        m_process.start(exe, {QString::number(m_port), QStringLiteral("127.0.0.1"),
                              QString::number(targetPort), QStringLiteral("0"), QString::number(m_control)});
        m_process.waitForStarted();
        // Up to 50 tries, each a 100 ms connect plus a 50 ms event wait. If the control port never
        // answers, m_port goes back to 0, which ProxiedClient reports as a proxy that is not
        // built.
        for (int i = 0; i < 50; ++i) {
            QTcpSocket s;
            s.connectToHost(QStringLiteral("127.0.0.1"), quint16(m_control));
            if (s.waitForConnected(100))
                return;
            QTest::qWait(50);
        }
        m_port = 0;
    }
    ~Proxy() {
        m_process.kill();
        m_process.waitForFinished();
    }
    int port() const { return m_port; }
    // The proxy sends its count when the control port is connected; the reply is read as one
    // trimmed number, which becomes 0 when nothing arrives within the waits.
    qint64 roundTrips() const {
        QTcpSocket s;
        s.connectToHost(QStringLiteral("127.0.0.1"), quint16(m_control));
        s.waitForConnected(1000);
        s.waitForReadyRead(1000);
        return s.readAll().trimmed().toLongLong();
    }

private:
    QProcess m_process;
    int m_port = 0;
    int m_control = 0;
};

// A client of the private server through the delay proxy, or why there is none.
struct ProxiedClient {
    PrivateServer server;
    std::unique_ptr<Proxy> proxy;
    DbConnection connection;
    QString missing;
    ProxiedClient() {
        if (!server.isRunning()) {
            missing = QStringLiteral("no private server: ") + server.error();
            return;
        }
        proxy = std::make_unique<Proxy>(server.port());
        if (!proxy->port()) {
            missing = QStringLiteral("the delay proxy is not built");
            return;
        }
        DbConfig cfg = server.config();
        // Only the port is swapped, so the connection reaches the proxy, which forwards to the
        // server's own port given to Proxy.
        cfg.port = proxy->port();
        connection.open(cfg);
    }
};

} // namespace TestSupport
