/*
 * Reads and posts comments on four kinds of item, and updates a user's head picture. A kind number
 * is looked up in a small table that supplies both the module in the address and the parameter key
 * for the item's id. All requests then pass through commentCall, which sorts the outcome into
 * success, a refusal by the server, or a failure described by networkText. An unknown kind is
 * turned down before anything is sent.
 */
#include "net/PortAPI+ItemComments.h"

#include "Entity/CircleUserVO.h"
#include "kit/foundation/Dispatch.h"
#include "net/NetworkObject.h"
#include "net/internal/PortAPIFrame.h"

namespace pellak::PortAPI {

namespace {

using frame::run;
using frame::Transport;

struct Kind {
    const char* itemKey;
    const char* module;
};

// The position in this table is the kind number callers pass: kind 2 sends the item's id as
// activityId to module=activity. Reordering the rows would send comments to the wrong module.
constexpr Kind kKinds[] = {{"lostfoundId", "lostfound"},
                           {"productId", "product"},
                           {"activityId", "activity"},
                           {"subcategoryId", "subcategory"}};

// Null for a kind outside 0 to 3. The bound is written out, so it must change together with the
// table.
const Kind* kindOf(std::int64_t kind) {
    return kind >= 0 && kind < 4 ? &kKinds[kind] : nullptr;
}

// An absent text is sent as an empty one, so its key still appears in the request.
kit::Value orEmpty(const std::optional<std::string>& value) {
    return kit::Value(value.value_or(""));
}

// The network's own text while it is away, else what went wrong.
Failure networkText(const Failure& failure) {
    // Reachability is asked when the failure is reported, not when the request was sent. The
    // original error is kept beside the replaced text.
    if (!NetworkObject::isReachable()) {
        return Failure{kit::Value(kNoNetworkText), failure.error};
    }
    return frame::described(failure);
}

void commentCall(kit::Object& sender, const std::string& url, const kit::Dictionary& params,
                 std::function<bool(const kit::Value&)> onSuccess, FailedBlock failed) {
    const auto onNetwork = [failed](const Failure& failure) { frame::fail(failed, networkText(failure)); };
    frame::send(
        sender, Transport::CookiesPOST, url, kit::Value(params),
        [url, onSuccess, failed, onNetwork](const kit::Value& reply) {
            // A refusal passes on the server's own message. An accepted reply that onSuccess
            // cannot read is treated like a network failure instead, so it gets networkText's
            // wording.
            if (!frame::routeSucceeded(reply)) {
                frame::fail(failed, reply["message"]);
            } else if (!onSuccess(reply)) {
                onNetwork(frame::badReply(url));
            }
        },
        onNetwork);
}

void refuseUnknownKind(const FailedBlock& failed) {
    kit::dispatch::main([failed] { frame::fail(failed, kit::Value("不支持的操作")); });
}

} // namespace

void getComments(kit::Object& sender, std::int64_t kind, const std::optional<std::string>& itemId,
                 std::int32_t count, const std::optional<std::string>& gmtCreate,
                 ResultBlock<std::vector<std::shared_ptr<CommentVO>>> success, FailedBlock failed) {
    const Kind* item = kindOf(kind);
    if (!item) {
        refuseUnknownKind(failed);
        return;
    }
    const kit::Dictionary params{
        {"gmtCreate", orEmpty(gmtCreate)}, {"count", kit::Value(count)}, {item->itemKey, orEmpty(itemId)}};
    commentCall(
        sender, serverURL(kRouteServerSetting, std::string("r=comment/getcomments&module=") + item->module),
        params,
        [success](const kit::Value& reply) {
            const kit::Value data = reply["data"];
            // Missing data means no comments and gives success an empty list; data of another type
            // makes the reply a bad one.
            if (!data.isNil() && !data.isArray()) {
                return false;
            }
            std::vector<std::shared_ptr<CommentVO>> comments;
            for (const kit::Value& element : data.array().value_or(kit::Array())) {
                auto comment = CommentVO::fromDictionary(element);
                if (!comment) {
                    continue;
                }
                // The ids are set again from the raw element as text, so a numeric id 12 becomes
                // "12". A missing sex becomes an empty text.
                comment->idNumber = element["id"].description();
                comment->userId = element["userId"].description();
                comment->sex = element["sex"].isNil() ? std::string() : element["sex"].stringValue();
                comments.push_back(std::move(comment));
            }
            run(success, comments);
            return true;
        },
        failed);
}

void addComments(kit::Object& sender, std::int64_t kind, const std::shared_ptr<CommentVO>& comment,
                 ResultBlock<kit::Value> success, FailedBlock failed) {
    const Kind* item = kindOf(kind);
    // A null comment is turned down with the same text as an unknown kind, before its fields are
    // read below.
    if (!item || !comment) {
        refuseUnknownKind(failed);
        return;
    }
    const kit::Value user = frame::stored("userIdNumber");
    // The comment's circleId carries the item's id whatever the kind: for kind 1 it is sent as
    // productId.
    const kit::Dictionary params{{"userId", user.isNil() ? kit::Value("") : user},
                                 {"text", orEmpty(comment->text)},
                                 {"commentId", orEmpty(comment->commentId)},
                                 {item->itemKey, orEmpty(comment->circleId)}};
    commentCall(
        sender, serverURL(kRouteServerSetting, std::string("r=comment/comment&module=") + item->module),
        params,
        [success](const kit::Value& reply) {
            // Success gets the id from the reply's data unchecked, so it may be nil.
            run(success, reply["data"]["id"]);
            return true;
        },
        failed);
}

void uploadUserHead(kit::Object& sender, const std::optional<std::string>& userId,
                    const std::optional<std::string>& head, DoneBlock success, FailedBlock failed) {
    // This goes to the REST server, yet its reply has to pass the same routeSucceeded test as the
    // comment calls.
    commentCall(
        sender, serverURL(kRestServerSetting, "rest/user/updateUserHead"),
        kit::Dictionary{{"userId", orEmpty(userId)}, {"head", orEmpty(head)}},
        [success](const kit::Value&) {
            run(success);
            return true;
        },
        failed);
}

} // namespace pellak::PortAPI
