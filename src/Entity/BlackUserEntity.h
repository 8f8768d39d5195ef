#pragma once
// BlackUserEntity: one entry of the blacklist ("blackUserDTOList" of the blacklist reply).

#include "Entity/ModelBase.h"

#include <optional>
#include <string>

namespace pellak {

struct BlackUserEntity : Record<BlackUserEntity> {
    std::optional<std::string> userId;      // the owner of the blacklist
    std::optional<std::string> blackUserId; // the blacklisted user
    std::optional<std::string> idNumber;    // the entry
    std::optional<std::string> name;
    std::optional<std::string> headImg;

    static const model::Schema& fields();
};

} // namespace pellak
