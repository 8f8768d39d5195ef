/*
 * Ties the keys of the list reply to the members of the record structs, one schema per struct. The
 * records nest: a page holds its rows and its paging state, a row holds its activity body, and the
 * body holds its sign-in state. A key missing from these tables has no member to land in, so a new
 * field needs both a member and an entry here.
 */
#include "activity/AdminActivityRecords.h"

#include "Entity/ServerTexts.h"

namespace pellak {

const model::Schema& zt::fields() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid; the language guarantees one construction even when first calls race.
    static const auto schema = model::schema<zt>("zt")({
        {"type", &zt::type},
        {"isbegin", &zt::isbegin},
        {"sum", &zt::sum},
    });
    return schema;
}

const model::Schema& pager::fields() {
    static const auto schema = model::schema<pager>("pager")({
        {"status", &pager::status},
        {"erro", &pager::erro},
    });
    return schema;
}

const model::Schema& ActivityInfo::fields() {
    using M = ActivityInfo;
    // A third entry names the reply's key where it differs from the member: "_start_time" fills
    // full_start_time, while plain "start_time" fills start_time. A nullptr there keeps the first
    // name as the key and only makes room for the fourth entry.
    static const auto schema = model::schema<M>("ActivityInfo")({
        {"activity_id", &M::activity_id, "id"},
        {"title", &M::title, nullptr, ServerTexts::kName},
        {"list_image", &M::list_image},
        {"start_time", &M::start_time},
        {"end_time", &M::end_time},
        {"place", &M::place},
        {"image", &M::image},
        {"text", &M::text, nullptr, ServerTexts::kDescription},
        {"gmt_create", &M::gmt_create},
        {"full_start_time", &M::full_start_time, "_start_time"},
        {"full_end_time", &M::full_end_time, "_end_time"},
        {"comment_count", &M::comment_count},
        {"people_count", &M::people_count},
        {"activitymethodtype", &M::activitymethodtype},
        {"zt", &M::zt},
        {"sponsor_name", &M::sponsor_name},
        {"type_name", &M::type_name},
        {"online_name", &M::online_name},
        {"vote_name", &M::vote_name},
        {"evaluate_name", &M::evaluate_name},
        {"recommend", &M::recommend},
    });
    return schema;
}

const model::Schema& Acitivities::fields() {
    using M = Acitivities;
    // Here activity_id is read under its own name, not from "id" as in the body. The five names
    // from sponsor_name to evaluate_name exist in both records as separate members, so a value in
    // one says nothing about the other.
    static const auto schema = model::schema<M>("Acitivities")({
        {"sponsor_name", &M::sponsor_name},
        {"type_name", &M::type_name},
        {"online_name", &M::online_name},
        {"vote_name", &M::vote_name},
        {"evaluate_name", &M::evaluate_name},
        {"activity_id", &M::activity_id},
        {"school_id", &M::school_id},
        {"sponsor", &M::sponsor},
        {"type_id", &M::type_id},
        {"online", &M::online},
        {"vote", &M::vote},
        {"people", &M::people},
        {"signin", &M::signin},
        {"attend", &M::attend},
        {"attend_start_time", &M::attend_start_time},
        {"attend_end_time", &M::attend_end_time},
        {"audit", &M::audit},
        {"comment_type", &M::comment_type},
        {"evaluate", &M::evaluate},
        {"volunteer", &M::volunteer},
        {"status", &M::status},
        {"browse", &M::browse},
        {"user_id", &M::user_id},
        {"activity_info", &M::activity_info},
    });
    return schema;
}

const model::Schema& AdminActivitiesInfoModel::fields() {
    using M = AdminActivitiesInfoModel;
    static const auto schema = model::schema<M>("AdminActivitiesInfoModel")({
        {"currentSchoolId", &M::currentSchoolId},
        {"activities", &M::activities},
        {"pager", &M::pager},
    });
    return schema;
}

} // namespace pellak
