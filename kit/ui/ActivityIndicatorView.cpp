/*
 * Holds the wheel's style, colour and running state, and turns starting and stopping into changes
 * of the view's hidden state.
 */
#include "kit/ui/ActivityIndicatorView.h"

namespace kit {

namespace {
Size sizeFor(ActivityIndicatorViewStyle style) {
    return style == ActivityIndicatorViewStyle::WhiteLarge ? Size(37, 37) : Size(20, 20);
}
} // namespace

ActivityIndicatorView::ActivityIndicatorView(ActivityIndicatorViewStyle style)
    : View(Rect(Point(), sizeFor(style))), style_(style) {
    opaque = false;
    userInteractionEnabled = false;
    // A new wheel is stopped and hides when stopped by default, so it must begin hidden;
    // startAnimating shows it.
    setHidden(true);
}

ActivityIndicatorView::ActivityIndicatorView(const Rect& frame)
    : View(frame), style_(ActivityIndicatorViewStyle::White) {
    opaque = false;
    userInteractionEnabled = false;
    setHidden(true);
}

Color ActivityIndicatorView::color() const {
    if (color_) {
        return *color_;
    }
    return style_ == ActivityIndicatorViewStyle::Gray ? Color::grayColor() : Color::whiteColor();
}

void ActivityIndicatorView::setColor(std::optional<Color> color) {
    color_ = std::move(color);
    setNeedsDisplay();
}

void ActivityIndicatorView::setHidesWhenStopped(bool hides) {
    hidesWhenStopped_ = hides;
    // While the wheel runs the new setting is only stored, and stopAnimating applies it later. On
    // a stopped wheel it takes effect at once, so passing false shows the wheel standing still.
    if (!animating_) {
        setHidden(hides);
    }
}

void ActivityIndicatorView::startAnimating() {
    animating_ = true;
    setHidden(false);
    setNeedsDisplay();
}

void ActivityIndicatorView::stopAnimating() {
    animating_ = false;
    if (hidesWhenStopped_) {
        setHidden(true);
    }
    setNeedsDisplay();
}

Size ActivityIndicatorView::sizeThatFits(Size) const {
    return sizeFor(style_);
}

} // namespace kit
