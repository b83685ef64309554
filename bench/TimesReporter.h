// A console reporter that keeps every benchmark's real time by name and, after the runs, hands
// them to a closing function that prints figures against each other (a blitter beside memcpy,
// a tick of 2000 procedures beside one of 500), and the main of such a benchmark.
#pragma once
#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace zk::bench {

using TBenchTimes = std::map<std::string, double>;

class TTimesReporter : public benchmark::ConsoleReporter {
 public:
  explicit TTimesReporter(std::function<void(TBenchTimes&)> closing) : closing_(std::move(closing)) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs) times_[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    closing_(times_);
  }

 private:
  std::function<void(TBenchTimes&)> closing_;
  TBenchTimes times_;
};

inline int RunBenchmarks(int argc, char** argv, std::function<void(TBenchTimes&)> closing) {
  benchmark::Initialize(&argc, argv);
  TTimesReporter reporter(std::move(closing));
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

}  // namespace zk::bench
