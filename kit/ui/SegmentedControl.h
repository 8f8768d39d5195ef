#pragma once
// kit::SegmentedControl: a row of segments (titles or images), one of them selected.
//
// A tap on an enabled segment other than the selected one selects it and sends ValueChanged;
// a momentary control sends it for every tap and keeps no selection. Selecting in code sends
// nothing. Segments share the width equally unless given a width of their own.

#include "kit/graphics/Image.h"
#include "kit/ui/AttributedString.h"
#include "kit/ui/Control.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kit {

class SegmentedControl : public Control {
public:
    static constexpr int noSegment = -1;
    static constexpr double defaultHeight = 29;

    SegmentedControl();
    explicit SegmentedControl(const std::vector<std::string>& titles);
    explicit SegmentedControl(const Rect& frame);

    std::size_t numberOfSegments() const { return segments_.size(); }

    std::optional<std::string> titleForSegment(std::size_t index) const;
    void setTitle(std::optional<std::string> title, std::size_t index);
    ImagePtr imageForSegment(std::size_t index) const;
    void setImage(ImagePtr image, std::size_t index);
    // 0: an equal share of what the fixed-width segments leave.
    void setWidth(double width, std::size_t index);
    bool isEnabledForSegment(std::size_t index) const;
    void setEnabled(bool enabled, std::size_t index);
    using Control::setEnabled;

    int selectedSegmentIndex() const { return selected_; }
    void setSelectedSegmentIndex(int index);
    bool momentary = false;

    // Title font and colour per state (ControlStateNormal, ControlStateSelected).
    void setTitleTextAttributes(const TextAttributes& attributes, unsigned state = ControlStateNormal);
    std::optional<TextAttributes> titleTextAttributesForState(unsigned state) const;

    // Segment i's frame in bounds coordinates (after the widths are shared out).
    Rect segmentRect(std::size_t index) const;
    // The segment under a point in bounds coordinates, or noSegment.
    int segmentAt(Point point) const;

    Size sizeThatFits(Size size) const override;

protected:
    void endTracking(const Touch& touch) override;

private:
    struct Segment {
        std::optional<std::string> title;
        ImagePtr image;
        double width = 0;
        bool enabled = true;
    };
    // Inserts at index (at the end past it), the selection staying on its segment.
    void insert(Segment segment, std::size_t index);

    std::vector<Segment> segments_;
    int selected_ = noSegment;
    std::map<unsigned, TextAttributes> titleAttributes_;
};

} // namespace kit
