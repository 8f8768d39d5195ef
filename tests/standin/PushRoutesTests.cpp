// The stand-in's push channel ("rest/userMessage/push") and the notices its events produce: a
// first ask hands over what waits, a cursor acknowledges what it names, a held ask is answered by
// the next message or after the quiet time on the kit's clock, and each event (an activity's
// sign-in, sign-up decisions and messages, comments and replies, a published notice) reaches the
// user it concerns in the shape the app's push handler reads.

#include "StandInClient.h"

#include "support/StandIn.h"

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <string>
#include <vector>

namespace {

using namespace standin::testing;
using standin::Family;

struct PushAccount {
    const char* phone;
    const char* password;
    const char* id;
};
constexpr PushAccount kStudentAccount{"13800000001", "xuesheng123", "1"};
constexpr PushAccount kTeacherAccount{"13800000002", "jiaoshi123", "2"};
constexpr PushAccount kOfficerAccount{"13800000003", "ganbu123", "3"};

class PushRoutesTest : public kit::testing::StandInTest {
protected:
    Client client{standIn};

    std::string loggedIn(const PushAccount& account) {
        const std::string token = client.token();
        const json session = client.login(account.phone, account.password, token);
        EXPECT_EQ(session.value("error", -1), 0) << session.dump();
        return token;
    }
    json ask(const std::string& token, const std::string& after, int wait = 0) const {
        return client
            .get(Family::Rest, "/pellak/rest/userMessage/push",
                 {{"after", after}, {"wait", std::to_string(wait)}}, token)
            .value;
    }
    // The cursor after everything the user has now (handed over and acknowledged).
    std::string caughtUp(const std::string& token) const {
        const json first = ask(token, "");
        const std::string next = first.value("next", "");
        EXPECT_EQ(ask(token, next).value("pushes", json::array()).size(), 0u);
        return next;
    }
    // An ask on a thread of its own, answered when the stand-in answers it.
    std::future<json> askHeld(const std::string& token, const std::string& after, int wait) const {
        return std::async(std::launch::async, [this, token, after, wait] { return ask(token, after, wait); });
    }
    bool heldNow(std::size_t asks) {
        return kit::testing::runUntil([&] { return standIn.heldPushAsks() == asks; }, 10);
    }
    static bool answered(std::future<json>& answer) {
        return kit::testing::runUntil(
            [&] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 10);
    }
};

TEST_F(PushRoutesTest, AFirstAskHandsOverWhatWaitsAndTheCursorAcknowledgesIt) {
    const std::string token = loggedIn(kStudentAccount);
    const json first = ask(token, "");
    ASSERT_EQ(first.value("result", 0), 1) << first.dump();
    const json& pushes = first["pushes"];
    // The seed's thirteen messages for the student: chats, notices of every kind (two of the school),
    // comments.
    ASSERT_EQ(pushes.size(), 13u) << pushes.dump();
    EXPECT_EQ(first["next"], "21");
    std::map<int, json> byKind;
    for (const auto& push : pushes) {
        byKind.emplace(push["extras"]["msgType"].get<int>(), push["extras"]);
    }
    // A school notice is receipted by its notice id; the others by their message id.
    EXPECT_EQ(byKind[2]["noticeId"], "1");
    EXPECT_FALSE(byKind[2].contains("messageId"));
    EXPECT_EQ(byKind[1]["messageId"], "3");
    EXPECT_EQ(byKind[1]["fromUserId"], "2");
    EXPECT_EQ(byKind[1]["fromUserName"], "王老师");
    EXPECT_EQ(byKind[1]["sendTime"], "2026-12-11 09:30:00");
    EXPECT_EQ(byKind[1]["sendDate"], "2026-12-11");
    EXPECT_EQ(byKind[4]["id"], 102); // the campus activity the notice is about
    EXPECT_EQ(byKind[4]["msgTitle"], "活动报名成功");
    EXPECT_EQ(byKind[4]["fromUserId"], "100");
    EXPECT_EQ(byKind[101]["fromUserId"], "4");

    // The cursor acknowledges them: nothing comes again, and the pull leaves them out.
    EXPECT_TRUE(ask(token, "21")["pushes"].empty());
    const json pulled =
        client.post(Family::Rest, "/pellak/rest/userMessage/getUserMessage", {{"targetUserId", "1"}}, token)
            .value;
    EXPECT_TRUE(pulled["userDTOList"].empty()) << pulled.dump();

    // An ask naming another user than the session's is refused, and acknowledges nothing of theirs.
    const json foreign =
        client.get(Family::Rest, "/pellak/rest/userMessage/push", {{"after", "0"}, {"userId", "2"}}, token)
            .value;
    EXPECT_EQ(foreign.value("result", 1), 0) << foreign.dump();
    // A cursor beyond what the server holds (its data started afresh) counts as none.
    EXPECT_EQ(ask(token, "9000")["next"], "21");
    // Bad cursors and no session are refused.
    EXPECT_EQ(ask(token, "-3").value("result", 1), 0);
    EXPECT_EQ(ask(token, "abc").value("result", 1), 0);
    EXPECT_NE(ask("", "21").value("result", 0), 1);
}

TEST_F(PushRoutesTest, AHeldAskIsAnsweredByTheNextMessageOrAfterTheQuietTime) {
    const std::string token = loggedIn(kStudentAccount);
    const std::string cursor = caughtUp(token);

    // Held past most of its wait, it still carries the message that arrives then.
    auto held = askHeld(token, cursor, 30);
    ASSERT_TRUE(heldNow(1));
    kit::testing::advance(29);
    standIn.sendMessage(2, 1, "下课后来一趟办公室");
    ASSERT_TRUE(answered(held));
    const json news = held.get();
    ASSERT_EQ(news["pushes"].size(), 1u) << news.dump();
    EXPECT_EQ(news["pushes"][0]["extras"]["msgContent"], "下课后来一趟办公室");
    const std::string next = news["next"];
    EXPECT_GT(std::stoi(next), std::stoi(cursor));

    // Quiet: answered empty once the wait is over, the cursor where it was.
    auto quiet = askHeld(token, next, 30);
    ASSERT_TRUE(heldNow(1));
    kit::testing::advance(30);
    ASSERT_TRUE(answered(quiet));
    const json empty = quiet.get();
    EXPECT_TRUE(empty["pushes"].empty());
    EXPECT_EQ(empty["next"], next);

    // A message stored between two asks comes with the next one, at once.
    standIn.sendMessage(2, 1, "明天的课改到下午");
    const json later = ask(token, next, 30);
    ASSERT_EQ(later["pushes"].size(), 1u);
    EXPECT_EQ(later["pushes"][0]["extras"]["msgContent"], "明天的课改到下午");
}

TEST_F(PushRoutesTest, ANewerAskOfTheSessionAndTheServersStopAnswerTheHeldOne) {
    const std::string token = loggedIn(kStudentAccount);
    const std::string cursor = caughtUp(token);
    // The same app asking again (its last ask given up) answers the older ask at once.
    auto older = askHeld(token, cursor, 30);
    ASSERT_TRUE(heldNow(1));
    auto newer = askHeld(token, cursor, 30);
    ASSERT_TRUE(answered(older));
    EXPECT_TRUE(older.get()["pushes"].empty());
    ASSERT_TRUE(heldNow(1));
    // Another session of another user waits on its own.
    const std::string teacher = loggedIn(kTeacherAccount);
    auto other = askHeld(teacher, caughtUp(teacher), 30);
    ASSERT_TRUE(heldNow(2));
    // Stopping the servers answers both rather than waiting for them.
    standIn.stop();
    EXPECT_TRUE(answered(newer));
    EXPECT_TRUE(answered(other));
}

// A peer who sends the longest messages, each of control characters that the answer writes six
// bytes apiece, still leaves every answer far under what the app takes: one answer stops after
// the message that passes a megabyte, and the rest come with the next asks, in order.
TEST_F(PushRoutesTest, AnAnswerOfLongMessagesStopsPastAMegabyteAndTheRestComeNext) {
    const std::string token = loggedIn(kStudentAccount);
    std::string cursor = caughtUp(token);
    const std::string content(60000, '\x01');
    constexpr std::size_t kSent = 7;
    for (std::size_t i = 0; i < kSent; ++i) {
        standIn.sendMessage(2, 1, content + std::to_string(i));
    }
    std::vector<std::string> received;
    for (std::size_t answer = 0; answer < kSent && received.size() < kSent; ++answer) {
        const Answer reply = client.get(Family::Rest, "/pellak/rest/userMessage/push",
                                        {{"after", cursor}, {"wait", "0"}}, token);
        ASSERT_EQ(reply.value.value("result", 0), 1) << reply.body.substr(0, 200);
        // Four megabytes is the most the app takes.
        EXPECT_LT(reply.body.size(), std::size_t{2} << 20);
        const json& pushes = reply.value["pushes"];
        ASSERT_FALSE(pushes.empty());
        EXPECT_LT(pushes.size(), kSent);
        for (const auto& push : pushes) {
            received.push_back(push["extras"].value("msgContent", ""));
        }
        cursor = reply.value.value("next", "");
    }
    ASSERT_EQ(received.size(), kSent);
    for (std::size_t i = 0; i < received.size(); ++i) {
        EXPECT_EQ(received[i], content + std::to_string(i));
    }
}

// One event of the server and the notice it gives its user.
struct PushEventCase {
    const char* name;
    PushAccount receiver;
    PushAccount actor;
    // Makes the event as the actor (its session token).
    std::function<void(standin::StandIn&, Client&, const std::string& actorToken)> act;
    int kind;
    const char* title;
    const char* content;
    int typeId;
    const char* fromUserId;
};

TEST_F(PushRoutesTest, EachEventPushesItsNoticeToTheUserItConcerns) {
    auto route = [](const std::string& name, Fields fields) {
        return [name, fields](standin::StandIn&, Client& client, const std::string& token) {
            const json reply = client.route(name, fields, token).value;
            ASSERT_EQ(reply.value("error", -1), 0) << name << ": " << reply.dump();
        };
    };
    auto rest = [](const std::string& path, Fields fields) {
        return [path, fields](standin::StandIn&, Client& client, const std::string& token) {
            const json reply = client.post(Family::Rest, "/pellak/" + path, fields, token).value;
            ASSERT_EQ(reply.value("result", 0), 1) << path << ": " << reply.dump();
        };
    };
    const PushEventCase cases[] = {
        {"the organiser scans her code", kStudentAccount, kOfficerAccount,
         route("activity/signin/U2lnbmlu",
               {{"userId", "1"}, {"activityId", "101"}, {"qrcodeId", "sign-101-1"}, {"selected", "4"}}),
         4, "活动签到成功", "你已在“冬日志愿服务日”完成签到。", 101, "100"},
        {"her sign-up passed", kStudentAccount, kOfficerAccount,
         route("activity/ActManage/T3BlcmF0ZQ", {{"activityId", "102"}, {"userId", "1"}, {"selected", "1"}}),
         4, "活动报名审核通过", "你报名的“新年迎新晚会”已通过审核，请按时参加。", 102, "100"},
        {"her sign-up refused", kStudentAccount, kOfficerAccount,
         route("activity/ActManage/T3BlcmF0ZQ", {{"activityId", "102"}, {"userId", "1"}, {"selected", "2"}}),
         4, "活动报名未通过", "很遗憾，你报名的“新年迎新晚会”未通过审核。", 102, "100"},
        {"the organiser writes to her", kStudentAccount, kOfficerAccount,
         route("activity/ActManage/SendMsg",
               {{"activityId", "101"}, {"userId", "1"}, {"push", "明早八点集合"}}),
         4, "“冬日志愿服务日”的消息", "明早八点集合", 101, "100"},
        {"a comment on her circle post", kStudentAccount, kTeacherAccount,
         route("circle/main/comment", {{"userId", "2"}, {"circleId", "1"}, {"text", "拍得真好"}}), 101,
         "评论了你的圈子", "拍得真好", 1, "2"},
        {"a reply to his circle comment", kTeacherAccount, kStudentAccount,
         route("circle/main/comment", {{"userId", "1"},
                                       {"circleId", "15"},
                                       {"text", "同意老师的看法"},
                                       {"commentId", "11"},
                                       {"commentUserId", "2"},
                                       {"commentNickname", "王老师"}}),
         101, "回复了你的评论", "同意老师的看法", 15, "1"},
        {"a comment on his goods", kTeacherAccount, kStudentAccount,
         route("comment/comment", {{"module", "product"}, {"productId", "5"}, {"text", "还在吗？"}}), 101,
         "评论了你的商品", "还在吗？", 5, "1"},
        {"a comment on her lost card", kStudentAccount, kTeacherAccount,
         rest("rest/lostFound/addComment", {{"lostFoundId", "1"}, {"content", "在二教捡到过一张"}}), 101,
         "评论了你的失物招领", "在二教捡到过一张", 1, "2"},
        {"a comment on his activity", kOfficerAccount, kStudentAccount,
         rest("rest/activity/addActivityComment", {{"activityId", "1"}, {"content", "我报名了！"}}), 101,
         "评论了你的活动", "我报名了！", 1, "1"},
        {"a comment on his campus activity's page", kOfficerAccount, kStudentAccount,
         [](standin::StandIn&, Client& client, const std::string& token) {
             const Answer answer =
                 client.post(Family::Page,
                             "//activity/activedetail.html?userId=1&schoolId=10&verify=" + token +
                                 "&activityId=101&from=IOS&version=1.4.1",
                             {{"action", "comment"}, {"content", "几点集合？"}});
             ASSERT_EQ(answer.status, 303) << answer.body;
         },
         101, "评论了你的活动", "几点集合？", 101, "1"},
        {"a school notice published (to everyone of the school)", kStudentAccount, kStudentAccount,
         [](standin::StandIn& servers, Client&, const std::string&) {
             EXPECT_GE(servers.publishNotice("10", 2, "停水通知", "周六上午宿舍区停水。"), 3);
         },
         2, "停水通知", "周六上午宿舍区停水。", 0, "100"},
    };
    for (const auto& event : cases) {
        SCOPED_TRACE(event.name);
        const std::string receiver = loggedIn(event.receiver);
        const std::string cursor = caughtUp(receiver);
        event.act(standIn, client, loggedIn(event.actor));
        const json answer = ask(receiver, cursor, 30);
        ASSERT_EQ(answer["pushes"].size(), 1u) << answer.dump();
        const json& extras = answer["pushes"][0]["extras"];
        EXPECT_EQ(extras["msgType"], event.kind);
        EXPECT_EQ(extras["msgTitle"], event.title);
        EXPECT_EQ(extras["msgContent"], event.content);
        EXPECT_EQ(extras["id"], event.typeId);
        EXPECT_EQ(extras["fromUserId"], event.fromUserId);
        EXPECT_EQ(extras["sendDate"], extras["sendTime"].get<std::string>().substr(0, 10));
        EXPECT_TRUE(extras.contains(event.kind == 2 ? "noticeId" : "messageId"));
        // Nobody else's channel got it: the actor's comes back empty.
        if (std::string(event.actor.id) != event.receiver.id) {
            const std::string actor = loggedIn(event.actor);
            const json waiting = ask(actor, "");
            for (const auto& push : waiting["pushes"]) {
                EXPECT_NE(push["extras"]["msgContent"], event.content) << "pushed to the actor";
            }
        }
    }
}

TEST_F(PushRoutesTest, CommentsAndRepliesAreListedAmongTheCommentNotices) {
    const std::string student = loggedIn(kStudentAccount);
    // The student replies on a post of user 6 to the teacher's comment there.
    const json reply = client
                           .route("circle/main/comment",
                                  {{"userId", "1"},
                                   {"circleId", "15"},
                                   {"text", "同意老师的看法"},
                                   {"commentId", "11"},
                                   {"commentUserId", "2"},
                                   {"commentNickname", "王老师"}},
                                  student)
                           .value;
    ASSERT_EQ(reply.value("error", -1), 0) << reply.dump();
    const std::string teacher = loggedIn(kTeacherAccount);
    const json list =
        client.route("comment/commentmessages", {{"userId", "2"}, {"gmtCreate", "0"}}, teacher).value;
    ASSERT_EQ(list.value("error", -1), 0);
    ASSERT_FALSE(list["data"].empty());
    const json& notice = list["data"][0];
    EXPECT_EQ(notice["type"], "1");
    EXPECT_EQ(notice["module"], "circle");
    EXPECT_EQ(notice["sendUserInfo"]["userId"], "1");
    EXPECT_EQ(notice["sendUserInfo"]["title"], "同意老师的看法");
    EXPECT_EQ(notice["contentInfo"]["id"], "15");
    EXPECT_EQ(notice["commentInfo"]["id"], "11");
    EXPECT_EQ(notice["commentInfo"]["userId"], "2");
    // The commenter is told nothing of their own comment.
    const json own =
        client.route("comment/commentmessages", {{"userId", "1"}, {"gmtCreate", "0"}}, student).value;
    for (const auto& entry : own["data"]) {
        EXPECT_NE(entry["sendUserInfo"]["title"], "同意老师的看法");
    }
}

} // namespace
