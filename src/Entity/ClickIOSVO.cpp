/*
 * Ties a tap action's fields to their reply keys and builds records either from a reply object or
 * from three loose texts.
 */
#include "Entity/ClickIOSVO.h"

namespace pellak {

const model::Schema& ClickIOSVO::fields() {
    static const auto schema = model::schema<ClickIOSVO>("ClickIOSVO")({
        {"click_id", &ClickIOSVO::click_id, "id"},
        {"type", &ClickIOSVO::type},
        {"data", &ClickIOSVO::data},
        {"newdata", &ClickIOSVO::newdata},
        {"dataId", &ClickIOSVO::dataId},
        {"descriptionC", &ClickIOSVO::descriptionC, "description"},
        {"nameClick", &ClickIOSVO::nameClick},
    });
    return schema;
}

std::shared_ptr<ClickIOSVO> ClickIOSVO::createByDic(const kit::Value& dictionary) {
    auto action = create();
    // The list holds field names, not reply keys: "descriptionC" is filled from "description".
    // Since nameClick is not listed, a "nameClick" key in the object has no effect, although the
    // table has an entry for it.
    action->fill(dictionary, {"click_id", "type", "data", "newdata", "dataId", "descriptionC"});
    return action;
}

std::shared_ptr<ClickIOSVO> ClickIOSVO::createByType(const std::optional<std::string>& type,
                                                     const std::optional<std::string>& data,
                                                     const std::optional<std::string>& dataID) {
    auto action = create();
    action->type = type;
    action->data = data;
    action->dataId = dataID;
    return action;
}

void ClickIOSVO::copyClickFields(const kit::Value& action) {
    fill(action, {"click_id", "type", "data", "dataId", "descriptionC"});
}

} // namespace pellak
