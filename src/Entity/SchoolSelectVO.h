#pragma once
// SchoolSelectVO: one school of the list a user picks a school from.

#include "Entity/ModelBase.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace pellak {

struct SchoolSelectVO : Record<SchoolSelectVO> {
    std::optional<std::string> select_id;  // "id"
    std::optional<std::string> schoolName; // "name"
    std::optional<std::string> clientName; // "appName": the name of the school's app
    std::optional<std::string> area;       // the city
    std::optional<std::int64_t> num;       // position in the server's list, from 0

    static const model::Schema& fields();
    // From one school object; an empty record for anything else.
    static std::shared_ptr<SchoolSelectVO> createByDic(const kit::Value& dictionary);
};

} // namespace pellak
