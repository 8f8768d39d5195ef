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
    void setLogEnabled(bool enabled) { logEnabled_ = enabled; }
    void setPlatform(const std::string& name, const Platform& platform) { platforms_[name] = platform; }
    // Sharing through a web page where the platform's app is missing.
    void setWebViewSharing(const std::string& name, bool enabled) { webViewSharing_[name] = enabled; }
    void setSingleSignOn(const std::string& name, bool enabled) { singleSignOn_[name] = enabled; }

    bool handleOpenURL(const std::string& url);

    const std::string& appKey() const { return appKey_; }
    bool logEnabled() const { return logEnabled_; }
    const std::map<std::string, Platform>& platforms() const { return platforms_; }
    bool webViewSharing(const std::string& name) const;
    bool singleSignOn(const std::string& name) const;
    const std::vector<std::string>& handledURLs() const { return handledURLs_; }

    ShareHub(const ShareHub&) = delete;
    ShareHub& operator=(const ShareHub&) = delete;

private:
    ShareHub() = default;
    std::string appKey_;
    bool logEnabled_ = false;
    std::map<std::string, Platform> platforms_;
    std::map<std::string, bool> webViewSharing_;
    std::map<std::string, bool> singleSignOn_;
    std::vector<std::string> handledURLs_;
};

} // namespace kit
