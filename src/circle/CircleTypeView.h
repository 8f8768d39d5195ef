#pragma once
// The group chooser of the circle's "全部" tab: a dimmed backdrop with one button per group
// ("全部" is never offered) under the title "请选择发布类型". A choice calls the block once and
// closes the chooser; a tap on the backdrop closes it without a choice.

#include "kit/ui/View.h"

#include <functional>
#include <memory>
#include <vector>

namespace kit {
class Button;
class ScrollView;
} // namespace kit

namespace pellak {

struct CircleGroupVO;

class CircleTypeView : public kit::View {
public:
    using Block = std::function<void(const std::shared_ptr<CircleGroupVO>&)>;
    static constexpr const char* kTitle = "请选择发布类型";

    using kit::View::View;

    static std::shared_ptr<CircleTypeView> showOn(const std::shared_ptr<kit::View>& parent,
                                                  const std::vector<std::shared_ptr<CircleGroupVO>>& groups,
                                                  Block block);

    Block block;
    std::vector<std::shared_ptr<CircleGroupVO>> groupIDS;
    std::shared_ptr<kit::ScrollView> contenV;
    std::shared_ptr<kit::Button> backButton;

    void clickType(int tag);
    void clickClose();
    void appearAnimation();
    void dismissAnimation();
};

} // namespace pellak
