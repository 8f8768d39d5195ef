/*
 * Shows a school's activities to a participant in three tabs that share one table and one
 * PagedList engine. Choosing a tab swaps the engine's spec and asks for a first page; replies pass
 * through pageApplied into userModel, from which the table draws its cells. Cell buttons report
 * back through weak delegates, and the screen answers with a hint overlay, a sign-in code screen
 * or a request to drop a collected activity. A scan notification makes the code screen post
 * another one and pop itself, and the list then reloads if it is on the user's own tab.
 */
#include "activity/UserActivityController.h"

#include "CoreLib/Color+Custom.h"
#include "CoreLib/ViewController+HUD.h"
#include "activity/ActivityRecords.h"
#include "activity/AdminActivityController.h"
#include "activity/ListScreenView.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Font.h"
#include "kit/graphics/Image.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "net/Object+HttpWithSession.h"
#include "net/WebTools.h"
#include "widgets/ImageView+WebCache.h"
#include "widgets/MyMBProgressHUD.h"
#include "widgets/PagedList.h"

#include <algorithm>
#include <cmath>

namespace pellak {

namespace {

kit::Color userHex(const char* text) {
    return Custom::colorWithHexString(kit::Value(text));
}

// A key that was never stored reads as an empty string, so requests can still be built without it.
std::string userStored(const char* key) {
    return kit::UserDefaults::standard().stringForKey(key).value_or("");
}

// How the state button of a row in the user's own tab looks for one kind of state.
struct UserStateLook {
    const char* title;
    const char* background;
    const char* titleColour;
    bool border;
};

// The table is indexed by the numbers funcTypeFor returns, so its order must follow them: kind 2
// is the third entry, "已完成签到". A number outside 0 to 6 takes entry 0. The array is static, which
// keeps the returned reference valid after the call.
const UserStateLook& userLookOf(int funcType) {
    static const UserStateLook looks[] = {
        {"审核中", "#F7C645", "#FFFFFF", false},    {"查看二维码", "#F7C645", "#FFFFFF", false},
        {"已完成签到", "#FFFFFF", "#F7C645", true}, {"未通过", "#DFDFDF", "#000000", false},
        {"我已投票", "#FFFFFF", "#F7C645", true},   {"活动结束", "#DFDFDF", "#000000", false},
        {"普通活动", "#F7C645", "#FFFFFF", false},
    };
    return looks[funcType >= 0 && funcType <= 6 ? funcType : 0];
}

} // namespace

// Turns the server's audit status into the kind that picks the button's look and what a tap does.
// Status 3, for example, gives kind 2, while status 2 gives kind 3, so the two numberings must not
// be mixed up. An unknown status keeps the kind passed in as earlier.
int funcTypeFor(const UserHotActivityInfoModel& record, int earlier) {
    switch (record.auditedStatus) {
    case 0:
        return 0;
    case 1:
        // An approved record splits in two: with signin "1" it gets the button that opens the code
        // (kind 1), otherwise the plain one (kind 6), which does nothing when tapped.
        return record.signin == "1" ? 1 : 6;
    case 2:
        return 3;
    case 3:
        return 2;
    case -1:
        return 4;
    case -2:
        return 5;
    default:
        return earlier;
    }
}

int funcTypeFor(const kit::Value& record, int earlier) {
    auto read = UserHotActivityInfoModel::fromDictionary(record);
    // A record that can't be read is replaced by a freshly created model, whose default values
    // then decide the kind. The temporary lives until the whole return expression ends, so the
    // reference passed on stays valid during the call.
    return funcTypeFor(read ? *read : *UserHotActivityInfoModel::create(), earlier);
}

// ---- Rows ------------------------------------------------------------------------------------

UserActivityCell::UserActivityCell(ParticipantTab tab, const std::string& reuseIdentifier)
    : kit::TableViewCell(kit::TableViewCellStyle::Default, reuseIdentifier), tab_(tab) {}

// Makes the views that the three kinds of row have in common. Frames are left to layoutSubviews
// and contents to setUserModel; subclasses call this first and add their own views after it.
void UserActivityCell::didCreate() {
    kit::TableViewCell::didCreate();
    selectionStyle = kit::TableViewCellSelectionStyle::None;
    setBackgroundColor(userHex("#E7E7E7"));
    contentView()->setBackgroundColor(kit::Color::whiteColor());
    topLine = kit::create<kit::View>();
    topLine->setBackgroundColor(userHex("#E7E7E7"));
    contentView()->addSubview(topLine);
    leftImage = kit::create<kit::ImageView>();
    leftImage->setClipsToBounds(true);
    contentView()->addSubview(leftImage);
    describeLabel = kit::create<kit::Label>();
    describeLabel->setFont(kit::Font::systemFont(15));
    contentView()->addSubview(describeLabel);
    // One tag is made per colour, in the order in which setUserModel lists the names. Both loops
    // go by index, so a new tag needs a colour here and a name there.
    for (const char* colour : {"#6DF2EF", "#FD9379", "#F7C645", "#49D5A2", "#49D5A2"}) {
        auto tag = kit::create<kit::Label>();
        tag->setFont(kit::Font::systemFont(10));
        tag->setTextColor(kit::Color::whiteColor());
        tag->setTextAlignment(kit::TextAlignment::Center);
        tag->setBackgroundColor(userHex(colour));
        tag->layer.cornerRadius = 4;
        tag->setClipsToBounds(true);
        contentView()->addSubview(tag);
        tags_.push_back(tag);
    }
    // The named labels point to the same objects as tags_, so a change through either is seen by
    // both.
    activityTypeLabel = tags_[0];
    activityOriginzerLabel = tags_[1];
    activityOnlineNameLabel = tags_[2];
    activityVoteNameLabel = tags_[3];
    activityVolunterNameLabel = tags_[4];
    activityTime = kit::create<kit::Label>();
    activityAddrLabel = kit::create<kit::Label>();
    activityWatchNumLabel = kit::create<kit::Label>();
    activityCommentLabel = kit::create<kit::Label>();
    for (const auto& label : {activityTime, activityAddrLabel, activityWatchNumLabel, activityCommentLabel}) {
        label->setFont(kit::Font::systemFont(12));
        label->setTextColor(userHex("#999999"));
        contentView()->addSubview(label);
    }
    // Start and end with their minutes are a little wider than the row on a narrow phone: the
    // time shrinks a little rather than lose its end.
    activityTime->setAdjustsFontSizeToFitWidth(true);
    activityTime->setMinimumScaleFactor(0.8);
}

// Places the shared views from the current width. The text column starts at 130, which leaves 10
// points after the 110-point picture, and ends 10 points before the right edge.
void UserActivityCell::layoutSubviews() {
    kit::TableViewCell::layoutSubviews();
    const double width = contentView()->bounds().width();
    topLine->setFrame(kit::Rect(0, 0, width, 1));
    leftImage->setFrame(kit::Rect(10, 14, 110, 110));
    describeLabel->setFrame(kit::Rect(130, 14, width - 140, 20));
    double x = 130;
    for (const auto& tag : tags_) {
        // Hidden tags take no room, so the visible ones close up to the left.
        if (!tag->isHidden()) {
            // The width is estimated from the byte count: a Chinese character has three bytes in
            // UTF-8 and so counts 10 points, plus 14 for padding. A two-character name has 6 bytes
            // and gets 34 points, and the tag after it starts at 130 + 34 + 4 = 168. An empty tag
            // is still 14 wide.
            const double tagWidth = 14 + 10.0 * static_cast<double>(tag->text().value_or("").size()) / 3.0;
            tag->setFrame(kit::Rect(x, 40, tagWidth, 16));
            x += tagWidth + 4;
        }
    }
    activityTime->setFrame(kit::Rect(130, 64, width - 140, 15));
    activityAddrLabel->setFrame(kit::Rect(130, 84, width - 140, 15));
    // The view count takes the room its text needs; the comment count follows it.
    const double watchWidth =
        std::min(std::max(0.0, width - 168), std::ceil(activityWatchNumLabel->intrinsicContentSize().width));
    // In a row 320 wide the view count may take up to 152 points. If its text needs 60.2, it gets
    // 61, and the comment count starts at 199 with 111 left. Even at the cap, the comment count
    // keeps 20 points.
    activityWatchNumLabel->setFrame(kit::Rect(130, 104, watchWidth, 15));
    activityCommentLabel->setFrame(
        kit::Rect(138 + watchWidth, 104, std::max(0.0, width - 148 - watchWidth), 15));
}

// Fills the shared views from a record, which may be null or lack its body. An empty body then
// stands in, so the lines below can read its fields without further checks. Cells are reused, so
// each shared text and hidden flag is set again here.
void UserActivityCell::setUserModel(const std::shared_ptr<UserHotActivityInfoModel>& record) {
    userModel = record;
    const auto body = record && record->activityInfo ? record->activityInfo : UserActivityInfo::create();
    const auto text = [](const std::optional<std::string>& value) { return value.value_or(""); };
    WebCache::setImageWithURL(leftImage, text(body->userListImage),
                              kit::Image::named("ic_default_quadrate.png"));
    describeLabel->setText(text(body->userTitle));
    // names holds pointers rather than strings, so none must live as long as the loop that reads
    // them.
    const std::optional<std::string> none;
    const std::optional<std::string>* names[] = {
        record ? &record->typeName : &none, record ? &record->sponsorName : &none,
        record ? &record->onlineName : &none, record ? &record->voteName : &none,
        record ? &record->evaluateName : &none};
    for (std::size_t i = 0; i < tags_.size(); ++i) {
        // Only an empty name hides its tag; a missing one shows the tag empty.
        tags_[i]->setText(text(*names[i]));
        tags_[i]->setHidden(names[i]->has_value() && names[i]->value().empty());
    }
    activityTime->setText(text(body->userStartTime) + "至" + text(body->userEndTime));
    // An empty place is shown as "无", while a missing one leaves the label blank.
    activityAddrLabel->setText(body->userPlace && body->userPlace->empty() ? std::string("无")
                                                                           : text(body->userPlace));
    activityWatchNumLabel->setText(text(body->userPeopleCount) + "人浏览");
    activityCommentLabel->setText(text(body->userCommentCount));
    // Tag widths and the room for the view count depend on the texts just set, so the frames have
    // to be worked out again.
    setNeedsLayout();
}

UserHotActivityCell::UserHotActivityCell() : UserActivityCell(ParticipantTab::Hot, kIdentifier) {}

void UserHotActivityCell::didCreate() {
    UserActivityCell::didCreate();
    cornerImage = kit::create<kit::ImageView>();
    cornerImage->setImage(kit::Image::named("ic_recommend"));
    contentView()->addSubview(cornerImage);
}

void UserHotActivityCell::layoutSubviews() {
    UserActivityCell::layoutSubviews();
    // The badge shares its top left corner with the picture and lies over it, as it was added
    // later.
    cornerImage->setFrame(kit::Rect(10, 14, 30, 30));
}

void UserHotActivityCell::setUserModel(const std::shared_ptr<UserHotActivityInfoModel>& record) {
    UserActivityCell::setUserModel(record);
    // The flag is set for both outcomes, so a reused cell can't keep the badge of the record it
    // showed before.
    cornerImage->setHidden(!record || record->recommend == 0);
}

UserMyActivityCell::UserMyActivityCell() : UserActivityCell(ParticipantTab::Mine, kIdentifier) {}

void UserMyActivityCell::didCreate() {
    UserActivityCell::didCreate();
    bottomLine = kit::create<kit::View>();
    bottomLine->setBackgroundColor(userHex("#F2F2F2"));
    contentView()->addSubview(bottomLine);
    congraduationLabel = kit::create<kit::Label>();
    congraduationLabel->setFont(kit::Font::systemFont(13));
    congraduationLabel->setTextColor(userHex("#32CB97"));
    congraduationLabel->setText(std::string("恭喜你，已入选该活动！"));
    // Both lines start hidden; setUserModel shows them when the record's kind calls for it.
    congraduationLabel->setHidden(true);
    contentView()->addSubview(congraduationLabel);
    activityHintLabel = kit::create<kit::Label>();
    activityHintLabel->setFont(kit::Font::systemFont(11));
    activityHintLabel->setTextColor(userHex("#999999"));
    activityHintLabel->setText(std::string("请按时参加活动"));
    activityHintLabel->setHidden(true);
    contentView()->addSubview(activityHintLabel);
    multipleFuncsRButton = kit::create<kit::Button>(kit::ButtonType::Custom);
    multipleFuncsRButton->titleLabel()->setFont(kit::Font::systemFont(13));
    multipleFuncsRButton->layer.cornerRadius = 4;
    multipleFuncsRButton->setClipsToBounds(true);
    multipleFuncsRButton->setBackgroundColor(userHex("#F7C645"));
    contentView()->addSubview(multipleFuncsRButton);
    // The cell owns the button and the button keeps this action, so the cell is bound weakly to
    // avoid a cycle. funcType is read at the time of the tap, which gives the kind of the record
    // now shown. With the delegate gone, the tap does nothing.
    multipleFuncsRButton->addTarget(
        kit::ControlEventTouchUpInside,
        kit::weakly(sharedAs<UserMyActivityCell>(), [](UserMyActivityCell& me, kit::Control&) {
            if (auto list = me.delegate.lock()) {
                list->CellButtonClick(me, me.funcType);
            }
        }));
}

// Puts the user's own extras below the shared part. The two lines of text end at width - 110,
// which leaves 10 points before the button.
void UserMyActivityCell::layoutSubviews() {
    UserActivityCell::layoutSubviews();
    const double width = contentView()->bounds().width();
    bottomLine->setFrame(kit::Rect(0, contentView()->bounds().height() - 1, width, 1));
    congraduationLabel->setFrame(kit::Rect(10, 132, width - 120, 17));
    activityHintLabel->setFrame(kit::Rect(10, 151, width - 120, 14));
    multipleFuncsRButton->setFrame(kit::Rect(width - 100, 130, 90, 32));
}

// Draws the state button from funcType, which is not worked out here: the caller must set it
// first, or the button shows the kind of an earlier record.
void UserMyActivityCell::setUserModel(const std::shared_ptr<UserHotActivityInfoModel>& record) {
    UserActivityCell::setUserModel(record);
    const auto& look = userLookOf(funcType);
    multipleFuncsRButton->setTitle(std::string(look.title));
    multipleFuncsRButton->setBackgroundColor(userHex(look.background));
    multipleFuncsRButton->setTitleColor(userHex(look.titleColour));
    // The border colour is set even when no border is drawn; the width alone switches it on for
    // kinds 2 and 4.
    multipleFuncsRButton->layer.borderWidth = look.border ? 1 : 0;
    multipleFuncsRButton->layer.borderColor = userHex("#F7C645");
    // A selected participant is congratulated and told what comes next.
    const bool selected = funcType == 1 || funcType == 6;
    congraduationLabel->setHidden(!selected);
    activityHintLabel->setHidden(!selected);
}

UserCollectedActivityCell::UserCollectedActivityCell()
    : UserActivityCell(ParticipantTab::Collected, kIdentifier) {}

void UserCollectedActivityCell::didCreate() {
    UserActivityCell::didCreate();
    bottomLine = kit::create<kit::View>();
    bottomLine->setBackgroundColor(userHex("#F2F2F2"));
    contentView()->addSubview(bottomLine);
    bottomBtn = kit::create<kit::Button>(kit::ButtonType::Custom);
    bottomBtn->titleLabel()->setFont(kit::Font::systemFont(13));
    bottomBtn->layer.cornerRadius = 4;
    bottomBtn->setClipsToBounds(true);
    bottomBtn->setTitle(std::string("取消收藏"));
    bottomBtn->setTitleColor(userHex("#FD5056"));
    bottomBtn->setBackgroundColor(kit::Color::whiteColor());
    bottomBtn->layer.borderWidth = 1;
    bottomBtn->layer.borderColor = userHex("#FD5056");
    contentView()->addSubview(bottomBtn);
    // As in the user's own rows, the action holds the cell weakly and goes through a weak
    // delegate, so neither the button nor the cell keeps its owner alive.
    bottomBtn->addTarget(
        kit::ControlEventTouchUpInside,
        kit::weakly(sharedAs<UserCollectedActivityCell>(), [](UserCollectedActivityCell& me, kit::Control&) {
            if (auto list = me.delegate.lock()) {
                list->CellBottomButtonClick(me);
            }
        }));
}

void UserCollectedActivityCell::layoutSubviews() {
    UserActivityCell::layoutSubviews();
    const double width = contentView()->bounds().width();
    bottomLine->setFrame(kit::Rect(0, contentView()->bounds().height() - 1, width, 1));
    // The button ends at 200, so it needs the taller row of 214 that heightForRowAtIndexPath gives
    // this tab.
    bottomBtn->setFrame(kit::Rect(width - 100, 168, 90, 32));
}

// ---- The lists ---------------------------------------------------------------------------------

void UserActivityController::makeList() {
    // The engine is made once, with the spec of the tab chosen at that moment; chooseTab later
    // replaces the spec and keeps the engine and the callbacks set here.
    list_ = kit::create<PagedList>(
        participantListSpec(userStored("userSchoolId"), userStored("userIdNumber"), activityType));
    list_->view = listScreenView(
        sharedAs<BSViewController>(),
        [](BSViewController& screen) { return static_cast<UserActivityController&>(screen).tableView; },
        // A tab's first page opens at its first row, wherever the tab before it was scrolled to.
        ListScreenLook{.scrollsToTop = true});
    list_->decorate =
        kit::weakly(sharedAs<UserActivityController>(),
                    [](UserActivityController& me, kit::Dictionary& params, bool first) {
                        // Applies to later pages of the hot tab when the first page was empty or
                        // its last record had recommend 0. The value is fixed by that first page,
                        // so the pages after it in the same run are treated alike.
                        if (!first && me.activityType == ParticipantTab::Hot && me.userRecommend == 0) {
                            params.set("lastActivityId", kit::Value(1));
                        }
                        me.savedUserParams = params;
                    });
    // Hands replies to pageApplied, which keeps userModel in step with the engine's own rows.
    list_->replyApplied = kit::weakly(sharedAs<UserActivityController>(),
                                      [](UserActivityController& me, const kit::Value& reply, bool first) {
                                          me.pageApplied(reply, first);
                                      });
}

// Brings a reply into userModel. A first page replaces what was there; a later page is appended,
// provided the engine has moved on.
void UserActivityController::pageApplied(const kit::Value& reply, bool first) {
    auto received = UserHotActivityInfoModel::listFromArray(reply["data"]["data"]);
    if (first) {
        userModel = std::move(received);
        page = list_->nextPage();
        if (activityType == ParticipantTab::Hot) {
            // Read from the last record of the first page, and used by decorate when it builds the
            // requests for the pages after it.
            userRecommend = userModel.empty() ? 0 : userModel.back()->recommend;
        }
        return;
    }
    // The engine moves its page on only when the page continues the list; a page past the end
    // adds nothing.
    if (list_->nextPage() != page) {
        userModel.insert(userModel.end(), received.begin(), received.end());
        page = list_->nextPage();
    }
}

// Makes the bar on the first call, adds it to the view and returns the same bar from then on. Its
// actions hold the screen weakly, because the screen owns the bar.
const std::shared_ptr<ActivityTabBar>& UserActivityController::naviBar() {
    if (!naviBar_) {
        const auto self = sharedAs<UserActivityController>();
        const std::pair<const char*, ParticipantTab> tabs[] = {{"热门活动", ParticipantTab::Hot},
                                                               {"我的活动", ParticipantTab::Mine},
                                                               {"我的收藏", ParticipantTab::Collected}};
        ActivityBarSpec bar;
        bar.back = kit::weakly(self, [](UserActivityController& me) {
            if (auto navigation = me.navigationController()) {
                navigation->popViewController(true);
            }
        });
        for (const auto& [title, tab] : tabs) {
            // The init capture gives the action its own copy of tab, which it needs as it runs
            // long after the loop variable is gone.
            bar.tabs.push_back(
                {title, kit::weakly(self, [tab = tab](UserActivityController& me) { me.chooseTab(tab); })});
        }
        bar.lineWidth = 40;
        naviBar_ = ActivityTabBar::make(std::move(bar), kit::Screen::main().bounds().width());
        view()->addSubview(naviBar_);
    }
    return naviBar_;
}

// Reloads when the user's own tab is showing. The other tabs need nothing here, since chooseTab
// asks for a first page whenever a tab is chosen.
void UserActivityController::needRefreshData() {
    if (activityType == ParticipantTab::Mine) {
        chooseTab(ParticipantTab::Mine);
    }
}

// The order matters: chooseTab works on tableView, so the table must be made before the first tab
// is chosen.
void UserActivityController::viewDidLoad() {
    BSViewController::viewDidLoad();
    hidesBottomBarWhenPushed = true;
    view()->setBackgroundColor(userHex("#E7E7E7"));
    const auto bounds = kit::Screen::main().bounds();
    tableView = kit::create<kit::RefreshTableView>(kit::Rect(0, 64, bounds.width(), bounds.height() - 64),
                                                   kit::TableViewStyle::Plain);
    tableView->setBackgroundColor(userHex("#E7E7E7"));
    tableView->setSeparatorStyle(kit::TableViewCellSeparatorStyle::None);
    auto self = sharedAs<UserActivityController>();
    tableView->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
    tableView->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
    tableView->setPullingDelegate(std::static_pointer_cast<kit::RefreshTableViewDelegate>(self));
    view()->addSubview(tableView);
    // Called for its effect: the bar is made and added after the table, so it lies above it.
    naviBar();
    // The screen has its own bar with a back action, so the navigation controller's bar would be a
    // second one.
    if (auto navigation = navigationController()) {
        navigation->setNavigationBarHidden(true, false);
    }
    chooseTab(ParticipantTab::Hot);
    // Both notifications lead to the same reload. The second is the one that the code screen posts
    // after a scan.
    for (const char* name : {kMyActivityNotify, kNeedRefreshNotify}) {
        kit::NotificationCenter::defaultCenter().addObserver(
            std::weak_ptr<const void>(self), name, nullptr,
            kit::weakly(self,
                        [](UserActivityController& me, const kit::Notification&) { me.needRefreshData(); }));
    }
}

// The code screen shows the navigation bar when it appears, so the bar must be hidden again on the
// way back, when viewDidLoad doesn't run a second time.
void UserActivityController::viewWillAppear(bool animated) {
    BSViewController::viewWillAppear(animated);
    hidesBottomBarWhenPushed = true;
    if (auto navigation = navigationController()) {
        navigation->setNavigationBarHidden(true, false);
    }
}

// Starts a tab from its first page, also when it is the current one, which is how needRefreshData
// reloads. activityType comes first because makeList and the spec both read it. The stored ids are
// read anew at each choice, so a changed user or school is picked up.
void UserActivityController::chooseTab(ParticipantTab tab) {
    activityType = tab;
    if (!list_) {
        makeList();
    }
    // One engine for the three tabs: a reply for the tab left behind is dropped by its guard.
    list_->mutableSpec() =
        participantListSpec(userStored("userSchoolId"), userStored("userIdNumber"), activityType);
    // The end reached in the tab before must not stop this one from loading, so it is cleared in
    // both the table and the engine before the request goes out.
    tableView->resetNoMoreData();
    list_->clearEnd();
    list_->loadFirst(true);
}

std::size_t UserActivityController::numberOfRowsInSection(kit::TableView&, std::size_t) {
    // Rows are counted from userModel and not from the engine, so whatever removes a row has to
    // take it out of both.
    return userModel.size();
}

// Collected rows are 40 points taller, because their button sits lower than the one in the user's
// own rows, which ends at 162.
std::optional<double> UserActivityController::heightForRowAtIndexPath(kit::TableView&,
                                                                      const kit::IndexPath&) {
    return activityType == ParticipantTab::Collected ? 214.0 : 174.0;
}

// Gives a cell of the class that belongs to the current tab. An index past the end or a null
// record gives nullptr.
std::shared_ptr<kit::TableViewCell>
UserActivityController::cellForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& path) {
    if (path.row >= userModel.size() || !userModel[path.row]) {
        return nullptr;
    }
    const auto& record = userModel[path.row];
    auto self = sharedAs<UserActivityController>();
    switch (activityType) {
    case ParticipantTab::Mine: {
        // The cast gives null when there is no cell to reuse, and a new one is then made.
        auto cell = std::dynamic_pointer_cast<UserMyActivityCell>(
            table.dequeueReusableCellWithIdentifier(UserMyActivityCell::kIdentifier));
        if (!cell) {
            cell = kit::create<UserMyActivityCell>();
        }
        // The state is drawn when the record is set: its kind first.
        cell->funcType = funcTypeFor(*record, cell->funcType);
        cell->setUserModel(record);
        // The cell keeps this as a weak pointer, so the table's cells don't hold the screen.
        cell->delegate = std::static_pointer_cast<UserMyActivityCellDelegate>(self);
        return cell;
    }
    case ParticipantTab::Collected: {
        auto cell = std::dynamic_pointer_cast<UserCollectedActivityCell>(
            table.dequeueReusableCellWithIdentifier(UserCollectedActivityCell::kIdentifier));
        if (!cell) {
            cell = kit::create<UserCollectedActivityCell>();
        }
        cell->setUserModel(record);
        cell->delegate = std::static_pointer_cast<UserCollectedActivityCellDelegate>(self);
        return cell;
    }
    case ParticipantTab::Hot:
        // The hot tab is handled after the switch, so the function ends in a return on that path
        // too.
        break;
    }
    auto cell = std::dynamic_pointer_cast<UserHotActivityCell>(
        table.dequeueReusableCellWithIdentifier(UserHotActivityCell::kIdentifier));
    if (!cell) {
        cell = kit::create<UserHotActivityCell>();
    }
    cell->setUserModel(record);
    return cell;
}

void UserActivityController::CellButtonClick(UserMyActivityCell& cell, int funcType) {
    // A cell that has no record yet ignores the tap.
    if (cell.userModel) {
        stateButtonTapped(*cell.userModel, funcType);
    }
}

void UserActivityController::CellBottomButtonClick(UserCollectedActivityCell& cell) {
    if (cell.userModel) {
        // The id is taken from the record and not from the row's position, which may have changed
        // by the time the request is answered.
        removeCollected(cell.userModel->activityId.value_or(""));
    }
}

void UserActivityController::didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath& path) {
    if (path.row < userModel.size() && userModel[path.row]) {
        openActivityPage(sharedAs<kit::ViewController>(), userModel[path.row]->activityId.value_or(""));
    }
}

void UserActivityController::pullingTableViewDidStartRefreshing(kit::RefreshTableView&) {
    pullFirstPage(list_);
}

void UserActivityController::pullingTableViewDidStartLoading(kit::RefreshTableView&) {
    pullNextPage(list_);
}

// Kinds 0, 3 and 5 explain themselves in a hint, and kind 1 opens the sign-in code. Kinds 2, 4 and
// 6 fall to the default and do nothing.
void UserActivityController::stateButtonTapped(const UserHotActivityInfoModel& record, int funcType) {
    std::string hint;
    switch (funcType) {
    case 0:
        hint = "请耐心等待，审核人员正在努力中！";
        break;
    case 3:
        hint = "对不起，您没有通过审核";
        break;
    case 5:
        hint = "对不起，活动已结束";
        break;
    case 1: {
        auto navigation = navigationController();
        if (!navigation) {
            return;
        }
        auto code = kit::create<UserActivityScanController>();
        code->setTitle(std::string("扫一扫"));
        code->schoolId = userStored("userSchoolId");
        code->userId = userStored("userIdNumber");
        code->activityId = record.activityId.value_or("");
        code->activityTitle =
            record.activityInfo ? record.activityInfo->userTitle.value_or("") : std::string();
        // The request reads the ids set above, so they must be in place before this call. It
        // starts before the push, and its reply handler can cope with a view that hasn't loaded
        // yet.
        code->setupQueryCodeView();
        navigation->pushViewController(code, true);
        return;
    }
    default:
        return;
    }
    // Presented over the current context, so the list stays visible through the half-clear
    // background. The navigation controller presents it if there is one, which covers the whole
    // stack and not just this screen.
    auto overlay = kit::create<UserActivityHintController>(hint);
    overlay->modalPresentationStyle = kit::ModalPresentationStyle::OverCurrentContext;
    (navigationController() ? std::static_pointer_cast<kit::ViewController>(navigationController())
                            : sharedAs<kit::ViewController>())
        ->presentViewController(overlay, false);
}

// Asks the server to drop a collected activity and, in the callback, takes its row off without
// loading the list again.
void UserActivityController::removeCollected(const std::string& activityId) {
    kit::Dictionary params{{"schoolId", kit::Value(userStored("userSchoolId"))},
                           {"activityId", kit::Value(activityId)},
                           {"userId", kit::Value(userStored("userIdNumber"))}};
    list_->change(PagedList::Change{ActivityRoutes::kRemoveCollected, params, false,
                                    kit::weakly(sharedAs<UserActivityController>(),
                                                [activityId](UserActivityController& me, const kit::Value&) {
                                                    // The first row of the activity goes, from the records
                                                    // shown and from the engine's rows alike.
                                                    auto& rows = me.list_->mutableRows();
                                                    for (auto it = rows.begin(); it != rows.end(); ++it) {
                                                        if ((*it)["activityId"].stringValue() == activityId) {
                                                            // Erasing makes the iterator invalid, so the loop
                                                            // has to stop right here.
                                                            rows.erase(it);
                                                            break;
                                                        }
                                                    }
                                                    auto& shown = me.userModel;
                                                    for (auto it = shown.begin(); it != shown.end(); ++it) {
                                                        // Null records are skipped before their id is read.
                                                        if (*it &&
                                                            (*it)->activityId.value_or("") == activityId) {
                                                            shown.erase(it);
                                                            break;
                                                        }
                                                    }
                                                    // The table is reloaded last, once userModel has its
                                                    // new length.
                                                    me.tableView->reloadData();
                                                })});
}

// ---- The hint -------------------------------------------------------------------------------

UserActivityHintController::UserActivityHintController(std::string message) : message_(std::move(message)) {}

// The message waits in message_ from construction until here, because the label that shows it
// doesn't exist earlier.
void UserActivityHintController::viewDidLoad() {
    kit::ViewController::viewDidLoad();
    view()->setBackgroundColor(kit::Color::colorWithWhite(0, 0.6));
    hintView = ActivityHintView::activityHintView();
    hintView->hintLabel->setText(message_);
    hintView->confirmed =
        kit::weakly(sharedAs<UserActivityHintController>(), &UserActivityHintController::confirmBtnClick);
    view()->addSubview(hintView);
}

void UserActivityHintController::confirmBtnClick() {
    // Closes without animation, just as stateButtonTapped presents it.
    dismissViewController(false);
}

// ---- The sign-in code --------------------------------------------------------------------------

std::shared_ptr<UserCheckQueryCode> UserCheckQueryCode::userCheckQueryCode() {
    return kit::create<UserCheckQueryCode>();
}

void UserCheckQueryCode::didCreate() {
    kit::View::didCreate();
    setBackgroundColor(userHex("#E7E7E7"));
    card_ = kit::create<kit::View>();
    card_->setBackgroundColor(kit::Color::whiteColor());
    card_->layer.cornerRadius = 8;
    addSubview(card_);
    activityTitleLabel = kit::create<kit::Label>();
    activityTitleLabel->setTextAlignment(kit::TextAlignment::Center);
    activityTitleLabel->setFont(kit::Font::boldSystemFont(16));
    card_->addSubview(activityTitleLabel);
    queryCodeImage = kit::create<kit::ImageView>();
    card_->addSubview(queryCodeImage);
}

// Sizes follow from the width. At 375 the card is 315 wide and 385 high, and the code is a square
// of 255 from 50 to 305. The lower bounds of 0 keep sizes from going negative while the view is
// still narrow or has no size.
void UserCheckQueryCode::layoutSubviews() {
    kit::View::layoutSubviews();
    const double width = bounds().width();
    card_->setFrame(kit::Rect(30, 40, std::max(0.0, width - 60), std::max(0.0, width + 10)));
    // Read back from the card, so its frame must be set first.
    const double cardWidth = card_->bounds().width();
    activityTitleLabel->setFrame(kit::Rect(10, 14, std::max(0.0, cardWidth - 20), 24));
    const double side = std::max(0.0, cardWidth - 60);
    queryCodeImage->setFrame(kit::Rect(30, 50, side, side));
}

// Returns the one card, making it if needed. The first call to view() can run viewDidLoad, which
// calls this method again and makes the card; the check after it then finds that card. Checking
// before view() would let the outer call add a second one.
const std::shared_ptr<UserCheckQueryCode>& UserActivityScanController::queryCodeView() {
    // Loading the view may make the card itself.
    const auto root = view();
    if (queryCodeView_) {
        return queryCodeView_;
    }
    queryCodeView_ = UserCheckQueryCode::userCheckQueryCode();
    queryCodeView_->setFrame(kit::Rect(0, 0, root->bounds().width(), root->bounds().height()));
    queryCodeView_->layoutIfNeeded();
    root->addSubview(queryCodeView_);
    return queryCodeView_;
}

void UserActivityScanController::viewDidLoad() {
    BSViewController::viewDidLoad();
    view()->setBackgroundColor(userHex("#E7E7E7"));
    queryCodeView();
    // The observer and its action are both weak, so waiting for a scan doesn't keep the screen
    // alive.
    kit::NotificationCenter::defaultCenter().addObserver(
        std::weak_ptr<const void>(sharedAs<UserActivityScanController>()), kScannedNotify, nullptr,
        kit::weakly(
            sharedAs<UserActivityScanController>(),
            [](UserActivityScanController& me, const kit::Notification&) { me.needPopViewController(); }));
}

// Tells the list by notification, so this screen needs no pointer to it, and then goes back to it.
void UserActivityScanController::needPopViewController() {
    kit::NotificationCenter::defaultCenter().post(UserActivityController::kNeedRefreshNotify);
    if (auto navigation = navigationController()) {
        navigation->popViewController(true);
    }
}

void UserActivityScanController::viewWillAppear(bool animated) {
    BSViewController::viewWillAppear(animated);
    if (auto navigation = navigationController()) {
        // The list screen hides this bar, so it is shown again here to give the title and the way
        // back.
        navigation->setNavigationBarHidden(false, false);
    }
}

// Asks the server for the address of the code picture and fills the card from the reply. The
// callbacks hold the screen strongly, so it lives until the answer comes, even if the user has
// left it.
void UserActivityScanController::setupQueryCodeView() {
    MyMBProgressHUD::show(std::string("请稍等"));
    kit::Dictionary params{
        {"schoolId", kit::Value(schoolId)}, {"uid", kit::Value(userId)}, {"aid", kit::Value(activityId)}};
    auto self = sharedAs<UserActivityScanController>();
    WebTools::webTools_UserTempGetRequest(
        HttpWithSession::routeServer() + ActivityRoutes::kLookCode, kit::Value(params.mutableCopy()),
        [self](const kit::Value& reply) {
            // Hidden before anything is checked, so none of the early returns leaves the waiting
            // sign on the screen.
            MyMBProgressHUD::hidden();
            // A refusal leaves the card empty and says nothing; a missing `error` reads 0.
            if (reply["error"].integerValue() != 0) {
                return;
            }
            if (!reply["data"].isText()) {
                // An answer without the picture's address: nothing to show, and the person is told.
                HUD::showToast(self, std::string("加载失败"));
                return;
            }
            // The text is read after the isText check above, so there is a value to take.
            self->imageURL = *reply["data"].text();
            // Goes through the accessor and not the field: the reply may come before the view has
            // loaded, and the call then makes the card.
            const auto& card = self->queryCodeView();
            WebCache::setImageWithURL(card->queryCodeImage, self->imageURL, nullptr);
            card->activityTitleLabel->setText(self->activityTitle);
        },
        [self](const kit::Error&) {
            // A failed request also has to take the waiting sign down; the card stays as it was.
            MyMBProgressHUD::hidden();
            HUD::showToast(self, std::string("加载失败"));
        });
}

} // namespace pellak
