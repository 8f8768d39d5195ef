/*
 * Describes a school's properties for reading and archiving; no row gives a separate key, so each
 * value is read under the property's own name.
 */
#include "Entity/SchoolEntity.h"

namespace pellak {

const model::Schema& SchoolEntity::fields() {
    static const auto schema = model::schema<SchoolEntity>("SchoolEntity")({
        {"idNumber", &SchoolEntity::idNumber},
        {"name", &SchoolEntity::name},
        {"tel", &SchoolEntity::tel},
        {"address", &SchoolEntity::address},
        {"schoolNo", &SchoolEntity::schoolNo},
        {"info", &SchoolEntity::info},
        {"oranizationList", &SchoolEntity::oranizationList},
    });
    return schema;
}

} // namespace pellak
