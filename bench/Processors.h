#pragma once
// The calling thread gets the first of the processors the run was given and a server's threads the
// others (threads take their maker's processors, so a server's connection threads follow), as a
// client and its server on two machines: a server thread woken by a request never takes the
// caller's processor in the middle of its work, nor moves the caller between processors, which
// spread the times of both sides far more than they differ. With a single processor nothing is
// pinned.

#include <sched.h>

namespace pellak::bench {

class Processors {
public:
    Processors() {
        cpu_set_t all;
        CPU_ZERO(&all);
        if (sched_getaffinity(0, sizeof all, &all) != 0 || CPU_COUNT(&all) < 2) {
            return;
        }
        CPU_ZERO(&caller_);
        CPU_ZERO(&others_);
        bool first = true;
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (CPU_ISSET(cpu, &all)) {
                CPU_SET(cpu, first ? &caller_ : &others_);
                first = false;
            }
        }
        split_ = true;
    }
    // Threads made meanwhile (the server's) run on the others' processors.
    void beforeServer() const {
        if (split_) {
            sched_setaffinity(0, sizeof others_, &others_);
        }
    }
    // The calling thread back on its own processor.
    void afterServer() const {
        if (split_) {
            sched_setaffinity(0, sizeof caller_, &caller_);
        }
    }

private:
    cpu_set_t caller_{};
    cpu_set_t others_{};
    bool split_ = false;
};

} // namespace pellak::bench
