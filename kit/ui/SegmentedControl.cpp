/*
 * Keeps a row of segments and the index of the selected one, and works out their geometry afresh
 * from the bounds whenever it is asked for. A finger lifting goes through endTracking, which finds
 * the segment with segmentAt, itself built on segmentRect, and then changes the selection and
 * sends the action. Setters that take a segment index ignore one past the end, and a selection
 * outside the row becomes noSegment.
 */
#include "kit/ui/SegmentedControl.h"

#include "kit/graphics/TextMeasurer.h"
#include "kit/ui/internal/StateValues.h"

#include <algorithm>

namespace kit {

SegmentedControl::SegmentedControl() {
    opaque = false;
}

SegmentedControl::SegmentedControl(const Rect& frame) : Control(frame) {
    opaque = false;
}

SegmentedControl::SegmentedControl(const std::vector<std::string>& titles) {
    opaque = false;
    for (const auto& t : titles) {
        segments_.push_back({t, nullptr, 0, true});
    }
    // Comes after the loop because the width is measured from the segments just added.
    Control::setFrame({0, 0, sizeThatFits({}).width, defaultHeight});
}

void SegmentedControl::insert(Segment segment, std::size_t index) {
    index = std::min(index, segments_.size());
    segments_.insert(segments_.begin() + static_cast<std::ptrdiff_t>(index), std::move(segment));
    if (selected_ >= static_cast<int>(index)) {
        ++selected_;
    }
    setNeedsDisplay();
}

std::optional<std::string> SegmentedControl::titleForSegment(std::size_t index) const {
    return index < segments_.size() ? segments_[index].title : std::nullopt;
}

void SegmentedControl::setTitle(std::optional<std::string> title, std::size_t index) {
    if (index < segments_.size()) {
        segments_[index].title = std::move(title);
        // A segment holds either a title or an image, so setting one drops the other; setImage
        // does the reverse. An empty optional therefore leaves the segment with neither.
        segments_[index].image.reset();
        setNeedsDisplay();
    }
}

ImagePtr SegmentedControl::imageForSegment(std::size_t index) const {
    return index < segments_.size() ? segments_[index].image : nullptr;
}

void SegmentedControl::setImage(ImagePtr image, std::size_t index) {
    if (index < segments_.size()) {
        segments_[index].image = std::move(image);
        segments_[index].title.reset();
        setNeedsDisplay();
    }
}

void SegmentedControl::setWidth(double width, std::size_t index) {
    if (index < segments_.size()) {
        // A negative width becomes 0 and so puts the segment back among those sharing the
        // remaining space.
        segments_[index].width = std::max(0.0, width);
        setNeedsDisplay();
    }
}

bool SegmentedControl::isEnabledForSegment(std::size_t index) const {
    return index < segments_.size() && segments_[index].enabled;
}

void SegmentedControl::setEnabled(bool enabled, std::size_t index) {
    if (index < segments_.size()) {
        segments_[index].enabled = enabled;
        setNeedsDisplay();
    }
}

void SegmentedControl::setSelectedSegmentIndex(int index) {
    // The size is cast to int so that the comparison is signed; as an unsigned value, -1 would
    // turn into a huge index.
    if (index < noSegment || index >= static_cast<int>(segments_.size())) {
        index = noSegment;
    }
    if (selected_ != index) {
        selected_ = index;
        setNeedsDisplay();
    }
}

void SegmentedControl::setTitleTextAttributes(const TextAttributes& attributes, unsigned state) {
    titleAttributes_[state] = attributes;
    setNeedsDisplay();
}

std::optional<TextAttributes> SegmentedControl::titleTextAttributesForState(unsigned state) const {
    return detail::valueForState(titleAttributes_, state);
}

// Adds up the widths before the segment, counting the equal share for those without their own.
// With bounds 300 wide and widths 60, 0 and 0, the share is (300 - 60) / 2 = 120, so segment 2
// starts at 60 + 120 = 180. When the fixed widths use up the bounds the share is 0, and the fixed
// segments keep their full width even past the right edge.
Rect SegmentedControl::segmentRect(std::size_t index) const {
    if (index >= segments_.size()) {
        return {};
    }
    const Rect b = bounds();
    double fixed = 0;
    int shared = 0;
    for (const auto& s : segments_) {
        if (s.width > 0) {
            fixed += s.width;
        } else {
            ++shared;
        }
    }
    const double share = shared > 0 ? std::max(0.0, b.width() - fixed) / shared : 0;
    double x = b.minX();
    for (std::size_t i = 0; i < index; ++i) {
        x += segments_[i].width > 0 ? segments_[i].width : share;
    }
    const double w = segments_[index].width > 0 ? segments_[index].width : share;
    return {x, b.minY(), w, b.height()};
}

int SegmentedControl::segmentAt(Point point) const {
    for (std::size_t i = 0; i < segments_.size(); ++i) {
        Rect r = segmentRect(i);
        // The right edge is excluded, so a point on a common border belongs to the segment on the
        // right, and a segment of width 0 is never hit. Only x counts; endTracking checks the
        // bounds itself.
        if (point.x >= r.minX() && point.x < r.maxX()) {
            return static_cast<int>(i);
        }
    }
    return noSegment;
}

// The proposed size is ignored. Titles measuring 30 and 45 make the widest 45 + 20 = 65, hence a
// total of 130 when neither has its own width. A segment with a fixed width adds that width to the
// total, yet its title still counts towards the widest.
Size SegmentedControl::sizeThatFits(Size) const {
    // Each segment as wide as the widest title plus a margin, as the platform sizes them.
    auto measurer = TextMeasurer::current();
    const Font font = titleTextAttributesForState(ControlStateNormal)
                          .value_or(TextAttributes())
                          .font.value_or(Font::systemFont(13));
    double widest = 0;
    for (const auto& s : segments_) {
        double w = s.title ? measurer->width(*s.title, font) : (s.image ? s.image->size().width : 0);
        widest = std::max(widest, w + 20);
    }
    double total = 0;
    for (const auto& s : segments_) {
        total += s.width > 0 ? s.width : widest;
    }
    return Size(total, defaultHeight).ceiled();
}

void SegmentedControl::endTracking(const Touch& touch) {
    const Point p = touch.locationIn(sharedAs<View>());
    if (!bounds().contains(p)) {
        return;
    }
    const int index = segmentAt(p);
    if (index == noSegment || !segments_[static_cast<std::size_t>(index)].enabled) {
        return;
    }
    if (momentary) {
        // The index is set only while the actions run, so that handlers can read which segment was
        // tapped. Clearing it afterwards also discards a selection made by a handler.
        selected_ = index;
        sendActionsForControlEvents(ControlEventValueChanged);
        selected_ = noSegment;
        setNeedsDisplay();
        return;
    }
    if (index != selected_) {
        // Stored before sending, so handlers already see the new index.
        selected_ = index;
        setNeedsDisplay();
        sendActionsForControlEvents(ControlEventValueChanged);
    }
}

} // namespace kit
