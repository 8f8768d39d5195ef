#pragma once
// MessageAlert: the app's alert, a BSAlertView with a title, a message, optional text fields and a
// row or column of buttons, each button with an action. It is built by a chain of operations, each
// returning the alert again, and then shown:
//
//   MessageAlert::alert()->setTitle("温馨提示")->setMessage("确认放弃当前填写的信息吗？")
//       ->addButton("取消", nullptr, MessageAlert::ButtonRole::Cancel)
//       ->addButton("确认", [](MessageAlert& alert) { ...; alert.dismiss(); })
//       ->show();
//
// The alert is 270 points wide with its content 20 points inside each edge (230 wide). The title
// and message operations take a format text with arguments (kit::format, "%@" and the printf
// conversions); an absent format removes the title or message. Layout stacks the contents from the
// top (title, message in a scroll view at most 120 high, fields 30 high, buttons 35 high: two side
// by side, otherwise one under the other), sets the height and centres the alert in its window
// (higher while a field is being edited).
//
// A button added as the alert's cancel (ButtonRole::Cancel: the way out that does nothing) is what
// Escape taps, the first such; while an alert without one shows, Escape does nothing.
//
// A button runs its action with the alert and nothing else: an action that wants the alert gone
// dismisses it (a button added without an action gets one that does). Actions are kept as long as
// the alert and must not hold the alert themselves, or it and its window would never go.

#include "CoreLib/BSAlertView.h"

#include "kit/foundation/Format.h"
#include "kit/graphics/Font.h"
#include "kit/ui/Forward.h"
#include "kit/ui/TextField.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pellak {

class MessageAlert : public BSAlertView, public kit::TextFieldDelegate {
public:
    using Action = std::function<void(MessageAlert&)>;
    using Ptr = std::shared_ptr<MessageAlert>;

    static constexpr double kWidth = 270;
    static constexpr double kContentWidth = 230;
    static constexpr double kMessageMaxHeight = 120;
    static constexpr const char* kMainColor = "32cbbb";
    static constexpr const char* kMessageImageName = "zhucheImage";
    // Titles that make the white, outlined button.
    static constexpr const char* kCancelTitle = "取消";
    static constexpr const char* kLaterTitle = "看看再说";

    // What a button is to the alert: a cancel leaves it without acting, whatever it is titled.
    enum class ButtonRole { Default, Cancel };

    explicit MessageAlert(const kit::Rect& frame);

    // A new alert, 270 wide (its height is set by layout).
    static Ptr alert();
    void awakeFromNib() override;

    // ---- The chain -----------------------------------------------------------------------------

    // Centred bold title (system 17, black).
    template <class... Args> Ptr setTitle(const std::optional<std::string>& format, Args&&... args) {
        return applyTitle(formatted(format, std::forward<Args>(args)...), false);
    }
    // Left-aligned title (system 15) starting at x 65, beside the picture of setMessageWithImage.
    template <class... Args> Ptr newSetTitle(const std::optional<std::string>& format, Args&&... args) {
        return applyTitle(formatted(format, std::forward<Args>(args)...), true);
    }
    // Centred message (system 15, black).
    template <class... Args> Ptr setMessage(const std::optional<std::string>& format, Args&&... args) {
        return applyMessage(formatted(format, std::forward<Args>(args)...), false);
    }
    // Left-aligned message beside the picture "zhucheImage".
    template <class... Args>
    Ptr setMessageWithImage(const std::optional<std::string>& format, Args&&... args) {
        return applyMessage(formatted(format, std::forward<Args>(args)...), true);
    }
    Ptr addTextField(const std::optional<std::string>& placeholder, const std::optional<std::string>& text);
    // As addTextField, with a 30-point label showing rightText at the field's right.
    Ptr addTextFieldTwo(const std::optional<std::string>& placeholder, const std::optional<std::string>& text,
                        const std::optional<std::string>& rightText);
    // An absent action dismisses the alert.
    Ptr addButton(const std::optional<std::string>& title, Action action,
                  ButtonRole role = ButtonRole::Default);
    Ptr showAlert(long style);
    Ptr dismissAlert(long style);

    // ---- Contents ------------------------------------------------------------------------------

    // The title, present after a title operation.
    const std::shared_ptr<kit::Label>& titleLabel() const { return titleLabel_; }
    // The message, inside messageView.
    std::shared_ptr<kit::Label> messageLabel;
    // Holds the message; scrolls when the message is taller than 120 points.
    std::shared_ptr<kit::ScrollView> messageView;
    // The picture of setMessageWithImage.
    std::shared_ptr<kit::ImageView> imageView;
    // In the order added; actions[i] belongs to buttons[i].
    std::vector<std::shared_ptr<kit::TextField>> textFields;
    std::vector<std::shared_ptr<kit::Button>> buttons;
    std::vector<Action> actions;

    // Nothing when the index is not below the count.
    std::shared_ptr<kit::TextField> textFieldAtIndex(std::size_t index) const;
    std::shared_ptr<kit::Button> buttonAtIndex(std::size_t index) const;
    // Runs the action of the tapped button with the alert.
    void buttonAction(const kit::Button& button);

    // The return key ends editing of the field (a "\n" typed into it does too); every change is
    // accepted.
    bool shouldChangeCharactersInRange(kit::TextField& field, kit::Range range,
                                       const std::string& replacement) override;
    bool textFieldShouldReturn(kit::TextField& field) override;

    void layoutSubviews() override;

private:
    template <class... Args>
    static std::optional<std::string> formatted(const std::optional<std::string>& format, Args&&... args) {
        if (!format) {
            return std::nullopt;
        }
        return kit::format(*format, std::forward<Args>(args)...);
    }
    Ptr self();
    Ptr applyTitle(const std::optional<std::string>& text, bool leftAligned);
    Ptr applyMessage(const std::optional<std::string>& text, bool withImage);
    std::shared_ptr<kit::TextField> makeTextField(const std::optional<std::string>& placeholder,
                                                  const std::optional<std::string>& text);

    std::shared_ptr<kit::Label> titleLabel_;
    // Whether a cancel was added: Escape taps the first one.
    bool hasCancel_ = false;
};

} // namespace pellak
