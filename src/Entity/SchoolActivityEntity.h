#pragma once
// SchoolActivityEntity: one campus activity, as the native activity lists, the activity detail
// and the discovery page show it.

#include "Entity/ModelBase.h"
#include "Entity/UserInfoEntity.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pellak {

struct SchoolActivityEntity : Record<SchoolActivityEntity> {
    std::optional<std::string> idNumber; // from "id"
    std::optional<std::string> createDate;
    std::optional<std::string> descriptionMy; // from "description"
    std::optional<std::string> image;
    std::optional<std::string> activityType;
    std::optional<std::string> startTime;
    std::optional<std::string> endTime;
    std::optional<std::string> place;
    std::optional<std::string> createTime;
    std::optional<std::string> name;
    std::optional<std::string> userId;
    std::optional<std::string> listImage;
    std::optional<std::string> guide;
    std::shared_ptr<UserInfoEntity> userInfo; // the publisher, from "sendUserDTO"
    std::int64_t schoolId = 0;                // 0: off campus
    std::int64_t isSchool = 0;                // 1: a school activity
    std::int64_t commentNumber = 0;
    std::int64_t partNumber = 0;
    std::int64_t joinNum = 0;
    std::int64_t joinId = 0; // 0: the user has not joined
    std::int64_t collectId = 0;
    std::int64_t myJoinActivityNum = 0;
    std::int64_t myCollectActivityNum = 0;
    std::int64_t totalNumber = 0;
    bool result = false;
    kit::Array imgList;
    std::vector<std::shared_ptr<UserInfoEntity>> partUserList;
    std::optional<std::string> listShowTime;
    std::optional<std::string> detailShowTime;
    kit::Array commendList;
    std::optional<std::string> activityStatus;

    static const model::Schema& fields();

    // The key map of the fields, which also pairs categoryId with "id"; the class has no such
    // property, so that pair reads nothing.
    static kit::Dictionary map();

    // The activities of a list reply: its "activityDTO" entries, each carrying the page totals
    // "totalNumber", "myJoinActivityNum" and "myCollectActivityNum" of the reply.
    static std::vector<std::shared_ptr<SchoolActivityEntity>> listFromReply(const kit::Value& reply);
};

} // namespace pellak
