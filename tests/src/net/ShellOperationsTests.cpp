// The shell's operations: routes, transports and fields; what each block receives on success,
// refusal, a reply of the wrong shape and a network failure (always exactly one block).

#include "Entity/GuideTipsVO.h"
#include "Entity/SchoolSelectVO.h"
#include "PortAPIFixture.h"
#include "kit/foundation/Json.h"
#include "kit/net/OperationQueue.h"
#include "net/PortAPI+Shell.h"
#include "support/ServedReplies.h"

namespace pellak::testing {
namespace {

using kit::testing::ServerReply;

// Runs the shell's PortAPI operations against a scripted server and checks both ends of each call:
// the request that went out and the block that came back. A test scripts the reply for a route,
// calls the operation with the blocks of a fresh Outcome, waits for it, and then reads the Outcome
// or the recorded requests. The script has to be in place before the call, because the request may
// go out at once. The refusal and wrong-shape tests walk one shared table of calls, while the
// field test has its own rows with expected fields.
class ShellOperationsTest : public PortAPITest {};

// How one operation was sent.
struct Sending {
    const char* route;
    const char* method;
    // True for operations sent through the token layer, which are recognised below by the missing
    // User-Agent header.
    bool token;
    // A lower bound, not the full list: each pair must arrive with this value, and a further field
    // in the request does not fail the row.
    std::vector<std::pair<const char*, const char*>> fields;
    // Keys that must not be sent at all, not even with an empty value.
    std::vector<const char*> absent;
    // Runs the operation with the fixture's sender and the row's own Outcome.
    std::function<void(kit::Object&, Outcome&)> call;
};

TEST_F(ShellOperationsTest, RoutesTransportsAndFields) {
    // These outlive the table because its calls capture them by reference. The three tip rows
    // share one list, which is harmless here since its contents are not checked.
    std::vector<std::shared_ptr<SchoolSelectVO>> schools;
    std::vector<std::shared_ptr<GuideTipsVO>> tips;
    std::string advert;
    // The last three rows differ only in the id passed to guideTIps: "3" is sent as lastId, while
    // "(null)" and a lone space count as no id and leave the field out.
    const Sending cases[] = {
        {"config/advert",
         "GET",
         true,
         {{"from", "ios"}, {"schoolId", "10"}, {"userId", "42"}},
         {},
         [&](auto& s, auto& o) { PortAPI::AdvertSeccend(s, o.result(advert), o.failed()); }},
        {"config/clickAdv",
         "POST",
         true,
         {{"advId", "77"}, {"from", "ios"}, {"userId", "42"}},
         {},
         [&](auto& s, auto& o) { PortAPI::ClickAdvert(s, "77", o.success(), o.failed()); }},
        {"main/Update",
         "POST",
         true,
         {{"from", "ios"}, {"version", "1.4.1"}, {"userId", "42"}},
         {},
         [&](auto& s, auto& o) { PortAPI::searchInServer(s, o.received(), o.failed()); }},
        {"config/CollectionSchool",
         "POST",
         true,
         {},
         {"schoolId", "from", "userId"},
         [&](auto& s, auto& o) { PortAPI::getCollectionSchool(s, o.result(schools), o.failed()); }},
        {"config/Tips",
         "POST",
         false,
         {{"lastId", "3"}, {"from", "ios"}},
         {},
         [&](auto& s, auto& o) { PortAPI::guideTIps(s, kit::Value("3"), o.result(tips), o.failed()); }},
        {"config/Tips",
         "POST",
         false,
         {},
         {"lastId"},
         [&](auto& s, auto& o) { PortAPI::guideTIps(s, kit::Value("(null)"), o.result(tips), o.failed()); }},
        {"config/Tips",
         "POST",
         false,
         {},
         {"lastId"},
         [&](auto& s, auto& o) { PortAPI::guideTIps(s, kit::Value(" "), o.result(tips), o.failed()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.route);
        // Three rows use the route config/Tips, so earlier requests have to go before the count of
        // one below can hold for each of them.
        server.clearRequests();
        // One envelope answers every row, whatever payload the operation reads. The checks that
        // follow concern the request, not which block ran.
        script(c.route, R"({"error":0,"data":{}})");
        Outcome outcome;
        c.call(*sender, outcome);
        finish(outcome);
        const auto requests = sent(c.route);
        // Has to stop the test on a mismatch, because the first request is read next.
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].method, c.method);
        // The token layer's requests and the plain ones alike carry the session token; only the
        // token layer's replace every header field (no User-Agent).
        EXPECT_EQ(requests[0].header("token"), "tok");
        // For config/advert, token is true and the header must be missing; for config/Tips it is
        // false and the header must be there.
        EXPECT_EQ(requests[0].header("User-Agent").has_value(), !c.token);
        for (const auto& [key, value] : c.fields) {
            EXPECT_EQ(requests[0].param(key), value) << key;
        }
        for (const char* key : c.absent) {
            EXPECT_FALSE(requests[0].hasParam(key)) << key;
        }
    }

    // The visit log has no blocks; its request still goes out.
    server.clearRequests();
    script("user/Identification/Visit", R"({"error":1})");
    PortAPI::upLoadUrl(*sender, "http://web/page.html?a=1");
    // No block tells when the visit log is finished, so an empty operation queue serves as the
    // signal.
    ASSERT_TRUE(kit::testing::runUntil(
        [&] { return HTTP::avaliableHttpOperationQueue(*sender)->operationCount() == 0; }, 20));
    const auto visit = sent("user/Identification/Visit")[0];
    EXPECT_EQ(visit.method, "POST");
    // The address has its own question mark and equals sign, so this also shows that it arrives
    // whole as one field and is not split into several.
    EXPECT_EQ(visit.param("url"), "http://web/page.html?a=1");
    EXPECT_EQ(visit.header("token"), "tok");
}

TEST_F(ShellOperationsTest, SuccessHandsOnTheRecords) {
    script("config/advert", kit::testing::served::kAdvert);
    std::string advert;
    Outcome outcome;
    PortAPI::AdvertSeccend(*sender, outcome.result(advert), outcome.failed());
    finish(outcome);
    // The advert is handed on as JSON text. Parsing both sides compares the values and leaves
    // spacing out of it.
    EXPECT_EQ(kit::json::parse(advert), kit::json::parse(R"({"id":"5","img":"http://a.png","keep":"3000"})"));

    // Three entries at places 0, 1 and 2: the text "junk" is dropped, so two records remain, and
    // the second of them keeps num 2 instead of moving up to 1. The number 10 also has to come out
    // as the text "10".
    script(
        "config/CollectionSchool",
        R"({"error":0,"data":[{"id":10,"name":"示范大学","appName":"校园","area":"杭州"},"junk",{"id":"17"}]})");
    std::vector<std::shared_ptr<SchoolSelectVO>> schools;
    Outcome listed;
    PortAPI::getCollectionSchool(*sender, listed.result(schools), listed.failed());
    finish(listed);
    ASSERT_EQ(schools.size(), 2u);
    EXPECT_EQ(schools[0]->select_id, "10");
    EXPECT_EQ(schools[0]->clientName, "校园");
    EXPECT_EQ(schools[0]->num, 0);
    EXPECT_EQ(schools[1]->num, 2); // its place in the reply

    for (const char* body : {R"({"error":0})", R"({"error":0,"data":null})", R"({"error":0,"data":[]})"}) {
        script("config/Tips", body);
        // Starts with one record in it, so an empty list afterwards proves that the block ran and
        // delivered nothing, not that the list was left untouched.
        std::vector<std::shared_ptr<GuideTipsVO>> tips{GuideTipsVO::create()};
        Outcome none;
        PortAPI::guideTIps(*sender, kit::Value(), none.result(tips), none.failed());
        finish(none);
        EXPECT_EQ(none.successes, 1) << body;
        EXPECT_TRUE(tips.empty()) << body;
    }
    script("config/Tips", kit::testing::served::kTips);
    std::vector<std::shared_ptr<GuideTipsVO>> tips;
    Outcome tipped;
    PortAPI::guideTIps(*sender, kit::Value(), tipped.result(tips), tipped.failed());
    finish(tipped);
    ASSERT_EQ(tips.size(), 1u);
    EXPECT_EQ(tips[0]->guideid, "8");
    EXPECT_EQ(tips[0]->text, "点这里");

    script("main/Update", kit::testing::served::kNewestVersion);
    Outcome version;
    PortAPI::searchInServer(*sender, version.received(), version.failed());
    finish(version);
    EXPECT_EQ(version.value["version"].textOr(), "2.10.0");
    // Stands for the whole test: none of the successes above, the empty tip lists included, may
    // show a message to the user.
    EXPECT_TRUE(toasts().empty());
}

// One call of each operation that has blocks.
std::vector<std::pair<const char*, std::function<void(kit::Object&, Outcome&)>>> everyOperation() {
    // The calls capture nothing and get sender and Outcome only when run, so the table can safely
    // be returned by value.
    return {
        {"config/advert",
         [](auto& s, auto& o) {
             // Counts the success and drops the text, since there is no variable here that could
             // receive it.
             PortAPI::AdvertSeccend(
                 s, [&o](const std::string&) { ++o.successes; }, o.failed());
         }},
        {"config/clickAdv", [](auto& s, auto& o) { PortAPI::ClickAdvert(s, "1", o.success(), o.failed()); }},
        {"main/Update", [](auto& s, auto& o) { PortAPI::searchInServer(s, o.received(), o.failed()); }},
        {"config/CollectionSchool",
         [](auto& s, auto& o) {
             PortAPI::getCollectionSchool(
                 s, [&o](const auto&) { ++o.successes; }, o.failed());
         }},
        {"config/Tips",
         [](auto& s, auto& o) {
             PortAPI::guideTIps(
                 s, kit::Value(), [&o](const auto&) { ++o.successes; }, o.failed());
         }},
    };
}

TEST_F(ShellOperationsTest, RefusalsReachTheFailedBlock) {
    for (const auto& [route, call] : everyOperation()) {
        // The message is a text that looks like a number, and it must reach the advert's block as
        // the text "404".
        script(route, R"({"error":1,"message":"404","data":[]})");
        Outcome outcome;
        call(*sender, outcome);
        finish(outcome);
        // Stops here on a mismatch, because the failure is read through its optional next.
        ASSERT_EQ(outcome.failures, 1) << route;
        EXPECT_FALSE(outcome.failure->isNetworkFailure()) << route;
        // Only the advert hands on the server's text.
        EXPECT_EQ(outcome.failure->value,
                  std::string(route) == "config/advert" ? kit::Value("404") : kit::Value())
            << route;
    }
}

TEST_F(ShellOperationsTest, WrongShapesCallTheFailedBlockOnceAndNetworkFailuresOnlyWhereTheyAreTold) {
    // The names matter as much as the replies: the loop below takes a name beginning with "data"
    // to mean that an envelope came back with a wrong payload. A new reply has to follow this.
    auto replies = hostileReplies();
    replies.emplace_back("data a text", ServerReply::json(R"({"error":0,"data":"x"})"));
    replies.emplace_back("data a number", ServerReply::json(R"({"error":0,"data":5})"));
    for (const auto& [route, call] : everyOperation()) {
        for (const auto& [name, reply] : replies) {
            // The tap report needs nothing of the payload.
            if (std::string(route) == "config/clickAdv" && std::string(name).starts_with("data")) {
                continue;
            }
            script(route, reply);
            // The advert fetch and the tap report call nothing when no envelope came back.
            const bool envelope = std::string(name).starts_with("data");
            // For config/advert, "data a text" has an envelope and expects one failure, while a
            // name without that beginning expects none. The tap report is silent throughout, as
            // its "data" replies were skipped above.
            const bool silent = std::string(route) == "config/clickAdv" ||
                                (std::string(route) == "config/advert" && !envelope);
            Outcome outcome;
            call(*sender, outcome);
            if (silent) {
                ASSERT_TRUE(kit::testing::runUntil(
                    [&] { return HTTP::avaliableHttpOperationQueue(*sender)->operationCount() == 0; }, 20));
                // Gives a block that comes late the chance to run, so the zero counts below mean
                // something.
                kit::testing::runUntilIdle();
            } else {
                finish(outcome);
            }
            EXPECT_EQ(outcome.failures, silent ? 0 : 1) << route << ": " << name;
            EXPECT_EQ(outcome.successes, 0) << route << ": " << name;
            // Holds when no failure was delivered; when one was, it must have a text to show.
            EXPECT_FALSE(outcome.failure && outcome.failure->text().empty()) << route << ": " << name;
        }
    }
    // The version, school and tip operations hand on the error's text.
    script("main/Update", ServerReply::json("{}", 500));
    Outcome version;
    PortAPI::searchInServer(*sender, version.received(), version.failed());
    finish(version);
    ASSERT_TRUE(version.failure->value.isText());
    EXPECT_EQ(*version.failure->value.text(), version.failure->error->localizedDescription());
}

TEST_F(ShellOperationsTest, StoreLookupGivesTheFirstResultOrNothing) {
    // Sends the store lookup to the scripted server, under a path the test can script like any
    // other route.
    kit::Settings::override("StoreLookupServer", kit::Value(server.url("/CN/lookup")));
    kit::Settings::override("AppStoreId", kit::Value("123"));
    struct Case {
        ServerReply reply;
        kit::Value expected;
    };
    const Case cases[] = {
        {ServerReply::json(R"({"results":[{"version":"2.0"},{"version":"1.0"}]})"),
         kit::json::parse(R"({"version":"2.0"})")},
        {ServerReply::json(R"({"results":[]})"), kit::Value()},
        {ServerReply::json(R"({"results":"x"})"), kit::Value()},
        {ServerReply::json("[]"), kit::Value()},
        {ServerReply::json("{}", 500), kit::Value()},
        {ServerReply::text("", "application/json"), kit::Value()},
    };
    for (const auto& c : cases) {
        script("/CN/lookup", c.reply);
        Outcome outcome;
        // A marker that the operation has to overwrite. Without it, an empty result could not be
        // told from a block that never set the value.
        outcome.value = kit::Value("unset");
        PortAPI::searchInAppStrore(*sender, outcome.received(), outcome.failed());
        finish(outcome);
        // Holds for the status 500 and the empty body too: a failed lookup arrives at the success
        // block as an empty value, not at the failed block.
        EXPECT_EQ(outcome.successes, 1);
        EXPECT_EQ(outcome.value, c.expected);
    }
    const auto request = sent("/CN/lookup").back();
    // Comparing the whole query shows that the id is sent alone, without the fields the shell's
    // own routes add.
    EXPECT_EQ(request.query, "id=123");
    EXPECT_FALSE(request.hasParam("schoolId"));
}

} // namespace
} // namespace pellak::testing
