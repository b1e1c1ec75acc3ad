/*
 * Runs the built program as a child process with a chosen argument list and environment, then
 * checks its exit code and standard output. noDisplay strips the display variables, so switches
 * that only print and exit must work without a display. run waits up to a minute and maps a
 * timeout or a crash to -1. For the login check, placeProgram puts the executable into a temporary
 * folder laid out as portable or installed. A config.ini naming a database is written where that
 * layout reads it, and the program is started with --exit-at-login on the offscreen platform.
 */
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <unistd.h>

using namespace TestSupport;

// The program itself, started as a user or an installation would start it.
class TstStartup : public QObject {
    Q_OBJECT

    // Without any display: what needs none must not ask for one.
    static QProcessEnvironment noDisplay() {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // QT_QPA_PLATFORM is removed as well, so an inherited platform choice cannot give the
        // child a display it would otherwise lack.
        for (const char *v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(v);
        return env;
    }

    static int run(const QString &program, const QStringList &args, const QProcessEnvironment &env,
                   QString *out) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(program, args);
        // A child still running after 60 seconds is killed and reaped before returning -1, so a
        // hang fails the comparison instead of blocking the whole run.
        if (!p.waitForFinished(60000)) {
            p.kill();
            p.waitForFinished();
            return -1;
        }
        *out = QString::fromUtf8(p.readAllStandardOutput());
        // A crash gives -1 rather than whatever exitCode() holds, so it can never match an
        // expected 0 or 1.
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

    // A copy of the program in a folder of its own (a link where the file
    // system allows), so it decides its layout there.
    static QString placeProgram(const QString &dir) {
        QDir().mkpath(dir);
        const QString target = dir + "/orvelin";
        // A hard link shares the executable's bytes without copying them; where ::link fails, for
        // example across file systems, QFile::copy makes a real copy at the same target.
        if (::link(ORVELIN_PROGRAM, QFile::encodeName(target).constData()) != 0)
            QFile::copy(QStringLiteral(ORVELIN_PROGRAM), target);
        return target;
    }

private slots:
    void printsAndExits_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("expected");
        QTest::newRow("--version") << QStringList{"--version"} << "ORVELIN 1.3\n";
        QTest::newRow("--help") << QStringList{"--help"} << "Использование: orvelin";
        QTest::newRow("-h with other arguments") << QStringList{"/autorun", "-h"} << "--exit-at-login";
    }
    void printsAndExits() {
        QFETCH(QStringList, args);
        QFETCH(QString, expected);
        QString out;
        QCOMPARE(run(QStringLiteral(ORVELIN_PROGRAM), args, noDisplay(), &out), 0);
        // Rows whose expected text is not a leading line pass as long as that fragment appears
        // anywhere in the output.
        QVERIFY2(out.startsWith(expected) || out.contains(expected), qPrintable(out));
    }

    // The installation check switch, on the portable and the installed
    // layout: it reaches the login window and opens the configured database.
    void reachesLogin_data() {
        QTest::addColumn<bool>("installed");
        QTest::addColumn<bool>("databaseThere");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("portable") << false << true << 0;
        QTest::newRow("portable, database missing") << false << false << 1;
        QTest::newRow("installed, user's config.ini") << true << true << 0;
    }
    void reachesLogin() {
        QFETCH(bool, installed);
        QFETCH(bool, databaseThere);
        QFETCH(int, exitCode);
        QTemporaryDir root;
        const QString db = root.filePath("o.fdb");
        if (databaseThere) {
            QVERIFY(QFile::copy(templatePath(Env::Data::Empty), db));
            // The copy gets owner read and write bits whatever bits the template file carried.
            QFile::setPermissions(db, QFile::ReadOwner | QFile::WriteOwner);
        }
        // The config names only the database file; in the "database missing" row the path points
        // at nothing, and the row expects exit code 1.
        const QByteArray config = "[Common]\nHostName=\nDatabase=" + QFile::encodeName(db) + "\n";
        QProcessEnvironment env = noDisplay();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        QString program;
        QString configPath;
        if (installed) {
            // Installed layout: the program goes under usr/bin beside usr/share/orvelin/Help-html,
            // and config and cache go to temporary XDG folders, so the config is read from
            // config/ORVELIN/config.ini.
            program = placeProgram(root.filePath("usr/bin"));
            QDir().mkpath(root.filePath("usr/share/orvelin/Help-html"));
            env.insert("XDG_CONFIG_HOME", root.filePath("config"));
            env.insert("XDG_CACHE_HOME", root.filePath("cache"));
            configPath = root.filePath("config/ORVELIN/config.ini");
        } else {
            // Portable layout: config.ini sits in the same bin folder as the program.
            program = placeProgram(root.filePath("bin"));
            configPath = root.filePath("bin/config.ini");
        }
        QDir().mkpath(QFileInfo(configPath).path());
        QFile f(configPath);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(config);
        f.close();
        QString out;
        // The exit code and the printed line must agree: 0 comes with the opened-database line,
        // and 1 with the not-opened line.
        QCOMPARE(run(program, {"--exit-at-login"}, env, &out), exitCode);
        QVERIFY2(out.contains(exitCode == 0 ? "окно входа показано, база данных открыта"
                                            : "окно входа показано, база данных не открыта"),
                 qPrintable(out));
        // The check left nothing of the user's behind beside the program.
        QVERIFY(!QFileInfo::exists(QFileInfo(program).path() + "/settings.ini"));
    }
};

ORVELIN_TEST_MAIN(TstStartup)
#include "tst_startup.moc"
