#pragma once
// OtherUserEntity: another user's profile, filled from the "obj" of the other-user reply.

#include "Entity/ModelBase.h"
#include "Entity/UserInfoEntity.h"

#include <cstdint>
#include <optional>
#include <string>

namespace pellak {

struct OtherUserEntity : Record<OtherUserEntity> {
    std::optional<std::string> schoolName;
    // Any value but "0" means the viewer has blacklisted the user and the page hides its
    // send-message button; a reply without the field leaves "0".
    std::optional<std::string> blackUserId = kNotBlacklisted;
    std::optional<std::string> nickName;
    std::optional<std::string> name; // the query does not fill it
    std::optional<std::string> className;
    std::optional<std::string> grade;
    std::optional<std::string> organizationName;
    std::optional<std::string> professionalName;
    std::int32_t sex = 0; // 1 male, 2 female
    std::optional<std::string> headImageUrl;

    static const model::Schema& fields();

    void setNamePage() {}
};

} // namespace pellak
