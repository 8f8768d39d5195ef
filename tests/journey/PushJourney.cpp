// What the server pushes, met as a person meets it, acting only on what is drawn. The student
// signs in and finds what waited for her (the badge of the messages tab, without a relaunch);
// she shows her sign-in code for the volunteer day, and when the organiser scans it the code
// screen closes by itself and her list shows the sign-in done. The organiser is another person
// with another phone: one process holds one app, so the organiser's scan is made as his app makes
// it, through the stand-in's own routes with his session (handshake, login, the scanner's
// sign-in route). Her list reloads when the organiser passes her sign-up, the organiser's hub
// asks for its counts again when a student comments on the activity, and a comment on her circle
// post arrives while she looks at her comment notices.

#include "Steps.h"

#include "standin/StandInClient.h"

#include "kit/testing/Drawn.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace pellak::testing {
namespace {

using kit::testing::describeScreen;
using kit::testing::isDrawn;

class PushJourney : public WalkJourney {
protected:
    void SetUp() override {
        WalkJourney::SetUp();
        journey = "push";
    }

    // Another person's app: a session of the organiser, made as the app makes one.
    std::string organiserSession() {
        const std::string token = client.token();
        const standin::testing::json session = client.login("13800000003", "ganbu123", token);
        EXPECT_EQ(session.value("error", -1), 0) << session.dump();
        return token;
    }

    // The requests the stand-in answered for a route.
    std::size_t sentTo(const std::string& route) const {
        std::size_t n = 0;
        for (const auto& request : standIn.requests()) {
            n += request.route == route ? 1 : 0;
        }
        return n;
    }

    // The control titled `title` nearest below the row's name (a row's buttons sit under its
    // texts), or nothing.
    static std::optional<kit::Rect> controlInRowOf(const std::string& name, const std::string& title) {
        const auto anchor = frameOf(name);
        if (!anchor) {
            return std::nullopt;
        }
        std::optional<kit::Rect> best;
        for (const auto& drawn : kit::testing::drawnTexts()) {
            const double below = drawn.frame.y() - anchor->y();
            if (drawn.text == title && below >= 0 && below < 220 && (!best || drawn.frame.y() < best->y())) {
                best = drawn.frame;
            }
        }
        return best;
    }

    bool tapInRowOf(const std::string& name, const std::string& title) {
        const auto anchor = frameOf(name);
        const auto control = controlInRowOf(name, title);
        if (!anchor || !control) {
            ADD_FAILURE() << title << " is not drawn in the row of " << name << ": " << describeScreen();
            return false;
        }
        const bool tapped =
            kit::testing::tapNear(name, control->midX() - anchor->midX(), control->midY() - anchor->midY());
        settle();
        return tapped;
    }

    standin::testing::Client client{standIn};
};

TEST_F(PushJourney, TheStudentsCodeScreenClosesWhenTheOrganiserScansIt) {
    ASSERT_NO_FATAL_FAILURE(launchAndSignIn("13800000001", "xuesheng123"));
    // What waited for her came with the sign-in: the messages tab counts it, no relaunch needed.
    ASSERT_TRUE(waitDrawn("11")) << describeScreen();
    pass("waiting-messages");

    // Her own activities; the volunteer day she was selected for offers its code.
    ASSERT_TRUE(tapOn("校园活动"));
    ASSERT_TRUE(waitDrawn("热门活动")) << describeScreen();
    ASSERT_TRUE(tapOn("我的活动"));
    ASSERT_TRUE(kit::testing::scrollUntilDrawn("冬日志愿服务日")) << describeScreen();
    ASSERT_TRUE(controlInRowOf("冬日志愿服务日", "查看二维码")) << describeScreen();
    ASSERT_TRUE(tapInRowOf("冬日志愿服务日", "查看二维码"));
    ASSERT_TRUE(waitDrawn("扫一扫")) << describeScreen();
    settle(2);
    pass("code-shown");

    // The organiser scans her code with his phone.
    const auto lists = sentTo("Bactivity/main/TGlzdA");
    const standin::testing::json signedIn = client
                                                .route("activity/signin/U2lnbmlu",
                                                       {{"userId", "1"},
                                                        {"activityId", "101"},
                                                        {"qrcodeId", "sign-101-1"},
                                                        {"selfId", "3"},
                                                        {"selected", "4"}},
                                                       organiserSession())
                                                .value;
    ASSERT_EQ(signedIn.value("error", -1), 0) << signedIn.dump();
    ASSERT_EQ(signedIn["data"].value("status", 0), 1) << signedIn.dump();

    // Her code screen closes by itself; her list, asked again, shows the sign-in done.
    ASSERT_TRUE(waitFor([] { return !isDrawn("扫一扫"); }, 20)) << describeScreen();
    EXPECT_GT(sentTo("Bactivity/main/TGlzdA"), lists) << "the list was not asked again";
    ASSERT_TRUE(kit::testing::scrollUntilDrawn("冬日志愿服务日")) << describeScreen();
    ASSERT_TRUE(waitFor([] { return controlInRowOf("冬日志愿服务日", "已完成签到").has_value(); }, 20))
        << describeScreen();
    pass("signed-in");
}

TEST_F(PushJourney, HerListReloadsWhenTheOrganiserPassesHerSignUp) {
    ASSERT_NO_FATAL_FAILURE(launchAndSignIn("13800000001", "xuesheng123"));
    ASSERT_TRUE(tapOn("校园活动"));
    ASSERT_TRUE(waitDrawn("热门活动")) << describeScreen();
    ASSERT_TRUE(tapOn("我的活动"));
    ASSERT_TRUE(kit::testing::scrollUntilDrawn("新年迎新晚会")) << describeScreen();
    ASSERT_TRUE(controlInRowOf("新年迎新晚会", "审核中")) << describeScreen();
    pass("under-review");

    // The organiser passes her sign-up from his phone: her list, on display, asks again.
    const auto lists = sentTo("Bactivity/main/TGlzdA");
    const standin::testing::json passed =
        client
            .route("activity/ActManage/T3BlcmF0ZQ",
                   {{"activityId", "102"}, {"userId", "1"}, {"selfId", "3"}, {"selected", "1"}},
                   organiserSession())
            .value;
    ASSERT_EQ(passed.value("error", -1), 0) << passed.dump();
    ASSERT_TRUE(waitFor([&] { return sentTo("Bactivity/main/TGlzdA") > lists; }, 20))
        << "the list was not asked again";
    ASSERT_TRUE(kit::testing::scrollUntilDrawn("新年迎新晚会")) << describeScreen();
    ASSERT_TRUE(waitFor([] { return controlInRowOf("新年迎新晚会", "查看二维码").has_value(); }, 20))
        << describeScreen();
    pass("passed");
}

TEST_F(PushJourney, TheOrganisersHubAsksForItsCountsAgainOnNews) {
    ASSERT_NO_FATAL_FAILURE(launchAndSignIn("13800000003", "ganbu123"));
    ASSERT_TRUE(tapOn("校园活动"));
    ASSERT_TRUE(waitDrawn("活动管理")) << describeScreen();
    ASSERT_TRUE(kit::testing::scrollUntilDrawn("冬日志愿服务日")) << describeScreen();
    ASSERT_TRUE(tapInRowOf("冬日志愿服务日", "活动管理"));
    ASSERT_TRUE(waitDrawn("报名审核")) << describeScreen();
    pass("hub");

    // A student comments on the activity's page from her phone: the organiser is told, and the
    // hub on display asks for its counts again.
    const auto counts = sentTo("activity/ActManage/Hq5rmSw");
    const std::string student = client.token();
    ASSERT_EQ(client.login("13800000001", "xuesheng123", student).value("error", -1), 0);
    const standin::testing::Answer commented =
        client.post(standin::Family::Page,
                    "//activity/activedetail.html?userId=1&schoolId=10&verify=" + student +
                        "&activityId=101&from=IOS&version=1.4.1",
                    {{"action", "comment"}, {"content", "几点集合？"}});
    ASSERT_EQ(commented.status, 303) << commented.body;
    ASSERT_TRUE(waitFor([&] { return sentTo("activity/ActManage/Hq5rmSw") > counts; }, 20))
        << "the hub did not ask again: " << describeScreen();
    EXPECT_TRUE(isDrawn("报名审核")) << describeScreen();
    pass("hub-reloaded");
}

TEST_F(PushJourney, ACommentOnHerPostReachesTheOpenCommentList) {
    ASSERT_NO_FATAL_FAILURE(launchAndSignIn("13800000001", "xuesheng123"));
    ASSERT_TRUE(waitDrawn("11")) << describeScreen();
    ASSERT_TRUE(kit::testing::tapTab("消息"));
    settle();
    ASSERT_TRUE(waitDrawn("评论与回复")) << describeScreen();
    ASSERT_TRUE(tapOn("评论与回复"));
    ASSERT_TRUE(waitDrawn("好美！是几点拍的？")) << describeScreen();
    pass("comments");

    // The organiser comments on her circle post from his phone: the open list shows it.
    const standin::testing::json commented =
        client
            .route("circle/main/comment", {{"userId", "3"}, {"circleId", "1"}, {"text", "晚霞真漂亮"}},
                   organiserSession())
            .value;
    ASSERT_EQ(commented.value("error", -1), 0) << commented.dump();
    ASSERT_TRUE(waitFor([] { return isDrawn("晚霞真漂亮"); }, 20)) << describeScreen();
    pass("comment-arrived");
}

} // namespace
} // namespace pellak::testing
