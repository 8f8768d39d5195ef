/*
 * Registers the club administration screens by class name and fills the shared OrgAdminHooks with
 * closures that open them. Each opening closure takes the screen it starts from, creates the
 * target, hands over the club and record data, and then pushes or presents it; only the user card
 * is left to a helper. Run registerOrgAdminScreens() before code looks up a class name or calls a
 * hook, since both are set up only there.
 */
#include "orgadmin/OrgAdminScreens.h"

#include "kit/ui/NavigationController.h"
#include "kit/ui/ScreenRegistry.h"
#include "org/OrgAdminHooks.h"
#include "org/OrgModels.h"
#include "orgadmin/FirstChoseController.h"
#include "orgadmin/InfoTableView.h"
#include "orgadmin/MemberChoosers.h"
#include "orgadmin/OrgDetailApplyCont.h"
#include "orgadmin/OrgDetailCommunityApply.h"
#include "orgadmin/OrgDetailOrgApplyCon.h"
#include "orgadmin/OrgDetialInfoEditController.h"
#include "orgadmin/ShowUserDetailCon.h"

namespace pellak {

namespace {

// Does nothing when the starting screen is null or stands in no navigation controller; the new
// screen is then simply dropped.
void pushFrom(const std::shared_ptr<kit::ViewController>& from,
              const std::shared_ptr<kit::ViewController>& screen) {
    if (auto navigation = from ? from->navigationController() : nullptr) {
        navigation->pushViewController(screen, true);
    }
}

} // namespace

void registerOrgAdminScreens() {
    auto& registry = kit::ScreenRegistry::shared();
    registry.registerClass<OrgDetailCommunityApply>("OrgDetailCommunityApply");
    registry.registerClass<OrgDetailFirstChoseManage>("OrgDetailFirstChoseManage");
    registry.registerClass<OrgDetailOrgApply>("OrgDetailOrgApply");
    registry.registerClass<OrgDetailOrgApplyCon>("OrgDetailOrgApplyCon");
    registry.registerClass<OrgDetailApplyCont>("OrgDetailApplyCont");
    registry.registerClass<FirstChoseController>("FirstChoseController");
    registry.registerClass<ShowUserDetailCon>("ShowUserDetailCon");
    registry.registerClass<OrgDetialInfoEditController>("OrgDetialInfoEditController");
    registry.registerClass<OrgDetailInfoPositionController>("OrgDetailInfoPositionController");

    auto& hooks = OrgAdminHooks::shared();
    hooks.infoTableView = [] { return std::static_pointer_cast<OrgInfoTab>(InfoTableView::infoTableView()); };
    hooks.openApplicantManagement = [](const OrgAdminHooks::Screen& from,
                                       const OrgAdminHooks::Record& record) {
        if (!record) {
            return;
        }
        const std::string club = record->clubId.value_or("");
        // The star shows while applications wait (an absent count included).
        const bool pending = record->pending.value_or("") != "0";
        // Category "2" gets the two-page applicant screen; every other value, an absent category
        // included, gets the community one.
        if (record->category.value_or("") == "2") {
            auto screen = kit::create<OrgDetailApplyCont>();
            screen->setClubId(club);
            // The title is set before the push, so viewDidLoad finds it and keeps it instead of
            // setting its default.
            screen->configureTitle("申请人管理", "申请人管理*", pending);
            pushFrom(from, screen);
        } else {
            auto screen = kit::create<OrgDetailCommunityApply>();
            screen->setClubId(club);
            screen->configureTitle("申请人管理", "申请人管理*", pending);
            pushFrom(from, screen);
        }
    };
    hooks.openInfoEdit = [](const OrgAdminHooks::Screen& from, const OrgAdminHooks::Record& record) {
        if (!record) {
            return;
        }
        auto screen = kit::create<OrgDetialInfoEditController>();
        screen->setTitle(std::string("编辑"));
        screen->clubId = record->clubId.value_or("");
        screen->model = record;
        pushFrom(from, screen);
    };
    hooks.openPositionChooser = [](const OrgAdminHooks::Screen& from, const OrgAdminHooks::Record& record,
                                   const kit::Value& member, const kit::Value& positions) {
        if (!from || !record) {
            return;
        }
        auto chooser = kit::create<OrgDetailInfoPositionController>();
        chooser->modalPresentationStyle = kit::ModalPresentationStyle::OverCurrentContext;
        // The current position name goes in before the list, because setDataArray ticks the row
        // that matches it.
        chooser->currentName = member["position"].stringValue();
        chooser->setDataArray(positions);
        chooser->personInfo = member;
        chooser->clubId = record->clubId.value_or("");
        // Presented over the current context and without animation, so the club page stays visible
        // behind the sheet.
        from->presentViewController(chooser, false);
    };
    hooks.openUserCard = [](const OrgAdminHooks::Screen& from, const std::string& userId,
                            const std::string& header, const std::string& name, const std::string& sex) {
        // This calls the free function, not the hook of the same name. An empty header becomes
        // nullopt, so the card sees "no picture" rather than an empty address.
        openUserCard(from, userId, header.empty() ? std::nullopt : std::optional<std::string>(header), name,
                     sex);
    };
}

} // namespace pellak
