#pragma once
// Versions of the system and the app, and what kind of device the app runs on.

#include <optional>
#include <string>

namespace pellak {

class XTSystem {
public:
    // The system name, one space, the system version ("iOS 8.0").
    static std::string osVersion();
    // The bundle's "CFBundleShortVersionString", the version the per-version launch markers
    // record; nothing when the bundle lacks it.
    static std::optional<std::string> appVersion();
    // The bundle's "CFBundleVersion".
    static std::optional<std::string> appBuild();
    // The bundle's "CFBundleIdentifier".
    static std::optional<std::string> appIdentifier();
    // The generic model text of the device ("iPhone", "iPod touch", "iPad").
    static std::string deviceModel();
    // The device's vendor identifier as a UUID text.
    static std::string deviceUUID();
    // The model text contains "iPhone", "iPod" or "iTouch", ignoring case.
    static bool isDevicePhone();
    // The model text contains "iPad", ignoring case.
    static bool isDevicePad();

    // Screen-size tests: whether the main screen's size in pixels is width x height, in either
    // orientation (a pad reporting 1024 x 768 is still 768 x 1024).
    static bool isScreenSize(double width, double height);
    static bool isPhone35();       // 320 x 480
    static bool isPhoneRetina35(); // 640 x 960
    static bool isPhoneRetina4();  // 640 x 1136
    static bool isPad();           // 768 x 1024
    static bool isPadRetina();     // 1536 x 2048
};

} // namespace pellak
