// A large file into a blob column and back, embedded and (when a server is
// given) on a server: milliseconds, round trips over a slow link and how far
// the process's peak memory grew. Prints figures; asserts nothing.
//   bench_blob [SIZE_MB=200] [--server-only] [HOST PORT DATABASE [RTT_PORT]]
#include "BenchSupport.h"
#include "tests/support/PrivateServer.h"

#include "core/Db.h"
#include "core/Settings.h"

#include <QElapsedTimer>
#include <QTextStream>

using namespace TestSupport;

namespace {
QTextStream out(stdout);

// Writes the file into a new attachment row and reads it back into a ".back" file, each direction
// timed on its own. Peak memory is reset once before both, so the growth figure covers insert and
// read together. "intact" only means the sizes match, not the bytes. The copy and the row are
// removed afterwards, so a second mode starts from the same state.
void roundTrip(const QString &label, const QString &file, qint64 bytes) {
    const QString back = file + QStringLiteral(".back");
    resetPeakMemory();
    const qint64 base = peakMemoryKb();
    int id = 0;
    const Bench::Cost in = Bench::timed([&] {
        id = Db::insertReturningId(
            QStringLiteral(
                "insert into DOCUMENT_ATTACHMENT (ATTACHMENT, FILENAME) values (?, ?) returning ID"),
            {Db::fileParam(file), QStringLiteral("bench.bin")});
    });
    const Bench::Cost outCost = Bench::timed([&] {
        Db::blobToFile(QStringLiteral("select ATTACHMENT from DOCUMENT_ATTACHMENT where ID=?"), {id}, back);
    });
    const qint64 grown = peakMemoryKb() - base;
    // Shifting by 20 gives whole mebibytes: 209715200 bytes prints as 200.
    out << QStringLiteral("  %1  %2 MB: in %3 ms, %4 trips; out %5 ms, %6 trips; peak memory grew by %7 MB, "
                          "file %8\n")
               .arg(label)
               .arg(bytes >> 20)
               .arg(in.ms)
               .arg(Bench::trips(in))
               .arg(outCost.ms)
               .arg(Bench::trips(outCost))
               .arg(double(grown) / 1024, 0, 'f', 1)
               .arg(QFileInfo(back).size() == bytes ? QStringLiteral("intact") : QStringLiteral("DIFFERS"));
    out.flush();
    QFile::remove(back);
    Db::exec(QStringLiteral("delete from DOCUMENT_ATTACHMENT where ID=?"), {id});
}
} // namespace

int main(int argc, char *argv[]) {
    OrvelinApplication app(argc, argv);
    TDM dm;
    QStringList args = Bench::arguments(argc, argv);
    bool sized = false;
    // A leading numeric argument is the size in MB: "bench_blob 50 HOST PORT DB" writes 50 MB, and
    // anything else leaves 200 and the argument in place.
    const int given = args.isEmpty() ? 0 : args.first().toInt(&sized);
    if (sized)
        args.removeFirst();
    const int mb = sized ? given : 200;
    // The temporary directory and the test file are removed when main returns.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bench.bin"));
    {
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        // Each 1 MiB block has byte i % size set to i, so consecutive blocks differ; the file is
        // mb MiB in all.
        QByteArray block(1 << 20, 'x');
        for (int i = 0; i < mb; ++i) {
            block[i % block.size()] = char(i);
            f.write(block);
        }
    }
    const qint64 bytes = QFileInfo(file).size();
    out << "Blob round trip (peak resident memory of this process, before and after)\n";
    out.flush();
    return Bench::runModes(args, false, [&](const QString &mode, Env &) {
        roundTrip(mode, file, bytes);
        return true;
    });
}
