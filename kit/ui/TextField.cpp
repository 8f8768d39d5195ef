/*
 * A one-line text input: it keeps the text and a selection in UTF-16 units, works out where the
 * text, side views and clear button go, and runs editing with its delegate. insertText and
 * deleteBackward both go through replace, which asks the delegate, changes the text and ends in
 * textDidChange; clearText has its own question but ends there too. Gaining or losing first
 * responder flips editing_, which gates typing, deleting and return and decides what the view
 * modes show. Changes that can move parts ask for layout, and layoutSubviews then adds or removes
 * the side views.
 */
#include "kit/ui/TextField.h"

#include "kit/foundation/NotificationCenter.h"
#include "kit/graphics/TextMeasurer.h"
#include "kit/ui/TextEditing.h"

#include <algorithm>
#include <cmath>

namespace kit {

namespace {
// Room the border styles keep between the edge and the text.
double textInset(TextBorderStyle style) {
    switch (style) {
    case TextBorderStyle::RoundedRect:
        return 7;
    case TextBorderStyle::Line:
    case TextBorderStyle::Bezel:
        return 2;
    case TextBorderStyle::None:
        break;
    }
    return 0;
}
constexpr double kClearButtonSize = 19;
constexpr double kClearButtonMargin = 5;

// Puts a side view in its slot; the one it replaces leaves the field (layout adds the new one).
void replaceSideView(const View& field, std::shared_ptr<View>& slot, std::shared_ptr<View> view) {
    // Only a view still inside this field is removed: one that has since moved to another parent
    // is left there, and setting the same view again keeps it in place.
    if (slot && slot != view && slot->superview().get() == &field) {
        slot->removeFromSuperview();
    }
    slot = std::move(view);
}
} // namespace

TextField::TextField() {
    opaque = false;
}

TextField::TextField(const Rect& frame) : Control(frame) {
    opaque = false;
}

// Setting the text from code moves the insertion point to the end and skips textDidChange, so no
// delegate question, editing-changed action or notification follows. Layout is needed because the
// clear button shows only for a text that isn't empty.
void TextField::setText(std::string text) {
    text_ = std::move(text);
    selectedRange_ = textediting::endOf(text_);
    setNeedsDisplay();
    setNeedsLayout();
}

void TextField::setPlaceholder(std::optional<std::string> placeholder) {
    placeholder_ = std::move(placeholder);
    setNeedsDisplay();
}

void TextField::setFont(const Font& font) {
    font_ = font;
    setNeedsDisplay();
}

void TextField::setTextColor(const Color& color) {
    textColor_ = color;
    setNeedsDisplay();
}

void TextField::setTextAlignment(TextAlignment alignment) {
    alignment_ = alignment;
    setNeedsDisplay();
}

void TextField::setBorderStyle(TextBorderStyle style) {
    borderStyle_ = style;
    setNeedsDisplay();
    setNeedsLayout();
}

void TextField::setSecureTextEntry(bool secure) {
    secure_ = secure;
    setNeedsDisplay();
}

void TextField::setLeftView(std::shared_ptr<View> view) {
    replaceSideView(*this, leftView_, std::move(view));
    setNeedsLayout();
}

void TextField::setLeftViewMode(TextFieldViewMode mode) {
    leftViewMode_ = mode;
    setNeedsLayout();
}

void TextField::setRightView(std::shared_ptr<View> view) {
    replaceSideView(*this, rightView_, std::move(view));
    setNeedsLayout();
}

void TextField::setRightViewMode(TextFieldViewMode mode) {
    rightViewMode_ = mode;
    setNeedsLayout();
}

void TextField::setClearButtonMode(TextFieldViewMode mode) {
    clearButtonMode_ = mode;
    setNeedsLayout();
    // layoutSubviews places only the side views, so a change to the clear button needs a redraw as
    // well.
    setNeedsDisplay();
}

bool TextField::viewModeShows(TextFieldViewMode mode) const {
    switch (mode) {
    case TextFieldViewMode::Never:
        return false;
    case TextFieldViewMode::WhileEditing:
        return editing_;
    case TextFieldViewMode::UnlessEditing:
        return !editing_;
    case TextFieldViewMode::Always:
        return true;
    }
    // Reached only by a value outside the enumeration.
    return false;
}

bool TextField::isLeftViewVisible() const {
    return leftView_ && viewModeShows(leftViewMode_);
}

bool TextField::isRightViewVisible() const {
    return rightView_ && viewModeShows(rightViewMode_);
}

bool TextField::isClearButtonVisible() const {
    // An empty text hides the button in every mode, Always included.
    return !text_.empty() && viewModeShows(clearButtonMode_);
}

std::string TextField::displayText() const {
    // There is one bullet per perceived character, so a two-unit emoji becomes a single bullet.
    // Offsets in selectedRange_ count units of text_ and can't be used on this string as they are.
    return secure_ ? textediting::bullets(text_) : text_;
}

void TextField::setSelectedRange(Range range) {
    selectedRange_ = textediting::clamp(text_, range);
    setNeedsDisplay();
}

// ---- Geometry ---------------------------------------------------------------------------------

Rect TextField::borderRectForBounds(const Rect& bounds) const {
    return bounds;
}

// Takes only the size from the view's frame and works out the position afresh, so layoutSubviews
// can set the result as the frame again and again without drift. Whether the view is visible plays
// no part here.
Rect TextField::leftViewRectForBounds(const Rect& bounds) const {
    if (!leftView_) {
        return {};
    }
    const Size s = leftView_->frame().size;
    return {bounds.minX(), bounds.minY() + (bounds.height() - s.height) / 2, s.width, s.height};
}

Rect TextField::rightViewRectForBounds(const Rect& bounds) const {
    if (!rightView_) {
        return {};
    }
    const Size s = rightView_->frame().size;
    return {bounds.maxX() - s.width, bounds.minY() + (bounds.height() - s.height) / 2, s.width, s.height};
}

Rect TextField::clearButtonRectForBounds(const Rect& bounds) const {
    double right = bounds.maxX() - kClearButtonMargin;
    // A visible right view pushes the button inwards. In bounds of 200 by 30 at the origin the
    // button starts at 200 - 5 - 19 = 176; with a right view 20 wide it starts at 156.
    if (isRightViewVisible()) {
        right -= rightViewRectForBounds(bounds).width();
    }
    return {right - kClearButtonSize, bounds.minY() + (bounds.height() - kClearButtonSize) / 2,
            kClearButtonSize, kClearButtonSize};
}

// Each side takes the tighter of its limits rather than their sum, so a side view wider than the
// border inset replaces it. With a rounded border, 200 points of width, a left view 30 wide and
// the clear button showing, left is max(7, 30) = 30, right is min(193, 176) = 176 and the text
// gets 146.
Rect TextField::textRectForBounds(const Rect& bounds) const {
    const double inset = textInset(borderStyle_);
    double left = bounds.minX() + inset;
    double right = bounds.maxX() - inset;
    if (isLeftViewVisible()) {
        left = std::max(left, leftViewRectForBounds(bounds).maxX());
    }
    if (isRightViewVisible()) {
        right = std::min(right, rightViewRectForBounds(bounds).minX());
    }
    if (isClearButtonVisible()) {
        right = std::min(right, clearButtonRectForBounds(bounds).minX());
    }
    // Parts that meet or overlap in a narrow field leave a width of zero, not a negative one.
    return {left, bounds.minY(), std::max(0.0, right - left), bounds.height()};
}

Rect TextField::placeholderRectForBounds(const Rect& bounds) const {
    return textRectForBounds(bounds);
}

Rect TextField::editingRectForBounds(const Rect& bounds) const {
    return textRectForBounds(bounds);
}

// The size offered is ignored. An empty field is measured by its placeholder, and side views count
// unless their mode is Never, so the answer stays the same when editing starts or ends.
Size TextField::sizeThatFits(Size) const {
    auto measurer = TextMeasurer::current();
    const std::string& shown = text_.empty() ? placeholder_.value_or(std::string()) : text_;
    double width =
        measurer->width(secure_ ? textediting::bullets(shown) : shown, font_) + 2 * textInset(borderStyle_);
    if (leftView_ && leftViewMode_ != TextFieldViewMode::Never) {
        width += leftView_->frame().width();
    }
    if (rightView_ && rightViewMode_ != TextFieldViewMode::Never) {
        width += rightView_->frame().width();
    }
    double height = measurer->lineMetrics(font_).lineHeight;
    if (borderStyle_ == TextBorderStyle::RoundedRect) {
        height += 12;
    }
    // Rounds up so the text isn't cut by a fraction: 64.3 by 33.5 becomes 65 by 34.
    return Size(width, height).ceiled();
}

void TextField::layoutSubviews() {
    const Rect b = bounds();
    // Brings one side view in line with its visibility. A view already in the field is only moved,
    // not added again, and a hidden one is removed only while this field is still its parent.
    auto place = [&](const std::shared_ptr<View>& view, bool visible, const Rect& rect) {
        if (!view) {
            return;
        }
        if (visible) {
            if (view->superview().get() != this) {
                addSubview(view);
            }
            view->setFrame(rect);
        } else if (view->superview().get() == this) {
            view->removeFromSuperview();
        }
    };
    place(leftView_, isLeftViewVisible(), leftViewRectForBounds(b));
    place(rightView_, isRightViewVisible(), rightViewRectForBounds(b));
}

// ---- Editing ----------------------------------------------------------------------------------

bool TextField::canBecomeFirstResponder() const {
    return isEnabled();
}

bool TextField::becomeFirstResponder() {
    // With no delegate, or one that has been destroyed, editing may begin; resignFirstResponder
    // treats ending the same way.
    return textediting::beginEditing(
        *this,
        [this] {
            auto d = delegate.lock();
            return !d || d->textFieldShouldBeginEditing(*this);
        },
        [this] { return Control::becomeFirstResponder(); });
}

bool TextField::canResignFirstResponder() const {
    // A delegate's refusal is handled in resignFirstResponder, not here.
    return true;
}

bool TextField::resignFirstResponder() {
    return textediting::endEditing(
        *this,
        [this] {
            auto d = delegate.lock();
            return !d || d->textFieldShouldEndEditing(*this);
        },
        [this] { return Control::resignFirstResponder(); });
}

void TextField::didBecomeFirstResponder() {
    // The delegate, actions and observers called below may drop the last outside reference, so
    // this one keeps the field alive to the end.
    auto self = sharedAs<TextField>();
    // Set before any callback, so a delegate that types or asks about visible views already finds
    // the field editing.
    editing_ = true;
    if (clearsOnBeginEditing && !text_.empty()) {
        text_.clear();
    }
    // Comes after the clearing, so the selection fits the text that is left.
    selectedRange_ = textediting::endOf(text_);
    setNeedsLayout();
    setNeedsDisplay();
    if (auto d = delegate.lock()) {
        d->textFieldDidBeginEditing(*this);
    }
    sendActionsForControlEvents(ControlEventEditingDidBegin);
    NotificationCenter::defaultCenter().post(TextFieldTextDidBeginEditingNotification, self);
    // A callback above may have resigned already; the keyboard is then not told of an input that
    // is no longer active.
    if (isFirstResponder()) {
        Keyboard::shared().inputDidBeginEditing(self, *this);
    }
}

void TextField::didResignFirstResponder() {
    auto self = sharedAs<TextField>();
    // Cleared before the callbacks, so insertText, deleteBackward and pressReturn called from them
    // do nothing.
    editing_ = false;
    setNeedsLayout();
    setNeedsDisplay();
    if (auto d = delegate.lock()) {
        d->textFieldDidEndEditing(*this);
    }
    sendActionsForControlEvents(ControlEventEditingDidEnd);
    NotificationCenter::defaultCenter().post(TextFieldTextDidEndEditingNotification, self);
    Keyboard::shared().inputDidEndEditing(self);
}

// The common end of changes made by editing. Callers must have updated both text_ and
// selectedRange_ first, since the listeners called here may read them.
void TextField::textDidChange() {
    setNeedsDisplay();
    setNeedsLayout();
    sendActionsForControlEvents(ControlEventEditingChanged);
    NotificationCenter::defaultCenter().post(TextFieldTextDidChangeNotification, sharedAs<TextField>());
}

bool TextField::replace(Range range, const std::string& replacement) {
    // The delegate then sees a range inside the text, which textediting::replace also requires.
    range = textediting::clamp(text_, range);
    if (auto d = delegate.lock(); d && !d->shouldChangeCharactersInRange(*this, range, replacement)) {
        return false;
    }
    selectedRange_ = textediting::replace(text_, range, replacement);
    textDidChange();
    return true;
}

// The delegate is asked about each character separately. The first one replaces the selection, and
// replace leaves the insertion point behind it for the next. If a return in "a\nb" ends editing,
// the b is dropped and the answer is false.
bool TextField::insertText(const std::string& text) {
    if (!editing_) {
        return false;
    }
    auto self = sharedAs<TextField>();
    return textediting::typeCharacters(
        text, [this] { return editing_; },
        [this](const std::string& character) {
            if (character == "\n" || character == "\r" || character == "\r\n") {
                // The answer of pressReturn is ignored: the return counts as taken even if the
                // delegate refuses it, and no line break enters the text.
                pressReturn(); // one line: a typed return is the return key
                return true;
            }
            return replace(selectedRange_, character);
        });
}

bool TextField::deleteBackward() {
    if (!editing_) {
        return false;
    }
    auto self = sharedAs<TextField>();
    auto range = textediting::rangeToDelete(text_, selectedRange_);
    // At the start of the text there is no range, so the delegate isn't asked and the answer is
    // false.
    return range && replace(*range, "");
}

bool TextField::pressReturn() {
    if (!editing_) {
        return false;
    }
    auto self = sharedAs<TextField>();
    if (auto d = delegate.lock(); d && !d->textFieldShouldReturn(*this)) {
        return false;
    }
    // Read before sending, because an action may add or remove targets while it runs.
    const bool listened = hasActions(ControlEventEditingDidEndOnExit);
    sendActionsForControlEvents(ControlEventEditingDidEndOnExit);
    if (listened) {
        // Return ends editing by itself only if something listens for this event; otherwise the
        // delegate has to resign. A refused resign doesn't change the answer.
        resignFirstResponder();
    }
    return true;
}

// Works without editing too. The delegate is asked even when the text is empty, but then nothing
// changes and no change is announced.
bool TextField::clearText() {
    auto self = sharedAs<TextField>();
    if (auto d = delegate.lock(); d && !d->textFieldShouldClear(*this)) {
        return false;
    }
    if (text_.empty()) {
        return true;
    }
    text_.clear();
    // Reset before textDidChange, so listeners don't find a selection beyond the emptied text.
    selectedRange_ = Range();
    textDidChange();
    return true;
}

void TextField::touchesEnded(const std::vector<Touch>& touches) {
    auto self = sharedAs<TextField>();
    Control::touchesEnded(touches);
    if (!isEnabled() || touches.empty()) {
        return;
    }
    const Point p = touches.front().locationIn(self);
    // A finger lifted outside the field neither clears nor starts editing.
    if (!bounds().contains(p)) {
        return;
    }
    if (isClearButtonVisible() && clearButtonRectForBounds(bounds()).contains(p)) {
        clearText();
    }
    // Also runs after a tap on the clear button, whether or not the delegate allowed the clearing,
    // so that tap starts editing as well.
    becomeFirstResponder();
}

// How far the text moves left so that the caret stays in view; zero when text and caret fit or a
// measure isn't finite.
double TextField::caretScrollOffset(double caretX, double textWidth, double visibleWidth) {
    if (!std::isfinite(caretX) || !std::isfinite(textWidth) || !std::isfinite(visibleWidth) ||
        textWidth + caretWidth <= visibleWidth) {
        return 0;
    }
    // Above zero here thanks to the early return, as std::clamp needs bounds in order. With 150 of
    // text in 100 visible, a caret at 40 gives a negative value and so 0, while one at 150 gives
    // 50 plus the caret's width, the most allowed.
    const double most = textWidth + caretWidth - visibleWidth;
    return std::clamp(caretX + caretWidth - visibleWidth, 0.0, most);
}

} // namespace kit
