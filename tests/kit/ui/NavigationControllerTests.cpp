/*
 * Drives navigation controllers through pushes, pops, bar changes and touches, and checks the
 * order of callbacks, the stack and the frames that result. Screens and the navigation delegate
 * write to one shared log, which a test drains with take() or takeAppearance() after each step it
 * wants to look at. Time moves only when a test advances the clock or runs the loop, so the state
 * in the middle of a slide can be checked exactly. Frames are worked out for a 320 by 568 window.
 */
#include "ScreenTestSupport.h"

#include "kit/ui/BarButtonItem.h"
#include "kit/ui/GestureRecognizer.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TabBarController.h"
#include "kit/ui/Toolbar.h"

using namespace kit;
using namespace kit::uitest;

namespace {

// Writes into the same log as the screens, so one comparison covers how the delegate's calls fall
// between theirs.
class RecordingNavigationDelegate : public NavigationControllerDelegate {
public:
    explicit RecordingNavigationDelegate(std::shared_ptr<Log> log) : log_(std::move(log)) {}
    void willShowViewController(NavigationController&, const ViewControllerPtr& c, bool) override {
        log_->push_back("delegate.willShow." + name(c));
    }
    void didShowViewController(NavigationController&, const ViewControllerPtr& c, bool) override {
        log_->push_back("delegate.didShow." + name(c));
    }

private:
    static std::string name(const ViewControllerPtr& c) {
        auto r = std::dynamic_pointer_cast<RecordingScreen>(c);
        // A screen of another class has no recorded name, so it is logged as "?" instead of
        // dereferencing null.
        return r ? r->name() : "?";
    }
    std::shared_ptr<Log> log_;
};

class NavigationControllerTest : public ScreenTest {
protected:
    // A navigation controller with a root screen "root", shown as the window's root.
    void showNavigation() {
        root = screen("root");
        nav = kit::create<NavigationController>(root);
        // Kept in a fixture member, so the delegate lives through the test whether or not the
        // controller holds on to it.
        navDelegate = std::make_shared<RecordingNavigationDelegate>(log);
        nav->delegate = navDelegate;
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        // Throws away what showing the root logged, so a test's first take() holds its own steps
        // alone.
        take();
    }

    std::shared_ptr<RecordingScreen> root;
    NavigationControllerPtr nav;
    std::shared_ptr<RecordingNavigationDelegate> navDelegate;
};

TEST_F(NavigationControllerTest, AnimatedPushAndPopRunTheirCallbacksOnTheClock) {
    showNavigation();
    auto detail = screen("detail");
    int completions = 0;
    nav->pushViewController(detail, true, [&] { ++completions; });
    // The stack changes at once.
    EXPECT_EQ(nav->viewControllers(), (std::vector<ViewControllerPtr>{root, detail}));
    EXPECT_EQ(nav->topViewController(), detail);
    EXPECT_EQ(detail->navigationController(), nav);
    EXPECT_TRUE(nav->isTransitioning());
    // The new screen's view is loaded inside the push, after the notice of the move and before the
    // appearance calls. The outgoing screen hears first, and the delegate last.
    EXPECT_EQ(take(), (Log{"detail.willMoveTo", "detail.didLoad", "root.willDisappear", "detail.willAppear",
                           "delegate.willShow.detail"}));
    // The slide lasts 0.3 seconds of test time: at 0.29 nothing has been reported, and the last
    // 0.01 brings all the closing callbacks together.
    kit::testing::advance(0.29);
    EXPECT_TRUE(take().empty());
    kit::testing::advance(0.01);
    EXPECT_EQ(take(),
              (Log{"root.didDisappear", "detail.didAppear", "detail.didMoveTo", "delegate.didShow.detail"}));
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(root->view()->superview(), nullptr); // only the top screen's view is in the stack's view
    EXPECT_EQ(detail->view()->superview(), nav->view());

    auto popped = nav->popViewController(true, [&] { ++completions; });
    // The popped screen is returned and off the stack at once, while its slide is still to run.
    EXPECT_EQ(popped, detail);
    EXPECT_EQ(nav->viewControllers(), (std::vector<ViewControllerPtr>{root}));
    // No didLoad this time, because the root kept the view it loaded earlier.
    EXPECT_EQ(take(), (Log{"detail.willMoveToNothing", "detail.willDisappear", "root.willAppear",
                           "delegate.willShow.root"}));
    // While it leaves, the popped screen still finds its navigation controller.
    EXPECT_EQ(detail->navigationController(), nav);
    EXPECT_TRUE(detail->isMovingFromParentViewController());
    kit::testing::advance(0.3);
    EXPECT_EQ(take(), (Log{"detail.didDisappear", "root.didAppear", "detail.didMoveToNothing",
                           "delegate.didShow.root"}));
    EXPECT_EQ(detail->navigationController(), nullptr);
    EXPECT_EQ(completions, 2);

    // The root is never popped.
    EXPECT_EQ(nav->popViewController(true), nullptr);
    // With the root alone on the stack, both kinds of pop report that nothing was removed: null
    // for one screen, an empty list for several.
    EXPECT_TRUE(nav->popToRootViewController(false).empty());
}

TEST_F(NavigationControllerTest, UnanimatedChangesCallBackAtOnce) {
    showNavigation();
    auto a = screen("a"), b = screen("b"), c = screen("c");
    bool completed = false;
    nav->pushViewController(a, false, [&] { completed = true; });
    EXPECT_EQ(takeAppearance(),
              (Log{"root.willDisappear", "a.willAppear", "root.didDisappear", "a.didAppear"}));
    // The appearance calls have already arrived, but the completion waits for the main loop even
    // without animation. Code after the push must not count on it having run.
    EXPECT_FALSE(completed);
    kit::testing::runUntilIdle();
    EXPECT_TRUE(completed);

    nav->pushViewController(a, false); // already in the stack
    nav->pushViewController(b, false);
    nav->pushViewController(c, false);
    take();
    // Popping to a screen skips the ones between: they hear nothing.
    auto popped = nav->popToViewController(a, false);
    // The stack was root, a, b, c, and the removed screens come back in stack order, lowest first.
    EXPECT_EQ(popped, (std::vector<ViewControllerPtr>{b, c}));
    EXPECT_EQ(takeAppearance(), (Log{"c.willDisappear", "a.willAppear", "c.didDisappear", "a.didAppear"}));
    EXPECT_EQ(b->parentViewController(), nullptr);
    EXPECT_TRUE(nav->popToViewController(b, false).empty()); // no longer in the stack

    nav->setViewControllers({root, b}, false);
    EXPECT_EQ(nav->viewControllers(), (std::vector<ViewControllerPtr>{root, b}));
    // The stack goes from root, a to root, b. The root is covered before and after, so it hears
    // nothing; only the change of top screen is reported.
    EXPECT_EQ(takeAppearance(), (Log{"a.willDisappear", "b.willAppear", "a.didDisappear", "b.didAppear"}));
    EXPECT_EQ(a->parentViewController(), nullptr);
    // The bar keeps one item for each screen on the stack and shows the top screen's.
    EXPECT_EQ(nav->navigationBar()->items().size(), 2u);
    EXPECT_EQ(nav->navigationBar()->topItem(), b->navigationItem());

    EXPECT_EQ(nav->popToRootViewController(false), (std::vector<ViewControllerPtr>{b}));
    EXPECT_EQ(nav->viewControllers(), (std::vector<ViewControllerPtr>{root}));
}

TEST_F(NavigationControllerTest, APushDuringATransitionFinishesItFirst) {
    showNavigation();
    auto a = screen("a"), b = screen("b");
    int completions = 0;
    nav->pushViewController(a, true, [&] { ++completions; });
    take();
    // No time has passed since the first push, so its slide is still running. The second push must
    // close it before starting its own, which is why the first completion has already run on the
    // next line.
    nav->pushViewController(b, true, [&] { ++completions; });
    EXPECT_EQ(completions, 1);
    // a gets its didAppear before its willDisappear, so a screen sees its calls in matched pairs
    // even when it is covered at once.
    EXPECT_EQ(takeAppearance(), (Log{"root.didDisappear", "a.didAppear", "a.willDisappear", "b.willAppear"}));
    kit::testing::advance(0.3);
    // The full 0.3 seconds count from the second push; nothing of the first is left to report.
    EXPECT_EQ(takeAppearance(), (Log{"a.didDisappear", "b.didAppear"}));
    EXPECT_EQ(completions, 2);
    EXPECT_EQ(nav->view()->subviews().front(), b->view());
}

TEST_F(NavigationControllerTest, StackBuiltOffScreenAppearsWithTheController) {
    auto first = screen("first"), second = screen("second");
    auto offscreen = kit::create<NavigationController>(first);
    offscreen->pushViewController(second, true);
    // A whole second is well past the 0.3 of a slide, so the empty log means that no appearance
    // calls are made off screen, not that they are late.
    kit::testing::advance(1);
    EXPECT_EQ(takeAppearance(), Log{});
    window->setRootViewController(offscreen);
    window->makeKeyAndVisible();
    // The push was animated, yet showing the controller gives the top screen both calls at once,
    // and the covered screen gets none.
    EXPECT_EQ(takeAppearance(), (Log{"second.willAppear", "second.didAppear"}));
    EXPECT_FALSE(first->isViewLoaded());
}

// One row of the rule for where a screen starts. expectedTop is 0 when the screen runs up under
// the bar or the bar is hidden, and 64 when it starts below the 20 point status bar and the 44
// point navigation bar.
struct FrameCase {
    bool translucent;
    unsigned edges;
    bool includesOpaque;
    bool barHidden;
    double expectedTop;
};

TEST_F(NavigationControllerTest, ScreenFramesFollowTheBarRule) {
    const FrameCase cases[] = {
        {false, RectEdgeAll, false, false, 64},  // opaque bar, not extending under it
        {false, RectEdgeNone, false, false, 64}, // no extended edges
        {false, RectEdgeAll, true, false, 0},    // extends under opaque bars too
        {true, RectEdgeAll, false, false, 0},    // translucent bar: under it
        {true, RectEdgeNone, false, false, 64},  // translucent, but no top edge
        {false, RectEdgeAll, false, true, 0},    // hidden bar
    };
    for (const auto& c : cases) {
        // A new screen and controller for each case, so no setting carries over from the case
        // before.
        auto s = kit::create<ViewController>();
        s->edgesForExtendedLayout = c.edges;
        s->extendedLayoutIncludesOpaqueBars = c.includesOpaque;
        auto n = kit::create<NavigationController>(s);
        n->navigationBar()->setTranslucent(c.translucent);
        n->setNavigationBarHidden(c.barHidden);
        window->setRootViewController(n);
        // The bottom edge stays at 568, so a top of 64 leaves a height of 504 and a top of 0 the
        // full 568.
        EXPECT_EQ(s->view()->frame(), Rect(0, c.expectedTop, 320, 568 - c.expectedTop))
            << c.translucent << " " << c.edges << " " << c.includesOpaque << " " << c.barHidden;
    }
    // The bar sits below the status bar; hiding it moves the screen up at once.
    auto s = kit::create<ViewController>();
    auto n = kit::create<NavigationController>(s);
    n->navigationBar()->setTranslucent(false);
    window->setRootViewController(n);
    EXPECT_EQ(n->navigationBar()->frame(), Rect(0, 20, 320, 44));
    // Animated, yet the checks below run without advancing the clock: the hidden state and the new
    // frame must hold as soon as the call returns.
    n->setNavigationBarHidden(true, true);
    EXPECT_TRUE(n->navigationBar()->isHidden());
    EXPECT_EQ(s->view()->frame(), Rect(0, 0, 320, 568));
    // A shown toolbar takes the bottom 44 points.
    n->setNavigationBarHidden(false);
    n->toolbar()->translucent = false;
    n->setToolbarHidden(false);
    // The toolbar starts at 568 - 44 = 524. With both bars opaque the screen fills what lies
    // between them, 524 - 64 = 460.
    EXPECT_EQ(n->toolbar()->frame(), Rect(0, 524, 320, 44));
    EXPECT_EQ(s->view()->frame(), Rect(0, 64, 320, 460));
}

// A root screen that draws its own header: it hides the bar as it appears.
class HeaderScreen : public ViewController {
public:
    void viewWillAppear(bool animated) override {
        ViewController::viewWillAppear(animated);
        // This runs on every appearance, including when a pop reveals the screen, so the bar is
        // hidden again then. Outside a navigation controller there is nothing to hide.
        if (auto navigation = navigationController()) {
            navigation->setNavigationBarHidden(true, false);
        }
    }
};

// The frames a view's slide goes from and to.
std::pair<Rect, Rect> slide(ViewController& screen) {
    const auto& moving = screen.view()->propertyAnimations();
    const auto frame = moving.find("frame");
    // With no frame animation the result is a default pair, so a missing slide shows up as a
    // failed comparison and not as a read through end().
    if (frame == moving.end()) {
        return {};
    }
    // std::get throws if the animated values are not rectangles.
    return {std::get<Rect>(frame->second.from), std::get<Rect>(frame->second.to)};
}

// A screen that shows the bar again for the one it reveals and then goes (the bar moving it down
// at once, as the rule says) slides out from where it was, not from where the bar put it a moment
// before; a bar change of an earlier turn, drawn since, is where it leaves from. The screen it
// reveals, which hides the bar as it appears, slides in to its place under no bar.
TEST_F(NavigationControllerTest, APopRightAfterTheBarShowsSlidesBothScreensInTheirPlaces) {
    auto root = kit::create<HeaderScreen>();
    nav = kit::create<NavigationController>(root);
    nav->navigationBar()->setTranslucent(false);
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    kit::testing::runUntilIdle();
    for (const bool sameTurn : {true, false}) {
        SCOPED_TRACE(sameTurn ? "same turn" : "a turn later");
        auto page = kit::create<ViewController>();
        // The root has hidden the bar, so the page starts with the full 568 points.
        nav->pushViewController(page, false);
        kit::testing::runUntilIdle();
        ASSERT_EQ(page->view()->frame(), Rect(0, 0, 320, 568));
        // Moves the page down by 64 and shortens it to 504 right away. Whether a turn of the loop
        // follows decides which of the two frames the slide starts from.
        nav->setNavigationBarHidden(false);
        EXPECT_EQ(page->view()->frame(), Rect(0, 64, 320, 504));
        if (!sameTurn) {
            kit::testing::runUntilIdle();
        }
        // The pop makes the root appear, and the root hides the bar again in the middle of this
        // call.
        nav->popViewController(true);
        const Rect from = sameTurn ? Rect(0, 0, 320, 568) : Rect(0, 64, 320, 504);
        // The leaving page travels one full width, 320 points, to the right and keeps its height
        // on the way.
        EXPECT_EQ(slide(*page), std::pair(from, from.offsetBy(320, 0)));
        // The revealed screen comes from 96 points to the left, three tenths of the width, and
        // already has its full height because the bar is gone.
        EXPECT_EQ(slide(*root), std::pair(Rect(-96, 0, 320, 568), Rect(0, 0, 320, 568)));
        kit::testing::advance(0.3);
        // Back under a hidden bar, which is also the state the second round of the loop needs to
        // start from.
        EXPECT_EQ(root->view()->frame(), Rect(0, 0, 320, 568));
    }
}

TEST_F(NavigationControllerTest, BackButtonPopsAndHidesAsTheItemSays) {
    showNavigation();
    auto detail = screen("detail");
    root->setTitle("Home");
    nav->pushViewController(detail, false);
    auto bar = nav->navigationBar();
    // Lays out the bar so that the back button has its place before it is tapped.
    bar->layoutIfNeeded();
    ASSERT_TRUE(bar->showsBackButton());
    EXPECT_EQ(bar->backButtonTitle(), "Home");
    take();
    tap(bar->backButton());
    // The stack is already shorter before the clock moves; the slide has to run before the did
    // calls are in the log.
    EXPECT_EQ(nav->viewControllers(), (std::vector<ViewControllerPtr>{root}));
    kit::testing::advance(0.3);
    EXPECT_EQ(takeAppearance(),
              (Log{"detail.willDisappear", "root.willAppear", "detail.didDisappear", "root.didAppear"}));

    auto hiding = screen("hiding");
    hiding->navigationItem()->setHidesBackButton(true);
    nav->pushViewController(hiding, false);
    EXPECT_FALSE(bar->showsBackButton());
    auto custom = screen("custom");
    // A left item of the screen's own takes the back button's place without hidesBackButton being
    // set.
    custom->navigationItem()->setLeftBarButtonItem(
        kit::create<BarButtonItem>("Close", BarButtonItemStyle::Plain));
    nav->pushViewController(custom, false);
    EXPECT_FALSE(bar->showsBackButton());
}

TEST_F(NavigationControllerTest, SwipeBackPopsWhenTheBackButtonShows) {
    showNavigation();
    auto detail = screen("detail");
    nav->pushViewController(detail, false);
    nav->view()->layoutIfNeeded();
    // A swipe from the left edge to the right.
    auto& app = Application::shared();
    app.sendTouch(TouchPhase::Began, {5, 300});
    app.sendTouch(TouchPhase::Moved, {60, 305});
    app.sendTouch(TouchPhase::Ended, {120, 305});
    // The pop happens as the finger lifts, after a path from x 5 to 120. The advance below
    // finishes the slide before the next push.
    EXPECT_EQ(nav->viewControllers(), (std::vector<ViewControllerPtr>{root}));
    kit::testing::advance(0.3);

    // A swipe that starts away from the edge does nothing.
    nav->pushViewController(detail, false);
    app.sendTouch(TouchPhase::Began, {100, 300});
    // This finger travels 150 points, more than the 115 of the swipe that popped, so it is the
    // starting point that rules it out.
    app.sendTouch(TouchPhase::Ended, {250, 300});
    EXPECT_EQ(nav->topViewController(), detail);

    // With a left item of the screen's own: no pop.
    auto swipeBack = [&] {
        app.sendTouch(TouchPhase::Began, {5, 300});
        app.sendTouch(TouchPhase::Moved, {60, 305});
        app.sendTouch(TouchPhase::Ended, {120, 305});
        // Lets any slide finish, so each swipe starts from a settled stack.
        kit::testing::advance(0.3);
    };
    detail->navigationItem()->setLeftBarButtonItem(
        kit::create<BarButtonItem>("Back", BarButtonItemStyle::Plain));
    swipeBack();
    EXPECT_EQ(nav->topViewController(), detail);
    // Removing the item brings the gesture back, so the same swipe now pops.
    detail->navigationItem()->setLeftBarButtonItem(nullptr);
    swipeBack();
    EXPECT_EQ(nav->topViewController(), root);
    swipeBack(); // the root stays
    EXPECT_EQ(nav->topViewController(), root);
}

// Overrides the forms that take a completion and passes the calls on, so the counts show whether
// buttons, gestures and the constructor's root go through the methods a subclass can replace.
class CountingNavigation : public NavigationController {
public:
    using NavigationController::NavigationController;
    int pushes = 0;
    int pops = 0;
    void pushViewController(const ViewControllerPtr& c, bool animated, std::function<void()> done) override {
        ++pushes;
        NavigationController::pushViewController(c, animated, std::move(done));
    }
    ViewControllerPtr popViewController(bool animated, std::function<void()> done) override {
        ++pops;
        return NavigationController::popViewController(animated, std::move(done));
    }
};

TEST_F(NavigationControllerTest, SubclassesSeeEveryPushAndPop) {
    auto first = screen("first");
    auto counting = kit::create<CountingNavigation>(first);
    // A virtual call from the base class constructor could not reach this override, so the count
    // also shows that the root is pushed once the object is complete.
    EXPECT_EQ(counting->pushes, 1); // the root goes through push too
    window->setRootViewController(counting);
    window->makeKeyAndVisible();
    // Calls go through the base type because the overrides declare no default for the completion,
    // and their names hide the base declarations. This local also hides the fixture's nav.
    NavigationControllerPtr nav = counting;
    nav->pushViewController(screen("second"), false);
    window->layoutIfNeeded();
    tap(nav->navigationBar()->backButton());
    EXPECT_EQ(counting->pops, 1);
    // Ends the back button's slide, so the next push does not start in the middle of it.
    kit::testing::advance(0.3);
    nav->pushViewController(screen("third"), false);
    window->layoutIfNeeded();
    auto& app = Application::shared();
    app.sendTouch(TouchPhase::Began, {5, 300});
    app.sendTouch(TouchPhase::Moved, {60, 305});
    app.sendTouch(TouchPhase::Ended, {120, 305});
    // The swipe adds the second pop, counted when the finger lifts and without advancing the
    // clock.
    EXPECT_EQ(counting->pops, 2);
}

TEST_F(NavigationControllerTest, PushedScreenCanHideTheTabBar) {
    root = screen("root");
    nav = kit::create<NavigationController>(root);
    nav->navigationBar()->setTranslucent(false);
    auto tabs = kit::create<TabBarController>();
    tabs->setViewControllers({nav, screen("other")});
    window->setRootViewController(tabs);
    window->makeKeyAndVisible();
    EXPECT_FALSE(tabs->tabBar()->isHidden());
    // The screen lies between the opaque navigation bar and the 49 point tab bar: 568 - 64 - 49 =
    // 455 points high.
    EXPECT_EQ(root->view()->frame(), Rect(0, 64, 320, 568 - 64 - 49));

    auto plain = screen("plain");
    nav->pushViewController(plain, false);
    EXPECT_FALSE(tabs->tabBar()->isHidden());
    auto full = screen("full");
    full->hidesBottomBarWhenPushed = true;
    nav->pushViewController(full, true);
    // The push is animated, but the tab bar is gone and the screen has its 504 points before any
    // time passes.
    EXPECT_TRUE(tabs->tabBar()->isHidden());
    EXPECT_EQ(full->view()->frame(), Rect(0, 64, 320, 568 - 64));
    // Stays hidden for screens pushed above it, until it is popped.
    auto above = screen("above");
    // This screen does not ask for the tab bar to be hidden; the one below it on the stack still
    // decides.
    nav->pushViewController(above, false);
    EXPECT_TRUE(tabs->tabBar()->isHidden());
    // Removes both the covering screen and the one that hid the tab bar. The bar is back as soon
    // as the pop is called, and the frame is checked after the slide has ended.
    nav->popToViewController(plain, true);
    EXPECT_FALSE(tabs->tabBar()->isHidden());
    kit::testing::advance(0.3);
    EXPECT_EQ(plain->view()->frame(), Rect(0, 64, 320, 568 - 64 - 49));
}

} // namespace
