// The club sign-up review as the clubs' area presents it (SchoolOrgSearchController): the same
// list as the club review, in a navigation controller of its own that its back button closes.

#include "support/StandIn.h"

#include "activitymanage/ParticipantListScreen.h"
#include "kit/testing/UI.h"
#include "kit/ui/Application.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/ScreenRegistry.h"
#include "kit/ui/Window.h"
#include "net/NetworkObject.h"
#include "net/Object+PortAPI.h"
#include "widgets/ImageView+WebCache.h"
#include "widgets/MyMBProgressHUD.h"
#include "widgets/PagedList.h"

#include <gtest/gtest.h>

#include <string>

namespace pellak {
namespace {

class SchoolOrgSearchController : public kit::testing::StandInTest {
protected:
    void SetUp() override {
        kit::testing::StandInTest::SetUp();
        NetworkObject::reset();
        MyMBProgressHUD::reset();
        registerParticipantListScreens();
        root = kit::create<kit::ViewController>();
        navigation = kit::create<kit::NavigationController>(root);
        window = kit::create<kit::Window>();
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        kit::testing::runUntilIdle();
        bool done = false;
        PortAPI::login(
            *root, std::string("13800000003"), std::string("ganbu123"), [&] { done = true; },
            [&](const PortAPI::Failure& failure) {
                ADD_FAILURE() << failure.text();
                done = true;
            });
        ASSERT_TRUE(kit::testing::runUntil([&] { return done; }, 20));
    }
    void TearDown() override {
        settle();
        if (window) {
            for (const auto& view : kit::testing::findViews(window, [](const kit::View&) { return true; })) {
                WebCache::cancelImageLoad(view);
            }
            window->setRootViewController(nullptr);
        }
        MyMBProgressHUD::reset();
        window.reset();
        kit::Application::reset();
        kit::testing::StandInTest::TearDown();
    }
    void settle() {
        for (int i = 0; i < 4; ++i) {
            kit::testing::runUntil([] { return !MyMBProgressHUD::isShow(); }, 20);
            kit::testing::runUntilIdle();
            kit::testing::advance(1);
        }
    }
    std::shared_ptr<kit::ViewController> root;
    std::shared_ptr<kit::NavigationController> navigation;
    std::shared_ptr<kit::Window> window;
};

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

    // Back, in edit mode or not, closes the presented navigation controller as a whole.
    for (bool edit : {false, true}) {
        SCOPED_TRACE(edit);
        if (edit) {
            root->presentViewController(presented, false);
            settle();
            screen->editButtonClicked();
        }
        const auto items = screen->navigationItem()->leftBarButtonItems();
        ASSERT_FALSE(items.empty());
        auto back = std::dynamic_pointer_cast<kit::Button>(items.front()->customView());
        ASSERT_TRUE(back);
        back->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
        settle();
        EXPECT_FALSE(root->presentedViewController());
        EXPECT_EQ(navigation->topViewController(), root);
    }
}

} // namespace
} // namespace pellak
