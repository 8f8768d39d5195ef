// Page host, "activity/activedetail.html": one campus activity's page, as both activity lists open
// it (their query: userId, schoolId, verify, activityId, from, version). The server makes it for
// each request: the activity with its pictures and counts, the viewer's state in it, its comments,
// and forms that sign the viewer up, collect or uncollect it and comment on it. A form posts to
// the page's own address and is answered with a redirect back to it that names the outcome, so that
// a reload never sends a form again.
//
// The viewer is the user of the session token the query carries as "verify" (the app adds the
// token to its own pages only); a query "userId" naming someone else, or no token, views the
// page as a guest, whose forms are refused. The page talks to the app through the bridge: its back
// control closes the screen, the pictures open the picture viewer (and are saved), the organiser
// and the commenters open their user pages, the organiser scans sign-in codes and anyone shares
// the activity. Shares carry a link without the viewer's query.

#include "standin/src/Addresses.h"
#include "standin/src/CampusActivities.h"
#include "standin/src/Common.h"
#include "standin/src/Families.h"
#include "standin/src/Pages.h"
#include "standin/src/State.h"

#include "kit/foundation/TaggedJson.h"
#include "kit/foundation/Text.h"

#include <algorithm>
#include <map>

namespace standin {

// Named, not anonymous: the stand-in's sources compile in unity batches.
namespace activitypage {

constexpr const char* kPage = "activity/activedetail.html";
// A comment holds at most this many characters.
constexpr std::size_t kLongestComment = 200;
// Comments shown on the page, newest first.
constexpr std::size_t kCommentsShown = 50;
// Marks an activity of another table, shown without forms.
constexpr const char* kShownOnly = "shownOnly";
// Where the activity is kept, when not among the campus activities: its views are counted there.
constexpr const char* kStoredIn = "storedIn";
// The comments an activity of another table counts, where its lists read them.
constexpr const char* kCommentCount = "commentCount";

// What a form did, named in the address the page is sent back to.
const std::map<std::string, std::string>& activityOutcomes() {
    static const std::map<std::string, std::string> texts = {
        {"joined", "报名成功，请等待审核"}, {"collected", "已收藏"},       {"uncollected", "已取消收藏"},
        {"commented", "评论成功"},          {"login", "请先登录"},         {"ended", "活动已结束"},
        {"own", "不能报名自己发布的活动"},  {"already", "你已报名该活动"}, {"empty", "请输入评论内容"},
        {"long", "评论不能超过200字"},      {"unknown", "不支持的操作"},
    };
    return texts;
}

std::size_t characters(std::string_view text) {
    return static_cast<std::size_t>(std::count_if(
        text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string base64(std::string_view text) {
    return kit::tagged::base64Encode(kit::Data(text.begin(), text.end()));
}

std::string idOfRow(const json& row, const char* key) {
    auto id = idOf(row.value(key, json()));
    return id ? std::to_string(*id) : std::string();
}

// A count the seed may write as a number or as its text.
std::int64_t countIn(const json& row, const char* key) {
    return idOf(row.value(key, json())).value_or(0);
}

// The person a link names, when the state holds them: a link to someone unknown would open an
// empty user page, so the name is then shown without one.
std::optional<json> personOf(Context& context, const json& row, const char* key) {
    const auto id = idOf(row.value(key, json()));
    return id ? userById(context, *id) : std::nullopt;
}

std::string personLink(const json& person, const std::string& inner) {
    const std::string open = "ios://showOtherUser--" + idOfRow(person, "id");
    return "<a href=\"" + htmlEscaped(open) + "\">" + inner + "</a>";
}

// The viewer: the user whose login went with the query's token, when the query's user is that
// user (or names none).
std::optional<json> viewerOf(Context& context, const Request& request) {
    Request asSent = request;
    asSent.headers["token"] = request.field("verify");
    return sessionUser(context, asSent);
}

// The page's address as it was asked for, without an earlier outcome.
std::string pageAddress(Context& context, const Request& request) {
    std::string query;
    for (const auto& [name, value] : request.fields) {
        if (name == "done" || name == "action" || name == "content") {
            continue;
        }
        query += (query.empty() ? "" : "&") + kit::text::addingURLComponentEscapes(name) + "=" +
                 kit::text::addingURLComponentEscapes(value);
    }
    return context.addresses.page + kPage + "?" + query;
}

std::optional<json> participationOf(Context& context, const json& activity, const json& viewer) {
    const auto user = idOf(viewer.value("id", json()));
    auto rows = campus::participantsOf(context, activity.value("id", std::int64_t{0}), [&](const json& row) {
        return idOf(row.value("userId", json())) == user;
    });
    return rows.empty() ? std::nullopt : std::optional<json>(rows.front());
}

std::optional<json> collectionOf(Context& context, const json& activity, const json& viewer) {
    const auto user = idOf(viewer.value("id", json()));
    const auto id = activity.value("id", std::int64_t{0});
    return context.state.first("campusCollects", [&](const json& row) {
        return idOf(row.value("userId", json())) == user && idOf(row.value("activityId", json())) == id;
    });
}

// ---- Forms -----------------------------------------------------------------------------------

std::string join(Context& context, const json& activity, const json& viewer) {
    if (campus::ended(context, activity)) {
        return "ended";
    }
    if (idOf(activity.value("userId", json())) == idOf(viewer.value("id", json()))) {
        return "own";
    }
    if (participationOf(context, activity, viewer)) {
        return "already";
    }
    const std::string activityId = std::to_string(activity.value("id", std::int64_t{0}));
    const std::string userId = idOfRow(viewer, "id");
    context.state.insert("campusParticipants", {{"activityId", activity.value("id", std::int64_t{0})},
                                                {"userId", viewer.value("id", json())},
                                                {"name", viewer.value("name", "")},
                                                {"nickname", viewer.value("nickname", "")},
                                                {"professionalName", viewer.value("professionalName", "")},
                                                {"year", viewer.value("year", "")},
                                                {"gmtCreate", timeText(nowSeconds(context))},
                                                {"header", viewer.value("header", json())},
                                                {"authed", std::to_string(viewer.value("authed", 0))},
                                                {"selected", 0},
                                                {"unusual", 0},
                                                {"voted", 0},
                                                {"qrcodeId", "sign-" + activityId + "-" + userId}});
    return "joined";
}

std::string collect(Context& context, const json& activity, const json& viewer, bool on) {
    auto row = collectionOf(context, activity, viewer);
    if (on && !row) {
        context.state.insert("campusCollects", {{"userId", viewer.value("id", json())},
                                                {"activityId", activity.value("id", json())}});
    } else if (!on && row) {
        context.state.remove("campusCollects", row->value("id", std::int64_t{0}));
    }
    return on ? "collected" : "uncollected";
}

std::string comment(Context& context, const json& activity, const json& viewer, const std::string& text) {
    const std::string content = kit::text::trim(text, kit::CharacterSet::whitespaceAndNewline());
    if (content.empty()) {
        return "empty";
    }
    if (characters(content) > kLongestComment || content.find('\0') != std::string::npos) {
        return "long";
    }
    const auto id =
        context.state.insert("campusComments", {{"activityId", activity.value("id", std::int64_t{0})},
                                                {"userId", viewer.value("id", json())},
                                                {"content", content},
                                                {"time", timeText(nowSeconds(context))}});
    notifyComment(context, "campusActivity", activity.value("id", std::int64_t{0}), id, idIn(viewer, "id"),
                  content);
    return "commented";
}

std::string act(Context& context, const Request& request, const json& activity) {
    auto viewer = viewerOf(context, request);
    if (!viewer) {
        return "login";
    }
    const std::string action = request.field("action");
    if (action == "join") {
        return join(context, activity, *viewer);
    }
    if (action == "collect" || action == "uncollect") {
        return collect(context, activity, *viewer, action == "collect");
    }
    if (action == "comment") {
        return comment(context, activity, *viewer, request.field("content"));
    }
    return "unknown";
}

// ---- The page --------------------------------------------------------------------------------

constexpr const char* kHead = R"(<!DOCTYPE html>
<html>
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1, user-scalable=no">
<title>活动详情</title>
<link rel="stylesheet" href="{page}style.css">
<script src="{page}bridge.js"></script>
</head>
<body>
)";

// The page's way back: its own bar, or a line where the app shows the page under a bar of its own
// (the Discover tab's list opens it so: "appbar=1"), which two bars would stack under.
std::string head(const Request& request) {
    constexpr const char* kBar =
        R"(<header class="bar"><a class="back" href="ios://closeWebCon">‹ 返回</a><h1>活动详情</h1></header>)";
    constexpr const char* kLine = R"(<p class="backlink"><a href="ios://closeWebCon">‹ 返回</a></p>)";
    return std::string(kHead) + (request.field("appbar") == "1" ? kLine : kBar) + "\n";
}

std::string form(const std::string& action, const std::string& title) {
    return "<form method=\"post\"><input type=\"hidden\" name=\"action\" value=\"" + action +
           "\"><button type=\"submit\">" + title + "</button></form>\n";
}

// The viewer's place in the activity, and the sign-up form when there is none.
std::string participation(Context& context, const json& activity, const std::optional<json>& viewer) {
    if (campus::ended(context, activity)) {
        return "<p class=\"state\">活动已结束</p>\n";
    }
    if (viewer && idOf(activity.value("userId", json())) == idOf(viewer->value("id", json()))) {
        // The organiser signs participants in by their codes.
        return "<a class=\"button\" href=\"ios://signin\">扫码签到</a>\n";
    }
    auto row = viewer ? participationOf(context, activity, *viewer) : std::nullopt;
    if (!row) {
        return form("join", "报名参加");
    }
    static const char* states[] = {"报名审核中", "已入选，请在“我的活动”中出示签到二维码", "未通过审核",
                                   "未通过审核", "已签到"};
    const int state = std::clamp(row->value("selected", 0), 0, 4);
    std::string text = states[state];
    if (state == 1 && activity.value("signin", "0") != "1") {
        text = "已入选";
    }
    return "<p class=\"state\">" + htmlEscaped(text) + "</p>\n";
}

// The bridge's picture commands take addresses with their scheme or without one (the app then
// writes "http://" before it): the viewer's are handed over whole, the one to save without it.
std::string withoutScheme(const std::string& address) {
    const auto scheme = address.find("://");
    return scheme == std::string::npos ? address : address.substr(scheme + 3);
}

std::string pictures(const json& activity) {
    std::vector<std::string> all;
    for (const auto& picture : activity.value("pictures", json::array())) {
        if (picture.is_string()) {
            all.push_back(picture.get<std::string>());
        }
    }
    if (all.empty() && !activity.value("listImage", "").empty()) {
        all.push_back(activity.value("listImage", ""));
    }
    std::vector<std::string> hosted;
    for (const auto& picture : all) {
        hosted.push_back(withoutScheme(picture));
    }
    std::string out;
    for (std::size_t i = 0; i < all.size(); ++i) {
        const std::string viewer =
            "ios://CheekPicDetail--" + kit::text::joined(all, "|") + "--" + std::to_string(i);
        out += "<a href=\"" + htmlEscaped(viewer) + "\"><img class=\"cover\" src=\"" + htmlEscaped(all[i]) +
               "\" alt=\"活动图片\"></a>\n";
    }
    if (!all.empty()) {
        out += "<a class=\"link\" href=\"" + htmlEscaped("ios://savaImg--" + hosted.front()) +
               "\">保存图片</a>\n";
    }
    return out;
}

std::string comments(Context& context, const json& activity) {
    auto rows = campus::commentsOf(context, activity.value("id", std::int64_t{0}));
    std::string out = "<h3>评论（" + std::to_string(rows.size()) + "）</h3>\n";
    if (rows.empty()) {
        return out + "<p class=\"empty\">还没有评论，来说两句吧</p>\n";
    }
    std::reverse(rows.begin(), rows.end());
    rows.resize(std::min(rows.size(), kCommentsShown));
    for (const auto& row : rows) {
        const auto author = personOf(context, row, "userId");
        const json user = author.value_or(json::object());
        const std::string name = user.value("nickname", user.value("name", "同学"));
        std::string header = user.value("header", json()).is_string() ? user.value("header", "") : "";
        std::string shown;
        if (!header.empty()) {
            shown += "<img class=\"head\" src=\"" + htmlEscaped(header) + "\" alt=\"\">";
        }
        shown += "<b>" + htmlEscaped(name) + "</b>";
        out += "<div class=\"comment\">" + (author ? personLink(*author, shown) : shown) +
               " <span class=\"time\">" + htmlEscaped(row.value("time", "").substr(0, 16)) + "</span><p>" +
               htmlEscaped(row.value("content", "")) + "</p></div>\n";
    }
    return out;
}

std::string render(Context& context, const Request& request, const json& activity) {
    const auto viewer = viewerOf(context, request);
    const std::string id = std::to_string(activity.value("id", std::int64_t{0}));
    std::string html = head(request);
    if (auto done = activityOutcomes().find(request.field("done")); done != activityOutcomes().end()) {
        html += "<p class=\"notice\">" + htmlEscaped(done->second) + "</p>\n";
    }
    html += pictures(activity);
    const auto organiser = personOf(context, activity, "userId");
    html += "<div class=\"card\"><h2>" + htmlEscaped(activity.value("title", "")) + "</h2>\n";
    html += "<p>时间：" + htmlEscaped(activity.value("startTime", "").substr(0, 16)) + " 至 " +
            htmlEscaped(activity.value("endTime", "").substr(0, 16)) + "</p>\n";
    html += "<p>地点：" +
            htmlEscaped(activity.value("place", "").empty() ? "无" : activity.value("place", "")) + "</p>\n";
    std::string sponsor = htmlEscaped(activity.value("sponsorName", ""));
    if (organiser) {
        sponsor = personLink(*organiser, sponsor + " · " + htmlEscaped(organiser->value("nickname", "")));
    }
    html += "<p>主办：" + sponsor + "</p>\n";
    html += "<p>" + htmlEscaped(activity.value("text", "")) + "</p>\n";
    // The counts the lists show for the same record.
    const std::int64_t commentCount =
        activity.contains(kCommentCount)
            ? countIn(activity, kCommentCount)
            : static_cast<std::int64_t>(
                  campus::commentsOf(context, activity.value("id", std::int64_t{0})).size());
    html += "<p class=\"counts\">" + std::to_string(countIn(activity, "browse")) + "人浏览 · " +
            std::to_string(commentCount) + "条评论</p></div>\n";
    const bool shownOnly = activity.value(kShownOnly, false);
    if (!shownOnly) {
        html += participation(context, activity, viewer);
    }
    if (viewer && !shownOnly && !campus::ended(context, activity)) {
        html += collectionOf(context, activity, *viewer) ? form("uncollect", "取消收藏")
                                                         : form("collect", "收藏活动");
    }
    // The share names the activity without the viewer's query; the app reports "module" and "id".
    const std::string link =
        context.addresses.page + kPage + "?activityId=" + id + "&module=activity&id=" + id;
    const std::string text = activity.value("text", "");
    html += "<a class=\"button\" href=\"ios://shareIOS/" +
            base64(activity.value("title", "") + "--" + text + "--" + link) + "\">分享活动</a>\n";
    if (shownOnly) {
        html += "</body>\n</html>\n";
        return context.state.withAddresses(html);
    }
    html += comments(context, activity);
    if (viewer) {
        html += "<form method=\"post\"><input type=\"hidden\" name=\"action\" value=\"comment\">"
                "<textarea name=\"content\" maxlength=\"200\" placeholder=\"写下你的评论\"></textarea>"
                "<button type=\"submit\">发表评论</button></form>\n";
    } else {
        html += "<p class=\"empty\">登录后可以报名、收藏和评论</p>\n";
    }
    html += "</body>\n</html>\n";
    return context.state.withAddresses(html);
}

Reply notFoundPage(Context& context, const Request& request) {
    std::string html = head(request);
    html += "<div "
            "class=\"card\"><h2>活动不存在</h2><p>这个活动已被删除或从未存在。</p></div>\n</body>\n</html>\n";
    return Reply::file(context.state.withAddresses(html), "text/html;charset=utf-8", 404);
}

// The comments of an organisation's activity, kept with the other items' comments.
std::int64_t restCommentCount(Context& context, std::int64_t activity) {
    return static_cast<std::int64_t>(context.state
                                         .where("itemComments",
                                                [&](const json& row) {
                                                    return row.value("module", "") == "activity" &&
                                                           idOf(row.value("itemId", json())) == activity;
                                                })
                                         .size());
}

// The organisations' and the clubs' activities open this page too (their ids do not meet the
// campus activities'). They are shown, drawn into the campus activity's shape, but their sign-up,
// collections and comments live with their own servers, so their page carries no forms.
std::optional<json> otherActivityOf(Context& context, const std::string& id) {
    auto number = idOf(id);
    if (!number) {
        return std::nullopt;
    }
    if (auto row = context.state.get("activities", *number)) {
        json shown = {{"id", *number},
                      {"userId", row->value("userId", json())},
                      {"title", row->value("name", "")},
                      {"startTime", row->value("startTime", "")},
                      {"endTime", row->value("endTime", "")},
                      {"place", row->value("place", "")},
                      {"text", row->value("description", "")},
                      {"listImage", row->value("image", row->value("listImage", ""))},
                      {"sponsorName", ""},
                      {"browse", countIn(*row, "browse")},
                      {kCommentCount, restCommentCount(context, *number)},
                      {kStoredIn, "activities"},
                      {kShownOnly, true}};
        if (auto organisation = idOf(row->value("organizationId", json()))) {
            if (auto owner = context.state.get("organisations", *organisation)) {
                shown["sponsorName"] = owner->value("name", "");
            }
        }
        return shown;
    }
    if (auto row = context.state.get("clubActivities", *number)) {
        json shown = {{"id", *number},
                      {"userId", row->value("userId", json())},
                      {"title", row->value("title", "")},
                      {"startTime", row->value("startTime", "")},
                      {"endTime", row->value("endTime", "")},
                      {"place", row->value("place", "")},
                      {"text", row->value("title", "")},
                      {"listImage", row->value("listImage", "")},
                      {"sponsorName", ""},
                      {"browse", countIn(*row, "browse")},
                      {kCommentCount, countIn(*row, "comments")},
                      {kStoredIn, "clubActivities"},
                      {kShownOnly, true}};
        if (auto club = idOf(row->value("clubId", json()))) {
            if (auto owner = context.state.get("clubs", *club)) {
                shown["sponsorName"] = owner->value("name", "");
            }
        }
        return shown;
    }
    return std::nullopt;
}

Reply activityPage(Context& context, const Request& request) {
    auto activity = campus::activityOf(context, request.field("activityId"));
    if (!activity) {
        activity = otherActivityOf(context, request.field("activityId"));
    }
    if (!activity) {
        return notFoundPage(context, request);
    }
    if (request.method == "POST") {
        const std::string outcome =
            activity->value(kShownOnly, false) ? "unknown" : act(context, request, *activity);
        return Reply::redirect(pageAddress(context, request) + "&done=" + outcome);
    }
    if (!request.has("done")) {
        // A view counts in the record the lists read, written as that record writes it.
        const std::int64_t browse = countIn(*activity, "browse") + 1;
        (*activity)["browse"] = browse;
        const std::string table = activity->value(kStoredIn, "campusActivities");
        const std::int64_t id = activity->value("id", std::int64_t{0});
        json stored = context.state.get(table, id).value_or(json());
        if (stored.is_object()) {
            stored["browse"] =
                stored.value("browse", json()).is_string() ? json(std::to_string(browse)) : json(browse);
            context.state.update(table, id, stored);
        }
    }
    return Reply::file(render(context, request, *activity), "text/html;charset=utf-8");
}

// "activity/gotoInfo.html" (the page opener's one activity): the same page.
Reply oneActivity(Context& context, const Request& request) {
    std::string query;
    for (const auto& [name, value] : request.fields) {
        query += (query.empty() ? "" : "&") + kit::text::addingURLComponentEscapes(name) + "=" +
                 kit::text::addingURLComponentEscapes(value);
    }
    return Reply::redirect(context.addresses.page + kPage + "?" + query);
}

} // namespace activitypage

void addActivityPagePaths(RouteTable& routes) {
    // Anyone views the page; its forms act only for the viewer the query's token names.
    routes[activitypage::kPage] = {.handler = activitypage::activityPage, .access = Access::Open};
    routes["activity/gotoInfo.html"] = {.handler = activitypage::oneActivity, .access = Access::Open};
}

} // namespace standin
