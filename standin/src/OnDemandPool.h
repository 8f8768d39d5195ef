#pragma once
// standin::OnDemandPool: the worker threads of a loopback HTTP server, started as requests come
// rather than all at once, up to the same most. A server started for a few requests then starts
// a thread or two instead of its whole pool (each thread's start and end costs far more than a
// request under the sanitizers), while a burst of held requests still gets as many threads as
// before. Requests beyond the most wait in order for a thread, as in the library's own pool.

#include "kit/foundation/ConditionVariable.h"
#include "kit/foundation/Mutex.h"

#include <httplib.h>

#include <cstddef>
#include <deque>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

namespace standin {

class OnDemandPool final : public httplib::TaskQueue {
public:
    explicit OnDemandPool(std::size_t most) : most_(most < 1 ? 1 : most) {}
    ~OnDemandPool() override { shutdown(); }
    OnDemandPool(const OnDemandPool&) = delete;
    OnDemandPool& operator=(const OnDemandPool&) = delete;

    void enqueue(std::function<void()> job) override {
        kit::MutexLock lock(mutex_);
        jobs_.push_back(std::move(job));
        if (stopping_) {
            return;
        }
        // Each idle thread takes one waiting job; a job no idle thread will take gets a thread of
        // its own while there are fewer than the most.
        if (jobs_.size() > idle_ && workers_.size() < most_) {
            workers_.emplace_back([this] { work(); });
        } else {
            ready_.notifyOne();
        }
    }

    // Lets the threads finish what was queued, then ends them.
    void shutdown() override {
        std::vector<std::thread> workers;
        {
            kit::MutexLock lock(mutex_);
            stopping_ = true;
            workers.swap(workers_);
        }
        ready_.notifyAll();
        for (auto& worker : workers) {
            worker.join();
        }
    }

private:
    void work() {
        kit::UniqueLock lock(mutex_);
        for (;;) {
            ++idle_;
            while (!stopping_ && jobs_.empty()) {
                ready_.wait(lock);
            }
            --idle_;
            if (jobs_.empty()) {
                return;
            }
            std::function<void()> job = std::move(jobs_.front());
            jobs_.pop_front();
            lock.unlock();
            job();
            lock.lock();
        }
    }

    const std::size_t most_;
    kit::Mutex mutex_;
    kit::ConditionVariable ready_;
    std::deque<std::function<void()>> jobs_ KIT_GUARDED_BY(mutex_);
    std::vector<std::thread> workers_ KIT_GUARDED_BY(mutex_);
    std::size_t idle_ KIT_GUARDED_BY(mutex_) = 0;
    bool stopping_ KIT_GUARDED_BY(mutex_) = false;
};

} // namespace standin
