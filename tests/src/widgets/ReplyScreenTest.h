#pragma once
// Screens under test against a server whose replies a test sets: the wait that lets every request
// of a screen finish, and a fixture whose route server answers the one reply the test set, with a
// navigation screen in a shown window to push the screen on.

#include "support/TestServer.h"

#include "kit/foundation/Settings.h"
#include "kit/net/Session.h"
#include "kit/testing/UI.h"
#include "kit/ui/Application.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Window.h"
#include "net/NetworkObject.h"
#include "widgets/MyMBProgressHUD.h"

#include <memory>
#include <mutex>
#include <utility>

namespace pellak::testing {

// Lets the screens' requests finish: the wait box gone and every transfer answered (on a busy
// machine a reply can still be on its way after the box went), a few turns of the clock apart.
inline void settleScreens() {
    for (int i = 0; i < 4; ++i) {
        kit::testing::runUntil(
            [] {
                return !MyMBProgressHUD::isShow() && kit::net::Session::shared().activeTransferCount() == 0;
            },
            20);
        kit::testing::runUntilIdle();
        kit::testing::advance(1);
    }
    kit::testing::runUntilIdle();
}

class ReplyScreenTest : public kit::testing::ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        NetworkObject::reset();
        MyMBProgressHUD::reset();
        kit::Settings::override("RouteServer", kit::Value(server.url("/index.php?")));
        server.route("GET", "/index.php", [this](const kit::testing::ServerRequest&) {
            std::lock_guard lock(mutex);
            return reply;
        });
        root = kit::create<kit::ViewController>();
        navigation = kit::create<kit::NavigationController>(root);
        window = kit::create<kit::Window>();
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        kit::testing::runUntilIdle();
    }
    void TearDown() override {
        settleScreens();
        window->setRootViewController(nullptr);
        window.reset();
        MyMBProgressHUD::reset();
        kit::Application::reset();
        kit::Settings::override("RouteServer", kit::Value());
        ServerTest::TearDown();
    }
    // The reply every request gets from now on.
    void answer(kit::testing::ServerReply next) {
        std::lock_guard lock(mutex);
        reply = std::move(next);
    }

    std::mutex mutex;
    kit::testing::ServerReply reply = kit::testing::ServerReply::json("{}");
    std::shared_ptr<kit::ViewController> root;
    std::shared_ptr<kit::NavigationController> navigation;
    std::shared_ptr<kit::Window> window;
};

} // namespace pellak::testing
