#include "ProcessWindows.h"

namespace ProcessWindows {
// Filled in by the windows as they are built.
void showProcess(TGenMDIForm *, int) {}
} // namespace ProcessWindows
