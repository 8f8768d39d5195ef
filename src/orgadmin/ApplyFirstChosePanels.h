#pragma once
// The two panels of the first-screened applicants overlay and their items:
//  - ApplyFirstChoseSendMsg, the quick-notice panel: the applicants in a horizontal strip, each
//    with a control that puts him back to new, their number in a red badge, the notice text
//    (an interview invitation to edit) with its counter, "发送" and "更多";
//  - ApplyFirstChoseSecond, the grid of the same applicants: plain items, or removable ones
//    between its "编辑" and "保存", "快捷通知" and "更多".
// Both panels and their owner share one list of applicants, so an applicant dropped by one is gone
// from all. The panels decide nothing themselves: every button goes to the delegate, which is not
// owned; a panel without a delegate drops its events.

#include "kit/foundation/Value.h"
#include "kit/ui/CollectionView.h"
#include "kit/ui/TextView.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace kit {
class Button;
class Label;
} // namespace kit

namespace pellak {

struct OrgDetailOrgApplyModel;
class ApplyFirstChoseEditCell;
class ApplyFirstChoseSendMsg;
class ApplyFirstChoseSecond;

// The first-screened applicants (reply rows), one instance shared by the overlay and its panels.
using ApplicantRows = std::vector<kit::Value>;

// A horizontally scrolling flow layout; the strips of both panels take a new one each.
class HorizationCollectionLayout : public kit::CollectionViewFlowLayout {
public:
    HorizationCollectionLayout();
};

class ApplyFirstChoseEditCellDelegate {
public:
    virtual ~ApplyFirstChoseEditCellDelegate() = default;
    virtual void choseEditCellDeleteAction(ApplyFirstChoseEditCell& item) = 0;
};

// An applicant of a strip: the round head picture and the name. A tap on the head does nothing.
class ApplyFirstChoseCell : public kit::CollectionViewCell {
public:
    static constexpr double kWidth = 40;
    static constexpr double kHeight = 70;
    ApplyFirstChoseCell();
    void didCreate() override;
    void prepareForReuse() override;

    std::shared_ptr<kit::Button> header;
    std::shared_ptr<kit::Label> nameLabel;
    const std::shared_ptr<OrgDetailOrgApplyModel>& model() const { return model_; }
    // Refills the item.
    void setModel(std::shared_ptr<OrgDetailOrgApplyModel> model);

private:
    std::shared_ptr<OrgDetailOrgApplyModel> model_;
};

// The removable item: the same with a remove button in its corner.
class ApplyFirstChoseEditCell : public ApplyFirstChoseCell {
public:
    void didCreate() override;
    std::weak_ptr<ApplyFirstChoseEditCellDelegate> delegate;
    std::shared_ptr<kit::Button> deleteBtn;
};

class ApplyFirstChoseSendMsgDelegate {
public:
    virtual ~ApplyFirstChoseSendMsgDelegate() = default;
    virtual void sendMsgMoreBtnAction(ApplyFirstChoseSendMsg& panel) = 0;
    virtual void choseEditCellDeleteBtnClicked(ApplyFirstChoseEditCell& item,
                                               ApplyFirstChoseSendMsg& panel) = 0;
    virtual void sendQuickMsg(ApplyFirstChoseSendMsg& panel) = 0;
};

class ApplyFirstChoseSecondDelegate {
public:
    virtual ~ApplyFirstChoseSecondDelegate() = default;
    virtual void quickInfoBtnAciton() = 0;
    virtual void firstChoseMoreBtnAction(ApplyFirstChoseSecond& panel) = 0;
    virtual void choseSecondEditCellDeleteBtnClicked(ApplyFirstChoseEditCell& item,
                                                     ApplyFirstChoseSecond& panel) = 0;
};

// What both panels share: the header row (picture button with the red badge, title, edit, save,
// more) and the strip of applicants.
class ApplyFirstChosePanel : public kit::View,
                             public kit::CollectionViewDataSource,
                             public kit::CollectionViewDelegate,
                             public ApplyFirstChoseEditCellDelegate {
public:
    void didCreate() override;
    void layoutSubviews() override;

    const std::shared_ptr<ApplicantRows>& model() const { return model_; }
    // Takes the shared list (nothing: no items); the badge follows and the strip reloads.
    void setModel(std::shared_ptr<ApplicantRows> model);
    // Drops the first listed applicant with this id, reloads and posts "OrgDetailApplyRefresh";
    // an id nobody has changes nothing.
    void modifyModelWithUserId(const std::string& userId);
    bool isEditClicked = false;

    std::shared_ptr<kit::Button> firstChoseBtn;
    std::shared_ptr<kit::Label> firstChoseLabel;
    std::shared_ptr<kit::CollectionView> collectionView;
    std::shared_ptr<kit::Button> moreBtn;
    std::shared_ptr<kit::Button> editBtn;
    std::shared_ptr<kit::Button> saveBtn;
    std::shared_ptr<kit::Button> redCycle;

    std::size_t numberOfItemsInSection(kit::CollectionView&, std::size_t) override;
    std::shared_ptr<kit::CollectionViewCell> cellForItemAtIndexPath(kit::CollectionView&,
                                                                    const kit::IndexPath&) override;

protected:
    // The strip's reuse identifiers, the plain item's and the removable one's.
    virtual const char* normalItemId() const = 0;
    virtual const char* editItemId() const = 0;
    virtual bool removableItems() const = 0;
    virtual double stripHeight() const = 0;
    void updateRedCycle();
    std::shared_ptr<kit::Button> headerButton(const char* title, const char* color);

private:
    std::shared_ptr<ApplicantRows> model_;
};

class ApplyFirstChoseSendMsg : public ApplyFirstChosePanel, public kit::TextViewDelegate {
public:
    static constexpr double kHeight = 268;
    static constexpr std::size_t kLimit = 80;
    static constexpr const char* kTooLong = "输入请小于80个字符";
    static constexpr const char* kInvitation =
        "恭喜您，已成功通过**组织的初次筛选，诚邀您参与我们的面试考试.\n"
        "面试时间：6月5日14:00pm\n"
        "面试地点：二教108\n"
        "请准时到场参加面试，祝您生活生活愉快！";

    static std::shared_ptr<ApplyFirstChoseSendMsg> applyFirstChoseSendMsg();
    void didCreate() override;
    void layoutSubviews() override;

    std::weak_ptr<ApplyFirstChoseSendMsgDelegate> delegate;
    std::shared_ptr<kit::Button> sendBtn;
    std::shared_ptr<kit::Label> textCountLabel;
    std::shared_ptr<kit::TextView> inputTextView;

    void choseEditCellDeleteAction(ApplyFirstChoseEditCell& item) override;
    // The limit only warns: every change is taken.
    bool shouldChangeTextInRange(kit::TextView&, kit::Range range, const std::string& replacement) override;

protected:
    const char* normalItemId() const override { return "ChoseSendMsgCellId"; }
    const char* editItemId() const override { return "ChoseSendMsgEditCellId"; }
    bool removableItems() const override { return true; }
    double stripHeight() const override { return 76; }
};

class ApplyFirstChoseSecond : public ApplyFirstChosePanel {
public:
    static constexpr double kHeight = 170;
    static std::shared_ptr<ApplyFirstChoseSecond> applyFirstChoseSecond();
    void didCreate() override;
    void layoutSubviews() override;

    std::weak_ptr<ApplyFirstChoseSecondDelegate> delegate;
    std::shared_ptr<kit::Button> quickInfoBtn;
    // "编辑" turns the items removable until "保存".
    void editBtnAction();
    void saveBtnAction();

    void choseEditCellDeleteAction(ApplyFirstChoseEditCell& item) override;

protected:
    const char* normalItemId() const override { return "SecondSendMsgCellId"; }
    const char* editItemId() const override { return "SecondSendMsgEditCellId"; }
    bool removableItems() const override { return isEditClicked; }
    double stripHeight() const override { return 80; }
};

} // namespace pellak
