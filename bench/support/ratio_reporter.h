// A console reporter that also keeps each run's time per iteration, so that
// a benchmark program can print ratios against baselines measured in the
// same run.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>

namespace bench {

class RatioReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& runs) override;
  // Nanoseconds per iteration of a benchmark, or 0 when it did not run.
  double nanoseconds(const std::string& name) const;

private:
  std::map<std::string, double> m_times;
};

// Runs the registered benchmarks with the ratio reporter; call after
// benchmark::Initialize.
RatioReporter& run_with_ratios();

}
