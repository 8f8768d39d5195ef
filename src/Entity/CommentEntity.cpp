/*
 * Ties the fields of one comment to their reply keys: commentId comes from "id", the others from
 * keys of their own names, and userName and content also carry a ServerTexts entry.
 */
#include "Entity/CommentEntity.h"

#include "Entity/ServerTexts.h"

namespace pellak {

const model::Schema& CommentEntity::fields() {
    static const auto schema = model::schema<CommentEntity>("CommentEntity")({
        {"commentId", &CommentEntity::commentId, "id"},
        {"userId", &CommentEntity::userId},
        {"userName", &CommentEntity::userName, nullptr, ServerTexts::kName},
        {"showTime", &CommentEntity::showTime},
        {"content", &CommentEntity::content, nullptr, ServerTexts::kComment},
        {"time", &CommentEntity::time},
        {"userPic", &CommentEntity::userPic},
        {"createTime", &CommentEntity::createTime},
        {"totalNumber", &CommentEntity::totalNumber},
    });
    return schema;
}

} // namespace pellak
