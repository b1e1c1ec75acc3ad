#include "DocumentsModule.h"

#include "DocumentWindows.h"
#include "TDocumentEdit.h"
#include "TDocumentForm.h"
#include "TDocumentProjectManagerForm.h"
#include "TTotalTableForm.h"
#include "core/TGenMDIForm.h"

namespace Documents {
void install(TGenMDIForm *main) {
    main->onOpenNewDocument = [main](int cardId, bool fromProjectList) {
        TDocumentEdit::openNew(main, cardId, fromProjectList);
    };
    main->onOpenDocument = [main](int documentId, bool openMission) {
        TDocumentEdit::open(main, documentId, openMission);
    };
    main->setButtonAction(QStringLiteral("NewDocumentBtn"),
                          [main] { DocumentWindows::chooseCardForNewDocument(main, false); });
    main->setButtonAction(QStringLiteral("DocumentProjectManagerBtn"),
                          [main] { TDocumentProjectManagerForm::open(main); });
    main->onRefreshSummaries = [main] { TTotalTableForm::refreshSummaries(main); };
    main->setButtonAction(QStringLiteral("AllNewElementsBtn"), [main] { TTotalTableForm::open(main, true); });
    main->setButtonAction(QStringLiteral("AllMyElementsBtn"), [main] { TTotalTableForm::open(main, false); });
    const auto lists = [main](QString button, TDocumentForm::Entry entry) {
        main->setButtonAction(button, [main, entry] { TDocumentForm::showFor(main, entry); });
    };
    lists(QStringLiteral("DocumentBtn"), TDocumentForm::Entry::ByDocuments);
    lists(QStringLiteral("DocumentsByTypeBtn"), TDocumentForm::Entry::ByType);
    lists(QStringLiteral("DocumentArchiveBtn"), TDocumentForm::Entry::Archive);
    lists(QStringLiteral("DocumentSearchBtn"), TDocumentForm::Entry::Search);
}
} // namespace Documents
