// The seeded student (13800000001, xuesheng123) and their timetable, against the stand-in
// servers, through the screens only: the grid opens on the current teaching week from the home
// tile, the week list steps to the next week, a course with two time slots is added, edited and
// deleted (at once, no question), the timetable is imported from the academic system through its
// captcha (a first dialog closed with its close control), a classmate's timetable is looked at and
// copied, a CET result is queried, and a classmate is called from the class address book.

#include "Steps.h"

#include "kit/graphics/Image.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/PickerView.h"
#include "kit/ui/Screen.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>

namespace pellak::testing {
namespace {

using kit::testing::describeScreen;
using kit::testing::isDrawn;
using kit::testing::isDrawnPart;
using kit::testing::tapField;
using kit::testing::type;

class TimetableJourney : public WalkJourney {
protected:
    void SetUp() override {
        WalkJourney::SetUp();
        journey = "timetable";
        setClockTo(kWeek15Monday);
    }
    // Turns a wheel of the picker panel at the foot of the screen (three wheels side by side) by
    // rows, with a finger dragged up a row height for each.
    static void turnWheel(int wheel, int rows) {
        if (rows == 0) {
            return;
        }
        const auto screen = kit::Screen::main().bounds();
        const double x = screen.width() * (2 * wheel + 1) / 6;
        const double y = screen.height() - kit::PickerView::defaultHeight / 2;
        kit::testing::dragFrom({x, y}, 0, -kit::PickerView::defaultRowHeight * rows);
    }
    // Fills the slot row whose fields still show their placeholders: its weeks ("全选" or
    // "单周"), weekday and periods on the wheels (rows from the first, the last not above the
    // first), and its classroom.
    void fillSlot(const std::string& weeks, int day, int first, int last, const std::string& room) {
        // The week and period fields open their pickers in a panel instead of a keyboard.
        ASSERT_TRUE(tapOn("点击选择周数"));
        ASSERT_TRUE(tapOn(weeks));
        ASSERT_TRUE(tapOn("完成"));
        ASSERT_TRUE(tapOn("点击选择节数"));
        turnWheel(0, day);
        turnWheel(1, first);
        turnWheel(2, last - first); // the last period follows the first up
        settle();
        ASSERT_TRUE(tapOn("完成"));
        ASSERT_TRUE(tapField("请输入教室"));
        ASSERT_TRUE(type(room));
        ASSERT_TRUE(tapOn("完成"));
    }
    // Where the button drawn with the background picture stands on the screen, if one is drawn.
    static std::optional<kit::Rect> pictureButtonFrame(const std::string& picture) {
        auto window = kit::Application::shared().keyWindow();
        const auto image = kit::Image::named(picture);
        for (const auto& button : kit::testing::findViews<kit::Button>(window, [&](const kit::Button& b) {
                 return kit::testing::isVisible(b) && b.currentBackgroundImage() == image;
             })) {
            return button->convertRectTo(button->bounds(), nullptr);
        }
        return std::nullopt;
    }
    std::size_t sentTo(const std::string& route) const {
        std::size_t n = 0;
        for (const auto& request : standIn.requests()) {
            n += request.route == route ? 1 : 0;
        }
        return n;
    }
    // The names of the courses the stand-in holds for the seeded student (user 1), sorted.
    std::vector<std::string> serverCourses() const {
        std::vector<std::string> names;
        for (const auto& text : standIn.rowsOf("courses")) {
            const auto row = nlohmann::json::parse(text);
            const auto owner = row.value("userId", nlohmann::json());
            if (owner == 1 || owner == "1") {
                names.push_back(row.value("courseName", ""));
            }
        }
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(TimetableJourney, TheStudentStepsWeeksAndAddsEditsAndDeletesACourse) {
    start();
    // The home header and the grid reckon the same week from the term start.
    ASSERT_TRUE(waitDrawn("第15教学周")) << describeScreen();
    ASSERT_TRUE(tapOn("课程表"));
    ASSERT_TRUE(waitDrawnPart("第15周")) << describeScreen();
    // Week 15 is odd: the odd-week courses show, the even-week ones do not.
    EXPECT_TRUE(isDrawnPart("大学物理")) << describeScreen();
    EXPECT_FALSE(isDrawnPart("物理实验"));
    pass("week15");

    // Escape closes the week list alone, on the week shown.
    ASSERT_TRUE(kit::testing::tapTextPart("第15周"));
    settle();
    ASSERT_TRUE(isDrawn("第1周")) << describeScreen();
    EXPECT_TRUE(kit::testing::press(kit::testing::Key::Escape));
    settle();
    EXPECT_FALSE(isDrawn("第1周")) << describeScreen();
    EXPECT_TRUE(isDrawnPart("第15周")) << describeScreen();
    EXPECT_TRUE(isDrawnPart("大学物理")) << describeScreen();

    // The week list steps to week 16.
    ASSERT_TRUE(kit::testing::tapTextPart("第15周"));
    settle();
    pass("week-list");
    ASSERT_TRUE(kit::testing::scrollUntilDrawn("第16周"));
    ASSERT_TRUE(tapOn("第16周"));
    ASSERT_TRUE(waitDrawnPart("物理实验")) << describeScreen();
    EXPECT_FALSE(isDrawnPart("大学物理"));
    pass("week16");

    // An empty cell (Saturday, fifth period) offers "+", which opens the editor.
    std::optional<kit::Point> cell;
    double column = -1, row = -1;
    for (const auto& drawn : kit::testing::drawnTexts()) {
        if (drawn.text.find("周六") != std::string::npos) {
            column = drawn.frame.midX();
        } else if (drawn.text == "5" && row < 0) {
            row = drawn.frame.midY();
        }
    }
    ASSERT_TRUE(column > 0 && row > 0) << describeScreen();
    cell = kit::Point(column, row);
    kit::testing::tapAt(*cell);
    settle();
    pass("plus");
    kit::testing::tapAt(*cell);
    settle();
    ASSERT_TRUE(waitDrawn("课程创建")) << describeScreen();
    ASSERT_TRUE(tapField("请输入课程名称"));
    ASSERT_TRUE(type("机器学习导论"));
    ASSERT_TRUE(tapField("请输入老师姓名"));
    ASSERT_TRUE(type("周老师"));
    // Two time slots: every week on Saturday 5-6 in 博学楼201, odd weeks on Sunday 1-2.
    fillSlot("全选", 5, 4, 5, "博学楼201");
    ASSERT_TRUE(tapOn("添加时段"));
    fillSlot("单周", 6, 0, 1, "博学楼305");
    pass("editor");
    // The slot rows: the first (no remove button) 176 points high, the second 211 with its remove
    // button. A row's caption stands 10 points into it, the add button 4 points into its row.
    std::vector<double> rowTops;
    std::optional<double> addRowTop;
    for (const auto& drawn : kit::testing::drawnTexts()) {
        if (drawn.text == "上课周数") {
            rowTops.push_back(drawn.view->convertRectTo(drawn.view->bounds(), nullptr).minY() - 10);
        } else if (drawn.text == "添加时段" && drawn.view->superview()) {
            const auto button = drawn.view->superview();
            addRowTop = button->convertRectTo(button->bounds(), nullptr).minY() - 4;
        }
    }
    std::sort(rowTops.begin(), rowTops.end());
    ASSERT_EQ(rowTops.size(), 2u) << describeScreen();
    ASSERT_TRUE(addRowTop) << describeScreen();
    EXPECT_DOUBLE_EQ(rowTops[1] - rowTops[0], 176);
    EXPECT_DOUBLE_EQ(*addRowTop - rowTops[1], 211);
    ASSERT_TRUE(tapOn("确定"));
    ASSERT_TRUE(waitDrawnPart("机器学习导论")) << describeScreen();
    ASSERT_EQ(sentTo("course/course/QWRk"), 1u);
    const auto added = requestsTo("course/course/QWRk").front();
    EXPECT_EQ(added.field("courseName"), "机器学习导论");
    const std::string slots = added.field("courseTime");
    EXPECT_NE(slots.find("博学楼201"), std::string::npos) << slots;
    EXPECT_NE(slots.find("博学楼305"), std::string::npos) << slots;
    pass("added");

    // Edited: a new name.
    ASSERT_TRUE(kit::testing::tapTextPart("机器学习导论"));
    settle();
    ASSERT_TRUE(waitDrawn("编辑")) << describeScreen();
    pass("detail");
    ASSERT_TRUE(tapOn("编辑"));
    ASSERT_TRUE(tapField("机器学习导论"));
    kit::testing::press(kit::testing::Key::Backspace, 6);
    ASSERT_TRUE(type("深度学习"));
    ASSERT_TRUE(tapOn("确定"));
    ASSERT_TRUE(waitDrawn("深度学习")) << describeScreen();
    ASSERT_EQ(sentTo("course/course/RWRpdA"), 1u);
    EXPECT_EQ(requestsTo("course/course/RWRpdA").front().field("courseName"), "深度学习");
    pass("edited");

    // Deleted at once: the editor asks nothing and goes back to the grid.
    ASSERT_TRUE(tapOn("编辑"));
    ASSERT_TRUE(kit::testing::scrollUntilDrawn("删除课程"));
    ASSERT_TRUE(tapOn("删除课程"));
    EXPECT_FALSE(isDrawn("确认")) << describeScreen();
    ASSERT_TRUE(waitDrawnPart("物理实验")) << describeScreen();
    EXPECT_EQ(sentTo("course/course/RGVs"), 1u);
    EXPECT_FALSE(isDrawnPart("深度学习"));
    pass("deleted");
}

// Escape on the course editor with a picker open closes the picker alone: the editor stays with
// what was typed; the next Escape leaves the editor, and nothing was sent.
TEST_F(TimetableJourney, EscapeClosesTheEditorsPickerAloneAndKeepsWhatWasTyped) {
    start();
    ASSERT_TRUE(tapOn("课程表"));
    ASSERT_TRUE(waitDrawnPart("第15周")) << describeScreen();
    double column = -1, row = -1;
    for (const auto& drawn : kit::testing::drawnTexts()) {
        if (drawn.text.find("周六") != std::string::npos) {
            column = drawn.frame.midX();
        } else if (drawn.text == "5" && row < 0) {
            row = drawn.frame.midY();
        }
    }
    ASSERT_TRUE(column > 0 && row > 0) << describeScreen();
    kit::testing::tapAt({column, row});
    settle();
    kit::testing::tapAt({column, row});
    settle();
    ASSERT_TRUE(waitDrawn("课程创建")) << describeScreen();
    ASSERT_TRUE(tapField("请输入课程名称"));
    ASSERT_TRUE(type("机器学习导论"));
    auto pickerShown = [] {
        return !kit::testing::findViews<kit::PickerView>(
                    kit::Application::shared().keyWindow(),
                    [](const kit::PickerView& picker) { return kit::testing::isVisible(picker); })
                    .empty();
    };
    ASSERT_TRUE(tapOn("点击选择节数"));
    ASSERT_TRUE(pickerShown()) << describeScreen();
    pass("escape-picker");
    EXPECT_TRUE(kit::testing::press(kit::testing::Key::Escape));
    settle();
    EXPECT_FALSE(pickerShown());
    EXPECT_TRUE(isDrawn("课程创建")) << describeScreen();
    EXPECT_TRUE(isDrawn("机器学习导论")) << describeScreen();
    pass("escape-picker-closed");
    EXPECT_TRUE(kit::testing::press(kit::testing::Key::Escape));
    settle();
    EXPECT_FALSE(isDrawn("课程创建")) << describeScreen();
    EXPECT_TRUE(isDrawnPart("第15周")) << describeScreen();
    EXPECT_EQ(sentTo("course/course/QWRk"), 0u);
}

// A timetable that opens empty (its servers failing) offers its sources over the grid: the first
// Escape closes the offer alone, the next leaves the timetable.
TEST_F(TimetableJourney, EscapeClosesAnEmptyTimetablesOfferOfSourcesThenTheTimetable) {
    launchAndSignIn("13800000003", "ganbu123");
    standIn.setFailingAll(true);
    ASSERT_TRUE(tapOn("课程表"));
    settle();
    ASSERT_TRUE(isDrawn("无课表数据？你可以")) << describeScreen();
    pass("sources-offered");
    EXPECT_TRUE(kit::testing::press(kit::testing::Key::Escape));
    settle();
    EXPECT_FALSE(isDrawn("无课表数据？你可以")) << describeScreen();
    EXPECT_TRUE(isDrawnPart("第15周")) << describeScreen();
    EXPECT_TRUE(kit::testing::press(kit::testing::Key::Escape));
    settle();
    EXPECT_FALSE(isDrawnPart("第15周")) << describeScreen();
    EXPECT_TRUE(isDrawn("课程表") && isDrawn("成绩查询")) << describeScreen();
}

// The teacher's timetable, whose gate turns her away before it loads anything, still heads its
// empty grid with the week's month and dates.
TEST_F(TimetableJourney, TheTeachersEmptyTimetableStillHeadsItsGridWithTheWeeksDates) {
    launchAndSignIn("13800000002", "jiaoshi123");
    ASSERT_TRUE(tapOn("课程表"));
    settle();
    pass("teacher-empty");
    EXPECT_TRUE(isDrawn("12月")) << describeScreen();
    for (const char* day : {"周一", "周日"}) {
        EXPECT_TRUE(isDrawnPart(day)) << day << "\n" << describeScreen();
    }
}

TEST_F(TimetableJourney, TheStudentImportsThroughTheCaptchaThenCopiesAClassmatesTimetable) {
    start();
    // The academic system, through its captcha.
    ASSERT_NO_FATAL_FAILURE(openTimetableSettings());
    ASSERT_TRUE(waitDrawn("从教务系统导入")) << describeScreen();
    pass("settings");
    ASSERT_TRUE(tapOn("从教务系统导入"));
    ASSERT_TRUE(tapOn("确认"));
    ASSERT_TRUE(waitDrawn("请输入验证码")) << describeScreen();
    pass("captcha");
    // The return key puts the keyboard away; the close control takes the dialog away unanswered.
    ASSERT_TRUE(tapField("验证码"));
    ASSERT_TRUE(type(kCaptcha));
    EXPECT_TRUE(kit::Keyboard::shared().isVisible());
    kit::testing::press(kit::testing::Key::Return);
    settle();
    EXPECT_FALSE(kit::Keyboard::shared().isVisible());
    EXPECT_TRUE(isDrawn("请输入验证码"));
    ASSERT_TRUE(kit::testing::tapImage("ic_campus_cancel_2x_"));
    settle();
    EXPECT_FALSE(isDrawn("请输入验证码")) << describeScreen();
    EXPECT_EQ(sentTo("edu/course"), 0u);
    pass("captcha-closed");

    // Again, answered this time.
    ASSERT_TRUE(tapOn("从教务系统导入"));
    ASSERT_TRUE(tapOn("确认"));
    ASSERT_TRUE(waitDrawn("请输入验证码")) << describeScreen();
    ASSERT_TRUE(tapField("验证码"));
    ASSERT_TRUE(type(kCaptcha));
    ASSERT_TRUE(tapOn("确定"));
    for (int i = 0; i < 10 && !toasted("导入成功"); ++i) {
        settle(0.5);
    }
    EXPECT_TRUE(toasted("导入成功"));
    ASSERT_TRUE(waitDrawnPart("软件工程导论")) << describeScreen();
    EXPECT_FALSE(isDrawnPart("大学物理"));
    pass("imported");

    // A classmate's timetable, looked at, then copied over the student's own.
    ASSERT_TRUE(kit::testing::tapImage("right_image"));
    settle();
    ASSERT_TRUE(tapOn("导入同学课表"));
    ASSERT_TRUE(waitDrawn("孙晓婷")) << describeScreen();
    pass("classmates");
    ASSERT_TRUE(tapOn("孙晓婷"));
    ASSERT_TRUE(waitDrawn("孙晓婷的课程表")) << describeScreen();
    ASSERT_TRUE(waitDrawnPart("日语入门")) << describeScreen();
    pass("classmate-grid");
    ASSERT_TRUE(tapOn("导入课表"));
    ASSERT_TRUE(tapOn("确认"));
    for (int i = 0; i < 10 && isDrawn("孙晓婷的课程表"); ++i) {
        settle(0.5);
    }
    EXPECT_EQ(sentTo("course/course/SW1wb3J0TWF0ZQ"), 1u);
    EXPECT_FALSE(isDrawn("孙晓婷的课程表")) << describeScreen();
    EXPECT_TRUE(isDrawnPart("日语入门")) << describeScreen();
    EXPECT_FALSE(isDrawnPart("软件工程导论"));
    pass("copied");
}

// Every way out of the import but the one that goes through leaves the student's timetable where
// it was, on the server and on the device alike: the captcha closed unanswered, a wrong code, the
// servers failing the request.
TEST_F(TimetableJourney, AnImportThatDoesNotGoThroughLeavesTheTimetableOnBothSides) {
    start();
    const auto before = serverCourses();
    ASSERT_EQ(before.size(), 12u);
    ASSERT_NO_FATAL_FAILURE(openTimetableSettings());
    struct Way {
        const char* name;
        const char* code; // none: the dialog closed unanswered
        bool serversFail;
        const char* told;
    };
    const Way ways[] = {
        {"cancelled", nullptr, false, nullptr},
        {"wrong-code", "0000", false, "验证码错误"},
        {"request-failed", kCaptcha, true, nullptr},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        const auto asked = sentTo("edu/course");
        ASSERT_TRUE(tapOn("从教务系统导入"));
        ASSERT_TRUE(tapOn("确认"));
        ASSERT_TRUE(waitDrawn("请输入验证码")) << describeScreen();
        EXPECT_EQ(serverCourses(), before);
        if (way.code) {
            ASSERT_TRUE(tapField("验证码"));
            ASSERT_TRUE(type(way.code));
            standIn.setFailingAll(way.serversFail);
            ASSERT_TRUE(tapOn("确定"));
            settle();
            standIn.setFailingAll(false);
            EXPECT_EQ(sentTo("edu/course"), asked + 1);
        } else {
            ASSERT_TRUE(kit::testing::tapImage("ic_campus_cancel_2x_"));
            settle();
        }
        EXPECT_FALSE(isDrawn("请输入验证码")) << describeScreen();
        if (way.told) {
            EXPECT_TRUE(toasted(way.told));
        }
        EXPECT_EQ(serverCourses(), before);
        pass(std::string("import-") + way.name);
        // The grid draws the courses the server still holds, and one is taken when edited.
        ASSERT_TRUE(goBack());
        ASSERT_TRUE(waitDrawnPart("大学物理")) << describeScreen();
        ASSERT_TRUE(kit::testing::tapImage("right_image"));
        settle();
    }
    ASSERT_TRUE(goBack());
    ASSERT_TRUE(kit::testing::tapTextPart("大学物理"));
    settle();
    ASSERT_TRUE(tapOn("编辑"));
    ASSERT_TRUE(tapOn("确定"));
    settle();
    EXPECT_FALSE(toasted("课程不存在"));
    EXPECT_EQ(serverCourses(), before);
    EXPECT_TRUE(isDrawnPart("大学物理")) << describeScreen();
}

TEST_F(TimetableJourney, AnImportedTimetableIsTheServersAndCanBeEditedAndDeleted) {
    using Names = std::vector<std::string>;
    start();
    ASSERT_NO_FATAL_FAILURE(openTimetableSettings());
    ASSERT_TRUE(tapOn("从教务系统导入"));
    ASSERT_TRUE(tapOn("确认"));
    ASSERT_TRUE(waitDrawn("请输入验证码")) << describeScreen();
    ASSERT_TRUE(tapField("验证码"));
    ASSERT_TRUE(type(kCaptcha));
    ASSERT_TRUE(tapOn("确定"));
    ASSERT_TRUE(waitDrawnPart("软件工程导论")) << describeScreen();
    EXPECT_FALSE(isDrawnPart("大学物理"));
    EXPECT_EQ(serverCourses(), (Names{"概率论", "软件工程导论"}));
    pass("import-done");

    // The imported course is the server's: an edit is taken, and so is a deletion.
    ASSERT_TRUE(kit::testing::tapTextPart("软件工程导论"));
    settle();
    ASSERT_TRUE(waitDrawn("编辑")) << describeScreen();
    ASSERT_TRUE(tapOn("编辑"));
    ASSERT_TRUE(tapField("软件工程导论"));
    kit::testing::press(kit::testing::Key::Backspace, 6);
    ASSERT_TRUE(type("软件测试"));
    ASSERT_TRUE(tapOn("确定"));
    ASSERT_TRUE(waitDrawn("软件测试")) << describeScreen();
    EXPECT_FALSE(toasted("课程不存在"));
    EXPECT_EQ(serverCourses(), (Names{"概率论", "软件测试"}));
    pass("imported-edited");

    ASSERT_TRUE(tapOn("编辑"));
    ASSERT_TRUE(kit::testing::scrollUntilDrawn("删除课程"));
    ASSERT_TRUE(tapOn("删除课程"));
    ASSERT_TRUE(waitFor([] { return !isDrawnPart("软件测试"); })) << describeScreen();
    EXPECT_FALSE(toasted("课程不存在"));
    EXPECT_EQ(serverCourses(), Names{"概率论"});
    pass("imported-deleted");
}

// 设置 › 清空课程表: put off once, nothing goes; confirmed, one request empties the server's
// timetable and the grid, also on the weeks stepped to after.
TEST_F(TimetableJourney, ClearingTheTimetableEmptiesTheGridAndTheServers) {
    start();
    ASSERT_TRUE(tapOn("课程表"));
    ASSERT_TRUE(waitDrawnPart("大学物理")) << describeScreen();
    ASSERT_TRUE(kit::testing::tapImage("right_image"));
    settle();
    ASSERT_TRUE(waitDrawn("清空课程表")) << describeScreen();
    const std::string route = "course/course/RW1wdHk";

    ASSERT_TRUE(tapOn("清空课程表"));
    ASSERT_TRUE(waitDrawn("确定清空课程表信息?")) << describeScreen();
    pass("clear-asked");
    ASSERT_TRUE(tapOn("取消"));
    EXPECT_FALSE(isDrawn("确定清空课程表信息?")) << describeScreen();
    EXPECT_EQ(sentTo(route), 0u);
    EXPECT_FALSE(serverCourses().empty());

    ASSERT_TRUE(tapOn("清空课程表"));
    ASSERT_TRUE(waitDrawn("确定清空课程表信息?")) << describeScreen();
    ASSERT_TRUE(tapOn("确认"));
    ASSERT_TRUE(waitFor([] { return toasted("清空成功"); })) << describeScreen();
    EXPECT_EQ(sentTo(route), 1u);
    EXPECT_EQ(serverCourses(), std::vector<std::string>{});
    pass("cleared");

    ASSERT_TRUE(goBack());
    ASSERT_TRUE(waitDrawnPart("第15周")) << describeScreen();
    for (const char* course : {"大学物理", "高等数学", "大学英语", "数据结构"}) {
        EXPECT_FALSE(isDrawnPart(course)) << course << ": " << describeScreen();
    }
    pass("grid-empty");
    // The even week's courses are gone too.
    ASSERT_TRUE(kit::testing::tapTextPart("第15周"));
    settle();
    ASSERT_TRUE(kit::testing::scrollUntilDrawn("第16周"));
    ASSERT_TRUE(tapOn("第16周"));
    ASSERT_TRUE(waitDrawnPart("第16周")) << describeScreen();
    EXPECT_FALSE(isDrawnPart("物理实验")) << describeScreen();
    EXPECT_EQ(sentTo(route), 1u);
}

TEST_F(TimetableJourney, TheStudentQueriesACetResultAndCallsAClassmate) {
    start();
    ASSERT_TRUE(tapOn("成绩查询"));
    ASSERT_TRUE(waitDrawn("四六级查询")) << describeScreen();
    pass("records");
    ASSERT_TRUE(tapOn("四六级查询"));
    // The name is filled in with the student's own.
    ASSERT_TRUE(waitDrawn("林小雨")) << describeScreen();
    // Each mode's check box is its picture at its own size, beside its title and clear of it.
    for (const auto& [title, picture] : {std::pair<const char*, const char*>{"身份证号", "ic_checkbox_t"},
                                         std::pair<const char*, const char*>{"准考证号", "ic_checkbox_f"}}) {
        SCOPED_TRACE(title);
        const auto box = pictureButtonFrame(picture);
        const auto text = frameOf(title);
        ASSERT_TRUE(box && text) << describeScreen();
        EXPECT_EQ(box->size, kit::Image::named(picture)->size());
        EXPECT_FALSE(box->intersects(*text));
    }
    ASSERT_TRUE(tapOn("准考证号"));
    ASSERT_TRUE(tapField("请输入准考证号"));
    ASSERT_TRUE(type("330101261100101"));
    settle(); // the query button wakes on the form's tick
    pass("cet-form");
    ASSERT_TRUE(tapOn("查询"));
    ASSERT_TRUE(waitDrawn("562")) << describeScreen();
    EXPECT_TRUE(isDrawn("通过"));
    EXPECT_EQ(requestsTo("rest/score/queryCet").back().field("examCardNum"), "330101261100101");
    pass("cet-card");

    // The class address book, from its home tile: a call goes to the system.
    for (int i = 0; i < 4 && !isDrawn("班级通讯录") && backArrowDrawn(); ++i) {
        goBack();
    }
    ASSERT_TRUE(tapOn("班级通讯录"));
    ASSERT_TRUE(waitDrawn("软件工程2301班")) << describeScreen();
    pass("address-book");
    ASSERT_TRUE(tapOn("软件工程2301班"));
    ASSERT_TRUE(waitDrawn("赵一鸣")) << describeScreen();
    pass("class-contacts");
    ASSERT_TRUE(tapOn("赵一鸣"));
    ASSERT_TRUE(waitDrawn("拨打电话")) << describeScreen();
    pass("contact-actions");
    ASSERT_TRUE(tapOn("拨打电话"));
    const auto& opened = kit::Application::shared().openedURLs();
    ASSERT_FALSE(opened.empty());
    EXPECT_EQ(opened.back(), "tel:13800000004");

    // The classmate saved into the address book of the desktop: one card with her name and phone.
    ASSERT_TRUE(waitDrawn("保存到本地通讯录")) << describeScreen();
    ASSERT_TRUE(savedContactCards().empty());
    ASSERT_TRUE(tapOn("保存到本地通讯录"));
    const auto cards = savedContactCards();
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_NE(cards[0].find("FN:赵一鸣"), std::string::npos) << cards[0];
    EXPECT_NE(cards[0].find("TEL:13800000004"), std::string::npos) << cards[0];
}

} // namespace
} // namespace pellak::testing
