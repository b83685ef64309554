// The script machine's dispatch loop on a counting loop over global variables, and the same loop
// in the Lua 5.4 interpreter as the reference (when lua5.4 is installed): compare their times.
#include "engine/script/SScriptVM.h"
#include "tests/script/script_machine.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

using namespace zk;

constexpr int32_t kLoops = 2000000;

void BM_ScriptMachineLoop(benchmark::State& state) {
  auto rt = std::make_unique<TScriptRuntime>();
  auto thread = std::make_unique<TScriptThread>();
  test::EmitForLoop(rt->code, TOpcode::FOR_TO, 1, kLoops);  // GLOBAL 2 sums 1 to kLoops
  rt->memory.globalCount = 2;
  int64_t instructions = 0;
  for (auto _ : state) {
    rt->memory.AllocateScriptVariables();
    rt->memory.globals[1] = TScriptValue::Integer(0);
    TProcedureNode node;
    StartThreadAt(*thread, node);
    while (thread->alive) {
      RunScriptThread(*rt, *thread);
      ++instructions;
    }
    benchmark::DoNotOptimize(rt->memory.globals[1]);
  }
  state.SetItemsProcessed(instructions);
}
BENCHMARK(BM_ScriptMachineLoop)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LuaReferenceLoop(benchmark::State& state) {
  const std::string command = "lua5.4 -e 'sum = 0 for i = 1, " + std::to_string(kLoops) +
                              " do sum = sum + i end' >/dev/null 2>&1";
  if (std::system("command -v lua5.4 >/dev/null 2>&1") != 0) {
    state.SkipWithError("lua5.4 is not installed");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(std::system(command.c_str()));
}
BENCHMARK(BM_LuaReferenceLoop)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
