// Messages: private chat between users, the notices of the school, the assistant and of comments,
// and the push channel that carries each new message to its receiver while the app runs.
//
// REST "userMessage/sendUserMessage", "userMessage/getUserMessage", "userMessage/push"; route
// API "message/main/YXJyaXZl" (the read receipt) and "comment/commentmessages" (comment notices).
// Every call acts for the user whose login made the request's session token: a send as anyone
// else, or a pull of another user's messages, is refused.
//
// The push channel is a held ask: the app names the last message it received ("after"; nothing
// on its first ask on a device, which then gets every message not handed over yet) and how long
// it is willing to wait ("wait", seconds). The answer comes at once when messages are there, else
// as soon as one arrives for the user, else empty after the wait (at most kMaxHold seconds on the
// kit's clock, so that tests move it by hand). Each ask also acknowledges what it names: those
// messages count as handed over, and the pull leaves them out.

#include "standin/src/Common.h"
#include "standin/src/Envelope.h"
#include "standin/src/Families.h"
#include "standin/src/Pushes.h"
#include "standin/src/State.h"

#include "kit/foundation/Clock.h"
#include "kit/foundation/ConditionVariable.h"
#include "kit/foundation/Mutex.h"

#include <algorithm>
#include <list>
#include <map>
#include <memory>

namespace standin {

namespace message {
namespace {

using namespace envelope;

constexpr std::size_t kMaxContentBytes = 60000;
// Messages one answer of the push channel carries at most, and the bytes of them past which it
// carries no more (the message that passes them is its last): the app takes no answer over four
// megabytes, and asks again for the rest.
constexpr std::size_t kPushesPerAnswer = 50;
constexpr std::size_t kPushBytesPerAnswer = std::size_t{1} << 20;
// The longest a push ask is held, in seconds.
constexpr double kMaxHold = 60;
// Asks held at once; one more answers the oldest (an app that went away without a word, as a
// cancelled exchange does, otherwise keeps a server thread until its wait is over).
constexpr std::size_t kMaxHeld = 8;
// How often a held ask looks at a clock moved by hand, in real seconds.
constexpr double kManualClockSlice = 0.01;

std::int64_t idValue(const json& row, const char* key) {
    return idOf(row.value(key, json())).value_or(-1);
}

std::string senderName(const json& user) {
    const std::string nickname = user.value("nickname", "");
    return nickname.empty() ? user.value("name", "") : nickname;
}

// The acting user, or a refusal.
std::optional<json> actingUser(Context& context, const Request& request, Reply* refusal, bool rest) {
    auto user = tokenUser(context, request);
    if (!user) {
        *refusal = rest ? restFail(kNotSignedIn) : routeFail(401, kBadToken);
    }
    return user;
}

bool isBlacked(Context& context, std::int64_t owner, std::int64_t other) {
    return context.state
        .first("blackUsers",
               [&](const json& row) {
                   return idValue(row, "userId") == owner && idValue(row, "blackUserId") == other;
               })
        .has_value();
}

// ---- The push hub: held asks wait here for their user's next message ------------------------

struct Hub {
    kit::Mutex mutex;
    kit::ConditionVariable changed;
    bool stopping KIT_GUARDED_BY(mutex) = false;
    // Bumped by every message stored for the user.
    std::map<std::int64_t, std::uint64_t> generations KIT_GUARDED_BY(mutex);
    struct Held {
        std::uint64_t ticket;
        std::string token;
        std::int64_t user;
        bool released = false;
    };
    std::list<Held> held KIT_GUARDED_BY(mutex); // oldest first
    std::uint64_t nextTicket KIT_GUARDED_BY(mutex) = 1;

    bool isStopping() {
        kit::MutexLock lock(mutex);
        return stopping;
    }

    std::uint64_t generation(std::int64_t user) {
        kit::MutexLock lock(mutex);
        return generations[user];
    }

    // A message for the user was stored: the user's held asks are answered. They count as
    // answered from now on, before their threads wake.
    void stored(std::int64_t user) {
        {
            kit::MutexLock lock(mutex);
            ++generations[user];
            for (auto& entry : held) {
                entry.released = entry.released || entry.user == user;
            }
        }
        changed.notifyAll();
    }

    // Takes a place for an ask of the session; an older ask of the same session, and the oldest
    // beyond kMaxHeld, are answered now.
    std::uint64_t enter(const std::string& token, std::int64_t user) {
        kit::MutexLock lock(mutex);
        for (auto& entry : held) {
            if (entry.token == token) {
                entry.released = true;
            }
        }
        std::size_t waiting = 0;
        for (const auto& entry : held) {
            waiting += entry.released ? 0 : 1;
        }
        for (auto& entry : held) {
            if (waiting < kMaxHeld) {
                break;
            }
            if (!entry.released) {
                entry.released = true;
                --waiting;
            }
        }
        const std::uint64_t ticket = nextTicket++;
        held.push_back({ticket, token, user});
        changed.notifyAll();
        return ticket;
    }

    // Waits until a message for the user came after `seen`, the ask was released, the servers
    // stop or the kit's clock reaches the deadline (monotonic seconds).
    void wait(std::uint64_t ticket, std::int64_t user, std::uint64_t seen, double deadline) {
        kit::UniqueLock lock(mutex);
        auto self = std::find_if(held.begin(), held.end(), [&](const Held& h) { return h.ticket == ticket; });
        while (self != held.end() && !stopping && !self->released && generations[user] == seen) {
            kit::Clock& clock = kit::Clock::current();
            const double left = deadline - clock.monotonic();
            if (left <= 0) {
                break;
            }
            // A clock moved by hand says nothing when it moves: look at it again shortly.
            const bool manual = dynamic_cast<kit::ManualClock*>(&clock) != nullptr;
            changed.waitUntil(lock, kit::ConditionVariable::deadlineAfter(manual ? kManualClockSlice : left));
        }
        if (self != held.end()) {
            held.erase(self);
        }
    }

    void stop() {
        {
            kit::MutexLock lock(mutex);
            stopping = true;
        }
        changed.notifyAll();
    }
};

kit::Mutex& hubsMutex() {
    static kit::Mutex mutex;
    return mutex;
}

// One hub per state, made when the servers start; once they stop it stays, stopped, so that an
// ask that comes in late is answered at once rather than held by a server that is going.
std::map<const State*, std::shared_ptr<Hub>>& hubs() {
    static std::map<const State*, std::shared_ptr<Hub>> map;
    return map;
}

std::shared_ptr<Hub> hubOf(State& state) {
    kit::MutexLock lock(hubsMutex());
    auto found = hubs().find(&state);
    if (found == hubs().end()) {
        // Servers that never started theirs (a state used on its own): nothing waits.
        auto stopped = std::make_shared<Hub>();
        stopped->stop();
        return stopped;
    }
    return found->second;
}

// ---- Messages ---------------------------------------------------------------------------------

// Stores a message for its receiver and wakes the receiver's waiting push ask; answers its id.
std::int64_t store(Context& context, json row) {
    const std::int64_t to = idValue(row, "toUserId");
    const std::int64_t id = context.state.insert("messages", std::move(row));
    hubOf(context.state)->stored(to);
    context.log("push to user " + std::to_string(to) + ": message " + std::to_string(id));
    return id;
}

// The push payload of a stored message, in the shape the app's push handler reads.
json pushOf(Context& context, const json& row) {
    const int kind = row.value("headType", 1);
    const std::int64_t from = idValue(row, "fromUserId");
    const json sender = userById(context, from).value_or(json::object());
    const std::string time = row.value("gmtCreate", "");
    json extras = {{"msgType", kind},
                   {"msgContent", row.value("content", "")},
                   {"msgTitle", row.value("title", "")},
                   {"fromUserId", std::to_string(from)},
                   {"fromUserName", senderName(sender)},
                   {"fromUserHeadPic", sender.value("header", "")},
                   {"sendTime", time},
                   {"sendDate", time.substr(0, 10)},
                   {"id", idOf(row.value("typeId", json())).value_or(0)}};
    // A school notice is receipted by its notice id, every other message by its message id.
    extras[kind == 2 ? "noticeId" : "messageId"] = idText(row);
    return {{"extras", extras}};
}

// The user's messages the channel hands over after the cursor: those not handed over yet on a
// first ask (no cursor), else every later one. A cursor acknowledges what it names.
std::vector<json> pendingFor(Context& context, std::int64_t userId,
                             const std::optional<std::int64_t>& after) {
    std::vector<json> out;
    for (auto& row : context.state.where("messages", [&](const json& row) {
             return idValue(row, "toUserId") == userId &&
                    (after ? idValue(row, "id") > *after : !row.value("delivered", false));
         })) {
        if (out.size() >= kPushesPerAnswer) {
            break;
        }
        out.push_back(std::move(row));
    }
    if (after) {
        for (auto& row : context.state.where("messages", [&](const json& row) {
                 return idValue(row, "toUserId") == userId && idValue(row, "id") <= *after &&
                        !row.value("delivered", false);
             })) {
            row["delivered"] = true;
            context.state.update("messages", idValue(row, "id"), row);
        }
    }
    return out;
}

// The newest message id of the user (0 when none): where a channel with nothing to hand over
// goes on from.
std::int64_t newestFor(Context& context, std::int64_t userId) {
    std::int64_t newest = 0;
    for (const auto& row : context.state.where(
             "messages", [&](const json& row) { return idValue(row, "toUserId") == userId; })) {
        newest = std::max(newest, idValue(row, "id"));
    }
    return newest;
}

// Stores a chat message (pushed to its receiver); answers its id.
std::int64_t storeChat(Context& context, const json& author, const json& target, const std::string& content,
                       const std::string& now) {
    return store(context, {{"headType", 1},
                           {"fromUserId", idValue(author, "id")},
                           {"toUserId", idValue(target, "id")},
                           {"title", ""},
                           {"content", content},
                           {"gmtCreate", now}});
}

Reply sendUserMessage(Context& context, const Request& request) {
    Reply refusal;
    auto author = actingUser(context, request, &refusal, true);
    if (!author) {
        return refusal;
    }
    if (auto name = request.firstMissing({"authorUserId", "targetUserId", "content"}); !name.empty()) {
        return restFail(kMissingField + name);
    }
    const std::int64_t authorId = idValue(*author, "id");
    if (idOf(request.field("authorUserId")) != authorId) {
        return restFail(kNotYou);
    }
    auto targetId = idOf(request.field("targetUserId"));
    if (targetId == 0) {
        // The feedback chat: kept for the operator, nobody is pushed.
        const std::string now = nowText();
        const std::int64_t id = context.state.insert("messages", {{"headType", 1},
                                                                  {"fromUserId", authorId},
                                                                  {"toUserId", 0},
                                                                  {"content", request.field("content")},
                                                                  {"gmtCreate", now},
                                                                  {"delivered", true}});
        return restOk({{"id", id}, {"createTime", now}});
    }
    auto target = targetId ? userById(context, *targetId) : std::nullopt;
    if (!target) {
        return restFail(kUnknownUser);
    }
    if (*targetId == authorId) {
        return restFail("不能给自己发小纸条哟！");
    }
    const std::string content = request.field("content");
    if (content.size() > kMaxContentBytes) {
        return restFail("消息太长了");
    }
    if (isBlacked(context, *targetId, authorId)) {
        return restFail("对方已把你加入黑名单，无法发送");
    }
    const std::string now = nowText();
    const std::int64_t id = storeChat(context, *author, *target, content, now);
    return restOk({{"id", id}, {"createTime", now}});
}

Reply getUserMessage(Context& context, const Request& request) {
    Reply refusal;
    auto user = actingUser(context, request, &refusal, true);
    if (!user) {
        return refusal;
    }
    const std::int64_t userId = idValue(*user, "id");
    if (idOf(request.field("targetUserId")) != userId) {
        return restFail(kNotYou);
    }
    auto rows = context.state.where("messages", [&](const json& row) {
        return idValue(row, "toUserId") == userId && !row.value("delivered", false);
    });
    json senders = json::array();
    std::map<std::int64_t, std::size_t> slot;
    for (auto& row : rows) {
        const std::int64_t from = idValue(row, "fromUserId");
        if (!slot.contains(from)) {
            const json sender = userById(context, from).value_or(json::object());
            slot[from] = senders.size();
            senders.push_back({{"id", from},
                               {"name", senderName(sender)},
                               {"headImgPath", sender.value("header", "")},
                               {"unReadMessageCount", 0},
                               {"userMessageDTOList", json::array()}});
        }
        json& entry = senders[slot[from]];
        entry["userMessageDTOList"].push_back({{"id", row["id"]},
                                               {"type", row.value("headType", 1)},
                                               {"title", row.value("title", "")},
                                               {"content", row.value("content", "")},
                                               {"typeId", row.value("typeId", json(0))},
                                               {"gmtCreate", row.value("gmtCreate", "")}});
        entry["unReadMessageCount"] = entry["userMessageDTOList"].size();
        row["delivered"] = true;
        context.state.update("messages", idValue(row, "id"), row);
    }
    return restOk({{"userDTOList", senders}});
}

// The push channel of the acting user (the file's head tells how an ask is answered). An ask that
// names another user than the session's (one sent before the device's session changed hands) is
// refused: it must not acknowledge the other user's messages.
Reply pushChannel(Context& context, const Request& request) {
    Reply refusal;
    if (!actingUser(context, request, &refusal, true)) {
        return refusal;
    }
    auto user = sessionUser(context, request);
    if (!user) {
        return restFail(kNotYou);
    }
    const std::int64_t userId = idValue(*user, "id");
    std::optional<std::int64_t> after;
    if (!request.field("after").empty()) {
        after = idOf(request.field("after"));
        if (!after || *after < 0) {
            return restFail("after 不正确");
        }
        if (*after > newestFor(context, userId)) {
            // A cursor this server never gave (its data started afresh): as on a first ask.
            after.reset();
        }
    }
    const double hold = std::clamp<double>(static_cast<double>(intField(request, "wait", 0)), 0, kMaxHold);
    auto hub = hubOf(context.state);
    // Taken before looking, so that a message stored meanwhile ends the wait.
    std::uint64_t seen = hub->generation(userId);
    auto pending = pendingFor(context, userId, after);
    if (pending.empty() && hold > 0 && !hub->isStopping()) {
        const double deadline = kit::Clock::current().monotonic() + hold;
        const std::uint64_t ticket = hub->enter(request.header("token").value_or(""), userId);
        hub->wait(ticket, userId, seen, deadline);
        // A session ended meanwhile (the password changed) hears nothing more for the user.
        if (actingUserId(context, request) != userId) {
            return restFail(kNotSignedIn);
        }
        pending = pendingFor(context, userId, after);
    }
    json pushes = json::array();
    std::int64_t next = after.value_or(0);
    std::size_t bytes = 0;
    for (const auto& row : pending) {
        if (bytes >= kPushBytesPerAnswer) {
            break;
        }
        json push = pushOf(context, row);
        bytes += push.dump().size();
        pushes.push_back(std::move(push));
        next = std::max(next, idValue(row, "id"));
    }
    if (pending.empty() && !after) {
        // Nothing waits: the channel goes on after what the user has.
        next = newestFor(context, userId);
    }
    return restOk({{"pushes", pushes}, {"next", std::to_string(next)}});
}

Reply receipt(Context& context, const Request& request) {
    Reply refusal;
    auto user = actingUser(context, request, &refusal, false);
    if (!user) {
        return refusal;
    }
    const std::string field = request.has("messageId") ? "messageId" : "noticeId";
    auto id = idOf(request.field(field));
    auto row = id ? context.state.get("messages", *id) : std::nullopt;
    if (!row) {
        return routeFail(2, kNotFound);
    }
    if (idValue(*row, "toUserId") != idValue(*user, "id")) {
        return routeRefused(kNotOwner);
    }
    (*row)["seen"] = true;
    context.state.update("messages", *id, *row);
    return routeOk();
}

json group(const json& notice, const char* key) {
    return notice.value(key, json::object());
}

Reply commentMessages(Context& context, const Request& request) {
    Reply refusal;
    auto user = actingUser(context, request, &refusal, false);
    if (!user) {
        return refusal;
    }
    const std::int64_t userId = idValue(*user, "id");
    if (!request.field("userId").empty() && idOf(request.field("userId")) != userId) {
        return routeFail(3, kNotYou);
    }
    auto rows = context.state.where("commentNotices",
                                    [&](const json& row) { return idValue(row, "toUserId") == userId; });
    // Newest first; the cursor is the last notice shown (its time, then its id).
    std::sort(rows.begin(), rows.end(), [](const json& a, const json& b) {
        const std::string ta = a.value("gmtCreate", "");
        const std::string tb = b.value("gmtCreate", "");
        return ta != tb ? ta > tb : idValue(a, "id") > idValue(b, "id");
    });
    const std::string afterTime = request.field("gmtCreate");
    const std::int64_t lastId = idOf(request.field("lastMessageId")).value_or(0);
    const bool fromStart = afterTime.empty() || afterTime == "0";
    const auto count = std::clamp<std::int64_t>(intField(request, "count", 30), 1, 100);
    json list = json::array();
    for (const auto& row : rows) {
        const std::string time = row.value("gmtCreate", "");
        if (!fromStart && !(time < afterTime || (time == afterTime && idValue(row, "id") < lastId))) {
            continue;
        }
        if (static_cast<std::int64_t>(list.size()) >= count) {
            break;
        }
        const json sender = userById(context, idValue(row, "fromUserId")).value_or(json::object());
        json sendInfo = group(row, "send");
        sendInfo["userId"] = std::to_string(idValue(row, "fromUserId"));
        sendInfo["name"] = sender.value("name", "");
        sendInfo["nickname"] = sender.value("nickname", "");
        sendInfo["header"] = sender.value("header", "");
        sendInfo["sex"] = sender.value("sex", "");
        sendInfo["gmtCreate"] = time;
        list.push_back({{"id", row["id"]},
                        {"type", row.value("type", "0")},
                        {"module", row.value("module", "")},
                        {"sendUserInfo", sendInfo},
                        {"contentInfo", group(row, "content")},
                        {"commentInfo", group(row, "comment")}});
    }
    return routeOk(list);
}

// ---- Comment notices --------------------------------------------------------------------------

// Where a module keeps its items and their comments, what the comment notices call the module,
// and what a notice calls its items.
struct CommentModule {
    const char* name;
    const char* items;
    const char* comments;
    const char* titleKey;
    const char* listedAs;
    const char* called;
};

constexpr CommentModule kCommentModules[] = {
    {"circle", "circlePosts", "circleComments", "text", "circle", "圈子"},
    {"product", "market", "itemComments", "name", "product", "商品"},
    {"lostfound", "lostFound", "itemComments", "name", "lostfound", "失物招领"},
    {"activity", "activities", "itemComments", "name", "activity", "活动"},
    // The campus activities' own pages.
    {"campusActivity", "campusActivities", "campusComments", "title", "activity", "活动"},
};

// The first picture of an item, whichever way its kind keeps pictures.
std::string pictureOf(const json& item) {
    for (const char* key : {"listImg", "listImage"}) {
        if (item.contains(key) && item[key].is_string() && !item[key].get<std::string>().empty()) {
            return item[key].get<std::string>();
        }
    }
    for (const auto& [list, key] : {std::pair{"imgDTOList", "imgPath"}, std::pair{"info", "path"}}) {
        if (item.contains(list) && item[list].is_array() && !item[list].empty() &&
            item[list][0].is_object()) {
            return item[list][0].value(key, "");
        }
    }
    return {};
}

void storeCommentNotice(Context& context, const CommentModule& module, const json& item, std::int64_t to,
                        std::int64_t from, std::int64_t commentId, const std::string& text,
                        const json& replied) {
    if (to <= 0 || to == from || !userById(context, to)) {
        return;
    }
    const json owner = userById(context, idValue(item, "userId")).value_or(json::object());
    const std::string now = nowText();
    const bool reply = !replied.is_null();
    json notice = {{"toUserId", to},
                   {"fromUserId", from},
                   {"type", reply ? "1" : "0"},
                   {"module", module.listedAs},
                   {"gmtCreate", now},
                   {"send", {{"id", std::to_string(commentId)}, {"title", text}}},
                   {"content",
                    {{"id", idText(item)},
                     {"header", pictureOf(item)},
                     {"nickname", owner.value("nickname", "")},
                     {"title", item.value(module.titleKey, "")}}}};
    if (reply) {
        const json author = userById(context, idValue(replied, "userId")).value_or(json::object());
        notice["comment"] = {{"id", idText(replied)},
                             {"userId", std::to_string(idValue(replied, "userId"))},
                             {"nickname", author.value("nickname", "")},
                             {"title", replied.value("text", replied.value("content", ""))}};
    }
    context.state.insert("commentNotices", notice);
    store(context,
          {{"headType", 101},
           {"fromUserId", from},
           {"toUserId", to},
           {"title", reply ? std::string("回复了你的评论") : std::string("评论了你的") + module.called},
           {"content", text},
           {"typeId", idValue(item, "id")},
           {"gmtCreate", now}});
}

// ---- Activity notices -------------------------------------------------------------------------

std::string activityTitle(const json& activity) {
    return "“" + activity.value("title", activity.value("name", std::string("活动"))) + "”";
}

} // namespace

std::int64_t sendAs(Context& context, std::int64_t fromUserId, std::int64_t toUserId,
                    const std::string& content) {
    auto author = userById(context, fromUserId);
    auto target = userById(context, toUserId);
    if (!author || !target) {
        return 0;
    }
    return storeChat(context, *author, *target, content, nowText());
}

} // namespace message

std::int64_t notify(Context& context, const Notice& notice) {
    if (!userById(context, notice.toUserId)) {
        return 0;
    }
    return message::store(context, {{"headType", notice.kind},
                                    {"fromUserId", notice.fromUserId},
                                    {"toUserId", notice.toUserId},
                                    {"title", notice.title},
                                    {"content", notice.content},
                                    {"typeId", notice.typeId},
                                    {"gmtCreate", nowText()}});
}

void notifyComment(Context& context, const std::string& module, std::int64_t itemId, std::int64_t commentId,
                   std::int64_t commenterId, const std::string& text,
                   std::optional<std::int64_t> repliedCommentId) {
    const auto* kind = std::find_if(std::begin(message::kCommentModules), std::end(message::kCommentModules),
                                    [&](const auto& entry) { return module == entry.name; });
    if (kind == std::end(message::kCommentModules)) {
        return; // a module whose items have no owner to tell
    }
    auto item = context.state.get(kind->items, itemId);
    if (!item) {
        return;
    }
    json replied;
    if (repliedCommentId) {
        if (auto row = context.state.get(kind->comments, *repliedCommentId)) {
            replied = *row;
        }
    }
    const std::int64_t owner = message::idValue(*item, "userId");
    message::storeCommentNotice(context, *kind, *item, owner, commenterId, commentId, text, json());
    if (!replied.is_null()) {
        const std::int64_t author = message::idValue(replied, "userId");
        if (author != owner) {
            message::storeCommentNotice(context, *kind, *item, author, commenterId, commentId, text, replied);
        }
    }
}

void notifyParticipant(Context& context, const json& activity, std::int64_t userId, std::int64_t state) {
    const std::string title = message::activityTitle(activity);
    Notice notice{4, userId, "", "", message::idValue(activity, "id")};
    switch (state) {
    case 1:
        notice.title = "活动报名审核通过";
        notice.content = "你报名的" + title + "已通过审核，请按时参加。";
        break;
    case 2:
        notice.title = "活动报名未通过";
        notice.content = "很遗憾，你报名的" + title + "未通过审核。";
        break;
    case 3:
        notice.title = "活动资格已取消";
        notice.content = "你在" + title + "的参与资格已被取消。";
        break;
    case 4:
        notice.title = "活动签到成功";
        notice.content = "你已在" + title + "完成签到。";
        break;
    default:
        return;
    }
    notify(context, notice);
}

void notifyFromOrganiser(Context& context, const json& activity, std::int64_t userId,
                         const std::string& text) {
    notify(context,
           {4, userId, message::activityTitle(activity) + "的消息", text, message::idValue(activity, "id")});
}

int publishNotice(Context& context, const std::string& schoolId, int kind, const std::string& title,
                  const std::string& content) {
    int sent = 0;
    for (const auto& user : context.state.all("users")) {
        if (user.value("schoolId", "") == schoolId &&
            notify(context, {kind, message::idValue(user, "id"), title, content}) > 0) {
            ++sent;
        }
    }
    return sent;
}

void startPushes(State& state) {
    kit::MutexLock lock(message::hubsMutex());
    message::hubs()[&state] = std::make_shared<message::Hub>();
}

void stopPushes(State& state) {
    message::hubOf(state)->stop();
}

void forgetPushes(State& state) {
    kit::MutexLock lock(message::hubsMutex());
    message::hubs().erase(&state);
}

std::size_t heldPushAsks(State& state, const std::string& token) {
    auto hub = message::hubOf(state);
    kit::MutexLock lock(hub->mutex);
    return static_cast<std::size_t>(
        std::count_if(hub->held.begin(), hub->held.end(), [&](const message::Hub::Held& held) {
            return !held.released && (token.empty() || held.token == token);
        }));
}

void addMessageRoutes(RouteTable& routes) {
    routes["message/main/YXJyaXZl"] = {message::receipt, true};
    routes["comment/commentmessages"] = {message::commentMessages, true};
}

void addRestMessagePaths(RouteTable& routes) {
    routes["rest/userMessage/sendUserMessage"] = {
        .handler = message::sendUserMessage, .needsToken = true, .actorFields = {"userId", "authorUserId"}};
    routes["rest/userMessage/getUserMessage"] = {
        .handler = message::getUserMessage, .needsToken = true, .actorFields = {"userId", "targetUserId"}};
    routes["rest/userMessage/push"] = {message::pushChannel, true};
}

} // namespace standin
