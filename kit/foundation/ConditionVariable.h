#pragma once

// A condition variable that waits on kit::UniqueLock, so the locks it waits with stay visible to
// the compiler's thread safety analysis.

#include "kit/foundation/Mutex.h"

#include <chrono>
#include <condition_variable>

namespace kit {

// Waits on a held UniqueLock. There are no predicate forms: a predicate runs as a lambda, which
// the analysis checks as a function of its own with no lock held; waits loop on their condition
// in the caller instead (`while (!ready) changed.wait(lock);`, or with a deadline
// `while (!ready && changed.waitUntil(lock, deadline)) {}`).
class ConditionVariable {
public:
    void notifyOne() noexcept { condition_.notify_one(); }
    void notifyAll() noexcept { condition_.notify_all(); }

    void wait(UniqueLock& lock) {
        std::unique_lock<std::mutex> native(lock.mutex_.mutex_, std::adopt_lock);
        condition_.wait(native);
        native.release();
    }

    // False when the deadline passed first.
    template <class Clock, class Duration>
    bool waitUntil(UniqueLock& lock, const std::chrono::time_point<Clock, Duration>& deadline) {
        std::unique_lock<std::mutex> native(lock.mutex_.mutex_, std::adopt_lock);
        const bool woken = condition_.wait_until(native, deadline) == std::cv_status::no_timeout;
        native.release();
        return woken;
    }

    // The deadline a wait of so many seconds from now ends at.
    static std::chrono::steady_clock::time_point deadlineAfter(double seconds) {
        return std::chrono::steady_clock::now() +
               std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                   std::chrono::duration<double>(seconds));
    }

private:
    std::condition_variable condition_;
};

} // namespace kit
