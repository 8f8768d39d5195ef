/*
 * Sends and fetches user messages, reports receipts and reads the comment notices and the push
 * channel. The calls go to two servers, and each reply is judged by the success test of its own
 * server, REST or route. They differ in what a failure brings: the refused reply itself, a text, a
 * message on the screen or nothing, so a caller has to know the call it uses. The push channel is
 * asked in rounds, each handing back the cursor for the next.
 */
#include "net/PortAPI+Message.h"

#include "Entity/PushMessageVO.h"
#include "net/internal/PortAPIFrame.h"

namespace pellak::PortAPI {

namespace {

using frame::run;
using frame::Transport;

// For REST paths only; the receipt and the comment notices build their addresses with the route
// server's setting.
std::string restURL(const char* path) {
    return serverURL(kRestServerSetting, path);
}

} // namespace

// The failed block can get two kinds of value: the server's whole reply after a refusal, or what
// frame::send hands it when the request itself fails.
void sendUserMessage(kit::Object& sender, const std::string& targetUserId, const std::string& content,
                     ResultBlock<kit::Value> success, FailedBlock failed) {
    frame::send(
        sender, Transport::CookiesPOST, restURL(kSendUserMessagePath),
        kit::Value(frame::fields({{"authorUserId", frame::stored("userIdNumber")},
                                  {"targetUserId", kit::Value(targetUserId)},
                                  {"content", kit::Value(content)}})),
        [success, failed](const kit::Value& reply) {
            if (!frame::restSucceeded(reply)) {
                frame::fail(failed, reply);
                return;
            }
            run(success, reply);
        },
        failed);
}

// The reply goes to success without a test of its outcome, so the success block has to look at the
// result itself.
void getUserMessage(kit::Object& sender, ResultBlock<kit::Value> success, FailedBlock failed) {
    frame::send(
        sender, Transport::CookiesPOST, restURL(kGetUserMessagePath),
        kit::Value(frame::fields({{"targetUserId", frame::stored("userIdNumber")}})),
        [success](const kit::Value& reply) { run(success, reply); }, failed);
}

// When the request itself fails neither block runs, so a caller must not wait for one of them to
// go on.
void ReportRecieveSystem(kit::Object& sender, const std::string& messageId, bool isSystem, DoneBlock success,
                         FailedBlock failed) {
    kit::Dictionary params;
    // The same id travels under one of two keys: "15" is sent as messageId for a system message,
    // otherwise as noticeId.
    params.set(isSystem ? "messageId" : "noticeId", kit::Value(messageId));
    frame::send(
        sender, Transport::CookiesPOST, serverURL(kRouteServerSetting, kReceiptRoute), kit::Value(params),
        [success, failed](const kit::Value& reply) {
            if (frame::routeSucceeded(reply)) {
                run(success);
            } else {
                frame::fail(failed, reply);
            }
        },
        [](const Failure&) {});
}

// Exactly one of three ways is taken for an outcome: success with the list, failed after a
// refusal, unanswered when the request failed. The last two also show a text first.
void messageListafterTime(kit::Object& sender, const std::string& afterTime, const std::string& count,
                          const std::string& lastId,
                          ResultBlock<std::vector<std::shared_ptr<PushMessageVO>>> success,
                          FailedBlock failed, DoneBlock unanswered) {
    frame::send(
        sender, Transport::CookiesGET, serverURL(kRouteServerSetting, kCommentMessagesRoute),
        kit::Value(frame::fields({{"userId", frame::stored("userIdNumber")},
                                  {"gmtCreate", kit::Value(afterTime)},
                                  {"count", kit::Value(count)},
                                  {"lastMessageId", kit::Value(lastId)}})),
        [success, failed](const kit::Value& reply) {
            if (!frame::routeSucceeded(reply)) {
                // Taken as text once for the screen and once for the failed block, so both get the
                // same words.
                const kit::Value message = reply["msg"];
                frame::showReply(kit::Value(message.stringValue()));
                frame::fail(failed, kit::Value(message.stringValue()));
                return;
            }
            std::vector<std::shared_ptr<PushMessageVO>> list;
            // Missing data gives an empty list, and items that yield no record are skipped without
            // failing the rest.
            for (const kit::Value& item : reply["data"].array().value_or(kit::Array())) {
                if (auto notice = PushMessageVO::fromReplyItem(item)) {
                    list.push_back(std::move(notice));
                }
            }
            run(success, list);
        },
        [unanswered](const Failure& failure) {
            frame::showMessage(frame::described(failure).value.stringValue());
            run(unanswered);
        });
}

// One round of the channel: after is the cursor from the round before, and the wait is sent as
// text, 30 as "30". Calling again is up to the caller.
void pushMessages(kit::Object& sender, const std::string& after, int waitSeconds,
                  std::function<void(const kit::Array& pushes, const std::string& next)> success,
                  FailedBlock failed) {
    frame::send(
        sender, Transport::CookiesGET, restURL(kPushChannelPath),
        kit::Value(
            frame::fields({{"after", kit::Value(after)}, {"wait", kit::Value(std::to_string(waitSeconds))}})),
        [success, failed](const kit::Value& reply) {
            if (!frame::restSucceeded(reply)) {
                frame::fail(failed, reply);
                return;
            }
            // The cursor is kept in the user defaults and written on every round.
            if (!keepable(reply["next"])) {
                // The reply fails as a whole when its cursor cannot be kept: its pushes are not
                // delivered, and the caller is left with the cursor it asked with.
                frame::fail(failed, frame::badReply(restURL(kPushChannelPath)));
                return;
            }
            // Tested by hand because an empty std::function throws when called.
            if (success) {
                // Even a round without pushes hands on its cursor, which the next call should pass
                // as after.
                success(reply["pushes"].array().value_or(kit::Array()), reply["next"].stringValue());
            }
        },
        failed);
}

} // namespace pellak::PortAPI
