// The organiser's list and hub as the officer meets them: the manage button of an activity
// someone else published shows the hint over the list, which its button and a touch beside it
// close; his own activity opens the hub, whose rows carry their counts in red circles after their
// names, one circle each, also after he comes back to it.

#include "Steps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace pellak::testing {
namespace {

using kit::testing::describeScreen;
using kit::testing::isDrawn;

constexpr const char* kOfficerPhone = "13800000003";
constexpr const char* kOfficerPassword = "ganbu123";
constexpr const char* kNotOwn = "只能操作自己发布的活动哦~";

class ActivityPartsJourney : public WalkJourney {
protected:
    void SetUp() override {
        WalkJourney::SetUp();
        journey = "activity-parts";
    }

    // Every drawn frame of the text, in reading order.
    static std::vector<kit::Rect> framesOf(const std::string& text) {
        std::vector<kit::Rect> found;
        for (const auto& drawn : kit::testing::drawnTexts()) {
            if (drawn.text == text) {
                found.push_back(drawn.frame);
            }
        }
        std::sort(found.begin(), found.end(), [](const kit::Rect& a, const kit::Rect& b) {
            return a.y() < b.y() || (a.y() == b.y() && a.x() < b.x());
        });
        return found;
    }

    // The drawn frame of `title` nearest below the drawn `name`, within its row.
    static std::optional<kit::Rect> belowIn(const std::string& name, const std::string& title) {
        const auto anchors = framesOf(name);
        if (anchors.empty()) {
            return std::nullopt;
        }
        std::optional<kit::Rect> best;
        for (const auto& frame : framesOf(title)) {
            const double below = frame.y() - anchors.front().y();
            if (below >= 0 && below < 220 && (!best || frame.y() < best->y())) {
                best = frame;
            }
        }
        return best;
    }

    // Drags the list up in short steps until the row of `name` shows its manage button.
    bool bringRowIntoView(const std::string& name) {
        for (int i = 0; i < 30; ++i) {
            if (belowIn(name, "活动管理")) {
                return true;
            }
            kit::testing::dragFrom({187, 520}, 0, -120);
            settle();
        }
        return false;
    }

    // Taps the drawn `title` nearest below the drawn `name` (a row's buttons sit under its texts).
    bool tapBelow(const std::string& name, const std::string& title) {
        const auto anchors = framesOf(name);
        if (anchors.empty()) {
            ADD_FAILURE() << name << " is not drawn: " << describeScreen();
            return false;
        }
        const auto anchor = anchors.front();
        std::optional<kit::Rect> best;
        for (const auto& frame : framesOf(title)) {
            const double below = frame.y() - anchor.y();
            if (below >= 0 && below < 220 && (!best || frame.y() < best->y())) {
                best = frame;
            }
        }
        if (!best) {
            ADD_FAILURE() << title << " is not drawn under " << name << ": " << describeScreen();
            return false;
        }
        const bool tapped =
            kit::testing::tapNear(name, best->midX() - anchor.midX(), best->midY() - anchor.midY());
        settle();
        return tapped;
    }
};

TEST_F(ActivityPartsJourney, TheOfficerIsToldOffOthersActivitiesAndCountsHisOwn) {
    ASSERT_NO_FATAL_FAILURE(launchAndSignIn(kOfficerPhone, kOfficerPassword));
    ASSERT_TRUE(tapOn("校园活动"));
    ASSERT_TRUE(waitDrawn("活动管理")) << describeScreen();

    // A concert another organiser published: the hint, and the list stays.
    ASSERT_TRUE(bringRowIntoView("吉他弹唱夜")) << describeScreen();
    ASSERT_TRUE(tapBelow("吉他弹唱夜", "活动管理"));
    ASSERT_TRUE(waitDrawn(kNotOwn)) << describeScreen();
    EXPECT_TRUE(isDrawn("确定")) << describeScreen();
    pass("not-own-hint");
    ASSERT_TRUE(tapOn("确定"));
    EXPECT_FALSE(isDrawn(kNotOwn)) << describeScreen();
    EXPECT_TRUE(isDrawn("吉他弹唱夜")) << "the list is still there: " << describeScreen();
    // A touch on the message closes it as well.
    ASSERT_TRUE(tapBelow("吉他弹唱夜", "活动管理"));
    ASSERT_TRUE(waitDrawn(kNotOwn)) << describeScreen();
    ASSERT_TRUE(tapOn(kNotOwn));
    EXPECT_FALSE(isDrawn(kNotOwn)) << describeScreen();

    // His own volunteer day: the hub, each count in its circle right after the row's name.
    ASSERT_TRUE(tapOn("全部"));
    ASSERT_TRUE(bringRowIntoView("冬日志愿服务日")) << describeScreen();
    ASSERT_TRUE(tapBelow("冬日志愿服务日", "活动管理"));
    ASSERT_TRUE(waitDrawn("报名审核")) << describeScreen();
    auto countAfter = [](const std::string& row) -> std::optional<std::string> {
        const auto name = framesOf(row);
        if (name.empty()) {
            return std::nullopt;
        }
        for (const auto& drawn : kit::testing::drawnTexts()) {
            const bool digits =
                !drawn.text.empty() && std::all_of(drawn.text.begin(), drawn.text.end(),
                                                   [](char c) { return c >= '0' && c <= '9'; });
            // The circle sits after the name, its middle above the name's middle.
            const auto& at = name.back();
            if (digits && drawn.frame.x() > at.x() + 20 && drawn.frame.x() < at.x() + 160 &&
                drawn.frame.midY() > at.y() - 14 && drawn.frame.midY() < at.midY()) {
                return drawn.text;
            }
        }
        return std::nullopt;
    };
    const auto review = countAfter("报名审核");
    ASSERT_TRUE(review) << describeScreen();
    EXPECT_EQ(*review, "13") << "both digits are drawn";
    pass("hub-counts");
    const auto circlesBefore = framesOf(*review).size();

    // Back from the review list the counts are asked again and each row still has one circle.
    ASSERT_TRUE(tapOn("报名审核"));
    ASSERT_TRUE(waitDrawn("刘一帆")) << describeScreen();
    ASSERT_TRUE(goBack());
    ASSERT_TRUE(waitDrawn("报名审核")) << describeScreen();
    EXPECT_EQ(framesOf(*review).size(), circlesBefore) << describeScreen();
    pass("hub-again");
}

} // namespace
} // namespace pellak::testing
