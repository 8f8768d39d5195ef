// The academic system's timetable and a CET query through their captchas, as the student meets
// them: the import brings two courses that stay two, each cell opening its own course; a CET query
// by identity card with a mistyped code is asked for a captcha, and the code typed into that dialog
// brings the result card; a computer-exam query with its whole form filled brings its result card.

#include "Steps.h"

#include "kit/ui/PickerView.h"
#include "kit/ui/Screen.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace pellak::testing {
namespace {

using kit::testing::describeScreen;
using kit::testing::isDrawn;
using kit::testing::isDrawnPart;
using kit::testing::tapField;
using kit::testing::type;

class RecordsJourney : public WalkJourney {
protected:
    void SetUp() override {
        WalkJourney::SetUp();
        journey = "records";
        setClockTo(kWeek15Monday);
    }
};

TEST_F(RecordsJourney, TheImportedTimetableKeepsEachCourseApartAndEachCellOpensItsOwn) {
    start();
    ASSERT_NO_FATAL_FAILURE(openTimetableSettings());
    ASSERT_TRUE(tapOn("从教务系统导入"));
    ASSERT_TRUE(tapOn("确认"));
    ASSERT_TRUE(waitDrawn("请输入验证码")) << describeScreen();
    ASSERT_TRUE(tapField("验证码"));
    ASSERT_TRUE(type(kCaptcha));
    ASSERT_TRUE(tapOn("确定"));
    for (int i = 0; i < 10 && !toasted("导入成功"); ++i) {
        settle(0.5);
    }
    ASSERT_TRUE(toasted("导入成功"));
    // Both courses of the academic system, each in its own cell.
    ASSERT_TRUE(waitDrawnPart("软件工程导论")) << describeScreen();
    EXPECT_TRUE(isDrawnPart("概率论")) << describeScreen();
    pass("imported");

    struct Course {
        const char* name;
        const char* teacher;
        const char* other;
    };
    for (const Course& course : {Course{"概率论", "陈静", "刘洋"}, Course{"软件工程导论", "刘洋", "陈静"}}) {
        SCOPED_TRACE(course.name);
        ASSERT_TRUE(kit::testing::tapTextPart(course.name)) << describeScreen();
        settle();
        ASSERT_TRUE(waitDrawnPart(course.teacher)) << describeScreen();
        EXPECT_FALSE(isDrawnPart(course.other)) << describeScreen();
        pass(std::string("detail-") + course.teacher);
        ASSERT_TRUE(goBack());
        ASSERT_TRUE(waitDrawnPart("第15周")) << describeScreen();
    }
}

TEST_F(RecordsJourney, ACetQueryAskedForACaptchaSucceedsWithTheCodeTyped) {
    start();
    ASSERT_TRUE(tapOn("成绩查询"));
    ASSERT_TRUE(tapOn("四六级查询"));
    ASSERT_TRUE(waitDrawn("林小雨")) << describeScreen();
    // By identity card, with the form's code mistyped.
    ASSERT_TRUE(tapOn("身份证号"));
    ASSERT_TRUE(tapField("请输入18位身份证号码"));
    ASSERT_TRUE(type("330102200501011234"));
    ASSERT_TRUE(tapField("请输入验证码"));
    ASSERT_TRUE(type("0000"));
    settle(); // the query button wakes on the form's tick
    pass("cet-form");
    ASSERT_TRUE(tapOn("查询"));

    // The server asks for a captcha of its own; its code, typed, brings the result.
    ASSERT_TRUE(waitDrawn("确定")) << describeScreen();
    pass("cet-captcha");
    ASSERT_TRUE(tapField("验证码"));
    ASSERT_TRUE(type(kCaptcha));
    ASSERT_TRUE(tapOn("确定"));
    ASSERT_TRUE(waitDrawn("562")) << describeScreen();
    pass("cet-card");
    const auto queries = requestsTo("rest/score/queryCet");
    ASSERT_EQ(queries.size(), 2u);
    EXPECT_EQ(queries.back().field("examCardNum"), "330101261100101");
    EXPECT_EQ(queries.back().field("validCode"), kCaptcha);
    EXPECT_NE(queries.back().field("state").find("?c="), std::string::npos);
}

TEST_F(RecordsJourney, AComputerExamQueryFilledInFullBringsTheResultCard) {
    start();
    ASSERT_TRUE(tapOn("成绩查询"));
    ASSERT_TRUE(tapOn("计算机等级"));
    ASSERT_TRUE(waitDrawn("林小雨")) << describeScreen();
    // Another province than the form's own from its chooser (the wheel turned back from 四川, the
    // last of its list, to the first), the level from the levels' screen.
    ASSERT_TRUE(tapOn("省份"));
    const auto screen = kit::Screen::main().bounds();
    kit::testing::dragFrom({screen.width() / 2, screen.height() - kit::PickerView::defaultHeight / 2}, 0,
                           3 * kit::PickerView::defaultRowHeight);
    settle();
    ASSERT_TRUE(tapOn("完成"));
    ASSERT_TRUE(waitDrawn("浙江")) << describeScreen();
    EXPECT_FALSE(isDrawn("四川")) << describeScreen();
    ASSERT_TRUE(tapOn("报考级别"));
    ASSERT_TRUE(waitDrawn("二级")) << describeScreen();
    ASSERT_TRUE(tapOn("二级"));
    ASSERT_TRUE(waitDrawn("Python语言程序设计")) << describeScreen();
    ASSERT_TRUE(tapOn("Python语言程序设计"));
    ASSERT_TRUE(waitDrawn("省份")) << describeScreen();
    ASSERT_TRUE(waitDrawn("Python语言程序设计")) << describeScreen();
    ASSERT_TRUE(tapField("请输入18位身份证号码"));
    ASSERT_TRUE(type("330102200501011234"));
    ASSERT_TRUE(tapField("请输入验证码"));
    ASSERT_TRUE(type(kCaptcha));
    settle(); // the query button wakes on the form's tick
    pass("ncre-form");
    ASSERT_TRUE(tapOn("查询"));

    // The card: the candidate, the score, the subject, the session and the verdict.
    ASSERT_TRUE(waitDrawn("87")) << describeScreen();
    for (const char* text : {"林小雨", "二级Python语言程序设计", "2026.9", "通过", "恭喜你，考试通过了"}) {
        EXPECT_TRUE(isDrawn(text)) << text << "\n" << describeScreen();
    }
    pass("ncre-card");
    const auto queries = requestsTo("rest/score/queryNcre");
    ASSERT_EQ(queries.size(), 1u);
    EXPECT_EQ(queries.back().field("idCardNum"), "330102200501011234");
    EXPECT_EQ(queries.back().field("ncreProvince"), "33");
    EXPECT_EQ(queries.back().field("ncreSubject"), "26");
    EXPECT_EQ(queries.back().field("validCode"), kCaptcha);
}

} // namespace
} // namespace pellak::testing
