#pragma once
// AppDelegate: the object the application talks to. It runs the launch sequence (most of it in
// DefaultService), owns the main window and the pointer to the screen on display, receives local
// and remote notifications, and turns the app's URL scheme into a tap action for the click
// router.
//
// URL scheme: a URL whose scheme is one of the app's own (ownURLSchemes: "ostrel", "ostrel10"),
// whole and in any case, and whose query holds exactly the parts type, data and dataId (each
// once, in any order, read by name) is a tap action. Only "in" actions
// (native screens) are taken from outside the app; any other type is ignored with a log line. The
// action is routed half a second later when an account is remembered with automatic login on,
// else it waits in clickvo for the next login. Every other URL (another scheme, no query, other
// or repeated parts) goes to the share and payment services.

#include "kit/foundation/Value.h"
#include "kit/ui/Application.h"

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace kit {
class ViewController;
class Window;
} // namespace kit
namespace kit::sql {
class Database;
}

namespace pellak {

struct ClickIOSVO;

class AppDelegate : public kit::ApplicationDelegate, public std::enable_shared_from_this<AppDelegate> {
public:
    // Stored as "userSchoolName" when no valid one is stored.
    static constexpr const char* kDefaultSchoolName = "青澜大学";
    static constexpr const char* kDefaultSchoolId = "10";
    static constexpr const char* kUpdateTabBarView = "UpdateTabBarView";
    // Delay before a tap action from the URL scheme is routed, in seconds.
    static constexpr double kSchemeRouteDelay = 0.5;

    // The application's delegate when it is an AppDelegate.
    static std::shared_ptr<AppDelegate> shared();

    bool didFinishLaunching(kit::Application&, const kit::Dictionary& options) override;
    void applicationDidBecomeActive(kit::Application&) override;
    void applicationWillResignActive(kit::Application&) override;
    void applicationDidEnterBackground(kit::Application&) override;
    void applicationWillEnterForeground(kit::Application&) override;
    void applicationWillTerminate(kit::Application&) override;
    void applicationDidReceiveMemoryWarning(kit::Application&) override;
    // The host hands URLs here; without a source application as handleOpenURL, with one as
    // openURL:sourceApplication:.
    bool openURL(kit::Application&, const std::string& url, const std::string& sourceApplication) override;
    void didReceiveLocalNotification(kit::Application&, const kit::Dictionary& userInfo) override;
    void didReceiveRemoteNotification(kit::Application&, const kit::Dictionary& userInfo) override;
    void didRegisterForRemoteNotifications(kit::Application&, const kit::Data& deviceToken) override;
    std::shared_ptr<kit::Window> window() const override { return window_; }

    bool handleOpenURL(const std::string& url);
    bool openURLFromSource(const std::string& url, const std::string& sourceApplication);

    // First-run school defaults.
    static void setSchoolId();
    // Routes one tap action through the click router and clears clickvo.
    void goShare(const std::shared_ptr<ClickIOSVO>& vo);

    // The screen on display, as the screens record it when they are about to appear.
    std::shared_ptr<kit::ViewController> nowCon() const { return nowCon_.lock(); }
    void setNowCon(const std::shared_ptr<kit::ViewController>& controller) { nowCon_ = controller; }
    static void recordNowCon(const std::shared_ptr<kit::ViewController>& controller);

    // The main thread's object-store context (the store opened on first use).
    kit::sql::Database& managedObjectContext();

    // The tap action of a URL launch waiting for the next login.
    std::shared_ptr<ClickIOSVO> clickvo;
    bool backOrActive = false;
    bool isFull = false;
    // The newer versions the home screen has offered in this run: each is offered once.
    std::set<std::string> offeredVersions;

    // The schemes of the app's own addresses, as its bundle declares them, in lower case.
    static std::vector<std::string> ownURLSchemes();
    // The tap action a scheme URL names, or nothing (not one of the app's own schemes, whole and in
    // any case; not exactly type, data and dataId; or not an "in" action).
    static std::shared_ptr<ClickIOSVO> tapActionFromURL(const std::string& url);
    // Whether the scheme URL has the tap-action shape at all (whatever its type).
    static bool isTapActionURL(const std::string& url);

private:
    bool handleTapActionURL(const std::string& url);
    std::shared_ptr<kit::Window> window_;
    std::weak_ptr<kit::ViewController> nowCon_;
};

} // namespace pellak
