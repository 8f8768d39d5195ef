// REST server, modules "discover", "school" and "score": the discovery page, a school's calendar
// and the option lists of the CET and NCRE queries.

#include "standin/src/Common.h"
#include "standin/src/Envelope.h"
#include "standin/src/Families.h"
#include "standin/src/State.h"

namespace standin {

namespace {

using namespace envelope;

std::vector<json> newest(Context& context, const char* kind, std::size_t count) {
    auto rows = context.state.all(kind);
    std::vector<json> out;
    for (auto it = rows.rbegin(); it != rows.rend() && out.size() < count; ++it) {
        out.push_back(*it);
    }
    return out;
}

Reply mainPage(Context& context, const Request& request) {
    const json school = schoolOf(context, request.field("schoolId")).value_or(json::object());
    return restOk({{"topImgs", school.value("banners", json::array())},
                   {"activityList", newest(context, "activities", 3)},
                   {"interestClassList", newest(context, "videoCourses", 3)},
                   {"lostFoundList", newest(context, "lostFound", 3)},
                   {"marketList", newest(context, "market", 3)}});
}

Reply school(Context& context, const Request& request) {
    auto found = schoolOf(context, request.field("schoolId"));
    if (!found) {
        return restFail("学校不存在");
    }
    return restOk({{"schoolDTO",
                    {{"addressCode", found->value("city", "")},
                     {"beginOrEndDay", found->value("schoolOpen", "")},
                     {"teachWeek", found->value("week", 1)}}}});
}

Reply needsUser(Context& context, const Request& request, const std::function<Reply()>& answer) {
    if (!userOf(context, request)) {
        return codeFail(kUnknownUser);
    }
    return answer();
}

Reply cetInfo(Context& context, const Request& request) {
    return needsUser(context, request,
                     [&] { return codeOk(context.state.object("exams").value("cetInfo", json::object())); });
}

Reply options(Context& context, const Request& request, const char* key) {
    return needsUser(context, request,
                     [&] { return codeOk(context.state.object("exams").value(key, json::array())); });
}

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

void addRestDiscoverPaths(RouteTable& routes) {
    routes["rest/discover/getMainPage"] = {mainPage};
    routes["rest/school/getSchool"] = {school};
    routes["rest/score/queryCetInfo"] = {cetInfo};
    routes["rest/score/queryNcreDate"] = {ncreDates};
    routes["rest/score/queryNcreProvince"] = {ncreProvinces};
    routes["rest/score/queryNcreSubject"] = {ncreSubjects};
}

} // namespace standin
