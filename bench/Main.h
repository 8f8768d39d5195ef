#pragma once
// The benchmark programs' main: the benchmarks named on the command line run as the library runs
// them, and a run that reported an error (a walk that lost its way, a process that failed to
// start) ends the program with a failure, where the library would exit 0 and the smoke run pass
// on nothing measured.
//
// Under --benchmark_report_aggregates_only or --benchmark_display_aggregates_only the library
// hands its reporters the aggregates alone, which leave out a repetition that errored: a program
// would pass with one of five repetitions lost. So those two flags are taken off the command line
// here (and out of the library's reading of the environment) and applied by the reporters below,
// which are told every run and count the errors among them. A benchmark must not ask for
// aggregates only on its own registration: the library would hide its repetitions again.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pellak::bench {

// A yes-or-no flag's value read as the library reads it: no value, or anything but 0, f, n,
// false, no and off (in any case).
inline bool flagIsOn(std::string_view value) {
    std::string lower(value);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return !(lower == "0" || lower == "f" || lower == "n" || lower == "false" || lower == "no" ||
             lower == "off");
}

// What follows `--<name>` in an argument: "" for the bare flag, the value after `=`, nothing when
// the argument is another one.
inline std::optional<std::string_view> flagValue(std::string_view argument, std::string_view name) {
    if (!argument.starts_with("--") || argument.substr(2, name.size()) != name) {
        return std::nullopt;
    }
    const std::string_view rest = argument.substr(2 + name.size());
    if (rest.empty()) {
        return rest;
    }
    if (rest.front() != '=') {
        return std::nullopt;
    }
    return rest.substr(1);
}

// The flag's value from the environment the library reads it from (BENCHMARK_<NAME>).
inline std::optional<std::string> environmentFlag(std::string_view name) {
    std::string variable(name);
    std::transform(variable.begin(), variable.end(), variable.begin(),
                   [](unsigned char c) { return std::toupper(c); });
    const char* value = std::getenv(variable.c_str());
    return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

// Hands every run on to the reporter it wraps, or the aggregates alone (with the runs that
// errored, so a failure still says why) when told to, as the library would; counts the runs that
// ended in an error.
class ErrorCountingReporter : public benchmark::BenchmarkReporter {
public:
    ErrorCountingReporter(std::unique_ptr<benchmark::BenchmarkReporter> shown, bool aggregatesOnly)
        : shown_(std::move(shown)), aggregatesOnly_(aggregatesOnly) {}

    bool ReportContext(const Context& context) override {
        // The library points the file reporter at the file it opened.
        shown_->SetOutputStream(&GetOutputStream());
        shown_->SetErrorStream(&GetErrorStream());
        return shown_->ReportContext(context);
    }

    // The library reports a benchmark's repetitions in one call and their aggregates, when there
    // are any (two or more repetitions that did not error), in the next.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            errors_ += run.error_occurred ? 1 : 0;
        }
        if (!aggregatesOnly_) {
            shown_->ReportRuns(runs);
            return;
        }
        const bool aggregates = !runs.empty() && std::all_of(runs.begin(), runs.end(), [](const Run& run) {
            return run.run_type == Run::RT_Aggregate;
        });
        if (!aggregates) {
            showHeld();
            held_ = runs;
            return;
        }
        std::vector<Run> errored;
        std::copy_if(held_.begin(), held_.end(), std::back_inserter(errored),
                     [](const Run& run) { return run.error_occurred; });
        held_.clear();
        if (!errored.empty()) {
            shown_->ReportRuns(errored);
        }
        shown_->ReportRuns(runs);
    }

    void Finalize() override {
        showHeld();
        shown_->Finalize();
    }

    int errors() const { return errors_; }

private:
    // Repetitions that no aggregates followed are shown as they are.
    void showHeld() {
        if (!held_.empty()) {
            shown_->ReportRuns(held_);
            held_.clear();
        }
    }

    std::unique_ptr<benchmark::BenchmarkReporter> shown_;
    bool aggregatesOnly_;
    std::vector<Run> held_;
    int errors_ = 0;
};

// The file reporter the library would make for --benchmark_out_format, or none for a format it
// does not know (the library then refuses it itself).
inline std::unique_ptr<benchmark::BenchmarkReporter> fileReporter(std::string_view format) {
    if (format == "json") {
        return std::make_unique<benchmark::JSONReporter>();
    }
    if (format == "console") {
        return std::make_unique<benchmark::ConsoleReporter>(benchmark::ConsoleReporter::OO_None);
    }
    if (format == "csv") {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
        return std::make_unique<benchmark::CSVReporter>();
#pragma GCC diagnostic pop
    }
    return nullptr;
}

// Runs the benchmarks the command line names; 1 when a run of one of them (any repetition)
// reported an error or the command line was not understood, 0 otherwise.
inline int runBenchmarks(int argc, char** argv) {
    constexpr std::string_view kReportAggregatesOnly = "benchmark_report_aggregates_only";
    constexpr std::string_view kDisplayAggregatesOnly = "benchmark_display_aggregates_only";
    bool reportAggregatesOnly = flagIsOn(environmentFlag(kReportAggregatesOnly).value_or("false"));
    bool displayAggregatesOnly = flagIsOn(environmentFlag(kDisplayAggregatesOnly).value_or("false"));
    std::string out = environmentFlag("benchmark_out").value_or("");
    std::string outFormat = environmentFlag("benchmark_out_format").value_or("json");
    std::vector<char*> arguments{argv, argv + argc};
    auto taken = [&](std::string_view argument) {
        if (const auto value = flagValue(argument, kReportAggregatesOnly)) {
            reportAggregatesOnly = flagIsOn(*value);
            return true;
        }
        if (const auto value = flagValue(argument, kDisplayAggregatesOnly)) {
            displayAggregatesOnly = flagIsOn(*value);
            return true;
        }
        if (const auto value = flagValue(argument, "benchmark_out"); value && !value->empty()) {
            out = *value;
        } else if (const auto format = flagValue(argument, "benchmark_out_format");
                   format && !format->empty()) {
            outFormat = *format;
        }
        return false;
    };
    if (!arguments.empty()) {
        arguments.erase(std::remove_if(arguments.begin() + 1, arguments.end(), taken), arguments.end());
    }
    // Last, so that they win over the environment the library has read already.
    static char reportEveryRun[] = "--benchmark_report_aggregates_only=false";
    static char displayEveryRun[] = "--benchmark_display_aggregates_only=false";
    arguments.push_back(reportEveryRun);
    arguments.push_back(displayEveryRun);
    int count = static_cast<int>(arguments.size());
    arguments.push_back(nullptr);

    benchmark::Initialize(&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data())) {
        return 1;
    }
    ErrorCountingReporter display(
        std::unique_ptr<benchmark::BenchmarkReporter>(benchmark::CreateDefaultDisplayReporter()),
        reportAggregatesOnly || displayAggregatesOnly);
    std::unique_ptr<ErrorCountingReporter> file;
    if (reportAggregatesOnly && !out.empty()) {
        if (auto shown = fileReporter(outFormat)) {
            file = std::make_unique<ErrorCountingReporter>(std::move(shown), true);
        }
    }
    benchmark::RunSpecifiedBenchmarks(&display, file.get());
    benchmark::Shutdown();
    return display.errors() > 0 ? 1 : 0;
}

} // namespace pellak::bench

// A benchmark program's main when it has nothing to do before or after its runs.
#define PELLAK_BENCHMARK_MAIN()                                                                              \
    int main(int argc, char** argv) {                                                                        \
        return pellak::bench::runBenchmarks(argc, argv);                                                     \
    }                                                                                                        \
    int main(int, char**)
