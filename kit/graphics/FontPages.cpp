#include "kit/graphics/FontPages.h"

#include "kit/foundation/MainThread.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>

namespace kit {

namespace {

// Threads other than the main one that made a text context and were not yet reported ended.
std::atomic<int> otherTextThreads{0};

bool endsWithFontSuffix(std::string_view path) {
    constexpr std::string_view kSuffixes[] = {".ttf", ".ttc", ".otf", ".otc"};
    if (path.size() < 5) {
        return false;
    }
    std::string tail(path.substr(path.size() - 4));
    std::transform(tail.begin(), tail.end(), tail.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return std::find(std::begin(kSuffixes), std::end(kSuffixes), tail) != std::end(kSuffixes);
}

} // namespace

namespace detail {

void noteTextThreadStarted() {
    thread_local bool counted = false;
    if (!counted && !onMainThread()) {
        counted = true;
        otherTextThreads.fetch_add(1, std::memory_order_acq_rel);
    }
}

} // namespace detail

void textThreadEnded() {
    int now = otherTextThreads.load(std::memory_order_acquire);
    while (now > 0 && !otherTextThreads.compare_exchange_weak(now, now - 1, std::memory_order_acq_rel)) {
    }
}

bool releaseFontFilePages() {
    if (!detail::onMainThread() || otherTextThreads.load(std::memory_order_acquire) != 0) {
        return false;
    }
    // A line: "start-end perms offset dev inode   path". Only private read-only mappings of a
    // font file by its full path: nothing in them can differ from the file.
    std::ifstream maps("/proc/self/maps");
    if (!maps) {
        return false;
    }
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    std::string line;
    while (std::getline(maps, line)) {
        std::uintptr_t start = 0, end = 0;
        char perms[5] = {};
        int pathAt = -1;
        if (std::sscanf(line.c_str(), "%" SCNxPTR "-%" SCNxPTR " %4s %*s %*s %*s %n", &start, &end, perms,
                        &pathAt) != 3 ||
            pathAt <= 0) {
            continue;
        }
        const std::string_view path = std::string_view(line).substr(static_cast<std::size_t>(pathAt));
        if (std::string_view(perms) != "r--p" || path.empty() || path.front() != '/' ||
            !endsWithFontSuffix(path) || end <= start || start % page != 0 || end % page != 0) {
            continue;
        }
        madvise(reinterpret_cast<void*>(start), end - start, MADV_DONTNEED);
    }
    return true;
}

} // namespace kit
