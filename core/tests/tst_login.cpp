/*
 * Drives the login window TLoginForm against a database that each test's Env prepares, and records
 * message boxes through Msg::Recorder so the tests can check their titles, texts and icons. The
 * tests cover: checks made before any query, refusals that all show one text and cost one hash
 * derivation, a successful login filling Session, rehashing of old-iteration passwords, demo
 * accounts, the Password helpers, remembered logins, key handling, cancel, a missing database, and
 * the embedded engine against a server. Tests that create users call fixture first. fixture stores
 * the department and status ids that addUser and the Session checks use.
 */
#include "tests/support/TestSupport.h"

#include "core/Db.h"
#include "core/Ini.h"
#include "core/Password.h"
#include "core/Session.h"
#include "core/TLoginForm.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

using namespace TestSupport;

namespace {
// The one text shown for every refusal reason, so a wrong password and an unknown login are
// indistinguishable on screen.
const QString kWrong = QStringLiteral("Неверный логин или пароль!\nПроверьте правильность написания логина.\n"
                                      "Убедитесь, что пароль вводится на нужном языке.\n"
                                      "Посмотрите, не нажат ли [Caps Lock].");
// The second of the two messages shown when no database can be reached.
const QString kNoDatabase = QStringLiteral("Не найдена база данных!\nПрограмма будет закрыта.");
} // namespace

class TstLogin : public QObject {
    Q_OBJECT
    int dep = 0, status = 0;

    // Adds a department under the root and a status granted MissionToOwnDepartment. success reads
    // these back as ParentDepartmentId and MissionScope.
    void fixture() {
        dep = addDepartment("Бухгалтерия", rootDepartment(), 1);
        status = addStatus("Сотрудник");
        grant(status, "MissionToOwnDepartment");
    }
    // Waits until the form is the active window so that key clicks reach it. QVERIFY sits in an
    // immediately called lambda because a bare return cannot compile in a function returning
    // unique_ptr. On failure the form is still returned.
    std::unique_ptr<TLoginForm> openForm() {
        auto f = std::make_unique<TLoginForm>();
        f->show();
        f->activateWindow();
        [&] { QVERIFY(QTest::qWaitForWindowActive(f.get())); }();
        return f;
    }
    // Sets both boxes directly instead of typing into them.
    void fill(TLoginForm &f, const QString &login, const QString &password) {
        f.Login->setEditText(login);
        f.Password->setText(password);
    }

private slots:
    // An empty login with a password shows the critical explanation box, and the form stays open.
    void emptyLogin() {
        Env env;
        Msg::Recorder rec;
        auto f = openForm();
        fill(*f, "", "secret");
        QTest::mouseClick(f->OKBtn, Qt::LeftButton);
        QCOMPARE(rec.shown.size(), 1);
        QCOMPARE(rec.shown[0].title, QStringLiteral("Пояснение"));
        QCOMPARE(rec.shown[0].text, QStringLiteral("Для входа в систему необходимо ввести логин и пароль."));
        QCOMPARE(rec.shown[0].icon, QMessageBox::Critical);
        QVERIFY(f->isVisible());
    }

    // Enter or the button with an empty password moves on to the password box, silently.
    void loginWithoutPassword() {
        // Focus goes back to Login before the button click, so the button path is checked on its
        // own and not as a leftover of the Return key.
        Env env;
        Msg::Recorder rec;
        auto f = openForm();
        fill(*f, "ivanov", "");
        f->Login->setFocus();
        QTest::keyClick(f->Login->lineEdit(), Qt::Key_Return);
        QVERIFY(f->Password->hasFocus());
        f->Login->setFocus();
        QTest::mouseClick(f->OKBtn, Qt::LeftButton);
        QVERIFY(f->Password->hasFocus());
        QVERIFY(rec.shown.isEmpty());
        QVERIFY(f->isVisible());
        QVERIFY(!session().LoggedIn);
    }

    // The rows cover the ways a login must fail: wrong case in the login, a trailing space in the
    // password, a hidden user, a user whose department 999999 does not exist, quotes meant to
    // break the SQL, and logins longer than the column. Every one of them must show the same text.
    void refused_data() {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("password");
        QTest::newRow("wrong password") << "ivanov"
                                        << "wrong";
        QTest::newRow("unknown login") << "nobody"
                                       << "secret";
        QTest::newRow("login case matters") << "IVANOV"
                                            << "secret";
        QTest::newRow("password not trimmed") << "ivanov"
                                              << "secret ";
        QTest::newRow("hidden user") << "hidden"
                                     << "secret";
        QTest::newRow("department row missing") << "orphan"
                                                << "secret";
        QTest::newRow("injection in login") << "x' or '1'='1"
                                            << "secret";
        QTest::newRow("injection in password") << "ivanov"
                                               << "' or '1'='1";
        // Longer than the column: nobody's login, not a database error.
        QTest::newRow("login past the column") << "ivanovivanovivanovivanov"
                                               << "secret";
        QTest::newRow("login far past the column") << QString(300, QLatin1Char('i')) << "secret";
    }
    void refused() {
        QFETCH(QString, login);
        QFETCH(QString, password);
        Env env;
        fixture();
        addUser("Иванов Иван Иванович", "ivanov", "secret", dep, status);
        addUser("Скрытный Сергей", "hidden", "secret", dep, status, false);
        addUser("Без Отдела", "orphan", "secret", 999999, status);
        Msg::Recorder rec;
        auto f = openForm();
        fill(*f, login, password);
        // Every refused attempt costs exactly one derivation, whether or not the login exists.
        const int derivations = Password::derivationCount();
        QTest::mouseClick(f->OKBtn, Qt::LeftButton);
        // Known or not, every refused login costs one hash verification.
        QCOMPARE(Password::derivationCount() - derivations, 1);
        // After a refusal the form stays open with both boxes as typed. USERS still holds its
        // three rows, so neither injection row changed the table.
        QCOMPARE(rec.shown.size(), 1);
        QCOMPARE(rec.shown[0].title, QStringLiteral("Ошибка"));
        QCOMPARE(rec.shown[0].text, kWrong);
        QVERIFY(f->isVisible());
        QCOMPARE(f->Login->currentText(), login);
        QCOMPARE(f->Password->text(), password);
        QVERIFY(!session().LoggedIn);
        QCOMPARE(Db::scalar("select count(*) from USERS").toInt(), 3);
    }

    // Both the user name and the login contain quotes, and they are typed as keys and then
    // submitted with Return from the password box.
    void success() {
        Env env;
        fixture();
        const QString name = QStringLiteral("'; drop table USERS; --");
        const int id = addUser(name, "o'neil", "пароль", dep, status);
        Msg::Recorder rec;
        auto f = openForm();
        f->Login->lineEdit()->setFocus();
        QTest::keyClicks(f->Login->lineEdit(), "o'neil");
        f->Password->setFocus();
        typeText(f->Password, QStringLiteral("пароль"));
        QTest::keyClick(f->Password, Qt::Key_Return);
        QVERIFY(rec.shown.isEmpty());
        QVERIFY(session().LoggedIn);
        QVERIFY(!f->isVisible());
        const Session &s = session();
        QCOMPARE(s.UserId, id);
        QCOMPARE(s.UserName, name);
        // StatusId and DepartmentId are kept as strings. MissionScope limits missions to the
        // user's own department: a department id of 5 gives ID=5.
        QCOMPARE(s.StatusId, QString::number(status));
        QCOMPARE(s.DepartmentId, QString::number(dep));
        QCOMPARE(s.ParentDepartmentId, QString::number(rootDepartment()));
        QCOMPARE(s.Level, QStringLiteral("1"));
        QCOMPARE(s.MissionScope, QStringLiteral("ID=%1").arg(dep));
        // The grant was made as MissionToOwnDepartment, so canRead matches names without regard to
        // case.
        QVERIFY(s.canRead("missiontoowndepartment"));
    }

    // A hash made with fewer iterations is rewritten at the next successful
    // login with the present count; a current one is left alone.
    void passwordUpgradedAtLogin() {
        Env env;
        fixture();
        // addUser stores a 1000-iteration hash, and the prefix check below confirms it.
        const int id = addUser("Старов Олег", "old", "пароль", dep, status); // 1000 iterations
        auto parole = [id] { return Db::scalar("select PAROLE from USERS where ID=?", {id}).toString(); };
        const QString before = parole();
        QVERIFY(before.startsWith(QStringLiteral("pbkdf2-sha256$1000$")));
        Msg::Recorder rec;
        {
            auto f = openForm();
            fill(*f, "old", QStringLiteral("пароль"));
            QTest::mouseClick(f->OKBtn, Qt::LeftButton);
            QVERIFY(session().LoggedIn);
        }
        // After the first login the stored value carries the kIterations prefix, still verifies,
        // and needs no further upgrade.
        const QString upgraded = parole();
        QVERIFY2(upgraded.startsWith(QStringLiteral("pbkdf2-sha256$%1$").arg(Password::kIterations)),
                 qPrintable(upgraded));
        QVERIFY(Password::verify(QStringLiteral("пароль"), upgraded));
        QVERIFY(!Password::needsUpgrade(upgraded));
        // Resets the session so that the second login starts logged out.
        session() = Session();
        QElapsedTimer t;
        {
            auto f = openForm();
            fill(*f, "old", QStringLiteral("пароль"));
            t.start();
            QTest::mouseClick(f->OKBtn, Qt::LeftButton);
            QVERIFY(session().LoggedIn);
        }
        qInfo("login with %d iterations: %lld ms", Password::kIterations, t.elapsed());
        // A second login leaves the stored value unchanged. A rewrite would have produced a new
        // salt and therefore a different string.
        QCOMPARE(parole(), upgraded);
        QVERIFY(rec.shown.isEmpty());
    }

    // The demo database's accounts log in with their own login as password.
    void demoAccounts_data() {
        QTest::addColumn<QString>("login");
        QTest::addColumn<bool>("canManageUsers");
        QTest::newRow("administrator") << "admin" << true;
        QTest::newRow("employee") << "demo" << false;
    }
    // Env::Data::Demo loads accounts whose password is their login. Only admin may read and delete
    // in UserManager.
    void demoAccounts() {
        QFETCH(QString, login);
        QFETCH(bool, canManageUsers);
        Env env(Env::Data::Demo);
        Msg::Recorder rec;
        auto f = openForm();
        fill(*f, login, login);
        QTest::mouseClick(f->OKBtn, Qt::LeftButton);
        QVERIFY(rec.shown.isEmpty());
        QVERIFY(session().LoggedIn);
        QCOMPARE(session().canRead("UserManager"), canManageUsers);
        QCOMPARE(session().canDelete("UserManager"), canManageUsers);
    }

    // Hashes take the form pbkdf2-sha256$iterations$…. verify is case-sensitive and rejects an
    // empty password. Each hash call draws a fresh salt, so the same input gives a different
    // string each time, and the default count is 600000.
    void passwordHashes() {
        const QString h = Password::hash(QStringLiteral("пароль"), 1000);
        QVERIFY(h.startsWith(QStringLiteral("pbkdf2-sha256$1000$")));
        QVERIFY(!h.contains(QStringLiteral("пароль")));
        QVERIFY(Password::verify(QStringLiteral("пароль"), h));
        QVERIFY(!Password::verify(QStringLiteral("Пароль"), h));
        QVERIFY(!Password::verify(QString(), h));
        QVERIFY(Password::hash(QStringLiteral("пароль"), 1000) != h); // fresh salt every time
        // Default strength for new passwords.
        QVERIFY(Password::hash(QStringLiteral("x")).startsWith(QStringLiteral("pbkdf2-sha256$600000$")));
        // A stored value that is not a hash of ours never matches, not even itself.
        for (const QString &bad :
             {QString(), QStringLiteral("secret"), QStringLiteral("pbkdf2-sha256$0$AA==$AA=="),
              QStringLiteral("pbkdf2-sha256$x$y$z"), QStringLiteral("md5$1$a$b")})
            QVERIFY(!Password::verify(bad, bad));
        // A forged count above the cap is refused without deriving anything.
        const QString huge = QStringLiteral("pbkdf2-sha256$%1$c2FsdHNhbHRzYWx0c2FsdA==$"
                                            "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=")
                                 .arg(Password::kMaxIterations + 1);
        // A count above kMaxIterations is refused before any derivation, so derivationCount stays
        // the same and needsUpgrade is also false.
        const int derivations = Password::derivationCount();
        QVERIFY(!Password::verify(QStringLiteral("x"), huge));
        QVERIFY(!Password::needsUpgrade(huge));
        QCOMPARE(Password::derivationCount(), derivations);
        // The user editor keeps the stored hash unless the box was touched.
        QCOMPARE(Password::forSave(QStringLiteral("********"), false, h), h);
        const QString changed = Password::forSave(QStringLiteral("новый"), true, h);
        QVERIFY(changed != h);
        QVERIFY(Password::verify(QStringLiteral("новый"), changed));
        QVERIFY(Password::verify(QStringLiteral("первый"),
                                 Password::forSave(QStringLiteral("первый"), false, QString())));
    }

    // usernames.ini holds one login per line, and its three lines fill the combo. demo comes
    // first, so it is selected with demo in the password box. Choosing ivanov leaves the password
    // alone, while typing admin fills in admin.
    void rememberedLoginsAndDemoPassword() {
        Env env;
        QFile names(AppFiles::path("usernames.ini"));
        QVERIFY(names.open(QIODevice::WriteOnly));
        names.write("demo\nivanov\nadmin\n");
        names.close();
        auto f = openForm();
        QCOMPARE(f->Login->count(), 3);
        QCOMPARE(f->Login->currentText(), QStringLiteral("demo"));
        QCOMPARE(f->Password->text(), QStringLiteral("demo"));
        f->Login->setCurrentIndex(1);
        QCOMPARE(f->Password->text(), QStringLiteral("demo")); // an ordinary name leaves the box alone
        f->Login->setEditText(QString());
        QTest::keyClicks(f->Login->lineEdit(), "admin");
        QCOMPARE(f->Password->text(), QStringLiteral("admin"));
    }

    // When the first remembered login is not demo, nothing is selected and both boxes stay empty.
    void firstRememberedLoginNotDemo() {
        Env env;
        QFile names(AppFiles::path("usernames.ini"));
        QVERIFY(names.open(QIODevice::WriteOnly));
        names.write("ivanov\ndemo\n");
        names.close();
        auto f = openForm();
        QCOMPARE(f->Login->currentText(), QString());
        QCOMPARE(f->Password->text(), QString());
    }

    // Ctrl+Backspace empties only the box the key is sent to.
    void ctrlBackspaceEmpties() {
        Env env;
        auto f = openForm();
        fill(*f, "ivanov", "secret");
        QTest::keyClick(f->Login->lineEdit(), Qt::Key_Backspace, Qt::ControlModifier);
        QCOMPARE(f->Login->currentText(), QString());
        QCOMPARE(f->Password->text(), QStringLiteral("secret"));
        QTest::keyClick(f->Password, Qt::Key_Backspace, Qt::ControlModifier);
        QCOMPARE(f->Password->text(), QString());
    }

    // Cancel closes the form without logging in, and databaseMissing stays false, which tells a
    // cancel apart from a failed connection.
    void cancel() {
        Env env;
        auto f = openForm();
        QTest::mouseClick(f->CancelBtn, Qt::LeftButton);
        QVERIFY(!session().LoggedIn);
        QVERIFY(!f->isVisible());
        QVERIFY(!f->databaseMissing());
    }

    // No database: the library's text, then the closing message, and the login ends unsuccessfully.
    void databaseMissing_data() {
        // A null config skips writing config.ini entirely. The other rows name an absent file, or
        // port 1 on the local host.
        QTest::addColumn<QString>("config");
        QTest::newRow("no config.ini") << QString();
        QTest::newRow("missing file") << "[Common]\nHostName=\nDatabase=/nonexistent/none.fdb\n";
        QTest::newRow("host not listening") << "[Common]\nHostName=127.0.0.1\nPort=1\nDatabase=/x.fdb\n";
    }
    void databaseMissing() {
        QFETCH(QString, config);
        Env env(Env::Data::Empty, false);
        QFile::remove(AppFiles::path("config.ini"));
        if (!config.isNull()) {
            QFile f(AppFiles::path("config.ini"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(config.toUtf8());
        }
        Msg::Recorder rec;
        auto f = openForm();
        fill(*f, "ivanov", "secret");
        QElapsedTimer t;
        t.start();
        QTest::mouseClick(f->OKBtn, Qt::LeftButton);
        // Whatever the cause, the attempt must give up within 10 s and show two messages: first
        // the library's non-empty text with no icon, then kNoDatabase.
        QVERIFY2(t.elapsed() < 10000, "the connection attempt must give up quickly");
        QCOMPARE(rec.shown.size(), 2);
        QCOMPARE(rec.shown[0].icon, QMessageBox::NoIcon);
        QVERIFY(!rec.shown[0].text.isEmpty());
        QCOMPARE(rec.shown[1].title, QStringLiteral("Ошибка"));
        QCOMPARE(rec.shown[1].text, kNoDatabase);
        QVERIFY(f->databaseMissing());
        QVERIFY(!session().LoggedIn);
        QVERIFY(!f->isVisible());
    }

    // The same login, once on the embedded engine and once through a Firebird
    // server that the test command starts on 127.0.0.1.
    void embeddedAndServer_data() {
        QTest::addColumn<bool>("server");
        QTest::newRow("embedded") << false;
        QTest::newRow("server") << true;
    }
    void embeddedAndServer() {
        QFETCH(bool, server);
        Env env(Env::Data::Empty, !server);
        if (server) {
            const QString host = qEnvironmentVariable("ORVELIN_TEST_SERVER_HOST");
            const QString db = qEnvironmentVariable("ORVELIN_TEST_SERVER_DB");
            // The server row runs only when the environment names both a host and a database.
            if (host.isEmpty() || db.isEmpty())
                QSKIP("no Firebird server was started for this run (ORVELIN_TEST_SERVER_HOST/DB)");
            // The port falls back to 3050 when the variable is unset or reads as 0.
            env.writeConfig(host, db, qEnvironmentVariableIntValue("ORVELIN_TEST_SERVER_PORT") ?: 3050);
            IniFile(QStringLiteral("config.ini"))
                .writeString(QStringLiteral("Common"), QStringLiteral("ServerPassword"),
                             qEnvironmentVariable("ORVELIN_TEST_SERVER_PASSWORD", "brolvecit"));
            QVERIFY2(env.open(), qPrintable(TDM::instance()->lastError()));
        }
        fixture();
        // Unique per run: a server database outlives one test.
        const QString login = QStringLiteral("u%1").arg(QDateTime::currentMSecsSinceEpoch() % 100000000);
        const int id = addUser("Сетевой Пользователь", login, "пароль", dep, status);
        Msg::Recorder rec;
        auto f = openForm();
        fill(*f, login, QStringLiteral("пароль"));
        QTest::mouseClick(f->OKBtn, Qt::LeftButton);
        QVERIFY2(rec.shown.isEmpty(), rec.shown.isEmpty() ? "" : qPrintable(rec.shown[0].text));
        QVERIFY(session().LoggedIn);
        QCOMPARE(session().UserId, id);
        // The host name is empty exactly when the embedded engine is in use.
        QCOMPARE(TDM::connection().hostName().isEmpty(), !server);
    }
};

ORVELIN_TEST_MAIN(TstLogin)
#include "tst_login.moc"
