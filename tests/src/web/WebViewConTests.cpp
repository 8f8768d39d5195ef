#include "CoreLib/ViewController+HUD.h"
#include "WebScreenFixture.h"
#include "base/BSViewController.h"
#include "kit/foundation/FileManager.h"
#include "kit/render/Renderer.h"
#include "kit/testing/UI.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/ScrollView.h"
#include "util/Common.h"
#include "web/FileTool.h"
#include "web/VornWebViewController.h"
#include "web/WebViewCon.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace pellak;
using namespace webtest;

namespace {

// Adds the page files and a lighter send to the shared fixture. Tests may delete files, since
// SetUp writes them again before the next one.
class WebViewConTest : public WebScreenTest {
protected:
    void SetUp() override {
        WebScreenTest::SetUp();
        package = FileTool::getDocumentPathWith("html5");
        // Comes before the writes below, which need the pages folder to exist.
        std::filesystem::create_directories(package + "/pages");
        for (const char* name :
             {"userIndex.html", "noticeDetail.html", "address.html", "retrievePassword.html", "about.html"}) {
            // The title is what a screen shows after a successful load, so a test can tell from it
            // that the local file was read.
            kit::FileManager::writeAtomically(package + "/pages/" + name, "<title>本地</title>");
        }
    }
    std::shared_ptr<WebViewCon> make(long code) {
        auto screen = kit::create<WebViewCon>();
        // Set before the screen is shown, because the first load depends on it.
        screen->webUrl = code;
        return screen;
    }
    // Hides the fixture's send of the same name. This one does not advance the clock, so toasts
    // may still be up when it returns, and a test that counts seconds can start from zero.
    void send(const std::shared_ptr<WebViewCon>& screen, const std::string& command) {
        kit::HeadlessWebEngine::of(*screen->webView())->pageNavigates(command);
        kit::testing::runUntilIdle();
    }
    // Taps the button of that title in whichever window shows it (the app's alerts have their own).
    bool tapButton(const std::string& title) {
        // Takes the first window that has such a button, and reports false when none has, so a
        // test can stop with an assertion.
        for (const auto& w : kit::Application::shared().windows()) {
            if (auto button = kit::testing::findButton(w, title)) {
                return kit::testing::tap(std::static_pointer_cast<kit::View>(button));
            }
        }
        return false;
    }
    std::string package;
};

TEST_F(WebViewConTest, FirstPageOfTheNoticeDetail) {
    auto screen = make(13);
    screen->noticeId = "42";
    show(screen);
    // User, school and version come from the fixture's defaults. Values that are not set are
    // written as "(null)" and not left out, and the notice id is added at the end.
    EXPECT_EQ(screen->urlFirst(), "file://" + package +
                                      "/pages/noticeDetail.html?userId=7&schoolId=10&from=IOS&version=1.4.1&"
                                      "classGradeId=(null)&eduAccount=(null)&eduPassword=(null)"
                                      "&isUpdateMessage=0&noticeId=42");
    EXPECT_EQ(screen->title(), "本地");
    // After a load that worked the temporary bar has to be gone; the test with a missing package
    // expects it to stay.
    EXPECT_FALSE(screen->view()->viewWithTag(WebViewCon::kTempNavBarTag));
}

// A local page is a screen of the app's as any other: while it shows it is the screen recorded on
// display and counted in the page statistics; and its page does not bounce.
TEST_F(WebViewConTest, ALocalPageIsRecordedAndCountedWhileItShows) {
    // A copy, not a reference: the hooks are shared by the whole process and are put back from it
    // at the end.
    const BaseHooks saved = baseHooks();
    std::vector<std::string> heard;
    baseHooks().screenWillAppear = [&](const std::shared_ptr<kit::ViewController>& screen) {
        heard.push_back("appear " + screen->className());
    };
    baseHooks().screenWillDisappear = [&](const std::shared_ptr<kit::ViewController>& screen) {
        heard.push_back("disappear " + screen->className());
    };
    auto screen = make(13);
    screen->noticeId = "42";
    show(screen);
    // The root screen is a plain kit screen and does not go through these hooks, so a single entry
    // is expected.
    EXPECT_EQ(heard, std::vector<std::string>{"appear WebViewCon"});
    EXPECT_FALSE(screen->webView()->scrollView()->bounces);
    // The page has no history here, so the button leaves the screen and does not step back.
    screen->leftButtonClick();
    kit::testing::advance(1);
    EXPECT_EQ(navigation->topViewController(), root);
    EXPECT_EQ(heard, (std::vector<std::string>{"appear WebViewCon", "disappear WebViewCon"}));
    // The hooks refer to the local list heard, so they must not outlive this test. An ASSERT added
    // above would leave early and skip this line.
    baseHooks() = saved;
}

TEST_F(WebViewConTest, MissingPageShowsTheLoadFailureAndKeepsTheBar) {
    // Removes the whole package after SetUp has written it, so the screen finds neither folder nor
    // page.
    std::filesystem::remove_all(package);
    auto screen = make(1);
    show(screen);
    EXPECT_EQ(kit::testing::lastToast(), "加载出错，请重试");
    auto bar = screen->view()->viewWithTag(WebViewCon::kTempNavBarTag);
    ASSERT_TRUE(bar);
    // The base screen's temporary bar: the app's gradient, from its first colour to its second.
    auto drawn = kit::render::snapshot(bar, 1);
    ASSERT_TRUE(drawn);
    // Samples a point near either end, since a gradient cannot be told from a flat colour at one
    // point. The green parts are 203 / 255 = 0.796 and 222 / 255 = 0.871; they lie 0.075 apart, so
    // with a tolerance of 0.02 one flat colour cannot pass both checks.
    const kit::Color left = drawn->colorAt(1, 10);
    const kit::Color right = drawn->colorAt(static_cast<int>(bar->bounds().width()) - 2, 10);
    EXPECT_NEAR(left.green(), 0xcb / 255.0, 0.02);
    EXPECT_NEAR(right.green(), 0xde / 255.0, 0.02);
    // With the package missing, the screen also asks the services to update the pages.
    EXPECT_NE(std::find(services->calls.begin(), services->calls.end(), "updateHtml"), services->calls.end());
    // Nothing was loaded: an address without a file would name the root folder.
    EXPECT_TRUE(kit::HeadlessWebEngine::of(*screen->webView())->history().empty());
    EXPECT_FALSE(screen->webView()->request());
    // The temporary bar's back button leaves the screen.
    screen->leftButtonClick();
    kit::testing::advance(1);
    EXPECT_EQ(navigation->topViewController(), root);
}

// Codes without a page of their own, and a package that lacks the page, load nothing either.
TEST_F(WebViewConTest, CodesWithoutAPageLoadNothing) {
    // Just this file is removed while the other four stay, which covers a package that is there
    // but lacks one page.
    std::filesystem::remove(package + "/pages/about.html");
    for (long code : {3L, 9L, 15L, 0L, -1L, 5L}) {
        SCOPED_TRACE(code);
        auto screen = make(code);
        show(screen);
        EXPECT_TRUE(kit::HeadlessWebEngine::of(*screen->webView())->history().empty());
        EXPECT_EQ(kit::testing::lastToast(), "加载出错，请重试");
        // Leaves the stack at the root, so the next code is tried from the same start.
        navigation->popToRootViewController(false);
        kit::testing::runUntilIdle();
    }
}

TEST_F(WebViewConTest, LocalPagesTakeTheirOwnCommands) {
    auto screen = make(2);
    show(screen);
    // This command and the two after it are not for local pages. They must pass without opening a
    // screen or asking for the pay password.
    send(screen, "ios://showOtherUser--42");
    send(screen, "ios://iosPayPassword");
    send(screen, "ios://signin");
    EXPECT_TRUE(services->screens.empty());
    EXPECT_TRUE(std::none_of(services->calls.begin(), services->calls.end(),
                             [](const std::string& c) { return c == "payPassword"; }));
    // What follows the slash does not reach the request: the user id is the signed-in 7 and not
    // "anything".
    send(screen, "ios://updateUserInfo/anything");
    EXPECT_EQ(services->calls.back(), "getUserInfo 7");
    // A chat link is no command here: it loads, and fails.
    send(screen, "iossend://x-a-b");
    EXPECT_EQ(screen->urlReturn(), "iossend://x-a-b");
    EXPECT_EQ(kit::testing::lastToast(), "加载出错，请重试");
}

TEST_F(WebViewConTest, BlacklistButtons) {
    auto screen = make(2);
    screen->otherId = "55";
    show(screen);
    // The last part of the command is the blacklist record, kept as blackNameId, and the 1 before
    // it gives the title expected here; with 0 the title is the other one.
    send(screen, "ios://showOrHiddenNavRight/1/77");
    EXPECT_EQ(screen->blackNameId, "77");
    EXPECT_EQ(screen->title(), "TA的主页");
    // The removal goes to the page as a script call with the record quoted, not to the services.
    screen->delteBlackName();
    EXPECT_EQ(kit::HeadlessWebEngine::of(*screen->webView())->evaluatedScripts().back(),
              "deleteBlackUser(\"77\")");
    send(screen, "ios://showOrHiddenNavRight/0/1");
    EXPECT_EQ(screen->title(), "黑名单");

    // Without a record checkBlackName takes the adding path, so the id left from the commands
    // above has to go first.
    screen->blackNameId.reset();
    screen->checkBlackName(); // the page answers nothing: not blacklisted
    kit::testing::runUntilIdle();
    // The request is made after the user confirms, so the alert's button has to be found and
    // tapped.
    ASSERT_TRUE(tapButton("确认"));
    kit::testing::advance(1);
    EXPECT_EQ(services->calls.back(), "addBlack 55");
    // The id comes from the recording services' answer, and holding it turns the next check into a
    // removal.
    EXPECT_EQ(screen->blackNameId, "901");

    services->succeed = false;
    screen->checkBlackName();
    kit::testing::runUntilIdle();
    ASSERT_TRUE(tapButton("确认"));
    kit::testing::advance(1);
    EXPECT_EQ(services->calls.back(), "deleteBlack 901");
    // The removal failed, so the record has to stay; clearing it would make the screen treat the
    // user as no longer blacklisted.
    EXPECT_EQ(screen->blackNameId, "901");
}

TEST_F(WebViewConTest, ClosingByPageCode) {
    // The column barHidden is read for pushed pages alone. A presented page sits in its own stack,
    // so in those rows the value has no effect.
    struct Case {
        long code;
        bool presented;
        bool barHidden;
    };
    const Case cases[] = {{2, true, false}, {8, false, false}, {1, false, true}, {5, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        auto screen = make(c.code);
        if (c.presented) {
            // The page gets a navigation stack of its own, and closing it must dismiss the whole
            // presentation from the root.
            root->presentViewController(kit::create<kit::NavigationController>(screen), false);
            kit::testing::advance(1);
        } else {
            show(screen);
        }
        screen->closeContronller();
        kit::testing::advance(1);
        // Closing also takes the web view out of its parent, whichever way the screen was shown.
        EXPECT_FALSE(screen->webView()->superview());
        if (c.presented) {
            EXPECT_FALSE(root->presentedViewController());
        } else {
            EXPECT_EQ(navigation->topViewController(), root);
            // The fixture's bar is left as the page code asks: shown after code 8, hidden after
            // code 1.
            EXPECT_EQ(navigation->isNavigationBarHidden(), c.barHidden);
        }
    }
}

// The user's own page, presented with the bar shown, has the app's bar (its colour, a white title)
// and the back arrow on it, which closes the page.
TEST_F(WebViewConTest, TheOwnPageShowsTheAppsBarWithTheBackArrow) {
    auto screen = make(2);
    // Set before the stack is presented, so the choice is known when the screen appears.
    screen->isShowNav = true;
    auto stack = kit::create<kit::NavigationController>(screen);
    root->presentViewController(stack, false);
    kit::testing::advance(1);
    ASSERT_FALSE(stack->isNavigationBarHidden());
    const auto bar = stack->navigationBar();
    EXPECT_TRUE(bar->barTintColor());
    EXPECT_FALSE(bar->isTranslucent());
    ASSERT_TRUE(bar->titleTextAttributes().foregroundColor);
    EXPECT_EQ(*bar->titleTextAttributes().foregroundColor, kit::Color::whiteColor());
    const auto back = screen->navigationItem()->leftBarButtonItem();
    // Both parts are checked before the tap, because the arrow is a custom view inside the bar
    // item and the tap goes to that view.
    ASSERT_TRUE(back && back->customView());
    ASSERT_TRUE(kit::testing::tap(back->customView()));
    kit::testing::advance(1);
    EXPECT_FALSE(root->presentedViewController());
}

// A screen that draws its own header: it hides the bar whenever it appears.
class OwnHeaderScreen : public kit::ViewController {
public:
    // The base version runs first, then the bar is hidden without animation. Outside a stack there
    // is no bar and the step is left out.
    void viewWillAppear(bool animated) override {
        kit::ViewController::viewWillAppear(animated);
        if (auto stack = navigationController()) {
            stack->setNavigationBarHidden(true, false);
        }
    }
};

// Closing a page by either of its commands sets the bar before the screen below appears, so that
// screen's own choice stands: no empty bar over a screen that draws its own header.
TEST_F(WebViewConTest, ClosingAPageLeavesTheBarToTheScreenBelow) {
    for (const char* command : {"ios://closeWebCon", "ios://closeContronller"}) {
        SCOPED_TRACE(command);
        auto below = kit::create<OwnHeaderScreen>();
        show(below);
        // Confirms the start: the lower screen has hidden the bar, and the page pushed next shows
        // it again.
        ASSERT_TRUE(navigation->isNavigationBarHidden());
        auto page = make(8);
        page->isShowNav = true;
        show(page);
        ASSERT_FALSE(navigation->isNavigationBarHidden());
        send(page, command);
        kit::testing::advance(1);
        EXPECT_EQ(navigation->topViewController(), below);
        // If the page set the bar after the lower screen's viewWillAppear, it would undo that
        // screen's choice and this would fail.
        EXPECT_TRUE(navigation->isNavigationBarHidden());
        // Takes the lower screen off as well, so the second command starts from the root.
        navigation->popToRootViewController(false);
        kit::testing::runUntilIdle();
    }
}

TEST_F(WebViewConTest, BackButtonStepsBackThenCloses) {
    auto screen = make(8);
    show(screen);
    // The next address must be known to the engine before the page goes there, so that the load
    // succeeds and joins the history behind the local page.
    kit::HeadlessWebEngine::setPage("http://pages.own.example:83/next.html", {});
    send(screen, "http://pages.own.example:83/next.html");
    ASSERT_TRUE(screen->webView()->canGoBack());
    screen->leftButtonClick();
    kit::testing::advance(1);
    EXPECT_EQ(navigation->topViewController(), screen);
    // One step back returns to the first page, so nothing is left to go back to and the next click
    // takes the other path.
    EXPECT_FALSE(screen->webView()->canGoBack());
    screen->leftButtonClick(); // no history: the screen goes
    kit::testing::advance(1);
    EXPECT_EQ(navigation->topViewController(), root);
}

} // namespace

namespace {

TEST_F(WebViewConTest, APageThatNeverFinishesIsStoppedWithAMessage) {
    kit::ScriptedPage endless;
    // The load starts and stays open, so just the screen's own time limit can end it.
    endless.neverFinishes = true;
    kit::HeadlessWebEngine::setPage("http://pages.own.example:83/slow.html", endless);
    auto screen = make(5);
    show(screen);
    // This class's send lets no time pass, so the limit can be measured from here: the two steps
    // below add up to exactly kPageLoadTimeout. The fixture's version would have used up two
    // seconds already.
    send(screen, "http://pages.own.example:83/slow.html");
    EXPECT_TRUE(screen->webView()->isLoading());
    EXPECT_TRUE(screen->view()->viewWithTag(HUD::kLoadingCoverTag));
    kit::testing::advance(WebViewCon::kPageLoadTimeout - 2);
    EXPECT_TRUE(screen->webView()->isLoading());
    kit::testing::advance(2);
    EXPECT_FALSE(screen->webView()->isLoading());
    // The loading cover has to go together with the load, or it would stay over the screen.
    EXPECT_FALSE(screen->view()->viewWithTag(HUD::kLoadingCoverTag));
    kit::testing::advance(3);
    auto history = kit::testing::toastHistory();
    // Three more seconds let further toasts appear before the count, so stopping the load must not
    // add a second failure message to that of the time limit.
    EXPECT_EQ(std::count(history.begin(), history.end(), "加载出错，请重试"), 1);
}

} // namespace
