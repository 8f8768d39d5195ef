#pragma once
// kit::host: the desktop window the app runs in (GTK 4). A thin adapter that owns no app logic:
//  - a window of the phone's screen (in points) times a scale, painting the application's windows
//    by level with kit::render and the status bar as the application sets it;
//  - mouse presses and drags become touches, the wheel becomes a short drag of the finger (so
//    scroll views scroll), keys and the input method type into the text input being edited,
//    Backspace deletes, Return returns, Escape taps the navigation bar's back button where one
//    shows;
//  - the main run loop is driven from GTK's main loop on the real clock: it wakes for posted
//    work (from any thread) and for the next timer, and the window draws again after each turn
//    that ran work, after input, and every frame while something moves.
//
// In a session without a bus (a bare X server, a container, Broadway) the host asks for no keyring
// (the secrets stay in the sandbox's file) and no accessibility bus, and GLib's notices about the
// missing desktop services stay out of the terminal; real warnings and errors still show.
//
// The app's main sets up the bundle, the sandbox, the settings and the application's delegate,
// then calls run(), which launches the application once a display is open and returns the exit
// code when the window closes.
//
// Command line (over the defaults given in Options):
//   --device NAME    the phone screen: 320x480, 320x568, 375x667 (default) or 414x736
//   --scale N        window pixels per point, 0.5 to 4 (default 2, or the largest that lets the
//                    window fit the display's work area when 2 does not)
//   --script FILE    scripted input (kit/host/Script.h), for tests; the exit code says whether
//                    every step ran
//   --help           the usage
//   URL              an address of one of the app's own schemes (Options::urlSchemes), as the
//                    desktop hands it to the program registered for them: handed to the
//                    application's URL handler once it has launched. At most one, of at most
//                    kMaximumURLLength bytes of printable ASCII (anything else percent-encoded).
// Exit codes: 0 closed normally, 1 no display could be opened, 2 bad arguments or script, 3 a
// script step failed.
//
// With PELLAK_REPORT_FIRST_FRAME=1 in the environment (and always in a scripted run) the window
// prints the line "host: first frame drawn" on the standard output once GTK has rendered its first
// frame, so a program measuring the launch knows when it is over.
//
// What the first frame does not show waits for it: the launch's writes of the user defaults, the
// watch on the machine's network routes, and the network library (kit::net::Session::holdLibrary:
// the launch's requests go out once the frame is out, or after two seconds without one).

#include "kit/foundation/Value.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kit::host {

// A phone screen the window can show: its size in points and the scale the phone draws at.
struct DeviceScreen {
    std::string name;
    double width = 0;
    double height = 0;
    double scale = 2;
};

// The screens the app's layouts know, smallest first.
const std::vector<DeviceScreen>& deviceScreens();
// The screen of that name, or null.
const DeviceScreen* findDeviceScreen(const std::string& name);

struct Options {
    std::string device = "375x667";
    // Window pixels per point; empty: chosen to fit the display (fittingScale).
    std::optional<double> scale;
    // Scripted input, or empty.
    std::filesystem::path script;
    // Handed to Application::launch.
    Dictionary launchOptions;
    // The schemes of the app's own addresses (lower case), and the address the command line
    // gave, handed to Application::handleOpenURL after the launch (empty: none).
    std::vector<std::string> urlSchemes;
    std::string url;
    // Called once on the main thread after the host has set the process's environment and before
    // GTK starts: where the program starts work of its own on other threads.
    std::function<void()> whileStarting;
};

// What the command line asks for: the options, or the usage, or an error to print.
struct Arguments {
    Options options;
    bool help = false;
    std::string error;
};
// The window's scale when none is given: the default 2 where the window fits the display's work
// area (in pixels, room left for the window's title bar), else the largest tenth that fits, never
// below 0.5. An unknown area (zero or not a number) keeps 2.
inline constexpr double kDefaultScale = 2;
double fittingScale(const DeviceScreen& device, double areaWidth, double areaHeight);

inline constexpr std::size_t kMaximumURLLength = 4096;
// What is wrong with an address given on the command line (empty when it is one of `schemes`).
std::string urlProblem(std::string_view url, const std::vector<std::string>& schemes);

Arguments parseArguments(int argc, const char* const* argv, Options defaults = {});
std::string usage(const std::string& program);

// What the window sets in its own process's environment for GTK before it starts, as (name,
// value) pairs, given the environment (`variable` answers a name's value, null when unset). The
// window shows a picture the app drew with Cairo, which GTK's Cairo renderer shows as it is. On
// X11, GTK otherwise prepares OpenGL as it opens the display, to choose the window's visual: it
// loads the system's GL driver (where there is no graphics card, a software one with a whole
// compiler under it), which the app's process never uses there (its pages run in the browser
// engine's own process, which keeps its OpenGL). So where the display will be X11 and neither the
// renderer nor GTK's debugging flags were chosen otherwise, GTK is told to use the Cairo renderer
// and to leave OpenGL alone. Nothing elsewhere (a Wayland session's pages run inside the app).
std::vector<std::pair<std::string, std::string>>
windowOnlyEnvironment(const std::function<const char*(const char*)>& variable);

// What run() set with windowOnlyEnvironment (nothing before it ran).
const std::vector<std::pair<std::string, std::string>>& windowOnlySettings();

// The environment of a program the window starts (the browser engine's process): `environment`
// (NAME=value entries) without the entries windowOnlyEnvironment set, which are the window's own.
std::vector<std::string> childEnvironment(const std::vector<std::string>& environment,
                                          const std::vector<std::pair<std::string, std::string>>& windowOnly);

// The environment variable that asks for the first frame's line.
inline constexpr const char* kReportFirstFrameVariable = "PELLAK_REPORT_FIRST_FRAME";

// Opens the window, launches the application and runs until the window closes (or the script
// quits). Answers the exit code.
int run(int argc, char** argv, Options defaults = {});

} // namespace kit::host
