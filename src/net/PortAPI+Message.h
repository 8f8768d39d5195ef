#pragma once
// The message calls: sending a chat message (also a resend), pulling the messages the server
// still holds for the user, the read receipt of a notice, the comment notices of the user and
// the push channel. The REST calls carry the session token as the route calls do: the server
// takes the sender from it.

#include "net/Object+PortAPI.h"

#include <memory>
#include <string>
#include <vector>

namespace pellak {
struct PushMessageVO;
}

namespace pellak::PortAPI {

inline constexpr const char* kSendUserMessagePath = "rest/userMessage/sendUserMessage";
inline constexpr const char* kGetUserMessagePath = "rest/userMessage/getUserMessage";
inline constexpr const char* kPushChannelPath = "rest/userMessage/push";
inline constexpr const char* kReceiptRoute = "r=message/main/YXJyaXZl";
inline constexpr const char* kCommentMessagesRoute = "r=comment/commentmessages";

// POSTs "authorUserId" (the signed-in user), "targetUserId" and "content". Success gets the whole
// reply when its "result" is 1; failed gets the reply (refusal) or the transport failure.
void sendUserMessage(kit::Object& sender, const std::string& targetUserId, const std::string& content,
                     ResultBlock<kit::Value> success, FailedBlock failed);
// POSTs "targetUserId" (the signed-in user). Success gets the reply whatever its "result"; failed
// gets the transport failure.
void getUserMessage(kit::Object& sender, ResultBlock<kit::Value> success, FailedBlock failed);
// The receipt of a system notice ("messageId") or of a school notice ("noticeId"). Success when
// "error" is 0; failed otherwise (a transport failure calls neither).
void ReportRecieveSystem(kit::Object& sender, const std::string& messageId, bool isSystem, DoneBlock success,
                         FailedBlock failed);
// A page of comment notices after the cursor. A refusal shows the server's "msg" and hands it to
// failed; a transport failure shows the error's description and calls unanswered (so the caller
// can end its spinner). A "data" that is not a list reads as an empty page.
void messageListafterTime(kit::Object& sender, const std::string& afterTime, const std::string& count,
                          const std::string& lastId,
                          ResultBlock<std::vector<std::shared_ptr<PushMessageVO>>> success,
                          FailedBlock failed, DoneBlock unanswered = nullptr);
// The pushes for the signed-in user after the cursor (none: what the user has not received yet):
// the server answers at once when there are some, else when one arrives or after `waitSeconds`
// of quiet. Success gets the "pushes" list (each a push payload) and the next cursor; failed gets
// a refusal's reply or the transport failure.
void pushMessages(kit::Object& sender, const std::string& after, int waitSeconds,
                  std::function<void(const kit::Array& pushes, const std::string& next)> success,
                  FailedBlock failed);

} // namespace pellak::PortAPI
