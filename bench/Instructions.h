#pragma once
// The instructions of a benchmark's timed loop, where the processor's clock is too noisy to settle
// a ratio: run under valgrind's callgrind, each run of a loop that marks itself zeroes the counts
// before it and dumps them after it, the dump named "frames N" with the loop's iterations, so a
// frame's instructions are the dump's total over N, its setup left out (the last dump of a
// benchmark is the run it reports). Outside callgrind, or built without valgrind's headers, the
// marks do nothing.
//
//   valgrind --tool=callgrind ./bench_message_centre --benchmark_filter='BM_CentreScrollFrame/60$'
//   grep -H -e '^desc: Trigger' -e '^summary' callgrind.out.PID.*

#include <benchmark/benchmark.h>

#include <string>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define PELLAK_BENCH_CALLGRIND 1
#endif

namespace pellak::bench {

// Before the timed loop.
inline void countInstructionsFromHere() {
#ifdef PELLAK_BENCH_CALLGRIND
    CALLGRIND_ZERO_STATS;
#endif
}

// After it: the counts since countInstructionsFromHere, named with the loop's iterations.
inline void dumpInstructions(const benchmark::State& state) {
#ifdef PELLAK_BENCH_CALLGRIND
    if (RUNNING_ON_VALGRIND) {
        const std::string name = "frames " + std::to_string(state.iterations());
        CALLGRIND_DUMP_STATS_AT(name.c_str());
    }
#else
    (void)state;
#endif
}

} // namespace pellak::bench
