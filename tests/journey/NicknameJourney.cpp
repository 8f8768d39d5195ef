// After a login with a seeded student against the stand-in: the 我的 tab, the profile from its
// avatar, and a nickname change through the editor, seen in the profile and kept by the server.

#include "JourneyFixture.h"

#include "Entity/OtherUserEntity.h"
#include "account/NewSingleCenterCon.h"
#include "account/NickNameCon.h"
#include "account/UserCentreScreens.h"
#include "account/UserInfoCon.h"
#include "app/AppScreens.h"
#include "app/MainTabViewController.h"
#include "kit/render/Renderer.h"
#include "kit/ui/Button.h"
#include "kit/ui/ScreenRegistry.h"
#include "kit/ui/TabBar.h"
#include "kit/ui/TextField.h"
#include "kit/ui/Window.h"
#include "net/PortAPI+Account.h"
#include "widgets/ImageView+WebCache.h"
#include "widgets/MyMBProgressHUD.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace pellak::testing {
namespace {

class NicknameJourney : public JourneyTest {
protected:
    void TearDown() override {
        settleRequests();
        for (const auto& view :
             kit::testing::findViews(kit::testing::keyWindow(), [](const kit::View&) { return true; })) {
            WebCache::cancelImageLoad(view);
        }
        for (const auto& name : userCentreScreenNames()) {
            kit::ScreenRegistry::shared().unregisterScreen(name);
        }
        window.reset();
        kit::Application::reset();
        JourneyTest::TearDown();
    }
    void save(const std::string& step) { saveScreen(step); }
    std::shared_ptr<kit::Window> window;
};

TEST_F(NicknameJourney, ChangeTheNicknameAfterLogin) {
    bool loggedIn = false;
    PortAPI::login(
        *sender, std::string("13800000001"), std::string("xuesheng123"), [&] { loggedIn = true; },
        [](const PortAPI::Failure& failure) { ADD_FAILURE() << failure.text(); });
    ASSERT_TRUE(kit::testing::runUntil([&] { return loggedIn; }, 20));
    window = kit::create<kit::Window>();
    window->makeKeyAndVisible();
    window->setRootViewController(makeScreen("MainTabViewController"));
    kit::testing::runUntilIdle();
    auto tabs = MainTabViewController::getMain();
    ASSERT_TRUE(tabs);

    // The 我的 tab (selected directly: the home tab's loading indicator covers the bar meanwhile).
    tabs->_tabC->setSelectedIndex(4);
    kit::testing::runUntilIdle();
    auto stack = std::dynamic_pointer_cast<kit::NavigationController>(tabs->_tabC->selectedViewController());
    ASSERT_TRUE(stack);
    auto centre = std::dynamic_pointer_cast<NewSingleCenterCon>(stack->topViewController());
    ASSERT_TRUE(centre);
    ASSERT_TRUE(kit::testing::runUntil([&] { return centre->listView()->superview() != nullptr; }, 20));
    kit::testing::runUntilIdle();
    save("nickname-01-user-centre");

    // The avatar opens the profile.
    centre->goUserInfoCon();
    kit::testing::advance(1);
    auto profile = std::dynamic_pointer_cast<UserInfoCon>(stack->topViewController());
    ASSERT_TRUE(profile);
    kit::testing::advance(1);
    ASSERT_GE(profile->userinfoArray0.size(), 2u);
    EXPECT_EQ(profile->userinfoArray0[1].content, "小雨");
    save("nickname-02-profile");

    // The nickname row opens the editor; the new name is saved.
    profile->didSelectRowAtIndexPath(*profile->tableview(), {0, 1});
    kit::testing::advance(1);
    auto editor = std::dynamic_pointer_cast<NickNameCon>(stack->topViewController());
    ASSERT_TRUE(editor);
    editor->nickTextfiled->setText("");
    ASSERT_TRUE(kit::testing::typeText(editor->nickTextfiled, "雨后彩虹"));
    save("nickname-03-editor");
    ASSERT_TRUE(kit::testing::tap(editor->saveButton));
    ASSERT_TRUE(kit::testing::runUntil([&] { return stack->topViewController() == profile; }, 20));
    kit::testing::advance(1);
    EXPECT_EQ(profile->userinfoArray0[1].content, "雨后彩虹");
    EXPECT_EQ(kit::UserDefaults::standard().stringForKey("nickName"), "雨后彩虹");
    save("nickname-04-profile-after");

    // The server keeps it: another user's page of the student shows it.
    bool checked = false;
    PortAPI::getOtherUser(
        *sender, std::string("1"),
        [&](const std::shared_ptr<OtherUserEntity>& user) {
            EXPECT_EQ(user->nickName, "雨后彩虹");
            checked = true;
        },
        [&](const PortAPI::Failure& failure) {
            ADD_FAILURE() << failure.text();
            checked = true;
        });
    ASSERT_TRUE(kit::testing::runUntil([&] { return checked; }, 20));
}

} // namespace
} // namespace pellak::testing
