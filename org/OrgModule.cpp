#include "OrgModule.h"

#include "TStructureEditForm.h"
#include "core/TGenMDIForm.h"

namespace Org {

void install(TGenMDIForm *main) {
    main->setButtonAction(QStringLiteral("StructureManagerBtn"), [main] { TStructureEditForm::open(main); });
}

} // namespace Org
