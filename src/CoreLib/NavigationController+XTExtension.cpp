/*
 * Changes the navigation stack at once, without the kit's own animation, and then records a layer
 * animation on the navigation controller's view whose key path says which flip or curl to draw.
 * Push and pop share one helper for this and differ only in the cached suffix. The helper also
 * schedules the end callback, timed by the same duration constant as the animation.
 */
#include "CoreLib/NavigationController+XTExtension.h"

#include "kit/foundation/Clock.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/WeakBind.h"
#include "kit/ui/Animation.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/View.h"

#include <string>

namespace pellak::XTExtension {

namespace {

// None leaves the switch and shares the final return, so a value outside the enum also reads as
// "none" and the function still returns a text.
std::string transitionName(ViewAnimationTransition transition) {
    switch (transition) {
    case ViewAnimationTransition::FlipFromLeft:
        return "flipFromLeft";
    case ViewAnimationTransition::FlipFromRight:
        return "flipFromRight";
    case ViewAnimationTransition::CurlUp:
        return "curlUp";
    case ViewAnimationTransition::CurlDown:
        return "curlDown";
    case ViewAnimationTransition::None:
        break;
    }
    return "none";
}

void playTransition(const std::shared_ptr<kit::NavigationController>& navigation,
                    ViewAnimationTransition transition, bool cached) {
    kit::Animation animation;
    // A push with FlipFromLeft gives "transition.flipFromLeft.cached"; a pop with CurlUp gives
    // "transition.curlUp". None is not skipped: it records "transition.none" for the full
    // duration.
    animation.keyPath =
        std::string(kTransitionAnimationKey) + "." + transitionName(transition) + (cached ? ".cached" : "");
    animation.from = 0.0;
    animation.to = 1.0;
    animation.beginTime = kit::Clock::current().monotonic();
    animation.duration = kTransitionDuration;
    animation.curve = kit::AnimationCurve::EaseInOut;
    navigation->view()->layer.addAnimation(animation, kTransitionAnimationKey);

    // A separate timer, not the animation, triggers the end call. The controller is bound weakly
    // so that the pending call need not keep it alive.
    kit::dispatch::after(
        kTransitionDuration,
        kit::weakly(navigation, [](const std::shared_ptr<kit::NavigationController>& navigation) {
            pushAnimationDidStop(navigation);
        }));
}

} // namespace

void pushViewController(const std::shared_ptr<kit::NavigationController>& navigation,
                        const std::shared_ptr<kit::ViewController>& controller,
                        ViewAnimationTransition transition) {
    if (!navigation || !controller) {
        return;
    }
    navigation->pushViewController(controller, false);
    playTransition(navigation, transition, true);
}

std::shared_ptr<kit::ViewController>
popViewControllerAnimatedWithTransition(const std::shared_ptr<kit::NavigationController>& navigation,
                                        ViewAnimationTransition transition) {
    if (!navigation) {
        return nullptr;
    }
    // The popped screen is kept in a local so that it can be returned after the transition is
    // recorded. The transition plays whatever the pop answered.
    auto popped = navigation->popViewController(false);
    playTransition(navigation, transition, false);
    return popped;
}

void pushAnimationDidStop(const std::shared_ptr<kit::NavigationController>&) {}

} // namespace pellak::XTExtension
