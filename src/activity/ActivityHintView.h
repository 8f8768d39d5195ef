#pragma once
// The activity lists' hint panel: a message and its 确定 button, shown on a dimmed screen by the
// organiser's list (AdminActivityHintController) and the participant's (UserActivityHintController).

#include "kit/ui/View.h"

#include <functional>
#include <memory>

namespace kit {
class Button;
class Label;
} // namespace kit

namespace pellak {

class ActivityHintView : public kit::View {
public:
    // Placed where the lists show it: centred, its top edge following the screen's width.
    static std::shared_ptr<ActivityHintView> activityHintView();
    void didCreate() override;
    std::shared_ptr<kit::Label> hintLabel;
    std::shared_ptr<kit::Button> confirmButton;
    // What 确定 does.
    std::function<void()> confirmed;
};

} // namespace pellak
