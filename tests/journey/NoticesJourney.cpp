// The seeded student's system notices, one of each kind, each tapped as drawn: a club's invitation
// hands the recommended address to the desktop's browser, an activity's sign-up opens the
// activity's page, a market and a lost-and-found notice open their goods' and notice's details,
// and a notice of the system or of maintenance opens nothing. Then a school notice's page, whose
// picture opens the picture viewer over the page, drawing the picture the page shows.

#include "Steps.h"

#include "kit/graphics/Canvas.h"
#include "kit/render/Renderer.h"
#include "kit/testing/Drawn.h"
#include "kit/ui/Screen.h"
#include "kit/ui/View.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

namespace pellak::testing {
namespace {

using kit::testing::describeScreen;
using kit::testing::isDrawn;
using kit::testing::isDrawnPart;
using kit::testing::topTitle;

// The colour drawn at a point of the screen, as 0xAARRGGBB.
std::uint32_t drawnColourAt(kit::Point point) {
    kit::Canvas canvas(kit::Screen::main().size(), 1);
    kit::render::drawScreen(canvas);
    const auto picture = canvas.makeImage();
    const int x = static_cast<int>(point.x * picture->scale());
    const int y = static_cast<int>(point.y * picture->scale());
    if (x < 0 || y < 0 || x >= picture->pixelWidth() || y >= picture->pixelHeight()) {
        return 0;
    }
    return picture->pixels()[static_cast<std::size_t>(y) * static_cast<std::size_t>(picture->pixelWidth()) +
                             static_cast<std::size_t>(x)];
}

// The warm orange of the library banner (from #ff9a2e to #ff5e6a): neither the viewer's grey nor
// the grey of a picture that did not load.
bool isBannerOrange(std::uint32_t colour) {
    const int red = static_cast<int>((colour >> 16) & 0xFF);
    const int green = static_cast<int>((colour >> 8) & 0xFF);
    const int blue = static_cast<int>(colour & 0xFF);
    return red > 220 && green > 70 && green < 190 && blue < 150;
}

// The count drawn on the badge of the home screen's 校园通知 tile: the number drawn over the tile,
// above its name; 0 when the tile draws none, nothing when the tile is not drawn.
std::optional<long> noticeTileCount() {
    const auto name = frameOf("校园通知");
    if (!name) {
        return std::nullopt;
    }
    long count = 0;
    for (const auto& drawn : kit::testing::drawnTexts()) {
        const bool digits =
            !drawn.text.empty() && drawn.text.find_first_not_of("0123456789") == std::string::npos;
        const double across = drawn.frame.midX() - name->midX();
        const double above = name->midY() - drawn.frame.midY();
        if (digits && across > -60 && across < 60 && above > 0 && above < 90) {
            count = std::stol(drawn.text);
        }
    }
    return count;
}

class NoticesJourney : public WalkJourney {
protected:
    void SetUp() override {
        WalkJourney::SetUp();
        journey = "notices";
    }

    // The system notices, from the message centre: the app comes to the front, which pulls them.
    void openSystemNotices() {
        if (!isDrawn("系统通知")) {
            ASSERT_TRUE(kit::testing::tapTab("消息"));
            settle();
        }
        ASSERT_TRUE(waitDrawn("系统通知")) << describeScreen();
        ASSERT_TRUE(tapOn("系统通知"));
        ASSERT_TRUE(waitDrawn("你的实名认证已通过。")) << describeScreen();
    }

    // Taps the notice drawn with the text, as the list shows it (scrolled to where it is).
    void tapNotice(const std::string& text) {
        ASSERT_TRUE(kit::testing::scrollUntilDrawn(text)) << describeScreen();
        ASSERT_TRUE(tapOn(text));
        settle();
    }
};

TEST_F(NoticesJourney, EachKindOfSystemNoticeOpensWhatItNames) {
    ASSERT_NO_FATAL_FAILURE(launchAndSignIn(kStudentPhone, kStudentPassword));
    kit::Application::shared().resignActive();
    kit::Application::shared().becomeActive();
    settle();
    ASSERT_NO_FATAL_FAILURE(openSystemNotices());
    pass("system-notices");
    const std::string title = topTitle().value_or("");

    // A notice of the system and one of maintenance name nothing to open: the list stays.
    for (const std::string text : {"你的实名认证已通过。", "本周六凌晨两点到四点系统维护，期间暂停服务。"}) {
        SCOPED_TRACE(text);
        ASSERT_NO_FATAL_FAILURE(tapNotice(text));
        EXPECT_EQ(topTitle().value_or(""), title) << describeScreen();
        EXPECT_TRUE(isDrawn(text)) << describeScreen();
    }

    // The market notice opens the goods it names, and back is the list again.
    ASSERT_NO_FATAL_FAILURE(tapNotice("你发布的“护眼台灯”有了新的浏览。"));
    EXPECT_TRUE(waitDrawnPart("护眼台灯")) << describeScreen();
    EXPECT_NE(topTitle().value_or(""), title) << describeScreen();
    pass("market-notice");
    ASSERT_TRUE(goBack());
    EXPECT_EQ(topTitle().value_or(""), title) << describeScreen();

    // The lost-and-found notice opens the notice it names.
    ASSERT_NO_FATAL_FAILURE(tapNotice("你的“丢失校园卡一张”有了新的线索。"));
    EXPECT_TRUE(waitDrawnPart("丢失校园卡")) << describeScreen();
    EXPECT_NE(topTitle().value_or(""), title) << describeScreen();
    pass("lost-notice");
    ASSERT_TRUE(goBack());
    EXPECT_EQ(topTitle().value_or(""), title) << describeScreen();

    // The activity's sign-up opens the activity's page.
    ASSERT_NO_FATAL_FAILURE(tapNotice("你已成功报名“新年迎新晚会”。"));
    EXPECT_TRUE(waitFor([] { return page::shows("新年迎新晚会") || isDrawnPart("新年迎新晚会"); }))
        << describeScreen() << "\n"
        << page::html();
    EXPECT_NE(topTitle().value_or(""), title) << describeScreen();
    pass("activity-notice");
    ASSERT_TRUE(goBack());
    ASSERT_TRUE(waitDrawn("你的实名认证已通过。")) << describeScreen();

    // The club's invitation hands the address the server recommends to the desktop's browser.
    const auto opened = kit::Application::shared().openedURLs().size();
    ASSERT_NO_FATAL_FAILURE(tapNotice("青年志愿者协会邀请你参加本周的例会。"));
    ASSERT_EQ(kit::Application::shared().openedURLs().size(), opened + 1);
    EXPECT_TRUE(kit::Application::shared().openedURLs().back().starts_with("http"))
        << kit::Application::shared().openedURLs().back();
}

TEST_F(NoticesJourney, TheSchoolNoticesPagePictureOpensTheViewer) {
    ASSERT_NO_FATAL_FAILURE(launchAndSignIn(kStudentPhone, kStudentPassword));
    ASSERT_TRUE(tapOn("校园通知"));
    ASSERT_TRUE(waitFor([] { return !page::links().empty(); })) << describeScreen();
    pass("school-notices");
    // The library's notice, then the picture on it.
    ASSERT_TRUE(page::tap("图书馆延长开放时间")) << page::html();
    settle();
    ASSERT_TRUE(waitFor([] { return page::address().find("noticeDetail") != std::string::npos; }))
        << page::address();
    pass("notice-page");
    std::string picture;
    for (const auto& [text, href] : page::links()) {
        if (href.starts_with("ios://CheekPicDetail")) {
            picture = href;
        }
    }
    ASSERT_FALSE(picture.empty()) << page::html();
    ASSERT_TRUE(page::follow(picture));
    settle();
    // The viewer lies over the page: a finger in the middle of the screen meets it, not the page.
    const kit::Point middle{kit::Screen::main().bounds().width() / 2,
                            kit::Screen::main().bounds().height() / 2};
    auto covered = [&] {
        auto hit = kit::testing::hitViewAt(middle);
        auto web = page::shown();
        return hit && web && hit != web && !hit->isDescendantOf(web);
    };
    EXPECT_TRUE(waitFor(covered)) << describeScreen();
    // The viewer draws the notice's picture, the library banner the stand-in serves, once it has
    // arrived: not the placeholder that asks to load it again. The banner's words are in the middle,
    // its orange beside them.
    const kit::Point beside{kit::Screen::main().bounds().width() / 4, middle.y};
    EXPECT_TRUE(waitFor([&] { return isBannerOrange(drawnColourAt(beside)); }))
        << std::hex << drawnColourAt(beside) << std::dec << "\n"
        << describeScreen();
    EXPECT_FALSE(kit::testing::isPictureDrawn("img_loading_none")) << describeScreen();
    pass("picture-viewer");
    // A tap on the picture closes the viewer, and the notice's page shows as it was.
    kit::testing::tapAt(middle);
    settle();
    EXPECT_FALSE(covered()) << describeScreen();
    EXPECT_TRUE(page::address().find("noticeDetail") != std::string::npos) << page::address();
    pass("notice-page-again");

    // The contact under the notice goes into the address book, once, and the page says so.
    ASSERT_TRUE(savedContactCards().empty());
    ASSERT_TRUE(page::tap("存入通讯录")) << page::html();
    settle();
    EXPECT_TRUE(toasted("保存通讯录到本地成功"));
    const auto cards = savedContactCards();
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_NE(cards[0].find("FN:教务处王老师"), std::string::npos) << cards[0];
    EXPECT_NE(cards[0].find("TEL:13800000002"), std::string::npos) << cards[0];
}

// The student holds two unread school notices: the home screen's banner names the newer, the
// 校园通知 tile counts both, and once she has read the newer from the banner the tile counts the
// one that remains, and the banner still names the newer.
TEST_F(NoticesJourney, TheBannerNamesTheNewestNoticeAndReadingItLeavesTheTileCountingTheRest) {
    ASSERT_NO_FATAL_FAILURE(launchAndSignIn(kStudentPhone, kStudentPassword));
    EXPECT_TRUE(waitFor([] { return noticeTileCount() == 2; })) << describeScreen();
    EXPECT_TRUE(waitDrawn("最新通知:寒假离校安全提醒")) << describeScreen();
    pass("two-unread");

    ASSERT_TRUE(tapOn("最新通知:寒假离校安全提醒"));
    ASSERT_TRUE(waitFor([] { return page::address().find("noticeDetail") != std::string::npos; }))
        << describeScreen();
    EXPECT_NE(page::address().find("noticeId=21"), std::string::npos) << page::address();
    pass("newest-read");

    ASSERT_TRUE(goBack());
    ASSERT_TRUE(waitDrawn("校园通知")) << describeScreen();
    EXPECT_TRUE(waitFor([] { return noticeTileCount() == 1; })) << noticeTileCount().value_or(-1) << "\n"
                                                                << describeScreen();
    EXPECT_TRUE(isDrawn("最新通知:寒假离校安全提醒")) << describeScreen();
    pass("one-unread");
}

} // namespace
} // namespace pellak::testing
