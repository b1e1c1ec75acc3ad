#include "cards/CardsModule.h"
#include "core/Application.h"
#include "core/CommandLine.h"
#include "core/FirstStart.h"
#include "core/Msg.h"
#include "core/Session.h"
#include "core/TDM.h"
#include "core/TGenMDIForm.h"
#include "core/TLoginForm.h"
#include "documents/DocumentsModule.h"
#include "missions/MissionsModule.h"
#include "org/OrgModule.h"
#include "processes/ProcessesModule.h"
#include "reports/ReportsModule.h"

#include <QTimer>

#include <cstdio>

namespace {
// The installation check: the login window is up; the database the
// configuration names is opened (boxes recorded, not shown), the outcome
// printed, and the program ends without anyone logging in.
int checkAtLogin(TLoginForm *login) {
    Msg::Recorder quiet;
    TDM *dm = TDM::instance();
    const bool shown = login->isVisible();
    bool open = shown && dm->OpenDatabase();
    // With personal accounts nobody has logged in yet: a server that
    // answered over an encrypted connection and asked for the login is all
    // there is to check.
    const bool answered = shown && !open && dm->lastOpenLoginRefused();
    if (answered) {
        open = true;
        std::printf("ORVELIN: окно входа показано, сервер базы данных отвечает (личные учётные записи)\n");
    } else if (open)
        std::printf("ORVELIN: окно входа показано, база данных открыта\n");
    else if (!shown)
        std::printf("ORVELIN: окно входа не показано\n");
    else
        std::printf("ORVELIN: окно входа показано, база данных не открыта: %s\n",
                    qPrintable(dm->lastError()));
    std::fflush(stdout);
    dm->close();
    login->reject();
    return open ? 0 : 1;
}
} // namespace

int main(int argc, char *argv[]) {
    const CommandLine::Options options = CommandLine::parse(argc, argv);
    if (options.exitNow)
        return options.exitCode;
    OrvelinApplication app(argc, argv);
    holdTerminationSignals(); // until the event loop runs
    TDM dm;
    if (options.exitAtLogin) {
        // Nobody is there to answer: what would be shown is printed.
        Msg::Recorder quiet;
        FirstStart::reportConfigProblems();
        for (const Msg::Shown &s : quiet.shown)
            std::fprintf(stderr, "ORVELIN: %s\n", qPrintable(s.text));
    } else {
        FirstStart::reportConfigProblems();
        if (FirstStart::needed() && !FirstStart::offer())
            return 0;
    }
    TGenMDIForm main;
    Org::install(&main);
    Missions::install(&main);
    Cards::install(&main);
    Documents::install(&main);
    Processes::install(&main);
    Reports::install(&main);
    main.show();
    // The login window owns the session and stays alive, hidden, afterwards.
    auto *login = new TLoginForm(&main);
    int checkResult = 1;
    if (options.exitAtLogin)
        QTimer::singleShot(0, login, [login, &checkResult] { checkResult = checkAtLogin(login); });
    login->ShowLogin();
    if (options.exitAtLogin) {
        dm.close();
        return checkResult;
    }
    if (!session().LoggedIn) {
        dm.close();
        return 0; // cancelled, no database, or the session ended meanwhile
    }
    main.afterLogin();
    main.startLiveUpdates();
    FirstStart::offerFirstSteps();
    return runEventLoop(app);
}
