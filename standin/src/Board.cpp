/*
 * Keeps the comments and collections of several kinds of item with one set of functions, whose
 * callers pass the table, the request field and the module name to use. Comments of every module
 * share the table "itemComments" and are told apart by "module", while collections go to the table
 * the caller names. Adding either one checks in the same order: required fields, the acting user,
 * the item, and only then the write to the state. Each failed check returns its own envelope
 * reply, so nothing is stored for a refused request.
 */
#include "standin/src/Board.h"

#include "standin/src/Common.h"
#include "standin/src/Envelope.h"
#include "standin/src/Pushes.h"
#include "standin/src/State.h"

namespace standin {

std::optional<json> boardActor(Context& context, const Request& request) {
    return tokenUser(context, request);
}

// Gives the id as text, with "-1" standing for no viewer, so that callers always have a string to
// compare.
std::string boardViewer(Context& context, const Request& request) {
    return std::to_string(actingUserId(context, request).value_or(-1));
}

// Maps a stored user to the author fields of a reply, where "name" is the nickname and "year" the
// grade. If the user isn't found, the id is null and the texts are empty, and the post can still
// be shown.
json boardAuthor(Context& context, const json& post) {
    const json user =
        userById(context, idOf(post.value("userId", json())).value_or(-1)).value_or(json::object());
    return {{"id", user.value("id", json())},
            {"name", user.value("nickname", "")},
            {"headImgPath", user.value("header", "")},
            {"year", user.value("grade", "")},
            {"organization", user.value("organizationName", "")}};
}

// Returns the id of the user's collection row, or 0 for none, so the result also serves as a yes
// or no. That relies on row ids not being 0.
std::int64_t collectionOf(Context& context, const char* kind, const char* itemKey, std::int64_t itemId,
                          const std::string& userId) {
    auto row = context.state.first(kind, [&](const json& row) {
        // Ids are compared through idOf rather than as raw JSON, because a row may hold them as
        // numbers or as text. A row without the item key counts as -1.
        return idOf(row.value(itemKey, json())).value_or(-1) == itemId &&
               idOf(row.value("userId", json())) == idOf(userId);
    });
    return row ? idOf((*row)["id"]).value_or(0) : 0;
}

std::int64_t commentCount(Context& context, const char* module, std::int64_t itemId) {
    return static_cast<std::int64_t>(context.state
                                         .where("itemComments",
                                                [&](const json& row) {
                                                    return row.value("module", "") == module &&
                                                           idOf(row.value("itemId", json())).value_or(-1) ==
                                                               itemId;
                                                })
                                         .size());
}

// itemKey has two uses: the request field that names the item, and the column that holds the
// item's id in the collection row.
Reply addCollect(Context& context, const Request& request, const char* kind, const char* itemKind,
                 const char* itemKey) {
    if (auto name = request.firstMissing({itemKey}); !name.empty()) {
        return envelope::restFail(envelope::kMissingField + name);
    }
    auto actor = boardActor(context, request);
    if (!actor) {
        return envelope::restFail(envelope::kUnknownUser);
    }
    auto item = rowOf(context, itemKind, itemKey, request);
    if (!item) {
        return envelope::restFail(envelope::kNotFound);
    }
    const auto itemId = idOf((*item)["id"]).value_or(0);
    const std::string userId = idText(*actor);
    // Collecting twice is not an error. If the first request inserted row 12, the second finds it
    // and answers 12 again without adding a row, so one delete is enough to undo it.
    if (auto existing = collectionOf(context, kind, itemKey, itemId, userId)) {
        return envelope::restOk({{"id", existing}});
    }
    const auto id = context.state.insert(kind, {{"userId", (*actor)["id"]}, {itemKey, itemId}});
    return envelope::restOk({{"id", id}});
}

// idField carries the id of the collection row itself, as addCollect returned it, and not the id
// of the item.
Reply deleteCollect(Context& context, const Request& request, const char* kind, const char* idField) {
    auto row = rowOf(context, kind, idField, request);
    if (!row) {
        return envelope::restFail(envelope::kNotFound);
    }
    auto actor = boardActor(context, request);
    // A request without a known user gets the same refusal as one from somebody other than the
    // row's owner.
    if (!actor || idOf(row->value("userId", json())) != idOf((*actor)["id"])) {
        return envelope::restRefused(envelope::kNotOwner);
    }
    context.state.remove(kind, idOf((*row)["id"]).value_or(0));
    return envelope::restOk({{"id", (*row)["id"]}});
}

// True when at least one of the named fields is text containing the word; fields that are absent
// or not text are passed over. An empty word matches the first text field.
bool mentions(const json& post, const std::string& word, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        // The const operator[] must not be used with an absent key, hence the contains() check.
        // The conditional yields a temporary, which the reference keeps alive through this pass of
        // the loop.
        const json& value = post.contains(key) ? post[key] : json();
        if (value.is_string() && value.get<std::string>().find(word) != std::string::npos) {
            return true;
        }
    }
    return false;
}

} // namespace standin

namespace standin {

Reply restQueryComment(Context& context, const Request& request, const char* module, const char* itemKey,
                       const char* listKey) {
    // The item is optional: without a readable id, the comments of the whole module are listed.
    auto item = idOf(request.field(itemKey));
    auto rows = context.state.where("itemComments", [&](const json& row) {
        return row.value("module", "") == module && (!item || idOf(row.value("itemId", json())) == item);
    });
    // Counted before paging, because the rows are moved away below. With 23 matches and a page of
    // 10, totalNumber is 23.
    const auto total = rows.size();
    json list = json::array();
    for (const auto& row : pageOf(std::move(rows), request)) {
        const json author =
            userById(context, idOf(row.value("userId", json())).value_or(-1)).value_or(json::object());
        // The stored "text" goes out as "content", and the one stored time is sent under both
        // "time" and "createTime".
        list.push_back({{"id", row["id"]},
                        {"userId", row.value("userId", json())},
                        {"userName", author.value("nickname", "")},
                        {"userPic", author.value("header", "")},
                        {"content", row.value("text", "")},
                        {"time", row.value("gmtCreate", "")},
                        {"createTime", row.value("gmtCreate", "")}});
    }
    return envelope::restOk({{listKey, list}, {"totalNumber", total}});
}

Reply restAddComment(Context& context, const Request& request, const char* module, const char* itemKind,
                     const char* itemKey) {
    if (auto name = request.firstMissing({itemKey, "content"}); !name.empty()) {
        return envelope::restFail(envelope::kMissingField + name);
    }
    auto actor = boardActor(context, request);
    if (!actor) {
        return envelope::restFail(envelope::kUnknownUser);
    }
    auto item = rowOf(context, itemKind, itemKey, request);
    if (!item) {
        return envelope::restFail(envelope::kNotFound);
    }
    // Read once, so that the stored row and the reply carry the same time.
    const std::string now = nowText();
    const auto id = context.state.insert("itemComments", {{"module", module},
                                                          {"itemId", (*item)["id"]},
                                                          {"userId", (*actor)["id"]},
                                                          {"text", request.field("content")},
                                                          {"gmtCreate", now}});
    // Comes after the insert because the notification needs the new comment's id.
    notifyComment(context, module, idOf((*item)["id"]).value_or(0), id, idOf((*actor)["id"]).value_or(0),
                  request.field("content"));
    return envelope::restOk({{"id", id}, {"time", now}, {"createTime", now}});
}

} // namespace standin
