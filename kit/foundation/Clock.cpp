#include "kit/foundation/Clock.h"

#include "kit/foundation/Mutex.h"
#include <chrono>
#include <vector>

namespace kit {

namespace {

struct Installed {
    Mutex mutex;
    std::shared_ptr<Clock> real = std::make_shared<RealClock>();
    std::atomic<Clock*> current{nullptr};
    // Every clock ever installed, so references handed out by current() stay valid.
    std::vector<std::shared_ptr<Clock>> kept KIT_GUARDED_BY(mutex);
};

Installed& installed() {
    // Never destroyed: threads may read the clock during process exit.
    static Installed* state = [] {
        auto s = new Installed;
        s->current.store(s->real.get());
        return s;
    }();
    return *state;
}

} // namespace

Clock::~Clock() = default;

Clock& Clock::current() {
    return *installed().current.load(std::memory_order_acquire);
}

void Clock::install(std::shared_ptr<Clock> clock) {
    auto& state = installed();
    MutexLock lock(state.mutex);
    if (!clock) {
        state.current.store(state.real.get(), std::memory_order_release);
        return;
    }
    Clock* raw = clock.get();
    bool known = false;
    for (auto& kept : state.kept) {
        known = known || kept.get() == raw;
    }
    if (!known) {
        state.kept.push_back(std::move(clock));
    }
    state.current.store(raw, std::memory_order_release);
}

double RealClock::now() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

double RealClock::monotonic() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void ManualClock::advance(double seconds) {
    if (!(seconds > 0)) {
        return;
    }
    // Single writer in practice (the main thread); readers only need each value to be whole.
    now_.store(now_.load() + seconds);
    monotonic_.store(monotonic_.load() + seconds);
}

} // namespace kit
