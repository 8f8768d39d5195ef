#pragma once
// OrgDetailOrgApplyCon: the two applicant pages of two-stage recruitment under a two-tab bar
// (OrgApplyNaviBar), and nothing else: each arrival on a page reloads its list; the rows' buttons
// report to no one here, so they change nothing.

#include "base/BSViewController.h"
#include "kit/ui/ScrollView.h"

#include <functional>
#include <memory>
#include <string>

namespace kit {
class Button;
}

namespace pellak {

class ChoseTableView;
class InterviewTableView;

// The two-tab bar: "初次筛选" (tag 0) and "面试通过" (tag 1) over a sliding indicator.
class OrgApplyNaviBar : public kit::View {
public:
    static constexpr double kHeight = 34;
    static std::shared_ptr<OrgApplyNaviBar> orgApplyNaviBar();
    void didCreate() override;
    void layoutSubviews() override;
    // Moves the indicator under the tab.
    void moveIndicator(int tag);
    std::function<void(int tag)> tabAction;

    std::shared_ptr<kit::Button> backBtn;
    std::shared_ptr<kit::Button> leftBtn;
    std::shared_ptr<kit::Button> rightBtn;
    std::shared_ptr<kit::View> indicator;

private:
    int current_ = 0;
};

class OrgDetailOrgApplyCon : public BSViewController, public kit::ScrollViewDelegate {
public:
    std::string clubId;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void buttonBarClicked(int tag);
    void scrollViewDidEndScrollingAnimation(kit::ScrollView&) override;
    void scrollViewDidEndDecelerating(kit::ScrollView&) override;

    std::shared_ptr<OrgApplyNaviBar> naviBar;
    std::shared_ptr<kit::ScrollView> contentView;
    std::shared_ptr<ChoseTableView> choseTableView;
    std::shared_ptr<InterviewTableView> intervTableView;

private:
    void setUpPage(int page);
};

} // namespace pellak
