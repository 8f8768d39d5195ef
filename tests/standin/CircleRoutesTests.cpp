// The circle's changes speak for the user the session token logged in: a request naming another
// user is refused, the user's own goes through; the seed holds a full feed.

#include "StandInClient.h"

#include "support/StandIn.h"

#include <gtest/gtest.h>

namespace {

using namespace standin::testing;
using standin::Family;

// Each test begins with a session for user 1 already in place, so a request's userId either
// matches that session or contradicts it.
class CircleRoutesTest : public kit::testing::StandInTest {
protected:
    void SetUp() override {
        StandInTest::SetUp();
        // The token comes first because login attaches the user to it, and send() then passes the
        // same token. A fatal failure here keeps gtest from running the test body.
        token = client.token();
        ASSERT_EQ(client.login("13800000001", "xuesheng123", token)["error"], 0);
    }
    // Posts to the route family and hands back just the reply's JSON, so the tests judge the
    // "error" field and not the HTTP status.
    json send(const std::string& route, const Fields& fields) const {
        return client.post(Family::Route, "/index.php?r=circle/main/" + route, fields, token).value;
    }
    Client client{standIn};
    std::string token;
};

TEST_F(CircleRoutesTest, ChangesInSomeoneElsesNameAreRefused) {
    struct Case {
        const char* route;
        Fields fields;
    };
    // The entries name user 4 while the session is user 1's.
    const std::vector<Case> cases = {
        {"thumbclick", {{"userId", "4"}, {"circleId", "1"}, {"thumbed", "0"}}},
        {"collect", {{"userId", "4"}, {"circleId", "1"}, {"collected", "0"}}},
        {"comment", {{"userId", "4"}, {"circleId", "1"}, {"text", "冒名"}}},
        {"add", {{"userId", "4"}, {"groupId", "1"}, {"text", "冒名"}}},
        {"delete", {{"userId", "4"}, {"circleId", "2"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.route);
        EXPECT_EQ(send(c.route, c.fields)["error"], 403);
    }
    // The counterpart to the first case: the same route with the session's own id gives 0, so the
    // 403 above hangs on the userId.
    EXPECT_EQ(send("thumbclick", {{"userId", "1"}, {"circleId", "2"}, {"thumbed", "0"}})["error"], 0);
}

// A request that names no user still acts for the session's: the reply's notice to the teacher
// comes from the student, not from nobody.
TEST_F(CircleRoutesTest, ACommentWithoutAUserIdIsTheSessionsUsers) {
    // commentUserId 2 makes this a reply to user 2, whose notices are read below.
    ASSERT_EQ(send("comment", {{"circleId", "15"},
                               {"text", "同意"},
                               {"commentId", "11"},
                               {"commentUserId", "2"},
                               {"commentNickname", "王老师"}})["error"],
              0);
    // The teacher gets a separate token, which leaves the student's session untouched.
    const std::string teacher = client.token();
    ASSERT_EQ(client.login("13800000002", "jiaoshi123", teacher)["error"], 0);
    const json list =
        client.route("comment/commentmessages", {{"userId", "2"}, {"gmtCreate", "0"}}, teacher).value;
    // Fatal, because element 0 is read next.
    ASSERT_FALSE(list["data"].empty()) << list.dump();
    EXPECT_EQ(list["data"][0]["sendUserInfo"]["userId"], "1");
    EXPECT_EQ(list["data"][0]["sendUserInfo"]["title"], "同意");
}

TEST_F(CircleRoutesTest, TheSeedHoldsAFullFeedWithPinnedPostsAndPictures) {
    const json all = send("listsort", {{"userId", "1"}, {"groupId", "0"}})["data"];
    // Pinned posts are listed apart from the other keys, so the feed's size is the sum of both.
    EXPECT_EQ(all["circleKeys"].size() + all["tops"].size(), 60u);
    EXPECT_GE(all["tops"].size(), 2u);
    const json photos = send("listsort", {{"userId", "1"}, {"groupId", "2"}})["data"];
    json keys = json::array();
    // Takes at most 20 keys, or fewer when the group holds fewer.
    for (std::size_t i = 0; i < 20 && i < photos["circleKeys"].size(); ++i) {
        keys.push_back(photos["circleKeys"][i]);
    }
    // The key array travels as JSON text inside one form field.
    const json posts = send("circlesinfo", {{"userId", "1"}, {"circleKeys", keys.dump()}})["data"];
    // Without this, an empty reply would skip the loop and pass.
    ASSERT_FALSE(posts.empty());
    for (const json& post : posts) {
        // "info" is a string that itself holds a JSON array, hence the second parse.
        const json pictures = json::parse(post["info"].get<std::string>());
        EXPECT_GE(pictures.size(), 1u);
        EXPECT_LE(pictures.size(), 9u);
    }
}

} // namespace
