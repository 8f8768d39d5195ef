#pragma once
// kit::Toolbar: a 44-point bar of BarButtonItems laid out left to right, 10 points from each edge
// and 8 apart; fixed spaces take their width, and flexible spaces share what is left equally.

#include "kit/graphics/Image.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/View.h"

#include <memory>
#include <optional>
#include <vector>

namespace kit {

class Toolbar : public View {
public:
    static constexpr double defaultHeight = 44;

    Toolbar();
    explicit Toolbar(const Rect& frame);

    const std::vector<BarButtonItemPtr>& items() const { return items_; }
    void setItems(std::vector<BarButtonItemPtr> items, bool animated = false);

    BarStyle barStyle = BarStyle::Default;
    const std::optional<Color>& barTintColor() const { return barTintColor_; }
    void setBarTintColor(std::optional<Color> color);
    bool translucent = true;
    const ImagePtr& backgroundImage() const { return backgroundImage_; }
    void setBackgroundImage(ImagePtr image);
    const ImagePtr& shadowImage() const { return shadowImage_; }
    void setShadowImage(ImagePtr image);

    // The frame of item i's place in the bar (after layout; spaces too).
    Rect itemRect(std::size_t index) const;

    Size sizeThatFits(Size size) const override;
    void layoutSubviews() override;

private:
    std::vector<BarButtonItemPtr> items_;
    std::vector<Rect> itemRects_;
    std::vector<std::shared_ptr<View>> shownViews_;
    std::optional<Color> barTintColor_;
    ImagePtr backgroundImage_;
    ImagePtr shadowImage_;
};

using ToolbarPtr = std::shared_ptr<Toolbar>;

} // namespace kit
