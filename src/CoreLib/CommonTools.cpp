/*
 * Translates the hardware identifier reported by the device into a model name by way of a fixed
 * table. The result is compared as text elsewhere, so the spelling and letter case of each name
 * are part of the contract.
 */
#include "CoreLib/CommonTools.h"

#include "kit/foundation/Device.h"

#include <string_view>
#include <utility>

namespace pellak {

namespace {

// Identifiers are compared exactly, case included. The lower-case "ipad" names are the ones the
// layouts have always seen; they stay as they are.
constexpr std::pair<std::string_view, std::string_view> kPlatforms[] = {
    {"iPhone1,1", "iPhone"},     {"iPhone1,2", "iPhone 3G"},  {"iPhone2,1", "iPhone 3GS"},
    {"iPhone3,1", "iPhone 4"},   {"iPhone3,2", "iPhone 4"},   {"iPhone3,3", "iPhone 4"},
    {"iPhone4,1", "iPhone 4S"},  {"iPhone5,1", "iPhone 5"},   {"iPhone5,2", "iPhone 5"},
    {"iPhone5,3", "iPhone 5C"},  {"iPhone5,4", "iPhone 5C"},  {"iPhone6,1", "iPhone 5S"},
    {"iPhone6,2", "iPhone 5S"},  {"iPod1,1", "iPod touch"},   {"iPod2,1", "iPod touch 2"},
    {"iPod3,1", "iPod touch 3"}, {"iPod4,1", "iPod touch 4"}, {"iPod5,1", "iPod touch 5"},
    {"iPad1,1", "iPad 1"},       {"iPad2,1", "iPad 2"},       {"iPad2,2", "iPad 2"},
    {"iPad2,3", "iPad 2"},       {"iPad2,4", "iPad 2"},       {"iPad2,5", "ipad mini"},
    {"iPad2,6", "ipad mini"},    {"iPad2,7", "ipad mini"},    {"iPad3,1", "iPad 3"},
    {"iPad3,2", "iPad 3"},       {"iPad3,3", "ipad 3"},       {"iPad3,4", "ipad 3"},
    {"iPad3,5", "ipad 3"},       {"iPad3,6", "ipad 3"},
};

// Scans the table in order and returns the first exact match: "iPhone5,3" gives "iPhone 5C". An
// identifier without an entry, such as "iPhone7,1", comes back unchanged, so callers get a usable
// string for newer models too.
std::string platformForIdentifier(const std::string& identifier) {
    for (const auto& [known, name] : kPlatforms) {
        if (identifier == known) {
            return std::string(name);
        }
    }
    return identifier;
}

} // namespace

std::string CommonTools::getDevicePlatform() {
    return platformForIdentifier(kit::Device::machine());
}

} // namespace pellak
