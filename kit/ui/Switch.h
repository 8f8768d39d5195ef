#pragma once
// kit::Switch: an on/off control, 51 x 31 points whatever frame it is given. A tap flips it and
// sends ValueChanged; setOn in code sends nothing.

#include "kit/graphics/Image.h"
#include "kit/ui/Control.h"

#include <optional>

namespace kit {

class Switch : public Control {
public:
    static constexpr Size defaultSize{51, 31};

    Switch();
    explicit Switch(const Rect& frame);

    bool isOn() const { return on_; }
    void setOn(bool on, bool animated = false);

    std::optional<Color> onTintColor;
    std::optional<Color> thumbTintColor;
    ImagePtr onImage;
    ImagePtr offImage;

    // Keeps the switch's own size (the origin moves as asked).
    void setFrame(const Rect& frame) override;
    Size sizeThatFits(Size size) const override;

protected:
    void endTracking(const Touch& touch) override;

private:
    bool on_ = false;
};

} // namespace kit
