#pragma once
// OrgDetailApplyCont: "申请人管理" of a club that recruits in two stages. Two pages side by side,
// "初次筛选" (new applicants: first-screening pass or refusal) and "面试通过" (first-screened
// applicants: accepted or refused after the interview, one by one or ticked together); under the
// first page the strip with the number of first-screened applicants, whose buttons open the
// panel that sends them a quick notice or puts one back to new.
//
// Every change goes through the list of the page it concerns, so a change has its own guard: one
// that a newer request overtook reloads that page instead of reporting a failure.

#include "base/BSViewController.h"
#include "kit/ui/ScrollView.h"
#include "org/OrgDetailApplyLabelChoseController.h"
#include "orgadmin/ApplyPages.h"

#include <memory>
#include <string>
#include <vector>

namespace kit {
class BarButtonItem;
class Button;
class Label;
class View;
} // namespace kit

namespace pellak {

class ReviewEditMode;

// What the strip reports: 0 its first-screened button, 1 its quick-notice button.
class ApplyFirstChoseNoramlDelegate {
public:
    virtual ~ApplyFirstChoseNoramlDelegate() = default;
    virtual void firstChoseBtnAction(int type) = 0;
};

// The strip under the first page: the count of first-screened applicants and two buttons. Without
// a delegate its buttons do nothing.
class ApplyFirstChoseNoraml : public kit::View {
public:
    static constexpr double kHeight = 49;
    void didCreate() override;
    void layoutSubviews() override;
    // The badge shows the count; hidden at 0.
    void setCount(std::int64_t count);
    std::weak_ptr<ApplyFirstChoseNoramlDelegate> delegate;

    std::shared_ptr<kit::Label> firstChoseLabel;
    std::shared_ptr<kit::Button> firstChoseBtn;
    std::shared_ptr<kit::Button> sendInformation;
    std::shared_ptr<kit::Button> redCycle;
};

class OrgDetailApplyCont : public BSViewController,
                           public kit::ScrollViewDelegate,
                           public ChoseTableViewDelegate,
                           public InterviewTableViewDelegate,
                           public ApplyFirstChoseNoramlDelegate,
                           public OrgDetailApplyLabelChoseControllerDelegate {
public:
    static constexpr const char* kNoFirstChose = "没有初次筛选人";
    static constexpr const char* kCountFailed = "获取初次筛选人数错误";

    std::string clubId;
    std::string titleString;
    bool needShowRedStar = false;
    void configTitleView();
    void setClubId(const std::string& club) { clubId = club; }
    // As the club page opens it: the title, the title with its star, whether the star shows.
    void configureTitle(const std::string& title, const std::string& withStar, bool redStar);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // 0 first screening, 1 interview.
    int currentPage() const { return page_; }
    void buttonBarClicked(int page);
    std::shared_ptr<ChoseTableView> choseTableView;
    std::shared_ptr<InterviewTableView> interviewTableView;
    std::shared_ptr<ApplyFirstChoseNoraml> bottomChoseView;
    std::shared_ptr<kit::View> bottomInterViewView;
    std::shared_ptr<kit::ScrollView> contentView;
    std::shared_ptr<kit::View> indicator;

    // The first-screened applicants (every page of them) and their total.
    const std::vector<kit::Value>& firstChoseModel() const { return firstChoseModel_; }
    void loadBottomFirstChoseData();
    // Opens the first-screened panel on the strip's list ("没有初次筛选人" when it is empty).
    void firstChoseBtnAction(int type) override;

    // The first-screening page: a pass goes at once, a refusal after asking.
    void firstChoseBtnClicked(CommunityCell& cell) override;
    void refuseBtnClicked(CommunityCell& cell) override;
    void normalCellHeaderClicked(CommunityCell& cell) override;
    void editCellHeaderClicked(CommunityEditCell& cell) override;
    // The interview page: both decisions after asking.
    void interviewCellPassBtnAction(CommunityCell& cell) override;
    void interviewCellRefuseBtnAction(CommunityCell& cell) override;
    void interviewCellHeaderBtnAction(CommunityCell& cell) override;
    void interviewEditCellHeaderBtnAction(CommunityEditCell& cell) override;

    // Edit mode of the interview page.
    bool inEditMode() const;
    void editButtonClicked();
    void selectAllButtonClicked();
    void cancelSelectAllButtonClicked();
    void cancelButtonClicked();
    void BottomLeftButtonClicked();
    void BottomRightButtonClicked();

    // The filter menu of page 0: "标签筛选" opens the label chooser, "显示全部" the whole list.
    void filterBtnAction();
    void labelConfirmAction(const std::vector<std::string>& ids,
                            const std::shared_ptr<OrgDetailApplyLabelChoseController>& chooser) override;

    void scrollViewDidEndScrollingAnimation(kit::ScrollView&) override;
    void scrollViewDidEndDecelerating(kit::ScrollView&) override;

private:
    void initSwitcher();
    void initContent();
    void initBottomViews();
    void setUpPage(int page);
    void showRightItem();
    void showNormalLeftItems();
    void initEditMode();
    void layoutForPage();
    void confirm(const std::string& title, std::function<void()> action);
    // A batch change of the ticked interview applicants, after the question.
    void batchChange(const std::string& question, int state, int push);
    void sendChange(const std::shared_ptr<ApplyPageView>& page, const std::vector<std::string>& ids,
                    int state, std::optional<int> push, bool batch, bool reloadCount);
    void openUser(const kit::Value& row);
    void loadCountPage(std::int64_t page, std::shared_ptr<std::vector<kit::Value>> handle);

    int page_ = 0;
    std::vector<kit::Value> firstChoseModel_;
    std::shared_ptr<std::vector<kit::Value>> countHandle_;
    std::shared_ptr<kit::Button> firstChoseButton_;
    std::shared_ptr<kit::Button> interviewButton_;
    std::shared_ptr<kit::Button> filterButton_;
    std::shared_ptr<ReviewEditMode> editMode_;
    std::vector<std::shared_ptr<kit::BarButtonItem>> tempBackButton_;
    std::shared_ptr<kit::Label> titleLabel_;
};

} // namespace pellak
