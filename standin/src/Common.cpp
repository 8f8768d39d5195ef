/*
 * Holds the helpers the route modules share: who is asking, pay-password locks, dates, JSON fields
 * and paging. Sessions live in the "tokens" rows: bindSessionToken writes a userId into one,
 * actingUserId reads it back, endSessions erases it, and tokenUser and sessionUser turn it into a
 * user row. The pay-password functions keep their count and lock time in the user row itself. Time
 * comes from the machine clock for texts such as nowText, while locks and teaching weeks go
 * through nowSeconds, which prefers the context's clock.
 */
#include "standin/src/Common.h"

#include "standin/src/Crypto.h"
#include "standin/src/State.h"

#include "kit/foundation/TimeZone.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace standin {

namespace {

// Replies and fields this large are refused as JSON texts.
constexpr std::size_t kMaxFieldJson = 1024 * 1024;
constexpr int kMaxNesting = 32;

double machineNow() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// The time in the school's zone (kit's default zone: set so by the stand-in's and the app's start,
// pinned by tests).
std::string formatLocal(double secondsSince1970, const char* pattern) {
    const auto whole = static_cast<std::time_t>(std::floor(secondsSince1970));
    // The zone's offset is added first, so gmtime_r, which knows only UTC, splits the shifted
    // value into local date and time parts.
    const std::time_t seconds =
        whole + kit::TimeZone::defaultZone().secondsFromGMT(kit::Date(static_cast<double>(whole)));
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char text[32];
    std::strftime(text, sizeof text, pattern, &parts);
    return text;
}

} // namespace

std::optional<json> userById(Context& context, std::int64_t id) {
    return context.state.get("users", id);
}

// An absent or empty header stops here, because a row without a token reads as "" below and would
// match an empty one.
std::optional<std::int64_t> actingUserId(Context& context, const Request& request) {
    auto token = request.header("token");
    if (!token || token->empty()) {
        return std::nullopt;
    }
    auto row =
        context.state.first("tokens", [&](const json& entry) { return entry.value("token", "") == *token; });
    if (!row) {
        return std::nullopt;
    }
    return idOf(row->value("userId", json()));
}

namespace {

// Stricter than actingUserId: the token must also have been recorded with the address this request
// comes from.
std::optional<json> handedToken(Context& context, const Request& request) {
    auto token = request.header("token");
    if (!token || token->empty()) {
        return std::nullopt;
    }
    auto row =
        context.state.first("tokens", [&](const json& entry) { return entry.value("token", "") == *token; });
    if (!row || row->value("ip", "") != request.remoteAddress) {
        return std::nullopt;
    }
    return row;
}

} // namespace

bool tokenHandedToCaller(Context& context, const Request& request) {
    return handedToken(context, request).has_value();
}

// Does nothing when the token isn't known for this caller's address. Otherwise the row is
// rewritten with the user's id, replacing one bound earlier.
void bindSessionToken(Context& context, const Request& request, const json& user) {
    auto row = handedToken(context, request);
    if (!row) {
        return;
    }
    json bound = *row;
    bound["userId"] = user.value("id", json());
    context.state.update("tokens", row->value("id", std::int64_t{0}), bound);
}

// The token rows stay and lose only their userId, so the same token can be bound again at a later
// login. With "keep" given, that one token stays logged in; without it, all of the user's sessions
// end.
void endSessions(Context& context, std::int64_t userId, const std::optional<std::string>& keep) {
    for (json row : context.state.where("tokens", [&](const json& entry) {
             return idOf(entry.value("userId", json())) == userId &&
                    (!keep || entry.value("token", "") != *keep);
         })) {
        row.erase("userId");
        context.state.update("tokens", row.value("id", std::int64_t{0}), row);
    }
}

std::optional<json> userOf(Context& context, const Request& request) {
    return sessionUser(context, request);
}

std::optional<json> tokenUser(Context& context, const Request& request) {
    auto id = actingUserId(context, request);
    return id ? userById(context, *id) : std::nullopt;
}

// A request that also names a userId must name the token's own user, or it counts as having no
// user. Leaving the field out is fine.
std::optional<json> sessionUser(Context& context, const Request& request) {
    auto user = tokenUser(context, request);
    if (!user) {
        return std::nullopt;
    }
    if (request.has("userId") && idOf(request.field("userId")) != idOf(user->value("id", json()))) {
        return std::nullopt;
    }
    return user;
}

namespace {

std::string payLockText() {
    return "支付密码错误次数过多，请" + std::to_string(static_cast<int>(kPayPasswordLockSeconds / 60)) +
           "分钟后再试";
}

} // namespace

// A user without a stored lock reads as 0.0, which is long past. The lock ends at the very second
// stored.
std::optional<std::string> payPasswordLocked(Context& context, const json& user) {
    const double until = user.value("payPasswordLockedUntil", 0.0);
    if (until > nowSeconds(context)) {
        return payLockText();
    }
    return std::nullopt;
}

// Updates both the caller's user and the stored row. Call payPasswordLocked first: this function
// doesn't look at a running lock, and a wrong check erases it unless the count reaches the limit
// again.
std::optional<std::string> notePayPasswordCheck(Context& context, json& user, bool right) {
    const auto id = idOf(user.value("id", json()));
    if (!id) {
        return std::nullopt;
    }
    std::optional<std::string> locked;
    if (right) {
        user.erase("payPasswordFailures");
        user.erase("payPasswordLockedUntil");
    } else {
        // The count starts afresh when a lock begins, so one that has run out leaves none.
        const int failures = user.value("payPasswordFailures", 0) + 1;
        user.erase("payPasswordLockedUntil");
        user["payPasswordFailures"] = failures;
        // The try that reaches the limit stores a count of 0 together with the lock's end, and is
        // the only one that returns the lock text.
        if (failures >= kPayPasswordTries) {
            user["payPasswordFailures"] = 0;
            user["payPasswordLockedUntil"] = nowSeconds(context) + kPayPasswordLockSeconds;
            locked = payLockText();
        }
    }
    context.state.update("users", *id, user);
    return locked;
}

namespace {

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // January and February count as months 10 and 11 of the year before, which puts the leap day
    // at the year's end. For 1970-01-01: y = 1969, era 4, yoe 369, doy 306, doe 135080, and 4 *
    // 146097 + 135080 - 719468 = 0.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// Only the first ten characters are read, so a time after the date is ignored.
std::optional<std::int64_t> dayOfText(const std::string& text) {
    int y = 0;
    unsigned m = 0;
    unsigned d = 0;
    if (text.size() < 10 || std::sscanf(text.substr(0, 10).c_str(), "%4d-%2u-%2u", &y, &m, &d) != 3 ||
        m < 1 || m > 12 || d < 1 || d > 31) {
        return std::nullopt;
    }
    return daysFromCivil(y, m, d);
}

// Floor division for days before 1970.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

} // namespace

// Weeks run from Monday, and the one containing "schoolOpen" is week 1, whatever day it opens. If
// it opens on day 0, a Thursday, monday is -3: day 3 gives 6 / 7 + 1 = 1 and day 4 gives 7 / 7 + 1
// = 2. Before that week the result is 0 or less. Without a readable date the stored "week" is
// used, or 1.
std::int64_t teachingWeek(Context& context, const json& school) {
    const auto start = dayOfText(school.value("schoolOpen", ""));
    if (!start) {
        return school.value("week", 1);
    }
    const double seconds = nowSeconds(context);
    // China time has no daylight saving: UTC + 8 hours.
    const std::int64_t today = floorDiv(static_cast<std::int64_t>(std::floor(seconds)) + 8 * 3600, 86400);
    // 1970-01-01 was a Thursday: day d is weekday (d + 3) mod 7 counted from Monday = 0.
    const std::int64_t monday = *start - ((*start % 7 + 7 + 3) % 7);
    return floorDiv(today - monday, 7) + 1;
}

// Picks named fields instead of copying the row, so the password fields kept in it don't reach
// replies.
json userCard(const json& user) {
    return {{"userId", user.value("id", json())},
            {"nickname", user.value("nickname", "")},
            {"header", user.value("header", "")},
            {"sex", user.value("sex", "")},
            {"schoolId", user.value("schoolId", "")},
            {"organizationId", user.value("organizationId", json())},
            {"organizationName", user.value("organizationName", "")}};
}

std::string nowText() {
    return formatLocal(machineNow(), "%Y-%m-%d %H:%M:%S");
}

std::string todayText() {
    return formatLocal(machineNow(), "%Y-%m-%d");
}

double nowSeconds(const Context& context) {
    return context.now ? context.now() : machineNow();
}

std::string timeText(double secondsSince1970) {
    return formatLocal(secondsSince1970, "%Y-%m-%d %H:%M:%S");
}

// Gives nothing for text that is too long, holds a NUL, nests too deeply or isn't JSON.
std::optional<json> parseField(const std::string& text) {
    if (text.size() > kMaxFieldJson || text.find('\0') != std::string::npos) {
        return std::nullopt;
    }
    // Nesting is counted before parsing so that nothing deep is ever built.
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // Skips the escaped character, so that \" doesn't end the string. Brackets inside
            // strings don't count as nesting.
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // 32 open levels pass and the 33rd is refused.
            if (++depth > kMaxNesting) {
                return std::nullopt;
            }
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    // With exceptions off, bad JSON, unbalanced brackets included, comes back as a discarded
    // value.
    json value = json::parse(text, nullptr, false);
    if (value.is_discarded()) {
        return std::nullopt;
    }
    return value;
}

std::int64_t intField(const Request& request, const std::string& name, std::int64_t fallback) {
    auto value = idOf(request.field(name));
    return value ? *value : fallback;
}

// Sorts by id, highest first, then cuts by the first of maxQueriedId, minQueriedId and
// currentPageNo that applies. With ids 9 to 1 and two rows a page, maxQueriedId 4 gives 9 and 8,
// minQueriedId 4 gives 3 and 2, and page 2 gives 7 and 6.
std::vector<json> pageOf(std::vector<json> rows, const Request& request, std::int64_t defaultRows) {
    std::sort(rows.begin(), rows.end(), [](const json& a, const json& b) {
        return idOf(a.value("id", json())).value_or(0) > idOf(b.value("id", json())).value_or(0);
    });
    const std::int64_t rowNo = std::clamp<std::int64_t>(intField(request, "pageRowNo", defaultRows), 1, 100);
    std::vector<json> out;
    if (auto newer = idOf(request.field("maxQueriedId"))) {
        for (auto& row : rows) {
            if (idOf(row.value("id", json())).value_or(0) > *newer &&
                static_cast<std::int64_t>(out.size()) < rowNo) {
                out.push_back(row);
            }
        }
        return out;
    }
    if (auto older = idOf(request.field("minQueriedId"))) {
        for (auto& row : rows) {
            if (idOf(row.value("id", json())).value_or(0) < *older &&
                static_cast<std::int64_t>(out.size()) < rowNo) {
                out.push_back(row);
            }
        }
        return out;
    }
    // The cap on the page number keeps the product below small, and the start is held to the row
    // count, so a page past the end is empty.
    const std::int64_t pageNo = std::clamp<std::int64_t>(intField(request, "currentPageNo", 1), 1, 1000000);
    const auto start = static_cast<std::size_t>(
        std::min<std::int64_t>((pageNo - 1) * rowNo, static_cast<std::int64_t>(rows.size())));
    for (std::size_t i = start; i < rows.size() && static_cast<std::int64_t>(out.size()) < rowNo; ++i) {
        out.push_back(rows[i]);
    }
    return out;
}

std::optional<json> schoolOf(Context& context, const std::string& schoolId) {
    auto id = idOf(schoolId);
    if (!id) {
        return std::nullopt;
    }
    return context.state.get("schools", *id);
}

std::string passwordDigestOf(const json& user) {
    if (user.contains("passwordDigest")) {
        return user.value("passwordDigest", "");
    }
    return crypto::md5Hex(user.value("password", ""));
}

// -1 stands for a missing or unreadable id.
std::int64_t idIn(const json& row, const char* key) {
    return idOf(row.value(key, json())).value_or(-1);
}

std::string idText(const json& row) {
    // The conditional yields a temporary, which the const reference keeps alive to the end of the
    // function.
    const json& id = row.contains("id") ? row["id"] : json();
    // A string id is returned bare, since dump() would put quotes around it.
    return id.is_string() ? id.get<std::string>() : id.dump();
}

// An unreadable id and an id without a row give the same empty result, so callers can't tell them
// apart.
std::optional<json> rowOf(Context& context, const std::string& kind, const std::string& idField,
                          const Request& request) {
    auto id = idOf(request.field(idField));
    if (!id) {
        return std::nullopt;
    }
    return context.state.get(kind, *id);
}

} // namespace standin
