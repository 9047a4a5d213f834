#pragma once
// Google Benchmark glue shared by the benchmark programs: every benchmark is
// repeated and reports its best repetition (the machine may be busy with
// other work, which only ever makes a run slower), and the collector keeps
// those best times for the table while progress goes to stderr.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <iostream>
#include <map>
#include <string>
#include <vector>

namespace bench {

inline double Min(const std::vector<double>& v) {
    return *std::min_element(v.begin(), v.end());
}

class Collector final : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            if (run.error_occurred || run.aggregate_name != "min") continue;
            times[run.run_name.str()] =
                run.GetAdjustedRealTime() * 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
        }
    }
    /// The best time in nanoseconds of the first benchmark whose name starts
    /// with `prefix`, or -1 when none ran.
    double Ns(const std::string& prefix) const {
        for (const auto& [name, ns] : times)
            if (name.rfind(prefix, 0) == 0) return ns;
        return -1;
    }

    std::map<std::string, double> times;
};

/// Runs every registered benchmark (as chosen by the command line) with
/// progress on stderr; gives the best times.
inline Collector RunAll(int& argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Collector collector;
    collector.SetOutputStream(&std::cerr);
    collector.SetErrorStream(&std::cerr);
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();
    return collector;
}

/// The sizes of the growth tables, for a BENCHMARK(...)->Apply(...) chain.
inline void AtGrowthSizes(benchmark::internal::Benchmark* b) {
    for (const int entries : {1000, 10000, 100000, 1000000}) b->Arg(entries);
}

}  // namespace bench

/// Appended to a BENCHMARK(...) chain: `repetitions` runs, the best reported.
#define BEST(repetitions) \
    Repetitions(repetitions)->ComputeStatistics("min", bench::Min)->ReportAggregatesOnly(true)
