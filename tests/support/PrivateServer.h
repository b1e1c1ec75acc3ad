#pragma once
#include <QString>
#include <QTemporaryDir>

struct DbConfig;

namespace TestSupport {

// A Firebird server of a test's own on 127.0.0.1, serving a copy of the
// empty template database, so the test may stop, restart and pause it
// without disturbing the server that other tests share.
class PrivateServer {
public:
    // wireCrypt: the server's WireCrypt level (Required, Enabled, Disabled).
    explicit PrivateServer(const QString &wireCrypt = QStringLiteral("Required"));
    ~PrivateServer();
    bool isRunning() const { return m_port > 0; }
    QString error() const { return m_error; }
    int port() const { return m_port; }
    QString database() const;
    DbConfig config() const;
    // Writes config.ini of the current program folder for this server.
    void writeConfig() const;

    bool start();
    void stop();
    void pause();
    void resume();

private:
    int pid() const;
    QTemporaryDir m_dir;
    QString m_wireCrypt;
    int m_port = 0;
    QString m_error;
};

// Peak resident memory of this process (VmHWM) in KB, and its reset, so a
// test or benchmark can tell how far an operation made it grow.
qint64 peakMemoryKb();
void resetPeakMemory();

} // namespace TestSupport
