#include "ProcessesModule.h"

#include "core/TGenMDIForm.h"

namespace Processes {
void install(TGenMDIForm *main) { (void)main; }
} // namespace Processes
