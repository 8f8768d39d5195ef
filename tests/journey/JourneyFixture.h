#pragma once
// What every journey shares: the stand-in servers, the app assembled as main assembles it, and
// the screens passed saved as PNGs under the build folder for people to look at.

#include "Crawler.h"
#include "Looks.h"
#include "main/Assembly.h"
#include "net/Object+HttpWithSession.h"
#include "src/app/AppFixture.h"
#include "support/ScreenPng.h"
#include "support/StandIn.h"

#include "kit/foundation/RunLoop.h"
#include "kit/graphics/Image.h"
#include "kit/render/Renderer.h"
#include "kit/ui/Application.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/ShownScreen.h"
#include "kit/ui/TabBarController.h"
#include "kit/ui/ViewController.h"
#include "kit/ui/Window.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace pellak::testing {

// Saves what the screen shows now as <name>.png and answers whether it has something drawn; the
// test fails on what the look check finds wrong with it.
inline bool saveScreen(const std::string& name) {
    kit::testing::runUntilIdle();
    // The picture saved is the one the look check drew: the screen is drawn once.
    kit::ImagePtr picture;
    const auto problems = kit::render::checkScreenLooks(picture);
    if (!picture) {
        return false;
    }
    const std::filesystem::path folder = PELLAK_JOURNEY_OUT;
    std::filesystem::create_directories(folder);
    const std::size_t written = saveQuickPng(*picture, folder / (name + ".png"));
    expectLooksRight(name, problems);
    return written > 1000;
}

// How many of the app's exchanges the stand-in holds open, waiting for news to answer them (the
// push channel's ask): the app waiting, not working. An ask counts as answered from the moment
// the stand-in stored news for it. Set by the journeys' fixture.
inline std::function<std::size_t()>& heldByServers() {
    static std::function<std::size_t()> held;
    return held;
}

// Notes the classes of the screens the key window shows: the one on top and the containers on the
// way to it (the stacks, the tab screen, a screen holding others), with every child screen shown.
inline void noteShownScreens(const std::shared_ptr<kit::ViewController>& screen, std::set<std::string>& into,
                             int depth = 0) {
    if (!screen || depth > 64) {
        return;
    }
    into.insert(screen->className());
    if (auto presented = screen->presentedViewController()) {
        noteShownScreens(presented, into, depth + 1);
    } else if (auto stack = std::dynamic_pointer_cast<kit::NavigationController>(screen)) {
        noteShownScreens(stack->topViewController(), into, depth + 1);
    } else if (auto tabs = std::dynamic_pointer_cast<kit::TabBarController>(screen)) {
        noteShownScreens(tabs->selectedViewController(), into, depth + 1);
    } else {
        for (const auto& child : screen->childViewControllers()) {
            if (auto view = child->viewIfLoaded(); view && kit::isShowing(*view)) {
                noteShownScreens(child, into, depth + 1);
            }
        }
    }
}

inline void noteShownScreens(std::set<std::string>& into) {
    auto window = kit::Application::shared().keyWindow();
    noteShownScreens(window ? window->rootViewController() : nullptr, into);
}

class JourneyTest : public kit::testing::StandInTest {
protected:
    void SetUp() override {
        kit::testing::StandInTest::SetUp();
        // The app's asks carry its session token; an ask the app gave up under an earlier
        // session is not the app's any more.
        heldByServers() = [this]() -> std::size_t {
            const std::string token = HttpWithSession::cookieSession()["token"].stringValue();
            return token.empty() ? 0 : standIn.heldPushAsks(token);
        };
        NetworkObject::reset();
        resetShellState();
        kit::PushService::shared().autoAnswer = false;
        // The desktop's keys come from its own keyboard: as the window does, no keyboard rises.
        kit::Keyboard::setOnScreenHeight(0);
        delegate = assembleApp();
        noteClaimedScreens();
    }
    void TearDown() override {
        settleRequests();
        checkClaimedScreens();
        // A person using the app acts only for themself: a request the servers refused for want of
        // a session or a right is a road of the app that ends at a wall.
        for (const auto& line : standInLog()) {
            EXPECT_EQ(line.find("=403"), std::string::npos) << "the stand-in refused the app: " << line;
        }
        resetShellState();
        heldByServers() = nullptr;
        kit::Keyboard::setOnScreenHeight(kit::Keyboard::defaultHeight);
        kit::testing::StandInTest::TearDown();
    }
    static kit::UserDefaults& defaults() { return kit::UserDefaults::standard(); }

    // The screens the crawler's coverage counts on this test to show (Crawler.h, by the test's
    // name): while it runs, the screens shown are noted at the end of every turn of the main loop,
    // and at its end each claimed screen not shown fails it.
    void noteClaimedScreens() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        const std::string name = std::string(info->test_suite_name()) + "." + info->name();
        for (const auto& entry : crawl::kReachedElsewhere) {
            if (entry.by == name) {
                claimed_.emplace_back(entry.screen);
            }
        }
        if (!claimed_.empty()) {
            shownObserver_ = kit::RunLoop::main().addEndOfTurnObserver([this] { noteShownScreens(shown_); });
        }
    }
    void checkClaimedScreens() {
        if (claimed_.empty()) {
            return;
        }
        kit::RunLoop::main().removeEndOfTurnObserver(shownObserver_);
        if (HasFailure()) {
            return; // ended early: what it did not show says nothing more
        }
        for (const auto& screen : claimed_) {
            EXPECT_TRUE(shown_.contains(screen)) << "the crawler's coverage counts on this journey to show "
                                                 << screen << ", and it never showed";
        }
    }

    std::shared_ptr<AppDelegate> delegate;
    std::shared_ptr<kit::Object> sender = kit::create<kit::Object>();

private:
    std::vector<std::string> claimed_;
    std::set<std::string> shown_;
    kit::RunLoop::ObserverId shownObserver_{};
};

} // namespace pellak::testing
