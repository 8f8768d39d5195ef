#pragma once
// What the kernel says of this process's memory, for the memory benchmarks.

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace pellak::bench {

// A kilobyte figure of /proc/self/status ("VmRSS", "VmHWM"), in bytes.
inline long statusBytes(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::size_t length = std::strlen(field);
    while (std::getline(status, line)) {
        if (line.compare(0, length, field) == 0 && line.size() > length && line[length] == ':') {
            return std::atol(line.c_str() + length + 1) * 1024;
        }
    }
    return -1;
}

} // namespace pellak::bench
