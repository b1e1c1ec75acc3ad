/*
 * Opens the process windows from a main window: a process card for a given ID, or the live editor
 * that matches an element's type. openLiveEditor takes the caller's EditorCall by value, forces
 * Live mode, adds its type's own heading or label and opens the form under the caller's prefix.
 */
#include "ProcessWindows.h"

#include "PlanData.h"
#include "TDocumentWayEditorForm.h"
#include "TMemberForm.h"
#include "TProcessForm.h"
#include "TRegistratorNameForm.h"

namespace ProcessWindows {
void showProcess(TGenMDIForm *main, int processId) {
    // A null window or an ID of 0 or less opens nothing.
    if (main && processId > 0)
        TProcessForm::open(main, processId, QStringLiteral("DocProcessViewForm"));
}

bool openLiveEditor(TGenMDIForm *main, const QString &prefix, TemplateData::EditorCall call) {
    if (!main)
        return false;
    call.mode = TemplateData::Mode::Live;
    // The window's name is the prefix plus the form's name, so the prefix "ProcessState" gives
    // "ProcessStateMemberForm".
    switch (call.type) {
    case PlanData::Registration:
        call.heading = QStringLiteral("Регистратор документа");
        return TRegistratorNameForm::open(main, prefix + QStringLiteral("RegistratorNameForm"), call) !=
               nullptr;
    case PlanData::Consider:
    case PlanData::Agree:
        call.label = QStringLiteral("Участники прохождения документа:");
        return TDocumentWayEditorForm::open(main, prefix + QStringLiteral("DocumentWayEditorForm"), call) !=
               nullptr;
    case PlanData::Signature:
    case PlanData::Examination:
        return TMemberForm::open(main, prefix + QStringLiteral("MemberForm"), call) != nullptr;
    default:
        return false;
    }
}
} // namespace ProcessWindows
