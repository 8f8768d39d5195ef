/*
 * Takes the application's events and hands most of them on, keeping only the window, a weak
 * pointer to the current screen and a few flags and pending items. A URL coming in through openURL
 * is parsed by readSchemeURL first; one shaped like a tap action stays here, and the others are
 * offered to payment and then to sharing. An accepted action is either routed through goShare
 * after a delay or parked in clickvo. Launch is one ordered sequence, with stored defaults and the
 * network state set up ahead of the loading view.
 */
#include "app/AppDelegate.h"

#include "CoreLib/DebugLog.h"
#include "Entity/ClickIOSVO.h"
#include "app/DefaultService.h"
#include "app/JPushObject.h"
#include "app/ShellHooks.h"
#include "app/UMObject.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/Text.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Geometry.h"
#include "kit/services/PaymentService.h"
#include "kit/services/PushService.h"
#include "kit/services/ShareHub.h"
#include "kit/ui/Screen.h"
#include "kit/ui/ViewController.h"
#include "kit/ui/Window.h"
#include "net/NetworkObject.h"
#include "store/ObjectStore.h"
#include "util/Common.h"
#include "widgets/ImageView+WebCache.h"

#include <algorithm>
#include <map>
#include <string_view>
#include <vector>

namespace pellak {

namespace {

kit::UserDefaults& appDefaults() {
    return kit::UserDefaults::standard();
}

// The two stored values are tested for presence only, not for content, and automatic login must be
// on as well.
bool hasRememberedAccount() {
    return !appDefaults().objectForKey("tel").isNil() &&
           !appDefaults().objectForKey("userIdNumber").isNil() && appDefaults().boolForKey("autoLogin");
}

// The strings are filled only together with shaped, so a caller must test shaped before reading
// them. Each early return in readSchemeURL leaves it false.
struct SchemeParts {
    bool shaped = false; // exactly type, data and dataId, each once
    std::string type, data, dataId;
};

// Whether the URL's scheme is one of the app's own, whole: another app's scheme that starts like
// one of them is another app's.
bool hasOwnScheme(std::string_view url) {
    const auto colon = url.find(':');
    if (colon == std::string_view::npos) {
        return false;
    }
    // Both sides of the comparison are lower case, since ownURLSchemes lowers its names too.
    const std::string scheme = kit::text::lowercase(url.substr(0, colon));
    const auto own = AppDelegate::ownURLSchemes();
    return std::find(own.begin(), own.end(), scheme) != own.end();
}

// The query of a scheme URL read as name=value pairs by name. Anything but exactly the three
// parts type, data and dataId, each once, is not a tap action.
SchemeParts readSchemeURL(std::string_view url) {
    SchemeParts parts;
    if (!hasOwnScheme(url)) {
        return parts;
    }
    const auto colon = url.find(':');
    const auto question = url.find('?', colon);
    if (question == std::string_view::npos) {
        return parts;
    }
    std::string_view query = url.substr(question + 1);
    // Drops a fragment. Without a '#', find gives npos and substr keeps the whole query.
    query = query.substr(0, query.find('#'));
    std::map<std::string, std::string> values;
    std::size_t count = 0;
    // "type=in&data=5&dataId=7" takes three rounds and leaves count at 3. An empty part, as
    // between two '&' in a row, has no '=' and rejects the URL, while a single '&' at the very end
    // adds no part.
    while (!query.empty()) {
        const auto amp = query.find('&');
        const std::string_view part = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        ++count;
        // Only the first '=' splits the part, so a value may itself contain '='.
        const auto eq = part.find('=');
        if (eq == std::string_view::npos) {
            return parts;
        }
        const std::string name(part.substr(0, eq));
        if (!values.emplace(name, std::string(part.substr(eq + 1))).second) {
            return parts; // repeated
        }
    }
    // The count is tested besides the names, so that a fourth part under an unknown name is
    // refused too.
    if (count != 3 || !values.count("type") || !values.count("data") || !values.count("dataId")) {
        return parts;
    }
    // Only data has its percent escapes replaced; type and dataId are used as they came. A failed
    // replacement or a zero byte in the result refuses the whole URL.
    auto data = kit::text::replacingPercentEscapes(values["data"]);
    if (!data || data->find('\0') != std::string::npos) {
        return parts;
    }
    // The action is kept as text until the next login: bytes that are no text could not be read
    // back, and the action would be lost or read wrongly then.
    if (!kit::text::isValidUtf8(values["type"]) || !kit::text::isValidUtf8(values["dataId"])) {
        return parts;
    }
    parts.shaped = true;
    parts.type = values["type"];
    parts.data = *data;
    parts.dataId = values["dataId"];
    return parts;
}

} // namespace

// A bundle entry that is missing or not an array reads as an empty one, so the result is then an
// empty list and no URL counts as the app's own.
std::vector<std::string> AppDelegate::ownURLSchemes() {
    std::vector<std::string> schemes;
    const kit::Value types = kit::Bundle::main().objectForInfoDictionaryKey("CFBundleURLTypes");
    for (const kit::Value& type : types.array().value_or(kit::Array())) {
        for (const kit::Value& scheme : type["CFBundleURLSchemes"].array().value_or(kit::Array())) {
            std::string name = kit::text::lowercase(scheme.optionalText().value_or(""));
            if (!name.empty()) {
                schemes.push_back(std::move(name));
            }
        }
    }
    return schemes;
}

// Null when the application has no delegate or one of another class, so callers test the result.
std::shared_ptr<AppDelegate> AppDelegate::shared() {
    return std::dynamic_pointer_cast<AppDelegate>(kit::Application::shared().delegate());
}

void AppDelegate::recordNowCon(const std::shared_ptr<kit::ViewController>& controller) {
    if (auto delegate = shared()) {
        delegate->setNowCon(controller);
    }
}

// The id and the name are checked separately, and a valid stored value is left alone, so a school
// chosen earlier survives the next launch.
void AppDelegate::setSchoolId() {
    if (!Common::judgeValidString(appDefaults().objectForKey("userSchoolId"))) {
        appDefaults().setObject(kit::Value(kDefaultSchoolId), "userSchoolId");
    }
    if (!Common::judgeValidString(appDefaults().objectForKey("userSchoolName"))) {
        appDefaults().setObject(kit::Value(kDefaultSchoolName), "userSchoolName");
    }
}

kit::sql::Database& AppDelegate::managedObjectContext() {
    return ObjectStore::context();
}

bool AppDelegate::didFinishLaunching(kit::Application&, const kit::Dictionary& options) {
    // A reminder dialog cut off by the end of the last run must not block every later one.
    appDefaults().setBool(false, DefaultService::kIsTaskShow);
    setSchoolId();
    DefaultService::updateLoadingInfo();
    // Reachability starts as true and is set before initNetwork, so that this line cannot
    // overwrite a state found there.
    NetworkObject::setReachable(true);
    // Until this line window() returns null, which matters to code that asks the delegate for its
    // window.
    window_ = kit::create<kit::Window>(kit::Screen::main().bounds());
    NetworkObject::initNetwork();
    JPushObject::initJPush(options);
    // A due advert covers the whole screen until it goes: the screens built under it read their
    // pictures from the disk cache then.
    if (DefaultService::splashDue()) {
        WebCache::holdDiskPictures();
    }
    DefaultService::defaultSettings();
    DefaultService::initCacheSize();
    DefaultService::setVersion();
    DefaultService::updateHtml();
    DefaultService::createTimeTurriculum();
    UMSocialTool::setUMSocial();
    UMObject::initUM();
    DefaultService::task();
    DefaultService::shareInstance()->showLoadingView();
    return true;
}

void AppDelegate::applicationDidBecomeActive(kit::Application& application) {
    kit::PushService::shared().setBadge(0);
    application.applicationIconBadgeNumber = 0;
    backOrActive = true;
    const kit::Value user = appDefaults().objectForKey("userIdNumber");
    // The pull needs a stored user id other than 0 and a network; the hook may be unset, so it is
    // tested before the call. The tab bar notification below goes out in any case.
    if (!user.isNil() && user.integerValue() != 0 && NetworkObject::isReachable()) {
        if (auto& pull = shellHooks().getUserMessage) {
            pull(user.stringValue());
        }
    }
    kit::NotificationCenter::defaultCenter().post(kUpdateTabBarView);
}

void AppDelegate::applicationWillResignActive(kit::Application&) {
    backOrActive = false;
}
void AppDelegate::applicationDidEnterBackground(kit::Application&) {
    backOrActive = false;
}
void AppDelegate::applicationWillEnterForeground(kit::Application&) {
    backOrActive = true;
}

void AppDelegate::applicationWillTerminate(kit::Application&) {
    appDefaults().removeObjectForKey("logOut");
}

void AppDelegate::applicationDidReceiveMemoryWarning(kit::Application&) {
    // The app keeps no shared cache of responses of its own to empty.
}

void AppDelegate::didReceiveLocalNotification(kit::Application& application, const kit::Dictionary&) {
    application.applicationIconBadgeNumber -= 1;
    DefaultService::task2();
}

void AppDelegate::didReceiveRemoteNotification(kit::Application&, const kit::Dictionary& userInfo) {
    JPushObject::handleRemoteNotification(userInfo);
}

void AppDelegate::didRegisterForRemoteNotifications(kit::Application&, const kit::Data& deviceToken) {
    JPushObject::registerDeviceToken(deviceToken);
}

bool AppDelegate::isTapActionURL(const std::string& url) {
    return readSchemeURL(url).shaped;
}

std::shared_ptr<ClickIOSVO> AppDelegate::tapActionFromURL(const std::string& url) {
    const SchemeParts parts = readSchemeURL(url);
    // A well-formed URL of another type ends here as null, just like a malformed one.
    if (!parts.shaped || parts.type != "in") {
        return nullptr;
    }
    return ClickIOSVO::createByType(parts.type, parts.data, parts.dataId);
}

// True means only that routing has been scheduled. An action parked for the next login returns
// false, as does an ignored one.
bool AppDelegate::handleTapActionURL(const std::string& url) {
    auto action = tapActionFromURL(url);
    if (!action) {
        XTLog::debugLog("URL scheme: only native tap actions are taken from outside the app; ignored " + url);
        return false;
    }
    if (hasRememberedAccount()) {
        // The action is held by the block while the delegate is bound weakly, so waiting does not
        // keep the delegate alive.
        kit::dispatch::after(kSchemeRouteDelay, kit::weakly(shared_from_this(), [action](AppDelegate& self) {
                                 self.goShare(action);
                             }));
        return true;
    }
    // One action waits at a time: a newer one replaces it.
    clickvo = action;
    return false;
}

bool AppDelegate::handleOpenURL(const std::string& url) {
    // Tested before the services, so neither of them sees a URL of this shape, even one that is
    // then ignored.
    if (isTapActionURL(url)) {
        return handleTapActionURL(url);
    }
    // The pay app's return reports to the completion the payment was started with.
    if (kit::PaymentService::shared().processOrderWithPaymentResult(url, [](const kit::Dictionary&) {})) {
        return true;
    }
    // Sharing is asked only when payment did not take the URL, and its answer becomes the result.
    return kit::ShareHub::shared().handleOpenURL(url);
}

// Unlike handleOpenURL, this reports true for a URL without the tap-action shape, whatever the
// services answered. The source application's name is not used.
bool AppDelegate::openURLFromSource(const std::string& url, const std::string&) {
    if (isTapActionURL(url)) {
        return handleTapActionURL(url);
    }
    if (!kit::PaymentService::shared().processOrderWithPaymentResult(url, [](const kit::Dictionary&) {})) {
        kit::ShareHub::shared().handleOpenURL(url);
    }
    return true;
}

bool AppDelegate::openURL(kit::Application&, const std::string& url, const std::string& sourceApplication) {
    return sourceApplication.empty() ? handleOpenURL(url) : openURLFromSource(url, sourceApplication);
}

void AppDelegate::goShare(const std::shared_ptr<ClickIOSVO>& vo) {
    if (auto& route = shellHooks().routeTapAction) {
        route(vo, nowCon());
    }
    // Cleared after the route call, because vo is a reference and may be clickvo itself: clearing
    // first would hand the router a null action. It is cleared even when no router is set.
    clickvo = nullptr;
}

} // namespace pellak
