/*
 * Builds each server family's JSON answer through Reply::of, which leaves the HTTP status at 200,
 * so a reader learns of success or refusal only from the body's error, result or code member.
 */
#include "standin/src/Envelope.h"

namespace standin::envelope {

Reply routeOk(json data) {
    return Reply::of({{"error", 0}, {"data", std::move(data)}, {"message", "成功"}, {"msg", "成功"}});
}

Reply routeFail(int error, const std::string& message) {
    return Reply::of({{"error", error}, {"message", message}, {"msg", message}});
}

Reply buyOk(json obj) {
    return Reply::of({{"error", 0}, {"data", {{"obj", std::move(obj)}, {"msg", "成功"}}}});
}

// The doubled braces around msg make data an object; a single pair would become a two-element
// array.
Reply buyFail(const std::string& message) {
    return Reply::of({{"error", 1}, {"data", {{"msg", message}}}});
}

// A false result still travels with error 0, so callers must read data.result. Both members are
// set last and replace any of the same name in extra.
Reply payAnswer(bool result, const std::string& message, json extra) {
    json data = std::move(extra);
    data["result"] = result;
    data["msg"] = message;
    return Reply::of({{"error", 0}, {"data", std::move(data)}});
}

Reply restOk(json members) {
    json body = {{"result", 1}, {"msg", "成功"}};
    // Members are copied over the defaults, so passing {"msg": "x"} replaces the success text, and
    // a "result" member would replace the 1.
    for (auto& [key, value] : members.items()) {
        body[key] = value;
    }
    return Reply::of(std::move(body));
}

Reply restFail(const std::string& message) {
    return Reply::of({{"result", 0}, {"msg", message}});
}

Reply codeOk(json obj) {
    return Reply::of({{"code", 0}, {"result", true}, {"obj", std::move(obj)}, {"msg", "成功"}});
}

Reply codeFail(const std::string& message) {
    return Reply::of({{"code", 1}, {"result", false}, {"msg", message}});
}

Reply routeRefused(const std::string& message) {
    return routeFail(kRefused, message);
}

Reply buyRefused(const std::string& message) {
    return Reply::of({{"error", kRefused}, {"data", {{"msg", message}}}});
}

Reply restRefused(const std::string& message) {
    return Reply::of(
        {{"result", 0}, {"code", kRefused}, {"error", kRefused}, {"msg", message}, {"message", message}});
}

} // namespace standin::envelope
