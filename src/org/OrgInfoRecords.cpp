/*
 * Ties the members of the club information records to their keys, with one schema for each record.
 * Each fields() builds its schema on the first call and returns the same object from then on, so
 * callers may keep the reference. A new member needs its own entry here, or the schema does not
 * know it.
 */
#include "org/OrgInfoRecords.h"

namespace pellak {

const model::Schema& OrgDetailInfoTopLevelModel::fields() {
    using M = OrgDetailInfoTopLevelModel;
    static const auto schema = model::schema<M>("OrgDetailInfoTopLevelModel")({
        {"userId", &M::userId},
        {"name", &M::name},
        {"sex", &M::sex},
        {"header", &M::header},
        {"beforepId", &M::beforepId},
        {"position", &M::position},
    });
    return schema;
}

const model::Schema& OrgDetailInfoNormalLevelModel::fields() {
    using M = OrgDetailInfoNormalLevelModel;
    static const auto schema = model::schema<M>("OrgDetailInfoNormalLevelModel")({
        {"userId", &M::userId},
        {"name", &M::name},
        {"sex", &M::sex},
        {"header", &M::header},
        {"beforepId", &M::beforepId},
        {"position", &M::position},
    });
    return schema;
}

const model::Schema& OrgDetailInfoPositionModel::fields() {
    using M = OrgDetailInfoPositionModel;
    // The third value ties positionId to the key "id" instead of the member's own name.
    static const auto schema = model::schema<M>("OrgDetailInfoPositionModel")({
        {"positionId", &M::positionId, "id"},
        {"level", &M::level},
        {"name", &M::name},
    });
    return schema;
}

const model::Schema& OrgDetailInfoCellEditModel::fields() {
    using M = OrgDetailInfoCellEditModel;
    static const auto schema = model::schema<M>("OrgDetailInfoCellEditModel")({
        {"choseId", &M::choseId, "id"},
        {"name", &M::name},
    });
    return schema;
}

} // namespace pellak
