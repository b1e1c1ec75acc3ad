// What the data layer promises the windows: isolation between clients, one
// round trip for a kept statement, files streamed, a connection that
// survives the server going away or hanging, and one embedded file shared
// by two copies of the program.
#include "tests/support/PrivateServer.h"
#include "tests/support/ProxiedClient.h"
#include "tests/support/TestSupport.h"

#include "core/Db.h"
#include "core/Ini.h"
#include "core/Settings.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QProcess>
#include <QPushButton>
#include <QTcpSocket>

#include <sys/stat.h>
#include <thread>

using namespace TestSupport;

namespace {

DbConfig embeddedConfig(const QString &path) {
    DbConfig c;
    c.database = path;
    c.user = QStringLiteral("SYSDBA");
    return c;
}

QByteArray fileHash(const QString &path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(&f);
    return h.result();
}

} // namespace

class TstDbLayer : public QObject {
    Q_OBJECT
private slots:
    // Inside a guard, a read sees what another client committed after the guard began.
    void guardReadsCommittedRows() {
        Env env;
        DbConnection other;
        other.open(embeddedConfig(env.dbPath()));
        Transaction t;
        const int before = Db::scalar(QStringLiteral("select count(*) from STATUS")).toInt();
        {
            Db::Use u(other);
            addStatus(QStringLiteral("Со второго клиента"));
        }
        QCOMPARE(Db::scalar(QStringLiteral("select count(*) from STATUS")).toInt(), before + 1);
        t.commit();
    }

    // Two clients change one row at once: the first to commit wins, the
    // other gets a clear error, never a silent overwrite.
    void concurrentUpdateHasOneWinner() {
        Env env;
        IniFile(QStringLiteral("config.ini"))
            .writeInt(QStringLiteral("Common"), QStringLiteral("LockTimeout"), 20);
        QVERIFY(env.open());
        const int id = addStatus(QStringLiteral("Исходное"));
        DbConnection other;
        other.open(embeddedConfig(env.dbPath()));

        Transaction first;
        Db::exec(QStringLiteral("update STATUS set TITLE=? where ID=?"), {QStringLiteral("Первый"), id});
        QString otherError;
        bool otherConflict = false;
        std::thread second([&] {
            Db::Use u(other);
            try {
                Transaction t;
                Db::exec(QStringLiteral("update STATUS set TITLE=? where ID=?"),
                         {QStringLiteral("Второй"), id});
                t.commit();
            } catch (const DbError &e) {
                otherError = e.text();
                otherConflict = e.isUpdateConflict();
            }
        });
        QTest::qWait(300); // the second client now waits for the row
        first.commit();
        second.join();
        QVERIFY2(otherConflict, qPrintable(otherError));
        QVERIFY(otherError.contains(QStringLiteral("другой пользователь")));
        QCOMPARE(Db::scalar(QStringLiteral("select TITLE from STATUS where ID=?"), {id}).toString(),
                 QStringLiteral("Первый"));
    }

    // A text parameter longer than its length field can carry is refused,
    // never cut short; the same text for a blob column is stored whole.
    void overlongTextParameter_data() {
        QTest::addColumn<QVariant>("value");
        QTest::newRow("text") << QVariant(QString(65546, QLatin1Char('a')));
        QTest::newRow("two-byte letters") << QVariant(QString(32773, QChar(0x416)));
        QTest::newRow("bytes") << QVariant(QByteArray(65546, 'a'));
    }
    void overlongTextParameter() {
        QFETCH(QVariant, value);
        Env env;
        QString error;
        try {
            Db::scalar(QStringLiteral("select octet_length(cast(? as varchar(32765) character set octets)) "
                                      "from rdb$database"),
                       {value});
        } catch (const DbError &e) {
            error = e.text();
        }
        QVERIFY2(error.startsWith(QStringLiteral("Значение слишком длинное")), qPrintable(error));
        const int id = Db::insertReturningId(
            QStringLiteral(
                "insert into DOCUMENT_ACTIONS (DOCUMENT_ID, MESSAGE_TEXT) values (0, ?) returning ID"),
            {value});
        QCOMPARE(
            Db::scalar(QStringLiteral("select octet_length(MESSAGE_TEXT) from DOCUMENT_ACTIONS where ID=?"),
                       {id})
                .toInt(),
            value.typeId() == QMetaType::QString ? int(value.toString().toUtf8().size())
                                                 : int(value.toByteArray().size()));
    }

    // Single writes racing another client on the private server. One that
    // loses to the other's commit is run again and goes through; one whose
    // wait for the lock runs out says so in Russian only; and a wait for a
    // lock is never taken for a dead server, even with CallTimeout below
    // LockTimeout.
    void singleWriteAgainstAnotherClient() {
        Env env(Env::Data::Empty, false);
        if (!useServer(env))
            QSKIP("no private server");
        const QString update = QStringLiteral("update STATUS set TITLE=? where ID=?");
        auto title = [](int id) {
            return Db::scalar(QStringLiteral("select TITLE from STATUS where ID=?"), {id}).toString();
        };
        const auto tryWrite = [&](const QString &text, int id) -> QString {
            try {
                Db::exec(update, {text, id});
                return {};
            } catch (const DbError &e) {
                return e.text();
            }
        };

        // Lost the race: run again on the committed row.
        const int raced = addStatus(QStringLiteral("Гонка: исходное"));
        auto other = secondClient(10);
        auto first = std::make_unique<Transaction>();
        Db::exec(update, {QStringLiteral("Гонка: первый"), raced});
        const auto [waited, error] = whileHeld<QString>(
            *other, first, true, [&] { return tryWrite(QStringLiteral("Гонка: второй"), raced); });
        QVERIFY(waited);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(title(raced), QStringLiteral("Гонка: второй"));

        // This client holds the row in a guard while the other writes it; after
        // holdMs the guard commits, or with 0 rolls back once the other gave up.
        const auto heldWrite = [&](DbConnection &client, int id, const QString &theirs, int holdMs) {
            Transaction holder;
            Db::exec(update, {QStringLiteral("Первый клиент"), id});
            QString error;
            std::thread t([&] {
                Db::Use use(client);
                error = tryWrite(theirs, id);
            });
            if (holdMs > 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
                holder.commit();
            }
            t.join();
            return error;
        };

        // The lock is held past the wait: the conflict text alone.
        const int held = addStatus(QStringLiteral("Занято: исходное"));
        auto impatient = secondClient(1);
        QCOMPARE(heldWrite(*impatient, held, QStringLiteral("Занято: второй"), 0),
                 QStringLiteral("Эти данные одновременно с вами изменил другой пользователь.\n"
                                "Действие не выполнено, повторите его."));
        QCOMPARE(title(held), QStringLiteral("Занято: исходное"));

        // CallTimeout 1 s, LockTimeout 4 s, the row held 2.5 s: the write waits
        // and goes through on the same connection.
        const int slow = addStatus(QStringLiteral("Долго: исходное"));
        IniFile(QStringLiteral("config.ini"))
            .writeInt(QStringLiteral("Common"), QStringLiteral("CallTimeout"), 1);
        auto patient = secondClient(4);
        QString slowError = heldWrite(*patient, slow, QStringLiteral("Долго: второй"), 2500);
        QVERIFY2(slowError.isEmpty(), qPrintable(slowError));
        QCOMPARE(title(slow), QStringLiteral("Долго: второй"));
        std::thread([&] {
            Db::Use use(*patient);
            slowError = tryWrite(QStringLiteral("Долго: снова"), slow);
        }).join();
        QVERIFY2(slowError.isEmpty(), qPrintable(slowError));
        QCOMPARE(title(slow), QStringLiteral("Долго: снова"));
    }

    // A statement seen before costs one round trip; reads and single writes
    // start and commit no transaction of their own.
    void keptStatementCostsOneRoundTrip() {
        ProxiedClient client;
        if (!client.missing.isEmpty())
            QSKIP(qPrintable(client.missing));
        Proxy &proxy = *client.proxy;
        Db::Use u(client.connection);
        const QString select = QStringLiteral("select ID, TITLE from STATUS where ID>=?");
        const QString insert = QStringLiteral("insert into STATUS (TITLE) values (?)");
        Db::select(select, {0});
        Db::exec(insert, {QStringLiteral("Первая")});

        Db::resetStatementCount();
        qint64 rt = proxy.roundTrips();
        const Rows r = Db::select(select, {0});
        QVERIFY(r.size() >= 1);
        const qint64 selectTrips = proxy.roundTrips() - rt;
        rt = proxy.roundTrips();
        Db::exec(insert, {QStringLiteral("Вторая")});
        const qint64 writeTrips = proxy.roundTrips() - rt;
        QCOMPARE(Db::statementCount(), qint64(2));
        QCOMPARE(selectTrips, qint64(1));
        QCOMPARE(writeTrips, qint64(1));
        // The single write is committed: a fresh client sees it.
        DbConnection fresh;
        fresh.open(client.server.config());
        Db::Use u2(fresh);
        QCOMPARE(Db::scalar(QStringLiteral("select count(*) from STATUS where TITLE=?"),
                            {QStringLiteral("Вторая")})
                     .toInt(),
                 1);
        qInfo("round trips: select %lld, single write %lld", selectTrips, writeTrips);
    }

    // A file goes into a blob and back in segments: memory does not grow with its size.
    void blobStreamsWithBoundedMemory() {
        Env env;
        QTemporaryDir dir;
        const QString in = dir.filePath(QStringLiteral("большой файл.bin"));
        {
            QFile f(in);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QByteArray block(1 << 20, Qt::Uninitialized);
            for (int i = 0; i < 64; ++i) {
                for (int j = 0; j < block.size(); j += 4096)
                    block[j] = char(i * 7 + j);
                f.write(block);
            }
        }
        const QString out = dir.filePath(QStringLiteral("обратно.bin"));
        resetPeakMemory();
        const qint64 before = peakMemoryKb();
        const int id = Db::insertReturningId(
            QStringLiteral(
                "insert into DOCUMENT_ATTACHMENT (ATTACHMENT, FILENAME) values (?, ?) returning ID"),
            {Db::fileParam(in), QStringLiteral("большой файл.bin")});
        QVERIFY(Db::blobToFile(QStringLiteral("select ATTACHMENT from DOCUMENT_ATTACHMENT where ID=?"), {id},
                               out));
        const qint64 grown = peakMemoryKb() - before;
        QCOMPARE(QFileInfo(out).size(), qint64(64) << 20);
        QCOMPARE(fileHash(out), fileHash(in));
        QVERIFY2(grown < 24 * 1024, qPrintable(QStringLiteral("peak memory grew by %1 KB").arg(grown)));
        qInfo("64 MB file in and out: peak memory grew by %lld KB", grown);
        QVERIFY(!Db::blobToFile(QStringLiteral("select ATTACHMENT from DOCUMENT_ATTACHMENT where ID=?"), {-1},
                                out));
    }

    // A file of many segments goes to a server and back byte for byte, one
    // round trip for each segment of the largest size the engine allows.
    void blobTakesOneRoundTripPerLargestSegment() {
        ProxiedClient client;
        if (!client.missing.isEmpty())
            QSKIP(qPrintable(client.missing));
        Proxy &proxy = *client.proxy;
        Db::Use u(client.connection);
        QTemporaryDir dir;
        auto makeFile = [&](const QString &name, qint64 size) {
            const QString path = dir.filePath(name);
            QFile f(path);
            f.open(QIODevice::WriteOnly);
            QByteArray bytes(size, Qt::Uninitialized);
            for (qint64 i = 0; i < size; ++i)
                bytes[i] = char((i * 131) ^ (i >> 9));
            f.write(bytes);
            return path;
        };
        constexpr qint64 kLargest = 65535;
        const qint64 size = 48 * kLargest + 1000;
        const QString small = makeFile(QStringLiteral("малый.bin"), 10);
        const QString big = makeFile(QStringLiteral("большой.bin"), size);
        const QString back = dir.filePath(QStringLiteral("обратно.bin"));
        const QString select = QStringLiteral("select ATTACHMENT from DOCUMENT_ATTACHMENT where ID=?");
        // Trips to store and to open a file, the statements already prepared.
        auto trips = [&](const QString &path) {
            qint64 rt = proxy.roundTrips();
            const int id = Db::insertReturningId(
                QStringLiteral(
                    "insert into DOCUMENT_ATTACHMENT (ATTACHMENT, FILENAME) values (?, ?) returning ID"),
                {Db::fileParam(path), QFileInfo(path).fileName()});
            const qint64 in = proxy.roundTrips() - rt;
            rt = proxy.roundTrips();
            if (!Db::blobToFile(select, {id}, back))
                return std::pair<qint64, qint64>(-1, -1);
            return std::pair<qint64, qint64>(in, proxy.roundTrips() - rt);
        };
        trips(small);
        const auto one = trips(small);
        const auto many = trips(big);
        QCOMPARE(fileHash(back), fileHash(big));
        qInfo("round trips, %lld bytes: in %lld, out %lld (10 bytes: in %lld, out %lld)", size, many.first,
              many.second, one.first, one.second);
        // 49 segments where the 10-byte file has one.
        QCOMPARE(many.first - one.first, qint64(48));
        QCOMPARE(many.second - one.second, qint64(48));
    }

    // Bad values and files: a clear error and nothing written.
    void blobErrorsWriteNothing() {
        Env env;
        try {
            Db::exec(QStringLiteral("insert into DOCUMENT_ATTACHMENT (ATTACHMENT, FILENAME) values (?, ?)"),
                     {Db::fileParam(QStringLiteral("/nonexistent/файл.pdf")), QStringLiteral("файл.pdf")});
            QFAIL("a missing file must throw");
        } catch (const DbError &e) {
            QVERIFY(e.text().contains(QStringLiteral("файл.pdf")));
        }
        QCOMPARE(Db::scalar(QStringLiteral("select count(*) from DOCUMENT_ATTACHMENT")).toInt(), 0);
        // A long text goes to its blob column whole.
        const QString text = QString(50000, QChar(0x0416));
        const int id = Db::insertReturningId(
            QStringLiteral("insert into DOCUMENT_ACTIONS (MESSAGE_TEXT) values (?) returning ID"), {text});
        QCOMPARE(Db::scalar(QStringLiteral("select MESSAGE_TEXT from DOCUMENT_ACTIONS where ID=?"), {id})
                     .toString(),
                 text);
    }

    // The server goes away and comes back: the failed action is reported,
    // nothing of a guard is half-written, and the next action works.
    void lostConnectionRecovers() {
        PrivateServer server;
        if (!server.isRunning())
            QSKIP(qPrintable(QStringLiteral("no private server: ") + server.error()));
        Env env(Env::Data::Empty, false);
        server.writeConfig();
        QVERIFY2(env.open(), qPrintable(TDM::instance()->lastError()));
        addStatus(QStringLiteral("До перезапуска"));

        server.stop();
        QVERIFY(server.start());
        try {
            Transaction t;
            addStatus(QStringLiteral("Не будет записана"));
            addStatus(QStringLiteral("И эта"));
            t.commit();
            QFAIL("the first statement after a restart must report the lost connection");
        } catch (const DbError &e) {
            QVERIFY(e.isConnectionLost());
            QVERIFY2(e.text().contains(QStringLiteral("восстановлена")), qPrintable(e.text()));
        }
        QVERIFY(TDM::instance()->isOpen());
        QCOMPARE(Db::scalar(QStringLiteral("select count(*) from STATUS where TITLE=?"),
                            {QStringLiteral("До перезапуска")})
                     .toInt(),
                 1);
        QCOMPARE(Db::scalar(QStringLiteral("select count(*) from STATUS where TITLE in (?, ?)"),
                            {QStringLiteral("Не будет записана"), QStringLiteral("И эта")})
                     .toInt(),
                 0);

        // Through a window: the message box, then the program goes on.
        server.stop();
        Msg::Recorder rec;
        QPushButton button;
        connect(&button, &QPushButton::clicked, [] { addStatus(QStringLiteral("Сервер остановлен")); });
        button.show();
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(rec.shown.size(), 1);
        QVERIFY(rec.shown.first().text.contains(QStringLiteral("Действие не выполнено")));
        QVERIFY(server.start());
        addStatus(QStringLiteral("После перезапуска"));
        QCOMPARE(Db::scalar(QStringLiteral("select count(*) from STATUS where TITLE=?"),
                            {QStringLiteral("После перезапуска")})
                     .toInt(),
                 1);
    }

    // A server that stops answering is given up after the configured time.
    void pausedServerGivenUp() {
        PrivateServer server;
        if (!server.isRunning())
            QSKIP(qPrintable(QStringLiteral("no private server: ") + server.error()));
        Env env(Env::Data::Empty, false);
        server.writeConfig();
        IniFile(QStringLiteral("config.ini"))
            .writeInt(QStringLiteral("Common"), QStringLiteral("CallTimeout"), 2);
        QVERIFY2(env.open(), qPrintable(TDM::instance()->lastError()));
        server.pause();
        QElapsedTimer timer;
        timer.start();
        try {
            Db::scalar(QStringLiteral("select count(*) from STATUS"));
            QFAIL("a paused server must not answer");
        } catch (const DbError &e) {
            QVERIFY(e.isConnectionLost());
            QVERIFY2(e.text().contains(QStringLiteral("не ответил за 2 с")), qPrintable(e.text()));
        }
        QVERIFY2(timer.elapsed() < 15000, qPrintable(QString::number(timer.elapsed())));
        // Still paused: the re-attach is given up as well, quickly.
        timer.restart();
        QVERIFY_THROWS_EXCEPTION(DbError, Db::scalar(QStringLiteral("select count(*) from STATUS")));
        QVERIFY2(timer.elapsed() < 15000, qPrintable(QString::number(timer.elapsed())));
        server.resume();
        QCOMPARE(Db::scalar(QStringLiteral("select count(*) from DEPARTMENT")).toInt(), 1);
    }

    void wrongServerPasswordIsReported() {
        PrivateServer server;
        if (!server.isRunning())
            QSKIP(qPrintable(QStringLiteral("no private server: ") + server.error()));
        Env env(Env::Data::Empty, false);
        server.writeConfig();
        IniFile(QStringLiteral("config.ini"))
            .writeString(QStringLiteral("Common"), QStringLiteral("ServerPassword"),
                         QStringLiteral("неверный"));
        Msg::Recorder rec;
        QVERIFY(!TDM::instance()->OpenDatabase());
        QCOMPARE(rec.shown.size(), 1);
        QVERIFY2(rec.shown.first().text.contains(QLatin1String("password"), Qt::CaseInsensitive),
                 qPrintable(rec.shown.first().text));
        QVERIFY(!TDM::instance()->isOpen());
    }

    // Not a database, or a file other users may write: refused with the reason.
    void badEmbeddedFilesAreRefused_data() {
        QTest::addColumn<bool>("garbage");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("expected");
        QTest::newRow("not a database") << true << 0600 << QString();
        QTest::newRow("writable by others") << false << 0666 << QStringLiteral("сервере Firebird");
        QTest::newRow("writable by the group") << false << 0660 << QStringLiteral("сервере Firebird");
    }
    void badEmbeddedFilesAreRefused() {
        QFETCH(bool, garbage);
        QFETCH(int, mode);
        QFETCH(QString, expected);
        Env env(Env::Data::Empty, false);
        if (garbage) {
            QFile f(env.dbPath());
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(QByteArray(100000, 'x'));
        }
        QVERIFY(::chmod(QFile::encodeName(env.dbPath()).constData(), mode_t(mode)) == 0);
        Msg::Recorder rec;
        QVERIFY(!TDM::instance()->OpenDatabase());
        QCOMPARE(rec.shown.size(), 1);
        QVERIFY(!rec.shown.first().text.isEmpty());
        QVERIFY2(rec.shown.first().text.contains(expected), qPrintable(rec.shown.first().text));
    }

    // A second copy of the program opens the same embedded file while the
    // first holds it, and each sees the other's rows.
    void twoEmbeddedCopiesShareTheFile() {
        Env env;
        addStatus(QStringLiteral("Из первой копии"));
        QProcess peer;
        QProcessEnvironment pe = QProcessEnvironment::systemEnvironment();
        pe.insert(QStringLiteral("ORVELIN_DB_PEER"), env.dbPath());
        peer.setProcessEnvironment(pe);
        peer.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(peer.waitForFinished(60000));
        QVERIFY2(peer.exitCode() == 0, peer.readAllStandardError().constData());
        QCOMPARE(peer.readAllStandardOutput().trimmed(), QByteArray("1"));
        QCOMPARE(Db::scalar(QStringLiteral("select count(*) from STATUS where TITLE=?"),
                            {QStringLiteral("Из второй копии")})
                     .toInt(),
                 1);
    }
};

// The second copy: opens the file named by the environment, reads the first
// copy's row, adds its own.
static int runPeer(const QString &path) {
    TDM::prepareEmbeddedEngine();
    try {
        DbConnection c;
        c.open(embeddedConfig(path));
        Db::Use u(c);
        const int seen = Db::scalar(QStringLiteral("select count(*) from STATUS where TITLE=?"),
                                    {QStringLiteral("Из первой копии")})
                             .toInt();
        Db::exec(QStringLiteral("insert into STATUS (TITLE) values (?)"),
                 {QStringLiteral("Из второй копии")});
        printf("%d\n", seen);
        return 0;
    } catch (const DbError &e) {
        fprintf(stderr, "%s\n", e.text().toUtf8().constData());
        return 1;
    }
}

int main(int argc, char *argv[]) {
    if (qEnvironmentVariableIsSet("ORVELIN_DB_PEER")) {
        QCoreApplication app(argc, argv);
        return runPeer(qEnvironmentVariable("ORVELIN_DB_PEER"));
    }
    OrvelinApplication app(argc, argv);
    TDM dm;
    TstDbLayer tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_dblayer.moc"
