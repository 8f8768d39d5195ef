#pragma once
// The officers' review of a club's applicants in one list:
//  - OrgDetailCommunityApply, "申请人管理" of a club that recruits in one stage: the new
//    applicants, passed ("通过") or refused ("拒绝", after a confirmation) one by one or ticked
//    in edit mode and handled together;
//  - OrgDetailFirstChoseManage, "初次筛选管理" of a two-stage club, presented in a navigation
//    controller of its own: the first-screened applicants, accepted one by one or refused one by
//    one or together;
//  - OrgDetailOrgApply, the combined review of the first-screened set, decided as the one-stage
//    review decides.
// Both page through the paged-list engine: a reply counts only for the latest request, a change
// has its own guard, and a change that a newer request overtook reloads the list.

#include "base/BSViewController.h"
#include "kit/ui/RefreshTableView.h"
#include "orgadmin/ApplicantCells.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {
class BarButtonItem;
class ScrollView;
class Button;
class Label;
class View;
} // namespace kit

namespace pellak {

class PagedList;
class ReviewEditMode;

class OrgDetailCommunityApply : public BSViewController,
                                public kit::TableViewDataSource,
                                public kit::TableViewDelegate,
                                public kit::RefreshTableViewDelegate,
                                public CommunityCellDelegate,
                                public CommunityEditCellDelegate {
public:
    OrgDetailCommunityApply();

    // Set by the opener.
    std::string clubId;
    std::string titleString;
    bool needShowRedStar = false;
    void configTitleView();
    void setClubId(const std::string& club) { clubId = club; }
    // As the club page opens it: the title, the title with its star, whether the star shows.
    void configureTitle(const std::string& title, const std::string& withStar, bool redStar);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    const std::shared_ptr<PagedList>& list() const { return list_; }
    bool inEditMode() const;
    // The rows the table shows: in edit mode those not refused.
    std::vector<kit::Value> shownRows() const;

    void editButtonClicked();
    void selectAllButtonClicked();
    void cancelSelectAllButtonClicked();
    void cancelButtonClicked();
    void BottomLeftButtonClicked();
    void BottomRightButtonClicked();

    std::size_t numberOfRowsInSection(kit::TableView&, std::size_t) override;
    std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView&,
                                                              const kit::IndexPath&) override;
    std::optional<double> heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override;
    void pullingTableViewDidStartRefreshing(kit::RefreshTableView&) override;
    void pullingTableViewDidStartLoading(kit::RefreshTableView&) override;

    // The rows: "拒绝" asks first, the right button accepts at once, the head opens the card.
    void cellLeftButtonClicked(CommunityCell& cell) override;
    void cellRightButtonClicked(CommunityCell& cell) override;
    void cellUserHeadViewClicked(CommunityCell& cell) override;
    void selectBtnClicked(CommunityEditCell& cell) override;
    void editCellUserHeadViewClicked(CommunityEditCell& cell) override;

    std::shared_ptr<kit::RefreshTableView> tableView;
    std::shared_ptr<kit::View> bottomView;
    std::shared_ptr<kit::Label> selectedLabel;
    std::shared_ptr<kit::Label> titleLabel;

protected:
    // Views a member screen adds after the list and the bottom bar are built.
    virtual void initPages() {}
    // Where the list stands, in its superview, in and out of edit mode.
    virtual kit::Rect tableFrame(bool editing);
    virtual void editModeChanged(bool /*editing*/) {}

    // The first-screening manager: first-screened applicants, no batch pass, its own back button.
    bool firstChoseManage_ = false;
    // The combined review: the first-screened set (`initial` 1), its first page without the wait
    // box, the batch refusal's note under its title.
    bool orgApply_ = false;

private:
    void initNaviBarItem();
    void initTableView();
    void initBottomView();
    void updateSelectedLabel();
    void goBack();
    void openUser(const kit::Value& row);
    void sendChange(const std::vector<std::string>& ids, bool batch, int state, int push);

    std::shared_ptr<PagedList> list_;
    std::shared_ptr<ReviewEditMode> editMode_;
    std::vector<std::shared_ptr<kit::BarButtonItem>> tempBackButton_;
};

class OrgDetailFirstChoseManage : public OrgDetailCommunityApply {
public:
    OrgDetailFirstChoseManage() { firstChoseManage_ = true; }
};

class ApplyFirstChoseNoraml;

// The combined review on two pages under two page buttons: the first-screening list and the
// interview page (which lists nobody), with the first-screened count strip under them. The strip
// is the two-stage screen's; here it is given no count and no actions. In edit mode the batch bar
// takes the strip's place.
class OrgDetailOrgApply : public OrgDetailCommunityApply {
public:
    static constexpr double kPageBarHeight = 34;
    OrgDetailOrgApply() { orgApply_ = true; }

    std::shared_ptr<kit::Button> firstChoseBtn;
    std::shared_ptr<kit::Button> interviewBtn;
    std::shared_ptr<kit::View> indicator;
    std::shared_ptr<kit::ScrollView> contentView;
    std::shared_ptr<kit::RefreshTableView> rightTableView;
    std::shared_ptr<kit::Label> interviewEmptyLabel;
    std::shared_ptr<ApplyFirstChoseNoraml> bottomChoseView;
    bool isFirstChoseBtnClicked = true;
    int currentPage() const { return page_; }

    void firstChoseBtnClicked();
    void interviewBtnClicked();
    void buttonBarClicked(int tag);

    std::size_t numberOfRowsInSection(kit::TableView&, std::size_t) override;
    void pullingTableViewDidStartRefreshing(kit::RefreshTableView&) override;
    void pullingTableViewDidStartLoading(kit::RefreshTableView&) override;
    void scrollViewDidEndScrollingAnimation(kit::ScrollView&) override;
    void scrollViewDidEndDecelerating(kit::ScrollView&) override;

protected:
    void initPages() override;
    kit::Rect tableFrame(bool editing) override;
    void editModeChanged(bool editing) override;

private:
    void showPage(int page, bool load);
    void slideIndicator(int page);
    double containerHeight();
    int page_ = 0;
};

} // namespace pellak
