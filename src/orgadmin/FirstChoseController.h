#pragma once
// FirstChoseController: the first-screened applicants overlay, presented over the two-stage
// screen. At the bottom it shows the quick-notice panel (ApplyFirstChoseSendMsg): the applicants,
// each with a control that puts him back to new, their number, an interview invitation to edit
// with its counter, "发送" and "更多" (the first-screening manager). The notice goes to every
// listed applicant with whatever text the officer left, also an empty one or one past the limit.
// The grid of the same applicants (ApplyFirstChoseSecond) is built hidden under it. A touch that
// no control takes closes the overlay, and it closes by itself when no first-screened applicant
// is left.

#include "base/BSViewController.h"
#include "orgadmin/ApplyFirstChosePanels.h"

#include <memory>
#include <string>
#include <vector>

namespace pellak {

class FirstChoseController : public BSViewController,
                             public ApplyFirstChoseSendMsgDelegate,
                             public ApplyFirstChoseSecondDelegate {
public:
    static constexpr const char* kNoStudent = "没有学生";

    std::string clubId;
    int type = 0;
    const ApplicantRows& model() const { return *model_; }
    // Hands the list to both panels (loading the view); an empty one closes the overlay.
    void setModel(std::vector<kit::Value> rows);
    // Both buttons of the host open the notice panel.
    void configChoseView() {}

    void viewDidLoad() override;
    // A touch that no control took closes the overlay.
    void touchesEnded(const std::vector<kit::Touch>& touches) override;

    std::shared_ptr<ApplyFirstChoseSendMsg> choseSendMsg;
    std::shared_ptr<ApplyFirstChoseSecond> choseSecond;

    void sendMsgMoreBtnAction(ApplyFirstChoseSendMsg& panel) override;
    void choseEditCellDeleteBtnClicked(ApplyFirstChoseEditCell& item, ApplyFirstChoseSendMsg& panel) override;
    void sendQuickMsg(ApplyFirstChoseSendMsg& panel) override;
    void quickInfoBtnAciton() override;
    void firstChoseMoreBtnAction(ApplyFirstChoseSecond& panel) override;
    void choseSecondEditCellDeleteBtnClicked(ApplyFirstChoseEditCell& item,
                                             ApplyFirstChoseSecond& panel) override;

private:
    void moreBtnAction();
    // Asks, then puts the item's applicant back to new; the panel it came from drops him.
    void removeApplicant(ApplyFirstChoseEditCell& item, const std::shared_ptr<ApplyFirstChosePanel>& from);
    std::shared_ptr<ApplicantRows> model_ = std::make_shared<ApplicantRows>();
};

} // namespace pellak
