#include "kit/foundation/RunLoop.h"

#include "kit/foundation/Clock.h"
#include "kit/foundation/MainThread.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include "kit/foundation/Mutex.h"
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <deque>
#include <exception>
#include <map>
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

// An observer with the next id; the caller holds the lock that guards the count.
std::shared_ptr<Observer> newObserver(RunLoop::ObserverId& next, std::function<void()> call) {
    auto entry = std::make_shared<Observer>();
    entry->id = next++;
    entry->call = std::move(call);
    return entry;
}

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

struct Watch {
    // Told apart from an earlier watch of the same descriptor number: a readiness reported for
    // that one is never handed to this one.
    uint32_t generation;
    unsigned events;
    // Empty once unwatched: the descriptor stays in the epoll set until it is watched again (one
    // change instead of a removal and an addition, for sockets that are watched per exchange),
    // closed (the kernel drops it), or reported ready (then it is removed).
    std::shared_ptr<RunLoop::DescriptorHandler> handler;
};

uint32_t epollEvents(unsigned events) {
    return ((events & RunLoop::kReadable) != 0 ? EPOLLIN : 0u) |
           ((events & RunLoop::kWritable) != 0 ? EPOLLOUT : 0u);
}

unsigned loopEvents(uint32_t events) {
    return ((events & EPOLLIN) != 0 ? RunLoop::kReadable : 0u) |
           ((events & EPOLLOUT) != 0 ? RunLoop::kWritable : 0u) |
           ((events & (EPOLLERR | EPOLLHUP)) != 0 ? RunLoop::kFailed : 0u);
}

// The tag of the loop's own wake-up descriptor in the epoll set; watches carry a generation of
// at least 1 in their upper half.
constexpr uint64_t kWakeTag = 0;

} // namespace

struct RunLoop::State {
    mutable Mutex mutex;
    std::deque<Task> posted KIT_GUARDED_BY(mutex);
    std::map<Key, Scheduled> scheduled KIT_GUARDED_BY(mutex);
    std::unordered_map<TaskId, Key> keys KIT_GUARDED_BY(mutex);
    std::vector<std::shared_ptr<Observer>> observers KIT_GUARDED_BY(mutex);
    uint64_t nextOrder KIT_GUARDED_BY(mutex) = 1;
    TaskId nextId KIT_GUARDED_BY(mutex) = 1;
    ObserverId nextObserver KIT_GUARDED_BY(mutex) = 1;
    bool stopRequested KIT_GUARDED_BY(mutex) = false;
    // Bumped whenever work is posted or (re)scheduled, so a sleeping loop can tell it must look
    // again.
    uint64_t changes KIT_GUARDED_BY(mutex) = 0;
    std::atomic<std::thread::id> thread{initialLoopThread()};
    std::atomic<RunLoop::WakeHandler> wakeHandler{nullptr};

    // The loop sleeps in epoll_wait on the watched descriptors and wakeFd; a post wakes it
    // through wakeFd, and only while it sleeps (one system call per sleep, not per post).
    int epollFd = -1;
    int wakeFd = -1;
    std::atomic<bool> sleeping{false};
    std::unordered_map<int, Watch> watches KIT_GUARDED_BY(mutex);
    uint32_t nextGeneration KIT_GUARDED_BY(mutex) = 1;
    // Watches with a handler.
    std::atomic<std::size_t> watchCount{0};
    // Loop thread only.
    bool descriptorsFresh = false;
    // Replaced, never changed, so a batch's end takes it with one copy.
    std::shared_ptr<const std::vector<std::shared_ptr<Observer>>> batchObservers KIT_GUARDED_BY(mutex);
    std::atomic<std::size_t> batchObserverCount{0};

    State() {
        epollFd = ::epoll_create1(EPOLL_CLOEXEC);
        wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.u64 = kWakeTag;
        ::epoll_ctl(epollFd, EPOLL_CTL_ADD, wakeFd, &event);
    }
    ~State() {
        ::close(wakeFd);
        ::close(epollFd);
    }

    TaskId schedule(double when, Task task) KIT_REQUIRES(mutex) {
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
    if (state_->sleeping.exchange(false)) {
        const uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(state_->wakeFd, &one, sizeof one);
    }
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
            MutexLock lock(state.mutex);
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
        MutexLock lock(state_->mutex);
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
        MutexLock lock(state_->mutex);
        id = state_->schedule(when.timeIntervalSince1970(), std::move(task));
    }
    wakeWaiters();
    return id;
}

bool RunLoop::reschedule(TaskId id, Date when) {
    {
        MutexLock lock(state_->mutex);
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
        MutexLock lock(state_->mutex);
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
    MutexLock lock(state_->mutex);
    if (state_->scheduled.empty()) {
        return std::nullopt;
    }
    return Date(state_->scheduled.begin()->first.when);
}

RunLoop::ObserverId RunLoop::addEndOfTurnObserver(std::function<void()> observer) {
    if (!observer) {
        return 0;
    }
    MutexLock lock(state_->mutex);
    auto entry = newObserver(state_->nextObserver, std::move(observer));
    state_->observers.push_back(entry);
    return entry->id;
}

void RunLoop::removeEndOfTurnObserver(ObserverId id) {
    std::shared_ptr<Observer> removed; // destroyed after the lock is released
    MutexLock lock(state_->mutex);
    for (auto it = state_->observers.begin(); it != state_->observers.end(); ++it) {
        if ((*it)->id == id) {
            (*it)->active.store(false);
            removed = *it;
            state_->observers.erase(it);
            break;
        }
    }
}

RunLoop::ObserverId RunLoop::addDescriptorBatchObserver(std::function<void()> observer) {
    if (!observer) {
        return 0;
    }
    MutexLock lock(state_->mutex);
    auto entry = newObserver(state_->nextObserver, std::move(observer));
    auto observers = state_->batchObservers
                         ? std::make_shared<std::vector<std::shared_ptr<Observer>>>(*state_->batchObservers)
                         : std::make_shared<std::vector<std::shared_ptr<Observer>>>();
    observers->push_back(entry);
    state_->batchObservers = std::move(observers);
    state_->batchObserverCount.store(state_->batchObservers->size());
    return entry->id;
}

void RunLoop::removeDescriptorBatchObserver(ObserverId id) {
    std::shared_ptr<const std::vector<std::shared_ptr<Observer>>> removed; // destroyed unlocked
    MutexLock lock(state_->mutex);
    if (!state_->batchObservers) {
        return;
    }
    auto observers = std::make_shared<std::vector<std::shared_ptr<Observer>>>(*state_->batchObservers);
    for (auto it = observers->begin(); it != observers->end(); ++it) {
        if ((*it)->id == id) {
            (*it)->active.store(false);
            observers->erase(it);
            break;
        }
    }
    removed = std::exchange(state_->batchObservers, std::move(observers));
    state_->batchObserverCount.store(state_->batchObservers->size());
}

std::size_t RunLoop::runTurn(std::size_t budget) {
    std::size_t ran = 0;
    // Posted tasks that were there when the turn began; those they post wait for the next turn.
    std::size_t count;
    {
        MutexLock lock(state_->mutex);
        count = state_->posted.size();
    }
    for (std::size_t i = 0; i < count && ran < budget; ++i) {
        Task task;
        {
            MutexLock lock(state_->mutex);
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
            MutexLock lock(state_->mutex);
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
        MutexLock lock(state_->mutex);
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
    MutexLock lock(state_->mutex);
    if (!state_->posted.empty()) {
        return true;
    }
    return !state_->scheduled.empty() && state_->scheduled.begin()->first.when <= now + kDueSlack;
}

bool RunLoop::runUntilIdle() {
    KIT_DCHECK_MAIN_THREAD();
    std::size_t ran = 0;
    do {
        if (state_->descriptorsFresh) {
            state_->descriptorsFresh = false;
        } else if (state_->watchCount.load(std::memory_order_relaxed) > 0) {
            dispatchDescriptors(0);
        }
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

// ---- descriptors ----------------------------------------------------------------------------

bool RunLoop::watch(int descriptor, unsigned events, DescriptorHandler handler) {
    if (descriptor < 0 || !handler) {
        return false;
    }
    State& state = *state_;
    auto shared = std::make_shared<DescriptorHandler>(std::move(handler));
    std::shared_ptr<DescriptorHandler> replaced; // destroyed after the lock is released
    MutexLock lock(state.mutex);
    epoll_event event{};
    event.events = epollEvents(events);
    auto found = state.watches.find(descriptor);
    if (found != state.watches.end() && found->second.handler && found->second.events == events) {
        // Only the handler changes.
        replaced = std::exchange(found->second.handler, std::move(shared));
        return true;
    }
    uint32_t generation = state.nextGeneration++;
    if (generation == 0) {
        generation = state.nextGeneration++;
    }
    event.data.u64 = (uint64_t{generation} << 32) | static_cast<uint32_t>(descriptor);
    int result = -1;
    if (found != state.watches.end()) {
        result = ::epoll_ctl(state.epollFd, EPOLL_CTL_MOD, descriptor, &event);
        if (result != 0 && errno == ENOENT) {
            // The descriptor was closed meanwhile, and its number is in use again.
            result = ::epoll_ctl(state.epollFd, EPOLL_CTL_ADD, descriptor, &event);
        }
    } else {
        result = ::epoll_ctl(state.epollFd, EPOLL_CTL_ADD, descriptor, &event);
    }
    if (result != 0) {
        if (found != state.watches.end()) {
            replaced = std::move(found->second.handler);
            state.watches.erase(found);
        }
        return false;
    }
    if (found == state.watches.end()) {
        found = state.watches.emplace(descriptor, Watch{}).first;
    }
    const bool wasActive = static_cast<bool>(found->second.handler);
    found->second.generation = generation;
    found->second.events = events;
    replaced = std::exchange(found->second.handler, std::move(shared));
    if (!wasActive) {
        state.watchCount.fetch_add(1, std::memory_order_relaxed);
    }
    return true;
}

void RunLoop::unwatch(int descriptor) {
    State& state = *state_;
    std::shared_ptr<DescriptorHandler> removed; // destroyed after the lock is released
    MutexLock lock(state.mutex);
    auto found = state.watches.find(descriptor);
    if (found == state.watches.end() || !found->second.handler) {
        return;
    }
    removed = std::move(found->second.handler);
    found->second.handler = nullptr;
    state.watchCount.fetch_sub(1, std::memory_order_relaxed);
}

void RunLoop::unwatchClosing(int descriptor) {
    State& state = *state_;
    std::shared_ptr<DescriptorHandler> removed; // destroyed after the lock is released
    MutexLock lock(state.mutex);
    auto found = state.watches.find(descriptor);
    if (found == state.watches.end()) {
        return;
    }
    if (found->second.handler) {
        removed = std::move(found->second.handler);
        state.watchCount.fetch_sub(1, std::memory_order_relaxed);
    }
    // A readiness of it still waiting in a batch finds no watch and is dropped.
    state.watches.erase(found);
}

int RunLoop::readinessDescriptor() const {
    return state_->epollFd;
}

bool RunLoop::dispatchDescriptors(int timeoutMilliseconds) {
    State& state = *state_;
    constexpr int kBatch = 32;
    epoll_event ready[kBatch];
    const int count = ::epoll_wait(state.epollFd, ready, kBatch, timeoutMilliseconds);
    // Awake: what the handlers post needs no wake-up.
    state.sleeping.store(false);
    bool ran = false;
    for (int i = 0; i < count; ++i) {
        const uint64_t tag = ready[i].data.u64;
        if (tag == kWakeTag) {
            uint64_t value = 0;
            [[maybe_unused]] const auto read = ::read(state.wakeFd, &value, sizeof value);
            continue;
        }
        const int descriptor = static_cast<int>(static_cast<uint32_t>(tag));
        const auto generation = static_cast<uint32_t>(tag >> 32);
        std::shared_ptr<DescriptorHandler> handler;
        {
            // A handler that ran before this one may have dropped or replaced this watch.
            MutexLock lock(state.mutex);
            auto found = state.watches.find(descriptor);
            if (found == state.watches.end()) {
                // Dropped as closing and still open after all (or still referred to elsewhere):
                // out of the set, or it would be reported again on every turn. A number closed
                // and not in use again fails harmlessly.
                ::epoll_ctl(state.epollFd, EPOLL_CTL_DEL, descriptor, nullptr);
                continue;
            }
            if (found->second.generation != generation) {
                continue;
            }
            if (!found->second.handler) {
                // Unwatched and still open: it leaves the set now, or it would be reported again
                // on every turn.
                ::epoll_ctl(state.epollFd, EPOLL_CTL_DEL, descriptor, nullptr);
                state.watches.erase(found);
                continue;
            }
            handler = found->second.handler;
        }
        const unsigned events = loopEvents(ready[i].events);
        runGuarded([&] { (*handler)(events); }, "a descriptor handler");
        ran = true;
    }
    if (ran && state.batchObserverCount.load(std::memory_order_relaxed) > 0) {
        std::shared_ptr<const std::vector<std::shared_ptr<Observer>>> observers;
        {
            MutexLock lock(state.mutex);
            observers = state.batchObservers;
        }
        for (const auto& observer : *observers) {
            if (observer->active.load()) {
                runGuarded(observer->call, "a descriptor batch observer");
            }
        }
    }
    return ran;
}

bool RunLoop::serviceDescriptors(double realTimeoutSeconds) {
    KIT_DCHECK_MAIN_THREAD();
    const double milliseconds = std::ceil(std::clamp(realTimeoutSeconds, 0.0, 3600.0) * 1000);
    return dispatchDescriptors(static_cast<int>(milliseconds));
}

bool RunLoop::serviceDescriptorsUntil(const std::function<bool()>& predicate, double realTimeoutSeconds) {
    KIT_DCHECK_MAIN_THREAD();
    using namespace std::chrono;
    if (!predicate) {
        return false;
    }
    const auto deadline = steady_clock::now() + duration_cast<steady_clock::duration>(duration<double>(
                                                    realTimeoutSeconds > 0 ? realTimeoutSeconds : 0));
    for (;;) {
        if (predicate()) {
            return true;
        }
        const auto now = steady_clock::now();
        if (now >= deadline) {
            return false;
        }
        // Short slices: the predicate may wait for work on other threads that wakes nothing here.
        const auto slice =
            std::min(duration_cast<milliseconds>(deadline - now) + milliseconds(1), milliseconds(5));
        dispatchDescriptors(static_cast<int>(slice.count()));
    }
}

void RunLoop::sleep(uint64_t seen, int timeoutMilliseconds) {
    State& state = *state_;
    {
        MutexLock lock(state.mutex);
        if (state.stopRequested || state.changes != seen) {
            return;
        }
        // From here a post, schedule or stop writes wakeFd.
        state.sleeping.store(true);
    }
    dispatchDescriptors(timeoutMilliseconds);
    // The descriptors were just looked at: the drain that follows need not look again first.
    state.descriptorsFresh = true;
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

namespace {

int millisecondsUntil(std::chrono::steady_clock::time_point when) {
    using namespace std::chrono;
    const auto left = when - steady_clock::now();
    if (left <= steady_clock::duration::zero()) {
        return 0;
    }
    // Rounded up: waking before the time only costs another look.
    return static_cast<int>(std::min<long long>(ceil<milliseconds>(left).count(), 3600 * 1000));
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
            MutexLock lock(state_->mutex);
            if (!state_->posted.empty()) {
                continue;
            }
            seen = state_->changes;
        }
        // Look again at least every few milliseconds: the predicate may watch state that another
        // thread changes without posting anything.
        auto wakeAt = std::min(deadline, steady_clock::now() + milliseconds(5));
        if (auto due = sleepUntilDue(nextFireDate())) {
            wakeAt = std::min(wakeAt, steady_clock::now() + *due);
        }
        sleep(seen, millisecondsUntil(wakeAt));
    }
}

void RunLoop::run() {
    KIT_DCHECK_MAIN_THREAD();
    {
        MutexLock lock(state_->mutex);
        state_->stopRequested = false;
    }
    for (;;) {
        runUntilIdle();
        uint64_t seen;
        {
            MutexLock lock(state_->mutex);
            if (state_->stopRequested) {
                state_->stopRequested = false;
                return;
            }
            if (!state_->posted.empty()) {
                continue;
            }
            seen = state_->changes;
        }
        // Anything posted or scheduled after `seen` was read wakes the sleep at once.
        auto due = sleepUntilDue(nextFireDate());
        sleep(seen, due ? millisecondsUntil(std::chrono::steady_clock::now() + *due) : -1);
    }
}

void RunLoop::stop() {
    {
        MutexLock lock(state_->mutex);
        state_->stopRequested = true;
        ++state_->changes;
    }
    wakeWaiters();
}

bool RunLoop::isLoopThread() const {
    return state_->thread.load() == std::this_thread::get_id();
}

} // namespace kit
