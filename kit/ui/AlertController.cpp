/*
 * Builds an alert or sheet from a list of actions and text fields, and runs the chosen action once
 * the screen has gone. Changes to the texts, actions or fields end in rebuild, which does nothing
 * until loadView has made the box and from then on lays it out anew through the alertbox
 * functions. Buttons come back in the order of the actions, so one index serves both lists. A tap
 * goes through tapAction, which dismisses first and calls the handler afterwards.
 */
#include "kit/ui/AlertController.h"

#include "kit/ui/EscapeKey.h"

#include "kit/ui/AlertView.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TextField.h"

#include "kit/foundation/WeakBind.h"
#include <algorithm>

namespace kit {

AlertAction::AlertAction(std::optional<std::string> title, AlertActionStyle style, Handler handler)
    : title_(std::move(title)), style_(style), handler_(std::move(handler)) {}

std::shared_ptr<AlertAction> AlertAction::actionWithTitle(std::optional<std::string> title,
                                                          AlertActionStyle style, Handler handler) {
    return kit::create<AlertAction>(std::move(title), style, std::move(handler));
}

// The flag outlives the button: rebuild copies it into the next button it makes, while button_
// reaches the one made last, if it still exists.
void AlertAction::setEnabled(bool enabled) {
    enabled_ = enabled;
    if (auto button = button_.lock()) {
        button->setEnabled(enabled);
    }
}

// ---------------------------------------------------------------------------------------------

AlertController::AlertController(std::optional<std::string> title, std::optional<std::string> message,
                                 AlertControllerStyle preferredStyle)
    : message_(std::move(message)), style_(preferredStyle) {
    ViewController::setTitle(std::move(title));
    modalPresentationStyle = ModalPresentationStyle::Custom;
}

std::shared_ptr<AlertController> AlertController::alertController(std::optional<std::string> title,
                                                                  std::optional<std::string> message,
                                                                  AlertControllerStyle preferredStyle) {
    return kit::create<AlertController>(std::move(title), std::move(message), preferredStyle);
}

void AlertController::setTitle(std::optional<std::string> title) {
    ViewController::setTitle(std::move(title));
    // The styled text has to go, or rebuild would lay the old one over the label just made from
    // the new plain title.
    attributedTitle_.reset();
    rebuild();
}

void AlertController::setMessage(std::optional<std::string> message) {
    message_ = std::move(message);
    attributedMessage_.reset();
    rebuild();
}

void AlertController::setAttributedMessage(std::optional<AttributedString> message) {
    // The plain copy must be taken before message is moved from. It is also what makes the layout
    // create a message label at all; rebuild then gives that label the styled text.
    message_ = message ? std::optional<std::string>(message->string()) : std::nullopt;
    attributedMessage_ = std::move(message);
    rebuild();
}

void AlertController::addAction(const AlertActionPtr& action) {
    // A null action or one already in the list is ignored, so an action has one index and one
    // button.
    if (!action || std::find(actions_.begin(), actions_.end(), action) != actions_.end()) {
        return;
    }
    if (action->style() == AlertActionStyle::Cancel &&
        std::any_of(actions_.begin(), actions_.end(),
                    [](const auto& a) { return a->style() == AlertActionStyle::Cancel; })) {
        return; // one cancel action only
    }
    actions_.push_back(action);
    rebuild();
}

void AlertController::addTextField(const std::function<void(TextField&)>& configurationHandler) {
    if (style_ != AlertControllerStyle::Alert) {
        return;
    }
    auto field = kit::create<TextField>();
    field->setBorderStyle(TextBorderStyle::Line);
    // The handler runs after the default border is set, so it can choose another.
    if (configurationHandler) {
        configurationHandler(*field);
    }
    fields_.push_back(field);
    rebuild();
}

std::vector<std::shared_ptr<Button>> AlertController::buttons() const {
    return buttons_;
}

std::shared_ptr<Button> AlertController::buttonForAction(const AlertActionPtr& action) const {
    auto it = std::find(actions_.begin(), actions_.end(), action);
    if (!action || it == actions_.end()) {
        return nullptr;
    }
    auto index = static_cast<std::size_t>(it - actions_.begin());
    // Actions can be added before the view is loaded; buttons_ is still empty then and the answer
    // is null.
    return index < buttons_.size() ? buttons_[index] : nullptr;
}

void AlertController::loadView() {
    auto root = kit::create<View>(Screen::main().bounds());
    root->autoresizingMask = AutoresizingFlexibleWidth | AutoresizingFlexibleHeight;
    root->setBackgroundColor(Color::colorWithWhite(0, 0.4));
    box_ = kit::create<View>();
    root->addSubview(box_);
    setView(root);
    // Lays out what was added before the view existed, since the earlier rebuild calls returned
    // early. It must follow setView, because rebuild finds the root through viewIfLoaded.
    rebuild();
}

void AlertController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    rebuild(); // the window's size is known now
    if (!fields_.empty()) {
        fields_.front()->becomeFirstResponder();
    }
}

void AlertController::rebuild() {
    auto root = viewIfLoaded();
    if (!root || !box_) {
        return;
    }
    std::vector<alertbox::AlertButton> entries;
    for (const auto& a : actions_) {
        auto role = a->style() == AlertActionStyle::Cancel        ? alertbox::ButtonRole::Cancel
                    : a->style() == AlertActionStyle::Destructive ? alertbox::ButtonRole::Destructive
                                                                  : alertbox::ButtonRole::Default;
        entries.push_back({a->title().value_or(""), role, a->isEnabled()});
    }
    alertbox::Parts parts;
    if (style_ == AlertControllerStyle::Alert) {
        parts = alertbox::layoutAlert(*box_, title(), message_, fields_, entries, root->bounds());
    } else {
        parts = alertbox::layoutSheet(*box_, title(), message_, entries, root->bounds());
    }
    titleLabel_ = parts.titleLabel;
    messageLabel_ = parts.messageLabel;
    if (titleLabel_ && attributedTitle_) {
        titleLabel_->setAttributedText(attributedTitle_);
    }
    if (messageLabel_ && attributedMessage_) {
        messageLabel_->setAttributedText(attributedMessage_);
    }
    buttons_ = parts.buttons;
    for (std::size_t i = 0; i < buttons_.size() && i < actions_.size(); ++i) {
        // Pointed at the new button on each rebuild, so that AlertAction::setEnabled does not act
        // on one that has been thrown away.
        actions_[i]->button_ = buttons_[i];
        buttons_[i]->addTarget(
            ControlEventTouchUpInside,
            kit::weakly(sharedAs<AlertController>(),
                        [action = std::weak_ptr<AlertAction>(actions_[i])](AlertController& s, Control&) {
                            if (auto a = action.lock()) {
                                s.tapAction(a);
                            }
                        }));
    }
    // Escape takes the cancel action where there is a choice; a lone action is no way out.
    std::shared_ptr<Button> cancel;
    for (std::size_t i = 0; i < buttons_.size() && i < actions_.size(); ++i) {
        if (actions_[i]->style() == AlertActionStyle::Cancel && !cancel) {
            cancel = buttons_[i];
        }
    }
    if (cancel && buttons_.size() > 1) {
        markOverlay(*box_, cancel);
    } else {
        markOverlay(*box_, std::function<void()>());
    }
}

void AlertController::tapAction(const AlertActionPtr& action) {
    // acting_ turns away further taps while the dismissal runs, so a quick second tap cannot run a
    // second handler.
    if (!action || !action->isEnabled() || acting_ ||
        std::find(actions_.begin(), actions_.end(), action) == actions_.end()) {
        return;
    }
    auto keep = self();
    auto run = [action] {
        if (action->handler()) {
            action->handler()(*action);
        }
    };
    // When nothing presents the controller there is no dismissal to wait for, and the handler runs
    // before tapAction returns.
    if (!presentingViewController()) {
        run();
        return;
    }
    acting_ = true;
    // The completion holds the controller through keep, so it outlives the dismissal even if
    // nobody else holds it. acting_ is cleared before the handler runs, which lets the handler
    // present this controller again with working buttons.
    dismissViewController(true, [keep, run] {
        static_cast<AlertController&>(*keep).acting_ = false;
        run();
    });
}

} // namespace kit
