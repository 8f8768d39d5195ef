#include "CoreLib/DebugLog.h"

#include <cstdio>
#include <mutex>

namespace pellak::XTLog {

void debugLog(std::string_view line) {
    // Whole lines only, even when two threads log at once.
    static std::mutex lock;
    std::lock_guard guard(lock);
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
}

} // namespace pellak::XTLog
