/*
 * Lays out a row of bar items and hosts their views as subviews. Setting the items swaps the
 * hosted views and asks for layout, and the layout pass measures each item, shares out the spare
 * width and records one rectangle per item. Those rectangles are empty between a change of items
 * and the next layout pass.
 */
#include "kit/ui/Toolbar.h"

#include "kit/ui/Screen.h"

namespace kit {

namespace {
constexpr double kEdgeMargin = 10;
constexpr double kItemSpacing = 8;
} // namespace

Toolbar::Toolbar() : Toolbar(Rect(0, 0, Screen::main().size().width, defaultHeight)) {}

Toolbar::Toolbar(const Rect& frame) : View(frame) {}

void Toolbar::setItems(std::vector<BarButtonItemPtr> items, bool) {
    // Nulls go first, because layout dereferences each item without a check.
    std::erase(items, nullptr);
    for (const auto& v : shownViews_) {
        // A view that has since moved to another parent is left there; only those still in this
        // bar are taken out.
        if (v->superview().get() == this) {
            v->removeFromSuperview();
        }
    }
    shownViews_.clear();
    items_ = std::move(items);
    for (const auto& item : items_) {
        if (auto v = item->view()) {
            shownViews_.push_back(v);
            addSubview(v);
        }
    }
    itemRects_.clear();
    setNeedsLayout();
}

void Toolbar::setBarTintColor(std::optional<Color> color) {
    barTintColor_ = std::move(color);
    setNeedsDisplay();
}

void Toolbar::setBackgroundImage(ImagePtr image) {
    backgroundImage_ = std::move(image);
    setNeedsDisplay();
}

void Toolbar::setShadowImage(ImagePtr image) {
    shadowImage_ = std::move(image);
    setNeedsDisplay();
}

Rect Toolbar::itemRect(std::size_t index) const {
    return index < itemRects_.size() ? itemRects_[index] : Rect();
}

Size Toolbar::sizeThatFits(Size size) const {
    return {size.width > 0 ? size.width : Screen::main().size().width, defaultHeight};
}

void Toolbar::layoutSubviews() {
    const Rect b = bounds();
    std::vector<Size> sizes;
    double used = 0;
    int flexible = 0;
    for (const auto& item : items_) {
        Size s;
        if (item->systemItem() == BarButtonSystemItem::FlexibleSpace) {
            ++flexible;
        } else if (item->systemItem() == BarButtonSystemItem::FixedSpace) {
            s = {item->width, 0};
        } else if (auto v = item->view()) {
            s = item->customView() ? v->frame().size : v->sizeThatFits({});
            if (item->width > 0) {
                s.width = item->width;
            }
        }
        // One size is stored per item, even a zero one, so that sizes and items_ share their
        // indices in the second loop.
        used += s.width;
        sizes.push_back(s);
    }
    if (items_.size() > 1) {
        used += kItemSpacing * static_cast<double>(items_.size() - 1);
    }
    // With a width of 320 and two 30-wide views around one flexible space, used is 60 + 2 * 8 = 76
    // and spare is 320 - 20 - 76 = 224. The items then start at 10, 48 and 280, and the last ends
    // at 310. When the items are too wide, spare is 0 and they run on past the right margin.
    const double spare = std::max(0.0, b.width() - 2 * kEdgeMargin - used);
    const double flexWidth = flexible > 0 ? spare / flexible : 0;
    itemRects_.clear();
    double x = b.minX() + kEdgeMargin;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const auto& item = items_[i];
        Size s = sizes[i];
        if (item->systemItem() == BarButtonSystemItem::FlexibleSpace) {
            s.width = flexWidth;
        }
        Rect r{x, b.minY() + (b.height() - s.height) / 2, s.width, s.height};
        itemRects_.push_back(r);
        if (auto v = item->view()) {
            v->setFrame(r);
        }
        x += s.width + kItemSpacing;
    }
}

} // namespace kit
