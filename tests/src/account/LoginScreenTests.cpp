// The login screen: logging in from the root and from a presented screen against the stand-in,
// the guest entry, the input checks in their order, the check box, the return key, the pending tap
// action, and a failing or slow server (a clear message, the text kept, nothing written).

#include "LoginFixture.h"

#include "Entity/ClickIOSVO.h"
#include "account/LoginCon.h"
#include "account/RegisterFirstCon.h"
#include "app/MainTabViewController.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/ui/Button.h"
#include "kit/ui/TextField.h"

#include <gtest/gtest.h>

namespace pellak::testing {
namespace {

using kit::testing::ServerReply;

constexpr const char* kStudentPhone = "13800000001";
constexpr const char* kStudentPassword = "xuesheng123";

// Gives the first screen of a navigation stack, null for an empty stack, and the root itself when
// it is not a stack.
std::shared_ptr<kit::ViewController> rootInside(const std::shared_ptr<kit::ViewController>& root) {
    if (auto stack = std::dynamic_pointer_cast<kit::NavigationController>(root)) {
        return stack->viewControllers().empty() ? nullptr : stack->viewControllers().front();
    }
    return root;
}

// One template, so both kinds of server get the same helpers. Inherited members are reached
// through this->, because names from a base that depends on a template parameter are not found
// without it.
template <class Base> class LoginScreenFixture : public Base {
protected:
    std::shared_ptr<LoginCon> showLogin() { return this->showInStack(kit::create<LoginCon>()); }

    // Presents the login over a plain screen, as the base screen's gate does.
    std::shared_ptr<LoginCon> presentLogin() {
        auto below = kit::create<kit::ViewController>();
        this->window->setRootViewController(below);
        kit::testing::runUntilIdle();
        auto login = kit::create<LoginCon>();
        // Marks the login as opened from another screen, and is set before it is shown;
        // showLogin() leaves the flag alone.
        login->isExti = true;
        // The navigation stack around the login is what lets the register step be pushed while it
        // is presented.
        below->presentViewController(kit::create<BSNavigationController>(login), false);
        kit::testing::runUntilIdle();
        kit::Application::shared().layoutWindows();
        return login;
    }

    // Sets the text directly, with no keyboard or focus involved; the return key test types
    // instead, because there the focus matters.
    static void fill(const std::shared_ptr<LoginCon>& login, const std::string& phone,
                     const std::string& password) {
        login->phoneFieldView->setText(phone);
        login->passworldFieldView->setText(password);
    }
};

using LoginOnStandIn = LoginScreenFixture<StandInScreens>;
using LoginOnScript = LoginScreenFixture<ScriptedScreens>;

TEST_F(LoginOnStandIn, RootLoginOpensTheTabBarAndRunsThePendingTap) {
    auto login = showLogin();
    std::vector<std::string> routed;
    // Records the call in place of the real routing, so the test sees what would have been opened
    // without opening it.
    shellHooks().routeTapAction = [&](const std::shared_ptr<ClickIOSVO>& vo,
                                      const std::shared_ptr<kit::ViewController>&) {
        routed.push_back(vo->data.value_or(""));
    };
    auto pending = ClickIOSVO::create();
    pending->data = "rank";
    // Stands for a tap that arrived before the user was logged in. The login has to hand it to
    // routeTapAction once and then clear it, or it would run again later.
    delegate->clickvo = pending;
    // The notice is posted when the login screen is left, so this turns true as the tab bar takes
    // over.
    bool configured = false;
    kit::NotificationCenter::defaultCenter().addObserver(
        "UpdateConfigureVersionNotify", nullptr, [&](const kit::Notification&) { configured = true; });
    // Cleared beforehand, so finding it true at the end shows that this login registered.
    kit::Application::shared().registeredForRemoteNotifications = false;

    fill(login, kStudentPhone, kStudentPassword);
    ASSERT_TRUE(kit::testing::tap(login->loginButton));
    EXPECT_TRUE(MyMBProgressHUD::isShow());
    ASSERT_TRUE(waitFor([&] { return rootScreenName() == "MainTabViewController"; }));
    EXPECT_FALSE(MyMBProgressHUD::isShow());
    EXPECT_EQ(defaults().stringForKey("userIdNumber"), "1");
    EXPECT_EQ(LoginSession::password(), kStudentPassword);
    EXPECT_TRUE(configured);
    // Comparing the whole list also shows that the tap was routed exactly once.
    EXPECT_EQ(routed, std::vector<std::string>{"rank"});
    EXPECT_FALSE(delegate->clickvo);
    EXPECT_TRUE(kit::Application::shared().registeredForRemoteNotifications);
    // The tab bar is the root itself, not inside a navigation stack.
    EXPECT_EQ(window->rootViewController()->className(), "MainTabViewController");
}

TEST_F(LoginOnStandIn, AWrongPasswordShowsTheServersTextAndWritesNothing) {
    auto login = showLogin();
    // Quotes, a backslash, & and % are characters that JSON or form encoding treats specially. The
    // field must show the same text again after the refusal.
    fill(login, kStudentPhone, "wrong!@#$%^&*()_+-=[]{};':\",./<>?`~\\|");
    ASSERT_TRUE(kit::testing::tap(login->loginButton));
    ASSERT_TRUE(waitFor([] { return !MyMBProgressHUD::isShow(); }));
    EXPECT_EQ(kit::testing::lastToast(), "密码错误");
    EXPECT_EQ(rootScreenName(), "LoginCon");
    EXPECT_FALSE(LoginSession::isSignedIn());
    // An empty optional: the refused password must not be kept for the session.
    EXPECT_FALSE(LoginSession::password());
    EXPECT_EQ(login->phoneFieldView->text(), kStudentPhone);
    EXPECT_EQ(login->passworldFieldView->text(), "wrong!@#$%^&*()_+-=[]{};':\",./<>?`~\\|");
}

TEST_F(LoginOnStandIn, PresentedLoginDismissesThenTellsTheScreensBelow) {
    auto login = presentLogin();
    // The block and the notices write to one list, so their order relative to each other can be
    // compared, not just their number.
    std::vector<std::string> heard;
    int backs = 0;
    login->TapBackBlock = [&](const kit::Value& value) {
        // The block is called with a nil value; it learns that the login is over, not who logged
        // in.
        EXPECT_TRUE(value.isNil());
        ++backs;
        heard.push_back("back");
    };
    for (const char* name : {"UpdateUserHeadImageNotification", "UpdateNickNameStringNotification",
                             "UpdateToolBarImageNotification", "UpdateNoticationChangeNotification"}) {
        // name is captured by value because the loop variable changes with each round, while heard
        // is captured by reference so that all observers share the list.
        kit::NotificationCenter::defaultCenter().addObserver(
            name, nullptr, [&heard, name](const kit::Notification&) { heard.push_back(name); });
    }
    // Two different counts, so swapping the school and personal messages would show in the
    // defaults below.
    shellHooks().countUnseenSchoolMessages = [] { return std::int64_t(3); };
    shellHooks().countUnseenMyMessages = [] { return std::int64_t(4); };
    fill(login, kStudentPhone, kStudentPassword);
    ASSERT_TRUE(kit::testing::tap(login->loginButton));
    // Ends with the answer, before the clock has been advanced for the dismissal; the empty list
    // checked next depends on that gap.
    ASSERT_TRUE(waitFor([&] { return LoginSession::isSignedIn() && !MyMBProgressHUD::isShow(); }));
    EXPECT_TRUE(heard.empty()); // nothing before the login screen is gone
    kit::testing::advance(1);
    EXPECT_EQ(backs, 1);
    EXPECT_FALSE(kit::testing::presentedViewController());
    // The block runs first, then the four notices in this order, each once.
    EXPECT_EQ(heard, (std::vector<std::string>{
                         "back", "UpdateUserHeadImageNotification", "UpdateNickNameStringNotification",
                         "UpdateToolBarImageNotification", "UpdateNoticationChangeNotification"}));
    EXPECT_EQ(defaults().integerForKey("noSeeSchoolMessage"), 3);
    EXPECT_EQ(defaults().integerForKey("noSeeMyMessage"), 4);
}

TEST_F(LoginOnStandIn, RegisterPushesTheFirstStepWithTheMode) {
    auto login = presentLogin();
    ASSERT_TRUE(kit::testing::tap(login->sugestButton));
    kit::testing::advance(1);
    auto stack = login->navigationController()->viewControllers();
    ASSERT_EQ(stack.size(), 2u);
    auto first = std::dynamic_pointer_cast<RegisterFirstCon>(stack.back());
    ASSERT_TRUE(first);
    // The flag has to travel from the login to the register step, which otherwise would not know
    // that it runs over another screen.
    EXPECT_TRUE(first->isExti);
    EXPECT_TRUE(first->hidesBottomBarWhenPushed);
    // The first step sends a request as it opens. Waiting for the answer makes sure the log has
    // its line and leaves no exchange running at the end of the test.
    settle(*first);
    EXPECT_FALSE(logLines(standInLog(), "config/fastregister").empty());
}

TEST_F(LoginOnScript, PhoneAndPasswordChecksComeFirst) {
    auto login = showLogin();
    struct Case {
        const char* phone;
        const char* password;
        const char* toast;
    };
    // The phone must be exactly eleven ASCII digits as typed. Spaces, a country prefix, a letter
    // in eleventh place, ten digits, twelve digits and full-width digits are all refused, and
    // nothing is stripped or converted first. The last row has a valid phone, so it gets as far as
    // the password check.
    const Case cases[] = {
        {"138 0000 0001", "pw", "请输入正确的手机号"},        {"+8613800000001", "pw", "请输入正确的手机号"},
        {"1380000000a", "pw", "请输入正确的手机号"},          {"1380000000", "pw", "请输入正确的手机号"},
        {"138000000011", "pw", "请输入正确的手机号"},         {"", "pw", "请输入正确的手机号"},
        {"１３８００００００１", "pw", "请输入正确的手机号"}, {"13800000001", "", "密码不能为空"},
    };
    for (const auto& c : cases) {
        // A fresh toast centre for each row lets the exact comparison below show that one message
        // was given, not two.
        kit::ToastCenter::resetDefaultCenter();
        fill(login, c.phone, c.password);
        ASSERT_TRUE(kit::testing::tap(login->loginButton));
        EXPECT_EQ(toasts(), std::vector<std::string>{c.toast}) << c.phone;
        EXPECT_FALSE(MyMBProgressHUD::isShow());
        EXPECT_EQ(login->phoneFieldView->text(), c.phone);
    }
    // Covers all the rows: none of the refused inputs reached the server.
    EXPECT_TRUE(sent("user/identification/login").empty());
}

TEST_F(LoginOnScript, APasswordOfSpacesIsSentAsTyped) {
    script("user/identification/login", R"({"error":1,"message":"密码错误"})");
    auto login = showLogin();
    // Eleven digits are enough, even starting with 2. The three blanks are not trimmed to nothing,
    // so the empty password check lets them through.
    fill(login, "23800000001", "   ");
    ASSERT_TRUE(kit::testing::tap(login->loginButton));
    ASSERT_TRUE(waitFor([&] { return !MyMBProgressHUD::isShow(); }));
    ASSERT_EQ(sent("user/identification/login").size(), 1u);
    EXPECT_EQ(sent("user/identification/login")[0].param("account"), "23800000001");
    // The message from the reply is shown, not the general failure text that a broken answer leads
    // to.
    EXPECT_EQ(kit::testing::lastToast(), "密码错误");
}

TEST_F(LoginOnScript, AFailingOrSlowServerKeepsTheInputAndWritesNothing) {
    struct Case {
        const char* name;
        ServerReply reply;
    };
    // The replies are chosen to look partly right. The first has a body saying error 0, but its
    // status 500 must win. "no user id" is valid JSON reporting success, yet without an id it is
    // no login, and "cut short" breaks off just before the value of the id.
    const Case cases[] = {
        {"status 500", ServerReply::json(R"({"error":0})", 500)},
        {"slow then 500", ServerReply::text("oops", "text/html", 500).withDelay(0.3)},
        {"not JSON", ServerReply::text("<html>", "text/html")},
        {"no user id", ServerReply::json(R"({"error":0,"data":{"nickname":"x"}})")},
        {"cut short", ServerReply::json(R"({"error":0,"data":{"userId":)")},
    };
    // One screen serves all five rows, so each failure must also leave it ready for another
    // attempt.
    auto login = showLogin();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kit::ToastCenter::resetDefaultCenter();
        script("user/identification/login", c.reply);
        fill(login, "13800000001", "secret");
        ASSERT_TRUE(kit::testing::tap(login->loginButton));
        ASSERT_TRUE(waitFor([&] { return !MyMBProgressHUD::isShow(); }));
        kit::testing::runUntilIdle();
        // back() on an empty vector is undefined, so the test stops here if no toast came.
        ASSERT_FALSE(toasts().empty());
        EXPECT_EQ(toasts().back(), "登录失败!");
        EXPECT_EQ(login->phoneFieldView->text(), "13800000001");
        EXPECT_EQ(login->passworldFieldView->text(), "secret");
        EXPECT_FALSE(LoginSession::isSignedIn());
        EXPECT_FALSE(LoginSession::password());
        // The "no user id" reply carries the nickname "x"; it must not be written before the id
        // has been found.
        EXPECT_TRUE(defaults().objectForKey("nickName").isNone());
        EXPECT_EQ(rootScreenName(), "LoginCon");
    }
}

TEST_F(LoginOnScript, GuestEntry) {
    // From the root: the tab bar inside a navigation stack, nothing said.
    auto login = showLogin();
    // The same counter runs through all three parts: it stays 0 in the first two, so the 1 at the
    // end comes from the third.
    int heard = 0;
    kit::NotificationCenter::defaultCenter().addObserver("UpdateUserHeadImageNotification", nullptr,
                                                         [&](const kit::Notification&) { ++heard; });
    ASSERT_TRUE(kit::testing::tap(login->youKeButton));
    // The root is checked right after the tap, without a wait, since entering as a guest sends no
    // login request. Unlike after a login, the tab bar sits inside a navigation stack here.
    auto stack = std::dynamic_pointer_cast<kit::NavigationController>(window->rootViewController());
    ASSERT_TRUE(stack);
    EXPECT_EQ(rootInside(stack)->className(), "MainTabViewController");
    EXPECT_EQ(heard, 0);

    // Presented without a block: dismissed, nothing follows.
    auto presented = presentLogin();
    ASSERT_TRUE(kit::testing::tap(presented->youKeButton));
    kit::testing::advance(1);
    EXPECT_FALSE(kit::testing::presentedViewController());
    EXPECT_EQ(heard, 0);

    // Presented with a block: the block, then the notices.
    presented = presentLogin();
    int backs = 0;
    // Setting the block is the one difference from the part before, and it decides whether the
    // notices are posted.
    presented->TapBackBlock = [&](const kit::Value&) { ++backs; };
    ASSERT_TRUE(kit::testing::tap(presented->youKeButton));
    kit::testing::advance(1);
    EXPECT_EQ(backs, 1);
    EXPECT_EQ(heard, 1);
    // The screens below are told to refresh just as after a login, but a guest has no session.
    EXPECT_FALSE(LoginSession::isSignedIn());
}

TEST_F(LoginOnScript, CheckBoxPhoneAndReturnKey) {
    // Both defaults must be in place before the screen is made, because it takes the phone number
    // from them as it opens.
    defaults().setObject(kit::Value("13800000009"), "tel");
    defaults().setBool(true, "autoLogin");
    auto login = showLogin();
    EXPECT_EQ(login->phoneFieldView->text(), "13800000009");
    EXPECT_TRUE(login->navigationController()->isNavigationBarHidden());
    // The shared keyboard manager is off while this screen shows, since the login moves its own
    // view out of the keyboard's way.
    EXPECT_FALSE(kit::KeyboardManager::sharedManager()->enable);

    // checkButton and forgetButton switch the same setting, so two taps take it from true to false
    // and back to true.
    ASSERT_TRUE(kit::testing::tap(login->checkButton));
    EXPECT_FALSE(defaults().boolForKey("autoLogin"));
    ASSERT_TRUE(kit::testing::tap(login->forgetButton));
    EXPECT_TRUE(defaults().boolForKey("autoLogin"));

    // Return in the phone field moves on; in the password field it logs in.
    script("user/identification/login", R"({"error":1,"message":"用户不存在"})");
    // Typing nothing leaves the number from the defaults in the field; the login further down
    // needs it to pass the phone check.
    ASSERT_TRUE(kit::testing::typeText(login->phoneFieldView, ""));
    kit::testing::pressReturn(login->phoneFieldView);
    EXPECT_TRUE(login->passworldFieldView->isFirstResponder());
    ASSERT_TRUE(kit::testing::typeText(login->passworldFieldView, "p@ss"));
    kit::testing::pressReturn(login->passworldFieldView);
    // Both conditions are needed. The indicator is also down before the request begins, so waiting
    // for it alone could end too early.
    ASSERT_TRUE(
        waitFor([&] { return !sent("user/identification/login").empty() && !MyMBProgressHUD::isShow(); }));
    kit::testing::runUntilIdle();
    EXPECT_EQ(kit::testing::lastToast(), "用户不存在");
}

TEST_F(LoginOnScript, ForgottenPasswordNeedsTheNetwork) {
    auto login = showLogin();
    // Kept so that it can be put back, because the hook is shared state and not part of this
    // screen.
    const auto saved = baseHooks().isReachable;
    baseHooks().isReachable = [] { return false; };
    ASSERT_TRUE(kit::testing::tap(login->wangjiButton));
    EXPECT_EQ(kit::testing::lastToast(), "当前网络不可用，请检查你的网络设置");
    // Still the login alone: without a network no page is pushed.
    EXPECT_EQ(login->navigationController()->viewControllers().size(), 1u);
    baseHooks().isReachable = [] { return true; };
    ASSERT_TRUE(kit::testing::tap(login->wangjiButton));
    kit::testing::advance(1);
    ASSERT_EQ(login->navigationController()->viewControllers().size(), 2u);
    // The page is recognised by its class name and attached value, so the test does not need its
    // type.
    auto page = login->navigationController()->topViewController();
    EXPECT_EQ(page->className(), "WebViewCon");
    EXPECT_EQ(page->attached("webUrl").integerValue(), 1);
    EXPECT_TRUE(page->hidesBottomBarWhenPushed);
    baseHooks().isReachable = saved;
}

} // namespace
} // namespace pellak::testing

namespace pellak::testing {
namespace {

TEST_F(LoginOnScript, OnAShortNarrowScreenTheKeyboardLiftsThePasswordField) {
    // Must come before showLogin(), so that the screen is laid out for this size. The window was
    // made in SetUp with the earlier size and has to be adjusted as well.
    kit::Screen::main().setSize({320, 480});
    window->setFrame(kit::Screen::main().bounds());
    auto login = showLogin();
    ASSERT_TRUE(kit::testing::tap(login->passworldFieldView));
    kit::testing::advance(1);
    // A lifted view has its top above the window's, so minY is negative.
    const double top = login->view()->frame().minY();
    EXPECT_LT(top, 0);
    // The password field's bottom sits above the keyboard (216 points high).
    EXPECT_LE(login->passworldFieldView->frame().maxY() + top, 480 - 216);

    // A tap on the view ends editing and brings the view back.
    kit::testing::tapAt(window, {160, 60});
    kit::testing::advance(1);
    EXPECT_FALSE(login->passworldFieldView->isFirstResponder());
    EXPECT_EQ(login->view()->frame().minY(), 0);

    // Leaving the screen switches the keyboard manager back on and asks for the configuration.
    int asked = 0;
    // Added after the login is showing, so it counts just what leaving the screen posts.
    kit::NotificationCenter::defaultCenter().addObserver("UpdateConfigureVersionNotify", nullptr,
                                                         [&](const kit::Notification&) { ++asked; });
    // Replacing the root takes the login off the screen, which is what triggers both effects
    // checked below.
    window->setRootViewController(kit::create<kit::ViewController>());
    kit::testing::runUntilIdle();
    EXPECT_TRUE(kit::KeyboardManager::sharedManager()->enable);
    EXPECT_EQ(asked, 1);
}

TEST_F(LoginOnScript, OnAWideScreenTheViewStays) {
    // The height is the same 480 as in the test before, and just the width differs, so it is the
    // width that keeps the view from being lifted.
    kit::Screen::main().setSize({375, 480});
    window->setFrame(kit::Screen::main().bounds());
    auto login = showLogin();
    ASSERT_TRUE(kit::testing::tap(login->passworldFieldView));
    kit::testing::advance(1);
    EXPECT_EQ(login->view()->frame().minY(), 0);
}

} // namespace
} // namespace pellak::testing

namespace pellak::testing {
namespace {

TEST_F(LoginOnStandIn, ALoginPushedOntoAStackNobodyPresentedStepsBack) {
    // As a page asking for a login pushes it, with its own presented flag.
    auto page = kit::create<kit::ViewController>();
    showInStack(page);
    auto login = kit::create<LoginCon>();
    // The flag says presented although the login is pushed. Finishing must therefore go by how the
    // screen was really opened, as there is nothing to dismiss here.
    login->isExti = true;
    int backs = 0;
    login->TapBackBlock = [&](const kit::Value&) { ++backs; };
    page->navigationController()->pushViewController(login, false);
    kit::testing::runUntilIdle();
    fill(login, kStudentPhone, kStudentPassword);
    ASSERT_TRUE(kit::testing::tap(login->loginButton));
    ASSERT_TRUE(waitFor([&] { return LoginSession::isSignedIn() && !MyMBProgressHUD::isShow(); }));
    kit::testing::advance(1);
    EXPECT_EQ(backs, 1);
    // The login is popped and the page that asked for it is back on top; the root was not replaced
    // by the tab bar.
    EXPECT_EQ(page->navigationController()->topViewController(), page);
}

} // namespace
} // namespace pellak::testing
