#include "tests/support/TestSupport.h"

#include <QProcess>
#include <csignal>

using namespace TestSupport;

// SIGTERM and SIGINT (a desktop log-out, Ctrl+C) end the program cleanly:
// the event loop returns, the connection is closed, the exit code is 0.
class TstSignals : public QObject {
    Q_OBJECT

private slots:
    void endsCleanly_data() {
        QTest::addColumn<int>("signal");
        QTest::addColumn<bool>("modal");
        QTest::newRow("SIGTERM") << int(SIGTERM) << false;
        QTest::newRow("SIGINT") << int(SIGINT) << false;
        QTest::newRow("SIGTERM during a question") << int(SIGTERM) << true;
    }
    void endsCleanly() {
        QFETCH(int, signal);
        QFETCH(bool, modal);
        Env env(Env::Data::Empty, false); // the helper opens the database itself
        QProcess p;
        QStringList args{env.dir()};
        if (modal)
            args << QStringLiteral("modal");
        p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/orvelin_signal_helper"), args);
        QVERIFY(p.waitForStarted(5000));
        QTRY_VERIFY_WITH_TIMEOUT(p.canReadLine() || p.state() == QProcess::NotRunning, 20000);
        QCOMPARE(p.readLine().trimmed(), QByteArray("ready"));
        ::kill(pid_t(p.processId()), signal);
        QVERIFY(p.waitForFinished(5000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
        QCOMPARE(p.readAllStandardOutput().trimmed(), QByteArray("closed"));
    }
};

ORVELIN_TEST_MAIN(TstSignals)
#include "tst_signals.moc"
