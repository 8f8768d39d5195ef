#pragma once
// The stand-in servers in a process of their own, for the benchmarks that measure an app process
// alone (the servers' memory is not the app's): forked when made, stopped when let go.

#include "kit/testing/Fixture.h"
#include "standin/src/StandIn.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace pellak::bench {

class StandInProcess {
public:
    struct Extra {
        // The version the update check names as the newest; none: the seed's.
        std::string newestVersion;
        // A file that receives one line per request; none: no log (PELLAK_BENCH_STANDIN_LOG puts
        // them on stderr).
        std::filesystem::path requestLog;
        // A file that receives the settings override pointing a program at the servers.
        std::filesystem::path settingsFile;
    };

    explicit StandInProcess(const Extra& extra = {}) {
        int settingsPipe[2];
        int stopPipe[2];
        if (pipe(settingsPipe) != 0 || pipe(stopPipe) != 0) {
            return;
        }
        pid_ = fork();
        if (pid_ == 0) {
            close(settingsPipe[0]);
            close(stopPipe[1]);
            standin::StandIn standIn;
            standin::StandIn::Options options;
            options.stateFolder = std::filesystem::temp_directory_path() /
                                  ("pellak-bench-servers-" + std::to_string(::getpid()));
            std::filesystem::remove_all(options.stateFolder);
            std::filesystem::create_directories(options.stateFolder);
            options.now = [] { return kit::testing::kFixtureNow; };
            options.newestVersion = extra.newestVersion;
            std::ofstream log;
            if (!extra.requestLog.empty()) {
                log.open(extra.requestLog, std::ios::trunc);
                options.log = [&log](const std::string& line) { log << line << '\n' << std::flush; };
            } else if (std::getenv("PELLAK_BENCH_STANDIN_LOG")) {
                options.log = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
            }
            std::string text;
            if (standIn.start(options)) {
                for (const auto& [key, value] : standIn.settings()) {
                    // Values may hold line breaks (the reply key); NUL never occurs in them.
                    text += key + '\0' + value + '\0';
                }
                if (!extra.settingsFile.empty()) {
                    std::ofstream(extra.settingsFile, std::ios::trunc) << standIn.settingsJSON();
                }
            }
            const bool written =
                write(settingsPipe[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
            close(settingsPipe[1]);
            char ignored;
            while (read(stopPipe[0], &ignored, 1) > 0) {
            }
            standIn.stop();
            std::filesystem::remove_all(options.stateFolder);
            _exit(written ? 0 : 1);
        }
        close(settingsPipe[1]);
        close(stopPipe[0]);
        stop_ = stopPipe[1];
        std::string text;
        char buffer[4096];
        for (ssize_t n; (n = read(settingsPipe[0], buffer, sizeof buffer)) > 0;) {
            text.append(buffer, static_cast<std::size_t>(n));
        }
        close(settingsPipe[0]);
        std::size_t at = 0;
        while (at < text.size()) {
            const auto keyEnd = text.find('\0', at);
            const auto valueEnd = keyEnd == std::string::npos ? keyEnd : text.find('\0', keyEnd + 1);
            if (valueEnd == std::string::npos) {
                break;
            }
            settings_[text.substr(at, keyEnd - at)] = text.substr(keyEnd + 1, valueEnd - keyEnd - 1);
            at = valueEnd + 1;
        }
    }
    ~StandInProcess() {
        if (stop_ >= 0) {
            close(stop_); // the child stops its servers and ends
        }
        if (pid_ > 0) {
            waitpid(pid_, nullptr, 0);
        }
    }
    StandInProcess(const StandInProcess&) = delete;
    StandInProcess& operator=(const StandInProcess&) = delete;

    // The settings that point the app at the servers; empty when they did not start.
    const std::map<std::string, std::string>& settings() const { return settings_; }

private:
    pid_t pid_ = -1;
    int stop_ = -1;
    std::map<std::string, std::string> settings_;
};

} // namespace pellak::bench
