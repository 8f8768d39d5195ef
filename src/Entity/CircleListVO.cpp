#include "Entity/CircleListVO.h"

#include "kit/foundation/Json.h"

namespace pellak {

const model::Schema& CircleGroupVO::fields() {
    static const auto schema = model::schema<CircleGroupVO>("CircleGroupVO")({
        {"strGroupID", &CircleGroupVO::strGroupID, "id"},
        {"name", &CircleGroupVO::name},
        {"icon", &CircleGroupVO::icon},
        {"upload", &CircleGroupVO::upload},
        {"guide", &CircleGroupVO::guide},
    });
    return schema;
}

std::shared_ptr<CircleGroupVO> CircleGroupVO::copy() const {
    auto group = create();
    group->strGroupID = strGroupID;
    group->name = name;
    group->icon = icon;
    group->upload = upload;
    group->guide = guide;
    return group;
}

const model::Schema& InfoVO::fields() {
    static const auto schema = model::schema<InfoVO>("InfoVO")({
        {"type", &InfoVO::type},
        {"idNumber", &InfoVO::idNumber, "id"},
        {"title", &InfoVO::title},
        {"path", &InfoVO::path},
        {"size", &InfoVO::size},
    });
    return schema;
}

const model::Schema& CircleListVO::fields() {
    static const auto schema = model::schema<CircleListVO>("CircleListVO")({
        {"info", &CircleListVO::info},
        {"type", &CircleListVO::type},
        {"groupId", &CircleListVO::groupId},
        {"collected", &CircleListVO::collected},
        {"thumbs", &CircleListVO::thumbs},
        {"thumbed", &CircleListVO::thumbed},
        {"settop", &CircleListVO::settop},
        {"thumbsUser", &CircleListVO::thumbsUser},
        {"commentText", &CircleListVO::commentText},
        {"commented", &CircleListVO::commented},
        {"commentTime", &CircleListVO::commentTime},
    });
    return schema;
}

int CircleListVO::getType() const {
    const int value = type ? kit::Value(*type).intValue() : 0;
    return value >= 1 && value <= 4 ? value : 0;
}

const std::vector<std::shared_ptr<InfoVO>>* CircleListVO::infoArray() {
    if (!infoList_) {
        if (!info) {
            return nullptr;
        }
        infoList_ = InfoVO::listFromArray(kit::json::parse(*info));
    }
    return &*infoList_;
}

void CircleListVO::setInfoArray(std::vector<std::shared_ptr<InfoVO>> list) {
    infoList_ = std::move(list);
}

} // namespace pellak
