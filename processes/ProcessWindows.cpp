#include "ProcessWindows.h"

#include "TProcessForm.h"

namespace ProcessWindows {
void showProcess(TGenMDIForm *main, int processId) {
    if (main && processId > 0)
        TProcessForm::open(main, processId, QStringLiteral("DocProcessViewForm"));
}
} // namespace ProcessWindows
