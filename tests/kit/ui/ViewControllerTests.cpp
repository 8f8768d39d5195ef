/*
 * Checks how screens load their views, appear and disappear, present one another, hold children
 * and answer for the responder chain and status bar. Recording screens write each callback into
 * the fixture's shared log, and take() hands that log over and leaves it empty, so an expected
 * list covers just what happened since the previous take(). Tests therefore drain the log after
 * setup, before the step they measure. Order within a list matters as much as its contents.
 * Animations and deferred completions run on a test clock that moves through advance() or
 * runUntilIdle().
 */
#include "ScreenTestSupport.h"

#include "kit/foundation/NotificationCenter.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TabBar.h"
#include "kit/ui/TabBarController.h"

using namespace kit;
using namespace kit::uitest;

namespace {

class ViewControllerTest : public ScreenTest {};

// Replaces the default view with one of its own, so a test can tell which view the screen ended up
// with and how often it was asked to build it.
class CustomViewScreen : public RecordingScreen {
public:
    using RecordingScreen::RecordingScreen;
    // Counts runs of loadView; it must stay at 1 however often view() is called.
    int loads = 0;
    void loadView() override {
        ++loads;
        auto v = kit::create<View>(Rect(0, 0, 100, 100));
        // An arbitrary mark that the test reads back through view() to prove that this view, not a
        // default one, was installed.
        v->tag = 42;
        setView(v);
    }
};

// The checks before the first view() call must stay ahead of it, because that call is what loads
// the view. isViewLoaded() and viewIfLoaded() only look, which the empty log and the null result
// confirm.
TEST_F(ViewControllerTest, ViewLoadsLazilyOnce) {
    auto s = kit::create<CustomViewScreen>("a", log);
    EXPECT_FALSE(s->isViewLoaded());
    EXPECT_EQ(s->viewIfLoaded(), nullptr);
    EXPECT_TRUE(take().empty());
    auto v = s->view();
    ASSERT_TRUE(v);
    EXPECT_EQ(v->tag, 42);
    // A second call returns the same object, and the count below shows that loadView did not run
    // again.
    EXPECT_EQ(s->view(), v);
    EXPECT_EQ(s->loads, 1);
    EXPECT_EQ(take(), Log{"a.didLoad"});
    EXPECT_EQ(v->viewController(), s);
    EXPECT_EQ(v->nextResponder(), s);

    // Another view replaces it; the old one no longer names the screen.
    auto other = kit::create<View>();
    // Replacing the view has to clear the old view's link as well as set the new one; otherwise
    // two views would name the same screen and the responder chain would run through a view no
    // longer in use.
    s->setView(other);
    EXPECT_EQ(v->viewController(), nullptr);
    EXPECT_EQ(other->viewController(), s);

    // The default view is as large as the screen.
    auto plain = kit::create<ViewController>();
    EXPECT_EQ(plain->view()->frame(), Rect(0, 0, 320, 568));
}

TEST_F(ViewControllerTest, WindowRootAppearsWhenTheWindowShows) {
    auto a = screen("a");
    window->setRootViewController(a);
    // Setting the root loads its view and places it in the window at once; only the appearance
    // callbacks wait for the window to show.
    EXPECT_EQ(take(), Log{"a.didLoad"}); // a hidden window shows nothing yet
    EXPECT_EQ(window->rootViewController(), a);
    EXPECT_EQ(a->view()->superview(), window);
    EXPECT_EQ(a->view()->frame(), window->bounds());

    window->makeKeyAndVisible();
    EXPECT_EQ(take(), (Log{"a.willAppear", "a.didAppear"}));
    EXPECT_EQ(a->appearState(), AppearState::Appeared);

    auto b = screen("b");
    window->setRootViewController(b);
    // The two screens' callbacks interleave: both "will" calls come before either "did" call, with
    // the outgoing screen first in each pair.
    EXPECT_EQ(take(), (Log{"b.didLoad", "a.willDisappear", "b.willAppear", "a.didDisappear", "b.didAppear"}));
    EXPECT_EQ(a->view()->superview(), nullptr);
    EXPECT_EQ(a->rootWindow(), nullptr);

    window->setHidden(true);
    EXPECT_EQ(take(), (Log{"b.willDisappear", "b.didDisappear"}));
    window->setRootViewController(nullptr);
    // Hiding the window already told b that it disappeared, so taking it away as root must not
    // tell it again.
    EXPECT_TRUE(take().empty());
    EXPECT_TRUE(window->subviews().empty());
}

// A screen whose view is put on the window directly (a picture viewer over everything) hears
// what a presented screen hears, so that it fills itself; the window's root and presented
// screens are told by their own transitions, not twice.
TEST_F(ViewControllerTest, AScreensViewPutOnTheWindowAppearsAndDisappearsWithIt) {
    auto root = screen("root");
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    take();

    auto viewer = screen("viewer");
    window->addSubview(viewer->view());
    // The argument viewer->view() is evaluated before addSubview runs, so didLoad precedes the
    // appearance pair.
    EXPECT_EQ(take(), (Log{"viewer.didLoad", "viewer.willAppear", "viewer.didAppear"}));
    EXPECT_EQ(viewer->appearState(), AppearState::Appeared);
    EXPECT_EQ(root->appearState(), AppearState::Appeared); // the screen below is only covered

    // Neither this call nor the root's view may add an entry; the list checked after the removal
    // holds just the viewer's two disappearance callbacks.
    window->bringSubviewToFront(root->view()); // re-ordered, not put on again
    viewer->view()->removeFromSuperview();
    EXPECT_EQ(take(), (Log{"viewer.willDisappear", "viewer.didDisappear"}));

    // On a hidden window it waits to be shown; a view inside another screen's view is that
    // screen's business; a screen shown as a child is told by its parent.
    window->setHidden(true);
    // Drops the callbacks the root receives when the window hides, so that the next check sees
    // only what adding the viewer causes.
    take();
    window->addSubview(viewer->view());
    EXPECT_TRUE(take().empty());
    // Taken off again before the window shows, so the viewer never appears and gets no
    // disappearance callbacks either.
    viewer->view()->removeFromSuperview();
    window->makeKeyAndVisible();
    take();
    auto inner = screen("inner");
    root->view()->addSubview(inner->view());
    EXPECT_EQ(take(), Log{"inner.didLoad"});
    auto child = screen("child");
    root->addChildViewController(child);
    window->addSubview(child->view());
    // The window is visible, yet no willAppear follows: having a parent is enough to keep the
    // window from telling the child. There is no didMoveTo because that call is left to the code
    // adding the child.
    EXPECT_EQ(take(), (Log{"child.willMoveTo", "child.didLoad"}));

    // Presenting keeps its own order.
    auto sheet = screen("sheet");
    root->presentViewController(sheet, false);
    // A presented view is also put straight on the window, so a double report would show up here
    // as a second willAppear or didAppear for the sheet.
    EXPECT_EQ(take(), (Log{"sheet.didLoad", "root.willDisappear", "sheet.willAppear", "root.didDisappear",
                           "sheet.didAppear"}));
}

TEST_F(ViewControllerTest, AnimatedPresentationRunsOnTheClock) {
    auto root = screen("root");
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    take();

    auto modal = screen("modal");
    int completions = 0;
    root->presentViewController(modal, true, [&] { ++completions; });
    // The "will" callbacks come as the animation starts; the "did" callbacks and the completion
    // wait for its end, 0.3 s later. The steps of 0.29 and 0.01 below test both sides of that
    // moment.
    EXPECT_EQ(take(), (Log{"modal.didLoad", "root.willDisappear", "modal.willAppear"}));
    EXPECT_EQ(root->presentedViewController(), modal);
    EXPECT_EQ(modal->presentingViewController(), root);
    EXPECT_TRUE(modal->isBeingPresented());
    EXPECT_EQ(modal->view()->superview(), window);
    EXPECT_EQ(modal->view()->frame(), window->bounds());
    kit::testing::advance(0.29);
    EXPECT_TRUE(take().empty());
    EXPECT_EQ(completions, 0);
    kit::testing::advance(0.01);
    EXPECT_EQ(take(), (Log{"root.didDisappear", "modal.didAppear"}));
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(modal->isBeingPresented());
    EXPECT_TRUE(root->view()->isHidden()); // covered by a full-screen presentation

    // Called on the presenter, this dismisses what it presents; called on the modal itself, it
    // dismisses the modal. Both calls here aim at the same presentation, and the second is ignored
    // along with its completion, so the count goes from 1 to 2 and not to 3.
    root->dismissViewController(true, [&] { ++completions; });
    modal->dismissViewController(true, [&] { ++completions; }); // already being dismissed
    EXPECT_EQ(take(), (Log{"modal.willDisappear", "root.willAppear"}));
    // The presenter's view must be back from the start of the animation, since it comes into sight
    // while the modal leaves.
    EXPECT_FALSE(root->view()->isHidden());
    EXPECT_TRUE(modal->isBeingDismissed());
    kit::testing::advance(0.3);
    EXPECT_EQ(take(), (Log{"modal.didDisappear", "root.didAppear"}));
    EXPECT_EQ(completions, 2);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(modal->presentingViewController(), nullptr);
    EXPECT_EQ(modal->view()->superview(), nullptr);

    // Nothing presented: nothing happens, and the completion is not called.
    root->dismissViewController(false, [&] { ++completions; });
    // Completions can arrive on a later turn of the loop, so it has to run dry before an unchanged
    // count proves anything.
    kit::testing::runUntilIdle();
    EXPECT_TRUE(take().empty());
    EXPECT_EQ(completions, 2);
}

TEST_F(ViewControllerTest, UnanimatedPresentationCallsBackAtOnceAndCompletesNextTurn) {
    auto root = screen("root");
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    take();
    auto modal = screen("modal");
    bool completed = false;
    root->presentViewController(modal, false, [&] { completed = true; });
    EXPECT_EQ(takeAppearance(),
              (Log{"root.willDisappear", "modal.willAppear", "root.didDisappear", "modal.didAppear"}));
    // Even without animation the completion does not run inside presentViewController. Code after
    // the call can rely on running first, but must not expect the completion's effects yet.
    EXPECT_FALSE(completed);
    kit::testing::runUntilIdle();
    EXPECT_TRUE(completed);

    completed = false;
    modal->dismissViewController(false, [&] { completed = true; });
    EXPECT_EQ(take(),
              (Log{"modal.willDisappear", "root.willAppear", "modal.didDisappear", "root.didAppear"}));
    kit::testing::runUntilIdle();
    EXPECT_TRUE(completed);
}

TEST_F(ViewControllerTest, OverCurrentContextKeepsThePresenterShown) {
    auto root = screen("root");
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    take();
    auto sheet = screen("sheet");
    sheet->modalPresentationStyle = ModalPresentationStyle::OverCurrentContext;
    root->presentViewController(sheet, false);
    // The root gets no callbacks at all, because it stays in sight behind the sheet.
    EXPECT_EQ(takeAppearance(), (Log{"sheet.willAppear", "sheet.didAppear"}));
    EXPECT_FALSE(root->view()->isHidden());

    // A full-screen screen presented above both hides both.
    auto full = screen("full");
    sheet->presentViewController(full, false);
    // The root was still showing under the sheet, so it disappears too, although the sheet is the
    // one presenting. Callbacks go from the bottom screen up.
    EXPECT_EQ(takeAppearance(), (Log{"root.willDisappear", "sheet.willDisappear", "full.willAppear",
                                     "root.didDisappear", "sheet.didDisappear", "full.didAppear"}));
    EXPECT_TRUE(root->view()->isHidden());
    EXPECT_TRUE(sheet->view()->isHidden());

    // Dismissing from the bottom takes both presented screens away.
    root->dismissViewController(false);
    // The sheet is missing from this list: it had already disappeared under the full-screen one
    // and is removed without coming back into sight.
    EXPECT_EQ(takeAppearance(),
              (Log{"full.willDisappear", "root.willAppear", "full.didDisappear", "root.didAppear"}));
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(sheet->presentingViewController(), nullptr);
    EXPECT_EQ(full->presentingViewController(), nullptr);
    EXPECT_EQ(window->subviews(), (std::vector<ViewPtr>{root->view()}));
}

TEST_F(ViewControllerTest, ContainersPresentAndChildrenDismiss) {
    auto root = screen("root");
    auto nav = kit::create<NavigationController>(root);
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    auto modalRoot = screen("modalRoot");
    auto modalNav = kit::create<NavigationController>(modalRoot);
    root->presentViewController(modalNav, false);
    // The presentation belongs to the outermost container.
    EXPECT_EQ(modalNav->presentingViewController(), nav);
    // The question is asked of a child but answered for its container, so root reports what nav
    // presents. The dismissal below uses the same lookup from the other side.
    EXPECT_EQ(root->presentedViewController(), modalNav);
    EXPECT_EQ(modalRoot->presentingViewController(), nav);
    EXPECT_EQ(modalRoot->nextResponder(), modalRoot->view()->superview()); // inside the nav's view
    // The chain goes from a presented screen to its presenter, not to the window that holds its
    // view.
    EXPECT_EQ(modalNav->nextResponder(), nav);

    // Presenting again from the same context is refused.
    auto other = screen("other");
    root->presentViewController(other, false);
    EXPECT_EQ(other->presentingViewController(), nullptr);
    // The refusal comes before the view is touched, so a rejected screen is left unloaded.
    EXPECT_FALSE(other->isViewLoaded());

    take();
    modalRoot->dismissViewController(false); // a child of the presented screen dismisses it
    // The navigation controllers pass the appearance callbacks on to the screens they show, which
    // are the ones that record here.
    EXPECT_EQ(take(), (Log{"modalRoot.willDisappear", "root.willAppear", "modalRoot.didDisappear",
                           "root.didAppear"}));
    EXPECT_EQ(nav->presentedViewController(), nullptr);
}

TEST_F(ViewControllerTest, PresentingNeedsAWindow) {
    auto loose = screen("loose");
    auto modal = screen("modal");
    bool completed = false;
    // A screen outside any window cannot present: the call does nothing, and the completion is
    // dropped rather than called.
    loose->presentViewController(modal, false, [&] { completed = true; });
    kit::testing::runUntilIdle();
    EXPECT_EQ(loose->presentedViewController(), nullptr);
    EXPECT_FALSE(completed);
}

TEST_F(ViewControllerTest, ChildrenMoveAndFollowTheirParentsAppearance) {
    auto parent = screen("parent");
    auto child = screen("child");
    auto outside = screen("outside");
    parent->addChildViewController(child);
    // C++17 evaluates parent->view() before the argument child->view(), which is why the log has
    // parent.didLoad ahead of child.didLoad.
    parent->view()->addSubview(child->view());
    child->didMoveToParentViewController(parent);
    parent->addChildViewController(outside); // its view is not shown inside the parent
    EXPECT_EQ(child->parentViewController(), parent);
    EXPECT_EQ(parent->childViewControllers(), (std::vector<ViewControllerPtr>{child, outside}));
    EXPECT_EQ(take(), (Log{"child.willMoveTo", "parent.didLoad", "child.didLoad", "child.didMoveTo",
                           "outside.willMoveTo"}));

    window->setRootViewController(parent);
    window->makeKeyAndVisible();
    // At each stage the parent hears before its child. The child "outside" hears nothing, since
    // its view is not in the parent's.
    EXPECT_EQ(take(), (Log{"parent.willAppear", "child.willAppear", "parent.didAppear", "child.didAppear"}));

    // Accepting this would close a loop in which each screen is the other's parent.
    child->addChildViewController(parent); // an ancestor cannot become a child
    EXPECT_TRUE(child->childViewControllers().empty());

    child->willMoveToParentViewController(nullptr);
    child->view()->removeFromSuperview();
    child->removeFromParentViewController();
    child->removeFromParentViewController(); // twice is harmless
    // willMoveToNothing comes from the explicit call and didMoveToNothing from
    // removeFromParentViewController; the second removal adds no entry. Taking the child's view
    // out of a visible parent sends no disappearance callbacks.
    EXPECT_EQ(take(), (Log{"child.willMoveToNothing", "child.didMoveToNothing"}));
    EXPECT_EQ(child->parentViewController(), nullptr);
    EXPECT_EQ(parent->childViewControllers(), (std::vector<ViewControllerPtr>{outside}));
}

// Covers both orders: a title set before an item exists is picked up when the item is made, and a
// later title reaches items already handed out. The getter must return the same item each time, or
// changes made to it would be lost.
TEST_F(ViewControllerTest, TitleReachesTheItemsMadeLazily) {
    auto s = kit::create<ViewController>();
    s->setTitle("首页");
    EXPECT_EQ(s->navigationItem()->title(), std::optional<std::string>("首页"));
    EXPECT_EQ(s->navigationItem(), s->navigationItem());
    EXPECT_EQ(s->tabBarItem()->title(), std::optional<std::string>("首页"));
    s->setTitle("消息");
    EXPECT_EQ(s->navigationItem()->title(), std::optional<std::string>("消息"));
    EXPECT_EQ(s->tabBarItem()->title(), std::optional<std::string>("消息"));
}

TEST_F(ViewControllerTest, ResponderChainRunsThroughScreens) {
    auto root = screen("root");
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    auto label = kit::create<View>();
    root->view()->addSubview(label);
    EXPECT_EQ(label->nextResponder(), root->view());
    EXPECT_EQ(root->view()->nextResponder(), root);
    // The root's view sits directly in the window, so the chain continues there. The modal's view
    // does too, but being presented sends its chain to root instead.
    EXPECT_EQ(root->nextResponder(), window);

    auto modal = screen("modal");
    root->presentViewController(modal, false);
    EXPECT_EQ(modal->nextResponder(), root);
}

class LightScreen : public ViewController {
public:
    StatusBarStyle preferredStatusBarStyle() const override { return StatusBarStyle::LightContent; }
};

class LightStack : public NavigationController {
public:
    using NavigationController::NavigationController;
    StatusBarStyle preferredStatusBarStyle() const override { return StatusBarStyle::LightContent; }
};

// Each stack is paired with content of the opposite style, so a wrong lookup gives a visibly
// different answer: lightStack holds a plain screen, while nav and plain hold a LightScreen.
TEST_F(ViewControllerTest, StatusBarFollowsTheScreenShown) {
    // A screen shown alone decides; a stack decides itself whatever it shows (the default unless
    // it says otherwise); a tab bar controller hands on to its selected screen.
    auto light = kit::create<LightScreen>();
    window->setRootViewController(light);
    window->makeKeyAndVisible();
    EXPECT_EQ(Application::shared().statusBarStyle, StatusBarStyle::LightContent);

    auto nav = kit::create<NavigationController>(kit::create<LightScreen>());
    window->setRootViewController(nav);
    nav->setNeedsStatusBarAppearanceUpdate();
    EXPECT_EQ(Application::shared().statusBarStyle, StatusBarStyle::Default);

    auto lightStack = kit::create<LightStack>(kit::create<ViewController>());
    auto plain = kit::create<NavigationController>(kit::create<LightScreen>());
    auto tabs = kit::create<TabBarController>();
    tabs->setViewControllers({lightStack, plain});
    window->setRootViewController(tabs);
    tabs->setNeedsStatusBarAppearanceUpdate();
    // The first tab is selected without being asked for, so lightStack decides here.
    EXPECT_EQ(Application::shared().statusBarStyle, StatusBarStyle::LightContent);
    lightStack->pushViewController(kit::create<ViewController>(), false);
    EXPECT_EQ(Application::shared().statusBarStyle, StatusBarStyle::LightContent);
    tabs->setSelectedIndex(1);
    tabs->setNeedsStatusBarAppearanceUpdate();
    // The second tab's stack answers Default in spite of the LightScreen inside it.
    EXPECT_EQ(Application::shared().statusBarStyle, StatusBarStyle::Default);
}

// Neither screen is in the window, so what separates them is only whether the view is loaded. Both
// must stay alive until the warning is sent, and take() first drops the didLoad entry.
TEST_F(ViewControllerTest, MemoryWarningsReachLoadedScreens) {
    auto loaded = screen("loaded");
    loaded->loadViewIfNeeded();
    auto unloaded = screen("unloaded");
    take();
    Application::shared().receiveMemoryWarning();
    EXPECT_EQ(take(), Log{"loaded.memoryWarning"});
}

} // namespace
