/*
 * Describes the two activity records to the model layer, one table of names and member pointers
 * for each. Each fields() builds its table on the first call and hands out the same object by
 * reference from then on. The body's table adds the reply's key to every entry, while the row's
 * table gives names and members alone.
 */
#include "activity/ActivityRecords.h"

#include "Entity/ServerTexts.h"

namespace pellak {

// The third text of an entry is the reply's key, so "title" fills userTitle. "startTime" and
// "StartTime" differ only in their first letter and fill separate members, so the case of these
// keys must be kept.
const model::Schema& UserActivityInfo::fields() {
    static const auto schema = model::schema<UserActivityInfo>("UserActivityInfo")({
        {"userActivityId", &UserActivityInfo::userActivityId, "id"},
        {"userTitle", &UserActivityInfo::userTitle, "title", ServerTexts::kName},
        {"userListImage", &UserActivityInfo::userListImage, "listImage"},
        {"userStartTime", &UserActivityInfo::userStartTime, "startTime"},
        {"userEndTime", &UserActivityInfo::userEndTime, "endTime"},
        {"userPlace", &UserActivityInfo::userPlace, "place"},
        {"userImage", &UserActivityInfo::userImage, "image"},
        {"userText", &UserActivityInfo::userText, "text", ServerTexts::kDescription},
        {"userGmtCreate", &UserActivityInfo::userGmtCreate, "gmtCreate"},
        {"userUStartTime", &UserActivityInfo::userUStartTime, "StartTime"},
        {"userUEndTime", &UserActivityInfo::userUEndTime, "EndTime"},
        {"userCommentCount", &UserActivityInfo::userCommentCount, "commentCount"},
        {"userPeopleCount", &UserActivityInfo::userPeopleCount, "peopleCount"},
    });
    return schema;
}

// A member added to the record becomes part of the schema only when it is listed here as well.
// activityInfo is the one entry that holds another record, the activity's body, rather than a
// plain value.
const model::Schema& UserHotActivityInfoModel::fields() {
    using M = UserHotActivityInfoModel;
    static const auto schema = model::schema<M>("UserHotActivityInfoModel")({
        {"activityId", &M::activityId},
        {"schoolId", &M::schoolId},
        {"sponsor", &M::sponsor},
        {"typeId", &M::typeId},
        {"online", &M::online},
        {"vote", &M::vote},
        {"people", &M::people},
        {"signin", &M::signin},
        {"attend", &M::attend},
        {"attendStartTime", &M::attendStartTime},
        {"attendEndTime", &M::attendEndTime},
        {"audit", &M::audit},
        {"commentType", &M::commentType},
        {"evaluate", &M::evaluate},
        {"volunteer", &M::volunteer},
        {"status", &M::status},
        {"browse", &M::browse},
        {"userId", &M::userId},
        {"sponsorName", &M::sponsorName},
        {"typeName", &M::typeName},
        {"onlineName", &M::onlineName},
        {"voteName", &M::voteName},
        {"evaluateName", &M::evaluateName},
        {"activityInfo", &M::activityInfo},
        {"auditedStatus", &M::auditedStatus},
        {"recommend", &M::recommend},
        {"hot", &M::hot},
    });
    return schema;
}

} // namespace pellak
