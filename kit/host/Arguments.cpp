/*
 * Turns the command line into checked Options and works out a window scale and environment
 * settings. parseArguments starts from the caller's defaults, lays each argument over them and
 * stops at the first bad one with a message in error; its checks rest on deviceScreens and
 * urlProblem. windowOnlyEnvironment picks variables to set by the display backend, and
 * childEnvironment takes a list of such settings out of an environment again.
 */
#include "kit/host/Host.h"

#include "kit/foundation/Text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

namespace kit::host {

namespace {

constexpr double kMinimumScale = 0.5;
constexpr double kMaximumScale = 4;

// A whole argument read as a number, or NaN.
double argumentNumber(std::string_view text) {
    double value = NAN;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it cannot use, so "2x" ends early and gives NaN.
    if (error != std::errc() || end != text.data() + text.size()) {
        return NAN;
    }
    return value;
}

std::string deviceNames() {
    std::string names;
    for (const auto& screen : deviceScreens()) {
        names += names.empty() ? "" : ", ";
        names += screen.name;
    }
    return names;
}

} // namespace

double fittingScale(const DeviceScreen& device, double areaWidth, double areaHeight) {
    // What a window manager's title bar and borders take around the window.
    constexpr double kFrameWidth = 16, kFrameHeight = 48;
    const double across = (areaWidth - kFrameWidth) / device.width;
    const double down = (areaHeight - kFrameHeight) / device.height;
    const double fit = std::min(across, down);
    // An unusable area, or a fit that is not finite, falls back to the default.
    if (!std::isfinite(fit) || !(areaWidth > 0) || !(areaHeight > 0)) {
        return kDefaultScale;
    }
    if (fit >= kDefaultScale) {
        return kDefaultScale;
    }
    // Rounds down to a tenth so the window still fits: 375x667 on 1366x768 gives (768 - 48) / 667
    // = 1.079, hence 1.0. The 1e-9 keeps a product just under a whole number from losing a tenth.
    // Below 0.5 the minimum wins, even where the window then does not fit.
    return std::max(kMinimumScale, std::floor(fit * 10 + 1e-9) / 10);
}

const std::vector<DeviceScreen>& deviceScreens() {
    // Built once and never changed, so the pointers findDeviceScreen returns stay valid while the
    // program runs.
    static const std::vector<DeviceScreen> screens = {
        {"320x480", 320, 480, 2},
        {"320x568", 320, 568, 2},
        {"375x667", 375, 667, 2},
        {"414x736", 414, 736, 3},
    };
    return screens;
}

const DeviceScreen* findDeviceScreen(const std::string& name) {
    for (const auto& screen : deviceScreens()) {
        if (screen.name == name) {
            return &screen;
        }
    }
    return nullptr;
}

// Gives an empty string for an acceptable address, else the reason it is refused.
std::string urlProblem(std::string_view url, const std::vector<std::string>& schemes) {
    if (url.size() > kMaximumURLLength) {
        return "the address is longer than " + std::to_string(kMaximumURLLength) + " bytes";
    }
    for (char c : url) {
        const auto byte = static_cast<unsigned char>(c);
        // Past this loop the address is printable ASCII, so the message below can cut it at 64
        // bytes without splitting a character.
        if (byte <= 0x20 || byte >= 0x7f) {
            return "the address holds a space, a control character or a character that is not "
                   "percent-encoded";
        }
    }
    const std::size_t colon = url.find(':');
    // Without a colon the scheme is empty and refused. Only the address is lowercased here, so the
    // entries of schemes must be lowercase to match.
    const std::string scheme = text::lowercase(url.substr(0, colon == std::string_view::npos ? 0 : colon));
    if (scheme.empty() || std::find(schemes.begin(), schemes.end(), scheme) == schemes.end()) {
        return "\"" + std::string(url.substr(0, 64)) + (url.size() > 64 ? "..." : "") +
               "\" is no address of the app's own scheme";
    }
    return {};
}

std::string usage(const std::string& program) {
    return "Usage: " + program +
           " [--device NAME] [--scale N] [--script FILE] [URL]\n"
           "  --device NAME   the phone screen in points: " +
           deviceNames() +
           "\n"
           "  --scale N       window pixels per point, 0.5 to 4 (default: 2, less where the\n"
           "                  window would not fit the display)\n"
           "  --script FILE   run scripted input (taps, typing, screenshots) and quit\n"
           "  URL             an address of the app's own scheme, handed to the app once it has\n"
           "                  started (as the desktop does for the program registered for it)\n";
}

Arguments parseArguments(int argc, const char* const* argv, Options defaults) {
    Arguments out;
    out.options = std::move(defaults);
    // The result still carries the options read so far; a non-empty error marks it as failed.
    auto fail = [&](std::string message) {
        out.error = std::move(message);
        return out;
    };
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i] ? argv[i] : "";
        if (arg == "--help" || arg == "-h") {
            // Reading goes on, so a later bad argument can still set error beside help.
            out.help = true;
            continue;
        }
        if (!arg.starts_with("-")) {
            // An address already in the defaults counts as the one allowed.
            if (!out.options.url.empty()) {
                return fail("only one address may be given");
            }
            if (std::string problem = urlProblem(arg, out.options.urlSchemes); !problem.empty()) {
                return fail(problem);
            }
            out.options.url = arg;
            continue;
        }
        // "--name value" and "--name=value" alike.
        std::string_view name = arg, value;
        bool hasValue = false;
        // Splits at the first '=', so "--script=a=b" has the value "a=b".
        if (auto equals = arg.find('='); arg.starts_with("--") && equals != std::string_view::npos) {
            name = arg.substr(0, equals);
            value = arg.substr(equals + 1);
            hasValue = true;
        }
        if (name != "--device" && name != "--scale" && name != "--script") {
            return fail("unknown argument \"" + std::string(arg) + "\"");
        }
        if (!hasValue) {
            if (i + 1 >= argc || !argv[i + 1]) {
                return fail(std::string(name) + " needs a value");
            }
            value = argv[++i];
        }
        if (name == "--device") {
            if (!findDeviceScreen(std::string(value))) {
                return fail("unknown device \"" + std::string(value) + "\" (known: " + deviceNames() + ")");
            }
            out.options.device = value;
        } else if (name == "--scale") {
            double scale = argumentNumber(value);
            // Written as a negated range so that NaN, which fails both comparisons, is refused
            // too.
            if (!(scale >= kMinimumScale && scale <= kMaximumScale)) {
                return fail("--scale takes a number from 0.5 to 4, not \"" + std::string(value) + "\"");
            }
            out.options.scale = scale;
        } else {
            if (value.empty()) {
                return fail("--script needs a file");
            }
            out.options.script = std::string(value);
        }
    }
    // The device and scale may have come from the defaults, which the loop has not checked.
    if (!findDeviceScreen(out.options.device)) {
        return fail("unknown device \"" + out.options.device + "\" (known: " + deviceNames() + ")");
    }
    if (out.options.scale && !(*out.options.scale >= kMinimumScale && *out.options.scale <= kMaximumScale)) {
        return fail("the scale must be from 0.5 to 4");
    }
    return out;
}

std::vector<std::pair<std::string, std::string>>
windowOnlyEnvironment(const std::function<const char*(const char*)>& variable) {
    auto value = [&](const char* name) {
        const char* text = variable(name);
        return std::string_view(text ? text : "");
    };
    // GTK opens the first backend GDK_BACKEND names that works; without it, Wayland where the
    // environment names a Wayland display, else X11.
    const std::string_view backend = value("GDK_BACKEND");
    // Only the first backend listed counts: "x11,wayland" is X11, "wayland,x11" is not.
    const bool x11 = backend.empty() ? value("WAYLAND_DISPLAY").empty() && !value("DISPLAY").empty()
                                     : backend.substr(0, backend.find(',')) == "x11";
    const std::string_view renderer = value("GSK_RENDERER");
    // A GDK_DEBUG already set, or another renderer chosen, is left alone.
    if (!x11 || !value("GDK_DEBUG").empty() || !(renderer.empty() || renderer == "cairo")) {
        return {};
    }
    std::vector<std::pair<std::string, std::string>> settings = {{"GDK_DEBUG", "gl-disable"}};
    // A GSK_RENDERER of cairo that was already there is not listed, so childEnvironment given this
    // list keeps it.
    if (renderer.empty()) {
        settings.emplace_back("GSK_RENDERER", "cairo");
    }
    return settings;
}

std::vector<std::string>
childEnvironment(const std::vector<std::string>& environment,
                 const std::vector<std::pair<std::string, std::string>>& windowOnly) {
    std::vector<std::string> kept;
    for (const std::string& entry : environment) {
        // The length test comes first: it makes the prefix, '=' and suffix cover the whole entry
        // and keeps the index in range. "GDK_DEBUG=gl-disable" is 9 + 1 + 10 = 20 bytes; the same
        // name with another value stays.
        const bool own = std::any_of(windowOnly.begin(), windowOnly.end(), [&](const auto& setting) {
            return entry.size() == setting.first.size() + 1 + setting.second.size() &&
                   entry.starts_with(setting.first) && entry[setting.first.size()] == '=' &&
                   entry.ends_with(setting.second);
        });
        if (!own) {
            kept.push_back(entry);
        }
    }
    return kept;
}

} // namespace kit::host
