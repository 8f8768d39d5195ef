// Messages: private chat between users, the notices of the school, the assistant and of comments,
// and the push channel that carries a new message to its receiver while the app runs.
//
// REST "userMessage/sendUserMessage", "userMessage/getUserMessage", "userMessage/push"; route
// API "message/main/YXJyaXZl" (the read receipt) and "comment/commentmessages" (comment notices).
// Every call acts for the user whose login made the request's session token: a send as anyone
// else, or a pull of another user's messages, is refused.

#include "standin/src/Common.h"
#include "standin/src/Envelope.h"
#include "standin/src/Families.h"
#include "standin/src/State.h"

#include <algorithm>

namespace standin {

namespace message {
namespace {

using namespace envelope;

constexpr std::size_t kMaxContentBytes = 60000;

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

// Stores a chat message and queues its push for the receiver; answers its id.
std::int64_t storeAndPush(Context& context, const json& author, const json& target,
                          const std::string& content, const std::string& now) {
    const std::int64_t authorId = idValue(author, "id");
    const std::int64_t targetId = idValue(target, "id");
    const std::int64_t id = context.state.insert("messages", {{"headType", 1},
                                                              {"fromUserId", authorId},
                                                              {"toUserId", targetId},
                                                              {"title", ""},
                                                              {"content", content},
                                                              {"gmtCreate", now}});
    // The receiver's app gets it at once over the push channel, and by a pull otherwise.
    json extras = {{"msgType", 1},
                   {"msgContent", content},
                   {"msgTitle", ""},
                   {"fromUserId", std::to_string(authorId)},
                   {"fromUserName", senderName(author)},
                   {"fromUserHeadPic", author.value("header", "")},
                   {"sendTime", now},
                   {"sendDate", now.substr(0, 10)},
                   {"messageId", std::to_string(id)},
                   {"targetUserId", std::to_string(targetId)},
                   {"id", 0}};
    context.state.insert("pushes", {{"toUserId", targetId}, {"payload", {{"extras", extras}}}});
    context.log("push to user " + std::to_string(targetId) + ": message " + std::to_string(id));
    return id;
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
    const std::int64_t id = storeAndPush(context, *author, *target, content, now);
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

// The pushes for the acting user after a cursor; they stay, so a second app of the same user
// gets them too.
Reply pushChannel(Context& context, const Request& request) {
    Reply refusal;
    auto user = actingUser(context, request, &refusal, true);
    if (!user) {
        return refusal;
    }
    const std::int64_t userId = idValue(*user, "id");
    const std::int64_t after = idOf(request.field("after")).value_or(0);
    auto rows = context.state.where("pushes", [&](const json& row) {
        return idValue(row, "toUserId") == userId && idValue(row, "id") > after;
    });
    json pushes = json::array();
    std::int64_t next = after;
    for (const auto& row : rows) {
        if (pushes.size() >= 50) {
            break;
        }
        pushes.push_back(row.value("payload", json::object()));
        next = std::max(next, idValue(row, "id"));
    }
    if (request.field("after").empty()) {
        // A new channel starts after what is there: older messages come by the pull.
        pushes = json::array();
        for (const auto& row : rows) {
            next = std::max(next, idValue(row, "id"));
        }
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

} // namespace

std::int64_t sendAs(Context& context, std::int64_t fromUserId, std::int64_t toUserId,
                    const std::string& content) {
    auto author = userById(context, fromUserId);
    auto target = userById(context, toUserId);
    if (!author || !target) {
        return 0;
    }
    return storeAndPush(context, *author, *target, content, nowText());
}

} // namespace message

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
