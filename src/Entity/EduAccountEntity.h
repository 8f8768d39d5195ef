#pragma once
// EduAccountEntity: an account at the school's academic system.

#include "Entity/ModelBase.h"

#include <optional>
#include <string>

namespace pellak {

struct EduAccountEntity : Record<EduAccountEntity> {
    std::optional<std::string> eduId;
    std::optional<std::string> eduAccount;
    std::optional<std::string> schoolId;
    std::optional<std::string> userId;
    std::optional<std::string> eduType;

    static const model::Schema& fields();
};

} // namespace pellak
