#pragma once
// MessageShow: one conversation of the message centre, all messages exchanged with one peer with
// the unread ones singled out.

#include "Entity/MessageObject.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pellak {

struct MessageShow : Record<MessageShow> {
    std::optional<std::string> userName;
    std::optional<std::string> otherId;
    std::optional<std::string> lastTime; // "yyyy-MM-dd" of the newest message
    std::optional<std::string> lastContent;
    std::optional<std::string> imageURL;
    std::optional<std::string> type; // the messages' headType as decimal text
    std::vector<std::shared_ptr<MessageObject>> messageObjectList;
    std::vector<std::shared_ptr<MessageObject>> notSeemessageObjectList;
    std::vector<std::string> notSeeIDList;
    std::int64_t notSeeMessageCount = 0;
    bool isSendSuccess = false;

    static const model::Schema& fields();
};

} // namespace pellak
