/*
 * Tests how settings files are read and written: IniFile reads of numbers and texts, the boolean
 * rules UserSettings::load applies, saving one key without losing the rest, the window placement
 * round trip, and DbConfig defaults and overrides from config.ini. init points AppFiles at a
 * temporary directory and clears settings.ini and properties.ini before each test, so every test
 * starts with no settings. writeFile puts exact bytes there, so the tests control spacing, line
 * endings and sections.
 */
#include "tests/support/TestSupport.h"

#include "core/Ini.h"
#include "core/Settings.h"

#include <QFile>

using namespace TestSupport;

class TstIni : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    // A failed open records the failure, but QVERIFY returns only from this helper, so the calling
    // test keeps running.
    void writeFile(const QString &name, const QByteArray &text) {
        QFile f(AppFiles::path(name));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }

private slots:
    // Runs before each test function and each data row. config.ini is not cleared here, so
    // dbConfigDefaults removes it itself.
    void init() {
        AppFiles::setAppDir(dir.path());
        QFile::remove(AppFiles::path(QStringLiteral("settings.ini")));
        QFile::remove(AppFiles::path(QStringLiteral("properties.ini")));
    }

    // The rows set the parse rule. An integer value counts as true when it is nonzero. A value
    // that is not a number, such as yes or an empty one, falls back to the default: ExitConfirm
    // true, TopMenuByHover false. Spaces around the value and CRLF endings are accepted, and keys
    // count only inside [UserSettings].
    void booleans_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("exitConfirm");    // default true
        QTest::addColumn<bool>("topMenuByHover"); // default false
        // A null QByteArray makes booleans skip writing the file entirely, which is not the same
        // as writing an empty file.
        QTest::newRow("no file") << QByteArray() << true << false;
        QTest::newRow("no keys") << QByteArray("[UserSettings]\n") << true << false;
        QTest::newRow("zero and one")
            << QByteArray("[UserSettings]\nExitConfirm=0\nTopMenuByHover=1\n") << false << true;
        QTest::newRow("yes reads as default")
            << QByteArray("[UserSettings]\nExitConfirm=yes\nTopMenuByHover=yes\n") << true << false;
        QTest::newRow("2 reads as true")
            << QByteArray("[UserSettings]\nExitConfirm=2\nTopMenuByHover=2\n") << true << true;
        QTest::newRow("blanks and CRLF")
            << QByteArray("[UserSettings]\r\nExitConfirm = 0 \r\nTopMenuByHover= 1\r\n") << false << true;
        QTest::newRow("other section only")
            << QByteArray("[Other]\nExitConfirm=0\nTopMenuByHover=1\n") << true << false;
        QTest::newRow("empty value") << QByteArray("[UserSettings]\nExitConfirm=\nTopMenuByHover=\n") << true
                                     << false;
        QTest::newRow("negative is true")
            << QByteArray("[UserSettings]\nExitConfirm=-1\nTopMenuByHover=-1\n") << true << true;
    }
    void booleans() {
        QFETCH(QByteArray, file);
        QFETCH(bool, exitConfirm);
        QFETCH(bool, topMenuByHover);
        // Only the no-file row is null; every other row holds text and is written out.
        if (!file.isNull())
            writeFile(QStringLiteral("settings.ini"), file);
        const UserSettings s = UserSettings::load();
        QCOMPARE(s.exitConfirm, exitConfirm);
        QCOMPARE(s.topMenuByHover, topMenuByHover);
        // No row names these two keys, so they must show their defaults in every case.
        QCOMPARE(s.startup, false);
        QCOMPARE(s.topMenuByClick, true);
    }

    // readInt gives its default when the value is not a number, so RemarksCount=many reads as 10.
    // readString gives its default when the key is absent.
    void integersAndTexts() {
        writeFile(QStringLiteral("x.ini"),
                  "[TDocumentEdit]\nActionsCount=20\nRemarksCount=many\n[Common]\nHostName=srv\n");
        IniFile ini(QStringLiteral("x.ini"));
        QCOMPARE(ini.readInt(QStringLiteral("TDocumentEdit"), QStringLiteral("ActionsCount"), 10), 20);
        QCOMPARE(ini.readInt(QStringLiteral("TDocumentEdit"), QStringLiteral("RemarksCount"), 10), 10);
        QCOMPARE(ini.readString(QStringLiteral("Common"), QStringLiteral("HostName")), QStringLiteral("srv"));
        QCOMPARE(ini.readString(QStringLiteral("Common"), QStringLiteral("Database"), QStringLiteral("d")),
                 QStringLiteral("d"));
    }

    // Writing one key keeps every other section and key of the file.
    void writeKeepsTheRest() {
        // save must rewrite only TopMenuByHover, as 1. ExitConfirm stays 0, and both the unknown
        // key Other and the other section survive. A later write to a new section is read back
        // through a separately built IniFile, and the first object still reads the old section
        // afterwards.
        writeFile(QStringLiteral("settings.ini"),
                  "[TMissionForm]\nColumn1=0\n\n[UserSettings]\nExitConfirm=0\nOther=x\n");
        UserSettings s = UserSettings::load();
        s.topMenuByHover = true;
        s.save();
        IniFile ini(QStringLiteral("settings.ini"));
        QCOMPARE(ini.readInt(QStringLiteral("TMissionForm"), QStringLiteral("Column1"), 1), 0);
        QCOMPARE(ini.readString(QStringLiteral("UserSettings"), QStringLiteral("Other")),
                 QStringLiteral("x"));
        QCOMPARE(ini.readString(QStringLiteral("UserSettings"), QStringLiteral("ExitConfirm")),
                 QStringLiteral("0"));
        QCOMPARE(ini.readString(QStringLiteral("UserSettings"), QStringLiteral("TopMenuByHover")),
                 QStringLiteral("1"));
        ini.writeString(QStringLiteral("New Section"), QStringLiteral("Key"), QStringLiteral("Текст"));
        QCOMPARE(IniFile(QStringLiteral("settings.ini"))
                     .readString(QStringLiteral("New Section"), QStringLiteral("Key")),
                 QStringLiteral("Текст"));
        QCOMPARE(ini.readInt(QStringLiteral("TMissionForm"), QStringLiteral("Column1"), 1), 0);
    }

    // A name never saved loads fields that sum to zero. As the checks show, SaveWindowPlacement
    // takes left, width, height, top: the call (10, 300, 200, 20) loads as left 10, width 300,
    // height 200, top 20.
    void placement() {
        const WindowPlacement none = LoadWindowPlacement(QStringLiteral("TNever"));
        QCOMPARE(none.left + none.top + none.width + none.height, 0);
        SaveWindowPlacement(QStringLiteral("TSome"), 10, 300, 200, 20);
        const WindowPlacement p = LoadWindowPlacement(QStringLiteral("TSome"));
        QCOMPARE(p.left, 10);
        QCOMPARE(p.top, 20);
        QCOMPARE(p.width, 300);
        QCOMPARE(p.height, 200);
    }

    // With no config.ini, the defaults are an empty host and database, port 3050, user SYSDBA, an
    // empty password and Auth::Shared. The keys HostName, Port, ServerUser and ServerPassword in
    // [Common] then override them.
    void dbConfigDefaults() {
        QFile::remove(AppFiles::path(QStringLiteral("config.ini")));
        DbConfig c = DbConfig::load();
        QCOMPARE(c.hostName, QString());
        QCOMPARE(c.database, QString());
        QCOMPARE(c.port, 3050);
        QCOMPARE(c.user, QStringLiteral("SYSDBA"));
        QCOMPARE(c.password, QString()); // no password is built in
        QCOMPARE(c.auth, DbConfig::Auth::Shared);
        writeFile(QStringLiteral("config.ini"),
                  "[Common]\nHostName=db.local\nDatabase=/srv/o.fdb\nPort=3051\n"
                  "ServerUser=ORV\nServerPassword=secret\n");
        c = DbConfig::load();
        QCOMPARE(c.hostName, QStringLiteral("db.local"));
        QCOMPARE(c.port, 3051);
        QCOMPARE(c.user, QStringLiteral("ORV"));
        QCOMPARE(c.password, QStringLiteral("secret"));
    }
};

ORVELIN_TEST_MAIN(TstIni)
#include "tst_ini.moc"
