// The club sign-up review as the clubs' area presents it (SchoolOrgSearchController): the same
// list as the club review, in a navigation controller of its own that its back button closes.

#include "OfficerScreenFixture.h"

#include "activitymanage/ParticipantCells.h"
#include "activitymanage/ParticipantListScreen.h"
#include "kit/testing/UI.h"
#include "kit/ui/Application.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "kit/ui/ScreenRegistry.h"
#include "kit/ui/Window.h"
#include "net/NetworkObject.h"
#include "net/Object+PortAPI.h"
#include "org/OrgMoreScanController.h"
#include "widgets/ImageView+WebCache.h"
#include "widgets/MyMBProgressHUD.h"
#include "widgets/PagedList.h"

#include <gtest/gtest.h>

#include <string>

namespace pellak {
namespace {

class SchoolOrgSearchController : public OfficerScreenTest {};

TEST_F(SchoolOrgSearchController, ListsTheActivitysApplicantsSearchesThemAndBackClosesThePresentedStack) {
    auto screen = std::dynamic_pointer_cast<ParticipantListScreen>(
        kit::ScreenRegistry::shared().make("SchoolOrgSearchController"));
    ASSERT_TRUE(screen);
    screen->activity_id = "101";
    auto presented = kit::create<kit::NavigationController>(screen);
    root->presentViewController(presented, false);
    ASSERT_TRUE(kit::testing::runUntil([&] { return screen->list() && screen->list()->loaded(); }, 20));
    settle();
    EXPECT_FALSE(screen->list()->rows().empty());

    // The search asks the applicants of the activity, not the clubs.
    screen->searchFor("学生");
    settle();
    bool searched = false;
    for (const auto& request : standIn.requests()) {
        EXPECT_NE(request.route, "yardmesh/ClubOrganization/ClubList");
        if (request.route == "activity/ActManage/KeyWords") {
            searched = true;
            EXPECT_EQ(request.fields.find("activityId")->second, "101");
        }
    }
    EXPECT_TRUE(searched);

    // Its own bar: no navigation bar, and back closes the presented navigation controller whole.
    EXPECT_TRUE(presented->isNavigationBarHidden());
    ASSERT_TRUE(screen->backButton);
    screen->backButton->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
    settle();
    EXPECT_FALSE(root->presentedViewController());
    EXPECT_EQ(navigation->topViewController(), root);
}

// The club review draws its own top bar (back, the keyword field, "扫一扫") in place of the
// navigation bar and shows the one row kind its opener chose: tick rows unless it asked for the
// rows with their buttons, all 135 high unless it asked for short ones.
TEST_F(SchoolOrgSearchController, TheClubReviewShowsItsOwnBarAndTheRowKindItsOpenerChose) {
    for (const auto rows : {TopBarRows::Ticks, TopBarRows::Buttons, TopBarRows::Short}) {
        SCOPED_TRACE(static_cast<int>(rows));
        auto screen = std::dynamic_pointer_cast<ParticipantListScreen>(
            kit::ScreenRegistry::shared().make("NewMoreController"));
        ASSERT_TRUE(screen);
        screen->activity_id = "101";
        screen->topBarRows = rows;
        navigation->pushViewController(screen, false);
        ASSERT_TRUE(kit::testing::runUntil([&] { return screen->list() && screen->list()->loaded(); }, 20));
        settle();
        EXPECT_TRUE(navigation->isNavigationBarHidden());
        EXPECT_TRUE(screen->navigationItem()->rightBarButtonItems().empty()) << "no edit mode";
        // The batch bar is built 64 points above the screen's foot, and never shown.
        ASSERT_TRUE(screen->bottomView);
        EXPECT_EQ(screen->bottomView->frame().y(), kit::Screen::main().bounds().height() - 106);
        EXPECT_EQ(screen->bottomView->frame().height(), 42);
        EXPECT_TRUE(screen->bottomView->isHidden());
        ASSERT_FALSE(screen->list()->rows().empty());
        auto& table = *screen->tableView;
        const auto cell = screen->cellForRowAtIndexPath(table, kit::IndexPath{0, 0});
        EXPECT_EQ(std::dynamic_pointer_cast<ActivityManagersBaseViewCell>(cell) != nullptr,
                  rows == TopBarRows::Buttons);
        EXPECT_EQ(std::dynamic_pointer_cast<ActivityManagersBaseViewEditCell>(cell) != nullptr,
                  rows != TopBarRows::Buttons);
        EXPECT_EQ(screen->heightForRowAtIndexPath(table, kit::IndexPath{0, 0}).value_or(0),
                  rows == TopBarRows::Short ? 93.0 : 135.0);

        // The right button scans a club's code until the field is used.
        ASSERT_TRUE(screen->filterBuuton);
        EXPECT_FALSE(screen->filterBuuton->isHidden());
        EXPECT_EQ(screen->filterBuuton->currentTitle().value_or(""), ParticipantListScreen::kScanTitle);
        screen->filterBuuton->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
        settle();
        EXPECT_TRUE(std::dynamic_pointer_cast<OrgMoreScanController>(navigation->topViewController()));
        navigation->popViewController(false);
        settle();
        ASSERT_EQ(navigation->topViewController(), screen);

        // In the field it searches, once a tap; once the keyboard closes it is hidden again.
        const auto searches = [&] {
            std::size_t count = 0;
            for (const auto& request : standIn.requests()) {
                count += request.route == "activity/ActManage/KeyWords" ? 1 : 0;
            }
            return count;
        };
        const std::size_t before = searches();
        ASSERT_TRUE(kit::testing::tap(screen->searchTextField));
        EXPECT_EQ(screen->filterBuuton->tag, ParticipantListScreen::kSearchTag);
        EXPECT_FALSE(screen->filterBuuton->isHidden());
        ASSERT_TRUE(kit::testing::typeText(screen->searchTextField, "学生"));
        ASSERT_TRUE(kit::testing::tap(screen->filterBuuton));
        settle();
        EXPECT_EQ(searches(), before + 1);
        EXPECT_TRUE(screen->filterBuuton->isHidden());
        EXPECT_EQ(screen->filterBuuton->tag, ParticipantListScreen::kScanTag);
        EXPECT_TRUE(screen->list()->keyword());
        // The return key: one press, one search.
        ASSERT_TRUE(kit::testing::tap(screen->searchTextField));
        kit::testing::pressReturn(screen->searchTextField);
        settle();
        EXPECT_EQ(searches(), before + 2);
        EXPECT_FALSE(screen->searchTextField->isFirstResponder());

        screen->backButton->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
        settle();
        EXPECT_EQ(navigation->topViewController(), root);
    }
}

} // namespace
} // namespace pellak
