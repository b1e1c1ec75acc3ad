/*
 * Wires two buttons of the main MDI form so each opens its manager window with the main form
 * passed in.
 */
#include "CardsModule.h"

#include "TDataSourceManager.h"
#include "TDocumentCardManager.h"
#include "core/TGenMDIForm.h"

namespace Cards {
void install(TGenMDIForm *main) {
    main->setButtonAction(QStringLiteral("DocumentCardManagerBtn"),
                          [main] { TDocumentCardManager::open(main); });
    main->setButtonAction(QStringLiteral("DataSourceManagerBtn"), [main] { TDataSourceManager::open(main); });
}
} // namespace Cards
