// The real window: the host's demo program under a virtual X server started on a free display,
// driven by the host's scripted input; the pictures it saves and what it prints are checked.
// Nothing here sleeps: every wait is for the programs' own signals (the display number the X
// server writes once it listens, the demo's output and exit), each with a bound.

#include "kit/graphics/Color.h"
#include "kit/graphics/Image.h"
#include "kit/testing/Fixture.h"
#include "support/VirtualDisplay.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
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
            // GTK and fontconfig keep one-time allocations for the whole process.
            {"ASAN_OPTIONS", "detect_leaks=0"},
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
    // the text is to stay as written.
    std::filesystem::path script(const std::string& text, bool asWritten = false) {
        auto path = home() / "script.txt";
        std::string out;
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            if (!asWritten && !line.empty() && line[0] != '#' && line.rfind("wait-idle", 0) != 0) {
                out += "wait-idle " + std::to_string(static_cast<int>(20 * kit::testing::kHangGuardStretch)) +
                       "\n";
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
    EXPECT_NE(run.out.find("demo: taps=1 field=Hello 你好 stack=1 scrolled=120 date=\n"), std::string::npos)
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
    EXPECT_NE(run.out.find(" date=2026-04-04\n"), std::string::npos) << run.out;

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
    EXPECT_NE(run.out.find("bridge: engine=webkit tel=13912345678 title=关于 pictures=4/0 frame=refused\n"),
              std::string::npos)
        << run.out << run.err;
}
#endif

#ifdef PELLAK_WEB_COMMAND_CASES
#ifdef PELLAK_WEB_PROCESS
// The program in a folder of its own beside one road to the engine alone: the engine's process or
// its module (linked where the folder allows, else copied: the program finds them beside itself).
std::filesystem::path programBeside(const std::filesystem::path& folder,
                                    const std::filesystem::path& engine) {
    std::filesystem::create_directories(folder);
    for (const std::filesystem::path& file : {std::filesystem::path(PELLAK_WEB_COMMAND_CASES), engine}) {
        std::error_code linked;
        std::filesystem::create_hard_link(file, folder / file.filename(), linked);
        if (linked) {
            std::filesystem::copy_file(file, folder / file.filename());
        }
    }
    return folder / std::filesystem::path(PELLAK_WEB_COMMAND_CASES).filename();
}

// The shared table of whose command a navigation is, in the browser engine on both its roads (the
// headless engine runs it in the kit's web tests): clicks inside a sub-frame of another host
// included; then a session's cookie, cache and storage: none of it reaches the disk outside the
// sandbox, and none survives the logout's clearing.
TEST_F(HostWindowTest, TheBrowserEngineTakesCommandsOnlyFromTheCommittedMainFrameAndKeepsNoSessionOnDisk) {
    struct Road {
        const char* name;
        const char* engine;
    };
    for (const Road& road : {Road{"process", PELLAK_WEB_PROCESS}, Road{"module", PELLAK_WEB_MODULE}}) {
        SCOPED_TRACE(road.name);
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
        EXPECT_NE(run.out.find("data: cookie-before=yes cookie-after=no storage-after=none\n"),
                  std::string::npos)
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
}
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
}

} // namespace
