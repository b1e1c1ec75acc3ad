#include "MissionsModule.h"

#include "core/TGenMDIForm.h"

namespace Missions {
void install(TGenMDIForm *main) { (void)main; }
} // namespace Missions
