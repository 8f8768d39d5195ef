#pragma once
// The reply envelopes of the server families, with the Chinese texts they answer with.

#include "standin/src/Http.h"

namespace standin::envelope {

// Route API server: {error, data, message, msg}.
Reply routeOk(json data = json::object());
Reply routeFail(int error, const std::string& message);
// Buy server: {error, data: {obj | msg}}.
Reply buyOk(json obj);
Reply buyFail(const std::string& message);
// Pay-password routes: {error, data: {result, msg}}.
Reply payAnswer(bool result, const std::string& message, json extra = json::object());
// REST servers: {result, msg, ...members}.
Reply restOk(json members = json::object());
Reply restFail(const std::string& message);
// School-records score queries and the academic system: {code, result, obj, msg}.
Reply codeOk(json obj);
Reply codeFail(const std::string& message);

// A request its session may not make, refused before any handler runs, in the envelope of the
// server family: the route API's {error 403, message, msg}, the buy server's {error, data.msg},
// and on the REST and records hosts one body that each of their readers takes as a failure
// (result 0, code and error not 0).
Reply routeRefused(const std::string& message);
Reply buyRefused(const std::string& message);
Reply restRefused(const std::string& message);

// Texts shared by several routes.
inline constexpr const char* kMissingField = "缺少参数：";
inline constexpr const char* kUnknownUser = "用户不存在";
inline constexpr const char* kWrongPassword = "密码错误";
inline constexpr const char* kBadToken = "登录凭证无效，请重新获取";
inline constexpr const char* kNotFound = "内容不存在或已删除";
inline constexpr const char* kNotOwner = "只能操作自己发布的内容";
inline constexpr const char* kUnknownRoute = "接口不存在";
inline constexpr const char* kWrongSmsCode = "验证码错误或已过期";
inline constexpr const char* kDone = "操作成功";
inline constexpr const char* kNotSignedIn = "请先登录";
inline constexpr const char* kNotYou = "只能以自己的身份操作";
// The error code of a refusal for want of a session or a right.
inline constexpr int kRefused = 403;

} // namespace standin::envelope
