#pragma once
// The benchmark programs' main: the benchmarks named on the command line run as the library runs
// them, and a run that reported an error (a walk that lost its way, a process that failed to
// start) ends the program with a failure, where the library would exit 0 and the smoke run pass
// on nothing measured.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace pellak::bench {

// The library's own display, told every run, counting those that ended in an error.
class ErrorCountingReporter : public benchmark::BenchmarkReporter {
public:
    ErrorCountingReporter() : shown_(benchmark::CreateDefaultDisplayReporter()) {}

    bool ReportContext(const Context& context) override { return shown_->ReportContext(context); }
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            errors_ += run.error_occurred ? 1 : 0;
        }
        shown_->ReportRuns(runs);
    }
    void Finalize() override { shown_->Finalize(); }

    int errors() const { return errors_; }

private:
    std::unique_ptr<benchmark::BenchmarkReporter> shown_;
    int errors_ = 0;
};

// Runs the benchmarks the command line names; 1 when one of them reported an error or the command
// line was not understood, 0 otherwise.
inline int runBenchmarks(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    ErrorCountingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.errors() > 0 ? 1 : 0;
}

} // namespace pellak::bench

// A benchmark program's main when it has nothing to do before or after its runs.
#define PELLAK_BENCHMARK_MAIN()                                                                              \
    int main(int argc, char** argv) {                                                                        \
        return pellak::bench::runBenchmarks(argc, argv);                                                     \
    }                                                                                                        \
    int main(int, char**)
