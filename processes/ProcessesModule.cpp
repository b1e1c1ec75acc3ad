#include "ProcessesModule.h"

#include "TPlanManager.h"
#include "core/TGenMDIForm.h"

namespace Processes {
void install(TGenMDIForm *main) {
    main->setButtonAction(QStringLiteral("PlanManagerBtn"), [main] { TPlanManager::open(main); });
}
} // namespace Processes
