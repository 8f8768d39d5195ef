#pragma once
// Class names of the screens the shell opens by name through kit::ScreenRegistry: screens of
// subsystems built on top of the shell (login, web pages, circle, messages, user centre,
// timetable...) register their factories under these names at start-up.

namespace pellak::screens {

inline constexpr const char* AdverController = "AdverController";
inline constexpr const char* MainTabViewController = "MainTabViewController";
inline constexpr const char* LoginCon = "LoginCon";
inline constexpr const char* AppMainController = "AppMainController";
inline constexpr const char* VornWebViewController = "VornWebViewController";
inline constexpr const char* AlumniCircleController = "AlumniCircleController";
inline constexpr const char* MessageMainController = "MessageMainController";
inline constexpr const char* NewSingleCenterCon = "NewSingleCenterCon";
inline constexpr const char* WebViewCon = "WebViewCon";
inline constexpr const char* CulumScheduleViewController = "CulumScheduleViewController";
inline constexpr const char* FindMainController = "FindMainController";

// Settings handed to a web page screen made by name, attached to the screen (kit::Object::attach)
// before its view loads: the address, and the flags the web page screen takes.
inline constexpr const char* kWebURLString = "urlString";
inline constexpr const char* kWebTitleName = "titleName";
inline constexpr const char* kWebIsStaus = "isStaus";
inline constexpr const char* kWebIsShowNav = "isShowNav";
inline constexpr const char* kWebIsShowMyTitle = "isShowMyTitle";
inline constexpr const char* kWebIsShowFindNav = "isShowFindNav";
// The page code of a local page screen ("webUrl") and whether it shows the app's bar.
inline constexpr const char* kWebUrlCode = "webUrl";

} // namespace pellak::screens
