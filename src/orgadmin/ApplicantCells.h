#pragma once
// The rows of the applicant lists: the normal row with its two buttons ("拒绝" and, by the list,
// "通过", "初次筛选" or "面试通过"; a refused applicant gets only the disabled "已拒绝") and the
// row of edit mode with its tick box. Both show the applicant's picture, name, class, department
// and sex mark, read from the applicant record.

#include "widgets/ReviewRowCells.h"

#include <memory>
#include <string>

namespace pellak {

class ApplicantInfoView;
class CommunityCell;
class CommunityEditCell;

// What the normal row reports, each with the row (the list reads the applicant from its
// `model`). Every member may be left out.
class CommunityCellDelegate {
public:
    virtual ~CommunityCellDelegate() = default;
    virtual void configCellButtons(CommunityCell&) {}
    virtual void cellLeftButtonClicked(CommunityCell&) {}
    virtual void cellRightButtonClicked(CommunityCell&) {}
    virtual void cellBigButtonClicked(CommunityCell&) {}
    virtual void cellUserHeadViewClicked(CommunityCell&) {}
};

// The two-stage pages' row also carries the interview decision.
class OrgApplyCellDelegate : public CommunityCellDelegate {
public:
    virtual void cellRightInterviewClicked(CommunityCell&) {}
};

// The first-screening manager's row reports as the single-stage row does.
using FirstChoseManageCellDelegate = CommunityCellDelegate;

// What the row of edit mode reports, each with the row: the tick box was toggled (the row's
// `isClicked` already holds the new state), the head picture was tapped.
class CommunityEditCellDelegate {
public:
    virtual ~CommunityEditCellDelegate() = default;
    virtual void selectBtnClicked(CommunityEditCell&) = 0;
    virtual void editCellUserHeadViewClicked(CommunityEditCell&) = 0;
};

using OrgApplyEditCellDelegate = CommunityEditCellDelegate;
using FirstChoseManageEditCellDelegate = CommunityEditCellDelegate;

// The normal row of the single-stage review (`CommunityCell`); the two-stage pages' `OrgApplyCell`
// and the first-screening manager's `FirstChoseManageCell` differ only in the right button.
// A row without a delegate drops its events.
class CommunityCell : public ReviewRowCell {
public:
    // The right button: 0 "通过", 1 "初次筛选", 2 "面试通过" (which reports the interview
    // decision to a delegate that takes it).
    enum RightKind { Pass = 0, FirstChose = 1, Interview = 2 };

    using ReviewRowCell::ReviewRowCell;
    void didCreate() override;

    kit::Value model;
    int cellType = Pass;
    std::weak_ptr<CommunityCellDelegate> delegate;
    // Styles the row for the applicant's state; after model and delegate.
    void configButtons();
    void leftButtonClicked();
    void rightButtonClicked();
    void bigButtonClicked();

protected:
    std::shared_ptr<ReviewRowInfoView> makeInfo() override;
    const kit::Value& shownRow() const override { return model; }
};

class OrgApplyCell : public CommunityCell {
public:
    using CommunityCell::CommunityCell;
};

class FirstChoseManageCell : public CommunityCell {
public:
    using CommunityCell::CommunityCell;
    // Accepts the applicant: the single-stage row's right button under this row's name.
    void refusedBtnClicked() { rightButtonClicked(); }
};

// The row of edit mode (`CommunityEditCell`, `OrgApplyEditCell`, `FirstChoseManageEditCell`).
class CommunityEditCell : public ReviewEditRowCell {
public:
    using ReviewEditRowCell::ReviewEditRowCell;
    void didCreate() override;
    void setModel(const kit::Value& row, bool ticked);
    kit::Value model;
    std::weak_ptr<CommunityEditCellDelegate> delegate;

protected:
    std::shared_ptr<ReviewRowInfoView> makeInfo() override;
    const kit::Value& shownRow() const override { return model; }
};

class OrgApplyEditCell : public CommunityEditCell {
public:
    using CommunityEditCell::CommunityEditCell;
};

class FirstChoseManageEditCell : public CommunityEditCell {
public:
    using CommunityEditCell::CommunityEditCell;
};

} // namespace pellak
