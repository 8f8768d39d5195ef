/*
 * Holds the plain data of one list row and of the activity it stands for. The row reaches its body
 * through a shared pointer, and both types offer a static schema that ties their members to names.
 * Almost all values are optional texts, so a value that is absent can be told from one that is
 * empty.
 */
#pragma once
// The participant's activity records, read from the lists' rows: one row (UserHotActivityInfoModel)
// and its activity body (UserActivityInfo), whose fields are named apart from the reply's keys.

#include "Entity/ModelBase.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace pellak {

// Times and counts are kept as text as well, so code that wants to calculate with them has to
// convert them and allow for a missing value.
struct UserActivityInfo : Record<UserActivityInfo> {
    std::optional<std::string> userActivityId;
    std::optional<std::string> userTitle;
    std::optional<std::string> userListImage;
    std::optional<std::string> userStartTime;
    std::optional<std::string> userEndTime;
    std::optional<std::string> userPlace;
    std::optional<std::string> userImage;
    std::optional<std::string> userText;
    std::optional<std::string> userGmtCreate;
    // The reply also carries "StartTime" and "EndTime", capitalised, beside "startTime" and "endTime".
    std::optional<std::string> userUStartTime;
    std::optional<std::string> userUEndTime;
    std::optional<std::string> userCommentCount;
    std::optional<std::string> userPeopleCount;
    static const model::Schema& fields();
};

struct UserHotActivityInfoModel : Record<UserHotActivityInfoModel> {
    std::optional<std::string> activityId;
    std::optional<std::string> schoolId;
    std::optional<std::string> sponsor;
    std::optional<std::string> typeId;
    std::optional<std::string> online;
    std::optional<std::string> vote;
    std::optional<std::string> people;
    std::optional<std::string> signin;
    std::optional<std::string> attend;
    std::optional<std::string> attendStartTime;
    std::optional<std::string> attendEndTime;
    std::optional<std::string> audit;
    std::optional<std::string> commentType;
    std::optional<std::string> evaluate;
    std::optional<std::string> volunteer;
    std::optional<std::string> status;
    std::optional<std::string> browse;
    std::optional<std::string> userId;
    std::optional<std::string> sponsorName;
    std::optional<std::string> typeName;
    std::optional<std::string> onlineName;
    std::optional<std::string> voteName;
    std::optional<std::string> evaluateName;
    // Null until a body is assigned, so test it before reading through it.
    std::shared_ptr<UserActivityInfo> activityInfo;
    // These three are plain integers that start at 0: unlike with the optional texts above, a
    // value that was never set looks the same as a real zero.
    std::int64_t auditedStatus = 0;
    std::int64_t recommend = 0;
    std::int64_t hot = 0;
    static const model::Schema& fields();
};

} // namespace pellak
