#pragma once
// What the kernel says of this process's memory, for the memory benchmarks.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <istream>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace pellak::bench {

// A kilobyte figure of a /proc status text ("VmRSS", "VmHWM"), in bytes; -1 when it cannot be read.
inline long statusBytes(const std::string& statusFile, const char* field) {
    std::ifstream status(statusFile);
    std::string line;
    const std::size_t length = std::strlen(field);
    while (std::getline(status, line)) {
        if (line.compare(0, length, field) == 0 && line.size() > length && line[length] == ':') {
            return std::atol(line.c_str() + length + 1) * 1024;
        }
    }
    return -1;
}

// Of this process.
inline long statusBytes(const char* field) {
    return statusBytes("/proc/self/status", field);
}

// Of another process.
inline long statusBytes(int pid, const char* field) {
    return statusBytes("/proc/" + std::to_string(pid) + "/status", field);
}

// With PELLAK_BENCH_SMAPS set, the files (and the anonymous memory) holding most of a process's
// resident set as its smaps text says, largest first, on stderr, under the program's name: where
// the memory went; the 25 largest, or as many as the variable says when it says more. A file
// mapped more than once (a font opened by the shaper and the rasteriser) counts once with all its
// mappings.
inline void listLargestMappings(const char* program, std::istream& smaps) {
    const char* wanted = std::getenv("PELLAK_BENCH_SMAPS");
    if (!wanted) {
        return;
    }
    const auto shown = static_cast<std::size_t>(std::clamp(std::atoi(wanted), 25, 1000));
    std::map<std::string, long> residentByName;
    std::string line;
    std::string name;
    while (std::getline(smaps, line)) {
        // A mapping's first line starts with its address range ("55d0-55d8 r-xp 0 fe:00 12 /path");
        // its figures follow as "Name: value kB".
        const auto space = line.find(' ');
        if (space != std::string::npos && line.find('-') < space) {
            const auto path = line.find_first_of("/[");
            name = path == std::string::npos ? "[anonymous]" : line.substr(path);
        } else if (line.rfind("Rss:", 0) == 0) {
            residentByName[name] += std::atol(line.c_str() + 4);
        }
    }
    std::vector<std::pair<long, std::string>> largest;
    long total = 0;
    for (const auto& [mapped, kilobytes] : residentByName) {
        largest.emplace_back(kilobytes, mapped);
        total += kilobytes;
    }
    std::sort(largest.begin(), largest.end(), std::greater<>());
    std::fprintf(stderr, "%s resident: %ld kB\n", program, total);
    for (std::size_t i = 0; i < largest.size() && i < shown; ++i) {
        std::fprintf(stderr, "%8ld kB  %s\n", largest[i].first, largest[i].second.c_str());
    }
}

} // namespace pellak::bench
