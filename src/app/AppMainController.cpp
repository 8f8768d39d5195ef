/*
 * Runs the home screen: a header with date, teaching week, countdown and latest notice above a
 * grid of module tiles. A configuration notification refills the tiles and banner and starts the
 * update check, which leads to an update offer or to the guide tips laid over the grid. Server
 * countdowns are stored first, and the header then shows them from the store, so it also works
 * without an answer. Taps on tiles and banner meet in tapclick, which passes them to the
 * configured action.
 */
#include "app/AppMainController.h"

#include "CoreLib/Color+Custom.h"
#include "Entity/AdvertSeccendVO.h"
#include "Entity/GuideTipsVO.h"
#include "Entity/HomeImgVO.h"
#include "Entity/MessageObject.h"
#include "Entity/ModuleVO.h"
#include "Entity/SingleRemindVO.h"
#include "app/AppDelegate.h"
#include "app/AppScreens.h"
#include "app/BSNavigationController.h"
#include "app/DefaultService.h"
#include "app/IconSelecteCon.h"
#include "app/LeftViewController.h"
#include "app/ScreenNames.h"
#include "app/ShellHooks.h"
#include "app/SliderViewController.h"
#include "app/UMObject.h"
#include "app/VersionUpdateView.h"
#include "app/VorelHoledView.h"
#include "base/Gates.h"
#include "kit/foundation/DateFormatter.h"
#include "kit/foundation/Format.h"
#include "kit/foundation/Json.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/Settings.h"
#include "kit/foundation/Text.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Font.h"
#include "kit/graphics/Image.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/PageControl.h"
#include "kit/ui/Screen.h"
#include "kit/ui/ScreenRegistry.h"
#include "kit/ui/TabBar.h"
#include "kit/ui/TabBarController.h"
#include "kit/ui/Window.h"
#include "net/LoginSession.h"
#include "net/PortAPI+Reminder.h"
#include "net/PortAPI+Shell.h"
#include "store/ConfigureServiceTool.h"
#include "util/Common.h"
#include "util/PellakUitlCommon.h"
#include "util/UITapGestureRecognizerLY.h"
#include "widgets/ImageView+WebCache.h"
#include "widgets/MyMBProgressHUD.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace pellak {

namespace {

constexpr const char* kOrderKey = "AppMainType";
constexpr const char* kBannerPlaceholder = "main_back_Image";

kit::TextAttributes bigFont() {
    kit::TextAttributes big;
    big.font = kit::Font::systemFont(40);
    return big;
}

double screenWidth() {
    return kit::Screen::main().bounds().width();
}
double screenHeight() {
    return kit::Screen::main().bounds().height();
}

// Fixed bar heights in points, used to turn grid positions into window positions. The tab bar's is
// a fallback for when no real tab bar can be measured.
constexpr double kHomeStatusBarHeight = 20;
constexpr double kHomeNavigationBarHeight = 44;
constexpr double kHomeTabBarHeight = 49;

// The home screen whose update check answered last.
std::weak_ptr<AppMainController>& latestAsker() {
    // Held weakly and shared by all home screens: the offer's cancel button can reach the screen
    // that asked last without keeping a replaced one alive.
    static std::weak_ptr<AppMainController> asker;
    return asker;
}

// Whether an offer of a newer version is up over the window.
bool updateDialogUp(const kit::Window& window) {
    for (const auto& view : window.subviews()) {
        if (std::dynamic_pointer_cast<VersionUpdateView>(view)) {
            return true;
        }
    }
    return false;
}

// The signed-in user's newest stored school notice, by its time; nothing when none is stored.
std::shared_ptr<MessageObject> newestNotice() {
    const auto user = kit::UserDefaults::standard().stringForKey("userIdNumber");
    // Both the hook and a stored user id are needed; without either the result is null, which
    // callers handle like an empty store.
    if (auto& select = homeHooks().selectLastNotification; select && user) {
        return select(*user);
    }
    return nullptr;
}

} // namespace

// One instance, made on first use. A hook may be unset, so the code here tests each one before
// calling it.
HomeHooks& homeHooks() {
    static HomeHooks hooks;
    return hooks;
}

// ---- Header texts ------------------------------------------------------------------------------

kit::AttributedString AppMainObject::timeText(kit::Date date, const kit::Font& labelFont) {
    // The day in the same zone as its weekday (the app's), so the two never disagree on a device
    // set to another zone.
    kit::DateFormatter formatter("MM月dd日");
    formatter.setTimeZone(PellakUitlCommon::appTimeZone());
    const std::string day = formatter.stringFromDate(date);
    kit::TextAttributes plain;
    plain.font = labelFont;
    kit::AttributedString text(
        kit::format("%@ 周%@", day, PellakUitlCommon::weekdayStringFromDate(date, false)), plain);
    // In "03月15日 周五" the month digits are characters 0 and 1 and the day digits 3 and 4. These
    // fixed ranges hold only because the pattern pads both numbers to two digits.
    text.addAttributes(bigFont(), kit::Range(0, 2));
    text.addAttributes(bigFont(), kit::Range(3, 2));
    return text;
}

std::optional<kit::AttributedString> AppMainObject::teachWeekText(const kit::Value& stored,
                                                                  const kit::Font& labelFont) {
    // No value, unlike a week below 1, means there is nothing to say: the caller then leaves the
    // label as it is.
    if (stored.isNil()) {
        return std::nullopt;
    }
    kit::TextAttributes plain;
    plain.font = labelFont;
    const std::int64_t week = stored.integerValue();
    if (week < 1) {
        return kit::AttributedString("放假中", plain);
    }
    const std::string digits = std::to_string(week);
    kit::AttributedString text(kit::format("第%ld教学周", static_cast<long>(week)), plain);
    // Starts at 1 to step over "第". Digits take one byte each, so the string's size is also their
    // character count: week 12 enlarges characters 1 and 2.
    text.addAttributes(bigFont(), kit::Range(1, digits.size()));
    return text;
}

AppMainObject::Countdown AppMainObject::countdownText(const std::shared_ptr<SingleRemindVO>& nearest,
                                                      const kit::Font& labelFont) {
    kit::TextAttributes plain;
    plain.font = labelFont;
    // Must come before the general case, which would otherwise announce 0 days to go. The 0
    // returned with the text tells setUserTimeLabel to keep the margin it has.
    if (nearest && nearest->day && *nearest->day == "0") {
        return {kit::AttributedString(kit::format("%@今天", nearest->content.value_or("")), plain), 0};
    }
    if (nearest && Common::judgeValidString(kit::Value(nearest->content)) &&
        Common::judgeValidString(kit::Value(nearest->day))) {
        kit::AttributedString text(kit::format("离%@还有%@天", *nearest->content, *nearest->day), plain);
        // The 3 covers "离" before the content and "还有" after it: with "考试" and "12" the number
        // starts at 2 + 3 = 5 and is 2 long. Lengths are counted in UTF-16 units because a Chinese
        // character takes several bytes in UTF-8.
        text.addAttributes(bigFont(), kit::Range(kit::text::length16(*nearest->content) + 3,
                                                 kit::text::length16(*nearest->day)));
        // The second value is the label's distance from the right edge, used by
        // layoutHeaderLabels.
        return {text, 9};
    }
    return {kit::AttributedString("点击添加倒计时提醒", plain), 14};
}

// ---- The screen --------------------------------------------------------------------------------

std::shared_ptr<KLTileView> AppMainController::tileView() {
    // Made on the first call and reused afterwards, so callers need not care whether the screen
    // has loaded its views yet.
    if (!tileView_) {
        tileView_ = kit::create<KLTileView>();
        tileView_->setBackgroundColor(Custom::colorWithHexString(kit::Value("#fcfcfc")));
        auto self = sharedAs<AppMainController>();
        tileView_->dataSource = std::static_pointer_cast<KLTileViewDataSource>(self);
        tileView_->delegate = std::static_pointer_cast<KLTileViewDelegate>(self);
        tileView_->setEditing(false);
    }
    return tileView_;
}

std::shared_ptr<kit::PageControl> AppMainController::pageCon() {
    if (!pageCon_) {
        pageCon_ = kit::create<kit::PageControl>();
        pageCon_->currentPageIndicatorTintColor = Custom::colorWithHexString(kit::Value("#32cbbb"));
        // The dots lie on the screen's white: the other pages' dots are grey, so that every page
        // shows (white ones would leave the current page's dot alone on the screen).
        pageCon_->pageIndicatorTintColor = Custom::colorWithHexString(kit::Value("#cccccc"));
    }
    return pageCon_;
}

const kit::Dictionary& AppMainController::moduleDic() {
    // Read once and kept for the life of this screen.
    if (!moduleDic_) {
        moduleDic_ = GetClickEventsDicTool::getClickEvents();
    }
    return *moduleDic_;
}

namespace {
// The entries are weak, so the list does not keep a screen alive. Expired ones are pruned in
// didCreate whenever a new screen is added, which keeps the list from growing with each sign-in.
std::vector<std::weak_ptr<AppMainController>>& madeScreens() {
    static std::vector<std::weak_ptr<AppMainController>> made;
    return made;
}
} // namespace

void AppMainController::didCreate() {
    BSViewController::didCreate();
    auto& made = madeScreens();
    std::erase_if(made, [](const auto& weak) { return weak.expired(); });
    made.push_back(sharedAs<AppMainController>());
}

std::vector<std::shared_ptr<AppMainController>> AppMainController::screensAlive() {
    std::vector<std::shared_ptr<AppMainController>> alive;
    for (const auto& weak : madeScreens()) {
        // A screen may have gone since the last pruning, so each entry is locked and skipped if
        // empty.
        if (auto screen = weak.lock()) {
            alive.push_back(screen);
        }
    }
    return alive;
}

void AppMainController::viewDidLoad() {
    BSViewController::viewDidLoad();
    auto& center = kit::NotificationCenter::defaultCenter();
    const auto owner = sharedAs<AppMainController>();
    // This notification starts the whole chain: tiles, banner, update check and, from there, the
    // guide tips.
    center.addObserver(owner, "UpdateConfigureVersionNotify", nullptr,
                       kit::weakly(owner, [](AppMainController& self, const kit::Notification&) {
                           self.updateCongfigureVersion();
                       }));
    // Refreshes the tiles alone, with no new banner and no update check.
    center.addObserver(owner, "BingEduSuccessNotify", nullptr,
                       kit::weakly(owner, [](AppMainController& self, const kit::Notification&) {
                           kit::UserDefaults::standard().synchronize();
                           self.getIcomImageArray();
                           self.tileView()->reloadData();
                       }));
    // contentArray stays as it is; rebuilding the cells rereads the unread count and the
    // recruiting flag.
    center.addObserver(owner, "RefeshTitle", nullptr,
                       kit::weakly(owner, [](AppMainController& self, const kit::Notification&) {
                           self.tileView()->reloadData();
                       }));
    // The logout let the leaving user's countdowns go; the next user's come from the server.
    center.addObserver(owner, LoginSession::kLoginInNotify, nullptr,
                       kit::weakly(owner, [](AppMainController& self, const kit::Notification&) {
                           self.initSingleRemindData();
                       }));
    isShowPoint = true;
    auto& defaults = kit::UserDefaults::standard();
    if (!defaults.objectForKey("AppMainIcon").isNil()) {
        defaults.removeObjectForKey("AppMainIcon");
    }
    view()->setBackgroundColor(kit::Color::whiteColor());
    const double width = screenWidth();
    bannerImage = kit::create<kit::ImageView>(kit::Rect(0, 0, width, kHeaderHeight));
    bannerImage->setImage(kit::Image::named(kBannerPlaceholder));
    bannerImage->contentMode = kit::ContentMode::ScaleAspectFill;
    // An aspect-fill picture can be larger than its view; without clipping it would spill over the
    // grid below.
    bannerImage->setClipsToBounds(true);
    view()->addSubview(bannerImage);
    timeLabel = kit::create<kit::Label>(kit::Rect(15, 20, width - 30, 50));
    // The widths of this label and the next are provisional: layoutHeaderLabels shares the row out
    // again once the texts are known.
    teaherWeekLabel = kit::create<kit::Label>(kit::Rect(15, 70, width / 2 - 15, 50));
    schoolDayLabel = kit::create<kit::Label>(kit::Rect(width / 2, 70, width / 2 - 15, 50));
    for (const auto& label : {timeLabel, teaherWeekLabel, schoolDayLabel}) {
        label->setTextColor(kit::Color::whiteColor());
        label->setFont(kit::Font::systemFont(14));
        label->setShadowColor(kit::Color(0, 0, 0, 1));
        label->setShadowOffset(kit::Size(0.3, 0.4));
        view()->addSubview(label);
    }
    schoolDayLabel->setTextAlignment(kit::TextAlignment::Right);
    schoolDayLabel->userInteractionEnabled = true;
    schoolDayLabel->addGestureRecognizer(kit::create<kit::TapGestureRecognizer>(kit::weakly(
        owner, [](AppMainController& self, kit::GestureRecognizer&) { self.userTimeButtonAction(); })));
    noticationButton = kit::Button::buttonWithType(kit::ButtonType::Custom);
    noticationButton->setFrame(kit::Rect(15, 120, width - 30, 24));
    // Stays hidden until setNoticationValue finds a stored notice or refreshingloadData receives
    // one.
    noticationButton->setHidden(true);
    noticationButton->setTitleColor(kit::Color::whiteColor());
    noticationButton->titleLabel()->setFont(kit::Font::systemFont(13));
    noticationButton->addTarget(
        kit::ControlEventTouchUpInside,
        kit::weakly(owner, [](AppMainController& self, kit::Control&) { self.notictLastButtonClick(); }));
    view()->addSubview(noticationButton);
    view()->addSubview(tileView());
    view()->addSubview(pageCon());
    layoutGrid();
    clearNav();
    initSingleRemindData();
    // Up until the guide run ends or the update dialog comes; never over a dialog already up.
    if (auto window = appWindow(); !(window && updateDialogUp(*window))) {
        MyMBProgressHUD::show(std::nullopt);
    }
}

// Tries the delegate's window, then the one this view is in, then the key window. isViewLoaded
// comes first so that view() is not called on a screen that has not loaded. The result can still
// be null, and callers test it.
std::shared_ptr<kit::Window> AppMainController::appWindow() {
    if (auto delegate = AppDelegate::shared(); delegate && delegate->window()) {
        return delegate->window();
    }
    if (auto shown = isViewLoaded() ? view()->window() : nullptr) {
        return shown;
    }
    return kit::Application::shared().keyWindow();
}

std::shared_ptr<VorelHoledView> AppMainController::vorelholeView() {
    if (!vorelholeView_) {
        auto window = appWindow();
        // The overlay covers the whole window, since the guide points at tabs as well as tiles. It
        // is made once and reused for later tips.
        vorelholeView_ = kit::create<VorelHoledView>(window ? window->frame() : kit::Screen::main().bounds());
        vorelholeView_->tag = kCoachMarksTag;
    }
    return vorelholeView_;
}

std::map<std::string, kit::Rect> AppMainController::guideAreas() {
    std::map<std::string, kit::Rect> areas;
    // Cell frames are relative to the grid, which begins below the header, itself below the status
    // and navigation bars. A cell at y = 0 therefore lies kHeaderHeight + 64 points down the
    // window.
    const double top = kHeaderHeight + kHomeStatusBarHeight + kHomeNavigationBarHeight;
    for (const auto& cell : tileView()->cells) {
        const auto frame = cell->frame();
        areas[cell->type] = kit::Rect(frame.x(), frame.y() + top, frame.width(), frame.height());
    }
    double tabHeight = kHomeTabBarHeight;
    if (auto tabs = tabBarController(); tabs && tabs->tabBar()) {
        tabHeight = tabs->tabBar()->frame().height();
    }
    const double width = screenWidth();
    for (int i = 0; i < 5; ++i) {
        // The keys "1" to "5" are the tabs from left to right. At a width of 320 the third starts
        // at 128 and is 64 wide.
        areas[std::to_string(i + 1)] =
            kit::Rect(i * width / 5, screenHeight() - tabHeight, width / 5, tabHeight);
    }
    return areas;
}

void AppMainController::getTips() {
    // One ask at a time. A sign-in reloads the configuration twice, and both asks would go from
    // the same remembered tip: the later answer, come after the person's first tap, would start
    // the walk over. A reload meanwhile asks again once the answer is in, after the tips it brought.
    if (askingTips_) {
        tipsAskedAgain_ = true;
        return;
    }
    askingTips_ = true;
    auto& defaults = kit::UserDefaults::standard();
    kit::Value lastId = defaults.objectForKey(kGuideTipsKey);
    // With nothing remembered yet, the first ask goes out from "1".
    if (lastId.isNil()) {
        lastId = kit::Value("1");
    }
    // Both callbacks must end in tipsAnswered: if one did not, askingTips_ would stay true and
    // every later ask would only be noted and never sent.
    PortAPI::guideTIps(
        *this, lastId,
        kit::weakly(
            sharedAs<AppMainController>(),
            [](AppMainController& self, const std::vector<std::shared_ptr<GuideTipsVO>>& tips) {
                // Remembered before anything shows, so that a tip comes at most once.
                if (!tips.empty() && tips.back() &&
                    Common::judgeValidString(kit::Value(tips.back()->guideid))) {
                    kit::UserDefaults::standard().setObject(kit::Value(*tips.back()->guideid), kGuideTipsKey);
                }
                // The areas are measured as the answer arrives, not when it was asked for, so the
                // steps fit the grid as it is laid out by then.
                auto steps = ContentVO::createContentVOByGuideVOArray(tips, self.guideAreas());
                if (!steps.empty()) {
                    auto overlay = self.vorelholeView();
                    if (overlay->superview() && !overlay->contentArray.empty()) {
                        // Tips that come while the person walks through others follow them: the
                        // walk is not started over, and none of it is lost.
                        overlay->contentArray.insert(overlay->contentArray.end(), steps.begin(), steps.end());
                    } else {
                        if (auto window = self.appWindow()) {
                            window->addSubview(overlay);
                        }
                        overlay->contentArray = std::move(steps);
                        overlay->addPromoteView();
                    }
                }
                // Takes down the indicator put up in viewDidLoad, also when the answer held no
                // tips to show.
                MyMBProgressHUD::hidden();
                self.tipsAnswered();
            }),
        kit::weakly(sharedAs<AppMainController>(), [](AppMainController& self, const auto&) {
            MyMBProgressHUD::hidden();
            self.tipsAnswered();
        }));
}

void AppMainController::tipsAnswered() {
    askingTips_ = false;
    // The mark is cleared before the new ask, so several requests made during one wait lead to a
    // single further one.
    if (std::exchange(tipsAskedAgain_, false)) {
        getTips();
    }
}

void AppMainController::layoutGrid() {
    // On a screen 667 points high the grid gets 667 - 282 = 385 points and the page dots start at
    // 667 - 138 = 529.
    tileView()->setFrame(kit::Rect(0, kHeaderHeight, screenWidth(), screenHeight() - 282));
    pageCon()->setFrame(kit::Rect(0, screenHeight() - 138, view()->bounds().width(), 30));
}

void AppMainController::viewWillAppear(bool animated) {
    BSViewController::viewWillAppear(animated);
    if (auto stack = navigationController()) {
        stack->setNavigationBarHidden(false);
    }
    // Set on each appearance, so the date is right again when the user comes back on another day.
    timeLabel->setAttributedText(AppMainObject::timeText(kit::Date::now(), timeLabel->font()));
    layoutGrid();
    // The notice tile's badge, hidden as the tile is tapped, shows again what remains unread.
    refreshNoticeBadge();
    // tapclick sets this flag when a tile of code "203" or "204" is tapped, and the tab changes
    // here, the next time this screen appears. It is reset first so that one tap changes the tab
    // once.
    if (isTOfind) {
        isTOfind = false;
        if (auto tabs = tabBarController()) {
            tabs->setSelectedIndex(1);
        }
    }
    setAppTitle();
}

void AppMainController::viewDidAppear(bool animated) {
    BSViewController::viewDidAppear(animated);
    // Read from the defaults on each appearance, so a week stored meanwhile shows on return; a
    // missing one leaves the label untouched.
    if (auto week = AppMainObject::teachWeekText(kit::UserDefaults::standard().objectForKey("TeachWeek"),
                                                 teaherWeekLabel->font())) {
        teaherWeekLabel->setAttributedText(*week);
    }
    layoutHeaderLabels();
    setUserTimeLabel();
    setNoticationValue();
}

void AppMainController::initSingleRemindData() {
    PortAPI::querySingleRemind(
        *this,
        kit::weakly(sharedAs<AppMainController>(),
                    [](AppMainController& self, const std::vector<std::shared_ptr<SingleRemindVO>>& list) {
                        self.remindArray = list;
                        // An empty list changes neither the store nor the label. Only a failure
                        // reported as "404" empties the store.
                        if (list.empty()) {
                            return;
                        }
                        if (auto delegate = AppDelegate::shared()) {
                            auto& context = delegate->managedObjectContext();
                            // The store is emptied before it is refilled, so a countdown deleted
                            // on the server does not stay behind.
                            ConfigureServiceTool::clearSingleRemind(context);
                            for (const auto& remind : list) {
                                ConfigureServiceTool::createOrUpdateSingleRemindData(remind, context);
                            }
                        }
                        // Must come after the writes, because the label takes its text from the
                        // store and not from the list just received.
                        self.setUserTimeLabel();
                    }),
        kit::weakly(sharedAs<AppMainController>(),
                    [](AppMainController& self, const PortAPI::Failure& failure) {
                        // Treated as having no countdowns at all. With any other failure, such as
                        // a lost connection, the stored ones stay and are shown.
                        if (failure.value.description() == "404") {
                            if (auto delegate = AppDelegate::shared()) {
                                ConfigureServiceTool::clearSingleRemind(delegate->managedObjectContext());
                            }
                        }
                        self.setUserTimeLabel();
                    }));
}

void AppMainController::userTimeButtonAction() {
    auto list = makeScreen("UserTimeCon");
    list->hidesBottomBarWhenPushed = true;
    // Coming back, the home screen reads the stored countdowns again as it appears.
    if (auto stack = navigationController()) {
        stack->pushViewController(list, true);
    }
}

void AppMainController::setNoticationValue() {
    if (auto latest = newestNotice()) {
        myMessage = latest;
        noticationButton->setHidden(false);
        noticationButton->setTitle(kit::format("最新通知:%@", latest->title.value_or("")));
    } else {
        noticationButton->setHidden(true);
    }
    // This method runs at every appearance; without the flag the observers would pile up and one
    // notice would be handled several times.
    if (!observesNotices_) {
        observesNotices_ = true;
        const auto owner = sharedAs<AppMainController>();
        kit::NotificationCenter::defaultCenter().addObserver(
            owner, "UpdateNoticationChangeNotification", nullptr,
            kit::weakly(owner, [](AppMainController& self, const kit::Notification& note) {
                self.refreshingloadData(note.userInfo.dictionary().value_or(kit::Dictionary()));
            }));
        // Posted whenever the unseen counts were counted again.
        kit::NotificationCenter::defaultCenter().addObserver(
            owner, "UpdateToolBarImageNotification", nullptr,
            kit::weakly(
                owner, [](AppMainController& self, const kit::Notification&) { self.refreshNoticeBadge(); }));
    }
}

void AppMainController::refreshingloadData(const kit::Dictionary& userInfo) {
    // A notification that carries no message object only has the badge counted again: no banner
    // change and no sound.
    auto received = userInfo.get("receiveMessage").objectAs<MessageObject>();
    if (!received) {
        refreshNoticeBadge();
        return;
    }
    // Notices of a pull arrive in the server's order, not by their time: the banner keeps naming
    // the newest stored, and the one received only when the store has none.
    auto newest = newestNotice();
    noticationButton->setHidden(false);
    myMessage = newest ? newest : received;
    noticationButton->setTitle(kit::format("最新通知:%@", myMessage->title.value_or("")));
    PellakUitlCommon::playSound2(true, true);
    // The count may be raised only on the next turn (a burst of notices recounts once); the badge
    // follows it then, and shows no "0" meanwhile.
    refreshNoticeBadge();
}

void AppMainController::notictLastButtonClick() {
    // Without a network the notice page is not opened, and the notice is not marked as read
    // either.
    if (!isConnectNet()) {
        return;
    }
    const std::string messageId = myMessage ? myMessage->messageId.value_or("") : "";
    std::shared_ptr<MessageObject> stored;
    // The stored message is looked up again, because whether it has been seen is decided by the
    // store and not by the copy behind the banner.
    if (auto& select = homeHooks().selectMessage; select && myMessage) {
        stored = select(messageId);
    }
    if (stored && !stored->isSeeMessage) {
        if (auto& update = homeHooks().updateSchoolMessages) {
            update(2, messageId);
        }
        auto& defaults = kit::UserDefaults::standard();
        // Lowered only for a message the store still has as unseen, and held at 0: a count of 3
        // becomes 2, a count of 0 stays 0.
        defaults.setInteger(std::max<std::int64_t>(0, defaults.integerForKey("noSeeSchoolMessage") - 1),
                            "noSeeSchoolMessage");
        myMessage->isSeeMessage = true;
        // Posted after the new count is stored, because refreshNoticeBadge reads the count from
        // the defaults.
        kit::NotificationCenter::defaultCenter().post("UpdateToolBarImageNotification");
    }
    auto page = makeScreen(screens::WebViewCon);
    page->attach(screens::kWebUrlCode, kit::Value(std::int64_t{13}));
    page->attach("noticeId", kit::Value(messageId));
    page->attach("isUpdateMessageRead", kit::Value(false));
    page->attach(screens::kWebIsShowNav, kit::Value(false));
    page->hidesBottomBarWhenPushed = true;
    if (auto stack = navigationController()) {
        stack->pushViewController(page, true);
    }
}

void AppMainController::setAppTitle() {
    const std::string name = Common::appName().value_or("");
    const std::string school = kit::Settings::shared().text(kSchoolShortNameSetting);
    // The suffix is added only when the app's name is exactly the school's short name: "青澜"
    // becomes "青澜大学". An empty setting leaves the name as it is.
    setTitle(!school.empty() && name == school ? kit::format("%@大学", name) : name);
}

void AppMainController::setUserTimeLabel() {
    std::shared_ptr<SingleRemindVO> nearest;
    if (auto delegate = AppDelegate::shared()) {
        // The first countdown returned is taken as the nearest, so this depends on the order in
        // which the store hands them out.
        auto reminders = ConfigureServiceTool::selectAllSingleRemind(delegate->managedObjectContext());
        if (!reminders.empty()) {
            nearest = reminders.front();
        }
    }
    auto countdown = AppMainObject::countdownText(nearest, schoolDayLabel->font());
    schoolDayLabel->setAttributedText(countdown.text);
    // Zero means the text brings no margin of its own, and the previous one stays in force.
    if (countdown.constraint != 0) {
        lableDaojieshiContrain = countdown.constraint;
    }
    layoutHeaderLabels();
}

void AppMainController::layoutHeaderLabels() {
    const double width = screenWidth();
    // The week label gets the width of its text, rounded up and limited to half the screen less
    // 15; the countdown gets the rest. On a 320-point screen a week text of 100 points puts the
    // countdown at x = 125, and with a margin of 9 it is 186 wide.
    const double week = std::min(width / 2 - 15, std::ceil(teaherWeekLabel->sizeThatFits(kit::Size()).width));
    teaherWeekLabel->setFrame(kit::Rect(15, 70, week, 50));
    const double left = 15 + week + 10;
    // A long week text and a wide margin could make the difference negative, hence the lower bound
    // of 0.
    schoolDayLabel->setFrame(kit::Rect(left, 70, std::max(0.0, width - lableDaojieshiContrain - left), 50));
}

void AppMainController::updateCongfigureVersion() {
    getIcomImageArray();
    tileView()->reloadData();
    setBackImage();
    // Comes last because it can lead to the guide tips, which are placed over the cells of the
    // grid reloaded above.
    getUpdateInfo();
}

void AppMainController::getUpdateInfo() {
    // The tips hang on the end of this check: they follow when it fails and when there is nothing
    // to offer, and otherwise wait until the offer is put off.
    PortAPI::searchInServer(
        *this,
        kit::weakly(
            sharedAs<AppMainController>(),
            [](const std::shared_ptr<AppMainController>& self, const kit::Value& reply) {
                // The stored version is what the reply is compared against. A null dialog means
                // there is nothing to offer.
                const auto version = kit::UserDefaults::standard().stringForKey("appVersion").value_or("");
                auto dialog = VersionUpdateView::dialogFor(reply, version);
                auto window = self->appWindow();
                // The home screen that asked last runs the tips once the offer is put off: a sign-in
                // or a sign-out replaces the one whose offer is up.
                latestAsker() = self;
                const auto delegate = AppDelegate::shared();
                // Each newer version is offered once a run, one offer at a time: every sign-in,
                // sign-out and registration builds a new home screen that checks again.
                if (dialog && delegate && !delegate->offeredVersions.insert(dialog->updateVerSion).second) {
                    // insert reports false for a version already in the set, so a home screen
                    // built later in the same run drops its dialog. Without a delegate nothing is
                    // remembered and the offer stands.
                    dialog = nullptr;
                }
                if (!dialog || !window) {
                    // An offer left by an earlier home screen is still waiting for the user. Its
                    // cancel button will start the tips on this screen, which was recorded as the
                    // latest asker above.
                    if (window && updateDialogUp(*window)) {
                        MyMBProgressHUD::hidden(); // the tips wait until the offer up now is put off
                    } else {
                        self->getTips();
                    }
                    return;
                }
                // The dialog waits on the user, not on a load: the indicator goes, so that nothing is
                // drawn over or under the card ("更新" stays within reach) and nothing spins while the
                // user reads.
                MyMBProgressHUD::hidden();
                // A newer version than the one up now replaces its offer rather than stacking another.
                const auto views = window->subviews();
                // Runs over a copy of the list, since removing a view changes the window's own.
                for (const auto& view : views) {
                    if (std::dynamic_pointer_cast<VersionUpdateView>(view)) {
                        view->removeFromSuperview();
                    }
                }
                // Captures neither the dialog nor this screen: the dialog would otherwise hold
                // itself alive, and the screen may have been replaced by the time the user
                // answers.
                dialog->CancleButtonClick = [] {
                    if (auto screen = latestAsker().lock()) {
                        screen->getTips();
                    }
                    MyMBProgressHUD::hidden();
                };
                self->updateView = dialog;
                dialog->updateUI();
                dialog->setAlpha(0);
                window->addSubview(dialog);
                kit::View::animate(
                    0.5,
                    [dialog] {
                        dialog->setAlpha(1);
                        // The card grows to 1.2 times its size while it fades in, and the
                        // completion sets it back to its real size.
                        dialog->setTransform(kit::AffineTransform::scale(1.2, 1.2));
                    },
                    [dialog](bool) { dialog->setTransform(kit::AffineTransform::identity()); });
            }),
        kit::weakly(sharedAs<AppMainController>(),
                    [](AppMainController& self, const auto&) { self.getTips(); }));
}

void AppMainController::getIcomImageArray() {
    // Emptied before the list is read, so a configuration without modules gives an empty grid and
    // not the previous tiles.
    contentArray.clear();
    const auto modules = GetConfigureInfoTool::getConfigureByType(0).array();
    if (!modules) {
        return;
    }
    for (const auto& item : *modules) {
        // A module without a name or a tap action has nothing to show or open: no tile.
        auto module = item.objectAs<ModuleVO>();
        if (module && module->name && module->clickIos) {
            contentArray.push_back(module);
        }
    }
}

void AppMainController::setBackImage() {
    auto picture = GetConfigureInfoTool::getConfigureByType(1).objectAs<HomeImgVO>();
    // The old recognizer goes first: each configuration reload comes through here, and recognizers
    // left in place would open a page each for a single tap.
    if (bannerTap_) {
        bannerImage->removeGestureRecognizer(bannerTap_);
        bannerTap_ = nullptr;
    }
    const auto placeholder = kit::Image::named(kBannerPlaceholder);
    if (picture && picture->img && !picture->img->empty()) {
        WebCache::setImageWithURL(bannerImage, *picture->img, placeholder);
    } else {
        bannerImage->setImage(placeholder);
    }
    // Without an action the banner gets no recognizer, so a tap on it does nothing.
    if (picture && picture->clickIos) {
        bannerTap_ = kit::create<UITapGestureRecognizerLY>(kit::weakly(
            sharedAs<AppMainController>(), [](AppMainController& self, kit::GestureRecognizer& recognizer) {
                self.tapclick(static_cast<UITapGestureRecognizerLY&>(recognizer));
            }));
        bannerTap_->clickvo = picture->clickIos;
        bannerImage->userInteractionEnabled = true;
        bannerImage->addGestureRecognizer(bannerTap_);
    }
}

void AppMainController::goWelecom() {
    if (auto& open = baseHooks().openTypedPage) {
        open(sharedAs<kit::ViewController>(), 3, std::string());
    }
}

void AppMainController::goActive() {
    if (auto& open = baseHooks().openTypedPage) {
        open(sharedAs<kit::ViewController>(), 4, std::string());
    }
}

std::int64_t AppMainController::delayAppMainControllerTime() {
    auto& defaults = kit::UserDefaults::standard();
    const auto bytes = defaults.dataForKey(DefaultService::kLoadInfoData);
    // Each missing or unreadable piece from here on gives 0, which means no delay.
    if (!bytes || bytes->empty()) {
        return 0;
    }
    const kit::Value stored = kit::json::parse(std::string(bytes->begin(), bytes->end()));
    if (!stored.isDictionary()) {
        return 0;
    }
    const auto advert = AdvertSeccendVO::createByDic(stored);
    const auto begin = advert->beginDate();
    const auto end = advert->endDate();
    const auto now = kit::Date::now();
    // Both ends of the period are inclusive. The school ids are compared as text, so it does not
    // matter if one is kept as a number and the other as a string.
    if (!begin || !end || now < *begin || now > *end ||
        kit::Value(advert->schoolId).description() != defaults.objectForKey("userSchoolId").description()) {
        return 0;
    }
    // Whole-number division drops the rest: a keep of 3500 gives 3, and anything under 1000 gives
    // 0.
    return kit::Value(advert->keep).integerValue() / 1000;
}

bool AppMainController::isAuthed() {
    return kit::UserDefaults::standard().integerForKey("authed") == 1;
}

bool AppMainController::isGoToFind(const ModuleVO& module) {
    return module.module_code == "203" || module.module_code == "204";
}

void AppMainController::tapclick(UITapGestureRecognizerLY& recognizer) {
    auto self = sharedAs<kit::ViewController>();
    // A tile's recognizer carries modvo and the banner's carries clickvo. modvo is tested first,
    // and a recognizer with neither does nothing.
    if (recognizer.modvo) {
        if (recognizer.modvo->module_code == "100") {
            // The badge goes as soon as the tile is tapped; the stored count is not touched, and
            // viewWillAppear shows it again if anything is still unread.
            if (auto tile = std::dynamic_pointer_cast<MainCell>(tileView()->viewWithTag(kNoticeTileTag))) {
                tile->schoolNumberLable->setHidden(true);
            }
        }
        // Assigned for each tile and not only set to true, so a tap on another tile cancels a tab
        // change still pending.
        isTOfind = isGoToFind(*recognizer.modvo);
        CanBeConfigureTool::addTapToView(nullptr, moduleDic(), recognizer.modvo, nullptr, 0, self);
    } else if (recognizer.clickvo) {
        CanBeConfigureTool::addTapToView(nullptr, moduleDic(), nullptr, recognizer.clickvo, 1, self);
    }
}

void AppMainController::refreshNoticeBadge() {
    // The tile is found by its tag, which only the module with code "100" gets. When that module
    // is not in the grid there is no badge to update.
    auto tile = std::dynamic_pointer_cast<MainCell>(tileView()->viewWithTag(kNoticeTileTag));
    if (!tile) {
        return;
    }
    const std::int64_t unseen = kit::UserDefaults::standard().integerForKey("noSeeSchoolMessage");
    // Hidden for any count below 1, so the text "0" set on the next line is not seen.
    tile->schoolNumberLable->setHidden(unseen < 1);
    tile->schoolNumberLable->setText(kit::format("%ld", static_cast<long>(unseen)));
}

// ---- Grid --------------------------------------------------------------------------------------

int AppMainController::tileViewNumberOfCells(KLTileView&) {
    return static_cast<int>(contentArray.size());
}

kit::Size AppMainController::tileViewSizeForCells(KLTileView&) {
    // A third of the width makes three tiles to a row: on a 360-point screen each is 120 wide and
    // 108 high.
    return kit::Size(screenWidth() / 3, screenWidth() / 3 - 12);
}

std::shared_ptr<MainCell> AppMainController::tileViewCellForIndex(KLTileView&, int index) {
    // An index outside the list gives a null cell instead of reading past the end.
    if (index < 0 || index >= static_cast<int>(contentArray.size())) {
        return nullptr;
    }
    const auto& module = contentArray[static_cast<std::size_t>(index)];
    auto cell = MainCell::getInstanceWithNib();
    cell->setCellWithImage(module->ic, module->name, module->module_code);
    cell->addBoder(Custom::colorWithHexString(kit::Value("#f1f1f1")), 0.5);
    auto tap = kit::create<UITapGestureRecognizerLY>(kit::weakly(
        sharedAs<AppMainController>(), [](AppMainController& self, kit::GestureRecognizer& recognizer) {
            self.tapclick(static_cast<UITapGestureRecognizerLY&>(recognizer));
        }));
    // The recognizer carries the module itself and not its index, so a tap still opens the right
    // one after tiles have been moved or deleted.
    tap->modvo = module;
    cell->tapView->userInteractionEnabled = true;
    cell->tapView->addGestureRecognizer(tap);
    // Recruiting needs both the module's data "109" and the user's flag. It takes precedence over
    // isnew: a module with both shows "招新季" and not "new".
    const bool recruiting =
        module->data == "109" && kit::UserDefaults::standard().integerForKey("userVisible") == 1;
    if (recruiting || module->isnew == "1") {
        cell->myNewLable->setHidden(false);
        cell->myNewLable->setText(recruiting ? "招新季" : "new");
        cell->myNewLable->layer.cornerRadius = 5;
        cell->myNewLable->layer.borderWidth = 1;
        cell->myNewLable->layer.borderColor = Custom::colorWithHexString(kit::Value("f74c30"));
        cell->myNewLable->setTextColor(Custom::colorWithHexString(kit::Value("f74c30")));
    }
    if (module->module_code == "100") {
        // The tag is what lets tapclick and refreshNoticeBadge find this tile again later.
        cell->tag = kNoticeTileTag;
        const std::int64_t unseen = kit::UserDefaults::standard().integerForKey("noSeeSchoolMessage");
        cell->schoolNumberLable->setHidden(unseen < 1);
        cell->schoolNumberLable->setText(kit::format("%ld", static_cast<long>(unseen)));
    }
    return cell;
}

void AppMainController::storeOrder() {
    kit::Array codes;
    for (const auto& module : contentArray) {
        // Saved in grid order, one entry for each tile; a module without a code leaves an empty
        // string, which keeps the positions aligned.
        codes.add(kit::Value(module->module_code.value_or("")));
    }
    kit::UserDefaults::standard().setObject(kit::Value(codes), kOrderKey);
}

void AppMainController::tileViewMoveCellAtIndex(KLTileView&, int from, int to) {
    const int count = static_cast<int>(contentArray.size());
    // Indexes are checked before anything changes, and a move onto itself does not rewrite the
    // stored order.
    if (from < 0 || to < 0 || from >= count || to >= count || from == to) {
        return;
    }
    auto module = contentArray[static_cast<std::size_t>(from)];
    // The target index counts in the list after the removal: moving 0 to 2 in A B C D gives B C A
    // D. The pointer copied above keeps the module alive between the two steps.
    contentArray.erase(contentArray.begin() + from);
    contentArray.insert(contentArray.begin() + to, module);
    storeOrder();
}

void AppMainController::tileViewDeleteType(KLTileView&, const std::string& type) {
    // Removes the first module with this code. If there is none, the stored order is left as it
    // was.
    auto it = std::find_if(contentArray.begin(), contentArray.end(),
                           [&](const auto& module) { return module->module_code == type; });
    if (it == contentArray.end()) {
        return;
    }
    contentArray.erase(it);
    storeOrder();
    kit::UserDefaults::standard().synchronize();
}

void AppMainController::changeSuperPageConPoint(int page) {
    pageCon()->setCurrentPage(page);
}

void AppMainController::changeSuperPageNum(int pages) {
    pageCon()->setNumberOfPages(pages);
}

// ---- Registration ------------------------------------------------------------------------------

void registerHomeScreens() {
    auto& registry = kit::ScreenRegistry::shared();
    registry.registerClass<AppMainController>(screens::AppMainController);
    registry.registerClass<SliderViewController>("SliderViewController");
    registry.registerClass<LeftViewController>("LeftViewController");
    registry.registerClass<IconSelecteCon>("IconSelecteCon");
    gates::gateHooks().wrapInNavigation = [](std::shared_ptr<kit::ViewController> root) {
        return std::static_pointer_cast<kit::ViewController>(
            kit::create<BSNavigationController>(std::move(root)));
    };
    // The screen recorded here is the one AppDelegate::goShare later hands to the router. The page
    // statistics opened here are closed in the matching hook below, so the two must stay in step.
    baseHooks().screenWillAppear = [](const std::shared_ptr<kit::ViewController>& screen) {
        AppDelegate::recordNowCon(screen);
        UMObject::beginLogPageView();
        BaiDuObject::beginLogPageView(screen->className());
    };
    baseHooks().screenWillDisappear = [](const std::shared_ptr<kit::ViewController>& screen) {
        UMObject::endLogPageView();
        BaiDuObject::endLogPageView(screen->className());
    };
    // Makes the same call as a banner tap in tapclick, except that the screen comes from the
    // caller and the event table is fetched anew each time, since no home screen need exist here
    // to cache it.
    shellHooks().routeTapAction = [](const std::shared_ptr<ClickIOSVO>& action,
                                     const std::shared_ptr<kit::ViewController>& father) {
        CanBeConfigureTool::addTapToView(nullptr, GetClickEventsDicTool::getClickEvents(), nullptr, action, 1,
                                         father);
    };
}

} // namespace pellak
