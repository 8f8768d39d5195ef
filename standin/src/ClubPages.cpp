// Route API server, modules "yardmesh/ClubOrganization" and "yardmesh/ClubElegant", the students'
// side: the banner, the main page's lists, the latest activities, the quick-search entries, the
// all-clubs list, one club's page with the viewer's role, its labels, photo posts and activities,
// applying, picture changes, publishing and deleting photo posts, and the clubs' code pictures.
//
// Seed kinds (standin/seed/clubs.json): "clubs", "clubMembers" {clubId, userId, role, position},
// "clubApplicants" {clubId, userId, labels, status, gmtCreate}, "clubLabels" {clubId, name},
// "clubElegant" {clubId, userId, content, gmtCreate, img, litimg}, "clubActivities" {clubId,
// userId (who holds it), title, ..., browse, comments}, and the object "clubBanners". Roles as the
// app reads them: "-1" the head, "1"/"2" officers, "3" members.
//
// The acting user is the one the session token belongs to: nobody applies for someone else, and
// only the club's officers change its pictures, pin or remove its activities and remove posts of
// others.

#include "standin/src/ClubPages.h"

#include "standin/src/Common.h"
#include "standin/src/Envelope.h"
#include "standin/src/Families.h"
#include "standin/src/State.h"

#include "kit/graphics/QR.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace standin {

namespace {

using namespace envelope;

// Rows per page for dynamicList, infoActList, clubList and elegantIndex together, so a change here
// shifts the page boundaries of all four.
constexpr std::size_t kClubPageRows = 10;
// These texts go back to the app as the message of a refused request. In this file kNoClub,
// kNotRecruiting, kAlreadyIn and kAlreadyApplied go out with code 1, and the refusals about who is
// acting go out with 403.
constexpr const char* kNoClub = "社团不存在";
constexpr const char* kNotOfficer = "只有社团干部可以进行此操作";
constexpr const char* kNotMemberText = "只有社团成员可以发布风采";
constexpr const char* kApplyAsOther = "只能为自己提交申请";
constexpr const char* kAlreadyIn = "你已经是该社团成员";
constexpr const char* kAlreadyApplied = "你已提交过申请，请耐心等待审核";
constexpr const char* kNotRecruiting = "该社团暂未招新";
constexpr const char* kApplied = "申请成功，请等待社团审核";
// Photo posts the stand-in accepts in one request.
constexpr std::size_t kMostPictures = 9;

// Reads an id field of a stored row. A value idOf cannot read becomes -1, which the comparisons
// below treat as an ordinary number, so callers compare it with ids they have already resolved.
std::int64_t clubFieldId(const json& row, const char* key) {
    return idOf(row.value(key, json())).value_or(-1);
}

// Turns the id text of a request into the club's row. An unreadable id and an unknown club both
// come back as nullopt, so handlers need one check for the two cases.
std::optional<json> clubOf(Context& context, const std::string& id) {
    auto number = idOf(id);
    return number ? context.state.get("clubs", *number) : std::nullopt;
}

std::vector<json> schoolClubs(Context& context, const std::string& schoolId) {
    // An empty school id keeps every club. Otherwise a row matches as the same text or as the same
    // id: a stored number 10 dumps as 10 and not as "10", so the first comparison fails for a
    // request of 10 and the idOf comparison matches it.
    return context.state.where("clubs", [&](const json& row) {
        return schoolId.empty() || row.value("schoolId", json()).dump() == json(schoolId).dump() ||
               idOf(row.value("schoolId", json())) == idOf(schoolId);
    });
}

// Membership is the existence of a clubMembers row for this pair. The first match is taken, so a
// second row for the same club and user would have no effect on the role.
std::optional<json> membershipOf(Context& context, std::int64_t club, std::int64_t user) {
    return context.state.first("clubMembers", [&](const json& row) {
        return clubFieldId(row, "clubId") == club && clubFieldId(row, "userId") == user;
    });
}

// Brings the stored role to the text form that officerRole compares. Seeds may hold it as a string
// or an integer, so -1 and "-1" both give "-1"; a missing role or one of another type counts as a
// plain member, "3", never as an officer.
std::string roleText(const json& membership) {
    const json& role = membership.value("role", json());
    if (role.is_string()) {
        return role.get<std::string>();
    }
    if (role.is_number_integer()) {
        return std::to_string(role.get<std::int64_t>());
    }
    return "3";
}

// The one place that decides who counts as an officer. clubEdit, clubActTop, clubActDel,
// elegantDel and the belongs value of activityRow all depend on it.
bool officerRole(const std::string& role) {
    return role == "-1" || role == "1" || role == "2";
}

// The acting user's role in the club: "0" for no member (and for no token).
std::string actingRole(Context& context, const Request& request, std::int64_t club) {
    auto acting = actingUserId(context, request);
    if (!acting) {
        return "0";
    }
    // The role is looked up for the session's user and the given club, not read from a request
    // field, so a request cannot state its own role.
    auto membership = membershipOf(context, club, *acting);
    return membership ? roleText(*membership) : "0";
}

std::string clubIdText(const json& club) {
    return std::to_string(idIn(club, "id"));
}

// Builds the club object that clubList sends as it is and that clubContent extends with the
// viewer's fields. The value() defaults also fix the expected type: a stored field of a type that
// cannot convert to its default's type makes value() throw.
json listEntry(Context& context, const json& club) {
    // The member count is taken from the clubMembers rows at each call, so there is no stored
    // counter to keep in step when members come or go.
    const auto members = context.state.where(
        "clubMembers", [&](const json& row) { return clubFieldId(row, "clubId") == idIn(club, "id"); });
    // The qrcode path has to keep the form that serveClubCode parses, clubcode/ then the id then
    // .png. Ids and the member count go out as text.
    return {{"id", clubIdText(club)},
            {"number", club.value("number", "")},
            {"name", club.value("name", "")},
            {"headPic", club.value("headPic", "")},
            {"qrcode", "{image}clubcode/" + clubIdText(club) + ".png"},
            {"introduce", club.value("introduce", "")},
            {"typeId", club.value("typeId", "")},
            {"orgId", club.value("orgId", "")},
            {"startTime", club.value("startTime", "")},
            {"endTime", club.value("endTime", "")},
            {"sum", std::to_string(members.size())},
            {"type", club.value("type", "")},
            {"org", club.value("org", "")}};
}

// A page counted from 1 (0 and missing read as 1).
std::vector<json> pageFrom(const std::vector<json>& rows, std::int64_t page, std::size_t size) {
    // With 23 rows and a size of 10, page 1 starts at 0, page 2 at 10 and page 3 at 20. Negative
    // pages are raised to 1 as well, which keeps the subtraction from going below zero before the
    // cast to an unsigned type.
    const std::size_t first = static_cast<std::size_t>(std::max<std::int64_t>(page, 1) - 1) * size;
    // A page past the end answers an empty list. Without this check the begin iterator below would
    // be moved beyond the end of the vector.
    if (first >= rows.size()) {
        return {};
    }
    // The end is clamped to the row count, so page 3 of 23 rows holds rows 20 to 22.
    return {rows.begin() + static_cast<std::ptrdiff_t>(first),
            rows.begin() + static_cast<std::ptrdiff_t>(std::min(rows.size(), first + size))};
}

Reply banners(Context& context, const Request&) {
    return routeOk(context.state.object("clubBanners"));
}

Reply clubIndex(Context& context, const Request& request) {
    const auto clubs = schoolClubs(context, request.field("schoolId"));
    json top = json::array();
    json mine = json::array();
    // The joined clubs are the signed-in user's own.
    const auto user = actingUserId(context, request);
    // One pass fills both lists, and a club that is marked top and joined by the user appears in
    // each. Neither list is paged.
    for (const auto& club : clubs) {
        // On a club, top is a boolean; on an activity the field of the same name is a number that
        // gives the pin order.
        if (club.value("top", false)) {
            top.push_back({{"id", clubIdText(club)},
                           {"name", club.value("name", "")},
                           {"headPic", club.value("headPic", "")},
                           {"startTime", club.value("startTime", "")}});
        }
        // Without a signed-in user the self list stays empty and the request still succeeds.
        if (user) {
            if (auto membership = membershipOf(context, idIn(club, "id"), *user)) {
                mine.push_back({{"id", clubIdText(club)},
                                {"name", club.value("name", "")},
                                {"headPic", club.value("headPic", "")},
                                {"startTime", club.value("startTime", "")},
                                {"position", membership->value("position", "")},
                                {"newMes", membership->value("newMes", 0)}});
            }
        }
    }
    return routeOk({{"top", top}, {"self", mine}});
}

// Shapes one activity for the lists. The user is passed as an id, with -1 for nobody signed in,
// and the club's name is looked up by the activity's clubId and stays empty when that club is
// gone.
json activityRow(Context& context, const json& activity, std::int64_t user) {
    auto club = context.state.get("clubs", clubFieldId(activity, "clubId"));
    const std::string clubName = club ? club->value("name", "") : "";
    // Tells the app how the viewer stands to the holding club: "1" for an officer, "2" for another
    // member, "3" for everyone else, including no signed-in user or a club that no longer exists.
    std::string belongs = "3";
    if (user >= 0 && club) {
        if (auto membership = membershipOf(context, idIn(*club, "id"), user)) {
            belongs = officerRole(roleText(*membership)) ? "1" : "2";
        }
    }
    return {{"activityId", std::to_string(idIn(activity, "id"))},
            {"sponsor", clubName},
            {"schoolId", "10"},
            {"type", activity.value("type", "")},
            {"online", activity.value("online", "")},
            {"vote", activity.value("vote", "")},
            {"volunteer", activity.value("volunteer", "")},
            {"title", activity.value("title", "")},
            {"comefrom", clubName},
            {"listImage", activity.value("listImage", "")},
            {"place", activity.value("place", "")},
            {"browse", activity.value("browse", "0")},
            {"startTime", activity.value("startTime", "")},
            {"endTime", activity.value("endTime", "")},
            {"time", activity.value("time", "")},
            {"comments", activity.value("comments", 0)},
            {"belongs", belongs}};
}

// The shared order for both activity lists: higher top first, then the later startTime. An
// activity without top counts as 0 and so follows the pinned ones.
std::vector<json> newestActivities(Context& context) {
    auto rows = context.state.all("clubActivities");
    // Start times are compared as text, which follows time order as long as they are written year
    // first with padded parts. Equal rows keep the order in which the state returned them, so
    // pages stay consistent between requests.
    std::stable_sort(rows.begin(), rows.end(), [](const json& a, const json& b) {
        if (a.value("top", 0) != b.value("top", 0)) {
            return a.value("top", 0) > b.value("top", 0);
        }
        return a.value("startTime", "") > b.value("startTime", "");
    });
    return rows;
}

Reply dynamicList(Context& context, const Request& request) {
    const std::int64_t user = actingUserId(context, request).value_or(-1);
    json rows = json::array();
    for (const auto& activity :
         pageFrom(newestActivities(context), intField(request, "page", 1), kClubPageRows)) {
        rows.push_back(activityRow(context, activity, user));
    }
    return routeOk(rows);
}

Reply infoActList(Context& context, const Request& request) {
    const std::int64_t user = actingUserId(context, request).value_or(-1);
    // Type 3 keeps the activities of the club named in the request, type 2 those of clubs the user
    // belongs to, and other values keep them all. Type 3 without a readable clubId and type 2
    // without a signed-in user give an empty list.
    const std::int64_t type = intField(request, "type", 1);
    const auto club = idOf(request.field("clubId"));
    std::vector<json> chosen;
    for (const auto& activity : newestActivities(context)) {
        const std::int64_t owner = clubFieldId(activity, "clubId");
        bool keep = true;
        if (type == 3) {
            keep = club && owner == *club;
        } else if (type == 2) {
            keep = user >= 0 && membershipOf(context, owner, user).has_value();
        }
        if (keep) {
            chosen.push_back(activity);
        }
    }
    json rows = json::array();
    // Paging comes after the filter, so a page holds up to ten matching rows and not what is left
    // of ten unfiltered ones.
    for (const auto& activity : pageFrom(chosen, intField(request, "page", 1), kClubPageRows)) {
        rows.push_back(activityRow(context, activity, user));
    }
    return routeOk(rows);
}

// Sends the whole list in one answer, with just the id, number and name of a club, and reads no
// page field.
Reply checkRelated(Context& context, const Request& request) {
    json rows = json::array();
    for (const auto& club : schoolClubs(context, request.field("schoolId"))) {
        rows.push_back({{"clubId", clubIdText(club)},
                        {"number", club.value("number", "")},
                        {"name", club.value("name", "")}});
    }
    return routeOk(rows);
}

Reply clubList(Context& context, const Request& request) {
    json rows = json::array();
    auto clubs = schoolClubs(context, request.field("schoolId"));
    // A keyword keeps the clubs whose name or number holds it.
    if (const std::string keyword = request.field("keyWord"); !keyword.empty()) {
        // The match is a plain substring search on the bytes, so letter case matters. A name or
        // number that is missing or not stored as a string does not match and does not raise an
        // error.
        auto holds = [&](const json& club, const char* key) {
            const auto found = club.find(key);
            return found != club.end() && found->is_string() &&
                   found->get<std::string>().find(keyword) != std::string::npos;
        };
        // Must run before pageFrom, because the page number counts matching clubs.
        std::erase_if(clubs,
                      [&](const json& club) { return !holds(club, "name") && !holds(club, "number"); });
    }
    for (const auto& club : pageFrom(clubs, intField(request, "page", 1), kClubPageRows)) {
        rows.push_back(listEntry(context, club));
    }
    return routeOk(rows);
}

Reply clubContent(Context& context, const Request& request) {
    auto club = clubOf(context, request.field("clubId"));
    if (!club) {
        return routeFail(1, kNoClub);
    }
    const std::int64_t clubId = idIn(*club, "id");
    // The viewer is the signed-in user, whatever id the request names.
    auto viewer = actingUserId(context, request);
    std::string role = "0";
    std::string joined = "0";
    if (viewer) {
        // A member gets the stored role and isjoined "1". Someone whose application is still open
        // also gets isjoined "1" but keeps role "0", so the two fields have to be read together to
        // tell a member from an applicant.
        if (auto membership = membershipOf(context, clubId, *viewer)) {
            role = roleText(*membership);
            joined = "1";
        } else if (context.state.first("clubApplicants", [&](const json& row) {
                       return clubFieldId(row, "clubId") == clubId && clubFieldId(row, "userId") == *viewer &&
                              row.value("status", 0) == 0;
                   })) {
            joined = "1";
        }
    }
    // Counts the open applications of all users to this club, status 0, not just the viewer's. A
    // row without a status counts as open here, as it does in clubApply.
    const auto pending = context.state.where("clubApplicants", [&](const json& row) {
        return clubFieldId(row, "clubId") == clubId && row.value("status", 0) == 0;
    });
    json data = listEntry(context, *club);
    data["category"] = club->value("category", "1");
    data["image"] = club->value("image", "");
    data["pending"] = std::to_string(pending.size());
    data["role"] = role;
    data["isjoined"] = joined;
    data["visible"] = club->value("visible", "1");
    return routeOk(data);
}

Reply clubLabel(Context& context, const Request& request) {
    const auto club = idOf(request.field("clubId"));
    json rows = json::array();
    // An unreadable clubId answers an empty list with success, where clubContent would answer that
    // the club does not exist.
    if (club) {
        for (const auto& label : context.state.where(
                 "clubLabels", [&](const json& row) { return clubFieldId(row, "clubId") == *club; })) {
            rows.push_back({{"id", std::to_string(idIn(label, "id"))}, {"name", label.value("name", "")}});
        }
    }
    return routeOk(rows);
}

Reply clubApply(Context& context, const Request& request) {
    auto club = clubOf(context, request.field("clubId"));
    if (!club) {
        return routeFail(1, kNoClub);
    }
    auto acting = actingUserId(context, request);
    // The request has to name a user, and it must be the session's own. A missing or unreadable
    // userId is refused in the same way as somebody else's.
    const auto named = idOf(request.field("userId"));
    if (!acting || !named || *acting != *named) {
        return routeFail(403, kApplyAsOther);
    }
    const std::int64_t clubId = idIn(*club, "id");
    // A club without the field counts as open for applications. This test comes before the
    // membership test, so a member of a closed club is told that it is not recruiting.
    if (club->value("visible", "1") != "1") {
        return routeFail(1, kNotRecruiting);
    }
    if (membershipOf(context, clubId, *acting)) {
        return routeFail(1, kAlreadyIn);
    }
    // Just an application with status 0 blocks a new one; a row with another status does not stop
    // the user from applying again.
    if (context.state.first("clubApplicants", [&](const json& row) {
            return clubFieldId(row, "clubId") == clubId && clubFieldId(row, "userId") == *acting &&
                   row.value("status", 0) == 0;
        })) {
        return routeFail(1, kAlreadyApplied);
    }
    // Only the club's own labels are kept.
    std::string labels;
    const std::string sent = request.field("labels");
    std::size_t start = 0;
    // Walks the comma-separated ids. If the club owns labels 4 and 9 but not 7, then "4,7,9" is
    // stored as "4,9". After a trailing comma start equals the size, where substr still returns an
    // empty string, and the loop then ends at the break.
    while (start <= sent.size() && !sent.empty()) {
        const auto comma = sent.find(',', start);
        const std::string part =
            sent.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (auto id = idOf(part)) {
            auto label = context.state.get("clubLabels", *id);
            if (label && clubFieldId(*label, "clubId") == clubId) {
                // The separator goes in before each id but the first, so the stored text neither
                // starts nor ends with a comma.
                labels += (labels.empty() ? "" : ",") + std::to_string(*id);
            }
        }
        if (comma == std::string::npos) {
            break;
        }
        start = comma + 1;
    }
    // The new row starts with status 0, the value that clubContent counts as pending and that the
    // check above looks for on the next attempt.
    context.state.insert("clubApplicants", {{"clubId", clubId},
                                            {"userId", *acting},
                                            {"labels", labels},
                                            {"status", 0},
                                            {"gmtCreate", nowText()}});
    return Reply::of({{"error", 0}, {"data", 1}, {"message", kApplied}, {"msg", kApplied}});
}

Reply clubEdit(Context& context, const Request& request) {
    auto club = clubOf(context, request.field("clubId"));
    if (!club) {
        return routeFail(1, kNoClub);
    }
    if (!officerRole(actingRole(context, request, idIn(*club, "id")))) {
        return routeFail(403, kNotOfficer);
    }
    bool changed = false;
    // Either picture may be sent alone. An empty value is skipped, so this route can replace a
    // picture but not blank it.
    for (const char* key : {"image", "headPic"}) {
        if (request.has(key) && !request.field(key).empty()) {
            (*club)[key] = context.state.withPlaceholders(request.field(key));
            changed = true;
        }
    }
    if (!changed) {
        return routeFail(1, kMissingField + std::string("image"));
    }
    // The copy read at the start is changed and then written back whole, so fields not named in
    // the request keep their values. Nothing is stored before the role check has passed.
    context.state.update("clubs", idIn(*club, "id"), *club);
    return routeOk(1);
}

Reply clubActTop(Context& context, const Request& request) {
    auto activity = idOf(request.field("activityId"));
    auto row = activity ? context.state.get("clubActivities", *activity) : std::nullopt;
    if (!row) {
        return routeFail(1, kNotFound);
    }
    // The club is taken from the stored activity and not from the request, so being an officer of
    // one club gives no right over another club's activities.
    if (!officerRole(actingRole(context, request, clubFieldId(*row, "clubId")))) {
        return routeFail(403, kNotOfficer);
    }
    // The new pin goes above all existing ones: with top values 0, 2 and 1 it becomes 3. The
    // maximum runs over the activities of all clubs because newestActivities sorts them in a
    // single list. Pinning the same activity again raises it to the front once more.
    std::int64_t highest = 0;
    for (const auto& other : context.state.all("clubActivities")) {
        highest = std::max<std::int64_t>(highest, other.value("top", 0));
    }
    (*row)["top"] = highest + 1;
    context.state.update("clubActivities", *activity, *row);
    return Reply::of({{"error", 0}, {"data", 1}, {"message", "置顶成功"}, {"msg", "置顶成功"}});
}

Reply clubActDel(Context& context, const Request& request) {
    auto activity = idOf(request.field("activityId"));
    auto row = activity ? context.state.get("clubActivities", *activity) : std::nullopt;
    if (!row) {
        return routeFail(1, kNotFound);
    }
    if (!officerRole(actingRole(context, request, clubFieldId(*row, "clubId")))) {
        return routeFail(403, kNotOfficer);
    }
    context.state.remove("clubActivities", *activity);
    return Reply::of({{"error", 0}, {"data", 1}, {"message", "删除成功"}, {"msg", "删除成功"}});
}

// "2026-11-25 15:30:00" -> its parts; empty parts for other texts.
struct PostTime {
    std::string year, month, day, times;
};

PostTime postTime(const std::string& text) {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    // Three parts are enough, so a bare date is accepted and its time becomes "00:00". Seconds are
    // not read.
    if (std::sscanf(text.c_str(), "%d-%d-%d %d:%d", &year, &month, &day, &hour, &minute) < 3) {
        return {};
    }
    // A time such as "15:30" needs six bytes with its terminator; snprintf cuts off longer output
    // and does not write past the buffer.
    char times[8];
    std::snprintf(times, sizeof times, "%02d:%02d", hour, minute);
    // The date parts pass through integers and lose their leading zeros: "2026-03-05 08:07:00"
    // gives month "3" and day "5", while times stays padded as "08:07".
    return {std::to_string(year), std::to_string(month), std::to_string(day), times};
}

Reply elegantIndex(Context& context, const Request& request) {
    const auto club = idOf(request.field("clubId"));
    auto posts = context.state.where(
        "clubElegant", [&](const json& row) { return club && clubFieldId(row, "clubId") == *club; });
    // Newest first by comparing the stored text, the form nowText gives new posts being the one
    // that seeds have to match. The year numbering below depends on this order, so the sort has to
    // come first.
    std::stable_sort(posts.begin(), posts.end(), [](const json& a, const json& b) {
        return a.value("gmtCreate", "") > b.value("gmtCreate", "");
    });
    // Year groups are numbered in list order over the whole list, so every page agrees.
    std::map<std::string, std::int64_t> groups;
    for (const auto& post : posts) {
        const std::string year = postTime(post.value("gmtCreate", "")).year;
        // try_emplace leaves a year that is already present alone, so posts from 2026, 2026 and
        // 2025 give 2026 number 1 and 2025 number 2. Posts with an unreadable time share one group
        // under the empty year.
        groups.try_emplace(year, static_cast<std::int64_t>(groups.size()) + 1);
    }
    json rows = json::array();
    for (const auto& post : pageFrom(posts, intField(request, "page", 1), kClubPageRows)) {
        const PostTime time = postTime(post.value("gmtCreate", ""));
        rows.push_back({{"id", std::to_string(idIn(post, "id"))},
                        {"content", post.value("content", "")},
                        {"userId", std::to_string(clubFieldId(post, "userId"))},
                        {"gmtCreate", post.value("gmtCreate", "")},
                        {"crsyear", groups[time.year]},
                        {"year", time.year},
                        {"month", time.month},
                        {"day", time.day},
                        {"times", time.times},
                        {"img", post.value("img", json::array())}});
    }
    // The sum counts all posts of the club, not the rows of this page.
    return routeOk({{"elegant", rows}, {"sum", {{"sum", posts.size()}}}});
}

Reply elegantDel(Context& context, const Request& request) {
    auto id = idOf(request.field("elegantId"));
    auto post = id ? context.state.get("clubElegant", *id) : std::nullopt;
    if (!post) {
        return routeFail(1, kNotFound);
    }
    auto acting = actingUserId(context, request);
    // Authors may remove their own posts without any role, so this still holds after they have
    // left the club. Anyone else needs an officer role in the club that the stored post names.
    const bool own = acting && clubFieldId(*post, "userId") == *acting;
    if (!own && !officerRole(actingRole(context, request, clubFieldId(*post, "clubId")))) {
        return routeFail(403, kNotOfficer);
    }
    context.state.remove("clubElegant", *id);
    return routeOk(1);
}

// Splits on commas and drops empty parts, so "a.jpg,,b.jpg," gives a.jpg and b.jpg. An address
// that itself contains a comma would be cut in two.
std::vector<std::string> splitAddresses(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start < text.size()) {
        const auto comma = text.find(',', start);
        const std::string part =
            text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (!part.empty()) {
            parts.push_back(part);
        }
        if (comma == std::string::npos) {
            break;
        }
        start = comma + 1;
    }
    return parts;
}

Reply elegantAdd(Context& context, const Request& request) {
    auto club = clubOf(context, request.field("clubId"));
    if (!club) {
        return routeFail(1, kNoClub);
    }
    // Any role but "0" may publish. This check also turns away requests without a signed-in user,
    // since actingRole answers "0" for them, and the dereference of actingUserId at the insert
    // relies on that.
    if (actingRole(context, request, idIn(*club, "id")) == "0") {
        return routeFail(403, kNotMemberText);
    }
    const auto pictures = splitAddresses(request.field("img"));
    const auto thumbnails = splitAddresses(request.field("litimg"));
    // The limit applies after empty parts are dropped, so an img of ",," counts as no picture and
    // ten addresses are refused as a whole, not cut to nine.
    if (pictures.empty() || pictures.size() > kMostPictures) {
        return routeFail(1, "图片数量不正确");
    }
    json img = json::array();
    json litimg = json::array();
    for (const auto& address : pictures) {
        img.push_back(context.state.withPlaceholders(address));
    }
    for (const auto& address : thumbnails) {
        litimg.push_back(context.state.withPlaceholders(address));
    }
    const auto id = context.state.insert("clubElegant", {{"clubId", idIn(*club, "id")},
                                                         {"userId", *actingUserId(context, request)},
                                                         {"content", request.field("content")},
                                                         {"gmtCreate", nowText()},
                                                         {"img", img},
                                                         {"litimg", litimg}});
    // The answer is what insert returned for the new row, not the plain 1 that elegantDel and
    // clubEdit send.
    return routeOk(id);
}

} // namespace

Reply serveClubCode(Context& context, const std::string& key) {
    // The key has to start with clubcode/, since the prefix is cut off by length without being
    // compared, and substr throws for a key shorter than it.
    const std::string name = key.substr(std::string("clubcode/").size());
    // Five characters are the least that leave an id before .png. From clubcode/12.png the name is
    // 12.png and the id is 12; a wrong ending gets the same empty 404 as an unknown club.
    if (name.size() < 5 || name.substr(name.size() - 4) != ".png") {
        return Reply::file("", "text/plain", 404);
    }
    auto club = clubOf(context, name.substr(0, name.size() - 4));
    if (!club) {
        return Reply::file("", "text/plain", 404);
    }
    // The code holds a small JSON object with the id as text, {"id":"12"} for club 12. It is drawn
    // anew for each request, so nothing has to be refreshed when a club changes.
    auto image = kit::qr::generateWithSide(json({{"id", clubIdText(*club)}}).dump(), 400);
    if (!image) {
        return Reply::file("", "text/plain", 404);
    }
    const auto png = image->pngData();
    // The bytes are copied with their explicit length because PNG data contains zero bytes, at
    // which a string built from the pointer alone would end.
    return Reply::file(std::string(reinterpret_cast<const char*>(png.data()), png.size()), "image/png");
}

// Fills the shared table; assigning to a key that is already there replaces its entry. The entries
// marked Access::Guest are handlers that just read state, and those that use the acting user also
// work without one.
void addClubRoutes(RouteTable& routes) {
    routes["yardmesh/ClubOrganization/Banners"] = {
        .handler = banners, .needsToken = true, .access = Access::Guest};
    routes["yardmesh/ClubOrganization/ClubIndex"] = {
        .handler = clubIndex, .needsToken = true, .access = Access::Guest};
    routes["yardmesh/ClubOrganization/DynamicList"] = {
        .handler = dynamicList, .needsToken = true, .access = Access::Guest};
    routes["yardmesh/ClubOrganization/InfoActList"] = {
        .handler = infoActList, .needsToken = true, .access = Access::Guest};
    // The two-value form leaves access at its default. The routes that change state are all
    // written this way, so a new one that writes should not copy the Guest form.
    routes["yardmesh/ClubOrganization/CheckRelated"] = {checkRelated, true};
    routes["yardmesh/ClubOrganization/ClubList"] = {
        .handler = clubList, .needsToken = true, .access = Access::Guest};
    routes["yardmesh/ClubOrganization/ClubContent"] = {
        .handler = clubContent, .needsToken = true, .access = Access::Guest};
    routes["yardmesh/ClubOrganization/ClubLabel"] = {
        .handler = clubLabel, .needsToken = true, .access = Access::Guest};
    routes["yardmesh/ClubOrganization/ClubApply"] = {clubApply, true};
    routes["yardmesh/ClubOrganization/ClubEdit"] = {clubEdit, true};
    routes["yardmesh/ClubOrganization/ClubActTop"] = {clubActTop, true};
    routes["yardmesh/ClubOrganization/ClubActDel"] = {clubActDel, true};
    routes["yardmesh/ClubElegant/ElegantIndex"] = {
        .handler = elegantIndex, .needsToken = true, .access = Access::Guest};
    routes["yardmesh/ClubElegant/ElegantDel"] = {elegantDel, true};
    routes["yardmesh/ClubElegant/ElegantAdd"] = {elegantAdd, true};
}

} // namespace standin
