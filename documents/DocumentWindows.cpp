#include "DocumentWindows.h"

namespace DocumentWindows {
// Filled in by the windows as they are built.
void chooseCardForNewDocument(TGenMDIForm *, bool) {}
void showProperties(TGenMDIForm *, int) {}
} // namespace DocumentWindows
