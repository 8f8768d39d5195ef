#pragma once
// FindLostEntity: one lost-and-found notice of a list ("lostFundDTOList" entries);
// FindLostDatailEntity: the notice's detail.

#include "Entity/ModelBase.h"
#include "Entity/PhotoEntity.h"
#include "Entity/UserInfoEntity.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pellak {

struct FindLostEntity : Record<FindLostEntity> {
    std::optional<std::string> idNumber;
    std::int64_t type = 0; // 1 found notice (the reply's "type" is "found"), 0 lost notice
    std::optional<std::string> name;
    std::optional<std::string> status; // "ongoing", or "back" once returned or claimed
    std::optional<std::string> detail;
    std::optional<std::string> gmtCreate;
    std::shared_ptr<UserInfoEntity> userInfo;         // from "userDTO"
    std::vector<std::shared_ptr<PhotoEntity>> photos; // from "imgDTOList"
    std::int64_t collectId = 0; // 0 not collected; also the collected list's paging cursor

    static const model::Schema& fields();
};

struct FindLostDatailEntity : Record<FindLostDatailEntity, FindLostEntity> {
    std::optional<std::string> schoolId;
    std::optional<std::string> time;
    std::optional<std::string> location;
    std::optional<std::string> tel;
    kit::Array commendList;
    std::int64_t commentNumber = 0;

    static const model::Schema& fields();

    // The notice's detail from the reply's "obj" (schoolId and commendList stay unset). Nothing
    // for a value that is not a dictionary.
    static std::shared_ptr<FindLostDatailEntity> fromDetail(const kit::Value& obj);
};

} // namespace pellak
