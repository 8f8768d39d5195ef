/*
 * Turns the machine identifier the device reports into a readable name through a fixed table. The
 * shared instance carries no data of its own: each request asks the device again and searches the
 * table again, so dropping the instance loses nothing.
 */
#include "CoreLib/DeviceName.h"

#include "kit/foundation/Device.h"
#include "kit/foundation/SharedInstance.h"

#include <string_view>
#include <utility>

namespace pellak {

namespace {

// Identifiers are compared exactly, case included.
constexpr std::pair<std::string_view, std::string_view> kNames[] = {
    {"iPhone1,1", "iPhone 2G"},
    {"iPhone1,2", "iPhone 3G"},
    {"iPhone2,1", "iPhone 3GS"},
    {"iPhone3,1", "iPhone 4"},
    {"iPhone3,2", "iPhone 4"},
    {"iPhone3,3", "iPhone 4 (CDMA)"},
    {"iPhone4,1", "iPhone 4S"},
    {"iPhone5,1", "iPhone 5"},
    {"iPhone5,2", "iPhone 5 (GSM+CDMA)"},
    {"iPhone5,3", "iPhone 5C"},
    {"iPhone5,4", "iPhone 5C"},
    {"iPhone6,1", "iPhone 5S"},
    {"iPhone6,2", "iPhone 5S"},
    {"iPod1,1", "iPod Touch (1 Gen)"},
    {"iPod2,1", "iPod Touch (2 Gen)"},
    {"iPod3,1", "iPod Touch (3 Gen)"},
    {"iPod4,1", "iPod Touch (4 Gen)"},
    {"iPod5,1", "iPod Touch (5 Gen)"},
    {"iPad1,1", "iPad"},
    {"iPad1,2", "iPad 3G"},
    {"iPad2,1", "iPad 2 (WiFi)"},
    {"iPad2,2", "iPad 2"},
    {"iPad2,3", "iPad 2 (CDMA)"},
    {"iPad2,4", "iPad 2"},
    {"iPad2,5", "iPad Mini (WiFi)"},
    {"iPad2,6", "iPad Mini"},
    {"iPad2,7", "iPad Mini (GSM+CDMA)"},
    {"iPad3,1", "iPad 3 (WiFi)"},
    {"iPad3,2", "iPad 3 (GSM+CDMA)"},
    {"iPad3,3", "iPad 3"},
    {"iPad3,4", "iPad 4 (WiFi)"},
    {"iPad3,5", "iPad 4"},
    {"iPad3,6", "iPad 4 (GSM+CDMA)"},
    {"i386", "Simulator"},
    {"x86_64", "Simulator"},
};

// Takes the first row whose identifier matches in full. Several rows may share a name ("iPhone3,1"
// and "iPhone3,2" both give "iPhone 4"), so a name cannot be turned back into one identifier.
std::string nameForIdentifier(const std::string& identifier) {
    for (const auto& [known, name] : kNames) {
        if (identifier == known) {
            return std::string(name);
        }
    }
    // Identifiers without a row, such as "iPhone7,2", come out raw, so callers must expect either
    // form.
    return identifier;
}

} // namespace

std::shared_ptr<DeviceName> DeviceName::sharedInstance() {
    return kit::sharedInstanceOf<DeviceName>().get([] { return std::make_shared<DeviceName>(); });
}

void DeviceName::distroyInstance() {
    // Holders of an earlier shared_ptr keep their object alive through their own share.
    kit::sharedInstanceOf<DeviceName>().reset();
}

std::string DeviceName::getDeviceName() const {
    return nameForIdentifier(kit::Device::machine());
}

} // namespace pellak
