#pragma once
// The fixed catalogue of home modules with local icons (MainModuleVO) and the default module
// orders of the home layouts (MainModuleTool).

#include "Entity/ModelBase.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pellak {

// One catalogue module. Archives keep the icon names, the title and the type.
struct MainModuleVO : Record<MainModuleVO> {
    std::optional<std::string> strImageName;
    std::optional<std::string> strSmallImageName;
    std::optional<std::string> strSeleletImageName;
    std::optional<std::string> strName;
    std::int32_t type = 0;
    bool bFound = false; // belongs to the Discover section rather than the campus section

    static const model::Schema& fields();

    // A new module carrying the three names (icon, pressed icon, title) and nothing else.
    std::shared_ptr<MainModuleVO> copy() const;
};

class MainModuleTool {
public:
    MainModuleTool() = delete;

    // The catalogue entry of a module type, or nothing for a type it does not hold.
    static std::shared_ptr<MainModuleVO> getMainModuleVO(std::int32_t type);

    // The default module types (decimal texts) of a layout "1" to "6"; any other layout gets the
    // order of "7". Each list ends with the school-notice module ("3" when the user default
    // "noSeeSchoolMessage" counts unread notices, else "2") and the "add" tile "11".
    static std::vector<std::string> createDefaultMain(const std::string& layout);

    static std::shared_ptr<MainModuleVO> createMainVO(const std::optional<std::string>& imageName,
                                                      const std::optional<std::string>& select,
                                                      const std::optional<std::string>& name,
                                                      std::int32_t type, bool find,
                                                      const std::optional<std::string>& smallImageName);
};

} // namespace pellak
