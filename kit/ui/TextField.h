#pragma once
// kit::TextField: a one-line editable text.
//
// Editing: a tap on an enabled field makes it first responder (the delegate may refuse), which
// brings up the simulated keyboard (kit/ui/Keyboard.h). While editing, insertText and
// deleteBackward change the text at the selection one user-perceived character at a time, each
// change asked of the delegate first with its UTF-16 range; an accepted change sends
// EditingChanged and posts "UITextFieldTextDidChangeNotification" (sender: the field). Setting the
// text in code does neither. pressReturn asks textFieldShouldReturn and, when allowed, sends
// EditingDidEndOnExit, ending editing when some action listens for it.
//
// Event order when editing begins: textFieldShouldBeginEditing, first responder,
// textFieldDidBeginEditing, EditingDidBegin, "UITextFieldTextDidBeginEditingNotification", keyboard
// will-show. When it ends: textFieldShouldEndEditing, textFieldDidEndEditing, EditingDidEnd,
// "UITextFieldTextDidEndEditingNotification", keyboard will-hide.

#include "kit/foundation/Range.h"
#include "kit/graphics/Font.h"
#include "kit/graphics/Image.h"
#include "kit/ui/Control.h"
#include "kit/ui/Keyboard.h"

#include <memory>
#include <optional>
#include <string>

namespace kit {

class TextField;

inline constexpr const char* TextFieldTextDidBeginEditingNotification =
    "UITextFieldTextDidBeginEditingNotification";
inline constexpr const char* TextFieldTextDidChangeNotification = "UITextFieldTextDidChangeNotification";
inline constexpr const char* TextFieldTextDidEndEditingNotification =
    "UITextFieldTextDidEndEditingNotification";

enum class TextBorderStyle { None, Line, Bezel, RoundedRect };
enum class TextFieldViewMode { Never, WhileEditing, UnlessEditing, Always };
enum class KeyboardType {
    Default,
    ASCIICapable,
    NumbersAndPunctuation,
    URL,
    NumberPad,
    PhonePad,
    NamePhonePad,
    EmailAddress,
    DecimalPad,
    Twitter,
    WebSearch,
};
enum class ReturnKeyType { Default, Go, Google, Join, Next, Route, Search, Send, Yahoo, Done, EmergencyCall };
enum class KeyboardAppearance { Default, Dark, Light };
enum class TextAutocapitalizationType { None, Words, Sentences, AllCharacters };
enum class TextAutocorrectionType { Default, No, Yes };

class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;
    virtual bool textFieldShouldBeginEditing(TextField&) { return true; }
    virtual void textFieldDidBeginEditing(TextField&) {}
    virtual bool textFieldShouldEndEditing(TextField&) { return true; }
    virtual void textFieldDidEndEditing(TextField&) {}
    // range: the UTF-16 range of the current text being replaced by replacement.
    virtual bool shouldChangeCharactersInRange(TextField&, Range /*range*/,
                                               const std::string& /*replacement*/) {
        return true;
    }
    virtual bool textFieldShouldClear(TextField&) { return true; }
    virtual bool textFieldShouldReturn(TextField&) { return true; }
};

class TextField : public Control, public TextInput {
public:
    TextField();
    explicit TextField(const Rect& frame);

    // The text; setting it in code moves the insertion point to the end and sends no events.
    const std::string& text() const { return text_; }
    void setText(std::string text);
    const std::optional<std::string>& placeholder() const { return placeholder_; }
    void setPlaceholder(std::optional<std::string> placeholder);
    // The colour the placeholder is drawn in (the platform's light grey unless set).
    Color placeholderColor = Color::colorWithWhite(0.7);
    const Font& font() const { return font_; }
    void setFont(const Font& font);
    const Color& textColor() const { return textColor_; }
    void setTextColor(const Color& color);
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment alignment);
    TextBorderStyle borderStyle() const { return borderStyle_; }
    void setBorderStyle(TextBorderStyle style);
    // Background pictures drawn over the whole field (disabled one while disabled, when set).
    ImagePtr background;
    ImagePtr disabledBackground;
    bool adjustsFontSizeToFitWidth = false;
    double minimumFontSize = 0;
    bool clearsOnBeginEditing = false;

    // Input traits.
    bool isSecureTextEntry() const { return secure_; }
    void setSecureTextEntry(bool secure);
    KeyboardType keyboardType = KeyboardType::Default;
    ReturnKeyType returnKeyType = ReturnKeyType::Default;
    KeyboardAppearance keyboardAppearance = KeyboardAppearance::Default;
    TextAutocapitalizationType autocapitalizationType = TextAutocapitalizationType::Sentences;
    TextAutocorrectionType autocorrectionType = TextAutocorrectionType::Default;
    bool enablesReturnKeyAutomatically = false;

    // Side views and the clear button, each shown by its mode.
    const std::shared_ptr<View>& leftView() const { return leftView_; }
    void setLeftView(std::shared_ptr<View> view);
    void setLeftViewMode(TextFieldViewMode mode);
    const std::shared_ptr<View>& rightView() const { return rightView_; }
    void setRightView(std::shared_ptr<View> view);
    void setRightViewMode(TextFieldViewMode mode);
    void setClearButtonMode(TextFieldViewMode mode);
    bool isLeftViewVisible() const;
    bool isRightViewVisible() const;
    // The clear button shows by its mode, and only while there is text.
    bool isClearButtonVisible() const;

    // Keyboard replacement and accessory bar.
    std::shared_ptr<View> inputView() const override { return inputView_; }
    void setInputView(std::shared_ptr<View> view) { inputView_ = std::move(view); }
    std::shared_ptr<View> inputAccessoryView() const override { return inputAccessoryView_; }
    void setInputAccessoryView(std::shared_ptr<View> view) { inputAccessoryView_ = std::move(view); }

    std::weak_ptr<TextFieldDelegate> delegate;
    bool isEditing() const { return editing_; }

    // The text as drawn: bullets ("•", one per character) for secure entry.
    std::string displayText() const;
    // Width of the insertion point.
    static constexpr double caretWidth = 2;
    // While editing, how far the text shows scrolled to the left so that the insertion point stays
    // in sight: 0 while the text (textWidth) fits the visible width; otherwise enough to bring the
    // caret (caretX from the text's start) to the right edge when it would be past it, never past
    // the end of the text.
    static double caretScrollOffset(double caretX, double textWidth, double visibleWidth);
    // Whether the placeholder is drawn (no text).
    bool showsPlaceholder() const { return text_.empty() && placeholder_.has_value(); }
    // The selection in UTF-16 units (a zero length is the insertion point).
    Range selectedRange() const { return selectedRange_; }
    void setSelectedRange(Range range);

    // Typing, as the keyboard does it (tests call these through kit::testing). Each does nothing
    // unless the field is editing. insertText goes character by character; answers whether the
    // delegate took every character.
    bool insertText(const std::string& text);
    // Deletes the selection, else the character before the insertion point.
    bool deleteBackward();
    // The return key; answers whether the delegate allowed it.
    bool pressReturn();
    // The clear button: asks textFieldShouldClear, then empties the text (events as for typing).
    bool clearText();

    // Geometry, in bounds coordinates.
    Rect borderRectForBounds(const Rect& bounds) const;
    Rect textRectForBounds(const Rect& bounds) const;
    Rect placeholderRectForBounds(const Rect& bounds) const;
    Rect editingRectForBounds(const Rect& bounds) const;
    Rect clearButtonRectForBounds(const Rect& bounds) const;
    Rect leftViewRectForBounds(const Rect& bounds) const;
    Rect rightViewRectForBounds(const Rect& bounds) const;

    // First responder: begin and end editing, asking the delegate.
    bool canBecomeFirstResponder() const override;
    bool becomeFirstResponder() override;
    bool canResignFirstResponder() const override;
    bool resignFirstResponder() override;

    // A tap inside makes the field first responder; a tap on the clear button clears.
    void touchesEnded(const std::vector<Touch>& touches) override;
    void layoutSubviews() override;
    Size sizeThatFits(Size size) const override;

protected:
    void didBecomeFirstResponder() override;
    void didResignFirstResponder() override;

private:
    bool replace(Range range, const std::string& replacement);
    bool viewModeShows(TextFieldViewMode mode) const;
    void textDidChange();

    std::string text_;
    std::optional<std::string> placeholder_;
    Font font_ = Font::systemFont(17);
    Color textColor_ = Color::blackColor();
    TextAlignment alignment_ = TextAlignment::Left;
    TextBorderStyle borderStyle_ = TextBorderStyle::None;
    bool secure_ = false;
    std::shared_ptr<View> leftView_;
    std::shared_ptr<View> rightView_;
    TextFieldViewMode leftViewMode_ = TextFieldViewMode::Never;
    TextFieldViewMode rightViewMode_ = TextFieldViewMode::Never;
    TextFieldViewMode clearButtonMode_ = TextFieldViewMode::Never;
    std::shared_ptr<View> inputView_;
    std::shared_ptr<View> inputAccessoryView_;
    bool editing_ = false;
    Range selectedRange_;
};

using TextFieldPtr = std::shared_ptr<TextField>;

} // namespace kit
