// Circle operations: requests, records, toasts and every failure road, plus the operations whose
// replies nobody hears (like, collect) and the picture sizes of a new post.

#include "Entity/CircleListVO.h"
#include "Entity/QiNiuImageVO.h"
#include "PortAPIFixture.h"
#include "kit/foundation/Json.h"
#include "kit/net/OperationQueue.h"
#include "net/Object+HTTP.h"
#include "net/PortAPI+Circle.h"

namespace pellak::testing {
namespace {

// Adds nothing to PortAPITest. The subclass gives these tests a suite name of their own, while the
// sender, the scripted server and the toast record come from the base.
class CircleOperationsTest : public PortAPITest {};

// The ids are numbers here although the records hold them as text, so each check on "1234" or "7"
// also covers that conversion. "info" is a JSON list written as text inside the JSON, hence the
// doubled escaping; it has to be parsed a second time to reach the picture.
constexpr const char* kPost =
    R"({"circleId":1234,"circleRedisKey":"k1","userId":7,"type":"2","thumbs":3,"info":"[{\"path\":\"http://p/1.jpg\"}]"})";

// The failed block of the feed operations, which also get the tab index back.
std::function<void(const PortAPI::Failure&, int)> failedAt(Outcome& o) {
    // The index goes into o.value, the field that success results use too, so a test can read it
    // back with integerValue(). The block keeps a reference to o, which must therefore outlive the
    // request.
    return [&o](const PortAPI::Failure& f, int index) {
        ++o.failures;
        o.failure = f;
        o.value = kit::Value(static_cast<std::int64_t>(index));
    };
}

TEST_F(CircleOperationsTest, ByTheTable) {
    // Only the first of the three entries is an object. The text "x" and the null must be dropped
    // without failing the reply, so the rows that use this list expect one post, not three.
    const std::string posts = std::string(R"({"error":0,"data":[)") + kPost + R"(,"x",null]})";
    // Each row pairs a scripted reply and the expected request fields with a lambda that starts
    // the operation and, where given, one that checks the Outcome. Members left off the end of a
    // row take their defaults.
    checkOperations({
        {"groups",
         "circle/main/groups",
         "POST",
         true,
         R"({"error":0,"data":[{"id":0,"name":"全部"},{"id":3,"name":"失物","upload":"2"},7]})",
         {},
         {"userId"},
         [](auto& s, auto& o) {
             // The comma expression counts the success and stores the list in one statement, which
             // lets the block stay a one-liner.
             PortAPI::getCircleGroup(
                 s, [&o](const auto& list) { ++o.successes, o.value = listValue(list); }, o.failed());
         },
         [](const Outcome& o) {
             // The reply holds two objects and the number 7, so a count of 2 shows that the stray
             // number was skipped. ASSERT stops the check here, before at(1) is read from a list
             // that is too short.
             ASSERT_EQ(o.value.count(), 2u);
             EXPECT_EQ(o.value.at(1).objectAs<CircleGroupVO>()->strGroupID, "3");
             EXPECT_EQ(o.value.at(1).objectAs<CircleGroupVO>()->upload, "2");
         },
         {},
         {},
         {}},
        {"id list",
         "circle/main/listsort",
         "POST",
         true,
         std::string(R"({"error":0,"data":{"circleKeys":[{"circleId":1,"circleRedisKey":"a"}],"tops":[)") +
             kPost + "]}}",
         {{"groupId", "0"}, {"userId", "42"}},
         {},
         [](auto& s, auto& o) {
             // The 0 goes out as "groupId"; the 5 is the caller's tab index and must come back
             // unchanged in the block. Two different numbers make a mix-up of the arguments
             // visible.
             PortAPI::getCircleIDWithType(
                 s, 0, 5,
                 [&o](const kit::Array& keys, const PortAPI::CircleList& tops, int index) {
                     ++o.successes;
                     // An Outcome has one value, so the three results are packed into an array:
                     // keys at 0, pinned posts at 1, the index at 2. The checks below read them by
                     // these positions.
                     o.value = kit::Value(kit::Array{kit::Value(keys), listValue(tops),
                                                     kit::Value(static_cast<std::int64_t>(index))});
                 },
                 failedAt(o));
         },
         [](const Outcome& o) {
             EXPECT_EQ(o.value.at(0).at(0)["circleRedisKey"].textOr(), "a");
             EXPECT_EQ(o.value.at(1).at(0).objectAs<CircleListVO>()->circleId, "1234");
             EXPECT_EQ(o.value.at(2).integerValue(), 5);
         },
         {},
         {},
         {}},
        {"posts of ids",
         "circle/main/circlesinfo",
         "POST",
         true,
         posts,
         {{"userId", "42"}, {"circleKeys", R"([{"circleId":1234,"circleRedisKey":"k1"}])"}},
         {},
         [](auto& s, auto& o) {
             // The key is parsed from text so that its number stays a number. The request must
             // carry the list as JSON text, with 1234 unquoted, as the expected "circleKeys" field
             // shows.
             const kit::Array ids{kit::json::parse(R"({"circleId":1234,"circleRedisKey":"k1"})")};
             PortAPI::getCircleListWithIds(
                 s, ids, 2,
                 [&o, ids](const PortAPI::CircleList& list, int index, const kit::Array& sentIds) {
                     ++o.successes;
                     EXPECT_EQ(index, 2);
                     EXPECT_EQ(kit::Value(sentIds), kit::Value(ids));
                     o.value = listValue(list);
                 },
                 failedAt(o));
         },
         [](const Outcome& o) {
             // One post is left of the three entries in the reply; "x" and null are gone.
             ASSERT_EQ(o.value.count(), 1u);
             const auto post = o.value.at(0).objectAs<CircleListVO>();
             EXPECT_EQ(post->userId, "7");
             EXPECT_EQ(post->thumbs, 3);
             // infoArray() parses the text in "info" into a list. Its result is tested before it
             // is dereferenced, because a text that gave no list would otherwise crash the test
             // instead of failing it.
             ASSERT_TRUE(post->infoArray());
             EXPECT_EQ(post->infoArray()->size(), 1u);
         }},
        {"detail",
         "circle/main/info",
         "POST",
         true,
         std::string(R"({"error":0,"data":)") + kPost + "}",
         {{"userId", "42"}, {"circleId", "1234"}, {"circleRedisKey", ""}},
         {},
         [](auto& s, auto& o) {
             // A missing key is still sent, as an empty "circleRedisKey", rather than left out.
             // The "k1" checked afterwards can therefore only come from the reply.
             PortAPI::getCircleDetail(
                 s, "1234", std::nullopt,
                 [&o](const auto& post) { ++o.successes, o.value = kit::Value(post); }, o.failed());
         },
         [](const Outcome& o) { EXPECT_EQ(o.value.objectAs<CircleListVO>()->circleRedisKey, "k1"); },
         {},
         {},
         {}},
        {"delete",
         "circle/main/delete",
         "POST",
         true,
         R"({"error":0,"data":{"circleId":1234}})",
         {{"userId", "42"}, {"circleId", "1234"}, {"circleRedisKey", "k1"}},
         {},
         [](auto& s, auto& o) { PortAPI::deleteMyCircle(s, "1234", "k1", o.received(), o.failed()); },
         [](const Outcome& o) { EXPECT_EQ(o.value.integerValue(), 1234); },
         {},
         {},
         {}},
        {"comments",
         "circle/main/getcomments",
         "POST",
         true,
         R"({"error":0,"data":[{"id":12,"userId":7,"circleId":1234,"text":"好","sex":"1"},{"id":13}]})",
         {{"userId", "42"},
          {"schoolId", "10"},
          {"circleId", "1234"},
          {"circleRedisKey", "k1"},
          {"count", "20"},
          {"gmtCreate", ""}},
         {},
         [](auto& s, auto& o) {
             // The count 20 travels as the text "20", and the absent last argument as an empty
             // "gmtCreate".
             PortAPI::getCircleCommentList(
                 s, "42", "10", "1234", "k1", 20, std::nullopt,
                 [&o](const auto& list) { ++o.successes, o.value = listValue(list); }, o.failed());
         },
         [](const Outcome& o) {
             ASSERT_EQ(o.value.count(), 2u);
             const auto first = o.value.at(0).objectAs<CommentVO>();
             EXPECT_EQ(first->idNumber, "12");
             EXPECT_EQ(first->circleId, "1234");
             EXPECT_EQ(first->sex, "1");
             // Absent fields do not all read alike: a missing id such as commentId or userId
             // becomes the text "(null)", while a missing sex becomes an empty text. Code that
             // tests these records for emptiness has to know both forms.
             EXPECT_EQ(first->commentId, "(null)");
             const auto second = o.value.at(1).objectAs<CommentVO>();
             EXPECT_EQ(second->sex, "");
             EXPECT_EQ(second->userId, "(null)");
         },
         {},
         {}},
        {"send comment",
         "circle/main/comment",
         "POST",
         true,
         R"({"error":0})",
         {{"circleId", "1234"}, {"text", "回复"}, {"sex", "0"}, {"commentId", "12"}, {"commentNickname", ""}},
         {},
         [](auto& s, auto& o) {
             // The sex and the nickname are left unset on purpose: the request must then carry "0"
             // for the sex and an empty "commentNickname".
             CommentVO comment;
             comment.circleId = "1234";
             comment.text = "回复";
             comment.commentId = "12";
             PortAPI::sendCircleComment(s, comment, o.success(), o.failed());
         },
         {},
         {},
         {},
         {}},
        {"word check",
         "circle/main/filter",
         "GET",
         true,
         R"({"error":0})",
         {{"sentence", "你好"}},
         {},
         [](auto& s, auto& o) { PortAPI::keyFilter(s, "你好", o.success(), o.failed()); },
         {},
         {},
         {"发布失败，拒绝"},
         {"发布失败"}},
        {"publish",
         "circle/main/add",
         "POST",
         true,
         R"({"error":0,"data":{"circleId":99}})",
         {{"groupId", "3"}, {"type", "1"}, {"text", "内容"}, {"sex", "0"}, {"nickname", "甲"}},
         {"info"},
         [](auto& s, auto& o) {
             // The absent sex goes out as "0" and the group 3 as "3". The picture list is empty
             // here; PictureSizes covers a post that has one. On success the block receives the
             // new post's id, 99, taken from "circleId" in the reply.
             PortAPI::createNewCircle(s, "42", "10", std::nullopt, "甲", std::nullopt, std::nullopt,
                                      std::nullopt, 3, "1", "内容", {}, o.received(), o.failed());
         },
         [](const Outcome& o) { EXPECT_EQ(o.value.integerValue(), 99); },
         {},
         {},
         {}},
        {"my posts",
         "circle/main/mine",
         "GET",
         true,
         posts,
         {{"userId", "42"}, {"count", "30"}, {"circleid", "0"}},
         {},
         [](auto& s, auto& o) {
             // The count and the starting id are passed as text and sent as they are. The field is
             // spelled "circleid" in this request, unlike the "circleId" of the detail and delete
             // requests.
             PortAPI::getMineMyPort(
                 s, "30", "0", [&o](const auto& list) { ++o.successes, o.value = listValue(list); },
                 o.failed());
         },
         [](const Outcome& o) { EXPECT_EQ(o.value.count(), 1u); },
         {},
         {"拒绝"},
         {}},
        {"commented posts",
         "circle/main/mycommentcircles",
         "GET",
         true,
         posts,
         {{"userId", "42"}, {"count", "30"}, {"circleid", "5"}},
         {},
         [](auto& s, auto& o) {
             PortAPI::getCommentcircles(
                 s, "30", "5", [&o](const auto& list) { ++o.successes, o.value = listValue(list); },
                 o.failed());
         },
         {},
         {},
         {"拒绝"},
         {"*"}},
        {"collected posts",
         "circle/main/mycollectcircles",
         "GET",
         true,
         posts,
         {{"circleid", "0"}},
         {},
         [](auto& s, auto& o) {
             PortAPI::getCollectcircles(
                 s, "30", "0", [&o](const auto& list) { ++o.successes, o.value = listValue(list); },
                 o.failed());
         },
         {},
         {},
         {"拒绝"},
         {"*"}},
    });
}

// Runs one operation through three failures. A refusal hands on the server's own message, while a
// 500 and a success reply whose "data" is a list instead of an object both end in the operation's
// fixed text.
TEST_F(CircleOperationsTest, FailuresCarryTheirTexts) {
    struct Case {
        const char* name;
        kit::testing::ServerReply reply;
        std::string text; // what the failed block gets
    };
    // The third reply says "error":0, yet its payload [1] has no circleId to hand on, so it must
    // count as a failure and not as a success with an empty id.
    const Case cases[] = {
        {"refusal", kit::testing::ServerReply::json(R"({"error":2,"message":"已删除"})"), "已删除"},
        {"no answer", kit::testing::ServerReply::json("{}", 500), PortAPI::kDeleteCircleFailedText},
        {"wrong payload", kit::testing::ServerReply::json(R"({"error":0,"data":[1]})"),
         PortAPI::kDeleteCircleFailedText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The reply is scripted before the request is sent, and anew in each round, as all three
        // cases use the same route.
        script("circle/main/delete", c.reply);
        Outcome o;
        PortAPI::deleteMyCircle(*sender, "1", "k", o.received(), o.failed());
        finish(o);
        // ASSERT guards the next line, which dereferences the failure; without one there is
        // nothing to read.
        ASSERT_EQ(o.failures, 1);
        EXPECT_EQ(o.failure->value.textOr(), c.text);
    }
    // A detail that did not load says why in the network's words, not as a deletion.
    script("circle/main/info", kit::testing::ServerReply::json("{}", 500));
    Outcome detail;
    PortAPI::getCircleDetail(*sender, "1", "k", nullptr, detail.failed());
    finish(detail);
    ASSERT_EQ(detail.failures, 1);
    // Both checks are needed: an empty text would also differ from the deletion text and pass this
    // one alone.
    EXPECT_NE(detail.failure->value.textOr(), PortAPI::kDeleteCircleFailedText);
    EXPECT_FALSE(detail.failure->value.textOr().empty());
    // The tab index comes back on a refusal too.
    script("circle/main/listsort", R"({"error":1,"message":"拒绝"})");
    Outcome ids;
    // Type 3 and index 4 differ, so the 4 read from ids.value proves that the index came back and
    // not the type. The success block may be null because the scripted reply is a refusal.
    PortAPI::getCircleIDWithType(*sender, 3, 4, nullptr, failedAt(ids));
    finish(ids);
    EXPECT_EQ(ids.value.integerValue(), 4);
    EXPECT_EQ(ids.failure->value.textOr(), "拒绝");
}

// These operations take no blocks, so there is no Outcome to finish. The test watches the requests
// the server received and the sender's operation queue instead, then looks at the toasts and the
// progress hook.
TEST_F(CircleOperationsTest, RequestsNobodyHears) {
    int hidden = 0;
    // The hook is shared by the whole process and refers to a local counter. It is set back to
    // null at the end of the test, or a later call would write to a counter that no longer exists.
    PortAPI::appServices().hideProgressIndicator = [&hidden] { ++hidden; };
    const auto waitFor = [this](const char* key) {
        // First the request must have reached the server. An empty queue alone proves nothing,
        // since it is also empty before the operation starts.
        ASSERT_TRUE(kit::testing::runUntil([&] { return !sent(key).empty(); }, 20));
        // Nobody hears the answer, but it must have arrived before the test ends.
        auto queue = HTTP::httpOperationQueue(*sender);
        // A sender without a queue has nothing pending, so a null queue counts as finished.
        ASSERT_TRUE(kit::testing::runUntil([&] { return !queue || queue->operationCount() == 0; }, 20));
        kit::testing::runUntilIdle();
    };

    script("circle/main/thumbclick", R"({"error":1,"message":"拒绝"})");
    PortAPI::likeRequest(*sender, "42", "10", "甲", std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                         "1234", "k1", std::nullopt);
    waitFor("circle/main/thumbclick");
    const auto like = sent("circle/main/thumbclick").back();
    // The optional arguments left out take different forms: "thumbed" and "sex" become "0",
    // "header" an empty text.
    EXPECT_EQ(like.param("thumbed"), "0");
    EXPECT_EQ(like.param("sex"), "0");
    EXPECT_EQ(like.param("header"), "");
    EXPECT_EQ(like.param("circleRedisKey"), "k1");
    // The server refused the like with a message, and still nothing may be shown.
    EXPECT_TRUE(toasts().empty());

    script("circle/main/collect", R"({"error":1,"message":"拒绝"})");
    PortAPI::collectRequest(*sender, "1234", true);
    waitFor("circle/main/collect");
    auto sentCollect = sent("circle/main/collect").back();
    EXPECT_EQ(sentCollect.param("collected"), "1");
    EXPECT_EQ(sentCollect.param("userId"), "42");
    // Unlike a like, a refused collect does show the server's message, and it hides the progress
    // indicator exactly once.
    EXPECT_EQ(toasts(), std::vector<std::string>{"拒绝"});
    EXPECT_EQ(hidden, 1);

    // The next request uses the same route. Without clearing, waitFor would find the earlier
    // request at once and stop waiting too soon; without the toast reset, the earlier refusal
    // would be counted again below.
    server.clearRequests();
    kit::ToastCenter::resetDefaultCenter();
    script("circle/main/collect", kit::testing::ServerReply::json("{}", 500));
    PortAPI::collect(*sender, "1234", "1");
    waitFor("circle/main/collect");
    sentCollect = sent("circle/main/collect").back();
    // This call names its fields "collectd" and "circleid", where collectRequest sends
    // "collected". The server sees these spellings, so they are pinned as they are.
    EXPECT_EQ(sentCollect.param("collectd"), "1");
    EXPECT_EQ(sentCollect.param("circleid"), "1234");
    EXPECT_EQ(toasts().size(), 1u);
    PortAPI::appServices().hideProgressIndicator = nullptr;
}

TEST_F(CircleOperationsTest, PictureSizes) {
    struct Case {
        std::int64_t bytes;
        const char* size;
    };
    // 1536 / 1024 gives "1.5K" and 3145728 / 1048576 gives "3.0M". Exactly 1048576 bytes still
    // reads "1024.0K", so the change to M comes only above that value. Zero is a valid size and
    // keeps its decimal.
    const Case cases[] = {{1536, "1.5K"}, {3145728, "3.0M"}, {1048576, "1024.0K"}, {0, "0.0K"}};
    for (const Case& c : cases) {
        auto picture = kit::create<QiNiuImageVO>();
        picture->imageURL = "http://p/1.jpg";
        picture->sizes = c.bytes;
        // The null after the picture must be skipped without leaving an empty entry, which is why
        // the parsed list has a count of 1.
        const kit::Value info = kit::json::parse(PortAPI::circleInfoText({picture, nullptr}));
        ASSERT_EQ(info.count(), 1u);
        EXPECT_EQ(info.at(0)["size"].textOr(), c.size) << c.bytes;
        EXPECT_EQ(info.at(0)["path"].textOr(), "http://p/1.jpg");
    }
    scriptServed("circle/main/add", R"({"error":0,"data":{"circleId":1}})");
    auto picture = kit::create<QiNiuImageVO>();
    picture->imageURL = "http://p/2.jpg";
    picture->sizes = 2048;
    Outcome o;
    // Sends a picture through the whole operation to show that "info" carries the same kind of
    // text: 2048 bytes arrive as "2.0K".
    PortAPI::createNewCircle(*sender, "42", "10", "h", "甲", "1", "8", "院", 2, "2", "图", {picture},
                             o.received(), o.failed());
    finish(o);
    EXPECT_EQ(kit::json::parse(sent("circle/main/add").back().param("info")).at(0)["size"].textOr(), "2.0K");
}

} // namespace
} // namespace pellak::testing
