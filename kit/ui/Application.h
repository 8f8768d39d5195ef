#pragma once
// kit::Application: the running app. It holds the delegate, the windows ordered by level and the
// key window, records URLs it was asked to open, keeps the icon badge, the network activity flag
// and the status bar, runs the lifecycle events, and dispatches touches into the windows.
//
// Touches: a touch begins in the topmost visible window whose hit test finds a view. Gesture
// recognizers of that view and its ancestors see the touch first; when one recognizes and cancels
// touches in view, the view's own handling is cancelled. Otherwise the view (a control, or any
// responder up the chain) handles it.

#include "kit/foundation/Value.h"
#include "kit/graphics/Geometry.h"
#include "kit/ui/Responder.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {

class GestureRecognizer;
class Window;
class View;
class Application;

enum class ApplicationState { Active, Inactive, Background };
enum class StatusBarStyle { Default, LightContent };
enum class TouchPhase { Began, Moved, Ended, Cancelled };

// Names posted on the default notification centre as the lifecycle moves.
inline constexpr const char* ApplicationDidFinishLaunchingNotification =
    "UIApplicationDidFinishLaunchingNotification";
inline constexpr const char* ApplicationDidBecomeActiveNotification =
    "UIApplicationDidBecomeActiveNotification";
inline constexpr const char* ApplicationWillResignActiveNotification =
    "UIApplicationWillResignActiveNotification";
inline constexpr const char* ApplicationDidEnterBackgroundNotification =
    "UIApplicationDidEnterBackgroundNotification";
inline constexpr const char* ApplicationWillEnterForegroundNotification =
    "UIApplicationWillEnterForegroundNotification";
inline constexpr const char* ApplicationWillTerminateNotification = "UIApplicationWillTerminateNotification";
inline constexpr const char* ApplicationDidReceiveMemoryWarningNotification =
    "UIApplicationDidReceiveMemoryWarningNotification";

// The app delegate. Members the app leaves out keep these defaults.
class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;
    virtual bool didFinishLaunching(Application&, const Dictionary& /*options*/) { return true; }
    virtual void applicationDidBecomeActive(Application&) {}
    virtual void applicationWillResignActive(Application&) {}
    virtual void applicationDidEnterBackground(Application&) {}
    virtual void applicationWillEnterForeground(Application&) {}
    virtual void applicationWillTerminate(Application&) {}
    virtual void applicationDidReceiveMemoryWarning(Application&) {}
    // An URL handed to the app (its scheme, or a return from another app); true when handled.
    virtual bool openURL(Application&, const std::string& /*url*/, const std::string& /*sourceApplication*/) {
        return false;
    }
    virtual void didReceiveLocalNotification(Application&, const Dictionary& /*userInfo*/) {}
    virtual void didReceiveRemoteNotification(Application&, const Dictionary& /*userInfo*/) {}
    virtual void didRegisterForRemoteNotifications(Application&, const Data& /*deviceToken*/) {}
    // The app's main window, as the delegate holds it.
    virtual std::shared_ptr<Window> window() const { return nullptr; }
};

class Application : public Responder {
public:
    static Application& shared();
    static std::shared_ptr<Application> sharedPointer();
    // Drops the application's windows, delegate and state (tests).
    static void reset();

    std::shared_ptr<ApplicationDelegate> delegate() const { return delegate_; }
    void setDelegate(const std::shared_ptr<ApplicationDelegate>& delegate) { delegate_ = delegate; }

    // Windows on screen, lowest level first (within a level, in the order they were shown).
    std::vector<std::shared_ptr<Window>> windows() const;
    std::shared_ptr<Window> keyWindow() const { return keyWindow_.lock(); }

    // URLs: openURL records the request and answers true for URLs with a scheme; the host may
    // hand http(s) links to the desktop through the opener hook.
    bool openURL(const std::string& url);
    bool canOpenURL(const std::string& url) const;
    const std::vector<std::string>& openedURLs() const { return openedURLs_; }
    void setURLOpener(std::function<bool(const std::string&)> opener) { opener_ = std::move(opener); }
    // Schemes the app can open besides http, https, tel, sms and mailto (other apps' schemes).
    void setOpenableSchemes(std::vector<std::string> schemes) { openableSchemes_ = std::move(schemes); }

    long applicationIconBadgeNumber = 0;
    // The status bar's network activity indicator; the HTTP layer sets it while requests run.
    bool networkActivityIndicatorVisible() const;
    void setNetworkActivityIndicatorVisible(bool visible);
    StatusBarStyle statusBarStyle = StatusBarStyle::Default;
    bool statusBarHidden = false;
    bool idleTimerDisabled = false;
    // Remote notification registration requested by the app.
    bool registeredForRemoteNotifications = false;
    void registerForRemoteNotifications() { registeredForRemoteNotifications = true; }

    // Lifecycle, driven by the host or by tests: each calls the delegate and posts the notification.
    bool launch(const Dictionary& options = Dictionary());
    void becomeActive();
    void resignActive();
    void enterBackground();
    void terminate();
    void receiveMemoryWarning();
    bool handleOpenURL(const std::string& url, const std::string& sourceApplication = {});
    void receiveLocalNotification(const Dictionary& userInfo);
    void receiveRemoteNotification(const Dictionary& userInfo);

    // Touch input in screen points. One finger at a time (the app uses no multi-touch beyond
    // pinch, which tests drive through the recognizer). byWheel, read as the touch begins: the
    // finger is the desktop wheel's (Touch::byWheel).
    void sendTouch(TouchPhase phase, Point screenPoint, bool byWheel = false);
    // Whether a recognizer may recognize now: not while another recognizer watching the same
    // finger has recognized, unless a delegate of either lets the two go together.
    bool gestureMayRecognize(const GestureRecognizer& recognizer) const;

    // Window bookkeeping, called by Window.
    void addWindow(const std::shared_ptr<Window>& window);
    void removeWindow(const Window* window);
    void makeKey(const std::shared_ptr<Window>& window);
    // Runs the layout pass over every window (done at the end of each run-loop turn).
    void layoutWindows();

    std::shared_ptr<Responder> nextResponder() const override { return nullptr; }

private:
    Application();
    struct TouchTracking;
    void beginTouch(Point screenPoint, double now, bool byWheel);

    std::shared_ptr<ApplicationDelegate> delegate_;
    std::vector<std::shared_ptr<Window>> windows_;
    std::weak_ptr<Window> keyWindow_;
    std::vector<std::string> openedURLs_;
    std::vector<std::string> openableSchemes_;
    std::function<bool(const std::string&)> opener_;
    ApplicationState state_ = ApplicationState::Inactive;
    std::shared_ptr<TouchTracking> tracking_;
    double lastTouchTime_ = -1;
    Point lastTouchPoint_;
    int tapCount_ = 0;
};

} // namespace kit
