// REST server, modules "blackUser", "user" and "system": the blacklist, other users' profiles,
// SMS codes, nickname, phone, password and head-picture changes, the recommendation address,
// the app's QR code and the page package check.

#include "standin/src/Addresses.h"
#include "standin/src/Common.h"
#include "standin/src/Crypto.h"
#include "standin/src/Envelope.h"
#include "standin/src/Families.h"
#include "standin/src/SmsCodes.h"
#include "standin/src/State.h"

namespace standin {

namespace {

using namespace envelope;

// Account handlers, working mostly on the "users" and "blackUsers" rows. Most check the fields
// sent, resolve the acting user and then read or change a row; nickname, phone and password
// changes share updateUser, which stores the row only if the change passed to it raises no
// objection. SMS codes are sent by one request and checked by a later one, with smsCodeRefusal
// turning the outcome into a message. The recommendation address, QR code and page package replies
// need no user.
Reply restMissing(const std::string& name) {
    return restFail(kMissingField + name);
}

// Compares by number, so a stored 7 matches the text "7". If either side is not a readable id the
// answer is false, which keeps two missing ids from matching each other.
bool sameId(const json& value, const std::string& text) {
    auto a = idOf(value);
    auto b = idOf(text);
    return a && b && *a == *b;
}

// A blacklist row has a direction: userId is the one who blocked, blackUserId the one blocked.
// Swapping the arguments asks the opposite question.
std::optional<json> blackRow(Context& context, const std::string& userId, const std::string& blackUserId) {
    return context.state.first("blackUsers", [&](const json& row) {
        return sameId(row.value("userId", json()), userId) &&
               sameId(row.value("blackUserId", json()), blackUserId);
    });
}

Reply isBlackUser(Context& context, const Request& request) {
    if (auto name = request.firstMissing({"userBlackId"}); !name.empty()) {
        return restMissing(name);
    }
    const std::string owner = std::to_string(actingUserId(context, request).value_or(-1));
    auto row = blackRow(context, owner, request.field("userBlackId"));
    // The answer is the row's id, which deleteBlack takes, or 0 when the user is not on the list.
    return restOk({{"id", row ? (*row)["id"] : json(0)}});
}

Reply addBlack(Context& context, const Request& request) {
    if (auto name = request.firstMissing({"blackUserId"}); !name.empty()) {
        return restMissing(name);
    }
    auto user = userOf(context, request);
    if (!user) {
        return restFail(kUnknownUser);
    }
    const auto owner = idIn(*user, "id");
    auto blacked = idOf(request.field("blackUserId"));
    // The blocked user must exist, so new rows always point to a known user at the time they are
    // made.
    if (!blacked || !userById(context, *blacked)) {
        return restFail(kUnknownUser);
    }
    if (*blacked == owner) {
        return restFail("不能把自己加入黑名单");
    }
    // Adding the same user twice gives back the first row's id and makes no second row, so a
    // single delete is enough to lift the block.
    if (auto row = blackRow(context, std::to_string(owner), request.field("blackUserId"))) {
        return restOk({{"id", (*row)["id"]}});
    }
    // Both ids are stored as numbers, whatever form the request used.
    const auto id = context.state.insert("blackUsers", {{"userId", owner}, {"blackUserId", *blacked}});
    return restOk({{"id", id}});
}

Reply deleteBlack(Context& context, const Request& request) {
    // This is the id of the blacklist row, not of the blocked user. The row is fetched before the
    // removal so that its owner can be compared with the acting user.
    auto id = idOf(request.field("id"));
    if (!id) {
        return restMissing("id");
    }
    auto row = context.state.get("blackUsers", *id);
    if (!row) {
        return restFail(kNotFound);
    }
    if (idOf(row->value("userId", json())) != actingUserId(context, request)) {
        return restRefused(kNotOwner);
    }
    context.state.remove("blackUsers", *id);
    return restOk();
}

Reply getBlackUsers(Context& context, const Request& request) {
    const auto owner = actingUserId(context, request);
    json list = json::array();
    for (const auto& row : context.state.where("blackUsers", [&](const json& row) {
             // The owner is tested first because two empty optionals compare equal: without this,
             // a request with no acting user would match rows that have no readable userId.
             return owner && idOf(row.value("userId", json())) == owner;
         })) {
        // If the blocked user is gone, the row is still listed with an empty name and picture, so
        // its owner can still find its id and delete it.
        const json blacked =
            userById(context, idOf(row.value("blackUserId", json())).value_or(0)).value_or(json::object());
        list.push_back({{"id", row["id"]},
                        {"userId", row["userId"]},
                        {"blackUserId", row["blackUserId"]},
                        {"blackUserName", blacked.value("nickname", "")},
                        {"blackUserHeadImg", blacked.value("header", "")}});
    }
    return restOk({{"blackUserDTOList", list}});
}

Reply queryOther(Context& context, const Request& request) {
    auto other = idOf(request.field("otherUserId"));
    auto user = other ? userById(context, *other) : std::nullopt;
    if (!user) {
        return restFail(kUnknownUser);
    }
    // A user without a school is looked up under school "10"; if that gives no row either, the
    // school name is empty.
    const json school = schoolOf(context, user->value("schoolId", "10")).value_or(json::object());
    // The card is put together field by field, so the account, which is the phone number, and the
    // password digest stay out. Passing on the whole row would expose them.
    json obj = {
        {"id", (*user)["id"]},
        {"nickName", user->value("nickname", "")},
        {"headImg", user->value("header", "")},
        {"sex", idOf(user->value("sex", json())).value_or(0)},
        {"schoolDTO", {{"name", school.value("name", "")}}},
        {"organizationDTO", {{"name", user->value("organizationName", "")}}},
        {"classGradeDTO", {{"team", user->value("classGradeName", "")}, {"grade", user->value("grade", "")}}},
        {"professionalDTO", {{"name", user->value("professionalName", "")}}}};
    // With no acting user the viewer becomes "-1", and the blacklist lookup is made with that id.
    const std::string viewer = std::to_string(actingUserId(context, request).value_or(-1));
    // The blacklist row's id, 0 when the viewer has not blacklisted the user: the profile offers
    // a message only on 0.
    const auto row = blackRow(context, viewer, request.field("otherUserId"));
    obj["blackUserId"] = row ? (*row)["id"] : json(0);
    return restOk({{"obj", obj}});
}

// Takes exactly eleven ASCII digits beginning with 1; spaces, a plus sign or a country prefix make
// it fail. The length is tested first, so reading the first character is valid even for empty
// text.
bool isPhoneNumber(const std::string& text) {
    if (text.size() != 11 || text[0] != '1') {
        return false;
    }
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

Reply sendSmsShortCode(Context& context, const Request& request) {
    if (auto name = request.firstMissing({"tel", "smsType"}); !name.empty()) {
        return restMissing(name);
    }
    const std::string tel = request.field("tel");
    const std::string type = request.field("smsType");
    if (!isPhoneNumber(tel)) {
        return restFail("手机号格式不正确");
    }
    if (type != "REGIST" && type != "RESET_PASSWORD" && type != "UPDATE_TEL") {
        return restFail("短信类型不正确");
    }
    // The phone number is stored as the user's "account", so a match there means the number is
    // registered.
    const bool registered =
        context.state.first("users", [&](const json& row) { return row.value("account", "") == tel; })
            .has_value();
    // Registration needs a number not yet in use and a password reset needs one that is.
    // UPDATE_TEL passes in both cases here, as updateTel makes its own check for a taken number.
    if (type == "REGIST" && registered) {
        return restFail("该手机号已注册，请直接登录");
    }
    if (type == "RESET_PASSWORD" && !registered) {
        return restFail(kUnknownUser);
    }
    // The sender's remote address goes along with the number and the type. Anything but Sent is
    // turned into the message for the user.
    if (const SmsSend sent = sendSmsCode(context, tel, type, request.remoteAddress); sent != SmsSend::Sent) {
        return restFail(smsSendRefusal(sent));
    }
    return restOk();
}

// A wrong code counts against the one sent; the answer says when it is spent. With `use`, a right
// code is used up.
std::optional<std::string> smsCodeRefusal(Context& context, const std::string& tel, const std::string& type,
                                          const std::string& typed, bool use) {
    // An empty result means the code is right; text is the refusal to show. A wrong and an expired
    // code get the same message, and only a spent one is told apart.
    switch (checkSmsCode(context, tel, type, typed, use).outcome) {
    case SmsCheck::Right:
        return std::nullopt;
    case SmsCheck::Spent:
        return kSmsCodeSpent;
    case SmsCheck::Wrong:
    case SmsCheck::Expired:
        break;
    }
    return kWrongSmsCode;
}

Reply validSmsCode(Context& context, const Request& request) {
    if (auto name = request.firstMissing({"tel", "smsCode"}); !name.empty()) {
        return restMissing(name);
    }
    // Registration's first step: the code stays for the registration itself.
    if (auto refusal = smsCodeRefusal(context, request.field("tel"), "", request.field("smsCode"), false)) {
        return restFail(*refusal);
    }
    return restOk();
}

// Changes one user field after the checks of the caller.
Reply updateUser(Context& context, const Request& request,
                 const std::function<std::optional<std::string>(json&)>& change) {
    // The callback works on a copy of the row and may change it freely: if it returns a refusal,
    // the copy is dropped and nothing is stored. Callers put their checks inside when these need
    // the user's row.
    auto user = userOf(context, request);
    if (!user) {
        return restFail(kUnknownUser);
    }
    if (auto refusal = change(*user)) {
        return restFail(*refusal);
    }
    context.state.update("users", idOf((*user)["id"]).value_or(0), *user);
    return restOk();
}

Reply updateNickName(Context& context, const Request& request) {
    const std::string nickname = request.field("nickName");
    if (nickname.empty()) {
        return restMissing("nickName");
    }
    // The limit is in bytes, not characters. At three bytes each in UTF-8, 20 Chinese characters
    // make 60 and pass, while 21 make 63 and are refused.
    if (nickname.size() > 60) {
        return restFail("昵称过长");
    }
    return updateUser(context, request, [&](json& user) -> std::optional<std::string> {
        user["nickname"] = nickname;
        return std::nullopt;
    });
}

Reply updateTel(Context& context, const Request& request) {
    if (auto name = request.firstMissing({"newTel", "smsValidCode", "password"}); !name.empty()) {
        return restMissing(name);
    }
    const std::string tel = request.field("newTel");
    // The password is compared before the SMS code, so a wrong password neither uses up the code
    // nor counts as a failed try against it.
    return updateUser(context, request, [&](json& user) -> std::optional<std::string> {
        // This route takes the password as typed.
        if (passwordDigestOf(user) != crypto::md5Hex(request.field("password"))) {
            return kWrongPassword;
        }
        // The code is checked against the new number, which shows that the user can receive
        // messages there. It is used up by this call, so a second change needs a new one.
        if (auto refusal = smsCodeRefusal(context, tel, "UPDATE_TEL", request.field("smsValidCode"), true)) {
            return refusal;
        }
        // The search covers all users including this one, whose stored row still holds the old
        // number, so changing to the number already in use by oneself is refused too.
        if (context.state.first("users", [&](const json& row) { return row.value("account", "") == tel; })) {
            return "该手机号已被使用";
        }
        user["account"] = tel;
        return std::nullopt;
    });
}

Reply updatePassword(Context& context, const Request& request) {
    if (auto name = request.firstMissing({"oldPassword", "newPassword", "confirmNewPassword"});
        !name.empty()) {
        return restMissing(name);
    }
    // Filled in only when the callback gets through all its checks, so it tells the code below
    // whether the password was replaced.
    std::optional<std::int64_t> changed;
    Reply reply = updateUser(context, request, [&](json& user) -> std::optional<std::string> {
        // Compared directly with the stored digest, so this route expects both passwords already
        // digested by the client, unlike updateTel, which hashes the typed text itself.
        if (passwordDigestOf(user) != request.field("oldPassword")) {
            return "原密码错误";
        }
        if (request.field("newPassword") != request.field("confirmNewPassword")) {
            return "两次输入的密码不一致";
        }
        // Drops a "password" field the row may hold, so that the old one does not remain beside
        // the new digest.
        user.erase("password");
        user["passwordDigest"] = request.field("newPassword");
        changed = idOf(user.value("id", json()));
        return std::nullopt;
    });
    // Sessions are ended only after updateUser has stored the new digest. A refused change leaves
    // them all running.
    if (changed) {
        // Whoever held the old password holds no session of this user any more; the one that
        // made the change goes on.
        endSessions(context, *changed, request.header("token"));
    }
    return reply;
}

// Token POST with the {error, message} envelope.
Reply updateUserHead(Context& context, const Request& request) {
    // The two failures have their own numbers in this envelope: 1 for the missing field and 2 for
    // an unknown user.
    if (request.field("head").empty()) {
        return routeFail(1, std::string(kMissingField) + "head");
    }
    auto user = userOf(context, request);
    if (!user) {
        return routeFail(2, kUnknownUser);
    }
    (*user)["header"] = request.field("head");
    context.state.update("users", idOf((*user)["id"]).value_or(0), *user);
    return routeOk(nullptr);
}

Reply recommendAddress(Context& context, const Request& request) {
    // An unknown school is no error: the empty object leads to the default address. The "{page}"
    // mark is passed on here as it stands.
    const json school = schoolOf(context, request.field("schoolId")).value_or(json::object());
    // Two readers check this reply: the share row by "error" 0, the start-up by "result" 1.
    return restOk({{"error", 0},
                   {"recommendAddress", school.value("recommendAddress", "{page}download.html")},
                   {"version", context.state.object("appVersion").value("version", "")}});
}

// A fixed reply that reads neither the state nor the request. It writes its own "error" and
// "message" keys and does not go through restOk.
Reply qrCode(Context&, const Request&) {
    return Reply::of({{"error", 0}, {"obj", "{image}seed/app_qrcode@2x.png"}, {"message", "成功"}});
}

Reply pagePackageUpdate(Context& context, const Request& request) {
    const std::string version = request.field("version");
    // This tests for a difference and not for an order: a client with a higher version than the
    // server's is also told to update.
    const bool newer = version != context.addresses.pagePackageVersion;
    // The file name is appended directly to the page address, so that address has to end with a
    // slash.
    return restOk({{"obj",
                    {{"isUpdate", newer},
                     {"version", context.addresses.pagePackageVersion},
                     {"downloadUrl", context.addresses.page + "html5.zip"},
                     {"size", context.addresses.pagePackageSize},
                     {"describe", "页面资源更新"}}}});
}

// The push alias the app binds after each login: the user's id, known to the server.
Reply bindAlias(Context& context, const Request& request) {
    // Nothing is stored: the reply only confirms that a "userId" was sent and that the request
    // belongs to a known user.
    if (request.field("userId").empty()) {
        return restMissing("userId");
    }
    if (!userOf(context, request)) {
        return restFail(kUnknownUser);
    }
    return restOk();
}

} // namespace

// The open routes are those a client may need before login, such as the SMS codes for registration
// or a password reset, and the system queries. The blacklist and the account changes keep the
// default access.
void addRestUserPaths(RouteTable& routes) {
    routes["rest/blackUser/isBlackUser"] = {isBlackUser};
    routes["rest/blackUser/add"] = {addBlack};
    routes["rest/blackUser/delete"] = {deleteBlack};
    routes["rest/blackUser/getBlackUser"] = {getBlackUsers};
    // Another user's public card; "myUserId" is the viewer.
    routes["rest/user/queryOther"] = {.handler = queryOther, .actorFields = {"userId", "myUserId"}};
    routes["rest/user/sendSmsShortCode"] = {.handler = sendSmsShortCode, .access = Access::Open};
    routes["rest/user/validSmsCode"] = {.handler = validSmsCode, .access = Access::Open};
    routes["rest/user/updateNickName"] = {updateNickName};
    routes["rest/user/updateTel"] = {updateTel};
    routes["rest/user/updatePassword"] = {updatePassword};
    routes["rest/user/updateUserHead"] = {updateUserHead, true};
    routes["rest/user/bindAlias"] = {bindAlias};
    routes["rest/system/getRecommendAddress"] = {.handler = recommendAddress, .access = Access::Open};
    routes["rest/system/getQRCode"] = {.handler = qrCode, .access = Access::Open};
    routes["rest/system/isUpdateNew"] = {.handler = pagePackageUpdate, .access = Access::Open};
}

} // namespace standin
