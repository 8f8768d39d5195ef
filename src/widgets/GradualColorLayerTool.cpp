/*
 * Makes linear gradients, as a pattern colour or as a view, and adjusts a few pieces of navigation
 * and button layout. Both gradient makers spread their colours through evenStops(); one draws at
 * once into an image, the other each time its view is drawn. The remaining helpers work on their
 * own and share no state.
 */
#include "widgets/GradualColorLayerTool.h"

#include "kit/graphics/Canvas.h"
#include "kit/ui/ActivityIndicatorView.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/ViewController.h"

#include <cmath>

namespace pellak {

namespace {

// The colours evenly spaced from 0 to 1.
std::vector<kit::GradientStop> evenStops(const std::vector<kit::Color>& colors) {
    // Three colours land at 0, 0.5 and 1. A single colour gets 0, which avoids dividing by zero.
    std::vector<kit::GradientStop> stops;
    for (std::size_t i = 0; i < colors.size(); ++i) {
        const double location =
            colors.size() > 1 ? static_cast<double>(i) / static_cast<double>(colors.size() - 1) : 0;
        stops.push_back({location, colors[i]});
    }
    return stops;
}

// Draws the colours evenly spread along the line from start to end, extending both ends.
class GradientView : public kit::View {
public:
    GradientView(const kit::Rect& frame, std::vector<kit::Color> colors)
        : kit::View(frame), colors_(std::move(colors)) {}
    bool drawsContent() const override { return true; }
    void draw(kit::Canvas& canvas) const override {
        // The line ends at the current bounds height, so drawing after a resize spreads the
        // colours over the new height.
        canvas.drawLinearGradient(evenStops(colors_), {0, 0}, {0, bounds().height()}, true, true);
    }

private:
    std::vector<kit::Color> colors_;
};

} // namespace

kit::Color GradualColorLayerTool::BgImageFromColors(const std::vector<kit::Color>& colors,
                                                    const kit::Rect& frame) {
    // Sizes are cut to whole points, so 100.7 x 44.2 draws 100 x 44. A side below one point, or no
    // colours, gives a clear colour instead of an empty canvas. The origin of frame plays no part.
    const double w = std::floor(frame.size.width);
    const double h = std::floor(frame.size.height);
    if (colors.empty() || w < 1 || h < 1) {
        return kit::Color::clearColor();
    }
    // One pixel a point whatever the screen: a smooth gradient loses nothing when it is stretched.
    kit::Canvas canvas({w, h}, 1, true);
    // Runs diagonally between opposite corners, from (0, h) to (w, 0), unlike GradientView, which
    // varies along the height alone.
    canvas.drawLinearGradient(evenStops(colors), {0, h}, {w, 0}, true, true);
    return kit::Color::colorWithPatternImage(canvas.makeImage());
}

std::shared_ptr<kit::View> GradualColorLayerTool::shadowAsInverse(const kit::Rect& frame,
                                                                  const std::vector<kit::Color>& colors) {
    return kit::create<GradientView>(frame, colors);
}

// Hides image views that sit directly inside an image view of the navigation bar; the outer ones
// stay visible. The bar belongs to the navigation controller, so the change also shows on its
// other screens. Without a controller or navigation controller nothing happens.
void DismissKeyboard::cancleLineUnderNavgation(const std::shared_ptr<kit::ViewController>& controller) {
    auto navigation = controller ? controller->navigationController() : nullptr;
    if (!navigation) {
        return;
    }
    for (const auto& sub : navigation->navigationBar()->subviews()) {
        if (!std::dynamic_pointer_cast<kit::ImageView>(sub)) {
            continue;
        }
        for (const auto& inner : sub->subviews()) {
            if (std::dynamic_pointer_cast<kit::ImageView>(inner)) {
                inner->setHidden(true);
            }
        }
    }
}

std::shared_ptr<kit::BarButtonItem> YY::barItemWithImage(const kit::ImagePtr& image,
                                                         std::function<void()> action) {
    auto button = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(0, 0, 23, 23));
    button->setImage(image);
    // The action is copied into the handler, so it outlives this call. Calling an empty
    // std::function would throw, hence the check.
    button->addTarget(kit::ControlEventTouchUpInside, [action](kit::Control&) {
        if (action) {
            action();
        }
    });
    button->setImageEdgeInsets({0, 0, 0, 0});
    return kit::create<kit::BarButtonItem>(std::static_pointer_cast<kit::View>(button));
}

// Puts the title first and the picture right behind it: a title 40 wide moves the picture to x =
// 40. The base layout must run first, because it sets the sizes and vertical positions kept here.
void CustomButton::layoutSubviews() {
    kit::Button::layoutSubviews();
    auto title = titleLabel()->frame();
    title.origin.x = 0;
    titleLabel()->setFrame(title);
    auto picture = imageView()->frame();
    picture.origin.x = title.size.width;
    imageView()->setFrame(picture);
}

} // namespace pellak
