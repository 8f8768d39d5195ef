// Must not compile: a field guarded by a mutex, written and read without it held. The build's
// thread safety analysis stops this; a compile that lets it through means the analysis no longer
// runs, and the annotations on every lock of the system check nothing.

#include "kit/foundation/Mutex.h"

namespace {

class Counter {
public:
    void add() { ++count_; }
    int count() const { return count_; }
    int countHeld() {
        kit::MutexLock hold(mutex_);
        return count_;
    }

private:
    kit::Mutex mutex_;
    int count_ KIT_GUARDED_BY(mutex_) = 0;
};

} // namespace

int unguardedCount() {
    Counter counter;
    counter.add();
    return counter.count() + counter.countHeld();
}
