#pragma once
// kit::TabBar and kit::TabBarItem.
//
// The bar (49 points high) lays its items out side by side in equal widths. Tapping an enabled
// item's view selects it and tells the delegate didSelectItem (also when it was already
// selected); selecting in code (setSelectedItem) tells nobody. An item's badge value, when set,
// is drawn as a badge on its view's top right.

#include "kit/graphics/Image.h"
#include "kit/ui/AttributedString.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Control.h"
#include "kit/ui/View.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {

class TabBar;

class TabBarItem : public Object {
public:
    TabBarItem() = default;
    TabBarItem(std::optional<std::string> title, ImagePtr image, int tag);
    TabBarItem(std::optional<std::string> title, ImagePtr image, ImagePtr selectedImage);

    const std::optional<std::string>& title() const { return title_; }
    void setTitle(std::optional<std::string> title);
    const ImagePtr& image() const { return image_; }
    void setImage(ImagePtr image);
    // The image shown while selected (the image when unset).
    const ImagePtr& selectedImage() const { return selectedImage_; }
    const std::optional<std::string>& badgeValue() const { return badgeValue_; }
    void setBadgeValue(std::optional<std::string> value);
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    int tag = 0;
    EdgeInsets imageInsets;
    // Moves the title from its place (x right, y down).
    Point titlePositionAdjustment;
    // Title font and colour per state (ControlStateNormal, ControlStateSelected).
    void setTitleTextAttributes(const TextAttributes& attributes, unsigned state = ControlStateNormal);
    std::optional<TextAttributes> titleTextAttributesForState(unsigned state) const;

    // The bar showing this item, if any.
    std::shared_ptr<TabBar> tabBar() const { return bar_.lock(); }

private:
    friend class TabBar;
    void changed();

    std::optional<std::string> title_;
    ImagePtr image_;
    ImagePtr selectedImage_;
    std::optional<std::string> badgeValue_;
    bool enabled_ = true;
    std::map<unsigned, TextAttributes> titleAttributes_;
    std::weak_ptr<TabBar> bar_;
};

using TabBarItemPtr = std::shared_ptr<TabBarItem>;

class TabBarDelegate {
public:
    virtual ~TabBarDelegate() = default;
    virtual void didSelectItem(TabBar&, TabBarItem&) {}
};

// The view of one item on the bar (a control: a tap selects its item).
class TabBarButton : public Control {
public:
    explicit TabBarButton(const TabBarItemPtr& item) : item_(item) {}
    TabBarItemPtr item() const { return item_.lock(); }
    bool isItemSelected() const;
    // The image and title as drawn now (selected image while selected).
    ImagePtr currentImage() const;
    std::optional<TextAttributes> currentTitleAttributes() const;

private:
    std::weak_ptr<TabBarItem> item_;
};

class TabBar : public View {
public:
    static constexpr double defaultHeight = 49;

    TabBar();
    explicit TabBar(const Rect& frame);

    const std::vector<TabBarItemPtr>& items() const { return items_; }
    void setItems(std::vector<TabBarItemPtr> items, bool animated = false);
    TabBarItemPtr selectedItem() const { return selectedItem_.lock(); }
    // Selects an item of the bar (or nothing); an item not on the bar is ignored.
    void setSelectedItem(const TabBarItemPtr& item);
    // Index of the selected item, or -1.
    int selectedIndex() const;
    std::weak_ptr<TabBarDelegate> delegate;

    BarStyle barStyle = BarStyle::Default;
    const std::optional<Color>& barTintColor() const { return barTintColor_; }
    void setBarTintColor(std::optional<Color> color);
    // tintColor (View) colours the selected item; setTintColor redraws.
    void setTintColor(const Color& color);
    std::optional<Color> unselectedItemTintColor;
    bool translucent = true;
    const ImagePtr& backgroundImage() const { return backgroundImage_; }
    void setBackgroundImage(ImagePtr image);
    const ImagePtr& selectionIndicatorImage() const { return selectionIndicatorImage_; }
    const ImagePtr& shadowImage() const { return shadowImage_; }
    void setShadowImage(ImagePtr image);

    // The item views, one per item in order (after layout: at their places).
    const std::vector<std::shared_ptr<TabBarButton>>& itemViews() const { return itemViews_; }
    // The frame of item i's view inside the bar (zero for an index out of range).
    Rect itemRect(std::size_t index) const;
    // Selects as a tap on the item's view does (nothing for a disabled item).
    void tapItem(const TabBarItemPtr& item);

    Size sizeThatFits(Size size) const override;
    void layoutSubviews() override;

private:
    friend class TabBarItem;
    void rebuild();

    std::vector<TabBarItemPtr> items_;
    std::weak_ptr<TabBarItem> selectedItem_;
    std::optional<Color> barTintColor_;
    ImagePtr backgroundImage_;
    ImagePtr selectionIndicatorImage_;
    ImagePtr shadowImage_;
    std::vector<std::shared_ptr<TabBarButton>> itemViews_;
};

using TabBarPtr = std::shared_ptr<TabBar>;

} // namespace kit
