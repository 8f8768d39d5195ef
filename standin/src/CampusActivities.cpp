// Route API server, modules "Bactivity/main" and "activity/ActManage": the organiser's and the
// participant's activity lists, removal from the collection, the participant's sign-in code, an
// activity's counts, its participant lists, their search, state changes and messages, and the
// organiser's sign-in by a participant's code.
//
// Changes are made only by the user the session token belongs to: the organiser of the activity
// for state changes, messages and sign-ins, the participant for their collection and code.

#include "standin/src/CampusActivities.h"

#include "standin/src/Common.h"
#include "standin/src/Envelope.h"
#include "standin/src/Families.h"
#include "standin/src/State.h"

#include "kit/graphics/QR.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>

namespace standin {

namespace {

using namespace envelope;

// Shared by pageRows, pageBound and participantList, so that the slices and the bound sent to the
// app agree.
constexpr std::size_t kPageRows = 10;
constexpr const char* kNotOrganiser = "只能管理自己发布的活动";
constexpr const char* kNotYours = "只能操作自己的活动";
constexpr const char* kNoActivity = "活动不存在";

// "yyyy-MM..." as a month count, for the time windows; nothing for other texts.
std::optional<int> monthIndex(const std::string& text) {
    // The year is what stands before the first dash, one to four characters long. A text without a
    // dash, or starting with one, gives nothing.
    const auto dash = text.find('-');
    if (dash == std::string::npos || dash == 0 || dash > 4) {
        return std::nullopt;
    }
    const auto year = idOf(text.substr(0, dash));
    // The month runs to the next character that is no digit, or to the end, so "2024-05" and
    // "2024-05-17 08:00" both give 5.
    const auto end = text.find_first_not_of("0123456789", dash + 1);
    const auto month =
        idOf(text.substr(dash + 1, end == std::string::npos ? std::string::npos : end - dash - 1));
    if (!year || !month || *month < 1 || *month > 12) {
        return std::nullopt;
    }
    // Counting months from zero lets a window cross a year by plain addition: 2024-05 is 2024 * 12
    // + 4 = 24292, and six less is 24286, which is 2023-11.
    return static_cast<int>(*year * 12 + *month - 1);
}

// Asking for a json default keeps whatever type is stored; an integer default would make value
// throw on an id kept as text. A missing or unreadable id gives -1.
std::int64_t campusFieldId(const json& row, const char* key) {
    return idOf(row.value(key, json())).value_or(-1);
}

// The seed keeps an activity's times relative to the server's clock, so that it always has past,
// running and coming activities: "startDay"/"endDay" (days from today) at "startClock"/"endClock",
// or "startInMinutes"/"endInMinutes" (minutes from now).
std::string dayText(double now, int offset) {
    // The first ten characters are the date part, "yyyy-MM-dd".
    const std::string today = timeText(now).substr(0, 10);
    int year = 0;
    unsigned month = 0;
    unsigned day = 0;
    // If the date cannot be taken apart, today's text is returned without the offset.
    if (std::sscanf(today.c_str(), "%d-%u-%u", &year, &month, &day) != 3) {
        return today;
    }
    const std::chrono::sys_days base{std::chrono::year{year} / std::chrono::month{month} /
                                     std::chrono::day{day}};
    // Adding to a day count instead of the day field carries over month ends and leap years:
    // 2024-02-28 moved by 2 becomes 2024-03-01. A negative offset works the same way.
    const std::chrono::year_month_day moved{base + std::chrono::days{offset}};
    char text[16];
    // The zero padding matters beyond looks, because begun, ended and the sorting compare times as
    // text.
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(moved.year()),
                  static_cast<unsigned>(moved.month()), static_cast<unsigned>(moved.day()));
    return text;
}

// A time on the whole minute.
double wholeMinute(double seconds) {
    // Rounds down, so 125 seconds becomes 120.
    return std::floor(seconds / 60) * 60;
}

// Works on its own copy and stores nothing, so relative times are worked out anew on each read.
// "startInMinutes" wins over everything else; a row that already has "startTime" and no
// "startInMinutes" is returned unchanged, its end time included.
json withTimes(Context& context, json activity) {
    const double now = nowSeconds(context);
    if (activity.contains("startInMinutes")) {
        const double start = wholeMinute(now + activity.value("startInMinutes", 0) * 60.0);
        activity["startTime"] = timeText(start);
        activity["endTime"] = timeText(wholeMinute(now + activity.value("endInMinutes", 120) * 60.0));
        // Rounding up makes good the part of a minute cut from the start. At 10:00:30 with 30
        // minutes to go, the start becomes 10:30:00, 1770 seconds away, and 29.5 is reported as
        // 30.
        activity["minutesToStart"] = static_cast<std::int64_t>(std::ceil((start - now) / 60));
    } else if (!activity.contains("startTime")) {
        // Without day or clock values the activity runs today from 08:00 to 18:00. The added
        // seconds give the same length as timeText, which the text comparisons need.
        activity["startTime"] =
            dayText(now, activity.value("startDay", 0)) + " " + activity.value("startClock", "08:00") + ":00";
        activity["endTime"] =
            dayText(now, activity.value("endDay", 0)) + " " + activity.value("endClock", "18:00") + ":00";
    }
    return activity;
}

// Callers filter and sort on "startTime" and "endTime", which a stored row may hold only as
// offsets, so each row is completed here first.
std::vector<json> allActivities(Context& context) {
    auto rows = context.state.all("campusActivities");
    for (auto& row : rows) {
        row = withTimes(context, std::move(row));
    }
    return rows;
}

// Text order equals time order here, as the fields are padded and run from year to second. The
// start second itself already counts as begun.
bool begun(Context& context, const json& activity) {
    return activity.value("startTime", "") <= timeText(nowSeconds(context));
}

} // namespace

namespace campus {

// Gives nothing both for a text that is no id and for an id without a row. Otherwise the times are
// filled in, so the result can go straight to begun and ended.
std::optional<json> activityOf(Context& context, const std::string& id) {
    auto number = idOf(id);
    if (!number) {
        return std::nullopt;
    }
    auto row = context.state.get("campusActivities", *number);
    if (!row) {
        return std::nullopt;
    }
    return withTimes(context, *row);
}

// An empty keep takes every row of the activity; testing it first avoids calling an empty
// std::function, which would throw. The rows returned are copies, so a change to one lasts only
// after state.update.
std::vector<json> participantsOf(Context& context, std::int64_t activity,
                                 const std::function<bool(const json&)>& keep) {
    return context.state.where("campusParticipants", [&](const json& row) {
        return campusFieldId(row, "activityId") == activity && (!keep || keep(row));
    });
}

// Strictly earlier, so an activity is still running during the second its end time names.
bool ended(Context& context, const json& activity) {
    return activity.value("endTime", "") < timeText(nowSeconds(context));
}

std::vector<json> commentsOf(Context& context, std::int64_t activity) {
    return context.state.where("campusComments",
                               [&](const json& row) { return campusFieldId(row, "activityId") == activity; });
}

} // namespace campus

namespace {

using campus::activityOf;
using campus::commentsOf;
using campus::ended;
using campus::participantsOf;

// A page of rows, `page` counted from `first`, and its status as the app reads it: 1 for a page
// that holds rows (the last one included), 0 for a page past the end, which holds none.
std::pair<std::vector<json>, int> pageRows(const std::vector<json>& rows, std::int64_t page,
                                           std::int64_t first) {
    // A page number below the first one is treated as the first. Counted from 1, page 3 has index
    // 2 and holds rows 20 to 29.
    const std::int64_t index = std::max<std::int64_t>(0, page - first);
    const std::size_t from = static_cast<std::size_t>(index) * kPageRows;
    std::vector<json> out;
    for (std::size_t i = from; i < rows.size() && i < from + kPageRows; ++i) {
        out.push_back(rows[i]);
    }
    // With 20 rows, index 1 still reports 1 and index 2 reports 0, so the app learns of the end by
    // asking for one page more.
    return {out, out.empty() ? 0 : 1};
}

// The bound of the manager lists' page counter: a page is shown while its number is below it, so
// it is one past the last page that holds rows.
std::int64_t pageBound(std::size_t rows) {
    // The division rounds up: 21 rows make 3 pages and a bound of 4. No rows still count as one
    // page, giving 2, so that the first page is shown even when empty.
    return static_cast<std::int64_t>(std::max<std::size_t>(1, (rows + kPageRows - 1) / kPageRows)) + 1;
}

// ---- The organiser's list ------------------------------------------------------------------

// Minutes from one "yyyy-MM-dd HH:mm" text to another (both of one zone); nothing for others.
std::optional<std::int64_t> minutesBetween(const std::string& from, const std::string& to) {
    auto minutes = [](const std::string& text) -> std::optional<std::int64_t> {
        int year = 0;
        unsigned month = 0;
        unsigned day = 0;
        unsigned hour = 0;
        unsigned minute = 0;
        // All five numbers must be read and lie in range before they are made into a date. Reading
        // stops after the minutes, so a text with seconds is accepted and its seconds are ignored.
        if (std::sscanf(text.c_str(), "%d-%u-%u %u:%u", &year, &month, &day, &hour, &minute) != 5 ||
            month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59) {
            return std::nullopt;
        }
        const std::chrono::sys_days date{std::chrono::year{year} / std::chrono::month{month} /
                                         std::chrono::day{day}};
        // Whole days since 1970 are turned into minutes, so a difference across midnight comes out
        // right: from 23:50 to 00:10 the next day is 20.
        return static_cast<std::int64_t>(date.time_since_epoch().count()) * 1440 + hour * 60 + minute;
    };
    auto a = minutes(from);
    auto b = minutes(to);
    if (!a || !b) {
        return std::nullopt;
    }
    return *b - *a;
}

// Minutes to the start are shown from a day before it.
constexpr std::int64_t kMinutesShownBeforeStart = 24 * 60;

// The sign-in state of the organiser's row: 1 the sign-in phase (before the start with the minutes
// to it, "-1" when it is more than a day away; after it with the number signed in), 2 the
// organiser closed the sign-in ("signinClosed"), -1 ended.
json signState(Context& context, const json& activity) {
    // 4 is the state organiserSignIn stores for a participant who has signed in.
    const auto signedIn = participantsOf(context, activity.value("id", std::int64_t{0}), [](const json& row) {
                              return row.value("selected", 0) == 4;
                          }).size();
    const bool started = begun(context, activity);
    int type = 1;
    // The end is tested first, so a finished activity reports -1 even if its sign-in was closed.
    // The closed flag counts only after the start; before it the type stays 1.
    if (ended(context, activity)) {
        type = -1;
    } else if (started && activity.value("signinClosed", false)) {
        type = 2;
    }
    json zt = {{"type", type}, {"isbegin", started ? 1 : 0}};
    if (started) {
        zt["sum"] = std::to_string(signedIn);
    } else {
        auto minutes = minutesBetween(timeText(nowSeconds(context)), activity.value("startTime", ""));
        // When withTimes has worked out the minutes, its figure replaces the difference of the two
        // texts.
        if (activity.contains("minutesToStart")) {
            minutes = activity.value("minutesToStart", std::int64_t{-1});
        }
        // Exactly 1440 minutes is still shown, 1441 gives "-1". Times that could not be read and
        // negative differences also end as "-1".
        zt["sum"] = minutes && *minutes >= 0 && *minutes <= kMinutesShownBeforeStart
                        ? std::to_string(*minutes)
                        : "-1";
    }
    return zt;
}

std::string commentCount(Context& context, const json& activity) {
    return std::to_string(commentsOf(context, activity.value("id", std::int64_t{0})).size());
}

// The organiser's form of an activity, with underscore names; participantRow sends much the same
// values under other names. A field added for both apps has to be added in both places.
json organiserRow(Context& context, const json& activity) {
    const std::string id = std::to_string(activity.value("id", std::int64_t{0}));
    json info = {{"id", id},
                 {"title", activity.value("title", "")},
                 {"list_image", activity.value("listImage", "")},
                 {"start_time", activity.value("startTime", "").substr(0, 16)},
                 {"end_time", activity.value("endTime", "").substr(0, 16)},
                 {"_start_time", activity.value("startTime", "")},
                 {"_end_time", activity.value("endTime", "")},
                 {"place", activity.value("place", "")},
                 {"text", activity.value("text", "")},
                 {"gmt_create", activity.value("gmtCreate", "")},
                 {"comment_count", commentCount(context, activity)},
                 {"people_count", std::to_string(activity.value("browse", 0))},
                 {"activitymethodtype", activity.value("activitymethodtype", 2)},
                 {"recommend", std::to_string(activity.value("recommend", 0))},
                 {"zt", signState(context, activity)}};
    return {{"sponsor_name", activity.value("sponsorName", "")},
            {"type_name", activity.value("typeName", "")},
            {"online_name", activity.value("onlineName", "")},
            {"vote_name", activity.value("voteName", "")},
            {"evaluate_name", activity.value("evaluateName", "")},
            {"activity_id", id},
            {"school_id", std::to_string(activity.value("schoolId", 10))},
            {"sponsor", std::to_string(activity.value("sponsor", 0))},
            {"signin", activity.value("signin", "0")},
            {"user_id", std::to_string(activity.value("userId", std::int64_t{0}))},
            {"browse", std::to_string(activity.value("browse", 0))},
            {"activity_info", info}};
}

// Filters and sorts all activities first and cuts the page afterwards, so page numbers refer to
// the filtered list. No acting user is consulted.
Reply organiserList(Context& context, const Request& request) {
    const std::string school = request.field("school_id");
    const std::string sponsor = request.field("sponsor");
    const std::int64_t hold = intField(request, "hold", 0);
    const auto now = monthIndex(timeText(nowSeconds(context))).value_or(0);
    std::optional<int> from;
    std::optional<int> to;
    // The window reaches equally far back and ahead in whole months. With hold 1 in 2024-05 it
    // runs from 24289 to 24295, that is from 2024-02 to 2024-08. Values of hold other than 1 to 3
    // and -1 set no window.
    if (hold >= 1 && hold <= 3) {
        const int months = hold == 1 ? 3 : hold == 2 ? 6 : 12;
        from = now - months;
        to = now + months;
    } else if (hold == -1) {
        // Only year and month of the given dates count, so a start of "2024-05-17" takes in all of
        // May. Both bounds must be readable, or the request is refused.
        from = monthIndex(request.field("start_time"));
        to = monthIndex(request.field("end_time"));
        if (!from || !to) {
            return routeFail(1, "时间格式不正确");
        }
    }
    auto keep = [&](const json& activity) {
        // An empty field sets no condition. An activity without a school counts as school 10, the
        // value organiserRow also sends.
        if (!school.empty() && std::to_string(activity.value("schoolId", 10)) != school) {
            return false;
        }
        if (!sponsor.empty() && std::to_string(activity.value("sponsor", -1)) != sponsor) {
            return false;
        }
        if (from && to) {
            const auto month = monthIndex(activity.value("startTime", ""));
            // Taking the smaller and the larger bound makes the order of the two dates irrelevant.
            // An activity whose start month cannot be read drops out once a window is set.
            return month && *month >= std::min(*from, *to) && *month <= std::max(*from, *to);
        }
        return true;
    };
    auto rows = allActivities(context);
    std::erase_if(rows, [&](const json& activity) { return !keep(activity); });
    // Latest start first. The stable sort leaves activities with equal starts in the order they
    // were read, so that pages fetched one after another fit together.
    std::stable_sort(rows.begin(), rows.end(), [](const json& a, const json& b) {
        return a.value("startTime", "") > b.value("startTime", "");
    });
    auto [page, status] = pageRows(rows, intField(request, "page", 0), 0);
    json activities = json::array();
    for (const auto& activity : page) {
        // Rows are built for this page alone, since each one looks through the participants and
        // the comments again.
        activities.push_back(organiserRow(context, activity));
    }
    return routeOk(
        {{"currentSchoolId", school}, {"activities", activities}, {"pager", {{"status", status}}}});
}

// ---- The participant's lists ----------------------------------------------------------------

int auditedStatus(Context& context, const json& activity, const json& participant) {
    // This mark comes before everything else, even the end of the activity.
    if (participant.value("voted", 0) == 1) {
        return -1;
    }
    const int state = participant.value("selected", 0);
    // After the end everyone is reported as -2 except those who signed in, who keep their 3.
    if (ended(context, activity) && state != 4) {
        return -2;
    }
    // The app's numbers differ from the stored ones: 2 and 3 both become 2, and 4 becomes 3. State
    // 0 and unknown values give 0.
    switch (state) {
    case 1:
        return 1;
    case 2:
    case 3:
        return 2;
    case 4:
        return 3;
    default:
        return 0;
    }
}

// The participant is given only for the list of attended activities; the other lists pass none,
// and the status is then 0.
json participantRow(Context& context, const json& activity, std::optional<json> participant) {
    const std::string id = std::to_string(activity.value("id", std::int64_t{0}));
    return {{"activityId", id},
            {"schoolId", std::to_string(activity.value("schoolId", 10))},
            {"sponsor", std::to_string(activity.value("sponsor", 0))},
            {"signin", activity.value("signin", "0")},
            {"userId", std::to_string(activity.value("userId", std::int64_t{0}))},
            {"sponsorName", activity.value("sponsorName", "")},
            {"typeName", activity.value("typeName", "")},
            {"onlineName", activity.value("onlineName", "")},
            {"voteName", activity.value("voteName", "")},
            {"evaluateName", activity.value("evaluateName", "")},
            {"browse", std::to_string(activity.value("browse", 0))},
            {"recommend", activity.value("recommend", 0)},
            {"hot", activity.value("recommend", 0)},
            {"auditedStatus", participant ? auditedStatus(context, activity, *participant) : 0},
            {"activityInfo",
             {{"id", id},
              {"title", activity.value("title", "")},
              {"listImage", activity.value("listImage", "")},
              {"startTime", activity.value("startTime", "").substr(0, 16)},
              {"endTime", activity.value("endTime", "").substr(0, 16)},
              {"place", activity.value("place", "")},
              {"commentCount", commentCount(context, activity)},
              {"peopleCount", std::to_string(activity.value("browse", 0))}}}};
}

// Serves three lists: activities the user attends, those they collected, or the open ones when
// neither id can be read. If both ids are given, the attending user decides.
Reply participantList(Context& context, const Request& request) {
    const std::string school = request.field("schoolId");
    const auto attend = idOf(request.field("attendUserId"));
    const auto collector = idOf(request.field("collectUserId"));
    std::vector<std::pair<json, std::optional<json>>> rows;
    for (const auto& activity : allActivities(context)) {
        if (!school.empty() && std::to_string(activity.value("schoolId", 10)) != school) {
            continue;
        }
        const auto id = activity.value("id", std::int64_t{0});
        if (attend) {
            auto mine = participantsOf(
                context, id, [&](const json& row) { return campusFieldId(row, "userId") == *attend; });
            if (mine.empty()) {
                continue;
            }
            // If the user has several rows for one activity, the first decides the status and the
            // activity is still listed once.
            rows.emplace_back(activity, mine.front());
        } else if (collector) {
            const bool collected = context.state
                                       .first("campusCollects",
                                              [&](const json& row) {
                                                  return campusFieldId(row, "userId") == *collector &&
                                                         campusFieldId(row, "activityId") == id;
                                              })
                                       .has_value();
            if (collected) {
                rows.emplace_back(activity, std::nullopt);
            }
        } else if (!ended(context, activity)) {
            rows.emplace_back(activity, std::nullopt);
        }
    }
    // Recommended activities come first in the general list, with ties in the order read. The
    // personal lists are not sorted.
    if (!attend && !collector) {
        std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
            return a.first.value("recommend", 0) > b.first.value("recommend", 0);
        });
    }
    const std::int64_t page = intField(request, "page", 0);
    // The same slice as in pageRows, counted from 0, but over pairs of activity and participant.
    const std::size_t from = static_cast<std::size_t>(std::max<std::int64_t>(0, page)) * kPageRows;
    json out = json::array();
    for (std::size_t i = from; i < rows.size() && i < from + kPageRows; ++i) {
        out.push_back(participantRow(context, rows[i].first, rows[i].second));
    }
    return routeOk({{"data", out}, {"page", {{"status", out.empty() ? 0 : 1}}}});
}

Reply removeCollected(Context& context, const Request& request) {
    if (auto name = request.firstMissing({"activityId", "userId"}); !name.empty()) {
        return routeFail(1, kMissingField + name);
    }
    const auto user = idOf(request.field("userId"));
    // An unreadable id is refused before the comparison, because two empty optionals are equal and
    // a request without any user would otherwise pass.
    if (!user || actingUserId(context, request) != user) {
        return routeFail(403, kNotYours);
    }
    const auto activity = idOf(request.field("activityId")).value_or(-1);
    // Takes out every matching row in one go, so a duplicate does not leave the activity
    // collected. The count tells a real removal from one with nothing to remove.
    const int removed = context.state.removeWhere("campusCollects", [&](const json& row) {
        return campusFieldId(row, "userId") == *user && campusFieldId(row, "activityId") == activity;
    });
    if (removed == 0) {
        return routeFail(2, "没有收藏该活动");
    }
    return routeOk({{"removed", removed}});
}

Reply lookCode(Context& context, const Request& request) {
    if (auto name = request.firstMissing({"uid", "aid"}); !name.empty()) {
        return routeFail(1, kMissingField + name);
    }
    const auto user = idOf(request.field("uid"));
    // As in removeCollected, the empty id must be caught first, or it would equal a missing acting
    // user.
    if (!user || actingUserId(context, request) != user) {
        return routeFail(403, kNotYours);
    }
    const auto activity = idOf(request.field("aid")).value_or(-1);
    auto rows = participantsOf(context, activity,
                               [&](const json& row) { return campusFieldId(row, "userId") == *user; });
    // Only state 1 has a code to show; someone still waiting, refused or already signed in gets
    // the same answer as someone who never applied. The emptiness test must stay first, since
    // front needs a row.
    if (rows.empty() || rows.front().value("selected", 0) != 1) {
        return routeFail(2, "暂无签到二维码");
    }
    // The path after the placeholder has the form serveSignCode takes apart, so the two must
    // change together.
    return routeOk(
        context.state.withAddresses("{image}signcode/" + rows.front().value("qrcodeId", "") + ".png"));
}

// ---- The organiser's participant lists -----------------------------------------------------

// The organiser of the activity named by the request, when the session token is theirs.
std::optional<json> organisedActivity(Context& context, const Request& request, Reply& refusal) {
    // On failure the result is empty and the reason stands in refusal, which the caller has to
    // return. An unknown activity is told apart from one that belongs to somebody else.
    auto activity = activityOf(context, request.field("activityId"));
    if (!activity) {
        refusal = routeFail(2, kNoActivity);
        return std::nullopt;
    }
    const auto acting = actingUserId(context, request);
    if (!acting || *acting != campusFieldId(*activity, "userId")) {
        refusal = routeFail(403, kNotOrganiser);
        return std::nullopt;
    }
    return activity;
}

// Copies a fixed choice of fields, so "qrcodeId" and "signTime" of the stored row do not appear in
// the lists. Ids and states go out as text.
json personRow(const json& row) {
    json header = row.value("header", json());
    return {{"id", std::to_string(row.value("id", std::int64_t{0}))},
            {"activityId", std::to_string(campusFieldId(row, "activityId"))},
            {"userId", std::to_string(campusFieldId(row, "userId"))},
            {"name", row.value("name", "")},
            {"nickname", row.value("nickname", "")},
            {"year", row.value("year", "")},
            {"gmtCreate", row.value("gmtCreate", "")},
            {"header", header},
            {"authed", row.value("authed", "0")},
            {"professionalName", row.value("professionalName", "")},
            {"selected", std::to_string(row.value("selected", 0))},
            {"unusual", std::to_string(row.value("unusual", 0))}};
}

// The states a list or a search of the state shows: the sign-ups are the applicants and the
// refused, refused last.
std::set<int> statesOf(int state) {
    if (state == 0) {
        return {0, 2};
    }
    return {state};
}

// Makes no check of who asks: callers must have passed organisedActivity first, as peopleList and
// keyWords do.
std::vector<json> peopleIn(Context& context, const Request& request, int state) {
    const auto activity = idOf(request.field("activityId")).value_or(-1);
    const auto states = statesOf(state);
    auto rows = participantsOf(context, activity,
                               [&](const json& row) { return states.contains(row.value("selected", -1)); });
    // Compares two truth values, and false sorts before true, so the refused move to the end and
    // all others keep their order. Rows with the states 2, 0, 2, 0 come out as second, fourth,
    // first, third.
    std::stable_sort(rows.begin(), rows.end(), [](const json& a, const json& b) {
        return (a.value("selected", 0) == 2) < (b.value("selected", 0) == 2);
    });
    std::vector<json> out;
    for (const auto& row : rows) {
        out.push_back(personRow(row));
    }
    return out;
}

// Serves the three lists, which differ in the state shown and in the key the rows are sent under.
// Pages count from 1 here, unlike the activity lists.
Reply peopleList(Context& context, const Request& request, int state, const char* key) {
    if (auto name = request.firstMissing({"activityId"}); !name.empty()) {
        return routeFail(1, kMissingField + name);
    }
    Reply refusal;
    if (!organisedActivity(context, request, refusal)) {
        return refusal;
    }
    const auto rows = peopleIn(context, request, state);
    auto [page, status] = pageRows(rows, intField(request, "page", 1), 1);
    (void)status;
    // The bound is worked out from all rows, not from the page: 12 people give 3, so the app shows
    // pages 1 and 2. That makes the page status needless.
    return routeOk({{key, page}, {"num", pageBound(rows.size())}});
}

// State 0 also brings in the refused through statesOf, so this list can be longer than the
// "entersum" that counts reports.
Reply signUps(Context& context, const Request& request) {
    return peopleList(context, request, 0, "data");
}
Reply selectedPeople(Context& context, const Request& request) {
    return peopleList(context, request, 1, "enter");
}
Reply signedInPeople(Context& context, const Request& request) {
    return peopleList(context, request, 4, "sign");
}

// Searches within the same states as the lists and returns all matches at once, without pages.
Reply keyWords(Context& context, const Request& request) {
    if (auto name = request.firstMissing({"activityId"}); !name.empty()) {
        return routeFail(1, kMissingField + name);
    }
    Reply refusal;
    if (!organisedActivity(context, request, refusal)) {
        return refusal;
    }
    const std::string word = request.field("keyword");
    json rows = json::array();
    // Without "selected" the search runs over the sign-ups, state 0.
    for (const auto& row : peopleIn(context, request, static_cast<int>(intField(request, "selected", 0)))) {
        // An empty word keeps everyone. Otherwise the word must occur exactly as typed, case
        // included, in the name or the nickname.
        if (word.empty() || row.value("name", "").find(word) != std::string::npos ||
            row.value("nickname", "").find(word) != std::string::npos) {
            rows.push_back(row);
        }
    }
    return routeOk({{"data", rows}});
}

Reply counts(Context& context, const Request& request) {
    Reply refusal;
    auto activity = organisedActivity(context, request, refusal);
    if (!activity) {
        return refusal;
    }
    const auto id = activity->value("id", std::int64_t{0});
    // Counts one exact state, without the grouping of statesOf, so people in states 2 and 3 appear
    // in none of the three sums. A row without a state reads as -1 and is left out.
    auto count = [&](int state) {
        return std::to_string(participantsOf(context, id, [&](const json& row) {
                                  return row.value("selected", -1) == state;
                              }).size());
    };
    return routeOk({{"entersum", count(0)}, {"capsum", count(1)}, {"signsum", count(4)}});
}

// Reads ids separated by commas; "3,7,3" gives 3 and 7, since the set drops repeats. Parts that
// idOf cannot read are passed over.
std::set<std::int64_t> idsIn(const std::string& text) {
    std::set<std::int64_t> ids;
    std::size_t start = 0;
    // After a trailing comma start equals the length, a position substr still allows; the part is
    // then empty and the loop ends at the break.
    while (start <= text.size()) {
        const auto comma = text.find(',', start);
        const auto part = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (auto id = idOf(part)) {
            ids.insert(*id);
        }
        if (comma == std::string::npos) {
            break;
        }
        start = comma + 1;
    }
    return ids;
}

// Serves both routes, which differ only in the name of the id field. The fields, the organiser and
// the state are all checked before the first row is changed.
Reply operate(Context& context, const Request& request, const char* idsField) {
    if (auto name = request.firstMissing({"activityId", idsField, "selected"}); !name.empty()) {
        return routeFail(1, kMissingField + name);
    }
    Reply refusal;
    auto activity = organisedActivity(context, request, refusal);
    if (!activity) {
        return refusal;
    }
    // A missing or unreadable state becomes -1 and is refused by the range check.
    const std::int64_t state = intField(request, "selected", -1);
    if (state < 0 || state > 4) {
        return routeFail(3, "状态不正确");
    }
    const auto ids = idsIn(request.field(idsField));
    int changed = 0;
    // The rows are collected once, before the loop, and each is a copy, so updating the store does
    // not disturb the iteration.
    for (auto row : participantsOf(context, activity->value("id", std::int64_t{0}), [&](const json& row) {
             return ids.contains(campusFieldId(row, "userId"));
         })) {
        row["selected"] = state;
        // The mark belongs to a sign-in, so the other states leave the stored one as it is.
        if (state == 4) {
            row["unusual"] = intField(request, "unusual", 0);
        }
        context.state.update("campusParticipants", row.value("id", std::int64_t{0}), row);
        // Sent after the row is stored, so a participant who reacts to it finds the new state.
        notifyParticipant(context, *activity, campusFieldId(row, "userId"), state);
        ++changed;
    }
    // Ids without a participant row are passed over. If 3 takes part and 7 does not, the request
    // succeeds with 1 changed; it fails only when nobody matched.
    if (changed == 0) {
        return routeFail(4, "参与者不存在");
    }
    return routeOk({{"changed", changed}});
}

Reply operateOne(Context& context, const Request& request) {
    return operate(context, request, "userId");
}
Reply operateMany(Context& context, const Request& request) {
    return operate(context, request, "userIds");
}

Reply sendMessage(Context& context, const Request& request) {
    if (auto name = request.firstMissing({"activityId", "userId", "push"}); !name.empty()) {
        return routeFail(1, kMissingField + name);
    }
    Reply refusal;
    auto activity = organisedActivity(context, request, refusal);
    if (!activity) {
        return refusal;
    }
    // organisedActivity has already required an acting user, so the 0 is only a fallback.
    const auto from = actingUserId(context, request).value_or(0);
    int sent = 0;
    // idsIn returns a set, so an id named twice gets the message once.
    for (const auto id : idsIn(request.field("userId"))) {
        context.state.insert("campusMessages", {{"activityId", activity->value("id", std::int64_t{0})},
                                                {"fromUserId", from},
                                                {"toUserId", id},
                                                {"text", request.field("push")},
                                                {"time", timeText(nowSeconds(context))}});
        notifyFromOrganiser(context, *activity, id, request.field("push"));
        ++sent;
    }
    // Reached when the field held no readable id at all.
    if (sent == 0) {
        return routeFail(4, "参与者不存在");
    }
    return routeOk({{"sent", sent}});
}

} // namespace

// Refusals over the code or the state are successful replies with a "status" of 0; 1 means signed
// in now and 2 signed in before. Missing fields and a wrong organiser are real failures.
Reply organiserSignIn(Context& context, const Request& request) {
    if (auto name = request.firstMissing({"userId", "activityId", "qrcodeId"}); !name.empty()) {
        return routeFail(1, kMissingField + name);
    }
    Reply refusal;
    auto activity = organisedActivity(context, request, refusal);
    if (!activity) {
        return refusal;
    }
    const auto user = idOf(request.field("userId")).value_or(-1);
    auto rows = participantsOf(context, activity->value("id", std::int64_t{0}),
                               [&](const json& row) { return campusFieldId(row, "userId") == user; });
    // The row is found by user and activity and its code compared afterwards, so a code that
    // belongs to another participant or another activity does not match.
    if (rows.empty() || rows.front().value("qrcodeId", "") != request.field("qrcodeId")) {
        return routeOk({{"status", 0}, {"msg", "二维码已失效"}});
    }
    json row = rows.front();
    // Must come before the check for state 1, which would tell someone already signed in that they
    // were not selected. A second scan changes nothing and sends no notice.
    if (row.value("selected", 0) == 4) {
        return routeOk({{"status", 2}});
    }
    if (row.value("selected", 0) != 1) {
        return routeOk({{"status", 0}, {"msg", "该同学未入选"}});
    }
    // From here the scan counts. The row is a copy, so the new state, the cleared mark and the
    // time take effect with the update below, and the notice follows it.
    row["selected"] = 4;
    row["unusual"] = 0;
    row["signTime"] = timeText(nowSeconds(context));
    context.state.update("campusParticipants", row.value("id", std::int64_t{0}), row);
    notifyParticipant(context, *activity, user, 4);
    return routeOk({{"status", 1}});
}

// The key must begin with "signcode/", because the prefix is cut off by its length without being
// compared.
Reply serveSignCode(Context& context, const std::string& key) {
    // "signcode/<qrcodeId>.png": the participant's sign-in code, drawn on request.
    const std::string name = key.substr(std::string("signcode/").size());
    // Five characters are the suffix and at least one of the code. This keeps the subtraction from
    // wrapping on short names, and an empty code from matching rows that have no "qrcodeId".
    if (name.size() < 5 || name.substr(name.size() - 4) != ".png") {
        return Reply::file("", "text/plain", 404);
    }
    const std::string code = name.substr(0, name.size() - 4);
    auto row = context.state.first("campusParticipants",
                                   [&](const json& entry) { return entry.value("qrcodeId", "") == code; });
    if (!row) {
        return Reply::file("", "text/plain", 404);
    }
    // Holds the three fields organiserSignIn requires, under the same names, so that scanning the
    // image yields what that request needs.
    const json text = {{"qrcodeId", code},
                       {"userId", std::to_string(campusFieldId(*row, "userId"))},
                       {"activityId", std::to_string(campusFieldId(*row, "activityId"))}};
    auto image = kit::qr::generateWithSide(text.dump(), 400);
    if (!image) {
        return Reply::file("", "text/plain", 404);
    }
    const auto png = image->pngData();
    // The length is passed along because PNG data contains zero bytes, at which a plain character
    // pointer would end the string.
    return Reply::file(std::string(reinterpret_cast<const char*>(png.data()), png.size()), "image/png");
}

void addCampusActivityRoutes(RouteTable& routes) {
    // Open to guests, which fits organiserList, as it never asks for the acting user.
    routes["Bactivity/main/List"] = {.handler = organiserList, .needsToken = true, .access = Access::Guest};
    // participantList picks its list by "attendUserId" or "collectUserId", so both are named as
    // actor fields next to "userId".
    routes["Bactivity/main/TGlzdA"] = {.handler = participantList,
                                       .needsToken = true,
                                       .actorFields = {"userId", "attendUserId", "collectUserId"}};
    routes["Bactivity/main/Q29sbGVjdADel"] = {removeCollected, true};
    // The user asking for a code is named in "uid", the field lookCode compares with the acting
    // user.
    routes["Bactivity/main/lookcode"] = {
        .handler = lookCode, .needsToken = true, .actorFields = {"userId", "uid"}};
    // For the "activity/ActManage" routes the token alone is not enough: each handler also goes
    // through organisedActivity.
    routes["activity/ActManage/Hq5rmSw"] = {counts, true};
    routes["activity/ActManage/Bm3rSh"] = {signUps, true};
    routes["activity/ActManage/Rx3dGl"] = {selectedPeople, true};
    routes["activity/ActManage/Qd5dHl"] = {signedInPeople, true};
    routes["activity/ActManage/KeyWords"] = {keyWords, true};
    // These name the participants in "userId" or "userIds"; "selfId" is the organiser, or a fixed
    // 100 from the lists that are not sign-up reviews, and says nothing of who acts.
    routes["activity/ActManage/T3BlcmF0ZQ"] = {.handler = operateOne, .needsToken = true, .actorFields = {}};
    routes["activity/ActManage/T3BlcmF0ZQs"] = {
        .handler = operateMany, .needsToken = true, .actorFields = {}};
    // Here "selfId" does name the sender, while "userId" lists those who receive the message and
    // is therefore not an actor field.
    routes["activity/ActManage/SendMsg"] = {
        .handler = sendMessage, .needsToken = true, .actorFields = {"selfId"}};
}

} // namespace standin
