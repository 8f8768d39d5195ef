/*
 * Binds the message fields to dictionary keys of the same names and keeps them all in archives. A
 * name given here is also the archive key, so after renaming one, values archived under the old
 * name are no longer read and the field keeps its default.
 */
#include "Entity/MessageObject.h"

namespace pellak {

const model::Schema& MessageObject::fields() {
    static const auto schema = model::schema<MessageObject>("MessageObject")({
        {"headType", &MessageObject::headType},
        {"imgUrl", &MessageObject::imgUrl},
        {"title", &MessageObject::title},
        {"isSeeMessage", &MessageObject::isSeeMessage},
        {"isSelf", &MessageObject::isSelf},
        {"isLast", &MessageObject::isLast},
        {"messageContent", &MessageObject::messageContent},
        {"messageId", &MessageObject::messageId},
        {"messageTime", &MessageObject::messageTime},
        {"messageDate", &MessageObject::messageDate},
        {"userId", &MessageObject::userId},
        {"userName", &MessageObject::userName},
        {"otherId", &MessageObject::otherId},
        {"isSendSuccess", &MessageObject::isSendSuccess},
        {"typeId", &MessageObject::typeId},
    });
    return schema;
}

} // namespace pellak
