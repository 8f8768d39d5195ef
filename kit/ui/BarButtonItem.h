#pragma once
// kit::BarButtonItem: a button on a navigation bar or toolbar: a title, an image, a system item or
// a custom view, with an action block.
//
// The item owns the view the bar shows for it: its custom view, or a button the item makes on
// first use (view()). Tapping that button, or calling perform(), runs the action while the item
// is enabled. Flexible and fixed spaces have no view; bars use them to space the other items.

#include "kit/foundation/Object.h"
#include "kit/graphics/Image.h"
#include "kit/ui/AttributedString.h"
#include "kit/ui/Control.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace kit {

class View;
class Button;

enum class BarStyle { Default, Black };
enum class BarButtonItemStyle { Plain, Bordered, Done };
enum class BarButtonSystemItem {
    Done,
    Cancel,
    Edit,
    Save,
    Add,
    FlexibleSpace,
    FixedSpace,
    Compose,
    Reply,
    Action,
    Organize,
    Bookmarks,
    Search,
    Refresh,
    Stop,
    Camera,
    Trash,
    Play,
    Pause,
    Rewind,
    FastForward,
    Undo,
    Redo,
};

class BarButtonItem : public Object {
public:
    using Action = std::function<void(BarButtonItem&)>;

    BarButtonItem() = default;
    BarButtonItem(std::optional<std::string> title, BarButtonItemStyle style, Action action = nullptr);
    BarButtonItem(ImagePtr image, BarButtonItemStyle style, Action action = nullptr);
    explicit BarButtonItem(std::shared_ptr<View> customView);
    BarButtonItem(BarButtonSystemItem systemItem, Action action = nullptr);

    const std::optional<std::string>& title() const { return title_; }
    void setTitle(std::optional<std::string> title);
    const ImagePtr& image() const { return image_; }
    void setImage(ImagePtr image);
    BarButtonItemStyle style() const { return style_; }
    const std::optional<BarButtonSystemItem>& systemItem() const { return systemItem_; }
    // Set in code or by the system item (the platform's English titles: "Done", "Cancel", ...).
    const std::shared_ptr<View>& customView() const { return customView_; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    const std::optional<Color>& tintColor() const { return tintColor_; }
    void setTintColor(std::optional<Color> color);
    // Title font and colour per control state (normal falls back as on buttons).
    void setTitleTextAttributes(const TextAttributes& attributes, unsigned state = ControlStateNormal);
    std::optional<TextAttributes> titleTextAttributesForState(unsigned state) const;
    // Width of a fixed space, or of the item's view when above 0.
    double width = 0;
    int tag = 0;

    const Action& action() const { return action_; }
    void setAction(Action action) { action_ = std::move(action); }
    // Runs the action (nothing when disabled or without one).
    void perform();

    bool isSpace() const;
    // The view a bar shows: the custom view, else the item's button (null for spaces).
    std::shared_ptr<View> view();
    // The item's button, when it made one.
    std::shared_ptr<Button> button() const { return button_; }

private:
    void refreshButton();

    std::optional<std::string> title_;
    ImagePtr image_;
    BarButtonItemStyle style_ = BarButtonItemStyle::Plain;
    std::optional<BarButtonSystemItem> systemItem_;
    std::shared_ptr<View> customView_;
    bool enabled_ = true;
    std::optional<Color> tintColor_;
    std::map<unsigned, TextAttributes> titleAttributes_;
    Action action_;
    std::shared_ptr<Button> button_;
};

using BarButtonItemPtr = std::shared_ptr<BarButtonItem>;

} // namespace kit
