#include "ProcessesModule.h"

#include "TPlanManager.h"
#include "Advance.h"
#include "TProcessMaster.h"
#include "core/TGenMDIForm.h"

namespace Processes {
void install(TGenMDIForm *main) {
    main->setButtonAction(QStringLiteral("PlanManagerBtn"), [main] { TPlanManager::open(main); });
    main->setButtonAction(QStringLiteral("ProcessMasterBtn"), [main] { TProcessMaster::open(main); });
    main->onAdvanceProcess = [](int processId, int finishedElementId, int documentId) {
        advanceProcess(processId, finishedElementId, documentId);
    };
}
} // namespace Processes
