#pragma once
// The fixture of the wallet's and the countdowns' screen tests: the stand-in servers, a key window,
// the device stand-ins fresh (the payment service answering only when a test says so), the wallet
// screens registered, and in place of the web page screen a plain screen that keeps what it was
// handed. login() signs the seeded student in through the API client.

#include "support/SignIn.h"
#include "support/StandIn.h"

#include "account/WalletScreens.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/services/PaymentService.h"
#include "kit/testing/UI.h"
#include "kit/ui/Application.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "kit/ui/ScreenRegistry.h"
#include "kit/ui/ToastCenter.h"
#include "kit/ui/Window.h"
#include "net/NetworkObject.h"
#include "net/Object+PortAPI.h"
#include "widgets/MyMBProgressHUD.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pellak::payment_testing {

inline constexpr const char* kStudentPhone = "13800000001";
inline constexpr const char* kStudentPassword = "xuesheng123";

// Stands in for the web page screen: keeps the address and flags it was handed.
class ResultPageStub : public kit::ViewController {
public:
    std::string className() const override { return "VornWebViewController"; }
    std::string url() const { return attached("urlString").description(); }
};

class AccountScreenTest : public kit::testing::StandInTest {
protected:
    void SetUp() override {
        StandInTest::SetUp();
        NetworkObject::reset();
        kit::ToastCenter::resetDefaultCenter();
        kit::Keyboard::reset();
        kit::KeyboardManager::resetSharedManager();
        kit::PaymentService::reset();
        kit::PaymentService::shared().autoAnswer = false;
        MyMBProgressHUD::reset();
        registeredBefore_ = kit::ScreenRegistry::shared().names();
        registerWalletScreens();
        kit::ScreenRegistry::shared().registerClass<ResultPageStub>("VornWebViewController");
        window = kit::create<kit::Window>(kit::Screen::main().bounds());
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        kit::testing::runUntilIdle();
        window->setRootViewController(nullptr);
        window->setHidden(true);
        window.reset();
        MyMBProgressHUD::hidden();
        MyMBProgressHUD::reset();
        kit::PaymentService::reset();
        kit::ToastCenter::resetDefaultCenter();
        kit::Keyboard::reset();
        kit::Application::reset();
        for (const auto& name : kit::ScreenRegistry::shared().names()) {
            if (std::find(registeredBefore_.begin(), registeredBefore_.end(), name) ==
                registeredBefore_.end()) {
                kit::ScreenRegistry::shared().unregisterScreen(name);
            }
        }
        NetworkObject::reset();
        StandInTest::TearDown();
    }

    static kit::UserDefaults& defaults() { return kit::UserDefaults::standard(); }

    void login() { ASSERT_NO_FATAL_FAILURE(testing::signIn(*sender, {kStudentPhone, kStudentPassword})); }

    // A navigation stack around the screen, shown in the window.
    std::shared_ptr<kit::NavigationController>
    showInStack(const std::shared_ptr<kit::ViewController>& screen) {
        auto navigation = kit::create<kit::NavigationController>(screen);
        window->setRootViewController(navigation);
        kit::testing::runUntilIdle();
        kit::Application::shared().layoutWindows();
        return navigation;
    }

    // The stand-in's log lines naming a route.
    std::vector<std::string> requestsTo(const std::string& route) const {
        std::vector<std::string> out;
        for (const auto& line : standInLog()) {
            if (line.find(" " + route + " ") != std::string::npos) {
                out.push_back(line);
            }
        }
        return out;
    }

    // The latest toast asked for, shown or still waiting its turn.
    static std::optional<std::string> latestToast() {
        const auto pending = kit::ToastCenter::defaultCenter().pendingTexts();
        return pending.empty() ? kit::testing::lastToast() : std::optional<std::string>(pending.back());
    }

    // Waits for the server's answers to arrive.
    static bool settle(const std::function<bool()>& done) { return kit::testing::runUntil(done, 20); }

    std::shared_ptr<kit::Window> window;
    std::shared_ptr<kit::Object> sender = kit::create<kit::Object>();

private:
    std::vector<std::string> registeredBefore_;
};

} // namespace pellak::payment_testing
