// Each server family of the stand-in answers its routes with its envelope: a table of requests
// (family, route or path, fields) with the envelope member and value each must answer, then the
// roads that change state, and the hostile requests every family must refuse cleanly.

#include "StandInClient.h"

#include "support/StandIn.h"

#include "standin/src/Crypto.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <set>
#include <thread>

namespace {

using namespace standin::testing;
using standin::Family;

// Each test starts with a session token taken in SetUp that nobody has logged in on yet, so a test
// that needs a user first calls signInStudent or client.login with it. Requests then go out
// through send, which turns a family and target into a path and posts it with that token, and body
// turns the answer into JSON whether or not it came encrypted. Tests that compare two users take
// further tokens from client and call it directly, because send knows just the one token of the
// fixture.
class RouteFamiliesTest : public kit::testing::StandInTest {
protected:
    void SetUp() override {
        StandInTest::SetUp();
        token = client.token();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on with an
        // empty token.
        ASSERT_FALSE(token.empty());
    }
    // The timetable and records routes speak for the user the token logged in.
    void signInStudent() const { ASSERT_EQ(client.login("13800000001", "xuesheng123", token)["error"], 0); }

    // Sends the request of a case: GET for paths with a query, POST otherwise.
    Answer send(Family family, const std::string& target, const Fields& fields) const {
        // These two families take the route in the query, so a target may bring more parameters
        // along: "share/share&module=circle" becomes "/index.php?r=share/share&module=circle".
        // Both branches of this method post; a test that needs a GET calls client.get itself.
        if (family == Family::Route || family == Family::Buy) {
            return client.post(family, "/index.php?r=" + target, fields, token);
        }
        // The remaining families used with send name the resource by path, so
        // "rest/video/queryInterestingClass" goes to "/pellak/rest/video/queryInterestingClass".
        // The image, page and upload hosts have no such prefix and are reached through client.
        return client.post(family, "/pellak/" + target, fields, token);
    }

    // The reply, decrypted when it came by the "sk" road.
    static json body(const Answer& answer) {
        // The "sk" header is what marks a reply as encrypted; without it the parsed value is
        // already the envelope. A test that reads .value directly skips this step, which suits
        // only routes that reply in the clear.
        return answer.header("sk").empty() ? answer.value : decrypted(answer);
    }

    Client client{standIn};
    // The login is bound to this token on the server side, so which user a request speaks for
    // depends on the last login made with it and not on anything kept here.
    std::string token;
};

// The sense of the number depends on the member: "error" and "code" say success with 0, while
// "result" says it with 1. A new row has to pick the pair its family uses.
struct EnvelopeCase {
    const char* name;
    Family family;
    std::string target;
    Fields fields;
    const char* member; // "error", "result" or "code"
    int value;
    // A member of the payload that must be a non-empty list ("" for none).
    std::string list;
};

TEST_F(RouteFamiliesTest, EveryFamilyAnswersWithItsEnvelope) {
    signInStudent();
    const Fields student = {{"userId", "1"}, {"schoolId", "10"}};
    // Appends to the student's fields and replaces nothing: a "userId" passed here would be sent
    // twice. Rows that speak of another user therefore write their fields out in full.
    auto with = [&](Fields more) {
        Fields out = student;
        out.insert(out.end(), more.begin(), more.end());
        return out;
    };
    // The expected numbers stand in the envelope, not in the HTTP status: 403 for courses asked
    // for under user 3 while user 1 is logged in, 404 for an unknown route. An unknown REST path
    // has no such number and answers "result" 0, as does a goods id that is not a number, such as
    // "abc".
    const EnvelopeCase cases[] = {
        {"circle groups", Family::Route, "circle/main/groups", {}, "error", 0, "data"},
        {"circle order", Family::Route, "circle/main/listsort", with({{"groupId", "0"}}), "error", 0,
         "data.circleKeys"},
        {"circle batch", Family::Route, "circle/main/circlesinfo",
         with({{"circleKeys", R"([{"circleId":1,"circleRedisKey":"circle:1"},{"circleId":3}])"}}), "error", 0,
         "data"},
        {"circle post", Family::Route, "circle/main/info", with({{"circleId", "1"}}), "error", 0, ""},
        {"unknown circle post", Family::Route, "circle/main/info", with({{"circleId", "999"}}), "error", 1,
         ""},
        {"circle comments", Family::Route, "circle/main/getcomments",
         with({{"circleId", "1"}, {"count", "20"}}), "error", 0, "data"},
        {"my posts", Family::Route, "circle/main/mine", with({{"count", "30"}, {"circleid", "0"}}), "error",
         0, "data"},
        {"likers", Family::Route, "circle/main/getthumbs",
         with({{"circleId", "3"}, {"count", "20"}, {"gmtCreate", "0"}}), "error", 0, "data"},
        {"clean sentence", Family::Route, "circle/main/filter", with({{"sentence", "今天天气真好"}}), "error",
         0, ""},
        {"sensitive sentence", Family::Route, "circle/main/filter", with({{"sentence", "有偿代考"}}), "error",
         2, ""},
        {"goods comments", Family::Route, "comment/getcomments&module=product",
         with({{"productId", "1"}, {"count", "10"}}), "error", 0, "data"},
        {"unknown comment module", Family::Route, "comment/getcomments&module=nothing",
         with({{"count", "10"}}), "error", 1, ""},
        {"courses", Family::Route, "course/course/UXVlcnlDb3Vyc2U", student, "error", 0, "data"},
        {"another user's courses",
         Family::Route,
         "course/course/UXVlcnlDb3Vyc2U",
         {{"userId", "3"}},
         "error",
         403,
         ""},
        {"classmates", Family::Route, "course/course/5ZCM5a2m", with({{"classId", "301"}}), "error", 0,
         "data"},
        {"reminders", Family::Route, "course/remind/TGlzdA", student, "error", 0, "data"},
        {"user centre", Family::Route, "user/info/Y29sbGVjdA", student, "error", 0, "data.modules"},
        {"advert", Family::Route, "config/advert", student, "error", 0, ""},
        {"newest version", Family::Route, "main/Update", student, "error", 0, ""},
        {"score menu", Family::Route, "config/scoreList", student, "error", 0, "data"},
        {"period times", Family::Route, "config/fPosqxvOQ", student, "error", 0, "data"},
        {"share report", Family::Route, "share/share&module=circle", with({{"circleId", "1"}}), "error", 0,
         ""},
        {"share of nothing", Family::Route, "share/share&module=circle", student, "error", 1, ""},
        {"unknown route", Family::Route, "nothing/here/at_all", student, "error", 404, ""},
        {"market", Family::Rest, "rest/schoolMarket/queryCommodity", with({{"pageRowNo", "10"}}), "result", 1,
         "obj"},
        {"market filter maps", Family::Rest, "rest/schoolMarket/init", {}, "result", 1, "type"},
        {"goods detail", Family::Rest, "rest/schoolMarket/queryDetail", with({{"productId", "1"}}), "result",
         1, "obj.imgDTOList"},
        {"missing goods", Family::Rest, "rest/schoolMarket/queryDetail", with({{"productId", "abc"}}),
         "result", 0, ""},
        {"lost and found", Family::Rest, "rest/lostFound/queryLostFound", with({{"pageRowNo", "10"}}),
         "result", 1, "lostFundDTOList"},
        {"found only", Family::Rest, "rest/lostFound/queryLostFound", with({{"type", "found"}}), "result", 1,
         "lostFundDTOList"},
        {"activities", Family::Rest, "rest/activity/queryActivity", with({{"pageRowNo", "10"}}), "result", 1,
         "activityDTO"},
        {"participants", Family::Rest, "rest/activity/queryPartUser", with({{"activityId", "1"}}), "result",
         1, "obj"},
        {"interest classes", Family::Rest, "rest/video/queryInterestingClass", with({{"pageRowNo", "10"}}),
         "result", 1, "subCategoryDTOList"},
        {"video directory", Family::Rest, "rest/video/getDirctory", with({{"subcategoryId", "1"}}), "result",
         1, "videoDTOList"},
        {"blacklist", Family::Rest, "rest/blackUser/getBlackUser", student, "result", 1, ""},
        {"other user",
         Family::Rest,
         "rest/user/queryOther",
         {{"myUserId", "1"}, {"otherUserId", "4"}},
         "result",
         1,
         ""},
        {"discover", Family::Rest, "rest/discover/getMainPage", with({{"type", "1"}}), "result", 1,
         "schoolMarketDTOList"},
        {"NCRE levels", Family::Rest, "rest/score/queryNcreSubject", student, "code", 0, "obj"},
        {"CET information", Family::Rest, "rest/score/queryCetInfo", student, "code", 0, ""},
        {"CET captcha", Family::Records, "rest/score/queryCetCode", student, "code", 0, ""},
        {"class contacts", Family::Records, "rest/contact/queryContactList", with({{"classGradeId", "301"}}),
         "code", 0, "classGradeDTOList"},
        {"contacts without a class", Family::Records, "rest/contact/queryContactList",
         with({{"classGradeId", ""}}), "code", 1, ""},
        {"unknown REST path", Family::Rest, "rest/nothing/here", student, "result", 0, ""},
        {"pay without money", Family::Buy, "cbuy/order/UGF5",
         with({{"orderId", "1001"}, {"channel", "cash"}}), "error", 1, ""},
    };
    for (const EnvelopeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const json reply = body(send(c.family, c.target, c.fields));
        // ASSERT leaves the whole test and not just this pass of the loop, so the rows after a
        // reply that is no object are not tried.
        ASSERT_TRUE(reply.is_object()) << reply.dump();
        // What the stand-in notes it answered is the reply as the client reads it, decrypted.
        ASSERT_FALSE(standIn.requests().empty());
        // Parsing with exceptions turned off makes a malformed note a discarded value, which
        // equals no reply, so the check fails instead of throwing. Taking the last note works
        // because the test sends one request at a time.
        EXPECT_EQ(json::parse(standIn.requests().back().reply, nullptr, false), reply);
        // The reply is const, and indexing a const json object by a missing key is undefined, so
        // presence has to be settled before the value is read.
        ASSERT_TRUE(reply.contains(c.member)) << reply.dump();
        // A boolean member is read as 0, so "result": false meets a row that wants 0, while a row
        // that wants 1 needs the number itself.
        EXPECT_EQ(reply[c.member].is_boolean() ? 0 : reply[c.member].get<int>(), c.value) << reply.dump();
        if (!c.list.empty()) {
            // Walks a dotted path with a pointer that can be moved on without copying the reply.
            // For "data.circleKeys" the dot is found at 4, the pointer moves to reply["data"], the
            // path becomes "circleKeys" and the loop ends; that last name is looked up below. A
            // path without a dot, such as "data", skips the loop.
            const json* at = &reply;
            std::string path = c.list;
            for (std::size_t dot; (dot = path.find('.')) != std::string::npos; path = path.substr(dot + 1)) {
                at = &(*at)[path.substr(0, dot)];
            }
            ASSERT_TRUE((*at)[path].is_array()) << reply.dump();
            EXPECT_FALSE((*at)[path].empty());
        }
        // 0 and 1 are the plain yes and no of the envelopes. Any other number, here 2, 403 or 404,
        // must come with a text for the user, which is looked for under "message" first and then
        // under "msg".
        if (c.value != 0 && c.value != 1) {
            EXPECT_FALSE(reply.value("message", reply.value("msg", std::string())).empty()) << reply.dump();
        }
    }
}

// Pins the exact texts, since they are shown to the user. The route API carries them under
// "message" and the REST server under "msg".
TEST_F(RouteFamiliesTest, RefusalsCarryAChineseMessage) {
    signInStudent();
    // The name has 13 characters against a limit of 10. The limit counts characters and not bytes:
    // the four characters of the reminder added in CoursesAndRemindersAreKeptPerUser take 12 bytes
    // in UTF-8 and are accepted.
    const Answer answer =
        send(Family::Route, "course/remind/YWRk",
             {{"userId", "1"}, {"content", "这个名字超过了十个字的长度"}, {"time", "2027-01-01"}});
    EXPECT_EQ(answer.value["error"], 1);
    EXPECT_EQ(answer.value["message"], "名称不能超过10个字");
    // The student is logged in and names himself correctly, so the refusal comes from the owner of
    // post 2 being someone else.
    EXPECT_EQ(
        send(Family::Route, "circle/main/delete", {{"userId", "1"}, {"circleId", "2"}}).value["message"],
        "只能操作自己发布的内容");
    // The two new passwords agree, so the only thing left to complain of is the old one, which
    // travels as its MD5 hex digest.
    EXPECT_EQ(send(Family::Rest, "rest/user/updatePassword",
                   {{"userId", "1"},
                    {"oldPassword", standin::crypto::md5Hex("wrong")},
                    {"newPassword", "a"},
                    {"confirmNewPassword", "a"}})
                  .value["msg"],
              "原密码错误");
}

// Follows a single post from creation to deletion, each step reading what the earlier ones left
// behind, so the steps cannot be reordered or split up freely.
TEST_F(RouteFamiliesTest, CirclePostCommentLikeAndDeleteChangeWhatOthersSee) {
    signInStudent();
    // A second token keeps the teacher logged in beside the student, so both can look at the same
    // post without logging in again.
    const std::string teacher = client.token();
    ASSERT_EQ(client.login("13800000002", "jiaoshi123", teacher)["error"], 0);
    const Fields me = {{"userId", "1"}, {"schoolId", "10"}};
    auto field = [&](Fields more) {
        Fields out = me;
        out.insert(out.end(), more.begin(), more.end());
        return out;
    };
    // A picture group refuses a post without pictures.
    EXPECT_EQ(
        send(Family::Route, "circle/main/add", field({{"groupId", "2"}, {"text", "没有图"}, {"type", "1"}}))
            .value["error"],
        5);
    // The pictures travel as JSON text inside one form field, with the size as a string too.
    const Answer added = send(Family::Route, "circle/main/add",
                              field({{"groupId", "2"},
                                     {"type", "2"},
                                     {"text", "湖边"},
                                     {"info", R"([{"path":"http://127.0.0.1/p.jpg","size":"1.5K"}])"}}));
    // The steps below all use the new post's id, so there is no point in going on without it.
    ASSERT_EQ(added.value["error"], 0);
    // The reply gives the id as a number, while form fields are strings.
    const std::string id = std::to_string(added.value["data"]["circleId"].get<int>());

    EXPECT_EQ(send(Family::Route, "circle/main/comment", field({{"circleId", id}, {"text", "沙发"}}))
                  .value["error"],
              0);
    // "thumbed" is the state the app saw before the tap and not the state it wants: "0" puts a
    // like on, and "1", further down, takes it off again. "collected" works the same way in the
    // next request.
    EXPECT_EQ(send(Family::Route, "circle/main/thumbclick", field({{"circleId", id}, {"thumbed", "0"}}))
                  .value["error"],
              0);
    EXPECT_EQ(send(Family::Route, "circle/main/collect", field({{"circleId", id}, {"collected", "0"}}))
                  .value["error"],
              0);
    // A fresh read of the post shows that the comment, the like and the collection were stored and
    // not merely acknowledged. Both counts are 1 because the post is new.
    json post = send(Family::Route, "circle/main/info", field({{"circleId", id}})).value["data"];
    EXPECT_EQ(post["comments"], 1);
    EXPECT_EQ(post["thumbs"], 1);
    EXPECT_EQ(post["thumbed"], 1);
    EXPECT_EQ(post["collected"], 1);
    // The picture list comes back as the text it was sent as, so it is a string within the reply
    // and needs a parse of its own.
    EXPECT_EQ(json::parse(post["info"].get<std::string>())[0]["path"], "http://127.0.0.1/p.jpg");
    // Seen by another user: not liked or collected by them.
    json seen = client.route("circle/main/info", {{"userId", "2"}, {"circleId", id}}, teacher).value["data"];
    // The two flags are worked out for the user who asks: the same post that gave the student 1
    // and 1 gives the teacher 0 and 0.
    EXPECT_EQ(seen["thumbed"], 0);
    EXPECT_EQ(seen["collected"], 0);
    // The like flips back from the state the app saw.
    send(Family::Route, "circle/main/thumbclick", field({{"circleId", id}, {"thumbed", "1"}}));
    // The count goes from 1 back to 0, which shows that the second tap removed the like instead of
    // adding another.
    EXPECT_EQ(send(Family::Route, "circle/main/info", field({{"circleId", id}})).value["data"]["thumbs"], 0);

    // Has to come before the owner's own delete: once the post is gone, the answer would no longer
    // tell whether ownership was checked.
    EXPECT_EQ(client.route("circle/main/delete", {{"userId", "2"}, {"circleId", id}}, teacher).value["error"],
              403);
    EXPECT_EQ(send(Family::Route, "circle/main/delete", field({{"circleId", id}})).value["error"], 0);
    // A deleted post answers with error 1, just as the unknown id 999 does in the envelope table.
    EXPECT_EQ(send(Family::Route, "circle/main/info", field({{"circleId", id}})).value["error"], 1);
}

// The fixture's token is logged in as user 3 for the whole test. "Another user" is played by
// sending a different "userId" with that same token.
TEST_F(RouteFamiliesTest, CoursesAndRemindersAreKeptPerUser) {
    ASSERT_EQ(client.login("13800000003", "ganbu123", token)["error"], 0);
    const Answer added = send(
        Family::Route, "course/course/QWRk",
        {{"userId", "3"},
         {"classId", "502"},
         {"courseName", "古代文学"},
         {"teacherName", "钱老师"},
         {"isRemind", ""},
         {"examplace", ""},
         {"examtime", ""},
         {"courseTime", R"([{"classroom":"二教101","begin":"1","end":"2","day":"2","weeks":"1,2,3"}])"}});
    // The streamed body shows the server's reason when the add fails; the ids read next exist only
    // after a success.
    ASSERT_EQ(added.value["error"], 0) << added.body;
    const std::string courseId = std::to_string(added.value["data"]["id"].get<int>());
    const int slotId = added.value["data"]["courseTime"][0]["id"];
    // Sent as a GET, so the fields travel in the query. One request does two things: "delTimes"
    // drops the slot made above and "courseTime" adds a new one.
    const Answer edited = client.get(
        Family::Route, "/index.php?r=course/course/RWRpdA",
        {{"userId", "3"},
         {"userCourseId", courseId},
         {"delTimes", std::to_string(slotId)},
         {"courseTime", R"([{"classroom":"二教102","begin":"3","end":"4","day":"5","weeks":"1"}])"}},
        token);
    ASSERT_EQ(edited.value["error"], 0) << edited.body;
    // One slot less one deleted plus one added makes 1. A delete that was ignored would leave 2
    // and an add that was ignored would leave 0. The check also guards the index on the next line.
    ASSERT_EQ(edited.value["data"]["courseTime"].size(), 1u);
    EXPECT_EQ(edited.value["data"]["courseTime"][0]["classroom"], "二教102");
    // Another user can neither change nor delete it.
    EXPECT_EQ(send(Family::Route, "course/course/RGVs", {{"userId", "1"}, {"userCourseId", courseId}})
                  .value["error"],
              403);

    struct Slots {
        const char* name;
        // Held as a std::string so that a text can contain a NUL byte, which a plain C string
        // would end at.
        std::string text;
    };
    // The rows cover text that is no JSON, JSON of the wrong shape, and well-formed slots with
    // impossible values, such as day 8 or a lesson that runs from 4 to 2. The nested brackets are
    // balanced, so it is their depth of 100 that has to be refused. The NUL row gives its length
    // explicitly, because otherwise the string would stop at the embedded byte.
    const Slots badSlots[] = {
        {"not JSON", "周二第一节"},
        {"an object", R"({"day":1})"},
        {"day 8", R"([{"begin":"1","end":"2","day":"8"}])"},
        {"end before begin", R"([{"begin":"4","end":"2","day":"1"}])"},
        {"wrong types", R"([{"begin":[1],"end":{"a":2},"day":true}])"},
        {"too deep", std::string(100, '[') + std::string(100, ']')},
        {"NUL byte", std::string("[{\"day\":\"1\0\"}]", 15)},
        {"cut off", R"([{"begin":"1","end":"2","da)"},
    };
    for (const Slots& s : badSlots) {
        SCOPED_TRACE(s.name);
        const Answer refused = send(Family::Route, "course/course/QWRk",
                                    {{"userId", "3"}, {"courseName", "坏课程"}, {"courseTime", s.text}});
        // All the rows expect the same error 3: the course name is usable, so the slots are the
        // only cause for refusal.
        EXPECT_EQ(refused.value["error"], 3) << refused.body;
    }

    const Answer reminder = send(Family::Route, "course/remind/YWRk",
                                 {{"userId", "3"}, {"content", "论文答辩"}, {"time", "2027-05-20"}});
    ASSERT_EQ(reminder.value["error"], 0);
    const std::string reminderId = std::to_string(reminder.value["data"]["id"].get<int>());
    // The edit sends a date with a time of day and gets only the date back: "2027-05-21 09:00:00"
    // is returned as "2027-05-21". The text goes under "conten" here, while adding a reminder uses
    // "content".
    EXPECT_EQ(
        send(Family::Route, "course/remind/ZWRpdA",
             {{"userId", "3"}, {"id", reminderId}, {"conten", "毕业答辩"}, {"time", "2027-05-21 09:00:00"}})
            .value["data"]["time"],
        "2027-05-21");
    // The token is still that of user 3; only "userId" names someone else. This comes before the
    // real delete, so that there is still a reminder to protect.
    EXPECT_EQ(
        send(Family::Route, "course/remind/ZGVsZXRl", {{"userId", "1"}, {"id", reminderId}}).value["error"],
        403);
    EXPECT_EQ(
        send(Family::Route, "course/remind/ZGVsZXRl", {{"userId", "3"}, {"id", reminderId}}).value["error"],
        0);
}

// The steps build on each other: no pay password at first, then a refused and an accepted attempt
// to set one, then payments that need it.
TEST_F(RouteFamiliesTest, PayPasswordAndCashPayment) {
    signInStudent();
    // Setting the pay password and paying both send MD5 hex digests, so the two digests are
    // prepared once and reused. The login digest also serves later as a wrong pay password.
    const std::string login = standin::crypto::md5Hex("xuesheng123");
    const std::string pay = standin::crypto::md5Hex("135790");
    const Fields me = {{"userId", "1"}};
    auto with = [&](Fields more) {
        Fields out = me;
        out.insert(out.end(), more.begin(), more.end());
        return out;
    };
    // This route answers whether the user has a pay password yet: false here, and true once the
    // accepted attempt below has set one.
    EXPECT_EQ(send(Family::Route, "user/password/aW5pdGlhbGl6ZQ", me).value["data"], false);
    // Setting a pay password takes the login password as well. The refusal is told by "result"
    // inside "data", so reading "error" alone would miss it.
    EXPECT_EQ(send(Family::Route, "user/password/U2V0", with({{"password", "bad"}, {"payPassword", pay}}))
                  .value["data"]["result"],
              false);
    EXPECT_EQ(send(Family::Route, "user/password/U2V0", with({{"password", login}, {"payPassword", pay}}))
                  .value["data"]["result"],
              true);
    EXPECT_EQ(send(Family::Route, "user/password/aW5pdGlhbGl6ZQ", me).value["data"], true);
    // Verified as typed.
    EXPECT_EQ(send(Family::Route, "user/password/VmVyaWZ5", with({{"payPassword", "135790"}}))
                  .value["data"]["result"],
              true);
    // The verify route takes the digits themselves and not their digest, unlike the set and pay
    // routes.
    EXPECT_EQ(send(Family::Route, "user/password/VmVyaWZ5", with({{"payPassword", "000000"}}))
                  .value["data"]["result"],
              false);

    struct Payment {
        const char* name;
        Fields fields;
        int error;
    };
    // Order matters: the rows before "cash" must leave order 1001 unpaid, and "paid already" needs
    // that row to have succeeded. The online channel answers 0 yet does not settle the order,
    // since the cash row after it still goes through. That row sends "29.9" where others send
    // "29.90", so the amount is compared as a number and not as text.
    const Payment payments[] = {
        {"wrong amount",
         with({{"orderId", "1001"}, {"money", "1.00"}, {"channel", "cash"}, {"password", pay}}), 1},
        {"another user's order",
         with({{"orderId", "1003"}, {"money", "29.90"}, {"channel", "cash"}, {"password", pay}}), 403},
        {"wrong pay password",
         with({{"orderId", "1001"}, {"money", "29.90"}, {"channel", "cash"}, {"password", login}}), 1},
        {"unknown channel", with({{"orderId", "1001"}, {"money", "29.90"}, {"channel", "coins"}}), 1},
        {"online channel", with({{"orderId", "1001"}, {"money", "29.90"}, {"channel", "alipay"}}), 0},
        {"cash", with({{"orderId", "1001"}, {"money", "29.9"}, {"channel", "cash"}, {"password", pay}}), 0},
        {"paid already",
         with({{"orderId", "1001"}, {"money", "29.90"}, {"channel", "cash"}, {"password", pay}}), 1},
    };
    for (const Payment& p : payments) {
        SCOPED_TRACE(p.name);
        const json reply = send(Family::Buy, "cbuy/order/UGF5", p.fields).value;
        EXPECT_EQ(reply["error"], p.error) << reply.dump();
        // The buy server puts its refusal text in "data.msg", not at the top level as the route
        // API does.
        if (p.error != 0) {
            EXPECT_FALSE(reply["data"].value("msg", "").empty());
        }
    }
    // Shows what the table did to the wallet: if the cash row alone charged it 29.90, it held
    // 86.50 before. A second charge for the order already paid would show up here. The user centre
    // is read through body because its reply may come encrypted.
    EXPECT_EQ(body(send(Family::Route, "user/info/Y29sbGVjdA", me))["data"]["wallet"]["balance"], "56.60");
}

// The teacher's seeded pay password is one a person types on the pad: it verifies as typed and
// pays the teacher's seeded order from the wallet.
TEST_F(RouteFamiliesTest, TheTeachersSeededPayPasswordIsTypable) {
    // Logs the teacher in on the fixture's own token, so that send speaks for user 2 in this test.
    ASSERT_EQ(client.login("13800000002", "jiaoshi123", token)["error"], 0);
    const Fields me = {{"userId", "2"}};
    EXPECT_EQ(send(Family::Route, "user/password/VmVyaWZ5", {{"userId", "2"}, {"payPassword", "369258"}})
                  .value["data"]["result"],
              true);
    // The same six digits as above, now as their digest, which is the form the buy server takes.
    const json paid = send(Family::Buy, "cbuy/order/UGF5",
                           {{"userId", "2"},
                            {"orderId", "1004"},
                            {"money", "49.00"},
                            {"channel", "cash"},
                            {"password", standin::crypto::md5Hex("369258")}})
                          .value;
    EXPECT_EQ(paid["error"], 0) << paid.dump();
    // The remaining 51.00 and the 49.00 just paid make 100.00.
    EXPECT_EQ(body(send(Family::Route, "user/info/Y29sbGVjdA", me))["data"]["wallet"]["balance"], "51.00");
}

TEST_F(RouteFamiliesTest, MarketPublishEditStatusAndCollect) {
    // Changes speak for the user logged in with the session token, whatever "userId" says.
    const std::string seller = client.token();
    // The seller and the buyer each get their own token. The fixture's token is left without a
    // login on purpose: requests made with it below must be turned away.
    const std::string buyer = client.token();
    ASSERT_EQ(client.login("13800000001", "xuesheng123", seller)["error"], 0);
    ASSERT_EQ(client.login("13800000002", "jiaoshi123", buyer)["error"], 0);
    // Posts under the token given, so that the caller decides who acts, separately from any
    // "userId" among the fields.
    auto as = [&](const std::string& who, const std::string& path, const Fields& fields) {
        return client.post(Family::Rest, "/pellak/" + path, fields, who).value;
    };
    // A part is a field name, its content, a file name and a content type. The picture's field is
    // itself called "filename", and the file's name comes third.
    const std::vector<Client::Part> picture = {
        {"userId", "1"}, {"schoolId", "10"}, {"filename", "JPEGDATA", "login_zhuche.jpg", "image/jpeg"}};
    // A picture is uploaded by the user signed in, never in another's name.
    EXPECT_EQ(client.multipart(Family::Rest, "/pellak/rest/schoolMarket/upload", picture).value["result"], 0);
    // The buyer's token is logged in, but the "userId" part names user 1, so being logged in alone
    // is not enough.
    EXPECT_EQ(
        client.multipart(Family::Rest, "/pellak/rest/schoolMarket/upload", picture, buyer).value["result"],
        0);
    const Answer photo = client.multipart(Family::Rest, "/pellak/rest/schoolMarket/upload", picture, seller);
    ASSERT_EQ(photo.value["result"], 1) << photo.body;
    const std::string photoId = std::to_string(photo.value["photoId"].get<int>());
    // The list of pictures names the upload and also 999, an id this test never uploaded. The
    // goods are still saved, and the detail read further down must show one picture.
    const Fields goods = {{"userId", "1"},
                          {"name", "台式风扇"},
                          {"price", "25"},
                          {"detail", "夏天用"},
                          {"imageIds", photoId + ",999"}};
    // send uses the token without a login, so the otherwise valid goods are refused even though
    // "userId" names an existing user.
    EXPECT_EQ(send(Family::Rest, "rest/schoolMarket/save", goods).value["result"], 0) << "no login";
    const json saved = as(seller, "rest/schoolMarket/save", goods);
    ASSERT_EQ(saved["result"], 1);
    const std::string id = std::to_string(saved["id"].get<int>());
    json detail = as(buyer, "rest/schoolMarket/queryDetail", {{"productId", id}})["obj"];
    ASSERT_EQ(detail["imgDTOList"].size(), 1u);
    // 0 means that the user asking has not collected these goods; after a collection the id of
    // that collection stands here.
    EXPECT_EQ(detail["collectId"], 0);
    EXPECT_EQ(detail["userDTO"]["id"], 1);
    EXPECT_EQ(detail["status"], "selling");
    // The uploaded picture comes back from the image host.
    const std::string address = detail["imgDTOList"][0]["imgPath"];
    const std::string image = standIn.settings().at("ImageServer");
    // rfind with position 0 tests for a prefix. It has to hold before the next line cuts
    // image.size() characters off the address, or the path left over would be meaningless.
    ASSERT_EQ(address.rfind(image, 0), 0u);
    EXPECT_EQ(client.get(Family::Image, "/" + address.substr(image.size())).body, "JPEGDATA");

    struct Change {
        const char* name;
        std::string who;
        std::string path;
        Fields fields;
        int result;
    };
    // The buyer's rows name the seller in "userId" and still fail, since the token decides who is
    // acting. The refused rows come first, while the goods are still on sale at 25, and the read
    // after the loop must find only the seller's two changes.
    const std::vector<Change> changes = {
        {"edit by another user naming the seller",
         buyer,
         "rest/schoolMarket/update",
         {{"userId", "1"}, {"productId", id}, {"price", "1"}},
         0},
        {"status by another user",
         buyer,
         "rest/schoolMarket/updateCommodityStatus",
         {{"userId", "1"}, {"productId", id}, {"status", "sold"}},
         0},
        {"unknown status",
         seller,
         "rest/schoolMarket/updateCommodityStatus",
         {{"productId", id}, {"status", "stolen"}},
         0},
        {"status by the seller",
         seller,
         "rest/schoolMarket/updateCommodityStatus",
         {{"productId", id}, {"status", "sold"}},
         1},
        {"edit by the seller", seller, "rest/schoolMarket/update", {{"productId", id}, {"price", "30"}}, 1},
    };
    for (const auto& c : changes) {
        EXPECT_EQ(as(c.who, c.path, c.fields)["result"], c.result) << c.name;
    }
    detail = as(seller, "rest/schoolMarket/queryDetail", {{"productId", id}})["obj"];
    EXPECT_EQ(detail["status"], "sold");
    EXPECT_EQ(detail["price"], "30");

    const json collected = as(buyer, "rest/schoolMarket/addCollect", {{"userId", "2"}, {"productId", id}});
    ASSERT_EQ(collected["result"], 1);
    // The buyer's detail now carries the id of the collection, while the seller's, read next,
    // still carries 0: the member is filled in for whoever asks.
    EXPECT_EQ(as(buyer, "rest/schoolMarket/queryDetail", {{"productId", id}})["obj"]["collectId"],
              collected["id"]);
    EXPECT_EQ(as(seller, "rest/schoolMarket/queryDetail", {{"productId", id}})["obj"]["collectId"], 0);
    const std::string collectId = std::to_string(collected["id"].get<int>());
    // The seller's token with the buyer's "userId" must not remove the buyer's collection. The
    // delete that follows succeeds only if this one left it in place.
    EXPECT_EQ(
        as(seller, "rest/schoolMarket/deleteCollect", {{"userId", "2"}, {"collectId", collectId}})["result"],
        0);
    EXPECT_EQ(as(buyer, "rest/schoolMarket/deleteCollect", {{"collectId", collectId}})["result"], 1);

    // Comments by the route API carry their author from the token too: a token that never logged
    // in, or one naming another user, is refused.
    EXPECT_EQ(client
                  .post(Family::Route, "/index.php?r=comment/comment",
                        {{"module", "product"}, {"productId", id}, {"userId", "2"}, {"text", "还在吗"}},
                        token)
                  .value["error"],
              403);
    // Here the token does have a login, user 2, but the fields name user 1, so the mismatch alone
    // earns the 403.
    EXPECT_EQ(client
                  .post(Family::Route, "/index.php?r=comment/comment",
                        {{"module", "product"}, {"productId", id}, {"userId", "1"}, {"text", "还在吗"}},
                        buyer)
                  .value["error"],
              403);
    EXPECT_EQ(client
                  .post(Family::Route, "/index.php?r=comment/comment",
                        {{"module", "product"}, {"productId", id}, {"userId", "2"}, {"text", "还在吗"}},
                        buyer)
                  .value["error"],
              0);
    const json comments = client
                              .post(Family::Route, "/index.php?r=comment/getcomments",
                                    {{"module", "product"}, {"productId", id}}, buyer)
                              .value;
    // Three comments were sent and one was accepted, so exactly one may be stored; a refused one
    // that was kept would make the size 2 or 3.
    ASSERT_EQ(comments["data"].size(), 1u) << comments.dump();
    EXPECT_EQ(comments["data"][0]["userId"], 2);
}

// Two ways of paging are tested: the default order continues from the lowest plain id already
// seen, and a sorted list continues by page number.
TEST_F(RouteFamiliesTest, MarketPagesPinTheRecommendedAndSortAsAWhole) {
    signInStudent();
    auto page = [&](const Fields& fields) {
        Fields all = {{"pageRowNo", "10"}};
        all.insert(all.end(), fields.begin(), fields.end());
        return send(Family::Rest, "rest/schoolMarket/queryCommodity", all).value["obj"];
    };
    const json first = page({});
    // Full pages of 10 are required here and below, because the checks index items and compare
    // whole pages.
    ASSERT_EQ(first.size(), 10u);
    std::set<int> seen;
    // Ends up as the id of the last item on the page that is not recommended. Pinned goods stand
    // out of id order, so taking the id of one of them would put the next page in the wrong place.
    int lastPlain = 0;
    for (const auto& item : first) {
        seen.insert(item["id"].get<int>());
        if (!item["recommend"].get<bool>()) {
            lastPlain = item["id"];
        }
    }
    EXPECT_TRUE(first[0]["recommend"].get<bool>());
    // Older pages after the last plain good never repeat a good, pinned ones included.
    const json older = page({{"minQueriedId", std::to_string(lastPlain)}, {"currentPageNo", "0"}});
    ASSERT_EQ(older.size(), 10u);
    for (const auto& item : older) {
        // insert reports false in its second member when the id is already in the set. As the set
        // holds the first page and grows with this one, it catches a repeat of either page.
        EXPECT_TRUE(seen.insert(item["id"].get<int>()).second) << item.dump();
    }
    // Sorted by price: the pages count from 0 and run on where the last one stopped.
    const json cheap = page({{"listOrder", "priceAsc"}});
    const json next = page({{"listOrder", "priceAsc"}, {"minQueriedId", "0"}, {"currentPageNo", "1"}});
    ASSERT_EQ(cheap.size(), 10u);
    ASSERT_EQ(next.size(), 10u);
    // Prices are strings, so they are turned into numbers first: as text "9" would sort after
    // "10". The last item of page 0 against the first of page 1 shows that the sort ran over the
    // whole list and not within each page.
    EXPECT_LE(std::stoll(cheap[9]["price"].get<std::string>()),
              std::stoll(next[0]["price"].get<std::string>()));
    EXPECT_NE(cheap[0]["id"], next[0]["id"]);
    // Every category and status is seeded.
    for (const char* type : {"1", "2", "3", "4"}) {
        EXPECT_FALSE(page({{"type", type}}).empty()) << type;
    }
    // An empty list for any of these values would mean that the seed data no longer covers that
    // filter.
    for (const char* status : {"selling", "sold", "offline"}) {
        EXPECT_FALSE(page({{"status", status}}).empty()) << status;
    }
}

// A captcha is a pair: the code the user types and the "state" that says which picture it belongs
// to. Both must match before a score is given.
TEST_F(RouteFamiliesTest, CaptchaGuardsTheScoreQueries) {
    signInStudent();
    const Fields me = {{"userId", "1"}};
    const json code = send(Family::Records, "rest/score/queryNcreCode", me).value["obj"];
    const std::string state = code["state"];
    // Keeps the person and the exam the same in each query, so that only the code and the state
    // can change the outcome.
    auto query = [&](const std::string& validCode, const std::string& captchaState) {
        return send(Family::Records, "rest/score/queryNcre",
                    {{"userId", "1"},
                     {"name", "林小雨"},
                     {"ncreDate", "1"},
                     {"ncreProvince", "33"},
                     {"ncreSubject", "26"},
                     {"examCardNum", "2633012601001234"},
                     {"validCode", validCode},
                     {"state", captchaState}})
            .value;
    };
    // A wrong code with the right state, then the right code with an invented state, get the same
    // refusal. The wrong try does not use the state up, since the next query succeeds with it.
    EXPECT_EQ(query("0000", state)["msg"], "验证码错误");
    EXPECT_EQ(query("7k3m", "made-up")["msg"], "验证码错误");
    const json result = query("7k3m", state);
    EXPECT_EQ(result["code"], 0);
    EXPECT_EQ(result["obj"]["score"], "87");
    // The reply must not give back the ID card number along with the score.
    EXPECT_FALSE(result["obj"].contains("idCardNum"));

    // A CET query by ticket needs no code; by ID card without the code it asks for a captcha.
    const Fields cet = {{"userId", "1"}, {"name", "林小雨"}};
    auto withCet = [&](Fields more) {
        Fields out = cet;
        out.insert(out.end(), more.begin(), more.end());
        return out;
    };
    EXPECT_EQ(send(Family::Records, "rest/score/queryCet", withCet({{"examCardNum", "330101261100101"}}))
                  .value["obj"]["totalScore"],
              "562");
    // The query by ID card is not answered with a score: it returns the address of a captcha
    // picture for the app to show.
    EXPECT_TRUE(send(Family::Records, "rest/score/queryCet", withCet({{"idCardNum", "330102200501011234"}}))
                    .value["obj"]
                    .contains("codeUrl"));
}

// Each request must get an answer below status 500, whatever it carries, and the login at the end
// shows that none of them harmed the server.
TEST_F(RouteFamiliesTest, HostileRequestsAreRefusedAndTheServersKeepAnswering) {
    struct Hostile {
        const char* name;
        Family family;
        std::string target;
        Fields fields;
        // Refused in the envelope; otherwise the unusable parts are left out or bounded.
        bool refused = true;
    };
    // The brackets are balanced, so this is valid JSON 10000 levels deep; a parser or destructor
    // that recurses per level could run out of stack on it.
    const std::string deep = std::string(10000, '[') + std::string(10000, ']');
    // The values sit at or beyond the limits of their types. The 23-digit id does not fit in 64
    // bits, -9223372036854775808 cannot be negated in 64 bits, and 1e999 is beyond a double. The
    // huge list is an empty array padded with 2 MiB of blanks, so only its size is unusual. The
    // rows ending in false may succeed with the bad parts ignored or bounded.
    const Hostile cases[] = {
        {"deep circle keys",
         Family::Route,
         "circle/main/circlesinfo",
         {{"userId", "1"}, {"circleKeys", deep}}},
        {"huge circle keys",
         Family::Route,
         "circle/main/circlesinfo",
         {{"userId", "1"}, {"circleKeys", "[" + std::string(2 * 1024 * 1024, ' ') + "]"}}},
        {"wrong-typed keys",
         Family::Route,
         "circle/main/circlesinfo",
         {{"userId", "1"}, {"circleKeys", R"([1,"a",null,{"circleId":[1]}])"}},
         false},
        {"deep picture list",
         Family::Route,
         "circle/main/add",
         {{"userId", "1"}, {"groupId", "1"}, {"info", deep}}},
        {"NUL in an id",
         Family::Route,
         "circle/main/info",
         {{"userId", "1"}, {"circleId", std::string("1\0", 2)}}},
        {"id overflowing",
         Family::Rest,
         "rest/schoolMarket/queryDetail",
         {{"productId", "99999999999999999999999"}}},
        {"page far away",
         Family::Rest,
         "rest/schoolMarket/queryCommodity",
         {{"currentPageNo", "9223372036854775807"}, {"pageRowNo", "-5"}},
         false},
        {"negative count",
         Family::Route,
         "circle/main/getcomments",
         {{"circleId", "1"}, {"count", "-9223372036854775808"}},
         false},
        {"order picture list of objects",
         Family::Buy,
         "cbuy/circle/QWRk",
         {{"userId", "1"}, {"cycleId", "1"}, {"image", R"({"path":1})"}}},
        {"money not a number",
         Family::Buy,
         "cbuy/order/UGF5",
         {{"userId", "1"}, {"orderId", "1001"}, {"money", "1e999"}, {"channel", "cash"}}},
    };
    for (const Hostile& c : cases) {
        SCOPED_TRACE(c.name);
        const Answer answer = send(c.family, c.target, c.fields);
        // A status of 0 means that no HTTP answer arrived at all, which is a different failure
        // from an error status.
        ASSERT_NE(answer.status, 0) << "no answer";
        EXPECT_LT(answer.status, 500) << answer.body;
        const json reply = body(answer);
        // The refusal is looked for where the reply has an "error" member; for a reply without
        // one, the status checks above stand alone.
        if (c.refused && reply.is_object() && reply.contains("error")) {
            EXPECT_NE(reply["error"], 0) << answer.body.substr(0, 200);
        }
    }
    EXPECT_EQ(client.login("13800000001", "xuesheng123", token)["error"], 0);
}

// A held route's replies wait for their release while the other routes answer; a stop lets a
// held reply go rather than waiting for it.
TEST_F(RouteFamiliesTest, AHeldRouteAnswersOnceReleasedAndTheOthersMeanwhile) {
    // Only a ceiling against hanging: the waits end as soon as their event happens, so a generous
    // value costs nothing in a passing run.
    const double bound = 30 * kit::testing::kHangGuardStretch;
    standIn.holdReplies("main/Update");
    // The call blocks until its reply is let go, so it needs a thread of its own. This future must
    // stay declared before the guard below: locals are destroyed in reverse order, so the release
    // comes first and the future's destructor, which waits for the task, can finish.
    auto held = std::async(std::launch::async, [&] { return client.route("main/Update", {}, token); });
    // A failed check below must not leave the reply held (the future waits for it as it goes).
    const std::shared_ptr<void> letGo(nullptr, [&](void*) { standIn.releaseReplies("main/Update"); });
    // Waits until the reply is really being held. Without this the next check could pass merely
    // because the request had not arrived yet.
    ASSERT_TRUE(standIn.awaitHeldReply("main/Update", bound));
    // A wait of zero only asks for the state: a timeout means that the call is still blocked.
    EXPECT_EQ(held.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
    EXPECT_EQ(client.route("config/advert", {}, token).value["error"], 0);
    standIn.releaseReplies("main/Update");
    const Answer released = held.get();
    EXPECT_EQ(released.status, 200);
    EXPECT_EQ(released.value["error"], 0);
    // The release lifts the hold itself and not just the one reply, so a later request to the same
    // route is answered at once.
    EXPECT_EQ(client.route("main/Update", {}, token).value["error"], 0);

    standIn.holdReplies("main/Update");
    auto stopped = std::async(std::launch::async, [&] { return client.route("main/Update", {}, token); });
    EXPECT_TRUE(standIn.awaitHeldReply("main/Update", bound));
    // Stops with a reply still held. Only the return of the client's call is checked next, within
    // the bound, and not what it received.
    standIn.stop();
    EXPECT_EQ(stopped.wait_for(std::chrono::duration<double>(bound)), std::future_status::ready);
}

TEST_F(RouteFamiliesTest, HostsServeOnlyWhatTheyHold) {
    struct Fetch {
        const char* name;
        Family family;
        std::string path;
        int status;
    };
    // The climbs out of the served folder are tried both plainly and with the dots
    // percent-encoded, since "%2e%2e" decodes to "..". They get the same 404 as a file that does
    // not exist, so the answer does not reveal whether the target is there.
    const Fetch cases[] = {
        {"seed picture", Family::Image, "/seed/avatar_lin@2x.png", 200},
        {"picture that is not there", Family::Image, "/seed/nothing.png", 404},
        {"climbing out of the pictures", Family::Image, "/seed/../../CMakeCache.txt", 404},
        {"encoded climb", Family::Image, "/seed/%2e%2e/%2e%2e/CMakeCache.txt", 404},
        {"unknown object", Family::Image, "/10/1/head/abc", 404},
        {"page", Family::Page, "/index.html", 200},
        {"folder index", Family::Page, "/", 200},
        {"climbing out of the pages", Family::Page, "/../keys/reply_private_key.pem", 404},
        {"encoded climb out of the pages", Family::Page, "/%2e%2e/keys/reply_private_key.pem", 404},
        {"page package", Family::Page, "/html5.zip", 200},
    };
    for (const Fetch& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(client.get(c.family, c.path).status, c.status);
    }
}

TEST_F(RouteFamiliesTest, UploadStoreNeedsAnIssuedTokenAndAPlainKey) {
    signInStudent();
    // The token for the upload host comes from the route API, on behalf of the logged-in student;
    // it is not the session token.
    const std::string uploadToken =
        send(Family::Route, "user/identification/getqiniutoken", {}).value["data"]["token"];
    ASSERT_FALSE(uploadToken.empty());
    struct Upload {
        const char* name;
        std::string token;
        std::string key;
        int status;
    };
    // The rows share one store and depend on their order: "the same key again" gets 614 because
    // the row before it took the key, and its bytes differ, as they are made from the row's name.
    // The NUL row gives length 6 to keep the "x" after the embedded byte.
    const Upload cases[] = {
        {"unknown token", "up-never", "10/1/head/a1", 401},
        {"no token", "", "10/1/head/a1", 401},
        {"climbing key", uploadToken, "../../etc/passwd", 400},
        {"absolute key", uploadToken, "/tmp/x", 400},
        {"backslash key", uploadToken, "10\\1", 400},
        {"NUL in key", uploadToken, std::string("10/1\0x", 6), 400},
        {"key of the app", uploadToken, "10/1/head/0123456789abcdef", 200},
        {"the same key again", uploadToken, "10/1/head/0123456789abcdef", 614},
        {"key chosen by the store", uploadToken, "", 200},
        // The same bytes again (the name makes the picture): the key the store chose names them,
        // so the second put finds them there and succeeds.
        {"key chosen by the store", uploadToken, "", 200},
    };
    for (const Upload& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Client::Part> parts = {
            {"file", "PICTURE-" + std::string(c.name), "upload.jpg", "image/jpeg"}};
        // An empty token or key leaves its part out of the form altogether, so these rows test a
        // missing field and not one sent empty.
        if (!c.token.empty()) {
            parts.push_back({"token", c.token, "", ""});
        }
        if (!c.key.empty()) {
            parts.push_back({"key", c.key, "", ""});
        }
        const Answer answer = client.multipart(Family::Upload, "/", parts);
        EXPECT_EQ(answer.status, c.status) << answer.body;
        if (c.status == 200) {
            // The key is read from the reply because the store may have chosen it. Fetching it
            // from the image host shows that what is uploaded on one host is served by the other.
            const std::string key = answer.value["key"];
            EXPECT_EQ(client.get(Family::Image, "/" + key).body, "PICTURE-" + std::string(c.name));
        }
    }
}

} // namespace

// Refusing, every family with an envelope answers status 200 with its own refusal, which its
// readers take as one, and handles nothing: a write is not kept. The hosts of files fail outright.
TEST_F(RouteFamiliesTest, RefusingEveryFamilyTurnsStepsDownInItsEnvelopeAndKeepsNothing) {
    signInStudent();
    // The snapshot and the login are both made before refusing starts; the rows are compared with
    // it at the end.
    const auto circles = standIn.rowsOf("circles");
    standIn.setRefusingAll(true);
    struct Refused {
        const char* name;
        Family family;
        std::string target;
        // The member its readers test, with the value that says no, and where its message stands.
        const char* member;
        int value;
        // Names the member that holds the text; "data.msg" stands for a "msg" inside "data".
        const char* message;
    };
    // The same REST request appears twice because its refusal says no in two ways at once,
    // "result" 0 with "msg" and "error" 1 with "message", for readers that test one or the other.
    const Refused cases[] = {
        {"route API write", Family::Route, "circle/main/delete", "error", 1, "message"},
        {"route API read", Family::Route, "circle/main/groups", "error", 1, "msg"},
        {"buy server", Family::Buy, "cbuy/order/UGF5", "error", 1, "data.msg"},
        {"REST server", Family::Rest, "rest/blackUser/add", "result", 0, "msg"},
        {"REST records", Family::Records, "rest/contact/queryContactList", "code", 1, "msg"},
        {"alternate records", Family::AlternateRecords, "rest/contact/queryContactList", "code", 1, "msg"},
        {"REST read by its error", Family::Rest, "rest/blackUser/add", "error", 1, "message"},
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.name);
        const Answer answer =
            send(c.family, c.target, {{"userId", "1"}, {"circleId", "1"}, {"schoolId", "10"}});
        // Status 200 matters: a reader that looks only at HTTP errors would not see this refusal,
        // so the envelope has to carry it.
        EXPECT_EQ(answer.status, 200) << answer.body;
        ASSERT_TRUE(answer.value.is_object()) << answer.body;
        EXPECT_EQ(answer.value[c.member].get<int>(), c.value) << answer.body;
        const std::string where = c.message;
        // Only the one nested place in the table is handled; any other name is taken as a
        // top-level member. The reference points into answer, which lives until the end of this
        // pass.
        const json& message =
            where == "data.msg" ? answer.value["data"]["msg"] : answer.value[std::string(c.message)];
        EXPECT_EQ(message, standin::kRefusingText) << answer.body;
    }
    // The upload host has no envelope to say no in, so here the HTTP status itself is the refusal.
    EXPECT_EQ(client.multipart(Family::Upload, "/", {{"file", "PICTURE", "up.jpg", "image/jpeg"}}).status,
              500);
    // The first row asked to delete post 1; equal rows show that the request was turned down
    // before it touched the data.
    EXPECT_EQ(standIn.rowsOf("circles"), circles);
    standIn.setRefusingAll(false);
    // The same read that was refused above works again, so the switch leaves no lasting effect.
    EXPECT_EQ(send(Family::Route, "circle/main/groups", {{"userId", "1"}}).value["error"], 0);
}
