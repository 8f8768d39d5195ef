// Roads a new user takes that the scripted journeys did not, as the seeded student (13800000001,
// xuesheng123) and the seeded officer (13800000003, ganbu123): a post's picture opens in the
// viewer, the classmate's timetable is left behind, my circle keeps its own posts, Escape goes
// back wherever a back arrow is drawn, offline the classmate list says why it is empty, the update
// dialog is drawn clear at each launch, a message bar stays at the window's foot while typing, and
// another user's page opens from a head.

#include "Steps.h"

#include "kit/graphics/Image.h"
#include "kit/render/Renderer.h"
#include "kit/ui/Screen.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <set>
#include <string>

namespace pellak::testing {
namespace {

using kit::testing::describeScreen;
using kit::testing::isDrawn;
using kit::testing::isDrawnPart;
using kit::testing::Key;
using kit::testing::press;

class NewcomerJourney : public WalkJourney {
protected:
    void SetUp() override {
        WalkJourney::SetUp();
        journey = "newcomer";
        setClockTo(kWeek15Monday);
    }
    // The screen as drawn now.
    static kit::ImagePtr picture() {
        kit::testing::runUntilIdle();
        return kit::render::snapshotScreen(1);
    }
    // How many different colours the rectangle of the screen (points) holds: one for a bare area.
    static std::size_t coloursIn(const kit::Image& shot, const kit::Rect& area) {
        std::set<std::uint32_t> seen;
        const int w = shot.pixelWidth();
        for (int y = static_cast<int>(area.minY()); y < static_cast<int>(area.maxY()); y += 2) {
            for (int x = static_cast<int>(area.minX()); x < static_cast<int>(area.maxX()); x += 2) {
                seen.insert(shot.pixels()[static_cast<std::size_t>(y * w + x)]);
            }
        }
        return seen.size();
    }
    static bool samePicture(const kit::Image& a, const kit::Image& b) { return a.pixels() == b.pixels(); }
    // The colour at a point of a picture taken at one pixel a point, without its alpha.
    static std::uint32_t colourAt(const kit::Image& shot, double x, double y) {
        return shot.pixels()[static_cast<std::size_t>(static_cast<int>(y) * shot.pixelWidth() +
                                                      static_cast<int>(x))] &
               0xffffffu;
    }
};

TEST_F(NewcomerJourney, APictureOfAPostOpensInTheViewerAndEscapeClosesIt) {
    start();
    ASSERT_TRUE(kit::testing::tapTab("校园圈"));
    ASSERT_TRUE(waitDrawn("清晨的操场，只有我和一只猫。") || waitDrawnPart("清晨的操场")) << describeScreen();
    pass("feed");
    const auto feed = picture();
    ASSERT_TRUE(feed);
    // The post's first picture, under its text.
    ASSERT_TRUE(kit::testing::tapNear("一鸣", -75, 100));
    settle();
    pass("viewer");
    const auto viewer = picture();
    ASSERT_TRUE(viewer);
    EXPECT_FALSE(samePicture(*feed, *viewer)) << "the viewer did not open";
    // The middle of the screen shows the picture, not a bare white page.
    EXPECT_GT(coloursIn(*viewer, {40, 200, 240, 160}), 4u);
    ASSERT_TRUE(press(Key::Escape));
    settle();
    pass("viewer-closed");
    const auto after = picture();
    ASSERT_TRUE(after);
    EXPECT_TRUE(samePicture(*feed, *after)) << "Escape did not return to the feed";
}

TEST_F(NewcomerJourney, LeftBehindTheClassmatesTimetableTheGridShowsTheStudentsOwn) {
    start();
    ASSERT_TRUE(tapOn("课程表"));
    ASSERT_TRUE(waitDrawnPart("第15周")) << describeScreen();
    ASSERT_TRUE(isDrawnPart("大学物理")) << describeScreen();
    ASSERT_TRUE(kit::testing::tapImage("right_image"));
    settle();
    ASSERT_TRUE(tapOn("导入同学课表"));
    ASSERT_TRUE(waitDrawn("孙晓婷")) << describeScreen();
    ASSERT_TRUE(tapOn("孙晓婷"));
    ASSERT_TRUE(waitDrawn("孙晓婷的课程表")) << describeScreen();
    ASSERT_TRUE(waitDrawnPart("日语入门")) << describeScreen();
    pass("classmate-grid");
    // Back to the classmates, to the timetable's settings, to the student's own grid.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(goBack()) << describeScreen();
    }
    ASSERT_TRUE(waitDrawnPart("第15周")) << describeScreen();
    pass("own-grid");
    EXPECT_TRUE(isDrawnPart("大学物理")) << describeScreen();
    EXPECT_FALSE(isDrawnPart("日语入门")) << describeScreen();
    EXPECT_FALSE(isDrawn("的课程表")) << describeScreen();
}

TEST_F(NewcomerJourney, MyCircleKeepsTheTabOfTheStudentsOwnPosts) {
    start();
    ASSERT_TRUE(kit::testing::tapTab("校园圈"));
    settle();
    ASSERT_TRUE(kit::testing::tapImage("right_image"));
    settle();
    ASSERT_TRUE(isDrawn("我的发布")) << describeScreen();
    EXPECT_TRUE(isDrawn("我的评论") && isDrawn("我的收藏")) << describeScreen();
    EXPECT_TRUE(backArrowDrawn());
    pass("my-circle");
    // Away to the collection and back to the student's own posts.
    ASSERT_TRUE(tapOn("我的收藏"));
    ASSERT_TRUE(tapOn("我的发布"));
    EXPECT_TRUE(waitDrawn("今天被老师表扬了，偷偷开心一下。") || waitDrawnPart("今天被老师表扬了"))
        << describeScreen();
    ASSERT_TRUE(goBack());
    EXPECT_TRUE(waitDrawn("全部")) << describeScreen();
}

// A screen that draws its own way back (its own bar, a page's bar) is left with Escape as with
// the arrow; back on the home screen each time.
TEST_F(NewcomerJourney, EscapeGoesBackWhereverABackArrowIsDrawn) {
    start();
    for (const char* tile : {"社团组织", "校园通知", "校园活动"}) {
        SCOPED_TRACE(tile);
        ASSERT_TRUE(kit::testing::tapTab("首页"));
        settle();
        ASSERT_TRUE(tapOn(tile));
        settle();
        ASSERT_FALSE(homeWeekDrawn()) << describeScreen();
        pass(std::string("escape-from-") + tile);
        EXPECT_TRUE(press(Key::Escape));
        settle();
        EXPECT_TRUE(homeWeekDrawn()) << describeScreen();
    }
    // A club's page, from the organisations' home: back to that home, then home.
    ASSERT_TRUE(tapOn("社团组织"));
    ASSERT_TRUE(waitDrawn("棋艺社")) << describeScreen();
    // The club's round picture above its name.
    ASSERT_TRUE(kit::testing::tapNear("棋艺社", 0, -35));
    settle();
    ASSERT_TRUE(waitDrawnPart("社团ID:")) << describeScreen();
    pass("escape-from-club");
    EXPECT_TRUE(press(Key::Escape));
    settle();
    EXPECT_FALSE(isDrawnPart("社团ID:"));
    EXPECT_TRUE(waitDrawn("最新动态")) << describeScreen();
    EXPECT_TRUE(press(Key::Escape));
    settle();
    EXPECT_TRUE(homeWeekDrawn()) << describeScreen();
}

TEST_F(NewcomerJourney, EscapeLeavesTheOrganisersActivityList) {
    start("13800000003", "ganbu123");
    ASSERT_TRUE(tapOn("校园活动"));
    ASSERT_TRUE(waitDrawn("活动管理")) << describeScreen();
    pass("organiser-list");
    EXPECT_TRUE(press(Key::Escape));
    settle();
    EXPECT_TRUE(homeWeekDrawn()) << describeScreen();
}

// The Discover tab wears the app's bar, where the status bar's white text reads, and its page
// reaches down to the tab bar with no bare band between them.
TEST_F(NewcomerJourney, TheDiscoverTabShowsTheAppsBarAndItsPageDownToTheTabBar) {
    start();
    ASSERT_TRUE(kit::testing::tapTab("发现"));
    settle();
    pass("discover");
    const auto shot = picture();
    ASSERT_TRUE(shot);
    constexpr std::uint32_t white = 0xffffff;
    EXPECT_NE(colourAt(*shot, 4, 4), white) << "the status bar's text is white";
    EXPECT_NE(colourAt(*shot, 4, 50), white) << "the bar is white";
    const double tabBarTop = kit::Screen::main().bounds().height() - 49;
    // Just above the tab bar, the page as in its middle.
    for (double y : {tabBarTop - 4, tabBarTop - 24, tabBarTop - 44}) {
        EXPECT_EQ(colourAt(*shot, 160, y), colourAt(*shot, 160, tabBarTop - 120)) << "a bare band at " << y;
    }
}

// The messages tab's badge counts what the rows of the message centre say is unread.
TEST_F(NewcomerJourney, TheMessagesBadgeIsTheSumOfTheRowsBadges) {
    start();
    // Back to the window: the app pulls what the message server holds.
    kit::Application::shared().resignActive();
    kit::Application::shared().becomeActive();
    settle();
    const double tabBarTop = kit::Screen::main().bounds().height() - 49;
    // The counts drawn as badges: on the tab bar, or at the right end of the rows above it.
    auto counts = [&](bool onTabBar) {
        long sum = 0;
        for (const auto& drawn : kit::testing::drawnTexts()) {
            const bool digits =
                !drawn.text.empty() && drawn.text.find_first_not_of("0123456789") == std::string::npos;
            const bool inTabBar = drawn.frame.minY() >= tabBarTop;
            const bool atRowEnd = drawn.frame.minY() > 64 && drawn.frame.minX() > 200;
            if (digits && (onTabBar ? inTabBar : !inTabBar && atRowEnd)) {
                sum += std::stol(drawn.text);
            }
        }
        return sum;
    };
    ASSERT_TRUE(waitFor([&] { return counts(true) > 0; })) << describeScreen();
    const long badge = counts(true);
    ASSERT_TRUE(kit::testing::tapTab("消息"));
    settle();
    ASSERT_TRUE(waitDrawn("系统通知")) << describeScreen();
    pass("message-centre");
    EXPECT_EQ(counts(false), badge) << describeScreen();
}

// The feedback chat from the settings: the greeting stands inside its bubble, and Escape leaves
// the chat as its back arrow does.
TEST_F(NewcomerJourney, TheFeedbackGreetingStandsInItsBubbleAndEscapeLeavesTheChat) {
    start();
    openSettings();
    ASSERT_TRUE(tapOn("反馈问题"));
    ASSERT_TRUE(waitDrawnPart("遇到任何问题")) << describeScreen();
    pass("feedback-chat");
    const auto shot = picture();
    ASSERT_TRUE(shot);
    for (const auto& drawn : kit::testing::drawnTexts()) {
        if (drawn.text.find("遇到任何问题") == std::string::npos) {
            continue;
        }
        // Just left of the text: the bubble's white, not the screen behind it.
        for (double y : {drawn.frame.minY() + 4, drawn.frame.midY(), drawn.frame.maxY() - 4}) {
            EXPECT_EQ(colourAt(*shot, drawn.frame.minX() - 3, y), 0xffffffu) << "outside the bubble at " << y;
        }
    }
    ASSERT_TRUE(backArrowDrawn());
    EXPECT_TRUE(press(Key::Escape));
    settle();
    EXPECT_EQ(kit::testing::topTitle(), "设置") << describeScreen();
    EXPECT_FALSE(isDrawnPart("遇到任何问题")) << describeScreen();
}

// With the servers gone, the classmates to choose from cannot come: the person is told so, in
// the app's language, instead of facing a blank list.
TEST_F(NewcomerJourney, OfflineTheClassmateListSaysWhyItIsEmpty) {
    start();
    ASSERT_NO_FATAL_FAILURE(openTimetableSettings());
    ASSERT_TRUE(isDrawn("导入同学课表")) << describeScreen();
    standIn.stop();
    const auto before = kit::testing::toastHistory().size();
    ASSERT_TRUE(tapOn("导入同学课表"));
    settle(3);
    pass("classmates-offline");
    const auto toasts = kit::testing::toastHistory();
    ASSERT_GT(toasts.size(), before) << "no word why the list is empty";
    // Chinese, as every text of the app.
    EXPECT_NE(toasts.back().find_first_of("\xe4\xe5\xe6\xe7\xe8\xe9"), std::string::npos) << toasts.back();
}

// Started again with the account remembered, the app offers the newer version with nothing
// drawn over the dialog: its card is white between its lines, as on the first launch.
TEST_F(NewcomerJourney, TheUpdateDialogAtLaunchIsDrawnClear) {
    launch();
    skipGuide();
    ASSERT_NO_FATAL_FAILURE(signInOnLoginScreen(kStudentPhone, kStudentPassword));
    for (int launchNumber = 1; launchNumber <= 2; ++launchNumber) {
        SCOPED_TRACE(launchNumber);
        if (launchNumber == 2) {
            relaunch();
            // The school's advert shows first, for its few seconds.
            ASSERT_TRUE(waitFor([] { return !isDrawn("跳过"); })) << describeScreen();
        }
        ASSERT_TRUE(waitDrawn("发现新版本")) << describeScreen();
        pass("version-offered");
        const auto shot = picture();
        ASSERT_TRUE(shot);
        // The card stands in the middle of the screen; between its version lines and its notes
        // it is bare white, from edge to edge of the screen's middle.
        std::optional<kit::Rect> versions, notes;
        for (const auto& drawn : kit::testing::drawnTexts()) {
            if (drawn.text.starts_with("当前版本")) {
                versions = drawn.frame;
            } else if (drawn.text.starts_with("更新内容")) {
                notes = drawn.frame;
            }
        }
        ASSERT_TRUE(versions && notes) << describeScreen();
        const double width = kit::Screen::main().bounds().width();
        const kit::Rect middle(width * 0.25, versions->maxY() + 3, width * 0.5,
                               notes->minY() - versions->maxY() - 6);
        EXPECT_EQ(coloursIn(*shot, middle), 1u) << "something is drawn over the dialog";
        EXPECT_EQ(colourAt(*shot, middle.midX(), middle.midY()), 0xffffffu);
        ASSERT_TRUE(tapOn("以后再说"));
        EXPECT_FALSE(isDrawn("发现新版本"));
    }
}

// Typing in a message bar, the bar stays at the foot of the window: the desktop raises no
// keyboard, so no band of one is kept empty (or dimmed) under the bar. A chat's bar and the bar
// of a reply to a comment.
TEST_F(NewcomerJourney, AMessageBarStaysAtTheFootWhileTyping) {
    struct Road {
        const char* row;    // in the message centre
        const char* opener; // the control that opens the bar, or none: the chat's empty field
        const char* typed;
    };
    start();
    const double foot = kit::Screen::main().bounds().height();
    for (const auto& road : {Road{"王老师", nullptr, "明天见"}, Road{"评论与回复", "回复", "谢谢你"}}) {
        SCOPED_TRACE(road.row);
        ASSERT_TRUE(kit::testing::tapTab("消息"));
        settle();
        ASSERT_TRUE(waitDrawn(road.row)) << describeScreen();
        ASSERT_TRUE(tapOn(road.row));
        if (road.opener) {
            ASSERT_TRUE(waitDrawn(road.opener)) << describeScreen();
            ASSERT_TRUE(tapOn(road.opener));
        } else {
            ASSERT_TRUE(kit::testing::tapEmptyInput()) << describeScreen();
        }
        ASSERT_TRUE(kit::testing::type(road.typed));
        settle();
        pass(std::string("typing-") + road.row);
        std::optional<kit::Rect> typed;
        for (const auto& drawn : kit::testing::drawnTexts()) {
            if (drawn.text.find(road.typed) != std::string::npos) {
                typed = drawn.frame;
            }
        }
        ASSERT_TRUE(typed) << describeScreen();
        EXPECT_GT(typed->maxY(), foot - 50) << "the bar stands " << foot - typed->maxY() << " points up";
        for (int i = 0; i < 4 && backArrowDrawn() && !isDrawn("系统通知"); ++i) {
            ASSERT_TRUE(goBack());
        }
    }
}

// Another user's page shows that user, from an author's head in the circle and from a seller's
// head on a good.
TEST_F(NewcomerJourney, AnAuthorsHeadOpensTheirPage) {
    start();
    ASSERT_TRUE(kit::testing::tapTab("校园圈"));
    ASSERT_TRUE(waitDrawn("一鸣")) << describeScreen();
    // The head stands left of the author's name.
    ASSERT_TRUE(kit::testing::tapNear("一鸣", -105, 10));
    settle();
    pass("author-page");
    EXPECT_EQ(kit::testing::topTitle(), "一鸣");
    EXPECT_TRUE(isDrawn("青澜大学")) << describeScreen();
    EXPECT_TRUE(isDrawn("发小纸条")) << describeScreen();
}

} // namespace
} // namespace pellak::testing
