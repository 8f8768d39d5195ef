/*
 * Declares the field table of another user's profile, which flattens nested reply dictionaries:
 * "classGradeDTO.team" reads team inside classGradeDTO into className.
 */
#include "Entity/OtherUserEntity.h"

namespace pellak {

// name is not in the table: the other-user reply does not fill it.
const model::Schema& OtherUserEntity::fields() {
    // On this type className is the text field and hides ModelBase::className(); the method is
    // reached through the base.
    static const auto schema = model::schema<OtherUserEntity>("OtherUserEntity")({
        {"schoolName", &OtherUserEntity::schoolName, "schoolDTO.name"},
        {"blackUserId", &OtherUserEntity::blackUserId},
        {"nickName", &OtherUserEntity::nickName},
        {"className", &OtherUserEntity::className, "classGradeDTO.team"},
        {"grade", &OtherUserEntity::grade, "classGradeDTO.grade"},
        {"organizationName", &OtherUserEntity::organizationName, "organizationDTO.name"},
        {"professionalName", &OtherUserEntity::professionalName, "professionalDTO.name"},
        {"sex", &OtherUserEntity::sex},
        {"headImageUrl", &OtherUserEntity::headImageUrl, "headImg"},
    });
    return schema;
}

} // namespace pellak
