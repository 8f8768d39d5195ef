// Campus activities on the stand-in, acting only on what is drawn. The seeded organisation
// officer runs his volunteer day: the organiser's list from the home tile, narrowed to this month,
// the activity's management hub, its sign-ups reviewed (one passed, one refused), two selected
// participants cancelled at once, a message to one, and the student signed in by scanning her
// code. The student finds her activities: the volunteer day she was selected for with its sign-in
// code, the one still under review, and her collection, from which she removes one.

#include "Steps.h"

#include "kit/graphics/QR.h"
#include "kit/render/Renderer.h"
#include "kit/services/Camera.h"
#include "kit/services/PhotoLibrary.h"
#include "kit/ui/Screen.h"
#include "kit/ui/ToastCenter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>

namespace pellak::testing {
namespace {

using kit::testing::describeScreen;
using kit::testing::isDrawn;

constexpr const char* kOfficerPhone = "13800000003";
constexpr const char* kOfficerPassword = "ganbu123";
// The student's sign-in code for the volunteer day, as the stand-in draws it for her.
constexpr const char* kStudentCode = R"({"activityId":"101","qrcodeId":"sign-101-1","userId":"1"})";
constexpr const char* kSignIn = "activity/signin/U2lnbmlu";

class ActivityJourney : public WalkJourney {
protected:
    void SetUp() override {
        WalkJourney::SetUp();
        journey = "activity";
    }
    void TearDown() override {
        kit::Camera::reset();
        WalkJourney::TearDown();
    }

    // The requests the stand-in answered for a route, in order.
    std::vector<standin::RecordedRequest> sentTo(const std::string& route) const {
        std::vector<standin::RecordedRequest> out;
        for (const auto& request : standIn.requests()) {
            if (request.route == route) {
                out.push_back(request);
            }
        }
        return out;
    }

    // Every request the stand-in answered on the activity routes carried the session token.
    void expectEveryActivityRequestSignedIn() const {
        for (const auto& request : standIn.requests()) {
            if (request.route.starts_with("Bactivity/") || request.route.starts_with("activity/")) {
                EXPECT_TRUE(request.hadToken) << request.route << " went without the session token";
            }
        }
    }

    // Taps the control titled `title` of the row that shows `name`: the nearest one drawn below
    // the name (a row's buttons sit under its texts).
    bool tapInRowOf(const std::string& name, const std::string& title) {
        const auto anchor = frameOf(name);
        if (!anchor) {
            ADD_FAILURE() << name << " is not drawn: " << describeScreen();
            return false;
        }
        std::optional<kit::Rect> best;
        for (const auto& drawn : kit::testing::drawnTexts()) {
            const double below = drawn.frame.y() - anchor->y();
            if (drawn.text == title && below >= 0 && below < 220 && (!best || drawn.frame.y() < best->y())) {
                best = drawn.frame;
            }
        }
        if (!best) {
            ADD_FAILURE() << title << " is not drawn in the row of " << name << ": " << describeScreen();
            return false;
        }
        const double dx = best->x() + best->width() / 2 - (anchor->x() + anchor->width() / 2);
        const double dy = best->y() + best->height() / 2 - (anchor->y() + anchor->height() / 2);
        const bool tapped = kit::testing::tapNear(name, dx, dy);
        settle();
        return tapped;
    }

    // A touch where the text is drawn, aimed from another drawn text: for a placeholder drawn over
    // its box, which takes the touch.
    bool tapAt(const std::string& text, const std::string& from) {
        const auto target = frameOf(text);
        const auto anchor = frameOf(from);
        if (!target || !anchor) {
            ADD_FAILURE() << text << " or " << from << " is not drawn: " << describeScreen();
            return false;
        }
        const bool tapped =
            kit::testing::tapNear(from, target->x() + target->width() / 2 - anchor->x() - anchor->width() / 2,
                                  target->y() + target->height() / 2 - anchor->y() - anchor->height() / 2);
        settle();
        return tapped;
    }

    // Ticks the box an edit-mode row draws at its right end, level with the name.
    bool tickRowOf(const std::string& name) {
        const auto anchor = frameOf(name);
        if (!anchor) {
            ADD_FAILURE() << name << " is not drawn: " << describeScreen();
            return false;
        }
        const double width = kit::Screen::main().bounds().width();
        const double centre = anchor->x() + anchor->width() / 2;
        const bool tapped = kit::testing::tapNear(name, width - 29 - centre, 0);
        settle();
        return tapped;
    }

    // The texts of the QR codes drawn on the screen now.
    static std::vector<std::string> drawnCodes() {
        kit::testing::runUntilIdle();
        auto picture = kit::render::snapshotScreen(2);
        return picture ? kit::qr::read(*picture) : std::vector<std::string>{};
    }

    // Year and month (1-12) of a moment at the school, eight hours east of UTC.
    static std::pair<int, int> monthOf(double seconds) {
        const std::time_t moment = static_cast<std::time_t>(seconds) + 8 * 3600;
        std::tm utc{};
        gmtime_r(&moment, &utc);
        return {utc.tm_year + 1900, utc.tm_mon + 1};
    }

    // Turns both month-range pickers by whole rows, years and months, as a finger drags their
    // wheels (a drag up shows later rows). The wheels sit above the panel's buttons.
    bool turnPickers(int years, int months) {
        const auto confirm = frameOf("确定");
        if (!confirm) {
            ADD_FAILURE() << "no picker: " << describeScreen();
            return false;
        }
        const double width = kit::Screen::main().bounds().width();
        const double left = (width - 315) / 2;
        const double row = confirm->y() + confirm->height() / 2 - 112;
        const double wheels[2][2] = {{left + 315 * 0.14, left + 315 * 0.37},
                                     {left + 315 * 0.63, left + 315 * 0.87}};
        for (const auto& wheel : wheels) {
            for (int i = 0; i < 2; ++i) {
                const int rows = i == 0 ? years : months;
                for (int step = 0; step < std::abs(rows); ++step) {
                    kit::testing::dragFrom({wheel[i], row}, 0, rows > 0 ? -kPickerRow : kPickerRow);
                    settle();
                }
            }
        }
        return true;
    }

    static constexpr double kPickerRow = 32;
};

TEST_F(ActivityJourney, TheOfficerRunsTheVolunteerDay) {
    ASSERT_NO_FATAL_FAILURE(launchAndSignIn(kOfficerPhone, kOfficerPassword));

    // The organiser's list from the home tile: every sponsor, latest first.
    ASSERT_TRUE(tapOn("校园活动"));
    ASSERT_TRUE(waitDrawn("全部")) << describeScreen();
    ASSERT_TRUE(waitDrawn("活动管理")) << describeScreen();
    EXPECT_TRUE(isDrawn("学校") && isDrawn("社团") && isDrawn("平台"));
    pass("organiser-list");
    ASSERT_FALSE(sentTo("Bactivity/main/List").empty());

    // An activity with nothing to manage says so; Escape closes the word alone.
    ASSERT_TRUE(tapInRowOf("春季植树活动", "活动管理"));
    ASSERT_TRUE(waitDrawn("该活动不需要活动管理")) << describeScreen();
    EXPECT_TRUE(kit::testing::press(kit::testing::Key::Escape));
    settle();
    EXPECT_FALSE(isDrawn("该活动不需要活动管理")) << describeScreen();
    EXPECT_TRUE(isDrawn("全部") && isDrawn("筛选")) << describeScreen();

    // Paged to its end by pulling up: the last page of rows comes and the list goes on; the page
    // after it brings nothing and ends the list, said once.
    auto endsSaid = [] {
        const auto toasts = kit::testing::toastHistory();
        return std::count(toasts.begin(), toasts.end(), std::string("到头啦~"));
    };
    auto pagesAsked = [&](const std::string& page) {
        const auto asked = sentTo("Bactivity/main/List");
        return std::count_if(asked.begin(), asked.end(),
                             [&](const auto& request) { return request.field("page") == page; });
    };
    for (int i = 0; i < 16 && endsSaid() == 0; ++i) {
        kit::testing::dragFrom({187, 560}, 0, -420);
        settle();
    }
    EXPECT_EQ(pagesAsked("1"), 1);
    EXPECT_EQ(pagesAsked("2"), 1);
    EXPECT_EQ(endsSaid(), 1) << describeScreen();
    pass("organiser-list-end");
    const auto atEnd = sentTo("Bactivity/main/List").size();
    kit::testing::dragFrom({187, 560}, 0, -420);
    settle();
    EXPECT_EQ(sentTo("Bactivity/main/List").size(), atEnd) << "nothing is asked past the end";

    // Narrowed to this month with the month-range picker: both ends on this month.
    const auto lists = sentTo("Bactivity/main/List").size();
    ASSERT_TRUE(tapOn("筛选"));
    ASSERT_TRUE(kit::testing::isDrawnPart("自定义筛选")) << describeScreen();
    pass("time-menu");
    ASSERT_TRUE(kit::testing::tapTextPart("自定义筛选"));
    settle();
    ASSERT_TRUE(waitDrawn("确定")) << describeScreen();
    // The pickers open on the app's month, the month the stand-in's activities lie around (the
    // servers keep the app's clock): this month, as it opens.
    const auto wanted = monthOf(kit::testing::kFixtureNow);
    pass("month-picker");
    ASSERT_TRUE(tapOn("确定"));
    const auto windowed = sentTo("Bactivity/main/List");
    ASSERT_GT(windowed.size(), lists) << describeScreen();
    char month[16];
    std::snprintf(month, sizeof month, "%04d-%02d-10", wanted.first, wanted.second);
    EXPECT_EQ(windowed.back().field("hold"), "-1");
    EXPECT_EQ(windowed.back().field("start_time"), month);
    EXPECT_EQ(windowed.back().field("end_time"), month);
    ASSERT_TRUE(kit::testing::scrollUntilDrawn("冬日志愿服务日")) << describeScreen();
    // Activities of other months are gone: the lantern riddles are ten weeks away.
    EXPECT_FALSE(kit::testing::isDrawnPart("元宵灯谜会")) << describeScreen();
    pass("this-month");

    // The volunteer day's management hub: its counts and its lists.
    ASSERT_TRUE(tapInRowOf("冬日志愿服务日", "活动管理"));
    ASSERT_TRUE(waitDrawn("报名审核")) << describeScreen();
    // Under the step header: its heading and the three steps.
    EXPECT_TRUE(isDrawn("活动管理流程")) << describeScreen();
    EXPECT_TRUE(isDrawn("入选人管理") && isDrawn("签到人管理")) << describeScreen();
    ASSERT_FALSE(sentTo("activity/ActManage/Hq5rmSw").empty());
    EXPECT_EQ(sentTo("activity/ActManage/Hq5rmSw").back().field("activityId"), "101");
    pass("hub");

    // The sign-ups: one passed, one refused after the question.
    ASSERT_TRUE(tapOn("报名审核"));
    ASSERT_TRUE(waitDrawn("刘一帆")) << describeScreen();
    pass("sign-up-review");
    ASSERT_TRUE(tapInRowOf("刘一帆", "通过"));
    auto changes = sentTo("activity/ActManage/T3BlcmF0ZQ");
    ASSERT_EQ(changes.size(), 1u) << describeScreen();
    EXPECT_EQ(changes.back().field("userId"), "1001");
    EXPECT_EQ(changes.back().field("selected"), "1");
    EXPECT_EQ(changes.back().field("selfId"), "3") << "the sign-up review names the organiser";
    EXPECT_TRUE(changes.back().hadToken);
    EXPECT_TRUE(waitDrawn("陈晓雯")) << describeScreen();
    EXPECT_FALSE(isDrawn("刘一帆")) << "the passed applicant leaves the sign-ups: " << describeScreen();
    ASSERT_TRUE(tapInRowOf("陈晓雯", "拒绝"));
    ASSERT_TRUE(waitDrawn("确定要取消该学生的资格？")) << describeScreen();
    pass("refuse-asked");
    ASSERT_TRUE(tapOn("确定"));
    changes = sentTo("activity/ActManage/T3BlcmF0ZQ");
    ASSERT_EQ(changes.size(), 2u) << describeScreen();
    EXPECT_EQ(changes.back().field("userId"), "1002");
    EXPECT_EQ(changes.back().field("selected"), "2");
    EXPECT_FALSE(isDrawn("陈晓雯")) << "the refused applicant leaves the sign-ups: " << describeScreen();
    pass("reviewed");
    ASSERT_TRUE(goBack());

    // The selected participants: the one just passed is among them; two cancelled at once.
    ASSERT_TRUE(waitDrawn("入选人管理")) << describeScreen();
    ASSERT_TRUE(tapOn("入选人管理"));
    ASSERT_TRUE(waitDrawn("沈若曦")) << describeScreen();
    pass("selected");
    ASSERT_TRUE(tapOn("编辑"));
    ASSERT_TRUE(tickRowOf("沈若曦"));
    ASSERT_TRUE(tickRowOf("韩志远"));
    pass("two-ticked");
    ASSERT_TRUE(tapOn("取消资格"));
    ASSERT_TRUE(waitDrawn("你确定要取消这2名学生的资格?")) << describeScreen();
    pass("cancel-asked");
    ASSERT_TRUE(tapOn("确定"));
    const auto batches = sentTo("activity/ActManage/T3BlcmF0ZQs");
    ASSERT_EQ(batches.size(), 1u) << describeScreen();
    EXPECT_EQ(batches.back().field("selected"), "3");
    EXPECT_TRUE(batches.back().field("userIds") == "1013,1014" ||
                batches.back().field("userIds") == "1014,1013")
        << batches.back().field("userIds");
    EXPECT_FALSE(isDrawn("沈若曦")) << "the cancelled leave the list: " << describeScreen();
    EXPECT_FALSE(isDrawn("韩志远")) << describeScreen();
    pass("two-cancelled");
    // Out of edit mode by the cross beside the back arrow.
    ASSERT_TRUE(kit::testing::tapImage("ic_campus_cancel_2x_"));
    settle();
    ASSERT_TRUE(waitDrawn("编辑")) << describeScreen();

    // Keyword entry: a tap in the field dims the list, hides the bar and offers "搜索". Left by a
    // tap on the dimmed list with nothing typed, it says nothing and sends nothing.
    const auto searches = sentTo("activity/ActManage/KeyWords").size();
    const auto toastsBefore = kit::testing::toastHistory().size();
    ASSERT_TRUE(tapOn("输入姓名搜索"));
    ASSERT_TRUE(waitDrawn("搜索")) << describeScreen();
    EXPECT_FALSE(isDrawn("编辑")) << "the bar is hidden during keyword entry: " << describeScreen();
    pass("keyword-entry");
    kit::testing::tapAt(kit::Point(187, 420));
    settle();
    EXPECT_FALSE(isDrawn("搜索")) << describeScreen();
    ASSERT_TRUE(waitDrawn("编辑")) << describeScreen();
    EXPECT_EQ(kit::testing::toastHistory().size(), toastsBefore);
    EXPECT_EQ(sentTo("activity/ActManage/KeyWords").size(), searches);
    // A word typed and "搜索": the selected participants named so.
    ASSERT_TRUE(tapOn("输入姓名搜索"));
    ASSERT_TRUE(kit::testing::type("杨"));
    ASSERT_TRUE(tapOn("搜索"));
    const auto found = sentTo("activity/ActManage/KeyWords");
    ASSERT_GT(found.size(), searches) << describeScreen();
    EXPECT_EQ(found.back().field("keyword"), "杨");
    EXPECT_EQ(found.back().field("selected"), "1");
    ASSERT_TRUE(waitDrawn("杨佳慧")) << describeScreen();
    ASSERT_TRUE(waitDrawn("编辑")) << "keyword entry is over: " << describeScreen();
    pass("keyword-found");

    // A message to one selected participant, typed into the message box.
    ASSERT_TRUE(waitDrawn("杨佳慧")) << describeScreen();
    ASSERT_TRUE(tapInRowOf("杨佳慧", "发送消息"));
    ASSERT_TRUE(waitDrawn("说点什么呗")) << describeScreen();
    // The placeholder is drawn inside the box: a touch there starts editing the box.
    ASSERT_TRUE(tapAt("说点什么呗", "杨佳慧"));
    settle();
    ASSERT_TRUE(kit::testing::type("明早八点东区广场集合"));
    pass("message-typed");
    // Sent with the box's send arrow.
    ASSERT_TRUE(kit::testing::tapImage("chat_bottom_up_nor"));
    settle();
    const auto messages = sentTo("activity/ActManage/SendMsg");
    ASSERT_EQ(messages.size(), 1u) << describeScreen();
    EXPECT_EQ(messages.back().field("push"), "明早八点东区广场集合");
    EXPECT_EQ(messages.back().field("userId"), "1015");
    EXPECT_EQ(messages.back().field("selfId"), "3");
    // The box goes and the organiser is told the message went.
    EXPECT_TRUE(toasted("发送成功")) << describeScreen();
    EXPECT_FALSE(isDrawn("明早八点东区广场集合") || isDrawn("说点什么呗")) << describeScreen();
    pass("messaged");
    ASSERT_TRUE(goBack());

    // The student's code held up to the camera (on the desktop: a picture of it chosen through
    // the file chooser): she is signed in, the hub's scanner closes.
    choosePicturesFrom(codePicture(kStudentCode));
    ASSERT_TRUE(waitDrawn("开始扫码签到")) << describeScreen();
    ASSERT_TRUE(tapOn("开始扫码签到"));
    // The picture is read and searched off the main loop.
    ASSERT_TRUE(kit::testing::runUntil([&] { return !sentTo(kSignIn).empty(); }, kHangSeconds))
        << describeScreen();
    settle(2);
    const auto signIns = sentTo(kSignIn);
    ASSERT_EQ(signIns.size(), 1u) << describeScreen();
    EXPECT_EQ(signIns.back().field("userId"), "1");
    EXPECT_EQ(signIns.back().field("qrcodeId"), "sign-101-1");
    EXPECT_EQ(signIns.back().field("selfId"), "100");
    const auto toasts = kit::testing::toastHistory();
    EXPECT_NE(std::find(toasts.begin(), toasts.end(), "签到成功"), toasts.end());
    pass("signed-in");

    // She is among the signed-in participants now.
    ASSERT_TRUE(waitDrawn("签到人管理")) << describeScreen();
    ASSERT_TRUE(tapOn("签到人管理"));
    ASSERT_TRUE(kit::testing::scrollUntilDrawn("林小雨")) << describeScreen();
    pass("signed-in-list");
    ASSERT_TRUE(goBack());

    // Her code held up again: she is signed in already, and that is seen before the camera asks
    // for the next picture (on the desktop, a chooser over the window). Cancelled, the camera waits
    // until its window is tapped.
    int picks = 0;
    bool pickedOverMessage = false;
    const auto again = codePicture(kStudentCode);
    kit::PhotoPicker::setChooser([&](const kit::PhotoPickRequest&, kit::PhotoPicker::Answer answer) {
        ++picks;
        pickedOverMessage = pickedOverMessage || kit::ToastCenter::defaultCenter().visibleText().has_value();
        if (picks == 1) {
            answer(std::vector<std::filesystem::path>{again});
        } else {
            answer(std::nullopt);
        }
    });
    ASSERT_TRUE(waitDrawn("开始扫码签到")) << describeScreen();
    ASSERT_TRUE(kit::testing::tapText("开始扫码签到"));
    ASSERT_TRUE(kit::testing::runUntil([&] { return sentTo(kSignIn).size() == 2; }, kHangSeconds))
        << describeScreen();
    ASSERT_TRUE(kit::testing::runUntil([] { return isDrawn("已经签到"); }, kHangSeconds)) << describeScreen();
    pass("already-signed-in");
    settle(3);
    EXPECT_EQ(picks, 2);
    EXPECT_FALSE(pickedOverMessage) << "the camera asked again over the message";
    settle(3);
    EXPECT_EQ(picks, 2) << "asked again after a cancel";
    EXPECT_TRUE(isDrawn("将二维码放入框内，即可自动扫描")) << describeScreen();
    ASSERT_TRUE(kit::testing::tapImage("扫描框"));
    settle();
    EXPECT_EQ(picks, 3) << "a tap on the window asked nothing";
    pass("asked-again");
    ASSERT_TRUE(goBack());

    // The exception review credits a sign-in by hand on its own card: the count in the question,
    // the note under it; "取消" sends nothing, "确定" credits her.
    ASSERT_TRUE(waitDrawn("异常审核")) << describeScreen();
    ASSERT_TRUE(tapOn("异常审核"));
    ASSERT_TRUE(waitDrawn("杨佳慧")) << describeScreen();
    pass("exception-review");
    ASSERT_TRUE(tapInRowOf("杨佳慧", "异常审核"));
    ASSERT_TRUE(waitDrawn("确定给该学生记1次志愿者积累？")) << describeScreen();
    EXPECT_TRUE(kit::testing::isDrawnPart("针对无法通过正常的扫码签到进行加分")) << describeScreen();
    EXPECT_FALSE(kit::testing::visibleAlert()) << "the card, not a system alert";
    pass("exception-card");
    const auto credits = sentTo("activity/ActManage/T3BlcmF0ZQ").size();
    ASSERT_TRUE(tapOn("取消"));
    EXPECT_FALSE(isDrawn("确定给该学生记1次志愿者积累？")) << describeScreen();
    EXPECT_EQ(sentTo("activity/ActManage/T3BlcmF0ZQ").size(), credits);
    ASSERT_TRUE(tapInRowOf("杨佳慧", "异常审核"));
    ASSERT_TRUE(waitDrawn("确定给该学生记1次志愿者积累？")) << describeScreen();
    ASSERT_TRUE(tapOn("确定"));
    const auto credited = sentTo("activity/ActManage/T3BlcmF0ZQ");
    ASSERT_EQ(credited.size(), credits + 1) << describeScreen();
    EXPECT_EQ(credited.back().field("userId"), "1015");
    EXPECT_EQ(credited.back().field("selected"), "4");
    EXPECT_EQ(credited.back().field("unusual"), "1");
    EXPECT_EQ(credited.back().field("selfId"), "100");
    const auto said = kit::testing::toastHistory();
    EXPECT_NE(std::find(said.begin(), said.end(), "恭喜您, 您成功完成修改"), said.end());
    pass("exception-credited");
    expectEveryActivityRequestSignedIn();
}

TEST_F(ActivityJourney, TheStudentShowsHerCodeAndTidiesHerCollection) {
    ASSERT_NO_FATAL_FAILURE(launchAndSignIn(kStudentPhone, kStudentPassword));

    // Her lists from the home tile: the hot activities first.
    ASSERT_TRUE(tapOn("校园活动"));
    ASSERT_TRUE(waitDrawn("热门活动")) << describeScreen();
    ASSERT_TRUE(waitDrawn("冬日志愿服务日")) << describeScreen();
    // Each row says how many looked at it.
    EXPECT_TRUE(kit::testing::isDrawnPart("人浏览")) << describeScreen();
    pass("hot");

    // Her own activities: the volunteer day she was selected for shows its code; the evening
    // party she applied to is still under review.
    ASSERT_TRUE(tapOn("我的活动"));
    ASSERT_TRUE(waitDrawn("审核中")) << describeScreen();
    ASSERT_TRUE(kit::testing::scrollUntilDrawn("新年迎新晚会")) << describeScreen();
    pass("mine");
    ASSERT_TRUE(tapInRowOf("新年迎新晚会", "审核中"));
    ASSERT_TRUE(waitDrawn("请耐心等待，审核人员正在努力中！")) << describeScreen();
    pass("under-review");
    // A tap beside the hint leaves it; its button closes it.
    kit::testing::tapAt(kit::Point(187, 80));
    settle();
    EXPECT_TRUE(isDrawn("请耐心等待，审核人员正在努力中！")) << describeScreen();
    ASSERT_TRUE(tapOn("确定"));
    EXPECT_FALSE(isDrawn("请耐心等待，审核人员正在努力中！")) << describeScreen();
    ASSERT_TRUE(kit::testing::scrollUntilDrawn("冬日志愿服务日")) << describeScreen();
    // Selected for it, she is congratulated in its row.
    EXPECT_TRUE(isDrawn("恭喜你，已入选该活动！")) << describeScreen();
    ASSERT_TRUE(tapInRowOf("冬日志愿服务日", "查看二维码"));
    ASSERT_TRUE(waitDrawn("扫一扫")) << describeScreen();
    settle(2);
    const auto looked = sentTo("Bactivity/main/lookcode");
    ASSERT_FALSE(looked.empty());
    EXPECT_EQ(looked.back().field("uid"), "1");
    EXPECT_EQ(looked.back().field("aid"), "101");
    // The code drawn is the one the organiser's scanner takes.
    const auto codes = drawnCodes();
    ASSERT_EQ(codes.size(), 1u) << "no readable code drawn: " << describeScreen();
    EXPECT_EQ(codes.front(), kStudentCode);
    // The card names the activity once its code came.
    EXPECT_TRUE(isDrawn("冬日志愿服务日")) << describeScreen();
    pass("sign-in-code");
    ASSERT_TRUE(goBack());

    // Her collection: one removed; it leaves the list and the stand-in's store.
    ASSERT_TRUE(waitDrawn("我的收藏")) << describeScreen();
    ASSERT_TRUE(tapOn("我的收藏"));
    ASSERT_TRUE(waitDrawn("取消收藏")) << describeScreen();
    ASSERT_TRUE(waitDrawn("元宵灯谜会")) << describeScreen();
    pass("collection");
    ASSERT_TRUE(tapInRowOf("元宵灯谜会", "取消收藏"));
    const auto removals = sentTo("Bactivity/main/Q29sbGVjdADel");
    ASSERT_EQ(removals.size(), 1u) << describeScreen();
    EXPECT_EQ(removals.back().field("activityId"), "108");
    EXPECT_EQ(removals.back().field("userId"), "1");
    EXPECT_FALSE(isDrawn("元宵灯谜会")) << describeScreen();
    pass("removed");
    // Chosen again, the collection comes from the server without it.
    ASSERT_TRUE(tapOn("我的收藏"));
    ASSERT_TRUE(waitDrawn("取消收藏")) << describeScreen();
    EXPECT_FALSE(isDrawn("元宵灯谜会")) << describeScreen();
    expectEveryActivityRequestSignedIn();
}

// Her own activities and her collection open at their first row, however far down the hot
// activities were scrolled when she chose them.
TEST_F(ActivityJourney, HerListsOpenAtTheirFirstRowAfterTheHotListWasScrolledToItsEnd) {
    ASSERT_NO_FATAL_FAILURE(launchAndSignIn(kStudentPhone, kStudentPassword));
    ASSERT_TRUE(tapOn("校园活动"));
    ASSERT_TRUE(waitDrawn("冬日志愿服务日")) << describeScreen();
    const double width = kit::Screen::main().bounds().width();
    const double height = kit::Screen::main().bounds().height();
    // Row 0 of a list sits right under the 64-point bar, above the second row's 174 points.
    const auto firstRowOnTop = [] {
        const auto title = frameOf("冬日志愿服务日");
        return title && title->y() >= 64 && title->y() < 64 + 174;
    };
    for (const char* tab : {"我的活动", "我的收藏"}) {
        SCOPED_TRACE(tab);
        ASSERT_TRUE(tapOn("热门活动"));
        ASSERT_TRUE(waitDrawn("冬日志愿服务日")) << describeScreen();
        // Up to the hot list's end, its next pages loaded on the way.
        const auto ends = [] {
            const auto said = kit::testing::toastHistory();
            return std::count(said.begin(), said.end(), "到头啦~");
        };
        const auto endsBefore = ends();
        for (int drag = 0; drag < 12 && ends() == endsBefore; ++drag) {
            kit::testing::dragFrom({width / 2, height - 60}, 0, -(height - 200));
            settle();
        }
        ASSERT_GT(ends(), endsBefore) << describeScreen();
        ASSERT_FALSE(isDrawn("冬日志愿服务日")) << describeScreen();
        ASSERT_TRUE(tapOn(tab));
        ASSERT_TRUE(waitDrawn("冬日志愿服务日")) << describeScreen();
        settle();
        EXPECT_TRUE(firstRowOnTop()) << describeScreen();
    }
    pass("lists-from-the-top");
}

} // namespace
} // namespace pellak::testing
