/*
 * Connects the organisation windows to the main window. Each named side-menu button opens its form
 * with the main window as parent. The user information form opens through the main window's
 * onShowUserInfo callback for a given user ID.
 */
#include "OrgModule.h"

#include "TPostManagerForm.h"
#include "TStatusManagerForm.h"
#include "TStructureEditForm.h"
#include "TUserInfoForm.h"
#include "TUserManageForm.h"
#include "core/TGenMDIForm.h"

namespace Org {

void install(TGenMDIForm *main) {
    main->setButtonAction(QStringLiteral("StructureManagerBtn"), [main] { TStructureEditForm::open(main); });
    main->setButtonAction(QStringLiteral("PostManagerBtn"), [main] { TPostManagerForm::open(main); });
    main->setButtonAction(QStringLiteral("StatusManagerBtn"), [main] { TStatusManagerForm::open(main); });
    main->setButtonAction(QStringLiteral("UserManagerBtn"), [main] { TUserManageForm::open(main); });
    main->onShowUserInfo = [main](int userId) { TUserInfoForm::open(main, userId); };
}

} // namespace Org
