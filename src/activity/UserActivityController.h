#pragma once
// The participant's activity lists ("UserActivityController"): hot activities of the school, the
// user's own activities with their state button, and the collected activities with a remove
// button, in three tabs of the screen's own bar. A row opens the activity's page; "查看二维码"
// opens the participant's sign-in code (UserActivityScanController), which closes itself once the
// sign-in is pushed. The own tab reloads on "UserMyActivityNotify" and
// "UserActivityConNeedRefreshData".

#include "activity/ActivityHintView.h"
#include "activity/ActivityLists.h"
#include "base/BSViewController.h"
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

class UserMyActivityCell;
class UserCollectedActivityCell;
struct UserHotActivityInfoModel;

// The own tab's state button.
class UserMyActivityCellDelegate {
public:
    virtual ~UserMyActivityCellDelegate() = default;
    virtual void CellButtonClick(UserMyActivityCell& cell, int funcType) = 0;
};

// The collected tab's remove button.
class UserCollectedActivityCellDelegate {
public:
    virtual ~UserCollectedActivityCellDelegate() = default;
    virtual void CellBottomButtonClick(UserCollectedActivityCell& cell) = 0;
};

// The layout and filling the three tabs' rows share: picture, title, the five tags, time, place,
// views and comments. Each tab's row adds its own element.
class UserActivityCell : public kit::TableViewCell {
public:
    UserActivityCell(ParticipantTab tab, const std::string& reuseIdentifier);
    void didCreate() override;
    void layoutSubviews() override;

    // Keeps the record and fills the row from it.
    virtual void setUserModel(const std::shared_ptr<UserHotActivityInfoModel>& record);
    std::shared_ptr<UserHotActivityInfoModel> userModel;

    std::shared_ptr<kit::View> topLine;
    std::shared_ptr<kit::ImageView> leftImage;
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

protected:
    ParticipantTab tab_;
    // The five tags in their order: type, organiser, online, vote, volunteer.
    std::vector<std::shared_ptr<kit::Label>> tags_;
};

// A hot activity: the corner badge of a recommended one.
class UserHotActivityCell : public UserActivityCell {
public:
    static constexpr const char* kIdentifier = "userHotActivityCells";
    UserHotActivityCell();
    void didCreate() override;
    void layoutSubviews() override;
    void setUserModel(const std::shared_ptr<UserHotActivityInfoModel>& record) override;
    std::shared_ptr<kit::ImageView> cornerImage;
};

// One of the user's own activities: the state button, and for a selected participant ("查看二维码",
// "普通活动") the congratulation and hint lines.
class UserMyActivityCell : public UserActivityCell {
public:
    static constexpr const char* kIdentifier = "userMyActivityCells";
    UserMyActivityCell();
    void didCreate() override;
    void layoutSubviews() override;
    void setUserModel(const std::shared_ptr<UserHotActivityInfoModel>& record) override;

    // The state button's kind: 0 "审核中", 1 "查看二维码", 2 "已完成签到", 3 "未通过", 4 "我已投票",
    // 5 "活动结束", 6 "普通活动". Drawn at the next setUserModel.
    int funcType = 0;
    std::weak_ptr<UserMyActivityCellDelegate> delegate;

    std::shared_ptr<kit::View> bottomLine;
    std::shared_ptr<kit::Button> multipleFuncsRButton;
    std::shared_ptr<kit::Label> congraduationLabel;
    std::shared_ptr<kit::Label> activityHintLabel;
};

// A collected activity: the button that removes it from the collection.
class UserCollectedActivityCell : public UserActivityCell {
public:
    static constexpr const char* kIdentifier = "userCollectedActCells";
    UserCollectedActivityCell();
    void didCreate() override;
    void layoutSubviews() override;
    std::weak_ptr<UserCollectedActivityCellDelegate> delegate;

    std::shared_ptr<kit::View> bottomLine;
    std::shared_ptr<kit::Button> bottomBtn;
};

// The state button's kind for a record of the own tab (by `auditedStatus` and `signin`); the
// earlier kind for a state that maps to none.
int funcTypeFor(const UserHotActivityInfoModel& record, int earlier);
int funcTypeFor(const kit::Value& record, int earlier);

class UserActivityController : public BSViewController,
                               public kit::TableViewDataSource,
                               public kit::TableViewDelegate,
                               public kit::RefreshTableViewDelegate,
                               public UserMyActivityCellDelegate,
                               public UserCollectedActivityCellDelegate {
public:
    static constexpr const char* kMyActivityNotify = "UserMyActivityNotify";
    static constexpr const char* kNeedRefreshNotify = "UserActivityConNeedRefreshData";

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    ParticipantTab activityType = ParticipantTab::Hot;
    // The rows shown, in the server's order; a later page is appended to them.
    std::vector<std::shared_ptr<UserHotActivityInfoModel>> userModel;
    // The page the next load-more asks for: 0 until a first page and after one whose `data` is
    // null, then 1, growing with every appended page.
    std::int64_t page = 0;
    // `recommend` of the last row of the hot tab's last first page: while it is 0 the hot tab's
    // next pages ask with "lastActivityId" 1.
    std::int64_t userRecommend = 0;
    // The parameters of the latest list request; only the reply to this very dictionary is applied.
    kit::Dictionary savedUserParams;
    const std::shared_ptr<PagedList>& list() const { return list_; }
    void chooseTab(ParticipantTab tab);
    void CellButtonClick(UserMyActivityCell& cell, int funcType) override;
    void CellBottomButtonClick(UserCollectedActivityCell& cell) override;
    // The own tab is shown again after a sign-in; the other tabs stay as they are.
    void needRefreshData();
    void stateButtonTapped(const UserHotActivityInfoModel& record, int funcType);
    // Takes the activity out of the collection; its first row goes once the server agrees.
    void removeCollected(const std::string& activityId);

    std::size_t numberOfRowsInSection(kit::TableView&, std::size_t) override;
    std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView&,
                                                              const kit::IndexPath&) override;
    std::optional<double> heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override;
    void didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override;
    void pullingTableViewDidStartRefreshing(kit::RefreshTableView&) override;
    void pullingTableViewDidStartLoading(kit::RefreshTableView&) override;

    std::shared_ptr<kit::RefreshTableView> tableView;
    // Back and the three tabs; made on first use and added to the view.
    const std::shared_ptr<ActivityTabBar>& naviBar();

private:
    void makeList();
    std::shared_ptr<PagedList> list_;
    std::shared_ptr<ActivityTabBar> naviBar_;
    // The reply the engine applied, read into the records.
    void pageApplied(const kit::Value& reply, bool first);
};

// The participant's hint over the lists: one message and a confirm button that closes it; a tap
// beside the message changes nothing.
class UserActivityHintController : public kit::ViewController {
public:
    explicit UserActivityHintController(std::string message);
    void viewDidLoad() override;
    void confirmBtnClick();
    std::shared_ptr<ActivityHintView> hintView;

private:
    std::string message_;
};

// The card of the sign-in code: the code's picture under the activity's title.
class UserCheckQueryCode : public kit::View {
public:
    static std::shared_ptr<UserCheckQueryCode> userCheckQueryCode();
    void didCreate() override;
    void layoutSubviews() override;
    std::shared_ptr<kit::ImageView> queryCodeImage;
    std::shared_ptr<kit::Label> activityTitleLabel;

private:
    std::shared_ptr<kit::View> card_;
};

// The participant's sign-in code for one activity, shown to the organiser's scanner.
class UserActivityScanController : public BSViewController {
public:
    static constexpr const char* kScannedNotify = "UserScanActivityNotify";
    std::string schoolId;
    std::string userId;
    std::string activityId;
    std::string activityTitle;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void setupQueryCodeView();
    // The sign-in went through: the lists reload their own tab and the code closes.
    void needPopViewController();

    // The card over the screen's whole area, made on first use: the code's answer may come before
    // the screen's view is loaded.
    const std::shared_ptr<UserCheckQueryCode>& queryCodeView();
    std::string imageURL;

private:
    std::shared_ptr<UserCheckQueryCode> queryCodeView_;
};

} // namespace pellak
