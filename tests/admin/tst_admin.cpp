// The administrator's scripts and the program's schema check: upgrades from
// the 1.3 fixture, re-runs, a newer database, backups and restores.
#include "tests/support/TestSupport.h"

#include "core/Db.h"
#include "core/Ini.h"
#include "core/SchemaVersion.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "core/TGenMDIForm.h"
#include "core/TLoginForm.h"
#include "documents/DocumentLogPage.h"
#include "documents/DocumentsModule.h"
#include "documents/TDocumentEdit.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>

using namespace TestSupport;

namespace {

// Result of one script run: the exit code, or -1 when the process did not exit normally, and
// everything it printed.
struct Run {
    int code = -1;
    QString out;
};

// Runs one of the scripts as an administrator would, output and errors together.
Run script(const QString &name, const QStringList &args, const QProcessEnvironment &extra = {}) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The extra entries override or add to the inherited environment, so a test can point a script
    // at other upgrade steps (ORVELIN_UPGRADES_DIR) or hand it a password (ORVELIN_DB_PASSWORD)
    // without touching the test process itself.
    env.insert(extra);
    p.setProcessEnvironment(env);
    // Stdout and stderr are merged because the tests search the text for messages without caring
    // which stream a script writes to.
    p.setProcessChannelMode(QProcess::MergedChannels);
    // The script is run through bash by its path under the source tree, so it needs no execute
    // bit; the caller's arguments follow the path.
    p.start(QStringLiteral("bash"), QStringList{sourceDir() + QStringLiteral("/") + name} + args);
    // After three minutes the script is killed; a killed process does not count as a normal exit,
    // so the returned code is then -1.
    if (!p.waitForFinished(180000))
        p.kill();
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAll())};
}

// The upgrade script takes the database as its only argument, here a local file path.
Run upgrade(const QString &db) {
    return script(QStringLiteral("scripts/upgrade-db.sh"), {db});
}

// A private copy of a database file, as the embedded engine wants it.
QString copyOf(const QString &from, const QString &to) {
    // QFile::copy refuses to overwrite, so any earlier copy with this name is removed first.
    QFile::remove(to);
    if (!QFile::copy(from, to))
        qFatal("cannot copy %s", qPrintable(from));
    // The copy is readable and writable by its owner only; group and others get no access.
    QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
    return to;
}

// Runs `body` on a connection of its own to a database file, bypassing the
// program's version check, and closes it again before any script runs.
template <class F> auto onFile(const QString &path, F body) {
    // Only the database path is set, so the connection opens the file directly and the program's
    // login and schema check are not involved.
    DbConfig cfg;
    cfg.database = path;
    DbConnection c;
    c.open(cfg);
    // While `use` lives, the Db:: calls inside `body` go to this connection; both are destroyed
    // when the function returns, after the body's result has been taken.
    Db::Use use(c);
    // The body's own result is passed back, so the same helper serves reads that return a value
    // and updates that return nothing.
    return body();
}

// What an upgrade must not change: the rows of every table, the card names
// and blanks that the first step settles, and the whole schema.
struct Snapshot {
    // Row count per user table, keyed by the table name.
    QMap<QString, int> rows;
    QString cards, blanks, schema;
};
// Compared part by part, so a failure shows which part changed.
void compare(const Snapshot &a, const Snapshot &b) {
    QCOMPARE(a.rows, b.rows);
    QCOMPARE(a.cards, b.cards);
    QCOMPARE(a.blanks, b.blanks);
    QCOMPARE(a.schema, b.schema);
}
// compare() is a void helper, so a failed QCOMPARE inside it returns only from compare; the macro
// checks the failure flag and then returns from the calling test slot too.
#define COMPARE_SNAPSHOTS(a, b)                                                                              \
    do {                                                                                                     \
        compare(a, b);                                                                                       \
        if (QTest::currentTestFailed())                                                                      \
            return;                                                                                          \
    } while (false)

QString schemaText(const QString &path) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    // isql-fb with -x extracts the file's metadata as DDL text, which serves as the schema to
    // compare.
    p.start(QStringLiteral("isql-fb"), {QStringLiteral("-x"), path});
    p.waitForFinished(60000);
    // The file's own name is the one line that differs between copies.
    return QString::fromUtf8(p.readAll())
        .remove(QRegularExpression(QStringLiteral("/\\* CREATE DATABASE [^\n]*")));
}

Snapshot snapshot(const QString &path) {
    Snapshot s;
    onFile(path, [&] {
        // User tables only: the system flag is 0 or null, and a null view BLR leaves views out.
        for (const Row r :
             Db::select(QStringLiteral("select trim(RDB$RELATION_NAME) as NAME from RDB$RELATIONS "
                                       "where coalesce(RDB$SYSTEM_FLAG, 0)=0 and RDB$VIEW_BLR is null"))) {
            const QString table = r.str(QStringLiteral("NAME"));
            // The table name is pasted unquoted into the count query, so it must consist of
            // upper-case letters, digits and underscores only; a failure returns from the lambda
            // and skips the remaining tables.
            QVERIFY(QRegularExpression(QStringLiteral("^[A-Z0-9_]+$")).match(table).hasMatch());
            s.rows[table] = Db::scalar(QStringLiteral("select count(*) from ") + table).toInt();
        }
        // One line per card, "ID NAME VISIBLE", ordered by ID so two snapshots compare as plain
        // text.
        for (const Row r :
             Db::select(QStringLiteral("select ID, NAME, VISIBLE from DOCUMENT_CARD order by ID")))
            s.cards += QStringLiteral("%1 %2 %3\n")
                           .arg(r.str(QStringLiteral("ID")), r.str(QStringLiteral("NAME")),
                                r.str(QStringLiteral("VISIBLE")));
        // Blanks are written the same way, one "ID ELEMENT_ID TITLE" line each, ordered by ID.
        for (const Row r :
             Db::select(QStringLiteral("select ID, ELEMENT_ID, TITLE from MISSION_BLANK order by ID")))
            s.blanks += QStringLiteral("%1 %2 %3\n")
                            .arg(r.str(QStringLiteral("ID")), r.str(QStringLiteral("ELEMENT_ID")),
                                 r.str(QStringLiteral("TITLE")));
    });
    // The schema is extracted only after onFile has closed its connection, so isql-fb reads a file
    // that this process no longer holds open.
    s.schema = schemaText(path);
    return s;
}

void setVersion(const QString &path, int version) {
    // Every row of SCHEMA_VERSION gets the value; setting 1 makes the upgrade run every step
    // again, and a value above kCurrent imitates a newer database.
    onFile(path, [&] { Db::exec(QStringLiteral("update SCHEMA_VERSION set VERSION=?"), {version}); });
}

int recordedVersion(const QString &path) {
    // Read through the program's own SchemaVersion::read; upgradeFrom13 expects it to give 1 for
    // the fixture, which has no SCHEMA_VERSION table.
    return onFile(path, [] { return SchemaVersion::read(); });
}

// The demo user logs in through the login window on the database the
// configuration names; the boxes shown are in `rec`.
bool logIn(Msg::Recorder &) {
    // The form is shown and driven as a user would: the login box and password are filled in and
    // the OK handler is called directly.
    TLoginForm f;
    f.show();
    f.Login->setEditText(QStringLiteral("demo"));
    f.Password->setText(QStringLiteral("demo"));
    f.OKBtnClick();
    // Success is taken from the session flag that the login sets, not from the form.
    return session().LoggedIn;
}

} // namespace

// Every slot works on copies inside one temporary directory that lives as long as the test object,
// so the source fixture and templates are never changed.
class TstAdmin : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;

    QString fixture(const QString &name) {
        // ORVELIN_V13_DB names the 1.3 database file that each fixture is copied from.
        return copyOf(QStringLiteral(ORVELIN_V13_DB), tmp.filePath(name));
    }
    QString upgraded(const QString &name) {
        const QString db = fixture(name);
        const Run r = upgrade(db);
        // QVERIFY2 returns without a value, which would not compile in this QString function; the
        // lambda gives it a void scope. A failure is still recorded, and the path is returned
        // anyway.
        [&] { QVERIFY2(r.code == 0, qPrintable(r.out)); }();
        return db;
    }

private slots:
    // One number in three places: the program, the newest step, a new database.
    void versionsAgree() {
        int newest = 0;
        // A step file is named with four digits, a dash, a lower-case name and ".sql"; for
        // example, 0002-unique-names.sql yields 2.
        const QRegularExpression step(QStringLiteral("^(\\d{4})-[a-z0-9-]+\\.sql$"));
        for (const QString &f : QDir(sourceDir() + QStringLiteral("/db/upgrades")).entryList(QDir::Files)) {
            const auto m = step.match(f);
            // Any other file in the directory fails the test by its name.
            QVERIFY2(m.hasMatch(), qPrintable(f));
            newest = std::max(newest, m.captured(1).toInt());
        }
        QCOMPARE(SchemaVersion::kCurrent, newest);
        // Env creates a fresh database, which must record the same version the program expects.
        Env env;
        QCOMPARE(SchemaVersion::read(), SchemaVersion::kCurrent);
    }

    // The 1.3 database with its document road comes forward with every row,
    // to exactly the schema a new database gets, and the program works on it.
    void upgradeFrom13() {
        const QString db = fixture(QStringLiteral("road.fdb"));
        const Snapshot before = snapshot(db);
        // The fixture must actually contain routes to carry forward, and it must predate version
        // tracking.
        QVERIFY(before.rows.value(QStringLiteral("DOCUMENT_AGREE_ROUTE")) > 0);
        QVERIFY(!before.rows.contains(QStringLiteral("SCHEMA_VERSION")));
        QCOMPARE(recordedVersion(db), 1);

        const Run r = upgrade(db);
        QVERIFY2(r.code == 0, qPrintable(r.out));
        // The upgrade reports the database path together with the version it found, 1.
        QVERIFY2(r.out.contains(QStringLiteral("версия схемы базы данных %1 — 1").arg(db)),
                 qPrintable(r.out));
        QCOMPARE(recordedVersion(db), SchemaVersion::kCurrent);

        const Snapshot after = snapshot(db);
        // Expected counts after the upgrade: the same as before, except for one blank fewer and
        // the two new tables, SCHEMA_VERSION with its one row and LOGIN_THROTTLE empty.
        QMap<QString, int> expected = before.rows;
        expected[QStringLiteral("MISSION_BLANK")] -= 1; // the element's older blank
        expected[QStringLiteral("SCHEMA_VERSION")] = 1;
        expected[QStringLiteral("LOGIN_THROTTLE")] = 0;
        QCOMPARE(after.rows, expected);
        // The second visible card of the same name is told apart by its ID; the hidden one keeps its name.
        QString cards = before.cards;
        // Only the visible card with ID 2 changes, to "Служебная записка (2)"; all other card
        // lines must match the old text exactly.
        QCOMPARE(after.cards, cards.replace(QStringLiteral("2 Служебная записка 1"),
                                            QStringLiteral("2 Служебная записка (2) 1")));
        // Exactly one blank remains, and its title is "Закупить".
        QVERIFY2(after.blanks.endsWith(QStringLiteral(" Закупить\n")) &&
                     after.blanks.count(QLatin1Char('\n')) == 1,
                 qPrintable(after.blanks));
        // The whole extracted schema must equal that of an untouched copy of the empty template,
        // i.e. what a new database gets.
        QCOMPARE(after.schema,
                 schemaText(copyOf(templatePath(Env::Data::Empty), tmp.filePath(QStringLiteral("new.fdb")))));

        // The demo user logs in and opens the document of the road.
        Env env(Env::Data::Empty, false);
        // The upgraded file replaces the database that this environment's configuration names, so
        // the login below opens it.
        copyOf(db, env.dbPath());
        Msg::Recorder rec;
        QVERIFY(logIn(rec));
        // No message box of any kind may appear during the login or later.
        QVERIFY(rec.shown.isEmpty());
        auto w = mainWindow();
        // The documents module is installed into the main window before the document is opened by
        // the ID found from its name.
        Documents::install(w.get());
        const int doc = Db::scalar(QStringLiteral("select ID from DOCUMENT where NAME=?"),
                                   {QStringLiteral("Записка о закупке")})
                            .toInt();
        TDocumentEdit *e = TDocumentEdit::open(w.get(), doc, false);
        QVERIFY(e);
        QVERIFY(e->windowTitle().endsWith(QStringLiteral("Записка о закупке")));
        const auto fields = e->collectFields();
        // The document carries three fields: the first holds the purchase text, and the third
        // holds one stored file whose ID must be the attachment row named "смета.pdf".
        QCOMPARE(fields.size(), 3);
        QCOMPARE(fields[0].text, QStringLiteral("Ноутбуки для канцелярии"));
        QCOMPARE(fields[2].storedFiles.size(), 1);
        QCOMPARE(fields[2].storedFiles[0].id,
                 Db::scalar(QStringLiteral("select ID from DOCUMENT_ATTACHMENT where FILENAME=?"),
                            {QStringLiteral("смета.pdf")})
                     .toInt());
        // The document's action log is loaded explicitly and must show the route's two entries.
        e->ActionLog->load();
        QCOMPARE(e->ActionLog->entryCount(), 2);
        QVERIFY(rec.shown.isEmpty());
        // The window is released before the session is reset, so the next slot starts logged out.
        w.reset();
        session() = Session();
    }

    // Run again, and with the record put back so every step runs again:
    // nothing changes either way.
    void rerunChangesNothing() {
        const QString db = upgraded(QStringLiteral("rerun.fdb"));
        const Snapshot once = snapshot(db);
        // A second run on an up-to-date database must report that it is already current and change
        // nothing.
        Run r = upgrade(db);
        QVERIFY2(r.code == 0 && r.out.contains(QStringLiteral("уже в текущей версии схемы")),
                 qPrintable(r.out));
        COMPARE_SNAPSHOTS(snapshot(db), once);
        // With the recorded version set back to 1, step 0002 and every later step run again; the
        // snapshot must still match, so each step leaves an already upgraded database as it was.
        setVersion(db, 1);
        r = upgrade(db);
        QVERIFY2(r.code == 0 && r.out.contains(QStringLiteral("шаг 0002-unique-names.sql выполнен")),
                 qPrintable(r.out));
        COMPARE_SNAPSHOTS(snapshot(db), once);
    }

    // A step that fails leaves the database as it was, at its version.
    // A step that would end the runner's transaction itself is refused before anything runs.
    void committingStepRefused() {
        const QString db = fixture(QStringLiteral("committing.fdb"));
        // A private steps directory holds the real step 0002 and a step 0003 that commits, in
        // lower case and with extra spaces, after a leading comment; the environment points the
        // script at it.
        QDir steps(tmp.filePath(QStringLiteral("committing-steps")));
        QVERIFY(steps.mkpath(QStringLiteral(".")));
        QVERIFY(QFile::copy(sourceDir() + QStringLiteral("/db/upgrades/0002-unique-names.sql"),
                            steps.filePath(QStringLiteral("0002-unique-names.sql"))));
        QFile step(steps.filePath(QStringLiteral("0003-commits.sql")));
        QVERIFY(step.open(QIODevice::WriteOnly));
        step.write("/* committed rows */\nUPDATE DOCUMENT SET NAME = 'x';\n  commit work ;\n");
        step.close();
        QProcessEnvironment env;
        env.insert(QStringLiteral("ORVELIN_UPGRADES_DIR"), steps.path());
        const Run r = script(QStringLiteral("scripts/upgrade-db.sh"), {db}, env);
        // The script must fail, naming the step that ends the transaction itself.
        QVERIFY2(r.code != 0 && r.out.contains(QStringLiteral("сам завершает транзакцию")),
                 qPrintable(r.out));
        // The version is still 1, so not even the good step 0002 ran: the refusal happens before
        // any step is executed.
        QCOMPARE(recordedVersion(db), 1);
    }

    void failedStepRolledBack() {
        const QString db = fixture(QStringLiteral("failing.fdb"));
        const Snapshot before = snapshot(db);
        QDir steps(tmp.filePath(QStringLiteral("steps")));
        QVERIFY(steps.mkpath(QStringLiteral(".")));
        QFile::copy(sourceDir() + QStringLiteral("/db/upgrades/0002-unique-names.sql"),
                    steps.filePath(QStringLiteral("0002-unique-names.sql")));
        QFile bad(steps.filePath(QStringLiteral("0003-broken.sql")));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        // The broken step makes two changes and only then fails on a missing column, so the test
        // shows that the changes made before the error are undone.
        bad.write("UPDATE DOCUMENT SET NAME = 'x';\nCREATE TABLE BROKEN_STEP (ID INTEGER);\n"
                  "SELECT NO_SUCH_COLUMN FROM DOCUMENT;\n");
        bad.close();
        QProcessEnvironment env;
        env.insert(QStringLiteral("ORVELIN_UPGRADES_DIR"), steps.path());
        const Run r = script(QStringLiteral("scripts/upgrade-db.sh"), {db}, env);
        QVERIFY2(r.code != 0 && r.out.contains(QStringLiteral("шаг 0003-broken.sql не выполнен")),
                 qPrintable(r.out));
        // Step 0002 is committed on its own, so the version stops at 2 rather than at 1.
        QCOMPARE(recordedVersion(db), 2); // the good step stays done
        Snapshot after = snapshot(db);
        QVERIFY(!after.rows.contains(QStringLiteral("BROKEN_STEP")));
        QCOMPARE(after.rows.value(QStringLiteral("DOCUMENT")), before.rows.value(QStringLiteral("DOCUMENT")));
        // No document may carry the name the broken step set; a count of 0 makes the check pass.
        QVERIFY(!onFile(db, [] {
            return Db::scalar(QStringLiteral("select count(*) from DOCUMENT where NAME='x'")).toInt();
        }));
    }

    // A database newer than the program: the script and the program both refuse it and say why.
    void newerRefused() {
        const QString db = upgraded(QStringLiteral("newer.fdb"));
        // One above what the program knows, so both the script and the login must treat the
        // database as newer.
        const int newer = SchemaVersion::kCurrent + 1;
        setVersion(db, newer);
        const Snapshot before = snapshot(db);
        const Run r = upgrade(db);
        // The upgrade exits with exactly 1 and names the newer version; the snapshot shows nothing
        // was written.
        QCOMPARE(r.code, 1);
        QVERIFY2(r.out.contains(QStringLiteral("— %1, новее").arg(newer)), qPrintable(r.out));
        COMPARE_SNAPSHOTS(snapshot(db), before);

        Env env(Env::Data::Empty, false);
        copyOf(db, env.dbPath());
        Msg::Recorder rec;
        // The login fails with exactly one message giving both versions, and the database is left
        // closed.
        QVERIFY(!logIn(rec));
        QCOMPARE(rec.shown.size(), 1);
        QCOMPARE(
            rec.shown[0].text,
            QStringLiteral("Программа устарела: база данных новее (версия схемы %1, программа знает %2).\n"
                           "Установите новую версию ORVELIN.")
                .arg(newer)
                .arg(SchemaVersion::kCurrent));
        QVERIFY(!TDM::instance()->isOpen());
    }

    // An old database at start: one warning naming the command, no login, nothing written.
    void startupCheckOnOldDatabase() {
        // The 1.3 file is copied to where the configuration points, so the check runs at program
        // start rather than through the script.
        Env env(Env::Data::Empty, false);
        copyOf(QStringLiteral(ORVELIN_V13_DB), env.dbPath());
        Msg::Recorder rec;
        QVERIFY(!logIn(rec));
        QCOMPARE(rec.shown.size(), 1);
        QCOMPARE(rec.shown[0].icon, QMessageBox::Warning);
        QCOMPARE(rec.shown[0].title, QStringLiteral("Ошибка"));
        // The warning names the required version and the exact command to run, built for this
        // database path.
        QCOMPARE(rec.shown[0].text,
                 QStringLiteral("База данных устарела (версия схемы 1, программе нужна %1).\n"
                                "Администратору нужно выполнить:\nscripts/upgrade-db.sh %2")
                     .arg(SchemaVersion::kCurrent)
                     .arg(env.dbPath()));
        QVERIFY(!TDM::instance()->isOpen());
        // The failed open is recorded as a schema mismatch, and the recorded version stays at 1,
        // so the check wrote nothing.
        QVERIFY(TDM::instance()->lastOpenSchemaMismatch());
        QCOMPARE(recordedVersion(env.dbPath()), 1);
        // Upgraded as told, the same configuration opens.
        QCOMPARE(upgrade(env.dbPath()).code, 0);
        QVERIFY(env.open());
    }

    void upgradeCommand_data() {
        // Each row gives a configuration, whether the program is installed, and the exact command
        // the warning must show.
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("database");
        QTest::addColumn<bool>("installed");
        QTest::addColumn<QString>("command");
        // An installed program names its installed command and a server database as host:path;
        // with the usual port 3050 the port is left out.
        QTest::newRow("server, usual port")
            << "db.example.org" << 3050 << "/srv/firebird/orvelin.fdb" << true
            << "/usr/sbin/orvelin-upgrade-db db.example.org:/srv/firebird/orvelin.fdb";
        // Any other port is written as host/port before the colon.
        QTest::newRow("server, own port") << "10.0.0.5" << 3051 << "orvelin" << true
                                          << "/usr/sbin/orvelin-upgrade-db 10.0.0.5/3051:orvelin";
        // A local file under the source tree goes to scripts/upgrade-db.sh; a plain path stays
        // unquoted.
        QTest::newRow("local file") << "" << 3050 << "/home/ivanov/orvelin.fdb" << false
                                    << "scripts/upgrade-db.sh /home/ivanov/orvelin.fdb";
        // A path with a blank or a quote is wrapped in single quotes, and each embedded quote
        // becomes '\'' to close, escape and reopen the quoting.
        QTest::newRow("blanks and quotes quoted")
            << "" << 3050 << "/home/o'neil/мои базы/db.fdb" << false
            << "scripts/upgrade-db.sh '/home/o'\\''neil/мои базы/db.fdb'";
        // Shell syntax such as a command substitution is single-quoted as well, so a shell running
        // the command does not execute it.
        QTest::newRow("shell characters quoted") << "" << 3050 << "/tmp/$(reboot).fdb" << true
                                                 << "/usr/sbin/orvelin-upgrade-db '/tmp/$(reboot).fdb'";
    }
    void upgradeCommand() {
        QFETCH(QString, host);
        QFETCH(int, port);
        QFETCH(QString, database);
        QFETCH(bool, installed);
        QFETCH(QString, command);
        DbConfig cfg;
        cfg.hostName = host;
        cfg.port = port;
        cfg.database = database;
        QCOMPARE(SchemaVersion::upgradeCommand(cfg, installed), command);
    }

    // Backups kept to the newest N, each restorable under a new name with
    // every row, never over an existing database.
    void backupRoundTrip() {
        const QString db = copyOf(templatePath(Env::Data::Demo), tmp.filePath(QStringLiteral("orvelin.fdb")));
        const QString dir = tmp.filePath(QStringLiteral("backups"));
        // Two backups with --keep 1: the second must remove the first, leaving one backup.
        for (int i = 0; i < 2; ++i) {
            const Run r = script(QStringLiteral("scripts/backup-db.sh"),
                                 {QStringLiteral("--keep"), QStringLiteral("1"), db, dir});
            QVERIFY2(r.code == 0 && r.out.contains(QStringLiteral("снята и проверена")), qPrintable(r.out));
        }
        const QStringList kept = QDir(dir).entryList(QDir::Files, QDir::Name);
        // The two files left are the backup and its .sha256; by name order the backup comes first
        // because it is a prefix of the checksum file's name.
        QCOMPARE(kept.size(), 2);
        QVERIFY(
            QRegularExpression(QStringLiteral("^orvelin-\\d{8}-\\d{6}\\.fbk$")).match(kept[0]).hasMatch());
        QCOMPARE(kept[1], kept[0] + QStringLiteral(".sha256"));
        const QString fbk = dir + QLatin1Char('/') + kept[0];
        // The backup file must not be readable by group or others.
        QCOMPARE(QFile::permissions(fbk) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());

        const QString restored = tmp.filePath(QStringLiteral("restored.fdb"));
        Run r = script(QStringLiteral("scripts/restore-db.sh"), {fbk, restored});
        QVERIFY2(r.code == 0, qPrintable(r.out));
        const auto shared = QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
        QCOMPARE(QFile::permissions(restored) & shared,
                 QFile::Permissions()); // the program opens only a private file
        // The restored file must hold every row and the same cards, blanks and schema as its
        // source.
        const Snapshot source = snapshot(db);
        COMPARE_SNAPSHOTS(snapshot(restored), source);

        // Not over an existing database, not even the one just restored.
        onFile(restored,
               [] { Db::exec(QStringLiteral("update USERS set NAME='Изменён' where LOGIN='demo'")); });
        r = script(QStringLiteral("scripts/restore-db.sh"), {fbk, restored});
        QVERIFY2(r.code != 0 && r.out.contains(QStringLiteral("уже существует")), qPrintable(r.out));
        QCOMPARE(
            onFile(restored,
                   [] { return Db::scalar(QStringLiteral("select NAME from USERS where LOGIN='demo'")); })
                .toString(),
            QStringLiteral("Изменён"));
    }

    // A damaged backup is found by the check and refused by the restore,
    // which leaves nothing behind.
    void corruptedBackupDetected_data() {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<bool>("keepSum");
        QTest::newRow("truncated, no sum") << "truncate" << false;
        QTest::newRow("bytes overwritten, sum kept") << "overwrite" << true;
        QTest::newRow("bytes overwritten, no sum") << "overwrite" << false;
    }
    void corruptedBackupDetected() {
        QFETCH(QString, damage);
        QFETCH(bool, keepSum);
        const QString db = copyOf(templatePath(Env::Data::Demo), tmp.filePath(QStringLiteral("damaged.fdb")));
        const QString dir = tmp.filePath(QStringLiteral("damaged-") +
                                         QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_'));
        Run r = script(QStringLiteral("scripts/backup-db.sh"), {db, dir});
        QVERIFY2(r.code == 0, qPrintable(r.out));
        const QString fbk = dir + QLatin1Char('/') + QDir(dir).entryList({QStringLiteral("*.fbk")}).value(0);
        // Without the checksum file, only the restore test can find the damage.
        if (!keepSum)
            QVERIFY(QFile::remove(fbk + QStringLiteral(".sha256")));
        QFile f(fbk);
        QVERIFY(f.open(QIODevice::ReadWrite));
        const qint64 size = f.size();
        if (damage == QLatin1String("truncate")) {
            // Damage is either cutting the file to half its size, or writing 4096 bytes of 0xff at
            // its middle.
            QVERIFY(f.resize(size / 2));
        } else {
            f.seek(size / 2);
            f.write(QByteArray(4096, '\xff'));
        }
        f.close();

        r = script(QStringLiteral("scripts/backup-db.sh"), {QStringLiteral("--verify"), fbk});
        QVERIFY2(r.code != 0, qPrintable(r.out));
        // With the checksum kept, the check fails on the sum; without it, it fails because the
        // file does not restore.
        QVERIFY2(r.out.contains(keepSum ? QStringLiteral("контрольная сумма")
                                        : QStringLiteral("не восстанавливается")),
                 qPrintable(r.out));
        const QString target = dir + QStringLiteral("/restored.fdb");
        r = script(QStringLiteral("scripts/restore-db.sh"), {fbk, target});
        QVERIFY2(r.code != 0, qPrintable(r.out));
        // A failed restore leaves neither the target nor any hidden .restore-* file or other .fdb
        // in the directory.
        QVERIFY(!QFile::exists(target));
        QCOMPARE(QDir(dir).entryList({QStringLiteral(".restore-*"), QStringLiteral("*.fdb")},
                                     QDir::Files | QDir::Hidden),
                 QStringList());
    }

    // A server database: the account travels in the environment and never shows.
    void backupFromServer() {
        const QString host = qEnvironmentVariable("ORVELIN_TEST_SERVER_HOST");
        const QString db = qEnvironmentVariable("ORVELIN_TEST_SERVER_DB");
        // Runs only when a server was started for this run and its host and database are given in
        // the environment.
        if (host.isEmpty() || db.isEmpty())
            QSKIP("no Firebird server was started for this run (ORVELIN_TEST_SERVER_HOST/DB)");
        const QString password = qEnvironmentVariable("ORVELIN_TEST_SERVER_PASSWORD", "brolvecit");
        QProcessEnvironment env;
        // The password reaches the scripts only through the environment, never as an argument, and
        // every output is checked for it.
        env.insert(QStringLiteral("ORVELIN_DB_PASSWORD"), password);
        // The server target is written as host/port:database, the same form the upgrade command
        // uses.
        const QString target = QStringLiteral("%1/%2:%3")
                                   .arg(host, qEnvironmentVariable("ORVELIN_TEST_SERVER_PORT", "3050"), db);
        const QString dir = tmp.filePath(QStringLiteral("server-backups"));
        Run r = script(QStringLiteral("scripts/backup-db.sh"), {target, dir}, env);
        QVERIFY2(r.code == 0, qPrintable(r.out));
        QVERIFY(!r.out.contains(password));
        // The server database is expected to be current already, so the upgrade reports that.
        r = script(QStringLiteral("scripts/upgrade-db.sh"), {target}, env);
        QVERIFY2(r.code == 0 && r.out.contains(QStringLiteral("уже в текущей версии схемы")),
                 qPrintable(r.out));
        QVERIFY(!r.out.contains(password));
        // Restored on the server under a new name, never over the database in use.
        const QString fbk = dir + QLatin1Char('/') + QDir(dir).entryList({QStringLiteral("*.fbk")}).value(0);
        // The copy gets a new name next to the server database, made unique by this process ID.
        const QString copy = QFileInfo(db).dir().filePath(
            QStringLiteral("restored-%1.fdb").arg(QCoreApplication::applicationPid()));
        const QString copyTarget =
            QStringLiteral("%1/%2:%3")
                .arg(host, qEnvironmentVariable("ORVELIN_TEST_SERVER_PORT", "3050"), copy);
        r = script(QStringLiteral("scripts/restore-db.sh"), {fbk, copyTarget}, env);
        QFile::remove(copy);
        QVERIFY2(r.code == 0 && !r.out.contains(password), qPrintable(r.out));
        // Restoring over the database in use must fail with the "already exists" message.
        r = script(QStringLiteral("scripts/restore-db.sh"), {fbk, target}, env);
        QVERIFY2(r.code != 0 && r.out.contains(QStringLiteral("already exists")) && !r.out.contains(password),
                 qPrintable(r.out));
        // With a wrong password the backup must fail without echoing the password and without
        // adding a second backup file.
        env.insert(QStringLiteral("ORVELIN_DB_PASSWORD"), QStringLiteral("wrong-secret"));
        r = script(QStringLiteral("scripts/backup-db.sh"), {target, dir}, env);
        QVERIFY2(r.code != 0 && !r.out.contains(QStringLiteral("wrong-secret")), qPrintable(r.out));
        QCOMPARE(QDir(dir).entryList({QStringLiteral("*.fbk")}).size(), 1);
    }
};

ORVELIN_TEST_MAIN(TstAdmin)

#include "tst_admin.moc"
