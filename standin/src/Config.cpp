// Route API server, modules "config", "main", "share" and "activity/signin": the shell's
// advert, version, schools, guide tips, score menu, banner and protocol, the registration
// setting, period times, share reports and signing in to an activity by QR code.

#include "standin/src/CampusActivities.h"
#include "standin/src/Common.h"
#include "standin/src/Envelope.h"
#include "standin/src/Families.h"
#include "standin/src/State.h"

#include <algorithm>

namespace standin {

namespace {

using namespace envelope;

// An empty "schoolId" reads as school "10". An unknown school reads as an empty object, so a
// missing school and a missing setting both come back as JSON null. Callers tell "nothing set" by
// testing the type of the result, never by an error.
json schoolSetting(Context& context, const Request& request, const char* key) {
    const std::string schoolId = request.field("schoolId").empty() ? "10" : request.field("schoolId");
    const json school = schoolOf(context, schoolId).value_or(json::object());
    return school.value(key, json());
}

// The setting counts as an advert only when it is a JSON object, so an unknown school and a school
// without an advert get the same refusal.
Reply advert(Context& context, const Request& request) {
    const json advert = schoolSetting(context, request, "advert");
    if (!advert.is_object()) {
        // The app takes "404" as "no advert at present".
        return routeFail(1, "404");
    }
    return routeOk(advert);
}

// The click needs an advert id but no login. The id is not looked up, so a click on an advert that
// has since been taken down is still recorded.
Reply clickAdvert(Context& context, const Request& request) {
    if (request.field("advId").empty()) {
        return routeFail(1, std::string(kMissingField) + "advId");
    }
    // The advert shows before any login too: the one who clicked is the session's user, if any.
    const auto clicker = actingUserId(context, request);
    // A click without a login is stored with a null "userId", whereas shareReport stores 0 in that
    // case. Code that reads both kinds of rows must expect both forms.
    context.state.insert("advertClicks", {{"advId", request.field("advId")},
                                          {"userId", clicker ? json(*clicker) : json()},
                                          {"time", nowText()}});
    return routeOk();
}

// The request is left unnamed because nothing in it matters: the same version object goes to every
// school.
Reply newestVersion(Context& context, const Request&) {
    return routeOk(context.state.object("appVersion"));
}

// Copies four fields instead of sending the stored row, since the row also carries settings such
// as adverts and menus that have routes of their own. The id goes out as text.
Reply schools(Context& context, const Request&) {
    json list = json::array();
    for (const auto& school : context.state.all("schools")) {
        list.push_back({{"id", idText(school)},
                        {"name", school.value("name", "")},
                        {"appName", school.value("appName", "")},
                        {"area", school.value("area", "")}});
    }
    return routeOk(list);
}

// The app names the last tip it has and gets those with a higher id: with "lastId" 3 and tips 1 to
// 5 it receives 4 and 5. A missing or unreadable "lastId" counts as 0, which returns every tip
// with a positive id.
Reply tips(Context& context, const Request& request) {
    const auto last = idOf(request.field("lastId")).value_or(0);
    json list = json::array();
    for (const auto& tip : context.state.all("guideTips")) {
        if (idOf(tip.value("id", json())).value_or(0) > last) {
            list.push_back(tip);
        }
    }
    return routeOk(list);
}

// Unlike the advert, this refuses an empty "schoolId", so the default school of schoolSetting is
// never used here.
Reply introduce(Context& context, const Request& request) {
    if (request.field("schoolId").empty()) {
        return routeFail(1, std::string(kMissingField) + "schoolId");
    }
    const json splash = schoolSetting(context, request, "introduce");
    return splash.is_object() ? routeOk(splash) : routeFail(1, "404");
}

// The reply is a number in every case: a missing setting, or one of another type, is sent as 0.
Reply fastRegister(Context& context, const Request& request) {
    return routeOk(schoolSetting(context, request, "fastRegister").is_number()
                       ? schoolSetting(context, request, "fastRegister")
                       : json(0));
}

// Shared by the score menu, the banners and the period times. A setting that is missing or not a
// list becomes an empty list, so the app can loop over the reply without a null check.
Reply listSetting(Context& context, const Request& request, const char* key) {
    const json list = schoolSetting(context, request, key);
    return routeOk(list.is_array() ? list : json::array());
}

Reply scoreList(Context& context, const Request& request) {
    return listSetting(context, request, "scoreMenu");
}

Reply banner(Context& context, const Request& request) {
    return listSetting(context, request, "banners");
}

Reply periodTimes(Context& context, const Request& request) {
    return listSetting(context, request, "periodTimes");
}

Reply protocol(Context& context, const Request&) {
    return routeOk(context.state.object("protocol"));
}

// "r=share/share&module=<word>", the item under "<word>Id".
Reply shareReport(Context& context, const Request& request) {
    const std::string module = request.field("module");
    static const std::vector<std::string> modules = {"circle", "activity", "product", "lostfound", "notice"};
    // The word is checked before it becomes part of a field name below, so just these five names
    // can be built from it.
    if (std::find(modules.begin(), modules.end(), module) == modules.end()) {
        return routeFail(1, "不支持的分享类型");
    }
    // For the module "circle" this reads the field "circleId".
    const std::string itemId = request.field(module + "Id");
    if (itemId.empty()) {
        return routeFail(1, std::string(kMissingField) + module + "Id");
    }
    // The item is not looked up in its own table; a share by someone without a login is kept with
    // user 0.
    context.state.insert("shares", {{"module", module},
                                    {"itemId", itemId},
                                    {"userId", actingUserId(context, request).value_or(0)},
                                    {"time", nowText()}});
    return routeOk();
}

// Serves two forms under one route. A request with "selected" goes to organiserSignIn, which
// answers it completely; the checks below hold for the participant's form alone.
Reply signIn(Context& context, const Request& request) {
    if (request.has("selected")) {
        return organiserSignIn(context, request);
    }
    if (auto name = request.firstMissing({"userId", "activityId", "qrcodeId"}); !name.empty()) {
        return routeFail(1, kMissingField + name);
    }
    // A participant signs in for themself only.
    if (!userOf(context, request)) {
        return routeRefused(kNotYou);
    }
    auto activity = rowOf(context, "activities", "activityId", request);
    if (!activity) {
        return routeFail(3, "活动不存在");
    }
    // The code must equal the one stored on the activity now, so storing a new code there makes
    // the former one fail with 4.
    if (activity->value("qrcodeId", "") != request.field("qrcodeId")) {
        return routeFail(4, "二维码已失效");
    }
    const std::string userId = request.field("userId");
    // Looks for an earlier sign-in by the pair of user and activity. Both ids are compared as
    // texts, the form the insert below stores, and rows in "signIns" must keep that form: value()
    // with a text default throws on a number.
    const bool already = context.state
                             .first("signIns",
                                    [&](const json& row) {
                                        return row.value("userId", "") == userId &&
                                               row.value("activityId", "") == request.field("activityId");
                                    })
                             .has_value();
    if (already) {
        return routeFail(5, "您已签到，无需重复签到");
    }
    // Written last, after every check has passed, so a refused attempt leaves no row and the
    // participant can try again.
    context.state.insert(
        "signIns", {{"userId", userId}, {"activityId", request.field("activityId")}, {"time", nowText()}});
    return routeOk({{"time", nowText()}});
}

} // namespace

void addConfigRoutes(RouteTable& routes) {
    // The school's configuration: read before anyone signs in.
    for (const auto& [name, handler] :
         std::initializer_list<std::pair<const char*, Handler>>{{"config/advert", advert},
                                                                {"config/clickAdv", clickAdvert},
                                                                {"main/Update", newestVersion},
                                                                {"config/CollectionSchool", schools},
                                                                {"config/fastregister", fastRegister},
                                                                {"config/scoreList", scoreList},
                                                                {"config/SE9NRV9JTUFHRQ", banner},
                                                                {"config/fPosqxvOQ", periodTimes},
                                                                {"main/protocol", protocol}}) {
        // The routes of this list differ just in name and handler, so the loop gives them the same
        // settings; one that needs other settings belongs below.
        routes[name] = {.handler = handler, .needsToken = true, .access = Access::Open};
    }
    // These two leave "needsToken" at the route type's default, unlike the ones in the loop.
    routes["config/Tips"] = {.handler = tips, .access = Access::Open};
    routes["config/introduce"] = {.handler = introduce, .access = Access::Open};
    // Open access is not set here, so a share report falls under the default access rule.
    routes["share/share"] = {shareReport};
    // The organiser's form names the participant in "userId" and sends a fixed "selfId" of 100:
    // the handler tells the two forms apart and checks who acts.
    routes["activity/signin/U2lnbmlu"] = {.handler = signIn, .needsToken = true, .actorFields = {}};
}

} // namespace standin
