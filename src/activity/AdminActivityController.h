#pragma once
// The organiser's list of the school's activities ("AdminActivityController"): four sponsor tabs
// (all, school, community, platform) in its own top bar, a time filter (3, 6 or 12 months, or a
// month range from the picker), paging, the activity's page on a row tap, and from each row the
// management hub (own activities only) or the sign-in scanner. It reloads its tab when a scan
// signed someone in ("AdminActivityNeedRefreshData").
//
// Also here: the row (AdminActivityCell), the top bar (AdminNaviBar), the month-range picker
// (AdminActivityPickDateController) and the hint overlay (AdminActivityHintController).

#include "activity/ActivityLists.h"
#include "base/BSViewController.h"
#include "kit/ui/PickerView.h"
#include "kit/ui/RefreshTableView.h"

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

class PagedList;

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
    void setModel(const kit::Value& record);
    const kit::Value& model() const { return model_; }

    std::function<void(AdminActivityCell&)> manageTapped;
    std::function<void(AdminActivityCell&)> scanTapped;
    std::function<void(AdminActivityCell&)> jumpToManager;

    std::shared_ptr<kit::ImageView> leftImage;
    std::shared_ptr<kit::ImageView> leftCornerImage;
    std::shared_ptr<kit::Label> describeLabel;
    std::vector<std::shared_ptr<kit::Label>> tags;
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
    kit::Value model_;
};

// The top bar: back, the four tabs with their indicator, the time filter.
class AdminNaviBar : public kit::View {
public:
    // Indices told to the owner: back 3, all 4, school 1, community 2, platform 0, time filter 5.
    std::function<void(long index)> barButtonClicked;
    void didCreate() override;
    void layoutSubviews() override;
    void moveToAllButton();
    void select(long index);

    std::shared_ptr<kit::Button> backButton;
    std::shared_ptr<kit::Button> allButton;
    std::shared_ptr<kit::Button> schoolActivity;
    std::shared_ptr<kit::Button> communityActBtn;
    std::shared_ptr<kit::Button> zindleActBtn;
    std::shared_ptr<kit::Button> optionBtn;
    std::shared_ptr<kit::View> adminIndicator;
};

// A message over the dimmed screen with one confirm button; any tap closes it.
class AdminActivityHintController : public kit::ViewController {
public:
    explicit AdminActivityHintController(std::string message);
    void viewDidLoad() override;
    std::shared_ptr<kit::Label> hintLabel;
    std::shared_ptr<kit::Button> confirmButton;

private:
    std::string message_;
};

// The month-range picker: start and end year-month; an end before the start is refused.
class AdminActivityPickDateController : public BSViewController,
                                        public kit::PickerViewDataSource,
                                        public kit::PickerViewDelegate {
public:
    static constexpr const char* kRefused = "对不起，不符合条件";
    void viewDidLoad() override;
    // The chosen months as "yyyy-MM-10".
    std::function<void(const std::string& start, const std::string& end)> choseDate;

    int numberOfComponents(kit::PickerView&) override { return 2; }
    int numberOfRowsInComponent(kit::PickerView&, int component) override;
    std::optional<std::string> titleForRow(kit::PickerView&, int row, int component) override;
    void didSelectRow(kit::PickerView&, int row, int component) override;
    void confirm();

    std::vector<std::string> yearArray;
    std::vector<std::string> monthArray;
    std::string selectedStartYear, selectedStartMonth, selectedEndYear, selectedEndMonth;
    std::shared_ptr<kit::PickerView> leftDatePicker;
    std::shared_ptr<kit::PickerView> rightDatePicker;
};

class AdminActivityController : public BSViewController,
                                public kit::TableViewDataSource,
                                public kit::TableViewDelegate,
                                public kit::RefreshTableViewDelegate {
public:
    static constexpr const char* kEmpty = "没有了哦";
    static constexpr const char* kNotOwn = "只能操作自己发布的活动哦~";
    static constexpr const char* kNoManagement = "该活动不需要活动管理";

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    SponsorTab activityType = SponsorTab::All;
    const std::shared_ptr<PagedList>& list() const { return list_; }

    void chooseTab(SponsorTab tab);
    // The time menu: 0 all, 1 three months, 2 six months, 3 a year, 4 the month-range picker.
    void timeMenuChose(long index);
    void choseDate(const std::string& start, const std::string& end);
    void openActiviyDetailView(const kit::Value& record);
    void CellButtonClick(const kit::Value& record);
    void scanButtonClick(const kit::Value& record);
    void scanButtonJumpToActManager(const kit::Value& record);
    void showHint(const std::string& message);

    std::size_t numberOfRowsInSection(kit::TableView&, std::size_t) override;
    std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView&,
                                                              const kit::IndexPath&) override;
    std::optional<double> heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override;
    void didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override;
    void pullingTableViewDidStartRefreshing(kit::RefreshTableView&) override;
    void pullingTableViewDidStartLoading(kit::RefreshTableView&) override;

    std::shared_ptr<kit::RefreshTableView> tableView;
    std::shared_ptr<AdminNaviBar> naviBar;

private:
    void makeList();
    void optionBtnClicked();

    std::shared_ptr<PagedList> list_;
};

// The activity's server page with the common query (the participant list opens the same page).
std::string activityPageAddress(const std::string& activityId);
// Opens the activity's server page from the screen.
void openActivityPage(const std::shared_ptr<kit::ViewController>& from, const std::string& activityId);

} // namespace pellak
