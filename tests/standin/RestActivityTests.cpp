// The REST activity module on the stand-in: the filter maps, the own lists paged from 0, the time
// window, and the changes (publishing, collecting, joining and their removals), each made only with
// the session token of the user it belongs to (both roads shown).

#include "StandInClient.h"

#include "support/StandIn.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using namespace standin::testing;
using standin::Family;

// The tests share a two-step pattern: loggedIn turns a seeded account into a session token, and
// rest posts an activity request with that token and returns the parsed reply. A request therefore
// names its user twice, once in the "userId" field and once through the token, and the tests set
// the two apart to see which one decides.
class RestActivityTest : public kit::testing::StandInTest {
protected:
    Client client{standIn};

    // The handshake token comes first, and the login then binds that same token to the account, so
    // the token returned is already a signed-in session. A reply without "error" reads as -1 and
    // fails the check. The check is an EXPECT because a fatal assertion cannot be used in a
    // function that returns a value.
    std::string loggedIn(const std::string& account, const std::string& password) {
        const std::string token = client.token();
        const json session = client.login(account, password, token);
        EXPECT_EQ(session.value("error", -1), 0) << session.dump();
        return token;
    }
    // Leaving the token out makes the call as nobody, which the refusal checks use.
    json rest(const std::string& path, const Fields& fields, const std::string& token = "") {
        return client.post(Family::Rest, "/pellak/rest/activity/" + path, fields, token).value;
    }
    // Ids are kept as dumped JSON, so the number 5 becomes "5", the same text the tests send back
    // as a form value. A reply without "activityDTO" gives an empty set, so callers check the row
    // count before they compare sets.
    std::set<std::string> ids(const json& reply) {
        std::set<std::string> out;
        for (const auto& row : reply.value("activityDTO", json::array())) {
            out.insert(row.value("id", json()).dump());
        }
        return out;
    }
};

TEST_F(RestActivityTest, FiltersAreMapsFromNamesAndListsPageFromZero) {
    const std::string student = loggedIn("13800000001", "xuesheng123");
    const std::string officer = loggedIn("13800000003", "ganbu123");
    const json maps = rest("initActivityData", {}, student);
    ASSERT_TRUE(maps["typeMap"].is_object()) << maps.dump();
    // The maps run from the shown name to the value a query sends: "讲座" gives "2", the
    // "activityType" used for the lectures below. The fallback "?" makes an absent name fail.
    EXPECT_EQ(maps["typeMap"].value("讲座", "?"), "2");
    EXPECT_EQ(maps["typeMap"].value("全部分类", "?"), "");
    EXPECT_TRUE(maps["scopeMap"].contains("全部地点"));
    EXPECT_TRUE(maps["timeMap"].contains("本月"));

    // The own lists count pages from 0: pages 0 and 1 are different rows.
    const json first =
        rest("queryMyPublish", {{"userId", "3"}, {"pageRowNo", "3"}, {"currentPageNo", "0"}}, officer);
    const json second =
        rest("queryMyPublish", {{"userId", "3"}, {"pageRowNo", "3"}, {"currentPageNo", "1"}}, officer);
    // Both sizes are fixed before the ids are compared, because an empty second page would let the
    // loop pass without checking a row.
    ASSERT_EQ(first["activityDTO"].size(), 3U);
    ASSERT_EQ(second["activityDTO"].size(), 3U);
    for (const auto& id : ids(second)) {
        EXPECT_FALSE(ids(first).contains(id)) << id;
    }

    // The type filter and the cursor of the school's list.
    const json lectures =
        rest("queryActivity", {{"userId", "1"}, {"pageRowNo", "10"}, {"activityType", "2"}}, student);
    ASSERT_FALSE(lectures["activityDTO"].empty());
    for (const auto& row : lectures["activityDTO"]) {
        EXPECT_EQ(row.value("activityType", ""), "2");
    }
    const json page = rest("queryActivity", {{"userId", "1"}, {"pageRowNo", "10"}}, student);
    ASSERT_EQ(page["activityDTO"].size(), 10U);
    // The cursor is the id of the last row of the page just read. The size check above guarantees
    // that this row exists, and the answer must then hold rows the first page did not show.
    const json older = rest(
        "queryActivity",
        {{"userId", "1"}, {"pageRowNo", "10"}, {"minQueriedId", page["activityDTO"].back()["id"].dump()}},
        student);
    EXPECT_FALSE(older["activityDTO"].empty());
    for (const auto& id : ids(older)) {
        EXPECT_FALSE(ids(page).contains(id)) << id;
    }
    // A time window nothing starts in.
    const json today =
        rest("queryActivity", {{"userId", "1"}, {"pageRowNo", "10"}, {"activityTime", "today"}}, student);
    // An empty answer is accepted here, as the loop then runs zero times; a row that does come
    // must start in 2026.
    for (const auto& row : today["activityDTO"]) {
        EXPECT_EQ(row.value("startTime", "").substr(0, 4), "2026");
    }
}

TEST_F(RestActivityTest, ChangesNeedTheTokenOfTheUserTheyBelongTo) {
    const std::string student = loggedIn("13800000001", "xuesheng123");
    const std::string officer = loggedIn("13800000003", "ganbu123");

    // Collecting for the student with the officer's token, or with none, is refused.
    EXPECT_EQ(rest("addMyCollect", {{"userId", "1"}, {"activityId", "5"}}, officer).value("result", 0), 0);
    EXPECT_EQ(rest("addMyCollect", {{"userId", "1"}, {"activityId", "5"}}).value("result", 0), 0);
    const json collected = rest("addMyCollect", {{"userId", "1"}, {"activityId", "5"}}, student);
    // Stops the test on failure, since the next line reads "id" from a constant reply, where a
    // missing key must not be looked up.
    ASSERT_EQ(collected.value("result", 0), 1) << collected.dump();
    const std::string collectId = collected["id"].dump();
    // The removal names only the row: the token decides whose it is.
    EXPECT_EQ(rest("deleteCollect", {{"collectId", collectId}}, officer).value("result", 0), 0);
    // The owner's removal comes after the officer's refused one. In the other order the row would
    // already be gone, and a refusal would say nothing about whose it was.
    EXPECT_EQ(rest("deleteCollect", {{"collectId", collectId}}, student).value("result", 0), 1);

    const json joined = rest("addMyActivity", {{"userId", "1"}, {"activityId", "5"}}, student);
    ASSERT_EQ(joined.value("result", 0), 1) << joined.dump();
    EXPECT_EQ(
        rest("deleteJoinActivity", {{"joinActivityId", joined["id"].dump()}}, officer).value("result", 0), 0);
    EXPECT_EQ(
        rest("deleteJoinActivity", {{"joinActivityId", joined["id"].dump()}}, student).value("result", 0), 1);

    const Fields activity{{"userId", "3"},
                          {"name", "新活动"},
                          {"startTime", "2026/12/20 10:00"},
                          {"endTime", "2026/12/20 12:00"},
                          {"type", "2"}};
    // The fields name user 3 while the token is user 1's. The same fields succeed with the
    // officer's token just below, so the refusal comes from the token and not from the request's
    // content.
    EXPECT_EQ(rest("add", activity, student).value("result", 0), 0);
    const json added = rest("add", activity, officer);
    ASSERT_EQ(added.value("result", 0), 1) << added.dump();
    // Reads the new activity back by its id to show that it was stored; what was sent as "type"
    // returns as "activityType".
    const json shown =
        rest("queryByActivityId", {{"activityId", added["id"].dump()}, {"userId", "3"}}, officer);
    EXPECT_EQ(shown.value("name", ""), "新活动");
    EXPECT_EQ(shown.value("activityType", ""), "2");
}

} // namespace
