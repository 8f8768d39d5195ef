#include "orgadmin/OrgAdminScreens.h"

#include "Entity/CommentEntity.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/ScreenRegistry.h"
#include "org/OrgAdminHooks.h"
#include "org/OrgModels.h"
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

    // What a club's page opens for its officers.
    auto& hooks = OrgAdminHooks::shared();
    hooks.openApplicantManagement = [](const OrgAdminHooks::Screen& from,
                                       const OrgAdminHooks::Record& record) {
        if (!from || !record || !from->navigationController()) {
            return;
        }
        const std::string clubId = record->clubId.value_or("");
        const bool redStar = record->pending.value_or("0") != "0";
        if (record->category.value_or("") == "2") {
            auto screen = kit::create<OrgDetailApplyCont>();
            screen->setClubId(clubId);
            screen->configureTitle("申请人管理", "申请人管理*", redStar);
            from->navigationController()->pushViewController(screen, true);
        } else {
            auto screen = kit::create<OrgDetailCommunityApply>();
            screen->setClubId(clubId);
            screen->configureTitle("申请人管理", "申请人管理*", redStar);
            from->navigationController()->pushViewController(screen, true);
        }
    };
    hooks.openUserCard = [](const OrgAdminHooks::Screen& from, const std::string& userId,
                            const std::string& header, const std::string& name, const std::string& sex) {
        if (!from || !from->navigationController()) {
            return;
        }
        auto card = kit::create<ShowUserDetailCon>();
        card->header = header;
        card->name = name;
        card->sex = sex;
        card->setOtherId(userId);
        card->setTitle(std::string("用户资料"));
        card->hidesBottomBarWhenPushed = true;
        card->commentEntity = CommentEntity::create();
        card->commentEntity->userId = kit::Value(userId).integerValue();
        card->commentEntity->userName = name;
        card->commentEntity->userPic = header;
        card->type = 1;
        from->navigationController()->pushViewController(card, true);
    };
}

} // namespace pellak
