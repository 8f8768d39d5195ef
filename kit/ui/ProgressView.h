#pragma once
// kit::ProgressView: a bar filled to progress (0 ... 1, clamped), 2 points high.

#include "kit/graphics/Image.h"
#include "kit/ui/View.h"

#include <optional>

namespace kit {

enum class ProgressViewStyle { Default, Bar };

class ProgressView : public View {
public:
    static constexpr double defaultHeight = 2;

    explicit ProgressView(ProgressViewStyle style = ProgressViewStyle::Default);
    explicit ProgressView(const Rect& frame);

    double progress() const { return progress_; }
    void setProgress(double progress, bool animated = false);
    ProgressViewStyle progressViewStyle = ProgressViewStyle::Default;
    std::optional<Color> progressTintColor;
    std::optional<Color> trackTintColor;
    ImagePtr progressImage;
    ImagePtr trackImage;

    // The filled part, in bounds coordinates.
    Rect progressRect() const;
    Size sizeThatFits(Size size) const override;

private:
    double progress_ = 0;
};

} // namespace kit
