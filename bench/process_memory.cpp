// The resident memory of the real app process beside a plain GTK 4 program, both started the
// same way under one virtual X server (Xvfb) with the same renderer (GSK_RENDERER, cairo unless
// set), the anchor also with the settings the app's window gives its own process (no OpenGL on
// X11, the settings store in memory: bench/WindowProcess.h):
//  - BM_AnchorProcessPeakResident: the anchor (bench/anchor, a window with a twelve-row list)
//    started and stopped once GTK has rendered its first frame; its peak resident set;
//  - BM_StackAnchorProcessPeakResident: the same for the stack anchor (bench/anchor/StackList.cpp):
//    that window showing Chinese text in both faces the app uses, in a program that first starts
//    the libraries the app starts (network, TLS and public-key step, SQLite, ICU). The app's peak
//    over it is what the app holds of its own;
//  - BM_AppProcessPeakResident/<walk>: the app's executable on a returning device (the guide seen
//    before), against the stand-in servers in a process of their own, its window driven by a
//    script (kit/host/Script.h) as a person would: the seeded student's phone number and password
//    typed into the drawn login screen and "登录" tapped, the "我的" tab's user centre shown, then
//    (web_page) the home screen again and its "校园通知" tile's web page, which loads the browser
//    engine into the process (home_and_user_centre stops before), then, once the page and what
//    it holds have loaded (the script's wait-pages), the window closed;
//    signed_in_relaunch: the device a person has, signed in on the drawn login screen with
//    自动登录 ticked (as the walk, then the window closed: not measured), started again with the
//    servers up: the launch advert first, over the home screen and its automatic login, then its
//    跳过 tapped, and closed once the home screen has settled.
//    Leaving the web page for the user centre, as the in-process walk does, lands on the home
//    screen, which on a busy machine often does not settle for the script's next step within a
//    minute (its banner turns and the push road polls). The taps go where those screens draw what
//    is tapped (the phone's points); that the walk got through is checked by what the stand-in
//    received (the login and the user centre's request). The stand-in names the app's own version
//    as the newest, so that no update dialog is shown (its spinner never lets the window settle).
// peak_bytes is the process's own peak (VmHWM), read every 20 ms while it runs and last just
// before it ends (wait4's ru_maxrss would add the children it waited for, such as the browser
// engine's process, which the app reaps). helper_peak_bytes is the own peak of the browser
// engine's process (pellak-web, a child of the app started with the first page): the user's
// total is the two together, and the engine's own processes under it. peak_over_anchor is the
// ratio of the app's peak to the anchor's in the same run (peak_over_stack_anchor to the stack
// anchor's); PELLAK_BENCH_COMPARE_APP names another build of the app that walks right after it
// (compared_peak_bytes, compared_over_anchor). PELLAK_BENCH_SMAPS lists where each process's
// memory sat at the highest resident set read (the engine's process, beside the app, when last
// read). Where the app's window or Xvfb is not built, nothing is measured and the program says so.

#include "ProcessStatus.h"
#include "StandInProcess.h"
#include "WindowProcess.h"
#include "bench/Main.h"
#include "kit/foundation/Settings.h"
#include "kit/host/Host.h"
#include "support/VirtualDisplay.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

#if defined(PELLAK_APP) && defined(PELLAK_ANCHOR) && defined(PELLAK_STACK_ANCHOR) && defined(PELLAK_XVFB)
#define PELLAK_PROCESS_MEMORY 1

using SteadyClock = std::chrono::steady_clock;

// Bounds against a hang only: a sanitized build on a busy machine takes many seconds.
constexpr auto kStartBound = std::chrono::seconds(120);
constexpr auto kWalkBound = std::chrono::seconds(600);

// The walks, in the phone's points where the screens draw what is tapped (375 x 667).
constexpr const char* kToUserCentre = R"(# the login screen: phone number, password, "登录"
tap 187.5 212
type 13800000001
tap 187.5 266
type xuesheng123
tap 187.5 362
wait-idle 60
# the "我的" tab: the user centre
tap 337.5 642
wait-idle 60
)";
// The relaunch of the device signed in: the advert the sign-in stored shows first, over the home
// screen and its automatic login; its 跳过 (the badge's centre) then opens the home screen, which
// settles before the window closes. A relaunch without the advert fails the walk.
constexpr const char* kRelaunch = R"(wait-idle 60
wait-label 跳过
tap 322 56
wait-idle 60
quit
)";
constexpr const char* kToWebPage = R"(# the "首页" tab, then its "校园通知" tile: the tile's web page
tap 37.5 642
wait-idle 60
tap 62.5 294
wait-pages 120
)";

// The app's version as its bundle gives it (resources/Info.json).
constexpr const char* kAppVersion = "1.4.1";

std::string fileText(const std::filesystem::path& path) {
    std::ifstream file(path);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// The walks measured (the app's peak resident set through each).
enum class Walk { UserCentre, WebPage, SignedInRelaunch };

struct Peak {
    long own = -1; // the last VmHWM read while it ran
    int status = 0;
    std::string output;      // what it printed
    std::string smaps;       // its /proc smaps read at its highest resident set (PELLAK_BENCH_SMAPS)
    long helperOwn = -1;     // the browser engine's process: its last VmHWM read
    std::string helperSmaps; // and its smaps
};

// The process's child running the program of that name, if any.
std::optional<pid_t> childNamed(pid_t pid, const std::string& name) {
    std::ifstream children("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
    pid_t child = 0;
    while (children >> child) {
        std::string comm = fileText("/proc/" + std::to_string(child) + "/comm");
        while (!comm.empty() && comm.back() == '\n') {
            comm.pop_back();
        }
        if (comm == name) {
            return child;
        }
    }
    return std::nullopt;
}

void listLargestMappings(const char* program, const std::string& smaps) {
    std::istringstream lines(smaps);
    pellak::bench::listLargestMappings(program, lines);
}

// Starts a program and watches it until it ends or, when `line` is given, until it printed the
// line (it is stopped then); either way it is stopped by the bound. The peak is -1 when the
// program could not be started.
Peak run(const std::vector<std::string>& arguments, std::vector<std::string> env, const std::string& line,
         std::chrono::seconds bound, const std::filesystem::path& errors) {
    Peak peak;
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) {
        return peak;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<std::string> args = arguments;
    auto argv = pellak::bench::pointers(args);
    auto envp = pellak::bench::pointers(env);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        peak.output = "cannot start " + arguments[0] + ": " + std::strerror(spawned);
        return peak;
    }
    const auto deadline = SteadyClock::now() + bound;
    bool open = true;
    rusage usage{};
    pid_t ended = 0;
    long peakResident = 0;
    while (ended == 0 && SteadyClock::now() < deadline) {
        pollfd poller{out[0], POLLIN, 0};
        if (open && poll(&poller, 1, 20) > 0) {
            char buffer[512];
            const ssize_t n = read(out[0], buffer, sizeof buffer);
            if (n <= 0) {
                open = false; // it closed its output (its helpers may hold it a little longer)
            } else {
                peak.output.append(buffer, static_cast<std::size_t>(n));
            }
        } else if (!open) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (const long own = pellak::bench::statusBytes(pid, "VmHWM"); own > 0) {
            peak.own = own;
        }
        const auto helper = childNamed(pid, "pellak-web");
        if (helper) {
            if (const long own = pellak::bench::statusBytes(*helper, "VmHWM"); own > 0) {
                peak.helperOwn = own;
            }
        }
        if (std::getenv("PELLAK_BENCH_SMAPS")) {
            // The app's at its highest resident set seen (where its peak sat), the engine's last.
            const long resident = pellak::bench::statusBytes(pid, "VmRSS");
            if (resident >= peakResident) {
                if (std::string smaps = fileText("/proc/" + std::to_string(pid) + "/smaps"); !smaps.empty()) {
                    peak.smaps = std::move(smaps);
                    peakResident = resident;
                }
            }
            if (helper) {
                if (std::string smaps = fileText("/proc/" + std::to_string(*helper) + "/smaps");
                    !smaps.empty()) {
                    peak.helperSmaps = std::move(smaps);
                }
            }
        }
        if (!line.empty() && peak.output.find(line) != std::string::npos) {
            break;
        }
        ended = wait4(pid, &peak.status, WNOHANG, &usage);
    }
    if (ended == 0) {
        kill(pid, SIGTERM);
        ended = wait4(pid, &peak.status, 0, &usage);
    }
    close(out[0]);
    return peak;
}

// The folders and files of one run, and the environment both programs run in.
class Room {
public:
    Room() {
        root_ = std::filesystem::temp_directory_path() /
                ("pellak-bench-process-memory-" + std::to_string(::getpid()));
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_ / "runtime");
        std::filesystem::permissions(root_ / "runtime", std::filesystem::perms::owner_all);
        std::ofstream(script(Walk::UserCentre)) << kToUserCentre << "quit\n";
        std::ofstream(script(Walk::WebPage)) << kToUserCentre << kToWebPage << "quit\n";
        std::ofstream(script(Walk::SignedInRelaunch)) << kRelaunch;
        // The sign-in of the relaunch, not measured: as the walk's, 自动登录 ticked before "登录".
        std::ofstream(signInScript()) << pellak::bench::kSignInByHand << "quit\n";
    }
    ~Room() { std::filesystem::remove_all(root_); }
    Room(const Room&) = delete;
    Room& operator=(const Room&) = delete;

    std::filesystem::path script(Walk walk) const {
        switch (walk) {
        case Walk::WebPage:
            return root_ / "walk-web-page.txt";
        case Walk::SignedInRelaunch:
            return root_ / "relaunch.txt";
        case Walk::UserCentre:
            break;
        }
        return root_ / "walk.txt";
    }
    std::filesystem::path signInScript() const { return root_ / "sign-in-by-hand.txt"; }
    std::filesystem::path settings() const { return root_ / "settings.json"; }
    std::filesystem::path requests() const { return root_ / "requests.txt"; }
    std::filesystem::path errors() const { return root_ / "errors.txt"; }

    // A new sandbox of a device that has seen the guide and the home screen's tips.
    std::filesystem::path returningDevice() {
        return pellak::bench::returningDevice(root_ / ("device-" + std::to_string(++devices_)));
    }

    std::vector<std::string> environment(const std::string& display,
                                         const std::filesystem::path& home) const {
        return pellak::bench::windowEnvironment(display, root_ / "runtime", home, settings());
    }

private:
    std::filesystem::path root_;
    int devices_ = 0;
};

using Stage = pellak::bench::WindowStage<Room>;

Stage& stage() {
    return Stage::get(static_cast<double>(kStartBound.count()));
}

double& anchorBytes() {
    static double bytes = 0;
    return bytes;
}

double& stackAnchorBytes() {
    static double bytes = 0;
    return bytes;
}

// An anchor's peak, kept in `bytes` for the app's benchmarks to compare with.
void measureAnchor(benchmark::State& state, const std::vector<std::string>& arguments, const char* name,
                   double& bytes) {
    Stage& s = stage();
    if (s.display->display().empty()) {
        state.SkipWithError("the virtual X server (Xvfb) did not start");
        return;
    }
    Peak peak;
    for (auto _ : state) {
        const auto home = s.room->returningDevice();
        peak =
            run(arguments, pellak::bench::anchorEnvironment(s.room->environment(s.display->display(), home)),
                "anchor: first frame drawn\n", kStartBound, s.room->errors());
    }
    if (peak.output.find("anchor: first frame drawn") == std::string::npos || peak.own <= 0) {
        const std::string problem =
            std::string(name) + " drew no frame: " + fileText(s.room->errors()).substr(0, 2000);
        state.SkipWithError(problem.c_str());
        return;
    }
    listLargestMappings(name, peak.smaps);
    bytes = static_cast<double>(peak.own);
    state.counters["peak_bytes"] = static_cast<double>(peak.own);
}

void BM_AnchorProcessPeakResident(benchmark::State& state) {
    measureAnchor(state, {PELLAK_ANCHOR}, "anchor", anchorBytes());
}

void BM_StackAnchorProcessPeakResident(benchmark::State& state) {
    measureAnchor(state, {PELLAK_STACK_ANCHOR, PELLAK_STACK_ANCHOR_KEY}, "stack anchor", stackAnchorBytes());
}

void BM_AppProcessPeakResident(benchmark::State& state, Walk walkTaken) {
    const bool webPage = walkTaken == Walk::WebPage;
    Stage& s = stage();
    if (s.display->display().empty()) {
        state.SkipWithError("the virtual X server (Xvfb) did not start");
        return;
    }
    // Another build of the app (PELLAK_BENCH_COMPARE_APP: a copy of the executable beside its
    // resources and modules) walks right after it, with servers and a device of its own.
    const char* compared = std::getenv("PELLAK_BENCH_COMPARE_APP");
    Peak peak, other;
    std::string problem;
    auto walk = [&](const std::string& program, Peak& into) {
        pellak::bench::StandInProcess::Extra extra;
        extra.newestVersion = kAppVersion;
        extra.requestLog = s.room->requests();
        extra.settingsFile = s.room->settings();
        pellak::bench::StandInProcess standIn(extra);
        if (standIn.settings().empty()) {
            problem = "the stand-in servers did not start";
            return false;
        }
        const auto home = s.room->returningDevice();
        std::size_t before = 0;
        if (walkTaken == Walk::SignedInRelaunch) {
            // Signed in as a person signs in, the window closed; the device is then started again.
            const Peak signIn =
                run({program, "--script", s.room->signInScript().string()},
                    s.room->environment(s.display->display(), home), "", kWalkBound, s.room->errors());
            before = fileText(s.room->requests()).size();
            if (!WIFEXITED(signIn.status) || WEXITSTATUS(signIn.status) != 0 ||
                fileText(s.room->requests()).find("user/identification/login -> 200 error=0") ==
                    std::string::npos) {
                problem = program + " did not sign in by hand: " + signIn.output.substr(0, 1000) +
                          fileText(s.room->errors()).substr(0, 2000);
                return false;
            }
        }
        into = run({program, "--script", s.room->script(walkTaken).string()},
                   s.room->environment(s.display->display(), home), "", kWalkBound, s.room->errors());
        // What the stand-in received in this run (after the sign-in of a relaunch).
        const std::string logged = fileText(s.room->requests());
        const std::string received = logged.substr(std::min(before, logged.size()));
        const bool walked = WIFEXITED(into.status) && WEXITSTATUS(into.status) == 0 &&
                            received.find("user/identification/login -> 200 error=0") != std::string::npos &&
                            (walkTaken == Walk::SignedInRelaunch ||
                             received.find("user/info/Y29sbGVjdA -> 200") != std::string::npos);
        if (!walked || into.own <= 0) {
            problem = program + " did not get through the walk: " + into.output.substr(0, 1000) +
                      fileText(s.room->errors()).substr(0, 2000) + "\nthe stand-in received:\n" +
                      received.substr(0, 2000);
            return false;
        }
        return true;
    };
    for (auto _ : state) {
        if (!walk(PELLAK_APP, peak) || (compared && *compared && !walk(compared, other))) {
            state.SkipWithError(problem.c_str());
            return;
        }
    }
    listLargestMappings("app", peak.smaps);
    state.counters["peak_bytes"] = static_cast<double>(peak.own);
    if (webPage) {
        if (!peak.helperSmaps.empty()) {
            listLargestMappings("pellak-web", peak.helperSmaps);
        }
        // Without the engine's process (another display, or the engine in a module) it is 0.
        state.counters["helper_peak_bytes"] = static_cast<double>(std::max(0L, peak.helperOwn));
    }
    if (anchorBytes() > 0) {
        state.counters["peak_over_anchor"] = static_cast<double>(peak.own) / anchorBytes();
    }
    if (stackAnchorBytes() > 0) {
        state.counters["peak_over_stack_anchor"] = static_cast<double>(peak.own) / stackAnchorBytes();
    }
    if (other.own > 0) {
        state.counters["compared_peak_bytes"] = static_cast<double>(other.own);
        if (anchorBytes() > 0) {
            state.counters["compared_over_anchor"] = static_cast<double>(other.own) / anchorBytes();
        }
    }
}

void registerProcessMemory() {
    benchmark::RegisterBenchmark("BM_AnchorProcessPeakResident", BM_AnchorProcessPeakResident)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_StackAnchorProcessPeakResident", BM_StackAnchorProcessPeakResident)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_AppProcessPeakResident/home_and_user_centre", BM_AppProcessPeakResident,
                                 Walk::UserCentre)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_AppProcessPeakResident/web_page", BM_AppProcessPeakResident,
                                 Walk::WebPage)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_AppProcessPeakResident/signed_in_relaunch", BM_AppProcessPeakResident,
                                 Walk::SignedInRelaunch)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
}
#endif

} // namespace

int main(int argc, char** argv) {
#if PELLAK_PROCESS_MEMORY
    registerProcessMemory();
#else
    std::fprintf(stderr,
                 "process_memory: the app's process is not measured: this build has no app window or no "
                 "virtual X server (Xvfb)\n");
#endif
    const int ran = pellak::bench::runBenchmarks(argc, argv);
#if PELLAK_PROCESS_MEMORY
    Stage::end();
#endif
    return ran;
}
