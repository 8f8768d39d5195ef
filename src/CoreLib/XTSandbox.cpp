#include "CoreLib/XTSandbox.h"

#include "kit/foundation/FileManager.h"
#include "kit/foundation/Sandbox.h"

namespace pellak {

std::string XTSandbox::appPath() {
    return (kit::Sandbox::home() / "Applications").string();
}
std::string XTSandbox::docPath() {
    return kit::Sandbox::documents().string();
}
std::string XTSandbox::libPrefPath() {
    return kit::Sandbox::library().string() + "/Preference";
}
std::string XTSandbox::libCachePath() {
    return kit::Sandbox::library().string() + "/Caches";
}
std::string XTSandbox::tmpPath() {
    return kit::Sandbox::library().string() + "/tmp";
}

bool XTSandbox::touch(const std::string& path) {
    if (path.empty()) {
        return false;
    }
    if (kit::FileManager::exists(path)) {
        return true;
    }
    return kit::FileManager::createDirectory(path, true);
}

} // namespace pellak
