#include "WebScreenFixture.h"
#include "kit/testing/UI.h"
#include "kit/ui/ScreenRegistry.h"
#include "main/AppWebServices.h"
#include "web/VornWebViewController.h"

#include <gtest/gtest.h>

using namespace pellak;
using namespace webtest;

namespace {

// Stands for a screen of another subsystem: remembers that it was made.
class StandInScreen : public kit::ViewController {};

class AppWebServicesTest : public WebScreenTest {
protected:
    void SetUp() override {
        WebScreenTest::SetUp();
        installWebServices();
        for (const char* name : {"OtherHomeCon", "PayMainCon", "LoginCon", "ZBChatViewController",
                                 "PayPasswordWithBackForWebView"}) {
            names.emplace_back(name);
            kit::ScreenRegistry::shared().registerScreen(name, [this, name] {
                auto screen = kit::create<StandInScreen>();
                screen->setTitle(std::string(name));
                made.push_back(screen);
                return screen;
            });
        }
    }
    void TearDown() override {
        for (const auto& name : names) {
            kit::ScreenRegistry::shared().unregisterScreen(name);
        }
        WebScreenTest::TearDown();
    }
    std::vector<std::string> names;
    std::vector<std::shared_ptr<kit::ViewController>> made;
};

TEST_F(AppWebServicesTest, BridgeCommandsReachScreensByClassNameWithTheirFields) {
    auto screen = open(kOwnPage);
    send(screen, "ios://showOtherUser--42");
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(navigation->topViewController(), made[0]);
    EXPECT_EQ(made[0]->title(), "OtherHomeCon");
    EXPECT_EQ(made[0]->attached("userId").integerValue(), 42);
    EXPECT_EQ(made[0]->attached("type").integerValue(), 1);
    EXPECT_TRUE(made[0]->hidesBottomBarWhenPushed);
    navigation->popViewController(false);
    kit::testing::runUntilIdle();

    send(screen, "ios://AliPayIOS--1.00||9||2||http://pages.own.example:83/r");
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[1]->title(), "PayMainCon");
    EXPECT_EQ(made[1]->attached("orderID").stringValue(), "9");
    EXPECT_EQ(made[1]->attached("goToResultUrl").stringValue(), "http://pages.own.example:83/r");
}

TEST_F(AppWebServicesTest, ChatOpensInItsOwnStackExceptWithOneself) {
    auto screen = open(kOwnPage);
    auto& services = WebServices::shared();
    services.toSendMessage(screen, "7", "", "我", "");
    kit::testing::runUntilIdle();
    EXPECT_EQ(kit::testing::lastToast(), AppWebServices::kOwnChatMessage);
    EXPECT_TRUE(made.empty());

    services.toSendMessage(screen, "12", "http://p.example/a.png", "小红", "");
    ASSERT_EQ(made.size(), 1u);
    auto chat = made[0];
    EXPECT_EQ(chat->attached("otherId").stringValue(), "12");
    EXPECT_EQ(chat->attached("userName").stringValue(), "小红");
    EXPECT_EQ(chat->attached("imageURL").stringValue(), "http://p.example/a.png");
    EXPECT_EQ(chat->attached("type").stringValue(), "chat");
    EXPECT_FALSE(navigation->presentedViewController()); // presented on the next turn
    kit::testing::runUntilIdle();
    kit::testing::advance(1);
    auto presented =
        std::dynamic_pointer_cast<kit::NavigationController>(navigation->presentedViewController());
    ASSERT_TRUE(presented);
    EXPECT_EQ(presented->viewControllers(), std::vector<kit::ViewControllerPtr>{chat});
}

TEST_F(AppWebServicesTest, PayPasswordSheetCoversThePageAndKnowsItsFather) {
    auto screen = open(kOwnPage);
    send(screen, "ios://iosPayPassword");
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->title(), "PayPasswordWithBackForWebView");
    EXPECT_EQ(made[0]->attached("fatherCon").object(), screen);
    EXPECT_EQ(navigation->presentedViewController(), made[0]);
    EXPECT_EQ(made[0]->modalPresentationStyle, kit::ModalPresentationStyle::OverFullScreen);
}

TEST_F(AppWebServicesTest, ScreensShownOverThePageOpenOnlyWhenRegistered) {
    kit::ScreenRegistry::shared().unregisterScreen("ZBChatViewController");
    kit::ScreenRegistry::shared().unregisterScreen("PayPasswordWithBackForWebView");
    auto screen = open(kOwnPage);
    WebServices::shared().toSendMessage(screen, "12", "", "小红", "");
    send(screen, "ios://iosPayPassword");
    EXPECT_TRUE(made.empty());
    EXPECT_FALSE(navigation->presentedViewController());
}

TEST_F(AppWebServicesTest, UnbuiltScreensOpenAsPlaceholdersAndAddressesGoToTheSystem) {
    auto screen =
        WebServices::shared().makeScreen("NoSuchScreenYet", kit::Dictionary{{"a", kit::Value("b")}});
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->attached("a").stringValue(), "b");
    WebServices::shared().openURL("http://elsewhere.example/");
    EXPECT_EQ(kit::Application::shared().openedURLs().back(), "http://elsewhere.example/");
}

} // namespace
