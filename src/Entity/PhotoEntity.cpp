/*
 * Declares the field table of a picture, whose idNumber travels as "id" in replies.
 */
#include "Entity/PhotoEntity.h"

namespace pellak {

const model::Schema& PhotoEntity::fields() {
    static const auto schema = model::schema<PhotoEntity>("PhotoEntity")({
        {"idNumber", &PhotoEntity::idNumber, "id"},
        {"imgPath", &PhotoEntity::imgPath},
    });
    return schema;
}

} // namespace pellak
