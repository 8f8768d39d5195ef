#pragma once
// kit::Device: facts about the phone the app believes it runs on. Linux has no such phone, so
// the facts are fixed defaults describing a 4-inch phone (an "iPhone6,1" on system 8.0, 320 x 568
// points at scale 2, 640 x 1136 pixels), and every one is settable so tests can cover each device
// class. reset() brings the defaults back.
//
// identifierForVendor is a random UUID kept in the sandbox (Library/Preferences/device-id), made
// on first use, so it stays the same across launches and differs between sandboxes.
// Safe from any thread.

#include <string>

namespace kit {

enum class InterfaceIdiom { Phone, Pad };

struct ScreenSize {
    double width = 0;
    double height = 0;
    bool operator==(const ScreenSize&) const = default;
};

class Device {
public:
    // The generic model text ("iPhone", "iPod touch", "iPad").
    static std::string model();
    static std::string localizedModel();
    // The device's user-given name.
    static std::string name();
    static std::string systemName();
    static std::string systemVersion();
    // The hardware identifier, as the kernel's machine name on the phone ("iPhone6,1").
    static std::string machine();
    static InterfaceIdiom userInterfaceIdiom();
    // Upper-case UUID text.
    static std::string identifierForVendor();

    // The main screen: bounds in points (portrait), scale, and the pixel size they make.
    static ScreenSize screenBounds();
    static double screenScale();
    static ScreenSize screenPixelSize();

    static void setModel(std::string model);
    static void setName(std::string name);
    static void setSystemName(std::string name);
    static void setSystemVersion(std::string version);
    static void setMachine(std::string machine);
    static void setUserInterfaceIdiom(InterfaceIdiom idiom);
    // Replaces the stored identifier until reset() (not written to the sandbox).
    static void setIdentifierForVendor(std::string identifier);
    static void setScreenBounds(ScreenSize points);
    static void setScreenScale(double scale);

    // Back to the defaults (and to the sandbox's identifier).
    static void reset();
};

} // namespace kit
