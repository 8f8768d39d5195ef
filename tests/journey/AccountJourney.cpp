// A new user as a person goes through it, against the stand-in servers: from the login screen to
// registration (phone, the SMS code the stand-in "sent", password, then nickname, sex, identity
// and head picture), landing signed in on the tab bar; then logging out and logging in again with
// the new account. Every screen passed is saved as a PNG under the build folder.

#include "JourneyFixture.h"

#include "account/AccountHooks.h"
#include "account/AccountScreens.h"
#include "account/LoginCon.h"
#include "account/RegisterFirstCon.h"
#include "account/RegisterThreeCon.h"
#include "app/BSNavigationController.h"
#include "app/VersionUpdateView.h"
#include "kit/graphics/Image.h"
#include "kit/render/Renderer.h"
#include "kit/ui/Button.h"
#include "kit/ui/ScreenRegistry.h"
#include "kit/ui/TextField.h"
#include "net/LoginSession.h"
#include "net/NetworkObject.h"
#include "widgets/MyMBProgressHUD.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace pellak::testing {
namespace {

class AccountJourney : public JourneyTest {
protected:
    void TearDown() override {
        settleRequests();
        MyMBProgressHUD::reset();
        resetShellState();
        LoginSession::resetLogoutCleaners();
        account::accountHooks() = {};
        JourneyTest::TearDown();
    }

    bool save(const std::string& step) { return saveScreen("account-" + step); }
    template <class T> std::shared_ptr<T> top() {
        return std::dynamic_pointer_cast<T>(kit::testing::topViewController());
    }
    static bool wait(const std::function<bool()>& done) { return kit::testing::runUntil(done, 20); }
};

TEST_F(AccountJourney, RegisterLogOutAndLogInAgain) {
    const std::string phone = "13987654321";
    const std::string password = "新的pass!23";
    defaults().setBool(true, "isFirst"); // the guide pages were seen on an earlier run
    kit::Application::shared().launch();
    kit::testing::runUntilIdle();
    auto login = top<LoginCon>();
    ASSERT_TRUE(login);
    EXPECT_TRUE(save("01-login"));

    // Registration, first step.
    ASSERT_TRUE(kit::testing::tap(login->sugestButton));
    kit::testing::advance(1);
    auto first = top<RegisterFirstCon>();
    ASSERT_TRUE(first);
    ASSERT_TRUE(wait([&] { return !first->schoolTextfiled->text().empty(); }));
    ASSERT_TRUE(kit::testing::typeText(first->telTextField, phone));
    ASSERT_TRUE(kit::testing::tap(first->codeButton));
    ASSERT_TRUE(wait([&] { return first->myTimer != nullptr; }));
    kit::testing::advance(1);
    EXPECT_EQ(first->codeButton->currentTitle(), "59");
    const auto code = standIn.smsCode(phone);
    ASSERT_TRUE(code);
    ASSERT_TRUE(kit::testing::typeText(first->codeTextField, *code));
    ASSERT_TRUE(kit::testing::typeText(first->passwordTextField, password));
    ASSERT_TRUE(kit::testing::typeText(first->rePasswordTextField, password));
    EXPECT_TRUE(save("02-register-phone"));
    ASSERT_TRUE(kit::testing::tap(first->nextButton));
    ASSERT_TRUE(wait([&] { return top<RegisterThreeCon>() != nullptr; }));
    kit::testing::advance(1);

    // Registration, the profile.
    auto profile = top<RegisterThreeCon>();
    ASSERT_TRUE(kit::testing::typeText(profile->nickTextField, "新同学"));
    ASSERT_TRUE(kit::testing::tap(profile->maleButton));
    profile->didPickImage(kit::Image::imageWithColor(kit::Color::orangeColor(), {300, 300}));
    EXPECT_TRUE(save("03-register-profile"));
    ASSERT_TRUE(kit::testing::tap(profile->doneButton));
    auto alert = shownMessageAlert();
    ASSERT_TRUE(alert);
    ASSERT_TRUE(kit::testing::tap(kit::testing::findButton(alert, "确定")));
    ASSERT_TRUE(wait([] { return rootScreenName() == "MainTabViewController"; }));
    kit::testing::runUntilIdle();
    EXPECT_TRUE(LoginSession::isSignedIn());
    const std::string newId = defaults().stringForKey("userIdNumber").value_or("");
    EXPECT_EQ(defaults().stringForKey("tel"), phone);
    EXPECT_EQ(defaults().objectForKey("nickName").textOr(), "新同学");
    EXPECT_TRUE(save("04-registered-tab-bar"));
    kit::testing::advance(60); // the code countdown ends; its timer lets the first step go
    settleRequests();
    // The home screen offers the stand-in's newer version over the window: put off for later.
    if (auto update = kit::testing::findView<VersionUpdateView>(delegate->window());
        update && update->laterButton) {
        ASSERT_TRUE(kit::testing::tap(update->laterButton));
        kit::testing::advance(1);
        settleRequests();
    }

    // Logging out, as the settings screen does, and back to the login screen.
    ASSERT_TRUE(shellHooks().extiLogin);
    shellHooks().extiLogin();
    EXPECT_FALSE(LoginSession::isSignedIn());
    EXPECT_FALSE(LoginSession::password());
    delegate->window()->setRootViewController(
        kit::create<BSNavigationController>(kit::ScreenRegistry::shared().make("LoginCon")));
    kit::testing::runUntilIdle();
    login = top<LoginCon>();
    ASSERT_TRUE(login);
    EXPECT_EQ(login->phoneFieldView->text(), phone); // the phone survives logout
    EXPECT_TRUE(save("05-logged-out"));

    // Logging in again with the new account.
    ASSERT_TRUE(kit::testing::typeText(login->passworldFieldView, password));
    ASSERT_TRUE(kit::testing::tap(login->loginButton));
    ASSERT_TRUE(wait([] { return rootScreenName() == "MainTabViewController"; }));
    kit::testing::runUntilIdle();
    EXPECT_EQ(defaults().stringForKey("userIdNumber"), newId);
    EXPECT_EQ(LoginSession::password(), password);
    EXPECT_TRUE(save("06-logged-in-again"));
    settleRequests();
}

} // namespace
} // namespace pellak::testing
