#pragma once
// kit::ViewController: a screen. It owns a root view, loaded lazily on first access (loadView, then
// viewDidLoad), and hears the appearance callbacks as its view comes and goes:
//   viewWillAppear -> viewDidAppear and viewWillDisappear -> viewDidDisappear.
// Where one screen replaces another (push, pop, present, dismiss, tab switch, a new window root),
// the order is: the leaving screen's viewWillDisappear, the arriving screen's viewWillAppear, then
// (after the transition) the leaving screen's viewDidDisappear and the arriving one's viewDidAppear.
//
// Transitions: an animated one takes transitionDuration (0.3 s) on the kit clock; its "will"
// callbacks run at once, its "did" callbacks and the completion after the 0.3 s. A transition
// without animation runs all four callbacks at once, and its completion on the next run-loop turn.
// A screen appears only while its window is visible: installing a root screen in a hidden window
// defers the callbacks until the window shows, and hiding the window makes its screens disappear.
//
// Frames: a window's root screen, and a presented screen, fill the window (their views follow its
// size). Containers place their children's views (see NavigationController and
// TabBarController for the rules under bars).
//
// Presentation: presentViewController works from any screen whose view is in a window; the
// presentation belongs to the outermost container of that screen (presentingViewController is
// that container). The presented screen's view fills the window, above what was there. Full-screen
// styles hide the covered views once the transition ends (and the covered screens disappear);
// OverFullScreen, OverCurrentContext and Custom keep them shown. dismissViewController called on a
// screen that presented something dismisses that (and everything presented above it); called on a
// presented screen, its presenter dismisses it. Dismissing while a dismissal runs, or with nothing
// presented, does nothing (the completion is not called). Presenting from a screen that already
// presents, or whose view is in no window, does nothing either.
//
// Containment: addChildViewController / removeFromParentViewController, with
// willMoveToParentViewController / didMoveToParentViewController as on the phone (add calls
// willMove, the caller calls didMove; the caller calls willMove(nullptr), remove calls didMove).
// A screen forwards its appearance callbacks to the children whose views are inside its view;
// a screen that shows another screen's view inside its own adds it as a child.
//
// Responder chain: a presented screen's next responder is its presenter; otherwise the superview
// of its view (the window for a window's root), else its parent screen.
//
// Threads: screens, like views, live on the main run loop's thread; callbacks from other threads
// come back through kit::dispatch::main before they touch one. Test and debug builds check it at
// the entry of the screen operations (KIT_DCHECK_MAIN_THREAD).

#include "kit/graphics/Geometry.h"
#include "kit/ui/Application.h"
#include "kit/ui/Responder.h"
#include "kit/ui/View.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {

class BarButtonItem;
class NavigationController;
class NavigationItem;
class TabBarController;
class TabBarItem;
class View;
class Window;

enum class ModalPresentationStyle {
    FullScreen,
    PageSheet,
    FormSheet,
    CurrentContext,
    Custom,
    OverFullScreen,
    OverCurrentContext,
    Popover,
    None,
};

enum class ModalTransitionStyle { CoverVertical, FlipHorizontal, CrossDissolve, PartialCurl };

enum RectEdge : unsigned {
    RectEdgeNone = 0,
    RectEdgeTop = 1u << 0,
    RectEdgeLeft = 1u << 1,
    RectEdgeBottom = 1u << 2,
    RectEdgeRight = 1u << 3,
    RectEdgeAll = 0xFu,
};

enum class StatusBarAnimation { None, Fade, Slide };

// Where a screen is between appearing and disappearing.
enum class AppearState { Disappeared, Appearing, Appeared, Disappearing };

// Why a screen appears or disappears, as bit flags; read during its appearance callbacks through
// isBeingPresented() and its siblings.
enum AppearReason : unsigned {
    AppearReasonNone = 0,
    AppearReasonBeingPresented = 1u << 0,
    AppearReasonBeingDismissed = 1u << 1,
    AppearReasonMovingToParent = 1u << 2,
    AppearReasonMovingFromParent = 1u << 3,
};

class ViewController : public Responder {
public:
    // The length of animated pushes, pops, presentations and dismissals, in kit clock seconds.
    static constexpr double transitionDuration = 0.3;

    ViewController();
    ~ViewController() override;

    // The view, loaded on first access.
    std::shared_ptr<View> view();
    std::shared_ptr<View> viewIfLoaded() const { return view_; }
    bool isViewLoaded() const { return view_ != nullptr; }
    // Replaces the view (nothing unloads it; the next view() loads again).
    void setView(std::shared_ptr<View> view);
    void loadViewIfNeeded();
    // Makes the view. The default: a plain view as large as the screen, resizing with its parent.
    virtual void loadView();
    virtual void viewDidLoad() {}

    // Appearance callbacks, in the order described above.
    virtual void viewWillAppear(bool /*animated*/) {}
    virtual void viewDidAppear(bool /*animated*/) {}
    virtual void viewWillDisappear(bool /*animated*/) {}
    virtual void viewDidDisappear(bool /*animated*/) {}
    AppearState appearState() const { return appearState_; }
    // True during the appearance callbacks of the matching transition.
    bool isBeingPresented() const { return appearReasons_ & AppearReasonBeingPresented; }
    bool isBeingDismissed() const { return appearReasons_ & AppearReasonBeingDismissed; }
    bool isMovingFromParentViewController() const { return appearReasons_ & AppearReasonMovingFromParent; }
    // For containers: starts or ends an appearance change of this screen (and the children it
    // forwards to). A begin that does not change the state is ignored, so calls stay balanced.
    void beginAppearanceTransition(bool isAppearing, bool animated);
    void endAppearanceTransition();
    virtual bool shouldAutomaticallyForwardAppearanceMethods() const { return true; }

    // The title; setting it also titles the navigation item (and the tab bar item, if made).
    const std::optional<std::string>& title() const { return title_; }
    virtual void setTitle(std::optional<std::string> title);
    // Made on first use, titled with the screen's title.
    std::shared_ptr<NavigationItem> navigationItem();
    // Made on first use, titled with the screen's title; a tab bar controller shows it.
    std::shared_ptr<TabBarItem> tabBarItem();
    void setTabBarItem(std::shared_ptr<TabBarItem> item);
    // The items a navigation controller's toolbar shows while this screen is on top.
    const std::vector<std::shared_ptr<BarButtonItem>>& toolbarItems() const { return toolbarItems_; }
    void setToolbarItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool animated = false);

    // Containment.
    std::shared_ptr<ViewController> parentViewController() const { return parent_.lock(); }
    const std::vector<std::shared_ptr<ViewController>>& childViewControllers() const { return children_; }
    void addChildViewController(const std::shared_ptr<ViewController>& child);
    void removeFromParentViewController();
    virtual void willMoveToParentViewController(const std::shared_ptr<ViewController>& /*parent*/) {}
    virtual void didMoveToParentViewController(const std::shared_ptr<ViewController>& /*parent*/) {}
    // The nearest navigation / tab bar controller above this screen, or nothing.
    std::shared_ptr<NavigationController> navigationController() const;
    std::shared_ptr<TabBarController> tabBarController() const;

    // Presentation.
    void presentViewController(const std::shared_ptr<ViewController>& controller, bool animated,
                               std::function<void()> completion = nullptr);
    void dismissViewController(bool animated, std::function<void()> completion = nullptr);
    // The screen that presented this one (or one of its containers), or nothing.
    std::shared_ptr<ViewController> presentingViewController() const;
    // The screen presented by this one (or one of its containers), or nothing.
    std::shared_ptr<ViewController> presentedViewController() const;
    ModalPresentationStyle modalPresentationStyle = ModalPresentationStyle::FullScreen;
    ModalTransitionStyle modalTransitionStyle = ModalTransitionStyle::CoverVertical;

    // Layout under bars (see NavigationController for the frame rule).
    bool hidesBottomBarWhenPushed = false;
    unsigned edgesForExtendedLayout = RectEdgeAll;
    bool extendedLayoutIncludesOpaqueBars = false;
    // Kept for the screens that turn it off; the kit does not move scroll view insets itself.
    bool automaticallyAdjustsScrollViewInsets = true;

    // Status bar and rotation wishes.
    virtual StatusBarStyle preferredStatusBarStyle() const { return StatusBarStyle::Default; }
    virtual bool prefersStatusBarHidden() const { return false; }
    virtual StatusBarAnimation preferredStatusBarUpdateAnimation() const { return StatusBarAnimation::Fade; }
    // The child whose wishes count instead (the selected tab of a tab bar controller).
    virtual std::shared_ptr<ViewController> childViewControllerForStatusBarStyle() const { return nullptr; }
    // Applies the wishes of the screen shown on top of the topmost window with a root screen to
    // the application's status bar (style, hidden); done after every transition.
    void setNeedsStatusBarAppearanceUpdate();
    virtual bool shouldAutorotate() const { return true; }

    // Called on the application's memory warning for screens whose view has loaded.
    virtual void didReceiveMemoryWarning() {}

    std::shared_ptr<Responder> nextResponder() const override;

    // Escape over this screen while no bar shows a way back: a screen that draws its way back
    // inside its own content (a page with its own bar) takes it and says so; the default has none.
    virtual bool goBackByKey() { return false; }

    // The window whose root this screen is, or nothing.
    std::shared_ptr<Window> rootWindow() const { return rootWindow_.lock(); }

protected:
    // The children whose appearance follows this screen's (default: those whose view is inside
    // this screen's view).
    virtual std::vector<std::shared_ptr<ViewController>> childViewControllersForAppearance() const;
    // A screen shown in an alert-level window of its own when presented (alerts); the default
    // presents in the presenter's window.
    virtual bool presentsInOwnWindow() const { return false; }
    // This screen as a shared pointer (nothing while it is being made or destroyed).
    std::shared_ptr<ViewController> self() const;

private:
    friend class Window;
    friend class NavigationController;
    friend class TabBarController;
    struct Presentation;

    // Replaces the reasons of the coming appearance change (AppearReason bits).
    void setAppearReasons(unsigned reasons) { appearReasons_ = reasons; }
    static std::shared_ptr<ViewController> outermost(std::shared_ptr<ViewController> controller);

    std::shared_ptr<View> view_;
    bool loadingView_ = false;
    std::optional<std::string> title_;
    std::shared_ptr<NavigationItem> navigationItem_;
    std::shared_ptr<TabBarItem> tabBarItem_;
    std::vector<std::shared_ptr<BarButtonItem>> toolbarItems_;
    std::weak_ptr<ViewController> parent_;
    std::vector<std::shared_ptr<ViewController>> children_;
    std::weak_ptr<ViewController> presenting_;
    std::shared_ptr<ViewController> presented_;
    std::weak_ptr<Window> rootWindow_;
    // For a screen presented in a window of its own: that window and the key window before it.
    std::shared_ptr<Window> ownWindow_;
    std::weak_ptr<Window> previousKeyWindow_;
    AppearState appearState_ = AppearState::Disappeared;
    bool appearAnimated_ = false;
    unsigned appearReasons_ = AppearReasonNone;
    bool dismissing_ = false; // a dismissal of this (presented) screen is under way
    bool observesMemoryWarnings_ = false;
};

using ViewControllerPtr = std::shared_ptr<ViewController>;

// A plain view that runs a block when it lays out its subviews (the containers' root views).
class LayoutView : public View {
public:
    using View::View;
    std::function<void()> onLayout;
    void layoutSubviews() override {
        if (onLayout) {
            onLayout();
        }
    }
};

} // namespace kit
