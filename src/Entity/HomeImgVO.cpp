/*
 * Reads the home picture and its tap action, keeping the action both as a nested record and as
 * fields of the picture itself.
 */
#include "Entity/HomeImgVO.h"

namespace pellak {

const model::Schema& HomeImgVO::fields() {
    static const auto schema = model::schema<HomeImgVO>("HomeImgVO")({
        {"img", &HomeImgVO::img},
        {"clickIos", &HomeImgVO::clickIos},
    });
    return schema;
}

std::shared_ptr<HomeImgVO> HomeImgVO::createHomeImgByDic(const kit::Value& dictionary) {
    auto picture = create();
    const kit::Value ios = dictionary["ios"];
    if (!ios.isDictionary()) {
        return picture;
    }
    // Only "img" is filled by name, because the action sits under another key than clickIos.
    picture->fill(ios, {"img"});
    kit::Value action = ios["click"];
    if (!action.isDictionary()) {
        action = ios[" click"];
    }
    if (action.isDictionary()) {
        picture->clickIos = ClickIOSVO::createByDic(action);
        picture->copyClickFields(action);
    }
    return picture;
}

} // namespace pellak
