// A benchmark program's exit status (bench/Main.h): an error in any repetition fails the program
// under every output flag, though the aggregates the flags ask for leave that repetition out.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// A status of -1 means no exit code was had, so it matches neither the 0 nor the 1 the tests
// expect.
struct Ran {
    int status = -1;
    std::string shown;
};

Ran run(const std::string& arguments) {
    // The process id keeps test processes running side by side from overwriting each other's
    // output; within one process the name is reused, so runs must follow one another.
    const std::filesystem::path shown =
        std::filesystem::temp_directory_path() / ("bench_main_tests_" + std::to_string(::getpid()) + ".txt");
    // Three repetitions let BM_SecondErrs reach its failing second one. The arguments stay
    // unquoted so that the shell splits them and an empty flag disappears. Only standard output is
    // kept, without colour codes, which could otherwise stand before the names that
    // repetitionLines expects at a line's start.
    const std::string command = std::string("'") + PELLAK_ERRING_BENCHMARK +
                                "' --benchmark_color=false --benchmark_repetitions=3 " + arguments + " >'" +
                                shown.string() + "' 2>/dev/null";
    const int status = std::system(command.c_str());
    Ran ran;
    // std::system answers a wait status, not the exit code: on Linux an exit with 1 arrives as
    // 256, which WEXITSTATUS turns back into 1.
    ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(shown);
    std::ostringstream text;
    text << in.rdbuf();
    ran.shown = text.str();
    std::filesystem::remove(shown);
    return ran;
}

// How many lines name the benchmark's repetitions themselves, not an aggregate of them.
int repetitionLines(const std::string& shown, const std::string& name) {
    std::istringstream lines(shown);
    int count = 0;
    for (std::string line; std::getline(lines, line);) {
        // The space after the 2 shuts out aggregates such as "BM_Steady/iterations:2_mean"; rfind
        // from position 0 matches at the line's start alone.
        count += line.rfind(name + "/iterations:2 ", 0) == 0 ? 1 : 0;
    }
    return count;
}

int occurrences(const std::string& text, const std::string& part) {
    int count = 0;
    // The search resumes behind each match, so overlapping ones count once; `part` must not be
    // empty, or the position would never advance.
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) {
        ++count;
    }
    return count;
}

struct OutputCase {
    const char* name;
    const char* flag;
    bool aggregatesOnly;
};

class BenchmarkExit : public testing::TestWithParam<OutputCase> {};

TEST_P(BenchmarkExit, FailsWhenItsSecondRepetitionErrs) {
    const Ran ran = run(std::string("--benchmark_filter=BM_SecondErrs ") + GetParam().flag);
    EXPECT_EQ(ran.status, 1) << ran.shown;
    // The failure says why, whatever else is left out.
    EXPECT_NE(ran.shown.find("the second repetition lost its way"), std::string::npos) << ran.shown;
    EXPECT_NE(ran.shown.find("BM_SecondErrs/iterations:2_mean"), std::string::npos) << ran.shown;
}

TEST_P(BenchmarkExit, PassesWithoutAnErrorShowingWhatTheFlagAsks) {
    const Ran ran = run(std::string("--benchmark_filter=BM_Steady ") + GetParam().flag);
    EXPECT_EQ(ran.status, 0) << ran.shown;
    EXPECT_EQ(repetitionLines(ran.shown, "BM_Steady"), GetParam().aggregatesOnly ? 0 : 3) << ran.shown;
    EXPECT_NE(ran.shown.find("BM_Steady/iterations:2_median"), std::string::npos) << ran.shown;
}

// The bare flag must act like "=true", and "=false" like no flag at all. Each case's name becomes
// part of its test's name, so it must be unique and hold no spaces or dashes.
INSTANTIATE_TEST_SUITE_P(
    Flags, BenchmarkExit,
    testing::Values(OutputCase{"EveryRun", "", false},
                    OutputCase{"ReportAggregatesOnly", "--benchmark_report_aggregates_only=true", true},
                    OutputCase{"DisplayAggregatesOnly", "--benchmark_display_aggregates_only=true", true},
                    OutputCase{"DisplayAggregatesOnlyBare", "--benchmark_display_aggregates_only", true},
                    OutputCase{"ReportAggregatesOnlyOff", "--benchmark_report_aggregates_only=false", false}),
    [](const testing::TestParamInfo<OutputCase>& info) { return std::string(info.param.name); });

TEST(BenchmarkFile, OfAggregatesAloneStillFails) {
    const std::filesystem::path out =
        std::filesystem::temp_directory_path() / ("bench_main_tests_" + std::to_string(::getpid()) + ".json");
    const Ran ran =
        run("--benchmark_filter=BM_SecondErrs --benchmark_report_aggregates_only=true --benchmark_out=" +
            out.string());
    std::ifstream in(out);
    std::ostringstream file;
    file << in.rdbuf();
    std::filesystem::remove(out);
    // The file holds the aggregates and the repetition that errored, not the others.
    EXPECT_EQ(ran.status, 1);
    // The library's default aggregates: mean, median, standard deviation and coefficient of
    // variation.
    EXPECT_EQ(occurrences(file.str(), "\"run_type\": \"aggregate\""), 4) << file.str();
    EXPECT_EQ(occurrences(file.str(), "\"run_type\": \"iteration\""), 1) << file.str();
    EXPECT_EQ(occurrences(file.str(), "\"error_message\": \"the second repetition lost its way\""), 1)
        << file.str();
}

} // namespace
