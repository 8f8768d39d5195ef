/*
 * Holds the rules the applicant screens share for reading records and changing applications. Rows
 * arrive as loose values: the schemas map them to record fields, while the refused check reads the
 * raw row directly. For a change, joinIds() makes the id text, applyChangeParams() builds the
 * request around it, and applyChangeDone() judges the reply.
 */
#include "orgadmin/ApplicantRecords.h"

#include "kit/foundation/UserDefaults.h"
#include "org/OrgCommon.h"

namespace pellak {

const model::Schema& OrgDetailOrgApplyModel::fields() {
    using M = OrgDetailOrgApplyModel;
    // Built on the first call and kept for the life of the program, so returning a reference is
    // sound.
    static const auto schema = model::schema<M>("OrgDetailOrgApplyModel")({
        {"userId", &M::userId},
        {"selected", &M::selected},
        {"name", &M::name},
        {"header", &M::header},
        {"sex", &M::sex},
        {"year", &M::year},
        {"classes", &M::classes},
        {"department", &M::department},
        {"gmtCreate", &M::gmtCreate},
    });
    return schema;
}

const model::Schema& OrgDetailCommunityApplyModel::fields() {
    using M = OrgDetailCommunityApplyModel;
    static const auto schema = model::schema<M>("OrgDetailCommunityApplyModel")({
        {"userId", &M::userId},
        {"selected", &M::selected},
        {"name", &M::name},
        {"header", &M::header},
        {"sex", &M::sex},
        {"year", &M::year},
        {"classes", &M::classes},
        {"department", &M::department},
        {"gmtCreate", &M::gmtCreate},
    });
    return schema;
}

bool applyChangeDone(const kit::Value& reply) {
    // Both parts must hold: error 0 with data 0 means the request was accepted but nothing
    // changed, and counts as not done.
    return orgErrorOf(reply) == 0 && reply["data"].integerValue() >= 1;
}

std::string joinIds(const std::vector<std::string>& ids) {
    std::string joined;
    for (const auto& id : ids) {
        // Empty ids are skipped before the comma is added, so {"7", "", "9"} gives "7,9". A list
        // of only empty ids gives an empty text.
        if (id.empty()) {
            continue;
        }
        if (!joined.empty()) {
            joined += ",";
        }
        joined += id;
    }
    return joined;
}

bool isRefusedRow(const kit::Value& row) {
    return row["selected"].stringValue() == ApplyState::kRefusedText;
}

std::vector<kit::Value> notRefusedRows(const std::vector<kit::Value>& rows) {
    std::vector<kit::Value> kept;
    for (const auto& row : rows) {
        if (!isRefusedRow(row)) {
            kept.push_back(row);
        }
    }
    return kept;
}

// The club routes give an applicant's or member's sex in their own code: "2" a man, "1" a woman
// (the other way round from the account's), anything else unknown (no mark).
std::optional<std::string> sexImageName(const std::optional<std::string>& sex) {
    // An absent optional equals neither text, so it falls through to no mark.
    if (sex == "2") {
        return std::string("male_circle");
    }
    if (sex == "1") {
        return std::string("female_circle");
    }
    return std::nullopt;
}

kit::Dictionary applyChangeParams(const std::string& clubId, const std::string& userIds, int selected,
                                  std::optional<int> push) {
    kit::Dictionary params;
    params.set(
        "schoolId",
        kit::Value(kit::UserDefaults::standard().stringForKey("userSchoolId").value_or(std::string())));
    params.set("clubId", kit::Value(clubId));
    params.set("userId", kit::Value(userIds));
    params.set("selected", kit::Value(selected));
    if (push) {
        params.set("push", kit::Value(*push));
    }
    return params;
}

} // namespace pellak
