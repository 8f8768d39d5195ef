/*
 * Lists the conversation fields for dictionaries and archives. The unread messages, their
 * identifiers and their count are stored separately and nothing here derives one from another, so
 * code that changes one must update the others.
 */
#include "Entity/MessageShow.h"

namespace pellak {

const model::Schema& MessageShow::fields() {
    static const auto schema = model::schema<MessageShow>("MessageShow")({
        {"userName", &MessageShow::userName},
        {"otherId", &MessageShow::otherId},
        {"lastTime", &MessageShow::lastTime},
        {"lastContent", &MessageShow::lastContent},
        {"imageURL", &MessageShow::imageURL},
        {"type", &MessageShow::type},
        {"messageObjectList", &MessageShow::messageObjectList},
        {"notSeemessageObjectList", &MessageShow::notSeemessageObjectList},
        {"notSeeIDList", &MessageShow::notSeeIDList},
        {"notSeeMessageCount", &MessageShow::notSeeMessageCount},
        {"isSendSuccess", &MessageShow::isSendSuccess},
    });
    return schema;
}

} // namespace pellak
