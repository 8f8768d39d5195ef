#pragma once
// ModuleVO: one configured module: a home tile, a Discover entry, a user-centre entry or a
// score-menu row, with its access rules and its tap action. Its own action fields hold a copy of
// the nested action's id, type, data, dataId and description; the router uses clickIos.

#include "Entity/ClickIOSVO.h"

#include <memory>
#include <optional>
#include <string>

namespace pellak {

struct ModuleVO : Record<ModuleVO, ClickIOSVO> {
    std::optional<std::string> module_code; // "moduleCode" ("100": the school-notice tile)
    std::optional<std::string> school_id;   // "schoolId"
    std::optional<std::string> isnew;       // "1" marks the tile as new
    std::optional<std::string> authed; // "0" or empty: no gate; "1": authenticated; "2": with records account
    std::optional<std::string> identity;  // user types allowed ("2,3"); empty: everybody
    std::optional<std::string> message;   // toast when the phone number does not match regular
    std::optional<std::string> regular;   // pattern the whole phone number must match; empty: no test
    std::optional<std::string> name;      // tile title
    std::optional<std::string> ic;        // icon picture URL
    std::shared_ptr<ClickIOSVO> clickIos; // "clickIos": the module's tap action

    static const model::Schema& fields();

    // Nothing when the value is not an object. The nested action is built only from an object
    // under "clickIos"; its nameClick is the module's name.
    static std::shared_ptr<ModuleVO> createModuleByDic(const kit::Value& dictionary);
};

} // namespace pellak
