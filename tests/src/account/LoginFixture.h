#pragma once
// The fixture of the account screens' tests, over either the stand-in servers (main roads) or the
// scripted loopback server (error roads): the app's screens and the account screens registered,
// a key window of the screen's size, the toast centre, keyboard, progress indicator and picker
// fresh, no session yet.

#include "src/app/AppFixture.h"
#include "support/StandIn.h"

#include "account/AccountHooks.h"
#include "account/AccountScreens.h"
#include "app/AppScreens.h"
#include "app/BSNavigationController.h"
#include "kit/foundation/SecureStore.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/Screen.h"
#include "kit/ui/ScreenRegistry.h"
#include "kit/ui/ToastCenter.h"
#include "kit/ui/Window.h"
#include "net/LoginSession.h"
#include "net/NetworkObject.h"
#include "widgets/CustomPickView.h"
#include "widgets/MyMBProgressHUD.h"

#include <memory>
#include <string>
#include <vector>

namespace pellak::testing {

template <class Base> class AccountScreenTest : public Base {
protected:
    void SetUp() override {
        Base::SetUp();
        NetworkObject::reset();
        resetShellState();
        kit::PushService::shared().autoAnswer = false;
        delegate = setUpApplication();
        registerAccountScreens();
        // The real tab bar starts the home screen's requests and picture loads; the screens here
        // only need to be seen handing over to it.
        kit::ScreenRegistry::shared().registerScreen(
            "MainTabViewController", [] { return kit::create<PlaceholderScreen>("MainTabViewController"); });
        kit::ToastCenter::resetDefaultCenter();
        kit::Keyboard::reset();
        kit::KeyboardManager::resetSharedManager();
        MyMBProgressHUD::reset();
        LoginSession::resetLogoutCleaners();
        auto& defaults = kit::UserDefaults::standard();
        for (const char* key : {"userIdNumber", "tel", "appVersion"}) {
            defaults.removeObjectForKey(key);
        }
        kit::SecureStore::standard().removeObjectForKey("kCookieSession");
        window = kit::create<kit::Window>(kit::Screen::main().bounds());
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        kit::testing::runUntilIdle();
        CustomPickView::dismiss();
        if (window) {
            window->setRootViewController(nullptr);
            window->setHidden(true);
        }
        window.reset();
        MyMBProgressHUD::reset();
        kit::ToastCenter::resetDefaultCenter();
        kit::Keyboard::reset();
        resetShellState();
        LoginSession::resetLogoutCleaners();
        account::accountHooks() = {};
        kit::Application::reset();
        Base::TearDown();
    }

    // The screen inside a navigation stack as the window's root.
    template <class T> std::shared_ptr<T> showInStack(const std::shared_ptr<T>& screen) {
        window->setRootViewController(kit::create<BSNavigationController>(screen));
        kit::testing::runUntilIdle();
        kit::Application::shared().layoutWindows();
        return screen;
    }

    // Waits until the object's requests have all been answered (an exchange cut off half-way would
    // keep its owner alive past the test).
    static void settle(kit::Object& owner) {
        auto queue = HTTP::httpOperationQueue(owner);
        EXPECT_TRUE(kit::testing::runUntil([&] { return !queue || queue->operationCount() == 0; }, 20));
        kit::testing::runUntilIdle();
    }

    static kit::UserDefaults& defaults() { return kit::UserDefaults::standard(); }
    // Every toast asked for, once the queue has shown them all (one at a time, about a second each).
    static std::vector<std::string> toasts() {
        kit::testing::advance(10);
        return kit::testing::toastHistory();
    }
    static std::string lastToast() {
        const auto all = toasts();
        return all.empty() ? std::string() : all.back();
    }
    // Waits (in real time) for the answers of the servers.
    static bool waitFor(const std::function<bool()>& done) { return kit::testing::runUntil(done, 20); }

    std::shared_ptr<AppDelegate> delegate;
    std::shared_ptr<kit::Window> window;
};

using StandInScreens = AccountScreenTest<kit::testing::StandInTest>;
using ScriptedScreens = AccountScreenTest<AppTest>;

// The lines of the stand-in's log that name a route or path.
inline std::vector<std::string> logLines(const std::vector<std::string>& log, const std::string& route) {
    std::vector<std::string> out;
    for (const auto& line : log) {
        if (line.find(" " + route + " ") != std::string::npos) {
            out.push_back(line);
        }
    }
    return out;
}

} // namespace pellak::testing
