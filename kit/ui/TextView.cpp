#include "kit/ui/TextView.h"

#include "kit/foundation/NotificationCenter.h"
#include "kit/graphics/TextMeasurer.h"
#include "kit/ui/TextEditing.h"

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
    selectedRange_ = textediting::endOf(text_);
    setNeedsDisplay();
}

void TextView::setFont(const Font& font) {
    font_ = font;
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

void TextView::setEditable(bool editable) {
    editable_ = editable;
    if (!editable && isFirstResponder()) {
        resignFirstResponder();
    }
}

void TextView::setSelectedRange(Range range) {
    selectedRange_ = textediting::clamp(text_, range);
    setNeedsDisplay();
    if (editing_) {
        auto self = sharedAs<TextView>();
        if (auto d = delegate.lock()) {
            d->textViewDidChangeSelection(*this);
        }
    }
}

double TextView::textWidth(double boundsWidth) const {
    return std::max(0.0, boundsWidth - textContainerInset.left - textContainerInset.right -
                             2 * lineFragmentPadding);
}

TextLayout TextView::textLayout() const {
    TextLayoutOptions options;
    const double w = textWidth(bounds().width());
    options.maxWidth = w > 0 ? w : std::numeric_limits<double>::infinity();
    options.lineBreakMode = LineBreakMode::WordWrap;
    return TextMeasurer::current()->layout(text_, font_, options);
}

Size TextView::contentSize() const {
    const double lineHeight = TextMeasurer::current()->lineMetrics(font_).lineHeight;
    const double textHeight = std::max(lineHeight, textLayout().size.height);
    return {bounds().width(), textHeight + textContainerInset.top + textContainerInset.bottom};
}

Size TextView::sizeThatFits(Size size) const {
    auto measurer = TextMeasurer::current();
    const double lineHeight = measurer->lineMetrics(font_).lineHeight;
    const double extra = textContainerInset.left + textContainerInset.right + 2 * lineFragmentPadding;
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
    return editable_;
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
    editing_ = true;
    selectedRange_ = textediting::endOf(text_);
    setNeedsDisplay();
    if (auto d = delegate.lock()) {
        d->textViewDidBeginEditing(*this);
    }
    NotificationCenter::defaultCenter().post(TextViewTextDidBeginEditingNotification, self);
    if (isFirstResponder()) {
        Keyboard::shared().inputDidBeginEditing(self, *this);
    }
}

void TextView::didResignFirstResponder() {
    auto self = sharedAs<TextView>();
    editing_ = false;
    setNeedsDisplay();
    if (auto d = delegate.lock()) {
        d->textViewDidEndEditing(*this);
    }
    NotificationCenter::defaultCenter().post(TextViewTextDidEndEditingNotification, self);
    Keyboard::shared().inputDidEndEditing(self);
}

bool TextView::replace(Range range, const std::string& replacement) {
    range = textediting::clamp(text_, range);
    if (auto d = delegate.lock(); d && !d->shouldChangeTextInRange(*this, range, replacement)) {
        return false;
    }
    selectedRange_ = textediting::replace(text_, range, replacement);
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
    return range && replace(*range, "");
}

void TextView::touchesEnded(const std::vector<Touch>& touches) {
    auto self = sharedAs<TextView>();
    if (!touches.empty() && editable_ && bounds().contains(touches.front().locationIn(self))) {
        becomeFirstResponder();
        return;
    }
    View::touchesEnded(touches);
}

} // namespace kit
