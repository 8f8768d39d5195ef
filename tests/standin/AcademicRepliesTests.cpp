// What the school-records servers answer the app's import and queries with: the academic system's
// timetable names every course and slot by an id of its own and the owner, and is the user's whole
// timetable on the server afterwards (a refused import leaves it as it was); a CET query that needs
// a captcha answers with one the form can send back, state and ticket number included, and the
// retry with its code gets the result.

#include "StandInClient.h"

#include "support/StandIn.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using namespace standin::testing;
using standin::Family;

constexpr const char* kCaptcha = "7k3m"; // the code the seed's captcha picture shows

class AcademicRepliesTest : public kit::testing::StandInTest {
protected:
    void SetUp() override {
        StandInTest::SetUp();
        token = client.token();
        ASSERT_EQ(client.login("13800000001", "xuesheng123", token).value("error", -1), 0);
    }
    json records(const std::string& path, const Fields& fields) const {
        return client.post(Family::Records, "/pellak/" + path, fields, token).value;
    }
    Client client{standIn};
    std::string token;
};

TEST_F(AcademicRepliesTest, TheImportedTimetableNamesEachCourseAndSlotAndItsOwner) {
    const json captcha = records("edu/code", {{"userId", "1"}});
    const std::string address = captcha["obj"].value("url", "");
    ASSERT_NE(address.find("?c="), std::string::npos) << captcha.dump();
    auto courseNames = [&] {
        const json courses = client.route("course/course/UXVlcnlDb3Vyc2U", {{"userId", "1"}}, token).value;
        std::multiset<std::string> names;
        for (const auto& course : courses["data"]) {
            names.insert(course.value("courseName", ""));
        }
        return names;
    };
    const auto before = courseNames();
    ASSERT_FALSE(before.empty());
    // A refused import leaves the timetable as it was.
    const json wrong =
        records("edu/course", {{"userId", "1"}, {"validCodeAddress", address}, {"validCode", "0000"}});
    EXPECT_TRUE(wrong["userCourse"].empty());
    EXPECT_EQ(courseNames(), before);

    auto import = [&] {
        return records("edu/course",
                       {{"userId", "1"}, {"validCodeAddress", address}, {"validCode", kCaptcha}});
    };
    const json first = import();
    ASSERT_EQ(first.value("code", -1), 0) << first.dump();
    ASSERT_EQ(first["userCourse"].size(), 2u);
    std::set<std::string> courseIds;
    std::set<std::string> slotIds;
    for (const auto& course : first["userCourse"]) {
        EXPECT_EQ(course["userId"], 1);
        EXPECT_TRUE(course["teacheId"].is_number());
        EXPECT_EQ(course["courseId"], course["id"]);
        courseIds.insert(course["id"].dump());
        for (const auto& slot : course["courseTime"]) {
            EXPECT_EQ(slot["userCourseId"], course["id"]);
            slotIds.insert(slot["id"].dump());
        }
    }
    EXPECT_EQ(courseIds.size(), 2u);
    EXPECT_EQ(slotIds.size(), 2u);

    // The server holds them as the student's whole timetable, the courses added by hand gone;
    // importing again replaces, not doubles, them.
    import();
    EXPECT_EQ(courseNames(), (std::multiset<std::string>{"概率论", "软件工程导论"}));
}

TEST_F(AcademicRepliesTest, ACetCaptchaAskedForCanBeAnsweredAndTheRetryGetsTheResult) {
    const Fields byIdCard = {{"userId", "1"}, {"name", "林小雨"}, {"idCardNum", "330102200501011234"}};
    Fields wrongCode = byIdCard;
    wrongCode.push_back({"validCode", "0000"});
    wrongCode.push_back({"state", "made-up"});
    const json asked = records("rest/score/queryCet", wrongCode);
    ASSERT_EQ(asked.value("code", -1), 0) << asked.dump();
    const std::string picture = asked["obj"].value("codeUrl", "");
    EXPECT_NE(picture.find("?c="), std::string::npos) << asked.dump();
    EXPECT_EQ(asked["obj"].value("examCardNum", ""), "330101261100101");

    // The retry as the form sends it: the ticket number, the typed code, the picture's address.
    auto retry = [&](const std::string& code) {
        return records("rest/score/queryCet", {{"userId", "1"},
                                               {"name", "林小雨"},
                                               {"examCardNum", asked["obj"].value("examCardNum", "")},
                                               {"validCode", code},
                                               {"state", picture}});
    };
    const json again = retry("0000");
    EXPECT_TRUE(again["obj"].contains("codeUrl")) << again.dump();
    EXPECT_EQ(again["obj"].value("examCardNum", ""), "330101261100101");
    const json result = retry(kCaptcha);
    EXPECT_EQ(result["obj"].value("totalScore", ""), "562") << result.dump();
    EXPECT_FALSE(result["obj"].contains("idCardNum"));
    // A candidate the server does not know is told so, not asked for a captcha.
    Fields unknown = {{"userId", "1"}, {"name", "林小雨"}, {"idCardNum", "330102200501019999"}};
    EXPECT_NE(records("rest/score/queryCet", unknown).value("code", 0), 0);
}

} // namespace
