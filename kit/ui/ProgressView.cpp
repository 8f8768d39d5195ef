/*
 * Sizes a thin bar, keeps its progress as a fraction from 0 to 1 and turns that fraction into the
 * filled rectangle.
 */
#include "kit/ui/ProgressView.h"

#include <algorithm>
#include <cmath>

namespace kit {

ProgressView::ProgressView(ProgressViewStyle style)
    : View(Rect(0, 0, 150, defaultHeight)), progressViewStyle(style) {
    opaque = false;
}

ProgressView::ProgressView(const Rect& frame) : View(Rect(frame.origin, Size(frame.width(), defaultHeight))) {
    opaque = false;
}

void ProgressView::setProgress(double progress, bool) {
    // std::clamp alone would let NaN through, so a non-finite value becomes 0; even positive
    // infinity gives an empty bar.
    progress_ = std::isfinite(progress) ? std::clamp(progress, 0.0, 1.0) : 0.0;
    setNeedsDisplay();
}

Rect ProgressView::progressRect() const {
    const Rect b = bounds();
    return {b.minX(), b.minY(), b.width() * progress_, b.height()};
}

Size ProgressView::sizeThatFits(Size size) const {
    return {size.width > 0 ? size.width : bounds().width(), defaultHeight};
}

} // namespace kit
