// Route API server, module "comment": the comment lists and new comments of activities, goods,
// lost-and-found notices and interest-class videos ("&module=activity|product|lostfound|
// subcategory").

#include "standin/src/Common.h"
#include "standin/src/Envelope.h"
#include "standin/src/Families.h"
#include "standin/src/State.h"

#include <algorithm>

namespace standin {

namespace comment {
namespace {

using namespace envelope;

// One commentable kind of thing: the "module" name a request sends, the request field that holds
// the item's id, and the state table the item is looked up in.
struct Module {
    const char* name;
    const char* itemKey;
    const char* kind;
};

constexpr Module kModules[] = {
    {"lostfound", "lostfoundId", "lostFound"},
    {"product", "productId", "market"},
    {"activity", "activityId", "activities"},
    {"subcategory", "subcategoryId", "videoCourses"},
};

// The pointer goes into the static table, so it stays valid after the call. A name outside the
// table gives nullptr, which both handlers answer with code 1 before they touch the state.
const Module* moduleOf(const Request& request) {
    const std::string name = request.field("module");
    for (const Module& module : kModules) {
        if (name == module.name) {
            return &module;
        }
    }
    return nullptr;
}

// The author's card is the base and the comment's own keys are laid over it, so author and comment
// share one flat object. An author who can't be found becomes an empty object, not null, because
// value() throws on a null json.
json commentView(Context& context, const json& comment) {
    const json author =
        userById(context, idOf(comment.value("userId", json())).value_or(-1)).value_or(json::object());
    json view = userCard(author);
    view["id"] = comment["id"];
    view["circleId"] = comment.value("itemId", json());
    view["text"] = comment.value("text", "");
    view["gmtCreate"] = comment.value("gmtCreate", "");
    // The reply keys are added only while the comment replied to still exists; otherwise the
    // comment is shown as a plain one.
    if (auto replied = idOf(comment.value("commentId", json()))) {
        if (auto target = context.state.get("itemComments", *replied)) {
            const json targetAuthor = userById(context, idOf(target->value("userId", json())).value_or(-1))
                                          .value_or(json::object());
            view["commentId"] = *replied;
            view["commentUserId"] = target->value("userId", json());
            view["commentNickname"] = targetAuthor.value("nickname", "");
        }
    }
    return view;
}

// Filters the module's comments down to one item, then cuts a page of them by time.
Reply getComments(Context& context, const Request& request) {
    const Module* module = moduleOf(request);
    if (!module) {
        return routeFail(1, "不支持的评论类型");
    }
    auto item = rowOf(context, module->kind, module->itemKey, request);
    if (!item) {
        return routeFail(2, kNotFound);
    }
    // The fallbacks differ on purpose of the comparison: an item without an id (-1) never equals a
    // comment without an itemId (-2).
    const auto itemId = idOf(item->value("id", json())).value_or(-1);
    auto rows = context.state.where("itemComments", [&](const json& row) {
        return row.value("module", "") == module->name &&
               idOf(row.value("itemId", json())).value_or(-2) == itemId;
    });
    // Reversed before the cut below, so that "count" takes rows from the end of the stored order.
    std::reverse(rows.begin(), rows.end());
    // The cursor is compared as text, which works because nowText pads its fields from year down
    // to second: "09:59:59" sorts before "10:00:00". The comparison is strict, so a comment of the
    // cursor's own second is left out. An empty cursor starts at the top.
    const std::string before = request.field("gmtCreate");
    const auto count = std::clamp<std::int64_t>(intField(request, "count", 10), 1, 100);
    json list = json::array();
    for (const auto& row : rows) {
        if ((before.empty() || row.value("gmtCreate", "") < before) &&
            static_cast<std::int64_t>(list.size()) < count) {
            list.push_back(commentView(context, row));
        }
    }
    return routeOk(list);
}

// Checks run from module to fields, user, item and replied comment, and nothing is stored until
// all have passed.
Reply addComment(Context& context, const Request& request) {
    const Module* module = moduleOf(request);
    if (!module) {
        return routeFail(1, "不支持的评论类型");
    }
    if (auto name = request.firstMissing({"text", module->itemKey}); !name.empty()) {
        return routeFail(1, kMissingField + name);
    }
    // The author is who logged in with the session token, never a user named by a field.
    auto actor = tokenUser(context, request);
    if (!actor) {
        return routeFail(2, kUnknownUser);
    }
    auto item = rowOf(context, module->kind, module->itemKey, request);
    if (!item) {
        return routeFail(3, kNotFound);
    }
    json comment = {{"module", module->name},
                    {"itemId", item->value("id", json())},
                    {"userId", (*actor)["id"]},
                    {"text", request.field("text")},
                    {"gmtCreate", nowText()}};
    // The key is set only for a reply, and commentView relies on its absence to tell a plain
    // comment.
    if (auto replied = idOf(request.field("commentId"))) {
        if (!context.state.get("itemComments", *replied)) {
            return routeFail(4, "回复的评论不存在");
        }
        comment["commentId"] = *replied;
    }
    // The insert comes before the notice because the notice carries the new comment's id.
    const auto id = context.state.insert("itemComments", comment);
    notifyComment(context, module->name, idOf(comment["itemId"]).value_or(0), id,
                  idOf((*actor)["id"]).value_or(0), request.field("text"), idOf(request.field("commentId")));
    return routeOk({{"id", id}});
}

} // namespace
} // namespace comment

void addCommentRoutes(RouteTable& routes) {
    // Anyone reads the comments of what the school shows everyone.
    routes["comment/getcomments"] = {
        .handler = comment::getComments, .needsToken = true, .access = Access::Guest};
    // Access stays at the route's default here, since addComment refuses a request without a user
    // behind its token.
    routes["comment/comment"] = {comment::addComment, true};
}

} // namespace standin
