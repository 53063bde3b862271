#include "ratio_reporter.h"

namespace bench {
namespace {

double nanoseconds_per_unit(benchmark::TimeUnit unit)
{
  switch (unit) {
  case benchmark::kSecond:
    return 1e9;
  case benchmark::kMillisecond:
    return 1e6;
  case benchmark::kMicrosecond:
    return 1e3;
  default:
    return 1;
  }
}

}

void RatioReporter::ReportRuns(const std::vector<Run>& runs)
{
  ConsoleReporter::ReportRuns(runs);
  for (const Run& run : runs) {
    if (run.iterations > 0 && run.run_type == Run::RT_Iteration) {
      // With --benchmark_repetitions the fastest repetition counts: on a
      // busy machine the others measure the neighbours.
      double time = run.GetAdjustedRealTime() * nanoseconds_per_unit(run.time_unit);
      auto [entry, added] = m_times.emplace(run.benchmark_name(), time);
      if (!added && time < entry->second)
        entry->second = time;
    }
  }
}

double RatioReporter::nanoseconds(const std::string& name) const
{
  auto found = m_times.find(name);
  return found == m_times.end() ? 0 : found->second;
}

RatioReporter& run_with_ratios()
{
  static RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  return reporter;
}

}
