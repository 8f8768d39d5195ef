#pragma once
// A circle screen's test: the stand-in answering, the shell's state fresh, and a shown window to
// put the screen in.

#include "kit/testing/UI.h"
#include "kit/ui/Screen.h"
#include "kit/ui/Window.h"
#include "net/NetworkObject.h"
#include "src/app/AppFixture.h"
#include "support/StandIn.h"
#include "widgets/MyMBProgressHUD.h"

#include <memory>

namespace pellak::testing {

class CircleScreenTest : public kit::testing::StandInTest {
protected:
    void SetUp() override {
        StandInTest::SetUp();
        NetworkObject::reset();
        resetShellState();
        MyMBProgressHUD::reset();
        window = kit::create<kit::Window>(kit::Screen::main().bounds());
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        kit::testing::runUntil([] { return false; }, 0.3);
        window->setRootViewController(nullptr);
        window.reset();
        MyMBProgressHUD::reset();
        resetShellState();
        StandInTest::TearDown();
    }
    std::shared_ptr<kit::Window> window;
};

} // namespace pellak::testing
