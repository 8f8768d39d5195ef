#pragma once
// kit::AlertController: an alert or action sheet as a screen. Present it with
// presentViewController; it shows in a window of its own at alert level (made key while shown;
// key status goes back when it is dismissed), and the presenting screen stays shown (it hears no
// disappear callbacks).
//
// Actions appear as real kit::Buttons titled with the actions' titles, in the order added (only
// the first Cancel action is kept). Alert style: two actions side by side (the cancel one on the
// left), otherwise stacked with the cancel one last; text fields (alert style only) above them.
// Sheet style: the actions in a column at the bottom, the cancel one in its own group below.
//
// Tapping an enabled action's button dismisses the controller (animated, 0.3 s on the kit clock)
// and then runs the action's handler. While presented, the first text field becomes first
// responder.

#include "kit/ui/AttributedString.h"
#include "kit/ui/ViewController.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {

class Button;
class Label;
class TextField;

enum class AlertControllerStyle { ActionSheet, Alert };
enum class AlertActionStyle { Default, Cancel, Destructive };

class AlertAction : public Object {
public:
    using Handler = std::function<void(AlertAction&)>;

    AlertAction(std::optional<std::string> title, AlertActionStyle style, Handler handler = nullptr);
    static std::shared_ptr<AlertAction> actionWithTitle(std::optional<std::string> title,
                                                        AlertActionStyle style, Handler handler = nullptr);

    const std::optional<std::string>& title() const { return title_; }
    AlertActionStyle style() const { return style_; }
    const Handler& handler() const { return handler_; }
    bool isEnabled() const { return enabled_; }
    // Enables or disables the action's button too.
    void setEnabled(bool enabled);

private:
    friend class AlertController;
    std::optional<std::string> title_;
    AlertActionStyle style_;
    Handler handler_;
    bool enabled_ = true;
    std::weak_ptr<Button> button_;
};

using AlertActionPtr = std::shared_ptr<AlertAction>;

class AlertController : public ViewController {
public:
    AlertController(std::optional<std::string> title, std::optional<std::string> message,
                    AlertControllerStyle preferredStyle);
    static std::shared_ptr<AlertController> alertController(std::optional<std::string> title,
                                                            std::optional<std::string> message,
                                                            AlertControllerStyle preferredStyle);

    void setTitle(std::optional<std::string> title) override;
    const std::optional<std::string>& message() const { return message_; }
    void setMessage(std::optional<std::string> message);
    // Styled title or message text (the plain text follows the attributed one's characters).
    void setAttributedMessage(std::optional<AttributedString> message);
    AlertControllerStyle preferredStyle() const { return style_; }

    void addAction(const AlertActionPtr& action);
    const std::vector<AlertActionPtr>& actions() const { return actions_; }
    // Alert style only; the block sets the new field up (placeholder, secure entry...).
    void addTextField(const std::function<void(TextField&)>& configurationHandler = nullptr);
    const std::vector<std::shared_ptr<TextField>>& textFields() const { return fields_; }

    // The buttons shown, in the actions' order (made with the view).
    std::vector<std::shared_ptr<Button>> buttons() const;
    std::shared_ptr<Button> buttonForAction(const AlertActionPtr& action) const;
    const std::shared_ptr<Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<Label>& messageLabel() const { return messageLabel_; }
    // Taps an action's button (as a touch on it does).
    void tapAction(const AlertActionPtr& action);

    void loadView() override;
    void viewWillAppear(bool animated) override;

protected:
    bool presentsInOwnWindow() const override { return true; }

private:
    void rebuild();

    std::optional<std::string> message_;
    std::optional<AttributedString> attributedTitle_;
    std::optional<AttributedString> attributedMessage_;
    AlertControllerStyle style_;
    std::vector<AlertActionPtr> actions_;
    std::vector<std::shared_ptr<TextField>> fields_;
    std::shared_ptr<View> box_;
    std::shared_ptr<Label> titleLabel_;
    std::shared_ptr<Label> messageLabel_;
    std::vector<std::shared_ptr<Button>> buttons_;
    bool acting_ = false;
};

using AlertControllerPtr = std::shared_ptr<AlertController>;

} // namespace kit
