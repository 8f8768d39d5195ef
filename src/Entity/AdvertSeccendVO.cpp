#include "Entity/AdvertSeccendVO.h"

#include "kit/foundation/DateFormatter.h"

namespace pellak {

namespace {

std::optional<kit::Date> readTime(const std::optional<std::string>& text) {
    if (!text || text->empty()) {
        return std::nullopt;
    }
    return kit::DateFormatter("yyyy-MM-dd HH:mm:ss").dateFromString(*text);
}

} // namespace

const model::Schema& AdvertSeccendVO::fields() {
    static const auto schema = model::schema<AdvertSeccendVO>("AdvertSeccendVO")({
        {"advertSeccendId", &AdvertSeccendVO::advertSeccendId, "id"},
        {"advtitle", &AdvertSeccendVO::advtitle, "title"},
        {"schoolId", &AdvertSeccendVO::schoolId},
        {"img", &AdvertSeccendVO::img},
        {"showTimes", &AdvertSeccendVO::showTimes},
        {"beginTimes", &AdvertSeccendVO::beginTimes, "beginTime"},
        {"endTimes", &AdvertSeccendVO::endTimes, "endTime"},
        {"showCount", &AdvertSeccendVO::showCount},
        {"keep", &AdvertSeccendVO::keep},
        {"from", &AdvertSeccendVO::from},
        {"clickCount", &AdvertSeccendVO::clickCount},
        {"clickId", &AdvertSeccendVO::clickId},
        {"click", &AdvertSeccendVO::click},
    });
    return schema;
}

std::shared_ptr<AdvertSeccendVO> AdvertSeccendVO::createByDic(const kit::Value& dictionary) {
    auto advert = create();
    // The advert's own "id" is its advert id; its action fields come from the nested action only.
    advert->fill(dictionary, {"advertSeccendId", "advtitle", "schoolId", "img", "showTimes", "beginTimes",
                              "endTimes", "showCount", "keep", "from", "clickCount", "clickId"});
    const kit::Value action = dictionary["click"];
    if (action.isDictionary()) {
        advert->click = ClickIOSVO::createByDic(action);
        advert->copyClickFields(action);
    }
    return advert;
}

std::optional<kit::Date> AdvertSeccendVO::beginDate() const {
    return readTime(beginTimes);
}

std::optional<kit::Date> AdvertSeccendVO::endDate() const {
    return readTime(endTimes);
}

} // namespace pellak
