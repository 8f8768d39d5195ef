#pragma once
// MessageService: the single keeper of the signed-in user's messages on the device: private chat
// lines, school notices, system notices and comment notices, all rows of the "MessageEntity"
// table of the object store.
//
// Every row belongs to an owner, the user whose id the user default "userIdNumber" held when it
// was stored, and every operation reads and writes only the rows of the user signed in now: with
// nobody signed in (after a logout) the store answers nothing and stores nothing, so the next user
// never sees the last one's messages or counts. A message id is unique per owner: the same server
// message can be kept by two accounts of one device.
//
// Values are always bound as parameters; push and server texts never reach the SQL text. A row
// without message id is damaged: scans drop it and go on with the rows after it. Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/foundation/Value.h"

namespace kit::sql {
class Database;
}

namespace pellak {

struct MessageObject;
struct MessageShow;

class MessageService {
public:
    static constexpr const char* kAssistantName = "Quolmi小助手";
    static constexpr const char* kUnnamedSender = "某同学";
    static constexpr const char* kNoPicture = "nothing";
    static constexpr const char* kAssistantId = "100";
    static constexpr const char* kFeedbackId = "0";
    static constexpr const char* kFeedbackName = "Quolpip";
    static constexpr const char* kFeedbackPicture = "system_remand";
    static constexpr const char* kMessageMainController = "messageMainController";

    static std::shared_ptr<MessageService> sharedInstance();
    static void distroyInstance();

    // The user whose rows the store works on: "userIdNumber", "" when nobody is signed in.
    static std::string owner();
    // Whether a head type is one of the assistant's notices (3 to 8).
    static bool isSystemKind(std::int64_t headType);

    // ---- Creation -------------------------------------------------------------------------------
    // Stores a new row unless the owner already keeps one with that message id (an existing row
    // is never changed); applies judgeMessage to the object first. False when nothing was stored.
    bool createOrUpdateMessage(const std::shared_ptr<MessageObject>& message, kit::sql::Database& context);
    // The display fix-ups: the assistant's name and peer for kinds 3 to 8, "某同学" for a sender
    // without name, "nothing" for a missing picture.
    static void judgeMessage(MessageObject& message);
    // Stores the server's echo of a message the user sent (keys "content", "fromUserHeadPic",
    // "fromUserName", "otherId", "createTime", "messageId") and posts "messageMainController".
    std::shared_ptr<MessageObject> sendMessage(const kit::Dictionary& echo, kit::sql::Database& context);

    // ---- Queries --------------------------------------------------------------------------------
    bool selectIsMessage(const std::string& messageId, kit::sql::Database& context);
    std::shared_ptr<MessageObject> selectMessage(const std::string& messageId, kit::sql::Database& context);
    // Unseen rows of the kinds (the badge passes the centre's: 1, 3 to 8, 101).
    std::int64_t getNotSendMessages(const std::vector<std::int64_t>& headTypes, kit::sql::Database& context);
    std::int64_t getNotSendMessage(std::int64_t headType, kit::sql::Database& context);
    // Ids of the user's unseen rows of the kind.
    std::vector<std::string> selectNotSendMessage(const std::string& userId, std::int64_t headType,
                                                  kit::sql::Database& context);
    // The conversations of the message centre: kinds 1, 3 to 8 and 101 grouped by peer and by
    // kind class (chat, system notices, comment notices), ordered by their newest message, each
    // conversation's messages newest first.
    std::vector<std::shared_ptr<MessageShow>> selectMessageByUserId(const std::string& userId,
                                                                    kit::sql::Database& context);
    // The same conversations without their messages: each one's newest message's fields and its
    // unseen count, read from the summary the store keeps of each conversation (the cost follows
    // the conversations, not the messages). loadConversation fills one's lists when it is opened.
    std::vector<std::shared_ptr<MessageShow>> selectConversations(const std::string& userId,
                                                                  kit::sql::Database& context);
    // Fills a conversation's messages (newest first), its unseen ones and their ids, by its peer
    // and the kind class of its type; its unseen count follows.
    void loadConversation(MessageShow& conversation, kit::sql::Database& context);
    // The private chat with a peer, oldest first, with the ids of its unseen messages.
    std::shared_ptr<MessageShow> selectMessageByOtherId(const std::string& otherId,
                                                        kit::sql::Database& context);
    // The newest school notice of the user (empty when none).
    std::vector<std::shared_ptr<MessageObject>> selectLastNotificationByUserId(const std::string& userId,
                                                                               kit::sql::Database& context);
    // A page of the user's rows by key: at most pageSize rows after the row whose store key is
    // afterKey (0: from the start), newest first; nextKey receives the key to pass for the next page.
    std::vector<std::shared_ptr<MessageObject>>
    selectMessageByUserId(const std::string& userId, std::int32_t pageSize, std::int64_t afterKey,
                          std::int64_t* nextKey, kit::sql::Database& context);
    // A page of the chat with a peer, oldest first within the page: the newest pageSize messages
    // (before 0), or those just older, in time and then store key, than the message whose store
    // key is before. nextKey receives the key of the page's oldest message, to pass for the next.
    std::vector<std::shared_ptr<MessageObject>> selectChatPage(const std::string& otherId,
                                                               std::int32_t pageSize, std::int64_t before,
                                                               kit::sql::Database& context,
                                                               std::int64_t* nextKey = nullptr);

    // ---- Changes --------------------------------------------------------------------------------
    void updateLastMessage(const std::string& otherId, kit::sql::Database& context);
    void updateNotSeeMessage(const std::vector<std::string>& messageIds, kit::sql::Database& context);
    void updateSeeMessage(const std::string& messageId, const std::string& messageTime,
                          kit::sql::Database& context);
    // Every unseen row of the kind (the comment notices pass 101).
    void uploadNoSeeMessageWithType(std::int32_t headType, kit::sql::Database& context);
    void updateSchoolMessages(std::int64_t headType, const std::optional<std::string>& messageId,
                              kit::sql::Database& context);
    // A resent message takes the server's id and time.
    void updateNotSendMessage(const std::string& newId, const std::string& oldId,
                              const std::string& messageTime, kit::sql::Database& context);
    void updateHeadImageByOtherId(const std::string& otherId, const std::string& headImage,
                                  const std::string& userName, kit::sql::Database& context);
    void resetSysMessage(const std::string& userId, kit::sql::Database& context);
    // Deletes the conversation with the peer; a kind class (the head type of a conversation
    // row) limits it to that class, so deleting comment notices keeps the private chat.
    void deleteMessages(const std::string& otherId, kit::sql::Database& context,
                        std::optional<std::int64_t> kindOf = std::nullopt);

    // A fresh local id for a row the server has not numbered (an unsent message, a push without
    // id): unique, and never a server's decimal id.
    static std::string localMessageId();
};

} // namespace pellak
