// REST server, module "lostFound": notices (all, newer, mine, collected), detail, marking a
// notice settled, publishing and editing, collections, photo uploads and the REST comments.

#include "standin/src/Board.h"
#include "standin/src/Common.h"
#include "standin/src/Envelope.h"
#include "standin/src/Families.h"
#include "standin/src/State.h"

namespace standin {

namespace lostfound {
namespace {

using namespace envelope;

// Handlers for lost-and-found notices, kept as JSON rows in "lostFound", with collections in
// "lostFoundCollects". The list handlers select rows, cut a page with pageOf and shape each row
// with noticeView for the current viewer. Changes to an existing notice go through ownNotice
// first, which finds the row and checks its owner. Publishing and editing share save(), and
// collections, comments and uploads are handed to the common board functions with this module's
// table and field names.
std::int64_t noticeId(const json& notice) {
    return idOf(notice.value("id", json())).value_or(-1);
}

// The row must have an "id", as indexing a const object does not supply a default; the other
// fields may be missing. "collectId" depends on the viewer, so a view made for one user must not
// be reused for another.
json noticeView(Context& context, const json& notice, const std::string& viewer, bool detail) {
    json view = {
        {"id", notice["id"]},
        {"type", notice.value("type", "lost")},
        {"name", notice.value("name", "")},
        {"status", notice.value("status", "ongoing")},
        {"detail", notice.value("detail", "")},
        {"gmtCreate", notice.value("gmtCreate", "")},
        {"userDTO", boardAuthor(context, notice)},
        {"collectId", collectionOf(context, "lostFoundCollects", "lostFoundId", noticeId(notice), viewer)},
        {"imgDTOList", notice.value("imgDTOList", json::array())}};
    // Contact data and the comment count are for the detail page only, which also spares the lists
    // a comment count for each row.
    if (detail) {
        view["location"] = notice.value("location", "");
        view["tel"] = notice.value("tel", "");
        view["time"] = notice.value("time", "");
        view["commentNumber"] = commentCount(context, "lostfound", noticeId(notice));
    }
    return view;
}

// Whether the notice is of the type and mentions the word the request asks for, if any.
bool asked(const json& notice, const Request& request) {
    const std::string word = request.field("queryWord");
    const std::string type = request.field("type");
    // An empty type or word does not filter. The type must match exactly, while the word may turn
    // up in any of the three fields.
    return (type.empty() || notice.value("type", "") == type) &&
           (word.empty() || mentions(notice, word, {"name", "detail", "location"}));
}

// An empty keep means no restriction beyond the request's own filters. Filtering comes before
// paging, so a page is filled with matching notices and not thinned out afterwards.
Reply list(Context& context, const Request& request, const std::function<bool(const json&)>& keep) {
    auto notices = context.state.where(
        "lostFound", [&](const json& notice) { return (!keep || keep(notice)) && asked(notice, request); });
    json out = json::array();
    for (const auto& notice : pageOf(std::move(notices), request)) {
        out.push_back(noticeView(context, notice, boardViewer(context, request), false));
    }
    return restOk({{"lostFundDTOList", out}});
}

Reply queryAll(Context& context, const Request& request) {
    return list(context, request, nullptr);
}

// The owner test is passed as keep, so the type and word filters and the paging work here as they
// do for the full list.
Reply queryMine(Context& context, const Request& request) {
    const auto user = actingUserId(context, request);
    return list(context, request,
                [&](const json& notice) { return idOf(notice.value("userId", json())) == user; });
}

// The viewer's collections, newest collection first, paged by the collection's id: the list
// hands back the last row's "collectId" as its cursor.
Reply queryCollected(Context& context, const Request& request) {
    const std::string collector = boardViewer(context, request);
    std::vector<json> collected;
    for (const auto& collection : context.state.where("lostFoundCollects", [&](const json& row) {
             return idOf(row.value("userId", json())) == idOf(collector);
         })) {
        // A collection whose notice can no longer be fetched is dropped from the list instead of
        // failing the whole reply.
        auto notice =
            context.state.get("lostFound", idOf(collection.value("lostFoundId", json())).value_or(-1));
        if (notice && asked(*notice, request)) {
            // The notice is nested so that the outer "id" is the collection's, which is what the
            // paging goes by: collection 9 of notice 3 is paged as 9. Merging the two would let
            // the notice's id take its place.
            collected.push_back({{"id", collection["id"]}, {"notice", *notice}});
        }
    }
    json out = json::array();
    for (const auto& row : pageOf(std::move(collected), request)) {
        // The inner notice alone goes into the view, so the "id" the client gets is the notice's
        // again, with the collection's in "collectId".
        out.push_back(noticeView(context, row["notice"], collector, false));
    }
    return restOk({{"lostFundDTOList", out}});
}

Reply queryDetail(Context& context, const Request& request) {
    // The detail request names the notice in "id", whereas the changing handlers read
    // "lostFoundId".
    auto notice = rowOf(context, "lostFound", "id", request);
    if (!notice) {
        return restFail(kNotFound);
    }
    return restOk({{"obj", noticeView(context, *notice, boardViewer(context, request), true)}});
}

// Gives the notice the request names if the acting user owns it. Otherwise it returns nothing and
// fills *refusal with the reply to send, so refusal must point to a Reply and callers should read
// it only on failure. A missing notice is reported before ownership is looked at.
std::optional<json> ownNotice(Context& context, const Request& request, Reply* refusal) {
    auto notice = rowOf(context, "lostFound", "lostFoundId", request);
    if (!notice) {
        *refusal = restFail(kNotFound);
        return std::nullopt;
    }
    auto actor = boardActor(context, request);
    // No acting user counts as not being the owner. Both ids go through idOf, so a number and its
    // text form compare equal.
    if (!actor || idOf(notice->value("userId", json())) != idOf((*actor)["id"])) {
        *refusal = restRefused(kNotOwner);
        return std::nullopt;
    }
    return notice;
}

// Settling works once: a notice already "back" is refused and not written again. Editing leaves
// the status alone, so nothing in this module reopens it.
Reply back(Context& context, const Request& request) {
    Reply refusal;
    auto notice = ownNotice(context, request, &refusal);
    if (!notice) {
        return refusal;
    }
    if (notice->value("status", "") == "back") {
        return restFail("该信息已处理");
    }
    (*notice)["status"] = "back";
    context.state.update("lostFound", noticeId(*notice), *notice);
    return restOk();
}

// Builds the row in memory and writes it only after every check has passed, so a refused request
// leaves the stored notice as it was.
Reply save(Context& context, const Request& request, bool editing) {
    auto user = boardActor(context, request);
    if (!user) {
        return restFail(kUnknownUser);
    }
    json notice = json::object();
    if (editing) {
        Reply refusal;
        auto existing = ownNotice(context, request, &refusal);
        if (!existing) {
            return refusal;
        }
        // Editing starts from the stored row, and the fields the request does not send keep their
        // values.
        notice = *existing;
    } else if (auto name = request.firstMissing({"name", "tel", "detail"}); !name.empty()) {
        // The required fields are asked for only when publishing, as an edit may send just what
        // changed.
        return restFail(kMissingField + name);
    }
    // An empty value is treated as not sent. Editing with an empty "location" therefore keeps the
    // old location and does not clear it.
    for (const char* key : {"name", "tel", "detail", "time", "location"}) {
        if (request.has(key) && !request.field(key).empty()) {
            notice[key] = request.field(key);
        }
    }
    // A type that is sent must be one of the two known words; one that is not sent keeps the
    // stored type, or becomes "lost" for a new notice.
    if (request.has("type")) {
        const std::string type = request.field("type");
        if (type != "lost" && type != "found") {
            return restFail("类型只能是失物或招领");
        }
        notice["type"] = type;
    }
    // The photo list is replaced as a whole, so an edit that adds one photo has to send the ids of
    // those to keep as well.
    if (request.has("imageIds")) {
        notice["imgDTOList"] = photosFor(context, request.field("imageIds"));
    }
    // Editing ends here, before the owner, status and creation time are set, so an edit cannot
    // alter them.
    if (editing) {
        context.state.update("lostFound", noticeId(notice), notice);
        return restOk({{"id", notice["id"]}});
    }
    // The owner is taken from the acting user and not from a request field of that name.
    notice["userId"] = (*user)["id"];
    notice["status"] = "ongoing";
    notice["gmtCreate"] = nowText();
    if (!notice.contains("type")) {
        notice["type"] = "lost";
    }
    if (!notice.contains("imgDTOList")) {
        notice["imgDTOList"] = json::array();
    }
    // The insert gives back the new row's id, which the client needs for later edits.
    return restOk({{"id", context.state.insert("lostFound", notice)}});
}

Reply publish(Context& context, const Request& request) {
    return save(context, request, false);
}

Reply edit(Context& context, const Request& request) {
    return save(context, request, true);
}

Reply collect(Context& context, const Request& request) {
    return addCollect(context, request, "lostFoundCollects", "lostFound", "lostFoundId");
}

Reply uncollect(Context& context, const Request& request) {
    // "collectId" is the id of the collection row, the same value noticeView hands out, and not
    // the notice's id.
    return deleteCollect(context, request, "lostFoundCollects", "collectId");
}

Reply queryComment(Context& context, const Request& request) {
    // "lostfound" names the comment board and "lostFound" the table. The board name must be the
    // same here, in addComment and in noticeView's comment count, or the count and the list would
    // speak of different comments.
    return restQueryComment(context, request, "lostfound", "lostFoundId", "commentDTOList");
}

Reply addComment(Context& context, const Request& request) {
    return restAddComment(context, request, "lostfound", "lostFound", "lostFoundId");
}

Reply upload(Context& context, const Request& request) {
    return uploadPhoto(context, request, "lostfound");
}

} // namespace
} // namespace lostfound

// Reading is open to guests, apart from the lists tied to one user; the changing routes keep the
// default access. Both list paths share queryAll, so any difference between them comes from the
// paging fields of the request.
void addRestLostFoundPaths(RouteTable& routes) {
    routes["rest/lostFound/queryLostFound"] = {.handler = lostfound::queryAll, .access = Access::Guest};
    routes["rest/lostFound/queryNewLostFound"] = {.handler = lostfound::queryAll, .access = Access::Guest};
    routes["rest/lostFound/queryLostFoundByAuthorId"] = {lostfound::queryMine};
    routes["rest/lostFound/queryCollect"] = {lostfound::queryCollected};
    routes["rest/lostFound/queryDetail"] = {.handler = lostfound::queryDetail, .access = Access::Guest};
    routes["rest/lostFound/back"] = {lostfound::back};
    routes["rest/lostFound/save"] = {lostfound::publish};
    routes["rest/lostFound/update"] = {lostfound::edit};
    routes["rest/lostFound/addCollect"] = {lostfound::collect};
    routes["rest/lostFound/deleteCollect"] = {lostfound::uncollect};
    routes["rest/lostFound/queryComment"] = {.handler = lostfound::queryComment, .access = Access::Guest};
    routes["rest/lostFound/addComment"] = {lostfound::addComment};
    routes["rest/lostFound/uploadLostImg"] = {lostfound::upload};
}

} // namespace standin
