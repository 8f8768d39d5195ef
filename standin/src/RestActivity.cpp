// REST server, module "activity": the native activity list with its filters, the user's
// published, collected and joined activities, detail, publishing and editing, collections,
// joining, participants, photo uploads and the REST comments.

#include "standin/src/Board.h"
#include "standin/src/Common.h"
#include "standin/src/Envelope.h"
#include "standin/src/Families.h"
#include "standin/src/State.h"

#include <chrono>
#include <cstdio>

namespace standin {

namespace activity {
namespace {

using namespace envelope;

// A missing id becomes -1 here, while joinsOf turns a join's missing activity id into -2. The two
// fallbacks must stay different, or joins without an activity would be counted for an activity
// without an id.
std::int64_t activityId(const json& activity) {
    return idOf(activity.value("id", json())).value_or(-1);
}

std::vector<json> joinsOf(Context& context, std::int64_t activity) {
    return context.state.where("activityJoins", [&](const json& row) {
        return idOf(row.value("activityId", json())).value_or(-2) == activity;
    });
}

// Works on a copy, so the join count and the author are worked out afresh for each reply and never
// stored with the activity. Counting goes through the joins once per activity, which is why list
// calls this only for the rows of the asked page.
json activityView(Context& context, const json& activity) {
    json view = activity;
    view.erase("qrcodeId");
    view["joinNum"] = joinsOf(context, activityId(activity)).size();
    view["sendUserDTO"] = boardAuthor(context, activity);
    return view;
}

// The own lists and the participants count their pages from 0.
Request fromPageZero(const Request& request) {
    // The shared paging takes the first page as 1, so page 0 becomes 1 and page 2 becomes 3; a
    // request without a page number is left alone. Convert a request only once, since a second
    // pass would skip a page. The old entry is erased first because emplace on a map does not
    // replace an existing key.
    Request copy = request;
    if (request.has("currentPageNo")) {
        copy.fields.erase("currentPageNo");
        copy.fields.emplace("currentPageNo", std::to_string(intField(request, "currentPageNo", 0) + 1));
    }
    return copy;
}

// The date "YYYY-MM-DD" that is `days` after the given one.
std::string dayAfter(const std::string& day, int days) {
    using namespace std::chrono;
    int y = 0;
    unsigned m = 0;
    unsigned d = 0;
    // Text that does not hold three numbers is handed back unchanged.
    if (std::sscanf(day.c_str(), "%d-%u-%u", &y, &m, &d) != 3) {
        return day;
    }
    // Going through sys_days makes the sum in whole days, so it carries over month and year ends:
    // "2024-02-28" plus 7 gives "2024-03-06".
    const year_month_day later{sys_days{year{y} / month{m} / d} + std::chrono::days{days}};
    char out[16];
    // The zero padding matters: inTimeWindow compares dates as text, and "2024-3-6" would sort
    // after "2024-12-01".
    std::snprintf(out, sizeof out, "%04d-%02u-%02u", static_cast<int>(later.year()),
                  static_cast<unsigned>(later.month()), static_cast<unsigned>(later.day()));
    return out;
}

// "today", "week" (the next seven days) and "month" (this calendar month) by the start time.
bool inTimeWindow(const json& activity, const std::string& window) {
    // Dates of the form YYYY-MM-DD sort as text in calendar order, so plain string comparison is
    // enough. An activity without a start time yields empty text, which falls outside all three
    // windows.
    const std::string start = activity.value("startTime", "").substr(0, 10);
    const std::string today = todayText();
    if (window == "today") {
        return start == today;
    }
    if (window == "week") {
        // Both ends count: on 2024-05-01 the window runs from that day through 2024-05-08.
        return start >= today && start <= dayAfter(today, 7);
    }
    if (window == "month") {
        // Compares only "YYYY-MM", so on 2024-05-20 an activity that started on 2024-05-02 is
        // still listed.
        return start.substr(0, 7) == today.substr(0, 7);
    }
    // An empty or unknown window does not filter.
    return true;
}

// The signed-in user's id as text ("-1" for none), for the lists and marks of the user's own.
std::string actorText(Context& context, const Request& request) {
    return std::to_string(actingUserId(context, request).value_or(-1));
}

// A change to someone's activities, collections or joins: the session token must be that user's.
bool actsAs(Context& context, const Request& request, const std::optional<std::int64_t>& user) {
    // Both ids must be present; a missing session user and a row without a readable owner do not
    // count as a match.
    const auto acting = actingUserId(context, request);
    return acting && user && *acting == *user;
}

std::size_t countFor(Context& context, const char* kind, const std::string& userId) {
    return context.state
        .where(kind, [&](const json& row) { return idOf(row.value("userId", json())) == idOf(userId); })
        .size();
}

// The common body of the four list routes: `keep` picks whose activities are meant (null for all
// of them), then the request's own filters narrow them down, and one page of the rest is sent.
Reply list(Context& context, const Request& asked, const std::function<bool(const json&)>& keep) {
    const Request request = fromPageZero(asked);
    const std::string word = request.field("key");
    auto rows = context.state.where("activities", [&](const json& activity) {
        if (keep && !keep(activity)) {
            return false;
        }
        // A filter that was not sent lets everything through; one that was sent must equal the
        // activity's value exactly. The request field and the activity's key have the same name,
        // so a further filter of this kind needs only its name here.
        for (const char* filter : {"activityType", "scope"}) {
            if (!request.field(filter).empty() && activity.value(filter, "") != request.field(filter)) {
                return false;
            }
        }
        if (!inTimeWindow(activity, request.field("activityTime"))) {
            return false;
        }
        return word.empty() || mentions(activity, word, {"name", "description", "place"});
    });
    // Counted before the rows are moved into pageOf, so the total covers all matches and not just
    // the page sent.
    const auto total = rows.size();
    json out = json::array();
    for (const auto& activity : pageOf(std::move(rows), request)) {
        out.push_back(activityView(context, activity));
    }
    // The two counts below cover all of the user's joins and collections, whichever list was asked
    // for and whatever filters it had.
    const std::string user = actorText(context, request);
    return restOk({{"activityDTO", out},
                   {"totalNumber", total},
                   {"myJoinActivityNum", countFor(context, "activityJoins", user)},
                   {"myCollectActivityNum", countFor(context, "activityCollects", user)}});
}

Reply queryAll(Context& context, const Request& request) {
    return list(context, request, nullptr);
}

Reply queryMine(Context& context, const Request& request) {
    const auto user = actingUserId(context, request);
    return list(context, request,
                [&](const json& activity) { return idOf(activity.value("userId", json())) == user; });
}

// collectionOf answers 0 when the user has no such row for the activity, so any other value keeps
// it. queryJoined does the same with the joins.
Reply queryCollected(Context& context, const Request& request) {
    return list(context, request, [&](const json& activity) {
        return collectionOf(context, "activityCollects", "activityId", activityId(activity),
                            actorText(context, request)) != 0;
    });
}

Reply queryJoined(Context& context, const Request& request) {
    return list(context, request, [&](const json& activity) {
        return collectionOf(context, "activityJoins", "activityId", activityId(activity),
                            actorText(context, request)) != 0;
    });
}

// Each filter travels as a map from the name shown to the value the list takes.
json namesToValues(const json& entries) {
    // Turns a list of entries around: {"key": "week", "value": "本周"} becomes {"本周": "week"}. If
    // two entries show the same name, the later one wins, and anything that is not an array gives
    // an empty map.
    json out = json::object();
    if (entries.is_array()) {
        for (const auto& entry : entries) {
            if (entry.is_object()) {
                out[entry.value("value", "")] = entry.value("key", "");
            }
        }
    }
    return out;
}

Reply initData(Context& context, const Request&) {
    const json maps = context.state.object("activityMaps");
    return restOk({{"timeMap", namesToValues(maps.value("timeMap", json::array()))},
                   {"typeMap", namesToValues(maps.value("typeMap", json::array()))},
                   {"scopeMap", namesToValues(maps.value("scopeMap", json::array()))}});
}

// The detail travels as the reply itself, beside "result".
Reply byId(Context& context, const Request& request) {
    auto activity = rowOf(context, "activities", "activityId", request);
    if (!activity) {
        return restFail(kNotFound);
    }
    json view = activityView(context, *activity);
    // The viewer's own row ids go out as "collectId" and "joinId", 0 meaning not collected or not
    // joined. deleteCollect and deleteJoinActivity take such a row id to undo the action, under
    // "collectId" and "joinActivityId".
    const std::string viewer = actorText(context, request);
    view["collectId"] =
        collectionOf(context, "activityCollects", "activityId", activityId(*activity), viewer);
    view["joinId"] = collectionOf(context, "activityJoins", "activityId", activityId(*activity), viewer);
    return restOk(view);
}

// Serves both add and update. An edit starts from the stored row and a new activity from an empty
// one; the sent fields are then laid over it, and the result is checked before anything is
// written.
Reply save(Context& context, const Request& request, bool editing) {
    auto user = userOf(context, request);
    if (!user) {
        return restFail(kUnknownUser);
    }
    if (!actsAs(context, request, idOf((*user)["id"]))) {
        return restFail(kBadToken);
    }
    json activity = json::object();
    if (editing) {
        auto existing = rowOf(context, "activities", "activityId", request);
        if (!existing) {
            return restFail(kNotFound);
        }
        // The session check above proves who is asking; this one proves that the activity is
        // theirs.
        if (idOf(existing->value("userId", json())) != idOf((*user)["id"])) {
            return restRefused(kNotOwner);
        }
        activity = *existing;
    } else if (auto name = request.firstMissing({"name", "startTime"}); !name.empty()) {
        return restFail(kMissingField + name);
    }
    // Empty fields are passed over, so an edit may send just what changes and the rest of the
    // stored row stays.
    for (const char* key : {"startTime", "place", "image", "listImage", "scope", "endTime", "name"}) {
        if (!request.field(key).empty()) {
            activity[key] = request.field(key);
        }
    }
    // The form's "detail" and "type" are stored as "description" and "activityType", the names
    // that the list's word search and type filter read.
    if (!request.field("detail").empty()) {
        activity["description"] = request.field("detail");
    }
    if (!request.field("type").empty()) {
        activity["activityType"] = request.field("type");
    }
    // The form leaves the end time to the publisher.
    if (!activity.value("endTime", "").empty() &&
        activity.value("startTime", "") > activity.value("endTime", "")) {
        // The times compared are those of the merged row, so an edit that moves only the start is
        // still held against the stored end. They are compared as text, which relies on both being
        // written in the same form.
        return restFail("结束时间不能早于开始时间");
    }
    // An edit returns here, so the owner, status and creation time set below are given once, when
    // the activity is first stored.
    if (editing) {
        context.state.update("activities", activityId(activity), activity);
        return restOk({{"id", activity["id"]}});
    }
    activity["userId"] = (*user)["id"];
    activity["schoolId"] = 10;
    activity["isSchool"] = 0;
    activity["activityStatus"] = "报名中";
    activity["createTime"] = nowText();
    return restOk({{"id", context.state.insert("activities", activity)}});
}

Reply add(Context& context, const Request& request) {
    return save(context, request, false);
}

Reply update(Context& context, const Request& request) {
    return save(context, request, true);
}

// Collections and joins are rows of the same shape, an activity id with a user id, so both kinds
// share this, removeFor, countFor and collectionOf.
Reply addFor(Context& context, const Request& request, const char* kind) {
    return addCollect(context, request, kind, "activities", "activityId");
}

// A removal names only the row; its owner is the one the session token belongs to.
Reply removeFor(Context& context, const Request& request, const char* kind, const char* idField) {
    // `idField` names the request field that carries the id of the collection or join row itself,
    // not the activity's id.
    auto row = rowOf(context, kind, idField, request);
    if (!row) {
        return restFail(kNotFound);
    }
    if (!actsAs(context, request, idOf(row->value("userId", json())))) {
        return restRefused(kNotOwner);
    }
    context.state.remove(kind, idOf((*row)["id"]).value_or(0));
    return restOk({{"id", (*row)["id"]}});
}

Reply collect(Context& context, const Request& request) {
    return addFor(context, request, "activityCollects");
}

Reply uncollect(Context& context, const Request& request) {
    return removeFor(context, request, "activityCollects", "collectId");
}

Reply join(Context& context, const Request& request) {
    return addFor(context, request, "activityJoins");
}

Reply leave(Context& context, const Request& request) {
    return removeFor(context, request, "activityJoins", "joinActivityId");
}

// Pages over the joins first and looks up users only for that page.
Reply participants(Context& context, const Request& asked) {
    const Request request = fromPageZero(asked);
    auto activity = rowOf(context, "activities", "activityId", request);
    if (!activity) {
        return restFail(kNotFound);
    }
    json out = json::array();
    for (const auto& join : pageOf(joinsOf(context, activityId(*activity)), request)) {
        // A join whose user cannot be found still gets an entry, with a null id and empty texts,
        // so the page keeps its length.
        const json user =
            userById(context, idOf(join.value("userId", json())).value_or(-1)).value_or(json::object());
        out.push_back({{"id", user.value("id", json())},
                       {"name", user.value("nickname", "")},
                       {"headImgPath", user.value("header", "")}});
    }
    return restOk({{"obj", out}});
}

Reply queryComment(Context& context, const Request& request) {
    return restQueryComment(context, request, "activity", "activityId", "videoCommentDTOList");
}

Reply addComment(Context& context, const Request& request) {
    return restAddComment(context, request, "activity", "activities", "activityId");
}

Reply upload(Context& context, const Request& request) {
    return uploadPhoto(context, request, "activity");
}

} // namespace
} // namespace activity

void addRestActivityPaths(RouteTable& routes) {
    routes["rest/activity/queryActivity"] = {activity::queryAll};
    // Both query names run the same handler, so a change to queryAll or list shows in each of
    // them.
    routes["rest/activity/queryNewActivity"] = {activity::queryAll};
    routes["rest/activity/queryMyPublish"] = {activity::queryMine};
    routes["rest/activity/queryMyActivityCollect"] = {activity::queryCollected};
    routes["rest/activity/queryMyActivity"] = {activity::queryJoined};
    routes["rest/activity/initActivityData"] = {activity::initData};
    routes["rest/activity/queryByActivityId"] = {activity::byId};
    routes["rest/activity/add"] = {activity::add};
    routes["rest/activity/update"] = {activity::update};
    routes["rest/activity/addMyCollect"] = {activity::collect};
    routes["rest/activity/deleteCollect"] = {activity::uncollect};
    routes["rest/activity/addMyActivity"] = {activity::join};
    routes["rest/activity/deleteJoinActivity"] = {activity::leave};
    routes["rest/activity/queryPartUser"] = {activity::participants};
    routes["rest/activity/queryComment"] = {activity::queryComment};
    routes["rest/activity/addActivityComment"] = {activity::addComment};
    routes["rest/activity/upload"] = {activity::upload};
}

} // namespace standin
