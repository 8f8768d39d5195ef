#pragma once
// kit::Slider: a value between a minimum and a maximum picked by dragging a thumb.
//
// A touch that begins on the track moves the thumb under the finger. While continuous (the
// default) every change sends ValueChanged; otherwise one ValueChanged is sent when the finger
// lifts, if the value changed. setValue in code clamps and sends nothing.

#include "kit/graphics/Image.h"
#include "kit/ui/Control.h"

#include <map>
#include <optional>

namespace kit {

class Slider : public Control {
public:
    static constexpr double thumbSize = 28;
    static constexpr double defaultHeight = 31;

    Slider();
    explicit Slider(const Rect& frame);

    double value() const { return value_; }
    void setValue(double value, bool animated = false);
    double minimumValue() const { return minimum_; }
    void setMinimumValue(double value);
    void setMaximumValue(double value);
    bool continuous = true;

    std::optional<Color> minimumTrackTintColor;
    std::optional<Color> maximumTrackTintColor;
    std::optional<Color> thumbTintColor;
    ImagePtr minimumValueImage;
    ImagePtr maximumValueImage;
    ImagePtr thumbImageForState(unsigned state) const;
    ImagePtr currentThumbImage() const { return thumbImageForState(state()); }

    // Geometry, in bounds coordinates.
    Rect trackRectForBounds(const Rect& bounds) const;
    Rect thumbRectForBounds(const Rect& bounds, double value) const;
    // The value a point on the track stands for (clamped).
    double valueForX(double x) const;

    Size sizeThatFits(Size size) const override;

protected:
    bool beginTracking(const Touch& touch) override;
    bool continueTracking(const Touch& touch) override;
    void endTracking(const Touch& touch) override;

private:
    void track(const Touch& touch);

    double value_ = 0;
    double minimum_ = 0;
    double maximum_ = 1;
    double valueAtStart_ = 0;
    std::map<unsigned, ImagePtr> thumbImages_;
};

} // namespace kit
