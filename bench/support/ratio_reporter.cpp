/*
 * Prints results through the console reporter and keeps the adjusted real time of plain runs, in
 * nanoseconds under the benchmark's name, for lookup once the benchmarks have run.
 */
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
    // Aggregates such as means are passed over; a repeated name keeps its last time.
    if (run.iterations > 0 && run.run_type == Run::RT_Iteration)
      m_times[run.benchmark_name()] = run.GetAdjustedRealTime() * nanoseconds_per_unit(run.time_unit);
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
