#pragma once
// kit::AlertView: the platform's alert: a title, a message, optional text fields and a row of
// buttons, shown in a window of its own at alert level.
//
// Buttons are numbered in the order they were added: the cancel button (when given to the
// constructor) is index 0, the other titles follow. Two buttons sit side by side (cancel on the
// left); otherwise they are stacked, the cancel button last. Each is a real kit::Button titled
// with its text (buttons(), buttonAtIndex()), so tests find and tap them.
//
// show() opens a dimmed window at WindowLevelAlert and makes it key (the first text field, if
// any, becomes first responder). A tap on button i calls the delegate's clickedButtonAtIndex(i),
// then dismisses: willDismissWithButtonIndex(i) at once, and after the 0.2 s fade (kit clock)
// the window closes, key status goes back to the window that had it, and
// didDismissWithButtonIndex(i) follows. dismissWithClickedButtonIndex(i, false) does it all at
// once. Showing a visible alert again, or dismissing one that is not shown, does nothing.

#include "kit/ui/View.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {

class AlertView;
class Button;
class Label;
class TextField;
class Window;

class AlertViewDelegate {
public:
    virtual ~AlertViewDelegate() = default;
    virtual void clickedButtonAtIndex(AlertView&, long /*buttonIndex*/) {}
    virtual void willPresentAlertView(AlertView&) {}
    virtual void didPresentAlertView(AlertView&) {}
    virtual void willDismissWithButtonIndex(AlertView&, long /*buttonIndex*/) {}
    virtual void didDismissWithButtonIndex(AlertView&, long /*buttonIndex*/) {}
};

// The box and sheet layout shared by the kit's alerts and action sheets.
namespace alertbox {

// How long an alert or sheet fades in or out, in kit clock seconds.
inline constexpr double animationDuration = 0.2;

enum class ButtonRole { Default, Cancel, Destructive };

struct AlertButton {
    std::string title;
    ButtonRole role = ButtonRole::Default;
    bool enabled = true;
};

struct Parts {
    std::shared_ptr<Label> titleLabel;
    std::shared_ptr<Label> messageLabel;
    // One per entry, in the entries' order.
    std::vector<std::shared_ptr<Button>> buttons;
};

// Fills box (emptied first) as a 270-point-wide alert centred in area: title (bold 17), message
// (13), the text fields, then the buttons (44 high; two side by side with the cancel one on the
// left, otherwise stacked with the cancel one last). Sets the box's frame.
Parts layoutAlert(View& box, const std::optional<std::string>& title,
                  const std::optional<std::string>& message,
                  const std::vector<std::shared_ptr<TextField>>& fields,
                  const std::vector<AlertButton>& buttons, const Rect& area);

// Fills sheet (emptied first) as an action sheet at the bottom of area, 10 points in from the
// sides: a group with the title, the message and the buttons (57 high) in order, and the cancel
// buttons in a group of their own below it. Sets the sheet's frame.
Parts layoutSheet(View& sheet, const std::optional<std::string>& title,
                  const std::optional<std::string>& message, const std::vector<AlertButton>& buttons,
                  const Rect& area);

// A window for an alert or sheet: screen-sized, alert level, dimmed.
std::shared_ptr<Window> makeWindow();
// Hides such a window; when it was the key window, key status goes back to the window that had
// it before (if still on screen).
void closeWindow(const std::shared_ptr<Window>& window, const std::shared_ptr<Window>& previousKey);

// Makes each button call tapped with its index when tapped.
void connectButtons(const std::vector<std::shared_ptr<Button>>& buttons, std::function<void(long)> tapped);

// The time on screen of an alert or sheet (its owner, the view shown): the window of its own, the
// window that was key before, and whether it is shown or on its way out.
class Presentation {
public:
    // From open() until the dismissal has ended.
    bool isVisible() const { return visible_; }
    // Shown and not being dismissed.
    bool isPresented() const { return visible_ && !dismissing_; }
    // The window, while shown.
    std::shared_ptr<Window> window() const { return window_.lock(); }
    // Where to lay the owner out: the window's bounds while shown, else the screen's.
    Rect area() const;

    // Opens a new window (makeWindow) and remembers the key window; then layOut runs (area() is
    // the window's by then) and the owner is put in the window, which becomes key.
    void open(const std::shared_ptr<View>& owner, const std::function<void()>& layOut);
    // Once the appearing animation is over: didPresent, unless a dismissal has begun by then.
    void whenShown(std::shared_ptr<View> owner, std::function<void()> didPresent);

    // A dismissal has begun: the owner stays on screen but is no longer presented.
    void beginDismissal() { dismissing_ = true; }
    // Ends the dismissal, at once or after animateOut's animation (animationDuration): touches on
    // the window stop now; then the owner leaves, the window closes (closeWindow) and didDismiss
    // runs.
    void finishDismissal(std::shared_ptr<View> owner, bool animated, const std::function<void()>& animateOut,
                         std::function<void()> didDismiss);

private:
    std::weak_ptr<Window> window_;
    std::weak_ptr<Window> previousKey_;
    bool visible_ = false;
    bool dismissing_ = false;
};

} // namespace alertbox

class AlertView : public View {
public:
    AlertView();
    AlertView(std::optional<std::string> title, std::optional<std::string> message,
              std::weak_ptr<AlertViewDelegate> delegate, std::optional<std::string> cancelButtonTitle,
              std::vector<std::string> otherButtonTitles = {});
    ~AlertView() override;

    const std::optional<std::string>& title() const { return title_; }
    void setTitle(std::optional<std::string> title);
    const std::optional<std::string>& message() const { return message_; }
    void setMessage(std::optional<std::string> message);
    std::weak_ptr<AlertViewDelegate> delegate;

    long numberOfButtons() const { return static_cast<long>(titles_.size()); }
    // Empty for an index out of range.
    std::optional<std::string> buttonTitleAtIndex(long index) const;
    // -1 when there is none.
    long cancelButtonIndex() const { return cancelIndex_; }

    void show();
    void dismissWithClickedButtonIndex(long index, bool animated);
    // From show() until the dismissal has ended.
    bool isVisible() const { return presentation_.isVisible(); }

    // The buttons shown, by index (empty before show()).
    const std::vector<std::shared_ptr<Button>>& buttons() const { return buttons_; }
    std::shared_ptr<Button> buttonAtIndex(long index) const;
    const std::shared_ptr<Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<Label>& messageLabel() const { return messageLabel_; }
    // The window the alert is shown in, while shown.
    std::shared_ptr<Window> alertWindow() const { return presentation_.window(); }
    // Alerts on screen now, oldest first.
    static std::vector<std::shared_ptr<AlertView>> visibleAlerts();

private:
    void rebuild();
    void buttonTapped(long index);

    std::optional<std::string> title_;
    std::optional<std::string> message_;
    std::vector<std::string> titles_;
    long cancelIndex_ = -1;
    std::vector<std::shared_ptr<Button>> buttons_;
    std::shared_ptr<Label> titleLabel_;
    std::shared_ptr<Label> messageLabel_;
    alertbox::Presentation presentation_;
};

using AlertViewPtr = std::shared_ptr<AlertView>;

} // namespace kit
