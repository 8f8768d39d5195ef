#pragma once
// The chat's contact records: a chat message with sender and receiver, a conversation summary, a
// friend entry and a group entry. Plain values: every field starts empty (nothing, 0 or false).

#include "kit/foundation/Object.h"
#include "kit/foundation/Value.h"

#include <cstdint>
#include <optional>
#include <string>

namespace pellak {

using ChatText = std::optional<std::string>;

class ZBChatMessageEntity : public kit::Object {
public:
    ChatText senderID;
    ChatText receiverID;
    std::int32_t imsgType = 0;
    ChatText type;
    ChatText groupId;
    ChatText strMsg;
    std::int64_t seriation = 0;
    ChatText chatmsgSendtime;
    ChatText localImagePath;
    ChatText localAudioPath;
    ChatText isAgree;
    ChatText userName;
    ChatText nickName;
    bool isRead = false;
    ChatText showDate;
    std::int64_t typeValue = 0;
    ChatText photoUrl;
};

class ZBConversationEntity : public kit::Object {
public:
    ChatText loginID;
    ChatText anotherID;
    ChatText lastMsg;
    std::int64_t seriation = 0;
    double lastMsgTime = 0;
    ChatText type;
    ChatText photoUrl;
    ChatText nickName;
};

class ZBFriendSimpleInfoEntity : public kit::Object {
public:
    std::int64_t userId = 0;
    ChatText nickName;
    ChatText userName;
    ChatText remarks;
    ChatText photoUrl;
    ChatText indexStr;
    ChatText pinyin;
    ChatText ownerId;
    bool select = false;
};

class ZBUnionSimpleInfoEntity : public kit::Object {
public:
    ChatText unionID;
    ChatText unionName;
    ChatText unionIcon;
    ChatText groupDes;
    ChatText groupTye;
    ChatText groupMembers;
    ChatText groupName;
    ChatText groupMembersCount;
    ChatText ownerId;
    kit::Array memberArray;
};

} // namespace pellak
