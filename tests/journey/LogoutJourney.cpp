// The next person on a device after a logout: the student signs in, sees the user centre and the
// messages tab's count, logs out, and whoever taps "随便看看" finds nothing of the student's on
// 我的 or on the tab bar.

#include "Steps.h"

#include <gtest/gtest.h>

namespace pellak::testing {
namespace {

using kit::testing::describeScreen;
using kit::testing::isDrawn;

class LogoutJourney : public WalkJourney {
protected:
    void SetUp() override {
        WalkJourney::SetUp();
        journey = "logout";
    }
};

TEST_F(LogoutJourney, TheNextPersonSeesNothingOfTheLastUser) {
    start();
    ASSERT_TRUE(kit::testing::tapTab("我的"));
    settle();
    // The student's names and badge, the wallet panel with her cash, her rank.
    const std::vector<std::string> students = {"小雨", "林小雨", "已认证",
                                               "钱包", "86.50",  "全校活跃排名:第128名"};
    for (const auto& shown : students) {
        EXPECT_TRUE(isDrawn(shown)) << shown << ": " << describeScreen();
    }
    const std::string badge = std::to_string(defaults().integerForKey("noSeeMyMessage"));
    ASSERT_NE(badge, "0");
    EXPECT_TRUE(isDrawn(badge)) << describeScreen();
    pass("user-centre");

    logOut();
    ASSERT_TRUE(tapOn("随便看看"));
    settle();
    // Back where the logout began, the settings: back from there to the tab bar.
    putOffUpdate();
    for (int i = 0; i < 3 && !isDrawn("首页") && backArrowDrawn(); ++i) {
        ASSERT_TRUE(goBack());
    }
    ASSERT_TRUE(kit::testing::tapTab("我的"));
    settle();
    pass("guest-user-centre");
    for (const auto& shown : students) {
        EXPECT_FALSE(isDrawn(shown)) << shown << ": " << describeScreen();
    }
    EXPECT_FALSE(isDrawn(badge)) << describeScreen();
}

} // namespace
} // namespace pellak::testing
