#include "kit/foundation/RunLoop.h"

#include "kit/foundation/Clock.h"
#include "kit/foundation/MainThread.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <exception>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kit {

namespace {

// Scheduled times within this much of the clock count as due: times reached by adding intervals
// and times reached by adding steps to the clock may differ in the last bits.
constexpr double kDueSlack = 1e-6;

struct Key {
    double when;
    uint64_t order;
    bool operator<(const Key& other) const {
        return when < other.when || (when == other.when && order < other.order);
    }
};

struct Scheduled {
    RunLoop::TaskId id;
    RunLoop::Task task;
};

struct Observer {
    RunLoop::ObserverId id;
    std::function<void()> call;
    std::atomic<bool> active{true};
};

void runGuarded(const std::function<void()>& task, const char* what) {
    try {
        task();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "kit::RunLoop: %s threw: %s\n", what, error.what());
    } catch (...) {
        std::fprintf(stderr, "kit::RunLoop: %s threw\n", what);
    }
}

// The thread that loaded the program: the main thread. The main loop starts out bound to it even
// when a worker happens to be the first to post to the loop.
const std::thread::id kLoadingThread = std::this_thread::get_id();

std::thread::id initialLoopThread() {
    return kLoadingThread != std::thread::id() ? kLoadingThread : std::this_thread::get_id();
}

} // namespace

struct RunLoop::State {
    mutable std::mutex mutex;
    std::condition_variable wake;
    std::deque<Task> posted;
    std::map<Key, Scheduled> scheduled;
    std::unordered_map<TaskId, Key> keys;
    std::vector<std::shared_ptr<Observer>> observers;
    uint64_t nextOrder = 1;
    TaskId nextId = 1;
    ObserverId nextObserver = 1;
    bool stopRequested = false;
    // Bumped whenever work is posted or (re)scheduled, so a sleeping loop can tell it must look
    // again.
    uint64_t changes = 0;
    std::atomic<std::thread::id> thread{initialLoopThread()};
    std::atomic<RunLoop::WakeHandler> wakeHandler{nullptr};

    // Call with the mutex held.
    TaskId schedule(double when, Task task) {
        TaskId id = nextId++;
        Key key{when, nextOrder++};
        ++changes;
        scheduled.emplace(key, Scheduled{id, std::move(task)});
        keys.emplace(id, key);
        return id;
    }
};

RunLoop::RunLoop() : state_(std::make_unique<State>()) {}
RunLoop::~RunLoop() = default;

void RunLoop::setWakeHandler(WakeHandler handler) {
    state_->wakeHandler.store(handler);
}

void RunLoop::wakeWaiters() {
    state_->wake.notify_all();
    if (WakeHandler handler = state_->wakeHandler.load()) {
        handler();
    }
}

RunLoop& RunLoop::main() {
    // Never destroyed: other threads may post to it while the process exits.
    static RunLoop* loop = new RunLoop();
    return *loop;
}

void RunLoop::resetMain() {
    RunLoop& loop = main();
    State& state = *loop.state_;
    // Dropped tasks may own objects whose destructors talk to the loop (a timer cancelling
    // itself, a task posting another): destroy them outside the lock, and drop again whatever
    // that destruction posted.
    for (int round = 0; round < 8; ++round) {
        std::deque<Task> posted;
        std::map<Key, Scheduled> scheduled;
        {
            std::lock_guard lock(state.mutex);
            posted.swap(state.posted);
            scheduled.swap(state.scheduled);
            state.keys.clear();
            state.stopRequested = false;
            state.thread.store(std::this_thread::get_id());
            if (posted.empty() && scheduled.empty()) {
                break;
            }
        }
    }
}

void RunLoop::post(Task task) {
    if (!task) {
        return;
    }
    {
        std::lock_guard lock(state_->mutex);
        state_->posted.push_back(std::move(task));
        ++state_->changes;
    }
    wakeWaiters();
}

RunLoop::TaskId RunLoop::postAfter(double seconds, Task task) {
    return postAt(Date::now().addingTimeInterval(seconds > 0 ? seconds : 0), std::move(task));
}

RunLoop::TaskId RunLoop::postAt(Date when, Task task) {
    if (!task) {
        return 0;
    }
    TaskId id;
    {
        std::lock_guard lock(state_->mutex);
        id = state_->schedule(when.timeIntervalSince1970(), std::move(task));
    }
    wakeWaiters();
    return id;
}

bool RunLoop::reschedule(TaskId id, Date when) {
    {
        std::lock_guard lock(state_->mutex);
        auto found = state_->keys.find(id);
        if (found == state_->keys.end()) {
            return false;
        }
        auto node = state_->scheduled.extract(found->second);
        Key key{when.timeIntervalSince1970(), state_->nextOrder++};
        node.key() = key;
        state_->scheduled.insert(std::move(node));
        found->second = key;
        ++state_->changes;
    }
    wakeWaiters();
    return true;
}

bool RunLoop::cancel(TaskId id) {
    Task dropped; // destroyed after the lock is released
    {
        std::lock_guard lock(state_->mutex);
        auto found = state_->keys.find(id);
        if (found == state_->keys.end()) {
            return false;
        }
        auto entry = state_->scheduled.find(found->second);
        dropped = std::move(entry->second.task);
        state_->scheduled.erase(entry);
        state_->keys.erase(found);
    }
    return true;
}

std::optional<Date> RunLoop::nextFireDate() const {
    std::lock_guard lock(state_->mutex);
    if (state_->scheduled.empty()) {
        return std::nullopt;
    }
    return Date(state_->scheduled.begin()->first.when);
}

RunLoop::ObserverId RunLoop::addEndOfTurnObserver(std::function<void()> observer) {
    if (!observer) {
        return 0;
    }
    std::lock_guard lock(state_->mutex);
    auto entry = std::make_shared<Observer>();
    entry->id = state_->nextObserver++;
    entry->call = std::move(observer);
    state_->observers.push_back(entry);
    return entry->id;
}

void RunLoop::removeEndOfTurnObserver(ObserverId id) {
    std::shared_ptr<Observer> removed; // destroyed after the lock is released
    std::lock_guard lock(state_->mutex);
    for (auto it = state_->observers.begin(); it != state_->observers.end(); ++it) {
        if ((*it)->id == id) {
            (*it)->active.store(false);
            removed = *it;
            state_->observers.erase(it);
            break;
        }
    }
}

std::size_t RunLoop::runTurn(std::size_t budget) {
    std::size_t ran = 0;
    // Posted tasks that were there when the turn began; those they post wait for the next turn.
    std::size_t count;
    {
        std::lock_guard lock(state_->mutex);
        count = state_->posted.size();
    }
    for (std::size_t i = 0; i < count && ran < budget; ++i) {
        Task task;
        {
            std::lock_guard lock(state_->mutex);
            if (state_->posted.empty()) {
                break;
            }
            task = std::move(state_->posted.front());
            state_->posted.pop_front();
        }
        runGuarded(task, "a posted task");
        ++ran;
    }
    // Scheduled tasks whose time has come, earliest first.
    while (ran < budget) {
        Task task;
        {
            double now = Clock::current().now();
            std::lock_guard lock(state_->mutex);
            auto first = state_->scheduled.begin();
            if (first == state_->scheduled.end() || first->first.when > now + kDueSlack) {
                break;
            }
            task = std::move(first->second.task);
            state_->keys.erase(first->second.id);
            state_->scheduled.erase(first);
        }
        runGuarded(task, "a scheduled task");
        ++ran;
    }
    std::vector<std::shared_ptr<Observer>> observers;
    {
        std::lock_guard lock(state_->mutex);
        observers = state_->observers;
    }
    for (auto& observer : observers) {
        if (observer->active.load()) {
            runGuarded(observer->call, "an end-of-turn observer");
        }
    }
    return ran;
}

bool RunLoop::hasDueWork() const {
    double now = Clock::current().now();
    std::lock_guard lock(state_->mutex);
    if (!state_->posted.empty()) {
        return true;
    }
    return !state_->scheduled.empty() && state_->scheduled.begin()->first.when <= now + kDueSlack;
}

bool RunLoop::runUntilIdle() {
    KIT_DCHECK_MAIN_THREAD();
    std::size_t ran = 0;
    do {
        ran += runTurn(kIdleTaskLimit - ran);
        if (ran >= kIdleTaskLimit) {
            std::fprintf(stderr,
                         "kit::RunLoop::runUntilIdle: stopped after %zu tasks; something keeps posting "
                         "work that is due at once\n",
                         ran);
            return false;
        }
    } while (hasDueWork());
    return true;
}

void RunLoop::advance(double seconds) {
    KIT_DCHECK_MAIN_THREAD();
    auto* clock = dynamic_cast<ManualClock*>(&Clock::current());
    if (!clock) {
        std::fprintf(stderr, "kit::RunLoop::advance: no manual clock installed; only draining\n");
        runUntilIdle();
        return;
    }
    double target = clock->now() + (seconds > 0 ? seconds : 0);
    if (!runUntilIdle()) {
        return;
    }
    for (;;) {
        auto next = nextFireDate();
        if (!next || next->timeIntervalSince1970() > target + kDueSlack) {
            break;
        }
        double step = next->timeIntervalSince1970() - clock->now();
        if (step > 0) {
            clock->advance(step);
        }
        if (!runUntilIdle()) {
            return;
        }
    }
    double rest = target - clock->now();
    if (rest > 0) {
        clock->advance(rest);
    }
    runUntilIdle();
}

namespace {

// How long to sleep until the earliest scheduled task is due on a clock that runs by itself; a
// manual clock never does, so there it is "until woken".
std::optional<std::chrono::steady_clock::duration> sleepUntilDue(std::optional<Date> next) {
    if (!next || dynamic_cast<ManualClock*>(&Clock::current())) {
        return std::nullopt;
    }
    double seconds = next->timeIntervalSince1970() - Clock::current().now();
    seconds = seconds < 0 ? 0 : (seconds > 3600 ? 3600 : seconds);
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(seconds));
}

} // namespace

bool RunLoop::runUntil(const std::function<bool()>& predicate, double realTimeoutSeconds) {
    KIT_DCHECK_MAIN_THREAD();
    using namespace std::chrono;
    if (!predicate) {
        return false;
    }
    auto deadline = steady_clock::now() + duration_cast<steady_clock::duration>(duration<double>(
                                              realTimeoutSeconds > 0 ? realTimeoutSeconds : 0));
    for (;;) {
        runUntilIdle();
        if (predicate()) {
            return true;
        }
        if (steady_clock::now() >= deadline) {
            return false;
        }
        uint64_t seen;
        {
            std::lock_guard lock(state_->mutex);
            if (!state_->posted.empty()) {
                continue;
            }
            seen = state_->changes;
        }
        // Look again at least every few milliseconds: the predicate may watch state that another
        // thread changes without posting anything.
        auto wakeAt = std::min(deadline, steady_clock::now() + milliseconds(5));
        if (auto sleep = sleepUntilDue(nextFireDate())) {
            wakeAt = std::min(wakeAt, steady_clock::now() + *sleep);
        }
        std::unique_lock lock(state_->mutex);
        state_->wake.wait_until(lock, wakeAt, [&] { return state_->changes != seen; });
    }
}

void RunLoop::run() {
    KIT_DCHECK_MAIN_THREAD();
    {
        std::lock_guard lock(state_->mutex);
        state_->stopRequested = false;
    }
    for (;;) {
        runUntilIdle();
        uint64_t seen;
        {
            std::lock_guard lock(state_->mutex);
            if (state_->stopRequested) {
                state_->stopRequested = false;
                return;
            }
            if (!state_->posted.empty()) {
                continue;
            }
            seen = state_->changes;
        }
        // Anything posted or scheduled after `seen` was read wakes the wait below at once.
        auto sleep = sleepUntilDue(nextFireDate());
        std::unique_lock lock(state_->mutex);
        auto ready = [&] { return state_->stopRequested || state_->changes != seen; };
        if (sleep) {
            state_->wake.wait_for(lock, *sleep, ready);
        } else {
            state_->wake.wait(lock, ready);
        }
    }
}

void RunLoop::stop() {
    {
        std::lock_guard lock(state_->mutex);
        state_->stopRequested = true;
        ++state_->changes;
    }
    wakeWaiters();
}

bool RunLoop::isLoopThread() const {
    return state_->thread.load() == std::this_thread::get_id();
}

} // namespace kit
