/*
 * Declares the field table through which an organisation is filled, written and archived. No row
 * gives a reply key, so each field is read under its property name, idNumber included. Replies
 * have name and info cut to their bounds; archives do not.
 */
#include "Entity/OrganizationEntity.h"

#include "Entity/ServerTexts.h"

namespace pellak {

const model::Schema& OrganizationEntity::fields() {
    static const auto schema = model::schema<OrganizationEntity>("OrganizationEntity")({
        {"idNumber", &OrganizationEntity::idNumber},
        {"name", &OrganizationEntity::name, nullptr, ServerTexts::kName},
        {"tel", &OrganizationEntity::tel},
        {"address", &OrganizationEntity::address},
        {"school", &OrganizationEntity::school},
        {"info", &OrganizationEntity::info, nullptr, ServerTexts::kDescription},
        {"type", &OrganizationEntity::type},
        {"phone", &OrganizationEntity::phone},
        {"chaungZheng", &OrganizationEntity::chaungZheng},
        {"email", &OrganizationEntity::email},
    });
    return schema;
}

} // namespace pellak
