/*
 * Checks how a tab bar controller keeps its screens, its bar and its selection in step. Screens
 * and the recording delegate write to one shared log, so the tests can compare the order of
 * delegate questions, view loading and appearance callbacks as a single list. Reading the log with
 * take() also empties it, which is why it is called before the step under examination. Selection
 * made in code bypasses the delegate, while a tapped item goes through it first and may be
 * refused.
 */
#include "ScreenTestSupport.h"

#include "kit/ui/NavigationController.h"
#include "kit/ui/TabBar.h"
#include "kit/ui/TabBarController.h"

using namespace kit;
using namespace kit::uitest;

namespace {

class RecordingTabDelegate : public TabBarControllerDelegate {
public:
    explicit RecordingTabDelegate(std::shared_ptr<Log> log) : log_(std::move(log)) {}
    bool allow = true;
    bool shouldSelectViewController(TabBarController&, const ViewControllerPtr& c) override {
        log_->push_back("delegate.should." + name(c));
        return allow;
    }
    void didSelectViewController(TabBarController&, const ViewControllerPtr& c) override {
        log_->push_back("delegate.did." + name(c));
    }

private:
    // The stack is matched first and gets a fixed name, because it is not a RecordingScreen and
    // has no name of its own to log.
    static std::string name(const ViewControllerPtr& c) {
        if (auto nav = std::dynamic_pointer_cast<NavigationController>(c)) {
            return "nav";
        }
        auto r = std::dynamic_pointer_cast<RecordingScreen>(c);
        return r ? r->name() : "?";
    }
    std::shared_ptr<Log> log_;
};

class TabBarControllerTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        home = screen("home");
        home->setTitle("首页");
        find = screen("find");
        find->setTitle("发现");
        tabs = kit::create<TabBarController>();
        tabDelegate = std::make_shared<RecordingTabDelegate>(log);
        tabs->delegate = tabDelegate;
        tabs->setViewControllers({home, find});
        window->setRootViewController(tabs);
        window->makeKeyAndVisible();
        // Drops the entries from the first appearance, so that each test starts with an empty log.
        take();
    }

    std::shared_ptr<RecordingScreen> home, find;
    TabBarControllerPtr tabs;
    std::shared_ptr<RecordingTabDelegate> tabDelegate;
};

TEST_F(TabBarControllerTest, BarShowsTheScreensItems) {
    ASSERT_EQ(tabs->tabBar()->items().size(), 2u);
    EXPECT_EQ(tabs->tabBar()->items()[0], home->tabBarItem());
    EXPECT_EQ(tabs->tabBar()->items()[1]->title(), std::optional<std::string>("发现"));
    EXPECT_EQ(tabs->selectedIndex(), 0);
    EXPECT_EQ(tabs->tabBar()->selectedItem(), home->tabBarItem());
    EXPECT_EQ(home->tabBarController(), tabs);
    EXPECT_EQ(tabs->tabBar()->frame(), Rect(0, 568 - 49, 320, 49));
    EXPECT_EQ(home->view()->frame(), Rect(0, 0, 320, 568 - 49));
    EXPECT_FALSE(find->isViewLoaded()); // a tab not yet selected keeps its view unloaded

    // A new item replaces the old on the bar.
    auto item = kit::create<TabBarItem>("Found", nullptr, 7);
    find->setTabBarItem(item);
    EXPECT_EQ(tabs->tabBar()->items()[1], item);
}

TEST_F(TabBarControllerTest, SwitchingTabsInCodeAsksNobody) {
    tabs->setSelectedIndex(1);
    // The new view is loaded before the old screen hears anything. Both "will" calls then come
    // before both "did" calls.
    EXPECT_EQ(take(), (Log{"find.didLoad", "home.willDisappear", "find.willAppear", "home.didDisappear",
                           "find.didAppear"}));
    EXPECT_EQ(tabs->selectedViewController(), find);
    EXPECT_EQ(tabs->tabBar()->selectedItem(), find->tabBarItem());
    EXPECT_EQ(find->view()->superview(), tabs->view());
    EXPECT_EQ(home->view()->superview(), nullptr);
    tabs->setSelectedIndex(1); // already selected
    tabs->setSelectedIndex(5); // out of range
    EXPECT_TRUE(take().empty());
    EXPECT_EQ(tabs->selectedIndex(), 1);
}

TEST_F(TabBarControllerTest, TappingAnItemAsksTheDelegate) {
    // The item views need their final frames before the tap is aimed at one of them.
    window->layoutIfNeeded();
    tap(tabs->tabBar()->itemViews()[1]);
    EXPECT_EQ(take(), (Log{"delegate.should.find", "find.didLoad", "home.willDisappear", "find.willAppear",
                           "home.didDisappear", "find.didAppear", "delegate.did.find"}));
    EXPECT_EQ(tabs->selectedIndex(), 1);

    tabDelegate->allow = false;
    tabs->tabBar()->tapItem(home->tabBarItem());
    // After a refusal the question is the sole entry: no screen is loaded, shown or hidden.
    EXPECT_EQ(take(), Log{"delegate.should.home"});
    EXPECT_EQ(tabs->selectedIndex(), 1);
    EXPECT_EQ(tabs->tabBar()->selectedItem(), find->tabBarItem()); // the bar's selection goes back
}

TEST_F(TabBarControllerTest, TappingTheSelectedStackPopsItToItsRoot) {
    auto first = screen("first"), second = screen("second");
    auto nav = kit::create<NavigationController>(first);
    tabs->setViewControllers({nav, find});
    EXPECT_EQ(tabs->selectedIndex(), 0);
    // Being replaced in the list also detaches the old screen from its parent.
    EXPECT_EQ(home->parentViewController(), nullptr);
    // Pushing without animation leaves the stack settled, so the entries checked below come from
    // the tap alone.
    nav->pushViewController(second, false);
    take();
    tabs->tabBar()->tapItem(nav->tabBarItem());
    EXPECT_EQ(nav->viewControllers(), (std::vector<ViewControllerPtr>{first}));
    // The pop is animated. The "will" calls and the delegate's "did" arrive at once, but the
    // screens' "did" calls wait until the clock has moved on by 0.3 seconds.
    EXPECT_EQ(take(), (Log{"delegate.should.nav", "second.willMoveToNothing", "second.willDisappear",
                           "first.willAppear", "delegate.did.nav"}));
    kit::testing::advance(0.3);
    EXPECT_EQ(takeAppearance(), (Log{"second.didDisappear", "first.didAppear"}));
}

TEST_F(TabBarControllerTest, ReplacingTheScreensKeepsTheSelectionWhereItCan) {
    auto third = screen("third");
    tabs->setSelectedIndex(1);
    take();
    // The selected screen is in both lists, so it stays on display and gets no appearance calls.
    tabs->setViewControllers({third, find});
    EXPECT_EQ(tabs->selectedViewController(), find); // still there
    EXPECT_TRUE(takeAppearance().empty());
    // The selected screen is gone, so the selection falls back on its old index 1, now held by
    // another screen, and a normal switch follows.
    tabs->setViewControllers({home, third});
    EXPECT_EQ(tabs->selectedIndex(), 1); // same index
    EXPECT_EQ(takeAppearance(),
              (Log{"find.willDisappear", "third.willAppear", "find.didDisappear", "third.didAppear"}));
    EXPECT_EQ(find->parentViewController(), nullptr);
    tabs->setViewControllers({});
    // With no screens left, -1 stands for no selection.
    EXPECT_EQ(tabs->selectedIndex(), -1);
    EXPECT_EQ(tabs->selectedViewController(), nullptr);
    EXPECT_TRUE(tabs->tabBar()->items().empty());
}

} // namespace
