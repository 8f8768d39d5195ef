#include "Entity/CommentEntity.h"

namespace pellak {

const model::Schema& CommentEntity::fields() {
    static const auto schema = model::schema<CommentEntity>("CommentEntity")({
        {"commentId", &CommentEntity::commentId, "id"},
        {"userId", &CommentEntity::userId},
        {"userName", &CommentEntity::userName},
        {"showTime", &CommentEntity::showTime},
        {"content", &CommentEntity::content},
        {"time", &CommentEntity::time},
        {"userPic", &CommentEntity::userPic},
        {"createTime", &CommentEntity::createTime},
        {"totalNumber", &CommentEntity::totalNumber},
    });
    return schema;
}

} // namespace pellak
