#pragma once
// The organiser's list of the school's activities ("AdminActivityController"): four sponsor tabs
// (all, school, community, platform) in its own top bar, a time filter (3, 6 or 12 months, or a
// month range from the picker), paging, the activity's page on a row tap, and from each row the
// management hub (own activities only) or the sign-in scanner. It reloads its tab when a scan
// signed someone in ("AdminActivityNeedRefreshData").
//
// Also here: the row (AdminActivityCell), the month-range picker (AdminActivityPickDateController)
// and the hint overlay (AdminActivityHintController). The top bar is the lists' ActivityTabBar.

#include "activity/ActivityHintView.h"
#include "activity/ActivityLists.h"
#include "base/BSViewController.h"
#include "kit/ui/PickerView.h"
#include "kit/ui/RefreshTableView.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kit {
class Button;
class ImageView;
class Label;
} // namespace kit

namespace pellak {

class ActivityTabBar;
class PagedList;
struct AdminActivitiesInfoModel;
struct Acitivities;
class AdminActivityCell;
class AdminActivityPickDateView;

// What a row's buttons ask of the list: the manage button, and the scan button by the row's scan
// state (1 the scanner, 2 the hub).
class AdminActivityCellDelegate {
public:
    virtual ~AdminActivityCellDelegate() = default;
    virtual void CellButtonClick(AdminActivityCell& cell) = 0;
    virtual void scanButtonClick(AdminActivityCell& cell) = 0;
    virtual void scanButtonJumpToActManager(AdminActivityCell& cell) = 0;
};

// The month range chosen in the picker, each month as "yyyy-MM-10".
class AdminActivityPickDateControllerDelegate {
public:
    virtual ~AdminActivityPickDateControllerDelegate() = default;
    virtual void choseDate(const std::string& start, const std::string& end) = 0;
};

// The picker panel's two buttons.
class AdminActivityPickDateDelegate {
public:
    virtual ~AdminActivityPickDateDelegate() = default;
    virtual void confirmBtnClicked(AdminActivityPickDateView& view) = 0;
    virtual void cancelBtnClicked() = 0;
};

// The row of one activity: picture, title, tags, time, place, views, comments, the manage button
// and the scan button, whose state follows the activity's sign-in state.
class AdminActivityCell : public kit::TableViewCell {
public:
    static constexpr const char* kIdentifier = "adminAcitvityCell";
    static constexpr double kHeight = 204;
    AdminActivityCell();
    void didCreate() override;
    void layoutSubviews() override;

    bool isAllBtnClicked = false;
    // 1 opens the scanner, 2 the hub.
    int scanType = 0;
    // Setting the record fills the row (isAllBtnClicked first: the badge reads it).
    void setModel(std::shared_ptr<Acitivities> record);
    const std::shared_ptr<Acitivities>& model() const { return model_; }
    std::weak_ptr<AdminActivityCellDelegate> delegate;
    void bottomBtnClicked();
    void scanBtnClicked();

    std::shared_ptr<kit::View> topLine;
    std::shared_ptr<kit::View> bottomLine;
    std::shared_ptr<kit::ImageView> leftImage;
    std::shared_ptr<kit::ImageView> leftCornerImage;
    std::shared_ptr<kit::Label> describeLabel;
    std::shared_ptr<kit::Label> activityTypeLabel;
    std::shared_ptr<kit::Label> activityOriginzerLabel;
    std::shared_ptr<kit::Label> activityOnlineNameLabel;
    std::shared_ptr<kit::Label> activityVoteNameLabel;
    std::shared_ptr<kit::Label> activityVolunterNameLabel;
    std::shared_ptr<kit::Label> activityTime;
    std::shared_ptr<kit::Label> activityAddrLabel;
    std::shared_ptr<kit::Label> activityWatchNumLabel;
    std::shared_ptr<kit::Label> activityCommentLabel;
    std::shared_ptr<kit::Button> bottomBtn;
    std::shared_ptr<kit::Button> scanButton;
    std::shared_ptr<kit::Label> activityTimeleftLabel;

private:
    // The label under the scan button: the words around the count, the count in red.
    void showCount(const std::string& before, const std::string& count, const std::string& after);
    std::shared_ptr<Acitivities> model_;
    // The five tags in their order: type, organiser, online, vote, volunteer.
    std::vector<std::shared_ptr<kit::Label>> tags_;
};

// A message over the dimmed screen with one confirm button; any tap closes it. The presenter
// sets the message through hintView()->hintLabel.
class AdminActivityHintController : public kit::ViewController {
public:
    void viewDidLoad() override;
    // Made on first use.
    const std::shared_ptr<ActivityHintView>& hintView();
    void confirmBtnClick();

private:
    std::shared_ptr<ActivityHintView> hintView_;
};

// The month-range panel: two year-month pickers, start (tag 110) and end (tag 112), both on the
// current month at first; the years run from 2010 to the next year.
class AdminActivityPickDateView : public kit::View,
                                  public kit::PickerViewDataSource,
                                  public kit::PickerViewDelegate {
public:
    static std::shared_ptr<AdminActivityPickDateView> adminActivityPickDateView();
    void didCreate() override;

    int numberOfComponents(kit::PickerView&) override { return 2; }
    int numberOfRowsInComponent(kit::PickerView&, int component) override;
    std::optional<std::string> titleForRow(kit::PickerView&, int row, int component) override;
    void didSelectRow(kit::PickerView&, int row, int component) override;
    void confirmButtonClicked();
    void cancelButtonClicked();

    std::vector<std::string> yearArray;
    std::vector<std::string> monthArray;
    std::string selectedStartYear, selectedStartMonth, selectedEndYear, selectedEndMonth;
    // Made on confirm: the months as "yyyy-MM-10".
    std::string startTime, endTime;
    std::shared_ptr<kit::PickerView> leftDatePicker;
    std::shared_ptr<kit::PickerView> rightDatePicker;
    std::shared_ptr<kit::Button> cancelBtn;
    std::shared_ptr<kit::Button> confirmBtn;
    std::weak_ptr<AdminActivityPickDateDelegate> delegate;

private:
    void initUI();
    void initDataSource();
};

// The month-range picker over the dimmed list: an end before the start is refused.
class AdminActivityPickDateController : public BSViewController, public AdminActivityPickDateDelegate {
public:
    static constexpr const char* kRefused = "对不起，不符合条件";
    void viewDidLoad() override;
    void initPickView();
    // Made on first use.
    const std::shared_ptr<AdminActivityPickDateView>& pickerView();
    std::weak_ptr<AdminActivityPickDateControllerDelegate> delegate;

    void confirmBtnClicked(AdminActivityPickDateView& view) override;
    void cancelBtnClicked() override;

private:
    std::shared_ptr<AdminActivityPickDateView> pickerView_;
};

class AdminActivityController : public BSViewController,
                                public kit::TableViewDataSource,
                                public kit::TableViewDelegate,
                                public kit::RefreshTableViewDelegate,
                                public AdminActivityCellDelegate,
                                public AdminActivityPickDateControllerDelegate {
public:
    static constexpr const char* kEmpty = "没有了哦";
    static constexpr const char* kNotOwn = "只能操作自己发布的活动哦~";
    static constexpr const char* kNoManagement = "该活动不需要活动管理";

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    SponsorTab activityType = SponsorTab::All;
    // The list on display: its rows are model->activities, in the server's order; a later page
    // is appended to them. A page whose `data` is no object shows as a list without rows.
    std::shared_ptr<AdminActivitiesInfoModel> model;
    // The page the next load-more asks for.
    std::int64_t page = 0;
    // The parameters of the latest list request; only the reply to this very dictionary is applied.
    kit::Dictionary savedParams;
    const std::shared_ptr<PagedList>& list() const { return list_; }

    void initPullingTableView();
    void initNaviBar();
    // The first page of the tab on display, without a time filter.
    void LoadActivitiesDataWithWaitHUD(bool wait);
    void upLoadMore();
    void refreshData();
    void chooseTab(SponsorTab tab);
    void backBtnClicked();
    void optionBtnClicked();
    // The time menu: 0 all, 1 three months, 2 six months, 3 a year, 4 the month-range picker.
    void timeMenuChose(long index);
    void pickStartDateAndEndDate();
    // A scan signed someone in: the tab's first page again.
    void needRefreshData();
    void choseDate(const std::string& start, const std::string& end) override;
    void openActiviyDetailView(const Acitivities& record);
    void CellButtonClick(AdminActivityCell& cell) override;
    void scanButtonClick(AdminActivityCell& cell) override;
    void scanButtonJumpToActManager(AdminActivityCell& cell) override;
    // The manage button's checks and road, for the row's record.
    void manageActivity(const Acitivities& record);
    void openHub(const Acitivities& record);
    void showHint(const std::string& message);

    std::size_t numberOfRowsInSection(kit::TableView&, std::size_t) override;
    std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView&,
                                                              const kit::IndexPath&) override;
    std::optional<double> heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override;
    void didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override;
    void pullingTableViewDidStartRefreshing(kit::RefreshTableView&) override;
    void pullingTableViewDidStartLoading(kit::RefreshTableView&) override;

    std::shared_ptr<kit::RefreshTableView> tableView;
    // Back, the sponsor tabs (all, school, community, platform) and the time filter.
    std::shared_ptr<ActivityTabBar> naviBar;

private:
    void makeList();
    // The reply the engine applied, read into the records.
    void pageApplied(const kit::Value& reply, bool first);

    std::shared_ptr<PagedList> list_;
};

// The activity's server page with the common query (the participant list opens the same page).
std::string activityPageAddress(const std::string& activityId);
// Opens the activity's server page from the screen.
void openActivityPage(const std::shared_ptr<kit::ViewController>& from, const std::string& activityId);

} // namespace pellak
