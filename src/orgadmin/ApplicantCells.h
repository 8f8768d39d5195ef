#pragma once
// The rows of the applicant lists: the normal row with its two buttons ("拒绝" and, by the list,
// "通过", "初次筛选" or "面试通过"; a refused applicant gets only the disabled "已拒绝") and the
// row of edit mode with its tick box. Both show the applicant's picture, name, class, department
// and sex mark, read from the applicant record.

#include "widgets/ReviewRowCells.h"

#include <memory>
#include <string>

namespace pellak {

// What a row reports; the list answers what it handles.
using ApplicantRowActions = ReviewRowActions;

class ApplicantInfoView;

// The normal row (`CommunityCell`; the two-stage pages' `OrgApplyCell` and the first-screening
// manager's `FirstChoseManageCell` differ only in the right button's title).
class CommunityCell : public ReviewRowCell {
public:
    // The right button: 0 "通过", 1 "初次筛选", 2 "面试通过".
    enum RightKind { Pass = 0, FirstChose = 1, Interview = 2 };

    using ReviewRowCell::ReviewRowCell;

    kit::Value model;
    int cellType = Pass;
    // Styles the row for the applicant's state; after model and actions.
    void configButtons();

protected:
    std::shared_ptr<ReviewRowInfoView> makeInfo() override;
    const kit::Value& shownRow() const override { return model; }
};

// The row of edit mode (`CommunityEditCell`, `OrgApplyEditCell`, `FirstChoseManageEditCell`).
class CommunityEditCell : public ReviewEditRowCell {
public:
    using ReviewEditRowCell::ReviewEditRowCell;
    void setModel(const kit::Value& row, bool ticked);
    kit::Value model;

protected:
    std::shared_ptr<ReviewRowInfoView> makeInfo() override;
    const kit::Value& shownRow() const override { return model; }
};

} // namespace pellak
