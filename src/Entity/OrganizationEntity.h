#pragma once
// OrganizationEntity: an organisation; for a user, the college or department they belong to.

#include "Entity/ModelBase.h"

#include <optional>
#include <string>

namespace pellak {

struct OrganizationEntity : Record<OrganizationEntity> {
    std::optional<std::string> idNumber;
    std::optional<std::string> name;
    std::optional<std::string> tel;
    std::optional<std::string> address;
    std::optional<std::string> school;
    std::optional<std::string> info;
    std::optional<std::string> type;
    std::optional<std::string> phone;
    std::optional<std::string> chaungZheng;
    std::optional<std::string> email;

    static const model::Schema& fields();
};

} // namespace pellak
