/*
 * Ties lost-and-found notices to their reply keys, for the list and for the detail. The detail
 * record extends the list record, so its own table holds just the additional fields, while
 * fromDetail fills fields of both tables in one call. The sender and the notice's kind go through
 * converters.
 */
#include "Entity/FindLostEntity.h"

#include "Entity/ServerTexts.h"

namespace pellak {

namespace {

// text() gives a null pointer for a value that is not a text, so the pointer is tested before it
// is read. "found" gives 1; "lost", a number or a missing value gives 0. The comparison is exact,
// so "Found" gives 0 too.
std::int64_t foundType(const kit::Value& type) {
    const std::string* text = type.text();
    return text && *text == "found" ? 1 : 0;
}

} // namespace

const model::Schema& FindLostEntity::fields() {
    static const auto schema = model::schema<FindLostEntity>("FindLostEntity")({
        {"idNumber", &FindLostEntity::idNumber, "id"},
        {"type", &FindLostEntity::type, "type", &foundType},
        {"name", &FindLostEntity::name, nullptr, ServerTexts::kName},
        {"status", &FindLostEntity::status},
        {"detail", &FindLostEntity::detail, nullptr, ServerTexts::kDescription},
        {"gmtCreate", &FindLostEntity::gmtCreate},
        {"userInfo", &FindLostEntity::userInfo, "userDTO", &UserInfoEntity::fromUserDTO},
        {"photos", &FindLostEntity::photos, "imgDTOList"},
        {"collectId", &FindLostEntity::collectId},
    });
    return schema;
}

const model::Schema& FindLostDatailEntity::fields() {
    static const auto schema = model::schema<FindLostDatailEntity>("FindLostDatailEntity")({
        {"schoolId", &FindLostDatailEntity::schoolId},
        {"time", &FindLostDatailEntity::time},
        {"location", &FindLostDatailEntity::location},
        {"tel", &FindLostDatailEntity::tel},
        {"commendList", &FindLostDatailEntity::commendList},
        {"commentNumber", &FindLostDatailEntity::commentNumber},
    });
    return schema;
}

// Callers have to test the result, since a reply without a usable "obj" gives a null pointer and
// not an empty notice.
std::shared_ptr<FindLostDatailEntity> FindLostDatailEntity::fromDetail(const kit::Value& obj) {
    if (!obj.isDictionary()) {
        return nullptr;
    }
    auto notice = create();
    notice->fill(obj, {"type", "idNumber", "name", "detail", "gmtCreate", "location", "tel", "status", "time",
                       "userInfo", "collectId", "commentNumber", "photos"});
    return notice;
}

} // namespace pellak
