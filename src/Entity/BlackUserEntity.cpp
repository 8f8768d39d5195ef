#include "Entity/BlackUserEntity.h"

namespace pellak {

const model::Schema& BlackUserEntity::fields() {
    static const auto schema = model::schema<BlackUserEntity>("BlackUserEntity")({
        {"userId", &BlackUserEntity::userId},
        {"blackUserId", &BlackUserEntity::blackUserId},
        {"idNumber", &BlackUserEntity::idNumber, "id"},
        {"name", &BlackUserEntity::name, "blackUserName"},
        {"headImg", &BlackUserEntity::headImg, "blackUserHeadImg"},
    });
    return schema;
}

} // namespace pellak
