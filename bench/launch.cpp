// The app's launch to its first frame, beside a bare program doing the least the same frame needs.
//  - BM_AppLaunchToFirstFrame: a later launch of the app in-process (the bundle's Info.json and
//    the settings file read, the object store opened, the delegate's launch sequence run, the
//    first screen laid out and every window drawn to a picture of 750 x 1334 pixels);
//  - BM_BareStoreAndCairoFrame: opening the same SQLite file and reading from it, then drawing one
//    frame of the same size with Cairo.
//  The ratio of the two is the app's own start-up cost, without starting the process.
//  - BM_ProcessToFirstFrame/<launch>: the whole process, from its start to the first frame GTK
//    has rendered in the app's window (the window prints a line then: kit/host/Host.h), for a
//    device signed in (home), returning (the login screen) and fresh (the first run's guide), and
//    signed in by hand: the device a person has, signed in through the drawn login screen with
//    自动登录 ticked against the stand-in servers (in a process of their own), which filled its
//    store, and launched with them up (for the anchor too).
//    Every repetition first starts the anchor, a plain GTK 4 program with a twelve-row list
//    (bench/anchor), to its first frame the same way, then the stack anchor (the same list in
//    Chinese in a program that first starts the libraries the app starts:
//    bench/anchor/StackList.cpp; its counters are named stack_anchor), then the app; the time is
//    the app's, the counters give the anchor's and the ratio of the two sums, and the same for the processor
//    time each process used until then (which a busy machine stretches less than the clock), the
//    page faults it took (faults), its peak resident set (peak_mb, VmHWM) and the shared memory
//    in it (shm_mb: the X server's shared copy of a frame) at the first frame; PELLAK_BENCH_SMAPS
//    lists where each process's memory sat then.
//    Both run under one virtual X server (Xvfb) with the same renderer (GSK_RENDERER, cairo
//    unless set) and the same environment, the anchor also with the settings the app's window
//    gives its own process (no OpenGL on X11, the settings store in memory:
//    bench/WindowProcess.h); where Xvfb or the window is not built, these are not measured and
//    say so.
//    PELLAK_BENCH_LAUNCHES=N measures the first N launches alone. PELLAK_BENCH_COMPARE_APP names
//    another build of the app (a copy of the executable beside its resources and modules), started
//    the same way right after the app or right before it, in turn, in every repetition: its
//    counters (compared_ms, compared_x_anchor, compared_cpu_ms, compared_cpu_x_anchor; at rest
//    compared_cores, settled right after the app) put two builds side by side under the same load.
//  - BM_ProcessAtRest/<servers>: the processor time of the signed-in app once it has settled,
//    beside the anchor's, both started the same way: its servers unreachable (a closed loopback
//    port, so no request waits), up (the stand-in servers in a process of their own, naming the
//    app's own version as the newest) and up with a newer version offered (the update dialog
//    stays up over the home screen).
// Elsewhere the servers point at a closed loopback port, so no request waits; the device signed
// in (home) holds only a phone number, an id and the automatic login's flag, its store empty.

#include "app/AppDelegate.h"
#include "app/DefaultService.h"
#include "bench/Main.h"
#include "bench/ProcessStatus.h"
#include "bench/RunSize.h"
#include "bench/StandInProcess.h"
#include "bench/WindowProcess.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Sandbox.h"
#include "kit/foundation/SecureStore.h"
#include "kit/foundation/Settings.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/graphics/Image.h"
#include "kit/host/Host.h"
#include "kit/render/Renderer.h"
#include "kit/services/Analytics.h"
#include "kit/services/LocalNotifications.h"
#include "kit/services/PushService.h"
#include "kit/services/ShareHub.h"
#include "kit/ui/Application.h"
#include "kit/ui/Screen.h"
#include "main/Assembly.h"
#include "store/ObjectStore.h"
#include "support/VirtualDisplay.h"

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <sqlite3.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr int kWidth = 750;
constexpr int kHeight = 1334;

// A sandbox of a device that has run the app before (so the launch opens an existing store and
// picks the login screen), and a settings file pointing every server at a closed port.
struct Device {
    std::filesystem::path home;
    Device() {
        home = std::filesystem::temp_directory_path() / ("pellak-bench-launch-" + std::to_string(::getpid()));
        std::filesystem::remove_all(home);
        std::filesystem::create_directories(home);
        kit::Sandbox::setHome(home);
        // The phone the host shows by default.
        kit::Screen::main().setSize(kit::Size(kWidth / 2, kHeight / 2));
        const auto settings = home / "settings.json";
        std::ofstream(settings)
            << R"({"RouteServer":"http://127.0.0.1:9/index.php?",)"
            << R"("RestServer":"http://127.0.0.1:9/pellak/","WebServer":"http://127.0.0.1:9/"})";
        ::setenv(kit::Settings::kEnvironmentVariable, settings.c_str(), 1);
        kit::UserDefaults::standard().setBool(true, "isFirst");
        pellak::ObjectStore::context();
        pellak::ObjectStore::reset();
    }
    ~Device() {
        kit::Sandbox::setHome({});
        std::filesystem::remove_all(home);
    }
};

Device& device() {
    static Device* d = new Device();
    return *d;
}

// Everything a process holds after a launch, let go as a process end would.
void endProcess() {
    pellak::DefaultService::distroyInstance();
    kit::Application::reset();
    pellak::ObjectStore::reset();
    kit::LocalNotifications::reset();
    kit::PushService::reset();
    kit::Analytics::reset();
    kit::ShareHub::reset();
    kit::NotificationCenter::resetDefaultCenter();
    kit::UserDefaults::resetStandard();
    kit::SecureStore::resetStandard();
    kit::RunLoop::main().runUntilIdle();
}

void BM_AppLaunchToFirstFrame(benchmark::State& state) {
    device();
    for (auto _ : state) {
        kit::Bundle::resetMain();
        kit::Settings::reset();
        auto delegate = pellak::assembleApp();
        delegate->managedObjectContext();
        kit::Application::shared().launch();
        kit::RunLoop::main().runUntilIdle();
        auto frame = kit::render::snapshotScreen(2);
        benchmark::DoNotOptimize(frame.get());
        state.PauseTiming();
        state.counters["frame_width"] = frame ? frame->pixelWidth() : 0;
        endProcess();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AppLaunchToFirstFrame)->Unit(benchmark::kMillisecond);

void BM_BareStoreAndCairoFrame(benchmark::State& state) {
    const auto store = pellak::ObjectStore::storePath(pellak::ObjectStore::kCurrentStore);
    device();
    for (auto _ : state) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(store.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master", -1, &statement, nullptr);
        sqlite3_step(statement);
        benchmark::DoNotOptimize(sqlite3_column_int(statement, 0));
        sqlite3_finalize(statement);

        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
        cairo_t* cr = cairo_create(surface);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_set_source_rgb(cr, 0.2, 0.8, 0.73);
        cairo_rectangle(cr, 0, 0, kWidth, 128);
        cairo_fill(cr);
        cairo_surface_flush(surface);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
        sqlite3_close_v2(db);
    }
}
BENCHMARK(BM_BareStoreAndCairoFrame)->Unit(benchmark::kMillisecond);

#if defined(PELLAK_APP) && defined(PELLAK_ANCHOR) && defined(PELLAK_XVFB)
#define PELLAK_PROCESS_LAUNCH 1

using SteadyClock = std::chrono::steady_clock;

// The bound on one program's start, against a hang only (a sanitized build on a busy machine takes
// seconds).
constexpr int kStartBoundMilliseconds = 120000;

// Reads from the descriptor until the text holds the line or the deadline passes; false then.
bool awaitLine(int fd, const std::string& line, SteadyClock::time_point deadline, std::string& text) {
    while (text.find(line) == std::string::npos) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now());
        pollfd poller{fd, POLLIN, 0};
        if (left.count() <= 0 || poll(&poller, 1, static_cast<int>(left.count())) <= 0) {
            return false;
        }
        char buffer[512];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) {
            return false;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return true;
}

// The launches measured, by the device's state before it. SeedUser is signed in as a user the
// stand-in servers know, so that its automatic login succeeds against them. SignedInByHand is the
// device a person has: signed in through the drawn login screen with 自动登录 ticked, against the
// stand-in servers, which filled its store, and launched with them up.
enum class Launch { SignedIn, Returning, Fresh, SeedUser, SignedInByHand };

// The sign-in by hand (pellak::bench::kSignInByHand), then the "我的" tab's user centre, then the window
// closed.
constexpr const char* kAfterSignIn = R"(tap 337.5 642
wait-idle 60
quit
)";

// The app's own version (resources/Info.json): named as the newest, no update is offered.
constexpr const char* kAppVersion = "1.4.1";

// The sandboxes the launches start from (each repetition gets a copy: a launch writes to its own),
// the settings, and the environment both programs run in.
class LaunchRoom {
public:
    LaunchRoom() {
        root_ =
            std::filesystem::temp_directory_path() / ("pellak-bench-process-" + std::to_string(::getpid()));
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_ / "runtime");
        std::filesystem::permissions(root_ / "runtime", std::filesystem::perms::owner_all);
        std::ofstream(root_ / "settings.json")
            << R"({"RouteServer":"http://127.0.0.1:9/index.php?",)"
            << R"("RestServer":"http://127.0.0.1:9/pellak/","WebServer":"http://127.0.0.1:9/"})";
        const auto before = kit::Sandbox::home();
        prepare(Launch::SignedIn);
        prepare(Launch::Returning);
        prepare(Launch::Fresh);
        prepare(Launch::SeedUser);
        std::ofstream(signInScript()) << pellak::bench::kSignInByHand << kAfterSignIn;
        kit::Sandbox::setHome(before);
        kit::UserDefaults::resetStandard();
        pellak::ObjectStore::reset();
    }
    ~LaunchRoom() { std::filesystem::remove_all(root_); }
    LaunchRoom(const LaunchRoom&) = delete;
    LaunchRoom& operator=(const LaunchRoom&) = delete;

    // A new sandbox in the state the launch starts from.
    std::filesystem::path sandbox(Launch launch) {
        const auto copy = root_ / ("run-" + std::to_string(++runs_));
        std::filesystem::copy(original(launch), copy, std::filesystem::copy_options::recursive);
        return copy;
    }
    void discard(const std::filesystem::path& sandbox) { std::filesystem::remove_all(sandbox); }

    // The environment of a program; `settings` points it at other servers than the closed port.
    std::vector<std::string> environment(const std::string& display, const std::filesystem::path& sandbox,
                                         const std::filesystem::path& settings = {}) const {
        return pellak::bench::windowEnvironment(display, root_ / "runtime", sandbox,
                                                settings.empty() ? root_ / "settings.json" : settings);
    }
    // Where the stand-in servers write the settings that point a program at them.
    std::filesystem::path serverSettings() const { return root_ / "standin-settings.json"; }

    // Whether the device signed in by hand is there to copy; the script that makes it, and the
    // folder that becomes it once its walk got through.
    bool signedInByHand() const { return std::filesystem::exists(original(Launch::SignedInByHand)); }
    std::filesystem::path signInScript() const { return root_ / "sign-in-by-hand.txt"; }
    std::filesystem::path signingIn() {
        const auto home = root_ / "signing-in";
        std::filesystem::remove_all(home);
        return pellak::bench::returningDevice(home);
    }
    void keepSignedInByHand(const std::filesystem::path& home) {
        std::filesystem::rename(home, original(Launch::SignedInByHand));
    }

private:
    std::filesystem::path original(Launch launch) const {
        switch (launch) {
        case Launch::SignedIn:
            return root_ / "signed-in";
        case Launch::Returning:
            return root_ / "returning";
        case Launch::SeedUser:
            return root_ / "seed-user";
        case Launch::SignedInByHand:
            return root_ / "signed-in-by-hand";
        case Launch::Fresh:
            break;
        }
        return root_ / "fresh";
    }

    // Fresh: nothing. Returning: the first run's guide seen, the object store there. Signed in:
    // an account remembered for the automatic login as well.
    void prepare(Launch launch) {
        const auto home = original(launch);
        std::filesystem::create_directories(home);
        if (launch == Launch::Fresh) {
            return;
        }
        kit::Sandbox::setHome(home);
        kit::UserDefaults::resetStandard();
        pellak::ObjectStore::reset();
        auto& defaults = kit::UserDefaults::standard();
        defaults.setBool(true, "isFirst");
        if (launch == Launch::SignedIn) {
            defaults.setObject(kit::Value("13800000000"), "tel");
            defaults.setObject(kit::Value("1001"), "userIdNumber");
            defaults.setBool(true, "autoLogin");
        }
        if (launch == Launch::SeedUser) {
            // The seeded student, with the password the automatic login sends.
            defaults.setObject(kit::Value("13800000001"), "tel");
            defaults.setObject(kit::Value("1"), "userIdNumber");
            defaults.setBool(true, "autoLogin");
            kit::SecureStore::resetStandard();
            kit::SecureStore::standard().setObject(kit::Value("xuesheng123"), "password");
            kit::SecureStore::standard().synchronize();
            kit::SecureStore::resetStandard();
        }
        defaults.synchronize();
        pellak::ObjectStore::context();
        pellak::ObjectStore::reset();
        kit::UserDefaults::resetStandard();
    }

    std::filesystem::path root_;
    int runs_ = 0;
};

using Stage = pellak::bench::WindowStage<LaunchRoom>;

Stage& stage() {
    return Stage::get(kStartBoundMilliseconds / 1000.0);
}

// How long a program took to its first frame: on the clock, and of processor time (its own, all
// threads, in the kernel too), which a busy machine stretches far less.
struct Started {
    double seconds = 0;
    double processorSeconds = 0;
    double pageFaults = 0;     // minor and major, all threads, to the first frame
    double peakResident = 0;   // VmHWM at the first frame, in bytes
    double sharedResident = 0; // of the resident set then, shared memory (RssShmem), in bytes
};

// The fields of the process's /proc stat after its command's closing parenthesis: the first is
// the state (field 3); none when it cannot be read.
std::vector<std::string> statFields(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const auto close = text.rfind(')');
    std::vector<std::string> fields;
    if (close == std::string::npos) {
        return fields;
    }
    std::istringstream read(text.substr(close + 1));
    for (std::string field; read >> field;) {
        fields.push_back(field);
    }
    return fields;
}

// The sum of the numbered /proc stat fields that the process has (0 for those it has not).
double statSum(pid_t pid, std::initializer_list<std::size_t> numbers) {
    const auto fields = statFields(pid);
    double sum = 0;
    for (const std::size_t number : numbers) {
        if (number >= 3 && number - 3 < fields.size()) {
            sum += std::strtod(fields[number - 3].c_str(), nullptr);
        }
    }
    return sum;
}

// The processor time the process has used so far (utime and stime), in seconds (0 when it cannot
// be read).
double processorSeconds(pid_t pid) {
    return statSum(pid, {14, 15}) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The page faults the process has taken so far (minflt and majflt, all its threads; 0 when they
// cannot be read): the counts behind most of a launch's time in the kernel.
double pageFaults(pid_t pid) {
    return statSum(pid, {10, 12});
}

// A kilobyte figure of the process's /proc status, in bytes; 0 when it cannot be read.
double statusBytes(pid_t pid, const char* field) {
    return static_cast<double>(std::max(0L, pellak::bench::statusBytes(pid, field)));
}

// Starts the program and answers when it printed the line; nothing (with the reason) when it
// ended, or did not print it within the bound. `thenWhileRunning`, when given, is called with the
// process after the line and before it is stopped. The program is stopped either way.
std::optional<Started> startToLine(const std::string& program, const std::string& line,
                                   std::vector<std::string> env, std::string& problem,
                                   const std::function<void(pid_t)>& thenWhileRunning = nullptr,
                                   const std::vector<std::string>& arguments = {}) {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) {
        problem = "pipe: " + std::string(std::strerror(errno));
        return std::nullopt;
    }
    const auto errors = std::filesystem::temp_directory_path() /
                        ("pellak-bench-launch-err-" + std::to_string(::getpid()) + ".txt");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<std::string> args = {program};
    args.insert(args.end(), arguments.begin(), arguments.end());
    auto argv = pellak::bench::pointers(args);
    auto envp = pellak::bench::pointers(env);
    pid_t pid = 0;
    const auto start = SteadyClock::now();
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::optional<Started> started;
    if (spawned != 0) {
        problem = "cannot start " + program + ": " + std::strerror(spawned);
    } else {
        std::string text;
        if (awaitLine(out[0], line, start + std::chrono::milliseconds(kStartBoundMilliseconds), text)) {
            started = Started{std::chrono::duration<double>(SteadyClock::now() - start).count(),
                              processorSeconds(pid), pageFaults(pid), statusBytes(pid, "VmHWM"),
                              statusBytes(pid, "RssShmem")};
            // PELLAK_BENCH_SMAPS: where its memory sat at the first frame.
            if (std::getenv("PELLAK_BENCH_SMAPS")) {
                std::ifstream smaps("/proc/" + std::to_string(pid) + "/smaps");
                pellak::bench::listLargestMappings(program.c_str(), smaps);
            }
            if (thenWhileRunning) {
                thenWhileRunning(pid);
            }
        }
        kill(pid, SIGTERM);
        int status = 0;
        waitpid(pid, &status, 0);
        if (!started) {
            std::ifstream file(errors);
            std::string said((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
            problem = program + " drew no frame: " + text + said.substr(0, 2000);
        }
    }
    close(out[0]);
    std::filesystem::remove(errors);
    return started;
}

// The app signs in on the drawn login screen of a returning device as a person does
// (kSignInByHand), against the servers the settings name, and closes its window; the device is
// kept for the launches signed in by hand. False, with the reason, when the walk did not get
// through or did not leave the device signed in for the automatic login.
bool signInByHand(Stage& s, const std::filesystem::path& settings, std::string& problem) {
    const auto home = s.room->signingIn();
    std::vector<std::string> args = {PELLAK_APP, "--script", s.room->signInScript().string()};
    auto env = s.room->environment(s.display->display(), home, settings);
    auto argv = pellak::bench::pointers(args);
    auto envp = pellak::bench::pointers(env);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        problem = std::string("cannot start the app: ") + std::strerror(spawned);
        return false;
    }
    // A bound against a hang only: the script's own waits end it sooner.
    const auto deadline = SteadyClock::now() + std::chrono::seconds(600);
    int status = 0;
    pid_t ended = 0;
    while ((ended = waitpid(pid, &status, WNOHANG)) == 0 && SteadyClock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (ended == 0) {
        kill(pid, SIGTERM);
        waitpid(pid, &status, 0);
    }
    const auto before = kit::Sandbox::home();
    kit::Sandbox::setHome(home);
    kit::UserDefaults::resetStandard();
    const bool signedIn = !kit::UserDefaults::standard().objectForKey("userIdNumber").isNil() &&
                          kit::UserDefaults::standard().boolForKey("autoLogin");
    kit::UserDefaults::resetStandard();
    kit::Sandbox::setHome(before);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !signedIn) {
        problem = "the app did not sign in by hand (exit status " + std::to_string(status) +
                  (signedIn ? ")" : ", no automatic login remembered)");
        return false;
    }
    s.room->keepSignedInByHand(home);
    return true;
}

void BM_ProcessToFirstFrame(benchmark::State& state, Launch launch) {
    Stage& s = stage();
    if (s.display->display().empty()) {
        state.SkipWithError("the virtual X server (Xvfb) did not start");
        return;
    }
    // The launch signed in by hand runs with the servers up, for the anchor too: the same machine
    // under the same load. They name the app's own version as the newest, so no update is offered.
    std::optional<pellak::bench::StandInProcess> standIn;
    std::filesystem::path settings;
    if (launch == Launch::SignedInByHand) {
        pellak::bench::StandInProcess::Extra extra;
        extra.newestVersion = kAppVersion;
        extra.settingsFile = settings = s.room->serverSettings();
        standIn.emplace(extra);
        if (standIn->settings().empty()) {
            state.SkipWithError("the stand-in servers did not start");
            return;
        }
        std::string problem;
        if (!s.room->signedInByHand() && !signInByHand(s, settings, problem)) {
            state.SkipWithError(problem.c_str());
            return;
        }
    }
    const char* compared = std::getenv("PELLAK_BENCH_COMPARE_APP");
    const std::string comparedApp = compared ? compared : "";
    Started app, anchor, other, stackAnchor;
    long repetition = 0;
    auto launchApp = [&](const std::string& program, std::string& problem) {
        const auto home = s.room->sandbox(launch);
        auto run = startToLine(program, "host: first frame drawn\n",
                               s.room->environment(s.display->display(), home, settings), problem);
        s.room->discard(home);
        return run;
    };
    for (auto _ : state) {
        std::string problem;
        const auto anchorHome = s.room->sandbox(Launch::Fresh);
        const auto anchorRun = startToLine(
            PELLAK_ANCHOR, "anchor: first frame drawn\n",
            pellak::bench::anchorEnvironment(s.room->environment(s.display->display(), anchorHome, settings)),
            problem);
        s.room->discard(anchorHome);
#ifdef PELLAK_STACK_ANCHOR
        // The stack anchor right after it: the same window in Chinese in both faces, in a program
        // that starts the libraries the app starts (network, TLS, SQLite, ICU).
        std::optional<Started> stackRun;
        if (anchorRun) {
            const auto stackHome = s.room->sandbox(Launch::Fresh);
            stackRun = startToLine(PELLAK_STACK_ANCHOR, "anchor: first frame drawn\n",
                                   pellak::bench::anchorEnvironment(
                                       s.room->environment(s.display->display(), stackHome, settings)),
                                   problem, nullptr, {PELLAK_STACK_ANCHOR_KEY});
            s.room->discard(stackHome);
            if (!stackRun) {
                state.SkipWithError(problem.c_str());
                return;
            }
        }
#endif
        // The compared build goes first every other repetition, so that neither always follows
        // the other.
        const bool otherFirst = !comparedApp.empty() && repetition++ % 2 == 1;
        std::optional<Started> otherRun;
        if (otherFirst && anchorRun) {
            otherRun = launchApp(comparedApp, problem);
        }
        const auto appRun =
            anchorRun && (!otherFirst || otherRun) ? launchApp(PELLAK_APP, problem) : std::nullopt;
        if (appRun && !comparedApp.empty() && !otherFirst) {
            otherRun = launchApp(comparedApp, problem);
        }
        if (!appRun || (!comparedApp.empty() && !otherRun)) {
            state.SkipWithError(problem.c_str());
            return;
        }
        auto add = [](Started& sum, const Started& run) {
            sum.seconds += run.seconds;
            sum.processorSeconds += run.processorSeconds;
            sum.pageFaults += run.pageFaults;
            sum.peakResident += run.peakResident;
            sum.sharedResident += run.sharedResident;
        };
        if (otherRun) {
            add(other, *otherRun);
        }
        state.SetIterationTime(appRun->seconds);
        add(app, *appRun);
        add(anchor, *anchorRun);
#ifdef PELLAK_STACK_ANCHOR
        add(stackAnchor, *stackRun);
#endif
    }
    const double runs = static_cast<double>(state.iterations());
    if (runs > 0 && anchor.seconds > 0) {
        state.counters["anchor_ms"] = anchor.seconds / runs * 1000;
        if (other.seconds > 0) {
            state.counters["compared_ms"] = other.seconds / runs * 1000;
            state.counters["compared_x_anchor"] = other.seconds / anchor.seconds;
            state.counters["compared_cpu_ms"] = other.processorSeconds / runs * 1000;
            state.counters["compared_cpu_x_anchor"] =
                anchor.processorSeconds > 0 ? other.processorSeconds / anchor.processorSeconds : 0;
            state.counters["compared_faults"] = other.pageFaults / runs;
            state.counters["compared_peak_mb"] = other.peakResident / runs / 1e6;
        }
        state.counters["x_anchor"] = app.seconds / anchor.seconds;
        state.counters["cpu_ms"] = app.processorSeconds / runs * 1000;
        state.counters["anchor_cpu_ms"] = anchor.processorSeconds / runs * 1000;
        state.counters["cpu_x_anchor"] =
            anchor.processorSeconds > 0 ? app.processorSeconds / anchor.processorSeconds : 0;
        state.counters["faults"] = app.pageFaults / runs;
        state.counters["anchor_faults"] = anchor.pageFaults / runs;
        state.counters["peak_mb"] = app.peakResident / runs / 1e6;
        state.counters["anchor_peak_mb"] = anchor.peakResident / runs / 1e6;
        state.counters["shm_mb"] = app.sharedResident / runs / 1e6;
        state.counters["anchor_shm_mb"] = anchor.sharedResident / runs / 1e6;
    }
    if (runs > 0 && stackAnchor.seconds > 0 && stackAnchor.processorSeconds > 0) {
        state.counters["stack_anchor_ms"] = stackAnchor.seconds / runs * 1000;
        state.counters["stack_anchor_cpu_ms"] = stackAnchor.processorSeconds / runs * 1000;
        state.counters["stack_anchor_peak_mb"] = stackAnchor.peakResident / runs / 1e6;
        state.counters["x_stack_anchor"] = app.seconds / stackAnchor.seconds;
        state.counters["cpu_x_stack_anchor"] = app.processorSeconds / stackAnchor.processorSeconds;
        state.counters["peak_x_stack_anchor"] =
            stackAnchor.peakResident > 0 ? app.peakResident / stackAnchor.peakResident : 0;
    }
}

// A settled program's processor time: the signed-in app (its servers unreachable, so the launch
// takes its offline road and every indicator of it must stop; or up, so that the app holds its
// push channel open and every answer of the launch has come) and the anchor, each left
// kRestSettleSeconds after its first frame and then watched for PELLAK_BENCH_REST_SECONDS (61:
// a minute and a second, so that the time watched holds the app's two exchanges of 30 seconds
// and the clock's redraw once a minute; the smoke run watches 1). "cores" is the processor time
// over the time watched: 0 for a program that does nothing while nothing changes.
constexpr double kRestSettleSeconds = 3;

// The settle, shorter where PELLAK_BENCH_REST_SETTLE_SECONDS names fewer seconds (the smoke run,
// which only checks that the road works, settles for none).
double restSettleSeconds() {
    const char* text = std::getenv("PELLAK_BENCH_REST_SETTLE_SECONDS");
    return text ? std::clamp(std::atof(text), 0.0, kRestSettleSeconds) : kRestSettleSeconds;
}

// The servers of a settled app.
enum class Servers { Unreachable, Up, UpdateOffered };

void BM_ProcessAtRest(benchmark::State& state, Servers servers) {
    Stage& s = stage();
    if (s.display->display().empty()) {
        state.SkipWithError("the virtual X server (Xvfb) did not start");
        return;
    }
    const double watched = pellak::bench::runSize("PELLAK_BENCH_REST_SECONDS", 61);
    auto restingCores = [&](pid_t pid, double& cores) {
        std::this_thread::sleep_for(std::chrono::duration<double>(restSettleSeconds()));
        const double before = processorSeconds(pid);
        std::this_thread::sleep_for(std::chrono::duration<double>(watched));
        cores = (processorSeconds(pid) - before) / watched;
    };
    // Another build of the app (PELLAK_BENCH_COMPARE_APP) settles beside it in every repetition.
    const char* compared = std::getenv("PELLAK_BENCH_COMPARE_APP");
    const std::string comparedApp = compared ? compared : "";
    double app = 0, anchor = 0, other = 0;
    for (auto _ : state) {
        std::string problem;
        double appCores = 0, anchorCores = 0, otherCores = 0;
        // The servers, when up, run for the anchor too: the same machine under the same load.
        std::optional<pellak::bench::StandInProcess> standIn;
        std::filesystem::path settings;
        if (servers != Servers::Unreachable) {
            pellak::bench::StandInProcess::Extra extra;
            extra.newestVersion = servers == Servers::Up ? kAppVersion : "";
            extra.settingsFile = settings = s.room->serverSettings();
            standIn.emplace(extra);
            if (standIn->settings().empty()) {
                state.SkipWithError("the stand-in servers did not start");
                return;
            }
        }
        const auto anchorHome = s.room->sandbox(Launch::Fresh);
        const auto anchorRun = startToLine(
            PELLAK_ANCHOR, "anchor: first frame drawn\n",
            pellak::bench::anchorEnvironment(s.room->environment(s.display->display(), anchorHome)), problem,
            [&](pid_t pid) { restingCores(pid, anchorCores); });
        s.room->discard(anchorHome);
        auto settled = [&](const std::string& program, double& cores) {
            const auto home =
                s.room->sandbox(servers == Servers::Unreachable ? Launch::SignedIn : Launch::SeedUser);
            auto run = startToLine(program, "host: first frame drawn\n",
                                   s.room->environment(s.display->display(), home, settings), problem,
                                   [&](pid_t pid) { restingCores(pid, cores); });
            s.room->discard(home);
            return run;
        };
        const auto appRun = anchorRun ? settled(PELLAK_APP, appCores) : std::nullopt;
        const auto otherRun =
            appRun && !comparedApp.empty() ? settled(comparedApp, otherCores) : std::nullopt;
        if (!appRun || (!comparedApp.empty() && !otherRun)) {
            state.SkipWithError(problem.c_str());
            return;
        }
        state.SetIterationTime(watched);
        app += appCores;
        anchor += anchorCores;
        other += otherCores;
    }
    const double runs = static_cast<double>(state.iterations());
    if (runs > 0) {
        state.counters["cores"] = app / runs;
        state.counters["anchor_cores"] = anchor / runs;
        if (!comparedApp.empty()) {
            state.counters["compared_cores"] = other / runs;
        }
    }
}

// The launches, all four unless PELLAK_BENCH_LAUNCHES names fewer (the smoke run starts one),
// and the settled app.
void registerProcessLaunches() {
    const std::pair<const char*, Servers> rests[] = {
        {"BM_ProcessAtRest/signed_in", Servers::Unreachable},
        {"BM_ProcessAtRest/signed_in_servers_up", Servers::Up},
        {"BM_ProcessAtRest/signed_in_update_offered", Servers::UpdateOffered},
    };
    for (const auto& [name, servers] : rests) {
        benchmark::RegisterBenchmark(name, BM_ProcessAtRest, servers)
            ->UseManualTime()
            ->Iterations(1)
            ->Unit(benchmark::kSecond);
    }
    const std::pair<const char*, Launch> launches[] = {
        {"BM_ProcessToFirstFrame/signed_in", Launch::SignedIn},
        {"BM_ProcessToFirstFrame/returning", Launch::Returning},
        {"BM_ProcessToFirstFrame/fresh", Launch::Fresh},
        {"BM_ProcessToFirstFrame/signed_in_by_hand", Launch::SignedInByHand},
    };
    const int count =
        std::min(pellak::bench::runSize("PELLAK_BENCH_LAUNCHES", 4), static_cast<int>(std::size(launches)));
    for (int i = 0; i < count; ++i) {
        benchmark::RegisterBenchmark(launches[i].first, BM_ProcessToFirstFrame, launches[i].second)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
}
#endif

} // namespace

int main(int argc, char** argv) {
#if PELLAK_PROCESS_LAUNCH
    registerProcessLaunches();
#else
    std::fprintf(stderr, "launch: the whole process to its first frame is not measured: this build has no "
                         "app window or no virtual X server (Xvfb)\n");
#endif
    const int ran = pellak::bench::runBenchmarks(argc, argv);
#if PELLAK_PROCESS_LAUNCH
    Stage::end();
#endif
    return ran;
}
