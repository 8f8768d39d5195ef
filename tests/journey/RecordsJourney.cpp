// The academic system's timetable and a CET query through their captchas, as the student meets
// them: the import brings two courses that stay two, each cell opening its own course; a CET query
// by identity card with a mistyped code is asked for a captcha, and the code typed into that dialog
// brings the result card.

#include "Steps.h"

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
    std::vector<standin::RecordedRequest> requestsTo(const std::string& route) const {
        std::vector<standin::RecordedRequest> out;
        for (const auto& request : standIn.requests()) {
            if (request.route == route) {
                out.push_back(request);
            }
        }
        return out;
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

} // namespace
} // namespace pellak::testing
