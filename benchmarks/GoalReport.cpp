/*
 * Wraps the benchmark library's runner. The command line is given default flags for repeated,
 * interleaved rounds, and a ConsoleReporter subclass records each benchmark's median CPU time
 * while still printing the usual table. Afterwards every goal is checked against those medians. A
 * file-level flag, set by --smoke, lets benchmarks make their input small. PageFaultCounter reads
 * the process's fault count when it is built and again when it is destroyed, so it must live
 * across the timed loop.
 */
#include "benchmarks/GoalReport.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <sys/resource.h>

namespace {

// The console table, and the median CPU time of each benchmark in milliseconds.
class MedianCollector : public benchmark::ConsoleReporter {
  public:
    // Called for each batch of runs. Any run with an error marks the whole run as failed, and only
    // the median aggregate is kept, keyed by function name.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred) {
                failed = true;
            } else if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                medians[run.run_name.function_name] = milliseconds(run);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    std::map<std::string, double> medians;
    bool failed = false;

  private:
    // Converts from the run's own time unit: 2500 in microseconds, times 1e3 and divided by 1e6,
    // gives 2.5 ms.
    static double milliseconds(const Run& run) {
        return run.GetAdjustedCPUTime() *
               benchmark::GetTimeUnitMultiplier(benchmark::kMillisecond) /
               benchmark::GetTimeUnitMultiplier(run.time_unit);
    }
};

bool smokeRun = false;

long pageFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Minor and major faults together, counted since the process started; only the difference
    // between two readings is reported.
    return usage.ru_minflt + usage.ru_majflt;
}

} // namespace

bool isSmokeRun() {
    return smokeRun;
}

PageFaultCounter::PageFaultCounter(benchmark::State& state)
    : state_(state), before_(pageFaults()) {}

PageFaultCounter::~PageFaultCounter() {
    // kAvgIterations divides the total by the iteration count, giving faults per iteration.
    state_.counters["faults"] = benchmark::Counter(static_cast<double>(pageFaults() - before_),
                                                   benchmark::Counter::kAvgIterations);
}

int runBenchmarksAgainstGoals(int argc, char** argv, const std::vector<BenchmarkGoal>& goals) {
    std::vector<char*> arguments(argv, argv + argc);
    // The search starts after the program name. Only the first --smoke is removed, and it must go
    // before Initialize, which would otherwise report it as unrecognised.
    const auto smokeFlag = std::find_if(arguments.begin() + 1, arguments.end(), [](const char* a) {
        return std::strcmp(a, "--smoke") == 0;
    });
    const bool smoke = smokeFlag != arguments.end();
    if (smoke) {
        arguments.erase(smokeFlag);
        smokeRun = true;
    }
    char repetitions[] = "--benchmark_repetitions=9";
    char interleaving[] = "--benchmark_enable_random_interleaving=true";
    char aggregatesOnly[] = "--benchmark_display_aggregates_only=true";
    char once[] = "--benchmark_repetitions=1";
    char briefly[] = "--benchmark_min_time=0";
    // Later flags win, so the defaults go before the caller's own.
    arguments.insert(arguments.begin() + 1, {repetitions, interleaving, aggregatesOnly});
    if (smoke) {
        // Placed after the three defaults, so the smoke run's single repetition overrides 9 while
        // the caller's flags still come last.
        arguments.insert(arguments.begin() + 4, {once, briefly});
    }
    int count = static_cast<int>(arguments.size());
    // Follows the argv convention of a terminating null; count does not include it.
    arguments.push_back(nullptr);
    benchmark::Initialize(&count, arguments.data());
    // Initialize removes the flags it knows, so anything left besides the program name stops the
    // run with 2.
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data())) {
        return 2;
    }
    MedianCollector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();

    if (smoke) {
        return collector.failed ? 1 : 0; // one pass to see that each benchmark still checks out
    }
    bool allMet = !collector.failed;
    std::printf("\nmedian CPU time per iteration against each goal\n");
    for (const BenchmarkGoal& goal : goals) {
        const auto measured = collector.medians.find(goal.measured);
        const auto reference = collector.medians.find(goal.reference);
        // A goal whose benchmark or reference did not run is skipped, and it does not count as
        // unmet.
        if (measured == collector.medians.end() ||
            (!goal.reference.empty() && reference == collector.medians.end())) {
            continue; // filtered out of this run
        }
        double figure = measured->second;
        if (goal.reference.empty()) {
            std::printf("%-34s %9.3f ms                      (goal <= %.2f ms): ",
                        goal.measured.c_str(), figure, goal.limit);
        } else {
            // Turns the figure into a ratio: 30 ms against a 4 ms reference gives 7.5, which is
            // met under a limit of 10.
            figure /= reference->second;
            std::printf("%-34s %9.3f ms / %-24s = %6.2f (goal <= %.2f): ", goal.measured.c_str(),
                        measured->second, goal.reference.c_str(), figure, goal.limit);
        }
        const bool met = figure <= goal.limit;
        std::printf("%s\n", met ? "met" : "NOT MET");
        allMet = allMet && met;
    }
    return allMet ? 0 : 1;
}
