#include "Entity/ModuleVO.h"

namespace pellak {

const model::Schema& ModuleVO::fields() {
    static const auto schema = model::schema<ModuleVO>("ModuleVO")({
        {"module_code", &ModuleVO::module_code, "moduleCode"},
        {"school_id", &ModuleVO::school_id, "schoolId"},
        {"isnew", &ModuleVO::isnew},
        {"authed", &ModuleVO::authed},
        {"identity", &ModuleVO::identity},
        {"message", &ModuleVO::message},
        {"regular", &ModuleVO::regular},
        {"name", &ModuleVO::name},
        {"ic", &ModuleVO::ic},
        {"clickIos", &ModuleVO::clickIos},
    });
    return schema;
}

std::shared_ptr<ModuleVO> ModuleVO::createModuleByDic(const kit::Value& dictionary) {
    if (!dictionary.isDictionary()) {
        return nullptr;
    }
    auto module = create();
    // The module's own action fields come from its nested action only, never from keys of the
    // module object that happen to share their names.
    module->fill(dictionary, {"module_code", "school_id", "isnew", "authed", "identity", "message", "regular",
                              "name", "ic"});
    const kit::Value action = dictionary["clickIos"];
    if (action.isDictionary()) {
        module->clickIos = ClickIOSVO::createByDic(action);
        module->clickIos->nameClick = module->name;
        module->copyClickFields(action);
    }
    return module;
}

} // namespace pellak
