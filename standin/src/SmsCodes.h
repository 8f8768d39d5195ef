#pragma once
// The SMS codes the stand-in "sends" (its log shows them) and the checks of a typed code, shared
// by the registration, the phone-number change and the forgotten-password page.
//
// A phone gets at most one code a minute and kSmsCodesPerHour in any hour, whatever they are
// for, and one source (the asker's address) kSmsCodesPerSourceHour in any hour, whatever phones
// they go to; asking sooner is refused with the reason and sends nothing. Each check of a code
// counts against the latest one sent to the phone (for the purpose): after kSmsCodeTries wrong
// answers it is spent, and not even the right one passes until a new one is sent. A code is good
// for kSmsCodeLifetime after it was sent, and for one use: the registration, the phone change or
// the reset it was sent for. A code used, spent or expired stays where the limits count it: they
// count what was sent, whatever became of it.

#include "standin/src/Http.h"

#include <optional>
#include <string>

namespace standin {

inline constexpr int kSmsCodeTries = 5;
inline constexpr double kSmsCodeInterval = 60;
inline constexpr int kSmsCodesPerHour = 5;
inline constexpr int kSmsCodesPerSourceHour = 20;
inline constexpr double kSmsCodeLifetime = 10 * 60;

inline constexpr const char* kSmsTooSoon = "验证码发送过于频繁，请1分钟后再试";
inline constexpr const char* kSmsTooMany = "该手机号获取验证码次数过多，请1小时后再试";
inline constexpr const char* kSmsCodeSpent = "验证码错误次数过多，请重新获取";
inline constexpr const char* kSmsSourceTooMany = "获取验证码过于频繁，请1小时后再试";

enum class SmsSend { Sent, TooSoon, TooMany, SourceTooMany };
// Sends a new code to the phone for the purpose ("REGIST", "RESET_PASSWORD", "UPDATE_TEL") at
// the asker's address `source`, unless the phone's or the source's limits refuse it.
SmsSend sendSmsCode(Context& context, const std::string& tel, const std::string& type,
                    const std::string& source);
// The refusal's text; "" for Sent.
const char* smsSendRefusal(SmsSend outcome);

// Expired: older than its lifetime, or used already.
enum class SmsCheck { Right, Wrong, Spent, Expired };
struct SmsCodeCheck {
    SmsCheck outcome = SmsCheck::Wrong;
    // The code checked against (the latest sent), when there is one.
    std::optional<json> code;
};
// Checks the typed code against the latest one sent to the phone for the purpose (any purpose
// when `type` is empty), counting a wrong answer against it. No code sent, or an empty answer,
// is wrong. With `use`, a right code is used up by this check: no later one passes.
SmsCodeCheck checkSmsCode(Context& context, const std::string& tel, const std::string& type,
                          const std::string& typed, bool use = false);
// Uses up a code a check found right (SmsCodeCheck::code) once what it was asked for has passed
// its own checks; false when it was used meanwhile (two resets sent at once), and then nothing
// may be done with it.
bool useSmsCode(Context& context, const json& code);

} // namespace standin
