// The script scheduler with many periodic procedures that each do a little work every tick: the
// time of one tick should grow with the procedures' own work, no faster.
#include "engine/script/SSchedulerBuiltins.h"
#include "engine/script/SScriptThreads.h"
#include "tests/script/compiler_fixture.h"

#include <benchmark/benchmark.h>

#include <string>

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
  for (auto _ : state) {
    s.gameTick = ++tick;
    ScriptTick(s);
  }
  state.SetItemsProcessed(state.iterations() * procedures);
  s = TScriptScheduler{};
}
BENCHMARK(BM_PeriodicProceduresTick)->Arg(100)->Arg(500)->Arg(2000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
