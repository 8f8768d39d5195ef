// Market and lost-and-found operations: requests by select and query type, records, the publish
// family's toasts, and every failure road.

#include "Entity/FindLostEntity.h"
#include "Entity/MarketEntity.h"
#include "Entity/PhotoEntity.h"
#include "Entity/UserInfoEntity.h"
#include "PortAPIFixture.h"
#include "kit/foundation/Json.h"
#include "kit/net/ResponseSerializer.h"
#include "net/Object+HTTP.h"
#include "net/Object+PortAPI.h"
#include "net/PortAPI+Market.h"
#include "support/ServedReplies.h"

namespace pellak::testing {
namespace {

// Adds nothing to the shared fixture. The tests rely on its stored user 42, which the requests
// carry without the caller passing it.
class MarketOperationsTest : public PortAPITest {};

// The goods lists: the market's own under "obj", the user's published ones under "commodityDTO".
constexpr const char* kGoods =
    R"({"result":1,"obj":[{"id":5,"name":"书","price":"12","recommend":true,"imgDTOList":[{"id":1,"imgPath":"p"}]},"x"]})";
// A different list key from kGoods, so a reader that looked under "obj" for both lists would find
// nothing here.
constexpr const char* kMyGoods = R"({"result":1,"commodityDTO":[{"id":6,"name":"灯"}]})";
// The trailing 3 is not a record and must be dropped, leaving one notice. The type is a word in
// the reply and a number in the entity: "found" reads as 1 and "lost" as 0.
constexpr const char* kNotices =
    R"({"result":1,"lostFundDTOList":[{"id":8,"type":"found","userDTO":{"id":7,"name":"甲"},"imgDTOList":[{"id":2}]},3]})";

TEST_F(MarketOperationsTest, ByTheTable) {
    // Takes the row's outcome and returns the callback for it, so several rows can share one way
    // of recording a list. The list is wrapped into a value because the outcome has a single value
    // slot for every kind of result; the row's check takes the entities out again with objectAs.
    const auto goods = [](auto& o) {
        return [&o](const std::vector<std::shared_ptr<MarketEntity>>& list) {
            ++o.successes, o.value = listValue(list);
        };
    };
    const auto notices = [](auto& o) {
        return [&o](const std::vector<std::shared_ptr<FindLostEntity>>& list) {
            ++o.successes, o.value = listValue(list);
        };
    };
    const std::vector<std::string> none;
    const std::vector<std::string> published = {"发布失败，请重试"};
    // Each row gives the address, method and reply, then the parameters that must be sent and
    // those that must not, the call, and a check of the result. The last three lists are the
    // expected toasts; they are empty except in the two publish rows, since the other operations
    // leave showing a failure to their caller.
    checkOperations({
        {"all goods, older page",
         "/pellak/rest/schoolMarket/queryCommodity",
         "GET",
         true,
         kGoods,
         {{"userId", "42"},
          {"pageRowNo", "20"},
          {"minQueriedId", "9"},
          {"pullPushFlag", "1"},
          {"currentPageNo", "2"},
          {"searchWord", "书"}},
         {"maxQueriedId", "authorId", "status"},
         [goods](auto& s, auto& o) {
             // The last two numbers pick the address: 3 selects everybody's goods, and the 0
             // before it asks for an older page. The id "9" is then sent as minQueriedId together
             // with page number 2. The missing optionals leave authorId and status out of the
             // request.
             PortAPI::queryMarket(s, 2, 20, "9", "书", std::nullopt, std::nullopt, std::nullopt, 0, 3,
                                  goods(o), o.failed());
         },
         [](const Outcome& o) {
             // kGoods has two elements, but the second is the plain text "x", which makes no
             // record.
             ASSERT_EQ(o.value.count(), 1u);
             const auto item = o.value.at(0).objectAs<MarketEntity>();
             EXPECT_EQ(item->idNumber, "5");
             EXPECT_TRUE(item->recommend);
             ASSERT_EQ(item->imgDTOList.size(), 1u);
             EXPECT_EQ(item->imgDTOList[0]->imgPath, "p");
         },
         none,
         none,
         none},
        {"all goods, newer",
         "/pellak/rest/schoolMarket/queryNewCommodity",
         "GET",
         true,
         kGoods,
         {{"maxQueriedId", "9"}, {"pullPushFlag", "1"}, {"status", "在售"}},
         {"minQueriedId", "currentPageNo"},
         [goods](auto& s, auto& o) {
             // With 2 in place of 0 the call goes to the address for newer goods. The same "9" is
             // now sent as maxQueriedId, and the page number is dropped although 2 is passed in.
             PortAPI::queryMarket(s, 2, 20, "9", std::nullopt, std::nullopt, std::nullopt, "在售", 2, 3,
                                  goods(o), o.failed());
         },
         {},
         none,
         none,
         none},
        {"my goods",
         "/pellak/rest/schoolMarket/queryMyPublishCommodity",
         "GET",
         true,
         kMyGoods,
         {{"authorId", "42"}, {"userId", "42"}, {"currentPageNo", "1"}},
         {},
         [goods](auto& s, auto& o) {
             // The final 0 selects the user's own goods. The caller names no author: the stored
             // user 42 goes out both as authorId and as userId.
             PortAPI::queryMarket(s, 1, 20, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                  std::nullopt, 1, 0, goods(o), o.failed());
         },
         [](const Outcome& o) { EXPECT_EQ(o.value.at(0).objectAs<MarketEntity>()->idNumber, "6"); },
         none,
         none,
         none},
        {"goods detail",
         "/pellak/rest/schoolMarket/queryDetail",
         "GET",
         true,
         R"({"result":1,"obj":{"id":5,"name":"书","userDTO":{"id":7,"organization":"院"},"imgDTOList":[{"id":1}]}})",
         {{"productId", "5"}, {"userId", "42"}},
         {},
         [](auto& s, auto& o) {
             PortAPI::queryDetailMarket(
                 s, "5", [&o](const auto& d) { ++o.successes, o.value = kit::Value(d); }, o.failed());
         },
         [](const Outcome& o) {
             const auto detail = o.value.objectAs<MarketDatailEntity>();
             // The reply has no such field, so the entity must read it as 0. The user's id is a
             // number in the reply and a text in the entity, hence "7" on the next line.
             EXPECT_EQ(detail->collectId, 0);
             EXPECT_EQ(detail->userInfo->userId, "7");
             EXPECT_EQ(detail->photos.size(), 1u);
         },
         none,
         none,
         none},
        {"status",
         "/pellak/rest/schoolMarket/updateCommodityStatus",
         "POST",
         true,
         R"({"result":1})",
         {{"productId", "5"}, {"status", "sold"}},
         {},
         [](auto& s, auto& o) { PortAPI::updateMarketStatus(s, "5", "sold", o.success(), o.failed()); },
         {},
         none,
         none,
         none},
        {"filter maps",
         "/pellak/rest/schoolMarket/init",
         "GET",
         true,
         R"({"result":1,"listOrder":[{"key":"1","value":"最新"}],"type":[]})",
         {},
         {},
         [](auto& s, auto& o) {
             PortAPI::initMarketData(
                 s, [&o](const kit::Dictionary& d) { ++o.successes, o.value = kit::Value(d); }, o.failed());
         },
         [](const Outcome& o) {
             // Each list of the reply comes back under its name with Map added. An empty list
             // stays an array, while one that the reply leaves out has no entry at all, so callers
             // can tell the two apart.
             EXPECT_EQ(o.value["listOrderMap"].count(), 1u);
             EXPECT_TRUE(o.value["typeMap"].isArray());
             EXPECT_TRUE(o.value["statusMap"].isNone());
         },
         none,
         none,
         none},
        {"publish goods",
         "/pellak/rest/schoolMarket/save",
         "POST",
         true,
         R"({"result":1,"id":77})",
         {{"userId", "42"}, {"name", "书"}, {"imageIds", "12,15"}},
         {"productId", "tel"},
         [](auto& s, auto& o) {
             // The 0 publishes a new item, which goes to the save address. The two image ids are
             // joined by a comma into one field, and the numeric id in the reply reaches the
             // callback as the text "77".
             PortAPI::publicMarket(
                 s, "", "1", 0, "书", "12", "", std::nullopt, {"12", "15"},
                 [&o](const std::string& id) { ++o.successes, o.value = kit::Value(id); }, o.failed());
         },
         [](const Outcome& o) { EXPECT_EQ(o.value.textOr(), "77"); },
         none,
         {"拒绝"},
         published},
        {"all notices, newer",
         "/pellak/rest/lostFound/queryNewLostFound",
         "GET",
         true,
         kNotices,
         {{"pageRowNo", "10"}, {"maxQueriedId", "3"}, {"type", "lost"}, {"queryWord", "卡"}},
         {"minQueriedId", "currentPageNo"},
         [notices](auto& s, auto& o) {
             // The notices use the same pair of numbers as the goods: 2 then 3 asks for newer
             // entries from everybody, so "3" is sent as maxQueriedId and no page number goes
             // along.
             PortAPI::queryLostFound(s, "lost", 10, "3", "卡", 2, 3, notices(o), o.failed());
         },
         [](const Outcome& o) {
             ASSERT_EQ(o.value.count(), 1u);
             const auto notice = o.value.at(0).objectAs<FindLostEntity>();
             EXPECT_EQ(notice->type, 1);
             EXPECT_EQ(notice->userInfo->name, "甲");
         },
         none,
         none,
         none},
        {"my notices",
         "/pellak/rest/lostFound/queryLostFoundByAuthorId",
         "GET",
         true,
         kNotices,
         {{"userId", "42"}, {"minQueriedId", "3"}},
         {},
         [notices](auto& s, auto& o) {
             // Selecting the user's own notices needs no type or search word. With 0 as the query
             // type the id "3" is sent as minQueriedId, as for an older page.
             PortAPI::queryLostFound(s, std::nullopt, 10, "3", std::nullopt, 0, 0, notices(o), o.failed());
         },
         {},
         none,
         none,
         none},
        {"notice detail",
         "/pellak/rest/lostFound/queryDetail",
         "GET",
         true,
         R"({"result":1,"obj":{"id":8,"type":"lost","location":"馆","commentNumber":4}})",
         {{"id", "8"}, {"userId", "42"}},
         {},
         [](auto& s, auto& o) {
             PortAPI::queryDetailLostFound(
                 s, "8", [&o](const auto& d) { ++o.successes, o.value = kit::Value(d); }, o.failed());
         },
         [](const Outcome& o) {
             const auto detail = o.value.objectAs<FindLostDatailEntity>();
             EXPECT_EQ(detail->type, 0);
             EXPECT_EQ(detail->location, "馆");
             EXPECT_EQ(detail->commentNumber, 4);
         },
         none,
         none,
         none},
        {"settle notice",
         "/pellak/rest/lostFound/back",
         "POST",
         true,
         R"({"result":1})",
         {{"lostFoundId", "8"}},
         {},
         [](auto& s, auto& o) { PortAPI::queryBackLostFound(s, "8", o.success(), o.failed()); },
         {},
         none,
         none,
         none},
        {"edit notice",
         "/pellak/rest/lostFound/update",
         "POST",
         true,
         R"({"result":1,"id":8})",
         {{"name", "卡"}, {"tel", "1"}, {"detail", "d"}, {"lostFoundId", "8"}, {"type", "lost"}},
         {"imageIds", "time"},
         [](auto& s, auto& o) {
             // In this call the success callback comes before the fields. The 1 edits an existing
             // notice, so the request goes to the update address with "8" as lostFoundId, where 0
             // would save a new one. The empty image list sends no imageIds at all rather than an
             // empty field.
             PortAPI::publicFindAndLost(
                 s, [&o](const std::string& id) { ++o.successes, o.value = kit::Value(id); }, "lost", 1, "8",
                 "卡", "", std::nullopt, "1", "d", {}, o.failed());
         },
         [](const Outcome& o) { EXPECT_EQ(o.value.textOr(), "8"); },
         none,
         {"拒绝"},
         {"修改失败！请重试"}},
    });
}

TEST_F(MarketOperationsTest, EdgesOfTheRequests) {
    // A publish refusal without a message shows the server error.
    script("/pellak/rest/lostFound/save", R"({"result":0})");
    Outcome refused;
    // No success callback is given, because the scripted refusal must not reach one. The toast is
    // put up by the operation itself; the failure callback only counts.
    PortAPI::publicFindAndLost(*sender, nullptr, "lost", 0, std::nullopt, "卡", "", "", "", "", {},
                               refused.failed());
    finish(refused);
    EXPECT_EQ(refused.failures, 1);
    EXPECT_EQ(toasts(), std::vector<std::string>{"服务器错误"});

    // Types the server has no address for fail at once, without a request.
    server.clearRequests();
    Outcome unknown;
    // The final 2 is a selection with no address. The failure still arrives through the callback,
    // with a text that can be shown to the user, so a caller needs no separate path for it.
    PortAPI::queryMarket(*sender, 1, 20, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                         0, 2, nullptr, unknown.failed());
    finish(unknown);
    EXPECT_EQ(unknown.failure->value.textOr(), "不支持的操作");
    Outcome unknownDo;
    // Here it is the 7 that is unsupported; the examples above use 0 to publish.
    PortAPI::publicMarket(*sender, std::nullopt, std::nullopt, 7, std::nullopt, std::nullopt, std::nullopt,
                          std::nullopt, {}, nullptr, unknownDo.failed());
    finish(unknownDo);
    EXPECT_EQ(unknownDo.failures, 1);
    EXPECT_TRUE(server.requests().empty());

    // A huge list is read whole.
    std::string huge = R"({"result":1,"lostFundDTOList":[)";
    // The comma goes before each element but the first. Elements hold nothing but an id, starting
    // at 0, and the count of 5000 below shows that neither a bare record nor the id 0 is dropped.
    for (int i = 0; i < 5000; ++i) {
        huge += (i ? ",{\"id\":" : "{\"id\":") + std::to_string(i) + "}";
    }
    huge += "]}";
    kit::testing::served::expectServedShape("/pellak/rest/lostFound/queryCollect?userId=1&pageRowNo=20",
                                            huge);
    script("/pellak/rest/lostFound/queryCollect", huge);
    Outcome many;
    // The 1 at the end selects the collected notices, a third list beside the user's own (0) and
    // everybody's (3).
    PortAPI::queryLostFound(
        *sender, std::nullopt, 20, std::nullopt, std::nullopt, 0, 1,
        [&many](const auto& list) { ++many.successes, many.value = listValue(list); }, many.failed());
    finish(many);
    EXPECT_EQ(many.value.count(), 5000u);
}

// The leading pairs end at the first missing value: without a stored user the market lists send
// no page size either, while the list of all notices, which leads with its page size, keeps it; a
// missing item id ends the status change's pairs at its place.
TEST_F(MarketOperationsTest, LeadingPairsEndAtTheFirstMissingValue) {
    // The user id is read from here when a request is built. Removing it makes the first leading
    // pair of the market lists absent.
    kit::UserDefaults::standard().removeObjectForKey("userIdNumber");
    script("/pellak/rest/schoolMarket/queryCommodity", kGoods);
    Outcome goods;
    PortAPI::queryMarket(
        *sender, 1, 20, std::nullopt, "书", std::nullopt, std::nullopt, std::nullopt, 1, 3,
        [&goods](const auto&) { ++goods.successes; }, goods.failed());
    finish(goods);
    auto market = sent("/pellak/rest/schoolMarket/queryCommodity");
    ASSERT_EQ(market.size(), 1u);
    // The page size 20 was passed in but stands behind the missing user id, so it is lost with it.
    // The search word is still sent, because it is added outside the leading pairs.
    EXPECT_FALSE(market[0].hasParam("pageRowNo"));
    EXPECT_FALSE(market[0].hasParam("userId"));
    EXPECT_EQ(market[0].param("searchWord"), "书");

    script("/pellak/rest/lostFound/queryLostFound", kNotices);
    Outcome notices;
    PortAPI::queryLostFound(
        *sender, std::nullopt, 20, std::nullopt, std::nullopt, 1, 3,
        [&notices](const auto&) { ++notices.successes; }, notices.failed());
    finish(notices);
    auto lost = sent("/pellak/rest/lostFound/queryLostFound");
    ASSERT_EQ(lost.size(), 1u);
    EXPECT_EQ(lost[0].param("pageRowNo"), "20");

    // The user is put back so that in the next part the item id is the only missing value.
    kit::UserDefaults::standard().setObject(kit::Value("42"), "userIdNumber");
    script("/pellak/rest/schoolMarket/updateCommodityStatus", R"({"result":1})");
    Outcome status;
    PortAPI::updateMarketStatus(
        *sender, std::nullopt, "sold", [&status] { ++status.successes; }, status.failed());
    finish(status);
    auto change = sent("/pellak/rest/schoolMarket/updateCommodityStatus");
    ASSERT_EQ(change.size(), 1u);
    EXPECT_FALSE(change[0].hasParam("productId"));
    // The status "sold" was given, yet it is not sent, because it comes after the missing
    // productId.
    EXPECT_FALSE(change[0].hasParam("status"));

    // The filter maps end where the reply leaves one out.
    script("/pellak/rest/schoolMarket/init", R"({"result":1,"listOrder":[],"status":[]})");
    // The reply holds listOrder and status but no type. The maps are filled in the order
    // listOrder, type, status, so the gap at type also keeps out the status list that is present.
    kit::Dictionary maps;
    Outcome filters;
    PortAPI::initMarketData(
        *sender, [&](const kit::Dictionary& d) { ++filters.successes, maps = d; }, filters.failed());
    finish(filters);
    EXPECT_TRUE(maps.contains("listOrderMap"));
    EXPECT_FALSE(maps.contains("statusMap"));
}

TEST_F(MarketOperationsTest, ALongGoodsListIsMadeIntoTheSameRecordsAsItArrives) {
    // Long enough to be read off the main loop; every fifth element is no goods.
    std::string list = R"({"result":1,"msg":"成功","commodityDTO":[)";
    constexpr int kItems = 6000;
    for (int i = 0; i < kItems; ++i) {
        list += i ? "," : "";
        // Elements 4, 9, 14 and so on are no goods. They alternate between null (even index) and
        // the number 7 (odd index), so both kinds of unusable element are covered. Among the
        // goods, recommend is true where the index divides by 3.
        list += i % 5 == 4
                    ? std::string(i % 2 ? "7" : "null")
                    : R"({"id":)" + std::to_string(i) + R"(,"name":"车)" + std::to_string(i) +
                          R"(","price":"12","listImg":"l","status":"selling","seeNumber":3,"recommend":)" +
                          (i % 3 ? "false" : "true") +
                          R"(,"imgDTOList":[{"id":1,"imgPath":"a"},{"id":2,"imgPath":"b"}]})";
    }
    list += "]}";
    scriptServed("/pellak/rest/schoolMarket/queryMyPublishCommodity", list);
    std::vector<std::shared_ptr<MarketEntity>> goods;
    Outcome outcome;
    PortAPI::queryMarket(*sender, 1, kItems, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                         std::nullopt, 1, 0, outcome.result(goods), outcome.failed());
    finish(outcome);
    // Of each five elements four are goods: 6000 / 5 * 4 = 4800.
    ASSERT_EQ(goods.size(), static_cast<std::size_t>(kItems / 5 * 4));
    // Each record is what the list's items make when the reply is read whole.
    const kit::Value whole = kit::json::parseDroppingNulls(list)["commodityDTO"];
    std::size_t next = 0;
    const kit::Array items = whole.array().value_or(kit::Array());
    for (const kit::Value& item : items) {
        if (auto expected = MarketEntity::fromListItem(item)) {
            // Keeps the index within the list before it is used. next moves on only for elements
            // that made a record, so it counts goods and not list positions.
            ASSERT_LT(next, goods.size());
            // Compared through their dictionaries, because the two sides are separate objects and
            // comparing pointers would not match.
            EXPECT_TRUE(kit::Value(goods[next]->toDictionary()).isEqual(kit::Value(expected->toDictionary())))
                << next;
            ++next;
        }
    }
    EXPECT_EQ(goods.back()->imgDTOList.size(), 2u);
    // The items carry no userDTO, so the record must hold no user at all, not an empty one.
    EXPECT_FALSE(goods.back()->userInfo);
    // The server's number of views and its recommended flag as the records hold them.
    EXPECT_EQ(goods.front()->seeNumber, "3");
    // The first record is element 0, which divides by 3 and is recommended; the second is element
    // 1, which is not. The flag therefore belongs to its own element and is not carried over from
    // a neighbour.
    EXPECT_TRUE(goods.front()->recommend);
    EXPECT_FALSE(goods[1]->recommend);
    // They came by the element road: the sender's reader makes that address's list into records.
    kit::net::HTTPURLResponse made;
    made.url = PortAPI::serverURL(PortAPI::kRestServerSetting, "rest/schoolMarket/queryMyPublishCommodity") +
               "?currentPageNo=1";
    made.statusCode = 200;
    made.headers.set("Content-Type", "application/json");
    std::optional<kit::Error> error;
    const kit::Value read = HTTP::avaliableHttpResponseSerializer(*sender)->responseObject(
        made, kit::Data(list.begin(), list.end()), error);
    EXPECT_FALSE(error);
    // An object here means that the element is already a record. With the ordinary reading it
    // would still be a dictionary.
    EXPECT_TRUE(read["commodityDTO"].at(0).isObject());

    // A list that is not an array fails as a reply of the wrong shape, a refusal as a refusal.
    for (const std::string& reply : {std::string(R"({"result":1,"commodityDTO":{"id":1}})"),
                                     std::string(R"({"result":0,"commodityDTO":[{"id":1}]})")}) {
        SCOPED_TRACE(reply);
        script("/pellak/rest/schoolMarket/queryMyPublishCommodity", reply);
        Outcome failed;
        PortAPI::queryMarket(*sender, 1, 20, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                             std::nullopt, 1, 0, failed.result(goods), failed.failed());
        finish(failed);
        EXPECT_EQ(failed.failures, 1);
        // Only the first reply contains result 1. Its failure must carry an error, since the reply
        // claims success but cannot be read as a list. The second is the server's own refusal and
        // carries none, even though its list is well formed.
        EXPECT_EQ(failed.failure->error.has_value(), reply.find(R"("result":1)") != std::string::npos);
    }
}

} // namespace
} // namespace pellak::testing
