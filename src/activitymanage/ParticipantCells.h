#pragma once
// The two rows of the participant lists: the normal row with its action buttons (by the list's
// row type) and the edit-mode row with its tick box. Both read the participant row by key
// (`userId`, `name`, `nickname`, `professionalName`, `gmtCreate`, `header`, `selected`).

#include "widgets/ReviewRowCells.h"

#include <memory>
#include <string>

namespace pellak {

struct AdminActivityManagerCellSelectedInfoModel;

// What a row reports; the screen fills what it answers.
using ParticipantRowActions = ReviewRowActions;

// The participant's head, nickname, name with its verified mark, major and application time.
class ParticipantInfoView;

class ActivityManagersBaseViewCell : public ReviewRowCell {
public:
    using ReviewRowCell::ReviewRowCell;

    // 0 "拒绝"/"通过" (or the disabled "已拒绝" for a refused row), 1 "取消资格"/"发送消息",
    // 2 one "发送消息", 3 "发送消息"/"异常审核".
    int managerType = 1;
    kit::Value dic;
    void configButtons();

protected:
    std::shared_ptr<ReviewRowInfoView> makeInfo() override;
    const kit::Value& shownRow() const override { return dic; }

private:
    // The pictures of the left, right and wide buttons.
    std::shared_ptr<kit::ImageView> pictures_[3];
};

class ActivityManagersBaseViewEditCell : public ReviewEditRowCell {
public:
    using ReviewEditRowCell::ReviewEditRowCell;
    // The participant; the tick is cleared until the row's selection record is given.
    void setDic(const kit::Value& row);
    // The row's selection record from the screen's selection, or none: the tick shows exactly
    // when the record is selected.
    void setSelectedModel(std::shared_ptr<AdminActivityManagerCellSelectedInfoModel> record);
    kit::Value dic;
    std::shared_ptr<AdminActivityManagerCellSelectedInfoModel> selectedModel;

protected:
    std::shared_ptr<ReviewRowInfoView> makeInfo() override;
    const kit::Value& shownRow() const override { return dic; }
};

} // namespace pellak
