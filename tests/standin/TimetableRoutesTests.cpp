// The timetable and school-records routes speak for the user the session token logged in, and
// the login and the school reply reckon the teaching week from the term start by the date.

#include "StandInClient.h"

#include "support/StandIn.h"

#include "kit/foundation/DateFormatter.h"
#include "kit/foundation/TimeZone.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using namespace standin::testing;
using standin::Family;

class TimetableRoutesTest : public kit::testing::StandInTest {
protected:
    void SetUp() override {
        StandInTest::SetUp();
        token = client.token();
        ASSERT_FALSE(token.empty());
    }
    Answer send(Family family, const std::string& target, const Fields& fields,
                const std::string& with) const {
        if (family == Family::Route) {
            return client.post(family, "/index.php?r=" + target, fields, with);
        }
        return client.post(family, "/pellak/" + target, fields, with);
    }
    // China time, "yyyy-MM-dd HH:mm".
    void setDate(const std::string& text) {
        kit::DateFormatter formatter("yyyy-MM-dd HH:mm");
        formatter.setTimeZone(*kit::TimeZone::named("Asia/Shanghai"));
        clock().set(formatter.dateFromString(text)->timeIntervalSince1970());
    }
    Client client{standIn};
    std::string token;
};

TEST_F(TimetableRoutesTest, TheStudentsOwnRoutesAnswerOnlyTheSignedInUser) {
    struct Case {
        const char* name;
        Family family;
        std::string target;
        Fields fields;
        const char* member; // "error" (route API), "code" or "result" (REST)
    };
    const Case cases[] = {
        {"courses", Family::Route, "course/course/UXVlcnlDb3Vyc2U", {}, "error"},
        {"add a course",
         Family::Route,
         "course/course/QWRk",
         {{"courseName", "数值分析"},
          {"courseTime", R"([{"classroom":"一教101","begin":"1","end":"2","day":"3","weeks":"1,2"}])"}},
         "error"},
        {"clear timetable", Family::Route, "course/course/RW1wdHk", {}, "error"},
        {"copy a classmate", Family::Route, "course/course/SW1wb3J0TWF0ZQ", {{"mateId", "4"}}, "error"},
        {"CET captcha", Family::Records, "rest/score/queryCetCode", {}, "code"},
        {"NCRE captcha", Family::Records, "rest/score/queryNcreCode", {}, "code"},
        {"CET texts", Family::Rest, "rest/score/queryCetInfo", {}, "code"},
        {"NCRE levels", Family::Rest, "rest/score/queryNcreSubject", {}, "code"},
        {"weekly schedule", Family::Records, "rest/schedule/querySchedule", {}, "result"},
        {"class contacts",
         Family::Records,
         "rest/contact/queryContactList",
         {{"classGradeId", "301"}},
         "code"},
    };
    auto answered = [&](const Case& c, const char* user, const std::string& with) {
        Fields fields = c.fields;
        fields.emplace_back("userId", user);
        const json reply = send(c.family, c.target, fields, with).value;
        return reply[c.member] == (std::string(c.member) == "result" ? 1 : 0);
    };
    // Without a token, or with one no login went with, nobody is asking, whatever "userId" says.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(answered(c, "1", ""));
        EXPECT_FALSE(answered(c, "1", token));
    }
    ASSERT_EQ(client.login("13800000001", "xuesheng123", token)["error"], 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Signed in, the student's own id goes through and someone else's is refused.
        EXPECT_FALSE(answered(c, "4", token));
        EXPECT_TRUE(answered(c, "1", token));
    }
}

// A classmate's whole timetable is copied over the user's own; one course of it is added.
TEST_F(TimetableRoutesTest, CopyingAClassmatesTimetableReplacesTheUsersOwn) {
    ASSERT_EQ(client.login("13800000001", "xuesheng123", token)["error"], 0);
    auto owners = [&] {
        std::map<int, int> count;
        for (const auto& text : standIn.rowsOf("courses")) {
            ++count[json::parse(text).value("userId", 0)];
        }
        return count;
    };
    ASSERT_EQ(owners()[1], 12);
    const Answer copied = send(Family::Route, "course/course/SW1wb3J0TWF0ZQ", {{"mateId", "5"}}, token);
    ASSERT_EQ(copied.value.value("error", -1), 0) << copied.body;
    EXPECT_EQ(owners()[1], 3);
    EXPECT_EQ(owners()[5], 3);
    const Answer one = send(Family::Route, "course/course/SW1wb3J0TWF0ZQ", {{"courseId", "9"}}, token);
    ASSERT_EQ(one.value.value("error", -1), 0) << one.body;
    EXPECT_EQ(owners()[1], 4);
}

TEST_F(TimetableRoutesTest, TheTeachingWeekIsReckonedFromTheTermStartByTheDate) {
    // The seeded school's term starts on Monday 7 September 2026.
    struct Case {
        const char* now; // China time
        int week;
    };
    const Case cases[] = {
        {"2026-12-14 09:00", 15}, {"2026-12-13 23:59", 14}, {"2026-09-07 00:00", 1},
        {"2026-09-06 23:59", 0},  {"2026-09-13 23:59", 1},  {"2025-12-12 10:00", -38},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.now);
        setDate(c.now);
        const json session = client.login("13800000001", "xuesheng123", token);
        ASSERT_EQ(session["error"], 0);
        EXPECT_EQ(session["data"]["week"], c.week);
        EXPECT_EQ(client.post(Family::Rest, "/pellak/rest/school/getSchool", {{"schoolId", "10"}}, token)
                      .value["schoolDTO"]["teachWeek"],
                  c.week);
    }
}

} // namespace
