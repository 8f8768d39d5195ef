#pragma once
// The fixture of the user's own screens: the stand-in servers in-process, the seeded student
// (13800000001, user 1) signed in through the API client, the account screens registered, and a
// window whose root is a navigation stack the screens are pushed on.

#include "support/SignIn.h"
#include "support/StandIn.h"

#include "account/UserCentreScreens.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/net/OperationQueue.h"
#include "kit/render/LookCheck.h"
#include "kit/testing/UI.h"
#include "kit/ui/Application.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/ProgressHUD.h"
#include "kit/ui/ScreenRegistry.h"
#include "kit/ui/ToastCenter.h"
#include "kit/ui/Window.h"
#include "net/NetworkObject.h"
#include "net/Object+HTTP.h"
#include "net/Object+PortAPI.h"
#include "widgets/CustomPickView.h"
#include "widgets/ImageView+WebCache.h"
#include "widgets/MyMBProgressHUD.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pellak::testing {

class UserCentreTest : public kit::testing::StandInTest {
protected:
    static constexpr const char* kStudentPhone = "13800000001";
    static constexpr const char* kStudentPassword = "xuesheng123";

    void SetUp() override {
        kit::testing::StandInTest::SetUp();
        NetworkObject::reset();
        MyMBProgressHUD::reset();
        registerUserCentreScreens();
        root = kit::create<kit::ViewController>();
        navigation = kit::create<kit::NavigationController>(root);
        window = kit::create<kit::Window>();
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        kit::testing::runUntilIdle();
    }
    void TearDown() override {
        kit::testing::runUntilIdle();
        // A request still on its way keeps the screen that sent it alive past the test.
        for (const auto& weak : pushed) {
            if (auto screen = weak.lock()) {
                auto queue = HTTP::httpOperationQueue(*screen);
                EXPECT_TRUE(
                    kit::testing::runUntil([&] { return !queue || queue->operationCount() == 0; }, 20));
            }
        }
        kit::testing::runUntilIdle();
        // Picture loads still running hold their views until they end.
        if (window) {
            for (const auto& view : kit::testing::findViews(window, [](const kit::View&) { return true; })) {
                WebCache::cancelImageLoad(view);
            }
        }
        MyMBProgressHUD::reset();
        for (const auto& name : userCentreScreenNames()) {
            kit::ScreenRegistry::shared().unregisterScreen(name);
        }
        window.reset();
        kit::Application::reset();
        kit::testing::StandInTest::TearDown();
    }

    // Signs the seeded student in as the login screen does.
    void signIn(const char* phone = kStudentPhone, const char* password = kStudentPassword) {
        ASSERT_NO_FATAL_FAILURE(testing::signIn(*sender, {phone, password}));
        kit::testing::runUntilIdle();
    }

    // Pushes the screen and lets its load and the next turn run.
    template <class T> std::shared_ptr<T> push(std::shared_ptr<T> screen) {
        pushed.push_back(screen);
        navigation->pushViewController(screen, false);
        kit::testing::runUntilIdle();
        kit::testing::advance(1);
        return screen;
    }

    // Runs until every request the screen started has been answered: the app's indicator and every
    // screen's own are gone.
    void settle() {
        kit::testing::runUntil(
            [this] {
                return !MyMBProgressHUD::isShow() &&
                       kit::testing::findViews<kit::ProgressHUD>(window).empty();
            },
            20);
        kit::testing::runUntilIdle();
        kit::testing::advance(1);
    }

    // The look check's cut labels and bare areas in the screen of that class (the test's own
    // stack pushes screens that hide their bar: that is left out).
    static std::vector<std::string> lookProblemsIn(const std::string& screen) {
        std::vector<std::string> out;
        for (const auto& problem : kit::render::checkScreenLooks()) {
            if (problem.screen == screen &&
                problem.kind != kit::render::LookProblem::Kind::PushedScreenWithoutBar) {
                out.push_back(problem.description());
            }
        }
        return out;
    }

    // Lines of the stand-in's log naming a route.
    std::vector<std::string> logLines(const std::string& route) const {
        std::vector<std::string> out;
        for (const auto& line : standInLog()) {
            if (line.find(route) != std::string::npos) {
                out.push_back(line);
            }
        }
        return out;
    }

    // The text posted to the toast centre last (toasts queue up; the first may still be shown).
    static std::string latestToast() {
        const auto& center = kit::ToastCenter::defaultCenter();
        const auto pending = center.pendingTexts();
        if (!pending.empty()) {
            return pending.back();
        }
        return center.visibleText().value_or(center.history().empty() ? "" : center.history().back());
    }

    static kit::UserDefaults& defaults() { return kit::UserDefaults::standard(); }
    static std::string stored(const char* key) { return defaults().stringForKey(key).value_or(""); }

    std::shared_ptr<kit::Object> sender = kit::create<kit::Object>();
    std::shared_ptr<kit::ViewController> root;
    std::shared_ptr<kit::NavigationController> navigation;
    std::shared_ptr<kit::Window> window;
    // Every screen pushed, so that tear-down can wait for its requests.
    std::vector<std::weak_ptr<kit::ViewController>> pushed;
};

} // namespace pellak::testing
