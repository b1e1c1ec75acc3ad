// The discussion log of a mission with 5,000 entries and 200 files: the
// statements, round trips over a slow link and milliseconds of a log page
// (the data alone and the page filled on screen), embedded and (when a server
// is given) on a server; and a file (200 MB, or ORVELIN_BENCH_FILE_MB) posted
// with a message and opened again, with the time, how far the peak memory
// grew and the longest pause of the event loop meanwhile. Prints figures;
// asserts nothing.
//   bench_missionlog                                                embedded only
//   bench_missionlog [--server-only] HOST PORT DATABASE [RTT_PORT]   also (or only) on a server
#include "BenchSupport.h"
#include "tests/support/PrivateServer.h"

#include "core/Attachments.h"
#include "core/Db.h"
#include "core/HtmlGrid.h"
#include "core/Session.h"
#include "missions/MissionLogPage.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <QTimer>

#include <cstdlib>
#include <functional>

using namespace TestSupport;

namespace {
QTextStream out(stdout);
constexpr int kEntries = 5000;
constexpr int kFiles = 200;

// A mission of its own (names unique per run: the server database is reused).
int seed() {
    const QString run = QString::number(QDateTime::currentMSecsSinceEpoch());
    const int dep = addDepartment(QStringLiteral("Лог ") + run, rootDepartment(), 1);
    const int status = addStatus(QStringLiteral("Лог ") + run);
    QList<int> users;
    for (int i = 0; i < 5; ++i)
        users << addUser(QStringLiteral("Автор%1 Лог%2 Тест").arg(i).arg(run),
                         QStringLiteral("log%1_%2").arg(i).arg(run), QStringLiteral("x"), dep, status);
    loginAs(users[0]);
    const int mission = Db::insertReturningId(
        QStringLiteral("insert into MISSION (TITLE, WORKER_ID, CREATOR_ID) values (?, ?, ?) returning ID"),
        {QStringLiteral("Поручение с длинным журналом"), users[1], users[0]});
    QElapsedTimer t;
    t.start();
    // One statement seeds the log: entries a minute apart, every 25th with a file.
    Db::exec(
        QStringLiteral(
            "execute block (M integer = ?, U0 integer = ?, U1 integer = ?, N integer = ?, EVERY integer = ?) "
            "as "
            "declare i integer = 0; declare a integer; begin "
            "while (i < N) do begin "
            "insert into MISSION_ACTIONS (MISSION_ID, USER_ID, MESSAGE_TEXT, ATTACH_FLAG) values (:M, "
            "iif(mod(:i, 2) = 0, :U0, :U1), '<p>Сообщение номер ' || :i || ' по поручению, <b>с "
            "выделением</b> и <font color=\"#808080\">серым</font> текстом.</p>', iif(mod(:i, :EVERY) = 0, "
            "1, "
            "0)) returning ID into :a; "
            "update MISSION_ACTIONS set MESSAGE_DATETIME = dateadd(:i minute to timestamp '2026-01-01 "
            "00:00') where ID = :a; "
            "if (mod(:i, :EVERY) = 0) then insert into MISSION_ACTION_ATTACHMENT (ACTION_ID, ATTACHMENT, "
            "FILENAME) values (:a, 'содержимое файла', 'файл' || :i || '.docx'); "
            "i = i + 1; end end"),
        {mission, users[0], users[1], kEntries, kEntries / kFiles});
    out << QStringLiteral("  seeded %1 entries and %2 files in %3 ms\n")
               .arg(kEntries)
               .arg(kFiles)
               .arg(t.elapsed());
    return mission;
}

void timePages(int mission) {
    MissionLogPage page;
    page.resize(1000, 700);
    page.show();
    page.setMission(mission);
    struct Step {
        QString name;
        int size;
        int page;
    };
    const int last10 = (kEntries + 9) / 10;
    const QList<Step> steps = {{QStringLiteral("page 1 of 10"), 10, 1},
                               {QStringLiteral("page 250 of 10"), 10, last10 / 2},
                               {QStringLiteral("last page of 10"), 10, last10},
                               {QStringLiteral("page 1 of 100"), 100, 1},
                               {QStringLiteral("last page of 100"), 100, (kEntries + 99) / 100}};
    for (const Step &s : steps) {
        // Once to prepare the statements, then the figures of a repeated load.
        MissionLog::loadPage(mission, s.page, s.size);
        MissionLog::Page p;
        const Bench::Cost data = Bench::timed([&] { p = MissionLog::loadPage(mission, s.page, s.size); });
        int files = 0;
        for (const auto &e : p.entries)
            files += int(e.files.size());
        page.setPageSize(s.size);
        qint64 filledMs = 0;
        const Bench::Cost shown = Bench::timed([&] {
            QElapsedTimer t;
            t.start();
            page.goToPage(s.page);
            filledMs = t.elapsed();
            QCoreApplication::processEvents();
        });
        out << QStringLiteral("    %1: %2 rows, %3 files; data %4 statements %5 trips %6 ms; on screen %7 "
                              "statements %8 trips, filled in %9 ms, painted by %10 ms\n")
                   .arg(s.name, -17)
                   .arg(p.entries.size())
                   .arg(files)
                   .arg(data.statements)
                   .arg(Bench::trips(data))
                   .arg(data.ms)
                   .arg(shown.statements)
                   .arg(Bench::trips(shown))
                   .arg(filledMs)
                   .arg(shown.ms);
        out.flush();
    }
}

// Largest gap between ticks of a 10 ms timer while f runs: how long the
// screen could not be repainted.
qint64 longestPause(const std::function<void()> &f) {
    QElapsedTimer since;
    qint64 worst = 0;
    QTimer tick;
    tick.setInterval(10);
    QObject::connect(&tick, &QTimer::timeout, [&] { worst = qMax(worst, since.restart()); });
    since.start();
    tick.start();
    f();
    worst = qMax(worst, since.elapsed());
    return worst;
}

void bigFile(int mission, const QString &file, qint64 bytes) {
    resetPeakMemory();
    const qint64 base = peakMemoryKb();
    QElapsedTimer t;
    int entry = 0;
    const qint64 tripsBefore = Bench::roundTrips();
    t.start();
    const qint64 pauseIn = longestPause([&] {
        entry = MissionLog::post(mission, session().UserId, QStringLiteral("<p>большой файл</p>"), {file});
    });
    const qint64 inMs = t.elapsed();
    const qint64 tripsIn = tripsBefore >= 0 ? Bench::roundTrips() - tripsBefore : -1;
    const int fileId =
        Db::scalar(QStringLiteral("select ID from MISSION_ACTION_ATTACHMENT where ACTION_ID=?"), {entry})
            .toInt();
    Msg::Recorder quiet; // the desktop is not asked to open it
    const qint64 tripsMiddle = Bench::roundTrips();
    t.restart();
    const qint64 pauseOut = longestPause([&] { MissionLog::openFile(fileId); });
    const qint64 outMs = t.elapsed();
    const qint64 tripsOut = tripsMiddle >= 0 ? Bench::roundTrips() - tripsMiddle : -1;
    const qint64 grown = peakMemoryKb() - base;
    const QString copy = QDir(Attachments::folder()).filePath(QFileInfo(file).fileName());
    out << QStringLiteral(
               "    %1 MB file: posted in %2 ms, %3 trips (longest pause %4 ms), opened in %5 ms, %6 trips "
               "(longest pause %7 ms); peak memory grew by %8 MB; copy %9\n")
               .arg(bytes >> 20)
               .arg(inMs)
               .arg(Bench::trips(tripsIn))
               .arg(pauseIn)
               .arg(outMs)
               .arg(Bench::trips(tripsOut))
               .arg(pauseOut)
               .arg(double(grown) / 1024, 0, 'f', 1)
               .arg(QFileInfo(copy).size() == bytes ? QStringLiteral("intact") : QStringLiteral("DIFFERS"));
    QFile::remove(copy);
}

void run(const QString &mode, const QString &file, qint64 bytes) {
    out << mode << "\n";
    out.flush();
    int mission = 0;
    {
        Bench::Direct direct;
        mission = seed();
    }
    timePages(mission);
    bigFile(mission, file, bytes);
    out.flush();
}
} // namespace

int main(int argc, char *argv[]) {
    OrvelinApplication app(argc, argv);
    TDM dm;
    const int mb = qEnvironmentVariableIntValue("ORVELIN_BENCH_FILE_MB") ?: 200;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("большой.bin"));
    {
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        QByteArray block(1 << 20, 'x');
        for (int i = 0; i < mb; ++i) {
            block[i % block.size()] = char(i);
            f.write(block);
        }
    }
    const qint64 bytes = QFileInfo(file).size();
    out << "Mission log: " << kEntries << " entries, " << kFiles << " files\n";
    out.flush();
    return Bench::runModes(Bench::arguments(argc, argv), false, [&](const QString &mode, Env &) {
        run(QStringLiteral("  ") + mode, file, bytes);
        return true;
    });
}
