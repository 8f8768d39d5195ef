/*
 * Turns an item type and a do type into one REST request and hands the reply to the caller's
 * blocks. A fixed table gives each module's path and field names. Collecting and joining first
 * build an optional request, whose absence means the server has no address for the pair, and then
 * share one sender. The two comment calls look up the table themselves and build comment records
 * from the reply. Between calls nothing is kept here; the user's id, picture and nickname come
 * from the stored values.
 */
#include "net/PortAPI+Items.h"

#include "CoreLib/String+Formatter.h"
#include "Entity/CommentEntity.h"
#include "kit/foundation/Dispatch.h"
#include "net/internal/PortAPIFrame.h"

#include <array>

namespace pellak::PortAPI {

namespace {

using frame::run;
using frame::Transport;

// One REST module of the item types.
struct Module {
    // Ends in a slash because operation names are appended directly: "rest/lostFound/" and
    // "addCollect" give "rest/lostFound/addCollect".
    const char* base;  // "rest/lostFound/"
    const char* idKey; // the item id's field
    // The reply's key for the comment array, which differs between modules.
    const char* commentList;
    // The last part of the path that adds a comment.
    const char* addComment;
};

// The item type is the index, so the order of the rows is fixed by the callers' type numbers. A
// new module goes at the end, and the array's size grows with it.
constexpr std::array<Module, 4> kModules{{
    {"rest/lostFound/", "lostFoundId", "commentDTOList", "addComment"},
    {"rest/schoolMarket/", "productId", "commentDTOList", "addComment"},
    {"rest/activity/", "activityId", "videoCommentDTOList", "addActivityComment"},
    {"rest/video/", "subcategoryId", "videoCommentDTOList", "addComment"},
}};

// One request of a collect or join table.
struct Request {
    Transport transport;
    std::string path;
    kit::Dictionary params;
};

// The range is tested before the cast, since a negative type would become a huge index. Types 0 to
// 3 give a row and 4 gives null. The row is static, so callers may hold the pointer.
const Module* moduleOf(int type) {
    return type >= 0 && type < static_cast<int>(kModules.size()) ? &kModules[static_cast<std::size_t>(type)]
                                                                 : nullptr;
}

// The failed block hears at once, on the next turn, that there is nothing to send.
void refuseAtOnce(const FailedBlock& failed) {
    // The block is captured by copy because the caller's reference may be gone when the main queue
    // gets to it.
    kit::dispatch::main([failed] { frame::fail(failed, kit::Value(kUnknownItemText)); });
}

kit::Value userId() {
    return frame::stored("userIdNumber");
}

// The common end of collect and join: no request means an immediate refusal, otherwise the reply's
// "id" goes to the success block unchecked, so that block must cope with a reply that has none.
void sendForId(kit::Object& sender, const std::optional<Request>& request, ResultBlock<kit::Value> success,
               FailedBlock failed) {
    if (!request) {
        refuseAtOnce(failed);
        return;
    }
    frame::call(
        sender, request->transport, serverURL(kRestServerSetting, request->path), kit::Value(request->params),
        frame::kSilentRest,
        [success](const kit::Value& reply) {
            run(success, reply["id"]);
            return true;
        },
        failed);
}

// A leading pair list of the stored user and the item: it ends at the first missing value.
kit::Dictionary userAndItem(const char* itemKey, const std::optional<std::string>& itemId) {
    // The user is the first pair, so without a stored id the whole list is empty and the item is
    // not sent either.
    const kit::Value user = userId();
    if (user.isNil()) {
        return {};
    }
    return frame::fields({{"userId", user}, {itemKey, kit::Value(itemId)}});
}

// Type 2 with do type 0 posts to "rest/activity/addMyCollect" with userId and activityId; type 3
// with do type 2 gets "rest/video/deleteCollect" with uservideoCollectId.
std::optional<Request> collectRequest(const std::optional<std::string>& itemId,
                                      const std::optional<std::string>& collectId, int type, int doType) {
    const Module* module = moduleOf(type);
    // The null test comes first because the module's base is read right below.
    if (!module || (doType != 0 && doType != 2)) {
        return std::nullopt;
    }
    const std::string base = module->base;
    if (doType == 0) {
        return Request{Transport::CookiesPOST, base + (type == 2 ? "addMyCollect" : "addCollect"),
                       userAndItem(module->idKey, itemId)};
    }
    // Activities and videos remove with GET, the other two modules with POST.
    const bool getRemoval = type == 2 || type == 3;
    // Removal names the collection record and ignores the item id, so the caller needs the
    // collection's own id.
    return Request{getRemoval ? Transport::CookiesGET : Transport::CookiesPOST, base + "deleteCollect",
                   frame::fields({{type == 3 ? "uservideoCollectId" : "collectId", kit::Value(collectId)}})};
}

// Joining exists for activities; lost-and-found items borrow the collect requests, with joinId
// travelling as the collection id. Types 1 and 3 give no request.
std::optional<Request> joinRequest(const std::optional<std::string>& itemId,
                                   const std::optional<std::string>& joinId, int type, int doType) {
    if (type == 0) {
        return collectRequest(itemId, joinId, 0, doType);
    }
    if (type != 2 || (doType != 0 && doType != 2)) {
        return std::nullopt;
    }
    if (doType == 0) {
        return Request{Transport::POST, "rest/activity/addMyActivity", userAndItem("activityId", itemId)};
    }
    return Request{Transport::GET, "rest/activity/deleteJoinActivity",
                   frame::fields({{"joinActivityId", kit::Value(joinId)}})};
}

} // namespace

void collect(kit::Object& sender, const std::optional<std::string>& itemId,
             const std::optional<std::string>& collectId, int type, int doType,
             ResultBlock<kit::Value> success, FailedBlock failed) {
    sendForId(sender, collectRequest(itemId, collectId, type, doType), std::move(success), std::move(failed));
}

void join(kit::Object& sender, const std::optional<std::string>& itemId,
          const std::optional<std::string>& joinId, int type, int doType, ResultBlock<kit::Value> success,
          FailedBlock failed) {
    sendForId(sender, joinRequest(itemId, joinId, type, doType), std::move(success), std::move(failed));
}

void queryComment(kit::Object& sender, long pageRowNo, const std::optional<std::string>& queriedId, int type,
                  const std::optional<std::string>& itemId,
                  ResultBlock<std::vector<std::shared_ptr<CommentEntity>>> success, FailedBlock failed) {
    const Module* module = moduleOf(type);
    if (!module) {
        refuseAtOnce(failed);
        return;
    }
    kit::Dictionary params{{"pageRowNo", kit::Value(std::to_string(pageRowNo))}};
    // Without a cursor the key is left out altogether.
    if (queriedId) {
        params.set("minQueriedId", kit::Value(*queriedId));
    }
    if (itemId) {
        params.set(module->idKey, kit::Value(*itemId));
    }
    const std::string listKey = module->commentList;
    frame::call(
        sender, Transport::CookiesGET,
        serverURL(kRestServerSetting, std::string(module->base) + "queryComment"), kit::Value(params),
        frame::kSilentRest,
        [listKey, success](const kit::Value& reply) {
            const kit::Value list = reply[listKey];
            // A missing list passes as an empty page, while a value of another kind rejects the
            // reply before the success block runs.
            if (!list.isNil() && !list.isArray()) {
                return false;
            }
            std::vector<std::shared_ptr<CommentEntity>> comments;
            for (const kit::Value& item : list.array().value_or(kit::Array())) {
                // Skipped elements make the page shorter than the server's list.
                if (!item.isDictionary()) {
                    continue;
                }
                auto comment = CommentEntity::create();
                comment->commentId = item["id"].integerValue();
                comment->userId = item["userId"].integerValue();
                comment->createTime = item["createTime"].description();
                comment->fill(item, {"userPic", "userName", "time", "content"});
                // The total stands once in the reply and is copied into each comment, so an empty
                // page carries no total.
                comment->totalNumber = reply["totalNumber"].integerValue();
                comments.push_back(std::move(comment));
            }
            run(success, comments);
            return true;
        },
        failed);
}

void addComment(kit::Object& sender, const std::optional<std::string>& itemId,
                const std::optional<std::string>& content, int type,
                ResultBlock<std::shared_ptr<CommentEntity>> success, FailedBlock failed) {
    const Module* module = moduleOf(type);
    if (!module) {
        refuseAtOnce(failed);
        return;
    }
    // Captured below, so the new comment bears the id that was sent even if the stored user
    // changes before the reply.
    const kit::Value user = userId();
    const kit::Dictionary params = frame::fields(
        {{"userId", user}, {module->idKey, kit::Value(itemId)}, {"content", kit::Value(content)}});
    const std::string url = serverURL(kRestServerSetting, std::string(module->base) + module->addComment);
    // The reply is judged here, not by frame::call, because a refusal must hand on its message.
    frame::send(
        sender, Transport::CookiesPOST, url, kit::Value(params),
        [user, content, success, failed](const kit::Value& reply) {
            if (!frame::restSucceeded(reply)) {
                const kit::Value message = reply["msg"];
                frame::fail(failed,
                            Formatter::isNullOrEmpty(message) ? kit::Value("服务器内部错误") : message);
                return;
            }
            // The record has three sources: id and times from the reply, user and content from the
            // request, picture and nickname from the values stored when the reply arrives.
            auto comment = CommentEntity::create();
            comment->commentId = reply["id"].integerValue();
            comment->userId = user.integerValue();
            comment->fill(reply, {"time"});
            comment->content = content;
            comment->userPic = frame::stored("headImg").optionalText();
            comment->userName = frame::stored("nickName").optionalText();
            comment->createTime = reply["createTime"].description();
            run(success, comment);
        },
        failed);
}

} // namespace pellak::PortAPI
