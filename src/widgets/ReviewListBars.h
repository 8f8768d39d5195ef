#pragma once
// The bars of the reviewed people lists (an activity's participants, a club's applicants): the
// white text buttons of the navigation bar ("编辑", "全选", "取消全选"), the buttons of the bottom
// batch bar, and the left items of edit mode (back, a divider, the cross that leaves edit mode).

#include "kit/ui/Forward.h"

#include <functional>
#include <memory>
#include <vector>

namespace pellak {

std::shared_ptr<kit::Button> reviewBarTextButton(const char* title);
std::shared_ptr<kit::Button> reviewBottomButton(const char* title, const char* color, const char* icon);
std::vector<std::shared_ptr<kit::BarButtonItem>> reviewEditLeftItems(std::function<void()> back,
                                                                     std::function<void()> cancel);

} // namespace pellak
