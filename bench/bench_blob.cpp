// A large file into a blob column and back, embedded and (when a server is
// given) on a server: milliseconds and how far the process's peak memory
// grew. Prints figures; asserts nothing.
//   bench_blob [SIZE_MB=200] [HOST PORT DATABASE]
#include "tests/support/PrivateServer.h"
#include "tests/support/TestSupport.h"

#include "core/Db.h"
#include "core/Settings.h"

#include <QElapsedTimer>
#include <QTextStream>

using namespace TestSupport;

namespace {
QTextStream out(stdout);

void roundTrip(const QString &label, const QString &file, qint64 bytes) {
    const QString back = file + QStringLiteral(".back");
    resetPeakMemory();
    const qint64 base = peakMemoryKb();
    QElapsedTimer t;
    t.start();
    const int id = Db::insertReturningId(
        QStringLiteral("insert into DOCUMENT_ATTACHMENT (ATTACHMENT, FILENAME) values (?, ?) returning ID"),
        {Db::fileParam(file), QStringLiteral("bench.bin")});
    const qint64 in = t.restart();
    Db::blobToFile(QStringLiteral("select ATTACHMENT from DOCUMENT_ATTACHMENT where ID=?"), {id}, back);
    const qint64 outMs = t.elapsed();
    const qint64 grown = peakMemoryKb() - base;
    out << QStringLiteral("  %1  %2 MB: in %3 ms, out %4 ms, peak memory grew by %5 MB, file %6\n")
               .arg(label, -10)
               .arg(bytes >> 20)
               .arg(in)
               .arg(outMs)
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
    const QStringList args = app.arguments();
    const int mb = args.size() > 1 ? args[1].toInt() : 200;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bench.bin"));
    {
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        QByteArray block(1 << 20, 'x');
        for (int i = 0; i < mb; ++i) {
            block[i % block.size()] = char(i);
            f.write(block);
        }
    }
    const qint64 bytes = QFileInfo(file).size();
    out << "Blob round trip (peak resident memory of this process, before and after)\n";
    {
        Env env;
        roundTrip(QStringLiteral("embedded"), file, bytes);
    }
    if (args.size() > 4) {
        Env env(Env::Data::Empty, false);
        env.writeConfig(args[2], args[4], args[3].toInt());
        if (!env.open()) {
            out << "  server: cannot open " << args[4] << "\n";
            return 1;
        }
        roundTrip(QStringLiteral("server"), file, bytes);
    }
    return 0;
}
