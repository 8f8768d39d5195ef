/*
 * Resolves a button's title, colours and images for the current control state, pushes them into a
 * label and an image view, and works out where both go. Setters store a value under a state and
 * call refreshContent, which applies the values at once and asks for a new layout and a redraw.
 * layoutSubviews applies them again, attaches the two views if needed and places them by
 * imageRectForContentRect and titleRectForContentRect. Those two functions must agree on the image
 * and title widths, since each computes the same image-plus-title group on its own.
 */
#include "kit/ui/Button.h"

#include "kit/ui/internal/StateValues.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace kit {

namespace {
// Passed to titleSize as the width limit when the title must be measured uncut.
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The label starts hidden because it has no text yet; applyState shows it once there is a title.
void prepareTitleLabel(Label& label) {
    label.setFont(Font::systemFont(15));
    label.setLineBreakMode(LineBreakMode::TruncateMiddle);
    label.setHidden(true);
}

// Where a height (the image's or the title's) goes in r by the vertical alignment: its top and
// its height, which Fill stretches to r's.
std::pair<double, double> alignVertically(ContentVerticalAlignment alignment, const Rect& r, double h) {
    // With r at y 10 and 44 high and h = 20, Center gives y = 10 + 24 / 2 = 22, Bottom gives 34
    // and Top gives 10. Fill starts at 10 too but returns 44 as the height. Apart from Fill, h
    // comes back as it was passed, so callers first limit it to r's height.
    double y = r.origin.y;
    switch (alignment) {
    case ContentVerticalAlignment::Center:
        y = r.origin.y + (r.size.height - h) / 2;
        break;
    case ContentVerticalAlignment::Bottom:
        y = r.origin.y + r.size.height - h;
        break;
    case ContentVerticalAlignment::Fill:
        h = std::max(0.0, r.size.height);
        break;
    case ContentVerticalAlignment::Top:
        break;
    }
    return {y, h};
}

// A null image removes the state's own image.
std::optional<ImagePtr> imageValue(ImagePtr image) {
    // Storing a null pointer instead would count as a value set for this state and would hide the
    // normal state's image.
    return image ? std::optional<ImagePtr>(std::move(image)) : std::nullopt;
}
} // namespace

// Neither view has a superview after construction; layoutSubviews attaches them.
Button::Button() : titleLabel_(kit::create<Label>()), imageView_(kit::create<ImageView>()) {
    prepareTitleLabel(*titleLabel_);
    imageView_->setHidden(true);
    opaque = false;
}

Button::Button(const Rect& frame)
    : Control(frame), titleLabel_(kit::create<Label>()), imageView_(kit::create<ImageView>()) {
    prepareTitleLabel(*titleLabel_);
    imageView_->setHidden(true);
    opaque = false;
}

// The delegated constructor leaves type_ at Custom, so it is set afterwards.
Button::Button(ButtonType type, const Rect& frame) : Button(frame) {
    type_ = type;
}

std::shared_ptr<Button> Button::buttonWithType(ButtonType type) {
    return kit::create<Button>(type);
}

void Button::setTitle(std::optional<std::string> title, unsigned state) {
    detail::setValueForState(titles_, state, std::move(title));
    refreshContent();
}

std::optional<std::string> Button::titleForState(unsigned state) const {
    return detail::valueForState(titles_, state);
}

std::optional<AttributedString> Button::attributedTitleForState(unsigned state) const {
    return detail::valueForState(attributedTitles_, state);
}

void Button::setTitleColor(std::optional<Color> color, unsigned state) {
    detail::setValueForState(titleColors_, state, std::move(color));
    refreshContent();
}

std::optional<Color> Button::titleColorForState(unsigned state) const {
    return detail::valueForState(titleColors_, state);
}

std::optional<Color> Button::titleShadowColorForState(unsigned state) const {
    return detail::valueForState(titleShadowColors_, state);
}

// Goes through refreshContent because the image's size moves the title as well.
void Button::setImage(ImagePtr image, unsigned state) {
    detail::setValueForState(images_, state, imageValue(std::move(image)));
    refreshContent();
}

ImagePtr Button::imageForState(unsigned state) const {
    return detail::valueForState(images_, state).value_or(nullptr);
}

// Only a redraw is needed: the background covers the bounds whatever its size, so no rectangle
// depends on it.
void Button::setBackgroundImage(ImagePtr image, unsigned state) {
    detail::setValueForState(backgroundImages_, state, imageValue(std::move(image)));
    setNeedsDisplay();
}

ImagePtr Button::backgroundImageForState(unsigned state) const {
    return detail::valueForState(backgroundImages_, state).value_or(nullptr);
}

std::optional<std::string> Button::currentTitle() const {
    // The attributed title wins, even one found by falling back to the normal state while a plain
    // title is set for the exact state. applyState uses the same order.
    if (auto attributed = currentAttributedTitle()) {
        return attributed->string();
    }
    return titleForState(state());
}

std::optional<AttributedString> Button::currentAttributedTitle() const {
    return attributedTitleForState(state());
}

// A colour set for the state, or for normal, comes first. Without one, the type is tested before
// the state bits, so a custom button stays white while disabled or highlighted.
Color Button::currentTitleColor() const {
    const unsigned s = state();
    if (auto c = titleColorForState(s)) {
        return *c;
    }
    if (type_ == ButtonType::Custom) {
        return Color::whiteColor();
    }
    // Tested before the highlight, so a button that is both disabled and highlighted is grey.
    if (s & ControlStateDisabled) {
        return Color::colorWithWhite(0.6);
    }
    if (s & ControlStateHighlighted) {
        return tintColor.withAlpha(0.2);
    }
    return tintColor;
}

std::optional<Color> Button::currentTitleShadowColor() const {
    return titleShadowColorForState(state());
}

ImagePtr Button::currentImage() const {
    return imageForState(state());
}

ImagePtr Button::currentBackgroundImage() const {
    return backgroundImageForState(state());
}

void Button::setContentEdgeInsets(const EdgeInsets& insets) {
    contentEdgeInsets_ = insets;
    setNeedsLayout();
}

void Button::setTitleEdgeInsets(const EdgeInsets& insets) {
    titleEdgeInsets_ = insets;
    setNeedsLayout();
}

void Button::setImageEdgeInsets(const EdgeInsets& insets) {
    imageEdgeInsets_ = insets;
    setNeedsLayout();
}

void Button::setContentHorizontalAlignment(ContentHorizontalAlignment alignment) {
    contentHorizontalAlignment = alignment;
    setNeedsLayout();
}

void Button::setContentVerticalAlignment(ContentVerticalAlignment alignment) {
    contentVerticalAlignment = alignment;
    setNeedsLayout();
}

void Button::stateDidChange() {
    refreshContent();
}

void Button::setTintColor(const Color& color) {
    tintColor = color;
    refreshContent();
}

// Applying at once lets callers read the new text and image from the label and image view before
// the next layout.
void Button::refreshContent() {
    applyState();
    setNeedsLayout();
    setNeedsDisplay();
}

// Both branches leave the title in the label, and the label's own text then decides whether it is
// hidden. An empty string therefore hides it just as a missing title does. titleSize reads the
// same text, so this must run before any rectangle is computed.
void Button::applyState() {
    if (auto attributed = currentAttributedTitle()) {
        titleLabel_->setAttributedText(*attributed);
    } else {
        titleLabel_->setText(titleForState(state()));
    }
    titleLabel_->setTextColor(currentTitleColor());
    titleLabel_->setShadowColor(currentTitleShadowColor());
    const bool hasTitle = titleLabel_->text() && !titleLabel_->text()->empty();
    titleLabel_->setHidden(!hasTitle);
    imageView_->setImage(currentImage());
    imageView_->setHidden(currentImage() == nullptr);
}

Size Button::imageSize() const {
    ImagePtr image = currentImage();
    return image ? image->size() : Size();
}

// Cuts only the width: the height stays that of the uncut measurement. A negative maxWidth, as
// when the image takes more than the title's inset width, gives 0.
Size Button::titleSize(double maxWidth) const {
    const auto& text = titleLabel_->text();
    if (!text || text->empty()) {
        return {};
    }
    Size s = titleLabel_->sizeThatFits({0, 0});
    s.width = std::max(0.0, std::min(s.width, maxWidth));
    return s;
}

Rect Button::backgroundRectForBounds(const Rect& bounds) const {
    return bounds;
}

Rect Button::contentRectForBounds(const Rect& bounds) const {
    return bounds.inset(contentEdgeInsets_);
}

Rect Button::imageRectForContentRect(const Rect& contentRect) const {
    const Rect r = contentRect.inset(imageEdgeInsets_);
    Size image = imageSize();
    // Width and height are limited separately, so proportions may change: a 40 by 40 image in a 30
    // by 50 rectangle gets 30 by 40. The outer max keeps the size at 0 when the insets exceed the
    // content.
    image.width = std::max(0.0, std::min(image.width, r.size.width));
    image.height = std::max(0.0, std::min(image.height, r.size.height));
    // The title's room is measured from its own insets, as in titleRectForContentRect, so both
    // functions get the same group width.
    const double titleWidth = titleSize(contentRect.inset(titleEdgeInsets_).size.width - image.width).width;
    const double group = image.width + titleWidth;
    double x = r.origin.x;
    switch (contentHorizontalAlignment) {
    case ContentHorizontalAlignment::Center:
        // With r 200 wide, a 20 wide image and a 60 wide title, the group is 80 and the image
        // starts 60 from r's left. titleRectForContentRect adds the image's width to the same
        // offset and starts the title at 80.
        x = r.origin.x + (r.size.width - group) / 2;
        break;
    case ContentHorizontalAlignment::Right:
        x = r.origin.x + r.size.width - group;
        break;
    case ContentHorizontalAlignment::Left:
    // Fill stretches only the title; the image keeps its width at the left edge.
    case ContentHorizontalAlignment::Fill:
        break;
    }
    const auto [y, h] = alignVertically(contentVerticalAlignment, r, image.height);
    return {x, y, image.width, h};
}

Rect Button::titleRectForContentRect(const Rect& contentRect) const {
    const Rect r = contentRect.inset(titleEdgeInsets_);
    const Rect ir = contentRect.inset(imageEdgeInsets_);
    // Must match the width limit in imageRectForContentRect, or the title would overlap the image
    // or leave a gap.
    const double imageWidth = std::max(0.0, std::min(imageSize().width, ir.size.width));
    Size title = titleSize(r.size.width - imageWidth);
    const double group = imageWidth + title.width;
    double x = r.origin.x + imageWidth;
    double w = title.width;
    switch (contentHorizontalAlignment) {
    case ContentHorizontalAlignment::Center:
        x = r.origin.x + (r.size.width - group) / 2 + imageWidth;
        break;
    case ContentHorizontalAlignment::Right:
        x = r.origin.x + r.size.width - title.width;
        break;
    case ContentHorizontalAlignment::Fill:
        w = std::max(0.0, r.size.width - imageWidth);
        break;
    case ContentHorizontalAlignment::Left:
        break;
    }
    const auto [y, h] =
        alignVertically(contentVerticalAlignment, r, std::min(title.height, std::max(0.0, r.size.height)));
    return {x, y, w, h};
}

// The proposed size is ignored. A 20 by 20 image and a 60 by 18 title with content insets of 8 at
// the sides and 4 above and below give 96 by 28.
Size Button::sizeThatFits(Size) const {
    const Size image = imageSize();
    const Size title = titleSize(kInfinity);
    return {image.width + title.width + contentEdgeInsets_.left + contentEdgeInsets_.right,
            std::max(image.height, title.height) + contentEdgeInsets_.top + contentEdgeInsets_.bottom};
}

Size Button::intrinsicContentSize() const {
    return sizeThatFits({});
}

void Button::layoutSubviews() {
    // Comes first because the rectangles below are measured from the label's text and the current
    // image. It is applyState and not refreshContent, which would request another layout during
    // each layout.
    applyState();
    if (imageView_->superview().get() != this) {
        addSubview(imageView_);
    }
    if (titleLabel_->superview().get() != this) {
        addSubview(titleLabel_);
    }
    const Rect content = contentRectForBounds(bounds());
    imageView_->setFrame(imageRectForContentRect(content));
    titleLabel_->setFrame(titleRectForContentRect(content));
}

} // namespace kit
