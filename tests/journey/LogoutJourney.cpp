// The next person on a device after a logout: the student signs in, sees the user centre and the
// messages tab's count, logs out, and whoever taps "随便看看" finds nothing of the student's on
// 我的, on the tab bar, behind the head picture or among the pictures kept on disk, and is asked to
// sign in for the circle rather than told the network failed. Someone else signing in after a
// logout, without a new start of the app, finds their own countdowns, timetable and user centre.

#include "Steps.h"

#include "kit/services/ImageLoader.h"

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

// Whether a folder holds any file, at any depth.
bool holdsFiles(const std::filesystem::path& folder) {
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (it->is_regular_file()) {
            return true;
        }
    }
    return false;
}

TEST_F(LogoutJourney, AGuestAfterALogoutHasNoProfileNoPicturesAndIsAskedToSignInForTheCircle) {
    start();
    ASSERT_TRUE(kit::testing::tapTab("我的"));
    settle();
    // The student's head and the pictures of her home screen came down and were kept.
    ASSERT_TRUE(holdsFiles(kit::ImageLoader::diskFolder()));

    logOut();
    EXPECT_FALSE(holdsFiles(kit::ImageLoader::diskFolder()));
    ASSERT_TRUE(tapOn("随便看看"));
    settle();
    putOffUpdate();
    for (int i = 0; i < 3 && !isDrawn("首页") && backArrowDrawn(); ++i) {
        ASSERT_TRUE(goBack());
    }
    ASSERT_TRUE(kit::testing::tapTab("我的"));
    settle();
    // The head picture asks a guest to sign in; her phone and sex are nowhere.
    ASSERT_TRUE(kit::testing::tapImage("login_head_Image"));
    settle();
    pass("guest-head-tapped");
    EXPECT_NE(kit::testing::topTitle(), "个人资料") << describeScreen();
    EXPECT_FALSE(isDrawn(kStudentPhone)) << describeScreen();
    ASSERT_TRUE(waitDrawn("容我再看看")) << describeScreen();
    ASSERT_TRUE(tapOn("容我再看看"));

    // The circle tells the guest to sign in, and asks the servers nothing they would refuse.
    ASSERT_TRUE(kit::testing::tapTab("校园圈"));
    settle();
    pass("guest-circle");
    EXPECT_TRUE(isDrawn("登录后才能查看校园圈")) << describeScreen();
    EXPECT_FALSE(kit::testing::isDrawnPart("请检查你的网络")) << describeScreen();
    ASSERT_TRUE(tapOn("去登录"));
    EXPECT_TRUE(waitDrawn("容我再看看")) << describeScreen();
    ASSERT_TRUE(tapOn("容我再看看"));
}

// The officer logs out and the student signs in on the login screen that follows: her countdown
// heads the home screen, and her timetable and user centre are hers.
TEST_F(LogoutJourney, TheNextUserFindsTheirOwnCountdownsTimetableAndUserCentre) {
    setClockTo(kWeek15Monday);
    start("13800000003", "ganbu123");
    logOut();
    const auto asked = linesOf(standInLog(), "course/remind/TGlzdA").size();
    // The login screen offers the officer's phone: the student types her own over it.
    ASSERT_TRUE(kit::testing::tapField("13800000003"));
    kit::testing::press(kit::testing::Key::Backspace, 11);
    ASSERT_NO_FATAL_FAILURE(logIn(kStudentPhone, kStudentPassword));
    ASSERT_TRUE(kit::testing::tapTab("首页"));
    settle();
    EXPECT_GT(linesOf(standInLog(), "course/remind/TGlzdA").size(), asked);
    EXPECT_TRUE(kit::testing::isDrawnPart("离英语四级还有")) << describeScreen();
    EXPECT_FALSE(isDrawn("点击添加倒计时提醒")) << describeScreen();
    pass("student-home");

    ASSERT_TRUE(tapOn("课程表"));
    EXPECT_TRUE(waitDrawnPart("大学物理")) << describeScreen();
    pass("student-timetable");
    ASSERT_TRUE(goBack());
    ASSERT_TRUE(kit::testing::tapTab("我的"));
    settle();
    EXPECT_TRUE(isDrawn("林小雨")) << describeScreen();
    pass("student-user-centre");
}

// A picture still coming down as the student signs out: the logout empties the picture cache, and
// the picture, arriving afterwards, is not kept there for whoever comes next. While the servers
// hold the picture back the app is not still, so the steps wait for what they show instead.
TEST_F(LogoutJourney, APictureArrivingAfterTheLogoutIsNotKept) {
    start();
    const std::string picture = "/seed/avatar_lin@2x.png";
    standIn.holdReplies(picture);
    ASSERT_TRUE(kit::testing::tapTab("校园圈"));
    ASSERT_TRUE(kit::testing::runUntil([&] { return standIn.awaitHeldReply(picture, 0); }, kHangSeconds));

    auto shows = [](const std::string& text) {
        return kit::testing::runUntil(
            [&] {
                kit::testing::advance(0.5);
                return kit::testing::isDrawn(text);
            },
            kHangSeconds);
    };
    ASSERT_TRUE(kit::testing::tapTab("我的"));
    ASSERT_TRUE(shows("钱包")) << describeScreen();
    ASSERT_TRUE(kit::testing::tapImage("setting"));
    ASSERT_TRUE(shows("清理缓存")) << describeScreen();
    ASSERT_TRUE(kit::testing::scrollUntilDrawn("退出登录"));
    ASSERT_TRUE(kit::testing::tapText("退出登录"));
    ASSERT_TRUE(shows("确认")) << describeScreen();
    ASSERT_TRUE(kit::testing::tapText("确认"));
    ASSERT_TRUE(shows("欢迎登录")) << describeScreen();
    EXPECT_FALSE(holdsFiles(kit::ImageLoader::diskFolder()));

    standIn.releaseReplies(picture);
    ASSERT_TRUE(waitFor([&] { return !linesOf(standInLog(), picture).empty(); }));
    settle();
    pass("picture-after-logout");
    EXPECT_FALSE(holdsFiles(kit::ImageLoader::diskFolder()));
}

} // namespace
} // namespace pellak::testing
