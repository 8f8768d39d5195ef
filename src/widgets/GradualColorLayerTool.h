#pragma once
// The diagonal bar gradient, painted once into an image of the bar's size and used as a tiled
// colour; and small controls of a few screens: hiding the hairline under the navigation bar, a
// small image bar item, a button with its image right after its title, a text-and-picture view and
// the "more" row at the end of paged lists.

#include "kit/graphics/Color.h"
#include "kit/graphics/Geometry.h"
#include "kit/graphics/Image.h"
#include "kit/ui/Button.h"
#include "kit/ui/TableViewCell.h"
#include "kit/ui/View.h"

#include <functional>
#include <memory>
#include <vector>

namespace kit {
class ActivityIndicatorView;
class BarButtonItem;
class ImageView;
class Label;
class ViewController;
} // namespace kit

namespace pellak {

class GradualColorLayerTool {
public:
    GradualColorLayerTool() = delete;
    // A pattern colour of the gradient over the rectangle's size at one pixel a point, first colour
    // at the bottom-left, last at the top-right. No colours or no area: the clear colour.
    static kit::Color BgImageFromColors(const std::vector<kit::Color>& colors, const kit::Rect& frame);
    // A view with the colours running from its top edge to its bottom edge.
    static std::shared_ptr<kit::View> shadowAsInverse(const kit::Rect& frame,
                                                      const std::vector<kit::Color>& colors);
};

namespace DismissKeyboard {
// Hides the hairline under the screen's navigation bar; nothing outside a navigation controller.
void cancleLineUnderNavgation(const std::shared_ptr<kit::ViewController>& controller);
} // namespace DismissKeyboard

namespace YY {
// A bar item holding a 23 x 23 button with the image; the action runs on touch up inside.
std::shared_ptr<kit::BarButtonItem> barItemWithImage(const kit::ImagePtr& image,
                                                     std::function<void()> action);
} // namespace YY

class CustomButton : public kit::Button {
public:
    using kit::Button::Button;
    // The title at x 0 and the image right after it, whatever the alignment.
    void layoutSubviews() override;
};

class GeneralView : public kit::View {
public:
    using kit::View::View;
    std::weak_ptr<kit::Label> contentLable;
    std::weak_ptr<kit::ImageView> image;
};

class TableMoreCell : public kit::TableViewCell {
public:
    using kit::TableViewCell::TableViewCell;
    std::shared_ptr<kit::ActivityIndicatorView> loadActivity;
};

} // namespace pellak
