// The script scheduler with many periodic procedures that each do a little work every tick: the
// time of one tick should grow with the procedures' own work, no faster. After the runs it prints
// the cost of one procedure at each count and the cost at 2000 procedures as a multiple of the
// cost at 500 (the whole tick at 2000 against the tick at 500: 4.00 is linear). Each count runs
// five times, the runs of the three counts taking turns in a random order, and the figures are
// the medians: on a machine that others share, a change of load then meets every count alike.
#include "engine/script/SSchedulerBuiltins.h"
#include "engine/script/SScriptThreads.h"
#include "tests/script/compiler_fixture.h"
#include "bench/TimesReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace zk;

void BM_PeriodicProceduresTick(benchmark::State& state) {
  const auto procedures = static_cast<int32_t>(state.range(0));
  std::string text = "var a;";
  for (int32_t i = 0; i < procedures; ++i) text += "every 1 do begin a := a + 1; enable; end;";
  test::TCompileFixture fx;
  if (!fx.Compile(text).empty()) {
    state.SkipWithError("the script does not compile");
    return;
  }
  RegisterSchedulerBuiltins();
  StartScript(fx.rt());
  TScriptScheduler& s = ScriptScheduler();
  ResetScheduler(s);
  s.rt = &fx.rt();
  s.running = true;
  int32_t tick = 0;
  // The first ticks make the threads the later ones reuse, as the first seconds of a game do.
  for (int i = 0; i < 2; ++i) {
    s.gameTick = ++tick;
    ScriptTick(s);
  }
  for (auto _ : state) {
    s.gameTick = ++tick;
    ScriptTick(s);
  }
  state.SetItemsProcessed(state.iterations() * procedures);
  s = TScriptScheduler{};
}
BENCHMARK(BM_PeriodicProceduresTick)
    ->Arg(100)
    ->Arg(500)
    ->Arg(2000)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The cost per procedure and the growth from 500 to 2000 procedures.
void PrintGrowth(zk::bench::TBenchTimes& times) {
  // The median of the runs; the time of the one run when repetitions were turned off.
  auto tick = [&](int n) {
    const std::string name = "BM_PeriodicProceduresTick/" + std::to_string(n);
    for (const auto& [run, time] : times)
      if (run.starts_with(name + "/repeats:") && run.ends_with("_median")) return time;
    return times[name];
  };
  for (int n : {100, 500, 2000})
    if (const double t = tick(n); t > 0) std::printf("procedures %d: %.1f ns per procedure\n", n, t * 1000.0 / n);
  const double t500 = tick(500), t2000 = tick(2000);
  if (t500 > 0 && t2000 > 0) std::printf("tick_2000_to_tick_500 %.2f (linear: 4.00, aim: no more than 4)\n", t2000 / t500);
}

}  // namespace

int main(int argc, char** argv) {
  // Flags given on the command line come later and win.
  std::string interleaving = "--benchmark_enable_random_interleaving=true";
  std::vector<char*> args(argv, argv + argc);
  args.insert(args.begin() + (argc > 0 ? 1 : 0), interleaving.data());
  args.push_back(nullptr);
  int count = static_cast<int>(args.size()) - 1;
  return zk::bench::RunBenchmarks(count, args.data(), PrintGrowth);
}
