#include "DocumentsModule.h"

#include "TDocumentEdit.h"
#include "core/TGenMDIForm.h"

namespace Documents {
void install(TGenMDIForm *main) {
    main->onOpenNewDocument = [main](int cardId) { TDocumentEdit::openNew(main, cardId); };
    // The lists and summaries open documents this way: one in execution opens its mission.
    main->onOpenDocument = [main](int documentId) { TDocumentEdit::open(main, documentId, true); };
}
} // namespace Documents
