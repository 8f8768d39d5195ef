// A signed-in officer (the stand-in's seeded "13800000003") in a window of its own, with the
// participant list screens registered, for the officers' list screens.
#pragma once

#include "support/SignIn.h"
#include "support/StandIn.h"

#include "activitymanage/ParticipantListScreen.h"
#include "kit/testing/UI.h"
#include "kit/ui/Application.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/ScreenRegistry.h"
#include "kit/ui/Window.h"
#include "net/NetworkObject.h"
#include "net/Object+PortAPI.h"
#include "widgets/ImageView+WebCache.h"
#include "widgets/MyMBProgressHUD.h"
#include "widgets/PagedList.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace pellak {

class OfficerScreenTest : public kit::testing::StandInTest {
protected:
    void SetUp() override {
        kit::testing::StandInTest::SetUp();
        NetworkObject::reset();
        MyMBProgressHUD::reset();
        registerParticipantListScreens();
        root = kit::create<kit::ViewController>();
        navigation = kit::create<kit::NavigationController>(root);
        window = kit::create<kit::Window>();
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        kit::testing::runUntilIdle();
        // A fatal failure inside a helper only leaves that helper; this wrapper makes it end SetUp
        // too, and the test body is then skipped.
        ASSERT_NO_FATAL_FAILURE(testing::signIn(*root, testing::kOfficer));
    }
    void TearDown() override {
        settle();
        // TearDown runs even when SetUp stopped early, so the window may not exist.
        if (window) {
            // The predicate accepts every view, so image loads are cancelled throughout the tree
            // before it is taken apart.
            for (const auto& view : kit::testing::findViews(window, [](const kit::View&) { return true; })) {
                WebCache::cancelImageLoad(view);
            }
            window->setRootViewController(nullptr);
        }
        MyMBProgressHUD::reset();
        window.reset();
        kit::Application::reset();
        kit::testing::StandInTest::TearDown();
    }
    void settle() {
        // Moving the clock can start new work, so waiting, draining and advancing are repeated for
        // four rounds.
        for (int i = 0; i < 4; ++i) {
            kit::testing::runUntil([] { return !MyMBProgressHUD::isShow(); }, 20);
            kit::testing::runUntilIdle();
            kit::testing::advance(1);
        }
    }
    // The participant list registered under the name, pushed for the seeded activity 101 once its
    // first page is in.
    std::shared_ptr<ParticipantListScreen> open(const char* name) {
        auto screen =
            std::dynamic_pointer_cast<ParticipantListScreen>(kit::ScreenRegistry::shared().make(name));
        // ASSERT macros can't be used in a function that returns a value, hence the check and the
        // null return. Callers must test the result.
        EXPECT_TRUE(screen);
        if (!screen) {
            return nullptr;
        }
        screen->activity_id = "101";
        navigation->pushViewController(screen, false);
        EXPECT_TRUE(kit::testing::runUntil([&] { return screen->list() && screen->list()->loaded(); }, 20));
        settle();
        return screen;
    }
    std::shared_ptr<kit::ViewController> root;
    std::shared_ptr<kit::NavigationController> navigation;
    std::shared_ptr<kit::Window> window;
};

} // namespace pellak
