#include "CoreLib/DebugLog.h"

#include "kit/foundation/Mutex.h"
#include <cstdio>

namespace pellak::XTLog {

void debugLog(std::string_view line) {
    // Whole lines only, even when two threads log at once.
    static kit::Mutex lock;
    kit::MutexLock guard(lock);
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
}

} // namespace pellak::XTLog
