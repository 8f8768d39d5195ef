#pragma once
// The bars of the reviewed people lists (an activity's participants, a club's applicants): the
// white text buttons of the navigation bar ("编辑", "全选", "取消全选"), the buttons of the bottom
// batch bar, and the left items of edit mode (back, a divider, the cross that leaves edit mode).

#include "kit/graphics/Geometry.h"
#include "kit/ui/Forward.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace pellak {

std::shared_ptr<kit::Button> reviewBarTextButton(const char* title);
std::shared_ptr<kit::Button> reviewBottomButton(const char* title, const char* color, const char* icon);
// The cross is a 40 x 30 button; its picture is the button's own, centred, unless `crossPicture`
// places it as a picture view of its own at that frame inside the button. The back arrow is a
// 24 x 30 button, or with `narrowBack` a 12 x 18 one whose picture reaches 10 points to its left,
// or with `tallBack` a 30 x 40 one so placed, beside a separator 40 high.
std::vector<std::shared_ptr<kit::BarButtonItem>>
reviewEditLeftItems(std::function<void()> back, std::function<void()> cancel,
                    const std::optional<kit::Rect>& crossPicture = std::nullopt, bool narrowBack = false,
                    bool tallBack = false);

} // namespace pellak
