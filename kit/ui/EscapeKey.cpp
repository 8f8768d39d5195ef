#include "kit/ui/EscapeKey.h"

#include "kit/foundation/MainThread.h"
#include "kit/foundation/Value.h"
#include "kit/foundation/WeakBind.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/Control.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/ShownScreen.h"
#include "kit/ui/ViewController.h"
#include "kit/ui/Window.h"

namespace kit {

namespace {

Point screenCentre(const View& view) {
    const Rect b = view.bounds();
    return view.convertPointTo({b.midX(), b.midY()}, nullptr);
}

// The view a touch at the point would start in, or nothing.
std::shared_ptr<View> hitAt(Point point) {
    auto windows = Application::shared().windows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        if ((*it)->isHidden()) {
            continue;
        }
        if (auto hit = (*it)->hitTest((*it)->convertPointFrom(point, nullptr))) {
            return hit;
        }
    }
    return nullptr;
}

bool within(const std::shared_ptr<View>& hit, const std::shared_ptr<View>& view) {
    return hit && (hit == view || hit->isDescendantOf(view));
}

constexpr const char* kOverlayKey = "kit.escape.overlay";

// What an overlay's mark holds: how it is cancelled (nothing: it is not).
class OverlayCancel : public Object {
public:
    explicit OverlayCancel(std::function<void()> cancel) : cancel(std::move(cancel)) {}
    std::function<void()> cancel;
};

std::shared_ptr<OverlayCancel> markOf(const View& view) {
    return view.attached(kOverlayKey).objectAs<OverlayCancel>();
}

// The topmost marked view under view that shows with its centre uncovered, drawn later first.
std::shared_ptr<View> overlayIn(const std::shared_ptr<View>& view) {
    if (view->isHidden() || view->alpha() < 0.01) {
        return nullptr;
    }
    const auto& subs = view->subviews();
    for (auto it = subs.rbegin(); it != subs.rend(); ++it) {
        if (auto found = overlayIn(*it)) {
            return found;
        }
    }
    if (markOf(*view) && isShowing(*view) && within(hitAt(screenCentre(*view)), view)) {
        return view;
    }
    return nullptr;
}

// The screen whose view lies on top of the key window: a screen put there directly or presented
// over the root, else the root.
std::shared_ptr<ViewController> topScreen() {
    auto window = Application::shared().keyWindow();
    if (!window) {
        return nullptr;
    }
    const auto& views = window->subviews();
    for (auto it = views.rbegin(); it != views.rend(); ++it) {
        if (!isShowing(**it)) {
            continue;
        }
        auto screen = (*it)->viewController();
        if (screen && screen->viewIfLoaded() == *it) {
            // A presented screen is reached from the root, through its presenter.
            if (screen->presentingViewController() && window->rootViewController()) {
                break;
            }
            return screen;
        }
    }
    return window->rootViewController();
}

// The bar's way back: its back button, else on a pushed screen or a presented stack the first
// control of the left items.
std::shared_ptr<View> barBack(const NavigationController& navigation) {
    const auto& bar = navigation.navigationBar();
    if (navigation.isNavigationBarHidden() || !isShowing(*bar)) {
        return nullptr;
    }
    if (bar->showsBackButton() && bar->backButton() && isShowing(*bar->backButton())) {
        return bar->backButton();
    }
    // A stack's root keeps its left item to itself (a menu, a city), unless the stack was presented:
    // there the left item (取消, 关闭) is the way back.
    if (navigation.viewControllers().size() < 2 && !navigation.presentingViewController()) {
        return nullptr;
    }
    for (const auto& view : bar->leftItemViews()) {
        if (!isShowing(*view)) {
            continue;
        }
        if (std::dynamic_pointer_cast<Control>(view)) {
            return view;
        }
        // A custom view holding the control.
        for (const auto& sub : view->subviews()) {
            if (std::dynamic_pointer_cast<Control>(sub) && isShowing(*sub)) {
                return sub;
            }
        }
    }
    return nullptr;
}

bool showsPicture(const View& view, const std::shared_ptr<Image>& picture) {
    if (auto image = dynamic_cast<const ImageView*>(&view)) {
        return image->image() == picture;
    }
    if (auto button = dynamic_cast<const Button*>(&view)) {
        return button->currentImage() == picture ||
               button->backgroundImageForState(ControlStateNormal) == picture;
    }
    return false;
}

} // namespace

bool tapIfReachable(const std::shared_ptr<View>& view) {
    if (!view || !isShowing(*view)) {
        return false;
    }
    const Point centre = screenCentre(*view);
    if (!within(hitAt(centre), view)) {
        return false;
    }
    auto& app = Application::shared();
    app.sendTouch(TouchPhase::Began, centre);
    app.sendTouch(TouchPhase::Ended, centre);
    return true;
}

namespace {

std::shared_ptr<View> pictureIn(const std::shared_ptr<View>& view, const std::shared_ptr<Image>& picture,
                                const std::shared_ptr<View>& scope) {
    if (view->isHidden() || view->alpha() < 0.01) {
        return nullptr;
    }
    // Drawn later is drawn on top: the subviews from the last.
    const auto& subs = view->subviews();
    for (auto it = subs.rbegin(); it != subs.rend(); ++it) {
        if (auto found = pictureIn(*it, picture, scope)) {
            return found;
        }
    }
    // The touch lands on whatever takes it there (a picture inside a button: the button), as
    // long as that belongs to the same drawing and nothing else covers it.
    if (showsPicture(*view, picture) && within(hitAt(screenCentre(*view)), scope)) {
        return view;
    }
    return nullptr;
}

} // namespace

bool tapDrawnPicture(const std::shared_ptr<View>& root, const std::shared_ptr<Image>& picture) {
    if (!root || !picture || !isShowing(*root)) {
        return false;
    }
    auto found = pictureIn(root, picture, root);
    if (!found) {
        return false;
    }
    const Point centre = screenCentre(*found);
    auto& app = Application::shared();
    app.sendTouch(TouchPhase::Began, centre);
    app.sendTouch(TouchPhase::Ended, centre);
    return true;
}

void markOverlay(View& overlay, std::function<void()> cancel) {
    overlay.attach(kOverlayKey, Value(std::make_shared<OverlayCancel>(std::move(cancel))));
}

void markOverlay(View& overlay, const std::shared_ptr<View>& cancelControl) {
    markOverlay(overlay, kit::weakly(cancelControl,
                                     [](const std::shared_ptr<View>& control) { tapIfReachable(control); }));
}

void unmarkOverlay(View& overlay) {
    overlay.attach(kOverlayKey, Value());
}

std::shared_ptr<View> shownOverlay() {
    auto windows = Application::shared().windows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        if (auto found = overlayIn(*it)) {
            return found;
        }
    }
    return nullptr;
}

bool pressEscape() {
    KIT_DCHECK_MAIN_THREAD();
    if (auto overlay = shownOverlay()) {
        // Kept while the cancel runs: it may take the mark away.
        auto mark = markOf(*overlay);
        if (!mark->cancel) {
            return false;
        }
        mark->cancel();
        return true;
    }
    const ShownScreen shown = shownFrom(topScreen());
    if (shown.navigation) {
        if (shown.navigation->isTransitioning()) {
            return false;
        }
        if (auto back = barBack(*shown.navigation)) {
            return tapIfReachable(back);
        }
    }
    return shown.screen && shown.screen->goBackByKey();
}

} // namespace kit
