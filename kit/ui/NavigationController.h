#pragma once
// kit::NavigationController: a stack of screens with a navigation bar.
//
// The stack changes at once (viewControllers answers the new stack right after the call); the
// views and appearance callbacks follow the transition rules of ViewController: without animation
// all at once (completion on the next turn), animated after 0.3 s on the kit clock. A screen
// popped off stays the controller's child until its transition ends, so it still finds its
// navigation controller in viewWillDisappear. A push or pop while a transition runs first
// finishes that transition. Appearance callbacks are sent only while the controller itself is on
// screen (appearing or appeared); a stack built off screen hears them when it shows.
//
// The bar shows the stack's navigation items. Its back button (shown for screens above the root
// unless the top item hides it or sets left items) pops the top screen, animated. The
// interactive pop (a rightward swipe from the left edge, or performInteractivePop()) pops the
// top screen, animated, when the recognizer is enabled, its delegate agrees, the stack holds more
// than one screen and the bar shows its back button (a screen with its own left item, or a
// hidden bar, turns the swipe off, as on the phone).
//
// Frames (in the controller's view, whose size its container sets; the status bar is 20 points
// high, 0 while the application hides it):
//   - the bar: (0, 20, width, 44) while shown;
//   - the toolbar: (0, height - 44, width, 44) while shown;
//   - the top screen's view: from y = 64 (status bar + bar) down to the bottom. It starts at
//     y = 0 instead, under the bar, when the bar is hidden, or when the screen's
//     edgesForExtendedLayout includes the top edge and the bar is translucent or the screen's
//     extendedLayoutIncludesOpaqueBars is set. A shown toolbar ends it 44 points higher, by the
//     same rule for the bottom edge.
//   A bar shown or hidden without animation moves the top screen at once; popped in the same turn
//   (a screen that shows the bar again for the one it reveals, then goes), it slides out from where
//   it was before that turn's bar change: the person sees it leave from its place.
// Inside a tab bar controller the controller's view ends above the tab bar, or at the bottom
// while a screen above the root of the stack has hidesBottomBarWhenPushed (see TabBarController).

#include "kit/ui/Forward.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/ViewController.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace kit {

class GestureRecognizer;
class NavigationController;

class NavigationControllerDelegate {
public:
    virtual ~NavigationControllerDelegate() = default;
    // As a screen is about to be shown (after its viewWillAppear) and once it has been shown
    // (after its viewDidAppear).
    virtual void willShowViewController(NavigationController&, const ViewControllerPtr&, bool /*animated*/) {}
    virtual void didShowViewController(NavigationController&, const ViewControllerPtr&, bool /*animated*/) {}
};

class NavigationController : public ViewController, public NavigationBarDelegate {
public:
    static constexpr double statusBarHeight = 20;

    NavigationController();
    // The root screen is pushed in didCreate (make with kit::create).
    explicit NavigationController(ViewControllerPtr rootViewController);
    ~NavigationController() override;
    void didCreate() override;
    void loadView() override;

    // The stack, root first.
    const std::vector<ViewControllerPtr>& viewControllers() const { return stack_; }
    virtual void setViewControllers(std::vector<ViewControllerPtr> controllers, bool animated = false,
                                    std::function<void()> completion = nullptr);
    ViewControllerPtr topViewController() const;
    // The screen presented on top of the stack, else the top screen.
    ViewControllerPtr visibleViewController() const;

    // The stack operations are virtual so that a subclass can add to them (its own back button,
    // say); the bar's back button and the swipe call popViewController, and the root given to the
    // constructor is pushed with pushViewController(root, false).
    // A screen already in the stack, or held by another container, is not pushed.
    virtual void pushViewController(const ViewControllerPtr& controller, bool animated,
                                    std::function<void()> completion = nullptr);
    // Pops the top screen (never the root); answers it, or nothing.
    virtual ViewControllerPtr popViewController(bool animated, std::function<void()> completion = nullptr);
    // Pops down to a screen of the stack; answers the screens popped (none for a screen not in
    // the stack).
    virtual std::vector<ViewControllerPtr> popToViewController(const ViewControllerPtr& controller,
                                                               bool animated,
                                                               std::function<void()> completion = nullptr);
    virtual std::vector<ViewControllerPtr>
    popToRootViewController(bool animated, std::function<void()> completion = nullptr);
    // True while an animated transition runs.
    bool isTransitioning() const { return pendingFinish_ != nullptr; }

    const NavigationBarPtr& navigationBar() const { return navigationBar_; }
    bool isNavigationBarHidden() const { return navigationBarHidden_; }
    void setNavigationBarHidden(bool hidden, bool animated = false);

    // The toolbar, hidden unless shown; it shows the top screen's toolbarItems.
    const std::shared_ptr<Toolbar>& toolbar() const { return toolbar_; }
    bool isToolbarHidden() const { return toolbarHidden_; }
    void setToolbarHidden(bool hidden, bool animated = false);

    std::weak_ptr<NavigationControllerDelegate> delegate;

    // The frame the top screen's view takes in the controller's view (rule above).
    Rect frameForViewController(const ViewController& controller) const;
    // Lays out the bar, the toolbar and the top screen's view now.
    void layoutContent();

    // The back button of the bar pops the top screen.
    bool shouldPopItem(NavigationBar&, NavigationItem&) override;

protected:
    std::vector<ViewControllerPtr> childViewControllersForAppearance() const override;

private:
    friend class ViewController;
    enum class Kind { Push, Pop, Replace };
    std::vector<ViewControllerPtr> popTo(const ViewControllerPtr& controller, bool animated,
                                         std::function<void()> completion);
    struct Transition;
    void transition(const ViewControllerPtr& from, const ViewControllerPtr& to,
                    std::vector<ViewControllerPtr> added, std::vector<ViewControllerPtr> removed, Kind kind,
                    bool animated, std::function<void()> completion);
    void placeArrivingView(Transition& step);
    void slideViews(const Transition& step);
    void beginTransition(const Transition& step);
    void endTransition(const Transition& step);
    void finishPendingTransition();
    void refreshItems(bool animated);
    void refreshToolbar(bool animated);
    void barsChanged();
    bool canPopInteractively() const;
    bool isOnScreenNow() const;
    void noteBarMove();

    std::vector<ViewControllerPtr> stack_;
    ViewControllerPtr initialRoot_;
    NavigationBarPtr navigationBar_;
    std::shared_ptr<Toolbar> toolbar_;
    std::shared_ptr<GestureRecognizer> popRecognizer_;
    bool navigationBarHidden_ = false;
    bool toolbarHidden_ = true;
    std::function<void()> pendingFinish_;
    unsigned long transitionId_ = 0;
    // The top screens' views bar changes without animation moved this turn, each with its frame
    // before the first of them.
    std::vector<std::pair<std::weak_ptr<View>, Rect>> barMoves_;
};

using NavigationControllerPtr = std::shared_ptr<NavigationController>;

} // namespace kit
