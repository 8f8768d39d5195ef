#pragma once
// Custom buttons in a screen's navigation item instead of the bar's own back button and text
// items: image buttons, text buttons and the round user picture. Each button runs its action on
// touch up inside, bound to the screen (skipped once the screen is gone); calling again replaces
// the button on that side. No screen (null) is ignored.

#include "kit/graphics/Image.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kit {
class ViewController;
}

namespace pellak::NavBar {

using Action = std::function<void()>;

inline constexpr const char* kUserHeadPlaceholder = "user_head_defalut";
inline constexpr const char* kNavLeftPointImage = "navLeftPoint";
inline constexpr const char* kLeftTitleColor = "#e2a011";

// The left button: height 40; 44 wide when the image is narrower than 44 points (or absent) and
// there is no address, else 40; content at the left. With an address (not empty) the button
// is the round user picture, a white circle of diameter 40 showing the picture at the address,
// loaded through the image loader, and the placeholder "user_head_defalut" while it loads or when
// it fails; without one the image. The highlighted
// image in both cases. On systems before 7 the button is 10 points wider with its content 10 points from the
// left. Called with nothing at all it puts an empty placeholder button where the back button was.
void setLeftButtonWithImage(const std::shared_ptr<kit::ViewController>& controller,
                            const kit::ImagePtr& image, const kit::ImagePtr& hImage,
                            const std::optional<std::string>& url, const Action& action);
// The same button (the round picture with a 2-point border) after the small marker image
// "navLeftPoint", which sits at x 8, centred on the bar's height.
void newSetLeftButtonWithImage(const std::shared_ptr<kit::ViewController>& controller,
                               const kit::ImagePtr& image, const kit::ImagePtr& hImage,
                               const std::optional<std::string>& url, const Action& action);
// The right button: 44 high, as wide as the image but at least 44, content at the right.
void setRightButtonWithImage(const std::shared_ptr<kit::ViewController>& controller,
                             const kit::ImagePtr& image, const kit::ImagePtr& hImage, const Action& action);
// The right text button: bold system font 16, as wide as the title but at least 44, 44 high,
// content at the right, the button's own title colour.
void setRightButtonWithTitle(const std::shared_ptr<kit::ViewController>& controller,
                             const std::optional<std::string>& title, const Action& action);
// The left text button: bold system font 17 in "#e2a011", at least 44 wide, content at the left.
void setLeftButtonWithTitle(const std::shared_ptr<kit::ViewController>& controller,
                            const std::optional<std::string>& title, const Action& action);
// The navigation controller's bar gets the image as its background.
void setNavbarBgImage(const std::shared_ptr<kit::ViewController>& controller, const kit::ImagePtr& image);

} // namespace pellak::NavBar
