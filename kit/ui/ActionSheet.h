#pragma once
// kit::ActionSheet: the platform's action sheet: a title and a column of buttons rising from the
// bottom of the screen, in a window of its own at alert level.
//
// Button indexes follow the constructor's order: the destructive button first (when given), then
// the other titles, then the cancel button; buttons added later come after those. The cancel
// button is shown in a group of its own at the bottom, the destructive one in red. Each is a
// real kit::Button titled with its text.
//
// Tapping button i calls the delegate's clickedButtonAtIndex(i), then willDismissWithButtonIndex(i)
// at once and, after the 0.2 s fade (kit clock), didDismissWithButtonIndex(i), with key status
// handed back to the window that had it. showInView shows the sheet at the bottom of the screen
// (as on a phone).

#include "kit/ui/AlertView.h"
#include "kit/ui/View.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {

class ActionSheet;
class Button;
class Label;
class TabBar;
class Toolbar;
class Window;

class ActionSheetDelegate {
public:
    virtual ~ActionSheetDelegate() = default;
    virtual void clickedButtonAtIndex(ActionSheet&, long /*buttonIndex*/) {}
    virtual void willPresentActionSheet(ActionSheet&) {}
    virtual void didPresentActionSheet(ActionSheet&) {}
    virtual void willDismissWithButtonIndex(ActionSheet&, long /*buttonIndex*/) {}
    virtual void didDismissWithButtonIndex(ActionSheet&, long /*buttonIndex*/) {}
};

enum class ActionSheetStyle { Automatic, Default, BlackTranslucent, BlackOpaque };

class ActionSheet : public View {
public:
    ActionSheet();
    ActionSheet(std::optional<std::string> title, std::weak_ptr<ActionSheetDelegate> delegate,
                std::optional<std::string> cancelButtonTitle,
                std::optional<std::string> destructiveButtonTitle,
                std::vector<std::string> otherButtonTitles = {});
    ~ActionSheet() override;

    const std::optional<std::string>& title() const { return title_; }
    void setTitle(std::optional<std::string> title);
    std::weak_ptr<ActionSheetDelegate> delegate;
    ActionSheetStyle actionSheetStyle = ActionSheetStyle::Automatic;

    long numberOfButtons() const { return static_cast<long>(titles_.size()); }
    std::optional<std::string> buttonTitleAtIndex(long index) const;
    // -1 when there is none.
    long cancelButtonIndex() const { return cancelIndex_; }
    // A sheet whose way out is one of its other buttons (drawn with them, not in a group of its
    // own) names it here, before it is shown: Escape takes it as it takes a cancel button. -1: none.
    long otherCancelIndex = -1;
    long destructiveButtonIndex() const { return destructiveIndex_; }
    long firstOtherButtonIndex() const;

    void showInView(const std::shared_ptr<View>& view);
    void dismissWithClickedButtonIndex(long index, bool animated);
    bool isVisible() const { return presentation_.isVisible(); }

    // The buttons shown, by index (empty before the sheet is shown).
    const std::vector<std::shared_ptr<Button>>& buttons() const { return buttons_; }
    std::shared_ptr<Button> buttonAtIndex(long index) const;
    const std::shared_ptr<Label>& titleLabel() const { return titleLabel_; }
    std::shared_ptr<Window> sheetWindow() const { return presentation_.window(); }

private:
    void show();
    void rebuild();
    void buttonTapped(long index);

    std::optional<std::string> title_;
    std::vector<std::string> titles_;
    long cancelIndex_ = -1;
    long destructiveIndex_ = -1;
    std::vector<std::shared_ptr<Button>> buttons_;
    std::shared_ptr<Label> titleLabel_;
    alertbox::Presentation presentation_;
};

using ActionSheetPtr = std::shared_ptr<ActionSheet>;

} // namespace kit
