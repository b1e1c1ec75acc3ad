/*
 * Tests how Paths::resolve places each user file, beside the program (portable) or under the home
 * and XDG folders (installed). They also cover how the rest of the program behaves with those
 * places: layered config.ini reading, user settings, attachments, config problem reports, the
 * first-start decision and offer, the personal demo database and server-string parsing. Before
 * each test, init builds a fresh temporary machine, and cleanup closes the database and deletes
 * it. Most tests hold a Paths::Override for their whole body, so DbConfig, IniFile, UserSettings,
 * Attachments and FirstStart resolve against those inputs. A Msg::Recorder captures the boxes
 * shown and supplies queued answers.
 */
#include "tests/support/TestSupport.h"

#include "core/Attachments.h"
#include "core/DemoDates.h"
#include "core/FirstStart.h"
#include "core/Ini.h"
#include "core/Paths.h"
#include "core/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace TestSupport;

// A machine in a temporary folder: an installed program (prefix/bin with
// prefix/share/orvelin), the administrator's folder (etc) and a home.
class TstPaths : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> root;

    // Absolute path inside the temporary root, for example x("etc") gives root + "/etc". An empty
    // rel gives the root itself, with no trailing slash.
    QString x(const QString &rel = {}) const { return root->path() + (rel.isEmpty() ? "" : "/" + rel); }
    // Turns the placeholders used in data rows into real paths, for example "$H/.config" becomes
    // root/home/.config. An empty string stays empty, which is how rows say "no place".
    QString expand(QString s) const {
        s.replace("$P", x("prefix"));
        s.replace("$H", x("home"));
        s.replace("$X", root->path());
        return s;
    }
    // Parent folders are made first so deep paths under home work. Because QVERIFY is inside a
    // helper, a failed open returns from the helper and marks the test failed. Truncate makes a
    // rewrite replace the old content.
    static void write(const QString &path, const QByteArray &text) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        // This also fails when a file stands where a parent folder should be, so tests that block
        // a folder create that file before creating anything beneath it.
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
    // Returns an empty array for a missing or unreadable file, so comparing with QByteArray() also
    // covers "file absent".
    static QByteArray read(const QString &path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Inputs of a program installed under prefix, with the home and the administrator's folder
    // inside the root. Fields not set here keep their Paths::Inputs defaults.
    Paths::Inputs installed() const {
        Paths::Inputs in;
        in.programDir = x("prefix/bin");
        in.home = x("home");
        in.systemConfigDir = x("etc");
        return in;
    }

private slots:
    // Runs before every test function and row, so each starts from an untouched tree. The shared
    // folder holds the help pages and a copy of the demo database template, which
    // createPersonalDemo copies from.
    void init() {
        root = std::make_unique<QTemporaryDir>();
        QDir().mkpath(x("prefix/bin"));
        QDir().mkpath(x("prefix/share/orvelin/Help-html"));
        QDir().mkpath(x("home"));
        QDir().mkpath(x("etc"));
        QVERIFY(QFile::copy(templatePath(Env::Data::Demo), x("prefix/share/orvelin/orvelin-demo.fdb")));
    }
    // The database is closed before the folder that may hold its file is deleted.
    void cleanup() {
        TDM::instance()->close();
        root.reset();
    }

    // Expected paths use the $P/$H/$X placeholders, and an empty expected value means the place is
    // not set at all.
    void decision_data() {
        QTest::addColumn<QString>("beside"); // a file or folder beside the program
        QTest::addColumn<bool>("share");     // prefix/share/orvelin exists
        QTest::addColumn<QString>("home");
        QTest::addColumn<QString>("configHome");
        QTest::addColumn<QString>("cacheHome");
        QTest::addColumn<QString>("dataHome");
        QTest::addColumn<bool>("force");
        QTest::addColumn<bool>("isInstalled");
        QTest::addColumn<QString>("config");
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QString>("attachments");
        QTest::addColumn<QString>("help");
        QTest::addColumn<QString>("personal");

        // A portable program keeps every file in its own folder.
        const QString portableConfig = "$P/bin/config.ini", portableSettings = "$P/bin/settings.ini",
                      portableAttach = "$P/bin/Attachments", portableHelp = "$P/bin/Help-html";
        // This and the next two rows show that a single entry beside the program is enough to make
        // it portable, whatever that entry is.
        QTest::newRow("portable: config.ini beside the program")
            << "config.ini" << true << "$H"
            << ""
            << ""
            << "" << false << false << portableConfig << portableSettings << portableAttach << portableHelp
            << "";
        QTest::newRow("portable: help pages beside the program")
            << "Help-html/" << true << "$H"
            << ""
            << ""
            << "" << false << false << portableConfig << portableSettings << portableAttach << portableHelp
            << "";
        QTest::newRow("portable: usernames.ini beside the program")
            << "usernames.ini" << true << "$H"
            << ""
            << ""
            << "" << false << false << portableConfig << portableSettings << portableAttach << portableHelp
            << "";
        // With nothing beside the program, a missing prefix/share/orvelin alone makes it portable.
        QTest::newRow("portable: no shared data folder")
            << "" << false << "$H"
            << ""
            << ""
            << "" << false << false << portableConfig << portableSettings << portableAttach << portableHelp
            << "";
        // forcePortable wins even though the shared folder exists and nothing is beside the
        // program.
        QTest::newRow("portable: program folder set by hand")
            << "" << true << "$H"
            << ""
            << ""
            << "" << true << false << portableConfig << portableSettings << portableAttach << portableHelp
            << "";
        // Empty XDG values fall back to home/.config, home/.cache and home/.local/share, while
        // help still comes from the shared folder.
        QTest::newRow("installed: user files under home")
            << "" << true << "$H"
            << ""
            << ""
            << "" << false << true << "$H/.config/ORVELIN/config.ini"
            << "$H/.config/ORVELIN/settings.ini"
            << "$H/.cache/ORVELIN/Attachments"
            << "$P/share/orvelin/Help-html"
            << "$H/.local/share/ORVELIN/orvelin-demo.fdb";
        // The cache value ends in a slash, yet the expected path has no double slash, so resolved
        // places are cleaned.
        QTest::newRow("installed: XDG folders") << "" << true << "$H"
                                                << "$X/cfg"
                                                << "$X/cache/"
                                                << "$X/data" << false << true << "$X/cfg/ORVELIN/config.ini"
                                                << "$X/cfg/ORVELIN/settings.ini"
                                                << "$X/cache/ORVELIN/Attachments"
                                                << "$P/share/orvelin/Help-html"
                                                << "$X/data/ORVELIN/orvelin-demo.fdb";
        // Relative XDG values are treated as unset and the home fallbacks apply.
        QTest::newRow("installed: relative XDG folders are ignored")
            << "" << true << "$H"
            << "cfg"
            << "cache"
            << "data" << false << true << "$H/.config/ORVELIN/config.ini"
            << "$H/.config/ORVELIN/settings.ini"
            << "$H/.cache/ORVELIN/Attachments"
            << "$P/share/orvelin/Help-html"
            << "$H/.local/share/ORVELIN/orvelin-demo.fdb";
        // Without a home, every writable place comes out empty, but the help folder is still
        // found.
        QTest::newRow("installed: no home, nothing to write to") << "" << true << ""
                                                                 << ""
                                                                 << ""
                                                                 << "" << false << true << ""
                                                                 << ""
                                                                 << ""
                                                                 << "$P/share/orvelin/Help-html"
                                                                 << "";
    }
    void decision() {
        QFETCH(QString, beside);
        QFETCH(bool, share);
        QFETCH(QString, home);
        QFETCH(QString, configHome);
        QFETCH(QString, cacheHome);
        QFETCH(QString, dataHome);
        QFETCH(bool, force);
        QFETCH(bool, isInstalled);
        // A trailing slash in "beside" makes a folder, any other non-empty value an empty file.
        if (beside.endsWith('/'))
            QDir().mkpath(x("prefix/bin/" + beside));
        else if (!beside.isEmpty())
            write(x("prefix/bin/" + beside), "");
        if (!share)
            QVERIFY(QDir(x("prefix/share/orvelin")).removeRecursively());
        Paths::Inputs in = installed();
        in.home = expand(home);
        in.configHome = expand(configHome);
        in.cacheHome = expand(cacheHome);
        in.dataHome = expand(dataHome);
        in.forcePortable = force;
        // The program may be reached through "..": the places come out clean.
        in.programDir = x("prefix/share/../bin");

        // resolve is called directly with the inputs here, without an Override.
        const Paths::Places p = Paths::resolve(in);
        QCOMPARE(p.layout == Paths::Layout::Installed, isInstalled);
        // Pairs each column name with the matching field of the result, so one loop checks all
        // five places.
        for (const auto &[column, actual] : {std::pair{"config", p.configIni},
                                             {"settings", p.settingsIni},
                                             {"attachments", p.attachments},
                                             {"help", p.help},
                                             {"personal", p.personalDemoDb}}) {
            // QTest::qData returns the current row's value for the named column as an untyped
            // pointer, which stands in for five separate QFETCH calls.
            const QString expected =
                expand(*static_cast<QString *>(QTest::qData(column, QMetaType::QString)));
            // The failure message names the column and both paths, since five comparisons share
            // this one line.
            QVERIFY2(actual == expected, qPrintable(QString("%1: %2 != %3").arg(column, actual, expected)));
        }
        // The administrator's file is read only by an installed program.
        QCOMPARE(p.systemConfigIni, isInstalled ? x("etc/config.ini") : QString());
        // properties.ini and usernames.ini keep settings.ini company.
        QCOMPARE(QFileInfo(p.propertiesIni).path(), QFileInfo(p.settingsIni).path());
        QCOMPARE(QFileInfo(p.usernamesIni).path(), QFileInfo(p.settingsIni).path());
    }

    // The administrator's config.ini under the user's, key by key.
    void configLayers_data() {
        QTest::addColumn<QByteArray>("system");
        QTest::addColumn<QByteArray>("user");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("database");
        QTest::addColumn<int>("port");
        // The administrator's file sets all three keys, and the port differs from the 3050 that
        // load reports when no Port is set.
        const QByteArray sys = "[Common]\nHostName=srv\nDatabase=/srv/o.fdb\nPort=3051\n";
        QTest::newRow("administrator's file only") << sys << QByteArray() << "srv"
                                                   << "/srv/o.fdb" << 3051;
        QTest::newRow("user overrides one key")
            << sys << QByteArray("[Common]\nDatabase=/mine.fdb\n") << "srv"
            << "/mine.fdb" << 3051;
        // Section and key names match regardless of case, and an empty value still counts as set,
        // so the host becomes empty.
        QTest::newRow("an empty user value overrides too") << sys << QByteArray("[common]\nhostname=\n") << ""
                                                           << "/srv/o.fdb" << 3051;
        // Only the same key in the same section overrides, so a HostName under another section
        // leaves the administrator's host.
        QTest::newRow("user's other sections do not hide the administrator's")
            << sys << QByteArray("[UserSettings]\nHostName=x\n") << "srv"
            << "/srv/o.fdb" << 3051;
        // With no Port key in either file, the port comes out as 3050.
        QTest::newRow("user's file only")
            << QByteArray() << QByteArray("[Common]\nHostName=h\nDatabase=d\n") << "h"
            << "d" << 3050;
        QTest::newRow("neither") << QByteArray() << QByteArray() << ""
                                 << "" << 3050;
    }
    // QByteArray() is null while a written empty file is not, so isNull tells "no file" apart from
    // an empty one.
    void configLayers() {
        QFETCH(QByteArray, system);
        QFETCH(QByteArray, user);
        if (!system.isNull())
            write(x("etc/config.ini"), system);
        if (!user.isNull())
            write(x("home/.config/ORVELIN/config.ini"), user);
        const Paths::Override o(installed());
        // load merges both files key by key, with the user's file over the administrator's.
        const DbConfig c = DbConfig::load();
        QTEST(c.hostName, "host");
        QTEST(c.database, "database");
        QTEST(c.port, "port");

        // Writing touches the user's file only.
        IniFile ini(QStringLiteral("config.ini"));
        // IniFile named only "config.ini" writes to the user's config.ini, and vendorServer()
        // reads the new value back through the same layering.
        QVERIFY(ini.writeString("Common", "VendorServer", "https://v.test"));
        QCOMPARE(vendorServer(), QString("https://v.test"));
        // The administrator's file is byte for byte unchanged, or still absent when the row had
        // none.
        QCOMPARE(read(x("etc/config.ini")), system.isNull() ? QByteArray() : system);
        QVERIFY(read(x("home/.config/ORVELIN/config.ini")).contains("VendorServer=https://v.test"));
    }

    // The user's files appear under their own folders, and usernames.ini
    // falls back to the administrator's list.
    void userFiles() {
        const Paths::Override o(installed());
        UserSettings s;
        s.exitConfirm = false;
        s.save();
        // Window placement goes to properties.ini, in a section named after the window.
        SaveWindowPlacement("TDocumentEdit", 1, 2, 3, 4);
        QVERIFY(read(x("home/.config/ORVELIN/settings.ini")).contains("ExitConfirm=0"));
        QVERIFY(read(x("home/.config/ORVELIN/properties.ini")).contains("[TDocumentEdit]"));
        QCOMPARE(UserSettings::load().exitConfirm, false);

        Msg::Recorder rec;
        // The "../../etc/" part of the name is dropped: only the file name is kept inside the
        // attachments folder, and the full written path is returned.
        const QString written = Attachments::writeAttachment("data", "../../etc/x.txt");
        QCOMPARE(written, x("home/.cache/ORVELIN/Attachments/x.txt"));
        QCOMPARE(read(written), QByteArray("data"));
        QCOMPARE(Paths::current().help, x("prefix/share/orvelin/Help-html"));
        // Nothing beside the program or in the administrator's folder.
        QCOMPARE(QDir(x("prefix/bin")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
        QCOMPARE(QDir(x("etc")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    }

    // A home that cannot be written (here: a file stands where the folders
    // would be, which holds even for root): reading goes on from the
    // administrator's file, writes fail quietly or with a message, and
    // nothing lands anywhere else.
    void unwritableHome() {
        // No Port here, so only the host matters for the reads below.
        write(x("etc/config.ini"), "[Common]\nHostName=srv\nDatabase=/srv/o.fdb\n");
        // A file named like the folder makes mkpath fail under it, whatever the user's rights are.
        write(x("home/.config"), "not a folder");
        write(x("home/.cache"), "not a folder");
        const Paths::Override o(installed());
        Msg::Recorder rec;
        QCOMPARE(DbConfig::load().hostName, QString("srv"));
        // Writing returns false instead of creating the file somewhere else.
        QVERIFY(!IniFile(QStringLiteral("config.ini")).writeString("Common", "HostName", "other"));
        UserSettings s;
        s.exitConfirm = false;
        // Saved twice on purpose, to check that a repeated failure is not reported again.
        s.save();
        s.save();
        // exitConfirm was never stored, so load returns true, not the false set above.
        QCOMPARE(UserSettings::load().exitConfirm, true);
        // Told once per file, not once per key or per save.
        QCOMPARE(rec.shown.size(), 2);
        // The first message comes from the config.ini write, the second from the first save; the
        // second save adds none.
        QVERIFY(rec.shown[0].text.contains(x("home/.config/ORVELIN/config.ini")));
        QVERIFY(rec.shown[1].text.contains(x("home/.config/ORVELIN/settings.ini")));
        // With a home present but its cache blocked, writeAttachment throws a DbError naming the
        // file. Without a home at all (noHome), it returns an empty string after a message.
        bool threw = false;
        try {
            Attachments::writeAttachment("data", "x.txt");
        } catch (const DbError &e) {
            threw = e.text().contains("x.txt");
        }
        QVERIFY(threw);
        // Reading keeps working after the failed writes.
        QCOMPARE(DbConfig::load().hostName, QString("srv"));
        QCOMPARE(QDir(x("prefix/bin")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
        // The administrator's folder holds only the file this test wrote.
        QCOMPARE(QDir(x("etc")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                 QStringList("config.ini"));
    }

    // With an empty home, each of the three writes below fails with exactly one message of its
    // own.
    void noHome() {
        Paths::Inputs in = installed();
        in.home.clear();
        const Paths::Override o(in);
        Msg::Recorder rec;
        QVERIFY(!IniFile(QStringLiteral("settings.ini")).writeString("UserSettings", "Startup", "1"));
        QCOMPARE(rec.shown.size(), 1);
        QCOMPARE(Attachments::writeAttachment("data", "x.txt"), QString());
        QCOMPARE(rec.shown.size(), 2);
        QVERIFY(!FirstStart::createPersonalDemo());
        QCOMPARE(rec.shown.size(), 3);
        // The third message, from createPersonalDemo, is checked for a fixed phrase.
        QVERIFY(rec.shown[2].text.contains("домашняя папка"));
        QCOMPARE(QDir(x("prefix/bin")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    }

    void configProblems_data() {
        QTest::addColumn<QString>("file"); // relative to the machine
        QTest::addColumn<QByteArray>("text");
        // Each broken row must produce exactly one message containing this fragment.
        QTest::addColumn<QString>("expected"); // part of the one message; empty: none
        // Comment lines of both kinds, a blank line, a CRLF ending and spaces around '=' are all
        // accepted.
        QTest::newRow("well formed") << "etc/config.ini"
                                     << QByteArray("; comment\n# comment\n\n[Common]\r\nHostName = srv\n")
                                     << "";
        // The message gives the line number and the offending line's text.
        QTest::newRow("missing '='") << "etc/config.ini" << QByteArray("[Common]\nHostName srv\n")
                                     << "строка 2 («HostName srv»)";
        // The literal is split so that 'E', a hex digit, is not read as part of the \x7f escape.
        // The explicit length 9 keeps the embedded zero bytes, which would end a plain C string.
        QTest::newRow("binary garbage") << "etc/config.ini"
                                        << QByteArray("\x7f"
                                                      "ELF\x02\x01\x00=\x00",
                                                      9)
                                        << "повреждён";
        QTest::newRow("user's file malformed")
            << "home/.config/ORVELIN/config.ini" << QByteArray("[Common\nDatabase=x\n") << "строка 1";
        // The trailing slash makes a folder where config.ini should be, so the file cannot be
        // read.
        QTest::newRow("a folder in place of the file")
            << "etc/config.ini/" << QByteArray() << "не удаётся прочитать";
    }
    void configProblems() {
        QFETCH(QString, file);
        QFETCH(QByteArray, text);
        QFETCH(QString, expected);
        if (file.endsWith('/'))
            QDir().mkpath(x(file));
        else
            write(x(file), text);
        const Paths::Override o(installed());
        // configProblems checks the config files of the given places and returns one message per
        // problem file.
        const QStringList problems = Paths::configProblems(Paths::current());
        if (expected.isEmpty()) {
            QCOMPARE(problems, QStringList());
            return;
        }
        QCOMPARE(problems.size(), 1);
        QVERIFY2(problems[0].contains(expected), qPrintable(problems[0]));
        // cleanPath drops the trailing slash of the folder row, so the message names the path as
        // resolved.
        QVERIFY(problems[0].contains(QDir::cleanPath(x(file))));
        // The same file beside a portable program is not judged.
        Paths::Inputs portable = installed();
        portable.forcePortable = true;
        QCOMPARE(Paths::configProblems(Paths::resolve(portable)), QStringList());
        // Reading goes on regardless.
        QCOMPARE(DbConfig::load().port, 3050);
    }

    // A first start is needed only when no database is configured: a host alone is not enough, and
    // a portable program never needs one.
    void needed_data() {
        QTest::addColumn<QByteArray>("system");
        QTest::addColumn<QByteArray>("user");
        QTest::addColumn<bool>("portable");
        QTest::addColumn<bool>("needed");
        QTest::newRow("nothing configured") << QByteArray() << QByteArray() << false << true;
        QTest::newRow("server set by the administrator")
            << QByteArray("[Common]\nHostName=srv\nDatabase=orvelin\n") << QByteArray() << false << false;
        QTest::newRow("database set by the user")
            << QByteArray() << QByteArray("[Common]\nDatabase=/home/u/o.fdb\n") << false << false;
        QTest::newRow("host without a database")
            << QByteArray("[Common]\nHostName=srv\n") << QByteArray() << false << true;
        QTest::newRow("portable program") << QByteArray() << QByteArray() << true << false;
    }
    void needed() {
        QFETCH(QByteArray, system);
        QFETCH(QByteArray, user);
        QFETCH(bool, portable);
        if (!system.isNull())
            write(x("etc/config.ini"), system);
        if (!user.isNull())
            write(x("home/.config/ORVELIN/config.ini"), user);
        Paths::Inputs in = installed();
        in.forcePortable = portable;
        const Paths::Override o(in);
        QTEST(FirstStart::needed(), "needed");
    }

    void offer_data() {
        // buttons are queued answers to questions, texts are answers to text prompts, and warnings
        // is how many warning boxes are expected.
        QTest::addColumn<QList<int>>("buttons");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("database");
        QTest::addColumn<int>("warnings");
        const int yes = QMessageBox::Yes, no = QMessageBox::No, cancel = QMessageBox::Cancel;
        // Yes chooses the personal demo database: no host, port 3050, and the database under the
        // data home.
        QTest::newRow("personal demo database") << QList<int>{yes} << QStringList() << true << "" << 3050
                                                << "$H/.local/share/ORVELIN/orvelin-demo.fdb" << 0;
        // The first text has no colon, so it is refused with one warning. The second has
        // surrounding spaces trimmed and gives host, port and path.
        QTest::newRow("a server after a wrong answer")
            << QList<int>{no} << QStringList{"just a name", " db.example.org/3051:/srv/orvelin.fdb "} << true
            << "db.example.org" << 3051 << "/srv/orvelin.fdb" << 1;
        // A server without a port gets 3050, and a database without a slash is kept as an alias.
        QTest::newRow("a server alias on the default port")
            << QList<int>{no} << QStringList{"db:orvelin"} << true << "db" << 3050 << "orvelin" << 0;
        // Cancelling the server question after No still returns false and stores nothing.
        QTest::newRow("server question cancelled, then the program")
            << QList<int>{no, cancel} << QStringList() << false << "" << 3050 << "" << 0;
        QTest::newRow("cancelled") << QList<int>{cancel} << QStringList() << false << "" << 3050 << "" << 0;
    }
    void offer() {
        QFETCH(QList<int>, buttons);
        QFETCH(QStringList, texts);
        QFETCH(bool, result);
        QFETCH(QString, database);
        QFETCH(int, warnings);
        const Paths::Override o(installed());
        Msg::Recorder rec;
        // Answers are used in the order they are queued.
        for (int b : buttons)
            rec.answerNext(Msg::Button(b));
        rec.textAnswers = texts;
        QCOMPARE(FirstStart::offer(), result);
        QCOMPARE(rec.shown.first().title, QString("Первый запуск"));
        int shownWarnings = 0;
        for (const Msg::Shown &m : rec.shown)
            shownWarnings += m.icon == QMessageBox::Warning;
        QCOMPARE(shownWarnings, warnings);
        const DbConfig c = DbConfig::load();
        QTEST(c.hostName, "host");
        QTEST(c.port, "port");
        // The expected database is expanded because it may contain $H.
        QCOMPARE(c.database, expand(database));
        // A successful offer leaves a usable configuration, so no first start is needed
        // afterwards.
        QCOMPARE(FirstStart::needed(), !result);
        // A cancelled offer must not create the user's config.ini.
        if (!result)
            QVERIFY(!QFileInfo::exists(x("home/.config/ORVELIN/config.ini")));
    }

    // The personal demo database is private, opens, and carries the demo logins.
    void personalDemoDatabase() {
        const Paths::Override o(installed());
        Msg::Recorder rec;
        QVERIFY(FirstStart::createPersonalDemo());
        const QString db = x("home/.local/share/ORVELIN/orvelin-demo.fdb");
        // The copied file must have no group or other read or write bits.
        QVERIFY(!(QFile::permissions(db) &
                  (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther)));
        // The login list gets one name per line, each line ending in a newline.
        QCOMPARE(read(x("home/.config/ORVELIN/usernames.ini")), QByteArray("admin\ndemo\n"));
        // The database opens with the places as createPersonalDemo left them.
        QVERIFY(TDM::instance()->OpenDatabase());
        QCOMPARE(Db::scalar("select count(*) from USERS where LOGIN in ('admin', 'demo')").toInt(), 2);
        // Its dates were moved so that the newest activity is today's.
        QCOMPARE(DemoDates::newestActivity(), QDate::currentDate());
        // Closed before the file is overwritten below.
        TDM::instance()->close();
        QCOMPARE(rec.shown.size(), 0);

        // A second time the user's database and login list are kept as they are.
        write(db, "the user's own data");
        write(x("home/.config/ORVELIN/usernames.ini"), "ivanov\n");
        // A second call still returns true, but it neither copies the template nor rewrites the
        // login list.
        QVERIFY(FirstStart::createPersonalDemo());
        QCOMPARE(read(db), QByteArray("the user's own data"));
        QCOMPARE(read(x("home/.config/ORVELIN/usernames.ini")), QByteArray("ivanov\n"));
    }

    void personalDemoFailures_data() {
        QTest::addColumn<QString>("broken");
        QTest::addColumn<QString>("message");
        QTest::newRow("no template") << "template"
                                     << "Не найден образец";
        QTest::newRow("data folder cannot be made") << "data"
                                                    << "Не удалось создать";
        QTest::newRow("config folder cannot be made") << "config"
                                                      << "Не удалось записать настройки";
    }
    void personalDemoFailures() {
        QFETCH(QString, broken);
        QFETCH(QString, message);
        // Each row breaks one step: the template is removed, or a file blocks .local or .config so
        // folders cannot be made there.
        if (broken == "template")
            QVERIFY(QFile::remove(x("prefix/share/orvelin/orvelin-demo.fdb")));
        else if (broken == "data")
            write(x("home/.local"), "not a folder");
        else
            write(x("home/.config"), "not a folder");
        const Paths::Override o(installed());
        Msg::Recorder rec;
        QVERIFY(!FirstStart::createPersonalDemo());
        QCOMPARE(rec.shown.size(), 1);
        // Each failure is one critical box with a message naming the step that failed.
        QCOMPARE(rec.shown[0].icon, QMessageBox::Critical);
        QVERIFY2(rec.shown[0].text.contains(message), qPrintable(rec.shown[0].text));
        // Nothing half done is left behind.
        QVERIFY(!QFileInfo::exists(x("home/.local/share/ORVELIN/orvelin-demo.fdb")));
        // The .part name is checked too, so no partial copy is left behind.
        QVERIFY(!QFileInfo::exists(x("home/.local/share/ORVELIN/orvelin-demo.fdb.part")));
        // After a failure the first start is still needed.
        QVERIFY(FirstStart::needed());
    }

    // Accepted forms are host:database and host/port:database. The host must not be empty or
    // contain a blank, the database must not be empty, and the port must be a number in range.
    void parseServer_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("database");
        // No port given yields 3050.
        QTest::newRow("host and path") << "srv:/data/o.fdb" << true << "srv" << 3050 << "/data/o.fdb";
        QTest::newRow("host, port and alias")
            << "10.0.0.5/3052:orvelin" << true << "10.0.0.5" << 3052 << "orvelin";
        QTest::newRow("no host") << ":/data/o.fdb" << false << "" << 0 << "";
        QTest::newRow("no path") << "srv:" << false << "" << 0 << "";
        QTest::newRow("no colon") << "srv" << false << "" << 0 << "";
        // A port that is not a number makes the whole text invalid.
        QTest::newRow("bad port") << "srv/http:/o.fdb" << false << "" << 0 << "";
        // 70000 is above the largest TCP port, so it is refused.
        QTest::newRow("port out of range") << "srv/70000:/o.fdb" << false << "" << 0 << "";
        QTest::newRow("blank in host") << "my srv:/o.fdb" << false << "" << 0 << "";
    }
    void parseServer() {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QString host, database;
        int port = 0;
        // The outputs are checked only when parsing succeeds; on failure their values are not
        // tested.
        QCOMPARE(FirstStart::parseServer(text, &host, &port, &database), ok);
        if (ok) {
            QTEST(host, "host");
            QTEST(port, "port");
            QTEST(database, "database");
        }
    }
};

ORVELIN_TEST_MAIN(TstPaths)
#include "tst_paths.moc"
