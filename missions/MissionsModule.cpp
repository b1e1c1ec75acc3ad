/*
 * Connects the missions subsystem to the main window: the new-mission and open-mission callbacks
 * open the editor, and two named toolbar buttons start a new mission or open the mission list.
 */
#include "MissionsModule.h"

#include "TMissionEditForm.h"
#include "TMissionForm.h"
#include "core/TGenMDIForm.h"

namespace Missions {
void install(TGenMDIForm *main) {
    main->onNewMission = [main] { TMissionEditForm::openNew(main); };
    main->onOpenMission = [main](int missionId, int documentId) {
        TMissionEditForm::openExisting(main, missionId, documentId);
    };
    main->setButtonAction(QStringLiteral("NewMissionBtn"), [main] { main->NewMission(); });
    main->setButtonAction(QStringLiteral("MissionBtn"), [main] { TMissionForm::OpenMissionList(main); });
}
} // namespace Missions
