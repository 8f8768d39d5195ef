/*
 * Turns a tip object into a GuideTipsVO; the record is made before it is filled, and fill ignores
 * anything but a dictionary, so other input gives an untouched record.
 */
#include "Entity/GuideTipsVO.h"

#include "Entity/ServerTexts.h"

namespace pellak {

const model::Schema& GuideTipsVO::fields() {
    static const auto schema = model::schema<GuideTipsVO>("GuideTipsVO")({
        {"guideid", &GuideTipsVO::guideid, "id"},
        {"type", &GuideTipsVO::type},
        {"data", &GuideTipsVO::data},
        {"text", &GuideTipsVO::text, nullptr, ServerTexts::kTip},
    });
    return schema;
}

std::shared_ptr<GuideTipsVO> GuideTipsVO::createByDic(const kit::Value& dictionary) {
    auto record = create();
    record->fill(dictionary);
    return record;
}

} // namespace pellak
