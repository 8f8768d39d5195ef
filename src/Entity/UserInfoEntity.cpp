/*
 * Describes the properties of an embedded user and builds one from a "userDTO" dictionary.
 * fromUserDTO() fills a few properties through the schema, then attaches a school and an
 * organisation record.
 */
#include "Entity/UserInfoEntity.h"

#include "Entity/ServerTexts.h"

namespace pellak {

const model::Schema& UserInfoEntity::fields() {
    // Both names are bounded as they are read, and the password is kept out of the archive.
    static const auto schema = model::schema<UserInfoEntity>("UserInfoEntity")({
        {"userId", &UserInfoEntity::userId, "id"},
        {"name", &UserInfoEntity::name, nullptr, ServerTexts::kName},
        {"headImg", &UserInfoEntity::headImg, "headImgPath"},
        {"nickName", &UserInfoEntity::nickName, nullptr, ServerTexts::kName},
        {"password", &UserInfoEntity::password, nullptr, model::NotArchived},
        {"phoneNumber", &UserInfoEntity::phoneNumber},
        {"ereaCode", &UserInfoEntity::ereaCode},
        {"birthday", &UserInfoEntity::birthday},
        {"sex", &UserInfoEntity::sex},
        {"year", &UserInfoEntity::year},
        {"signature", &UserInfoEntity::signature},
        {"blackUserId", &UserInfoEntity::blackUserId},
        {"isCheakHome", &UserInfoEntity::isCheakHome},
        {"isSendMessage", &UserInfoEntity::isSendMessage},
        {"schoolEntity", &UserInfoEntity::schoolEntity},
        {"organizationEntity", &UserInfoEntity::organizationEntity},
        {"isShiXingRemind", &UserInfoEntity::isShiXingRemind},
        {"isSystemRemind", &UserInfoEntity::isSystemRemind},
        {"isVibrationRemind", &UserInfoEntity::isVibrationRemind},
        {"isUpadateRemind", &UserInfoEntity::isUpadateRemind},
        {"isVoiceRemind", &UserInfoEntity::isVoiceRemind},
    });
    return schema;
}

std::shared_ptr<UserInfoEntity> UserInfoEntity::fromUserDTO(const kit::Value& userDTO) {
    // The result is null here, not an empty record, so callers must check it.
    if (!userDTO.isDictionary()) {
        return nullptr;
    }
    auto user = create();
    // Everything else keeps its default, so blackUserId stays kNotBlacklisted.
    user->fill(userDTO, {"headImg", "userId", "name", "year"});
    // The school gets no values, but the pointer is set, so a reader of the returned user finds a
    // record there.
    user->schoolEntity = SchoolEntity::create();
    user->organizationEntity = OrganizationEntity::create();
    // "organization" is a plain text, so it is wrapped under the key "name" for the organisation's
    // fill() to read.
    user->organizationEntity->fill(kit::Dictionary{{"name", userDTO["organization"]}});
    return user;
}

} // namespace pellak
