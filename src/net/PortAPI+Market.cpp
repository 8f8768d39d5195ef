/*
 * Builds the requests of the goods market and the notice board and turns their replies into
 * records. Each query picks a path from its select and query types, gathers the parameters and
 * goes through getRest, whose reply block returns false when the reply lacks the expected shape.
 * Publishing and editing on both boards share publish, which also shows messages to the user.
 * Goods lists differ from notice lists in that a reader is registered for the address beforehand,
 * so their elements may already be records when the reply block sees them. The user's id is read
 * from the stored values at each call.
 */
#include "net/PortAPI+Market.h"

#include "CoreLib/String+Formatter.h"
#include "Entity/FindLostEntity.h"
#include "Entity/MarketEntity.h"
#include "Entity/PhotoEntity.h"
#include "Entity/UserInfoEntity.h"
#include "kit/foundation/Json.h"
#include "kit/net/ResponseSerializer.h"
#include "net/internal/PortAPIFrame.h"
#include "util/PellakUitlCommon.h"

namespace pellak::PortAPI {

namespace {

using frame::run;
using frame::Transport;

kit::Value storedUserId() {
    return frame::stored("userIdNumber");
}

// Numbers travel as text, so a page size of 20 is sent as "20".
kit::Value pageRows(long pageRowNo) {
    return kit::Value(std::to_string(pageRowNo));
}

void refuseWithoutAddress(const FailedBlock& failed) {
    frame::failSoon(failed, kit::Value(frame::kNoAddressText));
}

// Adds the value when present.
void add(kit::Dictionary& params, const char* key, const OptionalText& value) {
    if (value) {
        params.set(key, kit::Value(*value));
    }
}

// Adds the value when it is neither absent nor empty.
void addFilled(kit::Dictionary& params, const char* key, const OptionalText& value) {
    // The dereference below relies on isNullOrEmpty counting an absent value as empty.
    if (!Formatter::isNullOrEmpty(kit::Value(value))) {
        params.set(key, kit::Value(*value));
    }
}

// A list of records from the reply's array under the key (missing: empty); false when it is no list.
// An element that is a record already was made as the reply was read.
template <class R>
bool readList(const kit::Value& list, std::vector<std::shared_ptr<R>>& records,
              std::shared_ptr<R> (*build)(const kit::Value&)) {
    // The list is judged before anything is appended, so records is unchanged when the answer is
    // false.
    if (!list.isNil() && !list.isArray()) {
        return false;
    }
    for (const kit::Value& item : list.array().value_or(kit::Array())) {
        // Elements that give no record are left out, so the result may be shorter than the
        // server's list. Both forms may stand in the same list.
        if (auto record = item.isObject() ? item.objectAs<R>() : build(item)) {
            records.push_back(std::move(record));
        }
    }
    return true;
}

// Used both while the reply is being read and afterwards by goodsList, so goods come out the same
// on either way.
std::shared_ptr<MarketEntity> marketItem(const kit::Value& item) {
    return MarketEntity::fromListItem(item);
}

std::shared_ptr<FindLostEntity> noticeItem(const kit::Value& item) {
    return FindLostEntity::fromDictionary(item);
}

// The onSuccess block returns false for a reply it cannot use, and must then not have run the
// caller's success block.
void getRest(kit::Object& sender, Transport transport, const std::string& path, const kit::Value& params,
             frame::PayloadBlock onSuccess, FailedBlock failed) {
    frame::call(sender, transport, serverURL(kRestServerSetting, path), params, frame::kSilentRest,
                std::move(onSuccess), std::move(failed));
}

// Publishing of either board: the saved id as text; a refusal hands nothing on, then shows the
// server's message; no answer shows what failed, then hands nothing on.
void publish(kit::Object& sender, const std::string& path, const kit::Dictionary& params, int doType,
             ResultBlock<std::string> success, FailedBlock failed) {
    // Sent through frame::send rather than getRest because a refusal and a missing answer are
    // handled differently here.
    frame::send(
        sender, Transport::CookiesPOST, serverURL(kRestServerSetting, path), kit::Value(params),
        [success, failed](const kit::Value& reply) {
            if (!frame::restSucceeded(reply)) {
                frame::fail(failed, kit::Value());
                frame::showReply(reply);
                return;
            }
            // The description makes text of a numeric id too: 42 arrives as "42".
            run(success, reply["id"].description());
        },
        [doType, failed](const Failure&) {
            // The kind of failure plays no part; do type 1 shows the editing text, otherwise the
            // publishing text.
            frame::showMessage(std::string(doType == 1 ? kEditFailedText : kPublishFailedText));
            frame::fail(failed, kit::Value());
        });
}

} // namespace

void readGoodsAsTheyArrive(kit::net::JSONResponseSerializer& serializer, const std::string& url,
                           const std::string& listKey) {
    // The key must be the one the reply block reads later. Elements this reader does not reach
    // stay as they came and are built by goodsList instead.
    serializer.readElements(url, kit::json::ElementReading{{listKey}, [](kit::Value item) {
                                                               return kit::Value(marketItem(item));
                                                           }});
}

bool goodsList(const kit::Value& list, std::vector<std::shared_ptr<MarketEntity>>& goods) {
    return readList(list, goods, &marketItem);
}

// The sender has no influence on the record; it depends on the dictionary alone.
std::shared_ptr<UserInfoEntity> creatUser(kit::Object&, const kit::Value& userDTO) {
    return UserInfoEntity::fromUserDTO(userDTO);
}

std::shared_ptr<PhotoEntity> creatPhoto(kit::Object&, const kit::Value& photo) {
    return PhotoEntity::fromDictionary(photo);
}

// For all goods, query type 0 with cursor "120" and page 3 asks "queryCommodity" with minQueriedId
// 120, pullPushFlag 1 and currentPageNo 3. Query type 1 sends neither flag nor page number, and
// query type 2 asks "queryNewCommodity" with maxQueriedId and the flag but no page number.
void queryMarket(kit::Object& sender, long currentPageNo, long pageRowNo, const OptionalText& queriedId,
                 const OptionalText& queryWord, const OptionalText& type, const OptionalText& listOrder,
                 const OptionalText& status, int queryType, int selectType,
                 ResultBlock<std::vector<std::shared_ptr<MarketEntity>>> success, FailedBlock failed) {
    // Tested before anything else, because the code below treats each select type other than 3 and
    // 0 as the collections.
    if (selectType != 0 && selectType != 1 && selectType != 3) {
        refuseWithoutAddress(failed);
        return;
    }
    // The user's own goods are asked by authorId, the other lists by userId. The pair list ends at
    // its first missing value, so without a stored user the page size is not sent either.
    kit::Dictionary params = frame::leadingPairs(
        {{selectType == 0 ? "authorId" : "userId", storedUserId()}, {"pageRowNo", pageRows(pageRowNo)}});
    // A filter that is present but empty is still sent; only an absent one is left out.
    add(params, "type", type);
    add(params, "searchWord", queryWord);
    add(params, "listOrder", listOrder);
    add(params, "status", status);
    const kit::Value page(std::to_string(currentPageNo));
    std::string path;
    if (selectType == 3) {
        path = queryType == 2 ? "rest/schoolMarket/queryNewCommodity" : "rest/schoolMarket/queryCommodity";
        add(params, queryType == 2 ? "maxQueriedId" : "minQueriedId", queriedId);
        if (queryType == 0 || queryType == 2) {
            params.set("pullPushFlag", kit::Value("1"));
        }
        if (queryType == 0) {
            params.set("currentPageNo", page);
        }
    } else {
        // The user's own lists are paged by number alone; queriedId and queryType are not used for
        // them.
        path =
            selectType == 0 ? "rest/schoolMarket/queryMyPublishCommodity" : "rest/schoolMarket/queryCollect";
        params.set("currentPageNo", page);
    }
    // The reader and the reply block both take the key from here, so they cannot drift apart.
    const std::string listKey = selectType == 3 ? "obj" : "commodityDTO";
    // Has to come before the request goes out, and with the same address that getRest builds from
    // path, since the reader is tied to that address.
    readGoodsAsTheyArrive(*HTTP::avaliableHttpResponseSerializer(sender), serverURL(kRestServerSetting, path),
                          listKey);
    getRest(
        sender, Transport::CookiesGET, path, kit::Value(params),
        [listKey, success](const kit::Value& reply) {
            std::vector<std::shared_ptr<MarketEntity>> goods;
            if (!goodsList(reply[listKey], goods)) {
                return false;
            }
            run(success, goods);
            return true;
        },
        std::move(failed));
}

void queryDetailMarket(kit::Object& sender, const OptionalText& productId,
                       ResultBlock<std::shared_ptr<MarketDatailEntity>> success, FailedBlock failed) {
    getRest(
        sender, Transport::CookiesGET, "rest/schoolMarket/queryDetail",
        kit::Value(frame::leadingPairs({{"productId", kit::Value(productId)}, {"userId", storedUserId()}})),
        [success](const kit::Value& reply) {
            // A detail that gives no record rejects the reply, so the success block does not get a
            // null pointer from here.
            auto goods = MarketDatailEntity::fromDetail(reply["obj"]);
            if (!goods) {
                return false;
            }
            run(success, goods);
            return true;
        },
        std::move(failed));
}

// Nothing of the reply is passed on, so the caller has to change the status in its own record
// after success.
void updateMarketStatus(kit::Object& sender, const OptionalText& productId, const OptionalText& status,
                        DoneBlock success, FailedBlock failed) {
    getRest(
        sender, Transport::CookiesPOST, "rest/schoolMarket/updateCommodityStatus",
        kit::Value(frame::leadingPairs({{"productId", kit::Value(productId)},
                                        {"userId", storedUserId()},
                                        {"status", kit::Value(status)}})),
        [success](const kit::Value&) {
            run(success);
            return true;
        },
        std::move(failed));
}

void initMarketData(kit::Object& sender, ResultBlock<kit::Dictionary> success, FailedBlock failed) {
    getRest(
        sender, Transport::CookiesGET, "rest/schoolMarket/init", kit::Value(),
        [success](const kit::Value& reply) {
            // The renamed maps form a pair list that ends at the first missing one: a reply
            // without "type" gives listOrderMap alone, even if "status" is there. Callers should
            // expect missing keys.
            run(success, frame::leadingPairs({{"listOrderMap", reply["listOrder"]},
                                              {"typeMap", reply["type"]},
                                              {"statusMap", reply["status"]}}));
            return true;
        },
        std::move(failed));
}

// Blank fields are not sent at all, so an edit with an empty price tells the server nothing about
// the price.
void publicMarket(kit::Object& sender, const OptionalText& productId, const OptionalText& type, int doType,
                  const OptionalText& name, const OptionalText& price, const OptionalText& tel,
                  const OptionalText& detail, const std::vector<std::string>& imageIds,
                  ResultBlock<std::string> success, FailedBlock failed) {
    if (doType != 0 && doType != 1) {
        refuseWithoutAddress(failed);
        return;
    }
    kit::Dictionary params = frame::leadingPairs({{"userId", storedUserId()}});
    addFilled(params, "name", name);
    addFilled(params, "detail", detail);
    addFilled(params, "tel", tel);
    addFilled(params, "type", type);
    addFilled(params, "price", price);
    // The picture ids travel as one text; when that is blank, as with the other fields, the key is
    // left out.
    addFilled(params, "imageIds", PellakUitlCommon::spalider(imageIds));
    addFilled(params, "productId", productId);
    // Only do types 0 and 1 get this far, so anything but 0 means an edit here.
    publish(sender, doType == 0 ? "rest/schoolMarket/save" : "rest/schoolMarket/update", params, doType,
            std::move(success), std::move(failed));
}

// With cursor "88", select type 3 and query type 2 ask "queryNewLostFound" with maxQueriedId 88.
// Select type 0 asks for the user's own notices with minQueriedId 88, whatever the query type.
void queryLostFound(kit::Object& sender, const OptionalText& type, long pageRowNo,
                    const OptionalText& queriedId, const OptionalText& queryWord, int queryType,
                    int selectType, ResultBlock<std::vector<std::shared_ptr<FindLostEntity>>> success,
                    FailedBlock failed) {
    // Each case below sets the path or leaves the method, so it is not null when the request is
    // sent.
    const char* path = nullptr;
    switch (selectType) {
    case 0:
        path = "rest/lostFound/queryLostFoundByAuthorId";
        break;
    case 1:
        path = "rest/lostFound/queryCollect";
        break;
    case 3:
        path = queryType == 2 ? "rest/lostFound/queryNewLostFound" : "rest/lostFound/queryLostFound";
        break;
    default:
        refuseWithoutAddress(failed);
        return;
    }
    // My notices and collections lead with the user; all notices with the page size.
    kit::Dictionary params =
        selectType == 3
            ? frame::leadingPairs({{"pageRowNo", pageRows(pageRowNo)}, {"userId", storedUserId()}})
            : frame::leadingPairs({{"userId", storedUserId()}, {"pageRowNo", pageRows(pageRowNo)}});
    // The newer-items key needs both conditions, since the query type counts only in the list of
    // all notices.
    add(params, selectType == 3 && queryType == 2 ? "maxQueriedId" : "minQueriedId", queriedId);
    add(params, "queryWord", queryWord);
    add(params, "type", type);
    getRest(
        sender, Transport::CookiesGET, path, kit::Value(params),
        [success](const kit::Value& reply) {
            std::vector<std::shared_ptr<FindLostEntity>> notices;
            // No reader is registered for notices here, so dictionaries are built into records at
            // this point. A missing key passes as an empty page, so a misspelt one would look like
            // a board without notices.
            if (!readList(reply["lostFundDTOList"], notices, &noticeItem)) {
                return false;
            }
            run(success, notices);
            return true;
        },
        std::move(failed));
}

// The detail request names the notice "id", while settling and editing call it "lostFoundId".
void queryDetailLostFound(kit::Object& sender, const OptionalText& noticeId,
                          ResultBlock<std::shared_ptr<FindLostDatailEntity>> success, FailedBlock failed) {
    getRest(
        sender, Transport::CookiesGET, "rest/lostFound/queryDetail",
        kit::Value(frame::leadingPairs({{"id", kit::Value(noticeId)}, {"userId", storedUserId()}})),
        [success](const kit::Value& reply) {
            auto notice = FindLostDatailEntity::fromDetail(reply["obj"]);
            if (!notice) {
                return false;
            }
            run(success, notice);
            return true;
        },
        std::move(failed));
}

// Like the goods' status change, success only tells that the server agreed; the notice held by the
// caller stays as it was.
void queryBackLostFound(kit::Object& sender, const OptionalText& noticeId, DoneBlock success,
                        FailedBlock failed) {
    getRest(
        sender, Transport::CookiesPOST, "rest/lostFound/back",
        kit::Value(frame::leadingPairs({{"lostFoundId", kit::Value(noticeId)}, {"userId", storedUserId()}})),
        [success](const kit::Value&) {
            run(success);
            return true;
        },
        std::move(failed));
}

// Here the success block comes before the fields and the failed block last, unlike publicMarket.
void publicFindAndLost(kit::Object& sender, ResultBlock<std::string> success, const OptionalText& type,
                       int doType, const OptionalText& idNumber, const OptionalText& name,
                       const OptionalText& time, const OptionalText& location, const OptionalText& tel,
                       const OptionalText& detail, const std::vector<std::string>& imageIds,
                       FailedBlock failed) {
    if (doType != 0 && doType != 1) {
        refuseWithoutAddress(failed);
        return;
    }
    // These four go in order up to the first absent one: with no tel, userId and name are sent but
    // detail is not. Empty text counts as present here, unlike in the filled fields below.
    kit::Dictionary params = frame::leadingPairs({{"userId", storedUserId()},
                                                  {"name", kit::Value(name)},
                                                  {"tel", kit::Value(tel)},
                                                  {"detail", kit::Value(detail)}});
    addFilled(params, "time", time);
    addFilled(params, "type", type);
    addFilled(params, "location", location);
    addFilled(params, "imageIds", PellakUitlCommon::spalider(imageIds));
    // Sent whenever it is filled, whatever the do type, so a caller publishing a new notice should
    // pass none.
    addFilled(params, "lostFoundId", idNumber);
    publish(sender, doType == 0 ? "rest/lostFound/save" : "rest/lostFound/update", params, doType,
            std::move(success), std::move(failed));
}

} // namespace pellak::PortAPI
