// The browser engine's processes under the app beside those of a plain WebKitGTK 6 window showing
// the same page, all started under one virtual X server (Xvfb) in the environment the app's
// engine process gets (bench/WindowProcess.h, with what the app's window adds for the programs it
// starts):
//  - BM_PlainPageProcesses/<variant>: bench/anchor/PlainPage.cpp, a GTK 4 window of the phone's
//    size holding one web view, loads the stand-in's "校园通知" page (standin/pages/notice.html)
//    from its file. "plain" keeps every engine default; "window_settings" starts it with what the
//    app's window sets for its own process (no OpenGL on X11: bench/WindowProcess.h); each other
//    variant adds one setting of the app's page engine to the plain window (its network session,
//    its content security policy, its content rule for local files, its zoom, the document
//    viewer's cache model, no hardware acceleration); "as_app" all of the app's at once;
//  - BM_AppPageProcesses: the app's executable on a returning device, against the stand-in servers,
//    its window driven by a script as a person would (the login typed and "登录" tapped, then the
//    "校园通知" tile): the page runs in the app's engine process (pellak-web) and the engine's
//    processes under it.
// Each program is measured once its page has loaded and a few seconds more have passed
// (PELLAK_BENCH_SETTLE_SECONDS, 3 unless set), the tree read every 20 ms meanwhile: for the
// engine's content process (WebKitWebProcess; the largest, where there are several), its network
// process and the program that holds the view (the plain window, or pellak-web), the peak resident
// set (VmHWM, `*_peak_bytes`) and the proportional set at the end (`*_pss_bytes`, from
// smaps_rollup: shared library pages split between the processes mapping them).
// content_over_<variant> is the app's content process peak over that plain variant's in the same
// run. PELLAK_BENCH_SMAPS lists where each content process's memory sat at the end.
// Where the app's window, its engine process or Xvfb is not built, nothing is measured.

#include "ProcessStatus.h"
#include "StandInProcess.h"
#include "WindowProcess.h"
#include "bench/Main.h"

#include <benchmark/benchmark.h>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

#if defined(PELLAK_APP) && defined(PELLAK_PAGE_ANCHOR) && defined(PELLAK_NOTICE_PAGE) && defined(PELLAK_XVFB)
#define PELLAK_WEB_PROCESS 1

using SteadyClock = std::chrono::steady_clock;

constexpr auto kWalkBound = std::chrono::seconds(300);

// The login, then the home screen's "校园通知" tile, in the phone's points (375 x 667). The script
// marks the page loaded and waits for the measurement before it closes the window.
constexpr const char* kToNotices = R"(# the login screen: phone number, password, "登录"
tap 187.5 212
type 13800000001
tap 187.5 266
type xuesheng123
tap 187.5 362
wait-idle 60
# the "我的" tab, then the "首页" tab and its "校园通知" tile: the tile's web page (the walk of
# bench/process_memory.cpp)
tap 337.5 642
wait-idle 60
tap 37.5 642
wait-idle 60
tap 62.5 294
wait-pages 120
)";

// The app's version as its bundle gives it (resources/Info.json).
constexpr const char* kAppVersion = "1.4.1";

// A file's text; what could be read of it when reading fails (a process's /proc files fail once it
// has ended, which the C++ streams report by throwing).
std::string fileText(const std::filesystem::path& path) {
    std::string text;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return text;
    }
    char buffer[8192];
    ssize_t n = 0;
    while ((n = read(fd, buffer, sizeof buffer)) > 0) {
        text.append(buffer, static_cast<std::size_t>(n));
    }
    close(fd);
    return text;
}

// A kilobyte figure of a process's status ("VmHWM"), in bytes; -1 when it cannot be read.
long statusBytes(pid_t pid, const char* field) {
    const std::string status = fileText("/proc/" + std::to_string(pid) + "/status");
    const std::string prefix = std::string("\n") + field + ":";
    const auto at = status.find(prefix);
    return at == std::string::npos ? -1 : std::atol(status.c_str() + at + prefix.size()) * 1024;
}

std::string commOf(pid_t pid) {
    std::string comm = fileText("/proc/" + std::to_string(pid) + "/comm");
    while (!comm.empty() && comm.back() == '\n') {
        comm.pop_back();
    }
    return comm;
}

// Every process below `root`, at any depth (the engine starts its content processes through the
// sandbox's launcher).
std::vector<pid_t> descendants(pid_t root) {
    std::map<pid_t, std::vector<pid_t>> children;
    if (DIR* proc = opendir("/proc")) {
        while (dirent* entry = readdir(proc)) {
            char* end = nullptr;
            const long pid = std::strtol(entry->d_name, &end, 10);
            if (*end != '\0' || pid <= 0) {
                continue;
            }
            const std::string stat = fileText("/proc/" + std::string(entry->d_name) + "/stat");
            const auto close = stat.rfind(')');
            if (close == std::string::npos) {
                continue;
            }
            std::istringstream rest(stat.substr(close + 2));
            std::string state;
            pid_t parent = 0;
            rest >> state >> parent;
            children[parent].push_back(static_cast<pid_t>(pid));
        }
        closedir(proc);
    }
    std::vector<pid_t> out;
    std::vector<pid_t> open = {root};
    while (!open.empty()) {
        const pid_t next = open.back();
        open.pop_back();
        for (pid_t child : children[next]) {
            out.push_back(child);
            open.push_back(child);
        }
    }
    return out;
}

long pssBytes(pid_t pid) {
    const std::string rollup = fileText("/proc/" + std::to_string(pid) + "/smaps_rollup");
    const auto at = rollup.find("\nPss:");
    return at == std::string::npos ? -1 : std::atol(rollup.c_str() + at + 5) * 1024;
}

// One process of the tree: its peak while watched and its proportional set when last read.
struct Figures {
    long peak = -1;
    long pss = -1;
    std::string smaps;
};

struct Tree {
    Figures holder;  // the program holding the view (the plain window, pellak-web)
    Figures content; // the engine's content process
    Figures network; // its network process
    int contentProcesses = 0;
};

// Reads the tree under `holder`; `last` also reads the proportional sets.
void readTree(pid_t holder, Tree& tree, bool last) {
    auto read = [last](pid_t pid, Figures& into) {
        if (const long peak = statusBytes(pid, "VmHWM"); peak > into.peak) {
            into.peak = peak;
        }
        if (last) {
            into.pss = pssBytes(pid);
            if (std::getenv("PELLAK_BENCH_SMAPS")) {
                into.smaps = fileText("/proc/" + std::to_string(pid) + "/smaps");
            }
        }
    };
    read(holder, tree.holder);
    pid_t largest = 0;
    long largestPeak = -1;
    int contents = 0;
    for (pid_t pid : descendants(holder)) {
        const std::string comm = commOf(pid);
        if (comm.starts_with("WebKitWebProces")) {
            ++contents;
            if (const long peak = statusBytes(pid, "VmHWM"); peak > largestPeak) {
                largestPeak = peak;
                largest = pid;
            }
        } else if (comm.starts_with("WebKitNetworkPr")) {
            read(pid, tree.network);
        }
    }
    if (largest) {
        read(largest, tree.content);
    }
    tree.contentProcesses = std::max(tree.contentProcesses, contents);
}

// A program started with its output on a pipe, its errors in a file; stopped (SIGTERM) and
// reaped when this goes.
class Program {
public:
    Program(const std::vector<std::string>& arguments, std::vector<std::string> env,
            const std::filesystem::path& errors) {
        int out[2];
        if (pipe2(out, O_CLOEXEC) != 0) {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        std::vector<std::string> args = arguments;
        auto argv = pellak::bench::pointers(args);
        auto envp = pellak::bench::pointers(env);
        const int spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        if (spawned != 0) {
            close(out[0]);
            pid_ = 0;
            return;
        }
        out_ = out[0];
    }
    ~Program() {
        if (pid_ > 0 && !ended_) {
            kill(pid_, SIGTERM);
            waitpid(pid_, &status_, 0);
        }
        if (out_ >= 0) {
            close(out_);
        }
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    pid_t pid() const { return pid_; }
    const std::string& output() const { return output_; }

    // Reads what it printed for up to 20 ms; false once it has ended.
    bool poll() {
        if (pid_ <= 0 || ended_) {
            return false;
        }
        pollfd poller{out_, POLLIN, 0};
        if (::poll(&poller, 1, 20) > 0) {
            char buffer[512];
            const ssize_t n = read(out_, buffer, sizeof buffer);
            if (n > 0) {
                output_.append(buffer, static_cast<std::size_t>(n));
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
        if (waitpid(pid_, &status_, WNOHANG) == pid_) {
            ended_ = true;
        }
        return !ended_;
    }

    int status() const { return status_; }

    // Waits for it to end by itself, within the bound; true when it ended well.
    bool wait(std::chrono::seconds bound) {
        const auto deadline = SteadyClock::now() + bound;
        while (poll() && SteadyClock::now() < deadline) {
        }
        return ended_ && WIFEXITED(status_) && WEXITSTATUS(status_) == 0;
    }

private:
    pid_t pid_ = 0;
    int out_ = -1;
    int status_ = 0;
    bool ended_ = false;
    std::string output_;
};

std::chrono::milliseconds settleTime() {
    const char* seconds = std::getenv("PELLAK_BENCH_SETTLE_SECONDS");
    const double value = seconds && *seconds ? std::atof(seconds) : 3.0;
    return std::chrono::milliseconds(static_cast<long>(std::clamp(value, 0.0, 60.0) * 1000));
}

// Watches the tree under `program` until `ready` holds, then for the settle time, and reads it
// a last time; false when the program ended or the bound passed first.
template <class Ready> bool watch(Program& program, Tree& tree, Ready ready, std::chrono::seconds bound) {
    const auto deadline = SteadyClock::now() + bound;
    while (!ready()) {
        if (!program.poll() || SteadyClock::now() >= deadline) {
            return false;
        }
        readTree(program.pid(), tree, false);
    }
    const auto settled = SteadyClock::now() + settleTime();
    while (SteadyClock::now() < settled) {
        if (!program.poll()) {
            return false;
        }
        readTree(program.pid(), tree, false);
    }
    readTree(program.pid(), tree, true);
    return true;
}

// The folders and files of one run.
class Room {
public:
    Room() {
        root_ = std::filesystem::temp_directory_path() /
                ("pellak-bench-web-process-" + std::to_string(::getpid()));
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_ / "runtime");
        std::filesystem::permissions(root_ / "runtime", std::filesystem::perms::owner_all);
        std::filesystem::create_directories(root_ / "rules");
        std::ofstream(script()) << kToNotices << "mark " << atPage().string() << "\nwait-file "
                                << measured().string() << "\nquit\n";
    }
    ~Room() { std::filesystem::remove_all(root_); }
    Room(const Room&) = delete;
    Room& operator=(const Room&) = delete;

    std::filesystem::path script() const { return root_ / "walk.txt"; }
    std::filesystem::path atPage() const { return root_ / "at-page"; }
    std::filesystem::path measured() const { return root_ / "measured"; }
    std::filesystem::path rules() const { return root_ / "rules"; }
    std::filesystem::path runtime() const { return root_ / "runtime"; }
    std::filesystem::path settings() const { return root_ / "settings.json"; }
    std::filesystem::path requests() const { return root_ / "requests.txt"; }
    std::filesystem::path errors() const { return root_ / "errors.txt"; }

    // A new sandbox of a device that has seen the guide and the home screen's tips.
    std::filesystem::path returningDevice() {
        return pellak::bench::returningDevice(root_ / ("device-" + std::to_string(++devices_)));
    }

    // The environment the app's engine process runs in: the app's, with what its window sets for
    // the programs it starts (its settings store in memory, no accessibility bus for the pages).
    std::vector<std::string> environment(const std::string& display,
                                         const std::filesystem::path& home) const {
        auto env = pellak::bench::windowEnvironment(display, runtime(), home, settings());
        env.emplace_back("GSETTINGS_BACKEND=memory");
        env.emplace_back("WEBKIT_A11Y_BUS_ADDRESS=");
        return env;
    }

private:
    std::filesystem::path root_;
    int devices_ = 0;
};

using Stage = pellak::bench::WindowStage<Room>;

Stage& stage() {
    return Stage::get(120.0);
}

// Each plain variant's content process peak in this run, for the app's ratios.
std::map<std::string, double>& plainPeaks() {
    static std::map<std::string, double> peaks;
    return peaks;
}

void listLargestMappings(const std::string& program, const std::string& smaps) {
    if (smaps.empty()) {
        return;
    }
    std::istringstream lines(smaps);
    pellak::bench::listLargestMappings(program.c_str(), lines);
}

void report(benchmark::State& state, const Tree& tree) {
    state.counters["content_peak_bytes"] = static_cast<double>(tree.content.peak);
    state.counters["content_pss_bytes"] = static_cast<double>(tree.content.pss);
    state.counters["network_peak_bytes"] = static_cast<double>(tree.network.peak);
    state.counters["network_pss_bytes"] = static_cast<double>(tree.network.pss);
    state.counters["holder_peak_bytes"] = static_cast<double>(tree.holder.peak);
    state.counters["holder_pss_bytes"] = static_cast<double>(tree.holder.pss);
    state.counters["content_processes"] = tree.contentProcesses;
}

struct Variant {
    const char* name;
    std::vector<std::string> options; // bench_page_anchor's
    bool windowSettings = false;      // started with the app's window's own settings
};

// "@rules" in the options stands for the run's folder of compiled rules.
std::vector<Variant> variants() {
    const std::string rules = "@rules";
    return {
        {"plain", {}},
        {"window_settings", {}, true},
        {"ephemeral_session", {"--ephemeral"}},
        {"security_policy", {"--policy"}},
        {"file_rule", {"--rules", rules}},
        {"zoom_2", {"--zoom", "2"}},
        {"viewer_cache", {"--cache-model", "viewer"}},
        {"no_acceleration", {"--software"}},
        {"as_app", {"--ephemeral", "--policy", "--rules", rules, "--zoom", "2", "--software"}},
    };
}

void BM_PlainPageProcesses(benchmark::State& state, const Variant& variant) {
    Stage& s = stage();
    if (s.display->display().empty()) {
        state.SkipWithError("the virtual X server (Xvfb) did not start");
        return;
    }
    Tree tree;
    std::string problem;
    for (auto _ : state) {
        tree = Tree{};
        const auto home = s.room->returningDevice();
        auto env = s.room->environment(s.display->display(), home);
        if (variant.windowSettings) {
            env = pellak::bench::anchorEnvironment(std::move(env));
        }
        std::vector<std::string> arguments = {PELLAK_PAGE_ANCHOR};
        for (const std::string& option : variant.options) {
            arguments.push_back(option == "@rules" ? s.room->rules().string() : option);
        }
        arguments.push_back(std::string("file://") + PELLAK_NOTICE_PAGE);
        Program anchor(arguments, env, s.room->errors());
        const bool loaded = watch(
            anchor, tree, [&] { return anchor.output().find("anchor: page loaded") != std::string::npos; },
            std::chrono::seconds(120));
        if (!loaded || tree.content.peak <= 0) {
            problem =
                std::string("the plain window showed no page: ") + fileText(s.room->errors()).substr(0, 2000);
            break;
        }
    }
    if (!problem.empty()) {
        state.SkipWithError(problem.c_str());
        return;
    }
    listLargestMappings(std::string("plain window (") + variant.name + ") content process",
                        tree.content.smaps);
    plainPeaks()[variant.name] = static_cast<double>(tree.content.peak);
    report(state, tree);
}

void BM_AppPageProcesses(benchmark::State& state) {
    Stage& s = stage();
    if (s.display->display().empty()) {
        state.SkipWithError("the virtual X server (Xvfb) did not start");
        return;
    }
    Tree tree;
    std::string problem;
    for (auto _ : state) {
        tree = Tree{};
        std::filesystem::remove(s.room->atPage());
        std::filesystem::remove(s.room->measured());
        pellak::bench::StandInProcess::Extra extra;
        extra.newestVersion = kAppVersion;
        extra.requestLog = s.room->requests();
        extra.settingsFile = s.room->settings();
        pellak::bench::StandInProcess standIn(extra);
        if (standIn.settings().empty()) {
            problem = "the stand-in servers did not start";
            break;
        }
        const auto home = s.room->returningDevice();
        Program app({PELLAK_APP, "--script", s.room->script().string()},
                    pellak::bench::windowEnvironment(s.display->display(), s.room->runtime(), home,
                                                     s.room->settings()),
                    s.room->errors());
        // The engine's process holds the page: the tree under it is measured.
        pid_t engine = 0;
        const auto deadline = SteadyClock::now() + kWalkBound;
        while (!std::filesystem::exists(s.room->atPage()) && app.poll() && SteadyClock::now() < deadline) {
            for (pid_t pid : descendants(app.pid())) {
                if (commOf(pid) == "pellak-web") {
                    engine = pid;
                }
            }
            if (engine) {
                readTree(engine, tree, false);
            }
        }
        if (engine && std::filesystem::exists(s.room->atPage())) {
            const auto settled = SteadyClock::now() + settleTime();
            while (SteadyClock::now() < settled && app.poll()) {
                readTree(engine, tree, false);
            }
            readTree(engine, tree, true);
        }
        std::ofstream(s.room->measured()).flush();
        const bool walked = app.wait(std::chrono::seconds(60));
        const std::string received = fileText(s.room->requests());
        if (!walked || tree.content.peak <= 0 ||
            received.find("user/identification/login -> 200 error=0") == std::string::npos) {
            problem = "the app did not show the page in its engine's process (status " +
                      std::to_string(app.status()) + (engine ? ", engine started" : "") +
                      "): " + app.output().substr(0, 1000) + fileText(s.room->errors()).substr(0, 2000) +
                      "\nthe stand-in received:\n" + received.substr(0, 2000);
            break;
        }
    }
    if (!problem.empty()) {
        state.SkipWithError(problem.c_str());
        return;
    }
    listLargestMappings("app's content process", tree.content.smaps);
    report(state, tree);
    for (const auto& [name, peak] : plainPeaks()) {
        if (peak > 0) {
            state.counters["content_over_" + name] = static_cast<double>(tree.content.peak) / peak;
        }
    }
}

// PELLAK_BENCH_WEB_VARIANTS names the plain variants measured (separated by commas); all unless set.
bool wanted(const std::string& name) {
    const char* list = std::getenv("PELLAK_BENCH_WEB_VARIANTS");
    if (!list || !*list) {
        return true;
    }
    std::istringstream names(list);
    std::string one;
    while (std::getline(names, one, ',')) {
        if (one == name) {
            return true;
        }
    }
    return false;
}

void registerWebProcess() {
    for (const Variant& variant : variants()) {
        if (!wanted(variant.name)) {
            continue;
        }
        benchmark::RegisterBenchmark(("BM_PlainPageProcesses/" + std::string(variant.name)).c_str(),
                                     BM_PlainPageProcesses, variant)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("BM_AppPageProcesses", BM_AppPageProcesses)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
}
#endif

} // namespace

int main(int argc, char** argv) {
#if PELLAK_WEB_PROCESS
    registerWebProcess();
#else
    std::fprintf(stderr, "web_process: nothing measured: this build has no app window, no browser engine "
                         "process or no virtual X server (Xvfb)\n");
#endif
    const int ran = pellak::bench::runBenchmarks(argc, argv);
#if PELLAK_WEB_PROCESS
    Stage::end();
#endif
    return ran;
}
