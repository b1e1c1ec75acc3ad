#include "core/Application.h"
#include "core/Session.h"
#include "core/TDM.h"
#include "core/TGenMDIForm.h"
#include "core/TLoginForm.h"
#include "cards/CardsModule.h"
#include "documents/DocumentsModule.h"
#include "missions/MissionsModule.h"
#include "org/OrgModule.h"
#include "processes/ProcessesModule.h"
#include "reports/ReportsModule.h"

int main(int argc, char *argv[]) {
    OrvelinApplication app(argc, argv);
    holdTerminationSignals(); // until the event loop runs
    TDM dm;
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
    login->ShowLogin();
    if (!session().LoggedIn) {
        dm.close();
        return 0; // cancelled, no database, or the session ended meanwhile
    }
    main.afterLogin();
    return runEventLoop(app);
}
