// REST server, modules "discover", "school" and "score": the discovery page, a school's calendar,
// the school overview page and the option lists of the CET and NCRE queries.

#include "standin/src/Common.h"
#include "standin/src/Envelope.h"
#include "standin/src/Families.h"
#include "standin/src/State.h"

#include <algorithm>

namespace standin {

namespace {

using namespace envelope;

// Read-only answers built from rows and objects in context.state and reshaped into the keys the
// client reads. The school handlers turn "schoolId" into a row through schoolOf and differ in what
// they do when there is none: the main page goes on with an empty object, the calendar refuses,
// the web page shows a notice. The exam handlers all pass through needsUser, which settles the
// session before any option data is read. addRestDiscoverPaths ties each handler to its path.
std::vector<json> newest(Context& context, const char* kind, std::size_t count) {
    auto rows = context.state.all(kind);
    std::vector<json> out;
    for (auto it = rows.rbegin(); it != rows.rend() && out.size() < count; ++it) {
        out.push_back(*it);
    }
    return out;
}

// The discovery page under the keys the page reads: the school's banners, the newest
// activities, interest keywords, market picks (the recommended goods first) and the newest
// lost-and-found notices.
Reply mainPage(Context& context, const Request& request) {
    // An unknown school is no error here: the empty object yields no banners, and the rest of the
    // page is still filled.
    const json school = schoolOf(context, request.field("schoolId")).value_or(json::object());
    json tops = json::array();
    for (const auto& banner : school.value("banners", json::array())) {
        const json click = banner.value("click", json::object());
        const std::string data = click.value("data", "");
        // The id is the click target's "dataId", or the banner's own id when there is none, or
        // null. The type follows from "data" alone: "202001" gives SCHOOL_MARKET, "201001" gives
        // ACTIVITY, and a banner without a click object ends as OTHER.
        tops.push_back({{"id", click.value("dataId", banner.value("id", json()))},
                        {"imgPath", banner.value("img", "")},
                        {"type", data == "202001"   ? "SCHOOL_MARKET"
                                 : data == "201001" ? "ACTIVITY"
                                                    : "OTHER"},
                        {"guide", banner.value("title", "")}});
    }
    json activities = json::array();
    // newest() walks the rows from the back, so rows 1, 2, 3 with a count of 2 give 3, then 2.
    // This is newest first only as long as state.all() hands rows back oldest first. Fewer rows
    // than asked for give a shorter list.
    for (const auto& activity : newest(context, "activities", 2)) {
        activities.push_back({{"id", activity.value("id", json())},
                              {"name", activity.value("name", "")},
                              {"listImage", activity.value("listImage", "")},
                              {"guide", activity.value("place", "")},
                              {"startTime", activity.value("startTime", "")}});
    }
    json interests = json::array();
    // The keyword is the course's "name", with "title" as the fallback and empty text when it has
    // neither.
    for (const auto& course : newest(context, "videoCourses", 3)) {
        interests.push_back({{"id", course.value("id", json())},
                             {"keyWord", course.value("name", course.value("title", ""))},
                             {"color", "32cbbb"}});
    }
    auto goods =
        context.state.where("market", [](const json& item) { return item.value("status", "") == "selling"; });
    // When just one of two goods is recommended, that one goes first; otherwise the higher id
    // does. Goods 5 (plain), 1 and 3 (both recommended) come out as 3, 1, 5. Equal rows compare
    // false both ways, as std::stable_sort requires.
    std::stable_sort(goods.begin(), goods.end(), [](const json& a, const json& b) {
        const bool ra = a.value("recommend", false);
        const bool rb = b.value("recommend", false);
        return ra != rb ? ra : idIn(a, "id") > idIn(b, "id");
    });
    json picks = json::array();
    for (std::size_t i = 0; i < goods.size() && i < 3; ++i) {
        picks.push_back({{"id", goods[i].value("id", json())},
                         {"name", goods[i].value("name", "")},
                         {"price", goods[i].value("price", "")},
                         {"imgPath", goods[i].value("listImg", "")}});
    }
    json notices = json::array();
    for (const auto& notice : newest(context, "lostFound", 3)) {
        notices.push_back({{"id", notice.value("id", json())},
                           {"type", notice.value("type", "lost")},
                           {"name", notice.value("name", "")}});
    }
    // All five keys are sent on every reply, as empty arrays when there is nothing to show.
    return restOk({{"discoverTopDTOList", tops},
                   {"activityDTOList", activities},
                   {"interestClassDTOList", interests},
                   {"schoolMarketDTOList", picks},
                   {"lostFundDTOList", notices}});
}

// The reply's keys differ from the stored ones: "city" goes out as "addressCode" and "schoolOpen"
// as "beginOrEndDay". The teaching week is worked out per request, not stored in this reply's
// source row.
Reply school(Context& context, const Request& request) {
    auto found = schoolOf(context, request.field("schoolId"));
    if (!found) {
        return restFail("学校不存在");
    }
    return restOk({{"schoolDTO",
                    {{"addressCode", found->value("city", "")},
                     {"beginOrEndDay", found->value("schoolOpen", "")},
                     {"teachWeek", teachingWeek(context, *found)}}}});
}

// Goes over the text once, character by character, so the ampersand of an entity just written is
// not escaped again. Single quotes pass unchanged, so the result fits element text and
// double-quoted attributes.
std::string escapedHtml(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// The school overview: a web page of the REST host, shown under the app's own bar.
Reply schoolOverview(Context& context, const Request& request) {
    // A missing school still gets a page, not the JSON envelope, since the reader is a web view
    // that displays whatever comes back.
    auto found = schoolOf(context, request.field("schoolId"));
    std::string body;
    if (found) {
        // The text fields come from stored data and must be escaped before they join the page. The
        // week count is read as an integer, so it cannot carry markup.
        body = "<h1>" + escapedHtml(found->value("name", "")) + "</h1><p>地区：" +
               escapedHtml(found->value("area", "")) + "</p><p>开学日期：" +
               escapedHtml(found->value("schoolOpen", "")) + "</p><p>本学期共 " +
               std::to_string(found->value("week", 0)) + " 个教学周</p>";
    } else {
        body = "<h1>学校概况</h1><p>没有找到这所学校的资料。</p>";
    }
    return Reply::file("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><meta name=\"viewport\" "
                       "content=\"width=device-width, initial-scale=1\"><title>学校概况</title></head>"
                       "<body style=\"font-family:sans-serif;padding:16px\">" +
                           body + "</body></html>",
                       "text/html;charset=utf-8");
}

// Runs the answer only when the request has a session user, so the callers' state lookups do not
// happen for a refused request. The refusal uses the code envelope, matching the codeOk the
// callers answer with. The callback is run before this returns, which is why the callers may
// capture by reference.
Reply needsUser(Context& context, const Request& request, const std::function<Reply()>& answer) {
    if (!sessionUser(context, request)) {
        return codeFail(kUnknownUser);
    }
    return answer();
}

Reply cetInfo(Context& context, const Request& request) {
    return needsUser(context, request,
                     [&] { return codeOk(context.state.object("exams").value("cetInfo", json::object())); });
}

// The key picks one list inside the stored "exams" object; a list that is not there is answered as
// an empty array, not as a failure.
Reply options(Context& context, const Request& request, const char* key) {
    return needsUser(context, request,
                     [&] { return codeOk(context.state.object("exams").value(key, json::array())); });
}

// This and the next two handlers only fix the key, because a route's handler takes just the
// context and the request.
Reply ncreDates(Context& context, const Request& request) {
    return options(context, request, "ncreDates");
}

Reply ncreProvinces(Context& context, const Request& request) {
    return options(context, request, "ncreProvinces");
}

Reply ncreSubjects(Context& context, const Request& request) {
    return options(context, request, "ncreSubjects");
}

} // namespace

// Routes that set no access level take the default of the route type, so a new path that must work
// without a login has to say so here.
void addRestDiscoverPaths(RouteTable& routes) {
    routes["rest/discover/getMainPage"] = {mainPage};
    routes["rest/school/getSchool"] = {school};
    // A web page: the web view that opens it sends no session token.
    routes["school/school.do"] = {.handler = schoolOverview, .access = Access::Open};
    routes["rest/score/queryCetInfo"] = {cetInfo};
    routes["rest/score/queryNcreDate"] = {ncreDates};
    routes["rest/score/queryNcreProvince"] = {ncreProvinces};
    routes["rest/score/queryNcreSubject"] = {ncreSubjects};
}

} // namespace standin
