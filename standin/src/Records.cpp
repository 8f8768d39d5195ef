// The REST records address (the port-81 server) and the alternate records host: captchas, CET and
// NCRE results, the class contact list, the academic system's weekly schedule and timetable
// picture, and the academic-system addresses the school configuration names ("edu/...").
//
// The student's own routes answer the user whose login went with the request's session token.
// A captcha is a state handed out with a picture address; the code in the picture is the seed's
// "captchaCode". Queries send the state back with the typed code.

#include "standin/src/Addresses.h"
#include "standin/src/Common.h"
#include "standin/src/Crypto.h"
#include "standin/src/Envelope.h"
#include "standin/src/Families.h"
#include "standin/src/State.h"

namespace standin {

namespace {

using namespace envelope;

std::string captchaCode(Context& context) {
    return context.state.object("exams").value("captchaCode", "");
}

json newCaptcha(Context& context, const char* purpose) {
    const std::string state = crypto::randomText(24);
    context.state.insert("captchas", {{"state", state}, {"purpose", purpose}, {"time", nowText()}});
    // The address names its state too: the academic-system forms send the captcha's address back
    // ("validCodeAddress") instead of a state.
    return {{"url", "{image}seed/captcha@2x.png?c=" + state}, {"state", state}};
}

// The state must have been handed out and the typed code must be the picture's.
bool captchaPasses(Context& context, const Request& request, const char* stateField) {
    std::string state = request.field(stateField);
    if (const auto mark = state.find("?c="); mark != std::string::npos) {
        state = state.substr(mark + 3);
    }
    const bool known =
        !state.empty() &&
        context.state.first("captchas", [&](const json& row) { return row.value("state", "") == state; })
            .has_value();
    return known && request.field("validCode") == captchaCode(context);
}

Reply validCode(Context& context, const Request& request) {
    // The academic-system form (with "identity" and "account") reads {code, obj.url}; the plain
    // form reads {result, obj} with obj = {url, state, eventNotification}, the last two sent back
    // with the typed code.
    if (request.has("identity") || request.has("account")) {
        return codeOk(newCaptcha(context, "edu"));
    }
    if (request.field("schoolId").empty()) {
        return restFail(std::string(kMissingField) + "schoolId");
    }
    json captcha = newCaptcha(context, "edu");
    captcha["eventNotification"] = "edu";
    return restOk({{"obj", captcha}});
}

Reply cetCode(Context& context, const Request& request) {
    if (!sessionUser(context, request)) {
        return codeFail(kUnknownUser);
    }
    return codeOk(newCaptcha(context, "cet"));
}

Reply ncreCode(Context& context, const Request& request) {
    if (!sessionUser(context, request)) {
        return codeFail(kUnknownUser);
    }
    return codeOk(newCaptcha(context, "ncre"));
}

Reply queryCet(Context& context, const Request& request) {
    if (!sessionUser(context, request)) {
        return codeFail(kUnknownUser);
    }
    if (request.field("name").empty()) {
        return codeFail(std::string(kMissingField) + "name");
    }
    const std::string ticket = request.field("examCardNum");
    const std::string idCard = request.field("idCardNum");
    if (ticket.empty() && idCard.empty()) {
        return codeFail("请输入准考证号或身份证号");
    }
    // A query by ID card needs the captcha, and so does any query that sent a code: a wrong or
    // missing code is answered with a new captcha (its state in its address) and the candidate's
    // ticket number, with which the form asks again.
    const bool codeSent = !request.field("validCode").empty();
    if ((!idCard.empty() || codeSent) && !captchaPasses(context, request, "state")) {
        for (const auto& result : context.state.all("cetResults")) {
            if (result.value("userName", "") == request.field("name") &&
                ((!ticket.empty() && result.value("examCardNum", "") == ticket) ||
                 (!idCard.empty() && result.value("idCardNum", "") == idCard))) {
                return codeOk({{"codeUrl", newCaptcha(context, "cet")["url"]},
                               {"examCardNum", result.value("examCardNum", "")}});
            }
        }
        return codeFail("没有查询到成绩，请核对姓名和证件号");
    }
    for (const auto& result : context.state.all("cetResults")) {
        if (result.value("userName", "") == request.field("name") &&
            ((!ticket.empty() && result.value("examCardNum", "") == ticket) ||
             (!idCard.empty() && result.value("idCardNum", "") == idCard))) {
            json obj = result;
            obj.erase("idCardNum");
            obj.erase("id");
            return codeOk(obj);
        }
    }
    return codeFail("没有查询到成绩，请核对姓名和证件号");
}

Reply queryNcre(Context& context, const Request& request) {
    if (!sessionUser(context, request)) {
        return codeFail(kUnknownUser);
    }
    if (auto name = request.firstMissing({"name", "ncreDate", "ncreProvince", "ncreSubject"});
        !name.empty()) {
        return codeFail(kMissingField + name);
    }
    if (!captchaPasses(context, request, "state")) {
        return codeFail("验证码错误");
    }
    for (const auto& result : context.state.all("ncreResults")) {
        if (result.value("userName", "") == request.field("name") &&
            (result.value("examCardNum", "") == request.field("examCardNum") ||
             (!request.field("idCardNum").empty() &&
              result.value("idCardNum", "") == request.field("idCardNum")))) {
            json obj = result;
            obj.erase("idCardNum");
            obj.erase("id");
            return codeOk(obj);
        }
    }
    return codeFail("没有查询到成绩，请核对姓名和证件号");
}

Reply contacts(Context& context, const Request& request) {
    auto user = sessionUser(context, request);
    if (!user) {
        return codeFail(kUnknownUser);
    }
    const auto classId = idOf(request.field("classGradeId"));
    if (!classId) {
        return codeFail("请先绑定班级");
    }
    // The list holds phone numbers: only the user's own class is listed.
    if (idOf(user->value("classGradeId", json())) != classId) {
        return restRefused("只能查看本班的通讯录");
    }
    // One group per class (the user's own class here), its contacts under "contactDTOList".
    json people = json::array();
    std::string className;
    for (const auto& user : context.state.where(
             "users", [&](const json& row) { return idOf(row.value("classGradeId", json())) == classId; })) {
        className = user.value("classGradeName", "");
        people.push_back({{"userId", user["id"]},
                          {"name", user.value("name", "")},
                          {"tel", user.value("account", "")},
                          {"headImg", user.value("header", "")},
                          {"classGradeName", className}});
    }
    json groups = json::array();
    if (!people.empty()) {
        groups.push_back({{"name", className}, {"contactDTOList", people}});
    }
    return Reply::of({{"code", 0}, {"result", true}, {"msg", "成功"}, {"classGradeDTOList", groups}});
}

Reply schedule(Context& context, const Request& request) {
    if (!sessionUser(context, request)) {
        return restFail(kUnknownUser);
    }
    return restOk(
        {{"scheduleList", context.state.object("eduSchedule").value("scheduleList", json::array())}});
}

// The picture of the timetable: "obj" is itself JSON text.
Reply scheduleImage(Context& context, const Request& request) {
    if (!captchaPasses(context, request, "validCodeAddress")) {
        return restFail("验证码错误");
    }
    return restOk({{"obj", json({{"img_url", "{image}seed/timetable_picture@2x.png"}}).dump()}});
}

// The academic system behind the school configuration's addresses.
Reply eduCode(Context& context, const Request&) {
    return codeOk(newCaptcha(context, "edu"));
}

// The academic system's timetable of the signed-in user, which the server keeps as the user's
// courses: an import that goes through takes the place of the user's whole timetable (the courses
// an earlier import brought and those added by hand), and one refused leaves it as it was. Every
// course and slot has its own id, and the slots name their course, so the app files each slot
// under its course and its owner.
Reply eduCourses(Context& context, const Request& request) {
    auto user = sessionUser(context, request);
    if (!user) {
        return Reply::of({{"code", 1}, {"msg", kUnknownUser}, {"userCourse", json::array()}});
    }
    const bool needsCode = !request.field("validCodeAddress").empty() || !request.field("validCode").empty();
    if (needsCode && !captchaPasses(context, request, "validCodeAddress")) {
        return Reply::of({{"code", 2}, {"msg", "验证码错误"}, {"userCourse", json::array()}});
    }
    const auto owner = idOf(user->value("id", json())).value_or(0);
    context.state.removeWhere("courses",
                              [&](const json& row) { return idOf(row.value("userId", json())) == owner; });
    const json edu = context.state.object("eduSchedule");
    json courses = json::array();
    for (const auto& taught : edu.value("userCourse", json::array())) {
        if (!taught.is_object()) {
            continue;
        }
        json course = taught;
        course["userId"] = owner;
        json slots = json::array();
        for (auto slot : taught.value("courseTime", json::array())) {
            slot["id"] = context.state.insert("courseSlotIds", json::object());
            slots.push_back(std::move(slot));
        }
        course["courseTime"] = slots;
        const auto id = context.state.insert("courses", course);
        course["id"] = id;
        course["courseId"] = id;
        for (auto& slot : course["courseTime"]) {
            slot["userCourseId"] = id;
        }
        courses.push_back(std::move(course));
    }
    return Reply::of({{"code", 0},
                      {"msg", "导入成功"},
                      {"totalWeek", edu.value("totalWeek", 18)},
                      {"scheduleList", edu.value("scheduleList", json::array())},
                      {"userCourse", courses}});
}

Reply eduScore(Context& context, const Request& request) {
    if (!userOf(context, request)) {
        return codeFail(kUnknownUser);
    }
    return codeOk(context.state.object("exams").value("termScores", json::array()));
}

} // namespace

void addRecordsPaths(RouteTable& routes) {
    routes["rest/user/getValidCode"] = {validCode};
    routes["rest/score/queryCetCode"] = {cetCode};
    routes["rest/score/queryCet"] = {queryCet};
    routes["rest/score/queryNcreCode"] = {ncreCode};
    routes["rest/score/queryNcre"] = {queryNcre};
    routes["rest/contact/queryContactList"] = {contacts};
    routes["rest/schedule/querySchedule"] = {schedule};
    routes["rest/schedule/queryScheduleImg"] = {scheduleImage, true};
    routes["edu/code"] = {eduCode, true};
    routes["edu/course"] = {eduCourses, true};
    routes["edu/courseImage"] = {scheduleImage, true};
    routes["edu/score"] = {eduScore, true};
    routes["edu/info"] = {eduScore, true};
}

void addAlternateRecordsPaths(RouteTable& routes) {
    routes["rest/user/getValidCode"] = {validCode, true};
    routes["rest/schedule/queryScheduleImg"] = {scheduleImage, true};
}

} // namespace standin
