/*
 * Issues SMS codes and judges typed ones, with the state's "smsCodes" rows as the only record: the
 * limits are counted from those rows each time, not kept in counters. A send adds a row, a check
 * reads the newest matching row and writes wrong tries or use back into it, and useSmsCode marks a
 * row later, for a caller that must finish other checks in between. Those three hold one mutex
 * from their first read to their last write.
 */
#include "standin/src/SmsCodes.h"

#include "kit/foundation/Mutex.h"
#include "standin/src/Common.h"
#include "standin/src/State.h"

#include <random>
#include <vector>

namespace standin {

// Named, not anonymous: the stand-in's sources compile in unity batches.
namespace smscodes {

constexpr double kHour = 60 * 60;

// A check and its count, or a count and a send, happen as one: the servers answer on many
// threads, and guesses sent at once must not each find the count where the last one left it.
kit::Mutex& codesMutex() {
    // A function's static is built once, on the first call, even when several threads arrive
    // together. The one mutex serves all phones and purposes.
    static kit::Mutex mutex;
    return mutex;
}

// An empty type matches any purpose. The lock is left to the callers, and checkSmsCode takes the
// last row as the newest, so the rows have to come in the order they were inserted.
std::vector<json> codesTo(Context& context, const std::string& tel, const std::string& type) {
    return context.state.where("smsCodes", [&](const json& row) {
        return row.value("tel", "") == tel && (type.empty() || row.value("smsType", "") == type);
    });
}

} // namespace smscodes

// The source's limit is tested first, then the phone's interval, then its hourly count. Nothing is
// stored until all have passed, so a refused request does not count against later ones.
SmsSend sendSmsCode(Context& context, const std::string& tel, const std::string& type,
                    const std::string& source) {
    kit::MutexLock lock(smscodes::codesMutex());
    const double now = nowSeconds(context);
    const auto fromSource = context.state.where("smsCodes", [&](const json& row) {
        const auto sentAt = row.find("sentAt");
        return row.value("source", "") == source && sentAt != row.end() && sentAt->is_number() &&
               now - sentAt->get<double>() < smscodes::kHour;
    });
    if (fromSource.size() >= static_cast<std::size_t>(kSmsCodesPerSourceHour)) {
        return SmsSend::SourceTooMany;
    }
    int lastHour = 0;
    // The empty type counts codes of every purpose: a REGIST code sent 30 seconds ago also holds
    // back a RESET_PASSWORD one.
    for (const json& row : smscodes::codesTo(context, tel, "")) {
        const auto sentAt = row.find("sentAt");
        if (sentAt == row.end() || !sentAt->is_number()) {
            continue;
        }
        const double age = now - sentAt->get<double>();
        // At an age of 59 seconds the send is refused, at exactly 60 it passes this test.
        // Returning from inside the loop makes TooSoon win over TooMany.
        if (age < kSmsCodeInterval) {
            return SmsSend::TooSoon;
        }
        lastHour += age < smscodes::kHour ? 1 : 0;
    }
    if (lastHour >= kSmsCodesPerHour) {
        return SmsSend::TooMany;
    }
    std::random_device device;
    // The remainder runs from 0 to 899999, so the code runs from 100000 to 999999 and has six
    // digits without a leading zero. A draw of 1234567 leaves 334567 and gives 434567.
    const std::string code = std::to_string(100000 + device() % 900000);
    context.state.insert("smsCodes", {{"tel", tel},
                                      {"smsType", type},
                                      {"code", code},
                                      {"time", nowText()},
                                      {"sentAt", now},
                                      {"source", source}});
    context.log("SMS to " + tel + " (" + type + "): " + code);
    return SmsSend::Sent;
}

const char* smsSendRefusal(SmsSend outcome) {
    switch (outcome) {
    case SmsSend::TooSoon:
        return kSmsTooSoon;
    case SmsSend::TooMany:
        return kSmsTooMany;
    case SmsSend::SourceTooMany:
        return kSmsSourceTooMany;
    case SmsSend::Sent:
        break;
    }
    return "";
}

// The count of wrong tries is tested before age and use, so a code with five wrong answers reports
// Spent even when it has also expired.
SmsCodeCheck checkSmsCode(Context& context, const std::string& tel, const std::string& type,
                          const std::string& typed, bool use) {
    kit::MutexLock lock(smscodes::codesMutex());
    auto codes = smscodes::codesTo(context, tel, type);
    if (codes.empty()) {
        return {SmsCheck::Wrong, std::nullopt};
    }
    // Only the newest code counts: once another is sent for the same purpose, the earlier one no
    // longer passes.
    json latest = std::move(codes.back());
    const std::int64_t id = idOf(latest.value("id", json())).value_or(0);
    const int wrong = latest.value("wrongTries", 0);
    if (wrong >= kSmsCodeTries) {
        return {SmsCheck::Spent, latest};
    }
    const auto sentAt = latest.find("sentAt");
    if (latest.value("used", false) || sentAt == latest.end() || !sentAt->is_number() ||
        nowSeconds(context) - sentAt->get<double>() > kSmsCodeLifetime) {
        return {SmsCheck::Expired, latest};
    }
    if (!typed.empty() && latest.value("code", "") == typed) {
        if (use) {
            latest["used"] = true;
            context.state.update("smsCodes", id, latest);
        }
        return {SmsCheck::Right, latest};
    }
    // An empty answer is wrong but costs no try, so the row is left as it is.
    if (typed.empty()) {
        return {SmsCheck::Wrong, latest};
    }
    // The fourth wrong answer stores 4 and reports Wrong; the fifth stores 5 and reports Spent at
    // once, without waiting for a sixth.
    latest["wrongTries"] = wrong + 1;
    context.state.update("smsCodes", id, latest);
    return {wrong + 1 >= kSmsCodeTries ? SmsCheck::Spent : SmsCheck::Wrong, latest};
}

// The row is read again by its id, because the caller's copy dates from the check and another
// request may have used the code since.
bool useSmsCode(Context& context, const json& code) {
    kit::MutexLock lock(smscodes::codesMutex());
    const std::int64_t id = idOf(code.value("id", json())).value_or(0);
    auto row = context.state.first("smsCodes",
                                   [&](const json& kept) { return idOf(kept.value("id", json())) == id; });
    if (!row || row->value("used", false)) {
        return false;
    }
    (*row)["used"] = true;
    return context.state.update("smsCodes", id, *row);
}

} // namespace standin
