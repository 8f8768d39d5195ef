#pragma once
// The fixture of the shell's tests: the API fixture's loopback server behind every server family,
// the device stand-ins and the shell's process-wide state fresh, the app's screens registered and
// the application delegate installed (not launched).

#include "src/net/PortAPIFixture.h"

#include "app/AppDelegate.h"
#include "app/AppMainController.h"
#include "app/AppSetup.h"
#include "app/DefaultService.h"
#include "app/ShellHooks.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/net/HTTPRequestOperation.h"
#include "kit/net/OperationQueue.h"
#include "kit/net/Session.h"
#include "kit/services/Analytics.h"
#include "kit/services/LocalNotifications.h"
#include "kit/services/PushService.h"
#include "kit/services/ShareHub.h"
#include "kit/testing/UI.h"
#include "kit/ui/Application.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Window.h"
#include "messages/MessageIntake.h"
#include "messages/PushChannel.h"
#include "store/ObjectStore.h"
#include "widgets/MyMBProgressHUD.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace pellak::testing {

inline void resetShellState() {
    // The home screen's progress indicator is process-wide; it would hold the last test's window.
    MyMBProgressHUD::hidden();
    MyMBProgressHUD::reset();
    DefaultService::distroyInstance();
    // The push polls of the last assembly stop with it.
    PushChannel::uninstall();
    resetShellHooks();
    kit::PushService::reset();
    kit::Analytics::reset();
    kit::ShareHub::reset();
    kit::LocalNotifications::reset();
    ObjectStore::reset();
}

// The requests still in the queues, one a line with its state, and how many exchanges the session
// still runs: what a wait that gave up names.
inline std::string unansweredRequests(const std::vector<std::shared_ptr<kit::net::OperationQueue>>& queues) {
    std::string text;
    for (const auto& queue : queues) {
        if (!queue) {
            continue;
        }
        for (const auto& operation : queue->operations()) {
            const auto& request = operation->request();
            text += "\n  " + request.httpMethod + " " + request.url +
                    (operation->isCancelled()   ? " (cancelled)"
                     : operation->isExecuting() ? " (running)"
                                                : "");
        }
    }
    return text + "\n  exchanges in the session: " +
           std::to_string(kit::net::Session::shared().activeTransferCount());
}

// Expects the queue's requests all answered within the hang guard; names those that were not.
inline void expectAnswered(const std::shared_ptr<kit::net::OperationQueue>& queue) {
    if (!kit::testing::runUntil([&] { return !queue || queue->operationCount() == 0; }, 20)) {
        ADD_FAILURE() << "requests still unanswered:" << unansweredRequests({queue});
    }
}

// Waits until the requests of the home screens alive have been answered (screens made by tests
// that have no start-up service).
inline void waitForHomeRequests() {
    for (const auto& home : AppMainController::screensAlive()) {
        expectAnswered(HTTP::httpOperationQueue(*home));
    }
    kit::testing::runUntilIdle();
}

// Waits until the start-up service's and the home screens' requests have all been answered (an
// exchange cut off half-way would keep its sender alive past the test).
inline void settleRequests() {
    std::vector<std::shared_ptr<kit::net::OperationQueue>> queues{
        HTTP::httpOperationQueue(*DefaultService::shareInstance()),
        // The messages' pull and receipts (the push channel's ask is held open by the server: it
        // is cancelled with the channel).
        HTTP::httpOperationQueue(MessageIntake::requestSender())};
    for (const auto& home : AppMainController::screensAlive()) {
        queues.push_back(HTTP::httpOperationQueue(*home));
    }
    auto idle = [&] {
        return std::all_of(queues.begin(), queues.end(),
                           [](const auto& queue) { return !queue || queue->operationCount() == 0; });
    };
    // An answer may start the next request (the version check leads to the guide tips).
    for (int round = 0; round < 4; ++round) {
        if (!kit::testing::runUntil(idle, 20)) {
            // Another round would only wait as long again for what is stuck.
            ADD_FAILURE() << "requests still unanswered:" << unansweredRequests(queues);
            return;
        }
        kit::testing::runUntilIdle();
        if (idle()) {
            return;
        }
    }
}

// The class name of the screen at the root of the key window, looking into a navigation stack's
// root.
inline std::string rootScreenName() {
    auto root = kit::testing::rootViewController();
    if (auto navigation = std::dynamic_pointer_cast<kit::NavigationController>(root)) {
        root = navigation->viewControllers().empty() ? nullptr : navigation->viewControllers().front();
    }
    return root ? root->className() : "";
}

class AppTest : public PortAPITest {
protected:
    void SetUp() override {
        PortAPITest::SetUp();
        // A fresh device: no session of the API fixture's.
        auto& defaults = kit::UserDefaults::standard();
        for (const char* key : {"userSchoolId", "userIdNumber", "appVersion"}) {
            defaults.removeObjectForKey(key);
        }
        resetShellState();
        kit::PushService::shared().autoAnswer = false;
        delegate = setUpApplication();
    }
    void TearDown() override {
        // A launch starts the start-up service's requests; a test that does not wait for them
        // would leave them running past its end.
        settleRequests();
        resetShellState();
        PortAPITest::TearDown();
    }

    static kit::UserDefaults& defaults() { return kit::UserDefaults::standard(); }

    // Launches the application and runs what is due now.
    void launch() {
        kit::Application::shared().launch();
        kit::testing::runUntilIdle();
    }

    // An account remembered from an earlier run, with automatic login on.
    void rememberAccount(bool autoLogin = true) {
        defaults().setBool(true, "isFirst");
        defaults().setObject(kit::Value("13800000001"), "tel");
        defaults().setObject(kit::Value("7"), "userIdNumber");
        defaults().setBool(autoLogin, "autoLogin");
    }

    std::shared_ptr<AppDelegate> delegate;
};

} // namespace pellak::testing

#include "CoreLib/MessageAlert.h"
#include "kit/ui/Window.h"
#include "messages/MessageIntake.h"
#include "messages/PushChannel.h"

namespace pellak::testing {

// The app's alert on screen (shown, not being dismissed), if any.
inline std::shared_ptr<MessageAlert> shownMessageAlert() {
    for (const auto& window : kit::Application::shared().windows()) {
        if (auto alert = kit::testing::findView<MessageAlert>(
                window, [](const MessageAlert& a) { return a.isShow; })) {
            return alert;
        }
    }
    return nullptr;
}

// The instant of a wall-clock time in Asia/Shanghai ("yyyy/MM/dd HH:mm").
kit::Date shanghai(const char* text);

} // namespace pellak::testing
