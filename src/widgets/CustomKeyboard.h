#pragma once
// CustomKeyboard: the comment, reply and message input bar at the bottom of a screen that rides up
// on the keyboard while the user writes. It is not a view: it builds its panel into the host
// screen's view at attach and stays attached until removed (a bar is attached once in its life).
//
// A reply starts with a prefix in the field ("回复 %@：" with the other user's nickname); the bar
// strips it again before the text is handed over, when the field still starts with it, and tells
// the delegate that the text is a reply. Deleting into the prefix empties the field and forgets
// the reply. While the keyboard is up a dimming cover lies over the host; a tap on it lowers the
// keyboard. A keyboard-will-hide arriving while the bar is still rising (0.25 s) is ignored.
// Main thread only.

#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/Object.h"
#include "kit/graphics/Geometry.h"
#include "kit/ui/TextView.h"

#include <memory>
#include <optional>
#include <string>

namespace kit {
class Button;
class Label;
class View;
class ViewController;
} // namespace kit

namespace pellak {

class CustomKeyboardDelegate {
public:
    virtual ~CustomKeyboardDelegate() = default;
    // A valid text was sent; isReply when a reply prefix stood in the field.
    virtual void donClick(const std::string& text, bool isReply) = 0;
    // Whether editing may begin; empty: the delegate does not decide.
    virtual std::optional<bool> customKeyBordCanEidit() { return std::nullopt; }
    // A tap on the cover, or a send with nothing valid while the keyboard is up.
    virtual void customKeyBordTapClick() {}
};

class CustomKeyboard : public kit::Object, public kit::TextViewDelegate {
public:
    static constexpr const char* kReplyPrefixFormat = "回复 %@：";
    static constexpr const char* kPlaceholderText = "说点什么呗";
    static constexpr const char* kSendImage = "chat_bottom_up_nor";
    static constexpr const char* kTextColor = "#414862";
    static constexpr const char* kPlaceholderColor = "#cfd2df";
    // The height of the status and navigation bars above the host view.
    static constexpr double kBarsHeight = 64;
    // Beyond this content height the field scrolls instead of growing.
    static constexpr double kMaxContentHeight = 140;
    static constexpr double kRaiseDuration = 0.25;
    static constexpr double kGrowDuration = 0.1;

    // A new bar on every call.
    static std::shared_ptr<CustomKeyboard> customKeyboard();
    ~CustomKeyboard() override;

    void textViewShowView(const std::shared_ptr<kit::ViewController>& host, float height,
                          const std::shared_ptr<CustomKeyboardDelegate>& delegate);
    void showWithContent(const std::string& text);
    void show();
    void hidden();
    void removeFromSubView();
    void sendClick();
    void hideView();
    void restoreTextViewFrame();
    void showPlaceHolder();
    void hiddenPlaceHolder();

    void keyboardWillShow(const kit::Notification& notification);
    void keyboardWillHide(const kit::Notification& notification);
    void textDidChanged(const kit::Notification& notification);

    bool textViewShouldBeginEditing(kit::TextView& textView) override;
    bool shouldChangeTextInRange(kit::TextView& textView, kit::Range range,
                                 const std::string& replacement) override;

    std::weak_ptr<kit::ViewController> mViewController;
    std::weak_ptr<CustomKeyboardDelegate> mDelegate;
    std::shared_ptr<kit::View> mBackView;
    std::shared_ptr<kit::TextView> mTextView;
    std::shared_ptr<kit::Button> mTalkBtn;
    std::shared_ptr<kit::Label> placeHolderLabel;
    std::shared_ptr<kit::View> mHiddeView;
    std::shared_ptr<kit::View> mTopHideView;
    std::optional<std::string> nickName;
    std::optional<std::string> defaultContent;
    bool isTop = false;
    float height = 0;
    float currentHeight = 0;
    kit::Rect keyboardRect;
    bool isAnimation = false;

private:
    std::shared_ptr<kit::View> hostView() const;
    kit::Size screen() const;
    bool attached_ = false;
};

} // namespace pellak
