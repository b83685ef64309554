// Compiling and linking a generated mission of 20 modules through the compile driver, of 10,000
// and of 100,000 lines, beside `luac -p` (Lua 5.4's parser and code generator, started as its own
// program) on the same program in Lua: reports the source lines per second of both and, when the
// runs end, each size's ratio (aim: at least 1.0 at both sizes, the compile time linear in the
// source).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include <unistd.h>

#include "bench/TimesReporter.h"
#include "engine/foundation/tsoubor.h"
#include "engine/script/SScriptDriver.h"

namespace {

std::map<int, double> LuacLinesPerSecond;  // by the lines of the mission

constexpr int kModules = 20;
constexpr int kFunctionsPerModule = 40;  // 10 lines each: 800 functions fit the 65536-word code buffer

// One module of LINES lines: declarations of variables and comments, then 40 functions of 10
// lines each. The same program in Lua 5.4 (global variables for the declarations) when LUA is set.
std::string GenerateModule(int m, int lines, bool lua) {
  std::string s;
  const std::string mod = std::to_string(m);
  const int declarations = (lines - 10 * kFunctionsPerModule) / 2;
  for (int i = 0; i < declarations; ++i) {
    const std::string n = std::to_string(i);
    s += lua ? "v" + mod + "_" + n + " = nil\n" : "var v" + mod + "_" + n + ";\n";
    s += (lua ? "-- counter " : "// counter ") + n + " of module " + mod + "\n";
  }
  for (int f = 0; f < kFunctionsPerModule; ++f) {
    const std::string name = "F" + mod + "_" + std::to_string(f), v = "v" + mod + "_" + std::to_string(f % declarations);
    if (lua) {
      s += "function " + name + "(p, q)\n  local t\n  t = p * q + " + v +
           "\n  -- a comment line\n  if t > 10 then\n    return t\n  else\n    return q\n  end\nend\n";
    } else {
      s += (f == 0 ? "export function " : "function ") + name + "(p, q);\nvar t;\nbegin\n  t := p * q + " + v +
           ";\n  { a comment line }\n  if t > 10 then\n    result := t\n  else\n    result := q;\nend;\n";
    }
  }
  return s;
}

// The mission of the benchmark's argument (its lines) through the compile driver; then `luac -p`
// on the same program in Lua, as the reference, when luac5.4 is installed.
void BM_CompileGeneratedMission(benchmark::State& state) {
  const int lines = static_cast<int>(state.range(0)), perModule = lines / kModules;
  static std::map<std::string, std::string> files;
  files.clear();
  auto& driver = zk::ScriptDriverState();
  driver.mission = "Bench";
  driver.missionSources.clear();
  for (int m = 0; m < kModules; ++m) {
    const std::string name = "module" + std::to_string(m);
    files["Missions\\Bench\\" + name + ".src"] = GenerateModule(m, perModule, false);
    driver.missionSources.push_back("+" + name);
  }
  zk::GetDataFileHooks().LoadGameFile = [](const std::string& name, std::string& bytes) {
    auto it = files.find(name);
    if (it == files.end()) return false;
    bytes = it->second;
    return true;
  };
  auto rt = std::make_unique<zk::TScriptRuntime>();
  int64_t compiled = 0;
  for (auto _ : state) {
    if (!zk::CompileMissionSources(*rt)) {
      state.SkipWithError("the generated mission does not compile");
      break;
    }
    compiled += kModules * perModule;
  }
  state.counters["lines_per_second"] = benchmark::Counter(static_cast<double>(compiled), benchmark::Counter::kIsRate);
  state.counters["code_words"] = rt->code.Count();
  zk::FreeScriptState(*rt);
  zk::ResetDataFileHooks();
  // The reference: luac -p on the Lua modules, the fastest of a few runs.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("zk_bench_vesk_compile_" + std::to_string(static_cast<long>(getpid())));
  std::filesystem::create_directories(dir);
  // One file of all the modules: luac5.4 given several files with -p frees one of its buffers twice.
  const std::filesystem::path file = dir / "mission.lua";
  {
    std::ofstream lua(file, std::ios::binary);
    for (int m = 0; m < kModules; ++m) lua << GenerateModule(m, perModule, true);
  }
  const std::string command = "luac5.4 -p " + file.string() + " 2>/dev/null";
  double best = 0;
  for (int run = 0; run < 5; ++run) {
    const auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) {
      best = 0;
      break;
    }
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (best == 0 || s < best) best = s;
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  if (best > 0) {
    const double lua = kModules * perModule / best;
    state.counters["luac_lines_per_second"] = lua;
    LuacLinesPerSecond[lines] = lua;
  }
}
BENCHMARK(BM_CompileGeneratedMission)->Unit(benchmark::kMillisecond)->Arg(10000)->Arg(100000);

}  // namespace

int main(int argc, char** argv) {
  return zk::bench::RunBenchmarks(argc, argv, [](zk::bench::TBenchTimes& times) {
    for (const auto& [lines, lua] : LuacLinesPerSecond) {
      const auto it = times.find("BM_CompileGeneratedMission/" + std::to_string(lines));
      if (it == times.end() || it->second <= 0) continue;
      // The reporter keeps the time of one compile in the benchmark's unit (ms).
      const double vesk = lines / (it->second / 1e3);
      std::printf("%d lines: %.0f lines/s (luac -p %.0f lines/s), ratio %.2f (aim 1.0 or more)\n", lines, vesk, lua,
                  vesk / lua);
    }
  });
}
