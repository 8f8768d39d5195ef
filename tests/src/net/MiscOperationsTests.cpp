// Likers, QR-code sign-in, score menu, class contacts, banner and app data: requests, records,
// toasts and failure roads.

#include "Entity/CircleUserVO.h"
#include "Entity/ModuleVO.h"
#include "PortAPIFixture.h"
#include "net/PortAPI+Misc.h"

namespace pellak::testing {
namespace {

// Runs a handful of app operations against the loopback server and checks the request sent, the
// value delivered and the toasts shown. The first test hands a table to the fixture's
// checkOperations, which plays a success, a refusal and a set of broken replies for each row. The
// other tests script single replies by route or path, let an Outcome collect what the blocks
// receive, and wait in finish before checking it. They cover what the table does not: a fixed
// failure text, odd envelope values and empty arguments.
class MiscOperationsTest : public PortAPITest {};

TEST_F(MiscOperationsTest, ByTheTable) {
    // The class contacts row expects classGradeId 501, which addressList does not take as an
    // argument, so the number must be stored before the table runs.
    kit::UserDefaults::standard().setObject(kit::Value("501"), "userClassNumber");
    checkOperations({
        {"likers",
         "circle/main/getthumbs",
         "GET",
         true,
         R"({"error":0,"data":[{"nickname":"甲","user_id":7,"circle_id":3,"gmtCreate":"2025-12-12 09:00:00",
             "organization_name":"院"},"x"]})",
         {{"circleId", "3"}, {"circleRedisKey", "k"}, {"count", "20"}, {"gmtCreate", "0"}},
         {},
         [](auto& s, auto& o) {
             // The block receives a typed list; listValue wraps it into one value so that the
             // row's check can read it from the outcome.
             PortAPI::getThumList(
                 s, kit::Value("3"), kit::Value("k"), "0", 20,
                 [&o](const auto& list) { ++o.successes, o.value = listValue(list); }, o.failed());
         },
         [](const Outcome& o) {
             // The reply holds one record and the bare text "x". The text is dropped, so one of
             // two entries remains, and the assertion ends the check before at(0) could meet an
             // empty list.
             ASSERT_EQ(o.value.count(), 1u);
             const auto liker = o.value.at(0).objectAs<CircleUserVO>();
             // The reply sends user_id and circle_id as the numbers 7 and 3, while the record
             // gives them back as text.
             EXPECT_EQ(liker->userId, "7");
             EXPECT_EQ(liker->circleId, "3");
             EXPECT_EQ(liker->organizationName, "院");
         },
         {},
         {"拒绝"},
         {"*"}},
        {"sign in",
         "activity/signin/U2lnbmlu",
         "GET",
         true,
         R"({"error":0,"data":{"time":"2026-01-05 10:00:00"}})",
         {{"userId", "42"}, {"activityId", "5"}, {"qrcodeId", "q1"}},
         {},
         [](auto& s, auto& o) {
             // The check below expects the text "1" here, not the time from the reply's data. The
             // three empty lists after it say that success, refusal and network failure all pass
             // without a toast.
             PortAPI::QianDaoBarCode(
                 s, "5", "q1", [&o](const std::string& t) { ++o.successes, o.value = kit::Value(t); },
                 o.failed());
         },
         [](const Outcome& o) { EXPECT_EQ(o.value.textOr(), "1"); },
         {},
         {},
         {}},
        {"score menu",
         "config/scoreList",
         "GET",
         true,
         R"({"error":0,"data":[{"name":"四级"},"x",{"name":"成绩"}]})",
         {{"schoolId", "10"}},
         {},
         [](auto& s, auto& o) {
             PortAPI::ScoreList(
                 s, [&o](const auto& list) { ++o.successes, o.value = listValue(list); }, o.failed());
         },
         [](const Outcome& o) {
             // Of three entries the text in the middle is skipped and the order kept, so 成绩 moves
             // from index 2 to index 1.
             ASSERT_EQ(o.value.count(), 2u);
             EXPECT_EQ(o.value.at(1).objectAs<ModuleVO>()->name, "成绩");
         },
         {},
         {"拒绝"},
         {}},
        {"class contacts",
         "/records/pellak/rest/contact/queryContactList",
         "GET",
         false,
         R"({"code":0,"classGradeDTOList":[{"name":"甲"}]})",
         {{"classGradeId", "501"}},
         {},
         [](auto& s, auto& o) { PortAPI::addressList(s, o.received(), o.failed()); },
         [](const Outcome& o) { EXPECT_EQ(o.value.count(), 1u); },
         {},
         {},
         {},
         R"({"code":1,"msg":"拒绝"})"},
        {"banner",
         "config/SE9NRV9JTUFHRQ",
         "GET",
         true,
         R"({"error":0,"data":[{"id":"1","title":"运动会","img":"http://img/b.png",)"
         R"("click":{"id":"81","type":"in","data":"201001","dataId":"1","description":"运动会"}}]})",
         {},
         {},
         [](auto& s, auto& o) { PortAPI::getMainBanner(s, o.received(), o.failed()); },
         nullptr,
         {},
         {},
         {}},
        {"app data",
         "main/protocol",
         "GET",
         true,
         R"({"error":0,"data":{"title":"用户协议","content":"欢迎使用"}})",
         {},
         {},
         [](auto& s, auto& o) { PortAPI::getAppData(s, o.received(), o.failed()); },
         nullptr,
         {},
         {"拒绝"},
         {"*"}},
    });
}

TEST_F(MiscOperationsTest, SignInRefusalsSayTheFixedTextWhateverTheServerSaid) {
    for (const char* reply :
         {R"({"error":1,"msg":"不在签到时间"})", R"({"error":1,"message":"已签到"})", R"({"error":1})"}) {
        script("activity/signin/U2lnbmlu", reply);
        Outcome outcome;
        // A refusal has to work without a success block; finish is satisfied by the failure block
        // alone.
        PortAPI::QianDaoBarCode(*sender, "5", "q", nullptr, outcome.failed());
        finish(outcome);
        EXPECT_EQ(outcome.failure->value.textOr(), "签到失败") << reply;
    }
}

// The route envelope's `error` read as an integer: left out or null it is 0, so the reply is a
// success; anything but a number or a text in its place is no 0.
TEST_F(MiscOperationsTest, TheRouteEnvelopeReadsAMissingErrorAsZero) {
    // The second reply carries no data at all and still succeeds, so sign-in depends on `error`
    // alone. The text "0" and the number 0.0 both read as 0, while "2" reads as 2 and is refused.
    const std::pair<const char*, bool> replies[] = {
        {R"({"data":{}})", true},    {R"({"error":null})", true}, {R"({"error":"0"})", true},
        {R"({"error":0.0})", true},  {R"({"error":1})", false},   {R"({"error":"2"})", false},
        {R"({"error":[0]})", false}, {R"({"error":{}})", false},
    };
    for (const auto& [reply, succeeds] : replies) {
        script("activity/signin/U2lnbmlu", reply);
        Outcome outcome;
        PortAPI::QianDaoBarCode(
            *sender, "5", "q", [&outcome](const std::string&) { ++outcome.successes; }, outcome.failed());
        finish(outcome);
        // Since finish has already checked that exactly one block ran, 0 successes here means the
        // failure block ran.
        EXPECT_EQ(outcome.successes, succeeds ? 1 : 0) << reply;
    }
}

TEST_F(MiscOperationsTest, EmptyIdsAreLeftOutAndNoClassSendsAnEmptyOne) {
    script("circle/main/getthumbs", R"({"error":0})");
    Outcome likers;
    // A blank text and the literal "(null)" both count as empty ids, while the time is passed
    // through unchanged.
    PortAPI::getThumList(
        *sender, kit::Value(" "), kit::Value("(null)"), "2025-12-12 09:00:00", 20,
        [&](const auto&) { ++likers.successes; }, likers.failed());
    finish(likers);
    auto request = sent("circle/main/getthumbs").back();
    EXPECT_FALSE(request.hasParam("circleId"));
    EXPECT_FALSE(request.hasParam("circleRedisKey"));
    EXPECT_EQ(request.param("gmtCreate"), "2025-12-12 09:00:00");

    script("/records/pellak/rest/contact/queryContactList", R"({"code":"0"})");
    Outcome contacts;
    // The preset value shows that the success block really delivered none: the reply has no list,
    // and without a delivery "unset" would remain.
    contacts.value = kit::Value("unset");
    PortAPI::addressList(*sender, contacts.received(), contacts.failed());
    finish(contacts);
    EXPECT_TRUE(contacts.value.isNone());
    // Nothing in this test stores a class number. Both checks are needed, because the field must
    // be present and also empty, unlike the liker ids above, which are left out.
    EXPECT_TRUE(sent("/records/pellak/rest/contact/queryContactList").back().hasParam("classGradeId"));
    EXPECT_EQ(sent("/records/pellak/rest/contact/queryContactList").back().param("classGradeId"), "");
}

} // namespace
} // namespace pellak::testing
