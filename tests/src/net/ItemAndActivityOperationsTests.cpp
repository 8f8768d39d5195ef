// Collect, join and REST comments of the four item modules, and the native activity module:
// tables of addresses, transports and fields, results, and the failure roads; unknown item or do
// types answer at once without a request.

#include "Entity/CommentEntity.h"
#include "Entity/SchoolActivityEntity.h"
#include "PortAPIFixture.h"
#include "net/PortAPI+Activity.h"
#include "net/PortAPI+Items.h"

namespace pellak::testing {
namespace {

// Checks which request PortAPI's item calls build and what they hand back. Most tests list
// OperationCase rows with a name, address, method, session flag, scripted reply, expected and
// absent fields, the call and a check of its Outcome, and checkOperations from the base fixture
// runs them. The other tests drive an Outcome by hand: make the call, finish it, then read the
// counts, the value and the recorded requests. The user stored under userIdNumber is shared state
// on which many expected fields depend.
class ItemOperationsTest : public PortAPITest {
protected:
    // Empties both toast lists, so the rows expect no toast on a refusal or a network failure. It
    // overwrites every row already in the list, so rows that do expect toasts must be appended
    // after it.
    static void silent(std::vector<OperationCase>& cases) {
        for (auto& c : cases) {
            c.refusalToasts = {};
            c.networkToasts = {};
        }
    }
};

TEST_F(ItemOperationsTest, CollectAndJoinAddressesByTheTable) {
    struct Case {
        int type, doType;
        bool join;
        const char* path;
        const char* method;
        std::vector<std::pair<std::string, std::string>> fields;
    };
    // Each call gets item id "5" and collection id "9", and the row shows which is used: doType 0
    // sends the 5, doType 2 sends the 9. The parameter name differs by module, and so does the
    // removal's method: types 0 and 1 post, types 2 and 3 use GET. In the last row a join of type
    // 0 goes to the same address as a collect of that type.
    const Case cases[] = {
        {0, 0, false, "/pellak/rest/lostFound/addCollect", "POST", {{"userId", "42"}, {"lostFoundId", "5"}}},
        {0, 2, false, "/pellak/rest/lostFound/deleteCollect", "POST", {{"collectId", "9"}}},
        {1, 0, false, "/pellak/rest/schoolMarket/addCollect", "POST", {{"productId", "5"}}},
        {1, 2, false, "/pellak/rest/schoolMarket/deleteCollect", "POST", {{"collectId", "9"}}},
        {2, 0, false, "/pellak/rest/activity/addMyCollect", "POST", {{"activityId", "5"}}},
        {2, 2, false, "/pellak/rest/activity/deleteCollect", "GET", {{"collectId", "9"}}},
        {3, 0, false, "/pellak/rest/video/addCollect", "POST", {{"subcategoryId", "5"}}},
        {3, 2, false, "/pellak/rest/video/deleteCollect", "GET", {{"uservideoCollectId", "9"}}},
        {2, 0, true, "/pellak/rest/activity/addMyActivity", "POST", {{"activityId", "5"}}},
        {2, 2, true, "/pellak/rest/activity/deleteJoinActivity", "GET", {{"joinActivityId", "9"}}},
        {0, 0, true, "/pellak/rest/lostFound/addCollect", "POST", {{"lostFoundId", "5"}}},
    };
    std::vector<OperationCase> table;
    for (const auto& c : cases) {
        table.push_back({c.path,
                         c.path,
                         c.method,
                         // Collections carry the session token; joining an activity does not.
                         !(c.join && c.type == 2),
                         // A removal's reply names no id.
                         c.doType == 2 ? R"({"result":1})" : R"({"result":1,"id":77})",
                         c.fields,
                         {},
                         [c](auto& s, auto& o) {
                             if (c.join) {
                                 PortAPI::join(s, "5", "9", c.type, c.doType, o.received(), o.failed());
                             } else {
                                 PortAPI::collect(s, "5", "9", c.type, c.doType, o.received(), o.failed());
                             }
                         },
                         [c](const Outcome& o) {
                             // A removal must hand back an empty value and not a 0 that could pass
                             // for an id; an add hands back the reply's 77.
                             if (c.doType == 2) {
                                 EXPECT_TRUE(o.value.isNone()) << o.value.description();
                             } else {
                                 EXPECT_EQ(o.value.integerValue(), 77);
                             }
                         }});
    }
    silent(table);
    checkOperations(table);
}

TEST_F(ItemOperationsTest, UnknownTypesAnswerAtOnceWithoutARequest) {
    // Types 4 and -1 lie outside the modules 0 to 3; doTypes 1 and 3 are refused even with a valid
    // module.
    const std::pair<int, int> collects[] = {{4, 0}, {-1, 0}, {1, 1}, {0, 3}};
    for (const auto& [type, doType] : collects) {
        Outcome outcome;
        PortAPI::collect(*sender, "5", "9", type, doType, outcome.received(), outcome.failed());
        finish(outcome);
        EXPECT_EQ(outcome.failures, 1);
    }
    Outcome join;
    // Type 1 can be collected but not joined, so a doType that works elsewhere is refused here.
    PortAPI::join(*sender, "5", "9", 1, 0, join.received(), join.failed());
    finish(join);
    EXPECT_EQ(join.failures, 1);
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(ItemOperationsTest, WithoutAStoredUserTheLeadingPairsEndAtOnce) {
    // userId stands before productId in the pairs, and a missing value ends the list there.
    // Without the stored user productId is dropped too, although "5" was passed, while the request
    // itself still goes out.
    kit::UserDefaults::standard().removeObjectForKey("userIdNumber");
    script("/pellak/rest/schoolMarket/addCollect", R"({"result":1,"id":1})");
    Outcome outcome;
    PortAPI::collect(*sender, "5", std::nullopt, 1, 0, outcome.received(), outcome.failed());
    finish(outcome);
    EXPECT_FALSE(server.lastRequest()->hasParam("productId"));
    EXPECT_FALSE(server.lastRequest()->hasParam("userId"));
}

TEST_F(ItemOperationsTest, CommentsByTheTable) {
    // The add-comment reply names no user; the new comment's userName comes from this stored
    // nickname.
    kit::UserDefaults::standard().setObject(kit::Value("小明"), "nickName");
    std::vector<OperationCase> cases = {
        {"activity comments",
         "/pellak/rest/activity/queryComment",
         "GET",
         true,
         R"({"result":1,"totalNumber":2,"videoCommentDTOList":[{"id":3,"userId":"8","content":"好","createTime":1},"x"]})",
         {{"pageRowNo", "20"}, {"minQueriedId", "3"}, {"activityId", "6"}},
         {},
         [](auto& s, auto& o) {
             PortAPI::queryComment(
                 s, 20, "3", 2, "6", [&o](const auto& list) { ++o.successes, o.value = listValue(list); },
                 o.failed());
         },
         [](const Outcome& o) {
             // The reply lists an object and the string "x", and only the object becomes a
             // comment. Values are converted to the field's type: userId "8" becomes 8 and
             // createTime 1 becomes "1". totalNumber stands outside the list and is copied into
             // the comment.
             ASSERT_EQ(o.value.count(), 1u);
             const auto comment = o.value.at(0).objectAs<CommentEntity>();
             EXPECT_EQ(comment->commentId, 3);
             EXPECT_EQ(comment->userId, 8);
             EXPECT_EQ(comment->createTime, "1");
             EXPECT_EQ(comment->totalNumber, 2);
         }},
        {"market comments",
         "/pellak/rest/schoolMarket/queryComment",
         "GET",
         true,
         R"({"result":1,"commentDTOList":[{"id":1}]})",
         {},
         {"minQueriedId", "productId"},
         [](auto& s, auto& o) {
             PortAPI::queryComment(
                 s, 20, std::nullopt, 1, std::nullopt,
                 [&o](const auto& list) { ++o.successes, o.value = listValue(list); }, o.failed());
         },
         [](const Outcome& o) {
             ASSERT_EQ(o.value.count(), 1u);
             EXPECT_EQ(o.value.at(0).objectAs<CommentEntity>()->commentId, 1);
         }},
        {"add comment",
         "/pellak/rest/activity/addActivityComment",
         "POST",
         true,
         R"({"result":1,"id":12,"time":"刚刚","createTime":"2025-12-12"})",
         {{"userId", "42"}, {"activityId", "6"}, {"content", "你好"}},
         {},
         [](auto& s, auto& o) {
             PortAPI::addComment(
                 s, "6", "你好", 2, [&o](const auto& c) { ++o.successes, o.value = kit::Value(c); },
                 o.failed());
         },
         [](const Outcome& o) {
             // Of the checked fields only the id comes from the reply. The user, the content and
             // the name are filled in from the stored user, the argument and the nickname.
             const auto comment = o.value.objectAs<CommentEntity>();
             EXPECT_EQ(comment->commentId, 12);
             EXPECT_EQ(comment->userId, 42);
             EXPECT_EQ(comment->content, "你好");
             EXPECT_EQ(comment->userName, "小明");
         }},
    };
    silent(cases);
    checkOperations(cases);

    // A refusal hands over the server's msg, and a blank one counts as missing, so " " becomes the
    // general text. std::pair deduces const char* here, so literals of different lengths fit in
    // one list.
    for (const auto& [reply, text] : {std::pair{R"({"result":0,"msg":"太快了"})", "太快了"},
                                      std::pair{R"({"result":0,"msg":" "})", "服务器内部错误"}}) {
        script("/pellak/rest/video/addComment", reply);
        Outcome outcome;
        PortAPI::addComment(*sender, "1", "x", 3, nullptr, outcome.failed());
        finish(outcome);
        EXPECT_EQ(outcome.failure->value.textOr(), text);
    }
}

TEST_F(ItemOperationsTest, ActivityModuleByTheTable) {
    std::vector<OperationCase> cases = {
        {"all activities",
         "/pellak/rest/activity/queryActivity",
         "GET",
         false,
         R"({"result":1,"totalNumber":9,"activityDTO":[{"id":1,"name":"讲座","description":"d"}]})",
         {{"minQueriedId", "4"}, {"key", "讲"}, {"pageRowNo", "10"}},
         {"currentPageNo", "maxQueriedId"},
         [](auto& s, auto& o) {
             // The last two arguments choose the address and the paging field: 1 with 3 asks
             // queryActivity and sends the "4" as minQueriedId, 2 with 3 asks queryNewActivity and
             // sends it as maxQueriedId, and 0 with 2 asks queryMyActivity by page number.
             PortAPI::queryActivity(
                 s, 1, 10, "4", "讲", std::nullopt, std::nullopt, std::nullopt, 1, 3,
                 [&o](const auto& list) { ++o.successes, o.value = listValue(list); }, o.failed());
         },
         [](const Outcome& o) {
             ASSERT_EQ(o.value.count(), 1u);
             const auto activity = o.value.at(0).objectAs<SchoolActivityEntity>();
             EXPECT_EQ(activity->descriptionMy, "d");
             EXPECT_EQ(activity->totalNumber, 9);
         }},
        {"newer activities",
         "/pellak/rest/activity/queryNewActivity",
         "GET",
         false,
         R"({"result":1})",
         {{"maxQueriedId", "4"}},
         {"currentPageNo", "minQueriedId"},
         [](auto& s, auto& o) {
             PortAPI::queryActivity(
                 s, 1, 10, "4", std::nullopt, std::nullopt, std::nullopt, std::nullopt, 2, 3,
                 [&o](const auto& list) { ++o.successes, o.value = listValue(list); }, o.failed());
         }},
        {"my joined",
         "/pellak/rest/activity/queryMyActivity",
         "GET",
         false,
         R"({"result":1,"activityDTO":[]})",
         {{"currentPageNo", "2"}},
         {"minQueriedId", "maxQueriedId"},
         [](auto& s, auto& o) {
             // Page 2 goes out as currentPageNo. The "4" is passed as well but must not be sent
             // under either id name.
             PortAPI::queryActivity(
                 s, 2, 10, "4", std::nullopt, std::nullopt, std::nullopt, std::nullopt, 0, 2,
                 [&o](const auto& list) { ++o.successes, o.value = listValue(list); }, o.failed());
         }},
        {"filters",
         "/pellak/rest/activity/initActivityData",
         "GET",
         false,
         R"({"result":1,"timeMap":{"今天":"today"},"typeMap":{"讲座":"2"}})",
         {},
         {"userId", "from"},
         [](auto& s, auto& o) { PortAPI::initActivityType(s, o.received(), o.failed()); },
         [](const Outcome& o) {
             // The maps reach the caller as nested dictionaries, and a map the reply leaves out
             // gets no key instead of an empty value.
             EXPECT_EQ(o.value["timeMap"]["今天"].textOr(), "today");
             EXPECT_FALSE(o.value.dictionary()->contains("scopeMap"));
         }},
        {"one activity",
         "/pellak/rest/activity/queryByActivityId",
         "GET",
         false,
         R"({"result":1,"id":5,"userId":8,"name":"讲座","sendUserDTO":{"id":8,"name":"甲"}})",
         {{"activityId", "5"}, {"userId", "42"}},
         {},
         [](auto& s, auto& o) {
             PortAPI::queryByActivityId(
                 s, "5", [&o](const auto& a) { ++o.successes, o.value = kit::Value(a); }, o.failed());
         },
         [](const Outcome& o) {
             // The numeric ids 5 and 8 are kept as text here, unlike the numeric userId of
             // CommentEntity, and the nested sendUserDTO fills userInfo.
             const auto activity = o.value.objectAs<SchoolActivityEntity>();
             EXPECT_EQ(activity->idNumber, "5");
             EXPECT_EQ(activity->userId, "8");
             ASSERT_TRUE(activity->userInfo);
         }},
    };
    silent(cases);
    cases.push_back({"publish",
                     "/pellak/rest/activity/add",
                     "POST",
                     false,
                     R"({"result":1,"id":33})",
                     {{"name", "讲座"}, {"detail", "细节"}, {"userId", "42"}},
                     {"place", "listImage", "activityId"},
                     [](auto& s, auto& o) {
                         // This row passes no id and 0 and expects the add address; the edit row
                         // passes "33" and 1 and expects update. The arguments mix nullopt, an
                         // empty string and a blank one, and place, listImage and activityId must
                         // not be sent at all.
                         PortAPI::publicActivity(
                             s, std::nullopt, "1", 0, "讲座", "", std::nullopt, "2025-12-20", std::nullopt,
                             "细节", " ", std::nullopt,
                             [&o](const std::string& id) { ++o.successes, o.value = kit::Value(id); },
                             o.failed());
                     },
                     [](const Outcome& o) { EXPECT_EQ(o.value.textOr(), "33"); },
                     {},
                     {"拒绝"},
                     {"发布失败，请重试"}});
    cases.push_back({"edit",
                     "/pellak/rest/activity/update",
                     "POST",
                     false,
                     R"({"result":1,"id":33})",
                     {{"activityId", "33"}},
                     {},
                     [](auto& s, auto& o) {
                         // The success lambda only counts, so there is no value to look at and the
                         // check is null. The last toast text is the edit's own, not the one used
                         // for publishing.
                         PortAPI::publicActivity(
                             s, "33", std::nullopt, 1, "新", std::nullopt, std::nullopt, std::nullopt,
                             std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                             [&o](const std::string&) { ++o.successes; }, o.failed());
                     },
                     nullptr,
                     {},
                     {"拒绝"},
                     {"修改失败！请重试"}});
    checkOperations(cases);
}

// The activity calls' leading pairs end at the first missing value, in the request and in the
// filter maps made of the reply.
TEST_F(ItemOperationsTest, ActivityLeadingPairsEndAtTheFirstMissingValue) {
    // storedUser says whether the defaults hold userIdNumber during the call. key is the address
    // whose requests are inspected, while sentKeys and unsentKeys are parameter names.
    struct Case {
        const char* name;
        bool storedUser;
        std::function<void(kit::Object&, Outcome&)> call;
        const char* key;
        std::vector<std::string> sentKeys, unsentKeys;
    };
    // id is captured by value because the returned lambda outlives this parameter.
    const auto one = [](std::optional<std::string> id) {
        return [id](kit::Object& s, Outcome& o) {
            PortAPI::queryByActivityId(
                s, id, [&o](const auto&) { ++o.successes; }, o.failed());
        };
    };
    const auto page = [](kit::Object& s, Outcome& o) {
        PortAPI::queryActivity(
            s, 0, 10, std::nullopt, "讲", std::nullopt, std::nullopt, std::nullopt, 1, 2,
            [&o](const auto&) { ++o.successes; }, o.failed());
    };
    const char* const kOne = "/pellak/rest/activity/queryByActivityId";
    const char* const kMine = "/pellak/rest/activity/queryMyActivity";
    // The order of the pairs decides what is lost: activityId stands before userId and survives a
    // missing user, while pageRowNo stands after it and is dropped with it. key and currentPageNo
    // do not hang on that chain and are sent even without the user.
    const std::vector<Case> cases = {
        {"one activity", true, one("5"), kOne, {"activityId", "userId"}, {}},
        // The common parameters bring the stored user all the same.
        {"one activity without its id", true, one(std::nullopt), kOne, {"userId"}, {"activityId"}},
        {"one activity without a stored user", false, one("5"), kOne, {"activityId"}, {"userId"}},
        {"a page without a stored user",
         false,
         page,
         kMine,
         {"key", "currentPageNo"},
         {"userId", "pageRowNo"}},
        {"a page", true, page, kMine, {"userId", "pageRowNo", "key"}, {}},
    };
    script(kOne, R"({"result":1,"id":5})");
    script(kMine, R"({"result":1,"activityDTO":[]})");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both branches set the state anew, because the defaults keep what the previous case left:
        // the fourth case removes the user and the fifth needs it back.
        if (c.storedUser) {
            kit::UserDefaults::standard().setObject(kit::Value("42"), "userIdNumber");
        } else {
            kit::UserDefaults::standard().removeObjectForKey("userIdNumber");
        }
        // Requests to one address pile up over the cases. Exactly one more than before means that
        // back() is the request of this case.
        const auto before = sent(c.key).size();
        Outcome outcome;
        c.call(*sender, outcome);
        finish(outcome);
        const auto requests = sent(c.key);
        ASSERT_EQ(requests.size(), before + 1);
        for (const auto& key : c.sentKeys) {
            EXPECT_TRUE(requests.back().hasParam(key)) << key;
        }
        for (const auto& key : c.unsentKeys) {
            EXPECT_FALSE(requests.back().hasParam(key)) << key;
        }
    }

    // The filter maps: those before the first the reply leaves out.
    const std::vector<std::pair<const char*, std::vector<std::string>>> replies = {
        {R"({"result":1,"timeMap":{},"typeMap":{},"scopeMap":{}})", {"timeMap", "typeMap", "scopeMap"}},
        {R"({"result":1,"timeMap":{},"scopeMap":{}})", {"timeMap"}},
        {R"({"result":1,"typeMap":{},"scopeMap":{}})", {}},
    };
    for (const auto& [reply, maps] : replies) {
        SCOPED_TRACE(reply);
        script("/pellak/rest/activity/initActivityData", reply);
        Outcome outcome;
        PortAPI::initActivityType(*sender, outcome.received(), outcome.failed());
        finish(outcome);
        // Even when no map is kept the caller gets a dictionary, an empty one, and not an empty
        // value.
        ASSERT_TRUE(outcome.value.isDictionary());
        std::vector<std::string> keys;
        for (const char* key : {"timeMap", "typeMap", "scopeMap"}) {
            if (outcome.value.dictionary()->contains(key)) {
                keys.push_back(key);
            }
        }
        EXPECT_EQ(keys, maps);
    }
}

} // namespace
} // namespace pellak::testing
