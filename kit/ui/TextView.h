#pragma once
// kit::TextView: a multi-line text, editable by default.
//
// A plain view (not a scroll view): contentSize is the size the text needs at the view's width
// (the text container inset and the line padding included), for callers that grow the view with
// its text. Editing works as for TextField: a tap on an editable view makes it first responder
// (the delegate may refuse) and brings up the keyboard; insertText and deleteBackward change the
// text one character at a time through shouldChangeTextInRange (a typed return is the text "\n");
// an accepted change calls textViewDidChange and posts "UITextViewTextDidChangeNotification"
// (sender: the view). Setting the text in code does neither.

#include "kit/foundation/Range.h"
#include "kit/graphics/Font.h"
#include "kit/graphics/TextMeasurer.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/TextField.h"
#include "kit/ui/View.h"

#include <memory>
#include <string>

namespace kit {

class TextView;

inline constexpr const char* TextViewTextDidBeginEditingNotification =
    "UITextViewTextDidBeginEditingNotification";
inline constexpr const char* TextViewTextDidChangeNotification = "UITextViewTextDidChangeNotification";
inline constexpr const char* TextViewTextDidEndEditingNotification =
    "UITextViewTextDidEndEditingNotification";

class TextViewDelegate {
public:
    virtual ~TextViewDelegate() = default;
    virtual bool textViewShouldBeginEditing(TextView&) { return true; }
    virtual void textViewDidBeginEditing(TextView&) {}
    virtual bool textViewShouldEndEditing(TextView&) { return true; }
    virtual void textViewDidEndEditing(TextView&) {}
    // range: the UTF-16 range of the current text being replaced by replacement.
    virtual bool shouldChangeTextInRange(TextView&, Range /*range*/, const std::string& /*replacement*/) {
        return true;
    }
    virtual void textViewDidChange(TextView&) {}
    virtual void textViewDidChangeSelection(TextView&) {}
};

class TextView : public View, public TextInput {
public:
    // Room between the bounds and the text, and the padding at each end of a line.
    static constexpr EdgeInsets defaultTextContainerInset{8, 0, 8, 0};
    static constexpr double lineFragmentPadding = 5;

    TextView();
    explicit TextView(const Rect& frame);

    const std::string& text() const { return text_; }
    void setText(std::string text);
    const Font& font() const { return font_; }
    void setFont(const Font& font);
    const Color& textColor() const { return textColor_; }
    void setTextColor(const Color& color);
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment alignment);
    bool isEditable() const { return editable_; }
    // Turning editing off ends any editing under way.
    void setEditable(bool editable);
    bool selectable = true;
    bool scrollEnabled = true;
    EdgeInsets textContainerInset = defaultTextContainerInset;

    KeyboardType keyboardType = KeyboardType::Default;
    ReturnKeyType returnKeyType = ReturnKeyType::Default;
    KeyboardAppearance keyboardAppearance = KeyboardAppearance::Default;
    bool enablesReturnKeyAutomatically = false;
    std::shared_ptr<View> inputView() const override { return inputView_; }
    void setInputView(std::shared_ptr<View> view) { inputView_ = std::move(view); }
    std::shared_ptr<View> inputAccessoryView() const override { return inputAccessoryView_; }
    void setInputAccessoryView(std::shared_ptr<View> view) { inputAccessoryView_ = std::move(view); }

    std::weak_ptr<TextViewDelegate> delegate;
    bool isEditing() const { return editing_; }

    // The selection in UTF-16 units (a zero length is the insertion point).
    Range selectedRange() const { return selectedRange_; }
    void setSelectedRange(Range range);

    // The size the text needs at the current width, insets included (an empty text still takes
    // one line).
    Size contentSize() const;
    // The lines as drawn, wrapped at the width inside the insets and padding.
    TextLayout textLayout() const;

    // Typing, as the keyboard does it; each does nothing unless the view is editing. insertText
    // answers whether the delegate took every character.
    bool insertText(const std::string& text);
    bool deleteBackward();

    bool canBecomeFirstResponder() const override;
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    void touchesEnded(const std::vector<Touch>& touches) override;
    Size sizeThatFits(Size size) const override;

protected:
    void didBecomeFirstResponder() override;
    void didResignFirstResponder() override;

private:
    bool replace(Range range, const std::string& replacement);
    double textWidth(double boundsWidth) const;

    std::string text_;
    Font font_ = Font::systemFont(12);
    Color textColor_ = Color::blackColor();
    TextAlignment alignment_ = TextAlignment::Left;
    bool editable_ = true;
    std::shared_ptr<View> inputView_;
    std::shared_ptr<View> inputAccessoryView_;
    bool editing_ = false;
    Range selectedRange_;
};

using TextViewPtr = std::shared_ptr<TextView>;

} // namespace kit
