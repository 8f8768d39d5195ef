// The shell's screens: the guide pages, the root tab bar, the navigation controller's swipe-back
// rule and back button, and the screens named by class.

#include "AppFixture.h"

#include "app/AdverController.h"
#include "app/AppScreens.h"
#include "app/BSNavigationController.h"
#include "app/MainTabViewController.h"
#include "app/ScreenNames.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/Settings.h"
#include "kit/graphics/Image.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/Gestures.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/ScreenRegistry.h"
#include "kit/ui/TabBar.h"

#include "kit/ui/Screen.h"

#include <gtest/gtest.h>

namespace pellak::testing {
namespace {

// Fixture for the shell's tests: a key window the size of the main screen, with show() to put a
// controller into it as root. GuideTest and TabsTest extend it with a guide in a hidden-bar stack
// and with a tab controller made on request. The navigation and by-name tests use it as it is and
// build their own stacks. Tests drive the screens through taps, swipes and notifications, let time
// or the event loop run, and then read the resulting stacks, items and defaults.
class ShellScreensTest : public AppTest {
protected:
    // An override in a subclass has to call this first, because show() dereferences window without
    // a check.
    void SetUp() override {
        AppTest::SetUp();
        window = kit::create<kit::Window>(kit::Screen::main().bounds());
        window->makeKeyAndVisible();
    }
    // The loop runs until idle so that work queued by the change of root is done before a test
    // looks at the screens.
    void show(const kit::ViewControllerPtr& root) {
        window->setRootViewController(root);
        kit::testing::runUntilIdle();
    }
    std::shared_ptr<kit::Window> window;
};

// ---- Guide pages ------------------------------------------------------------------------------

class GuideTest : public ShellScreensTest {
protected:
    // The guide sits at the root of a navigation stack whose bar is hidden before the stack is
    // shown. The fixture keeps its own pointer to the guide, so its scroll view can still be
    // examined after the login screen has taken over as root.
    void SetUp() override {
        ShellScreensTest::SetUp();
        guide = kit::create<AdverController>();
        auto stack = kit::create<BSNavigationController>(guide);
        stack->setNavigationBarHidden(true);
        show(stack);
    }
    // Gives the nearest page, not the page last passed: adding 0.5 before the cast rounds an
    // offset that is not negative. With a width of 320, an offset of 479 gives page 1 and 480
    // gives page 2.
    long page() const {
        return static_cast<long>(guide->contentScrollView->contentOffset().x / guide->frame.width() + 0.5);
    }
    std::shared_ptr<AdverController> guide;
};

TEST_F(GuideTest, PagingThroughToTheStartButtonEndsInTheLoginScreen) {
    EXPECT_EQ(guide->count, 4);
    EXPECT_EQ(guide->contentScrollView->contentSize().width, 4 * kit::Screen::main().bounds().width());
    for (long i = 0; i < 3; ++i) {
        // The width is tested along with the tag so that the 60-point skip buttons and the
        // 200-point start button cannot match, whatever tags they carry.
        auto picture =
            kit::testing::findView<kit::Button>(guide->contentScrollView, [i](const kit::Button& b) {
                return b.tag == i && b.frame().width() == kit::Screen::main().bounds().width();
            });
        ASSERT_TRUE(picture);
        // The action is called directly with the page's button, so this loop checks the paging and
        // not the hit testing. The start button below goes through a real tap.
        guide->buttonAction(*picture);
        // An animated scroll needs time to end; without it page() could read an offset on the way
        // between two pages.
        kit::testing::advance(1);
        EXPECT_EQ(page(), i + 1);
    }
    auto start = kit::testing::findButton(guide->contentScrollView, AdverController::kStartTitle);
    ASSERT_TRUE(start);
    // The button is 200 x 40, centred across, with its top 80 points above the bottom edge. On a
    // 375 x 667 screen that is x = 87.5 and y = 587.
    EXPECT_EQ(start->frame(), kit::Rect((kit::Screen::main().bounds().width() - 200) / 2,
                                        kit::Screen::main().bounds().height() - 80, 200, 40));
    ASSERT_TRUE(kit::testing::tap(start));
    // Time moves on by just the length of the fade, so the login screen has to be the root by the
    // time the fade ends, not some time later.
    kit::testing::advance(AdverController::kFadeDuration);
    EXPECT_EQ(rootScreenName(), "LoginCon");
    // The guide's scroll view must have been taken out of its parent as well; the guide object
    // itself is still held by the fixture.
    EXPECT_FALSE(guide->contentScrollView->superview());
}

// The launch decodes the first page's picture alone; every later page has its picture before it
// scrolls into sight.
TEST_F(GuideTest, EachPagesPictureComesBeforeThePageShows) {
    const double width = kit::Screen::main().bounds().width();
    // Full-width image views are the page pictures. The checks below go by index, so they rely on
    // findViews() returning the pictures in page order.
    auto pictures = kit::testing::findViews<kit::ImageView>(
        guide->contentScrollView, [width](const kit::ImageView& v) { return v.frame().width() == width; });
    ASSERT_EQ(pictures.size(), 4u);
    // Reads the images anew at each call, so the same four views can be compared before and after
    // each scroll. A view with an image set counts as decoded.
    auto decoded = [&] {
        std::vector<bool> out;
        for (const auto& picture : pictures) {
            out.push_back(picture->image() != nullptr);
        }
        return out;
    };
    EXPECT_EQ(decoded(), (std::vector<bool>{true, false, false, false}));
    // A drag's first points: the second page peeks in, the third is made ready.
    guide->contentScrollView->setContentOffset(kit::Point(width / 3, 0));
    EXPECT_EQ(decoded(), (std::vector<bool>{true, true, true, false}));
    // At twice the width the third page fills the screen, and the fourth, one page ahead, must
    // already have its picture.
    guide->contentScrollView->setContentOffset(kit::Point(2 * width, 0));
    EXPECT_EQ(decoded(), (std::vector<bool>{true, true, true, true}));
}

// The guide is a screen of the app's like any other: on screen it is the one a push message is
// shown over, and the page statistics count it.
TEST_F(GuideTest, TheGuideIsTheScreenOnDisplayAndCountedAsAPage) {
    // The window's root is the navigation stack, yet the screen reported as on display has to be
    // the guide inside it.
    EXPECT_EQ(delegate->nowCon(), guide);
    // Both logs are compared whole, so a second begin, or one for the surrounding stack, would
    // fail. The two services record the same screen under different names.
    EXPECT_EQ(kit::Analytics::statistics().log(), std::vector<std::string>{"begin AdverController"});
    EXPECT_EQ(kit::Analytics::analytics().log(), std::vector<std::string>{"begin PageOne"});
}

TEST_F(GuideTest, SkipOnTheFirstPageGoesStraightToLogin) {
    // Skip buttons are recognised by their place: 60 x 60, starting 74 points from the right edge,
    // which leaves a margin of 14. On a screen 375 points wide x is 301.
    auto skips = kit::testing::findViews<kit::Button>(guide->contentScrollView, [](const kit::Button& b) {
        return b.frame() == kit::Rect(kit::Screen::main().bounds().width() - 74, 25, 60, 60);
    });
    ASSERT_EQ(skips.size(), 3u); // none on the last page
    ASSERT_TRUE(kit::testing::tap(skips[0]));
    kit::testing::advance(AdverController::kFadeDuration);
    EXPECT_EQ(rootScreenName(), "LoginCon");
    // A second search, by title this time, must find three as well. It still works after the
    // change to the login screen because the guide keeps hold of its scroll view.
    auto labels = kit::testing::findViews<kit::Button>(guide->contentScrollView, [](const kit::Button& b) {
        return b.currentTitle() == std::optional<std::string>("跳过");
    });
    EXPECT_EQ(labels.size(), 3u);
}

TEST_F(GuideTest, PictureSetsByScreenHeight) {
    // The first four heights each select their own set. The height of 2000 shows that a screen
    // taller than the tallest listed one gets the last set too.
    const std::pair<double, const char*> cases[] = {
        {480, "adver1"}, {568, "adver2"}, {667, "adver3"}, {736, "adver4"}, {2000, "adver4"}};
    for (const auto& [height, set] : cases) {
        EXPECT_EQ(AdverController::pictureSet(height), set) << height;
        // The set's name is the prefix of its picture files, so a set without at least its first
        // picture is caught here.
        EXPECT_TRUE(kit::Image::named(std::string(set) + "_1.png")) << set;
    }
}

// ---- Root tab bar -----------------------------------------------------------------------------

class TabsTest : public ShellScreensTest {
protected:
    // Called by each test and not from SetUp(), because the controller reads the defaults as it
    // comes up: a stored tab index has to be written before this call.
    std::shared_ptr<MainTabViewController> makeTabs() {
        auto tabs = kit::create<MainTabViewController>();
        show(tabs);
        return tabs;
    }
    // The setting is overridden before a test makes its tabs, since the Discover page's address is
    // built from it.
    void SetUp() override {
        ShellScreensTest::SetUp();
        kit::Settings::override("WebServer", kit::Value("http://web.example:83/"));
    }
};

TEST_F(TabsTest, FiveTabsWithTheirRootsTitlesAndPictures) {
    auto tabs = makeTabs();
    const auto& stacks = tabs->_tabC->viewControllers();
    ASSERT_EQ(stacks.size(), 5u);
    const char* titles[] = {"首页", "发现", "校园圈", "消息", "我的"};
    const char* roots[] = {"AppMainController", "VornWebViewController", "AlumniCircleController",
                           "MessageMainController", "NewSingleCenterCon"};
    // Stacks, titles and roots share one index, so the loop checks the order of the tabs as well
    // as their contents.
    for (std::size_t i = 0; i < 5; ++i) {
        auto stack = std::dynamic_pointer_cast<BSNavigationController>(stacks[i]);
        ASSERT_TRUE(stack);
        EXPECT_EQ(stack->viewControllers().front()->className(), roots[i]);
        auto item = stack->tabBarItem();
        EXPECT_EQ(item->title(), titles[i]);
        ASSERT_TRUE(item->image());
        ASSERT_TRUE(item->selectedImage());
        // With this mode the pictures keep their own colours; a template picture would be painted
        // in the bar's tint.
        EXPECT_EQ(item->image()->renderingMode(), kit::ImageRenderingMode::AlwaysOriginal);
    }
    EXPECT_EQ(MainTabViewController::getMain(), tabs);
    // The status bar takes the light style of the stack shown in the selected tab, whatever
    // screen is on top of it.
    EXPECT_EQ(kit::Application::shared().statusBarStyle, kit::StatusBarStyle::LightContent);
    // The index is set from code, so the test then asks for the status bar style to be worked out
    // again before reading it.
    tabs->_tabC->setSelectedIndex(4);
    tabs->_tabC->setNeedsStatusBarAppearanceUpdate();
    EXPECT_EQ(kit::Application::shared().statusBarStyle, kit::StatusBarStyle::LightContent);
    // The Discover page is handed its address and settings.
    auto discover = stacks[1]->childViewControllers().front();
    const std::string url = discover->attached(screens::kWebURLString).stringValue();
    // rfind() with position 0 can match at the very start alone, which makes this a starts-with
    // test. Of the query after the question mark, just the presence of schoolId is checked.
    EXPECT_EQ(url.rfind("http://web.example:83/find/findhome.html?", 0), 0u) << url;
    EXPECT_NE(url.find("schoolId="), std::string::npos);
    EXPECT_EQ(discover->attached(screens::kWebTitleName).stringValue(), "发现");
    EXPECT_TRUE(discover->attached(screens::kWebIsShowFindNav).boolValue());
    EXPECT_FALSE(discover->attached(screens::kWebIsShowNav).boolValue());
}

TEST_F(TabsTest, TheBadgeFollowsTheStoredCountOnRequest) {
    auto tabs = makeTabs();
    // The count is stored before the notification goes out, because the post carries no number:
    // the badge takes it from the defaults.
    defaults().setInteger(4, "noSeeMyMessage");
    kit::NotificationCenter::defaultCenter().post("UpdateToolBarImageNotification");
    EXPECT_EQ(tabs->_tabC->viewControllers()[3]->tabBarItem()->badgeValue(), "4");
}

TEST_F(TabsTest, SelectionByStoredIndexAndByNotification) {
    // Stored before the tabs exist: the controller takes the index as it comes up and removes it,
    // so it works once.
    defaults().setInteger(3, "kDefaultTableIndex");
    auto tabs = makeTabs();
    EXPECT_EQ(tabs->_tabC->selectedIndex(), 3);
    EXPECT_TRUE(defaults().objectForKey("kDefaultTableIndex").isNone());

    // With both an index in the defaults and a tag in the notification, the tag wins: 4 is
    // selected, not 2. The stored index is removed all the same, so it cannot take effect later.
    defaults().setInteger(2, "kDefaultTableIndex");
    kit::NotificationCenter::defaultCenter().post("TabBarSelectNotify", nullptr,
                                                  kit::Value(kit::Dictionary{{"tag", kit::Value(4)}}));
    EXPECT_EQ(tabs->_tabC->selectedIndex(), 4);
    EXPECT_TRUE(defaults().objectForKey("kDefaultTableIndex").isNone());

    // An index out of range leaves the selection.
    kit::NotificationCenter::defaultCenter().post("TabBarSelectNotify", nullptr,
                                                  kit::Value(kit::Dictionary{{"tag", kit::Value("x9")}}));
    // The text "x9" does not count as out of range. It is read as 0, which is a valid index, so
    // the selection moves from 4 to the first tab.
    EXPECT_EQ(tabs->_tabC->selectedIndex(), 0);
    kit::NotificationCenter::defaultCenter().post("TabBarSelectNotify", nullptr,
                                                  kit::Value(kit::Dictionary{{"tag", kit::Value(99)}}));
    EXPECT_EQ(tabs->_tabC->selectedIndex(), 0);
}

TEST_F(TabsTest, TappingDiscoverOrMineAtTheirRootsReloadsThem) {
    auto tabs = makeTabs();
    std::vector<std::string> posts;
    kit::Value newurl;
    auto owner = std::make_shared<int>(0);
    for (const char* name : {"UpdateFindMain", "UpdateMineCon"}) {
        // The name is captured by value because the loop variable is gone when the handler runs;
        // posts and newurl are captured by reference so the test sees what arrives.
        kit::NotificationCenter::defaultCenter().addObserver(owner, name, nullptr,
                                                             [&, name](const kit::Notification& n) {
                                                                 posts.push_back(name);
                                                                 newurl = n.userInfo["newurl"];
                                                             });
    }
    // Taps go through the tab bar's item, as a user's would, so the selection callback runs too.
    // The items are fetched anew for each tap.
    auto tapTab = [&](std::size_t index) {
        auto items = tabs->_tabC->tabBar()->items();
        tabs->_tabC->tabBar()->tapItem(items[index]);
        kit::testing::runUntilIdle();
    };
    tapTab(1);
    EXPECT_EQ(posts, std::vector<std::string>{"UpdateFindMain"});
    // newurl holds the value of the latest post, so it has to be read before the next tap
    // overwrites it.
    EXPECT_EQ(newurl.stringValue(), MainTabViewController::discoverURL());
    tapTab(4);
    EXPECT_EQ(posts.back(), "UpdateMineCon");
    tapTab(0);
    // The home tab has no reload of its own: the count stays at the two posts from Discover and
    // Mine.
    EXPECT_EQ(posts.size(), 2u);
    // With a page pushed on Discover, nothing.
    auto discover = std::dynamic_pointer_cast<kit::NavigationController>(tabs->_tabC->viewControllers()[1]);
    // Discover is selected once more while still at its root, which posts again. That is why posts
    // is cleared after the push and before the real check.
    tapTab(1);
    discover->pushViewController(makeScreen("MarketMainCon"), false);
    kit::testing::runUntilIdle();
    posts.clear();
    // The callback is called directly with the stack now two screens deep. Reloading is tied to
    // the stack being at its root, so nothing may be posted.
    tabs->didSelectViewController(*tabs->_tabC, discover);
    EXPECT_TRUE(posts.empty());
}

// ---- Navigation controller --------------------------------------------------------------------

TEST_F(ShellScreensTest, SwipeBackRule) {
    struct Case {
        const char* root;
        const char* pushed; // nothing: the swipe on the root
        bool pops;
    };
    // Swiping on a root leaves it in place. On a pushed screen it goes back, except on the two web
    // screens and the timetable screen, CulumScheduleViewController. The screen on top decides,
    // together with the depth of the stack.
    const Case cases[] = {
        {"AppMainController", nullptr, false},
        {"AlumniCircleController", nullptr, false},
        {"MessageMainController", nullptr, false},
        {"FindMainController", nullptr, false},
        {"AppMainController", "MarketMainCon", true},
        {"AppMainController", "WebViewCon", false},
        {"AppMainController", "VornWebViewController", false},
        {"AppMainController", "CulumScheduleViewController", false},
        {"MarketMainCon", "AppMainController", true}, // the home screen above a root goes back
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.root) + " / " + (c.pushed ? c.pushed : "-"));
        auto root = makeScreen(c.root);
        // A new stack for each case, so the depth starts at one and nothing from the case before
        // can be popped.
        auto stack = kit::create<BSNavigationController>(root);
        show(stack);
        // The home screen's indicator stays up until its guide run; it is not what is tested here.
        MyMBProgressHUD::hidden();
        if (c.pushed) {
            // Pushed without animation so that the swipe does not meet a transition still running.
            stack->pushViewController(makeScreen(c.pushed), false);
            kit::testing::runUntilIdle();
            MyMBProgressHUD::hidden();
        }
        const std::size_t before = stack->viewControllers().size();
        ASSERT_TRUE(kit::testing::swipe(stack->view(), kit::testing::SwipeDirection::Right));
        kit::testing::advance(1);
        // Going back takes away one screen: a stack of 2 must end at 1. The root cases begin and
        // end at 1.
        EXPECT_EQ(stack->viewControllers().size(), c.pops ? before - 1 : before);
    }
}

TEST_F(ShellScreensTest, EveryPushedScreenGetsTheBackButtonAndAFlatBar) {
    // (The home screen puts an empty button of its own on the left; any other root has none.)
    auto stack = kit::create<BSNavigationController>(makeScreen("MessageMainController"));
    show(stack);
    // An opaque bar with a shadow image of its own, 1 x 1, does away with the system's hairline
    // under the bar.
    EXPECT_FALSE(stack->navigationBar()->isTranslucent());
    ASSERT_TRUE(stack->navigationBar()->shadowImage());
    EXPECT_EQ(stack->navigationBar()->shadowImage()->size(), kit::Size(1, 1));
    auto root = stack->viewControllers().front();
    EXPECT_TRUE(root->navigationItem()->leftBarButtonItems().empty());

    // This item is set before the push, and the push replaces it: afterwards there is one left
    // item, whose custom view is the back button.
    auto pushed = makeScreen("MarketDetailCon");
    pushed->navigationItem()->setLeftBarButtonItem(kit::create<kit::BarButtonItem>(
        std::optional<std::string>("自己的"), kit::BarButtonItemStyle::Plain));
    stack->pushViewController(pushed, false);
    kit::testing::runUntilIdle();
    auto items = pushed->navigationItem()->leftBarButtonItems();
    ASSERT_EQ(items.size(), 1u);
    auto button = std::dynamic_pointer_cast<kit::Button>(items[0]->customView());
    ASSERT_TRUE(button);
    EXPECT_EQ(button->imageForState(kit::ControlStateNormal), kit::Image::named("common_navbar_back_nor"));
    ASSERT_TRUE(kit::testing::tap(button));
    kit::testing::advance(1);
    EXPECT_EQ(stack->viewControllers().size(), 1u);

    // Left items the screen sets as its view loads, on the way in, are its own and stay.
    class OwnItems : public BSViewController {
    public:
        // The items are set here, during the push, and not before it as above. That moment is what
        // lets them stay.
        void viewDidLoad() override {
            BSViewController::viewDidLoad();
            navigationItem()->setLeftBarButtonItems(
                {kit::create<kit::BarButtonItem>(kit::Image::named("common_navbar_back_nor"),
                                                 kit::BarButtonItemStyle::Plain),
                 kit::create<kit::BarButtonItem>(std::optional<std::string>("我的发布"),
                                                 kit::BarButtonItemStyle::Plain)});
        }
    };
    auto own = kit::create<OwnItems>();
    stack->pushViewController(own, false);
    kit::testing::runUntilIdle();
    items = own->navigationItem()->leftBarButtonItems();
    // Two items, in the order given, show that the back button neither replaced them nor was added
    // to them.
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1]->title(), "我的发布");
}

// ---- Screens by class name --------------------------------------------------------------------

TEST_F(ShellScreensTest, EveryNamedScreenOpensAndUnbuiltOnesSayTheyAreNotAvailableYet) {
    for (const auto& name : shellScreenNames()) {
        SCOPED_TRACE(name);
        // Registration is checked on its own because makeScreen() also returns a screen for a name
        // nobody registered, as the unknown name below shows. A result that is not null would
        // prove nothing.
        EXPECT_TRUE(kit::ScreenRegistry::shared().contains(name));
        auto screen = makeScreen(name);
        ASSERT_TRUE(screen);
        EXPECT_EQ(screen->className(), name);
    }
    auto unknown = makeScreen("NoSuchController");
    show(kit::create<BSNavigationController>(unknown));
    EXPECT_EQ(unknown->title(), PlaceholderScreen::kDefaultTitle);
    EXPECT_TRUE(kit::testing::findLabel(unknown->view(), PlaceholderScreen::kNotAvailableText));
    // A real screen registered later takes the name's place.
    kit::ScreenRegistry::shared().registerClass<kit::ViewController>("LoginCon");
    // Registering under a name already taken replaces the earlier entry, so the name no longer
    // yields a placeholder.
    EXPECT_FALSE(std::dynamic_pointer_cast<PlaceholderScreen>(makeScreen("LoginCon")));
    // The registry is process-wide: later tests get the placeholder back.
    kit::ScreenRegistry::shared().unregisterScreen("LoginCon");
    // Runs the app's own registration again once the name is free, which restores the entry
    // replaced above.
    registerAppScreens();
}

} // namespace
} // namespace pellak::testing
