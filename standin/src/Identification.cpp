// Route API server, module "user": the token handshake, login, registration, the signed-in
// user's data, the user centre, the upload token, the visit log and the pay password.

#include "standin/src/Common.h"
#include "standin/src/Crypto.h"
#include "standin/src/Envelope.h"
#include "standin/src/Families.h"
#include "standin/src/SmsCodes.h"
#include "standin/src/State.h"

namespace standin {

namespace {

using namespace envelope;

Reply routeMissing(const std::string& name) {
    return routeFail(1, kMissingField + name);
}

// What the login, registration and user refresh answer under "data": the session the app keeps.
json sessionData(Context& context, const json& user) {
    const std::string schoolId = user.value("schoolId", "10");
    const json school = schoolOf(context, schoolId).value_or(json::object());
    json data = {
        {"userId", user.value("id", json())},
        {"account", user.value("account", "")},
        {"name", user.value("name", "")},
        {"nickname", user.value("nickname", "")},
        {"sex", user.value("sex", "")},
        {"header", user.value("header", "")},
        {"identity", user.value("identity", "")},
        {"authed", user.value("authed", 0)},
        {"schoolId", schoolId},
        {"schoolName", school.value("name", "")},
        {"appName", school.value("appName", "")},
        {"system", school.value("system", "")},
        {"week", teachingWeek(context, school)},
        {"schoolOpen", school.value("schoolOpen", "")},
        {"organizationId", user.value("organizationId", json())},
        {"organizationName", user.value("organizationName", "")},
        {"professionalId", user.value("professionalId", json())},
        {"professionalName", user.value("professionalName", "")},
        {"classGradeId", user.value("classGradeId", json())},
        {"classGradeName", user.value("classGradeName", "")},
        {"privilege", user.value("privilege", json::object())},
        {"level", user.value("level", 1)},
        {"visible", user.value("visible", 1)},
        {"mainConfig", school.value("mainConfig", json::object())},
    };
    if (user.contains("admin")) {
        data["admin"] = user["admin"];
    }
    if (user.contains("edu")) {
        data["edu"] = user["edu"];
    }
    return data;
}

std::optional<json> userByAccount(Context& context, const std::string& account) {
    return context.state.first("users", [&](const json& row) { return row.value("account", "") == account; });
}

// The latest code sent to the phone for the purpose, if it matches (a wrong one counts against it);
// with `use`, it is used up.
bool smsCodeMatches(Context& context, const std::string& tel, const std::string& type,
                    const std::string& code, bool use) {
    return checkSmsCode(context, tel, type, code, use).outcome == SmsCheck::Right;
}

Reply getCookie(Context& context, const Request& request) {
    const std::string ip = request.remoteAddress;
    if (!request.has("un")) {
        return routeOk({{"ip", ip}});
    }
    if (request.field("un") != crypto::md5Hex(crypto::md5Hex(ip))) {
        return routeFail(1, "校验失败，请重新获取");
    }
    const std::string token = crypto::randomText(32);
    context.state.insert("tokens", {{"token", token}, {"ip", ip}, {"issued", nowText()}});
    return routeOk({{"token", token}});
}

// A token another client was handed signs no one in: the asker hears it as an invalid token and
// renews its own.
Reply login(Context& context, const Request& request) {
    if (!tokenHandedToCaller(context, request)) {
        return routeFail(401, kBadToken);
    }
    if (auto name = request.firstMissing({"account", "password"}); !name.empty()) {
        return routeMissing(name);
    }
    auto user = userByAccount(context, request.field("account"));
    if (!user) {
        return routeFail(2, kUnknownUser);
    }
    if (passwordDigestOf(*user) != request.field("password")) {
        return routeFail(3, kWrongPassword);
    }
    bindSessionToken(context, request, *user);
    return routeOk(sessionData(context, *user));
}

Reply regist(Context& context, const Request& request) {
    if (!tokenHandedToCaller(context, request)) {
        return routeFail(401, kBadToken);
    }
    if (auto name = request.firstMissing({"schoolId", "account", "password"}); !name.empty()) {
        return routeMissing(name);
    }
    const std::string account = request.field("account");
    if (userByAccount(context, account)) {
        return routeFail(4, "该手机号已注册，请直接登录");
    }
    auto school = schoolOf(context, request.field("schoolId"));
    if (!school) {
        return routeFail(5, "学校不存在");
    }
    // The same bound as a later change of nickname.
    if (request.field("nickname").size() > 60) {
        return routeFail(7, "昵称过长");
    }
    if (school->value("fastRegister", 0) != 1 &&
        !smsCodeMatches(context, account, "REGIST", request.field("code"), true)) {
        return routeFail(6, kWrongSmsCode);
    }
    // The real name comes with the certification; until then the user has none.
    json user = {
        {"account", account},
        {"passwordDigest", request.field("password")},
        {"nickname", request.field("nickname")},
        {"name", ""},
        {"sex", request.field("sex")},
        {"header", request.field("header")},
        {"identity", request.field("identity").empty() ? "2" : request.field("identity")},
        {"schoolId", request.field("schoolId")},
        {"authed", 0},
        {"privilege", {{"activity", 0}, {"lostfound", 1}, {"product", 1}, {"notice", 0}, {"circle", 1}}}};
    const auto id = context.state.insert("users", user);
    user["id"] = id;
    // The app is signed in by its registration: the session token now speaks for the new user.
    bindSessionToken(context, request, user);
    return routeOk(sessionData(context, user));
}

Reply userInfo(Context& context, const Request& request) {
    auto user = userOf(context, request);
    if (!user) {
        return routeFail(2, kUnknownUser);
    }
    return routeOk(sessionData(context, *user));
}

Reply uploadToken(Context& context, const Request&) {
    const std::string token = "up-" + crypto::randomText(40);
    context.state.insert("uploadTokens", {{"token", token}, {"issued", nowText()}});
    return routeOk({{"token", token}});
}

// Pages are visited signed in or not: the visitor is the session's user, never a field's.
Reply visit(Context& context, const Request& request) {
    if (request.field("url").empty()) {
        return routeMissing("url");
    }
    const auto visitor = actingUserId(context, request);
    context.state.insert(
        "visits",
        {{"userId", visitor ? json(*visitor) : json()}, {"url", request.field("url")}, {"time", nowText()}});
    return routeOk();
}

Reply userCentre(Context& context, const Request& request) {
    auto user = userOf(context, request);
    if (!user) {
        return routeFail(2, kUnknownUser);
    }
    const json school = schoolOf(context, user->value("schoolId", "10")).value_or(json::object());
    const auto id = idOf(user->value("id", json())).value_or(0);
    const auto orders = context.state.where(
        "orders", [&](const json& row) { return idOf(row.value("userId", json())).value_or(-1) == id; });
    int unpaid = 0;
    for (const auto& order : orders) {
        unpaid += order.value("status", "") == "unpaid" ? 1 : 0;
    }
    // The centre shows the wallet's "cash" and "currency" and the order counts "pendingPay" and
    // "pendingReceive", each panel with the address of its page.
    json wallet = user->value("wallet", json::object());
    wallet["cash"] = wallet.value("balance", "0.00");
    wallet["currency"] = wallet.value("coins", "0");
    wallet["url"] = "{page}wallet.html";
    int unreceived = 0;
    for (const auto& order : orders) {
        unreceived += order.value("status", "") == "paid" ? 1 : 0;
    }
    return routeOk({{"wallet", wallet},
                    {"order",
                     {{"all", orders.size()},
                      {"unpaid", unpaid},
                      {"pendingPay", std::to_string(unpaid)},
                      {"pendingReceive", std::to_string(unreceived)},
                      {"url", "{page}orders.html"}}},
                    {"activeRank", user->value("activeRank", 0)},
                    {"modules", school.value("centreModules", json::array())}});
}

Reply changeSex(Context& context, const Request& request) {
    auto user = userOf(context, request);
    if (!user) {
        return routeFail(2, kUnknownUser);
    }
    const std::string sex = request.field("sex");
    if (sex != "0" && sex != "1" && sex != "2") {
        return routeFail(1, "性别取值不正确");
    }
    (*user)["sex"] = sex;
    context.state.update("users", idOf((*user)["id"]).value_or(0), *user);
    return routeOk(std::stoi(sex));
}

// Pay password: {error, data: {result, msg}} on every road but a missing user.
Reply payFail(const std::string& message) {
    return Reply::of({{"error", 1}, {"data", {{"msg", message}, {"result", false}}}});
}

Reply hasPayPassword(Context& context, const Request& request) {
    auto user = userOf(context, request);
    if (!user) {
        return payFail(kUnknownUser);
    }
    return routeOk(user->contains("payPasswordDigest"));
}

Reply verifyPayPassword(Context& context, const Request& request) {
    auto user = userOf(context, request);
    if (!user) {
        return payFail(kUnknownUser);
    }
    if (!user->contains("payPasswordDigest")) {
        return payAnswer(false, "尚未设置支付密码");
    }
    if (auto locked = payPasswordLocked(context, *user)) {
        return payAnswer(false, *locked);
    }
    const bool right = (*user)["payPasswordDigest"] == crypto::md5Hex(request.field("payPassword"));
    if (auto locked = notePayPasswordCheck(context, *user, right)) {
        return payAnswer(false, *locked);
    }
    return payAnswer(right, right ? "验证成功" : "支付密码错误");
}

// One route sets, changes and resets, told apart by the fields sent.
Reply setPayPassword(Context& context, const Request& request) {
    auto user = userOf(context, request);
    if (!user) {
        return payFail(kUnknownUser);
    }
    const auto id = idOf((*user)["id"]).value_or(0);
    auto store = [&](const std::string& digest, const char* message) {
        (*user)["payPasswordDigest"] = digest;
        context.state.update("users", id, *user);
        return payAnswer(true, message);
    };
    if (request.has("oldPayPassword")) {
        if (request.field("newPayPassword").empty()) {
            return payAnswer(false, std::string(kMissingField) + "newPayPassword");
        }
        // The app's change flow verifies the old pay password first and then sends the login
        // password's digest as the old value; the old pay password's digest is taken too, and
        // counts as a guess of it.
        const std::string old = request.field("oldPayPassword");
        if (passwordDigestOf(*user) != old) {
            if (auto locked = payPasswordLocked(context, *user)) {
                return payAnswer(false, *locked);
            }
            const bool right = user->value("payPasswordDigest", "") == old;
            if (auto locked = notePayPasswordCheck(context, *user, right)) {
                return payAnswer(false, *locked);
            }
            if (!right) {
                return payAnswer(false, "原支付密码错误");
            }
        }
        return store(request.field("newPayPassword"), "支付密码修改成功");
    }
    if (passwordDigestOf(*user) != request.field("password")) {
        return payAnswer(false, "登录密码错误");
    }
    if (request.has("code")) {
        // A check alone leaves the code for the change that follows it.
        if (!smsCodeMatches(context, user->value("account", ""), "RESET_PASSWORD", request.field("code"),
                            !request.field("newPayPassword").empty())) {
            return payAnswer(false, kWrongSmsCode);
        }
        if (request.field("newPayPassword").empty()) {
            return payAnswer(true, "验证通过");
        }
        // A reset by SMS code ends a lock of the forgotten password's checks.
        user->erase("payPasswordFailures");
        user->erase("payPasswordLockedUntil");
        return store(request.field("newPayPassword"), "支付密码重置成功");
    }
    if (request.field("payPassword").empty()) {
        return payAnswer(false, std::string(kMissingField) + "payPassword");
    }
    if (user->contains("payPasswordDigest")) {
        return payAnswer(false, "已设置支付密码，请使用修改功能");
    }
    return store(request.field("payPassword"), "支付密码设置成功");
}

} // namespace

void addIdentificationRoutes(RouteTable& routes) {
    routes["user/identification/getcookie"] = {.handler = getCookie, .access = Access::Open};
    // A login names the previous user in "userId": no actor yet.
    routes["user/identification/login"] = {
        .handler = login, .needsToken = true, .encrypted = true, .access = Access::Open};
    routes["user/identification/regist"] = {
        .handler = regist, .needsToken = true, .encrypted = true, .access = Access::Open};
    routes["user/identification/UserInfo"] = {userInfo, true, true};
    // The registration's head picture is uploaded before there is an account.
    routes["user/identification/getqiniutoken"] = {
        .handler = uploadToken, .needsToken = true, .access = Access::Open};
    routes["user/Identification/Visit"] = {.handler = visit, .access = Access::Open};
    routes["user/info/Y29sbGVjdA"] = {userCentre, true, true};
    routes["user/info/Y2hhbmdl"] = {changeSex, true};
    routes["user/password/aW5pdGlhbGl6ZQ"] = {hasPayPassword};
    routes["user/password/VmVyaWZ5"] = {verifyPayPassword, true};
    routes["user/password/U2V0"] = {setPayPassword, true};
}

} // namespace standin
