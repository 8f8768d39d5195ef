#pragma once
// The participant's activity lists ("UserActivityController"): hot activities of the school, the
// user's own activities with their state button, and the collected activities with a remove
// button, in three tabs of the screen's own bar. A row opens the activity's page; "查看二维码"
// opens the participant's sign-in code (UserActivityScanController), which closes itself once the
// sign-in is pushed. The own tab reloads on "UserMyActivityNotify" and
// "UserActivityConNeedRefreshData".

#include "activity/ActivityLists.h"
#include "base/BSViewController.h"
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

// The row of the three tabs; the own tab shows the state button, the collected tab the remove
// button, the hot tab the corner badge of recommended activities.
class UserActivityCell : public kit::TableViewCell {
public:
    UserActivityCell(ParticipantTab tab, const std::string& reuseIdentifier);
    void didCreate() override;
    void layoutSubviews() override;

    // The state button's kind (own tab): 0 "审核中", 1 "查看二维码", 2 "已完成签到", 3 "未通过",
    // 4 "我已投票", 5 "活动结束", 6 "普通活动".
    int funcType = 0;
    void setUserModel(const kit::Value& record);
    const kit::Value& record() const { return record_; }
    std::function<void(UserActivityCell&)> buttonTapped;

    std::shared_ptr<kit::ImageView> leftImage;
    std::shared_ptr<kit::ImageView> cornerImage;
    std::shared_ptr<kit::Label> describeLabel;
    std::vector<std::shared_ptr<kit::Label>> tags;
    std::shared_ptr<kit::Label> activityTime;
    std::shared_ptr<kit::Label> activityAddrLabel;
    std::shared_ptr<kit::Label> activityWatchNumLabel;
    std::shared_ptr<kit::Label> activityCommentLabel;
    std::shared_ptr<kit::Button> button;
    // Own tab: the lines under the picture for a selected participant ("查看二维码", "普通活动").
    std::shared_ptr<kit::Label> congraduationLabel;
    std::shared_ptr<kit::Label> activityHintLabel;

private:
    ParticipantTab tab_;
    kit::Value record_;
};

// The state button's kind for a record of the own tab (by `auditedStatus` and `signin`); the
// earlier kind for a state that maps to none.
int funcTypeFor(const kit::Value& record, int earlier);

class UserActivityController : public BSViewController,
                               public kit::TableViewDataSource,
                               public kit::TableViewDelegate,
                               public kit::RefreshTableViewDelegate {
public:
    static constexpr const char* kMyActivityNotify = "UserMyActivityNotify";
    static constexpr const char* kNeedRefreshNotify = "UserActivityConNeedRefreshData";

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    ParticipantTab activityType = ParticipantTab::Hot;
    const std::shared_ptr<PagedList>& list() const { return list_; }
    void chooseTab(ParticipantTab tab);
    void stateButtonTapped(const kit::Value& record, int funcType);
    void removeCollected(const kit::Value& record);

    std::size_t numberOfRowsInSection(kit::TableView&, std::size_t) override;
    std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView&,
                                                              const kit::IndexPath&) override;
    std::optional<double> heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override;
    void didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override;
    void pullingTableViewDidStartRefreshing(kit::RefreshTableView&) override;
    void pullingTableViewDidStartLoading(kit::RefreshTableView&) override;

    std::shared_ptr<kit::RefreshTableView> tableView;
    std::vector<std::shared_ptr<kit::Button>> tabButtons;
    std::shared_ptr<kit::View> userIndicator;

private:
    void makeList();
    void buildBar();
    std::shared_ptr<PagedList> list_;
    // The hot tab's paging asks with "lastActivityId" 1 while the last first page's last row is
    // not recommended.
    std::int64_t userRecommend_ = 0;
};

// The hint panel's confirm button.
class UserActivityHintViewDelegate {
public:
    virtual ~UserActivityHintViewDelegate() = default;
    virtual void confirmBtnClick() {}
};

// The hint panel: the message and its confirm button.
class UserActivityHintView : public kit::View {
public:
    static std::shared_ptr<UserActivityHintView> userActivityHintView();
    void didCreate() override;
    std::shared_ptr<kit::Label> hintLabel;
    std::shared_ptr<kit::Button> confirmButton;
    std::weak_ptr<UserActivityHintViewDelegate> delegate;
};

// The participant's hint over the lists: one message and a confirm button that closes it; a tap
// beside the message changes nothing.
class UserActivityHintController : public kit::ViewController, public UserActivityHintViewDelegate {
public:
    explicit UserActivityHintController(std::string message);
    void viewDidLoad() override;
    void confirmBtnClick() override;
    std::shared_ptr<UserActivityHintView> hintView;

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
