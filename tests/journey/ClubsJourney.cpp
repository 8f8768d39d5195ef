// The seeded student and the clubs, through the screens only: the organisations tile of the home
// screen, the latest activities of all clubs and of the student's own, the quick search, a club's
// page, its picture held full screen and saved to the phone, the viewer of one of its photo posts, an
// application with two labels, and, from the all-clubs list, another club's code held to the camera and
// applied to at once; a student who is in no club sees the latest activities of all clubs on one page. Every
// screen passed is saved as a picture.

#include "Steps.h"

#include "base/CodeScanController.h"
#include "kit/graphics/Image.h"
#include "kit/services/Camera.h"
#include "kit/services/PhotoLibrary.h"
#include "kit/ui/Screen.h"
#include "kit/ui/ToastCenter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

namespace pellak::testing {
namespace {

using kit::testing::describeScreen;
using kit::testing::isDrawn;
using kit::testing::isDrawnPart;

constexpr const char* kApply = "yardmesh/ClubOrganization/ClubApply";

class ClubsJourney : public WalkJourney {
protected:
    void SetUp() override {
        WalkJourney::SetUp();
        journey = "clubs";
    }
    void TearDown() override {
        kit::Camera::reset();
        WalkJourney::TearDown();
    }
    std::size_t applications() const {
        std::size_t count = 0;
        for (const auto& request : standIn.requests()) {
            count += request.route == kApply ? 1 : 0;
        }
        return count;
    }
    // The applications the stand-in keeps: one row each.
    std::size_t keptApplications() const { return standIn.rowsOf("clubApplicants").size(); }
    // From the organisations module: the club found by part of its name, its page opened.
    void openClub(const std::string& part, const std::string& found, const std::string& number) {
        ASSERT_TRUE(waitDrawn("搜索社团")) << describeScreen();
        ASSERT_TRUE(tapOn("搜索社团"));
        ASSERT_TRUE(kit::testing::tapField("搜索社团"));
        ASSERT_TRUE(kit::testing::type(part));
        settle();
        ASSERT_TRUE(waitDrawn(found)) << describeScreen();
        ASSERT_TRUE(tapOn(found));
        ASSERT_TRUE(waitDrawn(number)) << describeScreen();
    }
};

TEST_F(ClubsJourney, AStudentInNoClubSeesTheLatestActivitiesOnOnePage) {
    launch();
    skipGuide();
    logIn("13800000004", "xuesheng456");
    ASSERT_TRUE(tapOn("社团组织"));
    ASSERT_TRUE(waitDrawn("最新动态")) << describeScreen();
    ASSERT_TRUE(tapOn("更多 "));
    ASSERT_TRUE(waitDrawn("社团&组织活动")) << describeScreen();
    EXPECT_FALSE(isDrawn("我的社团"));
    ASSERT_TRUE(waitDrawn("203人浏览")) << describeScreen();
    EXPECT_TRUE(isDrawn("来自:话剧社"));
    pass("latest-activities-one-page");
}

TEST_F(ClubsJourney, TheStudentFindsAClubLooksAtItsPhotosAppliesAndScansAnother) {
    launch();
    skipGuide();
    logIn("13800000001", "xuesheng123");

    // The organisations tile: banner, top clubs, the student's clubs, the latest activities.
    ASSERT_TRUE(tapOn("社团组织"));
    ASSERT_TRUE(waitDrawn("最新动态")) << describeScreen();
    EXPECT_TRUE(isDrawn("青年志愿者协会"));
    EXPECT_TRUE(isDrawn("我加入的"));
    // The latest activities say where they come from and how often they were seen.
    ASSERT_TRUE(kit::testing::scrollUntilDrawn("203人浏览")) << describeScreen();
    EXPECT_TRUE(isDrawn("来自:话剧社"));
    pass("main-page");
    // All the latest activities, and those of the student's own clubs under the second tab.
    ASSERT_TRUE(tapOn("更多 "));
    ASSERT_TRUE(waitDrawn("我的社团")) << describeScreen();
    ASSERT_TRUE(waitDrawn("203人浏览")) << describeScreen();
    ASSERT_TRUE(tapOn("我的社团"));
    ASSERT_TRUE(waitDrawn("58人浏览")) << describeScreen();
    EXPECT_TRUE(isDrawn("来自:青年志愿者协会"));
    pass("latest-activities");
    ASSERT_TRUE(goBack());
    ASSERT_TRUE(waitDrawn("搜索社团")) << describeScreen();
    ASSERT_TRUE(kit::testing::scrollUntilDrawn("更多", kit::testing::SwipeDirection::Down));

    // The quick search finds a club by part of its name.
    ASSERT_TRUE(tapOn("搜索社团"));
    ASSERT_TRUE(kit::testing::tapField("搜索社团"));
    ASSERT_TRUE(kit::testing::type("话剧"));
    settle();
    ASSERT_TRUE(waitDrawn("话剧社(10504)")) << describeScreen();
    pass("quick-search");
    ASSERT_TRUE(tapOn("话剧社(10504)"));

    // The club's page and its photo posts by year; a picture opens the post's viewer.
    ASSERT_TRUE(waitDrawn("社团ID:10504")) << describeScreen();
    const std::string post = "原创话剧《归途》第一次联排，大家状态都很棒！";
    ASSERT_TRUE(waitDrawn(post)) << describeScreen();
    EXPECT_TRUE(isDrawn("申请加入"));
    EXPECT_TRUE(isDrawn("2026"));
    pass("club-page");
    // The club's picture opens full screen; held, it offers "保存到手机", and lifting the finger
    // leaves it open, so the offer can be taken.
    ASSERT_TRUE(kit::testing::tapNear("申请加入", 200, -8));
    settle();
    ASSERT_FALSE(isDrawn("社团ID:10504")) << "the picture did not open: " << describeScreen();
    {
        const auto centre = kit::Screen::main().bounds().center();
        auto& app = kit::Application::shared();
        app.sendTouch(kit::TouchPhase::Began, centre);
        kit::testing::advance(1.2);
        app.sendTouch(kit::TouchPhase::Ended, centre);
    }
    settle();
    pass("club-picture-held");
    ASSERT_TRUE(isDrawn("保存到手机")) << describeScreen();
    ASSERT_TRUE(tapOn("保存到手机"));
    EXPECT_TRUE(toasted("已成功保存至/quenzo"));
    EXPECT_EQ(kit::PhotoLibrary::assets("quenzo").size(), 1u);
    EXPECT_FALSE(isDrawn("社团ID:10504")) << "the picture closed: " << describeScreen();
    pass("club-picture-saved");
    // A plain tap closes it.
    kit::testing::tapAt(kit::Screen::main().bounds().center());
    settle();
    ASSERT_TRUE(waitDrawn("社团ID:10504")) << describeScreen();
    // The second picture of the post, drawn under its text.
    ASSERT_TRUE(kit::testing::tapNear(post, -23, 64));
    settle();
    ASSERT_TRUE(waitDrawn("12月1日 20:00")) << describeScreen();
    EXPECT_TRUE(isDrawn("2/3"));
    EXPECT_FALSE(isDrawn("删除"));
    pass("photo-viewer");
    ASSERT_TRUE(goBack());
    ASSERT_FALSE(isDrawn("12月1日 20:00"));

    // Applying with two labels, lit in this order.
    ASSERT_TRUE(tapOn("申请加入"));
    ASSERT_TRUE(waitDrawn("有表演经验")) << describeScreen();
    ASSERT_TRUE(tapOn("会写剧本"));
    ASSERT_TRUE(tapOn("有表演经验"));
    pass("labels");
    ASSERT_TRUE(tapOn("确认"));
    ASSERT_TRUE(waitDrawn("已申请")) << describeScreen();
    EXPECT_TRUE(received(kApply, "labels", "608,607"));
    EXPECT_TRUE(received(kApply, "clubId", "504"));
    pass("applied");

    // Back to the main page, to all the clubs and their scanner.
    ASSERT_TRUE(goBack());
    ASSERT_TRUE(goBack());
    ASSERT_TRUE(waitDrawn("最新动态")) << describeScreen();
    ASSERT_TRUE(tapOn("更多"));
    ASSERT_TRUE(waitDrawn("扫一扫")) << describeScreen();
    EXPECT_TRUE(isDrawn("(0人)") || isDrawnPart("人)"));
    pass("all-clubs");

    // Another club's code held to the camera (on the desktop: a picture of it chosen through the
    // file chooser): the application goes at once, the server's word is shown and the scanner
    // closes, back on the list of clubs.
    choosePicturesFrom(codePicture(R"({"id": 507})"));
    ASSERT_TRUE(tapOn("扫一扫"));
    // The picture is read and searched off the main loop.
    EXPECT_TRUE(kit::testing::runUntil([&] { return applications() == 2U; }, kHangSeconds));
    settle(2);
    EXPECT_EQ(applications(), 2U);
    EXPECT_TRUE(received(kApply, "clubId", "507"));
    const auto said = kit::testing::toastHistory();
    EXPECT_NE(std::find(said.begin(), said.end(), std::string("申请成功，请等待社团审核")), said.end());
    EXPECT_FALSE(kit::testing::visibleAlert()) << "nothing is asked first";
    ASSERT_TRUE(waitDrawn("扫一扫")) << describeScreen();
    pass("scanned");
}

// Applications the servers refuse, as the student meets them: a one-stage club and a two-stage one
// stop taking members while she reads their pages, and she scans the code of a club she applied
// to already. Each refusal says why, never that she applied, and the stand-in keeps no new
// application; the page still offers to apply, the label chooser stays with her choice.
TEST_F(ClubsJourney, ARefusedApplicationSaysWhyAndIsKeptNowhere) {
    launch();
    skipGuide();
    logIn("13800000001", "xuesheng123");
    ASSERT_TRUE(tapOn("社团组织"));
    ASSERT_TRUE(waitDrawn("最新动态")) << describeScreen();
    const auto kept = keptApplications();

    // The one-stage street dance club: its officers close the intake meanwhile.
    ASSERT_NO_FATAL_FAILURE(openClub("街舞", "街舞社(10507)", "社团ID:10507"));
    ASSERT_TRUE(isDrawn("申请加入")) << describeScreen();
    ASSERT_TRUE(standIn.updateRow("clubs", 507, R"({"visible": "0"})"));
    ASSERT_TRUE(tapOn("申请加入"));
    ASSERT_TRUE(waitFor([] { return toasted("申请失败"); })) << describeScreen();
    EXPECT_FALSE(toasted("申请成功"));
    EXPECT_TRUE(received(kApply, "clubId", "507"));
    EXPECT_EQ(keptApplications(), kept);
    EXPECT_TRUE(isDrawn("申请加入")) << describeScreen();
    EXPECT_FALSE(isDrawn("已申请")) << describeScreen();
    pass("refused-one-stage");
    ASSERT_TRUE(goBack());
    ASSERT_TRUE(goBack());

    // The two-stage drama club asks for labels first; refused, the chooser stays, the server's
    // reason shown.
    ASSERT_NO_FATAL_FAILURE(openClub("话剧", "话剧社(10504)", "社团ID:10504"));
    ASSERT_TRUE(waitDrawn("申请加入")) << describeScreen();
    ASSERT_TRUE(tapOn("申请加入"));
    ASSERT_TRUE(waitDrawn("有表演经验")) << describeScreen();
    ASSERT_TRUE(tapOn("有表演经验"));
    ASSERT_TRUE(standIn.updateRow("clubs", 504, R"({"visible": "0"})"));
    ASSERT_TRUE(tapOn("确认"));
    ASSERT_TRUE(waitFor([] { return toasted("该社团暂未招新"); })) << describeScreen();
    EXPECT_TRUE(received(kApply, "clubId", "504"));
    EXPECT_EQ(keptApplications(), kept);
    EXPECT_TRUE(isDrawn("组织申请标签")) << describeScreen();
    EXPECT_TRUE(isDrawn("有表演经验") && isDrawn("确认")) << describeScreen();
    EXPECT_FALSE(toasted("申请成功，请等待社团审核"));
    pass("refused-two-stage");
    ASSERT_TRUE(goBack());
    ASSERT_TRUE(waitDrawn("社团ID:10504")) << describeScreen();
    ASSERT_TRUE(goBack());
    ASSERT_TRUE(goBack());

    // The robotics club's code, though she applied there already: the server's word, the scanner
    // closes, nothing kept.
    ASSERT_TRUE(waitDrawn("最新动态")) << describeScreen();
    ASSERT_TRUE(tapOn("更多"));
    ASSERT_TRUE(waitDrawn("扫一扫")) << describeScreen();
    const auto sent = applications();
    choosePicturesFrom(codePicture(R"({"id": 503})"));
    ASSERT_TRUE(tapOn("扫一扫"));
    EXPECT_TRUE(kit::testing::runUntil([&] { return applications() == sent + 1; }, kHangSeconds));
    settle(2);
    EXPECT_TRUE(received(kApply, "clubId", "503"));
    EXPECT_TRUE(toasted("你已提交过申请，请耐心等待审核")) << describeScreen();
    EXPECT_FALSE(toasted("申请成功，请等待社团审核"));
    EXPECT_EQ(keptApplications(), kept);
    ASSERT_TRUE(waitDrawn("扫一扫")) << describeScreen();
    pass("refused-scanned");
}

// The scanner on the desktop without a webcam: the line under its window says how to give a
// picture; a picture without a code says so before the chooser comes back; a cancelled chooser
// leaves the scanner saying that a tap on its window asks again, which it does.
TEST_F(ClubsJourney, TheScannerSaysWhatIsWrongWithAPictureAndHowToChooseAgain) {
    const auto blank = home() / "Pictures" / "blank.png";
    std::filesystem::create_directories(blank.parent_path());
    const auto white = kit::Image::imageWithColor(kit::Color::whiteColor(), {200, 200})->pngData();
    std::ofstream(blank, std::ios::binary)
        .write(reinterpret_cast<const char*>(white.data()), static_cast<std::streamsize>(white.size()));
    std::deque<std::optional<std::filesystem::path>> answers = {blank, std::nullopt,
                                                                codePicture(R"({"id": 507})")};
    int asks = 0;
    bool askedOverTheWord = false;
    kit::PhotoPicker::setChooser([&](const kit::PhotoPickRequest&, kit::PhotoPicker::Answer answer) {
        ++asks;
        askedOverTheWord = askedOverTheWord || isDrawn(kit::Camera::kNoCodeMessage);
        ASSERT_FALSE(answers.empty());
        auto next = answers.front();
        answers.pop_front();
        if (next) {
            answer(std::vector<std::filesystem::path>{*next});
        } else {
            answer(std::nullopt);
        }
    });

    launch();
    skipGuide();
    logIn("13800000001", "xuesheng123");
    ASSERT_TRUE(tapOn("社团组织"));
    ASSERT_TRUE(waitDrawn("最新动态")) << describeScreen();
    ASSERT_TRUE(tapOn("更多"));
    ASSERT_TRUE(waitDrawn("扫一扫")) << describeScreen();
    // The picture without a code is searched off the main loop; then the word shows, and the
    // chooser is asked again only once it has gone. (The clock moves on half a second at a time
    // until the word shows, so that it is seen before it goes.)
    ASSERT_TRUE(kit::testing::tapText("扫一扫"));
    ASSERT_TRUE(waitDrawn(kit::Camera::kNoCodeMessage)) << describeScreen();
    EXPECT_EQ(asks, 1);
    EXPECT_TRUE(isDrawn(CodeScanController::kChooseHint)) << describeScreen();
    // Once it has faded in.
    kit::testing::advance(kit::ToastCenter::fadeDuration);
    ASSERT_TRUE(isDrawn(kit::Camera::kNoCodeMessage));
    pass("scanner-no-code");
    ASSERT_TRUE(waitFor([&] { return asks == 2; }));
    EXPECT_FALSE(askedOverTheWord) << "the chooser came back over the word";

    // Cancelled: the scanner says how to ask again, and waits.
    ASSERT_TRUE(waitDrawn(CodeScanController::kTapToChoose)) << describeScreen();
    settle(5);
    EXPECT_EQ(asks, 2);
    pass("scanner-cancelled");

    // A tap on the window asks again; the club's code applies to it.
    ASSERT_TRUE(kit::testing::tapImage("扫描框.png"));
    EXPECT_TRUE(kit::testing::runUntil([&] { return applications() == 1U; }, kHangSeconds));
    EXPECT_EQ(asks, 3);
    EXPECT_TRUE(received(kApply, "clubId", "507"));
    settle(2);
    ASSERT_TRUE(waitDrawn("扫一扫")) << describeScreen();
}

} // namespace
} // namespace pellak::testing
