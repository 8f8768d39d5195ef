// The web pages of the stand-in as a person meets them, acting only on what is drawn and on what
// the page shown holds (Pages.h). The student opens an activity from her hot list, signs up,
// collects it and comments on its page, shares it and looks at its organiser, and comes back to
// find it in her own and collected tabs. A student who forgot her password asks the login screen's
// page for an SMS code, types a wrong one and then the right one with a new password, and logs in
// with the new password after the old one is refused. The teacher from her hot list and the
// officer from his organiser's list open another organiser's activity the same way, sign up and
// collect it, and the stand-in keeps both for the user of the session. The student's own head
// on her post in the circle opens her own page, which refreshes her record from the server and
// changes her head picture.

#include "Steps.h"
#include "support/PageJourneyCases.h"

#include "kit/render/Renderer.h"
#include "kit/services/PhotoLibrary.h"
#include "kit/ui/Button.h"
#include "kit/ui/Screen.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

namespace pellak::testing {
namespace {

using pagejourneys::kActivity;
using pagejourneys::kReset;

using kit::testing::describeScreen;
using kit::testing::isDrawn;

class PagesJourney : public WalkJourney {
protected:
    void SetUp() override {
        WalkJourney::SetUp();
        journey = "pages";
    }

    // The stand-in's answers to the page host's path (its log lines), in order.
    std::vector<std::string> pageLines(const std::string& path) const {
        std::vector<std::string> out;
        for (const auto& line : standInLog()) {
            if (line.starts_with("page ") && line.find(path) != std::string::npos) {
                out.push_back(line);
            }
        }
        return out;
    }

    // Taps what the page shows and lets the app settle.
    static bool tapPage(const std::string& title) {
        const bool tapped = page::tap(title);
        settle();
        return tapped;
    }

    // Scrolls a list down until the row of the title is drawn whole, letting each next page the
    // list asks for arrive between drags.
    static bool scrollToRow(const std::string& title) {
        for (int i = 0; i < 16 && !kit::testing::isDrawn(title); ++i) {
            kit::testing::dragFrom({160, 460}, 0, -300);
            settle();
        }
        return kit::testing::scrollUntilDrawn(title, kit::testing::SwipeDirection::Up, 4);
    }

    // Whether the button showing the picture can be seen: a good part of it differs plainly from
    // the ground beside it, as drawn on the screen.
    static bool standsOut(const std::string& picture) {
        const auto image = kit::Image::named(picture);
        auto button = kit::testing::findView<kit::Button>(
            kit::Application::shared().keyWindow(),
            [&](const kit::Button& b) { return kit::testing::isVisible(b) && b.currentImage() == image; });
        const auto shot = kit::render::snapshotScreen();
        if (!button || !shot) {
            return false;
        }
        const kit::Rect frame = button->convertRectTo(button->bounds(), nullptr);
        const double scale = shot->scale();
        const kit::Color ground = shot->colorAt(static_cast<int>((frame.maxX() + 8) * scale),
                                                static_cast<int>(frame.midY() * scale));
        int inside = 0;
        int differing = 0;
        for (int y = static_cast<int>(frame.minY() * scale); y < static_cast<int>(frame.maxY() * scale);
             ++y) {
            for (int x = static_cast<int>(frame.minX() * scale); x < static_cast<int>(frame.maxX() * scale);
                 ++x) {
                const kit::Color c = shot->colorAt(x, y);
                ++inside;
                differing += std::abs(c.red() - ground.red()) + std::abs(c.green() - ground.green()) +
                                         std::abs(c.blue() - ground.blue()) >
                                     0.6
                                 ? 1
                                 : 0;
            }
        }
        return inside > 0 && differing * 4 > inside;
    }

    // On an activity's page opened from a list: the page was served as the list composes it, with
    // a way back; the person signs up and collects it, and the page shows both.
    void signUpAndCollectOnThePage(const std::string& title, const std::string& step) {
        const auto opened = pageLines("activity/activedetail.html");
        ASSERT_EQ(opened.size(), 1u) << describeScreen();
        EXPECT_NE(opened[0].find("//activity/activedetail.html -> 200"), std::string::npos) << opened[0];
        ASSERT_TRUE(page::shows(title)) << page::html();
        EXPECT_TRUE(backArrowDrawn()) << describeScreen();
        pass(step + "-page");
        ASSERT_TRUE(tapPage("报名参加")) << page::html();
        EXPECT_TRUE(page::shows("报名成功，请等待审核")) << page::html();
        EXPECT_TRUE(page::shows("报名审核中"));
        ASSERT_TRUE(tapPage("收藏活动")) << page::html();
        EXPECT_TRUE(page::shows("已收藏")) << page::html();
        EXPECT_TRUE(page::shows("取消收藏"));
        pass(step + "-signed-up");
        // What the page shows is what the server keeps: opened again, the page still says so.
        ASSERT_TRUE(goBack());
        ASSERT_TRUE(tapOn(title));
        EXPECT_TRUE(page::shows("报名审核中")) << page::html();
        EXPECT_TRUE(page::shows("取消收藏")) << page::html();
        ASSERT_TRUE(goBack());
    }
};

TEST_F(PagesJourney, TheStudentSignsUpCollectsAndCommentsOnAnActivitysPage) {
    ASSERT_NO_FATAL_FAILURE(launchAndSignIn(kStudentPhone, kStudentPassword));
    ASSERT_TRUE(tapOn("校园活动"));
    ASSERT_TRUE(waitDrawn("热门活动")) << describeScreen();
    ASSERT_TRUE(kit::testing::scrollUntilDrawn(kActivity.title)) << describeScreen();
    pass("hot");

    // The row opens the activity's page, served as the list composes it.
    ASSERT_TRUE(tapOn(kActivity.title));
    const auto opened = pageLines("activity/activedetail.html");
    ASSERT_EQ(opened.size(), 1u) << describeScreen();
    EXPECT_NE(opened[0].find("//activity/activedetail.html -> 200"), std::string::npos) << opened[0];
    EXPECT_TRUE(page::shows(kActivity.title)) << page::html();
    EXPECT_TRUE(page::shows("图书馆二楼"));
    EXPECT_TRUE(backArrowDrawn()) << describeScreen();
    pass("activity-page");

    ASSERT_TRUE(tapPage("报名参加"));
    EXPECT_EQ(pageLines("activity/activedetail.html").size(), 3u);
    EXPECT_TRUE(page::shows("报名成功，请等待审核")) << page::html();
    EXPECT_TRUE(page::shows("报名审核中"));
    ASSERT_TRUE(tapPage("收藏活动"));
    EXPECT_TRUE(page::shows("已收藏"));
    ASSERT_TRUE(page::type("写下你的评论", kActivity.comment));
    ASSERT_TRUE(tapPage("发表评论"));
    EXPECT_TRUE(page::shows("评论成功"));
    EXPECT_TRUE(page::shows(kActivity.comment));
    EXPECT_TRUE(page::shows(kActivity.commentsAfter));
    pass("signed-up");

    // Shared through the app's sheet; the organiser's name opens his page.
    ASSERT_TRUE(tapPage("分享活动"));
    ASSERT_TRUE(waitDrawn("取消")) << describeScreen();
    pass("share-sheet");
    // The sheet stands at the bottom of the screen, clear of the bars at the top.
    for (const auto& drawn : kit::testing::drawnTexts()) {
        if (drawn.text == "取消") {
            EXPECT_GT(drawn.frame.minY(), kit::Screen::main().bounds().height() - 57);
        } else if (drawn.text == "新浪微博") {
            EXPECT_GT(drawn.frame.minY(), 64);
        }
    }
    ASSERT_TRUE(tapOn("取消"));
    ASSERT_TRUE(tapPage("思远"));
    ASSERT_TRUE(waitDrawn("陈思远") || waitDrawn("思远")) << describeScreen();
    pass("organiser");
    ASSERT_TRUE(goBack());

    // The page's back closes it: her own tab has the activity under review, her collection has it.
    // (The lists are not saved as pictures here: the bar a page leaves behind over them is being
    // mended elsewhere.)
    ASSERT_TRUE(page::shows("读书分享会")) << describeScreen();
    ASSERT_TRUE(goBack());
    ASSERT_TRUE(waitDrawn("热门活动")) << describeScreen();
    ASSERT_TRUE(tapOn("我的活动"));
    ASSERT_TRUE(kit::testing::scrollUntilDrawn("读书分享会", kit::testing::SwipeDirection::Down) ||
                kit::testing::scrollUntilDrawn("读书分享会"))
        << describeScreen();
    ASSERT_TRUE(tapOn("我的收藏"));
    ASSERT_TRUE(kit::testing::scrollUntilDrawn("读书分享会", kit::testing::SwipeDirection::Down) ||
                kit::testing::scrollUntilDrawn("读书分享会"))
        << describeScreen();
}

// A sign-up the server no longer takes: the activity ends while her page is open. Her 报名参加 is
// answered with why, never with a sign-up under review; the stand-in keeps no sign-up of hers, and
// the page shown again offers none.
TEST_F(PagesJourney, ASignUpToAnActivityThatEndedMeanwhileSaysSoAndKeepsNothing) {
    const auto signedUp = [&] {
        for (const auto& text : standIn.rowsOf("campusParticipants")) {
            const auto row = nlohmann::json::parse(text);
            if (row.value("activityId", nlohmann::json()).dump() == "103" &&
                row.value("userId", nlohmann::json()).dump() == "1") {
                return true;
            }
        }
        return false;
    };
    ASSERT_NO_FATAL_FAILURE(launchAndSignIn(kStudentPhone, kStudentPassword));
    ASSERT_TRUE(tapOn("校园活动"));
    ASSERT_TRUE(waitDrawn("热门活动")) << describeScreen();
    ASSERT_TRUE(kit::testing::scrollUntilDrawn(kActivity.title)) << describeScreen();
    ASSERT_TRUE(tapOn(kActivity.title));
    ASSERT_TRUE(page::shows("报名参加")) << page::html();
    ASSERT_FALSE(signedUp());
    // The organiser ends it early (the day before the app's clock).
    ASSERT_TRUE(
        standIn.updateRow("campusActivities", 103,
                          R"({"startTime": "2025-12-11 14:00:00", "endTime": "2025-12-11 16:00:00"})"));
    ASSERT_TRUE(tapPage("报名参加"));
    EXPECT_TRUE(page::shows("活动已结束")) << page::html();
    EXPECT_FALSE(page::shows("报名成功")) << page::html();
    EXPECT_FALSE(page::shows("报名审核中")) << page::html();
    EXPECT_EQ(page::html().find("value=\"join\""), std::string::npos) << page::html();
    EXPECT_FALSE(signedUp());
    pass("sign-up-refused");
}

// A teacher is a participant: the hot list's row opens the page, where she signs up and collects,
// and her own and collected tabs then hold the activity.
// The page's picture is saved into the album and opens in the viewer, from the addresses the page
// hands over (written without their scheme or with it).
TEST_F(PagesJourney, TheStudentSavesAndViewsAnActivitysPicture) {
    ASSERT_NO_FATAL_FAILURE(launchAndSignIn(kStudentPhone, kStudentPassword));
    ASSERT_TRUE(tapOn("校园活动"));
    ASSERT_TRUE(waitDrawn("热门活动")) << describeScreen();
    ASSERT_TRUE(kit::testing::scrollUntilDrawn(kActivity.title)) << describeScreen();
    ASSERT_TRUE(tapOn(kActivity.title));
    ASSERT_TRUE(page::shows(kActivity.title)) << page::html();
    const std::string album = kit::PhotoLibrary::kSavedPhotosAlbum;

    ASSERT_TRUE(tapPage("保存图片")) << page::html();
    EXPECT_TRUE(toasted("保存图片成功"));
    EXPECT_EQ(kit::PhotoLibrary::assets(album).size(), 1u);
    pass("picture-saved");

    // The picture itself opens the viewer, which shows it (its tools offer to save, not reload).
    std::string viewer;
    for (const auto& [text, href] : page::links()) {
        if (href.starts_with("ios://CheekPicDetail")) {
            viewer = href;
        }
    }
    ASSERT_FALSE(viewer.empty()) << page::html();
    ASSERT_TRUE(page::follow(viewer));
    settle();
    // Its tool button is seen on the viewer's white: a person finds where to tap.
    EXPECT_TRUE(standsOut("pic_tool")) << describeScreen();
    pass("picture-shown");
    ASSERT_TRUE(kit::testing::tapImage("pic_tool")) << describeScreen();
    settle();
    pass("picture-viewer");
    EXPECT_TRUE(isDrawn("保存")) << describeScreen();
    EXPECT_FALSE(isDrawn("重新加载")) << describeScreen();
}

TEST_F(PagesJourney, TheTeacherSignsUpAndCollectsFromHerHotList) {
    ASSERT_NO_FATAL_FAILURE(launchAndSignIn("13800000002", "jiaoshi123"));
    ASSERT_TRUE(tapOn("校园活动"));
    ASSERT_TRUE(waitDrawn("热门活动")) << describeScreen();
    ASSERT_TRUE(scrollToRow("吉他弹唱夜")) << describeScreen();
    ASSERT_TRUE(tapOn("吉他弹唱夜"));
    ASSERT_NO_FATAL_FAILURE(signUpAndCollectOnThePage("吉他弹唱夜", "teacher"));
    ASSERT_TRUE(waitDrawn("热门活动")) << describeScreen();
    ASSERT_TRUE(tapOn("我的活动"));
    EXPECT_TRUE(kit::testing::scrollUntilDrawn("吉他弹唱夜", kit::testing::SwipeDirection::Down) ||
                kit::testing::scrollUntilDrawn("吉他弹唱夜"))
        << describeScreen();
    ASSERT_TRUE(tapOn("我的收藏"));
    EXPECT_TRUE(kit::testing::scrollUntilDrawn("吉他弹唱夜", kit::testing::SwipeDirection::Down) ||
                kit::testing::scrollUntilDrawn("吉他弹唱夜"))
        << describeScreen();
}

// The officer's list is the organiser's, of every sponsor: a row of another organiser opens the
// same page, where he signs up and collects like anyone; his own activity's page offers him no
// sign-up.
TEST_F(PagesJourney, TheOfficerSignsUpAndCollectsFromTheOrganisersList) {
    ASSERT_NO_FATAL_FAILURE(launchAndSignIn("13800000003", "ganbu123"));
    ASSERT_TRUE(tapOn("校园活动"));
    ASSERT_TRUE(waitDrawn("活动管理")) << describeScreen();
    ASSERT_TRUE(scrollToRow("话剧《青春》首演")) << describeScreen();
    ASSERT_TRUE(tapOn("话剧《青春》首演"));
    ASSERT_NO_FATAL_FAILURE(signUpAndCollectOnThePage("话剧《青春》首演", "officer"));
    ASSERT_TRUE(waitDrawn("活动管理")) << describeScreen();
    ASSERT_TRUE(kit::testing::scrollUntilDrawn("冬日志愿服务日")) << describeScreen();
    ASSERT_TRUE(tapOn("冬日志愿服务日"));
    ASSERT_TRUE(page::shows("冬日志愿服务日")) << page::html();
    EXPECT_EQ(page::html().find("value=\"join\""), std::string::npos) << page::html();
    EXPECT_TRUE(page::shows("扫码签到")) << page::html();
    pass("officer-own-activity");
    ASSERT_TRUE(goBack());
}

// Her own head on her post opens her own page (the package's user page), under no app bar: it
// asks the app for her head picture as it loads, refreshes her record from the server and changes
// her head picture from her files, and its back control closes it.
TEST_F(PagesJourney, TheStudentsOwnHeadOpensHerPageWhichRefreshesHerRecordAndHeadPicture) {
    ASSERT_NO_FATAL_FAILURE(launchAndSignIn(kStudentPhone, kStudentPassword));
    ASSERT_TRUE(kit::testing::tapTab("校园圈"));
    settle();
    ASSERT_TRUE(waitDrawn("小雨")) << describeScreen();
    ASSERT_TRUE(kit::testing::tapNear("小雨", -105, 8));
    settle();
    ASSERT_TRUE(page::shows("头像、资料和反馈都在这里。")) << describeScreen() << page::html();
    EXPECT_NE(page::address().find("userIndex.html"), std::string::npos) << page::address();
    pass("own-page");

    const auto records = linesOf(standInLog(), "user/identification/UserInfo").size();
    ASSERT_TRUE(tapPage("刷新我的资料"));
    EXPECT_EQ(linesOf(standInLog(), "user/identification/UserInfo").size(), records + 1);

    ASSERT_TRUE(tapPage("更换头像"));
    ASSERT_TRUE(waitDrawn("从相册中选择")) << describeScreen();
    pass("own-page-picture-sheet");
    const auto file = home() / "Pictures" / "me.png";
    std::filesystem::create_directories(file.parent_path());
    const auto png = kit::Image::imageWithColor(kit::Color::orangeColor(), {300, 300})->pngData();
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    choosePicturesFrom(file);
    ASSERT_TRUE(tapOn("从相册中选择"));
    ASSERT_TRUE(waitDrawn("从文件选择")) << describeScreen();
    pass("own-page-albums");
    ASSERT_TRUE(tapOn("从文件选择"));
    // The file is read off the main loop, then sent.
    for (int round = 0; round < 100 && !toasted("上传成功"); ++round) {
        kit::testing::runUntil([&] { return toasted("上传成功"); }, 0.1);
        settle(0.1);
    }
    settle();
    EXPECT_TRUE(toasted("上传成功")) << describeScreen();
    // The picture went to the store and its address became her head picture.
    bool saved = false;
    for (const auto& request : standIn.requests()) {
        if (request.path.ends_with("updateUserHead")) {
            saved = true;
            EXPECT_EQ(request.field("userId"), "1");
            EXPECT_FALSE(request.field("head").empty());
        }
    }
    EXPECT_TRUE(saved);
    pass("own-page-picture");

    ASSERT_TRUE(tapPage("‹ 返回"));
    EXPECT_TRUE(waitDrawn("校园圈")) << describeScreen();
    EXPECT_FALSE(page::shown()) << page::address();
}

TEST_F(PagesJourney, AForgottenPasswordIsResetWithTheCodeSentByText) {
    launch();
    skipGuide();
    ASSERT_TRUE(tapOn("忘记密码?"));
    ASSERT_TRUE(page::shows("输入注册时的手机号")) << page::html();
    pass("forgotten-password");
    ASSERT_TRUE(page::type("注册时的手机号", kReset.phone));
    ASSERT_TRUE(tapPage("获取验证码"));
    const auto code = standIn.smsCode(kReset.phone);
    ASSERT_TRUE(code) << page::html();
    EXPECT_TRUE(page::shows(kReset.codeSent)) << page::html();
    pass("code-sent");

    // A wrong code: the page says so, and nothing has changed.
    ASSERT_TRUE(page::type("短信验证码", *code == "111111" ? "222222" : "111111"));
    ASSERT_TRUE(page::type("新密码（6-16位）", kReset.newPassword));
    ASSERT_TRUE(page::type("再次输入新密码", kReset.newPassword));
    ASSERT_TRUE(tapPage("重置密码"));
    EXPECT_TRUE(page::shows("验证码错误")) << page::html();
    EXPECT_FALSE(toasted("密码重置成功，请用新密码重新登录"));
    pass("wrong-code");

    ASSERT_TRUE(page::type("短信验证码", *code));
    ASSERT_TRUE(page::type("新密码（6-16位）", kReset.newPassword));
    ASSERT_TRUE(page::type("再次输入新密码", kReset.newPassword));
    ASSERT_TRUE(tapPage("重置密码"));
    ASSERT_TRUE(page::shows("密码已重置")) << page::html();
    pass("reset");
    ASSERT_TRUE(tapPage("去登录"));
    EXPECT_TRUE(toasted("密码重置成功，请用新密码重新登录"));
    ASSERT_TRUE(waitDrawn("欢迎登录")) << describeScreen();

    // The old password is refused; the new one signs her in.
    ASSERT_TRUE(kit::testing::tapField("请输入手机号"));
    ASSERT_TRUE(kit::testing::type(kStudentPhone));
    ASSERT_TRUE(kit::testing::tapField("请输入密码"));
    ASSERT_TRUE(kit::testing::type(kStudentPassword));
    ASSERT_TRUE(tapOn("登录"));
    EXPECT_TRUE(waitDrawn("欢迎登录")) << describeScreen();
    const auto logins = linesOf(standInLog(), "user/identification/login");
    ASSERT_FALSE(logins.empty());
    EXPECT_EQ(logins.back().find("error=0"), std::string::npos) << logins.back();
    pass("old-password-refused");
    // The refused password is wiped from its field, and the new one typed.
    ASSERT_TRUE(kit::testing::tapField("•••••••••••")); // the dots of the old password
    kit::testing::press(kit::testing::Key::Backspace, 11);
    ASSERT_NO_FATAL_FAILURE(logIn(kStudentPhone, kReset.newPassword));
    EXPECT_NE(linesOf(standInLog(), "user/identification/login").back().find("error=0"), std::string::npos);
}

} // namespace
} // namespace pellak::testing
