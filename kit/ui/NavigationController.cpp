/*
 * Keeps a stack of screens and makes the bars and views follow it. Pushing, popping and replacing
 * first finish a running transition, then edit stack_, refill the navigation bar and toolbar from
 * it and hand the old and new top screens to transition(). That places the arriving view, sends
 * the will-callbacks, starts the slide, and either runs endTransition at once or parks it in
 * pendingFinish_ until a timer or the next stack change calls it. Thus stack_ is already new while
 * the leaving views and parent links are still in place. Bar changes share one layout routine,
 * layoutContent, and leave notes in barMoves_ for a pop in the same turn.
 */
#include "kit/ui/NavigationController.h"

#include "kit/foundation/Dispatch.h"
#include "kit/foundation/MainThread.h"
#include "kit/foundation/WeakBind.h"
#include "kit/ui/Application.h"
#include "kit/ui/GestureRecognizer.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TabBarController.h"
#include "kit/ui/Toolbar.h"
#include "kit/ui/internal/ControllerLists.h"

#include <algorithm>
#include <cmath>

namespace kit {

using detail::contains;

namespace {

// How long hiding or showing the bars animates.
constexpr double kBarAnimationDuration = 0.2;

// The swipe back: a touch that starts within 20 points of the left edge and ends at least 50
// points to the right, moving more sideways than up or down.
class EdgeSwipeRecognizer : public GestureRecognizer {
public:
    static constexpr double edgeWidth = 20;
    static constexpr double minimumDistance = 50;
    // Whether the controller can pop now; the swipe fails (leaving the touch to the views) when
    // it cannot.
    std::function<bool()> canPop;

    // Printed under the name screens know it by (interactivePopGestureRecognizer), not the
    // kit's own.
    std::string className() const override { return "InteractivePopGestureRecognizer"; }

    // Only the start can rule a touch out early: x = 20 still counts as the edge, x = 21 fails at
    // once. The rest is judged when the touch ends.
    void touchesBegan(const std::vector<Touch>& touches) override {
        GestureRecognizer::touchesBegan(touches);
        start_ = locationInView(view());
        if (start_.x > edgeWidth) {
            setState(GestureState::Failed);
        }
    }

    void touchesEnded(const std::vector<Touch>& touches) override {
        GestureRecognizer::touchesEnded(touches);
        // A touch that failed at its start still ends here. Without this check a long drag from
        // the middle of the screen would be measured like an edge swipe.
        if (state() != GestureState::Possible) {
            return;
        }
        Point end = locationInView(view());
        double dx = end.x - start_.x;
        double dy = end.y - start_.y;
        auto d = delegate.lock();
        // From (10, 300), ending at (70, 330) gives dx 60 and dy 30 and is recognized; (70, 370)
        // fails because dy 70 exceeds dx, and (50, 300) because dx is only 40. A leftward move has
        // a negative dx and fails the distance test. The distance is tested first, so canPop and
        // the delegate are asked only about a real swipe; a missing canPop or delegate counts as
        // consent.
        if (dx >= minimumDistance && std::fabs(dy) < dx && (!canPop || canPop()) &&
            (!d || d->gestureRecognizerShouldBegin(*this))) {
            setState(GestureState::Recognized);
        } else {
            setState(GestureState::Failed);
        }
    }

private:
    Point start_;
};

} // namespace

// The bars exist from construction, not from loadView, because a push before the view loads
// already fills them through refreshItems and refreshToolbar, which use them without a null check.
// Hiding the toolbar matches the initial toolbarHidden_.
NavigationController::NavigationController() {
    navigationBar_ = kit::create<NavigationBar>();
    toolbar_ = kit::create<Toolbar>();
    toolbar_->setHidden(true);
    popRecognizer_ = kit::create<EdgeSwipeRecognizer>();
}

// The swipe is refused during a transition because popViewController would cut that transition
// short and start another.
bool NavigationController::canPopInteractively() const {
    return stack_.size() > 1 && !navigationBarHidden_ && navigationBar_->showsBackButton() &&
           !isTransitioning();
}

// The root waits in initialRoot_ until didCreate: pushViewController gives up when self() is null,
// and a virtual call from a constructor would not reach a subclass's override.
NavigationController::NavigationController(ViewControllerPtr rootViewController) : NavigationController() {
    initialRoot_ = std::move(rootViewController);
}

NavigationController::~NavigationController() = default;

void NavigationController::didCreate() {
    ViewController::didCreate();
    auto me = std::static_pointer_cast<NavigationController>(self());
    navigationBar_->delegate = me;
    // The cast holds because the constructor stores an EdgeSwipeRecognizer here. The controller
    // owns the recognizer, so its callbacks bind the controller weakly; a strong capture would
    // form a cycle that keeps both alive.
    std::static_pointer_cast<EdgeSwipeRecognizer>(popRecognizer_)->canPop =
        kit::weakly(me, [](NavigationController& s) { return s.canPopInteractively(); });
    popRecognizer_->addTarget(kit::weakly(me,
                                          [](NavigationController& s, GestureRecognizer&) {
                                              // Asked again because canPop is consulted only in
                                              // touchesEnded, while this target runs however the
                                              // recognizer came to fire. The pop goes through the
                                              // virtual popViewController, so a subclass's
                                              // override sees it.
                                              if (s.canPopInteractively()) {
                                                  s.popViewController(true);
                                              }
                                          }),
                              "interactivePop");
    if (auto root = std::move(initialRoot_)) {
        initialRoot_.reset();
        // With no view yet, this push only records the screen and fills the bars:
        // placeArrivingView returns early, and loadView inserts the screen's view later.
        pushViewController(root, false);
    }
}

void NavigationController::loadView() {
    auto root = kit::create<LayoutView>(Screen::main().bounds());
    root->autoresizingMask = AutoresizingFlexibleWidth | AutoresizingFlexibleHeight;
    root->onLayout = kit::weakly(std::static_pointer_cast<NavigationController>(self()),
                                 [](NavigationController& s) { s.layoutContent(); });
    // The bars go in first because the top screen's view is inserted relative to the navigation
    // bar. The toolbar is added after the bar, so that view ends up beneath both.
    root->addSubview(navigationBar_);
    root->addSubview(toolbar_);
    root->addGestureRecognizer(popRecognizer_);
    if (auto me = std::static_pointer_cast<NavigationController>(self())) {
        navigationBar_->delegate = me;
    }
    setView(root);
    if (auto top = topViewController()) {
        root->insertSubviewBelow(top->view(), navigationBar_);
    }
    // Must come after setView, since layoutContent does nothing while view_ is null.
    layoutContent();
}

ViewControllerPtr NavigationController::topViewController() const {
    return stack_.empty() ? nullptr : stack_.back();
}

ViewControllerPtr NavigationController::visibleViewController() const {
    if (auto presented = presentedViewController()) {
        return presented;
    }
    return topViewController();
}

// Only the top screen is reported, so the covered screens below it stay out of the controller's
// own appearance changes.
std::vector<ViewControllerPtr> NavigationController::childViewControllersForAppearance() const {
    if (auto top = topViewController()) {
        return {top};
    }
    return {};
}

// A controller that is disappearing counts as off screen, so a stack change made then sends no
// appearance callbacks.
bool NavigationController::isOnScreenNow() const {
    return appearState() == AppearState::Appearing || appearState() == AppearState::Appeared;
}

// ---------------------------------------------------------------------------------------------
// Stack changes

void NavigationController::pushViewController(const ViewControllerPtr& controller, bool animated,
                                              std::function<void()> completion) {
    KIT_DCHECK_MAIN_THREAD();
    auto me = self();
    // A refused push leaves the stack alone and does not call its completion.
    if (!me || !detail::canAdopt(me, controller) || detail::contains(stack_, controller)) {
        return;
    }
    // Finishing runs the earlier transition's did-callbacks and completion, which may change the
    // stack, so the old top is read only afterwards.
    finishPendingTransition();
    auto from = topViewController();
    addChildViewController(controller);
    stack_.push_back(controller);
    refreshItems(animated);
    refreshToolbar(animated);
    barsChanged();
    transition(from, controller, {controller}, {}, Kind::Push, animated, std::move(completion));
}

ViewControllerPtr NavigationController::popViewController(bool animated, std::function<void()> completion) {
    KIT_DCHECK_MAIN_THREAD();
    if (stack_.size() < 2) {
        return nullptr;
    }
    auto top = topViewController();
    // With the stack A, B, C this pops to B and answers C. It calls the private popTo, so a
    // subclass that overrides popToViewController does not see single pops there.
    auto popped = popTo(stack_[stack_.size() - 2], animated, std::move(completion));
    return popped.empty() ? nullptr : top;
}

std::vector<ViewControllerPtr> NavigationController::popToViewController(const ViewControllerPtr& controller,
                                                                         bool animated,
                                                                         std::function<void()> completion) {
    return popTo(controller, animated, std::move(completion));
}

std::vector<ViewControllerPtr> NavigationController::popTo(const ViewControllerPtr& controller, bool animated,
                                                           std::function<void()> completion) {
    KIT_DCHECK_MAIN_THREAD();
    auto it = std::find(stack_.begin(), stack_.end(), controller);
    // A null screen, one outside the stack, or the present top leaves nothing to pop: the answer
    // is empty and the completion is not called.
    if (!controller || it == stack_.end() || controller == topViewController()) {
        return {};
    }
    finishPendingTransition();
    auto from = topViewController();
    // The popped screens are copied out before the erase. From A, B, C, D down to B, popped is C,
    // D and the stack becomes A, B; the copies keep the screens alive through their transition.
    std::vector<ViewControllerPtr> popped(it + 1, stack_.end());
    stack_.erase(it + 1, stack_.end());
    // The screens are told now that they are leaving, but stay children until endTransition
    // removes them.
    for (const auto& c : popped) {
        c->willMoveToParentViewController(nullptr);
    }
    refreshItems(animated);
    refreshToolbar(animated);
    barsChanged();
    transition(from, controller, {}, popped, Kind::Pop, animated, std::move(completion));
    return popped;
}

std::vector<ViewControllerPtr>
NavigationController::popToRootViewController(bool animated, std::function<void()> completion) {
    // Calling front() on an empty vector is undefined, so an empty stack is answered here. With
    // only the root left, popTo finds it already on top and answers nothing.
    if (stack_.empty()) {
        return {};
    }
    return popTo(stack_.front(), animated, std::move(completion));
}

void NavigationController::setViewControllers(std::vector<ViewControllerPtr> controllers, bool animated,
                                              std::function<void()> completion) {
    KIT_DCHECK_MAIN_THREAD();
    auto me = self();
    if (!me) {
        return;
    }
    std::vector<ViewControllerPtr> list = detail::adoptable(me, controllers);
    finishPendingTransition();
    auto from = topViewController();
    // Both this and toWasInStack compare with the old stack, so they must be worked out before
    // stack_ is replaced.
    std::vector<ViewControllerPtr> removed = detail::minus(stack_, list);
    bool toWasInStack = !list.empty() && contains(stack_, list.back());
    for (const auto& c : removed) {
        c->willMoveToParentViewController(nullptr);
    }
    std::vector<ViewControllerPtr> added;
    for (const auto& c : list) {
        // Screens kept from the old stack already have this parent. Skipping them keeps them out
        // of added, so endTransition does not tell them again that they joined.
        if (c->parentViewController() != me) {
            addChildViewController(c);
            added.push_back(c);
        }
    }
    stack_ = list;
    refreshItems(animated);
    refreshToolbar(animated);
    barsChanged();
    auto to = topViewController();
    // Going to a screen that was already in the stack looks like a pop, anything else like a push.
    // From A, B, C, setting A, B is a Pop with C removed; setting A, D is a Replace with B, C
    // removed and D added. Setting A, C keeps C on top, so nothing slides and B is dropped at
    // once.
    Kind kind = toWasInStack ? Kind::Pop : Kind::Replace;
    transition(from, to, added, removed, kind, animated, std::move(completion));
}

// One change of the stack's top screen, from its start to its end.
struct NavigationController::Transition {
    // Null when the stack was empty before the change.
    ViewControllerPtr from;
    // Null when the change empties the stack.
    ViewControllerPtr to;
    std::vector<ViewControllerPtr> added;   // screens that joined the stack
    std::vector<ViewControllerPtr> removed; // screens that left it
    Kind kind = Kind::Push;
    bool animated = false;
    bool changes = false; // the top screen changes
    bool shown = false;   // the change happens on screen, so appearance callbacks are due
    bool slides = false;  // the views slide: an animated change with both views in the stack's view
};

void NavigationController::transition(const ViewControllerPtr& from, const ViewControllerPtr& to,
                                      std::vector<ViewControllerPtr> added,
                                      std::vector<ViewControllerPtr> removed, Kind kind, bool animated,
                                      std::function<void()> completion) {
    Transition step{from, to, std::move(added), std::move(removed), kind, animated, from != to, false};
    step.shown = isOnScreenNow() && step.changes;
    // A change below the top screen has nothing to animate, so it ends at once even when the
    // caller asked for animation.
    step.animated = animated && step.changes;
    // The arriving view is in the hierarchy before its will-appear runs, and the slide starts
    // after it, so bar changes made in that callback still count. The finish closure copies step
    // after these calls, with slides already decided.
    placeArrivingView(step);
    beginTransition(step);
    slideViews(step);
    // Kept by the controller while the transition runs: it must not hold the controller.
    auto finish = kit::weakly(std::static_pointer_cast<NavigationController>(self()),
                              [step](NavigationController& me) { me.endTransition(step); });
    // Here pendingFinish_ stays unset, so isTransitioning never turns true. The completion is
    // posted, letting the caller's own code after the call run first.
    if (!step.animated) {
        finish();
        if (completion) {
            dispatch::main(std::move(completion));
        }
        return;
    }
    pendingFinish_ = [finish, completion] {
        finish();
        if (completion) {
            completion();
        }
    };
    // The id tells an outdated timer from the current one. If a push takes id 5 and another
    // follows 0.1 s later, finishing the first raises the id to 6 and the second takes 7; the
    // first timer then finds 7 instead of 5 and does nothing, rather than ending the second push
    // early. The timer holds the controller strongly, so it lives until the timer has fired.
    auto id = ++transitionId_;
    auto me = std::static_pointer_cast<NavigationController>(self());
    dispatch::after(transitionDuration, [me, id] {
        if (me->transitionId_ == id) {
            me->finishPendingTransition();
        }
    });
}

// Puts the arriving screen's view in place: below the leaving one on a pop (it is uncovered),
// below the bars otherwise; where the views slide, at the start of its slide.
void NavigationController::placeArrivingView(Transition& step) {
    // Without a loaded view there is nothing to place, and the arriving screen's view is not
    // loaded early.
    if (!view_ || !step.to) {
        return;
    }
    auto v = step.to->view();
    Rect final = frameForViewController(*step.to);
    auto fromView = step.from ? step.from->viewIfLoaded() : nullptr;
    if (v->superview() != view_) {
        if (step.kind == Kind::Pop && fromView && fromView->superview() == view_) {
            view_->insertSubviewBelow(v, fromView);
        } else {
            view_->insertSubviewBelow(v, navigationBar_);
        }
    }
    v->setHidden(false);
    auto old = step.changes ? fromView : nullptr;
    // A slide needs the leaving view actually in this view. Otherwise the arriving view goes
    // straight to its final frame, though an animated step still waits out its duration.
    step.slides = step.animated && old && old->superview() == view_;
    if (!step.slides) {
        v->setFrame(final);
        return;
    }
    const double width = view_->bounds().width();
    // In a view 375 wide, a push starts at x = 375 and a pop at x = -112.5. Animation is switched
    // off so that an enclosing animation does not animate the jump to the start.
    View::performWithoutAnimation(
        [&] { v->setFrame(final.offsetBy(step.kind == Kind::Pop ? -width * 0.3 : width, 0)); });
}

// Slides the views, the arriving one from the right on a push and from a third of the width to the
// left on a pop, as the platform does. After the will-callbacks: the arriving screen slides to the
// frame the bars it shows or hides as it appears give it, and the leaving one from where it was (a
// bar change of the same turn that moved it undone).
void NavigationController::slideViews(const Transition& step) {
    auto old = step.from ? step.from->viewIfLoaded() : nullptr;
    // Checked again because the will-callbacks ran in between and may have taken the leaving view
    // out.
    if (!step.slides || !view_ || !old || old->superview() != view_) {
        return;
    }
    auto v = step.to->view();
    const Rect final = frameForViewController(*step.to);
    const double width = view_->bounds().width();
    const bool pop = step.kind == Kind::Pop;
    View::performWithoutAnimation([&] {
        for (const auto& [moved, before] : barMoves_) {
            // An expired entry locks to null and cannot match, since old is not null here.
            if (pop && moved.lock() == old) {
                old->setFrame(before);
            }
        }
        // The start is set again because the final frame may have changed since placeArrivingView:
        // if the arriving screen hid an opaque bar as it appeared, its y is now 0 instead of 64.
        v->setFrame(final.offsetBy(pop ? -width * 0.3 : width, 0));
    });
    // Read after the restore above, so the leaving view slides sideways from its restored place.
    // On a pop it moves a full width right, on a push 30 percent of the width left.
    const Rect oldFrame = old->frame();
    View::animate(transitionDuration, [&] {
        v->setFrame(final);
        old->setFrame(oldFrame.offsetBy(pop ? width : -width * 0.3, 0));
    });
}

// The "will" half: why each screen moves, its will-appear or will-disappear, and the delegate.
void NavigationController::beginTransition(const Transition& step) {
    if (step.shown) {
        // Judged by the removed list, not the kind: a Replace may drop the old top or merely cover
        // it, and only a dropped screen is moving from its parent.
        bool popping = step.from && contains(step.removed, step.from);
        if (step.from) {
            step.from->setAppearReasons(popping ? AppearReasonMovingFromParent : AppearReasonNone);
        }
        if (step.to) {
            step.to->setAppearReasons(step.kind != Kind::Pop ? AppearReasonMovingToParent : AppearReasonNone);
        }
        // The reasons are set before these calls so that the screens can read them in their
        // will-callbacks. The leaving screen is told first.
        if (step.from) {
            step.from->beginAppearanceTransition(false, step.animated);
        }
        if (step.to) {
            step.to->beginAppearanceTransition(true, step.animated);
        }
    }
    // Not tied to step.shown: the delegate also hears of top screen changes made while the
    // controller is off screen.
    if (auto d = delegate.lock(); d && step.to && step.changes) {
        d->willShowViewController(*this, step.to, step.animated);
    }
}

// The "did" half: the views of screens that left come out, the top screen takes its final frame,
// the did-callbacks run, the screens that left the stack leave the controller and those that
// joined are told, then the delegate and the status bar.
void NavigationController::endTransition(const Transition& step) {
    auto me = std::static_pointer_cast<NavigationController>(self());
    if (view_) {
        auto top = topViewController();
        // The leaving screen may appear twice in this list, which is harmless: after the first
        // removal its view no longer has view_ as superview.
        std::vector<ViewControllerPtr> gone = step.removed;
        if (step.from) {
            gone.push_back(step.from);
        }
        for (const auto& c : gone) {
            auto v = c->viewIfLoaded();
            // The present top is spared, as from and to are the same screen when only lower
            // screens changed.
            if (c != top && v && v->superview() == view_) {
                v->removeFromSuperview();
            }
        }
        if (top && top->viewIfLoaded()) {
            top->viewIfLoaded()->setFrame(frameForViewController(*top));
        }
    }
    if (step.shown) {
        for (const auto& c : {step.from, step.to}) {
            if (c) {
                c->endAppearanceTransition();
            }
        }
        // A second loop, so that the reasons of both screens remain readable until both
        // did-callbacks have run.
        for (const auto& c : {step.from, step.to}) {
            if (c) {
                c->setAppearReasons(AppearReasonNone);
            }
        }
    }
    for (const auto& c : step.removed) {
        // The callbacks above may have put the screen back in the stack or given it to another
        // parent, and then it must not be detached.
        if (c->parentViewController() == me && !contains(stack_, c)) {
            c->removeFromParentViewController();
        }
    }
    for (const auto& c : step.added) {
        // Likewise, a screen that has left in the meantime is not told that it joined.
        if (c->parentViewController() == me) {
            c->didMoveToParentViewController(me);
        }
    }
    if (auto d = delegate.lock(); d && step.to && step.changes) {
        d->didShowViewController(*this, step.to, step.animated);
    }
    if (step.shown) {
        setNeedsStatusBarAppearanceUpdate();
    }
}

void NavigationController::finishPendingTransition() {
    if (!pendingFinish_) {
        return;
    }
    // The closure is taken out and the member cleared before it runs. A push or pop made from a
    // did-callback or the completion then finds nothing pending and cannot run the same ending
    // twice. The explicit null is needed because a moved-from std::function has an unspecified
    // state, and raising the id disarms the timer.
    auto finish = std::move(pendingFinish_);
    pendingFinish_ = nullptr;
    ++transitionId_;
    finish();
}

// ---------------------------------------------------------------------------------------------
// Bars

void NavigationController::refreshItems(bool animated) {
    std::vector<NavigationItemPtr> items;
    items.reserve(stack_.size());
    for (const auto& c : stack_) {
        items.push_back(c->navigationItem());
    }
    navigationBar_->setItems(std::move(items), animated);
}

void NavigationController::refreshToolbar(bool animated) {
    auto top = topViewController();
    toolbar_->setItems(top ? top->toolbarItems() : std::vector<BarButtonItemPtr>{}, animated);
}

void NavigationController::barsChanged() {
    // The tab bar goes first because showing or hiding it can change this view's height, which
    // layoutContent then reads.
    if (auto tabs = std::dynamic_pointer_cast<TabBarController>(parentViewController())) {
        tabs->updateTabBarVisibility();
    }
    layoutContent();
}

void NavigationController::setNavigationBarHidden(bool hidden, bool animated) {
    KIT_DCHECK_MAIN_THREAD();
    if (hidden == navigationBarHidden_) {
        return;
    }
    navigationBarHidden_ = hidden;
    if (animated) {
        View::animate(kBarAnimationDuration, [this] { layoutContent(); });
    } else {
        // Must precede layoutContent, which moves the view whose old frame is being noted.
        // Animated changes are not noted.
        noteBarMove();
        layoutContent();
    }
}

void NavigationController::setToolbarHidden(bool hidden, bool animated) {
    KIT_DCHECK_MAIN_THREAD();
    if (hidden == toolbarHidden_) {
        return;
    }
    toolbarHidden_ = hidden;
    if (animated) {
        View::animate(kBarAnimationDuration, [this] { layoutContent(); });
    } else {
        // The same order as for the navigation bar: note the frame, then move the view.
        noteBarMove();
        layoutContent();
    }
}

// Notes where the top screen's view is before a bar change without animation moves it, for the rest
// of the turn (the first change of the turn counts: the frame last drawn).
void NavigationController::noteBarMove() {
    auto top = topViewController();
    auto moved = top ? top->viewIfLoaded() : nullptr;
    // A view already noted this turn keeps its first frame. If a screen with a hidden bar sits at
    // y = 0 and showing an opaque bar moves it to 64, the note keeps 0, and a pop in the same turn
    // slides it out from there.
    if (!moved || !view_ || moved->superview() != view_ ||
        std::any_of(barMoves_.begin(), barMoves_.end(),
                    [&](const auto& move) { return move.first.lock() == moved; })) {
        return;
    }
    // The clearing is posted only with the first note, so one pending call empties the whole list
    // for the turn.
    if (barMoves_.empty()) {
        dispatch::main(kit::weakly(std::static_pointer_cast<NavigationController>(self()),
                                   [](NavigationController& me) { me.barMoves_.clear(); }));
    }
    barMoves_.emplace_back(moved, moved->frame());
}

bool NavigationController::shouldPopItem(NavigationBar&, NavigationItem& item) {
    // The stack drives the bar's items: pop the screen, which sets the items.
    auto top = topViewController();
    // Pops only if the tapped item still belongs to the top screen, so a tap for an outdated item
    // is ignored.
    if (stack_.size() > 1 && top && top->navigationItem().get() == &item) {
        popViewController(true);
    }
    // Always false: popping the screen has already set the bar's items through refreshItems, and
    // agreeing would let the bar pop one more.
    return false;
}

// ---------------------------------------------------------------------------------------------
// Layout

Rect NavigationController::frameForViewController(const ViewController& controller) const {
    // Before the view is loaded, the main screen's size stands in for it.
    Rect bounds = view_ ? view_->bounds() : Screen::main().bounds();
    double statusBar = Application::shared().statusBarHidden ? 0 : statusBarHeight;
    double top = 0;
    if (!navigationBarHidden_) {
        bool under = (controller.edgesForExtendedLayout & RectEdgeTop) &&
                     (navigationBar_->isTranslucent() || controller.extendedLayoutIncludesOpaqueBars);
        if (!under) {
            // The status bar counts only together with a shown bar. In a 375 by 667 view, a screen
            // kept clear of both bars gets top 64 and bottom 623, a height of 559; with the
            // navigation bar hidden its top is 0, not 20.
            top = statusBar + NavigationBar::defaultHeight;
        }
    }
    double bottom = bounds.height();
    if (!toolbarHidden_) {
        bool under = (controller.edgesForExtendedLayout & RectEdgeBottom) &&
                     (toolbar_->translucent || controller.extendedLayoutIncludesOpaqueBars);
        if (!under) {
            bottom -= Toolbar::defaultHeight;
        }
    }
    // The height is held at zero for a view too short for its bars: with height 50 and top 64 the
    // difference would be -14.
    return {0, top, bounds.width(), std::max(0.0, bottom - top)};
}

void NavigationController::layoutContent() {
    if (!view_) {
        return;
    }
    Rect bounds = view_->bounds();
    double statusBar = Application::shared().statusBarHidden ? 0 : statusBarHeight;
    // Frames are set even for hidden bars, so a bar is already in its place when it is shown.
    navigationBar_->setFrame({0, statusBar, bounds.width(), NavigationBar::defaultHeight});
    navigationBar_->setHidden(navigationBarHidden_);
    toolbar_->setFrame({0, bounds.height() - Toolbar::defaultHeight, bounds.width(), Toolbar::defaultHeight});
    toolbar_->setHidden(toolbarHidden_);
    // The superview test leaves alone a new top screen whose view has not been placed yet, as when
    // barsChanged runs before transition(). viewIfLoaded keeps layout from loading a view.
    if (auto top = topViewController();
        top && top->viewIfLoaded() && top->viewIfLoaded()->superview() == view_) {
        top->viewIfLoaded()->setFrame(frameForViewController(*top));
    }
}

} // namespace kit
