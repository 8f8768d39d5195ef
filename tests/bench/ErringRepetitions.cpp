// A benchmark program whose BM_SecondErrs reports an error in its second repetition alone (run
// with three), beside BM_Steady, which never does: bench/Main.h's exit status is checked against
// it.

#include "bench/Main.h"

namespace {

void BM_SecondErrs(benchmark::State& state) {
    static int repetition = 0;
    if (++repetition == 2) {
        state.SkipWithError("the second repetition lost its way");
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(repetition);
    }
}
BENCHMARK(BM_SecondErrs)->Iterations(2);

void BM_Steady(benchmark::State& state) {
    int value = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(++value);
    }
}
BENCHMARK(BM_Steady)->Iterations(2);

} // namespace

PELLAK_BENCHMARK_MAIN();
