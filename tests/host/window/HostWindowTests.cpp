// The real window: the host's demo program under a virtual X server started on a free display,
// driven by the host's scripted input; the pictures it saves and what it prints are checked.
// Nothing here sleeps: every wait is for the programs' own signals (the display number the X
// server writes once it listens, the demo's output and exit), each with a bound.

#include "kit/graphics/Color.h"
#include "kit/graphics/Image.h"
#include "kit/graphics/QR.h"
#include "kit/testing/Fixture.h"
#include "kit/ui/ToastCenter.h"
#include "kit/web/WebEngine.h"
#include "support/Helpers.h"
#include "support/VirtualDisplay.h"
#ifdef PELLAK_APP_PAGES
#include "standin/src/StandIn.h"
#include "support/PageJourneyCases.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// A child process with its output collected.
struct Finished {
    int exitCode = -1;
    bool timedOut = false;
    std::string out;
    std::string err;
};

// The environment with some names set or (empty value) removed.
std::vector<std::string> environment(const std::map<std::string, std::string>& changes) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        std::string name = entry.substr(0, entry.find('='));
        if (!changes.count(name)) {
            env.push_back(entry);
        }
    }
    for (const auto& [name, value] : changes) {
        if (!value.empty()) {
            env.push_back(name + "=" + value);
        }
    }
    return env;
}

std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> out;
    for (auto& t : texts) {
        out.push_back(t.data());
    }
    out.push_back(nullptr);
    return out;
}

// Runs a program to its end, or kills it once the bound has passed. The bound only stops a hang:
// it is stretched as every test's hang guard is, for a machine whose every core is busy.
Finished runProgram(std::vector<std::string> args, std::vector<std::string> env, double boundSeconds) {
    boundSeconds *= kit::testing::kHangGuardStretch;
    Finished result;
    int out[2], err[2];
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe: " << std::strerror(errno);
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    auto argv = pointers(args);
    auto envp = pointers(env);
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    close(err[1]);
    if (spawned != 0) {
        close(out[0]);
        close(err[0]);
        ADD_FAILURE() << "cannot start " << args[0] << ": " << std::strerror(spawned);
        return result;
    }
    auto deadline = Clock::now() +
                    std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(boundSeconds));
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    int open = 2;
    while (open > 0) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            result.timedOut = true;
            kill(pid, SIGKILL);
            break;
        }
        if (poll(fds, 2, static_cast<int>(left)) < 0 && errno != EINTR) {
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd >= 0 && (fds[i].revents & (POLLIN | POLLHUP | POLLERR))) {
                char buffer[4096];
                ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
                if (n > 0) {
                    sinks[i]->append(buffer, static_cast<std::size_t>(n));
                } else if (n == 0 || errno != EINTR) {
                    close(fds[i].fd);
                    fds[i].fd = -1;
                    --open;
                }
            }
        }
    }
    for (auto& fd : fds) {
        if (fd.fd >= 0) {
            close(fd.fd);
        }
    }
    int status = 0;
    waitpid(pid, &status, 0);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

// A virtual X server of the given screen size, waiting for it as long as a hang guard allows.
class VirtualDisplay : public pellak::testing::VirtualDisplay {
public:
    explicit VirtualDisplay(const std::string& screen = "1024x1536x24")
        : pellak::testing::VirtualDisplay(PELLAK_XVFB, screen, 20 * kit::testing::kHangGuardStretch) {}
};

class HostWindowTest : public kit::testing::Test {
protected:
    static void SetUpTestSuite() { server_ = new VirtualDisplay(); }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }

    void SetUp() override {
        kit::testing::Test::SetUp();
        ASSERT_FALSE(server_->display().empty()) << "the virtual X server did not start";
    }

    std::vector<std::string> demoEnvironment(const std::string& display) {
        return environment({
            {"DISPLAY", display},
            {"WAYLAND_DISPLAY", ""},
            {"GDK_BACKEND", "x11"},
            // The software renderer: the same pictures on every machine, no GPU needed.
            {"GSK_RENDERER", "cairo"},
            {"GTK_A11Y", "none"},
            {"NO_AT_BRIDGE", "1"},
            {"ASAN_OPTIONS", pellak::testing::childSanitizerOptions()},
            {"PELLAK_HOME", (home() / "sandbox").string()},
        });
    }

    Finished demo(const std::vector<std::string>& args, const std::string& display) {
        std::vector<std::string> all = {PELLAK_HOST_DEMO};
        all.insert(all.end(), args.begin(), args.end());
        // A bound for a hung program only: on a loaded machine a run takes a minute and more.
        return runProgram(all, demoEnvironment(display), 300);
    }

    // The script's file. Each step first waits for the app to settle up to a bound that only stops
    // a hang (the window's own bound between steps is 30 s, which a busy machine can take), unless
    // the text is to stay as written; but a mark, and a step written "now STEP", are taken settled
    // or not: the app does not settle while a reply it waits for is held.
    std::filesystem::path script(const std::string& text, bool asWritten = false) {
        auto path = home() / "script.txt";
        std::string out;
        std::istringstream lines(text);
        const std::string hangBound = std::to_string(static_cast<int>(20 * kit::testing::kHangGuardStretch));
        // Every step's wait is a guard against a hang, the steps taken at once ("now") included.
        if (!asWritten) {
            out += "wait-bound " + hangBound + "\n";
        }
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("now ", 0) == 0) {
                out += line.substr(4) + "\n";
                continue;
            }
            // A bare "wait-idle" takes the same bound: the window's own is what a busy machine
            // can exceed.
            if (!asWritten && line == "wait-idle") {
                out += "wait-idle " + hangBound + "\n";
                continue;
            }
            if (!asWritten && !line.empty() && line[0] != '#' && line.rfind("wait-idle", 0) != 0 &&
                line.rfind("mark ", 0) != 0) {
                out += "wait-idle " + hangBound + "\n";
            }
            out += line + "\n";
        }
        std::ofstream(path) << out;
        return path;
    }

    static VirtualDisplay* server_;
};

VirtualDisplay* HostWindowTest::server_ = nullptr;

// Pixels of the area (in points, the picture being at 2 pixels a point) that satisfy the test.
template <class Test> int count(const kit::ImagePtr& image, kit::Rect points, Test test) {
    int n = 0;
    for (int y = int(points.minY() * 2); y < int(points.maxY() * 2); ++y) {
        for (int x = int(points.minX() * 2); x < int(points.maxX() * 2); ++x) {
            n += test(image->colorAt(x, y)) ? 1 : 0;
        }
    }
    return n;
}

bool near(const kit::Color& a, const kit::Color& b) {
    return std::abs(a.red() - b.red()) < 0.03 && std::abs(a.green() - b.green()) < 0.03 &&
           std::abs(a.blue() - b.blue()) < 0.03 && a.alpha() > 0.99;
}

bool dark(const kit::Color& c) {
    return c.red() + c.green() + c.blue() < 0.9;
}

TEST_F(HostWindowTest, ClicksTypingWheelAndKeysReachTheAppAndTheWindowShowsThem) {
    auto before = home() / "before.png", after = home() / "after.png";
    auto steps = script("screenshot " + before.string() +
                        "\n"
                        "tap 90 130\n"  // "Tap me": the screen turns green
                        "tap 187 182\n" // into the text field
                        "type Hello 你好!\n"
                        "key BackSpace\n"
                        "screenshot " +
                        after.string() +
                        "\n"
                        "scroll 187 500 0 120\n"
                        "tap 275 130\n" // "Open" pushes a screen...
                        "key Escape\n"  // ...and Escape comes back
                        "quit\n");
    Finished run = demo({"--script", steps.string()}, server_->display());
    ASSERT_FALSE(run.timedOut) << run.out << run.err;
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("host: first frame drawn"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("demo: taps=1 field=Hello 你好 stack=1 scrolled=120 date= url=\n"),
              std::string::npos)
        << run.out;

    auto first = kit::Image::fromFile(before), second = kit::Image::fromFile(after);
    ASSERT_TRUE(first && second);
    // The phone's 375 x 667 points at the default 2 pixels a point.
    EXPECT_EQ(first->pixelWidth(), 750);
    EXPECT_EQ(first->pixelHeight(), 1334);

    // Not blank: the bars, the blue button, the rows' text.
    const kit::Color blue(0, 0.45, 0.9), white = kit::Color::whiteColor(), green(0.82, 0.94, 0.82);
    EXPECT_GT(count(first, {20, 108, 157, 44}, [&](auto c) { return near(c, blue); }), 8000);
    EXPECT_GT(count(first, {0, 212, 375, 455}, dark), 500);
    // The status bar's dark ink: the clock in the middle, the battery on the right.
    EXPECT_GT(count(first, {160, 0, 55, 20}, dark), 100);
    EXPECT_GT(count(first, {330, 0, 45, 20}, dark), 200);

    // The click turned the screen green; the field shows the typed text in place of the grey
    // placeholder.
    const kit::Rect margin{0, 100, 15, 100};
    EXPECT_EQ(count(first, margin, [&](auto c) { return near(c, white); }), 30 * 200);
    EXPECT_EQ(count(second, margin, [&](auto c) { return near(c, green); }), 30 * 200);
    const kit::Rect fieldText{24, 168, 120, 28};
    EXPECT_EQ(count(first, fieldText, dark), 0);
    EXPECT_GT(count(second, fieldText, dark), 300);
}

// The whole frames of the window go out from its canvas itself, lent to GTK's picture of each
// frame; with the loan turned off GTK makes its own, and the window shows the same.
TEST_F(HostWindowTest, TheWindowsFramesAreLentItsCanvasUnlessTheLoanIsTurnedOff) {
    struct Case {
        const char* loan; // PELLAK_FRAME_LOAN ("": unset)
        bool lent;
    };
    kit::ImagePtr shown[2];
    const Case cases[] = {{"", true}, {"0", false}};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(std::string("PELLAK_FRAME_LOAN=") + cases[i].loan);
        const auto picture = home() / ("lent-" + std::to_string(i) + ".png");
        // "Tap me" turns the screen green: a frame of the whole window after the first.
        auto steps = script("tap 90 130\nscreenshot " + picture.string() + "\n");
        auto env = demoEnvironment(server_->display());
        std::erase_if(env, [](const std::string& entry) { return entry.starts_with("PELLAK_FRAME_LOAN="); });
        if (*cases[i].loan) {
            env.push_back(std::string("PELLAK_FRAME_LOAN=") + cases[i].loan);
        }
        Finished run = runProgram({PELLAK_HOST_DEMO, "--script", steps.string()}, env, 300);
        ASSERT_FALSE(run.timedOut) << run.out << run.err;
        ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
        const auto at = run.out.find("host: frames lent: ");
        ASSERT_NE(at, std::string::npos) << run.out;
        const long lent = std::strtol(run.out.c_str() + at + std::strlen("host: frames lent: "), nullptr, 10);
        if (cases[i].lent) {
            EXPECT_GE(lent, 2) << run.out;
        } else {
            EXPECT_EQ(lent, 0) << run.out;
        }
        shown[i] = kit::Image::fromFile(picture);
        ASSERT_TRUE(shown[i]);
    }
    // The green screen either way, pixel for pixel below the status bar (whose clock may have
    // moved on between the runs).
    const kit::Color green(0.82, 0.94, 0.82);
    EXPECT_EQ(count(shown[0], {0, 100, 15, 100}, [&](auto c) { return near(c, green); }), 30 * 200);
    ASSERT_EQ(shown[0]->pixelWidth(), shown[1]->pixelWidth());
    ASSERT_EQ(shown[0]->pixelHeight(), shown[1]->pixelHeight());
    int differing = 0;
    for (int y = 40; y < shown[0]->pixelHeight(); ++y) {
        for (int x = 0; x < shown[0]->pixelWidth(); ++x) {
            differing += shown[0]->colorAt(x, y) == shown[1]->colorAt(x, y) ? 0 : 1;
        }
    }
    EXPECT_EQ(differing, 0);
}

// A tap is a finger pressed and lifted at once, however long the app then takes to settle: on a
// busy machine, a lift that waited for the app would come after the long press's timer has fired.
// A press and a release written apart hold the finger down while the app settles.
TEST_F(HostWindowTest, ATapLiftsTheFingerAtOnceAndAFingerHeldWhileTheAppSettlesIsALongPress) {
    auto steps = script("tap 90 130\n"
                        "press 90 130\n"
                        "release 90 130\n"
                        "quit\n");
    Finished run = demo({"--script", steps.string()}, server_->display());
    ASSERT_FALSE(run.timedOut) << run.out << run.err;
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("demo: long presses=1\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("demo: taps=1 "), std::string::npos) << run.out;
}

TEST_F(HostWindowTest, ADateFieldsPickerIsDrawnWhereTheKeyboardIsAndTheMouseTurnsIt) {
    auto shown = home() / "picker.png";
    // The second screen's date field; its picker (216 points) and bar (44) stand at the bottom.
    const double pickerMiddle = 667 - 216 + 108;
    auto steps = script("tap 275 130\n"
                        "tap 187 138\n"
                        "screenshot " +
                        shown.string() +
                        "\n"
                        "tap 187 " +
                        std::to_string(pickerMiddle + 32) + // a row under the middle of the month wheel
                        "\n"
                        "scroll 312 " +
                        std::to_string(pickerMiddle) + " 0 80\n" + // the day wheel, two turns down
                        "tap 335 429\n"                            // the bar's "Done"
                        "quit\n");
    Finished run = demo({"--script", steps.string()}, server_->display());
    ASSERT_FALSE(run.timedOut) << run.out << run.err;
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_NE(run.out.find(" date=2026-04-04 url=\n"), std::string::npos) << run.out;

    auto picture = kit::Image::fromFile(shown);
    ASSERT_TRUE(picture);
    const kit::Color backdrop(0.82, 0.84, 0.86);
    const kit::Rect wheels{0, 667 - 216, 375, 216};
    EXPECT_GT(count(picture, wheels, [&](auto c) { return near(c, backdrop); }), 375 * 216 * 2);
    // The three wheels: the middle row in dark ink, the rows under it in grey.
    EXPECT_GT(count(picture, {0, pickerMiddle - 16, 375, 32}, dark), 300);
    EXPECT_EQ(count(picture, {0, pickerMiddle + 16, 375, 64}, dark), 0);
    EXPECT_GT(count(picture, {0, pickerMiddle + 16, 375, 64}, [](auto c) { return c.red() < 0.72; }), 300);
    // The bar and its button over it.
    EXPECT_GT(count(picture, {0, 667 - 260, 300, 44}, [](auto c) { return c.red() > 0.95; }), 300 * 44 * 3);
}

// Escape with the date field's picker open closes the picker alone: the second screen stays, its
// date as it was; the desktop's Escape is the phone's back, one level, the open overlay first.
TEST_F(HostWindowTest, EscapeClosesTheOpenPickerAloneAndLeavesTheScreen) {
    auto escaped = home() / "escaped.png";
    auto steps = script("tap 275 130\n"
                        "tap 187 138\n"
                        "press-key Escape\n"
                        "screenshot " +
                        escaped.string() +
                        "\n"
                        "quit\n");
    Finished run = demo({"--script", steps.string()}, server_->display());
    ASSERT_FALSE(run.timedOut) << run.out << run.err;
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_NE(run.out.find(" stack=2 "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(" date= "), std::string::npos) << run.out;
    auto picture = kit::Image::fromFile(escaped);
    ASSERT_TRUE(picture);
    const kit::Color backdrop(0.82, 0.84, 0.86);
    EXPECT_EQ(count(picture, {0, 667 - 216, 375, 216}, [&](auto c) { return near(c, backdrop); }), 0);
}

// The desktop's editing chords in a text field, through the display and the desktop's clipboard:
// Ctrl+A selects the typed text (drawn in the tint), Ctrl+X cuts it, what is typed next stands
// alone, and Ctrl+V pastes the cut text after it, twice.
TEST_F(HostWindowTest, CtrlASelectsAllAndCutAndPasteGoThroughTheDesktopsClipboard) {
    auto selected = home() / "selected.png";
    auto steps = script("tap 187 182\n"
                        "type ab\n"
                        "press-key Ctrl+A\n"
                        "screenshot " +
                        selected.string() +
                        "\n"
                        "press-key Ctrl+X\n"
                        "type c\n"
                        "press-key Ctrl+V\n"
                        "press-key Ctrl+V\n"
                        "quit\n");
    Finished run = demo({"--script", steps.string()}, server_->display());
    ASSERT_FALSE(run.timedOut) << run.out << run.err;
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_NE(run.out.find(" field=cabab "), std::string::npos) << run.out;
    auto picture = kit::Image::fromFile(selected);
    ASSERT_TRUE(picture);
    // The selection's tint behind "ab" at the field's start.
    EXPECT_GT(count(picture, {24, 168, 40, 28}, [](auto c) { return c.blue() > c.red() + 0.15; }), 100);
}

// The desktop's launcher: the second screen's buttons hand a web address and a telephone number to
// the desktop's default applications for their schemes (here handlers the test installs where GIO
// looks for them, which write the address they were given to a file); on a desktop without such
// an application a toast says so.
TEST_F(HostWindowTest, AddressesTheAppOpensGoToTheDesktopsApplications) {
    namespace fs = std::filesystem;
    const fs::path data = home() / "xdg-data", config = home() / "xdg-config", system = home() / "xdg-system",
                   bare = home() / "xdg-bare";
    for (const auto& folder : {data / "applications", config, system, bare}) {
        fs::create_directories(folder);
    }
    const fs::path handler = home() / "handler.sh", web = home() / "web-opened",
                   phone = home() / "phone-opened";
    std::ofstream(handler) << "#!/bin/sh\nprintf '%s' \"$2\" > \"$1.part\" && mv \"$1.part\" \"$1\"\n";
    fs::permissions(handler, fs::perms::owner_all);
    const std::pair<const char*, const fs::path*> handlers[] = {{"https", &web}, {"tel", &phone}};
    for (const auto& [scheme, out] : handlers) {
        std::ofstream(data / "applications" / (std::string(scheme) + "-handler.desktop"))
            << "[Desktop Entry]\nType=Application\nName=" << scheme << "\nExec=" << handler.string() << " "
            << out->string() << " %u\nMimeType=x-scheme-handler/" << scheme << ";\n";
    }
    std::ofstream(config / "mimeapps.list") << "[Default Applications]\n"
                                               "x-scheme-handler/https=https-handler.desktop\n"
                                               "x-scheme-handler/tel=tel-handler.desktop\n";
    // The desktop's folders are the test's alone: no application of the machine's answers.
    auto desktop = [&](const fs::path& dataHome, const fs::path& configHome) {
        auto env = demoEnvironment(server_->display());
        std::erase_if(env, [](const std::string& e) { return e.rfind("XDG_", 0) == 0; });
        env.push_back("XDG_DATA_HOME=" + dataHome.string());
        env.push_back("XDG_DATA_DIRS=" + system.string());
        env.push_back("XDG_CONFIG_HOME=" + configHome.string());
        env.push_back("XDG_CONFIG_DIRS=" + system.string());
        return env;
    };
    auto steps = script("tap 275 130\n" // "Open": the second screen
                        "tap 187 196\n" // "Web page"
                        "wait-file " +
                        web.string() +
                        "\n"
                        "tap 187 248\n" // "Call"
                        "wait-file " +
                        phone.string() + "\nquit\n");
    Finished run = runProgram({PELLAK_HOST_DEMO, "--script", steps.string()}, desktop(data, config), 300);
    ASSERT_FALSE(run.timedOut) << run.out << run.err;
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    auto read = [](const fs::path& file) {
        std::ifstream in(file);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_EQ(read(web), "https://example.org/demo?page=1");
    EXPECT_EQ(read(phone), "tel:10086");

    // Nothing to open the address with: the toast, and the program goes on.
    steps = script("tap 275 130\n"
                   "tap 187 196\n"
                   "now wait-label 没有可以打开此链接的应用\n"
                   "quit\n");
    run = runProgram({PELLAK_HOST_DEMO, "--script", steps.string()}, desktop(bare, bare), 300);
    ASSERT_FALSE(run.timedOut) << run.out << run.err;
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
}

// The desktop starts the program with an address of its own scheme on the command line: the
// application's URL handler gets it once the app has launched. Any other address is refused.
TEST_F(HostWindowTest, AnAddressOnTheCommandLineReachesTheAppsURLHandler) {
    const std::string address = "hostdemo://open?type=in&data=a%20b&dataId=7";
    auto steps = script("quit\n");
    Finished run = demo({address, "--script", steps.string()}, server_->display());
    ASSERT_FALSE(run.timedOut) << run.out << run.err;
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_NE(run.out.find(" url=" + address + "\n"), std::string::npos) << run.out;

    Finished refused = demo({"https://example.org/", "--script", steps.string()}, server_->display());
    EXPECT_EQ(refused.exitCode, 2) << refused.out << refused.err;
    EXPECT_NE(refused.err.find("own scheme"), std::string::npos) << refused.err;
    EXPECT_EQ(refused.out.find("demo:"), std::string::npos);
}

#ifdef PELLAK_APP
// Colours of a grid of samples, as packed 8-bit channels.
std::set<std::uint32_t> sampledColours(const kit::ImagePtr& image) {
    std::set<std::uint32_t> colours;
    for (int y = 0; y < image->pixelHeight(); y += 8) {
        for (int x = 0; x < image->pixelWidth(); x += 8) {
            const auto c = image->colorAt(x, y);
            colours.insert(std::uint32_t(c.red() * 255) << 16 | std::uint32_t(c.green() * 255) << 8 |
                           std::uint32_t(c.blue() * 255));
        }
    }
    return colours;
}

TEST_F(HostWindowTest, TheAppOpensOnItsFirstScreenAndAClickReachesIt) {
    const auto before = home() / "app-1.png", after = home() / "app-2.png";
    // A fresh sandbox: the first run's guide pages; a click on the first picture pages on.
    auto steps =
        script("screenshot " + before.string() + "\ntap 187 333\nscreenshot " + after.string() + "\n");
    Finished run =
        runProgram({PELLAK_APP, "--script", steps.string()}, demoEnvironment(server_->display()), 300);
    ASSERT_FALSE(run.timedOut) << run.out << run.err;
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("host: first frame drawn"), std::string::npos) << run.out;
    auto first = kit::Image::fromFile(before), second = kit::Image::fromFile(after);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->pixelWidth(), 750);
    EXPECT_EQ(first->pixelHeight(), 1334);
    // Not blank, not one flat error colour: the guide's picture.
    EXPECT_GT(sampledColours(first).size(), 20u);
    int changed = 0;
    for (int y = 0; y < first->pixelHeight(); y += 8) {
        for (int x = 0; x < first->pixelWidth(); x += 8) {
            changed += near(first->colorAt(x, y), second->colorAt(x, y)) ? 0 : 1;
        }
    }
    EXPECT_GT(changed, 1000);
    // The first launch's settings, held back while the first frame was made, reached the file and
    // its copy.
    for (const char* file : {"defaults.json", "defaults.json.last-good"}) {
        std::ifstream stored(home() / "sandbox" / "Library" / "Preferences" / file);
        const std::string text((std::istreambuf_iterator<char>(stored)), std::istreambuf_iterator<char>());
        for (const char* entry : {R"("isFirst":true)", R"("newWelocme":true)", R"("userSchoolId":)"}) {
            EXPECT_NE(text.find(entry), std::string::npos) << file << " lacks " << entry << ": " << text;
        }
    }
}
#endif

#ifdef PELLAK_WEB_BRIDGE_DEMO
TEST_F(HostWindowTest, APageInTheBrowserEngineSendsABridgeCommandToItsHandler) {
    auto env = demoEnvironment(server_->display());
    // The web process runs without its own sandbox inside CI's container, and draws in software.
    env.push_back("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS=1");
    env.push_back("WEBKIT_DISABLE_COMPOSITING_MODE=1");
    env.push_back("LIBGL_ALWAYS_SOFTWARE=1");
    Finished run = runProgram({PELLAK_WEB_BRIDGE_DEMO}, env, 300);
    ASSERT_FALSE(run.timedOut) << run.out << run.err;
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    // The picture from outside the page package was not loaded; the sub-frame's command was refused.
    EXPECT_NE(run.out.find("bridge: engine=webkit tel=13912345678 title=关于 pictures=8/0 frame=refused\n"),
              std::string::npos)
        << run.out << run.err;
}
#endif

#ifdef PELLAK_WEB_COMMAND_CASES
#ifdef PELLAK_WEB_PROCESS
// The program in a folder of its own beside one road to the engine alone: the engine's process or
// its module, with the page scripts' module in its folder (linked where the folder allows, else
// copied: the program finds them beside itself).
std::filesystem::path programBeside(const std::filesystem::path& folder,
                                    const std::filesystem::path& engine) {
    const std::filesystem::path scripts(PELLAK_PAGE_SCRIPTS);
    const auto scriptsFolder = folder / scripts.parent_path().filename();
    std::filesystem::create_directories(scriptsFolder);
    kit::testing::linkOrCopy(engine, folder);
    kit::testing::linkOrCopy(scripts, scriptsFolder);
    return kit::testing::linkOrCopy(PELLAK_WEB_COMMAND_CASES, folder);
}

// The shared table of whose command a navigation is, in the browser engine on both its roads (the
// headless engine runs it in the kit's web tests): clicks inside a sub-frame of another host,
// whatever element holds it, and servers' redirects included; the shared table of what a bridge
// command does to the server page screen (the headless engine runs it in the web screens' tests);
// then a session's cookie, cache and storage: none of it reaches the disk outside the
// sandbox, and none survives the logout's clearing; a sub-frame's move through the history leaves
// the top where it is, the top's own goes back, and a move of the top's own or the app's that
// asked the engine nothing or went nowhere leaves the sub-frame nothing to spend; no page saves a
// file, by a timer's click, an attachment or an endless download; a script evaluated inside a
// page's callback lets neither the app's work nor the page's reports run inside the wait for its
// answer; a page's huge title reaches the screen's bar cut without holding the window, and a huge
// answer comes cut; a page's redefined getters and its own long script hold it neither at each
// load nor at each script; and the engine's process killed under the page screen leaves its
// failure page, whose 重新加载 shows the page again in a new process. Each road is a test of its
// own: each runs for minutes, and a parallel run takes them side by side.
struct EngineRoad {
    const char* name;
    const char* engine;
};

class BrowserEngineRoadTest : public HostWindowTest, public ::testing::WithParamInterface<EngineRoad> {};

TEST_P(BrowserEngineRoadTest,
       TheBrowserEngineTakesCommandsOnlyFromTheCommittedMainFrameAndKeepsNoSessionOnDisk) {
    const EngineRoad& road = GetParam();
    const auto folder = home() / road.name;
    const auto program = programBeside(folder / "program", road.engine);
    const auto user = folder / "user";
    std::filesystem::create_directories(user);
    // A home of its own: whatever the engine writes outside the sandbox lands there.
    auto env = demoEnvironment(server_->display());
    std::erase_if(env, [](const std::string& entry) {
        return entry.rfind("HOME=", 0) == 0 || entry.rfind("XDG_", 0) == 0 ||
               entry.rfind("PELLAK_HOME=", 0) == 0;
    });
    env.push_back("HOME=" + user.string());
    env.push_back("XDG_CACHE_HOME=" + (user / ".cache").string());
    env.push_back("XDG_DATA_HOME=" + (user / ".local/share").string());
    env.push_back("XDG_CONFIG_HOME=" + (user / ".config").string());
    env.push_back("PELLAK_HOME=" + (folder / "sandbox").string());
    env.push_back("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS=1");
    env.push_back("WEBKIT_DISABLE_COMPOSITING_MODE=1");
    env.push_back("LIBGL_ALWAYS_SOFTWARE=1");
    Finished run = runProgram({program.string()}, env, 600);
    ASSERT_FALSE(run.timedOut) << run.out << run.err;
    // 5: the road's engine did not start (the program found no engine beside it).
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("data: cookie-before=yes cookie-after=no storage-after=none\n"), std::string::npos)
        << run.out << run.err;
    // Every case of both tables ran, each as on the headless engine.
    EXPECT_NE(run.out.find("case an own page redirected to a command: ok\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("bridge case gobackWithNumber two pages back: ok\n"), std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.find(": got "), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find(" expected ["), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find(": the top moved to "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("case a click in a frame of a prefixed name: ok\n"), std::string::npos) << run.out;
    // No load starts for a command, however late the engine refuses it.
    EXPECT_EQ(run.out.find(": a load started for "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("case own page busy after it sent: ok\n"), std::string::npos) << run.out;
    // A sub-frame's history.back() and history.go(-1) leave the top where it is; the top's own link
    // to history.back() goes back.
    EXPECT_NE(run.out.find("history: frame-back=stayed frame-click-go=stayed page-back=went\n"),
              std::string::npos)
        << run.out;
    // Nor after the top's own move within its document (a dialog opened and closed), the app's
    // back from such an entry, or the top's ask to go where there is nowhere to go: the ask was
    // spent or dropped, and the sub-frame's history.back() leaves the top where it is, as an idle
    // frame does.
    EXPECT_NE(run.out.find("history after: own-dialog frame=stayed idle=stayed app-dialog frame=stayed "
                           "idle=stayed own-nowhere frame=stayed idle=stayed\n"),
              std::string::npos)
        << run.out;
    // A frame moves only its own history: with no click, none of its ways back moves the top off
    // an entry the top pushed itself.
    EXPECT_NE(run.out.find("history pushed: back=stayed go=stayed child=stayed child-borrowed=stayed "
                           "idle=stayed\n"),
              std::string::npos)
        << run.out;
    // No page saves a file, whatever starts the download (the top's or a sub-frame's <a download>
    // clicked by a timer, an attachment, an endless download): nothing new in the folder the engine
    // would save to (the home folder here), the file that was there unchanged, nothing grows.
    EXPECT_NE(run.out.find("downloads: new=none changed=none\n"), std::string::npos) << run.out;
    for (const char* name : {"escape.txt", "bashrc"}) {
        std::ifstream in(user / name, std::ios::binary);
        EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()),
                  "ORIGINAL")
            << name;
    }
    for (const char* name : {"dir.txt", "endless.bin", "frame-endless.bin"}) {
        EXPECT_FALSE(std::filesystem::exists(user / name)) << name;
    }
    // A page's title of sixteen million characters reaches the bar cut, and naming the screen after
    // it has the app wait for the engine no more often than after a title of four characters
    // (taking the page's title by script held the window for seconds), nor does the app read more
    // of the engine's process for it. What the app does is bounded, not the clock: on a busy
    // machine the engine's own work on the title takes seconds whatever the app does. A script's
    // answer of that size comes cut, and (on the process's road) no more of it crosses to the app.
    EXPECT_NE(run.out.find("title: cut\n"), std::string::npos) << run.out;
    const bool process = std::string(road.name) == "process";
    const auto cost = run.out.find("title cost: ");
    ASSERT_NE(cost, std::string::npos) << run.out;
    int turn = 0;
    int shortTurn = 0;
    unsigned long long waits = 0;
    unsigned long long shortWaits = 0;
    long long read = 0;
    long long shortRead = 0;
    ASSERT_EQ(
        std::sscanf(run.out.c_str() + cost,
                    "title cost: turn %d ms waits %llu read %lld bytes, short title turn %d ms waits %llu "
                    "read %lld bytes",
                    &turn, &waits, &read, &shortTurn, &shortWaits, &shortRead),
        6)
        << run.out;
    EXPECT_LE(waits, shortWaits) << run.out;
    constexpr long long kMiB = 1 << 20;
    if (process) {
        EXPECT_LE(read, shortRead + kMiB) << run.out;
    }
    // Nor does a script's answer of sixty-four million characters have the app wait for the engine
    // more often than a short answer, or cross to the app (it is cut in the page's process, whatever
    // the page did to its own string functions; carried out of the page whole it held the window
    // over a second and a half).
    const auto answer = run.out.find("answer: length ");
    ASSERT_NE(answer, std::string::npos) << run.out;
    std::size_t length = 0;
    int answerTurn = 0;
    unsigned long long answerWaits = 0;
    long long answerRead = 0;
    std::size_t shortLength = 0;
    int shortAnswerTurn = 0;
    unsigned long long shortAnswerWaits = 0;
    long long shortAnswerRead = 0;
    ASSERT_EQ(
        std::sscanf(run.out.c_str() + answer,
                    "answer: length %zu turn %d ms waits %llu read %lld bytes, short length %zu turn %d ms "
                    "waits %llu read %lld",
                    &length, &answerTurn, &answerWaits, &answerRead, &shortLength, &shortAnswerTurn,
                    &shortAnswerWaits, &shortAnswerRead),
        8)
        << run.out;
    EXPECT_EQ(length, kit::WebEngine::kLongestAnswer) << run.out;
    EXPECT_EQ(shortLength, 1000u) << run.out;
    EXPECT_LE(answerWaits, shortAnswerWaits) << run.out;
    if (process) {
        EXPECT_LE(answerRead, shortAnswerRead + kMiB) << run.out;
    }
    EXPECT_EQ(run.err.find("page scripts' module is not loaded"), std::string::npos) << run.err;
    // A page that redefines its document's readyState, title and location getters to run for
    // seconds, loading itself three times, has the app wait for the engine no more often than a
    // plain page doing the same, and nothing reads those getters: what the app reads at a load
    // comes from the engine (read through those getters, each load held the window four seconds).
    const auto held = run.out.find("held: title ");
    ASSERT_NE(held, std::string::npos) << run.out;
    char heldTitle[16] = {};
    char plainTitle[16] = {};
    int heldTurn = 0;
    int plainTurn = 0;
    unsigned long long heldWaits = 0;
    unsigned long long plainWaits = 0;
    unsigned long long getterReads = 0;
    ASSERT_EQ(
        std::sscanf(run.out.c_str() + held,
                    "held: title %15s 3 turn %d ms waits %llu, plain title %15s 3 turn %d ms waits %llu, "
                    "reads %llu",
                    heldTitle, &heldTurn, &heldWaits, plainTitle, &plainTurn, &plainWaits, &getterReads),
        7)
        << run.out;
    EXPECT_STREQ(heldTitle, "held");
    EXPECT_STREQ(plainTitle, "plain");
    EXPECT_LE(heldWaits, plainWaits) << run.out;
    EXPECT_EQ(getterReads, 0u) << run.out;
    // A page whose own script holds its thread is waited for once: the next script the app asks
    // has it wait for the engine not at all (it waited the whole bound again), and the page is
    // asked as before once it answers again.
    const auto busy = run.out.find("busy: second ");
    ASSERT_NE(busy, std::string::npos) << run.out;
    char second[16] = {};
    int busyTurn = 0;
    unsigned long long busyWaits = 0;
    ASSERT_EQ(std::sscanf(run.out.c_str() + busy, "busy: second %15s turn %d ms waits %llu", second,
                          &busyTurn, &busyWaits),
              3)
        << run.out;
    EXPECT_EQ(busyWaits, 0u) << run.out;
    EXPECT_NE(run.out.find("answers again=yes\n", busy), std::string::npos) << run.out;
    // The engine's process killed under the page screen: its failure page, and its 重新加载 in a new
    // process (the module's road has no process of its own).
    EXPECT_NE(run.out.find(process ? "gone: failure=shown reload=shown process=new\n"
                                   : "gone: no process of its own\n"),
              std::string::npos)
        << run.out << run.err;
    // A script evaluated inside a page's callback answers after it, as the app's work and the
    // page's reports do.
    EXPECT_NE(
        run.out.find("wait: answer=answered app-inside=no page-inside=no app-after=yes page-after=yes\n"),
        std::string::npos)
        << run.out << run.err;
    // The window never waits on a page: six documents that each hold their thread after their load
    // are each let go by the main loop's turns while they spin, and the app never waited for the
    // engine; Escape on a page whose process is stopped closes the screen without a wait.
    EXPECT_NE(run.out.find("spin chain: let go 6 of 6, waits 0, title spin 6\n"), std::string::npos)
        << run.out << run.err;
    EXPECT_NE(run.out.find("escape: stopped the page, taken=yes went back=yes waits 0\n"), std::string::npos)
        << run.out << run.err;

    // The address carried "token-secret-4711", the cookie "cookie-secret-4711": no file holds
    // either.
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (error) {
            break;
        }
        const auto path = it->path();
        const auto rights = std::filesystem::status(path).permissions();
        const bool insideSandbox = path.string().rfind((folder / "sandbox").string(), 0) == 0;
        if (insideSandbox && path.string().find("WebContentRules") != std::string::npos) {
            EXPECT_EQ(rights & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
                      std::filesystem::perms::none)
                << path;
        }
        if (!it->is_regular_file() || path.parent_path() == folder / "program") {
            continue;
        }
        std::ifstream in(path, std::ios::binary);
        std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(content.find("secret-4711"), std::string::npos) << path;
    }
}

// What no page may have, on both roads: odd forms of an address that read as the own host one way
// and as another host another way, opened as a tap's data and as a page's command, take the session's
// token to no other host (the engine went to the other host with it before), nor does an address
// carrying it handed straight to the engine; a page's print() opens no dialog, its full screen and
// pointer lock are refused on a click, and every permission it asks for is answered no (the place's
// state reads "denied", not the engine's "prompt"); and the engine's content processes killed after
// each of those pages leave the app up, showing the failure page (on the module's road the app
// crashed; on the process's the page stayed blank).
TEST_P(BrowserEngineRoadTest, APageHasNoPowerNoPartGivesAndTheTokenGoesOnlyWhereTheEngineGoes) {
    const EngineRoad& road = GetParam();
    const auto folder = home() / (std::string(road.name) + "-guards");
    const auto program = programBeside(folder / "program", road.engine);
    auto env = demoEnvironment(server_->display());
    std::erase_if(env, [](const std::string& entry) { return entry.rfind("PELLAK_HOME=", 0) == 0; });
    env.push_back("PELLAK_HOME=" + (folder / "sandbox").string());
    env.push_back("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS=1");
    env.push_back("WEBKIT_DISABLE_COMPOSITING_MODE=1");
    env.push_back("LIBGL_ALWAYS_SOFTWARE=1");
    Finished run = runProgram({program.string(), "--guards"}, env, 600);
    ASSERT_FALSE(run.timedOut) << run.out << run.err;
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    // Every form opened, the token nowhere but on the own host.
    std::istringstream lines(run.out);
    int forms = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("token ", 0) == 0) {
            ++forms;
            EXPECT_NE(line.find(" token=none"), std::string::npos) << line;
            // Each opened somewhere but the one handed straight to the engine, refused.
            EXPECT_EQ(line.find(" host=none") == std::string::npos, line.rfind("token straight ", 0) != 0)
                << line;
        }
    }
    EXPECT_EQ(forms, 23) << run.out;
    // The first form is the one that leaked: the engine goes to the other host, without the token.
    EXPECT_NE(run.out.find("\\@localhost:"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("/x: host=other token=none\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("token straight "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("powers: print=returned dialogs=0 fullscreen=refused pointerlock=refused\n"),
              std::string::npos)
        << run.out << run.err;
    const auto asks = run.out.find("asks: ");
    ASSERT_NE(asks, std::string::npos) << run.out << run.err;
    const std::string asked = run.out.substr(asks, run.out.find('\n', asks) - asks);
    EXPECT_EQ(asked.find("granted"), std::string::npos) << asked;
    EXPECT_NE(asked.find("query-geolocation=denied"), std::string::npos) << asked;
    for (const char* page : {"powers", "asks"}) {
        EXPECT_NE(run.out.find(std::string("ended after ") + page + ": failure=shown\n"), std::string::npos)
            << run.out << run.err;
    }
}

INSTANTIATE_TEST_SUITE_P(Roads, BrowserEngineRoadTest,
                         ::testing::Values(EngineRoad{"process", PELLAK_WEB_PROCESS},
                                           EngineRoad{"module", PELLAK_WEB_MODULE}),
                         [](const ::testing::TestParamInfo<EngineRoad>& info) {
                             return std::string(info.param.name);
                         });
#endif

// The engine's module is looked for beside the program alone: a copy of the program in a folder
// without it, or with a file there that is no module, shows pages in the headless engine and says
// why, once.
TEST_F(HostWindowTest, WithoutItsModuleBesideTheProgramTheBrowserEngineFallsBackToTheHeadlessOne) {
    struct Case {
        const char* name;
        const char* moduleContent; // null: no file
        const char* reason;
    };
    for (const Case& c :
         {Case{"missing", nullptr, "No such file"},
          Case{"not-a-module", "A text that only takes the module's name: it is no shared object at all.\n",
               "ELF"}}) {
        SCOPED_TRACE(c.name);
        const auto folder = home() / c.name;
        std::filesystem::create_directories(folder);
        const auto program = folder / std::filesystem::path(PELLAK_WEB_COMMAND_CASES).filename();
        std::filesystem::copy_file(PELLAK_WEB_COMMAND_CASES, program);
        if (c.moduleContent) {
            std::ofstream(folder / "pellak-webengine.so") << c.moduleContent;
        }
        Finished run = runProgram({program.string()}, demoEnvironment(server_->display()), 300);
        ASSERT_FALSE(run.timedOut) << run.out << run.err;
        EXPECT_EQ(run.exitCode, 5) << run.out << run.err;
        EXPECT_NE(run.out.find("no browser engine\n"), std::string::npos) << run.out;
        const std::string told = "web view: the browser engine " + (folder / "pellak-webengine.so").string() +
                                 " is not available (";
        const auto at = run.err.find(told);
        ASSERT_NE(at, std::string::npos) << run.err;
        EXPECT_NE(run.err.find(c.reason, at), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("pages show in the headless engine\n", at), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find(told, at + 1), std::string::npos) << "said once: " << run.err;
    }
}
#endif

#ifdef PELLAK_APP_PAGES
// The app in the window with its pages in the browser engine, against the stand-in servers run by
// the test: what the app presents, toasts or lays over a page is drawn above it and takes the
// input, on both of the engine's roads (its own process; the module, where the process is not
// beside the program). Clicks on pages go through the display as a person's do.
class AppPagesTest : public HostWindowTest {
protected:
    void SetUp() override {
        HostWindowTest::SetUp();
        standin::StandIn::Options options;
        options.stateFolder = home() / "standin";
        // The update check finds the app current: no dialog over the first screen.
        options.newestVersion = "1.4.1";
        std::string error;
        ASSERT_TRUE(standIn_.start(options, &error)) << error;
    }
    void TearDown() override {
        standIn_.stop();
        HostWindowTest::TearDown();
    }

    // The settings that point the app at the stand-in, with the page servers' addresses changed.
    std::filesystem::path settings(const std::map<std::string, std::string>& changes = {}) {
        auto values = standIn_.settings();
        for (const auto& [key, value] : changes) {
            values[key] = value;
        }
        std::string json = "{";
        for (const auto& [key, value] : values) {
            std::string escaped;
            for (char c : value) {
                if (c == '"' || c == '\\') {
                    escaped += '\\';
                    escaped += c;
                } else if (c == '\n') {
                    escaped += "\\n";
                } else {
                    escaped += c;
                }
            }
            json += (json.size() > 1 ? ",\"" : "\"") + key + "\":\"" + escaped + "\"";
        }
        json += "}";
        const auto path = home() / "settings.json";
        std::ofstream(path) << json;
        return path;
    }

    std::vector<std::string> appEnvironment(const std::filesystem::path& settingsFile) {
        auto env = demoEnvironment(server_->display());
        env.push_back("PELLAK_SETTINGS=" + settingsFile.string());
        env.push_back("PELLAK_RESOURCES=" PELLAK_APP_RESOURCES);
        // The engine's processes run without their own sandbox inside CI's container, and draw in
        // software.
        env.push_back("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS=1");
        env.push_back("WEBKIT_DISABLE_COMPOSITING_MODE=1");
        env.push_back("LIBGL_ALWAYS_SOFTWARE=1");
        return env;
    }

    // The first launch's guide skipped, the student signed in on the drawn login screen, 我的 open.
    static std::string signedIn() { return signedInHome() + "tap 337 645\nwait-label 我的圈子\n"; }
    // The same, on the home screen.
    static std::string signedInHome(const std::string& account = "13800000001",
                                    const std::string& password = "xuesheng123") {
        return "tap 325 48\n"
               "wait-label 欢迎登录\n"
               "tap 187 212\n"
               "type " +
               account +
               "\n"
               "tap 187 266\n"
               "type " +
               password +
               "\n"
               "tap 187 362\n"
               "wait-label 校园通知\n" +
               passTips();
    }
    // The first-use tips a new device shows on the home screen, each passed with a tap.
    static std::string passTips() {
        return "wait-label 点这里查看本周课程表\n"
               "tap 187 330\n"
               "wait-label 闲置物品可以在二手市场出售\n"
               "tap 187 330\n"
               "wait-label 给重要的考试设一个倒计时吧\n"
               "tap 187 330\n"
               "wait-idle\n";
    }

    Finished app(const std::string& steps, const std::filesystem::path& settingsFile,
                 const std::string& program = PELLAK_APP) {
        // Both roads run under the sanitizers' settings as they are: on the module's, the engine's
        // script library is loaded into the app, whose build leaves the check of dynamic types out
        // for the reference count's type alone (kit/host/webengine/vptr-ignorelist.txt).
        auto env = appEnvironment(settingsFile);
        return runProgram({program, "--scale", "2", "--script", script(steps).string()}, env, 600);
    }

    // Waits (a bound against a hang) until the app has written the file; false when it did not.
    static bool awaitFile(const std::filesystem::path& file) {
        const int watch = inotify_init1(IN_CLOEXEC);
        inotify_add_watch(watch, file.parent_path().c_str(), IN_CLOSE_WRITE | IN_MOVED_TO);
        const auto deadline =
            Clock::now() + std::chrono::seconds(static_cast<int>(300 * kit::testing::kHangGuardStretch));
        while (!std::filesystem::exists(file) && Clock::now() < deadline) {
            pollfd poller{watch, POLLIN, 0};
            if (poll(&poller, 1, 1000) > 0) {
                char events[4096];
                (void)!read(watch, events, sizeof events);
            }
        }
        close(watch);
        return std::filesystem::exists(file);
    }

    // The engine's two roads: its own process; the module, the program alone in a folder with the
    // module (and the page scripts' module in its folder) and without the process.
    struct Road {
        std::string name;
        std::string program;
    };
    std::vector<Road> roads() {
        return {{"process", PELLAK_APP}, {"module", appAlone("module-road").string()}};
    }

    // The program alone in a folder of the home with the module (and the page scripts' module in its
    // folder), without the engine's process; its path there.
    std::filesystem::path appAlone(const std::string& name) {
        const auto alone = home() / name;
        if (!std::filesystem::exists(alone)) {
            const std::filesystem::path scripts(PELLAK_APP_PAGESCRIPTS);
            std::filesystem::create_directories(alone / scripts.parent_path().filename());
            for (const char* file : {PELLAK_APP, PELLAK_APP_WEBENGINE, PELLAK_APP_QRDECODER}) {
                kit::testing::linkOrCopy(file, alone);
            }
            kit::testing::linkOrCopy(scripts, alone / scripts.parent_path().filename());
        }
        return alone / std::filesystem::path(PELLAK_APP).filename();
    }

    // What shows for a moment (a toast, a box while a reply is held), caught as the display shows
    // it: the app's window is read from the display again and again, from when `start` exists until
    // `end` does, and each look notes whether a picture satisfied it. The caller makes both files
    // once the run is over, whatever became of it, then joins.
    using Look = std::function<bool(const kit::ImagePtr&)>;
    struct DisplayWatch {
        std::thread thread;
        std::vector<Look> looks;
        // The part of the screen (points) they look at, the whole width.
        kit::Rect band{0, 300, 375, 100};
        std::vector<char> seen;
        int reads = 0;
        // When the read the looks are judging was asked for and when its pixels came back: what
        // they saw was on the display at some moment between the two.
        std::chrono::steady_clock::time_point asked, answered;
    };
    void watchDisplay(DisplayWatch& watch, const std::filesystem::path& start,
                      const std::filesystem::path& end) {
        watch.seen.assign(watch.looks.size(), 0);
        watch.thread = std::thread([&watch, start, end, display = server_->display()] {
            if (!awaitFile(start)) {
                return;
            }
            Display* x = XOpenDisplay(display.c_str());
            if (!x) {
                return;
            }
            // The app's window: the root's mapped child of the phone's size at 2 pixels a point.
            const ::Window root = DefaultRootWindow(x);
            ::Window rootAgain = 0, parent = 0, *children = nullptr;
            unsigned count = 0;
            std::optional<XWindowAttributes> place;
            if (XQueryTree(x, root, &rootAgain, &parent, &children, &count)) {
                for (unsigned i = 0; i < count; ++i) {
                    XWindowAttributes a{};
                    if (XGetWindowAttributes(x, children[i], &a) && a.map_state == IsViewable &&
                        a.width == 750 && a.height == 1334) {
                        place = a;
                    }
                }
                XFree(children);
            }
            // Only the band the looks look at is read (in the window's place; the rest is white),
            // so that a look takes little of a toast's second.
            const int top = static_cast<int>(watch.band.minY() * 2),
                      rows = static_cast<int>(watch.band.height() * 2);
            while (place && !std::filesystem::exists(end)) {
                const auto asked = std::chrono::steady_clock::now();
                XImage* image = XGetImage(x, root, place->x, place->y + top, 750, static_cast<unsigned>(rows),
                                          AllPlanes, ZPixmap);
                if (!image) {
                    break;
                }
                watch.asked = asked;
                watch.answered = std::chrono::steady_clock::now();
                std::vector<std::uint32_t> argb(750 * 1334, 0xffffffffu);
                for (int y = 0; y < rows && image->bits_per_pixel == 32; ++y) {
                    const auto* row =
                        reinterpret_cast<const std::uint32_t*>(image->data + y * image->bytes_per_line);
                    for (int column = 0; column < 750; ++column) {
                        argb[static_cast<std::size_t>(top + y) * 750 + column] = row[column] | 0xff000000u;
                    }
                }
                XDestroyImage(image);
                const auto picture = kit::Image::fromPixels(750, 1334, std::move(argb), 2);
                ++watch.reads;
                for (std::size_t i = 0; picture && i < watch.looks.size(); ++i) {
                    watch.seen[i] = watch.seen[i] || watch.looks[i](picture);
                }
            }
            XCloseDisplay(x);
        });
    }

    // Once the run is over, whatever became of it: the watch's start and end files are made where
    // the run did not make them, and the watch is joined.
    static void finishWatch(DisplayWatch& watch, std::initializer_list<std::filesystem::path> files) {
        for (const auto& file : files) {
            if (!std::filesystem::exists(file)) {
                std::ofstream(file) << "ended\n";
            }
        }
        if (watch.thread.joinable()) {
            watch.thread.join();
        }
    }

    // The watch looks for two things: a toast over the page (the first look: never wanted where a
    // page's engine ended) and the failure page, whose first sight writes `seenFile` (the run waits
    // for it: nothing else the app draws tells that a page's engine ended).
    static void watchForFailure(DisplayWatch& watch, const std::filesystem::path& seenFile);

    // A look that writes `seenFile` at its first sight of what `drawn` looks for, once `after` (a
    // mark of the run's script) exists: the script waits for that file before it reads the
    // display, since the app's settling does not include the engine in the app having painted.
    static Look writesOnSight(Look drawn, const std::filesystem::path& seenFile,
                              const std::filesystem::path& after) {
        return [drawn = std::move(drawn), seenFile, after](const kit::ImagePtr& shown) {
            const bool seen = std::filesystem::exists(after) && drawn(shown);
            if (seen) {
                std::ofstream(seenFile) << "seen\n";
            }
            return seen;
        };
    }

    // What a click on a page brings the app to say over it, on both roads (below); Escape pressed
    // while the wallet page's word shows on the roads named.
    void clickedWordsOverPages(const std::set<std::string>& escapeOn);

    kit::ImagePtr shot(const std::string& name) { return kit::Image::fromFile(home() / (name + ".png")); }
    std::string shotStep(const std::string& name) {
        return "screenshot " + (home() / (name + ".png")).string() + "\n";
    }

    standin::StandIn standIn_;
};

const kit::Color kPageTeal(0.2, 0.8, 0.73);

// The avatar's colour on 我的.
bool pinkish(const kit::Color& c) {
    return c.red() > 0.85 && c.green() < 0.7 && c.blue() > 0.5 && c.blue() < 0.8;
}

bool teal(const kit::Color& c) {
    return std::abs(c.red() - kPageTeal.red()) < 0.1 && std::abs(c.green() - kPageTeal.green()) < 0.1 &&
           std::abs(c.blue() - kPageTeal.blue()) < 0.1;
}

// The wallet page's 输入支付密码 names no order: the app says so over the page (a toast, drawn
// above it) and brings no pad, so nothing dims the page and its button stays live; Escape then
// returns to 我的 with its own header, no empty bar left over it. On both roads. (Escape, not the
// page's own back link: on the module's road a click on the part of the page the toast leaves
// drawn as a picture does not reach the page while the toast shows.)
TEST_F(AppPagesTest, APagesPayPasswordButtonWithoutAnOrderBringsAWordAndNoPadOnBothRoads) {
    for (const Road& road : roads()) {
        SCOPED_TRACE(road.name);
        std::filesystem::remove_all(home() / "sandbox");
        const std::string p = road.name;
        Finished run = app(signedIn() +
                               "tap 60 286\n"
                               "wait-pages\n" +
                               shotStep(p + "-wallet") +
                               "click 187 188\n"
                               "now wait-label 订单信息不完整\n"
                               "wait-idle\n" +
                               shotStep(p + "-told") +
                               "press-key Escape\n"
                               "wait-label 我的圈子\n" +
                               shotStep(p + "-back"),
                           settings(), road.program);
        ASSERT_FALSE(run.timedOut) << run.out << run.err;
        ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
        auto wallet = shot(p + "-wallet"), told = shot(p + "-told"), back = shot(p + "-back");
        ASSERT_TRUE(wallet && told && back);
        // The page's button, live.
        const kit::Rect button{40, 170, 295, 36};
        EXPECT_GT(count(wallet, button, teal), 295 * 36 * 4 * 8 / 10);
        // No pad came up where the phone's keyboard stands, and nothing dims the page: its button
        // is as bright as before.
        const kit::Color key(0.83, 0.84, 0.86);
        EXPECT_LT(count(told, {10, 425, 355, 230}, [&](auto c) { return near(c, key); }), 355 * 230 * 4 / 10);
        EXPECT_GT(count(told, button, teal), 295 * 36 * 4 * 8 / 10);
        // 我的 with its own header at the top: the avatar where it belongs, not 64 points lower.
        EXPECT_GT(count(back, {170, 110, 34, 30}, pinkish), 500);
    }
}

// Escape reaches the app while the pointer rests on a page; the bar's back arrow beside the page
// takes its click.
TEST_F(AppPagesTest, EscapeOverAPageAndTheBarsBackArrowBesideItGoBack) {
    Finished run = app("tap 325 48\n"
                       "wait-label 欢迎登录\n"
                       "tap 305 313\n"
                       "wait-pages\n" +
                           shotStep("forgotten") +
                           "pointer 187 400\n"
                           "press-key Escape\n"
                           "wait-idle\n" +
                           shotStep("escaped") +
                           "tap 305 313\n"
                           "wait-pages\n"
                           "click 14 42\n"
                           "wait-idle\n" +
                           shotStep("arrow"),
                       settings());
    ASSERT_FALSE(run.timedOut) << run.out << run.err;
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    auto forgotten = shot("forgotten"), escaped = shot("escaped"), arrow = shot("arrow");
    ASSERT_TRUE(forgotten && escaped && arrow);
    // The login screen's "注册" button is not there under the page, and is back after.
    const kit::Rect signUp{40, 405, 130, 25};
    const kit::Color cyan(0.37, 0.82, 0.91);
    auto cyanish = [&](auto c) { return near(c, cyan); };
    EXPECT_EQ(count(forgotten, signUp, cyanish), 0);
    EXPECT_GT(count(escaped, signUp, cyanish), 130 * 25 * 4 * 8 / 10);
    EXPECT_GT(count(arrow, signUp, cyanish), 130 * 25 * 4 * 8 / 10);
}

// Signed in, the update offered at once is put off; another version is then released, and signed out
// from the settings, the update check the login screen sets off as 忘记密码's page opens is
// answered only once the page shows: the dialog is drawn above the page, dimming it, and its
// buttons take the clicks; once it is closed the bar's back arrow beside the page goes back. On
// both roads.
TEST_F(AppPagesTest, AnUpdateDialogOverAPageIsDrawnAboveItAndTakesTheClicksOnBothRoads) {
    // The seed's newest version, a step above the app's: the dialog with "以后再说" and "更新".
    standin::StandIn::Options options;
    options.stateFolder = home() / "standin";
    std::string error;
    ASSERT_TRUE(standIn_.start(options, &error)) << error;
    const std::string update = "main/Update";
    // The seed's newest is 1.5.0, offered at the sign-in. The one released after it must be one the
    // run has not offered and still within nine steps of the app's 1.4.1, or the update is forced
    // and the dialog has no 以后再说: 1.4.9 on the first road, 1.4.8 on the second.
    int released = 10;
    for (const Road& road : roads()) {
        SCOPED_TRACE(road.name);
        std::filesystem::remove_all(home() / "sandbox");
        const std::string p = road.name;
        const auto signedIn = home() / (p + "-signed.png"), held = home() / (p + "-held"),
                   page = home() / (p + "-page.png");
        std::thread timer([&] {
            // Held from when the offer made at the sign-in is put off (an offered version is not
            // offered again in the run: a newer one comes out); let go once the page is on screen
            // and the app waits for the reply.
            if (awaitFile(signedIn)) {
                standIn_.setNewestVersion("1.4." + std::to_string(--released));
                standIn_.holdReplies(update);
            }
            std::ofstream(held) << "held\n";
            if (awaitFile(page)) {
                standIn_.awaitHeldReply(update, 60 * kit::testing::kHangGuardStretch);
            }
            standIn_.releaseReplies(update);
        });
        Finished run =
            app("tap 325 48\n"
                "wait-label 欢迎登录\n"
                "tap 187 212\n"
                "type 13800000001\n"
                "tap 187 266\n"
                "type xuesheng123\n"
                "tap 187 362\n"
                "wait-label 发现新版本\n"
                "tap 128 445\n" +
                    passTips() + "screenshot " + signedIn.string() + "\nwait-file " + held.string() +
                    "\n"
                    "tap 337 645\n"
                    "wait-label 我的圈子\n"
                    "tap 331 63\n"
                    "wait-label 退出登录\n"
                    "tap 187 650\n"
                    "wait-label 温馨提示\n"
                    "tap 247 370\n"
                    "wait-label 欢迎登录\n"
                    "tap 305 313\n"
                    "now wait-label 找回密码\n"
                    "mark " +
                    page.string() +
                    "\n"
                    "wait-label 发现新版本\n"
                    "wait-idle\n" +
                    shotStep(p + "-dialog") +
                    "click 128 445\n"
                    "wait-idle\n" +
                    shotStep(p + "-closed") +
                    "click 14 42\n"
                    "wait-label 欢迎登录\n"
                    "wait-idle\n" +
                    shotStep(p + "-back"),
                settings(), road.program);
        // A run that ended early leaves the timer waiting for nothing.
        for (const auto& file : {signedIn, page}) {
            if (!std::filesystem::exists(file)) {
                std::ofstream(file) << "ended\n";
            }
        }
        timer.join();
        ASSERT_FALSE(run.timedOut) << run.out << run.err;
        ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
        auto dialog = shot(p + "-dialog"), closed = shot(p + "-closed"), back = shot(p + "-back");
        ASSERT_TRUE(dialog && closed && back);
        // The page's light ground below its form; under the dialog, dimmed to half.
        const kit::Rect ground{20, 520, 335, 100};
        auto light = [](auto c) { return c.red() > 0.9 && c.green() > 0.9 && c.blue() > 0.9; };
        auto dimmed = [](auto c) {
            return c.red() > 0.4 && c.red() < 0.56 && std::abs(c.red() - c.blue()) < 0.03;
        };
        EXPECT_GT(count(dialog, ground, dimmed), 335 * 100 * 4 * 9 / 10);
        // The page's button beside the card, dimmed too: the page shows, under the dialog.
        EXPECT_GT(count(dialog, {20, 200, 30, 36},
                        [](auto c) { return c.green() > c.red() + 0.15 && c.green() < 0.5; }),
                  30 * 36 * 4 * 8 / 10);
        // The card in white over the middle of the page, its title in grey ink, its button's teal.
        const kit::Color white = kit::Color::whiteColor();
        EXPECT_GT(count(dialog, {60, 240, 250, 20}, [&](auto c) { return near(c, white); }),
                  250 * 20 * 4 / 2);
        EXPECT_GT(count(dialog, {66, 207, 85, 17}, [](auto c) { return c.red() < 0.6; }), 100);
        EXPECT_GT(count(dialog, {205, 432, 80, 26}, teal), 80 * 26 * 4 / 2);
        // "以后再说" took the click: the dialog is gone and the page shows undimmed.
        EXPECT_GT(count(closed, ground, light), 335 * 100 * 4 * 9 / 10);
        EXPECT_EQ(count(closed, {205, 432, 80, 26}, teal), 0);
        // The bar's arrow took the next one: the login screen with its "注册" button.
        const kit::Color cyan(0.37, 0.82, 0.91);
        EXPECT_GT(count(back, {40, 405, 130, 25}, [&](auto c) { return near(c, cyan); }),
                  130 * 25 * 4 * 8 / 10);
    }
}

// Pixels of the area (in points) that differ clearly between two pictures of the same size.
int differing(const kit::ImagePtr& a, const kit::ImagePtr& b, kit::Rect points) {
    int n = 0;
    for (int y = int(points.minY() * 2); y < int(points.maxY() * 2); ++y) {
        for (int x = int(points.minX() * 2); x < int(points.maxX() * 2); ++x) {
            n += near(a->colorAt(x, y), b->colorAt(x, y)) ? 0 : 1;
        }
    }
    return n;
}

// The activity list, a page opened from its first row and left by the page's own back link: the
// list shows again as it was, one header with one back arrow over its rows, no bar left above it.
TEST_F(AppPagesTest, LeavingAPageOpenedFromTheActivityListLeavesItOneHeader) {
    Finished run = app(signedIn() +
                           "tap 37 645\n"
                           "wait-label 校园活动\n"
                           "tap 312 510\n"
                           "wait-label 热门活动\n"
                           "wait-pages\n" +
                           shotStep("list") +
                           "tap 187 130\n"
                           "wait-pages\n" +
                           shotStep("page") +
                           "click 40 43\n"
                           "wait-label 热门活动\n"
                           "wait-idle\n" +
                           shotStep("left"),
                       settings());
    ASSERT_FALSE(run.timedOut) << run.out << run.err;
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    auto list = shot("list"), page = shot("page"), left = shot("left");
    ASSERT_TRUE(list && page && left);
    // Below the status bar: the header with its arrow and tabs, the first row's picture and title.
    const kit::Rect top{0, 20, 375, 140};
    EXPECT_GT(differing(list, page, top), 375 * 140 * 4 / 4) << "no page opened";
    EXPECT_LT(differing(list, left, top), 375 * 140 * 4 / 100);
    // The one back arrow, white on the header; none where a second header would put it.
    auto arrow = [](auto c) { return c.red() > 0.95 && c.green() > 0.95 && c.blue() > 0.95; };
    EXPECT_GT(count(left, {10, 30, 24, 24}, arrow), 20);
    EXPECT_EQ(count(left, {10, 94, 24, 24}, arrow), count(list, {10, 94, 24, 24}, arrow));
}

// The app's bar colour, across its gradient.
bool barColour(const kit::Color& c) {
    return c.red() > 0.15 && c.red() < 0.3 && c.green() > 0.75 && c.blue() > 0.5 && c.blue() < 0.8;
}

// The app's bar below the status bar; right under it the page's light ground and its cards, no
// second bar.
void expectOneBar(const kit::ImagePtr& picture) {
    EXPECT_GT(count(picture, {100, 24, 175, 36}, barColour), 175 * 36 * 4 * 7 / 10);
    EXPECT_LT(count(picture, {100, 66, 260, 36}, barColour), 100);
}

// From the home screen: the Discover tab, and the activity list its first page opens.
const std::string kDiscoverActivities = "tap 112 645\n"
                                        "wait-pages\n"
                                        "pointer 187 400\n"
                                        "wait-page-text 校园活动\n"
                                        "click 187 125\n";

// The first page of a run waits for the engine's process to start: under the page's bar the screen
// shows the page's own white until the page draws, never the login form it opened from.
TEST_F(AppPagesTest, TheFirstPageOfARunShowsItsOwnWhiteUntilItDraws) {
    Finished run = app("tap 325 48\n"
                       "wait-label 欢迎登录\n"
                       "tap 305 313\n"
                       "wait-idle\n" +
                           shotStep("opening") + "wait-pages\n" + shotStep("opened"),
                       settings());
    ASSERT_FALSE(run.timedOut) << run.out << run.err;
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    auto opening = shot("opening"), opened = shot("opened");
    ASSERT_TRUE(opening && opened);
    // The login form's 注册 button and its fields' frames: none of it under the page's bar.
    const kit::Color cyan(0.37, 0.82, 0.91);
    for (const auto& picture : {opening, opened}) {
        EXPECT_EQ(count(picture, {40, 405, 130, 25}, [&](auto c) { return near(c, cyan); }), 0);
    }
    // The page's white (or the page itself) below the bar.
    EXPECT_GT(count(opening, {0, 70, 375, 560}, [](auto c) { return c.red() > 0.9 && c.blue() > 0.9; }),
              375 * 560 * 4 * 8 / 10);
}

// The engine's process of a cold start takes seconds to start (its libraries read from disk), held
// here until the test has seen the screen: meanwhile the page screen has drawn its bar and its back
// arrow over the page's white, and Escape then takes the person back to the login screen. Nothing
// gave the process up for being slow.
TEST_F(AppPagesTest, WhileTheEnginesProcessStartsThePageShowsItsBarAndGoesBack) {
    // The program beside a stand-in for the engine's process that waits for a line on a pipe before
    // it becomes the real one.
    const auto program = appAlone("held-engine");
    const auto folder = program.parent_path();
    const auto gate = home() / "engine-gate";
    ASSERT_EQ(mkfifo(gate.c_str(), 0600), 0) << std::strerror(errno);
    const auto real = std::filesystem::path(PELLAK_APP).parent_path() / "pellak-web";
    std::ofstream(folder / "pellak-web")
        << "#!/bin/bash\nread line < '" << gate.string() << "'\nexec '" << real.string() << "' \"$@\"\n";
    std::filesystem::permissions(folder / "pellak-web", std::filesystem::perms::owner_all);
    // Let go once the screen has been seen, while the app still runs: the stand-in holds the app's
    // output open, which the run's end waits for, and an idle process is given up after a while.
    // (Opened for reading too, the line waits in the pipe for a reader yet to come.)
    const auto startingShot = home() / "starting.png";
    int gateEnd = -1;
    std::thread opener([&] {
        if (awaitFile(startingShot)) {
            gateEnd = open(gate.c_str(), O_RDWR | O_CLOEXEC);
            if (gateEnd >= 0) {
                (void)!write(gateEnd, "go\n", 3);
            }
        }
    });
    Finished run = app("tap 325 48\n"
                       "wait-label 欢迎登录\n"
                       "tap 305 313\n"
                       "wait-idle\n" +
                           shotStep("starting") +
                           "press-key Escape\n"
                           "wait-label 欢迎登录\n"
                           "wait-idle\n" +
                           shotStep("back"),
                       settings(), program.string());
    if (!std::filesystem::exists(startingShot)) {
        std::ofstream(startingShot) << "ended\n";
    }
    opener.join();
    if (gateEnd >= 0) {
        close(gateEnd);
    }
    ASSERT_FALSE(run.timedOut) << run.out << run.err;
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(run.err.find("did not run"), std::string::npos) << run.err;
    auto starting = shot("starting"), back = shot("back");
    ASSERT_TRUE(starting && back);
    // The bar across the top below the status bar, its white back arrow at its left; the page's
    // white below it, no login form.
    EXPECT_GT(count(starting, {60, 24, 300, 36}, barColour), 300 * 36 * 4 * 8 / 10);
    EXPECT_GT(count(starting, {8, 30, 24, 24}, [](auto c) { return c.red() > 0.95 && c.blue() > 0.95; }), 20);
    EXPECT_GT(count(starting, {0, 70, 375, 560}, [](auto c) { return c.red() > 0.9 && c.blue() > 0.9; }),
              375 * 560 * 4 * 8 / 10);
    const kit::Color cyan(0.37, 0.82, 0.91);
    auto cyanish = [&](auto c) { return near(c, cyan); };
    EXPECT_EQ(count(starting, {40, 405, 130, 25}, cyanish), 0);
    // Escape went back: the login screen's 注册 button.
    EXPECT_GT(count(back, {40, 405, 130, 25}, cyanish), 130 * 25 * 4 * 8 / 10);
}

// The toast's dark box in the middle of the screen with its white text: in its middle 100 x 30
// points, its grey or darker (black at three quarters over the page) around white strokes.
bool toastShown(const kit::ImagePtr& picture) {
    const kit::Rect middle{137, 318, 100, 30};
    auto toastGrey = [](auto c) { return c.red() + c.green() + c.blue() < 0.9; };
    auto white = [](auto c) { return c.red() > 0.9 && c.green() > 0.9 && c.blue() > 0.9; };
    return count(picture, middle, toastGrey) > 100 * 30 * 4 * 4 / 10 && count(picture, middle, white) > 200;
}

// A toast a person can read, as the looks at the display catch it: every look from the first that
// sees it to the last that does sees it (a page that covers it again for a moment fails it), and it
// stays over at least half its time on screen. Its time counts from its first frame on screen, so
// a busy machine that draws and looks late shortens nothing. The looks only bound how long it was
// seen: it came after the look that missed it just before its first (no earlier than that read was
// asked for) and went before the look that missed it just after its last (no later than that read
// was answered). A toast gone before half its time is failed once those bounds say so; looks
// too sparse to tell (a loaded machine's) pass it rather than fail a whole one on a guess. Once it
// has gone (missed by kGoneLooks looks in a row after it was seen) the file is written and the run
// ends: what bounds the watch is the toast's coming and going, not a span of the clock.
struct SteadyToast {
    static constexpr int kGoneLooks = 40;
    using Moment = std::chrono::steady_clock::time_point;
    std::filesystem::path goneFile;
    std::vector<bool> looks;
    std::vector<std::pair<Moment, Moment>> at; // when each look's read was asked for and answered
    int missedSince = 0;
    bool gone = false;

    bool look(bool seen, Moment asked, Moment answered) {
        looks.push_back(seen);
        at.emplace_back(asked, answered);
        missedSince = seen ? 0 : missedSince + 1;
        if (!gone && missedSince >= kGoneLooks && firstSeen() >= 0) {
            gone = true;
            std::ofstream(goneFile) << "gone\n";
        }
        return gone;
    }
    int firstSeen() const {
        const auto it = std::find(looks.begin(), looks.end(), true);
        return it == looks.end() ? -1 : static_cast<int>(it - looks.begin());
    }
    int lastSeen() const {
        const auto it = std::find(looks.rbegin(), looks.rend(), true);
        return it == looks.rend() ? -1 : static_cast<int>(looks.rend() - it) - 1;
    }
    // What is wrong with the looks, or nothing.
    std::string fault() const {
        const int first = firstSeen(), last = lastSeen();
        if (first < 0) {
            return "never seen in " + std::to_string(looks.size()) + " looks";
        }
        const auto seen = std::count(looks.begin() + first, looks.begin() + last + 1, true);
        if (seen != last - first + 1) {
            return "seen in looks " + std::to_string(first) + " to " + std::to_string(last) +
                   " but missed by " + std::to_string(last - first + 1 - seen) + " of them";
        }
        if (first == 0 || static_cast<std::size_t>(last + 1) >= looks.size()) {
            return "seen from the first look or to the last";
        }
        // At most this long on screen: from the asking of the look before its first to the answer
        // of the look after its last.
        const double atMost =
            std::chrono::duration<double>(at[last + 1].second - at[first - 1].first).count();
        const double time = kit::ToastCenter::displayDuration + kit::ToastCenter::fadeDuration;
        if (atMost < time / 2) {
            return "seen in " + std::to_string(seen) + " looks, for at most " + std::to_string(atMost) +
                   " s of its " + std::to_string(time) + " s";
        }
        return {};
    }
};

void AppPagesTest::clickedWordsOverPages(const std::set<std::string>& escapeOn) {
    const std::string picture = "/seed/act_113@2x.png";
    // The white box of the saving indicator in the middle, the page around it dimmed to four fifths.
    const Look savingBox = [](const kit::ImagePtr& shown) {
        auto white = [](auto c) { return c.red() > 0.97 && c.green() > 0.97 && c.blue() > 0.97; };
        return count(shown, {150, 345, 75, 20}, white) > 75 * 20 * 4 * 6 / 10 &&
               count(shown, {0, 300, 40, 100}, [](auto c) { return c.red() + c.blue() < 1.7; }) >
                   40 * 100 * 4 * 9 / 10;
    };
    // Drawn 64 points low, the wallet page's second button (我的订单, from 220 points down) or the
    // teal header of 我的 it goes back to (down to 253 points) reaches into the band the looks read:
    // on the way back each screen is drawn in its place.
    const Look shiftedPage = [](const kit::ImagePtr& shown) {
        return count(shown, {40, 300, 295, 10}, teal) > 295 * 10 * 4 * 5 / 10;
    };
    for (const Road& road : roads()) {
        // (The picture is held only once the activity's page has loaded it, which is waited for
        // by the page's text: pages are read only in the engine's own process.)
        const bool read = road.name == "process";
        for (const bool saving : {true, false}) {
            if (saving && !read) {
                continue;
            }
            const std::string p = road.name + (saving ? "-save" : "-pay");
            SCOPED_TRACE(p);
            std::filesystem::remove_all(home() / "sandbox");
            const auto ready = home() / (p + "-ready"), held = home() / (p + "-held"),
                       start = home() / (p + "-start"), end = home() / (p + "-end");
            DisplayWatch watch;
            const auto toastGone = home() / (p + "-toast-gone");
            SteadyToast steady;
            steady.goneFile = toastGone;
            watch.looks = {[&steady, &watch](const kit::ImagePtr& shown) {
                return steady.look(toastShown(shown), watch.asked, watch.answered);
            }};
            std::thread holder;
            if (saving) {
                // The reply is let go as soon as the box has been seen.
                watch.looks.push_back([&](const kit::ImagePtr& shown) {
                    const bool seen = savingBox(shown);
                    if (seen) {
                        standIn_.releaseReplies(picture);
                    }
                    return seen;
                });
                holder = std::thread([&] {
                    if (awaitFile(ready)) {
                        standIn_.holdReplies(picture);
                    }
                    std::ofstream(held) << "held\n";
                });
            } else {
                // The first look that sees it is kept beside the run's other files, for whoever
                // reads the failure.
                watch.looks.push_back(
                    [&, shownFile = std::filesystem::temp_directory_path() /
                                    ("pellak-shifted-" + p + "-" + std::to_string(getpid()) + ".png")](
                        const kit::ImagePtr& shown) {
                        const bool low = shiftedPage(shown);
                        if (low && !watch.seen[1]) {
                            const kit::Data png = shown->pngData();
                            std::ofstream(shownFile, std::ios::binary)
                                .write(reinterpret_cast<const char*>(png.data()),
                                       static_cast<std::streamsize>(png.size()));
                            std::cerr << "the look that saw the page low: " << shownFile.string() << " (look "
                                      << watch.reads << ", the toast seen in "
                                      << std::count(steady.looks.begin(), steady.looks.end(), true)
                                      << " looks so far)\n";
                        }
                        return low;
                    });
            }
            watchDisplay(watch, start, end);
            const std::string steps =
                saving
                    ? signedInHome() + kDiscoverActivities +
                          "wait-page-text 人工智能前沿讲座\n"
                          "click 187 130\n"
                          "wait-pages\n"
                          "wait-page-text 保存图片\n"
                          "mark " +
                          ready.string() + "\nwait-file " + held.string() + "\nmark " + start.string() +
                          "\n"
                          "click 47 481\n"
                          "now wait-label 保存图片成功\n"
                    : signedIn() +
                          "tap 60 286\n"
                          "wait-pages\n"
                          "mark " +
                          start.string() +
                          "\n"
                          "click 187 188\n"
                          "now wait-label 订单信息不完整\n" +
                          (escapeOn.contains(road.name) ? "now press-key Escape\nwait-label 我的圈子\n" : "");
            // The run goes on until the toast has come and gone (or the wait's bound has passed).
            Finished run = app(steps + "wait-file " + toastGone.string() + "\nmark " + end.string() + "\n",
                               settings(), road.program);
            for (const auto& file : {ready, held, start, end}) {
                if (!std::filesystem::exists(file)) {
                    std::ofstream(file) << "ended\n";
                }
            }
            if (holder.joinable()) {
                holder.join();
            }
            watch.thread.join();
            standIn_.releaseReplies(picture);
            ASSERT_FALSE(run.timedOut) << run.out << run.err;
            EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
            EXPECT_TRUE(watch.seen[0]) << "the toast never came and went in " << watch.reads << " looks";
            EXPECT_EQ(steady.fault(), "") << "the toast over the page in " << watch.reads << " looks";
            if (saving) {
                EXPECT_TRUE(watch.seen[1]) << "no saving box over the page in " << watch.reads << " looks";
            } else {
                EXPECT_FALSE(watch.seen[1])
                    << "the page drawn 64 points low in one of " << watch.reads << " looks";
            }
        }
    }
}

// Whatever a person's click on a page brings the app to say over it is seen: on both roads a toast
// over a page is drawn above it steadily for its time, its box and text in the pixels of the display
// (输入支付密码 on the wallet page without an order says 订单信息不完整; on the module's road Escape,
// pressed while it shows, goes back under it); on the engine's own process, so is the saving box (white, on
// the page dimmed under it) while the picture to save is on its way, and then its toast: 保存图片 on the
// Discover tab's activity, the stand-in's reply held until the box has been seen.
TEST_F(AppPagesTest, WhatAClickOnAPageBringsIsDrawnAboveItOnBothRoads) {
    clickedWordsOverPages({"module"});
}

// Escape pressed while 订单信息不完整 shows over the wallet page on the engine's own process: the
// way back draws the page once, in its place (the screen shows the bar again for the one it reveals
// just before it goes), under the word that stays seen in every look while the page slides away.
TEST_F(AppPagesTest, EscapeUnderAWordOverAPageOnTheEnginesProcessKeepsTheWordSeen) {
    clickedWordsOverPages({"process"});
}

// A click on a page beside a toast over it reaches the page, on both roads, wherever the toast
// leaves it: 输入支付密码 on the wallet page (above the toast) clicked again while its word shows
// says it again, a second toast after the first (another label showing the same word).
TEST_F(AppPagesTest, AClickOnAPageBesideAToastReachesThePageOnBothRoads) {
    for (const Road& road : roads()) {
        SCOPED_TRACE(road.name);
        std::filesystem::remove_all(home() / "sandbox");
        Finished run = app(signedIn() + "tap 60 286\n"
                                        "wait-pages\n"
                                        "click 187 188\n"
                                        "now wait-label 订单信息不完整\n"
                                        "now click 187 188\n"
                                        "now wait-label-anew 订单信息不完整\n",
                           settings(), road.program);
        ASSERT_FALSE(run.timedOut) << run.out << run.err;
        EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    }
}

// Pages under the app's bar draw no bar of their own: the Discover tab's activity list and her own
// page (我的 › 我的圈子 › her head) show one bar, the app's, with the page's way back as a line under
// it. A local page without the app's bar (the school's notices) starts below the status bar, which
// shows on the app's colour above the page's own header.
TEST_F(AppPagesTest, PagesUnderTheAppsBarShowOneBarAndABarlessPageStartsBelowTheStatusBar) {
    Finished run = app(signedInHome() + kDiscoverActivities +
                           "wait-page-text 人工智能前沿讲座\n"
                           "wait-idle\n" +
                           shotStep("discover") +
                           "tap 337 645\n"
                           "wait-label 我的圈子\n"
                           "tap 187 490\n"
                           "wait-label 我的发布\n"
                           "tap 30 94\n"
                           "wait-pages\n"
                           "pointer 187 400\n"
                           "wait-page-text 头像、资料和反馈都在这里。\n"
                           "wait-idle\n" +
                           shotStep("own") +
                           "click 14 42\n"
                           "wait-label 我的发布\n"
                           "press-key Escape\n"
                           "wait-label 我的圈子\n"
                           "tap 37 645\n"
                           "wait-label 校园通知\n"
                           "tap 62 271\n"
                           "wait-pages\n"
                           "pointer 187 400\n"
                           "wait-page-text 图书馆延长开放时间\n"
                           "wait-idle\n" +
                           shotStep("notices"),
                       settings());
    ASSERT_FALSE(run.timedOut) << run.out << run.err;
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    auto discover = shot("discover"), own = shot("own"), notices = shot("notices");
    ASSERT_TRUE(discover && own && notices);
    for (const auto& [name, picture] : {std::pair{"discover", discover}, std::pair{"own", own}}) {
        SCOPED_TRACE(name);
        expectOneBar(picture);
    }
    // The notices: the status bar's white battery on the strip, the page's header below it.
    EXPECT_GT(count(notices, {340, 4, 30, 14}, [](auto c) { return c.red() > 0.95 && c.blue() > 0.95; }), 40);
    EXPECT_GT(count(notices, {150, 0, 75, 4}, barColour), 150 * 4 * 8 / 10);
    EXPECT_GT(count(notices, {100, 24, 40, 36}, barColour), 40 * 36 * 4 * 7 / 10);
}

// The Discover tab's pages open one another inside the tab, whose screen has nothing to close to:
// an activity's page from the tab's list shows under the tab's one bar, and its own 返回 and then
// Escape each go back one page (to the list, to the tab's first page), in the real engine.
TEST_F(AppPagesTest, TheDiscoverTabsPagesGoBackOnePageAtATimeUnderItsOneBar) {
    // The activity's page, by a line of its own drawn on its first screen.
    const std::string activity = "click 187 140\n"
                                 "wait-page-text 地点：图书馆报告厅\n"
                                 "wait-idle\n";
    Finished run = app(signedInHome() + kDiscoverActivities +
                           "wait-page-text 东区广场\n"
                           "wait-idle\n" +
                           shotStep("list") + activity + shotStep("activity") +
                           "click 36 84\n"
                           "wait-page-text 东区广场\n"
                           "wait-idle\n" +
                           shotStep("back") + activity +
                           "press-key Escape\n"
                           "wait-page-text 东区广场\n"
                           "press-key Escape\n"
                           "wait-page-text 报名运动会、讲座和社团活动\n"
                           "wait-idle\n" +
                           shotStep("first"),
                       settings());
    ASSERT_FALSE(run.timedOut) << run.out << run.err;
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    auto list = shot("list"), page = shot("activity"), back = shot("back"), first = shot("first");
    ASSERT_TRUE(list && page && back && first);
    for (const auto& [name, picture] : {std::pair{"activity", page}, std::pair{"first", first}}) {
        SCOPED_TRACE(name);
        expectOneBar(picture);
    }
    // 返回 took the activity's page back to the list as it was drawn.
    EXPECT_GT(differing(list, page, {0, 64, 375, 300}), 375 * 300 * 4 / 10) << "no activity's page opened";
    EXPECT_LT(differing(list, back, {0, 64, 375, 300}), 375 * 300 * 4 / 100);
}

// Offline (the servers gone once 我的 shows), a page never loads: the web view shows why, with a
// teal "重新加载" button, not a blank page; the temporary bar laid over it is drawn above it and its
// back arrow goes back.
TEST_F(AppPagesTest, OfflineAPageThatNeverLoadsLeavesItsBarOnTopAndAWayBack) {
    const auto mine = home() / "mine.png", gone = home() / "gone";
    std::thread stopper([&] {
        if (awaitFile(mine)) {
            standIn_.stop();
        }
        std::ofstream(gone) << "gone\n";
    });
    // The failure page is read once the engine has painted it: the app's settling does not
    // include that.
    Finished run = app(signedIn() + "screenshot " + mine.string() + "\nwait-file " + gone.string() +
                           "\n"
                           "tap 60 286\n"
                           "wait-pages\n"
                           "pointer 187 400\n"
                           "wait-page-text 重新加载\n"
                           "wait-idle\n" +
                           shotStep("offline") +
                           "click 22 42\n"
                           "wait-label 我的圈子\n" +
                           shotStep("left"),
                       settings());
    stopper.join();
    ASSERT_FALSE(run.timedOut) << run.out << run.err;
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    auto offline = shot("offline"), left = shot("left");
    ASSERT_TRUE(offline && left);
    // The bar's colour across its strip below the status bar, its back arrow white on it.
    const kit::Color bar(0x32 / 255.0, 0xcb / 255.0, 0xbb / 255.0);
    EXPECT_GT(count(offline, {60, 22, 300, 40}, [&](auto c) { return near(c, bar); }), 300 * 40 * 4 * 9 / 10);
    EXPECT_GT(count(offline, {10, 30, 24, 24}, [](auto c) { return c.red() > 0.95 && c.blue() > 0.95; }), 20);
    // The failure page's retry button under its grey words, in the middle of the page.
    EXPECT_GT(count(offline, {40, 100, 295, 300}, teal), 60 * 20 * 4);
    EXPECT_GT(count(offline, {40, 100, 295, 300},
                    [](auto c) {
                        return c.red() > 0.5 && c.red() < 0.8 && std::abs(c.red() - c.green()) < 0.03 &&
                               std::abs(c.green() - c.blue()) < 0.03;
                    }),
              50);
    EXPECT_GT(count(left, {170, 110, 34, 30}, pinkish), 500);
}

// The processes named so whose parent's parent (or parent, at depth 1) is this test, killed; how
// many were.
int killDescendants(const std::string& name, int depth) {
    int killed = 0;
    auto parentOf = [](pid_t pid) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        std::getline(stat, line);
        const auto end = line.rfind(')');
        std::istringstream rest(end == std::string::npos ? "" : line.substr(end + 2));
        std::string state;
        pid_t parent = 0;
        rest >> state >> parent;
        return parent;
    };
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string pid = entry.path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        std::getline(stat, line);
        const auto open = line.find('(');
        const auto close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos ||
            line.substr(open + 1, close - open - 1) != name) {
            continue;
        }
        pid_t up = std::stoi(pid);
        for (int i = 0; i < depth; ++i) {
            up = parentOf(up);
        }
        if (up == getpid()) {
            kill(std::stoi(pid), SIGKILL);
            ++killed;
        }
    }
    return killed;
}

// The failure page of a page whose engine ended or never came, as the display shows it: its teal
// 重新加载 under the grey words, where the wallet page's own button is not.
bool failurePageShown(const kit::ImagePtr& shown) {
    const kit::Color bar(0x32 / 255.0, 0xcb / 255.0, 0xbb / 255.0);
    return count(shown, {150, 205, 75, 25}, [&](auto c) { return near(c, bar); }) > 75 * 25 * 4 / 2 &&
           count(shown, {40, 175, 90, 25}, teal) < 10;
}

// The wallet page as the display shows it once drawn: its first button under the white of its
// balance card (where 我的, the screen it is opened from, has its teal header).
bool walletPageDrawn(const kit::ImagePtr& shown) {
    auto white = [](auto c) { return c.red() > 0.97 && c.green() > 0.97 && c.blue() > 0.97; };
    return count(shown, {40, 170, 295, 36}, teal) > 295 * 36 * 4 * 8 / 10 &&
           count(shown, {290, 80, 50, 60}, white) > 50 * 60 * 4 * 9 / 10;
}

// The failure page drawn with the temporary bar and its way back above it, white around it.
void expectFailurePage(const kit::ImagePtr& ended) {
    const kit::Color bar(0x32 / 255.0, 0xcb / 255.0, 0xbb / 255.0);
    EXPECT_GT(count(ended, {60, 22, 300, 40}, [&](auto c) { return near(c, bar); }), 300 * 40 * 4 * 9 / 10);
    EXPECT_GT(count(ended, {10, 30, 24, 24}, [](auto c) { return c.red() > 0.95 && c.blue() > 0.95; }), 20);
    EXPECT_TRUE(failurePageShown(ended));
    for (const kit::Rect& blank : {kit::Rect{40, 250, 295, 55}, kit::Rect{40, 365, 295, 100}}) {
        EXPECT_GT(count(ended, blank, [](auto c) { return c.red() > 0.97 && c.blue() > 0.97; }),
                  blank.width() * blank.height() * 4 * 9 / 10);
    }
}

// What runs an open page ends: on the process road the engine's process (pellak-web), on the
// module road the engine's own web process. The page shows the app's failure at once (its words,
// its 重新加载 and the temporary bar with the way back), with no toast, not a white window for good.
// A click on 重新加载 as soon as the failure page is drawn loads the page again: on the process road
// in the process started next, on the module road in the engine's next web process.
TEST_F(AppPagesTest, APageWhoseEngineEndsShowsTheFailureAndLoadsAgainInTheNextProcess) {
    for (const Road& road : roads()) {
        SCOPED_TRACE(road.name);
        std::filesystem::remove_all(home() / "sandbox");
        const std::string p = road.name;
        const auto marker = home() / (p + "-shown.png"), killedFile = home() / (p + "-killed"),
                   seenFile = home() / (p + "-failure-seen"), endFile = home() / (p + "-end"),
                   againFile = home() / (p + "-again-seen");
        std::atomic<int> killed{0};
        std::thread killer([&] {
            if (!awaitFile(marker)) {
                return;
            }
            // The app's own engine: its process is a child of the app, a child of this test; the
            // module's web process is the app's own child.
            killed = road.name == "process" ? killDescendants("pellak-web", 2)
                                            : killDescendants("WebKitWebProces", 2);
            std::ofstream(killedFile) << "killed\n";
        });
        DisplayWatch watch;
        watchForFailure(watch, seenFile);
        // The wallet page drawn again after the failure page (its button live where the failure
        // page has none), whose first sight writes `againFile`.
        watch.looks.push_back([seenFile, againFile](const kit::ImagePtr& shown) {
            const bool again = std::filesystem::exists(seenFile) && !failurePageShown(shown) &&
                               count(shown, {40, 170, 295, 36}, teal) > 295 * 36 * 4 * 8 / 10;
            if (again && !std::filesystem::exists(againFile)) {
                std::ofstream(againFile) << "seen\n";
            }
            return again;
        });
        watchDisplay(watch, killedFile, endFile);
        // 重新加载 is clicked as soon as the failure page is drawn, as a person clicks it. Pages are
        // read only in the engine's own process: on the module's road the app's settling is waited
        // for, and the page drawn again is seen on the display.
        const bool read = road.name == "process";
        Finished run =
            app(signedIn() +
                    "tap 60 286\n"
                    "wait-pages\n"
                    "screenshot " +
                    marker.string() + "\n" + "wait-file " + killedFile.string() + "\nwait-file " +
                    seenFile.string() + "\n" +
                    // The failure page says the page stopped: the network is fine.
                    (read ? "pointer 187 300\nwait-page-text 页面已停止运行，请重新加载\n" : "") +
                    "wait-idle\n" + shotStep(p + "-ended") + "click 187 217\n" +
                    (read ? "wait-page-text 输入支付密码\n" : "wait-file " + againFile.string() + "\n") +
                    "wait-pages\n"
                    "wait-idle\n" +
                    shotStep(p + "-again"),
                settings(), road.program);
        for (const auto& file : {marker, killedFile, endFile}) {
            if (!std::filesystem::exists(file)) {
                std::ofstream(file) << "ended\n";
            }
        }
        killer.join();
        watch.thread.join();
        ASSERT_GT(killed, 0);
        ASSERT_FALSE(run.timedOut) << run.out << run.err;
        ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
        if (road.name == "process") {
            EXPECT_NE(run.err.find("the browser engine's process ended"), std::string::npos) << run.err;
        }
        EXPECT_TRUE(watch.seen[1]) << "no failure page in " << watch.reads << " looks";
        EXPECT_FALSE(watch.seen[0]) << "a toast over the failure page";
        auto ended = shot(p + "-ended");
        ASSERT_TRUE(ended);
        expectFailurePage(ended);
        // 重新加载 took the click: the wallet page again, its button live.
        auto again = shot(p + "-again");
        ASSERT_TRUE(again);
        EXPECT_GT(count(again, {40, 170, 295, 36}, teal), 295 * 36 * 4 * 8 / 10) << run.err;
    }
}

void AppPagesTest::watchForFailure(DisplayWatch& watch, const std::filesystem::path& seenFile) {
    watch.band = kit::Rect{0, 150, 375, 250};
    watch.looks = {toastShown, [seenFile](const kit::ImagePtr& shown) {
                       const bool seen = failurePageShown(shown);
                       if (seen && !std::filesystem::exists(seenFile)) {
                           std::ofstream(seenFile) << "seen\n";
                       }
                       return seen;
                   }};
}

// The page screen's loading bar as the display shows it while the wallet page's engine is held
// back, look after look: the screen counts as shown once its temporary bar lies at rest (the
// teal bar whole, its back arrow white), and from then every look must find the loading bar's
// blue along the bar's foot, until the page or its failure page is drawn, or (the engine let go)
// the temporary bar has gone as the page loaded. (On the process road the page's process draws
// what it loaded a frame after the load's end: one look may show white there.)
struct HeldBarLooks {
    struct Look {
        bool screen = false;
        bool bar = false;
        bool ended = false;
        // Taken while the engine was held.
        bool held = true;
    };
    std::vector<Look> looks;

    static Look of(const kit::ImagePtr& shown) {
        const kit::Color temporaryBar(0x32 / 255.0, 0xcb / 255.0, 0xbb / 255.0);
        const auto blue = [](auto c) { return c.blue() > 0.9 && c.red() < 0.15 && c.green() < 0.6; };
        Look look;
        look.screen =
            count(shown, {60, 24, 300, 36}, [&](auto c) { return near(c, temporaryBar); }) >
                300 * 36 * 4 * 9 / 10 &&
            count(shown, {10, 30, 24, 24}, [](auto c) { return c.red() > 0.95 && c.blue() > 0.95; }) > 20;
        // Along the foot of the temporary bar, the bar's first tenth; a look at the push's last
        // frames sees the screen a few points short of its place.
        look.bar = count(shown, {0, 60, 44, 6}, blue) > 30 * 2 * 4 * 6 / 10;
        look.ended =
            failurePageShown(shown) || count(shown, {40, 170, 295, 36}, teal) > 295 * 36 * 4 * 8 / 10;
        return look;
    }
    int screenLooks() const {
        return static_cast<int>(
            std::count_if(looks.begin(), looks.end(), [](const Look& l) { return l.screen; }));
    }
    // The page or its failure seen after the screen.
    bool ended() const {
        const auto first = std::find_if(looks.begin(), looks.end(), [](const Look& l) { return l.screen; });
        return std::any_of(first, looks.end(), [](const Look& l) { return l.ended; });
    }
    // What is wrong with the looks, or nothing.
    std::string fault() const {
        const auto first = std::find_if(looks.begin(), looks.end(), [](const Look& l) { return l.screen; });
        if (first == looks.end()) {
            return "the page screen never seen in " + std::to_string(looks.size()) + " looks";
        }
        const auto end =
            std::find_if(first, looks.end(), [](const Look& l) { return l.ended || (!l.held && !l.screen); });
        if (end == looks.end()) {
            return "neither the page nor its failure seen in " + std::to_string(looks.size()) + " looks";
        }
        for (auto it = first; it != end; ++it) {
            if (!it->screen || !it->bar) {
                return "look " + std::to_string(it - first) + " of " + std::to_string(end - first) +
                       " from the screen's first: " + (it->screen ? "no loading bar" : "no page screen");
            }
        }
        return {};
    }
};

// The engine's process never says it runs (a stand-in that sleeps): the page screen shows its
// loading bar in every look until, once the process is given up, the wallet page shows its failure
// page (in the engine loaded into the app, the module), with no toast; the page opened again loads
// there.
TEST_F(AppPagesTest, APageWhoseEngineNeverComesShowsTheFailureAndLoadsWhenOpenedAgain) {
    const auto program = appAlone("sleeping-engine");
    std::ofstream(program.parent_path() / "pellak-web") << "#!/bin/bash\nexec sleep 100000 <&- >&- 2>&-\n";
    std::filesystem::permissions(program.parent_path() / "pellak-web", std::filesystem::perms::owner_all);
    const auto waiting = home() / "waiting.png", seenFile = home() / "failure-seen", endFile = home() / "end";
    DisplayWatch watch;
    watchForFailure(watch, seenFile);
    HeldBarLooks held;
    watch.band = kit::Rect{0, 20, 375, 380};
    watch.looks.push_back([&held](const kit::ImagePtr& shown) {
        held.looks.push_back(HeldBarLooks::of(shown));
        return false;
    });
    // The page opened again is read once it is drawn.
    const auto reopening = home() / "reopening", drawnAgain = home() / "drawn-again";
    watch.looks.push_back(writesOnSight(walletPageDrawn, drawnAgain, reopening));
    watchDisplay(watch, waiting, endFile);
    Finished run = app(signedIn() + "tap 60 286\n" + shotStep("waiting") + "wait-idle 600\nnow wait-file " +
                           seenFile.string() + "\nwait-pages\nwait-idle\n" + shotStep("failed") +
                           "press-key Escape\n"
                           "wait-label 我的圈子\n"
                           "mark " +
                           reopening.string() +
                           "\n"
                           "tap 60 286\n"
                           "wait-pages\n"
                           "wait-file " +
                           drawnAgain.string() +
                           "\n"
                           "wait-idle\n" +
                           shotStep("again"),
                       settings(), program.string());
    for (const auto& file : {waiting, endFile}) {
        if (!std::filesystem::exists(file)) {
            std::ofstream(file) << "ended\n";
        }
    }
    watch.thread.join();
    killDescendants("sleep", 2);
    ASSERT_FALSE(run.timedOut) << run.out << run.err;
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_NE(run.err.find("did not run (it did not start in time)"), std::string::npos) << run.err;
    auto failed = shot("failed"), again = shot("again");
    ASSERT_TRUE(failed && again);
    EXPECT_FALSE(watch.seen[0]) << "a toast over the failure page";
    EXPECT_EQ(held.fault(), "") << watch.reads << " looks";
    expectFailurePage(failed);
    EXPECT_GT(count(again, {40, 170, 295, 36}, teal), 295 * 36 * 4 * 8 / 10) << run.err;
}

// The processes named so (as the system names them: their first 15 bytes) that run under this test,
// at any depth; those that ended and wait to be reaped aside.
std::vector<pid_t> processesUnderTest(const std::set<std::string>& names) {
    std::map<pid_t, std::pair<pid_t, std::string>> processes;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string pid = entry.path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        std::getline(stat, line);
        const auto open = line.find('(');
        const auto close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos) {
            continue;
        }
        std::istringstream rest(line.substr(close + 2));
        std::string state;
        pid_t parent = 0;
        rest >> state >> parent;
        // One that ended still links its children to the test until they are handed on.
        processes[std::stoi(pid)] = {parent,
                                     state == "Z" ? std::string() : line.substr(open + 1, close - open - 1)};
    }
    std::vector<pid_t> found;
    for (const auto& [pid, process] : processes) {
        if (!names.count(process.second)) {
            continue;
        }
        for (pid_t up = process.first; up > 1;) {
            if (up == getpid()) {
                found.push_back(pid);
                break;
            }
            const auto it = processes.find(up);
            up = it == processes.end() ? 0 : it->second.first;
        }
    }
    return found;
}

int engineProcessesUnderTest() {
    return static_cast<int>(processesUnderTest({"pellak-web", "WebKitWebProces", "WebKitNetworkPr"}).size());
}

// The first page of a launch, its engine late: the person sees the page screen's loading bar from
// the screen's first frame and in every look until the page has drawn, on both roads. On the
// process road the engine's process is held before it starts; on the module road (which has no
// process of its own) the engine's web processes are stopped as they appear. Either is let go
// once the screen has been seen held for kHeldLooks looks. (The wallet page lies right under the
// status strip: its bar showed nothing at all.)
TEST_F(AppPagesTest, ThePagesLoadingBarShowsFromItsFirstFrameWhileTheEngineIsLateOnBothRoads) {
    constexpr int kHeldLooks = 20;
    for (const Road& road : roads()) {
        SCOPED_TRACE(road.name);
        std::filesystem::remove_all(home() / "sandbox");
        const std::string p = road.name;
        const bool process = road.name == "process";
        const auto program = appAlone(p + "-held-engine");
        const auto folder = program.parent_path();
        const auto gate = home() / (p + "-engine-gate");
        if (process) {
            // A stand-in for the engine's process that waits for a line on a pipe before it becomes
            // the real one.
            ASSERT_EQ(mkfifo(gate.c_str(), 0600), 0) << std::strerror(errno);
            const auto real = std::filesystem::path(PELLAK_APP).parent_path() / "pellak-web";
            std::ofstream(folder / "pellak-web") << "#!/bin/bash\nread line < '" << gate.string()
                                                 << "'\nexec '" << real.string() << "' \"$@\"\n";
            std::filesystem::permissions(folder / "pellak-web", std::filesystem::perms::owner_all);
        }
        const auto ready = home() / (p + "-ready"), released = home() / (p + "-released"),
                   endedFile = home() / (p + "-ended"), endFile = home() / (p + "-end");
        std::atomic<bool> letGo{false};
        std::vector<pid_t> stopped;
        std::thread holder([&] {
            // The module's engine: each of its web processes stopped as soon as it is seen, until let go.
            // The app gone (its processes no longer under the test), they are let go too.
            while (!process && !letGo && !std::filesystem::exists(endFile)) {
                const auto now = processesUnderTest({"WebKitWebProces"});
                if (std::any_of(stopped.begin(), stopped.end(), [&](pid_t pid) {
                        return std::find(now.begin(), now.end(), pid) == now.end();
                    })) {
                    break;
                }
                for (const pid_t pid : now) {
                    if (std::find(stopped.begin(), stopped.end(), pid) == stopped.end()) {
                        kill(pid, SIGSTOP);
                        stopped.push_back(pid);
                    }
                }
            }
            for (const pid_t pid : stopped) {
                kill(pid, SIGCONT);
            }
        });
        int gateEnd = -1;
        const auto release = [&] {
            if (letGo.exchange(true)) {
                return;
            }
            if (process) {
                // (Opened for reading too, the line waits in the pipe for a reader yet to come.)
                gateEnd = open(gate.c_str(), O_RDWR | O_CLOEXEC);
                if (gateEnd >= 0) {
                    (void)!write(gateEnd, "go\n", 3);
                }
            }
            std::ofstream(released) << "released\n";
        };
        HeldBarLooks held;
        DisplayWatch watch;
        watch.band = kit::Rect{0, 20, 375, 215};
        // (Every look is taken: the watch stops asking a look that has answered yes.)
        watch.looks = {[&](const kit::ImagePtr& shown) {
            held.looks.push_back(HeldBarLooks::of(shown));
            held.looks.back().held = !letGo;
            if (held.screenLooks() >= kHeldLooks) {
                release();
            }
            if (held.ended() && !std::filesystem::exists(endedFile)) {
                std::ofstream(endedFile) << "ended\n";
            }
            return false;
        }};
        watchDisplay(watch, ready, endFile);
        Finished run =
            app(signedIn() + "mark " + ready.string() + "\ntap 60 286\nwait-file " + released.string() +
                    "\nwait-pages\nwait-file " + endedFile.string() + "\nmark " + endFile.string() + "\n",
                settings(), program.string());
        for (const auto& file : {ready, endFile}) {
            if (!std::filesystem::exists(file)) {
                std::ofstream(file) << "ended\n";
            }
        }
        watch.thread.join();
        release();
        holder.join();
        if (gateEnd >= 0) {
            close(gateEnd);
        }
        ASSERT_FALSE(run.timedOut) << run.out << run.err;
        EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
        if (!process) {
            EXPECT_FALSE(stopped.empty()) << "no web process of the engine was held";
        }
        EXPECT_GE(held.screenLooks(), kHeldLooks);
        EXPECT_TRUE(held.ended()) << run.err;
        EXPECT_EQ(held.fault(), "") << watch.reads << " looks";
    }
}

// Once the person left the last page the engine's processes go, a while later (none is left under
// the app); the next page opens as the first of a launch does, and shows. On both roads.
TEST_F(AppPagesTest, TheEnginesProcessesGoAWhileAfterTheLastPageAndTheNextPageOpensOnBothRoads) {
    for (const Road& road : roads()) {
        SCOPED_TRACE(road.name);
        std::filesystem::remove_all(home() / "sandbox");
        const std::string p = road.name;
        const auto left = home() / (p + "-left"), gone = home() / (p + "-gone");
        std::atomic<int> during{0};
        std::thread watcher([&] {
            if (!awaitFile(left)) {
                return;
            }
            during = engineProcessesUnderTest();
            // A bound against a hang only: the processes go once the app's own while has passed.
            const auto deadline =
                Clock::now() + std::chrono::seconds(static_cast<int>(300 * kit::testing::kHangGuardStretch));
            int left = engineProcessesUnderTest();
            while (left > 0 && Clock::now() < deadline) {
                pollfd none{-1, 0, 0};
                poll(&none, 0, 200);
                left = engineProcessesUnderTest();
            }
            std::ofstream(gone) << (left == 0 ? "gone\n" : "stayed\n");
        });
        // The page opened again is read once it is drawn (the app's settling does not include the
        // engine having painted): on the engine's own process by a look at the page, on the
        // module's road by watching the display.
        const bool module = road.name != "process";
        const auto reopening = home() / (p + "-reopening"), drawnAgain = home() / (p + "-drawn-again"),
                   ended = home() / (p + "-ended");
        DisplayWatch watch;
        watch.band = kit::Rect{0, 60, 375, 160};
        watch.looks = {writesOnSight(walletPageDrawn, drawnAgain, reopening)};
        if (module) {
            watchDisplay(watch, reopening, ended);
        }
        Finished run = app(signedIn() +
                               "tap 60 286\n"
                               "wait-pages\n"
                               "press-key Escape\n"
                               "wait-label 我的圈子\n"
                               "mark " +
                               left.string() + "\nwait-idle 600\nnow wait-file " + gone.string() +
                               "\n"
                               "mark " +
                               reopening.string() +
                               "\n"
                               "tap 60 286\n"
                               "wait-pages\n" +
                               (module ? "wait-file " + drawnAgain.string() + "\n"
                                       : "pointer 187 400\nwait-page-text 输入支付密码\n") +
                               "wait-idle\n" + shotStep(p + "-again"),
                           settings(), road.program);
        for (const auto& file : {left, gone}) {
            if (!std::filesystem::exists(file)) {
                std::ofstream(file) << "ended\n";
            }
        }
        finishWatch(watch, {reopening, ended});
        watcher.join();
        ASSERT_FALSE(run.timedOut) << run.out << run.err;
        ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
        std::ifstream goneIn(gone);
        std::string said;
        std::getline(goneIn, said);
        EXPECT_GT(during, 0) << "no engine process ran the page";
        EXPECT_EQ(said, "gone");
        auto again = shot(p + "-again");
        ASSERT_TRUE(again);
        EXPECT_GT(count(again, {40, 170, 295, 36}, teal), 295 * 36 * 4 * 8 / 10) << run.err;
    }
}

// A page that takes memory without end has its engine's process ended at the engine's bound: the
// page shows the failure page that says it stopped, with no toast, and the app tells why. On both
// roads.
TEST_F(AppPagesTest, AGreedyPagesProcessIsEndedAtItsBoundAndThePageSaysItStoppedOnBothRoads) {
    // The stand-in's data with a wallet page that takes 32 MB more every tenth of a second, up to
    // 2 GB.
    const auto data = home() / "greedy-data";
    std::filesystem::copy(standin::StandIn::defaultDataFolder(), data,
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::skip_symlinks);
    std::string wallet;
    {
        std::ifstream in(data / "pages" / "wallet.html");
        wallet.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const auto body = wallet.find("</body>");
    ASSERT_NE(body, std::string::npos);
    wallet.insert(body, "<script>var hoard = []; setInterval(function () { if (hoard.length < 64) { var a = "
                        "new Float64Array(4 * 1024 * 1024); a.fill(hoard.length + 1); hoard.push(a); } }, "
                        "100);</script>\n");
    std::ofstream(data / "pages" / "wallet.html") << wallet;
    standIn_.stop();
    standin::StandIn::Options options;
    options.stateFolder = home() / "standin-greedy";
    options.newestVersion = "1.4.1";
    options.dataFolder = data;
    std::string error;
    ASSERT_TRUE(standIn_.start(options, &error)) << error;
    for (const Road& road : roads()) {
        SCOPED_TRACE(road.name);
        std::filesystem::remove_all(home() / "sandbox");
        const std::string p = road.name;
        const auto opened = home() / (p + "-opened"), seenFile = home() / (p + "-failure-seen"),
                   endFile = home() / (p + "-end");
        DisplayWatch watch;
        watchForFailure(watch, seenFile);
        watchDisplay(watch, opened, endFile);
        const bool read = road.name == "process";
        Finished run = app(signedIn() + "tap 60 286\nmark " + opened.string() +
                               "\nwait-idle 600\nnow wait-file " + seenFile.string() + "\n" +
                               (read ? "pointer 187 300\nwait-page-text 页面已停止运行，请重新加载\n" : "") +
                               "wait-idle\n" + shotStep(p + "-ended"),
                           settings(), road.program);
        for (const auto& file : {opened, endFile}) {
            if (!std::filesystem::exists(file)) {
                std::ofstream(file) << "ended\n";
            }
        }
        watch.thread.join();
        ASSERT_FALSE(run.timedOut) << run.out << run.err;
        ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
        EXPECT_NE(run.err.find("the page used too much memory"), std::string::npos) << run.err;
        EXPECT_FALSE(watch.seen[0]) << "a toast over the failure page";
        auto ended = shot(p + "-ended");
        ASSERT_TRUE(ended);
        expectFailurePage(ended);
    }
}

// Pages opened without the app's bar, with its floating 返回 and 关闭 over the left of their header:
// the binding page, reached by a graduate student whose school binds graduates' records and who has
// bound none (课程表 offers to bind, 确认 opens it), its header a white row; and the records page
// (成绩查询 › 教务成绩), its header the app's gradient. The pair lies over the header in its dark,
// translucent labels, through which the header shows; around them (their rounded corners too) the
// header shows as the page draws it, with no stray text of the page's and no box of another colour
// cut out of it, though that part of the page was covered from the first time it was drawn; and the
// page's title shows whole. On both roads.
TEST_F(AppPagesTest, PagesUnderTheFloatingPairKeepTheirHeaderClearAndShowItAroundThePair) {
    struct Case {
        const char* name;
        std::string account;
        std::string password;
        std::string steps;
        const char* pageText;
    };
    const Case cases[] = {
        {"binding", "13800000007", "yanjiu123",
         "tap 187 260\n" // 课程表
         "wait-label 温馨提示\n"
         "tap 247 380\n", // 确认
         "绑定"},
        {"records", "13800000001", "xuesheng123",
         "tap 312 271\n" // 成绩查询
         "wait-label 四六级查询\n"
         "tap 233 104\n", // 教务成绩
         "成绩单"},
    };
    for (const auto& [road, page] : [&] {
             std::vector<std::pair<Road, Case>> all;
             for (const Road& road : roads()) {
                 for (const Case& page : cases) {
                     all.emplace_back(road, page);
                 }
             }
             return all;
         }()) {
        SCOPED_TRACE(road.name + " " + page.name);
        std::filesystem::remove_all(home() / "sandbox");
        // The header's ground in each column (a gradient changes along the row), read below the pair.
        auto onGroundOf = [](const kit::ImagePtr& shown, kit::Rect part, auto test) {
            int n = 0;
            for (int y = int(part.minY() * 2); y < int(part.maxY() * 2); ++y) {
                for (int x = int(part.minX() * 2); x < int(part.maxX() * 2); ++x) {
                    n += test(shown->colorAt(x, y), shown->colorAt(x, 2 * 59)) ? 1 : 0;
                }
            }
            return n;
        };
        const kit::Rect title{130, 22, 115, 40};
        const kit::Rect labels[] = {{25, 33.5, 33, 18}, {65.5, 33.5, 33, 18}};
        auto apart = [](kit::Color c, kit::Color g) { return !near(c, g); };
        // The label darkens the header under it to about half.
        auto halved = [](kit::Color c, kit::Color g) {
            return std::abs(c.red() - g.red() * 0.5) < 0.08 && std::abs(c.green() - g.green() * 0.5) < 0.08 &&
                   std::abs(c.blue() - g.blue() * 0.5) < 0.08;
        };
        // Pages are read only in the engine's own process: on the module's road the display is
        // watched until the page's header is drawn: the pair's labels over it and its title.
        const std::string name = road.name + "-" + page.name;
        const auto opening = home() / (name + "-opening"), titled = home() / (name + "-titled"),
                   ended = home() / (name + "-ended");
        DisplayWatch watch;
        watch.band = kit::Rect{0, 20, 375, 45};
        watch.looks = {writesOnSight(
            [&](const kit::ImagePtr& shown) {
                return std::all_of(std::begin(labels), std::end(labels),
                                   [&](kit::Rect label) {
                                       return onGroundOf(shown, label, halved) > 33 * 18 * 4 / 2;
                                   }) &&
                       onGroundOf(shown, title, apart) > 300;
            },
            titled, opening)};
        const bool module = road.name != "process";
        if (module) {
            watchDisplay(watch, opening, ended);
        }
        Finished run =
            app(signedInHome(page.account, page.password) + "mark " + opening.string() + "\n" + page.steps +
                    "wait-pages\n" +
                    (module ? "wait-file " + titled.string() + "\n"
                            : "pointer 187 400\nwait-page-text " + std::string(page.pageText) + "\n") +
                    "wait-idle\n" + shotStep(name),
                settings(), road.program);
        finishWatch(watch, {opening, ended});
        ASSERT_FALSE(run.timedOut) << run.out << run.err;
        ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
        auto picture = shot(name);
        ASSERT_TRUE(picture);
        auto onGround = [&](kit::Rect part, auto test) { return onGroundOf(picture, part, test); };
        for (const kit::Rect label : labels) {
            // The label darkens the header under it to about half; its caption is light on it.
            EXPECT_GT(onGround(label, halved), 33 * 18 * 4 / 2) << label.minX();
            EXPECT_GT(count(picture, label,
                            [](auto c) { return c.red() > 0.7 && c.green() > 0.7 && c.blue() > 0.7; }),
                      40);
        }
        // Around the labels and in their rounded corners, the header's ground alone.
        const kit::Rect around[] = {
            {0, 22, 23, 40},    {60, 22, 4, 40},    {100.5, 22, 12, 40}, {23, 22, 78, 9},  {23, 54, 78, 8},
            {24, 32.5, 1, 1},   {58, 32.5, 1, 1},   {24, 51.5, 1, 1},    {58, 51.5, 1, 1}, {64.5, 32.5, 1, 1},
            {98.5, 32.5, 1, 1}, {64.5, 51.5, 1, 1}, {98.5, 51.5, 1, 1}};
        for (const kit::Rect& part : around) {
            EXPECT_EQ(onGround(part, [](kit::Color c, kit::Color g) { return !near(c, g); }), 0)
                << part.minX() << "," << part.minY();
        }
        // The page's title, in the middle of its header.
        EXPECT_GT(onGround(title, apart), 300);
    }
}

// The file chooser the scanner opens (on the desktop, the camera is a picture of a code chosen from
// the files) is the window's modal transient child, and cancelled, a tap on the scanner's window
// opens it again; and a run that shows pages and the chooser,
// on a display whose accessibility bus cannot be reached and with no settings store in reach,
// prints nothing the person must read.
TEST_F(AppPagesTest, TheChooserIsTheWindowsChildAndARunPrintsNothingThePersonMustRead) {
    // The display names an accessibility bus that is not there, as a desktop whose bus is gone
    // does; the connection that set it stays open so that the server keeps it.
    Display* x = XOpenDisplay(server_->display().c_str());
    ASSERT_TRUE(x);
    const Atom bus = XInternAtom(x, "AT_SPI_BUS", False);
    const std::string nowhere = "unix:path=" + (home() / "no-such-bus").string();
    XChangeProperty(x, DefaultRootWindow(x), bus, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(nowhere.data()), static_cast<int>(nowhere.size()));
    XSync(x, False);
    // The chooser is looked for twice: when the scanner first asks, and when a tap on its window
    // asks again after the person cancelled (Escape).
    const std::filesystem::path opened[] = {home() / "opened.png", home() / "reopened.png"};
    const std::filesystem::path checked[] = {home() / "checked", home() / "rechecked"};
    std::string transientOf[2], title[2];
    std::thread checker([&] {
        for (int round = 0; round < 2; ++round) {
            if (!awaitFile(opened[round])) {
                std::ofstream(checked[round]) << "checked\n";
                continue;
            }
            Display* look = XOpenDisplay(server_->display().c_str());
            ::Window root = 0, parent = 0, *children = nullptr;
            unsigned count = 0;
            if (look && XQueryTree(look, DefaultRootWindow(look), &root, &parent, &children, &count)) {
                // A window's title as the window manager reads it (UTF-8).
                auto titleOf = [look](::Window window) {
                    Atom type = 0;
                    int format = 0;
                    unsigned long items = 0, after = 0;
                    unsigned char* data = nullptr;
                    std::string text;
                    if (XGetWindowProperty(look, window, XInternAtom(look, "_NET_WM_NAME", False), 0, 1024,
                                           False, XInternAtom(look, "UTF8_STRING", False), &type, &format,
                                           &items, &after, &data) == Success &&
                        data) {
                        text.assign(reinterpret_cast<const char*>(data), items);
                        XFree(data);
                    }
                    return text;
                };
                for (unsigned i = 0; i < count; ++i) {
                    ::Window owner = 0;
                    if (titleOf(children[i]) == "选择照片" &&
                        XGetTransientForHint(look, children[i], &owner)) {
                        title[round] = titleOf(children[i]);
                        transientOf[round] = titleOf(owner);
                    }
                }
                XFree(children);
            }
            if (look) {
                XCloseDisplay(look);
            }
            std::ofstream(checked[round]) << "checked\n";
        }
    });
    auto env = appEnvironment(settings());
    // The person's own environment: nothing keeps the accessibility or the settings store quiet.
    std::erase_if(env, [](const std::string& e) {
        return e.rfind("GTK_A11Y=", 0) == 0 || e.rfind("NO_AT_BRIDGE=", 0) == 0 ||
               e.rfind("WEBKIT_A11Y_BUS_ADDRESS=", 0) == 0 || e.rfind("GSETTINGS_BACKEND=", 0) == 0;
    });
    Finished run = runProgram({PELLAK_APP, "--scale", "2", "--script",
                               script(signedIn() +
                                      "tap 60 286\n"
                                      "wait-pages\n"
                                      "click 37 43\n"
                                      "wait-label 我的圈子\n"
                                      "tap 37 645\n"
                                      "wait-label 社团组织\n"
                                      "tap 62 380\n"
                                      "wait-label 更多\n"
                                      "tap 340 230\n"
                                      "wait-label 扫一扫\n"
                                      "tap 340 43\n"
                                      "wait-idle\n"
                                      "screenshot " +
                                      opened[0].string() + "\nwait-file " + checked[0].string() +
                                      "\n"
                                      "pointer 150 100\n"
                                      "press-key Escape\n"
                                      "wait-idle\n"
                                      // The scanner's window, under the bar, asks again.
                                      "tap 187 315\n"
                                      "wait-idle\n"
                                      "screenshot " +
                                      opened[1].string() + "\nwait-file " + checked[1].string() +
                                      "\n"
                                      "pointer 150 100\n"
                                      "press-key Escape\n"
                                      "wait-idle\n")
                                   .string()},
                              env, 600);
    // A run that ended before a chooser was looked for lets the checker go on at once.
    for (const auto& file : opened) {
        if (!std::filesystem::exists(file)) {
            std::ofstream(file) << "not drawn\n";
        }
    }
    checker.join();
    XDeleteProperty(x, DefaultRootWindow(x), bus);
    XCloseDisplay(x);
    ASSERT_FALSE(run.timedOut) << run.out << run.err;
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(title[round], "选择照片");
        EXPECT_EQ(transientOf[round], "Pellak");
    }
    for (const char* noise : {"a11y", "dconf", "GSettings", "WARNING", "CRITICAL"}) {
        EXPECT_EQ(run.err.find(noise), std::string::npos) << noise << " in: " << run.err;
    }
}

// On a machine without a camera, the camera a form's picture tile opens (发布风采 › + › 相机) says
// in words what its 拍照 does instead of showing only black; its 取消 goes back to the form.
TEST_F(AppPagesTest, WithoutACameraTheCameraScreenSaysWhatItsPhotoButtonDoes) {
    if (kit::qr::VideoCamera::present()) {
        GTEST_SKIP() << "this machine has a camera";
    }
    Finished run = app(signedInHome() +
                           // 社团组织, the club she is in, its pencil, the picture tile, 相机.
                           "tap 62 380\n"
                           "wait-label 我加入的\n"
                           "tap 37 375\n"
                           "wait-label 风采展示\n"
                           "tap 345 587\n"
                           "wait-label 发布风采\n"
                           "tap 50 260\n"
                           "wait-label 相机\n"
                           "tap 187 515\n"
                           "wait-label 未找到摄像头：点“拍照”后在弹出的窗口中选择图片\n" +
                           shotStep("camera") +
                           "tap 40 620\n"
                           "wait-label 发布风采\n",
                       settings());
    ASSERT_FALSE(run.timedOut) << run.out << run.err;
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    // The words stand out of the black, white in the middle of the screen.
    const auto camera = shot("camera");
    ASSERT_TRUE(camera);
    int white = 0;
    const int middle = camera->pixelHeight() / 2;
    for (int y = middle - 80; y < middle + 80; ++y) {
        for (int x = 0; x < camera->pixelWidth(); ++x) {
            const auto c = camera->colorAt(x, y);
            white += c.red() > 0.9 && c.green() > 0.9 && c.blue() > 0.9 ? 1 : 0;
        }
    }
    EXPECT_GT(white, 500);
}

// The page journeys of the headless engine's journeys (support/PageJourneyCases.h), here in the
// browser engine as a person goes through them: a click on a page's field through the display
// focuses it, and the text is typed into it; buttons and links take clicks through the display.
// What the stand-in received and what the window shows are checked.
class PageJourneyTest : public AppPagesTest {
protected:
    // The home screen's 校园通知 tile.
    static constexpr const char* kNoticesTile = "62 271";
    // From the login screen: 忘记密码, the phone typed and its code asked for, until the code has
    // come and the code form is drawn. The form is waited for by what only it shows: the stand-in
    // may note the code before the browser engine's process has told the app that the next page
    // is loading, and a wait for no page loading would then end on the phone form, where the next
    // click goes astray.
    static std::string resetCodeAsked(const pagejourneys::Reset& reset,
                                      const std::filesystem::path& codeFile) {
        return "tap 305 313\n"
               "wait-pages\n"
               "click 187 163\n"
               "type " +
               std::string(reset.phone) +
               "\n"
               "click 187 218\n"
               "wait-file " +
               codeFile.string() +
               "\n"
               "wait-page-text " +
               reset.codeSent + "\n";
    }

    // The stand-in again, noting each SMS code it "sends" to the phone in a file, as the person's
    // phone shows it, for the script to type.
    void startStandInNotingCodes(const std::string& phone, const std::filesystem::path& codeFile) {
        standin::StandIn::Options options;
        options.stateFolder = home() / "standin";
        options.newestVersion = "1.4.1";
        options.log = [phone, codeFile](const std::string& line) {
            const std::string sent = "SMS to " + phone + " (";
            if (line.rfind(sent, 0) != 0 || line.rfind(": ") == std::string::npos) {
                return;
            }
            const auto part = codeFile.string() + ".part";
            std::ofstream(part) << line.substr(line.rfind(": ") + 2) << "\n";
            std::error_code error;
            std::filesystem::rename(part, codeFile, error);
        };
        std::string error;
        ASSERT_TRUE(standIn_.start(options, &error)) << error;
    }

    // The stand-in's requests of the method to the path, as they arrived.
    std::vector<standin::RecordedRequest> requestsTo(const std::string& method,
                                                     const std::string& path) const {
        std::vector<standin::RecordedRequest> out;
        for (const auto& request : standIn_.requests()) {
            if (request.method == method && request.path.find(path) != std::string::npos) {
                out.push_back(request);
            }
        }
        return out;
    }
};

// Discovery.
// The activity's sign-up notice among the system notices (消息 › 系统通知) links to the
// activity's page: the stand-in's redirect is followed and the page is drawn, not a blank one
// (read once its text is there: the app may settle before the engine has told it the page loads).
TEST_F(PageJourneyTest, ANoticesLinkShowsTheActivitysPage) {
    Finished run = app(signedIn() +
                           "tap 262 645\n"
                           "wait-label 系统通知\n"
                           "tap 187 100\n"
                           "wait-label 你已成功报名“新年迎新晚会”。\n"
                           "wait-idle\n" +
                           shotStep("notices") +
                           "tap 120 651\n"
                           "wait-pages\n"
                           "pointer 187 400\n"
                           "wait-page-text 新年迎新晚会\n" +
                           shotStep("notice-page"),
                       settings());
    ASSERT_FALSE(run.timedOut) << run.out << run.err;
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(requestsTo("GET", "activity/gotoInfo.html").size(), 1u);
    auto notices = shot("notices"), page = shot("notice-page");
    ASSERT_TRUE(notices && page);
    // The activity's cover picture in its pink, where the list's rows were; its card's title in
    // dark ink below it.
    auto pink = [](auto c) { return c.red() > 0.75 && c.green() < 0.6 && c.blue() > 0.6; };
    const kit::Rect cover{40, 110, 295, 200};
    EXPECT_EQ(count(notices, cover, pink), 0);
    EXPECT_GT(count(page, cover, pink), 295 * 200 * 4 * 8 / 10);
    EXPECT_GT(count(page, {28, 482, 200, 28}, dark), 300);
}

// What the display shows of a page is never the server's black: from the tap that opens the
// forgotten-password page, through the navigation its code form's button makes, until the page
// that brought has drawn, the page's area (under the bar), read from the display again and again,
// never shows a large part of black (the page is white, teal and grey; its text is a small part).
TEST_F(PageJourneyTest, APageOpeningOrNavigatingNeverShowsTheDisplaysBlack) {
    const auto& reset = pagejourneys::kReset;
    const auto code = home() / "code";
    ASSERT_NO_FATAL_FAILURE(startStandInNotingCodes(reset.phone, code));
    const auto start = home() / "start", end = home() / "end";
    // Parts of black seen in the page's area, and how many times it was read.
    std::vector<double> blackParts;
    int reads = 0;
    std::thread watcher([&] {
        if (!awaitFile(start)) {
            return;
        }
        Display* x = XOpenDisplay(server_->display().c_str());
        if (!x) {
            return;
        }
        // The app's window: the root's mapped child of the phone's size at 2 pixels a point.
        const ::Window root = DefaultRootWindow(x);
        ::Window rootAgain = 0, parent = 0, *children = nullptr, app = 0;
        unsigned count = 0;
        XWindowAttributes place{};
        if (XQueryTree(x, root, &rootAgain, &parent, &children, &count)) {
            for (unsigned i = 0; i < count; ++i) {
                XWindowAttributes a{};
                if (XGetWindowAttributes(x, children[i], &a) && a.map_state == IsViewable && a.width == 750 &&
                    a.height == 1334) {
                    app = children[i];
                    place = a;
                }
            }
            XFree(children);
        }
        // Below the status bar and the navigation bar (64 points), as the display shows it, the
        // pages' windows included.
        const int top = 128, width = 750, height = 1334 - top;
        while (app && !std::filesystem::exists(end)) {
            XImage* image = XGetImage(x, root, place.x, place.y + top, width, height, AllPlanes, ZPixmap);
            if (!image) {
                break;
            }
            // The run quits right after marking its end: a read that may have come after the mark
            // can show the display where the window was closed.
            if (std::filesystem::exists(end)) {
                XDestroyImage(image);
                break;
            }
            long black = 0;
            for (int y = 0; y < height; y += 2) {
                for (int column = 0; column < width; column += 2) {
                    black += (XGetPixel(image, column, y) & 0xf0f0f0) == 0 ? 1 : 0;
                }
            }
            XDestroyImage(image);
            ++reads;
            blackParts.push_back(double(black) / ((height / 2) * (width / 2)));
        }
        XCloseDisplay(x);
    });
    Finished run =
        app("tap 325 48\n"
            "wait-label 欢迎登录\n"
            "mark " +
                start.string() + "\n" + resetCodeAsked(reset, code) + "mark " + end.string() + "\n",
            settings());
    // The watcher ends with the run, whatever became of it.
    std::ofstream(start).flush();
    std::ofstream(end).flush();
    watcher.join();
    ASSERT_FALSE(run.timedOut) << run.out << run.err;
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_GT(reads, 10);
    int blackReads = 0;
    double most = 0;
    for (double part : blackParts) {
        blackReads += part > 0.2 ? 1 : 0;
        most = std::max(most, part);
    }
    EXPECT_EQ(blackReads, 0) << "of " << reads << " reads; the most black: " << most;
}

// Her phone number typed into the forgotten-password page sends a code; the code (read from the
// text the stand-in sent) and a new password typed into the code form reset her password, which
// then signs her in on the drawn login screen.
// The activity's page from her hot list holds its buttons and its comment box below its first
// screen: End scrolls it to its end, and again after each form's answer, which opens the page at its
// top once more. There she signs up, collects it and types her comment into its text area; after
// each redirect the page shows the outcome at its top and, at its end, her state, her collection,
// the comment count gone up and her comment under her head picture. The stand-in received each
// form once, her comment as typed.
TEST_F(PageJourneyTest, SheSignsUpCollectsAndCommentsBelowTheActivityPagesFirstScreen) {
    const auto& activity = pagejourneys::kActivity;
    const std::string comment = activity.comment;
    // The page's controls once it is at its end (points): 报名参加 (then her state), 收藏活动 (then
    // 取消收藏), the comment box and 发表评论.
    Finished run = app(signedInHome() +
                           "tap 312 495\n"
                           "wait-label 热门活动\n"
                           "drag 187 600 187 200\n"
                           "wait-label " +
                           activity.title +
                           "\n"
                           "tap 187 385\n"
                           "wait-pages\n"
                           "pointer 187 400\n"
                           "wait-page-text " +
                           activity.title + "\n" + shotStep("top") +
                           "press-key End\n"
                           "wait-page-end\n" +
                           shotStep("end") +
                           "click 187 156\n"
                           "wait-page-text 报名成功，请等待审核\n"
                           "press-key End\n"
                           "wait-page-end\n"
                           "wait-page-text 报名审核中\n" +
                           shotStep("signed-up") +
                           "click 187 213\n"
                           "wait-page-text 已收藏\n"
                           "press-key End\n"
                           "wait-page-end\n"
                           "wait-page-text 取消收藏\n"
                           "click 187 548\n"
                           "type " +
                           comment +
                           "\n"
                           "click 187 617\n"
                           "wait-page-text 评论成功\n"
                           "press-key End\n"
                           "wait-page-end\n"
                           "wait-page-text " +
                           activity.commentsAfter +
                           "\n"
                           "wait-page-text " +
                           comment + "\n" + shotStep("commented"),
                       settings());
    ASSERT_FALSE(run.timedOut) << run.out << run.err;
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    // Each form went once, as the person sent it.
    std::map<std::string, int> sent;
    for (const auto& request : requestsTo("POST", "activity/activedetail.html")) {
        ++sent[request.field("action")];
        if (request.field("action") == "comment") {
            EXPECT_EQ(request.field("content"), comment);
        }
    }
    EXPECT_EQ(sent, (std::map<std::string, int>{{"collect", 1}, {"comment", 1}, {"join", 1}}));
    auto top = shot("top"), end = shot("end"), signedUp = shot("signed-up"), commented = shot("commented");
    ASSERT_TRUE(top && end && signedUp && commented);
    // End moved the page: the cover's blue at the top is gone, 报名参加's teal is where it was
    // clicked; her state stands there once she signed up.
    auto blue = [](auto c) { return c.blue() > 0.7 && c.blue() > c.green() + 0.1; };
    const kit::Rect cover{40, 110, 295, 80}, join{30, 140, 315, 30};
    const kit::Rect head{26, 264, 32, 32};
    EXPECT_GT(count(top, cover, blue), 295 * 80 * 4 * 8 / 10);
    EXPECT_EQ(count(end, cover, blue), 0);
    EXPECT_GT(count(end, join, teal), 315 * 30 * 4 * 8 / 10);
    EXPECT_EQ(count(signedUp, join, teal), 0);
    auto orange = [](auto c) {
        return c.red() > 0.9 && c.green() > 0.5 && c.green() < 0.8 && c.blue() < 0.3;
    };
    EXPECT_GT(count(signedUp, join, orange), 300);
    // Her comment, under her pink head picture, where the first of the others was before.
    EXPECT_EQ(count(end, head, pinkish), 0);
    EXPECT_GT(count(commented, head, pinkish), 200);
}

// Escape on a page does what the page's own back link does, one level at a time, in the browser
// engine. The activity's page closes its screen with its 返回 (ios://closeWebCon): after a sign-up
// (which brought the page again), Escape leaves for the list it was opened from, not the page as it
// was before the sign-up. The notices' pages step back with theirs (ios://gobackButton): from a
// notice, Escape shows the list of notices again in the same screen, and the next Escape leaves it.
// Three levels deep (home, list, page), each Escape closes exactly one.
TEST_F(PageJourneyTest, EscapeOnAPageDoesWhatItsOwnBackLinkDoesOneLevelAtATime) {
    const auto& activity = pagejourneys::kActivity;
    Finished run = app(signedInHome() +
                           "tap 312 495\n"
                           "wait-label 热门活动\n"
                           "drag 187 600 187 200\n"
                           "wait-label " +
                           activity.title +
                           "\n"
                           "tap 187 385\n"
                           "wait-pages\n"
                           "pointer 187 400\n"
                           "wait-page-text " +
                           activity.title +
                           "\n"
                           "press-key End\n"
                           "wait-page-end\n"
                           "click 187 156\n"
                           "wait-page-text 报名成功，请等待审核\n"
                           "press-key Escape\n"
                           "wait-label " +
                           activity.title + "\n" + shotStep("list") +
                           "press-key Escape\n"
                           "wait-label 校园通知\n" +
                           shotStep("home") + "tap " + kNoticesTile +
                           "\n"
                           "wait-pages\n"
                           "pointer 187 400\n"
                           "wait-page-text 图书馆延长开放时间\n"
                           "click 187 105\n"
                           "wait-page-text 通知详情\n" +
                           shotStep("notice") +
                           "press-key Escape\n"
                           "wait-page-text 图书馆延长开放时间\n" +
                           shotStep("notices") +
                           "press-key Escape\n"
                           "wait-label 校园通知\n" +
                           shotStep("home-again"),
                       settings());
    ASSERT_FALSE(run.timedOut) << run.out << run.err;
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    // The sign-up went once; nothing was sent again on the way back.
    std::map<std::string, int> sent;
    for (const auto& request : requestsTo("POST", "activity/activedetail.html")) {
        ++sent[request.field("action")];
    }
    EXPECT_EQ(sent, (std::map<std::string, int>{{"join", 1}}));
    auto list = shot("list"), homeShot = shot("home"), notice = shot("notice"), notices = shot("notices"),
         again = shot("home-again");
    ASSERT_TRUE(list && homeShot && notice && notices && again);
    // One page back inside the screen: the list of notices is drawn again, not the notice.
    EXPECT_NE(notice->pixels(), notices->pixels());
}

// The certification page's 提交审核 before any photo was sent: the page's script asks for the
// photo and nothing goes for review.
TEST_F(PageJourneyTest, TheCertificationPageAsksForThePhotoBeforeSendingItForReview) {
    Finished run = app(signedIn() + "tap 187 108\n"
                                    "wait-label 身份认证\n"
                                    "tap 187 432\n"
                                    "wait-pages\n"
                                    "click 187 257\n"
                                    "wait-page-text 请先上传证件照片\n",
                       settings());
    ASSERT_FALSE(run.timedOut) << run.out << run.err;
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(requestsTo("GET", "personage/certification.html").size(), 1u);
    EXPECT_TRUE(requestsTo("GET", "personage/certifying.html").empty());
}

// The certification page's 《用户协议》 opens the agreement in a page screen of its own: the
// agreement is fetched and drawn in place of the certification page. On both roads. The link is a
// command, which the app may hear only after it has settled from the click: the script waits for
// the stand-in to have served the agreement (noted in a file), then for the page to be drawn.
TEST_F(PageJourneyTest, TheCertificationPagesAgreementOpensInAPageOfItsOwnOnBothRoads) {
    const auto served = home() / "agreement-served";
    standin::StandIn::Options options;
    options.stateFolder = home() / "standin";
    options.newestVersion = "1.4.1";
    options.log = [served](const std::string& line) {
        if (line.find(" GET ") != std::string::npos &&
            line.find("personage/protocol.html") != std::string::npos) {
            std::ofstream(served).flush();
        }
    };
    std::string error;
    ASSERT_TRUE(standIn_.start(options, &error)) << error;
    const std::string agreementText = "欢迎使用本应用。请遵守校园网络文明公约，文明发言，保护个人隐私。";
    // The certification page's teal buttons, then none where they were: the agreement's card
    // under its own header (no failure page without one).
    const kit::Rect buttons{40, 125, 295, 30}, header{250, 25, 120, 35};
    for (const Road& road : roads()) {
        SCOPED_TRACE(road.name);
        std::filesystem::remove_all(home() / "sandbox");
        std::filesystem::remove(served);
        const std::size_t fetched = requestsTo("GET", "personage/protocol.html").size();
        const std::string p = road.name;
        // Pages are read only in the engine's own process: on the module's road the display is
        // watched, once the app has settled on the page's screen, until the page's buttons are
        // drawn.
        const bool module = road.name != "process";
        const auto settled = home() / (p + "-settled"), drawn = home() / (p + "-drawn"),
                   ended = home() / (p + "-ended");
        DisplayWatch watch;
        watch.band = kit::Rect{0, 120, 375, 40};
        watch.looks = {writesOnSight(
            [&](const kit::ImagePtr& shown) { return count(shown, buttons, teal) > 295 * 30 * 4 * 8 / 10; },
            drawn, settled)};
        if (module) {
            watchDisplay(watch, settled, ended);
        }
        Finished run =
            app(signedIn() +
                    "tap 187 108\n"
                    "wait-label 身份认证\n"
                    "tap 187 432\n"
                    "wait-pages\n"
                    "pointer 187 200\n" +
                    (module ? "wait-idle\nmark " + settled.string() + "\nwait-file " + drawn.string() + "\n"
                            : "wait-page-text 从相册选证件照片\n") +
                    shotStep(p + "-certification") +
                    "click 176 308\n"
                    "wait-file " +
                    served.string() +
                    "\n"
                    "wait-pages\n"
                    "pointer 187 200\n" +
                    (module ? std::string() : "wait-page-text " + agreementText + "\n") +
                    shotStep(p + "-agreement"),
                settings(), road.program);
        finishWatch(watch, {settled, ended});
        ASSERT_FALSE(run.timedOut) << run.out << run.err;
        ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
        EXPECT_EQ(requestsTo("GET", "personage/protocol.html").size(), fetched + 1);
        auto certification = shot(p + "-certification"), agreement = shot(p + "-agreement");
        ASSERT_TRUE(certification && agreement);
        EXPECT_GT(count(certification, buttons, teal), 295 * 30 * 4 * 8 / 10);
        EXPECT_EQ(count(agreement, buttons, teal), 0);
        EXPECT_GT(count(agreement, header, barColour), 120 * 35 * 4 * 8 / 10);
    }
}

TEST_F(PageJourneyTest, AForgottenPasswordIsResetOnItsPageAndTheNewPasswordSignsIn) {
    const auto& reset = pagejourneys::kReset;
    const auto code = home() / "code";
    ASSERT_NO_FATAL_FAILURE(startStandInNotingCodes(reset.phone, code));
    const std::string phone = reset.phone, password = reset.newPassword;
    // The page's fields and buttons (points): the phone number and its button; the code form's
    // code, new password, its repetition and its button; the last page's way to the login screen.
    Finished run = app("tap 325 48\n"
                       "wait-label 欢迎登录\n" +
                           resetCodeAsked(reset, code) +
                           "click 187 242\n"
                           "type-file " +
                           code.string() +
                           "\n"
                           "click 187 293\n"
                           "type " +
                           password +
                           "\n"
                           "click 187 344\n"
                           "type " +
                           password +
                           "\n"
                           "click 187 399\n"
                           "wait-pages\n" +
                           shotStep("reset-done") +
                           // The done page hands the app back to its login screen once it has
                           // loaded; a click on its 去登录 would race that and land on whichever
                           // screen is shown by then.
                           "wait-label 欢迎登录\n"
                           "tap 187 212\n"
                           "type " +
                           phone +
                           "\n"
                           "tap 187 266\n"
                           "type " +
                           password +
                           "\n"
                           "tap 187 362\n"
                           "wait-label 校园通知\n",
                       settings());
    ASSERT_FALSE(run.timedOut) << run.out << run.err;
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    // What the page sent is what was typed into its fields.
    std::ifstream noted(code);
    std::string typedCode;
    std::getline(noted, typedCode);
    const auto asked = requestsTo("POST", "password/code"), sent = requestsTo("POST", "password/reset");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].field("tel"), phone);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].field("code"), typedCode);
    EXPECT_EQ(sent[0].field("password"), password);
    EXPECT_EQ(sent[0].field("confirm"), password);
}
#endif

TEST_F(HostWindowTest, ASmallerScreenAtAnotherScaleGetsAWindowOfItsSize) {
    auto shot = home() / "small.png";
    Finished run = demo(
        {"--device", "320x480", "--scale", "1", "--script", script("screenshot " + shot.string()).string()},
        server_->display());
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    auto picture = kit::Image::fromFile(shot);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->pixelWidth(), 320);
    EXPECT_EQ(picture->pixelHeight(), 480);
}

TEST_F(HostWindowTest, WithoutAScaleTheWindowFitsASmallerDisplay) {
    VirtualDisplay small("1280x1024x24");
    ASSERT_FALSE(small.display().empty());
    auto shot = home() / "fitted.png";
    Finished run = demo({"--script", script("screenshot " + shot.string()).string()}, small.display());
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    auto picture = kit::Image::fromFile(shot);
    ASSERT_TRUE(picture);
    // 1.4 pixels a point: the largest tenth that leaves room for a title bar in 1024 pixels.
    EXPECT_EQ(picture->pixelHeight(), 934);
    EXPECT_EQ(picture->pixelWidth(), 525);
}

TEST_F(HostWindowTest, ProblemsEndTheProgramWithAMessageAndAnExitCode) {
    // No display at all.
    auto env = demoEnvironment("");
    Finished none = runProgram({PELLAK_HOST_DEMO}, env, 30);
    EXPECT_EQ(none.exitCode, 1) << none.err;
    EXPECT_NE(none.err.find("cannot open a display"), std::string::npos) << none.err;

    // A bad argument or script is refused before any window opens.
    Finished bad = demo({"--scale", "100"}, server_->display());
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_NE(bad.err.find("--scale takes"), std::string::npos) << bad.err;
    Finished badScript = demo({"--script", script("tap 1\n", true).string()}, server_->display());
    EXPECT_EQ(badScript.exitCode, 2);
    EXPECT_NE(badScript.err.find("line 1: tap takes 2 numbers"), std::string::npos) << badScript.err;

    // A step that cannot be done fails the run.
    Finished unsaved =
        demo({"--script", script("screenshot " + (home() / "no/such/folder/x.png").string()).string()},
             server_->display());
    EXPECT_EQ(unsaved.exitCode, 3) << unsaved.err;
    EXPECT_NE(unsaved.err.find("cannot save the window's picture"), std::string::npos) << unsaved.err;

    // A file to type from is outside input: one that is missing, or whose line is no text a script
    // could type (a control character, a NUL byte, longer than a script's line), fails the run.
    struct Typed {
        const char* name;
        std::string content; // none: no file
        const char* message;
    };
    for (const Typed& c : {Typed{"missing", "", "cannot read a line to type"},
                           Typed{"escape", "12\x1b[2J34\n", "is no text to type"},
                           Typed{"nul",
                                 std::string("12\0"
                                             "34\n",
                                             6),
                                 "is no text to type"},
                           Typed{"huge", std::string(5000, '7'), "cannot read a line to type"}}) {
        SCOPED_TRACE(c.name);
        const auto file = home() / c.name;
        if (!c.content.empty()) {
            std::ofstream(file, std::ios::binary) << c.content;
        }
        Finished typed = demo({"--script", script("tap 187 182\ntype-file " + file.string()).string()},
                              server_->display());
        EXPECT_EQ(typed.exitCode, 3) << typed.err;
        EXPECT_NE(typed.err.find(c.message), std::string::npos) << typed.err;
    }
}

} // namespace
