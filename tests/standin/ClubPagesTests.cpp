// The route API's clubs on the stand-in, the students' side: a club's page says the viewer's own
// role, photo posts come in year groups with their total, applications come once and only to
// recruiting clubs, and posts are refused without pictures or with too many.

#include "StandInClient.h"

#include "support/StandIn.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace standin::testing;

// Student and officer sign in on separate tokens, and the tests pass the token with each call,
// since the answers depend on whose session asks.
class ClubPagesTest : public kit::testing::StandInTest {
protected:
    Client client{standIn};

    // Not fatal, as gtest's fatal assertions cannot be used in a function that returns a value;
    // the token comes back even after a failed login.
    std::string loggedIn(const std::string& account, const std::string& password) {
        const std::string token = client.token();
        const json session = client.login(account, password, token);
        EXPECT_EQ(session.value("error", -1), 0) << session.dump();
        return token;
    }
    std::string officer() { return loggedIn("13800000003", "ganbu123"); }
    std::string student() { return loggedIn("13800000001", "xuesheng123"); }
    // The path stops before the controller, because the tests use both ClubOrganization and
    // ClubElegant.
    json call(const std::string& route, const Fields& fields, const std::string& token) {
        return client.route("yardmesh/" + route, fields, token).value;
    }
};

TEST_F(ClubPagesTest, AClubsPageSaysTheRoleOfWhoeverTheTokenBelongsTo) {
    const std::string token = student();
    struct Case {
        const char* club;
        const char* role;
        const char* joined;
    };
    // The role and the joined flag are separate: in 503 the viewer has role 0 and still counts as
    // joined, while in 504 both are 0.
    for (const Case& c : {Case{"501", "3", "1"}, Case{"503", "0", "1"}, Case{"504", "0", "0"}}) {
        const json page = call("ClubOrganization/ClubContent", {{"clubId", c.club}, {"userId", "1"}}, token);
        ASSERT_EQ(page.value("error", -1), 0) << page.dump();
        EXPECT_EQ(page["data"]["role"], c.role) << c.club;
        EXPECT_EQ(page["data"]["isjoined"], c.joined) << c.club;
    }
    // The same club gives the officer "-1" and the student "3", so the role follows the token even
    // when no userId is sent.
    EXPECT_EQ(call("ClubOrganization/ClubContent", {{"clubId", "501"}}, officer())["data"]["role"], "-1");
    // Naming another user asks as nobody's viewer: refused.
    EXPECT_EQ(call("ClubOrganization/ClubContent", {{"clubId", "501"}, {"userId", "3"}}, token)["error"],
              403);
    EXPECT_NE(call("ClubOrganization/ClubContent", {{"clubId", "x"}}, token).value("error", 0), 0);
}

TEST_F(ClubPagesTest, PhotoPostsComeInYearGroupsWithTheirTotal) {
    const std::string token = student();
    const json first = call("ClubElegant/ElegantIndex", {{"clubId", "501"}, {"page", "1"}}, token);
    ASSERT_EQ(first.value("error", -1), 0);
    const json& posts = first["data"]["elegant"];
    // Fatal, because entries 0 and 5 are read below.
    ASSERT_EQ(posts.size(), 6U);
    EXPECT_EQ(first["data"]["sum"]["sum"], 6);
    // crsyear numbers the year groups from 1: the first post is in group 1 and the sixth in group
    // 3.
    EXPECT_EQ(posts[0]["crsyear"], 1);
    EXPECT_EQ(posts[0]["year"], "2026");
    EXPECT_EQ(posts[5]["crsyear"], 3);
    EXPECT_EQ(posts[0]["month"], "11");
    EXPECT_EQ(posts[0]["day"], "25");
    EXPECT_EQ(posts[0]["times"], "15:30");
    EXPECT_TRUE(call("ClubElegant/ElegantIndex", {{"clubId", "501"}, {"page", "2"}}, token)["data"]["elegant"]
                    .empty());
}

TEST_F(ClubPagesTest, AnApplicationComesOnceAndOnlyToARecruitingClub) {
    const std::string token = student();
    // The labels mix numbers with a letter and an empty piece, and the application is still taken.
    const json applied =
        call("ClubOrganization/ClubApply",
             {{"clubId", "504"}, {"userId", "1"}, {"labels", "608,601,x,,607"}, {"schoolId", "10"}}, token);
    ASSERT_EQ(applied.value("error", -1), 0) << applied.dump();
    // The second attempt for the same club is refused.
    const json again =
        call("ClubOrganization/ClubApply", {{"clubId", "504"}, {"userId", "1"}, {"schoolId", "10"}}, token);
    EXPECT_NE(again.value("error", 0), 0);
    // The student already belongs to 501, as its page shows.
    EXPECT_NE(
        call("ClubOrganization/ClubApply", {{"clubId", "501"}, {"userId", "1"}}, token).value("error", 0), 0);
    EXPECT_NE(
        call("ClubOrganization/ClubApply", {{"clubId", "512"}, {"userId", "1"}}, token).value("error", 0), 0);
    // The flag was "0" for this club before, so a sent application is enough to turn it to "1".
    EXPECT_EQ(call("ClubOrganization/ClubContent", {{"clubId", "504"}}, token)["data"]["isjoined"], "1");
}

TEST_F(ClubPagesTest, PostsNeedOneToNinePicturesAndAMembership) {
    const std::string token = student();
    // Returns the error code, or -1 when the reply is no JSON object, so anything but 0 means
    // refused.
    auto post = [&](const std::string& club, int pictures) {
        std::string img;
        // A comma goes before each address but the first, so a count of 0 leaves the field empty.
        for (int i = 0; i < pictures; ++i) {
            img += (img.empty() ? "" : ",") + std::string("http://127.0.0.1/p") + std::to_string(i) + ".png";
        }
        // A request the server cannot take at all is refused too.
        const json reply = call("ClubElegant/ElegantAdd",
                                {{"clubId", club}, {"content", "hi"}, {"img", img}, {"litimg", img}}, token);
        return reply.is_object() ? reply.value("error", -1) : -1;
    };
    EXPECT_NE(post("501", 0), 0);
    EXPECT_NE(post("501", 200), 0);
    // Three pictures are within the limit, so the missing membership is what refuses this; the
    // same count passes in 501 below.
    EXPECT_NE(post("504", 3), 0);
    EXPECT_EQ(post("501", 3), 0);
}

} // namespace
