// The likers list of a circle post: a first page that cannot be loaded leaves the empty list with
// its word of why, and a tap on it asks again.

#include "CircleScreenFixture.h"
#include "app/BSNavigationController.h"
#include "circle/ThumbListViewController.h"
#include "kit/foundation/Value.h"
#include "kit/testing/Drawn.h"
#include "kit/testing/UI.h"
#include "kit/ui/Window.h"
#include "net/PortAPI+Account.h"

#include <gtest/gtest.h>

namespace pellak::testing {
namespace {

using ThumbListTest = CircleScreenTest;

TEST_F(ThumbListTest, AFailedFirstPageSaysWhyAndATapAsksAgain) {
    constexpr const char* kFailed = "加载数据失败，点击重新加载";
    bool loggedIn = false;
    PortAPI::login(
        *kit::create<kit::Object>(), std::string("13800000001"), std::string("xuesheng123"),
        [&] { loggedIn = true; }, [](const PortAPI::Failure& failure) { ADD_FAILURE() << failure.text(); });
    ASSERT_TRUE(kit::testing::runUntil([&] { return loggedIn; }, 20));
    standIn.setFailingAll(true);
    auto likers = kit::create<ThumbListViewController>();
    likers->attach("thumbNum", kit::Value(1));
    likers->attach("circleID", kit::Value("1"));
    likers->attach("circleKey", kit::Value("circle:1"));
    window->setRootViewController(kit::create<BSNavigationController>(likers));
    kit::testing::runUntil([&] { return kit::testing::isDrawn(kFailed); }, 10);
    ASSERT_TRUE(kit::testing::isDrawn(kFailed)) << kit::testing::describeScreen();
    EXPECT_TRUE(likers->dataArray.empty());

    standIn.setFailingAll(false);
    const auto asked = standIn.requests().size();
    ASSERT_TRUE(kit::testing::tapText(kFailed));
    // Waits for the list itself: a pause is stretched into seconds by the hang guard, and on a busy
    // machine could still end before the answer.
    kit::testing::runUntil([&] { return !likers->dataArray.empty() && !kit::testing::isDrawn(kFailed); }, 10);
    EXPECT_GT(standIn.requests().size(), asked);
    EXPECT_FALSE(kit::testing::isDrawn(kFailed)) << kit::testing::describeScreen();
    EXPECT_FALSE(likers->dataArray.empty());
}

} // namespace
} // namespace pellak::testing
