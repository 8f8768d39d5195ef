#pragma once
// kit::NavigationBar with kit::NavigationItem (and kit::BarButtonItem, in BarButtonItem.h).
//
// The bar shows the top item of its stack: a back button titled after the item below (its title,
// else "Back") unless the top item hides it or has left items, the left items, the title (titleView, else a
// label with the title in titleTextAttributes) centred in the bar, and the right items from the right edge
// inwards. The bar is 44 points high.
//
// Views: the first subview is the background image view (background image, or nothing); the
// hairline under the bar is an image view inside it (shadowView()), drawn just below the bar
// with the shadow image, or a thin grey line when none is set. Hiding that image view hides the
// hairline.
//
// Tapping the back button asks the delegate's shouldPopItem; when it agrees, the bar pops its top
// item and tells didPopItem. A navigation controller acting as delegate pops its screen there
// (and may answer false to change the items itself).

#include "kit/graphics/Image.h"
#include "kit/ui/AttributedString.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/View.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {

class Button;
class ImageView;
class Label;
class NavigationBar;

class NavigationItem : public Object {
public:
    NavigationItem() = default;
    explicit NavigationItem(std::optional<std::string> title) : title_(std::move(title)) {}

    const std::optional<std::string>& title() const { return title_; }
    void setTitle(std::optional<std::string> title);
    const std::shared_ptr<View>& titleView() const { return titleView_; }
    void setTitleView(std::shared_ptr<View> view);
    const std::optional<std::string>& prompt() const { return prompt_; }

    // The first of the left / right items, or nothing.
    BarButtonItemPtr leftBarButtonItem() const;
    void setLeftBarButtonItem(BarButtonItemPtr item, bool animated = false);
    const std::vector<BarButtonItemPtr>& leftBarButtonItems() const { return leftItems_; }
    void setLeftBarButtonItems(std::vector<BarButtonItemPtr> items, bool animated = false);
    BarButtonItemPtr rightBarButtonItem() const;
    void setRightBarButtonItem(BarButtonItemPtr item, bool animated = false);
    // Right items in order from the right edge inwards.
    const std::vector<BarButtonItemPtr>& rightBarButtonItems() const { return rightItems_; }
    void setRightBarButtonItems(std::vector<BarButtonItemPtr> items, bool animated = false);
    bool hidesBackButton() const { return hidesBackButton_; }
    void setHidesBackButton(bool hides, bool animated = false);

    // The bar showing this item, if any (set by the bar).
    std::shared_ptr<NavigationBar> navigationBar() const { return bar_.lock(); }

private:
    friend class NavigationBar;
    void changed();

    std::optional<std::string> title_;
    std::shared_ptr<View> titleView_;
    std::optional<std::string> prompt_;
    std::vector<BarButtonItemPtr> leftItems_;
    std::vector<BarButtonItemPtr> rightItems_;
    bool hidesBackButton_ = false;
    std::weak_ptr<NavigationBar> bar_;
};

using NavigationItemPtr = std::shared_ptr<NavigationItem>;

class NavigationBarDelegate {
public:
    virtual ~NavigationBarDelegate() = default;
    virtual bool shouldPopItem(NavigationBar&, NavigationItem&) { return true; }
    virtual void didPopItem(NavigationBar&, NavigationItem&) {}
};

class NavigationBar : public View {
public:
    static constexpr double defaultHeight = 44;

    NavigationBar();
    explicit NavigationBar(const Rect& frame);
    void didCreate() override;

    // The stack of items, bottom first.
    const std::vector<NavigationItemPtr>& items() const { return items_; }
    void setItems(std::vector<NavigationItemPtr> items, bool animated = false);
    NavigationItemPtr topItem() const;
    // The item below the top one, or nothing.
    NavigationItemPtr backItem() const;
    // Changes made in code do not consult the delegate (it hears the user's back taps).
    // Pops the top item (never the last one); answers it, or nothing.
    NavigationItemPtr popNavigationItem(bool animated = false);
    std::weak_ptr<NavigationBarDelegate> delegate;

    // Appearance.
    const std::optional<Color>& barTintColor() const { return barTintColor_; }
    void setBarTintColor(std::optional<Color> color);
    // tintColor (View) colours the bar's buttons; setTintColor refreshes them.
    void setTintColor(const Color& color);
    bool isTranslucent() const { return translucent_; }
    void setTranslucent(bool translucent);
    const ImagePtr& backgroundImage() const { return backgroundImage_; }
    void setBackgroundImage(ImagePtr image);
    const ImagePtr& shadowImage() const { return shadowImage_; }
    void setShadowImage(ImagePtr image);
    // The shadow image every bar made from now on starts with (the app-wide look); nothing, the
    // default, keeps the thin grey line.
    static void setAppearanceShadowImage(ImagePtr image);
    // The title's font and colour (bold 17 black by default).
    const TextAttributes& titleTextAttributes() const { return titleAttributes_; }
    void setTitleTextAttributes(const TextAttributes& attributes);

    // The views that make up the bar now (after layout).
    const std::shared_ptr<ImageView>& backgroundView() const { return backgroundView_; }
    const std::shared_ptr<ImageView>& shadowView() const { return shadowView_; }
    const std::shared_ptr<Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<Button>& backButton() const { return backButton_; }
    // Whether the back button is shown for the current stack.
    bool showsBackButton() const;
    // The title view shown (the top item's titleView, else the title label), or nothing.
    std::shared_ptr<View> currentTitleView() const;
    // The left and right items' views shown, in bar order (left to right; right ones from the
    // edge inwards).
    std::vector<std::shared_ptr<View>> leftItemViews() const;
    // The back button's title for the current stack.
    std::string backButtonTitle() const;
    // Taps the back button (as a touch on it does).
    void backButtonTapped();

    Size sizeThatFits(Size size) const override;
    void layoutSubviews() override;

private:
    friend class NavigationItem;
    void refresh();

    std::vector<NavigationItemPtr> items_;
    std::optional<Color> barTintColor_;
    bool translucent_ = true;
    ImagePtr backgroundImage_;
    ImagePtr shadowImage_;
    TextAttributes titleAttributes_;
    std::shared_ptr<ImageView> backgroundView_;
    std::shared_ptr<ImageView> shadowView_;
    std::shared_ptr<Label> titleLabel_;
    std::shared_ptr<Button> backButton_;
    std::vector<std::shared_ptr<View>> shownItemViews_;
};

using NavigationBarPtr = std::shared_ptr<NavigationBar>;

} // namespace kit
