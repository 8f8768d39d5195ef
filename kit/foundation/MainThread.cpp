/*
 * Backs the main-thread check: the main run loop tells whether the caller is on its thread, and a
 * violation is printed before aborting.
 */
#include "kit/foundation/MainThread.h"

#include "kit/foundation/RunLoop.h"

#include <cstdio>
#include <cstdlib>

namespace kit::detail {

bool onMainThread() {
    return RunLoop::main().isLoopThread();
}

void mainThreadViolation(const char* function, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: %s called off the main thread\n", file, line, function);
    std::fflush(stderr);
    std::abort();
}

} // namespace kit::detail
