/*
 * Keeps a bar item's settings in the item itself and mirrors them onto a button that view makes on
 * first demand. The setters for title, image, enabled state, tint and title attributes store the
 * value and call refreshButton, which does nothing until the button exists; view then calls it
 * once to bring the new button up to date. Taps on the button come back through perform, the same
 * path code uses to trigger the item directly.
 */
#include "kit/ui/BarButtonItem.h"

#include "kit/foundation/WeakBind.h"
#include "kit/ui/Button.h"
#include "kit/ui/internal/StateValues.h"

namespace kit {

namespace {
std::optional<std::string> systemTitle(BarButtonSystemItem item) {
    switch (item) {
    case BarButtonSystemItem::Done:
        return "Done";
    case BarButtonSystemItem::Cancel:
        return "Cancel";
    case BarButtonSystemItem::Edit:
        return "Edit";
    case BarButtonSystemItem::Save:
        return "Save";
    case BarButtonSystemItem::Undo:
        return "Undo";
    case BarButtonSystemItem::Redo:
        return "Redo";
    default:
        break;
    }
    return std::nullopt; // drawn as a symbol by the renderer
}
} // namespace

BarButtonItem::BarButtonItem(std::optional<std::string> title, BarButtonItemStyle style, Action action)
    : title_(std::move(title)), style_(style), action_(std::move(action)) {}

BarButtonItem::BarButtonItem(ImagePtr image, BarButtonItemStyle style, Action action)
    : image_(std::move(image)), style_(style), action_(std::move(action)) {}

BarButtonItem::BarButtonItem(std::shared_ptr<View> customView) : customView_(std::move(customView)) {}

BarButtonItem::BarButtonItem(BarButtonSystemItem systemItem, Action action)
    : title_(systemTitle(systemItem)),
      style_(systemItem == BarButtonSystemItem::Done ? BarButtonItemStyle::Done : BarButtonItemStyle::Plain),
      systemItem_(systemItem), action_(std::move(action)) {}

void BarButtonItem::setTitle(std::optional<std::string> title) {
    title_ = std::move(title);
    refreshButton();
}

void BarButtonItem::setImage(ImagePtr image) {
    image_ = std::move(image);
    refreshButton();
}

void BarButtonItem::setEnabled(bool enabled) {
    enabled_ = enabled;
    refreshButton();
}

void BarButtonItem::setTintColor(std::optional<Color> color) {
    tintColor_ = std::move(color);
    refreshButton();
}

void BarButtonItem::setTitleTextAttributes(const TextAttributes& attributes, unsigned state) {
    // Replaces the whole entry for this state; nothing is merged with attributes set earlier.
    titleAttributes_[state] = attributes;
    refreshButton();
}

std::optional<TextAttributes> BarButtonItem::titleTextAttributesForState(unsigned state) const {
    return detail::valueForState(titleAttributes_, state);
}

void BarButtonItem::perform() {
    if (!enabled_ || !action_) {
        return;
    }
    auto self = shared_from_this(); // the action may drop the last other reference
    // A copy, so that the running function survives a setAction call made from inside it.
    auto action = action_;
    action(*this);
}

bool BarButtonItem::isSpace() const {
    // An item made without a system item holds an empty optional, which equals neither value, so
    // it is not a space.
    return systemItem_ == BarButtonSystemItem::FlexibleSpace ||
           systemItem_ == BarButtonSystemItem::FixedSpace;
}

std::shared_ptr<View> BarButtonItem::view() {
    if (customView_) {
        return customView_;
    }
    if (isSpace()) {
        return nullptr;
    }
    if (!button_) {
        button_ = Button::buttonWithType(ButtonType::System);
        // The item owns the button, so a strong reference back from the handler would keep both
        // alive for good.
        button_->addTarget(ControlEventTouchUpInside,
                           kit::weakly(std::static_pointer_cast<BarButtonItem>(shared_from_this()),
                                       [](BarButtonItem& item, Control&) { item.perform(); }));
        refreshButton();
    }
    return button_;
}

void BarButtonItem::refreshButton() {
    if (!button_) {
        return;
    }
    button_->setTitle(title_);
    button_->setImage(image_);
    button_->setEnabled(enabled_);
    Font font = style_ == BarButtonItemStyle::Done ? Font::boldSystemFont(17) : Font::systemFont(17);
    for (unsigned state :
         {unsigned(ControlStateNormal), unsigned(ControlStateHighlighted), unsigned(ControlStateDisabled)}) {
        auto it = titleAttributes_.find(state);
        if (it == titleAttributes_.end()) {
            button_->setTitleColor(std::nullopt, state);
            continue;
        }
        // Only the normal state's font counts, and it replaces the bold 17 of Done items too.
        if (state == ControlStateNormal && it->second.font) {
            font = *it->second.font;
        }
        button_->setTitleColor(it->second.foregroundColor, state);
    }
    button_->titleLabel()->setFont(font);
    if (tintColor_) {
        button_->setTintColor(*tintColor_);
    }
    Rect f = button_->frame();
    // Measured after title, image and font are in place, as they decide the size. A width above 0
    // overrides just the measured width: 52 by 34 with width 80 becomes 80 by 34. The field has no
    // setter, so a new width takes effect at the next refresh.
    Size s = button_->sizeThatFits({});
    if (width > 0) {
        s.width = width;
    }
    button_->setFrame({f.x(), f.y(), s.width, s.height});
}

} // namespace kit
