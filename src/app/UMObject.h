#pragma once
// UMObject and BaiDuObject: the two statistics services (class operations only). UMObject starts
// the analytics service at launch and records page views, every screen under the one name
// "PageOne"; BaiDuObject records page views under the screen's class name (its start is never
// called). UMSocialTool gives the share service its keys for each share platform. Keys and
// addresses come from the settings: "AnalyticsAppKey", "StatisticsAppId", "WeiboAppKey",
// "WeiboRedirectURL", "QQAppId", "QQAppKey", "WeChatAppId", "WeChatAppSecret", "WebAddress".

#include <string>

namespace pellak {

class UMObject {
public:
    UMObject() = delete;
    static constexpr const char* kPageName = "PageOne";
    static void initUM();
    static void beginLogPageView();
    static void endLogPageView();
    static void onlineConfigCallBack() {}
};

class BaiDuObject {
public:
    BaiDuObject() = delete;
    static void initBaiDu();
    static void beginLogPageView(const std::string& name);
    static void endLogPageView(const std::string& name);
};

class UMSocialTool {
public:
    UMSocialTool() = delete;
    static constexpr const char* kWeibo = "sina";
    static constexpr const char* kQQ = "qq";
    static constexpr const char* kWeChat = "wechat";
    static void setUMSocial();
};

} // namespace pellak
