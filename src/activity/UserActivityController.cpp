#include "activity/UserActivityController.h"

#include "CoreLib/Color+Custom.h"
#include "CoreLib/ViewController+HUD.h"
#include "activity/AdminActivityController.h"
#include "activity/ListScreenView.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/graphics/Font.h"
#include "kit/graphics/Image.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "net/Object+HttpWithSession.h"
#include "net/WebTools.h"
#include "widgets/GradualColorLayerTool.h"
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

std::string userStored(const char* key) {
    return kit::UserDefaults::standard().stringForKey(key).value_or("");
}

const char* userIdentifierFor(ParticipantTab tab) {
    switch (tab) {
    case ParticipantTab::Hot:
        return "userHotActivityCells";
    case ParticipantTab::Mine:
        return "userMyActivityCells";
    case ParticipantTab::Collected:
        return "userCollectedActCells";
    }
    return "userHotActivityCells";
}

struct UserStateLook {
    const char* title;
    const char* background;
    const char* titleColour;
    bool border;
};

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

int funcTypeFor(const kit::Value& record, int earlier) {
    switch (record["auditedStatus"].integerValue()) {
    case 0:
        return 0;
    case 1:
        return record["signin"].stringValue() == "1" ? 1 : 6;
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

// ---- Row ---------------------------------------------------------------------------------------

UserActivityCell::UserActivityCell(ParticipantTab tab, const std::string& reuseIdentifier)
    : kit::TableViewCell(kit::TableViewCellStyle::Default, reuseIdentifier), tab_(tab) {}

void UserActivityCell::didCreate() {
    kit::TableViewCell::didCreate();
    selectionStyle = kit::TableViewCellSelectionStyle::None;
    setBackgroundColor(userHex("#E7E7E7"));
    contentView()->setBackgroundColor(kit::Color::whiteColor());
    leftImage = kit::create<kit::ImageView>();
    leftImage->setClipsToBounds(true);
    contentView()->addSubview(leftImage);
    cornerImage = kit::create<kit::ImageView>();
    cornerImage->setImage(kit::Image::named("ic_recommend"));
    contentView()->addSubview(cornerImage);
    describeLabel = kit::create<kit::Label>();
    describeLabel->setFont(kit::Font::systemFont(15));
    contentView()->addSubview(describeLabel);
    for (const char* colour : {"#6DF2EF", "#FD9379", "#F7C645", "#49D5A2", "#49D5A2"}) {
        auto tag = kit::create<kit::Label>();
        tag->setFont(kit::Font::systemFont(10));
        tag->setTextColor(kit::Color::whiteColor());
        tag->setTextAlignment(kit::TextAlignment::Center);
        tag->setBackgroundColor(userHex(colour));
        tag->layer.cornerRadius = 4;
        tag->setClipsToBounds(true);
        contentView()->addSubview(tag);
        tags.push_back(tag);
    }
    activityTime = kit::create<kit::Label>();
    activityAddrLabel = kit::create<kit::Label>();
    activityWatchNumLabel = kit::create<kit::Label>();
    activityCommentLabel = kit::create<kit::Label>();
    for (const auto& label : {activityTime, activityAddrLabel, activityWatchNumLabel, activityCommentLabel}) {
        label->setFont(kit::Font::systemFont(12));
        label->setTextColor(userHex("#999999"));
        contentView()->addSubview(label);
    }
    if (tab_ == ParticipantTab::Mine) {
        congraduationLabel = kit::create<kit::Label>();
        congraduationLabel->setFont(kit::Font::systemFont(13));
        congraduationLabel->setTextColor(userHex("#32CB97"));
        congraduationLabel->setText(std::string("恭喜你，已入选该活动！"));
        congraduationLabel->setHidden(true);
        contentView()->addSubview(congraduationLabel);
        activityHintLabel = kit::create<kit::Label>();
        activityHintLabel->setFont(kit::Font::systemFont(11));
        activityHintLabel->setTextColor(userHex("#999999"));
        activityHintLabel->setText(std::string("请按时参加活动"));
        activityHintLabel->setHidden(true);
        contentView()->addSubview(activityHintLabel);
    }
    // Start and end with their minutes are a little wider than the row on a narrow phone: the
    // time shrinks a little rather than lose its end.
    activityTime->setAdjustsFontSizeToFitWidth(true);
    activityTime->setMinimumScaleFactor(0.8);
    button = kit::create<kit::Button>(kit::ButtonType::Custom);
    button->titleLabel()->setFont(kit::Font::systemFont(13));
    button->layer.cornerRadius = 4;
    button->setClipsToBounds(true);
    button->setHidden(tab_ == ParticipantTab::Hot);
    if (tab_ == ParticipantTab::Collected) {
        button->setTitle(std::string("取消收藏"));
        button->setTitleColor(userHex("#FD5056"));
        button->setBackgroundColor(kit::Color::whiteColor());
        button->layer.borderWidth = 1;
        button->layer.borderColor = userHex("#FD5056");
    }
    contentView()->addSubview(button);
    std::weak_ptr<UserActivityCell> weak = sharedAs<UserActivityCell>();
    button->addTarget(kit::ControlEventTouchUpInside, [weak](kit::Control&) {
        if (auto me = weak.lock(); me && me->buttonTapped) {
            me->buttonTapped(*me);
        }
    });
}

void UserActivityCell::layoutSubviews() {
    kit::TableViewCell::layoutSubviews();
    const double width = contentView()->bounds().width();
    leftImage->setFrame(kit::Rect(10, 14, 110, 110));
    cornerImage->setFrame(kit::Rect(10, 14, 30, 30));
    describeLabel->setFrame(kit::Rect(130, 14, width - 140, 20));
    double x = 130;
    for (const auto& tag : tags) {
        if (!tag->isHidden()) {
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
    activityWatchNumLabel->setFrame(kit::Rect(130, 104, watchWidth, 15));
    activityCommentLabel->setFrame(
        kit::Rect(138 + watchWidth, 104, std::max(0.0, width - 148 - watchWidth), 15));
    if (congraduationLabel) {
        congraduationLabel->setFrame(kit::Rect(10, 132, width - 120, 17));
        activityHintLabel->setFrame(kit::Rect(10, 151, width - 120, 14));
    }
    button->setFrame(tab_ == ParticipantTab::Collected ? kit::Rect(width - 100, 168, 90, 32)
                                                       : kit::Rect(width - 100, 130, 90, 32));
}

void UserActivityCell::setUserModel(const kit::Value& record) {
    record_ = record;
    const kit::Value body = record["activityInfo"];
    WebCache::setImageWithURL(leftImage, body["listImage"].stringValue(),
                              kit::Image::named("ic_default_quadrate.png"));
    describeLabel->setText(body["title"].stringValue());
    const char* keys[] = {"typeName", "sponsorName", "onlineName", "voteName", "evaluateName"};
    for (std::size_t i = 0; i < tags.size(); ++i) {
        const kit::Value tag = record[keys[i]];
        tags[i]->setText(tag.stringValue());
        tags[i]->setHidden(tag.isText() && tag.text()->empty());
    }
    activityTime->setText(body["startTime"].stringValue() + "至" + body["endTime"].stringValue());
    const std::string place = body["place"].stringValue();
    activityAddrLabel->setText(place.empty() && body["place"].isText() ? std::string("无") : place);
    activityWatchNumLabel->setText(body["peopleCount"].stringValue() + "人浏览");
    activityCommentLabel->setText(body["commentCount"].stringValue());
    cornerImage->setHidden(tab_ != ParticipantTab::Hot || record["recommend"].integerValue() == 0);
    if (tab_ == ParticipantTab::Mine) {
        const auto& look = userLookOf(funcType);
        button->setTitle(std::string(look.title));
        button->setBackgroundColor(userHex(look.background));
        button->setTitleColor(userHex(look.titleColour));
        button->layer.borderWidth = look.border ? 1 : 0;
        button->layer.borderColor = userHex("#F7C645");
        // A selected participant is congratulated and told what comes next.
        const bool selected = funcType == 1 || funcType == 6;
        congraduationLabel->setHidden(!selected);
        activityHintLabel->setHidden(!selected);
    }
    setNeedsLayout();
}

// ---- The lists ---------------------------------------------------------------------------------

void UserActivityController::makeList() {
    list_ = kit::create<PagedList>(
        participantListSpec(userStored("userSchoolId"), userStored("userIdNumber"), activityType));
    std::weak_ptr<UserActivityController> weak = sharedAs<UserActivityController>();
    list_->view = listScreenView(
        sharedAs<BSViewController>(),
        [](BSViewController& screen) { return static_cast<UserActivityController&>(screen).tableView; },
        ListScreenLook{});
    list_->decorate = [weak](kit::Dictionary& params, bool first) {
        auto me = weak.lock();
        if (me && !first && me->activityType == ParticipantTab::Hot && me->userRecommend_ == 0) {
            params.set("lastActivityId", kit::Value(1));
        }
    };
    list_->replyApplied = [weak](const kit::Value&, bool first) {
        auto me = weak.lock();
        if (me && first && me->activityType == ParticipantTab::Hot) {
            const auto& rows = me->list_->rows();
            me->userRecommend_ = rows.empty() ? 0 : rows.back()["recommend"].integerValue();
        }
    };
}

void UserActivityController::buildBar() {
    const double width = kit::Screen::main().bounds().width();
    auto bar = kit::create<kit::View>(kit::Rect(0, 0, width, 64));
    bar->setBackgroundColor(
        GradualColorLayerTool::BgImageFromColors({userHex("#32cbbb"), userHex("#42de8e")}, bar->bounds()));
    std::weak_ptr<UserActivityController> weak = sharedAs<UserActivityController>();
    auto back = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(0, 20, 44, 44));
    back->setImage(kit::Image::named(kBackImage));
    back->addTarget(kit::ControlEventTouchUpInside, [weak](kit::Control&) {
        if (auto me = weak.lock(); me && me->navigationController()) {
            me->navigationController()->popViewController(true);
        }
    });
    bar->addSubview(back);
    const char* titles[] = {"热门活动", "我的活动", "我的收藏"};
    const double tabWidth = (width - 88) / 3;
    for (int i = 0; i < 3; ++i) {
        auto tab =
            kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(44 + tabWidth * i, 20, tabWidth, 40));
        tab->setTitle(std::string(titles[i]));
        tab->titleLabel()->setFont(kit::Font::systemFont(15));
        tab->setTitleColor(i == 0 ? kit::Color::whiteColor() : userHex("4c8772"));
        tab->addTarget(kit::ControlEventTouchUpInside, [weak, i](kit::Control&) {
            if (auto me = weak.lock()) {
                me->chooseTab(static_cast<ParticipantTab>(i));
            }
        });
        bar->addSubview(tab);
        tabButtons.push_back(tab);
    }
    userIndicator = kit::create<kit::View>(kit::Rect(44 + tabWidth / 2 - 20, 60, 40, 2));
    userIndicator->setBackgroundColor(kit::Color::whiteColor());
    bar->addSubview(userIndicator);
    view()->addSubview(bar);
}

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
    buildBar();
    if (auto navigation = navigationController()) {
        navigation->setNavigationBarHidden(true, false);
    }
    chooseTab(ParticipantTab::Hot);
    std::weak_ptr<UserActivityController> weak = self;
    for (const char* name : {kMyActivityNotify, kNeedRefreshNotify}) {
        kit::NotificationCenter::defaultCenter().addObserver(
            std::weak_ptr<const void>(self), name, nullptr, [weak](const kit::Notification&) {
                if (auto me = weak.lock(); me && me->activityType == ParticipantTab::Mine) {
                    me->chooseTab(ParticipantTab::Mine);
                }
            });
    }
}

void UserActivityController::viewWillAppear(bool animated) {
    BSViewController::viewWillAppear(animated);
    hidesBottomBarWhenPushed = true;
    if (auto navigation = navigationController()) {
        navigation->setNavigationBarHidden(true, false);
    }
}

void UserActivityController::chooseTab(ParticipantTab tab) {
    activityType = tab;
    for (std::size_t i = 0; i < tabButtons.size(); ++i) {
        tabButtons[i]->setTitleColor(static_cast<int>(i) == static_cast<int>(tab) ? kit::Color::whiteColor()
                                                                                  : userHex("4c8772"));
    }
    if (userIndicator && static_cast<std::size_t>(tab) < tabButtons.size()) {
        const auto frame = tabButtons[static_cast<std::size_t>(tab)]->frame();
        auto indicator = userIndicator;
        kit::View::animate(
            0.25, [indicator, frame] { indicator->setFrame(kit::Rect(frame.midX() - 20, 60, 40, 2)); });
    }
    if (!list_) {
        makeList();
    }
    // One engine for the three tabs: a reply for the tab left behind is dropped by its guard.
    list_->mutableSpec() =
        participantListSpec(userStored("userSchoolId"), userStored("userIdNumber"), activityType);
    tableView->resetNoMoreData();
    list_->clearEnd();
    list_->loadFirst(true);
}

std::size_t UserActivityController::numberOfRowsInSection(kit::TableView&, std::size_t) {
    return list_ ? list_->rows().size() : 0;
}

std::optional<double> UserActivityController::heightForRowAtIndexPath(kit::TableView&,
                                                                      const kit::IndexPath&) {
    return activityType == ParticipantTab::Collected ? 214.0 : 174.0;
}

std::shared_ptr<kit::TableViewCell>
UserActivityController::cellForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& path) {
    if (!list_ || path.row >= list_->rows().size()) {
        return nullptr;
    }
    const std::string identifier = userIdentifierFor(activityType);
    auto cell =
        std::dynamic_pointer_cast<UserActivityCell>(table.dequeueReusableCellWithIdentifier(identifier));
    if (!cell) {
        cell = kit::create<UserActivityCell>(activityType, identifier);
    }
    const kit::Value& record = list_->rows()[path.row];
    std::weak_ptr<UserActivityController> weak = sharedAs<UserActivityController>();
    if (activityType == ParticipantTab::Mine) {
        cell->funcType = funcTypeFor(record, cell->funcType);
        cell->buttonTapped = [weak](UserActivityCell& tapped) {
            if (auto me = weak.lock()) {
                me->stateButtonTapped(tapped.record(), tapped.funcType);
            }
        };
    } else if (activityType == ParticipantTab::Collected) {
        cell->buttonTapped = [weak](UserActivityCell& tapped) {
            if (auto me = weak.lock()) {
                me->removeCollected(tapped.record());
            }
        };
    }
    cell->setUserModel(record);
    return cell;
}

void UserActivityController::didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath& path) {
    if (list_ && path.row < list_->rows().size()) {
        openActivityPage(sharedAs<kit::ViewController>(),
                         list_->rows()[path.row]["activityId"].stringValue());
    }
}

void UserActivityController::pullingTableViewDidStartRefreshing(kit::RefreshTableView&) {
    pullFirstPage(list_);
}

void UserActivityController::pullingTableViewDidStartLoading(kit::RefreshTableView&) {
    pullNextPage(list_);
}

void UserActivityController::stateButtonTapped(const kit::Value& record, int funcType) {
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
        code->activityId = record["activityId"].stringValue();
        code->activityTitle = record["activityInfo"]["title"].stringValue();
        code->setupQueryCodeView();
        navigation->pushViewController(code, true);
        return;
    }
    default:
        return;
    }
    auto overlay = kit::create<UserActivityHintController>(hint);
    overlay->modalPresentationStyle = kit::ModalPresentationStyle::OverCurrentContext;
    (navigationController() ? std::static_pointer_cast<kit::ViewController>(navigationController())
                            : sharedAs<kit::ViewController>())
        ->presentViewController(overlay, false);
}

void UserActivityController::removeCollected(const kit::Value& record) {
    const std::string activityId = record["activityId"].stringValue();
    kit::Dictionary params{{"schoolId", kit::Value(userStored("userSchoolId"))},
                           {"activityId", kit::Value(activityId)},
                           {"userId", kit::Value(userStored("userIdNumber"))}};
    std::weak_ptr<UserActivityController> weak = sharedAs<UserActivityController>();
    list_->change(PagedList::Change{ActivityRoutes::kRemoveCollected, params, false,
                                    [weak, activityId](const kit::Value&) {
                                        auto me = weak.lock();
                                        if (!me) {
                                            return;
                                        }
                                        auto& rows = me->list_->mutableRows();
                                        for (auto it = rows.begin(); it != rows.end(); ++it) {
                                            if ((*it)["activityId"].stringValue() == activityId) {
                                                rows.erase(it);
                                                break;
                                            }
                                        }
                                        me->tableView->reloadData();
                                    }});
}

// ---- The hint -------------------------------------------------------------------------------

std::shared_ptr<UserActivityHintView> UserActivityHintView::userActivityHintView() {
    return kit::create<UserActivityHintView>();
}

void UserActivityHintView::didCreate() {
    kit::View::didCreate();
    setBackgroundColor(kit::Color::whiteColor());
    layer.cornerRadius = 6;
    hintLabel = kit::create<kit::Label>(kit::Rect(15, 20, 285, 50));
    hintLabel->setTextAlignment(kit::TextAlignment::Center);
    hintLabel->setNumberOfLines(0);
    addSubview(hintLabel);
    confirmButton = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(80, 82, 155, 36));
    confirmButton->setTitle(std::string("确定"));
    confirmButton->setTitleColor(kit::Color::whiteColor());
    confirmButton->setBackgroundColor(userHex("#F8445B"));
    confirmButton->layer.cornerRadius = 4;
    addSubview(confirmButton);
    std::weak_ptr<UserActivityHintView> weak = sharedAs<UserActivityHintView>();
    confirmButton->addTarget(kit::ControlEventTouchUpInside, [weak](kit::Control&) {
        auto me = weak.lock();
        if (auto owner = me ? me->delegate.lock() : nullptr) {
            owner->confirmBtnClick();
        }
    });
}

UserActivityHintController::UserActivityHintController(std::string message) : message_(std::move(message)) {}

void UserActivityHintController::viewDidLoad() {
    kit::ViewController::viewDidLoad();
    view()->setBackgroundColor(kit::Color::colorWithWhite(0, 0.6));
    // The top edge follows the screen's width.
    const double width = kit::Screen::main().bounds().width();
    hintView = UserActivityHintView::userActivityHintView();
    hintView->setFrame(kit::Rect((width - 315) / 2, width - 132, 315, 132));
    hintView->hintLabel->setText(message_);
    hintView->delegate =
        std::static_pointer_cast<UserActivityHintViewDelegate>(sharedAs<UserActivityHintController>());
    view()->addSubview(hintView);
}

void UserActivityHintController::confirmBtnClick() {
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

void UserCheckQueryCode::layoutSubviews() {
    kit::View::layoutSubviews();
    const double width = bounds().width();
    card_->setFrame(kit::Rect(30, 40, std::max(0.0, width - 60), std::max(0.0, width + 10)));
    const double cardWidth = card_->bounds().width();
    activityTitleLabel->setFrame(kit::Rect(10, 14, std::max(0.0, cardWidth - 20), 24));
    const double side = std::max(0.0, cardWidth - 60);
    queryCodeImage->setFrame(kit::Rect(30, 50, side, side));
}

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
    std::weak_ptr<UserActivityScanController> weak = sharedAs<UserActivityScanController>();
    kit::NotificationCenter::defaultCenter().addObserver(
        std::weak_ptr<const void>(sharedAs<UserActivityScanController>()), kScannedNotify, nullptr,
        [weak](const kit::Notification&) {
            if (auto me = weak.lock()) {
                me->needPopViewController();
            }
        });
}

void UserActivityScanController::needPopViewController() {
    kit::NotificationCenter::defaultCenter().post(UserActivityController::kNeedRefreshNotify);
    if (auto navigation = navigationController()) {
        navigation->popViewController(true);
    }
}

void UserActivityScanController::viewWillAppear(bool animated) {
    BSViewController::viewWillAppear(animated);
    if (auto navigation = navigationController()) {
        navigation->setNavigationBarHidden(false, false);
    }
}

void UserActivityScanController::setupQueryCodeView() {
    MyMBProgressHUD::show(std::string("请稍等"));
    kit::Dictionary params{
        {"schoolId", kit::Value(schoolId)}, {"uid", kit::Value(userId)}, {"aid", kit::Value(activityId)}};
    auto self = sharedAs<UserActivityScanController>();
    WebTools::webTools_UserTempGetRequest(
        HttpWithSession::routeServer() + ActivityRoutes::kLookCode, kit::Value(params.mutableCopy()),
        [self](const kit::Value& reply) {
            MyMBProgressHUD::hidden();
            const bool ok = reply.isDictionary() && reply["error"] && reply["error"].integerValue() == 0;
            // A refusal leaves the card empty and says nothing.
            if (!ok) {
                return;
            }
            if (!reply["data"].isText()) {
                // An answer without the picture's address: nothing to show, and the person is told.
                HUD::showToast(self, std::string("加载失败"));
                return;
            }
            self->imageURL = *reply["data"].text();
            const auto& card = self->queryCodeView();
            WebCache::setImageWithURL(card->queryCodeImage, self->imageURL, nullptr);
            card->activityTitleLabel->setText(self->activityTitle);
        },
        [self](const kit::Error&) {
            MyMBProgressHUD::hidden();
            HUD::showToast(self, std::string("加载失败"));
        });
}

} // namespace pellak
