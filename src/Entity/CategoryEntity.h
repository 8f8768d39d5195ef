#pragma once
// CategoryEntity: one category of a filter list ("categoryDTOList" entries).

#include "Entity/ModelBase.h"

#include <cstdint>
#include <optional>
#include <string>

namespace pellak {

struct CategoryEntity : Record<CategoryEntity> {
    std::int64_t categoryId = 0; // from "id"
    std::optional<std::string> name;
    std::optional<std::string> descriptionMy; // from "description"
    std::optional<std::string> image;
    std::optional<std::string> sequence;

    static const model::Schema& fields();
};

} // namespace pellak
