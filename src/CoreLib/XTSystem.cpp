#include "CoreLib/XTSystem.h"

#include "kit/foundation/Bundle.h"
#include "kit/foundation/Device.h"
#include "kit/foundation/Text.h"

#include <initializer_list>

namespace pellak {

namespace {

std::optional<std::string> infoText(const char* key) {
    return kit::Bundle::main().objectForInfoDictionaryKey(key).optionalText();
}

bool modelContainsAny(std::initializer_list<const char*> parts) {
    const std::string model = kit::text::lowercase(kit::Device::model());
    for (const char* part : parts) {
        if (kit::text::contains(model, kit::text::lowercase(part))) {
            return true;
        }
    }
    return false;
}

} // namespace

std::string XTSystem::osVersion() {
    return kit::Device::systemName() + " " + kit::Device::systemVersion();
}

std::optional<std::string> XTSystem::appVersion() {
    return infoText("CFBundleShortVersionString");
}
std::optional<std::string> XTSystem::appBuild() {
    return infoText("CFBundleVersion");
}
std::optional<std::string> XTSystem::appIdentifier() {
    return infoText("CFBundleIdentifier");
}

std::string XTSystem::deviceModel() {
    return kit::Device::model();
}

std::string XTSystem::deviceUUID() {
    return kit::Device::identifierForVendor();
}

bool XTSystem::isDevicePhone() {
    return modelContainsAny({"iPhone", "iPod", "iTouch"});
}
bool XTSystem::isDevicePad() {
    return modelContainsAny({"iPad"});
}

bool XTSystem::isScreenSize(double width, double height) {
    const kit::ScreenSize pixels = kit::Device::screenPixelSize();
    return (pixels.width == width && pixels.height == height) ||
           (pixels.width == height && pixels.height == width);
}
bool XTSystem::isPhone35() {
    return isScreenSize(320, 480);
}
bool XTSystem::isPhoneRetina35() {
    return isScreenSize(640, 960);
}
bool XTSystem::isPhoneRetina4() {
    return isScreenSize(640, 1136);
}
bool XTSystem::isPad() {
    return isScreenSize(768, 1024);
}
bool XTSystem::isPadRetina() {
    return isScreenSize(1536, 2048);
}

} // namespace pellak
