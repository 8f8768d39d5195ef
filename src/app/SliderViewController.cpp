/*
 * Runs the sliding container: three panes of equal size are stacked in its view, and a transform
 * on the front one uncovers a side pane behind it. viewDidLoad builds the panes, places the side
 * screens, shows the first content and creates the recognizers, so the side screens and flags
 * belong in place before the view loads. Opening a side, by call or by pan, sets its showing flag,
 * stops touches on the content's screen and turns the tap recognizer on; closing reverses this.
 * Screens made by name stay in controllersDict for reuse.
 */
#include "app/SliderViewController.h"

#include "app/AppScreens.h"
#include "kit/foundation/Device.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/WeakBind.h"
#include "kit/ui/Gestures.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Responder.h"
#include "kit/ui/ScreenRegistry.h"
#include "kit/ui/TableViewCell.h"

#include <cstdlib>

namespace pellak {

namespace {

std::shared_ptr<SliderViewController>& sliderSlot() {
    static std::shared_ptr<SliderViewController> shared;
    return shared;
}

// Where a pan began, shared by every container (there is only ever one on display).
double& sliderPanStart() {
    static double start = 0;
    return start;
}

// The two values of a direction argument. The methods compare with kLeftSide alone, so any other
// number counts as the right.
constexpr long kLeftSide = 1;
constexpr long kRightSide = 0;

} // namespace

// The slot owns the container until resetShared, so later callers get the same object in the state
// it was left in.
std::shared_ptr<SliderViewController> SliderViewController::sharedSliderController() {
    auto& shared = sliderSlot();
    if (!shared) {
        shared = kit::create<SliderViewController>();
    }
    return shared;
}

// Drops only the slot's reference: a holder of the old container keeps it, and the next
// sharedSliderController call makes another.
void SliderViewController::resetShared() {
    sliderSlot() = nullptr;
}

void SliderViewController::viewDidLoad() {
    BSViewController::viewDidLoad();
    const auto owner = sharedAs<SliderViewController>();
    kit::NotificationCenter::defaultCenter().addObserver(
        owner, "ReloadMainVCNotify", nullptr,
        kit::weakly(owner,
                    [](SliderViewController& self, const kit::Notification&) { self.uploadMainVC(); }));
    if (auto stack = navigationController()) {
        stack->setNavigationBarHidden(true);
    }
    // Emptied before the first content is asked for, so that screen comes from the registry and
    // not from an earlier entry.
    controllersDict.clear();
    initSubviews();
    initChildControllers(LeftVC, RightVC);
    // Only the class name of a preset MainVC counts here: the screen made under that name takes
    // its place. This call also closes the side bar before the recognizers exist, which is one
    // reason the closing code tests them for null.
    showContentControllerWithModel(MainVC ? MainVC->className() : "MainViewController");

    tapGestureRec_ = kit::create<kit::TapGestureRecognizer>(
        kit::weakly(owner, [](SliderViewController& self, kit::GestureRecognizer&) { self.closeSideBar(); }));
    // Only the tap gets this delegate, so shouldReceiveTouch has no say over the swipe or the pan.
    tapGestureRec_->delegate =
        std::static_pointer_cast<kit::GestureRecognizerDelegate>(sharedAs<SliderViewController>());
    // Off while no side is open, so ordinary taps on the content are not taken as a request to
    // close.
    tapGestureRec_->enabled = false;
    mainContentView_->addGestureRecognizer(tapGestureRec_);
    swipeGestureRec_ = kit::create<kit::SwipeGestureRecognizer>(
        kit::weakly(owner, [](SliderViewController& self, kit::GestureRecognizer&) { self.closeSideBar(); }));
    // Left is the way the content travels back from an open left side, so opened() turns this on
    // for that side only.
    swipeGestureRec_->direction = kit::SwipeDirectionLeft;
    swipeGestureRec_->numberOfTouchesRequired = 1;
    swipeGestureRec_->enabled = false;
    mainContentView_->addGestureRecognizer(swipeGestureRec_);
    // Read once: setting the flag after the view has loaded adds no pan.
    if (isUIPanGestureRecognizer) {
        panGestureRec_ = kit::create<kit::PanGestureRecognizer>(
            kit::weakly(owner, [](SliderViewController& self, kit::GestureRecognizer& recognizer) {
                auto& pan = static_cast<kit::PanGestureRecognizer&>(recognizer);
                self.moveViewWithGesture(pan.state(), pan.translationInView(self.mainContentView_).x);
            }));
        mainContentView_->addGestureRecognizer(panGestureRec_);
    }
}

// The order matters: each pane goes over the one before, so the content covers both sides and the
// left pane covers the right. That is why opening a side first sends the other one to the back.
void SliderViewController::initSubviews() {
    const auto bounds = view()->bounds();
    rightSideView_ = kit::create<kit::View>(bounds);
    view()->addSubview(rightSideView_);
    leftSideView_ = kit::create<kit::View>(bounds);
    view()->addSubview(leftSideView_);
    mainContentView_ = kit::create<kit::View>(bounds);
    view()->addSubview(mainContentView_);
}

// A side that is missing or not allowed leaves its pane empty. A placed screen becomes a child of
// the container and keeps its own size, moved to the pane's corner.
void SliderViewController::initChildControllers(const std::shared_ptr<kit::ViewController>& leftVC,
                                                const std::shared_ptr<kit::ViewController>& rightVC) {
    auto place = [this](const std::shared_ptr<kit::ViewController>& side,
                        const std::shared_ptr<kit::View>& into) {
        addChildViewController(side);
        const auto size = side->view()->frame().size;
        side->view()->setFrame(kit::Rect(0, 0, size.width, size.height));
        into->addSubview(side->view());
    };
    if (canShowRight && rightVC) {
        place(rightVC, rightSideView_);
    }
    if (canShowLeft && leftVC) {
        place(leftVC, leftSideView_);
    }
}

// Puts MainVC's view back into the content pane. Without a MainVC the pane ends up empty, and
// before the panes exist the call does nothing.
void SliderViewController::uploadMainVC() {
    if (!mainContentView_) {
        return;
    }
    // The pane holds one screen view at a time, so the first subview is the one to take out.
    if (!mainContentView_->subviews().empty()) {
        mainContentView_->subviews().front()->removeFromSuperview();
    }
    if (MainVC) {
        mainContentView_->addSubview(MainVC->view());
    }
}

// The replaced screen lives on through its map entry, so returning to it finds the same object. An
// unregistered name leaves the current screen and MainVC as they were, though the side bar has
// been told to close by then.
void SliderViewController::showContentControllerWithModel(const std::string& className) {
    closeSideBar();
    std::shared_ptr<kit::ViewController> screen;
    if (auto found = controllersDict.find(className); found != controllersDict.end()) {
        screen = found->second;
    } else {
        // A name no screen class is registered under gives no content.
        screen = kit::ScreenRegistry::shared().make(className);
        if (!screen) {
            return;
        }
        // Stored only once made, so a name that gave nothing is tried again on the next call.
        controllersDict[className] = screen;
    }
    if (!mainContentView_->subviews().empty()) {
        mainContentView_->subviews().front()->removeFromSuperview();
    }
    screen->view()->setFrame(mainContentView_->frame());
    mainContentView_->addSubview(screen->view());
    MainVC = screen;
}

// The isViewLoaded test avoids loading a screen's view just to set a flag on it.
void SliderViewController::setMainInteraction(bool on) {
    if (MainVC && MainVC->isViewLoaded()) {
        MainVC->view()->userInteractionEnabled = on;
    }
}

// Runs when an opening animation completes. With the screen's own view no longer taking touches, a
// tap on the uncovered edge closes the side instead of working the screen's controls.
void SliderViewController::opened(bool left) {
    if (tapGestureRec_) {
        tapGestureRec_->enabled = true;
    }
    if (left) {
        if (swipeGestureRec_) {
            swipeGestureRec_->enabled = true;
        }
        showingLeft_ = true;
    } else {
        showingRight_ = true;
    }
    setMainInteraction(false);
}

// Works as a toggle: a call while the left side is showing closes it. showingLeft_ turns true in
// opened(), after the animation, and not when the call returns.
void SliderViewController::showLeftViewController() {
    showLeft(true);
    if (showingLeft_) {
        closeSideBar();
        return;
    }
    if (!canShowLeft || !LeftVC || !mainContentView_) {
        return;
    }
    view()->sendSubviewToBack(rightSideView_);
    configureViewShadowWithDirection(kLeftSide);
    // The animation holds the content view itself, so it does not depend on the container staying
    // alive.
    auto content = mainContentView_;
    const auto target = transformWithDirection(kLeftSide);
    kit::View::animate(
        LeftSOpenDuration, [content, target] { content->setTransform(target); },
        kit::weakly(sharedAs<SliderViewController>(),
                    [](SliderViewController& self, bool) { self.opened(true); }));
}

// The mirror of the left side, without the changeLeftView step, which serves the left screen
// alone.
void SliderViewController::showRightViewController() {
    if (showingRight_) {
        closeSideBar();
        return;
    }
    if (!canShowRight || !RightVC || !mainContentView_) {
        return;
    }
    view()->sendSubviewToBack(leftSideView_);
    configureViewShadowWithDirection(kRightSide);
    auto content = mainContentView_;
    const auto target = transformWithDirection(kRightSide);
    kit::View::animate(
        RightSOpenDuration, [content, target] { content->setTransform(target); },
        kit::weakly(sharedAs<SliderViewController>(),
                    [](SliderViewController& self, bool) { self.opened(false); }));
}

void SliderViewController::closeSideBar() {
    closeSideBarWithAnimate(true, [](bool) {});
}

// All three ways out go through closed, so the flags and recognizers are reset and complete is
// called whether or not there is an animation. An empty complete is allowed.
void SliderViewController::closeSideBarWithAnimate(bool animated,
                                                   std::function<void(bool finished)> complete) {
    std::weak_ptr<SliderViewController> weak = sharedAs<SliderViewController>();
    auto closed = [weak, complete](bool finished) {
        // The container may be gone when the animation ends; its state is then skipped, but the
        // caller is still told.
        if (auto self = weak.lock()) {
            if (self->tapGestureRec_) {
                self->tapGestureRec_->enabled = false;
            }
            if (self->swipeGestureRec_) {
                self->swipeGestureRec_->enabled = false;
            }
            self->showingRight_ = false;
            self->showingLeft_ = false;
            self->setMainInteraction(true);
        }
        if (complete) {
            complete(finished);
        }
    };
    if (!mainContentView_) {
        closed(true);
        return;
    }
    if (!animated) {
        mainContentView_->setTransform(kit::AffineTransform::identity());
        closed(true);
        return;
    }
    const double duration =
        mainContentView_->transform().tx == LeftSContentOffset ? LeftSCloseDuration : RightSCloseDuration;
    auto content = mainContentView_;
    kit::View::animate(
        duration, [content] { content->setTransform(kit::AffineTransform::identity()); }, closed);
}

// Sends the left screen's resting values to changeLeftView: scale 1 and offset 0 when shown,
// otherwise LeftSContentScale (0.85 by default) and the negated LeftContentViewSContentOffset.
void SliderViewController::showLeft(bool show) {
    if (!changeLeftView) {
        return;
    }
    auto follow = changeLeftView;
    const double scale = show ? 1 : LeftSContentScale;
    const double offset = show ? 0 : -LeftContentViewSContentOffset;
    kit::View::animate(0, [follow, scale, offset] { follow(scale, offset); });
}

// The content moves right to uncover the left side and left to uncover the right side, hence the
// opposite signs.
kit::AffineTransform SliderViewController::transformWithDirection(long direction) const {
    if (direction == kLeftSide) {
        return kit::AffineTransform::translation(LeftSContentOffset, 0)
            .concat(kit::AffineTransform::scale(LeftSContentScale, LeftSContentScale));
    }
    return kit::AffineTransform::translation(-RightSContentOffset, 0)
        .concat(kit::AffineTransform::scale(RightSContentScale, RightSContentScale));
}

// Needs viewDidLoad to have run: the tap recognizer is used below without a null test, which holds
// for the pan because it is created after the tap.
void SliderViewController::moveViewWithGesture(kit::GestureState state, double translationX) {
    if (!mainContentView_) {
        return;
    }
    if (state == kit::GestureState::Began) {
        // Remembering the present shift lets a drag that begins on an open side carry on from
        // there instead of jumping to zero.
        sliderPanStart() = mainContentView_->transform().tx;
        return;
    }
    const double d = translationX + sliderPanStart();
    if (state == kit::GestureState::Changed) {
        // Read before this step's transform is set, so the scale follows where the content stood
        // after the previous step, while the shift follows d.
        const double x = mainContentView_->frame().x();
        double s = 1;
        if (d > 0) {
            // A drag toward a side that cannot be shown returns here, before the content is moved.
            if (!canShowLeft || !LeftVC) {
                return;
            }
            view()->sendSubviewToBack(rightSideView_);
            configureViewShadowWithDirection(kLeftSide);
            double followOffset = 0;
            double followScale = 1;
            if (x < LeftSContentOffset) {
                // The content shrinks as the left screen grows. With the defaults and x at 80, s
                // is 1 - 0.5 * 0.15 = 0.925 and followScale is 0.85 + 0.075 = 0.925; at 160 they
                // reach 0.85 and 1.
                s = 1 - x / LeftSContentOffset * (1 - LeftSContentScale);
                followOffset = (d - LeftSContentOffset) / LeftSContentOffset * LeftContentViewSContentOffset;
                followScale = LeftSContentScale + (1 - s);
            } else {
                s = LeftSContentScale;
            }
            if (changeLeftView) {
                changeLeftView(followScale, followOffset);
            }
        } else {
            if (!canShowRight || !RightVC) {
                return;
            }
            view()->sendSubviewToBack(leftSideView_);
            configureViewShadowWithDirection(kRightSide);
            // x is negative on this side, so adding shrinks: at -80 the scale is 1 - 0.5 * 0.15 =
            // 0.925, and from -160 on it stays at 0.85.
            s = x > -RightSContentOffset ? 1 + x / RightSContentOffset * (1 - RightSContentScale)
                                         : RightSContentScale;
        }
        mainContentView_->setTransform(
            kit::AffineTransform::translation(d, 0).concat(kit::AffineTransform::scale(s, s)));
        return;
    }
    if (state != kit::GestureState::Ended) {
        return;
    }
    auto content = mainContentView_;
    // On release the total shift decides: with the default of 100, a shift of 101 opens the left
    // side, while exactly 100 springs back.
    if (d > LeftSJudgeOffset) {
        if (canShowLeft && LeftVC) {
            const auto target = transformWithDirection(kLeftSide);
            kit::View::animate(0.25, [content, target] { content->setTransform(target); });
            // Unlike opened(), the pan sets the flags at once, without waiting for its animation
            // to finish.
            showingLeft_ = true;
            setMainInteraction(false);
            tapGestureRec_->enabled = true;
            showLeft(true);
        }
    } else if (d < -RightSJudgeOffset) {
        if (canShowRight && RightVC) {
            const auto target = transformWithDirection(kRightSide);
            kit::View::animate(0.25, [content, target] { content->setTransform(target); });
            showingRight_ = true;
            setMainInteraction(false);
            tapGestureRec_->enabled = true;
        }
    } else {
        kit::View::animate(0.25, [content] { content->setTransform(kit::AffineTransform::identity()); });
        // The drag may have left the left screen partly grown, so it is put back to its closed
        // values too.
        showLeft(false);
        showingRight_ = false;
        showingLeft_ = false;
        setMainInteraction(true);
        tapGestureRec_->enabled = false;
    }
}

std::string SliderViewController::deviceWithNumString() {
    std::string model = kit::Device::machine();
    std::erase(model, ',');
    return model;
}

// Compares the digits after the family name as one number: "iPhone72" gives 72 and draws,
// "iPhone31" gives 31 and does not. A family name with no digits after it reads as 0 and gets no
// shadow; a model of no listed family gets one.
bool SliderViewController::deviceDrawsShadow(const std::string& model) {
    auto numberAfter = [&](const std::string& prefix) -> std::optional<long> {
        if (!model.starts_with(prefix)) {
            return std::nullopt;
        }
        return std::strtol(model.c_str() + prefix.size(), nullptr, 10);
    };
    if (auto n = numberAfter("iPhone")) {
        return *n >= 40;
    }
    if (auto n = numberAfter("iPod")) {
        return *n >= 40;
    }
    if (auto n = numberAfter("iPad")) {
        return *n >= 25;
    }
    return true;
}

// The shadow falls toward the side being uncovered, so it is set again at each opening and at each
// pan step that moves the content.
void SliderViewController::configureViewShadowWithDirection(long direction) {
    if (!mainContentView_ || !deviceDrawsShadow(deviceWithNumString())) {
        return;
    }
    auto& layer = mainContentView_->layer;
    layer.shadowOffset = direction == kLeftSide ? kit::Size(-2, 1) : kit::Size(2, 1);
    layer.shadowColor = kit::Color::blackColor();
    layer.shadowOpacity = 0.8;
}

bool SliderViewController::shouldReceiveTouch(kit::GestureRecognizer&, const kit::Touch& touch) {
    // Taps on the cells of a content table reach the cells.
    auto touched = touch.view.lock();
    // Only a touch directly on a cell's content view is refused. A view nested deeper has another
    // superview, so it passes, as does a touch whose view no longer exists.
    auto cell = touched ? std::dynamic_pointer_cast<kit::TableViewCell>(touched->superview()) : nullptr;
    return !(cell && cell->contentView() == touched);
}

} // namespace pellak
