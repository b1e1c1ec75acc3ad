#include "CardsModule.h"

#include "TDocumentCardManager.h"
#include "core/TGenMDIForm.h"

namespace Cards {
void install(TGenMDIForm *main) {
    main->setButtonAction(QStringLiteral("DocumentCardManagerBtn"),
                          [main] { TDocumentCardManager::open(main); });
}
} // namespace Cards
