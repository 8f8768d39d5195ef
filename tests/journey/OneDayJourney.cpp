// One day for the whole app, through the screens only, against the stand-in: on a device set to
// another zone, at a moment when that zone's date is not the school's, the home header, the
// countdowns it and the countdown list count, the day a new countdown is offered and the time a
// chat message is shown at all follow the school's day.

#include "Steps.h"

#include "kit/foundation/TimeZone.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace pellak::testing {
namespace {

using kit::testing::describeScreen;
using kit::testing::isDrawn;

class OneDayJourney : public WalkJourney {
protected:
    void SetUp() override {
        WalkJourney::SetUp();
        journey = "one-day";
    }

    // The device set to the zone and the clock at the moment before the app starts: the app is
    // started anew on it, its guide skipped and the student signed in.
    void startOnADeviceIn(const char* zone, double now) {
        kit::TimeZone::setDefault(*kit::TimeZone::named(zone));
        clock().set(now);
        delegate = relaunch();
        ASSERT_NO_FATAL_FAILURE(skipGuide());
        ASSERT_NO_FATAL_FAILURE(logIn(kStudentPhone, kStudentPassword));
    }

    // The texts drawn on the row of the text, right of it, left to right, joined.
    static std::string restOfRow(const std::string& text) {
        const auto at = frameOf(text);
        if (!at) {
            return "";
        }
        std::vector<kit::testing::DrawnText> row;
        for (const auto& drawn : kit::testing::drawnTexts()) {
            if (drawn.frame.x() > at->maxX() && std::abs(drawn.frame.midY() - at->midY()) < 20) {
                row.push_back(drawn);
            }
        }
        std::sort(row.begin(), row.end(),
                  [](const auto& a, const auto& b) { return a.frame.x() < b.frame.x(); });
        std::string joined;
        for (const auto& drawn : row) {
            joined += drawn.text;
        }
        return joined;
    }
};

// 21:58 on Wednesday 16 December 2026 on a device set to UTC: at the school it is 05:58 on
// Thursday the 17th, and the exam on the 19th is two days away everywhere the app says so.
TEST_F(OneDayJourney, EveryDateFollowsTheSchoolsDayOnADeviceInAnotherZone) {
    ASSERT_NO_FATAL_FAILURE(startOnADeviceIn("UTC", 1797458280));
    EXPECT_TRUE(isDrawn("12月17日 周四")) << describeScreen();
    EXPECT_TRUE(isDrawn("离英语四级还有2天")) << describeScreen();
    pass("home-header");

    // The countdowns' list counts from the same day.
    ASSERT_TRUE(kit::testing::tapTab("我的"));
    settle();
    ASSERT_TRUE(tapOn("倒计时"));
    ASSERT_TRUE(waitDrawn("英语四级")) << describeScreen();
    EXPECT_EQ(restOfRow("英语四级"), "剩2天") << describeScreen();
    EXPECT_EQ(restOfRow("高数期末"), "剩22天") << describeScreen();
    pass("countdowns");
    // A new countdown is offered for the school's tomorrow.
    ASSERT_TRUE(kit::testing::tapImage("userTime_add"));
    settle();
    EXPECT_EQ(kit::testing::topTitle(), "新增倒计时");
    EXPECT_TRUE(isDrawn("2026-12-18")) << describeScreen();
    pass("new-countdown");
    ASSERT_TRUE(goBack());
    ASSERT_TRUE(goBack());

    // A chat message sent now is shown at the school's time.
    kit::Application::shared().resignActive();
    kit::Application::shared().becomeActive();
    settle();
    ASSERT_TRUE(kit::testing::tapTab("消息"));
    settle();
    ASSERT_TRUE(waitDrawn("王老师")) << describeScreen();
    ASSERT_TRUE(tapOn("王老师"));
    ASSERT_TRUE(waitDrawn("林小雨同学，实验报告周五前交到办公室。")) << describeScreen();
    ASSERT_TRUE(kit::testing::tapEmptyInput());
    ASSERT_TRUE(kit::testing::type("王老师早上好"));
    kit::testing::press(kit::testing::Key::Return);
    settle();
    ASSERT_TRUE(waitDrawn("王老师早上好")) << describeScreen();
    EXPECT_TRUE(isDrawn("05:58")) << describeScreen();
    EXPECT_FALSE(isDrawn("21:58")) << describeScreen();
    pass("chat");
}

} // namespace
} // namespace pellak::testing
