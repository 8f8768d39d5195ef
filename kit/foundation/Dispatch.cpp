/*
 * Runs blocks on the main run loop, on a shared pool of workers or on a SerialQueue's own thread.
 * Main-queue and delayed work goes to RunLoop::main(); the pool and each serial queue keep a deque
 * under a mutex, with a condition variable to wake their threads. Both kinds of worker take a
 * block under the lock and run it through runGuarded with the lock released. At the end they
 * differ: the pool drops waiting blocks, a serial queue runs them first. Blocks from global and
 * from SerialQueue's async and after are counted in one process-wide number.
 */
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/BlocksUnderWay.h"

#include "kit/foundation/ConditionVariable.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/WeakBind.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <deque>
#include <exception>
#include <memory>
#include <thread>
#include <vector>

namespace kit {

namespace {

// An exception leaving a thread's top function would end the process through std::terminate, so it
// is caught, reported on stderr and dropped, and the thread goes on to its next block.
void runGuarded(const std::function<void()>& block, const char* where) {
    try {
        block();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "kit::dispatch: a block on %s threw: %s\n", where, error.what());
    } catch (...) {
        std::fprintf(stderr, "kit::dispatch: a block on %s threw\n", where);
    }
}

std::atomic<std::size_t>& underWay() {
    static std::atomic<std::size_t> count{0};
    return count;
}

// The block, counted under way from now until it has run or been dropped.
std::function<void()> counted(std::function<void()> block) {
    struct Mark {
        Mark() { ++underWay(); }
        ~Mark() { --underWay(); }
        Mark(const Mark&) = delete;
        Mark& operator=(const Mark&) = delete;
    };
    // std::function must be copyable, so the mark sits behind a shared_ptr: copies of the block
    // share one Mark, which counts up once and down when the last copy is destroyed.
    return [mark = std::make_shared<Mark>(), block = std::move(block)] { block(); };
}

// The worker pool behind dispatch::global. Threads start on first use; at process exit the pool
// stops taking work, drops what was not started and waits for the running blocks.
class WorkerPool {
public:
    ~WorkerPool() {
        {
            MutexLock lock(mutex_);
            stopping_ = true;
            queue_.clear();
        }
        wake_.notifyAll();
        for (auto& thread : threads_) {
            if (thread.joinable()) {
                thread.join();
            }
        }
    }

    void add(std::function<void()> block) {
        {
            MutexLock lock(mutex_);
            if (stopping_) {
                return;
            }
            if (threads_.empty()) {
                // hardware_concurrency may return 0 when it cannot tell, which gives 2 threads; 3
                // gives 3 and 16 gives 4.
                unsigned count = std::clamp(std::thread::hardware_concurrency(), 2u, 4u);
                for (unsigned i = 0; i < count; ++i) {
                    threads_.emplace_back([this] { work(); });
                }
            }
            queue_.push_back(std::move(block));
        }
        wake_.notifyOne();
    }

private:
    void work() {
        for (;;) {
            // Declared inside the loop so the block and its captures are destroyed before the
            // thread waits again, which also brings the under-way count down.
            std::function<void()> block;
            {
                UniqueLock lock(mutex_);
                while (!stopping_ && queue_.empty()) {
                    wake_.wait(lock);
                }
                if (stopping_) {
                    return;
                }
                block = std::move(queue_.front());
                queue_.pop_front();
            }
            runGuarded(block, "a worker thread");
        }
    }

    Mutex mutex_;
    ConditionVariable wake_;
    std::deque<std::function<void()>> queue_ KIT_GUARDED_BY(mutex_);
    std::vector<std::thread> threads_ KIT_GUARDED_BY(mutex_);
    bool stopping_ KIT_GUARDED_BY(mutex_) = false;
};

WorkerPool& pool() {
    static WorkerPool workers;
    return workers;
}

} // namespace

namespace dispatch {

void main(std::function<void()> block) {
    RunLoop::main().post(std::move(block));
}

void after(double seconds, std::function<void()> block) {
    RunLoop::main().postAfter(seconds, std::move(block));
}

void global(std::function<void()> block) {
    if (block) {
        pool().add(counted(std::move(block)));
    }
}

std::size_t blocksUnderWay() {
    return underWay().load();
}

bool isMainThread() {
    return RunLoop::main().isLoopThread();
}

void once(OnceFlag& flag, const std::function<void()>& block) {
    // If the block throws, call_once leaves the flag unset and passes the exception on, so a later
    // call tries again.
    std::call_once(flag, [&] {
        if (block) {
            block();
        }
    });
}

} // namespace dispatch

// Shared by the queue object and its thread. threadId is kept apart from thread because the
// destructor moves thread out, and isCurrent must still answer for blocks that run after that.
struct SerialQueue::State {
    std::string label;
    Mutex mutex;
    ConditionVariable wake;
    std::deque<std::function<void()>> queue KIT_GUARDED_BY(mutex);
    bool closing KIT_GUARDED_BY(mutex) = false;
    std::thread thread KIT_GUARDED_BY(mutex);
    std::thread::id threadId KIT_GUARDED_BY(mutex);

    void work() {
        for (;;) {
            std::function<void()> block;
            {
                UniqueLock lock(mutex);
                while (!closing && queue.empty()) {
                    wake.wait(lock);
                }
                if (queue.empty()) {
                    return; // closing, and everything given has run
                }
                block = std::move(queue.front());
                queue.pop_front();
            }
            runGuarded(block, label.c_str());
        }
    }

    // False once closing is set, so nothing joins the queue after the destructor starts; sync
    // relies on this to avoid waiting for a block that will not run.
    bool add(std::function<void()> block) {
        MutexLock lock(mutex);
        if (closing) {
            return false;
        }
        queue.push_back(std::move(block));
        // Signalled under the lock: the block may drop the queue's last owner as soon as it runs.
        wake.notifyOne();
        return true;
    }
};

SerialQueue::SerialQueue(std::string label) : state_(std::make_shared<State>()) {
    state_->label = std::move(label);
    // The thread keeps the state alive, so a queue dropped from one of its own blocks is safe.
    auto state = state_;
    // Held until threadId is stored: work() takes this mutex first, so no block can call isCurrent
    // before the id is there.
    MutexLock lock(state_->mutex);
    state_->thread = std::thread([state] { state->work(); });
    state_->threadId = state_->thread.get_id();
}

SerialQueue::~SerialQueue() {
    std::thread thread;
    {
        MutexLock lock(state_->mutex);
        state_->closing = true;
        // Taken out under the lock but joined after its release, because the worker needs the
        // mutex to drain the queue.
        thread = std::move(state_->thread);
    }
    state_->wake.notifyAll();
    // A thread cannot join itself, so when a block drops its own queue the thread is detached and
    // ends by itself after draining.
    if (thread.get_id() == std::this_thread::get_id()) {
        thread.detach();
    } else if (thread.joinable()) {
        thread.join();
    }
}

const std::string& SerialQueue::label() const {
    return state_->label;
}

void SerialQueue::async(std::function<void()> block) {
    if (block) {
        auto state = state_; // the queue itself may be gone once the block has run
        state->add(counted(std::move(block)));
    }
}

void SerialQueue::after(double seconds, std::function<void()> block) {
    if (!block) {
        return;
    }
    RunLoop::main().postAfter(seconds, kit::weakly(state_, [block = std::move(block)](State& state) {
                                  state.add(counted(block));
                              }));
}

void SerialQueue::sync(const std::function<void()>& block) {
    if (!block) {
        return;
    }
    // Waiting for a block queued behind the current one would deadlock. Run this way, an exception
    // reaches the caller; from another thread it ends in runGuarded.
    if (isCurrent()) {
        block();
        return;
    }
    Mutex doneMutex;
    ConditionVariable doneWake;
    bool done = false;
    // Marks the block done however it ends, so the caller never waits forever.
    struct Done {
        Mutex& mutex;
        ConditionVariable& wake;
        bool& done;
        ~Done() {
            // Notified while the lock is held: the mutex and condition variable live on the
            // caller's stack, and the caller may return once it sees done.
            MutexLock lock(mutex);
            done = true;
            wake.notifyAll();
        }
    };
    bool added = state_->add([&] {
        Done marker{doneMutex, doneWake, done};
        block();
    });
    if (!added) {
        return;
    }
    UniqueLock lock(doneMutex);
    while (!done) {
        doneWake.wait(lock);
    }
}

bool SerialQueue::isCurrent() const {
    MutexLock lock(state_->mutex);
    return state_->threadId == std::this_thread::get_id();
}

} // namespace kit
