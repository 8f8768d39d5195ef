#include "Entity/CategoryEntity.h"

namespace pellak {

const model::Schema& CategoryEntity::fields() {
    static const auto schema = model::schema<CategoryEntity>("CategoryEntity")({
        {"categoryId", &CategoryEntity::categoryId, "id"},
        {"name", &CategoryEntity::name},
        {"descriptionMy", &CategoryEntity::descriptionMy, "description"},
        {"image", &CategoryEntity::image},
        {"sequence", &CategoryEntity::sequence},
    });
    return schema;
}

} // namespace pellak
