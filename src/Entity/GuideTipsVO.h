#pragma once
// GuideTipsVO: one first-use tip of the home screen: where its bubble points and what it says.

#include "Entity/ModelBase.h"

#include <memory>
#include <optional>
#include <string>

namespace pellak {

struct GuideTipsVO : Record<GuideTipsVO> {
    std::optional<std::string> guideid; // "id"; the last one of a reply is remembered
    std::optional<std::string> type;    // "1" top-left spot, "2" a home tile, "3" a tab
    std::optional<std::string> data;    // the tile's module code or the tab's position
    std::optional<std::string> text;    // the bubble's text

    static const model::Schema& fields();
    // From one tip object; an empty record for anything else.
    static std::shared_ptr<GuideTipsVO> createByDic(const kit::Value& dictionary);
};

} // namespace pellak
