/*
 * Integration tests of server-checked login, run against a private Firebird server that the test
 * starts itself, plus a check of the ORVELIN role's grants. TstAccounts shares one server and one
 * Env across its slots, and the slots depend on running in declaration order. initTestCase makes
 * the first administrator with the default password. firstLoginChangesPassword replaces it with
 * the password that logInAsBoss uses later. importGivesAccounts reuses the department, post and
 * status made in editorKeepsAccountInStep. Logins go through the real login window via attempt,
 * and direct server access goes through the isql-fb client. TstAccountRole reads the system
 * privilege tables with its own Env.
 */
#include "tests/support/PrivateServer.h"
#include "tests/support/TestSupport.h"

#include "core/Db.h"
#include "core/Ini.h"
#include "core/Session.h"
#include "core/TGenMDIForm.h"
#include "core/TLoginForm.h"
#include "core/TNewPasswordForm.h"
#include "org/TUserEditForm.h"
#include "org/TUserImportForm.h"
#include "org/TUserManageForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <optional>

using namespace TestSupport;

namespace {
// The exact text the login window shows for a refused login. The tests compare against it so that
// a wrong password, an unknown account and a server account outside the program all look the same.
const QString kWrong = QStringLiteral("Неверный логин или пароль!\nПроверьте правильность написания логина.\n"
                                      "Убедитесь, что пароль вводится на нужном языке.\n"
                                      "Посмотрите, не нажат ли [Caps Lock].");
// Default password given both to the accounts script and to config.ini. A login with it must end
// in a new-password window, and initTestCase checks that the script never echoes it.
const QString kDefault = QStringLiteral("Start-1'x");
} // namespace

// Personal server accounts on a server of the test's own: the first
// administrator from the accounts command, logins checked by the server, the
// user editor keeping accounts in step, and what an account may do outside
// the program.
class TstAccounts : public QObject {
    Q_OBJECT
    std::unique_ptr<PrivateServer> server;
    // Created only after the accounts script has run, and reset before the server in
    // cleanupTestCase.
    std::unique_ptr<Env> env;
    // Counts new-password windows answered by attempt's timer, across calls. Tests zero it before
    // the login they check, so a count of 1 proves exactly one prompt.
    int prompts = 0; // new-password windows answered

    // Engine administrator password, read from the environment so that the accounts script and
    // direct isql connections use the same one. It falls back to a built-in value when the
    // variable is unset.
    static QString sysdbaPassword() { return qEnvironmentVariable("ORVELIN_DB_PASSWORD", "brolvecit"); }
    QString target() const {
        return QStringLiteral("127.0.0.1/%1:%2").arg(server->port()).arg(server->database());
    }
    // Runs pending deleteLater deletions so that windows closed or reset by the test are really
    // gone before the next step reads the database or opens a window.
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // One login through the window; a new-password window, if one comes,
    // gets `fresh` twice. The box shown (empty when none) and the outcome.
    std::pair<QString, bool> attempt(const QString &login, const QString &password,
                                     const QString &fresh = {}) {
        // Cleared first so that the returned flag reflects this attempt only, not an earlier
        // successful login.
        session().LoggedIn = false;
        // OKBtnClick runs a modal loop for the new-password window, so that window can only be
        // answered from a timer firing inside the loop. The timer polls every 20 ms. Capturing by
        // reference holds because the timer is destroyed when attempt returns.
        QTimer answer;
        connect(&answer, &QTimer::timeout, this, [&] {
            // Only a TNewPasswordForm is filled in and confirmed; any other modal widget is left
            // alone.
            if (auto *f = qobject_cast<TNewPasswordForm *>(QApplication::activeModalWidget())) {
                ++prompts;
                f->NewPassword->setText(fresh);
                f->ConfirmPassword->setText(fresh);
                f->OKBtn->click();
            }
        });
        answer.start(20);
        TLoginForm f;
        f.Login->setEditText(login);
        f.Password->setText(password);
        // Reuses a recorder the caller already installed, so its shown list keeps growing;
        // otherwise one is installed for this call only. The count taken before the login lets
        // only boxes from this login count.
        std::optional<Msg::Recorder> own;
        if (!Msg::recorder())
            own.emplace();
        Msg::Recorder *rec = Msg::recorder();
        const qsizetype before = rec->shown.size();
        f.OKBtnClick();
        // Returns the last box only if this login added one, e.g. with 3 boxes before and 4 after
        // it returns the fourth one's text. An empty text means no box was shown.
        return {rec->shown.size() > before ? rec->shown.last().text : QString(), session().LoggedIn};
    }
    // Relies on firstLoginChangesPassword having set Boss-pass1, and fails with the shown box text
    // otherwise.
    void logInAsBoss() {
        const auto r = attempt(QStringLiteral("boss"), QStringLiteral("Boss-pass1"));
        QVERIFY2(r.second, qPrintable(r.first));
    }

    // isql-fb as an account with the role asked for; its whole output.
    QString isql(const QString &user, const QString &password, const QString &sql) {
        // Feeds the script on standard input with stdout and stderr merged, so engine error texts
        // such as "Statement failed" appear in the returned string. The role clause makes the
        // session act with ORVELIN's grants.
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral("isql-fb"), {QStringLiteral("-q")});
        const QString script =
            QStringLiteral("connect '%1' user '%2' password '%3' role ORVELIN;\n%4\nexit;\n")
                .arg(target(), user, password, sql);
        p.write(script.toUtf8());
        p.closeWriteChannel();
        // Waits up to a minute; whatever the process wrote by then is returned.
        p.waitForFinished(60000);
        return QString::fromUtf8(p.readAll());
    }
    // Reads one integer column of the USERS row for a login. The column name is spliced into the
    // SQL text, so only fixed names from the tests are passed.
    static int column(const QString &login, const QString &col) {
        return Db::scalar(QStringLiteral("select ") + col + QStringLiteral(" from USERS where LOGIN=?"),
                          {login})
            .toInt();
    }
    // setCurrentIndex alone does not emit activated, so the signal is emitted by hand. This makes
    // slots connected to activated run as after a user's pick. A text that is not in the box fails
    // the test.
    static void choose(QComboBox *box, const QString &text) {
        const int i = box->findText(text);
        QVERIFY2(i >= 0, qPrintable(text));
        box->setCurrentIndex(i);
        emit box->activated(i);
    }
    // Returns the first open user editor among the main window's children, or null when none is
    // open.
    static TUserEditForm *editor(TGenMDIForm *w) {
        for (TChildForm *c : w->childWindows())
            if (auto *f = qobject_cast<TUserEditForm *>(c))
                return f;
        return nullptr;
    }

private slots:
    // Skips the whole class when no private server can be started.
    void initTestCase() {
        server = std::make_unique<PrivateServer>();
        if (!server->isRunning())
            QSKIP(qPrintable(QStringLiteral("no private server: ") + server->error()));
        // The first administrator, as an installation makes it.
        QProcess p;
        // The engine and default passwords reach the script only through its environment. Success
        // needs exit code 0 and the script's confirmation line for BOSS.
        QProcessEnvironment pe = QProcessEnvironment::systemEnvironment();
        pe.insert(QStringLiteral("ORVELIN_DB_PASSWORD"), sysdbaPassword());
        pe.insert(QStringLiteral("ORVELIN_DEFAULT_PASSWORD"), kDefault);
        p.setProcessEnvironment(pe);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral("bash"), {sourceDir() + QStringLiteral("/scripts/accounts-db.sh"),
                                         QStringLiteral("--admin"), QStringLiteral("boss"), target()});
        QVERIFY(p.waitForFinished(120000));
        const QString out = QString::fromUtf8(p.readAll());
        QVERIFY2(p.exitCode() == 0 && out.contains(QStringLiteral("учётная запись BOSS (администратор")),
                 qPrintable(out));
        // The default password must not appear anywhere in the script's output.
        QVERIFY2(!out.contains(kDefault), qPrintable(out));

        // Sets up config.ini after the script has run. It switches the program to server
        // authentication with an empty stored server password and the same default password the
        // script used.
        env = std::make_unique<Env>(Env::Data::Empty, false);
        server->writeConfig();
        IniFile ini(QStringLiteral("config.ini"));
        ini.writeString(QStringLiteral("Common"), QStringLiteral("ServerPassword"), QString());
        ini.writeString(QStringLiteral("Common"), QStringLiteral("Authentication"), QStringLiteral("Server"));
        ini.writeString(QStringLiteral("Common"), QStringLiteral("DefaultPassword"), kDefault);
    }
    void cleanupTestCase() {
        TDM::instance()->close();
        env.reset();
        server.reset();
    }

    // The default password gets in once and must be replaced there.
    void firstLoginChangesPassword() {
        prompts = 0;
        // Logs in with the default password and answers the single new-password window with
        // Boss-pass1.
        auto r = attempt(QStringLiteral("boss"), kDefault, QStringLiteral("Boss-pass1"));
        QVERIFY2(r.second, qPrintable(r.first));
        QCOMPARE(prompts, 1);
        // After the change the must-change flag is cleared and USERS keeps no password; the server
        // account holds it.
        QCOMPARE(column(QStringLiteral("boss"), QStringLiteral("MUST_CHANGE_PASSWORD")), 0);
        QVERIFY(
            Db::scalar(QStringLiteral("select PAROLE from USERS where LOGIN='boss'")).toString().isEmpty());
        // The old default is now refused with the common message. The login is also matched
        // regardless of letter case.
        r = attempt(QStringLiteral("boss"), kDefault);
        QCOMPARE(r, std::make_pair(kWrong, false));
        r = attempt(QStringLiteral("BOSS"), QStringLiteral("Boss-pass1"));
        QVERIFY2(r.second, qPrintable(r.first));
        // Still 1: the second successful login asked for no new password.
        QCOMPARE(prompts, 1);
    }

    // Each row must be refused the same way: a wrong password, an unknown login, a login with
    // non-Latin letters, and the engine's own administrator, which has a server account but is no
    // program user.
    void wrongPasswordRefusedByServer_data() {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("password");
        QTest::newRow("wrong password") << "boss"
                                        << "Boss-pass2";
        QTest::newRow("no such account") << "nobody"
                                         << "Boss-pass1";
        QTest::newRow("not an account name") << "бос"
                                             << "Boss-pass1";
        QTest::newRow("the engine's administrator") << "SYSDBA" << sysdbaPassword();
    }
    void wrongPasswordRefusedByServer() {
        QFETCH(QString, login);
        QFETCH(QString, password);
        const auto r = attempt(login, password);
        QCOMPARE(r.first, kWrong);
        QVERIFY(!r.second);
        // A refused login leaves the data module's connection closed.
        QVERIFY(!TDM::instance()->isOpen());
    }

    // Created, given a new password in the editor, and hidden: the account follows each time.
    void editorKeepsAccountInStep() {
        logInAsBoss();
        // Builds the department, post and status for the new user; importGivesAccounts relies on
        // them later.
        const int root = rootDepartment();
        const int hr = addDepartment(QStringLiteral("Отдел кадров"), root, 1);
        addPost(QStringLiteral("Инспектор"), hr, 5);
        addStatus(QStringLiteral("Сотрудник"));
        auto w = mainWindow();
        TUserManageForm *m = TUserManageForm::open(w.get());
        m->NewUserBtn->click();
        TUserEditForm *ed = editor(w.get());
        QVERIFY(ed);
        ed->Username->setText(QStringLiteral("Иванов Иван"));
        ed->Login->setText(QStringLiteral("Иванов"));
        typeText(ed->Parole, QStringLiteral("Iv-pass1"));
        choose(ed->DepartmentBox, QStringLiteral("Отдел кадров"));
        choose(ed->PostBox, QStringLiteral("Инспектор"));
        choose(ed->StatusBox, QStringLiteral("Сотрудник"));
        Msg::Recorder rec;
        // A login no account can carry is refused before anything is written.
        ed->OKBtn->click();
        // The Cyrillic login gives exactly one box, which mentions Latin letters.
        QCOMPARE(rec.shown.size(), 1);
        QVERIFY2(rec.shown[0].text.contains(QStringLiteral("латинские буквы")),
                 qPrintable(rec.shown[0].text));
        // With a Latin login the save shows no further box, and the password is again not kept in
        // USERS.
        ed->Login->setText(QStringLiteral("ivanov"));
        ed->OKBtn->click();
        QCOMPARE(rec.shown.size(), 1);
        settle();
        QVERIFY(
            Db::scalar(QStringLiteral("select PAROLE from USERS where LOGIN='ivanov'")).toString().isEmpty());
        // The window is dropped and its deletion run before logging in as the new user.
        w.reset();
        settle();

        auto r = attempt(QStringLiteral("ivanov"), QStringLiteral("Iv-pass1"));
        QVERIFY2(r.second, qPrintable(r.first));
        // The session takes the user's display name from the program's USERS row.
        QCOMPARE(session().UserName, QStringLiteral("Иванов Иван"));

        // A new password typed by the administrator serves at the next login.
        logInAsBoss();
        w = mainWindow();
        m = TUserManageForm::open(w.get());
        m->showDepartment(QStringLiteral("Отдел кадров"));
        m->UserList->setCurrentItem(
            m->UserList->findItems(QStringLiteral("Иванов Иван"), Qt::MatchExactly).first());
        m->EditUserBtn->click();
        ed = editor(w.get());
        QVERIFY(ed);
        typeText(ed->Parole, QStringLiteral("Iv-pass2"));
        qsizetype boxes = rec.shown.size();
        ed->OKBtn->click();
        // No new box means the save went through.
        QCOMPARE(rec.shown.size(), boxes);
        settle();
        w.reset();
        settle();
        // The old password fails and the new one works, so the server account was changed on save.
        QCOMPARE(attempt(QStringLiteral("ivanov"), QStringLiteral("Iv-pass1")),
                 std::make_pair(kWrong, false));
        r = attempt(QStringLiteral("ivanov"), QStringLiteral("Iv-pass2"));
        QVERIFY2(r.second, qPrintable(r.first));

        // Outside the program the account has the role's rights and no more.
        const QString out = isql(QStringLiteral("ivanov"), QStringLiteral("Iv-pass2"),
                                 QStringLiteral("select count(*) from USERS;\n"
                                                "create table INTRUDER (A integer);\n"
                                                "drop table LOGIN_THROTTLE;\n"
                                                "create user INTRUDER password 'x';\n"
                                                "alter user SYSDBA password 'x';\n"
                                                "grant ORVELIN to PUBLIC;\n"
                                                "create role INTRUDER;\n"
                                                "drop database;"));
        // Exactly seven failures, and no permission error on the select.
        QCOMPARE(out.count(QStringLiteral("Statement failed")), 7);
        QVERIFY2(!out.contains(QStringLiteral("no permission for SELECT")), qPrintable(out));
        // Of INTRUDER and LOGIN_THROTTLE only the existing LOGIN_THROTTLE remains, so a count of 1
        // shows that neither the create nor the drop took effect.
        QCOMPARE(Db::scalar(QStringLiteral("select count(*) from RDB$RELATIONS where RDB$RELATION_NAME "
                                           "in ('INTRUDER', 'LOGIN_THROTTLE')"))
                     .toInt(),
                 1);

        // Hiding the user shuts the account.
        logInAsBoss();
        w = mainWindow();
        m = TUserManageForm::open(w.get());
        m->showDepartment(QStringLiteral("Отдел кадров"));
        m->UserList->setCurrentItem(
            m->UserList->findItems(QStringLiteral("Иванов Иван"), Qt::MatchExactly).first());
        // The delete asks one question, answered Yes in advance, so exactly one box is expected.
        rec.answerNext(QMessageBox::Yes);
        boxes = rec.shown.size();
        m->DelUserBtn->click();
        QCOMPARE(rec.shown.size(), boxes + 1);
        w.reset();
        settle();
        // The hidden user cannot log in through the program. The server account itself is gone
        // too, as the engine's unknown-user text from isql shows.
        QCOMPARE(attempt(QStringLiteral("ivanov"), QStringLiteral("Iv-pass2")),
                 std::make_pair(kWrong, false));
        QVERIFY(isql(QStringLiteral("ivanov"), QStringLiteral("Iv-pass2"),
                     QStringLiteral("select 1 from RDB$DATABASE;"))
                    .contains(QStringLiteral("Your user name and password are not defined")));
    }

    // Each imported user gets an account with the default password, changed at first login.
    void importGivesAccounts() {
        // Works in the department made by editorKeepsAccountInStep.
        logInAsBoss();
        auto w = mainWindow();
        TUserManageForm *m = TUserManageForm::open(w.get());
        m->showDepartment(QStringLiteral("Отдел кадров"));
        TUserImportForm *f = TUserImportForm::open(w.get(), m);
        choose(f->PostBox, QStringLiteral("Инспектор"));
        choose(f->StatusBox, QStringLiteral("Сотрудник"));
        // One full name; the import derives the login Petrov_PP from it, as the queries below
        // expect.
        f->NameList->setPlainText(QStringLiteral("Петров Пётр Петрович"));
        {
            Msg::Recorder rec;
            f->ExecuteBtn->click();
            // No box at all; on failure the first box's text is printed.
            QVERIFY2(rec.shown.isEmpty(), qPrintable(rec.shown.isEmpty() ? QString() : rec.shown[0].text));
        }
        // The imported row must change its password at first login, and it stores none itself.
        QCOMPARE(column(QStringLiteral("Petrov_PP"), QStringLiteral("MUST_CHANGE_PASSWORD")), 1);
        QVERIFY(Db::scalar(QStringLiteral("select PAROLE from USERS where LOGIN='Petrov_PP'"))
                    .toString()
                    .isEmpty());
        w.reset();
        settle();
        prompts = 0;
        // Logging in with the lower-case login and the default password brings exactly one
        // new-password window.
        const auto r = attempt(QStringLiteral("petrov_pp"), kDefault, QStringLiteral("Pe-pass1"));
        QVERIFY2(r.second, qPrintable(r.first));
        QCOMPARE(prompts, 1);
        QCOMPARE(session().UserName, QStringLiteral("Петров Пётр Петрович"));
    }

    // An account of the server that is no ORVELIN user reads nothing.
    void outsiderReadsNothing() {
        // Creates a server account directly as the engine administrator, bypassing the program.
        const QString created = isql(QStringLiteral("SYSDBA"), sysdbaPassword(),
                                     QStringLiteral("create user OUTSIDER password 'Out-pass1';\ncommit;"));
        QVERIFY2(!created.contains(QStringLiteral("Statement failed")), qPrintable(created));
        const QString out =
            isql(QStringLiteral("outsider"), QStringLiteral("Out-pass1"),
                 QStringLiteral("select LOGIN from USERS;\nselect count(*) from DOCUMENT_CARD;"));
        // Both selects are refused for lack of permission, and no program login appears in the
        // output.
        QCOMPARE(out.count(QStringLiteral("no permission for SELECT")), 2);
        QVERIFY2(!out.contains(QStringLiteral("boss")), qPrintable(out));
        // Nor does it get into the program.
        QCOMPARE(attempt(QStringLiteral("outsider"), QStringLiteral("Out-pass1")),
                 std::make_pair(kWrong, false));
    }
};

// Every table, generator and procedure is granted to the role, and the role
// holds nothing beyond reading and writing rows, using generators and
// calling procedures.
class TstAccountRole : public QObject {
    Q_OBJECT
private slots:
    // Each query lists offenders and must return none: user tables lacking any of S, I, U or D;
    // user generators lacking G; user procedures lacking X; and ORVELIN privileges of any kind
    // outside those six.
    void roleCoversTheSchema() {
        Env env;
        // Collects column N of each row, trimmed because system-table names come back padded with
        // spaces.
        const auto missing = [](const QString &sql) {
            QStringList names;
            for (const Row r : Db::select(sql))
                names << r.str(QStringLiteral("N")).trimmed();
            return names;
        };
        // A table passes only when all four distinct privileges are present, so a count below 4
        // names it.
        QCOMPARE(
            missing(QStringLiteral(
                "select R.RDB$RELATION_NAME as N from RDB$RELATIONS R where coalesce(R.RDB$SYSTEM_FLAG, 0)=0 "
                "and (select count(distinct P.RDB$PRIVILEGE) from RDB$USER_PRIVILEGES P where "
                "P.RDB$USER='ORVELIN' and P.RDB$RELATION_NAME=R.RDB$RELATION_NAME and "
                "P.RDB$PRIVILEGE in ('S', 'I', 'U', 'D'))<4")),
            QStringList());
        QCOMPARE(missing(QStringLiteral(
                     "select G.RDB$GENERATOR_NAME as N from RDB$GENERATORS G where "
                     "coalesce(G.RDB$SYSTEM_FLAG, 0)=0 "
                     "and not exists (select 1 from RDB$USER_PRIVILEGES P where P.RDB$USER='ORVELIN' and "
                     "P.RDB$RELATION_NAME=G.RDB$GENERATOR_NAME and P.RDB$PRIVILEGE='G')")),
                 QStringList());
        QCOMPARE(missing(QStringLiteral(
                     "select X.RDB$PROCEDURE_NAME as N from RDB$PROCEDURES X where "
                     "coalesce(X.RDB$SYSTEM_FLAG, 0)=0 "
                     "and not exists (select 1 from RDB$USER_PRIVILEGES P where P.RDB$USER='ORVELIN' and "
                     "P.RDB$RELATION_NAME=X.RDB$PROCEDURE_NAME and P.RDB$PRIVILEGE='X')")),
                 QStringList());
        QCOMPARE(missing(QStringLiteral(
                     "select distinct RDB$PRIVILEGE as N from RDB$USER_PRIVILEGES where "
                     "RDB$USER='ORVELIN' and RDB$PRIVILEGE not in ('S', 'I', 'U', 'D', 'G', 'X')")),
                 QStringList());
        // Nothing of ORVELIN's is open to every account.
        QCOMPARE(
            missing(QStringLiteral("select distinct RDB$RELATION_NAME as N from RDB$USER_PRIVILEGES where "
                                   "RDB$USER='PUBLIC' and RDB$RELATION_NAME not starting with 'RDB$' and "
                                   "RDB$RELATION_NAME not starting with 'MON$' and "
                                   "RDB$RELATION_NAME not starting with 'SEC$'")),
            QStringList());
    }
};

ORVELIN_TEST_MAINS(TstAccountRole, TstAccounts)
#include "tst_accounts.moc"
