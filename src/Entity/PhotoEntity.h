#pragma once
// PhotoEntity: one picture of a post.

#include "Entity/ModelBase.h"

#include <optional>
#include <string>

namespace pellak {

struct PhotoEntity : Record<PhotoEntity> {
    std::optional<std::string> idNumber;
    std::optional<std::string> imgPath;

    static const model::Schema& fields();
};

} // namespace pellak
