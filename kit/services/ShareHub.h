#pragma once
// kit::ShareHub: the social share service the app configures with its keys for each share
// platform. No platform app exists on this machine, so the hub records its configuration and the
// URLs handed back to it; a return URL is taken (true) only when its scheme is one a configured
// platform returns with. Main thread only.

#include <map>
#include <string>
#include <vector>

namespace kit {

class ShareHub {
public:
    // One share platform's keys: app id or key, secret, and the address it returns to or shares.
    struct Platform {
        std::string appId;
        std::string appSecret;
        std::string url;
        // The URL scheme the platform's app returns to this app with.
        std::string returnScheme;
    };

    static ShareHub& shared();
    static void reset();

    void setAppKey(const std::string& key) { appKey_ = key; }
    void setPlatform(const std::string& name, const Platform& platform) { platforms_[name] = platform; }

    bool handleOpenURL(const std::string& url);

    const std::string& appKey() const { return appKey_; }
    const std::map<std::string, Platform>& platforms() const { return platforms_; }
    const std::vector<std::string>& handledURLs() const { return handledURLs_; }

    ShareHub(const ShareHub&) = delete;
    ShareHub& operator=(const ShareHub&) = delete;

private:
    ShareHub() = default;
    std::string appKey_;
    std::map<std::string, Platform> platforms_;
    std::vector<std::string> handledURLs_;
};

} // namespace kit
