#pragma once

// The process-wide instance of a class, made on first use and dropped on request (its
// sharedInstance and distroyInstance), safe to ask for from any thread.

#include "kit/foundation/Mutex.h"

#include <memory>
#include <utility>

namespace kit {

template <class T> class SharedInstance {
public:
    // The instance; make() makes it when there is none (under the lock: it must not ask for the
    // instance itself).
    template <class Make> std::shared_ptr<T> get(Make&& make) {
        MutexLock lock(mutex_);
        if (!instance_) {
            instance_ = std::forward<Make>(make)();
        }
        return instance_;
    }

    // The instance there is, made or set, or null.
    std::shared_ptr<T> current() {
        MutexLock lock(mutex_);
        return instance_;
    }

    // Puts another in its place. The one replaced is let go outside the lock, so its destructor
    // may ask for the instance again.
    void set(std::shared_ptr<T> instance) {
        std::shared_ptr<T> replaced; // let go after the lock
        MutexLock lock(mutex_);
        replaced = std::exchange(instance_, std::move(instance));
    }

    void reset() { set(nullptr); }

private:
    Mutex mutex_;
    std::shared_ptr<T> instance_ KIT_GUARDED_BY(mutex_);
};

// The one SharedInstance<T> of the process (never destroyed: other threads may ask for it while
// the process exits).
template <class T> SharedInstance<T>& sharedInstanceOf() {
    static auto* shared = new SharedInstance<T>();
    return *shared;
}

} // namespace kit
