/*
 * Keeps the process-wide application object: its windows and key window, its lifecycle state, the
 * opening of URLs, and the path of one touch at a time from the screen to a view. Windows are
 * listed back to front by level, so a touch down searches from the end, and the first view hit is
 * fixed, with its recognizers, for the rest of that touch. Later phases go through the same
 * record, recognizers before the view, because their states decide what the view hears. A
 * lifecycle change stores the new state, then calls the delegate, then posts the notification.
 */
#include "kit/ui/Application.h"

#include "kit/foundation/Clock.h"
#include "kit/foundation/MainThread.h"
#include "kit/foundation/NetworkActivity.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/RunLoop.h"
#include "kit/ui/GestureRecognizer.h"
#include "kit/ui/Window.h"

#include <algorithm>
#include <cmath>

namespace kit {

namespace {
// Two touches this close in time and place make a double tap.
constexpr double kMultiTapInterval = 0.35;
constexpr double kMultiTapDistance = 20;
} // namespace

// One finger from touch down to touch up: the view it began in and the recognizers that watch it.
struct Application::TouchTracking {
    // Shared ownership keeps the window and the view alive until the touch ends, even if a handler
    // takes them off screen meanwhile.
    std::shared_ptr<Window> window;
    std::shared_ptr<View> view;
    std::vector<std::shared_ptr<GestureRecognizer>> recognizers;
    // Once set, the view hears no more of this touch, while the recognizers still hear every later
    // phase.
    bool viewCancelled = false;
    Touch touch;

    // The enabled recognizers of the view and its ancestors (nearest first) whose delegates let
    // them receive the touch.
    void collectRecognizers() {
        // The list is built once, at touch down: a recognizer added to a view later does not join
        // this touch, and one disabled later stays in the list. A recognizer without a delegate is
        // let in.
        for (auto v = view; v; v = v->superview()) {
            for (const auto& r : v->gestureRecognizers()) {
                auto d = r->delegate.lock();
                if (r->enabled && (!d || d->shouldReceiveTouch(*r, touch))) {
                    recognizers.push_back(r);
                }
            }
        }
    }

    // Whether a recognizer that has recognized (and cancels touches in its view) took the touch.
    bool recognizerTookTouch() const {
        for (const auto& r : recognizers) {
            auto s = r->state();
            // A recognizer that is still undecided, failed or was cancelled leaves the touch with
            // the view, as does one with cancelsTouchesInView off.
            if (r->cancelsTouchesInView &&
                (s == GestureState::Began || s == GestureState::Changed || s == GestureState::Ended)) {
                return true;
            }
        }
        return false;
    }

    // A move, end or cancel: the recognizers hear it first, then the view, unless a recognizer took
    // the touch, in which case the view hears one cancel and nothing more.
    void deliver(TouchPhase phase) {
        // The recognizers go first because this very event may change their state. If a recognizer
        // moves to Ended on the finger's lift and cancels touches in its view, the view gets
        // touchesCancelled in place of touchesEnded.
        std::vector<Touch> touches{touch};
        for (const auto& r : recognizers) {
            if (phase == TouchPhase::Moved) {
                r->touchesMoved(touches);
            } else if (phase == TouchPhase::Ended) {
                r->touchesEnded(touches);
            } else {
                r->touchesCancelled(touches);
            }
        }
        if (viewCancelled) {
            return;
        }
        if (phase == TouchPhase::Cancelled || recognizerTookTouch()) {
            viewCancelled = true;
            view->touchesCancelled(touches);
        } else if (phase == TouchPhase::Moved) {
            view->touchesMoved(touches);
        } else {
            view->touchesEnded(touches);
        }
    }

    // Recognizers that finished (one way or another) are ready for the next touch.
    void resetFinishedRecognizers() {
        // Must run after deliver(), which reads the same states to decide what the view hears. A
        // recognizer still in Began or Changed is left as it is.
        for (const auto& r : recognizers) {
            auto s = r->state();
            if (s == GestureState::Ended || s == GestureState::Cancelled || s == GestureState::Failed) {
                r->reset();
            }
        }
    }
};

Application::Application() = default;

std::shared_ptr<Application> Application::sharedPointer() {
    // The initializer runs once, so the layout observer is registered once; reset() therefore
    // clears this object in place instead of making a new one. The observer looks the application
    // up when it fires, by which time the static is set.
    static std::shared_ptr<Application> app = [] {
        std::shared_ptr<Application> a(new Application());
        // The layout pass at the end of each run-loop turn.
        RunLoop::main().addEndOfTurnObserver([] { Application::shared().layoutWindows(); });
        return a;
    }();
    return app;
}

Application& Application::shared() {
    return *sharedPointer();
}

// Puts the shared object back to its starting values without lifecycle callbacks or notifications,
// and drops a touch in progress without sending a cancel.
void Application::reset() {
    Application& app = shared();
    app.delegate_.reset();
    app.windows_.clear();
    app.keyWindow_.reset();
    app.openedURLs_.clear();
    app.openableSchemes_.clear();
    app.opener_ = nullptr;
    app.state_ = ApplicationState::Inactive;
    app.tracking_.reset();
    // A negative time means no earlier touch, so the next touch down starts at tap count 1.
    app.lastTouchTime_ = -1;
    app.tapCount_ = 0;
    app.applicationIconBadgeNumber = 0;
    NetworkActivity::reset();
    app.statusBarStyle = StatusBarStyle::Default;
    app.statusBarHidden = false;
    app.idleTimerDisabled = false;
    app.registeredForRemoteNotifications = false;
    if (auto first = Responder::currentFirstResponder()) {
        first->resignFirstResponder();
    }
}

bool Application::networkActivityIndicatorVisible() const {
    return NetworkActivity::isVisible();
}

void Application::setNetworkActivityIndicatorVisible(bool visible) {
    NetworkActivity::setVisible(visible);
}

std::vector<std::shared_ptr<Window>> Application::windows() const {
    return windows_;
}

void Application::addWindow(const std::shared_ptr<Window>& window) {
    KIT_DCHECK_MAIN_THREAD();
    if (!window || std::find(windows_.begin(), windows_.end(), window) != windows_.end()) {
        return;
    }
    // upper_bound inserts after the windows of the same level, so the newest one is in front of
    // its equals. With levels 0, 0, 2 in the list, a new window of level 0 goes to position 2. The
    // search relies on the list being sorted by level.
    auto it = std::upper_bound(
        windows_.begin(), windows_.end(), window->windowLevel(),
        [](WindowLevel level, const std::shared_ptr<Window>& w) { return level < w->windowLevel(); });
    windows_.insert(it, window);
}

void Application::removeWindow(const Window* window) {
    KIT_DCHECK_MAIN_THREAD();
    auto it =
        std::find_if(windows_.begin(), windows_.end(), [&](const auto& w) { return w.get() == window; });
    if (it == windows_.end()) {
        return;
    }
    // This copy keeps the window alive after the erase, so that it can still be told it lost key
    // status.
    auto removed = *it;
    windows_.erase(it);
    if (keyWindow_.lock() == removed) {
        // Key status goes to the topmost normal-level window left, else the topmost window.
        keyWindow_.reset();
        std::shared_ptr<Window> next;
        for (auto r = windows_.rbegin(); r != windows_.rend(); ++r) {
            if ((*r)->windowLevel() == WindowLevelNormal) {
                next = *r;
                break;
            }
        }
        if (!next && !windows_.empty()) {
            next = windows_.back();
        }
        // keyWindow_ is already empty here, so makeKey() below finds no old window and does not
        // send a second resign.
        removed->resignedKeyWindow();
        if (next) {
            makeKey(next);
        }
    }
}

void Application::makeKey(const std::shared_ptr<Window>& window) {
    KIT_DCHECK_MAIN_THREAD();
    // An expired key window locks to null, so passing null then changes nothing. Passing null
    // while a window is key just takes the status away.
    auto old = keyWindow_.lock();
    if (old == window) {
        return;
    }
    // Stored before either window is told, so both callbacks already see the new key window.
    keyWindow_ = window;
    if (old) {
        old->resignedKeyWindow();
    }
    if (window) {
        window->becameKeyWindow();
    }
}

void Application::layoutWindows() {
    KIT_DCHECK_MAIN_THREAD();
    // Iterates over a copy, since layout code may add or remove windows and would otherwise
    // invalidate the loop.
    for (const auto& w : std::vector<std::shared_ptr<Window>>(windows_)) {
        w->layoutIfNeeded();
    }
}

// ---------------------------------------------------------------------------------------------
// URLs

namespace {
std::string schemeOf(const std::string& url) {
    auto colon = url.find(':');
    if (colon == std::string::npos || colon == 0) {
        return {};
    }
    std::string scheme = url.substr(0, colon);
    for (char& c : scheme) {
        // The cast matters: isalnum and tolower are undefined for negative char values other than
        // EOF.
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') {
            return {};
        }
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return scheme;
}
} // namespace

bool Application::canOpenURL(const std::string& url) const {
    std::string scheme = schemeOf(url);
    if (scheme.empty()) {
        return false;
    }
    static const char* builtIn[] = {"http", "https", "tel", "telprompt", "sms", "mailto"};
    for (const char* s : builtIn) {
        if (scheme == s) {
            return true;
        }
    }
    // The scheme is in lower case by now, so an entry matches only if it is stored in lower case.
    return std::find(openableSchemes_.begin(), openableSchemes_.end(), scheme) != openableSchemes_.end();
}

// The URL is recorded before the opener runs, and true means that the scheme was accepted: with no
// opener set, the call still records the URL and returns true.
bool Application::openURL(const std::string& url) {
    KIT_DCHECK_MAIN_THREAD();
    if (!canOpenURL(url)) {
        return false;
    }
    openedURLs_.push_back(url);
    if (opener_) {
        opener_(url);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Lifecycle

bool Application::launch(const Dictionary& options) {
    KIT_DCHECK_MAIN_THREAD();
    bool ok = true;
    // The local copy keeps the delegate alive during the call, even if the callback replaces
    // delegate_. The same pattern is used in the other delegate calls below. A false result is
    // only returned to the caller; activation goes ahead regardless.
    if (auto d = delegate_) {
        ok = d->didFinishLaunching(*this, options);
    }
    NotificationCenter::defaultCenter().post(ApplicationDidFinishLaunchingNotification);
    becomeActive();
    return ok;
}

void Application::becomeActive() {
    KIT_DCHECK_MAIN_THREAD();
    if (state_ == ApplicationState::Active) {
        return;
    }
    state_ = ApplicationState::Active;
    if (auto d = delegate_) {
        d->applicationDidBecomeActive(*this);
    }
    NotificationCenter::defaultCenter().post(ApplicationDidBecomeActiveNotification);
}

void Application::resignActive() {
    KIT_DCHECK_MAIN_THREAD();
    if (state_ != ApplicationState::Active) {
        return;
    }
    // The state changes before the callbacks, so a delegate reading it in
    // applicationWillResignActive already sees Inactive.
    state_ = ApplicationState::Inactive;
    if (auto d = delegate_) {
        d->applicationWillResignActive(*this);
    }
    NotificationCenter::defaultCenter().post(ApplicationWillResignActiveNotification);
}

void Application::enterBackground() {
    KIT_DCHECK_MAIN_THREAD();
    // An active application passes through Inactive first, so the resign callback and notification
    // come before the background ones.
    resignActive();
    state_ = ApplicationState::Background;
    if (auto d = delegate_) {
        d->applicationDidEnterBackground(*this);
    }
    NotificationCenter::defaultCenter().post(ApplicationDidEnterBackgroundNotification);
}

// Only tells the delegate and the observers; state_ stays as it was and the process is not ended
// here.
void Application::terminate() {
    KIT_DCHECK_MAIN_THREAD();
    if (auto d = delegate_) {
        d->applicationWillTerminate(*this);
    }
    NotificationCenter::defaultCenter().post(ApplicationWillTerminateNotification);
}

void Application::receiveMemoryWarning() {
    KIT_DCHECK_MAIN_THREAD();
    if (auto d = delegate_) {
        d->applicationDidReceiveMemoryWarning(*this);
    }
    NotificationCenter::defaultCenter().post(ApplicationDidReceiveMemoryWarningNotification);
}

bool Application::handleOpenURL(const std::string& url, const std::string& sourceApplication) {
    KIT_DCHECK_MAIN_THREAD();
    auto d = delegate_;
    // Without a delegate the URL counts as not handled.
    return d && d->openURL(*this, url, sourceApplication);
}

void Application::receiveLocalNotification(const Dictionary& userInfo) {
    KIT_DCHECK_MAIN_THREAD();
    if (auto d = delegate_) {
        d->didReceiveLocalNotification(*this, userInfo);
    }
}

void Application::receiveRemoteNotification(const Dictionary& userInfo) {
    KIT_DCHECK_MAIN_THREAD();
    if (auto d = delegate_) {
        d->didReceiveRemoteNotification(*this, userInfo);
    }
}

// ---------------------------------------------------------------------------------------------
// Touches

// Touch down: the frontmost window's view under the finger, the tap count (taps close in time and
// place count up), the recognizers that watch the touch; they hear the touch first, and the view
// hears it too unless one of them delays touches until it fails.
void Application::beginTouch(Point screenPoint, double now, bool byWheel) {
    tracking_.reset();
    std::shared_ptr<Window> window;
    std::shared_ptr<View> hit;
    for (auto it = windows_.rbegin(); it != windows_.rend() && !hit; ++it) {
        if ((*it)->isHidden()) {
            continue;
        }
        // A window whose hitTest finds no view lets the touch fall through to the next one behind
        // it.
        hit = (*it)->hitTest((*it)->convertPointFrom(screenPoint, nullptr));
        window = *it;
    }
    if (!hit) {
        return; // a touch outside every view goes nowhere
    }
    bool near =
        std::hypot(screenPoint.x - lastTouchPoint_.x, screenPoint.y - lastTouchPoint_.y) <= kMultiTapDistance;
    // Time and distance are measured from where the previous touch lifted. After a lift at 10.0 s
    // at (100, 100), a touch at 10.3 s at (112, 116) is 20 away and 0.3 s later, so the count
    // rises from 1 to 2; at 10.4 s it would start again at 1.
    tapCount_ =
        (lastTouchTime_ >= 0 && now - lastTouchTime_ <= kMultiTapInterval && near) ? tapCount_ + 1 : 1;

    auto t = std::make_shared<TouchTracking>();
    t->window = window;
    t->view = hit;
    t->touch.locationInWindow = screenPoint;
    t->touch.previousLocationInWindow = screenPoint;
    t->touch.tapCount = tapCount_;
    t->touch.timestamp = now;
    t->touch.view = hit;
    t->touch.byWheel = byWheel;
    t->collectRecognizers();
    // Set before any recognizer hears the touch, so that a gestureMayRecognize() call made from
    // touchesBegan already sees this touch's recognizers.
    tracking_ = t;
    bool delay = false;
    for (const auto& r : t->recognizers) {
        r->touchesBegan({t->touch});
        delay = delay || r->delaysTouchesBegan;
    }
    if (!delay) {
        hit->touchesBegan({t->touch});
    }
}

// Tells a recognizer whether it may recognize beside those already recognized on this touch. It
// may when no touch is tracked or when it is not watching the current one; otherwise each
// recognizer in Began, Changed or Ended has to be compatible with it.
bool Application::gestureMayRecognize(const GestureRecognizer& recognizer) const {
    if (!tracking_) {
        return true;
    }
    const auto& watching = tracking_->recognizers;
    auto self =
        std::find_if(watching.begin(), watching.end(), [&](const auto& r) { return r.get() == &recognizer; });
    if (self == watching.end()) {
        return true;
    }
    for (const auto& other : watching) {
        const auto s = other->state();
        if (other == *self ||
            (s != GestureState::Began && s != GestureState::Changed && s != GestureState::Ended)) {
            continue;
        }
        auto mine = recognizer.delegate.lock();
        auto theirs = other->delegate.lock();
        // Consent from either delegate is enough. With no delegate on either side the answer is
        // no, so the first to recognize shuts the other out.
        const bool together = (mine && mine->shouldRecognizeSimultaneously(*(*self), *other)) ||
                              (theirs && theirs->shouldRecognizeSimultaneously(*other, *(*self)));
        if (!together) {
            return false;
        }
    }
    return true;
}

void Application::sendTouch(TouchPhase phase, Point screenPoint, bool byWheel) {
    KIT_DCHECK_MAIN_THREAD();
    double now = Clock::current().monotonic();
    if (phase == TouchPhase::Began) {
        beginTouch(screenPoint, now, byWheel);
        return;
    }
    // The local pointer keeps the record alive through deliver(), even if a handler causes
    // tracking_ to be cleared. With no record, as after a touch down that hit nothing, later
    // phases are dropped.
    auto t = tracking_;
    if (!t) {
        return;
    }
    // The old location must be saved before it is overwritten, so that handlers can work out the
    // distance moved since the last event.
    t->touch.previousLocationInWindow = t->touch.locationInWindow;
    t->touch.locationInWindow = screenPoint;
    t->touch.timestamp = now;
    t->deliver(phase);
    if (phase == TouchPhase::Ended) {
        // A cancelled touch does not update these, so it cannot serve as the first tap of a double
        // tap.
        lastTouchTime_ = now;
        lastTouchPoint_ = screenPoint;
    }
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
        t->resetFinishedRecognizers();
        tracking_.reset();
    }
}

} // namespace kit
