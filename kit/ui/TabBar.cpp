/*
 * Keeps a row of tab items with one button per item, and turns taps into a selection that the
 * delegate hears about. Setting the items rebuilds the buttons; an item that changes later finds
 * its bar through a weak link and has its own button refreshed. The bar owns items and buttons,
 * and the links back are weak, so they form no ownership cycle. A tap goes from the button through
 * tapItem to setSelectedItem and then to the delegate.
 */
#include "kit/ui/TabBar.h"

#include "kit/ui/Screen.h"
#include "kit/ui/internal/StateValues.h"

#include "kit/foundation/WeakBind.h"
#include <algorithm>

namespace kit {

// ---- TabBarItem -------------------------------------------------------------------------------

TabBarItem::TabBarItem(std::optional<std::string> title, ImagePtr image, int tag_)
    : tag(tag_), title_(std::move(title)), image_(std::move(image)) {}

TabBarItem::TabBarItem(std::optional<std::string> title, ImagePtr image, ImagePtr selectedImage)
    : title_(std::move(title)), image_(std::move(image)), selectedImage_(std::move(selectedImage)) {}

// An item on no bar has nothing to refresh, so it can be filled in before setItems; rebuild copies
// its enabled flag to the button when it joins a bar.
void TabBarItem::changed() {
    if (auto bar = bar_.lock()) {
        for (const auto& v : bar->itemViews()) {
            if (v->item().get() == this) {
                v->setEnabled(enabled_);
                v->setNeedsDisplay();
            }
        }
    }
}

void TabBarItem::setTitle(std::optional<std::string> title) {
    title_ = std::move(title);
    changed();
}

void TabBarItem::setImage(ImagePtr image) {
    image_ = std::move(image);
    changed();
}

void TabBarItem::setBadgeValue(std::optional<std::string> value) {
    badgeValue_ = std::move(value);
    changed();
}

void TabBarItem::setEnabled(bool enabled) {
    enabled_ = enabled;
    changed();
}

void TabBarItem::setTitleTextAttributes(const TextAttributes& attributes, unsigned state) {
    titleAttributes_[state] = attributes;
    changed();
}

std::optional<TextAttributes> TabBarItem::titleTextAttributesForState(unsigned state) const {
    return detail::valueForState(titleAttributes_, state);
}

// ---- TabBarButton -----------------------------------------------------------------------------

bool TabBarButton::isItemSelected() const {
    return isSelected();
}

ImagePtr TabBarButton::currentImage() const {
    auto item = item_.lock();
    if (!item) {
        return nullptr;
    }
    if (isSelected() && item->selectedImage()) {
        return item->selectedImage();
    }
    return item->image();
}

std::optional<TextAttributes> TabBarButton::currentTitleAttributes() const {
    auto item = item_.lock();
    if (!item) {
        return std::nullopt;
    }
    return item->titleTextAttributesForState(isSelected() ? ControlStateSelected : ControlStateNormal);
}

// ---- TabBar -----------------------------------------------------------------------------------

TabBar::TabBar() : TabBar(Rect(0, 0, Screen::main().size().width, defaultHeight)) {}

TabBar::TabBar(const Rect& frame) : View(frame) {}

void TabBar::setItems(std::vector<TabBarItemPtr> items, bool) {
    std::erase(items, nullptr);
    // Old items are unlinked before the new ones are linked, so an item in both lists ends up
    // pointing at this bar.
    for (const auto& item : items_) {
        item->bar_.reset();
    }
    items_ = std::move(items);
    auto self = std::static_pointer_cast<TabBar>(shared_from_this());
    for (const auto& item : items_) {
        item->bar_ = self;
    }
    // A selected item missing from the new list is dropped; one still present stays selected even
    // if its index changed.
    if (auto selected = selectedItem_.lock();
        selected && std::find(items_.begin(), items_.end(), selected) == items_.end()) {
        selectedItem_.reset();
    }
    rebuild();
}

void TabBar::rebuild() {
    for (const auto& v : itemViews_) {
        v->removeFromSuperview();
    }
    itemViews_.clear();
    auto selected = selectedItem_.lock();
    for (const auto& item : items_) {
        auto button = kit::create<TabBarButton>(item);
        button->setEnabled(item->isEnabled());
        button->setSelected(item == selected);
        // The button stores this handler and the bar owns the button, so the bar is bound weakly
        // to avoid a cycle. The item is weak too: a tap for one that has gone does nothing.
        button->addTarget(ControlEventTouchUpInside,
                          kit::weakly(sharedAs<TabBar>(),
                                      [weakItem = std::weak_ptr<TabBarItem>(item)](TabBar& bar, Control&) {
                                          if (auto it = weakItem.lock()) {
                                              bar.tapItem(it);
                                          }
                                      }));
        itemViews_.push_back(button);
        addSubview(button);
    }
    setNeedsLayout();
}

void TabBar::setSelectedItem(const TabBarItemPtr& item) {
    if (item && std::find(items_.begin(), items_.end(), item) == items_.end()) {
        return;
    }
    selectedItem_ = item;
    for (const auto& v : itemViews_) {
        // The test for a null item matters: a button whose item has died also reports null, and
        // the two would otherwise compare equal.
        v->setSelected(item && v->item() == item);
    }
    setNeedsDisplay();
}

int TabBar::selectedIndex() const {
    auto selected = selectedItem_.lock();
    auto it = std::find(items_.begin(), items_.end(), selected);
    return (selected && it != items_.end()) ? static_cast<int>(it - items_.begin()) : -1;
}

// The selection changes before the delegate is told, so a delegate that refuses the tab has to set
// the old item again. The local strong reference keeps the bar alive during that call.
void TabBar::tapItem(const TabBarItemPtr& item) {
    if (!item || !item->isEnabled() || std::find(items_.begin(), items_.end(), item) == items_.end()) {
        return;
    }
    auto self = std::static_pointer_cast<TabBar>(shared_from_this());
    setSelectedItem(item);
    if (auto d = delegate.lock()) {
        d->didSelectItem(*this, *item);
    }
}

void TabBar::setBarTintColor(std::optional<Color> color) {
    barTintColor_ = std::move(color);
    setNeedsDisplay();
}

void TabBar::setTintColor(const Color& color) {
    tintColor = color;
    for (const auto& v : itemViews_) {
        v->tintColor = color;
        v->setNeedsDisplay();
    }
    setNeedsDisplay();
}

void TabBar::setBackgroundImage(ImagePtr image) {
    backgroundImage_ = std::move(image);
    setNeedsDisplay();
}

void TabBar::setShadowImage(ImagePtr image) {
    shadowImage_ = std::move(image);
    setNeedsDisplay();
}

Rect TabBar::itemRect(std::size_t index) const {
    // This also covers an empty bar, so the division below has a count of at least one.
    if (index >= items_.size()) {
        return {};
    }
    const Rect b = bounds();
    // The width is split evenly: five items on a 375-point bar get 75 points each, and item 2
    // starts at 150.
    const double w = b.width() / static_cast<double>(items_.size());
    return {b.minX() + w * static_cast<double>(index), b.minY(), w, b.height()};
}

Size TabBar::sizeThatFits(Size size) const {
    return {size.width > 0 ? size.width : Screen::main().size().width, defaultHeight};
}

void TabBar::layoutSubviews() {
    for (std::size_t i = 0; i < itemViews_.size(); ++i) {
        // Index i means the same item in both lists, because rebuild makes the buttons in item
        // order.
        itemViews_[i]->setFrame(itemRect(i));
    }
}

} // namespace kit
