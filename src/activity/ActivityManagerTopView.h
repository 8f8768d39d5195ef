#pragma once
// The management hub's step header: a heading over three round grey step marks joined by lines,
// each mark with its step's name under it (sign-up review, choosing the participants, signing
// them in). The hub gives it its frame, full width and 200 points high, at the top of its view.

#include "kit/ui/View.h"

#include <memory>

namespace kit {
class Label;
}

namespace pellak {

class ActivityManagerTopView : public kit::View {
public:
    static constexpr double kHeight = 200;
    using kit::View::View;
    static std::shared_ptr<ActivityManagerTopView> activityManagerTopView();
    static void registerLayout();
    void didCreate() override;
    void layoutSubviews() override;

    std::shared_ptr<kit::Label> signSteps;
    std::shared_ptr<kit::Label> signCheck;
    std::shared_ptr<kit::Label> choseManage;
    std::shared_ptr<kit::Label> signPeopelManage;
    std::shared_ptr<kit::Label> signStep1;
    std::shared_ptr<kit::Label> signStep2;
    std::shared_ptr<kit::Label> signStep3;
    std::shared_ptr<kit::View> spaceLineLeft;
    std::shared_ptr<kit::View> spaceLineRight;

private:
    void initUIColors();
    void initUIShapes();
};

} // namespace pellak
