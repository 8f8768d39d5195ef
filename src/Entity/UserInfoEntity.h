#pragma once
// UserInfoEntity: a user as embedded in other records (the author of goods, of a lost-and-found
// notice or of an activity; an activity's participant).

#include "Entity/ModelBase.h"
#include "Entity/OrganizationEntity.h"
#include "Entity/SchoolEntity.h"

#include <memory>
#include <optional>
#include <string>

namespace pellak {

// The blacklist field of a user the viewer has not blacklisted.
inline constexpr const char* kNotBlacklisted = "0";

struct UserInfoEntity : Record<UserInfoEntity> {
    std::optional<std::string> userId; // from "id"
    std::optional<std::string> name;
    std::optional<std::string> headImg; // from "headImgPath"
    std::optional<std::string> nickName;
    std::optional<std::string> password; // nothing fills it; never archived
    std::optional<std::string> phoneNumber;
    std::optional<std::string> ereaCode;
    std::optional<std::string> birthday;
    std::optional<std::string> sex;
    std::optional<std::string> year;
    std::optional<std::string> signature;
    std::optional<std::string> blackUserId = kNotBlacklisted; // as OtherUserEntity::blackUserId
    std::optional<std::string> isCheakHome;
    std::optional<std::string> isSendMessage;
    std::shared_ptr<SchoolEntity> schoolEntity;
    std::shared_ptr<OrganizationEntity> organizationEntity;
    bool isShiXingRemind = false;
    bool isSystemRemind = false;
    bool isVibrationRemind = false;
    bool isUpadateRemind = false;
    bool isVoiceRemind = false;

    static const model::Schema& fields();

    // The embedded user of a "userDTO" dictionary: headImg, userId, name and year, an empty
    // school and an organisation named by the text "organization". Nothing for a value that is
    // not a dictionary.
    static std::shared_ptr<UserInfoEntity> fromUserDTO(const kit::Value& userDTO);
};

} // namespace pellak
