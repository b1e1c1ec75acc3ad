#include "tests/support/PrivateServer.h"
#include "tests/support/TestSupport.h"

#include "core/Db.h"
#include "core/Ini.h"
#include "core/LoginThrottle.h"
#include "core/Session.h"
#include "core/TLoginForm.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

using namespace TestSupport;

namespace {
const QString kWrong = QStringLiteral("Неверный логин или пароль!\nПроверьте правильность написания логина.\n"
                                      "Убедитесь, что пароль вводится на нужном языке.\n"
                                      "Посмотрите, не нажат ли [Caps Lock].");
} // namespace

class TstSecurity : public QObject {
    Q_OBJECT
    QDateTime clock;

    // One login attempt through the window: the box it showed (empty when
    // none) and whether the user got in.
    std::pair<QString, bool> attempt(const QString &login, const QString &password) {
        TLoginForm f;
        f.Login->setEditText(login);
        f.Password->setText(password);
        Msg::Recorder rec;
        f.OKBtnClick();
        return {rec.shown.isEmpty() ? QString() : rec.shown.last().text, session().LoggedIn};
    }

private slots:
    void cleanup() {
        LoginThrottle::setClock({});
        session().LoggedIn = false;
    }

    // The waits of a run of wrong passwords.
    void waits_data() {
        QTest::addColumn<int>("failures");
        QTest::addColumn<int>("wait");
        QTest::newRow("first") << 1 << 0;
        QTest::newRow("fourth") << 4 << 0;
        QTest::newRow("fifth") << 5 << 30;
        QTest::newRow("sixth doubles") << 6 << 60;
        QTest::newRow("ninth") << 9 << 480;
        QTest::newRow("tenth is capped") << 10 << 900;
        QTest::newRow("far past the cap") << 1000 << 900;
    }
    void waits() {
        QFETCH(int, failures);
        QFETCH(int, wait);
        QCOMPARE(LoginThrottle::waitAfter(failures), wait);
    }

    // Attempts through the login window, by a clock the test moves:
    // "w" a wrong password, "r" the right one, "u" a login nobody has,
    // "+N" N seconds pass. The last attempt's box and outcome are checked,
    // and what the database recorded is what every other client reads.
    void throttle_data() {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("in");
        const QString wait30 = LoginThrottle::waitMessage(30);
        QTest::newRow("one wrong") << "w" << kWrong << false;
        QTest::newRow("four wrong, then right") << "w w w w r" << QString() << true;
        QTest::newRow("five wrong") << "w w w w w" << wait30 << false;
        QTest::newRow("the right password waits too")
            << "w w w w w +10 r" << LoginThrottle::waitMessage(20) << false;
        QTest::newRow("after the wait the right one gets in") << "w w w w w +30 r" << QString() << true;
        QTest::newRow("a success ends the run") << "w w w w w +30 r w w w w" << kWrong << false;
        QTest::newRow("after the wait a wrong one doubles")
            << "w w w w w +30 w" << LoginThrottle::waitMessage(60) << false;
        QTest::newRow("a gap over 15 minutes starts a new run") << "w w w w +901 w" << kWrong << false;
        QTest::newRow("the wait stops at 15 minutes") << "w w w w w +30 w +60 w +120 w +240 w +480 w +900 w"
                                                      << LoginThrottle::waitMessage(900) << false;
        QTest::newRow("an unknown login waits alike") << "u u u u u" << wait30 << false;
        QTest::newRow("an unknown login, one wrong") << "u" << kWrong << false;
    }
    void throttle() {
        QFETCH(QString, steps);
        QFETCH(QString, message);
        QFETCH(bool, in);
        Env env;
        const int status = addStatus(QStringLiteral("Сотрудник"));
        addUser(QStringLiteral("Иванов Иван"), QStringLiteral("ivanov"), QStringLiteral("secret"),
                rootDepartment(), status);
        clock = QDateTime(QDate(2026, 3, 2), QTime(9, 0));
        LoginThrottle::setClock([this] { return clock; });
        std::pair<QString, bool> last;
        for (const QString &s : steps.split(QLatin1Char(' '))) {
            if (s.startsWith(QLatin1Char('+'))) {
                clock = clock.addSecs(s.mid(1).toInt());
                continue;
            }
            session().LoggedIn = false;
            const QString login =
                s == QLatin1String("u") ? QStringLiteral("nobody") : QStringLiteral("ivanov");
            last =
                attempt(login, s == QLatin1String("r") ? QStringLiteral("secret") : QStringLiteral("guess"));
        }
        QCOMPARE(last.first, message);
        QCOMPARE(last.second, in);
        // The wait is the database's, so another client is held alike.
        const QString login =
            steps.startsWith(QLatin1Char('u')) ? QStringLiteral("nobody") : QStringLiteral("ivanov");
        const bool waiting = message.startsWith(QStringLiteral("Слишком много"));
        QCOMPARE(LoginThrottle::secondsToWait(login) > 0, waiting);
    }

    // A shared server account without a password: nothing is tried, the
    // box names the file and the key.
    void sharedAccountWithoutPassword() {
        Env env(Env::Data::Empty, false);
        env.writeConfig(QStringLiteral("127.0.0.1"), QStringLiteral("/srv/orvelin.fdb"), 1);
        Msg::Recorder rec;
        QVERIFY(!TDM::instance()->OpenDatabase());
        QCOMPARE(rec.shown.size(), 1);
        const QString text = rec.shown.first().text;
        QVERIFY2(text.contains(QStringLiteral("ServerPassword")) &&
                     text.contains(QStringLiteral("[Common]")) &&
                     text.contains(env.dir() + QStringLiteral("/config.ini")),
                 qPrintable(text));
        QVERIFY(!text.contains(QStringLiteral("network")));
    }

    // A server that does not encrypt the wire is refused, with the reason.
    void serverWithoutWireEncryption() {
        PrivateServer server(QStringLiteral("Disabled"));
        if (!server.isRunning())
            QSKIP(qPrintable(QStringLiteral("no private server: ") + server.error()));
        Env env(Env::Data::Empty, false);
        server.writeConfig();
        Msg::Recorder rec;
        QVERIFY(!TDM::instance()->OpenDatabase());
        QCOMPARE(rec.shown.size(), 1);
        QVERIFY2(rec.shown.first().text.contains(QStringLiteral("не шифрует соединение")),
                 qPrintable(rec.shown.first().text));
        QVERIFY(!TDM::instance()->isOpen());
    }
};

ORVELIN_TEST_MAIN(TstSecurity)
#include "tst_security.moc"
