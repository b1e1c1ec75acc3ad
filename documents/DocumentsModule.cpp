#include "DocumentsModule.h"

#include "TDocumentEdit.h"
#include "core/TGenMDIForm.h"

namespace Documents {
void install(TGenMDIForm *main) {
    main->onOpenNewDocument = [main](int cardId, bool fromProjectList) {
        TDocumentEdit::openNew(main, cardId, fromProjectList);
    };
    main->onOpenDocument = [main](int documentId, bool openMission) {
        TDocumentEdit::open(main, documentId, openMission);
    };
}
} // namespace Documents
