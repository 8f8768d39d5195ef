/*
 * Runs an alert's life as a pair of transitions guarded by isShow. A show builds a fresh window,
 * puts the alert into its root view, places it at a starting centre and animates it to rest; a
 * dismissal animates it out and then detaches alert and window in finishDismissal. Both bump
 * transition_, which lets a late completion notice that it has been overtaken. Positions come from
 * centerWithAnimation, measured against the root view, while the keyboard callbacks move the
 * resting alert up and down.
 */
#include "CoreLib/BSAlertView.h"

#include "CoreLib/AlertController.h"
#include "CoreLib/Image+Custom.h"
#include "CoreLib/View+XTExtention.h"

#include "kit/foundation/Clock.h"
#include "kit/ui/Animation.h"
#include "kit/ui/Application.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Screen.h"
#include "kit/ui/View.h"
#include "kit/ui/Window.h"

namespace pellak {

namespace {

kit::Color dimColor() {
    return kit::Color(0, 0, 0, BSAlertView::kDimAlpha);
}

// The same black as dimColor at alpha 0, so the fade between the two changes nothing but the
// alpha.
kit::Color undimmedColor() {
    return kit::Color(0, 0, 0, 0);
}

// Styles outside the table behave as "none".
long normalizedStyle(long style) {
    return style >= BSAlertAnimationTop && style <= BSAlertAnimationNone ? style : BSAlertAnimationNone;
}

} // namespace

BSAlertView::BSAlertView() : kit::View(kit::Rect()) {}

BSAlertView::BSAlertView(const kit::Rect& frame) : kit::View(frame) {}

BSAlertView::~BSAlertView() = default;

void BSAlertView::didCreate() {
    kit::View::didCreate();
    awakeFromNib();
}

void BSAlertView::awakeFromNib() {
    setBackgroundColor(kit::Color::clearColor());
    autoresizingMask = kit::AutoresizingFlexibleLeftMargin | kit::AutoresizingFlexibleRightMargin |
                       kit::AutoresizingFlexibleTopMargin | kit::AutoresizingFlexibleBottomMargin;
    if (!bgImageView) {
        bgImageView = kit::create<kit::ImageView>(bounds());
        bgImageView->setImage(Custom::bgCornerImage());
        bgImageView->autoresizingMask =
            kit::AutoresizingFlexibleWidth | kit::AutoresizingFlexibleHeight |
            kit::AutoresizingFlexibleLeftMargin | kit::AutoresizingFlexibleRightMargin |
            kit::AutoresizingFlexibleTopMargin | kit::AutoresizingFlexibleBottomMargin;
        insertSubview(bgImageView, 0);
    }
}

void BSAlertView::show() {
    showWithAnimation(BSAlertAnimationTop);
}

void BSAlertView::dismiss() {
    dismissWithAnimation(BSAlertAnimationTop);
}

void BSAlertView::showWithAnimation(long style) {
    if (isShow) {
        return;
    }
    // The window's view and the animation blocks need shared ownership of the alert. One that no
    // shared pointer owns is not shown, and isShow stays false.
    auto self = sharedAs<BSAlertView>();
    if (!self) {
        return;
    }
    isShow = true;
    // Makes the completion of a dismissal still running stale, so it cannot pull the alert out of
    // the window built below.
    ++transition_;
    XTKeyboard::observeKeyboard(self);

    // A window left from an earlier show goes first, so that it is never taken for the window to
    // give the key status back to.
    if (auto old = alertWindow.lock()) {
        old->setHidden(true);
    }
    // Read before makeKeyAndVisible below; afterwards the key window would be the alert's own.
    previousWindow = kit::Application::shared().keyWindow();

    auto window = kit::create<kit::Window>(kit::Screen::main().bounds());
    window->setWindowLevel(kit::WindowLevelAlert);
    window->setBackgroundColor(undimmedColor());
    auto controller = kit::create<AlertController>();
    window->setRootViewController(controller);
    // Set before any centre is computed, because rootSize finds the root view through alertWindow.
    // The reference is weak, so the local pointer keeps the window alive until it is on screen.
    alertWindow = window;
    controller->view()->addSubview(self);
    window->makeKeyAndVisible();
    // The content decides the height, and the height the starting point.
    layoutIfNeeded();

    // One of the seven table values from here on, so default stands for "none" alone.
    const long s = normalizedStyle(style);
    const auto options = kit::AnimationOptionCurveEaseOut;
    switch (s) {
    case BSAlertAnimationTop:
    case BSAlertAnimationLeft:
    case BSAlertAnimationRight:
    case BSAlertAnimationBottom:
        setAlpha(1);
        // The starting centre is set outside the animation block and the resting one inside it, so
        // only the way between them is animated.
        setCenter(centerWithAnimation(s));
        kit::View::animate(kAnimationDuration, 0, options, [self, window] {
            self->setCenter(self->centerWithAnimation(BSAlertAnimationNone));
            window->setBackgroundColor(dimColor());
        });
        break;
    case BSAlertAnimationFade:
    case BSAlertAnimationFadeBounce:
        setAlpha(0);
        setCenter(centerWithAnimation(BSAlertAnimationNone));
        kit::View::animate(kAnimationDuration, 0, options, [self, window] {
            self->setAlpha(1);
            window->setBackgroundColor(dimColor());
        });
        if (s == BSAlertAnimationFadeBounce) {
            // The scale grows from almost nothing to 1.1, dips to 0.9 and settles at 1.0, over the
            // same time as the fade. It runs on the layer apart from the alpha animation and is
            // removed when done, leaving no lasting scale.
            kit::Animation bounce;
            bounce.keyPath = kBounceAnimationKey;
            bounce.values = {0.01, 1.1, 0.9, 1.0};
            bounce.from = 0.01;
            bounce.to = 1.0;
            bounce.beginTime = kit::Clock::current().monotonic();
            bounce.duration = kAnimationDuration;
            bounce.curve = kit::AnimationCurve::Linear;
            bounce.removedOnCompletion = true;
            layer.addAnimation(bounce, kBounceAnimationKey);
        }
        break;
    default:
        setAlpha(1);
        setCenter(centerWithAnimation(BSAlertAnimationNone));
        window->setBackgroundColor(dimColor());
        break;
    }
}

void BSAlertView::dismissWithAnimation(long style) {
    if (!isShow) {
        return;
    }
    auto self = sharedAs<BSAlertView>();
    if (!self) {
        return;
    }
    isShow = false;
    // Remembered by the completion below, so it can tell whether another show or dismissal has
    // begun since.
    const unsigned long generation = ++transition_;
    XTKeyboard::unObserveKeyboard(self);
    // Comes after isShow is cleared and the observer removed, so the keyboard going down does not
    // start a move to the middle that competes with the slide out. It also comes before the final
    // centre is computed, which depends on whether a field is still being edited.
    endEditing(true);
    // A window that has left the screen meanwhile cannot take the key status back; the
    // application then hands it on when the alert's window goes.
    if (previousWindow && !previousWindow->isHidden()) {
        previousWindow->makeKeyWindow();
    }

    // May be null if the window is already gone, hence the checks below. When it exists, the
    // animation block shares ownership of it.
    auto window = alertWindow.lock();
    const long s = normalizedStyle(style);
    const auto options = kit::AnimationOptionCurveEaseOut;
    // Holds the alert until the animation ends, even if its caller has let go. The finished flag
    // is ignored: an interrupted animation still cleans up, unless the generation has moved on.
    auto finish = [self, generation](bool) { self->finishDismissal(generation); };
    switch (s) {
    case BSAlertAnimationTop:
    case BSAlertAnimationLeft:
    case BSAlertAnimationRight:
    case BSAlertAnimationBottom:
        kit::View::animate(
            kAnimationDuration, 0, options,
            [self, window, s] {
                self->setCenter(self->centerWithAnimation(s));
                if (window) {
                    window->setBackgroundColor(undimmedColor());
                }
            },
            finish);
        break;
    case BSAlertAnimationFade:
    case BSAlertAnimationFadeBounce:
        kit::View::animate(
            kAnimationDuration, 0, options,
            [self, window] {
                self->setAlpha(0);
                if (window) {
                    window->setBackgroundColor(undimmedColor());
                }
            },
            finish);
        break;
    default:
        setAlpha(0);
        if (window) {
            window->setBackgroundColor(undimmedColor());
        }
        // With nothing to animate, the cleanup runs at once, through the same generation check.
        finishDismissal(generation);
        break;
    }
}

// Cleans up only for the latest transition. If a first show makes the count 1, its dismissal 2 and
// a second show 3, the completion carrying 2 finds 3 and leaves the alert alone.
void BSAlertView::finishDismissal(unsigned long generation) {
    if (generation != transition_) {
        return; // shown again meanwhile: the new show owns the alert now
    }
    // Leaving the window may drop the last reference to the alert.
    auto self = sharedAs<BSAlertView>();
    removeFromSuperview();
    // The window must not stay on screen once its alert has left it.
    if (auto window = alertWindow.lock()) {
        window->setHidden(true);
    }
}

// Asks only for a view that is already loaded, so that measuring never loads one as a side effect;
// without a window or a loaded view the screen's size serves.
kit::Size BSAlertView::rootSize() const {
    if (auto window = alertWindow.lock()) {
        if (auto root = window->rootViewController(); root && root->isViewLoaded()) {
            return root->viewIfLoaded()->bounds().size;
        }
    }
    return kit::Screen::main().size();
}

// The cast away from const is there because the responder search is given a non-const view. An
// alert without a shared owner answers false.
bool BSAlertView::willShowKeyboard() const {
    auto self = std::const_pointer_cast<kit::View>(
        std::dynamic_pointer_cast<const kit::View>(weak_from_this().lock()));
    return self && XTExtention::firstResponder(self) != nullptr;
}

// Take a root of 400 x 800 and an alert 200 high. At rest its centre is (200, 400), or (200, 445)
// while a field is edited, as 800 - (100 + 255) leaves 255 below its bottom edge. Bottom gives
// (200, 900), with the top edge exactly on the lower border, and Top gives (200, -400). Left and
// Right lie at x = -200 and 600, which puts an alert no wider than the root fully outside.
kit::Point BSAlertView::centerWithAnimation(long style) const {
    const kit::Size root = rootSize();
    const double W = root.width;
    const double H = root.height;
    const double h = bounds().height();
    const double y0 = willShowKeyboard() ? H - (h / 2 + marginToBottom()) : H / 2;
    switch (style) {
    case BSAlertAnimationTop:
        return {W / 2, -H / 2};
    case BSAlertAnimationLeft:
        return {-W / 2, y0};
    case BSAlertAnimationRight:
        return {W + W / 2, y0};
    case BSAlertAnimationBottom:
        return {W / 2, H + h / 2};
    default:
        return {W / 2, y0};
    }
}

void BSAlertView::moveForKeyboard(double y, double duration, unsigned long curve) {
    auto self = sharedAs<BSAlertView>();
    if (!self) {
        return;
    }
    // Animation options carry the curve from bit 16 upwards, so curve 7 becomes 7 << 16 = 458752.
    // The mask keeps the shifted value within 32 bits.
    const auto options = static_cast<unsigned>((curve & 0xFFFFu) << 16);
    // Only y is given; x is read when the block runs, so the horizontal position is kept.
    kit::View::animate(duration, 0, options, [self, y] { self->setCenter({self->center().x, y}); });
}

void BSAlertView::keyboardWillShow(const kit::Rect&, double duration, unsigned long curve) {
    if (!isShow) {
        return;
    }
    // The same height centerWithAnimation gives at rest during editing; the two formulas must
    // change together, or the alert would settle at different heights.
    moveForKeyboard(rootSize().height - (bounds().height() / 2 + marginToBottom()), duration, curve);
}

void BSAlertView::keyboardWillHide(const kit::Rect&, double duration, unsigned long curve) {
    if (!isShow) {
        return;
    }
    moveForKeyboard(rootSize().height / 2, duration, curve);
}

} // namespace pellak
