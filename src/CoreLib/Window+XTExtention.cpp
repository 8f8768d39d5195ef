/*
 * Slides one view at a time into a window over a dimmed backdrop and out again. Showing tags both
 * views, places the view outside the window and animates it to its target; hiding finds them by
 * those tags, animates the way out and removes them at the end. The tagged views in the window are
 * the only state, so another view can be shown only after that removal.
 */
#include "CoreLib/Window+XTExtention.h"

#include "kit/ui/Animation.h"
#include "kit/ui/View.h"
#include "kit/ui/Window.h"

namespace pellak::XTExtention {

kit::Point getCenter(const std::shared_ptr<kit::Window>& window, const std::shared_ptr<kit::View>& view,
                     int location) {
    // A missing view gives the zero point, a missing window the view's current centre.
    if (!window || !view) {
        return view ? view->center() : kit::Point();
    }
    const kit::Size outer = window->bounds().size;
    const kit::Size inner = view->bounds().size;
    // In a 320 x 480 window a 320 x 200 view gets x 160 and, for locations 0, 1 and 2, y 100, 240
    // and 380.
    switch (location) {
    case 0:
        return {outer.width / 2, inner.height / 2};
    case 1:
        return {outer.width / 2, outer.height / 2};
    case 2:
        return {outer.width / 2, outer.height - inner.height / 2};
    default:
        return view->center();
    }
}

kit::Point offsetCenter(const std::shared_ptr<kit::Window>& window, const std::shared_ptr<kit::View>& view,
                        int direction) {
    if (!window || !view) {
        return view ? view->center() : kit::Point();
    }
    const kit::Size outer = window->bounds().size;
    const kit::Size inner = view->bounds().size;
    // Only the axis of the direction changes; the other coordinate comes from the current centre.
    kit::Point center = view->center();
    switch (direction) {
    case 0:
        center.y = -inner.height / 2;
        break;
    case 1:
        center.y = outer.height + inner.height / 2;
        break;
    case 2:
        center.x = -inner.width / 2;
        break;
    case 3:
        center.x = outer.width + inner.width / 2;
        break;
    default:
        break;
    }
    return center;
}

void showView(const std::shared_ptr<kit::Window>& window, const std::shared_ptr<kit::View>& view,
              int location, int direction) {
    // Without a view the backdrop alone would dim the window and swallow its touches.
    if (!window || !view) {
        return;
    }
    if (window->viewWithTag(kBackdropTag) || window->viewWithTag(kShownViewTag)) {
        return;
    }
    auto backdrop = kit::create<kit::View>(window->bounds());
    backdrop->tag = kBackdropTag;
    backdrop->setBackgroundColor(kit::Color::blackColor());
    backdrop->setAlpha(0);
    window->addSubview(backdrop);

    view->tag = kShownViewTag;
    // Added after the backdrop, so the view lies above it and is not dimmed.
    window->addSubview(view);
    const kit::Point target = getCenter(window, view, location);
    view->setCenter(target);
    // Needs the target centre set just before, so that the slide runs straight: a view 200 high at
    // the bottom of a 480-high window starts at y 580 and rises to 380.
    view->setCenter(offsetCenter(window, view, direction));

    kit::View::animate(kSlideDuration, 0, kit::AnimationOptionCurveEaseOut, [backdrop, view, target] {
        backdrop->setAlpha(kBackdropAlpha);
        view->setCenter(target);
    });
}

void showBottomView(const std::shared_ptr<kit::Window>& window, const std::shared_ptr<kit::View>& view) {
    showView(window, view, 2, 1);
}

void hideViewWithAnimation(const std::shared_ptr<kit::Window>& window, int direction) {
    if (!window) {
        return;
    }
    auto backdrop = window->viewWithTag(kBackdropTag);
    auto shown = window->viewWithTag(kShownViewTag);
    if (!backdrop && !shown) {
        return;
    }
    const kit::Point end = shown ? offsetCenter(window, shown, direction) : kit::Point();
    kit::View::animate(
        kSlideDuration, 0, kit::AnimationOptionCurveEaseOut,
        [backdrop, shown, end] {
            if (backdrop) {
                backdrop->setAlpha(0);
            }
            if (shown) {
                shown->setCenter(end);
            }
        },
        [backdrop, shown](bool) {
            // Removal waits for the animation's completion and ignores its flag, so both views go
            // whatever it reports; a tagged view left behind would make showView refuse the next
            // one.
            if (backdrop) {
                backdrop->removeFromSuperview();
            }
            if (shown) {
                shown->removeFromSuperview();
            }
        });
}

void hideBottomView(const std::shared_ptr<kit::Window>& window) {
    hideViewWithAnimation(window, 1);
}

} // namespace pellak::XTExtention
