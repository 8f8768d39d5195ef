#pragma once
// MessageObject: one message as the message store hands it to the screens: a private chat line,
// a school notice, a system notice or a comment notice.

#include "Entity/ModelBase.h"

#include <cstdint>
#include <optional>
#include <string>

namespace pellak {

struct MessageObject : Record<MessageObject> {
    // 1 chat message, 2 school notice, 3 to 8 system notices, 101 comment notice.
    std::int64_t headType = 0;
    std::optional<std::string> imgUrl; // the peer's picture
    std::optional<std::string> title;
    bool isSeeMessage = false;
    bool isSelf = false;
    bool isLast = false; // the newest message of its conversation
    std::optional<std::string> messageContent;
    std::optional<std::string> messageId;
    std::optional<std::string> messageTime; // "yyyy-MM-dd HH:mm:ss", sorted as text
    std::optional<std::string> messageDate; // "yyyy-MM-dd"
    std::optional<std::string> userId;      // the signed-in owner of the row
    std::optional<std::string> userName;    // the peer's display name
    std::optional<std::string> otherId;     // the peer, the conversation key
    bool isSendSuccess = false;
    std::optional<std::string> typeId; // the record a notice points to, "0" when none

    static const model::Schema& fields();
};

} // namespace pellak
