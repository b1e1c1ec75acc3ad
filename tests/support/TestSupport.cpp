/*
 * Provides the fixtures tests build on: Env makes a throwaway program folder with its own database
 * copy and config.ini, useServer and TwoClients repoint that folder at a shared server and add a
 * second connection, and free functions insert fixture rows, log a user in and inspect windows.
 * Env must exist before any of the row helpers run, since they use the connection it opens;
 * secondClient reads the config.ini that useServer has just written, so it must come after it.
 */
#include "TestSupport.h"

#include "core/Db.h"
#include "core/Ini.h"
#include "core/Password.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "core/SidePanel.h"
#include "core/TGenMDIForm.h"

#include <QFile>
#include <QKeyEvent>

namespace TestSupport {

QString templatePath(Env::Data data) {
    // The template path is fixed at build time; the demo kind picks the demo template, any other
    // kind the empty one.
    return QString::fromUtf8(data == Env::Data::Demo ? ORVELIN_DEMO_TEMPLATE_DB : ORVELIN_TEMPLATE_DB);
}

QString sourceDir() {
    return QString::fromUtf8(ORVELIN_SOURCE_DIR);
}

Env::Env(Data data, bool open) {
    // The previous database is closed and the session emptied before the program folder moves, so
    // nothing from an earlier test leaks into this one.
    TDM::instance()->close();
    session() = Session();
    AppFiles::setAppDir(m_dir.path());
    const QString db = dbPath();
    if (!QFile::copy(templatePath(data), db))
        qFatal("cannot copy the template database %s", qPrintable(templatePath(data)));
    // Makes the copy writable by its owner whatever permissions the template file carries, since
    // the tests write to it.
    QFile::setPermissions(db, QFile::ReadOwner | QFile::WriteOwner);
    writeConfig(QString(), db);
    if (open && !this->open())
        qFatal("cannot open the test database: %s", qPrintable(TDM::instance()->lastError()));
}

Env::~Env() {
    // The database is closed before the program folder is cleared; the temporary folder and its
    // copy are removed afterwards when m_dir is destroyed.
    TDM::instance()->close();
    AppFiles::setAppDir(QString());
}

QString Env::dbPath() const {
    return m_dir.filePath(QStringLiteral("test.fdb"));
}

void Env::writeConfig(const QString &host, const QString &database, int port) {
    IniFile ini(QStringLiteral("config.ini"));
    ini.writeString(QStringLiteral("Common"), QStringLiteral("HostName"), host);
    ini.writeString(QStringLiteral("Common"), QStringLiteral("Database"), database);
    ini.writeInt(QStringLiteral("Common"), QStringLiteral("Port"), port);
}

bool Env::open() {
    Msg::Recorder quiet; // a failure is reported by the return value here
    return TDM::instance()->OpenDatabase();
}

bool useServer(Env &env) {
    const QString host = qEnvironmentVariable("ORVELIN_TEST_SERVER_HOST");
    const QString db = qEnvironmentVariable("ORVELIN_TEST_SERVER_DB");
    if (host.isEmpty() || db.isEmpty())
        return false;
    // The GNU ?: form falls back to 3050 when the variable is unset or 0.
    env.writeConfig(host, db, qEnvironmentVariableIntValue("ORVELIN_TEST_SERVER_PORT") ?: 3050);
    IniFile(QStringLiteral("config.ini"))
        .writeString(QStringLiteral("Common"), QStringLiteral("ServerPassword"),
                     qEnvironmentVariable("ORVELIN_TEST_SERVER_PASSWORD", "brolvecit"));
    if (!env.open())
        qFatal("cannot open the server database: %s", qPrintable(TDM::instance()->lastError()));
    return true;
}

bool TwoClients::start(int lockTimeout) {
    // The local copy is not opened; useServer opens the server database instead.
    env = std::make_unique<Env>(Env::Data::Empty, false);
    if (!useServer(*env))
        return false;
    other = secondClient(lockTimeout);
    return true;
}

void TwoClients::stop() {
    // The second connection is closed first, then the environment, which closes the main
    // connection.
    other.reset();
    env.reset();
}

void TwoClientTest::commitOrRollBack() {
    QTest::addColumn<bool>("commit");
    QTest::newRow("first commits") << true;
    QTest::newRow("first rolls back") << false;
}

void TwoClientTest::init() {
    if (!clients.start())
        QSKIP("no Firebird server was started for this run (ORVELIN_TEST_SERVER_HOST/DB)");
}

void TwoClientTest::cleanup() {
    clients.stop();
}

std::unique_ptr<DbConnection> secondClient(int lockTimeout) {
    // Reads the settings useServer wrote, so both clients open the same server database; only the
    // lock wait differs.
    DbConfig cfg = DbConfig::load();
    cfg.lockTimeout = lockTimeout;
    auto c = std::make_unique<DbConnection>();
    c->open(cfg);
    return c;
}

int rootDepartment() {
    // The department without a parent; 0 when there is none, since a null scalar converts to 0.
    return Db::scalar(QStringLiteral("select ID from DEPARTMENT where PARENT_ID is null")).toInt();
}

int addDepartment(const QString &name, int parentId, int level, bool visible) {
    return Db::insertReturningId(
        QStringLiteral("insert into DEPARTMENT (NAME, ABBREVIATE, N_LEVEL, PARENT_ID, VISIBLE) "
                       "values (?, ?, ?, ?, ?) returning ID"),
        {name, name.left(10), level, parentId ? QVariant(parentId) : Db::nullInt(), visible ? 1 : 0});
}

int addStatus(const QString &title) {
    return Db::insertReturningId(QStringLiteral("insert into STATUS (TITLE) values (?) returning ID"),
                                 {title});
}

void grant(int statusId, const QString &keyword, int read, int write, int del) {
    Db::exec(
        QStringLiteral(
            "insert into ACCESS (STATUS_ID, KEYWORD, TO_READ, TO_WRITE, TO_DELETE) values (?, ?, ?, ?, ?)"),
        {statusId, keyword, read, write, del});
}

int addPost(const QString &name, int departmentId, int count) {
    return Db::insertReturningId(
        QStringLiteral("insert into POST (NAME, POSTCOUNT, DEPARTMENT_ID) values (?, ?, ?) returning ID"),
        {name, count, departmentId});
}

int addUser(const QString &name, const QString &login, const QString &password, int departmentId,
            int statusId, bool visible, int postId) {
    return Db::insertReturningId(
        QStringLiteral("insert into USERS (NAME, LOGIN, PAROLE, DEPARTMENT_ID, POST_ID, "
                       "STATUS_ID, CREATOR_ID, VISIBLE) values (?, ?, ?, ?, ?, ?, 0, ?) "
                       "returning ID"),
        {name, login, Password::hash(password, 1000), departmentId, postId, statusId, visible ? 1 : 0});
}

int userIdByLogin(const QString &login) {
    // 0 when no visible user has that login.
    return Db::scalar(QStringLiteral("select ID from USERS where LOGIN=? and VISIBLE=1"), {login}).toInt();
}

qint64 pageFetches() {
    Transaction t; // the monitoring tables are a snapshot of the transaction
    const qint64 n =
        Db::scalar(
            QStringLiteral("select I.MON$PAGE_FETCHES from MON$ATTACHMENTS A join MON$IO_STATS I "
                           "on I.MON$STAT_ID=A.MON$STAT_ID where A.MON$ATTACHMENT_ID=current_connection"))
            .toLongLong();
    // Ending the transaction lets the next call see a fresh snapshot.
    t.commit();
    return n;
}

void loginAs(int userId) {
    const Rows r =
        Db::select(QStringLiteral("select USERS.ID, USERS.NAME, USERS.STATUS_ID, USERS.DEPARTMENT_ID, "
                                  "PARENT_ID, N_LEVEL from USERS, DEPARTMENT where USERS.ID=? "
                                  "and USERS.DEPARTMENT_ID=DEPARTMENT.ID"),
                   {userId});
    // A missing user aborts the test run instead of leaving an empty session.
    if (r.isEmpty())
        qFatal("no such user %d", userId);
    session().logIn(r.first());
}

std::unique_ptr<TGenMDIForm> mainWindow() {
    auto w = std::make_unique<TGenMDIForm>();
    w->show();
    // The login step runs after the window is shown; a window that never gets exposed only
    // produces a warning.
    w->afterLogin();
    if (!QTest::qWaitForWindowExposed(w.get()))
        qWarning("main window not exposed");
    return w;
}

QString linkSuffix(const SidePanel *panel, const QString &anchor) {
    for (int p = 0; p < panel->panelCount(); ++p) {
        const QString html = panel->panelHtml(p);
        // Example: for html '<A href="x">Docs</A> <b>3</b><BR>' and anchor x, end points just past
        // the closing tag and the result is ' <b>3</b>'; with no later <BR> the rest of the html
        // is returned.
        const int at = int(html.indexOf(QStringLiteral("href=\"") + anchor + QLatin1Char('"')));
        if (at < 0)
            continue;
        const int end = int(html.indexOf(QStringLiteral("</A>"), at)) + 4;
        const int next = int(html.indexOf(QStringLiteral("<BR>"), end));
        return html.mid(end, next < 0 ? -1 : next - end);
    }
    return QStringLiteral("<no link>");
}

void typeText(QWidget *w, const QString &text) {
    // One key click per character, carrying the character as event text, so any script gets
    // through.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

TChildForm *activeAfterClose(TGenMDIForm *w) {
    // The first pass delivers the close, the deferred deletion then really destroys the window,
    // and the second pass handles the activation that follows.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    return w->activeChild();
}

} // namespace TestSupport
