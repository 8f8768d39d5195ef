#pragma once
// The two rows of the participant lists: the normal row with its action buttons (by the list's
// row type) and the edit-mode row with its tick box. Both read the participant row by key
// (`userId`, `name`, `nickname`, `professionalName`, `gmtCreate`, `header`, `selected`).

#include "kit/foundation/Value.h"
#include "kit/ui/TableViewCell.h"

#include <functional>
#include <memory>
#include <string>

namespace kit {
class Button;
class ImageView;
class Label;
} // namespace kit

namespace pellak {

// What a row reports; the screen fills what it answers.
struct ParticipantRowActions {
    std::function<void(const kit::Value& row)> left;
    std::function<void(const kit::Value& row)> right;
    std::function<void(const kit::Value& row)> big;
    std::function<void(const kit::Value& row)> head;
    // Edit row: the tick box was tapped; the new state.
    std::function<void(const kit::Value& row, bool ticked)> tick;
};

// The participant's head, nickname, name with its verified mark, major and application time.
class ParticipantInfoView;

class ActivityManagersBaseViewCell : public kit::TableViewCell {
public:
    static constexpr double kHeight = 135;
    explicit ActivityManagersBaseViewCell(const std::string& reuseIdentifier);
    void didCreate() override;
    void layoutSubviews() override;

    // 0 "拒绝"/"通过" (or the disabled "已拒绝" for a refused row), 1 "取消资格"/"发送消息",
    // 2 one "发送消息", 3 "发送消息"/"异常审核".
    int managerType = 1;
    kit::Value dic;
    ParticipantRowActions actions;
    void configButtons();

    std::shared_ptr<ParticipantInfoView> info;
    std::shared_ptr<kit::Button> leftButton;
    std::shared_ptr<kit::Button> rightButton;
    std::shared_ptr<kit::Button> bigButton;
    std::shared_ptr<kit::View> spaceView;
};

class ActivityManagersBaseViewEditCell : public kit::TableViewCell {
public:
    static constexpr double kHeight = 93;
    explicit ActivityManagersBaseViewEditCell(const std::string& reuseIdentifier);
    void didCreate() override;
    void layoutSubviews() override;

    void setDic(const kit::Value& row, bool ticked);
    kit::Value dic;
    bool isClicked = false;
    ParticipantRowActions actions;

    std::shared_ptr<ParticipantInfoView> info;
    std::shared_ptr<kit::Button> selectedButton;

private:
    void showTick();
};

} // namespace pellak
