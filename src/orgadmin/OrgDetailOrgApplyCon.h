#pragma once
// OrgDetailOrgApplyCon: the two applicant pages of two-stage recruitment under the two-tab bar of
// the latest-activities screen (LatestMoreNaviBar, its back button hidden), and nothing else: each arrival on
// a page reloads its list; the rows' buttons report to no one here, so they change nothing.

#include "base/BSViewController.h"
#include "kit/ui/ScrollView.h"
#include "org/LatestMoreNaviBar.h"

#include <memory>
#include <string>

namespace kit {
class Button;
}

namespace pellak {

class ChoseTableView;
class InterviewTableView;

// What the two-tab bar reports: a tab (the tapped button) or its back button.
class OrgApplyNaviBarDelegate {
public:
    virtual ~OrgApplyNaviBarDelegate() = default;
    virtual void leftBtnAction(kit::Button& button) = 0;
    virtual void rightBtnAction(kit::Button& button) = 0;
    virtual void backBtnAction() = 0;
};

// The same two-tab bar under its own name: "初次筛选" (tag 0) and "面试通过" (tag 1) over a sliding
// indicator. A tab tells the delegate, then the indicator moves under it. Nothing loads it.
class OrgApplyNaviBar : public kit::View {
public:
    static constexpr double kHeight = 34;
    static std::shared_ptr<OrgApplyNaviBar> orgApplyNaviBar();
    void didCreate() override;
    void layoutSubviews() override;
    // Moves the indicator under the tab.
    void moveIndicator(int tag);
    std::weak_ptr<OrgApplyNaviBarDelegate> delegate;
    void leftBtnClicked();
    void rightBtnClicked();
    void backBtnClicked();

    std::shared_ptr<kit::Button> backBtn;
    std::shared_ptr<kit::Button> leftBtn;
    std::shared_ptr<kit::Button> rightBtn;
    std::shared_ptr<kit::View> indicator;

private:
    int current_ = 0;
};

class OrgDetailOrgApplyCon : public BSViewController,
                             public kit::ScrollViewDelegate,
                             public LatestMoreNaviBarDelegate {
public:
    std::string clubId;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void buttonBarClicked(int tag);
    void scrollViewDidEndScrollingAnimation(kit::ScrollView&) override;
    void scrollViewDidEndDecelerating(kit::ScrollView&) override;
    // Both tabs page; the back button (hidden here) goes back.
    void leftBtnAction(kit::Button& button) override;
    void rightBtnAction(kit::Button& button) override;
    void backBtnAction() override;

    std::shared_ptr<LatestMoreNaviBar> naviBar;
    std::shared_ptr<kit::ScrollView> contentView;
    std::shared_ptr<ChoseTableView> choseTableView;
    std::shared_ptr<InterviewTableView> intervTableView;

private:
    void setUpPage(int page);
};

} // namespace pellak
