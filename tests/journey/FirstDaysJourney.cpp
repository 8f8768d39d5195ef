// What a person meets in the first days with the app, through the screens only, against the
// stand-in: the home header's date on a device set to another zone, the first-use tips after the
// first sign-in, the newer version offered once however often the person signs in and out, the
// messages badge read alike before and after a relaunch, a collection that could not reach the
// server, an exam number counted in characters, and the student whose school records give the
// timetable as a picture.

#include "Steps.h"

#include "kit/foundation/TimeZone.h"
#include "kit/ui/Screen.h"

#include <gtest/gtest.h>

namespace pellak::testing {
namespace {

using kit::testing::describeScreen;
using kit::testing::isDrawn;

class FirstDaysJourney : public WalkJourney {
protected:
    void SetUp() override {
        WalkJourney::SetUp();
        journey = "first-days";
    }
    void TearDown() override {
        WalkJourney::TearDown();
        if (auto school = kit::TimeZone::named("Asia/Shanghai")) {
            kit::TimeZone::setDefault(*school);
        }
    }

    // How many requests of the route the stand-in received.
    std::size_t asked(const std::string& route) const {
        std::size_t n = 0;
        for (const auto& request : standIn.requests()) {
            n += request.route == route;
        }
        return n;
    }

    // How many offers of a newer version are drawn.
    static int offersDrawn() {
        int offers = 0;
        for (const auto& drawn : kit::testing::drawnTexts()) {
            offers += drawn.text == "发现新版本";
        }
        return offers;
    }

    // How bright the screen is drawn at the home grid's left edge, between its first two rows
    // (white on the home screen), from 0 to 1.
    static double gridEdgeBrightness() {
        kit::testing::runUntilIdle();
        auto picture = kit::render::snapshotScreen(1);
        if (!picture) {
            return -1;
        }
        const auto color = picture->colorAt(6, 300);
        return (color.red() + color.green() + color.blue()) / 3;
    }

    // The number drawn on the tab bar (the messages tab's badge); 0 when none is.
    static long tabBadge() {
        const double tabBarTop = kit::Screen::main().bounds().height() - 49;
        for (const auto& drawn : kit::testing::drawnTexts()) {
            const bool digits =
                !drawn.text.empty() && drawn.text.find_first_not_of("0123456789") == std::string::npos;
            if (digits && drawn.frame.minY() >= tabBarTop) {
                return std::stol(drawn.text);
            }
        }
        return 0;
    }
};

// A device set to UTC, on a Tuesday evening there: in the school's zone it is already Wednesday
// morning, and the header's day and weekday both say so.
TEST_F(FirstDaysJourney, TheHomeHeadersDayAndWeekdayAgreeOnADeviceInAnotherZone) {
    kit::TimeZone::setDefault(kit::TimeZone::utc());
    clock().set(1797362760); // Tuesday 15 December 2026, 19:26 UTC
    start();
    EXPECT_TRUE(isDrawn("12月16日 周三")) << describeScreen();
    pass("home-header-in-utc");
}

// The first sign-in on a device: once the newer version is put off, the tips walk the person
// through the home screen, one bubble after another; each comes once, and not after a relaunch.
TEST_F(FirstDaysJourney, TheFirstUseTipsShowOnceAfterTheFirstSignIn) {
    launch();
    skipGuide();
    ASSERT_NO_FATAL_FAILURE(signInOnLoginScreen(kStudentPhone, kStudentPassword));
    if (waitDrawn("发现新版本", 4)) {
        ASSERT_TRUE(tapOn("以后再说"));
    }
    for (const char* tip :
         {"点这里查看本周课程表", "闲置物品可以在二手市场出售", "给重要的考试设一个倒计时吧"}) {
        SCOPED_TRACE(tip);
        ASSERT_TRUE(waitDrawn(tip)) << describeScreen();
        pass("tip");
        // The screen around the bubble is dimmed: the white at the grid's left edge, clear of
        // every bubble, is drawn grey.
        EXPECT_LT(gridEdgeBrightness(), 0.7) << "no dim layer under the tip";
        ASSERT_TRUE(kit::testing::tapImage("tipsCancle"));
        settle();
        EXPECT_FALSE(isDrawn(tip));
    }
    EXPECT_FALSE(kit::testing::isPictureDrawn("tipsCancle")) << describeScreen();
    EXPECT_GT(gridEdgeBrightness(), 0.9) << "the dim layer stayed";
    // The dim layer is gone: the tabs take the finger.
    ASSERT_TRUE(kit::testing::tapTab("我的"));
    settle();
    EXPECT_TRUE(waitDrawn("钱包")) << describeScreen();

    delegate = relaunch();
    putOffUpdate();
    EXPECT_FALSE(kit::testing::isPictureDrawn("tipsCancle")) << describeScreen();
    ASSERT_GT(asked("config/Tips"), 1u);
    EXPECT_TRUE(received("config/Tips", "lastId", "4"));
}

// The newer version is offered once in a run, one offer at a time, however often the person
// signs in and out.
TEST_F(FirstDaysJourney, TheNewerVersionIsOfferedOnceARun) {
    launch();
    skipGuide();
    ASSERT_NO_FATAL_FAILURE(signInOnLoginScreen(kStudentPhone, kStudentPassword));
    ASSERT_TRUE(waitDrawn("发现新版本", 4)) << describeScreen();
    EXPECT_EQ(offersDrawn(), 1);
    ASSERT_TRUE(tapOn("以后再说"));
    EXPECT_EQ(offersDrawn(), 0) << describeScreen();
    ASSERT_NO_FATAL_FAILURE(passCoachMarks());

    logOut();
    EXPECT_EQ(offersDrawn(), 0) << describeScreen();
    ASSERT_NO_FATAL_FAILURE(signInOnLoginScreen(kStudentPhone, kStudentPassword));
    EXPECT_FALSE(waitDrawn("发现新版本", 4)) << "offered again in the same run";
    // Signed in again from the settings, the person is back there.
    for (int i = 0; i < 3 && !isDrawn("首页") && backArrowDrawn(); ++i) {
        goBack();
    }
    ASSERT_TRUE(waitDrawn("首页")) << describeScreen();
    logOut();
    EXPECT_EQ(offersDrawn(), 0) << describeScreen();

    // A new run offers it again.
    relaunch();
    EXPECT_TRUE(waitDrawn("欢迎登录")) << describeScreen();
    ASSERT_NO_FATAL_FAILURE(signInOnLoginScreen(kStudentPhone, kStudentPassword));
    EXPECT_TRUE(waitDrawn("发现新版本", 4)) << describeScreen();
    EXPECT_EQ(offersDrawn(), 1);
}

// The messages badge counts what the message centre lists as unread, the same right after the
// messages came in and at the next launch.
TEST_F(FirstDaysJourney, TheMessagesBadgeReadsAlikeAfterARelaunch) {
    start();
    kit::Application::shared().resignActive();
    kit::Application::shared().becomeActive();
    settle();
    ASSERT_TRUE(waitFor([] { return tabBadge() > 0; })) << describeScreen();
    const long pulled = tabBadge();
    pass("badge-pulled");

    delegate = relaunch();
    putOffUpdate();
    ASSERT_TRUE(waitDrawn("首页")) << describeScreen();
    EXPECT_EQ(tabBadge(), pulled) << describeScreen();
    pass("badge-relaunched");
}

// Collecting a post while the servers cannot be reached: the person is told, and the star is
// as it was.
TEST_F(FirstDaysJourney, ACollectionThatCannotReachTheServerSaysSo) {
    start();
    ASSERT_TRUE(kit::testing::tapTab("校园圈"));
    settle();
    ASSERT_TRUE(waitDrawnPart("清晨的操场")) << describeScreen();
    ASSERT_TRUE(kit::testing::tapTextPart("清晨的操场，只有我和一只猫。"));
    settle();
    ASSERT_TRUE(waitDrawn("详情")) << describeScreen();
    ASSERT_TRUE(kit::testing::isPictureDrawn("collect_unselect")) << describeScreen();

    standIn.stop();
    ASSERT_TRUE(kit::testing::tapImage("collect_unselect"));
    settle();
    EXPECT_TRUE(toasted("收藏失败，请稍后再试"));
    EXPECT_TRUE(kit::testing::isPictureDrawn("collect_unselect")) << describeScreen();
    pass("collect-lost");
}

// The exam number is counted in characters: six Chinese characters (18 bytes) are no 18-digit
// number, and the query says so before anything is sent.
TEST_F(FirstDaysJourney, AnExamNumberIsCountedInCharacters) {
    start();
    ASSERT_TRUE(tapOn("成绩查询"));
    ASSERT_TRUE(waitDrawn("四六级查询")) << describeScreen();
    ASSERT_TRUE(tapOn("四六级查询"));
    ASSERT_TRUE(waitDrawn("林小雨")) << describeScreen();
    ASSERT_TRUE(tapOn("准考证号"));
    ASSERT_TRUE(kit::testing::tapField("请输入准考证号"));
    ASSERT_TRUE(kit::testing::type("六个汉字六个"));
    settle();
    ASSERT_TRUE(tapOn("查询"));
    EXPECT_TRUE(toasted("请检查你的身份证/准考证号是否位数正确，请重新输入"));
    EXPECT_EQ(asked("rest/score/queryCet"), 0u);
    pass("cet-number-refused");
}

// The student whose school records give the timetable as a picture signs in with the seeded
// account, brings the picture in through the captcha and finds the picture switch in the
// timetable's settings.
TEST_F(FirstDaysJourney, TheStudentOfThePictureTimetableSignsInAndSeesIt) {
    setClockTo(kWeek15Monday);
    start("13800000006", "xuesheng789");
    // With no timetable on the server, the grid brings the picture in at once, behind its captcha.
    ASSERT_TRUE(tapOn("课程表"));
    ASSERT_TRUE(waitDrawn("请输入验证码")) << describeScreen();
    pass("picture-captcha");
    ASSERT_TRUE(kit::testing::tapField("验证码"));
    ASSERT_TRUE(kit::testing::type(kCaptcha));
    ASSERT_TRUE(tapOn("确定"));
    ASSERT_TRUE(waitFor([&] { return !linesOf(standInLog(), "edu/courseImage").empty(); }))
        << describeScreen();
    settle();
    const auto served = linesOf(standInLog(), "/seed/timetable_picture@2x.png");
    ASSERT_FALSE(served.empty()) << describeScreen();
    // The picture's one-time hint, then the settings from the bar.
    ASSERT_TRUE(waitDrawn("知道了")) << describeScreen();
    pass("picture-timetable");
    ASSERT_TRUE(tapOn("知道了"));
    ASSERT_TRUE(kit::testing::tapImage("right_image"));
    settle();
    EXPECT_TRUE(waitDrawn("以图片形式显示课程表")) << describeScreen();
    pass("picture-settings");
}

} // namespace
} // namespace pellak::testing
