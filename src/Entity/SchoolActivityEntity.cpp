/*
 * Ties an activity's properties to the keys of a server reply and builds activity records from a
 * list reply. The schema in fields() drives the reading: fill() looks up the listed properties
 * there, and map() hands out the same pairs with one addition. listFromReply() runs fill() twice
 * on each record, first on the entry and then on the reply around it.
 */
#include "Entity/SchoolActivityEntity.h"

#include "Entity/ServerTexts.h"

namespace pellak {

// Built on the first call and shared afterwards. The third column gives the reply key where it
// differs from the property name; nullptr keeps the property name, so that a text bound can follow
// in the fourth.
const model::Schema& SchoolActivityEntity::fields() {
    static const auto schema = model::schema<SchoolActivityEntity>("SchoolActivityEntity")({
        {"idNumber", &SchoolActivityEntity::idNumber, "id"},
        {"createDate", &SchoolActivityEntity::createDate},
        {"descriptionMy", &SchoolActivityEntity::descriptionMy, "description", ServerTexts::kDescription},
        {"image", &SchoolActivityEntity::image},
        {"activityType", &SchoolActivityEntity::activityType},
        {"startTime", &SchoolActivityEntity::startTime},
        {"endTime", &SchoolActivityEntity::endTime},
        {"place", &SchoolActivityEntity::place},
        {"createTime", &SchoolActivityEntity::createTime},
        {"name", &SchoolActivityEntity::name, nullptr, ServerTexts::kName},
        {"userId", &SchoolActivityEntity::userId},
        {"listImage", &SchoolActivityEntity::listImage},
        {"guide", &SchoolActivityEntity::guide},
        {"userInfo", &SchoolActivityEntity::userInfo, "sendUserDTO"},
        {"schoolId", &SchoolActivityEntity::schoolId},
        {"isSchool", &SchoolActivityEntity::isSchool},
        {"commentNumber", &SchoolActivityEntity::commentNumber},
        {"partNumber", &SchoolActivityEntity::partNumber},
        {"joinNum", &SchoolActivityEntity::joinNum},
        {"joinId", &SchoolActivityEntity::joinId},
        {"collectId", &SchoolActivityEntity::collectId},
        {"myJoinActivityNum", &SchoolActivityEntity::myJoinActivityNum},
        {"myCollectActivityNum", &SchoolActivityEntity::myCollectActivityNum},
        {"totalNumber", &SchoolActivityEntity::totalNumber},
        {"result", &SchoolActivityEntity::result},
        {"imgList", &SchoolActivityEntity::imgList},
        {"partUserList", &SchoolActivityEntity::partUserList},
        {"listShowTime", &SchoolActivityEntity::listShowTime},
        {"detailShowTime", &SchoolActivityEntity::detailShowTime},
        {"commendList", &SchoolActivityEntity::commendList},
        {"activityStatus", &SchoolActivityEntity::activityStatus},
    });
    return schema;
}

kit::Dictionary SchoolActivityEntity::map() {
    kit::Dictionary pairs = fields().map();
    pairs.set("categoryId", "id");
    return pairs;
}

std::vector<std::shared_ptr<SchoolActivityEntity>>
SchoolActivityEntity::listFromReply(const kit::Value& reply) {
    std::vector<std::shared_ptr<SchoolActivityEntity>> list;
    // A reply without an "activityDTO" array gives an empty list, not an error.
    const std::optional<kit::Array> entries = reply["activityDTO"].array();
    if (!entries) {
        return list;
    }
    for (const kit::Value& entry : *entries) {
        // Entries of another kind are dropped, so the list can be shorter than the array.
        if (!entry.isDictionary()) {
            continue;
        }
        auto activity = create();
        // These are property names, not reply keys: "idNumber" reads "id". Properties left out,
        // such as userInfo and joinId, keep their defaults.
        activity->fill(entry, {"listImage", "idNumber", "schoolId", "isSchool", "joinNum", "createTime",
                               "descriptionMy", "image", "activityType", "startTime", "endTime", "place",
                               "name", "listShowTime", "detailShowTime", "activityStatus"});
        // The totals stand beside the array, so they are read from the reply and repeated: with a
        // totalNumber of 40 and two entries, both records carry 40. An empty list carries no
        // totals.
        activity->fill(reply, {"totalNumber", "myJoinActivityNum", "myCollectActivityNum"});
        list.push_back(std::move(activity));
    }
    return list;
}

} // namespace pellak
