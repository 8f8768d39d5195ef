#pragma once
// YYPlaceholderTextView: a multi-line text input that draws a grey hint while it is empty.

#include "kit/graphics/Color.h"
#include "kit/ui/TextView.h"

#include <optional>
#include <string>

namespace pellak {

class YYPlaceholderTextView : public kit::TextView {
public:
    using kit::TextView::TextView;
    ~YYPlaceholderTextView() override;
    void didCreate() override;

    void setText(std::string text);
    const std::optional<std::string>& placeholder() const { return placeholder_; }
    void setPlaceholder(const std::optional<std::string>& placeholder);
    std::optional<kit::Color> placeholderTextColor = kit::Color::colorWithWhite(0.702);

    bool shouldDrawPlaceholder() const { return shouldDrawPlaceholder_; }
    // Where the hint is drawn: inside the frame, 4 from the sides, 8 from top and bottom.
    kit::Rect placeholderRect() const;

    void draw(kit::Canvas& canvas) const override;
    bool drawsContent() const override { return true; }

private:
    void updateShouldDrawPlaceholder();
    std::optional<std::string> placeholder_;
    bool shouldDrawPlaceholder_ = false;
};

} // namespace pellak
