#pragma once
// The rows of the applicant lists: the normal row with its two buttons ("拒绝" and, by the list,
// "通过", "初次筛选" or "面试通过"; a refused applicant gets only the disabled "已拒绝") and the
// row of edit mode with its tick box. Both show the applicant's picture, name, class, department
// and sex mark, read from the applicant record.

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

// What a row reports; the list answers what it handles.
struct ApplicantRowActions {
    std::function<void(const kit::Value& row)> left;
    std::function<void(const kit::Value& row)> right;
    std::function<void(const kit::Value& row)> head;
    // Edit row: the tick box was toggled; the new state.
    std::function<void(const kit::Value& row, bool ticked)> tick;
};

class ApplicantInfoView;

// The normal row (`CommunityCell`; the two-stage pages' `OrgApplyCell` and the first-screening
// manager's `FirstChoseManageCell` differ only in the right button's title).
class CommunityCell : public kit::TableViewCell {
public:
    static constexpr double kHeight = 135;
    // The right button: 0 "通过", 1 "初次筛选", 2 "面试通过".
    enum RightKind { Pass = 0, FirstChose = 1, Interview = 2 };

    explicit CommunityCell(const std::string& reuseIdentifier);
    void didCreate() override;
    void layoutSubviews() override;

    kit::Value model;
    int cellType = Pass;
    ApplicantRowActions actions;
    // Styles the row for the applicant's state; after model and actions.
    void configButtons();

    std::shared_ptr<ApplicantInfoView> info;
    std::shared_ptr<kit::Button> leftButton;
    std::shared_ptr<kit::Button> rightButton;
    std::shared_ptr<kit::Button> bigButton;
    std::shared_ptr<kit::View> spaceView;
};

// The row of edit mode (`CommunityEditCell`, `OrgApplyEditCell`, `FirstChoseManageEditCell`).
class CommunityEditCell : public kit::TableViewCell {
public:
    static constexpr double kHeight = 93;
    explicit CommunityEditCell(const std::string& reuseIdentifier);
    void didCreate() override;
    void layoutSubviews() override;

    void setModel(const kit::Value& row, bool ticked);
    kit::Value model;
    bool isClicked = false;
    ApplicantRowActions actions;

    std::shared_ptr<ApplicantInfoView> info;
    std::shared_ptr<kit::Button> selectedButton;

private:
    void showTick();
};

} // namespace pellak
