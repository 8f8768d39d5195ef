/*
 * Holds a page count and a current page, and turns touches into page steps. Both setters end in
 * setCurrentPage's clamp, so current_ stays a valid index, or 0 when there are no pages.
 * endTracking goes through the same setter and then sends ValueChanged, which the setters
 * themselves do not send.
 */
#include "kit/ui/PageControl.h"

#include <algorithm>

namespace kit {

PageControl::PageControl() {
    opaque = false;
}

PageControl::PageControl(const Rect& frame) : Control(frame) {
    opaque = false;
}

void PageControl::setNumberOfPages(int pages) {
    pages_ = std::max(0, pages);
    setCurrentPage(current_);
    setNeedsDisplay();
}

void PageControl::setCurrentPage(int page) {
    current_ = std::clamp(page, 0, std::max(0, pages_ - 1));
    setNeedsDisplay();
}

void PageControl::setHidesForSinglePage(bool hides) {
    hidesForSinglePage_ = hides;
    setNeedsDisplay();
}

bool PageControl::showsIndicators() const {
    return pages_ > 1 || (pages_ == 1 && !hidesForSinglePage_);
}

Size PageControl::sizeForNumberOfPages(int pages) const {
    if (pages <= 0) {
        return {0, defaultHeight};
    }
    return {pages * dotSize + (pages - 1) * dotSpacing, defaultHeight};
}

Size PageControl::sizeThatFits(Size) const {
    return sizeForNumberOfPages(pages_);
}

Rect PageControl::dotRect(int page) const {
    if (page < 0 || page >= pages_) {
        return {};
    }
    const Rect b = bounds();
    const double width = sizeForNumberOfPages(pages_).width;
    // With 3 pages the row is 3 * 7 + 2 * 9 = 39 wide; in bounds 100 wide from x 0 the dots start
    // at 30.5, 46.5 and 62.5.
    const double x = b.midX() - width / 2 + page * (dotSize + dotSpacing);
    return {x, b.midY() - dotSize / 2, dotSize, dotSize};
}

void PageControl::endTracking(const Touch& touch) {
    const Point p = touch.locationIn(sharedAs<View>());
    if (!bounds().contains(p) || pages_ <= 1) {
        return;
    }
    const int next = p.x >= bounds().midX() ? current_ + 1 : current_ - 1;
    // No wrapping: a tap past either end changes nothing and sends no event.
    if (next < 0 || next >= pages_) {
        return;
    }
    setCurrentPage(next);
    sendActionsForControlEvents(ControlEventValueChanged);
}

} // namespace kit
