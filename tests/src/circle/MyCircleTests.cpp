// My circle against the servers answering late: the wait box turns while a tab's list is out (and
// takes every touch, so no other tab is chosen meanwhile) and goes with its answer.

#include "CircleScreenFixture.h"
#include "app/BSNavigationController.h"
#include "base/BSViewController.h"
#include "circle/CircleListCell.h"
#include "circle/CollectController.h"
#include "circle/CommentCell.h"
#include "kit/net/Session.h"
#include "kit/testing/UI.h"
#include "kit/ui/ActivityIndicatorView.h"
#include "kit/ui/Button.h"
#include "kit/ui/Window.h"
#include "support/SignIn.h"

#include <gtest/gtest.h>

#include <string>

namespace pellak {
namespace {

constexpr const char* kMine = "circle/main/mine";
constexpr const char* kCommented = "circle/main/mycommentcircles";

class MyCircleTest : public testing::CircleScreenTest {
protected:
    void SetUp() override {
        CircleScreenTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(testing::signIn(*sender, testing::kOfficer));
        navigation = kit::create<BSNavigationController>(kit::create<BSViewController>());
        window->setRootViewController(navigation);
        kit::testing::runUntilIdle();
    }
    void TearDown() override {
        standIn.releaseReplies(kMine);
        standIn.releaseReplies(kCommented);
        CircleScreenTest::TearDown();
    }
    // My circle pushed while its first list is held by the servers.
    std::shared_ptr<CollectController> openHeld() {
        standIn.holdReplies(kMine);
        auto mine = kit::create<CollectController>();
        navigation->pushViewController(mine, false);
        kit::testing::runUntilIdle();
        EXPECT_TRUE(standIn.awaitHeldReply(kMine, 20));
        return mine;
    }
    // Lets the route's held reply go and waits until the app has taken it in.
    static void answer(standin::StandIn& servers, const char* route) {
        servers.releaseReplies(route);
        ASSERT_TRUE(kit::testing::runUntil(
            [] { return kit::net::Session::shared().workingTransferCount() == 0; }, 20));
        kit::testing::runUntilIdle();
        kit::testing::advance(1);
        kit::testing::runUntilIdle();
    }
    bool spinnerTurning() const {
        return kit::testing::findView<kit::ActivityIndicatorView>(
                   window, [](const kit::ActivityIndicatorView& s) {
                       return kit::testing::isVisible(s) && s.isAnimating();
                   }) != nullptr;
    }
    std::shared_ptr<kit::Object> sender = kit::create<kit::Object>();
    std::shared_ptr<BSNavigationController> navigation;
};

TEST_F(MyCircleTest, EachTabsWaitBoxTurnsWhileItsListIsOutAndGoesWithItsAnswer) {
    auto mine = openHeld();
    EXPECT_TRUE(spinnerTurning());
    // Meanwhile the box takes the touches: no other tab is chosen while a list is out.
    auto commented = kit::testing::findButton(window, "我的评论");
    ASSERT_TRUE(commented);
    EXPECT_NE(kit::testing::hitViewAt(kit::testing::screenCenter(commented)), commented);
    answer(standIn, kMine);
    EXPECT_FALSE(spinnerTurning());
    EXPECT_TRUE(kit::testing::findView<CircleListCell>(
        mine->aTableV, [](const CircleListCell& cell) { return kit::testing::isVisible(cell); }));

    standIn.holdReplies(kCommented);
    ASSERT_TRUE(kit::testing::tap(commented));
    kit::testing::runUntilIdle();
    ASSERT_TRUE(standIn.awaitHeldReply(kCommented, 20));
    EXPECT_TRUE(spinnerTurning());
    answer(standIn, kCommented);
    EXPECT_FALSE(spinnerTurning());
    EXPECT_EQ(mine->currentType, 0);
    EXPECT_TRUE(kit::testing::findView<CommentCell>(
        mine->aTableV, [](const CommentCell& cell) { return kit::testing::isVisible(cell); }));
}

} // namespace
} // namespace pellak
