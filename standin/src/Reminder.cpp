// Route API server, module "course/remind": the user's countdown reminders.

#include "standin/src/Common.h"
#include "standin/src/Envelope.h"
#include "standin/src/Families.h"
#include "standin/src/State.h"

namespace standin {

namespace reminder {
namespace {

using namespace envelope;

// The editor allows names of at most 10 characters.
constexpr std::size_t kMaxNameCharacters = 10;

// Counts UTF-8 characters, not bytes: a continuation byte has the bit pattern 10xxxxxx, so only
// the bytes that begin a character add one. "考试A" is 7 bytes long and counts as 3, which keeps the
// limit of 10 the same for Chinese and Latin names.
std::size_t characters(const std::string& text) {
    std::size_t count = 0;
    for (unsigned char c : text) {
        count += (c & 0xC0) != 0x80 ? 1 : 0;
    }
    return count;
}

// Only the first ten characters are looked at, so "2024-05-01 08:00" passes too; add and edit cut
// the text to those ten before storing it. The length test comes first because the indexing below
// relies on it.
bool isDate(const std::string& text) {
    if (text.size() < 10 || text[4] != '-' || text[7] != '-') {
        return false;
    }
    // With every position known to be a digit, the std::stoi calls below cannot throw.
    for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
    }
    const int month = std::stoi(text.substr(5, 2));
    const int day = std::stoi(text.substr(8, 2));
    return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

// Shared by add and edit; answers the message for the first rule broken, or nothing when both
// values may be stored.
std::optional<std::string> checkReminder(const std::string& name, const std::string& time) {
    if (name.empty()) {
        return std::string(kMissingField) + "content";
    }
    if (characters(name) > kMaxNameCharacters) {
        return "名称不能超过10个字";
    }
    if (!isDate(time)) {
        return "日期格式不正确";
    }
    return std::nullopt;
}

// The test of `user` comes first in the filter: two empty optionals compare equal, so without it a
// request with no user would match rows whose owner id cannot be read.
Reply list(Context& context, const Request& request) {
    const auto user = actingUserId(context, request);
    return routeOk(context.state.where(
        "reminders", [&](const json& row) { return user && idOf(row.value("userId", json())) == user; }));
}

Reply add(Context& context, const Request& request) {
    auto user = userOf(context, request);
    if (!user) {
        return routeFail(2, kUnknownUser);
    }
    if (auto problem = checkReminder(request.field("content"), request.field("time"))) {
        return routeFail(1, *problem);
    }
    json reminder = {{"content", request.field("content")},
                     {"time", request.field("time").substr(0, 10)},
                     {"place", request.field("place")},
                     {"label", ""},
                     {"userId", (*user)["id"]},
                     {"schoolId", user->value("schoolId", "10")}};
    // The stored row gets its id from the insert, so the id is put into the reply's copy
    // afterwards; edit and remove need it.
    reminder["id"] = context.state.insert("reminders", reminder);
    return routeOk(reminder);
}

// Finds the reminder the request names and checks that it belongs to the acting user. `refusal` is
// written only when nothing is returned, so callers must test the result before they use either
// one.
std::optional<json> ownReminder(Context& context, const Request& request, Reply* refusal) {
    auto reminder = rowOf(context, "reminders", "id", request);
    if (!reminder) {
        *refusal = routeFail(3, kNotFound);
        return std::nullopt;
    }
    const auto user = actingUserId(context, request);
    if (!user || idOf(reminder->value("userId", json())) != user) {
        *refusal = routeFail(kRefused, kNotOwner);
        return std::nullopt;
    }
    return reminder;
}

Reply edit(Context& context, const Request& request) {
    Reply refusal;
    auto reminder = ownReminder(context, request, &refusal);
    if (!reminder) {
        return refusal;
    }
    // This route takes the name under "conten".
    if (auto problem = checkReminder(request.field("conten"), request.field("time"))) {
        return routeFail(1, *problem);
    }
    (*reminder)["content"] = request.field("conten");
    (*reminder)["time"] = request.field("time").substr(0, 10);
    // Name and date are rewritten on every edit, but a request without a place keeps the stored
    // one.
    if (request.has("place")) {
        (*reminder)["place"] = request.field("place");
    }
    context.state.update("reminders", idOf((*reminder)["id"]).value_or(0), *reminder);
    return routeOk(*reminder);
}

// Goes through the same ownership check as edit, so a refused request removes nothing.
Reply remove(Context& context, const Request& request) {
    Reply refusal;
    auto reminder = ownReminder(context, request, &refusal);
    if (!reminder) {
        return refusal;
    }
    context.state.remove("reminders", idOf((*reminder)["id"]).value_or(0));
    return routeOk(nullptr);
}

} // namespace
} // namespace reminder

void addReminderRoutes(RouteTable& routes) {
    routes["course/remind/TGlzdA"] = {reminder::list, true};
    routes["course/remind/YWRk"] = {reminder::add, true};
    routes["course/remind/ZWRpdA"] = {reminder::edit, true};
    routes["course/remind/ZGVsZXRl"] = {reminder::remove, true};
}

} // namespace standin
