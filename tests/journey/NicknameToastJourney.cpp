// A nickname typed on past its bound, through the screens only, against the stand-in: the person
// is told "昵称过长" once however many keys are refused, and the message is gone with the screen
// instead of following the person home.

#include "Steps.h"

#include "kit/ui/ToastCenter.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace pellak::testing {
namespace {

using kit::testing::describeScreen;
using kit::testing::isDrawn;

class NicknameToastJourney : public WalkJourney {
protected:
    void SetUp() override {
        WalkJourney::SetUp();
        journey = "nickname-toast";
    }

    // How often the text has been toasted: shown, showing or waiting.
    static long timesToasted(const std::string& text) {
        const auto& center = kit::ToastCenter::defaultCenter();
        const auto shown = center.history();
        const auto waiting = center.pendingTexts();
        return std::count(shown.begin(), shown.end(), text) +
               std::count(waiting.begin(), waiting.end(), text);
    }
};

TEST_F(NicknameToastJourney, ANicknameTypedOnPastItsBoundIsRefusedWithOneMessage) {
    start();
    ASSERT_TRUE(kit::testing::tapTab("我的"));
    settle();
    ASSERT_TRUE(kit::testing::tapNear("小雨", 0, -40));
    settle();
    ASSERT_TRUE(tapOn("昵称"));
    ASSERT_EQ(kit::testing::topTitle(), "昵称") << describeScreen();
    ASSERT_TRUE(kit::testing::tapField("小雨"));
    // "小雨" and 54 letters fill the 60 bytes the server takes; 146 more keys go unheard.
    ASSERT_TRUE(kit::testing::type(std::string(54, 'n')));
    EXPECT_NONFATAL_FAILURE(kit::testing::type(std::string(146, 'n')), "a character was refused");
    EXPECT_TRUE(isDrawn("昵称过长")) << describeScreen();
    EXPECT_EQ(timesToasted("昵称过长"), 1);
    // The message in full view, its fade-in over.
    kit::testing::advance(0.3);
    pass("refused");
    // Typing on at a person's pace, long after the message has gone, says nothing more.
    for (int key = 0; key < 20; ++key) {
        kit::testing::advance(0.25);
        EXPECT_NONFATAL_FAILURE(kit::testing::type("n"), "a character was refused");
    }
    EXPECT_EQ(timesToasted("昵称过长"), 1);
    EXPECT_TRUE(isDrawn("小雨" + std::string(54, 'n'))) << describeScreen();

    // Back home, nothing of it is left on the screen.
    ASSERT_TRUE(goBack());
    ASSERT_TRUE(goBack());
    ASSERT_TRUE(kit::testing::tapTab("首页"));
    settle(2);
    EXPECT_FALSE(isDrawn("昵称过长")) << describeScreen();
    EXPECT_TRUE(kit::ToastCenter::defaultCenter().pendingTexts().empty());
    EXPECT_EQ(requestCount("rest/user/updateNickName"), 0u);
    pass("home");
}

} // namespace
} // namespace pellak::testing
