// Stands in for the program in the termination test: the same application
// set-up and end of the event loop, with the database opened from the folder
// given as the first argument (the program's own folder holds no test data).
#include "core/Application.h"
#include "core/Ini.h"
#include "core/Msg.h"
#include "core/TDM.h"

#include <QMessageBox>
#include <QTimer>
#include <cstdio>

int main(int argc, char *argv[]) {
    OrvelinApplication app(argc, argv);
    if (argc < 2)
        return 2;
    AppFiles::setAppDir(QString::fromLocal8Bit(argv[1]));
    holdTerminationSignals(); // as the program does
    TDM dm;
    {
        Msg::Recorder quiet; // a failed open must not wait for a click
        if (!dm.OpenDatabase())
            return 3;
    }
    if (argc > 2 && qstrcmp(argv[2], "modal") == 0) {
        // A question on screen when the session ends.
        QTimer::singleShot(0, [] {
            QMessageBox box(QMessageBox::Question, QStringLiteral("Выход из системы"),
                            QStringLiteral("Вы действительно хотите завершить работу с системой?"),
                            QMessageBox::Yes | QMessageBox::No);
            QTimer::singleShot(0, [] { std::puts("ready"), std::fflush(stdout); });
            box.exec();
        });
    } else {
        QTimer::singleShot(0, [] { std::puts("ready"), std::fflush(stdout); });
    }
    const int code = runEventLoop(app);
    std::puts(dm.isOpen() ? "open" : "closed");
    std::fflush(stdout);
    return code;
}
