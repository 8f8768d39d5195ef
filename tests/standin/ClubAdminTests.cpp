// The route API's club administration on the stand-in: applicants listed and moved between
// states, notices, members and positions, each refused to anyone without the club role it needs.

#include "StandInClient.h"

#include "support/StandIn.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using namespace standin::testing;

// Roles are chosen per call: each helper signs in on a new token and returns it, so one test can
// act as officer and as member side by side. The replies are read as JSON envelopes with "error"
// and "data".
class ClubAdminTest : public kit::testing::StandInTest {
protected:
    Client client{standIn};

    // Uses EXPECT because gtest's fatal assertions need a function returning void. The default of
    // -1 makes a reply without an "error" field fail here instead of passing as success.
    std::string loggedIn(const std::string& account, const std::string& password) {
        const std::string token = client.token();
        const json session = client.login(account, password, token);
        EXPECT_EQ(session.value("error", -1), 0) << session.dump();
        return token;
    }
    // Officer of 501 ("-1") and of 502 ("2").
    std::string officer() { return loggedIn("13800000003", "ganbu123"); }
    // A plain member of 501.
    std::string student() { return loggedIn("13800000001", "xuesheng123"); }

    // Adds the club controller's path and drops the HTTP status; an empty token stands for a
    // request without a session.
    json call(const std::string& route, const Fields& fields, const std::string& token) {
        return client.route("yardmesh/ClubOrganization/" + route, fields, token).value;
    }
    // Comparing sets ignores the order of rows. It would also hide a duplicate row, which is why
    // tests compare the total next to it. A row without a userId shows up as an empty string.
    std::set<std::string> ids(const json& list) {
        std::set<std::string> out;
        for (const auto& row : list) {
            out.insert(row.value("userId", ""));
        }
        return out;
    }
    // Asks for the first page of one state; the states used here are 0 for new, 1 for
    // first-screened, 2 for accepted and 3 for refused.
    json applicants(const std::string& club, int state, const std::string& token) {
        return call("ClubApplyList", {{"clubId", club}, {"page", "1"}, {"selected", std::to_string(state)}},
                    token);
    }
};

TEST_F(ClubAdminTest, ListsEachStateWithItsTotalAndKeepsRefusedRowsWhereTheyWere) {
    const std::string token = officer();
    const json fresh = applicants("501", 0, token);
    ASSERT_EQ(fresh.value("error", -1), 0) << fresh.dump();
    EXPECT_EQ(ids(fresh["data"]["list"]), (std::set<std::string>{"3001", "3002", "3003", "3006"}));
    // The total sits one level deeper than the list, under an object of the same name.
    EXPECT_EQ(fresh["data"]["sum"]["sum"], 4);
    const json& first = fresh["data"]["list"][0];
    // Each key must be present in a row, whatever its value.
    for (const char* key : {"userId", "selected", "name", "sex", "classes", "department", "gmtCreate"}) {
        EXPECT_TRUE(first.contains(key)) << key;
    }
    // The state is sent back as text, not as a number.
    EXPECT_TRUE(first["selected"].is_string());

    const json screened = applicants("501", 1, token);
    // 3007 is in state 1 too, but the label test below, which adds "initial", does not get it
    // back.
    EXPECT_EQ(ids(screened["data"]["list"]), (std::set<std::string>{"3004", "3005", "3007"}));
    // The single-stage club of the same officer.
    EXPECT_EQ(applicants("502", 0, token)["data"]["sum"]["sum"], 4);
    // A page past the end is empty, the total stays.
    const json past = call("ClubApplyList", {{"clubId", "501"}, {"page", "9"}, {"selected", "0"}}, token);
    // Page 9 lies beyond the four rows, so the list is empty without being an error.
    EXPECT_TRUE(past["data"]["list"].empty());
    EXPECT_EQ(past["data"]["sum"]["sum"], 4);
}

// The label filter asks for the first-screened applicants still waiting (`selected` 1, `initial`
// 1) and keeps those who chose one of the labels; without labels it keeps them all.
TEST_F(ClubAdminTest, ALabelFilterKeepsTheApplicantsOfTheStateAskedFor) {
    const std::string token = officer();
    // Labels are joined as a union: 601 finds 3004, 602 finds 3005, and "601,602" finds both. The
    // empty label gives the same two, since "initial" 1 has already left out 3007.
    const std::pair<const char*, std::set<std::string>> cases[] = {
        {"601", {"3004"}}, {"602", {"3005"}}, {"601,602", {"3004", "3005"}}, {"", {"3004", "3005"}}};
    for (const auto& [label, expected] : cases) {
        const json list = call(
            "ClubApplyList",
            {{"clubId", "501"}, {"page", "1"}, {"selected", "1"}, {"initial", "1"}, {"label", label}}, token);
        ASSERT_EQ(list.value("error", -1), 0) << list.dump();
        EXPECT_EQ(ids(list["data"]["list"]), expected) << label;
        // The total is that of the filtered rows, so label 601 gives 1 and not the state's full 3.
        EXPECT_EQ(list["data"]["sum"]["sum"], expected.size()) << label;
    }
}

TEST_F(ClubAdminTest, OnlyOfficersOfThatClubReviewApplicants) {
    const std::string member = student();
    struct Case {
        const char* name;
        Fields fields;
        std::string token;
    };
    // Three different reasons for a refusal: a session without the officer role, no session, and
    // an officer asking about a club where he holds no role. The officer's login runs while the
    // array is being built.
    const Case refused[] = {
        {"a member lists", {{"clubId", "501"}, {"selected", "0"}}, member},
        {"no token", {{"clubId", "501"}, {"selected", "0"}}, ""},
        {"a club he is not in", {{"clubId", "503"}, {"selected", "0"}}, officer()},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        // The default is 0 here, the opposite of the success checks, so a reply without an "error"
        // field fails instead of passing as a refusal.
        EXPECT_NE(call("ClubApplyList", c.fields, c.token).value("error", 0), 0);
    }
    const json change =
        call("ClubApplyManage", {{"clubId", "501"}, {"userId", "3001"}, {"selected", "2"}}, member);
    EXPECT_NE(change.value("error", 0), 0);
    // Read back as an officer: the total is still 4, so the member's attempt did not move 3001 out
    // of the new applicants.
    EXPECT_EQ(applicants("501", 0, officer())["data"]["sum"]["sum"], 4);
}

TEST_F(ClubAdminTest, ChangesMoveApplicantsThroughBothStagesAndAcceptedOnesBecomeMembers) {
    const std::string token = officer();
    // First screening: no push.
    json passed = call("ClubApplyManage",
                       {{"schoolId", "10"}, {"clubId", "501"}, {"userId", "3001"}, {"selected", "1"}}, token);
    EXPECT_EQ(passed["data"], 1);
    // A batch with a stray id and an empty piece counts only the real applicants.
    json batch =
        call("ClubApplyManage",
             {{"clubId", "501"}, {"userId", "3002,,x,9999,3003"}, {"selected", "3"}, {"push", "2"}}, token);
    EXPECT_EQ(batch["data"], 2);
    // 3001 has joined the three seeded rows, while 3002 and 3003 went to state 3 and so do not
    // appear.
    EXPECT_EQ(ids(applicants("501", 1, token)["data"]["list"]),
              (std::set<std::string>{"3001", "3004", "3005", "3007"}));

    // One applicant screened a moment ago and one that the seed already had in state 1 are
    // accepted together.
    json accepted =
        call("ClubApplyManage",
             {{"clubId", "501"}, {"userId", "3001,3004"}, {"selected", "2"}, {"push", "1"}}, token);
    EXPECT_EQ(accepted["data"], 2);
    const json info = call("ClubInfo", {{"clubId", "501"}, {"page", "1"}}, token);
    // An accepted applicant is found among the club's members, in the "levelbtm" group.
    EXPECT_TRUE(ids(info["data"]["members"]["member"]["levelbtm"]).contains("3004"));
    // Accepted is final; a bad state is refused.
    EXPECT_EQ(
        call("ClubApplyManage", {{"clubId", "501"}, {"userId", "3004"}, {"selected", "0"}}, token)["data"],
        0);
    // A state that is not a number gives an error, whereas the change to an accepted applicant
    // above is answered with a count of 0.
    EXPECT_NE(call("ClubApplyManage", {{"clubId", "501"}, {"userId", "3005"}, {"selected", "x"}}, token)
                  .value("error", 0),
              0);
}

TEST_F(ClubAdminTest, QuickNoticesGoOnlyToFirstScreenedApplicantsAsTheOfficerLeftThem) {
    const std::string token = officer();
    // An empty text goes as it is.
    const json empty =
        call("SendQuickNotice", {{"clubId", "501"}, {"userId", "3004,3005"}, {"push", "4"}, {"content", ""}},
             token);
    EXPECT_EQ(empty.value("error", -1), 0) << empty.dump();
    // Both are in state 1, so the count is 2 even though the text is empty.
    EXPECT_EQ(empty["data"], 2);
    // 3001 is still in state 0 in the seed, so three ids give a count of 2 and the notice goes
    // through for the others.
    const json sent = call(
        "SendQuickNotice",
        {{"clubId", "501"}, {"userId", "3004,3005,3001"}, {"push", "4"}, {"content", "周五面试"}}, token);
    EXPECT_EQ(sent.value("error", -1), 0);
    EXPECT_EQ(sent["data"], 2);
    // The id is one the officer could reach above, so what differs is the sender's role.
    EXPECT_NE(call("SendQuickNotice", {{"clubId", "501"}, {"userId", "3004"}, {"content", "x"}}, student())
                  .value("error", 0),
              0);
}

TEST_F(ClubAdminTest, MessagesGoOutOnlyAsTheSignedInUser) {
    const std::string token = officer();
    // The officer is user 3, so selfId and token agree here; the next call swaps the two ids and
    // must be refused.
    EXPECT_EQ(call("SendMsg", {{"selfId", "3"}, {"userId", "1"}, {"push", "你好"}}, token).value("error", -1),
              0);
    EXPECT_NE(call("SendMsg", {{"selfId", "1"}, {"userId", "3"}, {"push", "冒充"}}, token).value("error", 0),
              0);
}

// A profile shows a student's class and department: a club member's to every signed-in person, an
// applicant's to the applicant and the officers of the club applied to.
TEST_F(ClubAdminTest, ProfilesComeFromUsersOrTheClubsRows) {
    const std::string token = officer();
    // 3001 is known through the club's applicant row, not through an account that a test signs in
    // with.
    const json seeded = call("ClubJoinerInfo", {{"userId", "3001"}}, token);
    ASSERT_EQ(seeded["error"], 0) << seeded.dump();
    EXPECT_EQ(seeded["data"].value("classes", ""), "软件工程2501班");
    EXPECT_EQ(seeded["data"].value("department", ""), "计算机科学与技术学院");
    const json user = call("ClubJoinerInfo", {{"userId", "1"}}, token);
    ASSERT_EQ(user["error"], 0) << user.dump();
    EXPECT_EQ(user["data"].value("classes", ""), "软件工程2301班");
    // The club routes' sex code is the other way round from the account's: "2" a man, "1" a woman,
    // for a registered user (林小雨, a woman) and a club's own row (王浩然, a man) alike.
    EXPECT_EQ(user["data"].value("sex", ""), "1");
    EXPECT_EQ(seeded["data"].value("sex", ""), "2");
    const std::string member = student();
    // The member may read himself, yet gets 403 for the applicant whom the officer could read
    // above.
    EXPECT_EQ(call("ClubJoinerInfo", {{"userId", "1"}}, member)["error"], 0);
    EXPECT_EQ(call("ClubJoinerInfo", {{"userId", "3001"}}, member)["error"], 403);
    const json plain = call("ClubJoinerInfo", {{"userId", "2004"}}, member);
    ASSERT_EQ(plain["error"], 0) << plain.dump();
    EXPECT_EQ(plain["data"].value("name", ""), "冯嘉乐");
    // An unknown number, a text that is no number and an empty id are each refused, even for an
    // officer.
    for (const char* id : {"424242", "abc", ""}) {
        EXPECT_NE(call("ClubJoinerInfo", {{"userId", id}}, token).value("error", 0), 0) << id;
    }
}

TEST_F(ClubAdminTest, PositionsFollowTheOfficersLevel) {
    const std::string token = officer();
    // President of 501: every position but its own; an officer of level 2 in 502: none.
    const json mine = call("ClubPosition", {{"clubId", "501"}, {"level", "-1"}}, token);
    // Names are gathered in a set, as the order of positions is not part of what is checked.
    std::set<std::string> names;
    for (const auto& position : mine["data"]) {
        names.insert(position.value("name", ""));
    }
    EXPECT_EQ(names, (std::set<std::string>{"副社长", "宣传部长", "外联部长", "干事"}));
    // The level sent does not raise a right.
    EXPECT_TRUE(call("ClubPosition", {{"clubId", "502"}, {"level", "-1"}}, token)["data"].empty());

    // The id is looked up by name, so the test does not depend on the numbers in the seed. With no
    // match it stays empty, and the edit below would go out without a position.
    std::string minister;
    for (const auto& position : mine["data"]) {
        if (position.value("name", "") == "宣传部长") {
            minister = position.value("id", "");
        }
    }
    const json moved =
        call("ClubPositionEdit",
             {{"clubId", "501"}, {"userId", "2004"}, {"positionId", minister}, {"push", "5"}}, token);
    EXPECT_EQ(moved["data"], 1);
    const json info = call("ClubInfo", {{"clubId", "501"}, {"page", "1"}}, token);
    // Giving 2004 a minister's position puts the member in the "leveltop" group.
    EXPECT_TRUE(ids(info["data"]["members"]["member"]["leveltop"]).contains("2004"));
    // No position chosen, oneself, another club's officer.
    EXPECT_NE(call("ClubPositionEdit", {{"clubId", "501"}, {"userId", "2005"}}, token).value("error", 0), 0);
    EXPECT_NE(call("ClubPositionEdit", {{"clubId", "501"}, {"userId", "3"}, {"positionId", minister}}, token)
                  .value("error", 0),
              0);
    EXPECT_NE(call("ClubJoinerDel", {{"clubId", "502"}, {"userId", "2013"}}, token).value("error", 0), 0);
    // The same officer who is refused a removal in 502 may remove a member of 501, where he is
    // president.
    EXPECT_EQ(call("ClubJoinerDel", {{"clubId", "501"}, {"userId", "2006"}, {"push", "5"}}, token)
                  .value("error", -1),
              0);
    // The page is read again, since a success code alone would not show that the member is gone.
    EXPECT_FALSE(ids(call("ClubInfo", {{"clubId", "501"}}, token)["data"]["members"]["member"]["levelbtm"])
                     .contains("2006"));
}

} // namespace

namespace {

TEST_F(ClubAdminTest, OnlyTheHeadOfficerRenamesWhileOfficersEditTheIntroduction) {
    const std::string token = officer();
    // clubName repeats the name the club already has, so this is an edit of the introduction and
    // not a rename. The emoji takes four bytes in UTF-8, so it also tries text beyond the
    // three-byte range.
    const Fields intro = {{"clubId", "502"},
                          {"clubName", "吉他社"},
                          {"introduce", "每周三晚上排练。🎸"},
                          {"type", "2"},
                          {"org", "2"}};
    const json edited = call("ClubEditInfo", intro, token);
    EXPECT_EQ(edited.value("error", -1), 0) << edited.dump();
    // The same officer and club as before, but with a new name, which level 2 does not allow.
    const json renamed = call(
        "ClubEditInfo",
        {{"clubId", "502"}, {"clubName", "新吉他社"}, {"introduce", ""}, {"type", "2"}, {"org", "2"}}, token);
    EXPECT_NE(renamed.value("error", 0), 0);
    // In 501 the officer is the head, so a request that carries a name goes through.
    const json head =
        call("ClubEditInfo",
             {{"clubId", "501"}, {"clubName", "志愿者协会"}, {"introduce", "x"}, {"type", "1"}, {"org", "2"}},
             token);
    EXPECT_EQ(head.value("error", -1), 0) << head.dump();
    const json page = client.route("yardmesh/ClubOrganization/ClubContent", {{"clubId", "501"}}, token).value;
    EXPECT_EQ(page["data"].value("name", ""), "志愿者协会");
    // The type is sent as the code "1" and comes back as its label.
    EXPECT_EQ(page["data"].value("type", ""), "学术科技");
    // Out of bounds, or by a member.
    EXPECT_NE(call("ClubEditInfo", {{"clubId", "501"}, {"clubName", "志"}, {"introduce", ""}}, token)
                  .value("error", 0),
              0);
    // The introduction has 121 characters and the name is valid, so its length is what gets
    // refused.
    EXPECT_NE(call("ClubEditInfo",
                   {{"clubId", "501"}, {"clubName", "志愿者协会"}, {"introduce", std::string(121, 'a')}},
                   token)
                  .value("error", 0),
              0);
    // The very fields accepted from the officer at the start are refused for the student.
    EXPECT_NE(call("ClubEditInfo", intro, student()).value("error", 0), 0);
}

} // namespace
