#include "kit/host/Host.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {

using kit::host::Arguments;
using kit::host::Options;
using kit::host::parseArguments;

Arguments parse(std::vector<std::string> args, Options defaults = {}) {
    args.insert(args.begin(), "pellak");
    std::vector<const char*> argv;
    for (const auto& a : args) {
        argv.push_back(a.c_str());
    }
    return parseArguments(static_cast<int>(argv.size()), argv.data(), std::move(defaults));
}

TEST(HostArguments, DefaultsHoldUntilTheCommandLineChangesThem) {
    Arguments plain = parse({});
    EXPECT_TRUE(plain.error.empty());
    EXPECT_FALSE(plain.help);
    EXPECT_EQ(plain.options.device, "375x667");
    EXPECT_FALSE(plain.options.scale); // chosen to fit the display
    EXPECT_TRUE(plain.options.script.empty());

    Options mine;
    mine.device = "320x568";
    mine.scale = 1;
    Arguments kept = parse({}, mine);
    EXPECT_EQ(kept.options.device, "320x568");
    EXPECT_EQ(kept.options.scale, 1.0);

    Arguments both = parse({"--device", "414x736", "--scale=1.5", "--script", "steps.txt"}, mine);
    ASSERT_TRUE(both.error.empty()) << both.error;
    EXPECT_EQ(both.options.device, "414x736");
    EXPECT_EQ(both.options.scale, 1.5);
    EXPECT_EQ(both.options.script, "steps.txt");
    EXPECT_TRUE(parse({"--help"}).help);
    EXPECT_TRUE(parse({"-h"}).help);
}

TEST(HostArguments, EveryKnownScreenCanBeChosen) {
    for (const auto& screen : kit::host::deviceScreens()) {
        Arguments a = parse({"--device=" + screen.name});
        EXPECT_TRUE(a.error.empty()) << screen.name;
        const auto* found = kit::host::findDeviceScreen(screen.name);
        ASSERT_TRUE(found);
        EXPECT_GT(found->width, 0);
        EXPECT_GT(found->height, found->width);
    }
    EXPECT_FALSE(kit::host::findDeviceScreen("1024x768"));
}

TEST(HostArguments, BadArgumentsAreRefusedWithAMessage) {
    struct Case {
        std::vector<std::string> args;
        std::string message; // part of the error
    };
    const std::vector<Case> cases = {
        {{"--frobnicate"}, "unknown argument"},
        {{"extra"}, "no address of the app's own scheme"},
        {{"--device"}, "needs a value"},
        {{"--scale"}, "needs a value"},
        {{"--device", "100x100"}, "unknown device"},
        {{"--device="}, "unknown device"},
        {{"--scale", "abc"}, "--scale takes"},
        {{"--scale", "2x"}, "--scale takes"},
        {{"--scale", "0"}, "--scale takes"},
        {{"--scale", "-2"}, "--scale takes"},
        {{"--scale", "nan"}, "--scale takes"},
        {{"--scale", "inf"}, "--scale takes"},
        {{"--scale", "1e308"}, "--scale takes"},
        {{"--scale", "4.01"}, "--scale takes"},
        {{"--scale="}, "--scale takes"},
        {{"--script="}, "needs a file"},
        {{"--device", std::string(100000, 'x')}, "unknown device"},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const auto& a : c.args) {
            shown += a.substr(0, 40) + " ";
        }
        Arguments a = parse(c.args);
        EXPECT_NE(a.error.find(c.message), std::string::npos) << shown << "-> " << a.error.substr(0, 200);
    }
    // A default that no screen matches is refused too, not drawn at a made-up size.
    Options wrong;
    wrong.device = "800x600";
    EXPECT_FALSE(parse({}, wrong).error.empty());
    EXPECT_NE(kit::host::usage("pellak").find("375x667"), std::string::npos);
}

// The desktop starts the program with an address of the app's own scheme: one such address is
// taken, as given; anything else is refused with a message.
TEST(HostArguments, AnAddressOfTheAppsOwnSchemeIsTakenAndNothingElse) {
    Options own;
    own.urlSchemes = {"ostrel", "ostrel10"};
    const std::string address = "ostrel://open?type=in&data=a%20b&dataId=7";
    for (const auto& args : std::vector<std::vector<std::string>>{
             {address}, {"--device", "320x480", address}, {address, "--scale=1"}}) {
        Arguments a = parse(args, own);
        ASSERT_TRUE(a.error.empty()) << a.error;
        EXPECT_EQ(a.options.url, address);
    }
    EXPECT_EQ(parse({"OSTREL10://pay?x=1"}, own).options.url, "OSTREL10://pay?x=1");
    EXPECT_TRUE(parse({}, own).options.url.empty());

    struct Case {
        std::vector<std::string> args;
        std::string message; // part of the error
    };
    const std::vector<Case> cases = {
        {{"https://example.org/"}, "no address of the app's own scheme"},
        {{"ostrelx://open"}, "no address of the app's own scheme"},
        {{"ostrel"}, "no address of the app's own scheme"},
        {{":ostrel://open"}, "no address of the app's own scheme"},
        {{"file:///etc/passwd"}, "no address of the app's own scheme"},
        {{"ostrel://open?type=in&data=a b"}, "control character"},
        {{"ostrel://open?data=\n"}, "control character"},
        {{"ostrel://open?data=\x7f"}, "control character"},
        {{"ostrel://open?data=校园"}, "percent-encoded"},
        {{"ostrel://" + std::string(5000, 'a')}, "longer than 4096 bytes"},
        {{address, address}, "only one address"},
    };
    for (const Case& c : cases) {
        Arguments a = parse(c.args, own);
        EXPECT_NE(a.error.find(c.message), std::string::npos) << c.args[0].substr(0, 40) << " -> " << a.error;
        EXPECT_TRUE(a.options.url.empty() || c.args.size() > 1);
    }
    // Without schemes of its own (a program that takes none), no address is taken.
    EXPECT_FALSE(parse({address}).error.empty());
    EXPECT_NE(kit::host::usage("pellak").find("URL"), std::string::npos);
}

TEST(HostArguments, WithoutAScaleTheWindowTakesTheLargestThatFitsTheDisplay) {
    const auto& phone = *kit::host::findDeviceScreen("375x667");
    struct Case {
        double width, height, scale;
    };
    const std::vector<Case> cases = {
        {2560, 1600, 2},   // room for the default
        {3840, 2160, 2},   // never more than the default
        {1280, 1024, 1.4}, // 667 points in what is left of 1024 pixels under a title bar
        {1920, 1080, 1.5}, {1366, 768, 1.0}, {200, 300, 0.5}, // never less than the smallest scale
        {0, 0, 2},                                            // no monitor size known
        {NAN, 1000, 2},    {-5, 1000, 2},
    };
    for (const Case& c : cases) {
        const double scale = kit::host::fittingScale(phone, c.width, c.height);
        EXPECT_DOUBLE_EQ(scale, c.scale) << c.width << "x" << c.height;
        if (c.scale > 0.5 && c.scale < 2) {
            EXPECT_LE(phone.height * scale, c.height);
        }
    }
}

// The window's own process uses GTK's Cairo renderer and leaves OpenGL alone where the display
// will be X11 and the person chose neither a renderer nor GTK's debugging flags.
TEST(HostEnvironment, TheWindowLeavesOpenGLAloneOnX11Only) {
    using Settings = std::vector<std::pair<std::string, std::string>>;
    const Settings cairoAlone = {{"GDK_DEBUG", "gl-disable"}, {"GSK_RENDERER", "cairo"}};
    struct Case {
        std::map<std::string, std::string> environment;
        Settings settings;
    };
    const std::vector<Case> cases = {
        {{{"DISPLAY", ":1"}}, cairoAlone},
        {{{"DISPLAY", ":1"}, {"WAYLAND_DISPLAY", ""}}, cairoAlone},
        {{{"DISPLAY", ":1"}, {"GSK_RENDERER", "cairo"}}, {{"GDK_DEBUG", "gl-disable"}}},
        {{{"GDK_BACKEND", "x11"}, {"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":1"}}, cairoAlone},
        {{{"GDK_BACKEND", "x11,wayland"}, {"DISPLAY", ":1"}}, cairoAlone},
        // Another renderer or debugging flags chosen: as GTK would have it.
        {{{"DISPLAY", ":1"}, {"GSK_RENDERER", "ngl"}}, {}},
        {{{"DISPLAY", ":1"}, {"GDK_DEBUG", "misc"}}, {}},
        // Wayland, Broadway or no display: the app's pages may run in its own process.
        {{{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":1"}}, {}},
        {{{"GDK_BACKEND", "wayland,x11"}, {"DISPLAY", ":1"}}, {}},
        {{{"GDK_BACKEND", "broadway"}}, {}},
        {{{"GDK_BACKEND", "*"}, {"DISPLAY", ":1"}}, {}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        const auto settings = kit::host::windowOnlyEnvironment([&](const char* name) -> const char* {
            const auto found = c.environment.find(name);
            return found == c.environment.end() ? nullptr : found->second.c_str();
        });
        std::string described;
        for (const auto& [name, value] : c.environment) {
            described += name + "=" + value + " ";
        }
        EXPECT_EQ(settings, c.settings) << described;
    }
}

// What the window set for itself stays out of the programs it starts; the same names with other
// values (the person's own) pass on, as does everything else.
TEST(HostEnvironment, ProgramsTheWindowStartsDoNotInheritItsOwnSettings) {
    const std::vector<std::pair<std::string, std::string>> own = {{"GDK_DEBUG", "gl-disable"},
                                                                  {"GSK_RENDERER", "cairo"}};
    EXPECT_EQ(kit::host::childEnvironment({"DISPLAY=:1", "GDK_DEBUG=gl-disable", "GSK_RENDERER=cairo",
                                           "GSK_RENDERER_X=cairo", "PATH=/usr/bin"},
                                          own),
              (std::vector<std::string>{"DISPLAY=:1", "GSK_RENDERER_X=cairo", "PATH=/usr/bin"}));
    EXPECT_EQ(kit::host::childEnvironment({"GDK_DEBUG=gl-disable,misc", "GSK_RENDERER=ngl"}, own),
              (std::vector<std::string>{"GDK_DEBUG=gl-disable,misc", "GSK_RENDERER=ngl"}));
    EXPECT_EQ(kit::host::childEnvironment({"GDK_DEBUG=gl-disable"}, {}),
              (std::vector<std::string>{"GDK_DEBUG=gl-disable"}));
}

} // namespace
