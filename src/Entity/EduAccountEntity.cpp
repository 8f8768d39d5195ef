/*
 * Ties the account's five optional texts to keys; no entry gives a separate key, so renaming an
 * entry also changes the key it reads.
 */
#include "Entity/EduAccountEntity.h"

namespace pellak {

const model::Schema& EduAccountEntity::fields() {
    static const auto schema = model::schema<EduAccountEntity>("EduAccountEntity")({
        {"eduId", &EduAccountEntity::eduId},
        {"eduAccount", &EduAccountEntity::eduAccount},
        {"schoolId", &EduAccountEntity::schoolId},
        {"userId", &EduAccountEntity::userId},
        {"eduType", &EduAccountEntity::eduType},
    });
    return schema;
}

} // namespace pellak
