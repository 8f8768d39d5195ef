// My circle and the post detail keep their tabs, title and buttons in the navigation bar: pushed
// from a screen that hid the bar (the Discover page draws its own), they bring it back.

#include "CircleScreenFixture.h"
#include "Entity/CircleListVO.h"
#include "app/BSNavigationController.h"
#include "base/BSViewController.h"
#include "circle/CircleDetailViewController.h"
#include "circle/CollectController.h"
#include "kit/testing/UI.h"
#include "kit/ui/Screen.h"
#include "kit/ui/Window.h"
#include "net/NetworkObject.h"
#include "src/app/AppFixture.h"
#include "support/StandIn.h"
#include "widgets/MyMBProgressHUD.h"

#include <gtest/gtest.h>

#include <functional>

namespace pellak {
namespace {

using CircleBarTest = testing::CircleScreenTest;

TEST_F(CircleBarTest, ScreensPushedOverAHiddenBarShowItAgain) {
    const std::vector<std::pair<const char*, std::function<std::shared_ptr<kit::ViewController>()>>> cases = {
        {"my circle", [] { return kit::create<CollectController>(); }},
        {"post detail",
         [] {
             auto detail = kit::create<CircleDetailViewController>();
             detail->currentVO = CircleListVO::create();
             detail->currentVO->circleId = "1";
             return detail;
         }},
    };
    for (const auto& [name, make] : cases) {
        SCOPED_TRACE(name);
        auto navigation = kit::create<BSNavigationController>(kit::create<BSViewController>());
        window->setRootViewController(navigation);
        kit::testing::runUntilIdle();
        navigation->setNavigationBarHidden(true, false);
        navigation->pushViewController(make(), false);
        kit::testing::runUntilIdle();
        EXPECT_FALSE(navigation->isNavigationBarHidden());
    }
}

} // namespace
} // namespace pellak
