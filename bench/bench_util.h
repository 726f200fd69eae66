// Shared by the benchmarks: a console reporter that also keeps the real time
// per iteration of every run by name, so that a benchmark's main can print the
// ratios it exists for.
#pragma once
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace benchutil {

class TimeCollector : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration && r.iterations > 0) times[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  // Time (in the benchmark's unit) of the last run whose name begins with
  // `prefix`, 0 when there is none.
  double time(std::string_view prefix) const {
    double t = 0;
    for (const auto& [name, v] : times)
      if (name.rfind(prefix, 0) == 0) t = v;
    return t;
  }
  double ratio(std::string_view a, std::string_view b) const {
    const double tb = time(b);
    return tb > 0 ? time(a) / tb : 0.0;
  }

  std::map<std::string, double> times;
};

}  // namespace benchutil
