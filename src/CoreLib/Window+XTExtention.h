#pragma once
// A window that slides one view in from an edge over a dimmed backdrop and out again (bottom
// sheets). The two views are found again by tag: 10000 the backdrop, 10001 the shown view. One
// view at a time: showing while one is shown (or still leaving) does nothing.

#include "kit/graphics/Geometry.h"
#include "kit/ui/Forward.h"

#include <memory>

namespace pellak::XTExtention {

inline constexpr int kBackdropTag = 10000;
inline constexpr int kShownViewTag = 10001;
inline constexpr double kSlideDuration = 0.26;
inline constexpr double kBackdropAlpha = 0.4;

// The centre the view takes in the window: location 0 top, 1 middle, 2 bottom (horizontally
// centred, touching that edge); any other location: the view's current centre.
kit::Point getCenter(const std::shared_ptr<kit::Window>& window, const std::shared_ptr<kit::View>& view,
                     int location);
// The view's centre moved just outside the window: direction 0 above, 1 below, 2 left, 3 right;
// any other direction: the current centre.
kit::Point offsetCenter(const std::shared_ptr<kit::Window>& window, const std::shared_ptr<kit::View>& view,
                        int direction);
// Adds the black backdrop (alpha 0) and the view (tagged 10001) to the window, puts the view
// outside the window on the side of direction and slides it to its location in 0.26 s, ease-out,
// while the backdrop darkens to 0.4. No view: nothing happens.
void showView(const std::shared_ptr<kit::Window>& window, const std::shared_ptr<kit::View>& view,
              int location, int direction);
// showView at the bottom, from below.
void showBottomView(const std::shared_ptr<kit::Window>& window, const std::shared_ptr<kit::View>& view);
// Slides the shown view out towards direction while the backdrop fades, then removes both.
// Nothing shown: nothing happens.
void hideViewWithAnimation(const std::shared_ptr<kit::Window>& window, int direction);
// hideViewWithAnimation downwards.
void hideBottomView(const std::shared_ptr<kit::Window>& window);

} // namespace pellak::XTExtention
