/*
 * Gathers the launch and page-view calls of the statistics and share services behind static
 * methods that keep no state. Keys are read from the settings, and the version from the bundle, at
 * the moment a launch method runs, so the settings must be filled in by then. Page views come as a
 * begin and an end call, which have to carry the same page name to belong together.
 */
#include "app/UMObject.h"

#include "kit/foundation/Bundle.h"
#include "kit/foundation/Settings.h"
#include "kit/services/Analytics.h"
#include "kit/services/ShareHub.h"

namespace pellak {

namespace {

std::string setting(const char* key) {
    return kit::Settings::shared().text(key);
}

std::string shortVersion() {
    return kit::Bundle::main().objectForInfoDictionaryKey("CFBundleShortVersionString").stringValue();
}

} // namespace

void UMObject::initUM() {
    auto& analytics = kit::Analytics::analytics();
    analytics.start({setting("AnalyticsAppKey"), 1, ""});
    analytics.setAppVersion(shortVersion());
    analytics.updateOnlineConfig();
}

void UMObject::beginLogPageView() {
    kit::Analytics::analytics().beginLogPageView(kPageName);
}

void UMObject::endLogPageView() {
    kit::Analytics::analytics().endLogPageView(kPageName);
}

void BaiDuObject::initBaiDu() {
    auto& statistics = kit::Analytics::statistics();
    statistics.setAppVersion(shortVersion());
    statistics.start({setting("StatisticsAppId"), 0, "ReplaceMeWithYourChannel"});
}

void BaiDuObject::beginLogPageView(const std::string& name) {
    kit::Analytics::statistics().beginLogPageView(name);
}

void BaiDuObject::endLogPageView(const std::string& name) {
    kit::Analytics::statistics().endLogPageView(name);
}

void UMSocialTool::setUMSocial() {
    auto& hub = kit::ShareHub::shared();
    // The share service takes the same settings entry as the analytics service in initUM, so a
    // change to that key reaches both.
    hub.setAppKey(setting("AnalyticsAppKey"));
    hub.setPlatform(kWeibo, {setting("WeiboAppKey"), "", setting("WeiboRedirectURL"), ""});
    hub.setPlatform(kQQ, {setting("QQAppId"), setting("QQAppKey"), setting("WebAddress"), ""});
    hub.setPlatform(kWeChat, {setting("WeChatAppId"), setting("WeChatAppSecret"), setting("WebAddress"),
                              setting("WeChatAppId")});
}

} // namespace pellak
