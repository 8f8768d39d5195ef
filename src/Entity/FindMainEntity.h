#pragma once
// The discovery page: FindMainEntity holds its five lists (top banners, activities, interest
// keywords, latest lost-and-found notices, goods) and rebuilds itself from the last discovery
// reply, kept whole under the user default "kFindMainInfo".

#include "Entity/ModelBase.h"
#include "Entity/SchoolActivityEntity.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pellak {

inline constexpr const char* kFindMainInfoKey = "kFindMainInfo";

struct FindMainTopEntity : Record<FindMainTopEntity> {
    std::optional<std::string> idNumber;
    std::optional<std::string> topOrder;
    std::optional<std::string> type;
    std::optional<std::string> imgPath;
    std::string guide; // empty when the reply has none

    static const model::Schema& fields();
};

struct FindMainInterestEntity : Record<FindMainInterestEntity> {
    std::optional<std::string> idNumber;
    std::optional<std::string> keyWord;
    std::optional<std::string> color;

    static const model::Schema& fields();
};

struct FindMainLostFundEntity : Record<FindMainLostFundEntity> {
    std::optional<std::string> idNumber;
    std::optional<std::string> type; // the notice's type text as the server sends it
    std::optional<std::string> name;

    static const model::Schema& fields();
};

struct FindMainMarketEntity : Record<FindMainMarketEntity> {
    std::optional<std::string> idNumber;
    std::optional<std::string> order;
    std::optional<std::string> imgPath;
    std::optional<std::string> price;
    std::optional<std::string> name;

    static const model::Schema& fields();
};

struct FindMainEntity : Record<FindMainEntity> {
    std::vector<std::shared_ptr<FindMainTopEntity>> discoverTopDTOList;
    std::vector<std::shared_ptr<SchoolActivityEntity>> activityDTOList;
    std::vector<std::shared_ptr<FindMainInterestEntity>> interestClassDTOList;
    std::vector<std::shared_ptr<FindMainLostFundEntity>> lostFundDTOList;
    std::vector<std::shared_ptr<FindMainMarketEntity>> schoolMarketDTOList;

    static const model::Schema& fields();

    // The page built from a discovery reply, which is kept under "kFindMainInfo" (JSON nulls
    // included). Nothing, and nothing kept, when the reply is not a dictionary. A missing or null
    // list gives an empty list.
    static std::shared_ptr<FindMainEntity> createWithDic(const kit::Value& dictionary);
    // The page built from the kept reply; nothing when none is kept.
    static std::shared_ptr<FindMainEntity> createWithDefultCache();
    // Forgets the kept reply.
    static void clearFindMainEntity();
};

} // namespace pellak
