// REST server, module "schoolMarket": goods lists (all, newer, mine, collected), detail, status
// changes, filter maps, publishing and editing, collections, photo uploads and the REST comments.

#include "standin/src/Board.h"
#include "standin/src/Common.h"
#include "standin/src/Envelope.h"
#include "standin/src/Families.h"
#include "standin/src/State.h"

#include <algorithm>

namespace standin {

namespace market {
namespace {

using namespace envelope;

// Handlers for the goods in the "market" table, with collections in "marketCollects". matching()
// applies the request's filters; the user-bound lists then page the result with pageOf, while
// queryAll sorts, pins and pages by its own rules. ownItem guards the changes to an existing item,
// and save() serves both publishing and editing. Reading is not free of writes: opening an item's
// detail raises its stored view counter.
std::int64_t itemId(const json& item) {
    return idOf(item.value("id", json())).value_or(-1);
}

// The short form for lists, without the description, phone, type and seller. The item must have an
// "id"; the other fields fall back to a default.
json listItem(const json& item) {
    return {{"id", item["id"]},
            {"name", item.value("name", "")},
            {"price", item.value("price", "")},
            {"listImg", item.value("listImg", "")},
            {"status", item.value("status", "")},
            {"seeNumber", item.value("seeNumber", 0)},
            {"recommend", item.value("recommend", false)},
            {"imgDTOList", item.value("imgDTOList", json::array())}};
}

// Filters of the list: type, status, search word.
std::vector<json> matching(Context& context, const Request& request,
                           const std::function<bool(const json&)>& keep) {
    // An item must pass all the filters, beginning with the caller's own keep, which may be empty.
    // Type and status are compared exactly, and an absent or empty one does not filter, so a
    // request without a status also gets sold and offline goods.
    return context.state.where("market", [&](const json& item) {
        if (keep && !keep(item)) {
            return false;
        }
        if (request.has("type") && !request.field("type").empty() &&
            item.value("type", "") != request.field("type")) {
            return false;
        }
        if (request.has("status") && !request.field("status").empty() &&
            item.value("status", "") != request.field("status")) {
            return false;
        }
        // The word is looked for in the name and the description only.
        const std::string word = request.field("searchWord");
        return word.empty() || mentions(item, word, {"name", "detail"});
    });
}

std::vector<json> filtered(Context& context, const Request& request,
                           const std::function<bool(const json&)>& keep) {
    // The filters run before the page is cut, so pages count matching goods only.
    return pageOf(matching(context, request, keep), request);
}

json listed(const std::vector<json>& items) {
    json list = json::array();
    for (const auto& item : items) {
        list.push_back(listItem(item));
    }
    return list;
}

json ordered(std::vector<json> items, const std::string&) {
    return listed(items);
}

// Reads the leading whole number of the price text: "25" gives 25, and text that starts with no
// number gives 0. It is used for sorting only; the check on saving reads the price separately.
std::int64_t priceOf(const json& item) {
    return std::atoll(item.value("price", "0").c_str());
}

// The whole market. Without a sort order: the recommended goods pinned above the newest on the
// first page, and pages after an id cursor ("maxQueriedId" newer, "minQueriedId" older) that
// leave the pinned goods out. With a sort order the list is sorted as a whole and paged by
// "currentPageNo", counted from 0 (the first page sends none).
Reply queryAll(Context& context, const Request& request) {
    const std::string order = request.field("listOrder");
    // The page size is kept between 1 and 100, with 10 when none is sent: 0 becomes 1 and 500
    // becomes 100. The start calculation below relies on these bounds.
    const std::int64_t rows = std::clamp<std::int64_t>(intField(request, "pageRowNo", 10), 1, 100);
    auto items = matching(context, request, nullptr);
    // Newest first is the base order for everything that follows. The later price sort is stable,
    // so goods of equal price stay newest first.
    std::stable_sort(items.begin(), items.end(),
                     [](const json& a, const json& b) { return itemId(a) > itemId(b); });
    // Only a positive id counts as a cursor; an absent, unreadable or zero one means the first
    // page.
    const bool cursor = idOf(request.field("maxQueriedId")).value_or(0) > 0 ||
                        idOf(request.field("minQueriedId")).value_or(0) > 0;
    // A cursor wins over a sort order. "new" and words not known here leave the base order in
    // place, and such a list is still paged by number.
    if (!order.empty() && order != "new" && !cursor) {
        if (order == "priceAsc" || order == "priceDesc") {
            std::stable_sort(items.begin(), items.end(), [&](const json& a, const json& b) {
                return order == "priceAsc" ? priceOf(a) < priceOf(b) : priceOf(a) > priceOf(b);
            });
        }
    }
    // An explicit "new" without a cursor skips this block, so recommended goods are then not
    // pinned but stand at their place by id.
    if (order.empty() || cursor) {
        std::vector<json> pinned;
        std::vector<json> plain;
        // The items are moved out, so the old vector must not be read again before it is refilled.
        // Both parts keep the newest-first order.
        for (auto& item : items) {
            (item.value("recommend", false) ? pinned : plain).push_back(std::move(item));
        }
        // The pinned goods were already shown on the first page, so cursor pages draw from the
        // plain ones alone.
        if (cursor) {
            return restOk({{"obj", listed(pageOf(std::move(plain), request, rows))}});
        }
        // Items 9, 8 and 7 with only 8 recommended come out as 8, 9, 7. The numbered paging below
        // then cuts this joined list.
        items = std::move(pinned);
        items.insert(items.end(), std::make_move_iterator(plain.begin()),
                     std::make_move_iterator(plain.end()));
    }
    // Negative page numbers count as the first page.
    const std::int64_t page =
        request.has("currentPageNo") ? std::max<std::int64_t>(0, intField(request, "currentPageNo", 0)) : 0;
    std::vector<json> out;
    // A page number above the item count goes straight to the end, before any multiplication, so a
    // huge number cannot overflow. With 25 items and 10 rows, page 2 starts at 20 and gives five
    // items, while page 3 would start at 30, is held to 25 and gives an empty list.
    const auto start = static_cast<std::size_t>(std::min<std::int64_t>(
        page > static_cast<std::int64_t>(items.size()) ? static_cast<std::int64_t>(items.size())
                                                       : page * rows,
        static_cast<std::int64_t>(items.size())));
    for (std::size_t i = start; i < items.size() && static_cast<std::int64_t>(out.size()) < rows; ++i) {
        out.push_back(items[i]);
    }
    return restOk({{"obj", listed(out)}});
}

Reply queryMine(Context& context, const Request& request) {
    // The captured author id outlives the filter, because the filtering is finished before the
    // reply is built. The list goes out under "commodityDTO", not under "obj" as in queryAll.
    const auto author = actingUserId(context, request);
    return restOk({{"commodityDTO", ordered(filtered(context, request,
                                                     [&](const json& item) {
                                                         return idOf(item.value("userId", json())) == author;
                                                     }),
                                            request.field("listOrder"))}});
}

Reply queryCollected(Context& context, const Request& request) {
    const std::string collector = boardViewer(context, request);
    return restOk({{"commodityDTO", ordered(filtered(context, request,
                                                     [&](const json& item) {
                                                         // collectionOf gives 0 when the viewer has not
                                                         // collected the item. The goods themselves are paged
                                                         // here, so a cursor refers to item ids, unlike the
                                                         // lost-and-found collections, which page by
                                                         // collection id.
                                                         return collectionOf(context, "marketCollects",
                                                                             "productId", itemId(item),
                                                                             collector) != 0;
                                                     }),
                                            request.field("listOrder"))}});
}

Reply queryDetail(Context& context, const Request& request) {
    // Every successful detail request adds one view, whoever asks: an item with a "seeNumber" of 4
    // is stored and answered with 5.
    auto item = rowOf(context, "market", "productId", request);
    if (!item) {
        return restFail(kNotFound);
    }
    (*item)["seeNumber"] = item->value("seeNumber", 0) + 1;
    context.state.update("market", itemId(*item), *item);
    // The reply is a copy taken after the update, so the seller, collection and comment keys added
    // below never reach the stored row. It carries the whole row, which means a field newly added
    // to stored items will show up in this reply.
    json obj = *item;
    obj.erase("imgDTOList");
    obj["userDTO"] = boardAuthor(context, *item);
    obj["imgDTOList"] = item->value("imgDTOList", json::array());
    obj["collectId"] =
        collectionOf(context, "marketCollects", "productId", itemId(*item), boardViewer(context, request));
    obj["commentNumber"] = commentCount(context, "product", itemId(*item));
    return restOk({{"obj", obj}});
}

// Gives the item named by "productId" if the acting user owns it. Otherwise the result is empty
// and *refusal holds the reply to send, so refusal must not be null. A missing item and a foreign
// one get different replies.
std::optional<json> ownItem(Context& context, const Request& request, Reply* refusal) {
    auto item = rowOf(context, "market", "productId", request);
    if (!item) {
        *refusal = restFail(kNotFound);
        return std::nullopt;
    }
    auto actor = boardActor(context, request);
    if (!actor || idOf(item->value("userId", json())) != idOf((*actor)["id"])) {
        *refusal = restRefused(kNotOwner);
        return std::nullopt;
    }
    return item;
}

Reply updateStatus(Context& context, const Request& request) {
    Reply refusal;
    auto item = ownItem(context, request, &refusal);
    if (!item) {
        return refusal;
    }
    // The status is looked at only after ownership is settled. The owner may go from any of the
    // three values to any other, so a sold item can be put back to "selling".
    const std::string status = request.field("status");
    if (status != "sold" && status != "offline" && status != "selling") {
        return restFail("状态取值不正确");
    }
    (*item)["status"] = status;
    context.state.update("market", itemId(*item), *item);
    return restOk();
}

Reply init(Context& context, const Request&) {
    // The option lists come from one stored object; a missing list is sent as an empty array, so
    // the client finds all three keys.
    const json maps = context.state.object("marketMaps");
    return restOk({{"listOrder", maps.value("listOrder", json::array())},
                   {"type", maps.value("type", json::array())},
                   {"status", maps.value("status", json::array())}});
}

// Publishing and editing share the checks; editing keeps what is not sent.
Reply save(Context& context, const Request& request, bool editing) {
    auto user = boardActor(context, request);
    if (!user) {
        return restFail(kUnknownUser);
    }
    // The changes are gathered in this local row and written at the end, so a refusal on the way
    // leaves the stored item untouched.
    json item = json::object();
    if (editing) {
        Reply refusal;
        auto existing = ownItem(context, request, &refusal);
        if (!existing) {
            return refusal;
        }
        item = *existing;
    } else if (auto name = request.firstMissing({"name", "price"}); !name.empty()) {
        return restFail(kMissingField + name);
    }
    // Empty values are skipped, so an edit can replace a description but not blank it. Status,
    // view counter and recommendation are not in this list and cannot be set through these
    // requests.
    for (const char* key : {"name", "detail", "tel", "type", "price"}) {
        if (request.has(key) && !request.field(key).empty()) {
            item[key] = request.field(key);
        }
    }
    // The check reads the merged item, so an edit that sends no price has its stored price checked
    // again. Both limits are allowed: 0 and 1000000 pass, 1000001 does not.
    const double price = std::atof(item.value("price", "0").c_str());
    if (price < 0 || price > 1000000) {
        return restFail("价格不正确");
    }
    if (request.has("imageIds")) {
        // The photo list and the list picture are set together, so the picture in lists is the
        // first photo. An "imageIds" that yields no photos clears both; leaving it out keeps both.
        const json photos = photosFor(context, request.field("imageIds"));
        item["imgDTOList"] = photos;
        item["listImg"] = photos.empty() ? "" : photos[0].value("imgPath", "");
    }
    // Editing returns before the block below, which would otherwise reset the owner, status, view
    // counter, recommendation and dates.
    if (editing) {
        context.state.update("market", itemId(item), item);
        return restOk({{"id", item["id"]}});
    }
    // These values are the server's to set. A new item starts on sale, unseen and not recommended,
    // and belongs to the acting user.
    item["userId"] = (*user)["id"];
    item["status"] = "selling";
    item["seeNumber"] = 0;
    item["recommend"] = false;
    item["gmtCreate"] = nowText();
    item["time"] = todayText();
    // Without photos both keys are still stored, so later readers find an empty list and an empty
    // picture path.
    if (!item.contains("imgDTOList")) {
        item["imgDTOList"] = json::array();
        item["listImg"] = "";
    }
    return restOk({{"id", context.state.insert("market", item)}});
}

Reply publish(Context& context, const Request& request) {
    return save(context, request, false);
}

Reply edit(Context& context, const Request& request) {
    return save(context, request, true);
}

Reply collect(Context& context, const Request& request) {
    return addCollect(context, request, "marketCollects", "market", "productId");
}

Reply uncollect(Context& context, const Request& request) {
    // "collectId" here is the id of the collection row, as queryDetail reports it, not the item's
    // id.
    return deleteCollect(context, request, "marketCollects", "collectId");
}

Reply queryComment(Context& context, const Request& request) {
    // Comments are kept under the board name "product", while the goods table is "market".
    // queryDetail counts under the same board name, so the three uses have to change together.
    return restQueryComment(context, request, "product", "productId", "commentDTOList");
}

Reply addComment(Context& context, const Request& request) {
    return restAddComment(context, request, "product", "market", "productId");
}

Reply upload(Context& context, const Request& request) {
    return uploadPhoto(context, request, "market");
}

} // namespace
} // namespace market

// Guests may list, read details and comments, and fetch the filter lists. The handlers that depend
// on a user or change stored data are left at the default access, except that a guest's detail
// request still raises the view counter.
void addRestMarketPaths(RouteTable& routes) {
    routes["rest/schoolMarket/queryCommodity"] = {.handler = market::queryAll, .access = Access::Guest};
    routes["rest/schoolMarket/queryNewCommodity"] = {.handler = market::queryAll, .access = Access::Guest};
    routes["rest/schoolMarket/queryMyPublishCommodity"] = {.handler = market::queryMine,
                                                           .actorFields = {"userId", "authorId"}};
    routes["rest/schoolMarket/queryCollect"] = {market::queryCollected};
    routes["rest/schoolMarket/queryDetail"] = {.handler = market::queryDetail, .access = Access::Guest};
    routes["rest/schoolMarket/updateCommodityStatus"] = {market::updateStatus};
    routes["rest/schoolMarket/init"] = {.handler = market::init, .access = Access::Guest};
    routes["rest/schoolMarket/save"] = {market::publish};
    routes["rest/schoolMarket/update"] = {market::edit};
    routes["rest/schoolMarket/addCollect"] = {market::collect};
    routes["rest/schoolMarket/deleteCollect"] = {market::uncollect};
    routes["rest/schoolMarket/upload"] = {market::upload};
    routes["rest/schoolMarket/queryComment"] = {.handler = market::queryComment, .access = Access::Guest};
    routes["rest/schoolMarket/addComment"] = {market::addComment};
}

} // namespace standin
