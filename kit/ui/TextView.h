#pragma once
// kit::TextView: a multi-line text, editable by default.
//
// contentSize is the size the text needs at the view's width (the text container inset and the
// line padding included), for callers that grow the view with its text. A text taller than the
// view scrolls inside it: contentOffset (vertical, kept between 0 and what the text overhangs) is
// how far it has moved up; a finger dragged over the view (the desktop's wheel too) moves it while
// scrollEnabled, and while editing each change of the text or the selection moves it just enough
// that the line with the insertion point shows whole. Editing works as for TextField: a tap on an editable
// view makes it first responder (the delegate may refuse) and brings up the keyboard; insertText and
// deleteBackward change the text one character at a time through shouldChangeTextInRange (a typed return is
// the text "\n"); an accepted change calls textViewDidChange and posts "UITextViewTextDidChangeNotification"
// (sender: the view). Setting the text in code does neither.

#include "kit/foundation/Range.h"
#include "kit/graphics/Font.h"
#include "kit/graphics/TextMeasurer.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/TextField.h"
#include "kit/ui/View.h"

#include <memory>
#include <optional>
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
    // How far the text has scrolled up (x is always 0); setting it clamps it to the text's
    // overhang.
    Point contentOffset() const { return {0, offsetY_}; }
    void setContentOffset(Point offset);
    // The insertion point at the selection's start, in the view's coordinates (scrolling
    // included): as wide as the caret, as high as a line.
    Rect caretRect() const;
    // The lines as drawn, wrapped at the width inside the insets and padding.
    TextLayout textLayout() const;

    // Typing, as the keyboard does it; each does nothing unless the view is editing. insertText
    // answers whether the delegate took every character.
    bool insertText(const std::string& text);
    bool deleteBackward();

    bool canBecomeFirstResponder() const override;
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    void touchesBegan(const std::vector<Touch>& touches) override;
    void touchesMoved(const std::vector<Touch>& touches) override;
    void touchesEnded(const std::vector<Touch>& touches) override;
    void touchesCancelled(const std::vector<Touch>& touches) override;
    Size sizeThatFits(Size size) const override;
    void setFrame(const Rect& frame) override;
    void setBounds(const Rect& bounds) override;

protected:
    void didBecomeFirstResponder() override;
    void didResignFirstResponder() override;

private:
    bool replace(Range range, const std::string& replacement);
    double textWidth(double boundsWidth) const;
    // The caret's line top from the top of the text and its x from the line's start.
    Point caretInText() const;
    // Scrolls so that the caret's line shows whole (while editing).
    void keepCaretVisible();

    std::string text_;
    Font font_ = Font::systemFont(12);
    Color textColor_ = Color::blackColor();
    TextAlignment alignment_ = TextAlignment::Left;
    std::shared_ptr<View> inputView_;
    std::shared_ptr<View> inputAccessoryView_;
    bool editing_ = false;
    Range selectedRange_;
    double offsetY_ = 0;
    // A finger on the view: where it went down, the offset then, and whether it has dragged.
    std::optional<Point> touchStart_;
    double touchStartOffset_ = 0;
    bool dragged_ = false;
};

using TextViewPtr = std::shared_ptr<TextView>;

} // namespace kit
