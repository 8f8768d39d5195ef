/*
 * Reads one school of the selection list through its schema; num has no row there, so
 * createByDic() leaves it empty.
 */
#include "Entity/SchoolSelectVO.h"

namespace pellak {

const model::Schema& SchoolSelectVO::fields() {
    static const auto schema = model::schema<SchoolSelectVO>("SchoolSelectVO")({
        {"select_id", &SchoolSelectVO::select_id, "id"},
        {"schoolName", &SchoolSelectVO::schoolName, "name"},
        {"clientName", &SchoolSelectVO::clientName, "appName"},
        {"area", &SchoolSelectVO::area},
    });
    return schema;
}

std::shared_ptr<SchoolSelectVO> SchoolSelectVO::createByDic(const kit::Value& dictionary) {
    auto record = create();
    record->fill(dictionary);
    return record;
}

} // namespace pellak
