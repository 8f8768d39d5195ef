// The campus circle's feed against the servers: a tab whose first page of posts fails while it has
// nothing to show says why over "重新加载", and the tap brings the tab's posts.

#include "CircleScreenFixture.h"
#include "app/BSNavigationController.h"
#include "circle/AlumniCircleController.h"
#include "kit/net/Session.h"
#include "kit/testing/UI.h"
#include "kit/ui/Button.h"
#include "kit/ui/Window.h"
#include "support/SignIn.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace pellak {
namespace {

constexpr const char* kKeys = "circle/main/listsort";
constexpr const char* kPosts = "circle/main/circlesinfo";
constexpr const char* kFailed = "加载失败，请检查你的网络是否连接正常";

class AlumniFeedTest : public testing::CircleScreenTest {
protected:
    void SetUp() override {
        CircleScreenTest::SetUp();
        // A failed assertion inside signIn only leaves signIn. The wrapper makes SetUp stop too,
        // so no screen is built without a user.
        ASSERT_NO_FATAL_FAILURE(testing::signIn(testing::kStudent));
        window->setRootViewController(
            kit::create<BSNavigationController>(kit::create<AlumniCircleController>()));
        kit::testing::runUntilIdle();
    }
    void TearDown() override {
        // A test that stopped at an assertion can leave replies held or the server failing, so
        // both are undone before the base class runs the loop and drops the window.
        standIn.releaseReplies(kKeys);
        standIn.setFailingAll(false);
        CircleScreenTest::TearDown();
    }
    std::size_t sentTo(const std::string& route) const {
        const auto requests = standIn.requests();
        // The count runs over the whole log and includes failed requests: the test waits for 2
        // post requests although the second one fails.
        return static_cast<std::size_t>(std::count_if(
            requests.begin(), requests.end(), [&](const auto& request) { return request.route == route; }));
    }
    // Until the route was asked `count` times and every answer is taken in.
    bool settleAfter(const std::string& route, std::size_t count) const {
        const bool done = kit::testing::runUntil(
            [&] {
                kit::testing::runUntilIdle();
                // Both halves are needed. Before the request starts there may be no working
                // transfer, and once it is sent its answer may still be outstanding.
                return sentTo(route) >= count && kit::net::Session::shared().workingTransferCount() == 0;
            },
            20);
        kit::testing::advance(1);
        kit::testing::runUntilIdle();
        return done;
    }
    bool showsPart(const std::string& part) const {
        const auto texts = kit::testing::allTexts(window);
        // Matches a part of any text in the window, visible or not, while shown() needs the whole
        // label text and a visible label.
        return std::any_of(texts.begin(), texts.end(),
                           [&](const std::string& text) { return text.find(part) != std::string::npos; });
    }
    bool shown(const std::string& text) const {
        auto label = kit::testing::findLabel(window, text);
        return label && kit::testing::isVisible(*label);
    }
    bool tapButton(const std::string& title) const {
        auto button = kit::testing::findButton(window, title);
        // A missing button gives false, so the caller's assertion fails at the tap instead of at a
        // later wait.
        if (!button) {
            return false;
        }
        kit::testing::tapAt(kit::testing::screenCenter(button));
        kit::testing::advance(1);
        kit::testing::runUntilIdle();
        return true;
    }
};

TEST_F(AlumniFeedTest, ATabWhoseFirstPageOfPostsFailsWithNothingShownSaysSoAndAsksAgainOnATap) {
    ASSERT_TRUE(settleAfter(kPosts, 1));
    ASSERT_TRUE(kit::testing::findButton(window, "树洞"));

    // The group's keys arrive (it has no pinned post); its first page of posts fails.
    standIn.holdReplies(kKeys);
    ASSERT_TRUE(tapButton("树洞"));
    ASSERT_TRUE(standIn.awaitHeldReply(kKeys, 20));
    // The failure is switched on only after the keys' answer is ready and held. Set before the
    // tap, it would fail the keys too, and the page of posts would not be asked for.
    standIn.setFailingAll(true);
    standIn.releaseReplies(kKeys);
    ASSERT_TRUE(settleAfter(kPosts, 2));
    EXPECT_EQ(sentTo(kKeys), 2U);
    EXPECT_TRUE(shown(kFailed)) << "the tab says why it is blank";
    ASSERT_TRUE(kit::testing::findButton(window, "重新加载"));

    standIn.setFailingAll(false);
    ASSERT_TRUE(tapButton("重新加载"));
    ASSERT_TRUE(settleAfter(kPosts, 3));
    EXPECT_EQ(sentTo(kKeys), 3U) << "the tap asks for the tab again, from its keys";
    EXPECT_TRUE(showsPart("明天就要答辩了"));
    EXPECT_FALSE(shown(kFailed));
}

} // namespace
} // namespace pellak
