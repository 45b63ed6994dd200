#pragma once
// Prints the runs as usual and keeps each benchmark's time per iteration, in
// seconds, for the ratios printed after the run. CPU time holds steady on a
// machine busy with other work; real time is kept for goals stated in seconds.
#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace quorvel {

class Recorder : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
      double unit = benchmark::GetTimeUnitMultiplier(run.time_unit);
      seconds[run.benchmark_name()] = run.GetAdjustedCPUTime() / unit;
      realSeconds[run.benchmark_name()] = run.GetAdjustedRealTime() / unit;
    }
  }
  std::map<std::string, double> seconds;
  std::map<std::string, double> realSeconds;
};

// A benchmark program's main: the benchmarks the command line selects, run
// after `prepare` (what they run on is built before any timing), then the
// summary's figures and goals; its value is the exit status.
inline int RunBenchmarks(int argc, char** argv, const std::function<void()>& prepare,
                         const std::function<int(const Recorder&)>& summarise) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  prepare();
  Recorder recorder;
  benchmark::RunSpecifiedBenchmarks(&recorder);
  return summarise(recorder);
}

}  // namespace quorvel
