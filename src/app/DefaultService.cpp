/*
 * Takes the app from stored settings to its first screen, then keeps the page package and the
 * course reminder current. defaultSettings handles a first run itself and passes later launches to
 * initHomeMain, which goes on to autoLogin or the login screen. State lives in user defaults, so
 * the static methods meet through shared keys: the reminder methods start from the stored time in
 * getByTime, and task and task2 share one flag that keeps their dialogs from overlapping. The
 * single instance is handed to the network calls and is created together with the push message
 * observer.
 */
#include "app/DefaultService.h"

#include "CoreLib/DebugLog.h"
#include "CoreLib/MessageAlert.h"
#include "CoreLib/String+Formatter.h"
#include "app/AppDelegate.h"
#include "app/AppScreens.h"
#include "app/BSNavigationController.h"
#include "app/JPushObject.h"
#include "app/ScreenNames.h"
#include "app/ShellHooks.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/Calendar.h"
#include "kit/foundation/Format.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/TimeZone.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/services/LocalNotifications.h"
#include "kit/services/PushService.h"
#include "kit/ui/Window.h"
#include "net/LoginSession.h"
#include "net/NetworkObject.h"
#include "net/Object+PortAPI.h"
#include "net/PortAPI+PagePackage.h"
#include "util/Common.h"
#include "util/PellakUitlCommon.h"

#include <string>

namespace pellak {

namespace {

// Serves both to print and to read back dates, so the text built in getByTime has to keep this
// order of parts. It ends at minutes, which is what drops the seconds in task.
constexpr const char* kReminderPattern = "yyyy/MM/dd HH:mm";

kit::UserDefaults& startupDefaults() {
    return kit::UserDefaults::standard();
}

std::shared_ptr<DefaultService>& instanceSlot() {
    static std::shared_ptr<DefaultService> instance;
    return instance;
}

kit::ObserverToken& messageObserver() {
    static kit::ObserverToken token;
    return token;
}

} // namespace

// ---- Helpers of the first screen ------------------------------------------------------------

namespace startup {

// Without a delegate or a window this does nothing, and the caller is not told.
void showRoot(const kit::ViewControllerPtr& root) {
    auto delegate = AppDelegate::shared();
    auto window = delegate ? delegate->window() : nullptr;
    if (!window) {
        return;
    }
    window->setRootViewController(root);
    window->makeKeyAndVisible();
}

kit::ViewControllerPtr hiddenBarStack(const std::string& rootName) {
    auto navigation = kit::create<BSNavigationController>(makeScreen(rootName));
    navigation->setNavigationBarHidden(true);
    return navigation;
}

} // namespace startup

// Tests whether kIsFirst is present, not what it holds: the first run stores true under it, and
// from then on its presence leads to initHomeMain. The values below are therefore written once and
// do not overwrite later choices of the user.
void DefaultService::defaultSettings() {
    if (!startupDefaults().objectForKey(kIsFirst).isNone()) {
        initHomeMain();
        return;
    }
    startupDefaults().setBool(true, kAutoLogin);
    startup::showRoot(startup::hiddenBarStack(screens::AdverController));
    startupDefaults().setBool(true, "playMessageAutio");
    startupDefaults().setBool(true, "playLibraryAutio");
    startupDefaults().setBool(false, kTurriculumTell);
    startupDefaults().setBool(true, "isSystemRemind");
    startupDefaults().setBool(true, kIsFirst);
    startupDefaults().setObject(kit::Value(kNavDefaultColor), "navDefaultColor");
    startupDefaults().setBool(true, "newWelocme");
}

// A silent login needs all three: "tel" and "userIdNumber" stored, and kAutoLogin true. If one is
// lacking, the login screen comes up and no request is sent.
void DefaultService::initHomeMain() {
    if (!startupDefaults().objectForKey("tel").isNone() &&
        !startupDefaults().objectForKey("userIdNumber").isNone() &&
        startupDefaults().boolForKey(kAutoLogin)) {
        autoLogin();
        return;
    }
    startup::showRoot(startup::hiddenBarStack(screens::LoginCon));
}

// Shows the tab bar before the server has answered, so the user starts on the old session.
// kUpdateConfigureVersionNotify is posted at once when offline, otherwise after success or failure
// alike, so it does not tell whether the login worked.
void DefaultService::autoLogin() {
    if (Formatter::isNullOrEmpty(startupDefaults().objectForKey(JPushObject::kSetJPushTagSuccess))) {
        JPushObject::setJPushTag();
    }
    startup::showRoot(makeScreen(screens::MainTabViewController));
    auto& center = kit::NotificationCenter::defaultCenter();
    if (!NetworkObject::isReachable()) {
        center.post(kUpdateConfigureVersionNotify);
        return;
    }
    PortAPI::login(
        *shareInstance(), startupDefaults().stringForKey("tel"), LoginSession::password(),
        [] {
            auto& center = kit::NotificationCenter::defaultCenter();
            center.post(kUpdateUserHeadImageNotification);
            center.post(kUpdateConfigureVersionNotify);
        },
        [](const PortAPI::Failure& failure) {
            // The server refused the remembered account: sign out and ask again. A network
            // failure keeps the user on the tab bar with the old session.
            if (!failure.isNetworkFailure() && failure.value.isText()) {
                // The logout runs before the login screen replaces the root. With the hook unset,
                // only the screen changes.
                if (auto& logout = shellHooks().extiLogin) {
                    logout();
                }
                startup::showRoot(startup::hiddenBarStack(screens::LoginCon));
            }
            kit::NotificationCenter::defaultCenter().post(kUpdateConfigureVersionNotify);
        });
}

void DefaultService::initCacheSize() {
    // Responses are not cached by the HTTP client here, so there is no cache to replace.
}

void DefaultService::setVersion() {
    startupDefaults().setObject(kit::Bundle::main().objectForInfoDictionaryKey("CFBundleShortVersionString"),
                                kAppVersion);
}

// Versions are compared for equality only, so with "1.3" installed an offered "1.2" is fetched
// too. Wi-Fi downloads at once, a mobile connection asks first, and with neither nothing happens.
// A failed query is ignored.
void DefaultService::updateHtml() {
    PortAPI::getHtmlUpdateInfo(
        *shareInstance(),
        [](const kit::Value& info) {
            if (!info.isDictionary() || !info["isUpdate"].boolValue()) {
                return;
            }
            const std::string url = info["downloadUrl"].stringValue();
            const std::string version = info["version"].stringValue();
            // What the user defaults would not keep is no update: nothing is downloaded for it.
            if (!kit::ValueStore::withinBounds(kit::Value(url)) ||
                !kit::ValueStore::withinBounds(kit::Value(version))) {
                return;
            }
            const auto installed = startupDefaults().stringForKey(kHtmlVersion);
            if (installed && !installed->empty() && version == *installed) {
                return;
            }
            // Holds copies of url and version because it can run after this callback has returned,
            // on mobile data only once the user has agreed. They are recorded after installation:
            // stored earlier, a failed download would look installed and the check above would
            // skip it at the next launch.
            auto done = [url, version](bool installedNow) {
                if (!installedNow) {
                    return; // the next launch asks again
                }
                startupDefaults().setObject(kit::Value(version), kHtmlVersion);
                startupDefaults().setObject(kit::Value(url), kHtmlDownLoadURL);
                startupDefaults().synchronize();
            };
            if (NetworkObject::isWifiConnect()) {
                PortAPI::downHtmlZip(*shareInstance(), url, false, done);
            } else if (NetworkObject::isWWANConnect()) {
                const kit::Value describe = info["describe"];
                const std::string message =
                    Common::judgeValidString(describe)
                        ? describe.stringValue()
                        : kit::format("模块有更新,总计%@,是否更新?", info["size"].stringValue());
                // The text goes in as an argument of "%@", so a percent sign sent by the server is
                // not read as a format.
                MessageAlert::alert()
                    ->setTitle(kUpdateTitle)
                    ->setMessage("%@", message)
                    ->addButton("取消", nullptr, MessageAlert::ButtonRole::Cancel)
                    ->addButton("更新",
                                [url, done](MessageAlert& alert) {
                                    PortAPI::downHtmlZip(*shareInstance(), url, true, done);
                                    alert.dismiss();
                                })
                    ->show();
            }
        },
        [](const PortAPI::Failure&) {});
}

// ---- The course reminder ----------------------------------------------------------------------

std::optional<kit::Date> DefaultService::getByTime(kit::Date date) {
    // Takes the day from the argument and the time of day from the store: a date on 5 March 2024
    // with "08:30" stored gives the text "2024/3/5 08:30", which is then parsed. No stored time
    // gives no date.
    const auto time = startupDefaults().stringForKey(kTurriculumTellTime);
    if (!time) {
        return std::nullopt;
    }
    const auto calendar = kit::Calendar::current();
    const auto parts = calendar.components(date);
    const std::string text =
        kit::format("%ld/%ld/%ld %@", static_cast<long>(parts.value(kit::CalendarUnit::Year).value_or(0)),
                    static_cast<long>(parts.value(kit::CalendarUnit::Month).value_or(0)),
                    static_cast<long>(parts.value(kit::CalendarUnit::Day).value_or(0)), *time);
    return PellakUitlCommon::createByString(text, kReminderPattern);
}

std::optional<kit::Date> DefaultService::getSetTurriculumTime() {
    return getByTime(kit::Date::now());
}

// The next moment to fire. With 08:30 stored, a call at 08:00 gives today 08:30 and a call at
// 09:00 gives tomorrow 08:30.
std::optional<kit::Date> DefaultService::getTurriculumTellTime() {
    auto today = getSetTurriculumTime();
    if (!today) {
        return std::nullopt;
    }
    if (today->timeIntervalSince1970() < kit::Date::now().timeIntervalSince1970()) {
        // Adds a calendar day rather than 24 hours, so the clock time stays the same across a
        // daylight saving change.
        return kit::Calendar::current().dateByAdding(kit::CalendarUnit::Day, 1, *today);
    }
    return today;
}

// Cancels every scheduled local notification of the app, not just the course reminder.
void DefaultService::deleteNotifications() {
    auto& center = kit::LocalNotifications::shared();
    for (const auto& notification : center.scheduledLocalNotifications()) {
        center.cancelLocalNotification(notification);
    }
}

// Can be called again after a change of settings: the old schedule is cleared first, so a new time
// leaves no second reminder, and with the switch off the clearing is all that happens.
void DefaultService::createTimeTurriculum() {
    deleteNotifications();
    if (!startupDefaults().boolForKey(kTurriculumTell)) {
        return;
    }
    const auto fire = getTurriculumTellTime();
    if (!fire) {
        // Switched on without a time: the settings screen stores one when it switches it on, so
        // this is a damaged store; no reminder rather than one at a made-up time.
        XTLog::debugLog("course reminder on without a reminder time; nothing scheduled");
        return;
    }
    kit::LocalNotification notification;
    // The first firing is the next future moment, and the daily repeat counts on from it. The
    // notification comes whatever the timetable holds; only the dialog of task and task2 looks at
    // courses.
    notification.fireDate = *fire;
    notification.alertBody = kReminderText;
    notification.soundName = kit::LocalNotificationDefaultSoundName;
    notification.applicationIconBadgeNumber = 1;
    notification.repeatInterval = kit::CalendarUnit::Day;
    notification.timeZone = kit::TimeZone::defaultZone();
    notification.userInfo = kit::Dictionary{{kTurriculum, kit::Value(kTurriculum)}};
    kit::LocalNotifications::shared().scheduleLocalNotification(notification);
}

// week and dayOut must be different strings, because dayOut is written before week is returned. In
// week "5", Wednesday 12:59 gives day "3", Wednesday 13:00 gives day "4", and Sunday 14:00 gives
// day "1" with week "6".
std::string DefaultService::reminderDayOf(kit::Date reminder, const std::string& week, std::string& dayOut) {
    const std::string today = PellakUitlCommon::weekdayStringFromDate(reminder, true);
    const auto hour = kit::Calendar::current().component(kit::CalendarUnit::Hour, reminder);
    if (hour < 13) {
        dayOut = today;
        return week;
    }
    if (today == "7") {
        dayOut = "1";
        return kit::format("%ld", static_cast<long>(kit::Value(week).integerValue() + 1));
    }
    dayOut = kit::format("%ld", static_cast<long>(kit::Value(today).integerValue() + 1));
    return week;
}

namespace {

// Each path that has set kIsTaskShow must come through here, or task and task2 go on returning at
// once.
void taskDone() {
    startupDefaults().setBool(false, DefaultService::kIsTaskShow);
}

// Whether the user has a course on the day the reminder speaks of, with the reminder on.
bool courseDue(kit::Date reminder, const std::string& week) {
    std::string day;
    const auto dayWeek = DefaultService::reminderDayOf(reminder, week, day);
    const std::string user = startupDefaults().stringForKey("userIdNumber").value_or("");
    const auto& lookup = shellHooks().selectCourceTimeByWeek;
    const bool course = lookup && lookup(dayWeek, user, day);
    return course && startupDefaults().boolForKey(DefaultService::kTurriculumTell);
}

// False when the screen on display is the timetable picture page (no dialog over it); another
// local page hides its own bar for the dialog.
bool localPageAllowsDialog() {
    // Whatever cannot be identified as a local page counts as allowed: no delegate, no current
    // screen, no hook or no code. A true answer may already have changed the page on display, so
    // this is more than a query.
    auto delegate = AppDelegate::shared();
    auto screen = delegate ? delegate->nowCon() : nullptr;
    if (!screen || !shellHooks().localPageCode) {
        return true;
    }
    const auto code = shellHooks().localPageCode(*screen);
    if (!code) {
        return true;
    }
    if (*code == 11) {
        return false;
    }
    if (shellHooks().hideLocalPageBar) {
        shellHooks().hideLocalPageBar(*screen);
    }
    return true;
}

} // namespace

// Unlike task, this does not compare the reminder with the present, so the dialog can appear
// before or after that moment of the day.
void DefaultService::task2() {
    if (startupDefaults().boolForKey(kIsTaskShow)) {
        return;
    }
    // Claimed before the checks; a failed check gives it back through taskDone, a shown dialog
    // through its buttons.
    startupDefaults().setBool(true, kIsTaskShow);
    const auto week = startupDefaults().stringForKey(kTeachWeek);
    const auto reminder = getSetTurriculumTime();
    if (!week || !reminder || !localPageAllowsDialog() || !courseDue(*reminder, *week)) {
        taskDone();
        return;
    }
    showCourseDialog();
}

// Goes on only while today's reminder is not past, counted in minutes: with 08:30 stored, a call
// at 08:30:45 compares equal and continues, one at 08:31 gives up. Without the rounding, 08:30:45
// would already count as past.
void DefaultService::task() {
    if (startupDefaults().boolForKey(kIsTaskShow)) {
        return;
    }
    startupDefaults().setBool(true, kIsTaskShow);
    // Now in whole minutes, as the reminder time is.
    const auto now = PellakUitlCommon::createByString(
        PellakUitlCommon::dateFormatter(kReminderPattern, kit::Date::now()), kReminderPattern);
    const auto week = startupDefaults().stringForKey(kTeachWeek);
    const auto reminder = getSetTurriculumTime();
    // The page check stands last because it can hide the page's bar, which is wanted only when the
    // dialog follows.
    if (!week || !reminder || !now || reminder->timeIntervalSince1970() < now->timeIntervalSince1970() ||
        !courseDue(*reminder, *week) || !localPageAllowsDialog()) {
        taskDone();
        return;
    }
    showCourseDialog();
}

void DefaultService::showCourseDialog() {
    MessageAlert::alert()
        ->setTitle(kReminderTitle)
        ->setMessage(kReminderText)
        ->addButton(
            "取消",
            [](MessageAlert& alert) {
                taskDone();
                alert.dismiss();
            },
            MessageAlert::ButtonRole::Cancel)
        ->addButton("确认",
                    [](MessageAlert& alert) {
                        taskDone();
                        // The current screen is asked for at the tap, not when the dialog was
                        // made. Without a navigation controller nothing is pushed and the dialog
                        // just closes.
                        auto delegate = AppDelegate::shared();
                        auto screen = delegate ? delegate->nowCon() : nullptr;
                        auto navigation = screen ? screen->navigationController() : nullptr;
                        if (navigation) {
                            auto timetable = makeScreen(screens::CulumScheduleViewController);
                            timetable->hidesBottomBarWhenPushed = true;
                            navigation->pushViewController(timetable, true);
                        }
                        alert.dismiss();
                    })
        ->show();
}

// ---- The process-wide instance ------------------------------------------------------------------

std::shared_ptr<DefaultService> DefaultService::shareInstance() {
    // The first call registers the message observer along with the instance; later calls find the
    // slot filled, so a message is not handled twice.
    auto& instance = instanceSlot();
    if (!instance) {
        instance = kit::create<DefaultService>();
        messageObserver() = kit::NotificationCenter::defaultCenter().addObserver(
            kit::PushServiceDidReceiveMessageNotification, nullptr,
            [](const kit::Notification& notification) {
                // The hook is looked up for each message, so one set after registration still
                // takes effect. While it is unset, messages are dropped.
                if (auto& handler = shellHooks().networkDidReceiveMessage) {
                    handler(notification);
                }
            });
    }
    return instance;
}

// The splash is closed through the instance, so the slot is emptied last. The next shareInstance
// then starts afresh with a new observer.
void DefaultService::distroyInstance() {
    auto& instance = instanceSlot();
    if (instance) {
        instance->closeSplash(false);
    }
    kit::NotificationCenter::defaultCenter().removeObserver(messageObserver());
    messageObserver() = {};
    instance = nullptr;
}

} // namespace pellak
