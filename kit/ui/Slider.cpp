/*
 * Holds a value within a range and converts between it and the thumb's position. Each stage of a
 * touch goes through track, which turns the finger's x into a value, stores it with setValue and
 * reports a change at once if continuous. Otherwise endTracking compares the result with the value
 * saved by beginTracking.
 */
#include "kit/ui/Slider.h"

#include <algorithm>

namespace kit {

Slider::Slider() {
    opaque = false;
}

Slider::Slider(const Rect& frame) : Control(frame) {
    opaque = false;
}

void Slider::setValue(double value, bool) {
    value = std::clamp(value, minimum_, std::max(minimum_, maximum_));
    if (value != value_) {
        value_ = value;
        setNeedsDisplay();
    }
}

// A minimum above the maximum pushes the maximum up with it: with a range of 0 to 1, setting 5
// gives 5 to 5, and the value is clamped to 5. setMaximumValue mirrors this by pulling the minimum
// down.
void Slider::setMinimumValue(double value) {
    minimum_ = value;
    if (maximum_ < minimum_) {
        maximum_ = minimum_;
    }
    setValue(value_);
}

void Slider::setMaximumValue(double value) {
    maximum_ = value;
    if (minimum_ > maximum_) {
        minimum_ = maximum_;
    }
    setValue(value_);
}

ImagePtr Slider::thumbImageForState(unsigned state) const {
    auto it = thumbImages_.find(state);
    if (it == thumbImages_.end()) {
        it = thumbImages_.find(ControlStateNormal);
    }
    return it == thumbImages_.end() ? nullptr : it->second;
}

Rect Slider::trackRectForBounds(const Rect& bounds) const {
    return {bounds.minX(), bounds.midY() - 1, bounds.width(), 2};
}

// The thumb stays inside the bounds, so its left edge travels only the width less thumbSize. An
// empty range puts it at the left end instead of dividing by zero.
Rect Slider::thumbRectForBounds(const Rect& bounds, double value) const {
    const double range = maximum_ - minimum_;
    const double fraction = range > 0 ? (std::clamp(value, minimum_, maximum_) - minimum_) / range : 0;
    const double travel = std::max(0.0, bounds.width() - thumbSize);
    return {bounds.minX() + travel * fraction, bounds.midY() - thumbSize / 2, thumbSize, thumbSize};
}

// Inverse of thumbRectForBounds, taking x as the thumb's centre. In bounds 128 wide the travel is
// 100, so x 64 gives (64 - 14) / 100 = 0.5, or 5 in a range of 0 to 10.
double Slider::valueForX(double x) const {
    const Rect b = bounds();
    const double travel = b.width() - thumbSize;
    if (travel <= 0) {
        return minimum_;
    }
    const double fraction = std::clamp((x - b.minX() - thumbSize / 2) / travel, 0.0, 1.0);
    return minimum_ + fraction * (maximum_ - minimum_);
}

Size Slider::sizeThatFits(Size size) const {
    return {size.width > 0 ? size.width : 118, defaultHeight};
}

void Slider::track(const Touch& touch) {
    const double before = value_;
    setValue(valueForX(touch.locationIn(sharedAs<View>()).x));
    // Compared after clamping, so dragging on past an end sends nothing more.
    if (continuous && value_ != before) {
        sendActionsForControlEvents(ControlEventValueChanged);
    }
}

bool Slider::beginTracking(const Touch& touch) {
    // Must be saved before track, since the touch down may already move the value.
    valueAtStart_ = value_;
    track(touch);
    return true;
}

bool Slider::continueTracking(const Touch& touch) {
    track(touch);
    return true;
}

void Slider::endTracking(const Touch& touch) {
    track(touch);
    if (!continuous && value_ != valueAtStart_) {
        sendActionsForControlEvents(ControlEventValueChanged);
    }
}

} // namespace kit
