// pellak-standin: serves every server operation the app calls, on loopback ports, from the seed
// data in standin/seed, keeping what the app writes in a SQLite file in the state folder.
//
//   pellak-standin --state DIR [--keep] [--settings-out FILE] [--port-base N]

#include "standin/src/StandIn.h"

#include "kit/foundation/TimeZone.h"

#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>

namespace {

// Written by the signal handler and polled by the loop at the end of main. volatile sig_atomic_t
// is a type the language lets a handler set while other code is running.
volatile std::sig_atomic_t stopRequested = 0;

// Sets the flag and nothing more, since a handler may not safely print, lock or allocate. The
// shutdown itself runs on the main thread once its loop sees the flag.
void onSignal(int) {
    stopRequested = 1;
}

void printHelp(const standin::StandIn::Options& options) {
    std::cout
        << "pellak-standin: stand-in servers for the app, on 127.0.0.1 only.\n\n"
           "  --state DIR          state folder (SQLite file, uploads, page package); required\n"
           "  --keep               keep the state of an earlier run instead of a fresh copy of the seed\n"
           "  --settings-out FILE  write the settings override (server addresses, reply key) to FILE\n"
           "  --port-base N        fixed ports N, N+1, ... instead of free ones\n"
           "  --help               this text\n\n"
           "Servers, in port order from the port base:\n";
    // The offsets follow the order of allFamilies(), so a family moved in that list gets another
    // number here.
    int offset = 0;
    for (standin::Family family : standin::allFamilies()) {
        std::printf("  +%d  %s\n", offset++, standin::familyName(family));
    }
    std::cout << "\nSeed users (phone number / password):\n";
    std::ifstream in(options.dataFolder / "seed/users.json");
    // With exceptions turned off, a seed file that is absent or malformed parses to a discarded
    // value. is_object() then fails, and the help ends after the heading with no users listed.
    auto seed = nlohmann::json::parse(in, nullptr, false);
    if (seed.is_object() && seed.contains("users") && seed["users"].is_array()) {
        for (const auto& user : seed["users"]) {
            if (!user.is_object() || !user.contains("password")) {
                continue;
            }
            std::printf("  %-12s %-12s %s (%s)\n", user.value("account", "").c_str(),
                        user.value("password", "").c_str(), user.value("nickname", "").c_str(),
                        user.value("role", "").c_str());
        }
    }
}

// Writes *port only on success, so a refused value leaves the option as it was.
bool parsePort(const char* text, int* port) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    // Empty text passes the end check but reads as 0, which the lower bound refuses; "80a" stops
    // at the "a". The upper bound is 65519, so that N+16 is still a valid port.
    if (!end || *end != '\0' || value < 1024 || value > 65535 - 16) {
        return false;
    }
    *port = static_cast<int>(value);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    // What the stand-in writes (its state holds password digests and session tokens) is the
    // user's alone, the files its libraries make included.
    umask(077);
    standin::StandIn::Options options;
    std::string settingsOut;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the following argument as the current option's value and moves i past it, so the
        // loop doesn't read it again as an option. Gives null when the option came last.
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (arg == "--help" || arg == "-h") {
            printHelp(options);
            return 0;
        }
        if (arg == "--keep") {
            options.keep = true;
        } else if (arg == "--state") {
            const char* value = next();
            if (!value) {
                std::cerr << "--state needs a folder\n";
                return 2;
            }
            options.stateFolder = value;
        } else if (arg == "--settings-out") {
            const char* value = next();
            if (!value) {
                std::cerr << "--settings-out needs a file\n";
                return 2;
            }
            settingsOut = value;
        } else if (arg == "--port-base") {
            const char* value = next();
            if (!value || !parsePort(value, &options.portBase)) {
                std::cerr << "--port-base needs a port number from 1024 to 65519\n";
                return 2;
            }
        } else {
            std::cerr << "unknown option " << arg << " (see --help)\n";
            return 2;
        }
    }
    // Checked after the loop because options may come in any order. A bad command line exits with
    // 2, a failure while running with 1.
    if (options.stateFolder.empty()) {
        std::cerr << "--state DIR is required (see --help)\n";
        return 2;
    }
    // Log lines go to stderr, which leaves stdout to the table of addresses printed below.
    options.log = [](const std::string& line) { std::cerr << line << '\n'; };
    // The school's servers write their times in the school's zone, as the app reads them, whatever
    // zone this machine is set to.
    if (auto school = kit::TimeZone::named("Asia/Shanghai")) {
        kit::TimeZone::setDefault(*school);
    }

    standin::StandIn standIn;
    std::string error;
    if (!standIn.start(options, &error)) {
        std::cerr << "pellak-standin: " << error << '\n';
        return 1;
    }
    if (!settingsOut.empty()) {
        // Written only after start(), when the addresses are settled. The text goes to a
        // neighbouring file that is then renamed, so a program waiting for the settings file
        // doesn't find it half written.
        const std::string temporary = settingsOut + ".tmp";
        {
            // The inner block closes the stream, and so flushes it, before the rename.
            std::ofstream out(temporary, std::ios::trunc);
            out << standIn.settingsJSON();
            if (!out) {
                std::cerr << "pellak-standin: cannot write " << settingsOut << '\n';
                return 1;
            }
        }
        std::rename(temporary.c_str(), settingsOut.c_str());
    }
    for (standin::Family family : standin::allFamilies()) {
        std::printf("%-18s %s\n", standin::familyName(family), standIn.origin(family).c_str());
    }
    // stdout is fully buffered when it is a pipe or a file. Without the flush, a program reading
    // the addresses could wait for as long as the servers run.
    std::fflush(stdout);

    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    // Polls five times a second, so a stop request is noticed within about 200 ms.
    while (!stopRequested) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    standIn.stop();
    return 0;
}
