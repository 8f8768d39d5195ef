// Route API server, module "circle/main": groups, the two-stage feed, post detail, likes,
// collections, comments, the sensitive-word check, publishing, deleting and the user's own lists.

#include "standin/src/Common.h"
#include "standin/src/Envelope.h"
#include "standin/src/Families.h"
#include "standin/src/State.h"

#include <algorithm>

namespace standin {

namespace circle {
namespace {

using namespace envelope;

// Ids of the circle batch asked for at once, at most.
constexpr std::size_t kMaxBatch = 50;
// Upper end of the range countField clamps to, so a request for 500 rows gets at most 100.
constexpr std::int64_t kMaxCount = 100;

// Reads a request field as an id. An unreadable value becomes -1, so the result can go straight
// into a lookup or a row comparison without a separate check at each call.
std::int64_t fieldId(const Request& request, const char* name) {
    return idOf(request.field(name)).value_or(-1);
}

// The signed-in user the request acts for (the routes are closed to anyone else); -1 for none.
std::int64_t actor(Context& context, const Request& request) {
    return actingUserId(context, request).value_or(-1);
}

// The like rows of one post in stored order. postView counts them and joins the likers' names, and
// the thumbs handler pages through them.
std::vector<json> thumbsOf(Context& context, std::int64_t circleId) {
    return context.state.where("circleThumbs",
                               [&](const json& row) { return idIn(row, "circleId") == circleId; });
}

// A post as every circle reply carries it, seen by the asking user.
json postView(Context& context, const json& post, std::int64_t viewer) {
    const std::int64_t circleId = idIn(post, "id");
    // An author who can't be found becomes an empty object, so the post is still listed and only
    // the author's part of the card lacks its data.
    const json author = userById(context, idIn(post, "userId")).value_or(json::object());
    const auto thumbs = thumbsOf(context, circleId);
    std::string names;
    bool thumbed = false;
    // One pass builds both the joined names and the viewer's own flag. Likers A and B give "A、B";
    // the separator is added only once the text so far isn't empty.
    for (const auto& thumb : thumbs) {
        const json liker = userById(context, idIn(thumb, "userId")).value_or(json::object());
        names += (names.empty() ? "" : "、") + liker.value("nickname", std::string());
        thumbed = thumbed || idIn(thumb, "userId") == viewer;
    }
    const auto comments = context.state.where(
        "circleComments", [&](const json& row) { return idIn(row, "circleId") == circleId; });
    const bool collected =
        context.state
            .first("circleCollects",
                   [&](const json& row) {
                       return idIn(row, "circleId") == circleId && idIn(row, "userId") == viewer;
                   })
            .has_value();
    // The author's card is the base and the post's fields are written over it, so a key present in
    // both ends up with the post's value.
    json view = userCard(author);
    view["circleId"] = circleId;
    view["circleRedisKey"] = "circle:" + std::to_string(circleId);
    view["gmtCreate"] = post.value("gmtCreate", "");
    view["text"] = post.value("text", "");
    // The pictures go out as JSON text inside a string, not as a nested array, although addPost
    // stores them as an array. A post without pictures data gives the text "[]".
    view["info"] = post.contains("info") ? post["info"].dump() : "[]";
    view["type"] = post.value("type", "1");
    view["groupId"] = post.value("groupId", json(0));
    view["settop"] = post.value("settop", 0);
    view["comments"] = comments.size();
    view["thumbs"] = thumbs.size();
    // The two flags are sent as the numbers 1 and 0, not as booleans. The app sends its view of
    // them back as "thumbed" and "collected", where toggle compares with "1".
    view["thumbed"] = thumbed ? 1 : 0;
    view["collected"] = collected ? 1 : 0;
    view["thumbsUser"] = names;
    return view;
}

// Reverses what the store returns, so the order is newest first only while the store returns rows
// oldest first. listSort and ownList both rely on this order.
std::vector<json> postsNewestFirst(Context& context, const std::function<bool(const json&)>& keep) {
    auto posts = context.state.where("circlePosts", keep);
    std::reverse(posts.begin(), posts.end());
    return posts;
}

// Page size from the "count" field, kept between 1 and 100: a count of 0 gives 1 and 500 gives
// 100. The fallback is the calling route's own page size.
std::int64_t countField(const Request& request, std::int64_t fallback) {
    return std::clamp<std::int64_t>(intField(request, "count", fallback), 1, kMaxCount);
}

Reply groups(Context& context, const Request&) {
    return routeOk(context.state.all("circleGroups"));
}

// First stage of the feed. Pinned posts go out in full, while the others go out as ids only. The
// app then asks circlesInfo for the bodies, in batches of up to kMaxBatch. The ids aren't paged
// here: the whole group is listed.
Reply listSort(Context& context, const Request& request) {
    const std::int64_t group = intField(request, "groupId", 0);
    json keys = json::array();
    json tops = json::array();
    const std::int64_t viewer = actor(context, request);
    // Group 0, which is also the value when the field is missing, selects the posts of all groups.
    // Both lists built below keep the newest-first order of this loop.
    for (const auto& post : postsNewestFirst(
             context, [&](const json& row) { return group == 0 || idIn(row, "groupId") == group; })) {
        // A pinned post goes into "tops" alone and not into the keys as well, so the app doesn't
        // show it twice.
        if (post.value("settop", 0) == 1) {
            tops.push_back(postView(context, post, viewer));
        } else {
            const auto id = idIn(post, "id");
            // The key text has the same form as in postView, "circle:" and the id, so post 17 is
            // "circle:17" in both stages. Change the two together.
            keys.push_back({{"circleId", id}, {"circleRedisKey", "circle:" + std::to_string(id)}});
        }
    }
    return routeOk({{"circleKeys", keys}, {"tops", tops}});
}

// Second stage of the feed: turns the keys handed out by listSort into full posts, in the order
// the app sent them.
Reply circlesInfo(Context& context, const Request& request) {
    auto keys = parseField(request.field("circleKeys"));
    if (!keys || !keys->is_array()) {
        return routeFail(1, "circleKeys 格式不正确");
    }
    // A batch over the limit is refused as a whole and not cut short: 50 keys are answered, 51 are
    // not.
    if (keys->size() > kMaxBatch) {
        return routeFail(1, "一次最多查询" + std::to_string(kMaxBatch) + "条");
    }
    const std::int64_t viewer = actor(context, request);
    json list = json::array();
    for (const auto& key : *keys) {
        // An entry that isn't an object, has no readable id or names a post deleted since the
        // first stage is skipped without an error. The reply can therefore be shorter than the
        // request, and the app has to match posts by "circleId", not by position.
        auto id = key.is_object() ? idOf(key.value("circleId", json())) : std::nullopt;
        if (auto post = id ? context.state.get("circlePosts", *id) : std::nullopt) {
            list.push_back(postView(context, *post, viewer));
        }
    }
    return routeOk(list);
}

Reply info(Context& context, const Request& request) {
    auto post = rowOf(context, "circlePosts", "circleId", request);
    if (!post) {
        return routeFail(1, kNotFound);
    }
    return routeOk(postView(context, *post, actor(context, request)));
}

// Likes and collections flip from the state the app saw before the tap.
Reply toggle(Context& context, const Request& request, const char* kind, const char* wasField) {
    // The two failures have different codes: 1 for a missing field, 3 for a post that doesn't
    // exist.
    if (auto name = request.firstMissing({"circleId"}); !name.empty()) {
        return routeFail(1, kMissingField + name);
    }
    if (!rowOf(context, "circlePosts", "circleId", request)) {
        return routeFail(3, kNotFound);
    }
    const std::int64_t user = actor(context, request);
    const std::int64_t circle = fieldId(request, "circleId");
    auto mine = [&](const json& row) {
        return idIn(row, "userId") == user && idIn(row, "circleId") == circle;
    };
    // The user's row is removed first whichever way the flip goes. This keeps at most one row per
    // user and post, even when the app sends the same tap twice from an outdated state.
    context.state.removeWhere(kind, mine);
    // The field holds the state before the tap. "1" means it was on, so the removal above is the
    // whole job; any other value, an empty one included, turns it on. Sending "0" twice thus
    // leaves one row, not two.
    if (request.field(wasField) != "1") {
        context.state.insert(kind, {{"userId", user}, {"circleId", circle}, {"gmtCreate", nowText()}});
    }
    return routeOk();
}

Reply thumbClick(Context& context, const Request& request) {
    return toggle(context, request, "circleThumbs", "thumbed");
}

Reply collect(Context& context, const Request& request) {
    // The older form is tried only when "circleId" is absent. Its two names are copied to the
    // current ones on a copy of the request, so toggle needs to know just one form.
    if (!request.has("circleId") && request.has("circleid")) {
        // The older form of the request names its fields "circleid" and "collectd".
        Request renamed = request;
        renamed.fields.emplace("circleId", request.field("circleid"));
        renamed.fields.emplace("collected", request.field("collectd"));
        return toggle(context, renamed, "circleCollects", "collected");
    }
    return toggle(context, request, "circleCollects", "collected");
}

Reply deletePost(Context& context, const Request& request) {
    auto post = rowOf(context, "circlePosts", "circleId", request);
    if (!post) {
        return routeFail(1, kNotFound);
    }
    // Only the author may delete a post. The check comes before the first removal, so a refused
    // request leaves the store unchanged.
    if (idIn(*post, "userId") != actor(context, request)) {
        return routeFail(kRefused, kNotOwner);
    }
    const std::int64_t circle = idIn(*post, "id");
    context.state.remove("circlePosts", circle);
    // Comments, likes and collections go with the post. getComments and thumbs refuse an unknown
    // post, so rows left behind would stay in the store with no route here listing them.
    for (const char* kind : {"circleComments", "circleThumbs", "circleCollects"}) {
        context.state.removeWhere(kind, [&](const json& row) { return idIn(row, "circleId") == circle; });
    }
    return routeOk({{"circleId", circle}});
}

json commentView(Context& context, const json& comment) {
    const json author = userById(context, idIn(comment, "userId")).value_or(json::object());
    json view = userCard(author);
    // Read without a default, unlike the fields below, so a comment row has to carry an id.
    view["id"] = comment["id"];
    view["circleId"] = comment.value("circleId", json());
    view["circleRedisKey"] = "circle:" + std::to_string(idIn(comment, "circleId"));
    view["text"] = comment.value("text", "");
    view["gmtCreate"] = comment.value("gmtCreate", "");
    // The fields about the comment being answered are passed on only when they hold non-empty
    // text. sendComment stores them as empty strings for a comment that answers nobody, and these
    // are left out here.
    for (const char* key : {"commentId", "commentUserId", "commentNickname"}) {
        if (comment.contains(key) && comment[key].is_string() && !comment[key].get<std::string>().empty()) {
            view[key] = comment[key];
        }
    }
    return view;
}

// Comments newest first, older than the "gmtCreate" cursor when one is given.
std::vector<json> commentPage(std::vector<json> rows, const Request& request, std::int64_t count) {
    // The rows come in by value, so reversing them here and moving them out below touches only
    // this function's copy. Like postsNewestFirst, it expects them oldest first.
    std::reverse(rows.begin(), rows.end());
    const std::string before = request.field("gmtCreate");
    std::vector<json> out;
    for (auto& row : rows) {
        // An empty or "0" cursor starts from the newest row. Otherwise times are compared as text,
        // which follows the clock only while all rows share one sortable format. The comparison is
        // strict, so a row with exactly the cursor's time isn't returned again.
        if ((before.empty() || before == "0" || row.value("gmtCreate", "") < before) &&
            static_cast<std::int64_t>(out.size()) < count) {
            out.push_back(std::move(row));
        }
    }
    return out;
}

Reply getComments(Context& context, const Request& request) {
    const std::int64_t circle = fieldId(request, "circleId");
    // Tells a missing post from one without comments: the first fails, the second gives an empty
    // list.
    if (!context.state.get("circlePosts", circle)) {
        return routeFail(1, kNotFound);
    }
    json list = json::array();
    for (const auto& comment :
         commentPage(context.state.where("circleComments",
                                         [&](const json& row) { return idIn(row, "circleId") == circle; }),
                     request, countField(request, 20))) {
        list.push_back(commentView(context, comment));
    }
    return routeOk(list);
}

Reply sendComment(Context& context, const Request& request) {
    if (auto name = request.firstMissing({"circleId", "text"}); !name.empty()) {
        return routeFail(1, kMissingField + name);
    }
    if (!rowOf(context, "circlePosts", "circleId", request)) {
        return routeFail(3, kNotFound);
    }
    // The three fields about the answered comment are stored as sent, empty or not; commentView
    // decides later whether to show them.
    const auto id =
        context.state.insert("circleComments", {{"circleId", fieldId(request, "circleId")},
                                                {"userId", actor(context, request)},
                                                {"text", request.field("text")},
                                                {"commentId", request.field("commentId")},
                                                {"commentUserId", request.field("commentUserId")},
                                                {"commentNickname", request.field("commentNickname")},
                                                {"gmtCreate", nowText()}});
    // Runs after the insert because it passes on the new comment's id. The last argument is the id
    // of the comment being answered, and holds nothing when "commentId" can't be read as an id.
    notifyComment(context, "circle", fieldId(request, "circleId"), id, actor(context, request),
                  request.field("text"), idOf(request.field("commentId")));
    return routeOk({{"id", id}});
}

Reply filter(Context& context, const Request& request) {
    const std::string sentence = request.field("sentence");
    if (sentence.empty()) {
        return routeFail(1, std::string(kMissingField) + "sentence");
    }
    // Without a stored word list the loop has nothing to check and every sentence passes.
    for (const auto& word : context.state.object("sensitiveWords").value("words", json::array())) {
        // A plain substring search on the bytes, so case matters and a word is also found inside a
        // longer one. The first hit ends the check and is named in the reply. An empty string in
        // the list would match every sentence.
        if (word.is_string() && sentence.find(word.get<std::string>()) != std::string::npos) {
            return routeFail(2, "内容包含敏感词“" + word.get<std::string>() + "”");
        }
    }
    return routeOk();
}

Reply addPost(Context& context, const Request& request) {
    if (auto name = request.firstMissing({"groupId"}); !name.empty()) {
        return routeFail(1, kMissingField + name);
    }
    auto group = rowOf(context, "circleGroups", "groupId", request);
    if (!group) {
        return routeFail(3, "圈子分组不存在");
    }
    json pictures = json::array();
    if (request.has("info")) {
        auto info = parseField(request.field("info"));
        // At most nine pictures. A broken list, or one bad entry in it, refuses the whole post;
        // nothing has been stored by then, as the insert comes last.
        if (!info || !info->is_array() || info->size() > 9) {
            return routeFail(4, "图片信息格式不正确");
        }
        for (const auto& picture : *info) {
            if (!picture.is_object() || !picture.contains("path") || !picture["path"].is_string()) {
                return routeFail(4, "图片信息格式不正确");
            }
            // Each picture is rebuilt from known keys, so anything else the app sent with it is
            // dropped. A missing size becomes an empty string.
            pictures.push_back(
                {{"type", "image"}, {"path", picture["path"]}, {"size", picture.value("size", json(""))}});
        }
    }
    // Groups whose "upload" is the text "2" take only posts with a picture. In the other groups,
    // text alone or pictures alone are enough, as the next check shows.
    if (group->value("upload", "") == "2" && pictures.empty()) {
        return routeFail(5, "该分组发帖至少需要一张图片");
    }
    if (request.field("text").empty() && pictures.empty()) {
        return routeFail(6, "内容不能为空");
    }
    // The type follows from the pictures: "2" with at least one, "1" without. A new post isn't
    // pinned, so listSort puts it among the keys.
    const auto id = context.state.insert("circlePosts", {{"userId", actor(context, request)},
                                                         {"groupId", idIn(*group, "id")},
                                                         {"type", pictures.empty() ? "1" : "2"},
                                                         {"text", request.field("text")},
                                                         {"info", pictures},
                                                         {"settop", 0},
                                                         {"gmtCreate", nowText()}});
    return routeOk({{"circleId", id}});
}

// The three lists of the user's own circle, paged by the last circle id ("0": from the newest).
Reply ownList(Context& context, const Request& request,
              const std::function<std::optional<json>(const json&)>& pick) {
    if (auto name = request.firstMissing({"count", "circleid"}); !name.empty()) {
        return routeFail(1, kMissingField + name);
    }
    // The id of the last post the app already has. With posts 1 to 5, "circleid" 4 and a count of
    // 2, the reply holds posts 3 and 2; with 0 it holds 5 and 4.
    const std::int64_t last = intField(request, "circleid", 0);
    const std::int64_t count = countField(request, 30);
    const std::int64_t viewer = actor(context, request);
    json list = json::array();
    for (const auto& post : postsNewestFirst(context, nullptr)) {
        // Page limits are tested before pick is called, so the comment and collection lookups
        // inside it aren't made for posts outside the page.
        if ((last > 0 && idIn(post, "id") >= last) || static_cast<std::int64_t>(list.size()) >= count) {
            continue;
        }
        // pick decides for each list: nothing leaves the post out, an object keeps it and adds its
        // fields to the view. An empty object keeps the post without adding anything, and a field
        // of the same name would replace the view's own.
        if (auto extra = pick(post)) {
            json view = postView(context, post, viewer);
            view.update(*extra);
            list.push_back(std::move(view));
        }
    }
    return routeOk(list);
}

Reply mine(Context& context, const Request& request) {
    const std::int64_t user = actor(context, request);
    return ownList(context, request, [&](const json& post) -> std::optional<json> {
        return idIn(post, "userId") == user ? std::optional<json>(json::object()) : std::nullopt;
    });
}

Reply myCommented(Context& context, const Request& request) {
    const std::int64_t user = actor(context, request);
    // Lists posts, not comments: a post the user commented on three times appears once. The order
    // and the cursor follow the post's id, not the time of the comment.
    return ownList(context, request, [&](const json& post) -> std::optional<json> {
        const std::int64_t circle = idIn(post, "id");
        auto comments = context.state.where("circleComments", [&](const json& row) {
            return idIn(row, "circleId") == circle && idIn(row, "userId") == user;
        });
        if (comments.empty()) {
            return std::nullopt;
        }
        // Rows come oldest first, so the last one is the user's latest comment. The check for an
        // empty list above must stay before this, as back() needs an element.
        return json{{"commentText", comments.back().value("text", "")},
                    {"commented", 1},
                    {"commentTime", comments.back().value("gmtCreate", "")}};
    });
}

Reply myCollected(Context& context, const Request& request) {
    const std::int64_t user = actor(context, request);
    // As in the commented list, order and paging follow the post's id, not the moment it was
    // collected.
    return ownList(context, request, [&](const json& post) -> std::optional<json> {
        const std::int64_t circle = idIn(post, "id");
        const bool collected =
            context.state
                .first("circleCollects",
                       [&](const json& row) {
                           return idIn(row, "circleId") == circle && idIn(row, "userId") == user;
                       })
                .has_value();
        return collected ? std::optional<json>(json::object()) : std::nullopt;
    });
}

Reply thumbs(Context& context, const Request& request) {
    auto post = rowOf(context, "circlePosts", "circleId", request);
    if (!post) {
        return routeFail(1, kNotFound);
    }
    json list = json::array();
    // Likes carry a "gmtCreate" as comments do, so the same paging serves both: newest first, 20
    // unless the request gives a count, older than the cursor.
    for (const auto& thumb :
         commentPage(thumbsOf(context, idIn(*post, "id")), request, countField(request, 20))) {
        // A liker who can't be found is still listed, with blank texts and a null organisation id,
        // so the row isn't lost from the page.
        const json liker = userById(context, idIn(thumb, "userId")).value_or(json::object());
        list.push_back({{"nickname", liker.value("nickname", "")},
                        {"circle_id", thumb["circleId"]},
                        {"gmtCreate", thumb.value("gmtCreate", "")},
                        {"sex", liker.value("sex", "")},
                        {"header", liker.value("header", "")},
                        {"user_id", thumb["userId"]},
                        {"organization_name", liker.value("organizationName", "")},
                        {"organization_id", liker.value("organizationId", json())}});
    }
    return routeOk(list);
}

} // namespace
} // namespace circle

// The handlers live in an unnamed namespace, so this table is how the rest of the program reaches
// them. A handler without an entry here isn't served.
void addCircleRoutes(RouteTable& routes) {
    routes["circle/main/groups"] = {circle::groups, true};
    routes["circle/main/listsort"] = {circle::listSort, true};
    routes["circle/main/circlesinfo"] = {circle::circlesInfo, true};
    routes["circle/main/info"] = {circle::info, true};
    routes["circle/main/thumbclick"] = {circle::thumbClick, true};
    routes["circle/main/collect"] = {circle::collect, true};
    routes["circle/main/delete"] = {circle::deletePost, true};
    routes["circle/main/getcomments"] = {circle::getComments, true};
    routes["circle/main/comment"] = {circle::sendComment, true};
    routes["circle/main/filter"] = {circle::filter, true};
    routes["circle/main/add"] = {circle::addPost, true};
    routes["circle/main/mine"] = {circle::mine, true};
    routes["circle/main/mycommentcircles"] = {circle::myCommented, true};
    routes["circle/main/mycollectcircles"] = {circle::myCollected, true};
    routes["circle/main/getthumbs"] = {circle::thumbs, true};
}

} // namespace standin
