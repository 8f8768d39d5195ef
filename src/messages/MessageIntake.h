#pragma once
// How messages reach the store: pushes (the push service's custom messages, and remote
// notifications relayed under the same name) and the pull of what the server still holds for
// the user when the app becomes active. Both send the read receipt of a new notice, store it,
// recount the unread counters from the store, sound per the user's settings and post the refresh
// notifications chosen by the screen on display.
//
// A push is taken only while a user is signed in ("userIdNumber"), and only when it names no
// other user as its receiver; its fields are read only when of the right kind. A message already
// stored is dropped before anything is shown or sent. Main thread only: push and pull never
// interleave.

#include "kit/foundation/Value.h"

#include <cstdint>
#include <memory>
#include <string>

namespace kit {
class Object;
struct Notification;
} // namespace kit

namespace pellak {

struct MessageObject;

namespace MessageIntake {

inline constexpr const char* kUnreadMine = "noSeeMyMessage";
inline constexpr const char* kUnreadSchool = "noSeeSchoolMessage";
inline constexpr const char* kUpdateToolBar = "UpdateToolBarImageNotification";
inline constexpr const char* kNoticeChanged = "UpdateNoticationChangeNotification";
inline constexpr const char* kChatChanged = "ZBChatViewController";
inline constexpr const char* kCommentsChanged = "refeshCommentCon";
inline constexpr const char* kSystemChanged = "refeshSystemNotifyCon";
inline constexpr const char* kPullAlert = "在接受推送消息服务器错误";

// The message of a push payload (its "extras"); the owner is the signed-in user.
std::shared_ptr<MessageObject> parsingMessage(const kit::Value& userInfo);
// "isSystemMessage" (4 to 8), "isNoticeMessage" (2) or "otherMessage".
std::string judgeIsSystemOrNotice(const MessageObject& message);

// The push handler.
void networkDidReceiveMessage(const kit::Notification& notification);
void networkDidReceiveMessage(const kit::Value& userInfo);
// Asks the server for the user's waiting messages and merges the reply.
void getUserMessage(const std::string& userId);
// The pull's merge of one reply.
void mergeUserMessages(const kit::Value& reply);

// The object whose request queue carries the intake's requests (the pull and the receipts).
kit::Object& requestSender();

// The one unread rule: the user's unseen rows of the centre's kinds (1, 3 to 8, 101), and of
// school notices (2), read from the store into the two counters, then the badge notification;
// on the next turn of the main loop (a burst recounts once), or now.
void recountUnread();
void recountUnreadNow();
// The counts themselves; the tab bar and the login take the same ones when they are built, so
// the badge reads alike whichever counted last.
std::int64_t unseenMine();
std::int64_t unseenSchool();

} // namespace MessageIntake

} // namespace pellak
