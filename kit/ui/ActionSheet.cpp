#include "kit/ui/ActionSheet.h"

#include "kit/foundation/Dispatch.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"
#include "kit/ui/Window.h"

namespace kit {

ActionSheet::ActionSheet() = default;

ActionSheet::ActionSheet(std::optional<std::string> title, std::weak_ptr<ActionSheetDelegate> sheetDelegate,
                         std::optional<std::string> cancelButtonTitle,
                         std::optional<std::string> destructiveButtonTitle,
                         std::vector<std::string> otherButtonTitles)
    : delegate(std::move(sheetDelegate)), title_(std::move(title)) {
    if (destructiveButtonTitle) {
        destructiveIndex_ = static_cast<long>(titles_.size());
        titles_.push_back(*destructiveButtonTitle);
    }
    for (auto& t : otherButtonTitles) {
        titles_.push_back(std::move(t));
    }
    if (cancelButtonTitle) {
        cancelIndex_ = static_cast<long>(titles_.size());
        titles_.push_back(*cancelButtonTitle);
    }
}

ActionSheet::~ActionSheet() = default;

void ActionSheet::setTitle(std::optional<std::string> title) {
    title_ = std::move(title);
    if (visible_) {
        rebuild();
    }
}

long ActionSheet::addButtonWithTitle(std::string title) {
    titles_.push_back(std::move(title));
    if (visible_) {
        rebuild();
    }
    return static_cast<long>(titles_.size()) - 1;
}

std::optional<std::string> ActionSheet::buttonTitleAtIndex(long index) const {
    if (index < 0 || index >= numberOfButtons()) {
        return std::nullopt;
    }
    return titles_[static_cast<std::size_t>(index)];
}

void ActionSheet::setCancelButtonIndex(long index) {
    cancelIndex_ = index >= 0 && index < numberOfButtons() ? index : -1;
    if (visible_) {
        rebuild();
    }
}

void ActionSheet::setDestructiveButtonIndex(long index) {
    destructiveIndex_ = index >= 0 && index < numberOfButtons() ? index : -1;
    if (visible_) {
        rebuild();
    }
}

long ActionSheet::firstOtherButtonIndex() const {
    for (long i = 0; i < numberOfButtons(); ++i) {
        if (i != cancelIndex_ && i != destructiveIndex_) {
            return i;
        }
    }
    return -1;
}

std::shared_ptr<Button> ActionSheet::buttonAtIndex(long index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= buttons_.size()) {
        return nullptr;
    }
    return buttons_[static_cast<std::size_t>(index)];
}

void ActionSheet::showInView(const std::shared_ptr<View>&) {
    show();
}

void ActionSheet::showFromTabBar(const std::shared_ptr<TabBar>&) {
    show();
}

void ActionSheet::showFromToolbar(const std::shared_ptr<Toolbar>&) {
    show();
}

void ActionSheet::rebuild() {
    std::vector<alertbox::AlertButton> entries;
    for (std::size_t i = 0; i < titles_.size(); ++i) {
        long index = static_cast<long>(i);
        auto role = index == cancelIndex_        ? alertbox::ButtonRole::Cancel
                    : index == destructiveIndex_ ? alertbox::ButtonRole::Destructive
                                                 : alertbox::ButtonRole::Default;
        entries.push_back({titles_[i], role, true});
    }
    Rect area = Screen::main().bounds();
    if (auto w = window_.lock()) {
        area = w->bounds();
    }
    auto parts = alertbox::layoutSheet(*this, title_, std::nullopt, entries, area);
    titleLabel_ = parts.titleLabel;
    buttons_ = parts.buttons;
    std::weak_ptr<ActionSheet> weak = std::static_pointer_cast<ActionSheet>(weak_from_this().lock());
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        long index = static_cast<long>(i);
        buttons_[i]->addTarget(ControlEventTouchUpInside, [weak, index](Control&) {
            if (auto s = weak.lock()) {
                s->buttonTapped(index);
            }
        });
    }
}

void ActionSheet::show() {
    auto me = std::static_pointer_cast<ActionSheet>(weak_from_this().lock());
    if (!me || visible_) {
        return;
    }
    if (auto d = delegate.lock()) {
        d->willPresentActionSheet(*this);
    }
    auto window = alertbox::makeWindow();
    previousKeyWindow_ = Application::shared().keyWindow();
    window_ = window;
    visible_ = true;
    dismissing_ = false;
    rebuild();
    window->addSubview(me);
    window->makeKeyAndVisible();
    // Rise from the bottom of the screen.
    Rect final = frame();
    View::performWithoutAnimation([&] { setFrame(final.offsetBy(0, final.height() + 10)); });
    View::animate(alertbox::animationDuration, [&] { setFrame(final); });
    dispatch::after(alertbox::animationDuration, [me] {
        if (me->visible_ && !me->dismissing_) {
            if (auto d = me->delegate.lock()) {
                d->didPresentActionSheet(*me);
            }
        }
    });
}

void ActionSheet::buttonTapped(long index) {
    auto me = std::static_pointer_cast<ActionSheet>(weak_from_this().lock());
    if (!me || !visible_ || dismissing_) {
        return;
    }
    if (auto d = delegate.lock()) {
        d->clickedButtonAtIndex(*this, index);
    }
    dismissWithClickedButtonIndex(index, true);
}

void ActionSheet::dismissWithClickedButtonIndex(long index, bool animated) {
    auto me = std::static_pointer_cast<ActionSheet>(weak_from_this().lock());
    if (!me || !visible_ || dismissing_) {
        return;
    }
    dismissing_ = true;
    if (auto d = delegate.lock()) {
        d->willDismissWithButtonIndex(*this, index);
    }
    auto window = window_.lock();
    if (window) {
        window->userInteractionEnabled = false;
    }
    auto finish = [me, index, window] {
        me->removeFromSuperview();
        alertbox::closeWindow(window, me->previousKeyWindow_.lock());
        me->window_.reset();
        me->previousKeyWindow_.reset();
        me->visible_ = false;
        me->dismissing_ = false;
        if (auto d = me->delegate.lock()) {
            d->didDismissWithButtonIndex(*me, index);
        }
    };
    if (animated) {
        Rect f = frame();
        View::animate(alertbox::animationDuration, [&] { setFrame(f.offsetBy(0, f.height() + 10)); });
        dispatch::after(alertbox::animationDuration, finish);
    } else {
        finish();
    }
}

} // namespace kit
