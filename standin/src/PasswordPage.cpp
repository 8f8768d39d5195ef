// Page host, "password/": a forgotten password reset with a code sent by SMS. The package's
// retrievePassword.html (the login screen's forgotten-password link) posts the phone number to
// "password/code", which "sends" a code (the stand-in's log shows it, as for a registration) and
// goes on to "password/reset.html", where the person types the code and the new password twice.
// "password/reset" checks them: a wrong code, one older than ten minutes or one already used, a
// password of the wrong length or two that differ go back to the form with the reason; a right one
// sets the new password, ends the user's sessions and goes on to "password/done.html", which sends
// the app back to its login screen. Nothing before that tells the app the password changed. A
// phone's codes are limited and a code is spent by wrong answers (SmsCodes.h); the form says so.
//
// Each form posts and is answered with a redirect that names the outcome, so a reload never sends
// it again; the password travels in the form's body only.

#include "standin/src/Addresses.h"
#include "standin/src/Common.h"
#include "standin/src/Crypto.h"
#include "standin/src/Families.h"
#include "standin/src/Pages.h"
#include "standin/src/SmsCodes.h"
#include "standin/src/State.h"

#include "kit/foundation/Text.h"

#include <map>

namespace standin {

// Named, not anonymous: the stand-in's sources compile in unity batches.
namespace resetpage {

constexpr const char* kSmsType = "RESET_PASSWORD";
constexpr std::size_t kShortestPassword = 6;
constexpr std::size_t kLongestPassword = 16;

const std::map<std::string, std::string>& resetOutcomes() {
    static const std::map<std::string, std::string> texts = {
        {"sent", "验证码已发送，请查看短信"},
        {"phone", "请输入正确的手机号"},
        {"unknown", "该手机号未注册"},
        {"code", "验证码错误"},
        {"expired", "验证码已过期，请重新获取"},
        {"length", "密码长度为6-16位"},
        {"differ", "两次输入的密码不一致"},
        {"tries", kSmsCodeSpent},
        {"soon", kSmsTooSoon},
        {"many", kSmsTooMany},
        {"busy", kSmsSourceTooMany},
    };
    return texts;
}

bool isResetPhone(const std::string& text) {
    return text.size() == 11 && text[0] == '1' && text.find_first_not_of("0123456789") == std::string::npos;
}

std::optional<json> userWithPhone(Context& context, const std::string& tel) {
    return context.state.first("users", [&](const json& row) { return row.value("account", "") == tel; });
}

std::string resetAddress(Context& context, const std::string& tel, const std::string& outcome) {
    return context.addresses.page + "password/reset.html?tel=" + kit::text::addingURLComponentEscapes(tel) +
           "&done=" + outcome;
}

Reply page(Context& context, const std::string& title, const std::string& body) {
    const std::string html = "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n"
                             "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1, "
                             "user-scalable=no\">\n<title>" +
                             title +
                             "</title>\n<link rel=\"stylesheet\" href=\"{page}style.css\">\n"
                             "<script src=\"{page}bridge.js\"></script>\n</head>\n<body>\n" +
                             body + "</body>\n</html>\n";
    return Reply::file(context.state.withAddresses(html), "text/html;charset=utf-8");
}

// "password/code": sends a code to a registered phone number.
Reply sendResetCode(Context& context, const Request& request) {
    const std::string tel = kit::text::trim(request.field("tel"), kit::CharacterSet::whitespace());
    if (!isResetPhone(tel)) {
        return Reply::redirect(resetAddress(context, "", "phone"));
    }
    if (!userWithPhone(context, tel)) {
        return Reply::redirect(resetAddress(context, tel, "unknown"));
    }
    switch (sendSmsCode(context, tel, kSmsType, request.remoteAddress)) {
    case SmsSend::Sent:
        return Reply::redirect(resetAddress(context, tel, "sent"));
    case SmsSend::TooSoon:
        return Reply::redirect(resetAddress(context, tel, "soon"));
    case SmsSend::TooMany:
        return Reply::redirect(resetAddress(context, tel, "many"));
    case SmsSend::SourceTooMany:
        return Reply::redirect(resetAddress(context, tel, "busy"));
    }
    return Reply::redirect(resetAddress(context, tel, "sent"));
}

// "password/reset": the code and the new password.
Reply resetPassword(Context& context, const Request& request) {
    const std::string tel = request.field("tel");
    auto user = isResetPhone(tel) ? userWithPhone(context, tel) : std::nullopt;
    if (!user) {
        return Reply::redirect(resetAddress(context, tel, isResetPhone(tel) ? "unknown" : "phone"));
    }
    const SmsCodeCheck checked = checkSmsCode(context, tel, kSmsType, request.field("code"));
    if (checked.outcome == SmsCheck::Spent) {
        return Reply::redirect(resetAddress(context, tel, "tries"));
    }
    if (checked.outcome == SmsCheck::Expired) {
        return Reply::redirect(resetAddress(context, tel, "expired"));
    }
    if (checked.outcome != SmsCheck::Right) {
        return Reply::redirect(resetAddress(context, tel, "code"));
    }
    const std::string password = request.field("password");
    const std::size_t length = kit::text::length16(password);
    if (length < kShortestPassword || length > kLongestPassword) {
        return Reply::redirect(resetAddress(context, tel, "length"));
    }
    if (password != request.field("confirm")) {
        return Reply::redirect(resetAddress(context, tel, "differ"));
    }
    // A code resets once; it stays where the limits count it.
    if (!checked.code || !useSmsCode(context, *checked.code)) {
        return Reply::redirect(resetAddress(context, tel, "expired"));
    }
    json changed = *user;
    changed.erase("password");
    changed["passwordDigest"] = crypto::md5Hex(password);
    const std::int64_t userId = idOf(changed.value("id", json())).value_or(0);
    context.state.update("users", userId, changed);
    // The old password's sessions end with it.
    endSessions(context, userId, std::nullopt);
    context.log("password reset for " + tel);
    return Reply::redirect(context.addresses.page + "password/done.html");
}

// "password/reset.html": the form for the code and the new password.
Reply resetForm(Context& context, const Request& request) {
    const std::string tel = request.field("tel");
    std::string body = "<h1>重置密码</h1>\n";
    if (auto done = resetOutcomes().find(request.field("done")); done != resetOutcomes().end()) {
        body += "<p class=\"notice\">" + htmlEscaped(done->second) + "</p>\n";
    }
    if (!isResetPhone(tel)) {
        body += "<form method=\"post\" action=\"{page}password/code\">"
                "<input name=\"tel\" type=\"tel\" maxlength=\"11\" placeholder=\"注册时的手机号\">"
                "<button type=\"submit\">获取验证码</button></form>\n";
        return htmlPage(context, "找回密码", body);
    }
    body += "<p>验证码已发送到 " + htmlEscaped(tel.substr(0, 3) + "****" + tel.substr(7)) + "</p>\n";
    body +=
        "<form method=\"post\" action=\"{page}password/reset\">"
        "<input name=\"tel\" type=\"hidden\" value=\"" +
        htmlEscaped(tel) +
        "\">"
        "<input name=\"code\" type=\"text\" inputmode=\"numeric\" maxlength=\"6\" placeholder=\"短信验证码\">"
        "<input name=\"password\" type=\"password\" maxlength=\"16\" placeholder=\"新密码（6-16位）\">"
        "<input name=\"confirm\" type=\"password\" maxlength=\"16\" placeholder=\"再次输入新密码\">"
        "<button type=\"submit\">重置密码</button></form>\n";
    body +=
        "<form method=\"post\" action=\"{page}password/code\"><input name=\"tel\" type=\"hidden\" value=\"" +
        htmlEscaped(tel) + "\"><button type=\"submit\" class=\"plain\">重新获取验证码</button></form>\n";
    return htmlPage(context, "找回密码", body);
}

// "password/done.html": the server said yes; back to the app's login screen.
Reply resetDone(Context& context, const Request&) {
    const std::string body = "<h1>密码已重置</h1>\n<p>请用新密码登录。</p>\n"
                             "<a class=\"button\" href=\"ios://gotoLoginPage\">去登录</a>\n"
                             "<script>window.addEventListener('load', function () { "
                             "send('ios://gotoLoginPage'); });</script>\n";
    return htmlPage(context, "密码已重置", body);
}

Reply onlyPostedReset(Context& context, const Request& request, Reply (*handler)(Context&, const Request&)) {
    if (request.method != "POST") {
        return Reply::redirect(resetAddress(context, request.field("tel"), ""));
    }
    return handler(context, request);
}

} // namespace resetpage

void addPasswordPagePaths(RouteTable& routes) {
    // A forgotten password is reset before any login.
    routes["password/code"] = {.handler =
                                   [](Context& c, const Request& r) {
                                       return resetpage::onlyPostedReset(c, r, resetpage::sendResetCode);
                                   },
                               .access = Access::Open};
    routes["password/reset"] = {.handler =
                                    [](Context& c, const Request& r) {
                                        return resetpage::onlyPostedReset(c, r, resetpage::resetPassword);
                                    },
                                .access = Access::Open};
    routes["password/reset.html"] = {.handler = resetpage::resetForm, .access = Access::Open};
    routes["password/done.html"] = {.handler = resetpage::resetDone, .access = Access::Open};
}

} // namespace standin
