/*
 * Holds a wrapped text, measures it, scrolls it and edits it as the keyboard types. Typing and
 * deleting pass through replace, which asks the delegate, changes text_ and the selection, then
 * brings the caret into sight and reports the change. Selections count UTF-16 units while the
 * layout's line starts count bytes of text_, so caret positions are converted between the two. The
 * layout is measured afresh on each call, so whatever changes the text, font or bounds has to
 * clamp offsetY_ again through setContentOffset.
 */
#include "kit/ui/TextView.h"

#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/Text.h"
#include "kit/graphics/TextMeasurer.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/TextEditing.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kit {

TextView::TextView() {
    opaque = false;
}

TextView::TextView(const Rect& frame) : View(frame) {
    opaque = false;
}

void TextView::setText(std::string text) {
    text_ = std::move(text);
    // Set before keepCaretVisible, which reads the selection; the old range could lie past the end
    // of a shorter text.
    selectedRange_ = textediting::endOf(text_);
    // Setting the offset to itself clamps it to the new overhang. keepCaretVisible does nothing
    // outside editing, so this call is what covers that case.
    setContentOffset(contentOffset());
    keepCaretVisible();
    setNeedsDisplay();
}

void TextView::setFont(const Font& font) {
    font_ = font;
    setContentOffset(contentOffset());
    setNeedsDisplay();
}

void TextView::setTextColor(const Color& color) {
    textColor_ = color;
    setNeedsDisplay();
}

void TextView::setTextAlignment(TextAlignment alignment) {
    alignment_ = alignment;
    setNeedsDisplay();
}

void TextView::setSelectedRange(Range range) {
    selectedRange_ = textediting::clamp(text_, range);
    keepCaretVisible();
    setNeedsDisplay();
    if (editing_) {
        // Holding self keeps the view alive while the delegate runs, even if the delegate drops
        // the last other reference to it.
        auto self = sharedAs<TextView>();
        if (auto d = delegate.lock()) {
            d->textViewDidChangeSelection(*this);
        }
    }
}

double TextView::textWidth(double boundsWidth) const {
    // With the default insets and a padding of 5, a width of 100 leaves 90 for the text; a view
    // too narrow for its margins gets 0, not a negative width.
    return std::max(0.0, boundsWidth - textContainerInset.left - textContainerInset.right -
                             2 * lineFragmentPadding);
}

TextLayout TextView::textLayout() const {
    TextLayoutOptions options;
    const double w = textWidth(bounds().width());
    // With no room for text, such as before the view has a frame, lines are laid out unbounded
    // instead of wrapped at zero width.
    options.maxWidth = w > 0 ? w : std::numeric_limits<double>::infinity();
    options.lineBreakMode = LineBreakMode::WordWrap;
    return TextMeasurer::current()->layout(text_, font_, options);
}

Size TextView::contentSize() const {
    const double lineHeight = TextMeasurer::current()->lineMetrics(font_).lineHeight;
    const TextLayout layout = textLayout();
    double textHeight = std::max(lineHeight, layout.size.height);
    // A line break at the end starts a line of its own, where the caret stands.
    if (!text_.empty() && text_.back() == '\n' && !layout.lines.empty() &&
        layout.lines.back().start < text_.size()) {
        // lineTop of the line count is the top of the line below the last. The start test above
        // skips this when the layout already lists that empty line.
        textHeight = std::max(textHeight, layout.lineTop(layout.lines.size()) + lineHeight);
    }
    return {bounds().width(), textHeight + textContainerInset.top + textContainerInset.bottom};
}

void TextView::setContentOffset(Point offset) {
    const double overhang = std::max(0.0, contentSize().height - bounds().height());
    // A text of 136 in a view of 100 overhangs by 36, so an offset of 50 becomes 36. NaN and
    // infinity go to 0, since clamp can't order a NaN.
    const double y = std::isfinite(offset.y) ? std::clamp(offset.y, 0.0, overhang) : 0.0;
    if (y != offsetY_) {
        offsetY_ = y;
        setNeedsDisplay();
    }
}

void TextView::setFrame(const Rect& frame) {
    View::setFrame(frame);
    // A new width wraps the text differently and a new height shows more or less of it, so the old
    // offset may exceed the overhang.
    setContentOffset(contentOffset());
}

void TextView::setBounds(const Rect& bounds) {
    View::setBounds(bounds);
    setContentOffset(contentOffset());
}

Point TextView::caretInText() const {
    const TextLayout layout = textLayout();
    // The caret as a byte index: the UTF-8 size of the text before the selection's start.
    const std::size_t caret = text::substringTo16(text_, selectedRange_.location).size();
    if (layout.lines.empty()) {
        return {};
    }
    // The last line that starts at or before the caret holds it; after a line break that ends
    // the text, the caret stands at the start of the line below the last.
    std::size_t index = 0;
    for (std::size_t i = 0; i < layout.lines.size(); ++i) {
        if (layout.lines[i].start <= caret) {
            index = i;
        }
    }
    const TextLine& line = layout.lines[index];
    if (caret > 0 && text_[caret - 1] == '\n' && caret > line.start + line.length) {
        return {0, layout.lineTop(index + 1)};
    }
    // A caret beyond the line's own characters, as after a space dropped at a wrap, is measured at
    // the line's end.
    const std::size_t end = std::min(caret, line.start + line.length);
    const double x = end > line.start
                         ? TextMeasurer::current()->width(
                               std::string_view(text_).substr(line.start, end - line.start), font_)
                         : 0.0;
    return {x, layout.lineTop(index)};
}

Rect TextView::caretRect() const {
    const Point at = caretInText();
    const double lineHeight = TextMeasurer::current()->lineMetrics(font_).lineHeight;
    const double left = textContainerInset.left + lineFragmentPadding;
    // Keeps the 2-wide caret inside the right inset: in a view 100 wide without side insets it
    // goes no further than 98. The inner max stops it from moving left of the text's start in a
    // very narrow view.
    const double x = std::min(left + at.x, std::max(left, bounds().width() - textContainerInset.right - 2));
    return {x, textContainerInset.top + at.y - offsetY_, 2, lineHeight};
}

void TextView::keepCaretVisible() {
    if (!editing_) {
        return;
    }
    const double lineHeight = TextMeasurer::current()->lineMetrics(font_).lineHeight;
    const double top = caretInText().y;
    // Both insets are counted so the line keeps its margin. With a line height of 20, insets of 8
    // and a view of 100, a caret line at 100 gives bottom 136 and offset 36, which draws the caret
    // from 72 to 92.
    const double bottom = top + lineHeight + textContainerInset.top + textContainerInset.bottom;
    double y = offsetY_;
    if (bottom > y + bounds().height()) {
        y = bottom - bounds().height();
    }
    // Tested last so that the top of the line wins when the view is too short for the line and its
    // insets.
    if (top < y) {
        y = top;
    }
    setContentOffset({0, y});
}

Size TextView::sizeThatFits(Size size) const {
    auto measurer = TextMeasurer::current();
    const double lineHeight = measurer->lineMetrics(font_).lineHeight;
    const double extra = textContainerInset.left + textContainerInset.right + 2 * lineFragmentPadding;
    // A positive width is kept and the height follows from wrapping within it; otherwise the width
    // is that of the unwrapped text plus insets and padding.
    if (size.width > 0) {
        Size text = measurer->size(text_, font_, textWidth(size.width));
        return Size(size.width,
                    std::max(lineHeight, text.height) + textContainerInset.top + textContainerInset.bottom)
            .ceiled();
    }
    Size text = measurer->size(text_, font_);
    return Size(text.width + extra,
                std::max(lineHeight, text.height) + textContainerInset.top + textContainerInset.bottom)
        .ceiled();
}

bool TextView::canBecomeFirstResponder() const {
    return true;
}

bool TextView::becomeFirstResponder() {
    return textediting::beginEditing(
        *this,
        [this] {
            auto d = delegate.lock();
            return !d || d->textViewShouldBeginEditing(*this);
        },
        [this] { return View::becomeFirstResponder(); });
}

bool TextView::resignFirstResponder() {
    return textediting::endEditing(
        *this,
        [this] {
            auto d = delegate.lock();
            return !d || d->textViewShouldEndEditing(*this);
        },
        [this] { return View::resignFirstResponder(); });
}

void TextView::didBecomeFirstResponder() {
    auto self = sharedAs<TextView>();
    // Must precede keepCaretVisible, which returns at once unless editing.
    editing_ = true;
    selectedRange_ = textediting::endOf(text_);
    keepCaretVisible();
    setNeedsDisplay();
    if (auto d = delegate.lock()) {
        d->textViewDidBeginEditing(*this);
    }
    NotificationCenter::defaultCenter().post(TextViewTextDidBeginEditingNotification, self);
    // The delegate or an observer may have resigned the view in the calls above; the keyboard must
    // not then come up for it.
    if (isFirstResponder()) {
        Keyboard::shared().inputDidBeginEditing(self, *this);
    }
}

void TextView::didResignFirstResponder() {
    auto self = sharedAs<TextView>();
    // Cleared before the callbacks, so typing into the view from one of them does nothing.
    editing_ = false;
    setNeedsDisplay();
    if (auto d = delegate.lock()) {
        d->textViewDidEndEditing(*this);
    }
    NotificationCenter::defaultCenter().post(TextViewTextDidEndEditingNotification, self);
    Keyboard::shared().inputDidEndEditing(self);
}

bool TextView::replace(Range range, const std::string& replacement) {
    // Clamped first, so the delegate is asked about the same range that gets replaced.
    range = textediting::clamp(text_, range);
    if (auto d = delegate.lock(); d && !d->shouldChangeTextInRange(*this, range, replacement)) {
        return false;
    }
    selectedRange_ = textediting::replace(text_, range, replacement);
    setContentOffset(contentOffset());
    keepCaretVisible();
    setNeedsDisplay();
    if (auto d = delegate.lock()) {
        d->textViewDidChange(*this);
    }
    NotificationCenter::defaultCenter().post(TextViewTextDidChangeNotification, sharedAs<TextView>());
    return true;
}

bool TextView::insertText(const std::string& text) {
    if (!editing_) {
        return false;
    }
    auto self = sharedAs<TextView>();
    // editing_ is passed as a live test because a delegate called for one character may end
    // editing before the next. selectedRange_ is likewise read anew each time: the first character
    // replaces the selection and later ones follow it.
    return textediting::typeCharacters(
        text, [this] { return editing_; },
        [this](const std::string& character) { return replace(selectedRange_, character); });
}

bool TextView::deleteBackward() {
    if (!editing_) {
        return false;
    }
    auto self = sharedAs<TextView>();
    auto range = textediting::rangeToDelete(text_, selectedRange_);
    // With nothing to delete the answer is false and the delegate isn't asked.
    return range && replace(*range, "");
}

void TextView::touchesBegan(const std::vector<Touch>& touches) {
    auto self = sharedAs<TextView>();
    dragged_ = false;
    touchStart_.reset();
    if (!touches.empty()) {
        touchStart_ = touches.front().locationIn(self);
        touchStartOffset_ = offsetY_;
    }
    View::touchesBegan(touches);
}

void TextView::touchesMoved(const std::vector<Touch>& touches) {
    auto self = sharedAs<TextView>();
    if (touches.empty() || !touchStart_) {
        return;
    }
    // Positions are in the view's own coordinates, which do not move as the text scrolls.
    const double dy = touches.front().locationIn(self).y - touchStart_->y;
    // The threshold counts only until the drag starts; after that, small movements near the
    // starting point scroll too.
    if (!dragged_ && std::abs(dy) < ScrollView::dragThreshold) {
        View::touchesMoved(touches);
        return;
    }
    // Set even when scrolling is off, so lifting the finger after a drag doesn't start editing.
    dragged_ = true;
    if (scrollEnabled) {
        // Measured from the offset at touch down, not added up move by move: from offset 10, a
        // finger moved up by 30 gives 40 before clamping.
        setContentOffset({0, touchStartOffset_ - dy});
    }
}

void TextView::touchesEnded(const std::vector<Touch>& touches) {
    auto self = sharedAs<TextView>();
    // Copied before the touch state is cleared, so the next touch starts afresh on each path out
    // of here.
    const bool dragged = dragged_;
    dragged_ = false;
    touchStart_.reset();
    if (dragged) {
        return;
    }
    if (!touches.empty() && bounds().contains(touches.front().locationIn(self))) {
        becomeFirstResponder();
        return;
    }
    View::touchesEnded(touches);
}

void TextView::touchesCancelled(const std::vector<Touch>& touches) {
    dragged_ = false;
    touchStart_.reset();
    View::touchesCancelled(touches);
}

} // namespace kit
