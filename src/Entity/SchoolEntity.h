#pragma once
// SchoolEntity: a school.

#include "Entity/ModelBase.h"

#include <optional>
#include <string>

namespace pellak {

struct SchoolEntity : Record<SchoolEntity> {
    std::optional<std::string> idNumber;
    std::optional<std::string> name;
    std::optional<std::string> tel;
    std::optional<std::string> address;
    std::optional<std::string> schoolNo;
    std::optional<std::string> info;
    kit::Array oranizationList; // the school's organisations, as the reply gives them

    static const model::Schema& fields();
};

} // namespace pellak
