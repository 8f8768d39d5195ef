/*
 * Implements a screen's life: lazy loading of its view, appearance callbacks, nesting in parents,
 * and presentation over other screens. Presenting or dismissing compares the screens shown before
 * and after the change, begins appearance changes on those leaving and arriving, then ends them in
 * a final step run at once or after the animation. Ownership runs downward through children_ and
 * presented_, while parent_ and presenting_ are weak, so the links form no reference cycle. The
 * finishing closures hold the screens strongly, keeping them alive until the transition is over.
 */
#include "kit/ui/ViewController.h"

#include "kit/foundation/Dispatch.h"
#include "kit/foundation/MainThread.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TabBar.h"
#include "kit/ui/TabBarController.h"
#include "kit/ui/Window.h"
#include "kit/ui/internal/ControllerLists.h"
#include "kit/ui/internal/Presentation.h"

#include "kit/foundation/WeakBind.h"
#include <algorithm>

namespace kit {

namespace {

using detail::contains;
using detail::minus;

// Runs a transition's last step now (without animation) or after the transition's duration.
// Without animation the completion waits for the next run-loop turn.
void finishTransition(bool animated, std::function<void()> finish, std::function<void()> completion) {
    // With animation both callbacks wait for the same timer, finish first, so a completion finds
    // the screens already in their final state. The null test is needed because completions
    // default to nullptr, and calling an empty std::function throws.
    if (animated) {
        dispatch::after(ViewController::transitionDuration, [finish, completion] {
            finish();
            if (completion) {
                completion();
            }
        });
        return;
    }
    // Runs before this function returns, so a caller without animation sees the did callbacks made
    // and the links updated as soon as its own call comes back.
    finish();
    if (completion) {
        dispatch::main(std::move(completion));
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The view

ViewController::ViewController() = default;

ViewController::~ViewController() {
    // The view is shared and may outlive the screen, so its link back is cleared here.
    if (view_) {
        view_->setViewController(nullptr);
    }
}

// Goes through weak_from_this().lock() rather than shared_from_this(), so a screen without a live
// owner yields null instead of an exception. Callers such as addChildViewController and
// presentViewController rely on that and return early on null.
std::shared_ptr<ViewController> ViewController::self() const {
    return std::const_pointer_cast<ViewController>(
        std::static_pointer_cast<const ViewController>(weak_from_this().lock()));
}

std::shared_ptr<View> ViewController::view() {
    KIT_DCHECK_MAIN_THREAD();
    loadViewIfNeeded();
    return view_;
}

void ViewController::loadViewIfNeeded() {
    KIT_DCHECK_MAIN_THREAD();
    // loadingView_ stops recursion: a loadView override that calls view() gets the still empty
    // view_ back instead of starting a second load.
    if (view_ || loadingView_) {
        return;
    }
    loadingView_ = true;
    loadView();
    // An override may return without setting a view; the qualified call then runs the default
    // loader directly, bypassing the override.
    if (!view_) {
        ViewController::loadView();
    }
    loadingView_ = false;
    // The flag outlives the view. If setView(nullptr) empties the screen and a later access loads
    // again, viewDidLoad runs again but the observer is not added twice.
    if (!observesMemoryWarnings_) {
        observesMemoryWarnings_ = true;
        const auto me = sharedAs<ViewController>();
        NotificationCenter::defaultCenter().addObserver(
            me, ApplicationDidReceiveMemoryWarningNotification, nullptr,
            kit::weakly(me, [](ViewController& s, const Notification&) { s.didReceiveMemoryWarning(); }));
    }
    // Comes last, with view_ set and loadingView_ cleared, so an override can call view() freely.
    viewDidLoad();
}

void ViewController::loadView() {
    auto v = kit::create<View>(Screen::main().bounds());
    v->autoresizingMask = AutoresizingFlexibleWidth | AutoresizingFlexibleHeight;
    setView(v);
}

void ViewController::setView(std::shared_ptr<View> view) {
    KIT_DCHECK_MAIN_THREAD();
    if (view_ == view) {
        return;
    }
    // Clears the old view's link only if it still points here; the view may have been handed to
    // another screen in the meantime, whose link must stay.
    if (view_ && view_->viewController().get() == this) {
        view_->setViewController(nullptr);
    }
    view_ = std::move(view);
    if (view_) {
        view_->setViewController(self());
    }
}

// ---------------------------------------------------------------------------------------------
// Appearance

std::vector<ViewControllerPtr> ViewController::childViewControllersForAppearance() const {
    std::vector<ViewControllerPtr> out;
    if (!view_) {
        return out;
    }
    // Reads view_ directly instead of calling view(), so asking which children follow along never
    // loads one. A child that is contained but whose view is elsewhere, or not loaded, is left
    // out.
    for (const auto& child : children_) {
        if (child->view_ && child->view_->isDescendantOf(view_)) {
            out.push_back(child);
        }
    }
    return out;
}

void ViewController::beginAppearanceTransition(bool isAppearing, bool animated) {
    KIT_DCHECK_MAIN_THREAD();
    // A callback may drop the last outside reference to this screen; the local pointer keeps it
    // alive until the forwarding below is done.
    auto keep = self();
    if (isAppearing) {
        // Only the opposite direction passes, even halfway. A screen that is Appearing and told to
        // disappear goes to Disappearing and gets viewWillDisappear without a viewDidAppear; the
        // first end call then gives viewDidDisappear, and a second finds Disappeared and does
        // nothing.
        if (appearState_ == AppearState::Appearing || appearState_ == AppearState::Appeared) {
            return;
        }
        // Loading precedes the state change, so viewDidLoad runs before viewWillAppear and while
        // appearState() still reports the old state.
        loadViewIfNeeded();
        appearState_ = AppearState::Appearing;
        appearAnimated_ = animated;
        viewWillAppear(animated);
    } else {
        if (appearState_ == AppearState::Disappearing || appearState_ == AppearState::Disappeared) {
            return;
        }
        appearState_ = AppearState::Disappearing;
        appearAnimated_ = animated;
        viewWillDisappear(animated);
    }
    if (shouldAutomaticallyForwardAppearanceMethods()) {
        // The list is a copy, so a child's callback may add or remove children without disturbing
        // the loop. It is taken after this screen's own callback and so includes children added
        // there.
        for (const auto& child : childViewControllersForAppearance()) {
            child->beginAppearanceTransition(isAppearing, animated);
        }
    }
}

void ViewController::endAppearanceTransition() {
    KIT_DCHECK_MAIN_THREAD();
    auto keep = self();
    // The direction and the animated flag come from the last begin call, so the caller need not
    // repeat them. The state changes before the callback, which therefore reads the settled value.
    if (appearState_ == AppearState::Appearing) {
        appearState_ = AppearState::Appeared;
        viewDidAppear(appearAnimated_);
    } else if (appearState_ == AppearState::Disappearing) {
        appearState_ = AppearState::Disappeared;
        viewDidDisappear(appearAnimated_);
    } else {
        return;
    }
    if (shouldAutomaticallyForwardAppearanceMethods()) {
        for (const auto& child : childViewControllersForAppearance()) {
            child->endAppearanceTransition();
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Title and items

void ViewController::setTitle(std::optional<std::string> title) {
    KIT_DCHECK_MAIN_THREAD();
    title_ = std::move(title);
    // Items not made yet are not created here; they take title_ when first asked for.
    if (navigationItem_) {
        navigationItem_->setTitle(title_);
    }
    if (tabBarItem_) {
        tabBarItem_->setTitle(title_);
    }
}

std::shared_ptr<NavigationItem> ViewController::navigationItem() {
    if (!navigationItem_) {
        navigationItem_ = kit::create<NavigationItem>(title_);
    }
    return navigationItem_;
}

std::shared_ptr<TabBarItem> ViewController::tabBarItem() {
    if (!tabBarItem_) {
        tabBarItem_ = kit::create<TabBarItem>(title_, nullptr, 0);
    }
    return tabBarItem_;
}

void ViewController::setTabBarItem(std::shared_ptr<TabBarItem> item) {
    tabBarItem_ = std::move(item);
    // Only a direct parent counts: a screen nested deeper in a tab stores its item without a
    // refresh.
    if (auto tabs = std::dynamic_pointer_cast<TabBarController>(parent_.lock())) {
        tabs->refreshTabBar();
    }
}

void ViewController::setToolbarItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool animated) {
    toolbarItems_ = std::move(items);
    if (auto nav = std::dynamic_pointer_cast<NavigationController>(parent_.lock())) {
        // A screen lower in the stack just stores its items, leaving the toolbar to the one on
        // top.
        if (nav->topViewController().get() == this) {
            nav->refreshToolbar(animated);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Containment

void ViewController::addChildViewController(const std::shared_ptr<ViewController>& child) {
    KIT_DCHECK_MAIN_THREAD();
    auto me = self();
    if (!child || !me || child == me || child->parent_.lock() == me) {
        return;
    }
    // An ancestor taken as a child would close a loop in parent_, and the upward walks such as
    // outermost() would never end.
    for (auto p = me; p; p = p->parent_.lock()) {
        if (p == child) {
            return; // a screen cannot hold one of its ancestors
        }
    }
    // A screen has one parent at a time. Moving it therefore gives didMove(nullptr) from the old
    // parent first, then willMove with the new one.
    if (child->parent_.lock()) {
        child->removeFromParentViewController();
    }
    child->willMoveToParentViewController(me);
    children_.push_back(child);
    child->parent_ = me;
}

void ViewController::removeFromParentViewController() {
    KIT_DCHECK_MAIN_THREAD();
    auto parent = parent_.lock();
    if (!parent) {
        return;
    }
    // The parent's list may hold the last strong reference; without this pointer the erase below
    // could destroy the screen while its method still runs. The view is not touched, so taking it
    // out of its superview is up to the caller.
    auto keep = self();
    auto& siblings = parent->children_;
    siblings.erase(
        std::remove_if(siblings.begin(), siblings.end(), [this](const auto& c) { return c.get() == this; }),
        siblings.end());
    parent_.reset();
    didMoveToParentViewController(nullptr);
}

std::shared_ptr<NavigationController> ViewController::navigationController() const {
    for (auto p = parent_.lock(); p; p = p->parent_.lock()) {
        if (auto nav = std::dynamic_pointer_cast<NavigationController>(p)) {
            return nav;
        }
    }
    return nullptr;
}

std::shared_ptr<TabBarController> ViewController::tabBarController() const {
    for (auto p = parent_.lock(); p; p = p->parent_.lock()) {
        if (auto tabs = std::dynamic_pointer_cast<TabBarController>(p)) {
            return tabs;
        }
    }
    return nullptr;
}

// Expects a non-null controller. One without a parent is returned as is.
std::shared_ptr<ViewController> ViewController::outermost(std::shared_ptr<ViewController> controller) {
    while (auto p = controller->parent_.lock()) {
        controller = p;
    }
    return controller;
}

// ---------------------------------------------------------------------------------------------
// Presentation

std::shared_ptr<ViewController> ViewController::presentingViewController() const {
    // The link sits on the presented screen itself, so a screen inside a presented container has
    // to climb to find it.
    for (auto c = self(); c; c = c->parent_.lock()) {
        if (auto p = c->presenting_.lock()) {
            return p;
        }
    }
    return nullptr;
}

std::shared_ptr<ViewController> ViewController::presentedViewController() const {
    for (auto c = self(); c; c = c->parent_.lock()) {
        if (c->presented_) {
            return c->presented_;
        }
    }
    return nullptr;
}

void ViewController::presentViewController(const std::shared_ptr<ViewController>& controller, bool animated,
                                           std::function<void()> completion) {
    KIT_DCHECK_MAIN_THREAD();
    auto me = self();
    // A screen that is already presented, has a parent or is a window's root has a place already
    // and is refused. Every early return here also drops the completion.
    if (!me || !controller || controller == me || controller->presenting_.lock() ||
        controller->parent_.lock() || controller->rootWindow()) {
        return;
    }
    auto host = outermost(me);
    // The controller can equal the host when a screen tries to present its own outermost
    // container.
    if (host->presented_ || host == controller) {
        return;
    }
    auto window = host->view_ ? host->view_->window() : nullptr;
    if (!window) {
        return;
    }
    auto bottom = Presentation::bottomOf(host);
    bool bottomShown = Presentation::bottomShown(bottom);
    // Taken before the new link is made, since the difference from the later list decides who gets
    // appearance callbacks.
    auto before = Presentation::shown(Presentation::chain(bottom), bottomShown);

    // Linked before view() is called, so a viewDidLoad triggered by it can already find its
    // presenter.
    host->presented_ = controller;
    controller->presenting_ = host;
    controller->dismissing_ = false;
    auto view = controller->view();
    if (controller->presentsInOwnWindow()) {
        auto own = kit::create<Window>(Screen::main().bounds());
        own->setWindowLevel(WindowLevelAlert);
        controller->previousKeyWindow_ = Application::shared().keyWindow();
        controller->ownWindow_ = own;
        view->setFrame(own->bounds());
        view->autoresizingMask = AutoresizingFlexibleWidth | AutoresizingFlexibleHeight;
        own->addSubview(view);
        own->makeKeyAndVisible();
        if (animated) {
            // The starting value is set outside any animation, so that only the change to 1 is
            // animated.
            View::performWithoutAnimation([&] { view->setAlpha(0); });
            View::animate(transitionDuration, [&] { view->setAlpha(1); });
        } else {
            view->setAlpha(1);
        }
    } else {
        Rect bounds = window->bounds();
        view->autoresizingMask = AutoresizingFlexibleWidth | AutoresizingFlexibleHeight;
        window->addSubview(view);
        if (animated) {
            View::performWithoutAnimation([&] {
                // Starts just below the window. With bounds of 320 by 480 at the origin the view
                // goes from y = 480 to y = 0, its size unchanged.
                view->setFrame({bounds.x(), bounds.maxY(), bounds.width(), bounds.height()});
            });
            View::animate(transitionDuration, [&] { view->setFrame(bounds); });
        } else {
            view->setFrame(bounds);
        }
        view->setHidden(false);
    }
    auto after = Presentation::shown(Presentation::chain(bottom), bottomShown);
    auto leaving = minus(before, after);
    auto arriving = minus(after, before);
    controller->appearReasons_ |= AppearReasonBeingPresented;
    Presentation::begin(leaving, arriving, animated);
    finishTransition(
        animated,
        [bottom, controller, leaving, arriving] {
            // The covered views are hidden only now, since they are still in sight while the new
            // one slides up. The chain is built afresh because it may have changed during the
            // animation.
            Presentation::applyVisibility(Presentation::chain(bottom));
            Presentation::end(leaving, arriving);
            controller->appearReasons_ &= ~AppearReasonBeingPresented;
            controller->setNeedsStatusBarAppearanceUpdate();
        },
        std::move(completion));
}

void ViewController::dismissViewController(bool animated, std::function<void()> completion) {
    KIT_DCHECK_MAIN_THREAD();
    auto me = self();
    if (!me) {
        return;
    }
    ViewControllerPtr host;
    // A presentation made by this screen or a container wins over the one that brought it up. If A
    // presents B and B presents C, calling this on B finds host B and removes only C; calling it
    // on C finds nothing above and falls to the second loop, which also gives B.
    for (auto c = me; c && !host; c = c->parent_.lock()) {
        if (c->presented_) {
            host = c;
        }
    }
    for (auto c = me; c && !host; c = c->parent_.lock()) {
        host = c->presenting_.lock();
    }
    if (!host || !host->presented_ || host->presented_->dismissing_) {
        return;
    }
    auto top = host->presented_;
    auto bottom = Presentation::bottomOf(host);
    bool bottomShown = Presentation::bottomShown(bottom);
    auto fullChain = Presentation::chain(bottom);
    auto before = Presentation::shown(fullChain, bottomShown);
    // Splits the chain at top. With A, B, C and a dismissal called on A, top is B, remaining holds
    // A, and removed holds B and C.
    std::vector<ViewControllerPtr> remaining;
    for (const auto& c : fullChain) {
        if (c == top) {
            break;
        }
        remaining.push_back(c);
    }
    auto removed = Presentation::chain(top);
    // Marks each screen being removed, so a repeated dismissal aimed at one of them during the
    // animation stops at the check above.
    for (const auto& c : removed) {
        c->dismissing_ = true;
    }
    auto after = Presentation::shown(remaining, bottomShown);
    auto leaving = minus(before, after);
    auto arriving = minus(after, before);

    // What shows again is visible during the transition.
    Presentation::applyVisibility(remaining);
    if (animated && top->view_) {
        auto view = top->view_;
        if (top->ownWindow_) {
            View::animate(transitionDuration, [&] { view->setAlpha(0); });
        } else if (auto window = view->window()) {
            Rect bounds = window->bounds();
            View::animate(transitionDuration, [&] {
                view->setFrame({bounds.x(), bounds.maxY(), bounds.width(), bounds.height()});
            });
        }
    }
    top->appearReasons_ |= AppearReasonBeingDismissed;
    Presentation::begin(leaving, arriving, animated);
    finishTransition(
        animated,
        [host, top, removed, leaving, arriving] {
            // Works from the topmost screen down, so a view above goes before the one it covers.
            for (auto it = removed.rbegin(); it != removed.rend(); ++it) {
                auto& c = *it;
                if (c->view_) {
                    c->view_->removeFromSuperview();
                }
                Presentation::closeOwnWindow(*c);
            }
            if (host->presented_ == top) {
                host->presented_.reset();
            }
            // Links are cut before the did callbacks run, so a returning screen can present again
            // from its viewDidAppear. The dismissal flags stay set until those callbacks are over,
            // which keeps isBeingDismissed() true for top during them.
            for (const auto& c : removed) {
                c->presenting_.reset();
                c->presented_.reset();
            }
            Presentation::end(leaving, arriving);
            for (const auto& c : removed) {
                c->dismissing_ = false;
            }
            top->appearReasons_ &= ~AppearReasonBeingDismissed;
            host->setNeedsStatusBarAppearanceUpdate();
        },
        std::move(completion));
}

// ---------------------------------------------------------------------------------------------
// Status bar and responder chain

void ViewController::setNeedsStatusBarAppearanceUpdate() {
    KIT_DCHECK_MAIN_THREAD();
    auto windows = Application::shared().windows();
    // Goes from the last window to the first and stops at the first with a root screen; windows
    // without one have no say.
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        auto root = (*it)->rootViewController();
        if (!root) {
            continue;
        }
        auto chain = Presentation::chain(root);
        ViewControllerPtr shown;
        // Picks the highest screen of the chain that has no window of its own, so a presented
        // alert leaves the status bar to the screen beneath it.
        for (auto c = chain.rbegin(); c != chain.rend() && !shown; ++c) {
            if (!(*c)->ownWindow_) {
                shown = *c;
            }
        }
        // Follows containers to the child that decides, at most 32 steps, so a loop among the
        // overrides cannot hang the update.
        for (int depth = 0; shown && depth < 32; ++depth) {
            auto child = shown->childViewControllerForStatusBarStyle();
            if (!child) {
                break;
            }
            shown = child;
        }
        if (shown) {
            Application::shared().statusBarStyle = shown->preferredStatusBarStyle();
            Application::shared().statusBarHidden = shown->prefersStatusBarHidden();
        }
        return;
    }
}

std::shared_ptr<Responder> ViewController::nextResponder() const {
    if (auto p = presenting_.lock()) {
        return p;
    }
    if (view_) {
        if (auto s = view_->superview()) {
            return s;
        }
    }
    // Reached when the view is not loaded or has no superview; null here ends the chain.
    return parent_.lock();
}

} // namespace kit
