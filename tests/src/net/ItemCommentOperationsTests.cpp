// The shared comment service and the head picture: addresses by kind, fields with their empty
// fallbacks, records, and the failure texts (the server's message, the network's text).

#include "Entity/CircleUserVO.h"
#include "PortAPIFixture.h"
#include "net/PortAPI+ItemComments.h"

namespace pellak::testing {
namespace {

using kit::testing::ServerReply;

// Checks how the comment service turns a numeric kind into a module name and an id field, and how
// replies become CommentVO records. The first test runs OperationCase rows through checkOperations
// with both toast lists emptied, so failures reach the caller only through the callback. The
// second walks the failure roads by hand, and its order matters because it switches the network
// off midway.
class ItemCommentOperationsTest : public PortAPITest {};

TEST_F(ItemCommentOperationsTest, ByTheTable) {
    // The record's circleId carries the id of the item commented on: with kind 1 its "6" is sent
    // as productId. No user is set on it, so the expected userId 42 has to come from elsewhere.
    auto reply = CommentVO::create();
    reply->text = "同意";
    reply->commentId = "12";
    reply->circleId = "6";
    std::vector<OperationCase> cases = {
        {"activity comments",
         "comment/getcomments",
         "POST",
         true,
         R"({"error":0,"data":[{"id":3,"userId":7,"text":"好","sex":"2"},{"text":"无名"},"x"]})",
         {{"module", "activity"}, {"activityId", "6"}, {"count", "10"}, {"gmtCreate", ""}},
         {"lostfoundId"},
         [](auto& s, auto& o) {
             PortAPI::getComments(
                 s, 2, "6", 10, std::nullopt,
                 [&o](const auto& list) { ++o.successes, o.value = listValue(list); }, o.failed());
         },
         [](const Outcome& o) {
             // The string "x" is skipped, but an object without an id is kept. Its missing id
             // becomes the text "(null)", while its missing sex becomes an empty string, so the
             // two cannot be tested for absence alike.
             ASSERT_EQ(o.value.count(), 2u);
             const auto first = o.value.at(0).objectAs<CommentVO>();
             EXPECT_EQ(first->idNumber, "3");
             EXPECT_EQ(first->userId, "7");
             EXPECT_EQ(first->sex, "2");
             const auto second = o.value.at(1).objectAs<CommentVO>();
             EXPECT_EQ(second->idNumber, "(null)");
             EXPECT_EQ(second->sex, "");
         }},
        {"lost-and-found comments",
         "comment/getcomments",
         "POST",
         true,
         R"({"error":0})",
         {{"module", "lostfound"}, {"lostfoundId", ""}, {"gmtCreate", "2025-12-12 09:00:00"}},
         {},
         [](auto& s, auto& o) {
             // Kind 0 without an item id still sends lostfoundId, as an empty string; the field is
             // not left out.
             PortAPI::getComments(
                 s, 0, std::nullopt, 10, "2025-12-12 09:00:00", [&o](const auto&) { ++o.successes; },
                 o.failed());
         }},
        {"reply",
         "comment/comment",
         "POST",
         true,
         R"({"error":0,"data":{"id":44}})",
         {{"module", "product"}, {"productId", "6"}, {"text", "同意"}, {"commentId", "12"}, {"userId", "42"}},
         {},
         [reply](auto& s, auto& o) { PortAPI::addComments(s, 1, reply, o.received(), o.failed()); },
         [](const Outcome& o) { EXPECT_EQ(o.value.integerValue(), 44); }},
        {"head picture",
         "/pellak/rest/user/updateUserHead",
         "POST",
         true,
         R"({"error":0})",
         {{"userId", "42"}, {"head", "http://img/h.jpg"}},
         {},
         [](auto& s, auto& o) {
             PortAPI::uploadUserHead(s, "42", "http://img/h.jpg", o.success(), o.failed());
         },
         {},
         {},
         {},
         {},
         R"({"error":1,"message":"拒绝"})"},
    };
    for (auto& c : cases) {
        c.refusalToasts = {};
        c.networkToasts = {};
    }
    checkOperations(cases);
}

TEST_F(ItemCommentOperationsTest, FailureTextsNameWhatHappened) {
    script("comment/getcomments", R"({"error":1,"message":"评论已关闭"})");
    Outcome refused;
    PortAPI::getComments(*sender, 2, "6", 10, std::nullopt, nullptr, refused.failed());
    finish(refused);
    EXPECT_EQ(refused.failure->value.textOr(), "评论已关闭");

    // With the network up but a status of 500 there is no server message, so the text is the
    // error's own description.
    script("comment/getcomments", ServerReply::json("{}", 500));
    Outcome online;
    PortAPI::getComments(*sender, 2, "6", 10, std::nullopt, nullptr, online.failed());
    finish(online);
    EXPECT_EQ(online.failure->value.textOr(), online.failure->error->localizedDescription());

    // Reachability is static state and stays off for the rest of this test, so the unknown kinds
    // below run offline too; for them only the single failure call is checked.
    NetworkObject::setReachable(false);
    Outcome offline;
    PortAPI::getComments(*sender, 2, "6", 10, std::nullopt, nullptr, offline.failed());
    finish(offline);
    EXPECT_EQ(offline.failure->value.textOr(), "当前网络不可用，请检查你的网络设置");

    for (std::int64_t kind : {-1, 4}) {
        Outcome unknown;
        PortAPI::getComments(*sender, kind, "6", 10, std::nullopt, nullptr, unknown.failed());
        finish(unknown);
        EXPECT_EQ(unknown.failures, 1);
    }
}

} // namespace
} // namespace pellak::testing
