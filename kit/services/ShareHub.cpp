/*
 * Records the share configuration and the URLs handed back, and tells whether a configured
 * platform returns with a URL's scheme.
 */
#include "kit/services/ShareHub.h"

namespace kit {

ShareHub& ShareHub::shared() {
    static ShareHub instance;
    return instance;
}

void ShareHub::reset() {
    auto& self = shared();
    self.appKey_.clear();
    self.platforms_.clear();
    self.handledURLs_.clear();
}

bool ShareHub::handleOpenURL(const std::string& url) {
    // Recorded before any check, so refused URLs are listed too.
    handledURLs_.push_back(url);
    const auto colon = url.find(':');
    if (colon == std::string::npos || colon == 0) {
        return false;
    }
    const std::string scheme = url.substr(0, colon);
    for (const auto& [name, platform] : platforms_) {
        // The comparison is exact and case-sensitive; platforms without a return scheme are passed
        // over.
        if (!platform.returnScheme.empty() && platform.returnScheme == scheme) {
            return true;
        }
    }
    return false;
}

} // namespace kit
