#pragma once

// A mutex the compiler checks. clang's thread safety analysis (-Wthread-safety) reads these
// annotations: a field marked KIT_GUARDED_BY(m) read or written without m held, a function marked
// KIT_REQUIRES(m) called without it, or a lock left held at the end of a scope, stop the build.
// libstdc++'s std::mutex and std::lock_guard carry no annotations, so the analysis cannot see
// them; every lock of the system is a kit::Mutex taken through kit::MutexLock or kit::UniqueLock.
// Other compilers read the annotations as nothing.

#include <mutex>

#if defined(__clang__)
#define KIT_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define KIT_THREAD_ANNOTATION(x)
#endif

#define KIT_CAPABILITY(x) KIT_THREAD_ANNOTATION(capability(x))
#define KIT_SCOPED_CAPABILITY KIT_THREAD_ANNOTATION(scoped_lockable)
#define KIT_GUARDED_BY(x) KIT_THREAD_ANNOTATION(guarded_by(x))
#define KIT_PT_GUARDED_BY(x) KIT_THREAD_ANNOTATION(pt_guarded_by(x))
#define KIT_REQUIRES(...) KIT_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
#define KIT_ACQUIRE(...) KIT_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define KIT_RELEASE(...) KIT_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
#define KIT_TRY_ACQUIRE(...) KIT_THREAD_ANNOTATION(try_acquire_capability(__VA_ARGS__))
#define KIT_EXCLUDES(...) KIT_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
#define KIT_RETURN_CAPABILITY(x) KIT_THREAD_ANNOTATION(lock_returned(x))
#define KIT_NO_THREAD_SAFETY_ANALYSIS KIT_THREAD_ANNOTATION(no_thread_safety_analysis)

namespace kit {

class ConditionVariable;

class KIT_CAPABILITY("mutex") Mutex {
public:
    Mutex() = default;
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void lock() KIT_ACQUIRE() { mutex_.lock(); }
    void unlock() KIT_RELEASE() { mutex_.unlock(); }

private:
    friend class ConditionVariable;
    std::mutex mutex_;
};

// Holds a mutex for the scope it lives in.
class KIT_SCOPED_CAPABILITY MutexLock {
public:
    explicit MutexLock(Mutex& mutex) KIT_ACQUIRE(mutex) : mutex_(mutex) { mutex_.lock(); }
    ~MutexLock() KIT_RELEASE() { mutex_.unlock(); }
    MutexLock(const MutexLock&) = delete;
    MutexLock& operator=(const MutexLock&) = delete;

private:
    Mutex& mutex_;
};

// Holds a mutex for its scope, and may let it go and take it again inside it (around work that
// must not run under the lock, or while a condition variable waits).
class KIT_SCOPED_CAPABILITY UniqueLock {
public:
    explicit UniqueLock(Mutex& mutex) KIT_ACQUIRE(mutex) : mutex_(mutex) { mutex_.lock(); }
    ~UniqueLock() KIT_RELEASE() {
        if (held_) {
            mutex_.unlock();
        }
    }
    UniqueLock(const UniqueLock&) = delete;
    UniqueLock& operator=(const UniqueLock&) = delete;

    void lock() KIT_ACQUIRE() {
        mutex_.lock();
        held_ = true;
    }
    void unlock() KIT_RELEASE() {
        held_ = false;
        mutex_.unlock();
    }

private:
    friend class ConditionVariable;
    Mutex& mutex_;
    bool held_ = true;
};

// A value and the lock that guards it: process-wide state kept behind one accessor.
template <class T> struct Guarded {
    Mutex mutex;
    T value KIT_GUARDED_BY(mutex){};
};

} // namespace kit
