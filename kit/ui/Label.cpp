/*
 * Measures, breaks and places a label's text. Setters that can alter the line breaks go through
 * changed(), which drops the kept layout; those that only alter the look or the alignment just ask
 * for a redraw. textLayout() lays the text out again on demand: layOut() sends attributed text to
 * layoutAttributed and plain text, in displayFont(), to the current measurer, and drawingRect()
 * places the result in the bounds. sizeThatFits() and textRectForBounds() work out layouts of
 * their own and leave the kept one alone.
 */
#include "kit/ui/Label.h"

#include <cmath>
#include <limits>

namespace kit {

namespace {
constexpr double kInfinity = std::numeric_limits<double>::infinity();
}

Label::Label() {
    userInteractionEnabled = false;
    opaque = false;
}

Label::Label(const Rect& frame) : View(frame) {
    userInteractionEnabled = false;
    opaque = false;
}

// Every setter that affects measuring must end here, since textLayout() itself notices only a new
// bounds size or a new measurer.
void Label::changed() {
    kept_.reset();
    setNeedsDisplay();
    setNeedsLayout();
}

void Label::setText(std::optional<std::string> text) {
    // Equal plain text still counts as a change while attributed text is set, because the
    // attributes have to be dropped.
    if (text == text_ && !attributedText_) {
        return;
    }
    text_ = std::move(text);
    attributedText_.reset();
    changed();
}

void Label::setAttributedText(std::optional<AttributedString> text) {
    if (text && attributedText_ && *text == *attributedText_) {
        return;
    }
    attributedText_ = std::move(text);
    if (attributedText_) {
        // The plain string is kept in step, so the emptiness checks on text_ hold for attributed
        // text too. Passing nothing clears both.
        text_ = attributedText_->string();
    } else {
        text_.reset();
    }
    changed();
}

void Label::setFont(const Font& font) {
    font_ = font;
    changed();
}

void Label::setTextColor(const Color& color) {
    if (color == textColor_) {
        return;
    }
    textColor_ = color;
    setNeedsDisplay();
}

void Label::setHighlightedTextColor(std::optional<Color> color) {
    highlightedTextColor_ = std::move(color);
    setNeedsDisplay();
}

void Label::setHighlighted(bool highlighted) {
    highlighted_ = highlighted;
    setNeedsDisplay();
}

void Label::setEnabled(bool enabled) {
    enabled_ = enabled;
    setNeedsDisplay();
}

void Label::setTextAlignment(TextAlignment alignment) {
    // The alignment is read only when drawingRect() places the text, so the kept layout stays
    // valid.
    alignment_ = alignment;
    setNeedsDisplay();
}

void Label::setNumberOfLines(int lines) {
    numberOfLines_ = std::max(0, lines);
    changed();
}

void Label::setLineBreakMode(LineBreakMode mode) {
    lineBreakMode_ = mode;
    changed();
}

void Label::setShadowColor(std::optional<Color> color) {
    if (color == shadowColor_) {
        return;
    }
    shadowColor_ = std::move(color);
    setNeedsDisplay();
}

void Label::setShadowOffset(Size offset) {
    shadowOffset_ = offset;
    setNeedsDisplay();
}

void Label::setAdjustsFontSizeToFitWidth(bool adjusts) {
    adjustsFontSize_ = adjusts;
    changed();
}

void Label::setMinimumScaleFactor(double factor) {
    minimumScaleFactor_ = std::clamp(factor, 0.0, 1.0);
    changed();
}

std::string Label::displayText() const {
    return text_.value_or(std::string());
}

Color Label::currentTextColor() const {
    if (highlighted_ && highlightedTextColor_) {
        return *highlightedTextColor_;
    }
    return textColor_;
}

Font Label::measuringFont() const {
    Font f = font_;
    if (attributedText_) {
        for (const Font& run : attributedText_->fonts()) {
            // The label's own font wins ties and stands in for runs with smaller fonts.
            if (run.pointSize() > f.pointSize()) {
                f = run;
            }
        }
    }
    return f;
}

Font Label::displayFont() const {
    Font f = measuringFont();
    if (!adjustsFontSize_ || numberOfLines_ != 1 || !text_ || text_->empty() || attributedText_) {
        return f;
    }
    const double available = bounds().width();
    auto measurer = TextMeasurer::current();
    double w = measurer->width(*text_, f);
    // Text that fits keeps its size. The zero checks also guard the division below and a label
    // that has no width yet.
    if (w <= available || w <= 0 || available <= 0) {
        return f;
    }
    const double minimum = f.pointSize() * minimumScaleFactor_;
    // For example, a 20-point text 125 wide in a 100-wide label starts at 20 * 100 / 125 = 16
    // points; with a scale factor of 0.5 it never goes below 10.
    double size = std::max(minimum, f.pointSize() * available / w);
    // Widths need not be exactly proportional to the size: step down until the text fits.
    while (size > minimum && measurer->width(*text_, f.withSize(size)) > available + 1e-9) {
        size = std::max(minimum, size - 0.5);
    }
    return f.withSize(size);
}

Rect Label::textRectForBounds(const Rect& bounds, int numberOfLines) const {
    if (!text_ || text_->empty()) {
        return {bounds.x(), bounds.y(), 0, 0};
    }
    TextLayoutOptions options;
    // A side of zero or less means no limit on that side, not an empty area.
    options.maxWidth = bounds.width() > 0 ? bounds.width() : kInfinity;
    options.maxHeight = bounds.height() > 0 ? bounds.height() : kInfinity;
    options.numberOfLines = std::max(0, numberOfLines);
    options.lineBreakMode = lineBreakMode_;
    TextLayout layout = layOut(options);
    const double w = bounds.width() > 0 ? std::min(layout.size.width, bounds.width()) : layout.size.width;
    return {bounds.x(), bounds.y(), w, layout.size.height};
}

// The reference points into kept_, so it holds only until the next setter that calls changed() or
// the next call that has to lay out again.
const TextLayout& Label::textLayout() const {
    const Size size = bounds().size;
    // Asked on every frame of every label drawn: the installation's number answers without the
    // lock and the counted reference that asking for the measurer itself takes.
    const std::uint64_t installation = TextMeasurer::installation();
    if (kept_ && kept_->size == size && kept_->installation == installation) {
        return kept_->layout;
    }
    TextLayoutOptions options;
    options.maxWidth = size.width > 0 ? size.width : kInfinity;
    options.maxHeight = size.height > 0 ? size.height : kInfinity;
    options.numberOfLines = numberOfLines_;
    options.lineBreakMode = lineBreakMode_;
    kept_ = KeptLayout{size, installation, layOut(options)};
    return kept_->layout;
}

TextLayout Label::layOut(const TextLayoutOptions& options) const {
    if (attributedText_) {
        return layoutAttributed(*attributedText_, font_, options);
    }
    return TextMeasurer::current()->layout(displayText(), displayFont(), options);
}

Rect Label::drawingRect() const {
    const Rect b = bounds();
    const TextLayout layout = textLayout();
    const double w = std::min(layout.size.width, b.width());
    const double h = layout.size.height;
    double x = b.minX();
    switch (alignment_) {
    case TextAlignment::Center:
        x = b.midX() - w / 2;
        break;
    case TextAlignment::Right:
        x = b.maxX() - w;
        break;
    default:
        break;
    }
    // The height is not capped: text 30 high in bounds 20 high starts 5 points above the top and
    // overhangs both edges equally.
    return {x, b.midY() - h / 2, w, h};
}

Size Label::sizeThatFits(Size size) const {
    if (!text_ || text_->empty()) {
        return {0, 0};
    }
    TextLayoutOptions options;
    // A one-line label reports its whole line whatever the width offered.
    options.maxWidth = (numberOfLines_ != 1 && size.width > 0) ? size.width : kInfinity;
    options.numberOfLines = numberOfLines_;
    options.lineBreakMode = lineBreakMode_;
    if (attributedText_) {
        return layoutAttributed(*attributedText_, font_, options).size.ceiled();
    }
    // Uses the unshrunk font, unlike layOut(): the label asks for the room its full-size text
    // needs, and shrinking starts only when it is given less.
    return TextMeasurer::current()->layout(*text_, measuringFont(), options).size.ceiled();
}

Size Label::intrinsicContentSize() const {
    return sizeThatFits({preferredMaxLayoutWidth, 0});
}

} // namespace kit
