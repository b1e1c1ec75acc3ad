#include "MissionsModule.h"

#include "TMissionForm.h"
#include "core/TGenMDIForm.h"

namespace Missions {
void install(TGenMDIForm *main) {
    main->setButtonAction(QStringLiteral("MissionBtn"), [main] { TMissionForm::OpenMissionList(main); });
}
} // namespace Missions
