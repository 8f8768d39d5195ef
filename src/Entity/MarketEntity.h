#pragma once
// MarketEntity: one goods item of the market lists ("commodityDTO" entries, or "obj" entries of
// the collected list); MarketDatailEntity: the goods detail.

#include "Entity/ModelBase.h"
#include "Entity/PhotoEntity.h"
#include "Entity/UserInfoEntity.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pellak {

struct MarketEntity : Record<MarketEntity> {
    std::optional<std::string> idNumber;
    std::optional<std::string> name;
    std::optional<std::string> price; // shown as "￥%@"
    std::optional<std::string> listImg;
    std::vector<std::shared_ptr<PhotoEntity>> imgDTOList;
    std::int64_t collectId = 0;               // 0 not collected, else the user's collection entry
    std::shared_ptr<UserInfoEntity> userInfo; // the seller, from "userDTO"
    std::optional<std::string> gmtCreate;
    std::optional<std::string> status; // "在售", "已下架" or "已售出"
    bool recommend = false;            // recommended goods give no paging identifier
    std::optional<std::string> seeNumber;

    static const model::Schema& fields();

    // A goods of a market list reply: the fields a list row shows (idNumber, name, price,
    // listImg, status, seeNumber, recommend and the photos); the seller and the rest stay unset.
    // Nothing for a value that is not a dictionary.
    static std::shared_ptr<MarketEntity> fromListItem(const kit::Value& item);
};

struct MarketDatailEntity : Record<MarketDatailEntity, MarketEntity> {
    std::optional<std::string> schoolId;
    std::optional<std::string> type;
    std::optional<std::string> time;
    std::optional<std::string> location;
    std::optional<std::string> tel;
    kit::Array commendList;
    std::optional<std::string> detail;
    std::vector<std::shared_ptr<PhotoEntity>> photos; // from "imgDTOList"
    std::int64_t commentNumber = 0;

    static const model::Schema& fields();

    // The goods detail from the reply's "obj"; imgDTOList, recommend, location, schoolId and
    // commendList stay unset. Nothing for a value that is not a dictionary.
    static std::shared_ptr<MarketDatailEntity> fromDetail(const kit::Value& obj);
};

} // namespace pellak
