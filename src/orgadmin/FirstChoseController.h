#pragma once
// FirstChoseController: the first-screened applicants panel, presented over the two-stage screen.
// At the bottom it shows the applicants in a strip (each with a control that puts the applicant
// back to new), their number, the quick notice's text with its counter, "发送" and "更多" (the
// first-screening manager). The notice is the officer's own text, at most 80 characters and not
// empty; it goes to every first-screened applicant. A touch outside the panel closes it, and it
// closes by itself when no first-screened applicant is left.

#include "base/BSViewController.h"
#include "kit/ui/TextView.h"

#include <memory>
#include <string>
#include <vector>

namespace kit {
class Button;
class Label;
class ScrollView;
} // namespace kit

namespace pellak {

class FirstChoseController : public BSViewController, public kit::TextViewDelegate {
public:
    static constexpr std::size_t kLimit = 80;
    static constexpr const char* kTooLong = "输入请小于80个字符";
    static constexpr const char* kNoStudent = "没有学生";
    static constexpr const char* kInvitation =
        "恭喜您，已成功通过**组织的初次筛选，诚邀您参与我们的面试考试.\n"
        "面试时间：6月5日14:00pm\n"
        "面试地点：二教108\n"
        "请准时到场参加面试，祝您生活生活愉快！";

    std::string clubId;
    int type = 0;
    const std::vector<kit::Value>& model() const { return model_; }
    // Empty: the panel closes.
    void setModel(std::vector<kit::Value> rows);

    void viewDidLoad() override;

    void sendQuickMsg();
    void removeApplicant(const kit::Value& row);
    void moreBtnAction();
    void modifyModelWithUserId(const std::string& userId);

    bool shouldChangeTextInRange(kit::TextView&, kit::Range range, const std::string& replacement) override;
    void textViewDidChange(kit::TextView&) override;

    std::shared_ptr<kit::View> panel;
    std::shared_ptr<kit::ScrollView> strip;
    std::shared_ptr<kit::Label> firstChoseLabel;
    std::shared_ptr<kit::Button> redCycle;
    std::shared_ptr<kit::TextView> inputTextView;
    std::shared_ptr<kit::Label> textCountLabel;
    std::shared_ptr<kit::Button> sendBtn;
    std::shared_ptr<kit::Button> moreBtn;

    // The grid of the same applicants (ApplyFirstChoseSecond), built hidden under the notice
    // panel: plain items, or removable ones after its "编辑" until "保存"; its "快捷通知" brings
    // the notice panel back.
    std::shared_ptr<kit::View> choseSecond;
    std::shared_ptr<kit::ScrollView> secondStrip;
    std::shared_ptr<kit::Label> secondLabel;
    std::shared_ptr<kit::Button> secondRedCycle;
    std::shared_ptr<kit::Button> secondMoreBtn;
    std::shared_ptr<kit::Button> secondEditBtn;
    std::shared_ptr<kit::Button> secondSaveBtn;
    std::shared_ptr<kit::Button> quickInfoBtn;
    bool isEditClicked = false;
    void setSecondEditing(bool editing);
    void quickInfoBtnAciton();

private:
    void buildPanel();
    void buildSecondPanel();
    void reloadStrip();
    void fillStrip(const std::shared_ptr<kit::ScrollView>& into,
                   std::vector<std::shared_ptr<kit::View>>& items, bool removable);
    void updateCounter();
    std::vector<kit::Value> model_;
    std::vector<std::shared_ptr<kit::View>> stripItems_;
    std::vector<std::shared_ptr<kit::View>> secondItems_;
};

} // namespace pellak
