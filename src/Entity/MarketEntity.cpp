/*
 * Describes how goods replies map onto the list and detail records, and builds each from its own
 * reply. Both builders refuse a value that is not a dictionary and then fill only the fields they
 * name, so other values in the reply are ignored. The detail record extends the list record, and
 * its builder names fields of both.
 */
#include "Entity/MarketEntity.h"

#include "Entity/ServerTexts.h"

namespace pellak {

const model::Schema& MarketEntity::fields() {
    static const auto schema = model::schema<MarketEntity>("MarketEntity")({
        {"idNumber", &MarketEntity::idNumber, "id"},
        {"name", &MarketEntity::name, nullptr, ServerTexts::kName},
        {"price", &MarketEntity::price},
        {"listImg", &MarketEntity::listImg},
        {"imgDTOList", &MarketEntity::imgDTOList},
        {"collectId", &MarketEntity::collectId},
        {"userInfo", &MarketEntity::userInfo, "userDTO", &UserInfoEntity::fromUserDTO},
        {"gmtCreate", &MarketEntity::gmtCreate},
        {"status", &MarketEntity::status},
        {"recommend", &MarketEntity::recommend},
        {"seeNumber", &MarketEntity::seeNumber},
    });
    return schema;
}

const model::Schema& MarketDatailEntity::fields() {
    static const auto schema = model::schema<MarketDatailEntity>("MarketDatailEntity")({
        {"schoolId", &MarketDatailEntity::schoolId},
        {"type", &MarketDatailEntity::type},
        {"time", &MarketDatailEntity::time},
        {"location", &MarketDatailEntity::location},
        {"tel", &MarketDatailEntity::tel},
        {"commendList", &MarketDatailEntity::commendList},
        {"detail", &MarketDatailEntity::detail, nullptr, ServerTexts::kDescription},
        {"photos", &MarketDatailEntity::photos, "imgDTOList"},
        {"commentNumber", &MarketDatailEntity::commentNumber},
    });
    return schema;
}

std::shared_ptr<MarketEntity> MarketEntity::fromListItem(const kit::Value& item) {
    if (!item.isDictionary()) {
        return nullptr;
    }
    auto goods = create();
    // These are field names, not reply keys: "idNumber" is read from the reply's "id".
    goods->fill(item,
                {"idNumber", "name", "price", "listImg", "status", "seeNumber", "recommend", "imgDTOList"});
    return goods;
}

std::shared_ptr<MarketDatailEntity> MarketDatailEntity::fromDetail(const kit::Value& obj) {
    if (!obj.isDictionary()) {
        return nullptr;
    }
    auto goods = create();
    // Both photos and the inherited imgDTOList map to the key "imgDTOList". Only photos is named
    // here, so the pictures are read once and the inherited list stays empty. A name missing from
    // the schema would be skipped without a sign.
    goods->fill(obj, {"idNumber", "name", "detail", "status", "price", "listImg", "tel", "type", "gmtCreate",
                      "time", "userInfo", "collectId", "commentNumber", "seeNumber", "photos"});
    return goods;
}

} // namespace pellak
