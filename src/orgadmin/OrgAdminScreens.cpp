#include "orgadmin/OrgAdminScreens.h"

#include "kit/ui/ScreenRegistry.h"
#include "orgadmin/FirstChoseController.h"
#include "orgadmin/OrgDetailApplyCont.h"
#include "orgadmin/OrgDetailCommunityApply.h"
#include "orgadmin/ShowUserDetailCon.h"

namespace pellak {

void registerOrgAdminScreens() {
    auto& registry = kit::ScreenRegistry::shared();
    registry.registerClass<OrgDetailCommunityApply>("OrgDetailCommunityApply");
    registry.registerClass<OrgDetailFirstChoseManage>("OrgDetailFirstChoseManage");
    registry.registerClass<OrgDetailApplyCont>("OrgDetailApplyCont");
    registry.registerClass<FirstChoseController>("FirstChoseController");
    registry.registerClass<ShowUserDetailCon>("ShowUserDetailCon");
}

} // namespace pellak
