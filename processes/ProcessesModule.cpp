/*
 * Connects the processes subsystem to the main window. Each named button gets a lambda that opens
 * its window; five of them open the same viewer form, each at a different entry. Two callbacks on
 * the main window forward to advanceProcess and stageButtonClick. main is dereferenced at once, so
 * install needs a non-null window.
 */
#include "ProcessesModule.h"

#include "Advance.h"
#include "StageHandlers.h"
#include "TPlanManager.h"
#include "TProcessMaster.h"
#include "TProcessViewerForm.h"
#include "core/TGenMDIForm.h"
#include "documents/TDocumentEdit.h"

namespace Processes {
void install(TGenMDIForm *main) {
    main->setButtonAction(QStringLiteral("PlanManagerBtn"), [main] { TPlanManager::open(main); });
    main->setButtonAction(QStringLiteral("ProcessMasterBtn"), [main] { TProcessMaster::open(main); });
    using Entry = TProcessViewerForm::Entry;
    // The five viewer buttons live in one table, so a new viewer entry needs only a new pair here.
    const std::pair<const char *, Entry> viewerButtons[] = {{"ProcessViewerFormBtn", Entry::ByProcesses},
                                                            {"ProcessSearchBtn", Entry::Search},
                                                            {"ProcessCurrentBtn", Entry::Current},
                                                            {"ProcessesByTypeBtn", Entry::ByType},
                                                            {"ProcessArchiveBtn", Entry::Archive}};
    for (const auto &[button, entry] : viewerButtons)
        main->setButtonAction(QString::fromLatin1(button),
                              [main, entry] { TProcessViewerForm::open(main, entry); });
    main->onAdvanceProcess = [](int processId, int finishedElementId, int documentId) {
        advanceProcess(processId, finishedElementId, documentId);
    };
    // qobject_cast yields null for any other widget, so only a TDocumentEdit reaches
    // stageButtonClick.
    main->onStageButton = [main](QWidget *editor, const QString &button) {
        if (auto *e = qobject_cast<TDocumentEdit *>(editor))
            stageButtonClick(main, e, button);
    };
}
} // namespace Processes
