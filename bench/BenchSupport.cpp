#include "BenchSupport.h"

#include "core/Db.h"
#include "core/Ini.h"
#include "core/TChildForm.h"
#include "core/TGenMDIForm.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

using namespace TestSupport;

namespace Bench {

QStringList arguments(int argc, char *argv[]) {
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    return args;
}

int portNumber(const QString &text) {
    bool ok = false;
    const int port = text.toInt(&ok);
    if (!ok || port <= 0 || port > 65535)
        qFatal("bad port number: %s", qPrintable(text));
    return port;
}

void closeAll(TGenMDIForm *w) {
    for (TChildForm *c : w->childWindows())
        c->closeWindow();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

Cost timed(const std::function<void()> &step) {
    QCoreApplication::processEvents();
    Db::resetStatementCount();
    QElapsedTimer timer;
    timer.start();
    step();
    Cost c;
    c.ms = timer.elapsed();
    c.statements = Db::statementCount();
    return c;
}

int runModes(QStringList args, bool patient, const std::function<bool(const QString &mode, Env &env)> &run) {
    const bool serverOnly = args.removeAll(QStringLiteral("--server-only")) > 0;
    auto open = [patient](Env &env, const QString &where) {
        if (patient)
            IniFile(QStringLiteral("config.ini"))
                .writeInt(QStringLiteral("Common"), QStringLiteral("CallTimeout"), 900);
        if (env.open())
            return true;
        std::fprintf(stderr, "cannot open %s\n", qPrintable(where));
        return false;
    };
    if (!serverOnly) {
        Env env(Env::Data::Demo, false);
        if (!open(env, env.dbPath()) || !run(QStringLiteral("embedded"), env))
            return 1;
    }
    if (args.size() >= 3) {
        Env env(Env::Data::Demo, false);
        env.writeConfig(args[0], args[2], portNumber(args[1]));
        const QString where = QStringLiteral("%1/%2:%3").arg(args[0], args[1], args[2]);
        if (!open(env, where) || !run(QStringLiteral("server ") + where, env))
            return 1;
    }
    return 0;
}

} // namespace Bench
