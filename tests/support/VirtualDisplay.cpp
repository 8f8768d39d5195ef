/*
 * Runs an X server as a child process and learns its display number through a pipe. The
 * constructor throws nothing itself when a step fails: display_ then stays empty. Once a child is
 * spawned pid_ stays set, even if no number came, so the destructor can still end it and reap it.
 */
#include "support/VirtualDisplay.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string_view>
#include <vector>

extern char** environ;

namespace pellak::testing {

VirtualDisplay::VirtualDisplay(const std::string& xvfb, const std::string& screen, double boundSeconds) {
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0) {
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ready[1], 3);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> args = {xvfb, "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp"};
    std::vector<char*> argv;
    for (auto& arg : args) {
        // These pointers lead into the strings of args, which must stay unchanged until the spawn.
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    const int spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's write end closed, a child that exits early gives end of file here, not a
    // wait for the whole bound.
    close(ready[1]);
    if (spawned != 0) {
        pid_ = 0;
        close(ready[0]);
        return;
    }
    // The display number and a line break, once the server accepts clients.
    std::string number;
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(static_cast<long>(boundSeconds * 1000));
    pollfd fd{ready[0], POLLIN, 0};
    // The number may come in pieces, so reading goes on to the line break; "99\n" makes ":99".
    while (number.find('\n') == std::string::npos) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0 || poll(&fd, 1, static_cast<int>(left)) <= 0) {
            break;
        }
        char buffer[32];
        const ssize_t n = read(ready[0], buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        number.append(buffer, static_cast<std::size_t>(n));
    }
    close(ready[0]);
    if (number.find('\n') != std::string::npos) {
        display_ = ":" + number.substr(0, number.find('\n'));
    }
}

VirtualDisplay::~VirtualDisplay() {
    // A pid of 0 would make kill signal the whole process group of the caller.
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
}

// "abort_on_error=1:detect_leaks=1" becomes "abort_on_error=1:detect_leaks=0"; an unset variable
// gives just "detect_leaks=0".
std::string childSanitizerOptions() {
    std::string kept;
    const char* inherited = std::getenv("ASAN_OPTIONS");
    std::string_view rest = inherited ? inherited : "";
    while (!rest.empty()) {
        const auto end = rest.find_first_of(": ,\t\n");
        const std::string_view option = rest.substr(0, end);
        if (!option.empty() && !option.starts_with("detect_leaks=")) {
            kept += std::string(option) + ":";
        }
        // Without the npos check, end + 1 would wrap to 0 and the loop would never finish.
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    return kept + "detect_leaks=0";
}

} // namespace pellak::testing
