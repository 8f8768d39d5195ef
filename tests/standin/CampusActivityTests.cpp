// The route API's campus activities on the stand-in: the organiser's and the participant's lists,
// participant lists and their search, and the changes, each made only with the session token of
// the user who may make it (both roads shown).

#include "StandInClient.h"

#include "support/StandIn.h"

#include "standin/src/Common.h"

#include "kit/graphics/Image.h"
#include "kit/graphics/QR.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using namespace standin::testing;
using standin::Family;

constexpr const char* kOfficer = "13800000003";
constexpr const char* kStudent = "13800000001";

// Gives the tests tokens tied to a user by a login, and short ways to call a route and read a
// counter. A refusal is read from the error field of the JSON answer, not from the HTTP status.
class CampusActivityTest : public kit::testing::StandInTest {
protected:
    Client client{standIn};

    // A token tied to the user by a login.
    std::string loggedIn(const std::string& account, const std::string& password) {
        const std::string token = client.token();
        const json session = client.login(account, password, token);
        // This is not a fatal check because GoogleTest allows those only in functions returning
        // void. A failed login is recorded and the token is returned all the same.
        EXPECT_EQ(session.value("error", -1), 0) << session.dump();
        return token;
    }
    std::string officer() { return loggedIn(kOfficer, "ganbu123"); }
    std::string student() { return loggedIn(kStudent, "xuesheng123"); }

    // Callers read fields with a fallback that makes a missing one fail the check: -1 where error
    // must be 0, and 0 where an error is expected.
    json call(const std::string& route, const Fields& fields, const std::string& token) {
        return client.route(route, fields, token).value;
    }
    // Reads one counter of activity 101. Counters arrive as text, hence the conversion, and a
    // missing key gives -1.
    int count(const std::string& token, const char* key) {
        return std::stoi(
            call("activity/ActManage/Hq5rmSw", {{"activityId", "101"}}, token)["data"].value(key, "-1"));
    }
};

TEST_F(CampusActivityTest, OrganiserListPagesFiltersBySponsorAndMonths) {
    const std::string token = officer();
    // The school has 15 activities in pages of 10, numbered from zero: page 0, the default, holds
    // 10, page 1 holds 5 and page 2 none.
    const json first = call("Bactivity/main/List", {{"school_id", "10"}}, token);
    ASSERT_EQ(first.value("error", -1), 0) << first.dump();
    EXPECT_EQ(first["data"]["activities"].size(), 10U);
    EXPECT_EQ(first["data"]["pager"]["status"], 1);
    const json& row = first["data"]["activities"][0];
    EXPECT_TRUE(row["activity_info"].contains("zt"));
    EXPECT_TRUE(row["activity_info"]["id"].is_string());

    // The last page of rows still says more may follow; the page after it ends the list, empty.
    const json second = call("Bactivity/main/List", {{"school_id", "10"}, {"page", "1"}}, token);
    EXPECT_EQ(second["data"]["activities"].size(), 5U);
    EXPECT_EQ(second["data"]["pager"]["status"], 1);
    const json past = call("Bactivity/main/List", {{"school_id", "10"}, {"page", "2"}}, token);
    EXPECT_TRUE(past["data"]["activities"].empty());
    EXPECT_EQ(past["data"]["pager"]["status"], 0);

    const json community = call("Bactivity/main/List", {{"school_id", "10"}, {"sponsor", "2"}}, token);
    for (const auto& activity : community["data"]["activities"]) {
        EXPECT_EQ(activity["sponsor"], "2");
    }
    // The seed's activities lie around the servers' today: a window of this month holds the
    // running one.
    const std::string today = standin::timeText(clock().now()).substr(0, 10);
    // The date text is cut by position: the first seven characters are the year and the month,
    // which is what the start times are compared with below.
    const std::string month = today.substr(0, 7);
    // Going through a number drops the month's leading zero, so a today of 2031-05-17 gives
    // 2031-5-10. The route has to accept a month written with one digit.
    const std::string windowStart =
        today.substr(0, 4) + "-" + std::to_string(std::stoi(today.substr(5, 2))) + "-10";
    // The window starts and ends on the same day, yet it has to return activities from anywhere in
    // that month, so it is matched by month and not by day.
    const json window = call(
        "Bactivity/main/List",
        {{"school_id", "10"}, {"hold", "-1"}, {"start_time", windowStart}, {"end_time", windowStart}}, token);
    ASSERT_EQ(window.value("error", -1), 0);
    ASSERT_FALSE(window["data"]["activities"].empty());
    for (const auto& activity : window["data"]["activities"]) {
        const std::string start = activity["activity_info"]["start_time"];
        EXPECT_EQ(start.substr(0, 7), month);
    }
    // A start time that is not a date is answered with an error instead of being ignored.
    const json bad =
        call("Bactivity/main/List", {{"school_id", "10"}, {"hold", "-1"}, {"start_time", "x"}}, token);
    EXPECT_NE(bad.value("error", 0), 0);
}

TEST_F(CampusActivityTest, ParticipantListsShowEveryStateOfTheStudent) {
    const std::string token = student();
    const json mine =
        call("Bactivity/main/TGlzdA", {{"schoolId", "10"}, {"page", "0"}, {"attendUserId", "1"}}, token);
    ASSERT_EQ(mine.value("error", -1), 0);
    // A set compares which states occur, not how often. A row without the field adds 99, which is
    // not in the expected set and fails the check.
    std::set<int> states;
    for (const auto& row : mine["data"]["data"]) {
        states.insert(row.value("auditedStatus", 99));
    }
    EXPECT_EQ(states, (std::set<int>{-2, -1, 0, 1, 2, 3}));
    // The three collected activities fit on page 0, which still reports status 1. Only the empty
    // page after it reports 0.
    const json collected =
        call("Bactivity/main/TGlzdA", {{"schoolId", "10"}, {"page", "0"}, {"collectUserId", "1"}}, token);
    EXPECT_EQ(collected["data"]["data"].size(), 3U);
    EXPECT_EQ(collected["data"]["page"]["status"], 1);
    const json past =
        call("Bactivity/main/TGlzdA", {{"schoolId", "10"}, {"page", "1"}, {"collectUserId", "1"}}, token);
    EXPECT_TRUE(past["data"]["data"].empty());
    EXPECT_EQ(past["data"]["page"]["status"], 0);
}

TEST_F(CampusActivityTest, ListsOfOneActivityPageAndSearch) {
    const std::string token = officer();
    const json signUps = call("activity/ActManage/Bm3rSh", {{"activityId", "101"}}, token);
    ASSERT_EQ(signUps.value("error", -1), 0);
    EXPECT_EQ(signUps["data"]["data"].size(), 10U);
    // Two pages of rows: the bound is one past the last, so the app shows both.
    EXPECT_EQ(signUps["data"]["num"], 3);
    // This list numbers its pages from one, unlike the Bactivity lists, so page 2 is the second
    // and last page here.
    const json page2 = call("activity/ActManage/Bm3rSh", {{"activityId", "101"}, {"page", "2"}}, token);
    const auto& last = page2["data"]["data"];
    ASSERT_FALSE(last.empty());
    EXPECT_EQ(last.back()["selected"], "2") << "refused applicants come last";
    EXPECT_FALSE(call("activity/ActManage/Rx3dGl", {{"activityId", "101"}}, token)["data"]["enter"].empty());
    EXPECT_FALSE(call("activity/ActManage/Qd5dHl", {{"activityId", "101"}}, token)["data"]["sign"].empty());
    // The search combines the name and the state: of those whose name contains the keyword, only
    // user 1 is in state 1.
    const json found = call("activity/ActManage/KeyWords",
                            {{"activityId", "101"}, {"keyword", "林"}, {"selected", "1"}}, token);
    ASSERT_EQ(found["data"]["data"].size(), 1U);
    EXPECT_EQ(found["data"]["data"][0]["userId"], "1");
    EXPECT_NE(call("activity/ActManage/Bm3rSh", {{"activityId", "999"}}, token).value("error", 0), 0);
}

TEST_F(CampusActivityTest, OnlyTheOrganiserChangesStatesAndSendsMessages) {
    const std::string organiser = officer();
    const std::string someoneElse = student();
    // This token is valid but was never used for a login, so it belongs to no user.
    const std::string unbound = client.token();
    // The number of open applications before any change; both rounds below are measured against
    // it.
    const int applied = count(organiser, "entersum");

    struct Case {
        const char* name;
        std::string route;
        Fields fields;
    };
    // The cases run twice. Tokens without the right go first and must leave the counter alone, so
    // the organiser's round starts from the same state.
    const Case cases[] = {
        {"pass one",
         "activity/ActManage/T3BlcmF0ZQ",
         {{"activityId", "101"}, {"userId", "1001"}, {"selected", "1"}, {"push", "1"}, {"selfId", "3"}}},
        {"refuse two",
         "activity/ActManage/T3BlcmF0ZQs",
         {{"activityId", "101"}, {"userIds", "1002,1003"}, {"selected", "2"}, {"selfId", "3"}}},
        {"message",
         "activity/ActManage/SendMsg",
         {{"activityId", "101"}, {"userId", "1,5"}, {"push", "明早8点集合"}, {"selfId", "3"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(call(c.route, c.fields, someoneElse).value("error", 0), 403);
        EXPECT_EQ(call(c.route, c.fields, unbound).value("error", 0), 403);
        EXPECT_EQ(count(organiser, "entersum"), applied) << "a refused change changes nothing";
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(call(c.route, c.fields, organiser).value("error", -1), 0);
    }
    // One applicant was passed and two were refused, which takes three off the open applications.
    // The message takes off none.
    EXPECT_EQ(count(organiser, "entersum"), applied - 3);
    const json refused = call("activity/ActManage/KeyWords",
                              {{"activityId", "101"}, {"keyword", ""}, {"selected", "0"}}, organiser);
    // The refused rows are counted by their own state rather than by the size of the answer. Two
    // of the five were refused above, so three were there before.
    int refusedCount = 0;
    for (const auto& row : refused["data"]["data"]) {
        refusedCount += row["selected"] == "2" ? 1 : 0;
    }
    EXPECT_EQ(refusedCount, 5);
    // The organiser's token alone is not enough: a change for this user id is still answered with
    // an error.
    EXPECT_NE(call("activity/ActManage/T3BlcmF0ZQ",
                   {{"activityId", "101"}, {"userId", "77777"}, {"selected", "1"}}, organiser)
                  .value("error", 0),
              0);
}

// Follows the code along its whole way: the participant asks for its address, the picture is
// fetched and read as a QR code, and the JSON inside supplies the fields the organiser sends back
// to sign them in.
TEST_F(CampusActivityTest, TheStudentsCodeSignsThemInOnceByTheOrganiserOnly) {
    const std::string participant = student();
    const std::string organiser = officer();
    EXPECT_EQ(call("Bactivity/main/lookcode", {{"schoolId", "10"}, {"uid", "1"}, {"aid", "101"}}, organiser)
                  .value("error", 0),
              403)
        << "only the participant sees their code";
    const json look =
        call("Bactivity/main/lookcode", {{"schoolId", "10"}, {"uid", "1"}, {"aid", "101"}}, participant);
    ASSERT_EQ(look.value("error", -1), 0) << look.dump();
    const std::string url = look["data"];
    // The client takes a server family and a path, so everything before the path is cut off the
    // address.
    const auto path = url.substr(url.find("/signcode/"));
    const Answer picture = client.get(Family::Image, path);
    ASSERT_EQ(picture.status, 200);
    auto image = kit::Image::decode(kit::Data(picture.body.begin(), picture.body.end()));
    ASSERT_TRUE(image);
    const auto texts = kit::qr::read(*image);
    ASSERT_EQ(texts.size(), 1U);
    const json code = json::parse(texts[0]);
    // The order of these fields matters, because the changed copy below replaces two of them by
    // position.
    const Fields signIn{{"schoolId", "10"},
                        {"qrcodeId", code["qrcodeId"]},
                        {"userId", code["userId"]},
                        {"activityId", code["activityId"]},
                        {"selected", "4"},
                        {"push", "4"},
                        {"selfId", "3"}};
    // The participant's own attempt comes first and must not use up the code; otherwise the
    // organiser's first call would not get status 1.
    EXPECT_EQ(call("activity/signin/U2lnbmlu", signIn, participant).value("error", 0), 403);
    EXPECT_EQ(call("activity/signin/U2lnbmlu", signIn, organiser)["data"].value("status", -1), 1);
    // The same code a second time gives status 2, which tells a repeat from a fresh sign-in.
    EXPECT_EQ(call("activity/signin/U2lnbmlu", signIn, organiser)["data"].value("status", -1), 2);
    Fields forged = signIn;
    // Positions 1 and 2 are qrcodeId and userId. The made-up id agrees with the activity and user
    // sent beside it, yet it gets status 0, so matching fields do not replace a code the server
    // knows.
    forged[1].second = "sign-101-5-forged";
    forged[2].second = "5";
    EXPECT_EQ(call("activity/signin/U2lnbmlu", forged, organiser)["data"].value("status", -1), 0);
}

// The order carries the test: the other user's refused call has to leave the collection in place
// for the owner to remove, and the owner's second call fails because nothing is left.
TEST_F(CampusActivityTest, ACollectionIsRemovedByItsOwnerOnly) {
    const std::string owner = student();
    const std::string other = officer();
    const Fields fields{{"schoolId", "10"}, {"activityId", "113"}, {"userId", "1"}};
    EXPECT_EQ(call("Bactivity/main/Q29sbGVjdADel", fields, other).value("error", 0), 403);
    EXPECT_EQ(call("Bactivity/main/Q29sbGVjdADel", fields, owner).value("error", -1), 0);
    EXPECT_NE(call("Bactivity/main/Q29sbGVjdADel", fields, owner).value("error", 0), 0);
}

} // namespace
