#pragma once
// Pushing and popping with a flip or curl over the whole navigation controller instead of the
// usual slide. The change of screens itself is immediate; the transition is recorded on the
// controller's view for the renderer and lasts 3 seconds, after which pushAnimationDidStop runs.

#include "kit/ui/Forward.h"

#include <memory>

namespace pellak::XTExtension {

enum class ViewAnimationTransition { None, FlipFromLeft, FlipFromRight, CurlUp, CurlDown };

inline constexpr double kTransitionDuration = 3.0;
// The key of the recorded layer animation; its key path names the transition
// ("transition.flipFromLeft"...), its values run from 0 to 1.
inline constexpr const char* kTransitionAnimationKey = "transition";

// Pushes without the slide, then plays the transition (the pushed appearance cached while it
// runs). Nothing happens without a controller or a screen.
void pushViewController(const std::shared_ptr<kit::NavigationController>& navigation,
                        const std::shared_ptr<kit::ViewController>& controller,
                        ViewAnimationTransition transition);
// Pops without the slide, plays the transition (not cached), and answers the popped screen.
std::shared_ptr<kit::ViewController>
popViewControllerAnimatedWithTransition(const std::shared_ptr<kit::NavigationController>& navigation,
                                        ViewAnimationTransition transition);
// The end of either transition; nothing to do.
void pushAnimationDidStop(const std::shared_ptr<kit::NavigationController>& navigation);

} // namespace pellak::XTExtension
