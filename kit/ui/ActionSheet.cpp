/*
 * Shows a sheet of buttons that slides up from the bottom of the screen and reports each stage to
 * a delegate. Titles are kept in one list whose positions are the button indexes, and rebuild
 * turns that list into laid-out buttons when the sheet opens or its title changes while visible. A
 * tap goes through buttonTapped to dismissWithClickedButtonIndex, with presentation_ holding the
 * state that decides whether a call still applies. The sheet must be owned by a shared_ptr, since
 * show, taps and dismissal do nothing without one.
 */
#include "kit/ui/ActionSheet.h"

#include "kit/foundation/WeakBind.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Button.h"
#include "kit/ui/EscapeKey.h"
#include "kit/ui/Label.h"
#include "kit/ui/Window.h"

namespace kit {

ActionSheet::ActionSheet() = default;

ActionSheet::ActionSheet(std::optional<std::string> title, std::weak_ptr<ActionSheetDelegate> sheetDelegate,
                         std::optional<std::string> cancelButtonTitle,
                         std::optional<std::string> destructiveButtonTitle,
                         std::vector<std::string> otherButtonTitles)
    : delegate(std::move(sheetDelegate)), title_(std::move(title)) {
    // The order here fixes the indexes the delegate receives: destructive first, then the others,
    // cancel last. With "Delete", then "Copy" and "Move", then "Cancel", the destructive index is
    // 0, the others are 1 and 2, and cancel is 3.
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
    // Before the sheet is visible, storing the title is enough, because show builds from it later.
    if (presentation_.isVisible()) {
        rebuild();
    }
}

std::optional<std::string> ActionSheet::buttonTitleAtIndex(long index) const {
    if (index < 0 || index >= numberOfButtons()) {
        return std::nullopt;
    }
    return titles_[static_cast<std::size_t>(index)];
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
    // Checked against buttons_ and not titles_, as the buttons do not exist until rebuild has run.
    if (index < 0 || static_cast<std::size_t>(index) >= buttons_.size()) {
        return nullptr;
    }
    return buttons_[static_cast<std::size_t>(index)];
}

void ActionSheet::showInView(const std::shared_ptr<View>&) {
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
    auto parts = alertbox::layoutSheet(*this, title_, std::nullopt, entries, presentation_.area());
    titleLabel_ = parts.titleLabel;
    buttons_ = parts.buttons;
    // The buttons belong to the sheet, so a handler holding the sheet strongly would form a cycle
    // and keep it alive.
    alertbox::connectButtons(buttons_,
                             kit::weakly(std::static_pointer_cast<ActionSheet>(weak_from_this().lock()),
                                         [](ActionSheet& s, long index) { s.buttonTapped(index); }));
    // Escape takes the cancel button; a sheet without one keeps the key to itself.
    if (const long cancel = cancelIndex_ >= 0 ? cancelIndex_ : otherCancelIndex; buttonAtIndex(cancel)) {
        markOverlay(*this, buttonAtIndex(cancel));
    } else {
        // An index out of range gets null from buttonAtIndex and so ends up here.
        markOverlay(*this, std::function<void()>());
    }
}

void ActionSheet::show() {
    auto me = std::static_pointer_cast<ActionSheet>(weak_from_this().lock());
    if (!me || presentation_.isVisible()) {
        return;
    }
    // The delegate is told before the buttons are built, so a title it sets now is still picked up
    // by rebuild.
    if (auto d = delegate.lock()) {
        d->willPresentActionSheet(*this);
    }
    presentation_.open(me, [&] { rebuild(); });
    // Rise from the bottom of the screen.
    Rect final = frame();
    // The starting place is set without animation, so that only the rise is animated. A sheet 300
    // points high starts 310 points below its final place.
    View::performWithoutAnimation([&] { setFrame(final.offsetBy(0, final.height() + 10)); });
    View::animate(alertbox::animationDuration, [&] { setFrame(final); });
    presentation_.whenShown(me, [me] {
        if (auto d = me->delegate.lock()) {
            d->didPresentActionSheet(*me);
        }
    });
}

void ActionSheet::buttonTapped(long index) {
    auto me = std::static_pointer_cast<ActionSheet>(weak_from_this().lock());
    if (!me || !presentation_.isPresented()) {
        return;
    }
    if (auto d = delegate.lock()) {
        // The click is reported before the dismissal begins. The delegate may dismiss the sheet
        // itself in this call, which is why the next method tests isPresented again.
        d->clickedButtonAtIndex(*this, index);
    }
    dismissWithClickedButtonIndex(index, true);
}

void ActionSheet::dismissWithClickedButtonIndex(long index, bool animated) {
    auto me = std::static_pointer_cast<ActionSheet>(weak_from_this().lock());
    if (!me || !presentation_.isPresented()) {
        return;
    }
    // The state changes before the delegate hears of it, so its callback runs with the dismissal
    // already under way.
    presentation_.beginDismissal();
    if (auto d = delegate.lock()) {
        d->willDismissWithButtonIndex(*this, index);
    }
    auto sink = [&] {
        Rect f = frame();
        View::animate(alertbox::animationDuration, [&] { setFrame(f.offsetBy(0, f.height() + 10)); });
    };
    // The completion holds me strongly, so the sheet lives until didDismissWithButtonIndex has
    // been sent, even if its owner lets go during the slide.
    presentation_.finishDismissal(me, animated, sink, [me, index] {
        if (auto d = me->delegate.lock()) {
            d->didDismissWithButtonIndex(*me, index);
        }
    });
}

} // namespace kit
