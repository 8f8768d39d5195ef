#pragma once
// Starting the app's executable and the anchor program under the virtual X server, for the
// benchmarks that measure whole processes: both get the same environment.

#include "kit/foundation/Sandbox.h"
#include "kit/foundation/Settings.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/foundation/Value.h"
#include "kit/host/Host.h"
#include "support/VirtualDisplay.h"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

extern char** environ;

namespace pellak::bench {

// The login a person makes on the drawn screen (the phone's points, 375 x 667), in the scripts the
// app's window runs: the seeded student's phone number and password, 自动登录 ticked, "登录", and
// what it brings settled.
constexpr const char* kSignInByHand = R"(tap 187.5 212
type 13800000001
tap 187.5 266
type xuesheng123
tap 42 312
tap 187.5 362
wait-idle 60
)";

// The argument or environment vector posix_spawn takes, pointing into texts (which must outlive it).
inline std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> out;
    for (auto& text : texts) {
        out.push_back(text.data());
    }
    out.push_back(nullptr);
    return out;
}

// Makes home the sandbox of a device that has seen the guide and the home screen's tips, so that
// a program started on it goes straight to its screens; answers home.
inline std::filesystem::path returningDevice(const std::filesystem::path& home) {
    std::filesystem::create_directories(home);
    const auto before = kit::Sandbox::home();
    kit::Sandbox::setHome(home);
    kit::UserDefaults::resetStandard();
    kit::UserDefaults::standard().setBool(true, "isFirst");
    // The first-use tips over the home screen seen too (the newest tip's number, and more).
    kit::UserDefaults::standard().setObject(kit::Value("1000000"), "kGuideTipsID");
    kit::UserDefaults::standard().synchronize();
    kit::UserDefaults::resetStandard();
    kit::Sandbox::setHome(before);
    return home;
}

// This process's environment with the display, the renderer (GSK_RENDERER, cairo unless set), no
// desktop session, the runtime folder, the app's sandbox home and settings file, and the report of
// the first frame set for the program started.
inline std::vector<std::string> windowEnvironment(const std::string& display,
                                                  const std::filesystem::path& runtime,
                                                  const std::filesystem::path& home,
                                                  const std::filesystem::path& settings) {
    const char* renderer = std::getenv("GSK_RENDERER");
    const std::map<std::string, std::string> changes = {
        {"DISPLAY", display},
        {"WAYLAND_DISPLAY", ""},
        {"GDK_BACKEND", "x11"},
        {"GSK_RENDERER", renderer && *renderer ? renderer : "cairo"},
        {"GTK_A11Y", "none"},
        {"NO_AT_BRIDGE", "1"},
        // No desktop session, and an address that names none: the same for both programs on
        // every machine (with no address at all GLib would look for a bus launcher, which the
        // app's window spares itself by setting this address when it finds no bus).
        {"DBUS_SESSION_BUS_ADDRESS", "disabled:"},
        {"XDG_RUNTIME_DIR", runtime.string()},
        {"ASAN_OPTIONS", "detect_leaks=0"},
        {"PELLAK_HOME", home.string()},
        {kit::Settings::kEnvironmentVariable, settings.string()},
        {kit::host::kReportFirstFrameVariable, "1"},
    };
    std::vector<std::string> env;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        if (!changes.count(text.substr(0, text.find('=')))) {
            env.push_back(text);
        }
    }
    for (const auto& [name, value] : changes) {
        if (!value.empty()) {
            env.push_back(name + "=" + value);
        }
    }
    return env;
}

// The environment of the anchor: `env` with what the app's window sets for its own process
// before GTK starts (kit/host: no OpenGL where the display is X11 and the Cairo renderer is
// used, the settings store in memory), so the anchor prepares and loads what the app does. The
// app itself gets `env` unchanged, as the programs it starts inherit it.
inline std::vector<std::string> anchorEnvironment(std::vector<std::string> env) {
    auto value = [&](const char* name) -> const char* {
        const std::string prefix = std::string(name) + "=";
        for (const auto& entry : env) {
            if (entry.starts_with(prefix)) {
                return entry.c_str() + prefix.size();
            }
        }
        return nullptr;
    };
    auto settings = kit::host::windowOnlyEnvironment(value);
    if (!value("GSETTINGS_BACKEND")) {
        settings.emplace_back("GSETTINGS_BACKEND", "memory");
    }
    for (const auto& setting : settings) {
        const std::string prefix = setting.first + "=";
        std::erase_if(env, [&prefix](const std::string& entry) { return entry.starts_with(prefix); });
        env.push_back(prefix + setting.second);
    }
    return env;
}

// A virtual X server for the whole run and the run's room (its folders), made at the first
// measurement; main lets it go at the end (end()), which stops the server and removes the folders.
template <class Room> struct WindowStage {
    std::unique_ptr<pellak::testing::VirtualDisplay> display;
    std::unique_ptr<Room> room;

    static WindowStage& get(double startBoundSeconds) {
        auto& stage = holder();
        if (!stage) {
            stage = std::make_unique<WindowStage>();
            stage->display = std::make_unique<pellak::testing::VirtualDisplay>(PELLAK_XVFB, "1024x1536x24",
                                                                               startBoundSeconds);
            stage->room = std::make_unique<Room>();
        }
        return *stage;
    }
    static void end() { holder().reset(); }

private:
    static std::unique_ptr<WindowStage>& holder() {
        static std::unique_ptr<WindowStage> stage;
        return stage;
    }
};

} // namespace pellak::bench
