// Compiling and linking a generated mission of 20 modules and 20,000 lines through the compile
// driver; reports source lines per second.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>

#include "engine/foundation/tsoubor.h"
#include "engine/script/SScriptDriver.h"

namespace {

constexpr int kModules = 20;
constexpr int kLinesPerModule = 1000;

// One module: 600 lines of declarations and comments, then 40 functions of 10 lines each (the
// code of 20,000 such lines fits the 65536-word code buffer).
std::string GenerateModule(int m) {
  std::string s;
  for (int i = 0; i < 300; ++i) {
    s += "var v" + std::to_string(m) + "_" + std::to_string(i) + ";\n";
    s += "// counter " + std::to_string(i) + " of module " + std::to_string(m) + "\n";
  }
  for (int f = 0; f < 40; ++f) {
    const std::string name = "F" + std::to_string(m) + "_" + std::to_string(f);
    s += (f == 0 ? "export function " : "function ") + name + "(p, q);\n";
    s += "var t;\n";
    s += "begin\n";
    s += "  t := p * q + v" + std::to_string(m) + "_" + std::to_string(f) + ";\n";
    s += "  { a comment line }\n";
    s += "  if t > 10 then\n";
    s += "    result := t\n";
    s += "  else\n";
    s += "    result := q;\n";
    s += "end;\n";
  }
  return s;
}

void BM_CompileGeneratedMission(benchmark::State& state) {
  static std::map<std::string, std::string> files;
  auto& driver = zk::ScriptDriverState();
  driver.mission = "Bench";
  driver.missionSources.clear();
  for (int m = 0; m < kModules; ++m) {
    const std::string name = "module" + std::to_string(m);
    files["Missions\\Bench\\" + name + ".src"] = GenerateModule(m);
    driver.missionSources.push_back("+" + name);
  }
  zk::GetDataFileHooks().LoadGameFile = [](const std::string& name, std::string& bytes) {
    auto it = files.find(name);
    if (it == files.end()) return false;
    bytes = it->second;
    return true;
  };
  auto rt = std::make_unique<zk::TScriptRuntime>();
  int64_t lines = 0;
  for (auto _ : state) {
    if (!zk::CompileMissionSources(*rt)) {
      state.SkipWithError("the generated mission does not compile");
      break;
    }
    lines += kModules * kLinesPerModule;
  }
  state.counters["lines_per_second"] = benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsRate);
  state.counters["code_words"] = rt->code.Count();
  zk::FreeScriptState(*rt);
  zk::ResetDataFileHooks();
}
BENCHMARK(BM_CompileGeneratedMission)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
