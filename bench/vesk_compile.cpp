// Compiling and linking generated missions of 20 modules through the compile driver, beside Lua
// 5.4's parser and code generator (`luaL_loadbuffer`, the work of `luac -p` without the start of a
// program) on the same programs in Lua, both in this process: reports the source lines per second
// of both and, when the runs end, each case's ratio (aim: at least 1.0, the compile time linear in
// the source).
//
// Two mixes of lines:
// - "declarations": global variables with a comment each, then 40 functions of 10 lines a module
//   (at 100,000 lines 2 lines in 100 are code);
// - "code": every line in a function. A mission holds at most 65536 words of code, about 10,000
//   lines of this mix, so 100,000 lines of it are ten missions of 10,000 lines compiled in turn.
#include <benchmark/benchmark.h>

#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/TimesReporter.h"
#include "engine/foundation/tsoubor.h"
#include "engine/script/SScriptDriver.h"

namespace {

constexpr int kModules = 20;
constexpr int kFunctionLines = 10;
constexpr int kLinesPerMission = 10000;  // of the code mix: fills some 50,000 of the 65536 words

enum TMix { mixDeclarations = 0, mixCode = 1 };

// One function of 10 lines in VESK, or in Lua when LUA is set.
std::string GenerateFunction(const std::string& name, const std::string& v, bool exported, bool lua) {
  if (lua) {
    return "function " + name + "(p, q)\n  local t\n  t = p * q + " + v +
           "\n  -- a comment line\n  if t > 10 then\n    return t\n  else\n    return q\n  end\nend\n";
  }
  return (exported ? "export function " : "function ") + name + "(p, q);\nvar t;\nbegin\n  t := p * q + " + v +
         ";\n  { a comment line }\n  if t > 10 then\n    result := t\n  else\n    result := q;\nend;\n";
}

// Module M of mission K, of LINES lines in the mix MIX.
std::string GenerateModule(int k, int m, int lines, TMix mix, bool lua) {
  std::string s;
  const std::string mod = std::to_string(k) + "_" + std::to_string(m);
  // The code mix keeps one variable a module for the functions to read.
  const int functions = mix == mixCode ? (lines - 2) / kFunctionLines : 40;
  const int declarations = mix == mixCode ? 1 : (lines - kFunctionLines * functions) / 2;
  for (int i = 0; i < declarations; ++i) {
    const std::string n = std::to_string(i);
    s += lua ? "v" + mod + "_" + n + " = nil\n" : "var v" + mod + "_" + n + ";\n";
    s += (lua ? "-- counter " : "// counter ") + n + " of module " + mod + "\n";
  }
  for (int f = 0; f < functions; ++f)
    s += GenerateFunction("F" + mod + "_" + std::to_string(f), "v" + mod + "_" + std::to_string(f % declarations),
                          f == 0, lua);
  return s;
}

// The missions of a case: their modules' sources, in VESK and in Lua.
struct TCase {
  std::vector<std::vector<std::string>> vesk;  // [mission][module]
  std::vector<std::string> lua;                // a chunk a mission
  int lines = 0;
};

TCase MakeCase(int lines, TMix mix) {
  TCase c;
  c.lines = lines;
  const int missions = mix == mixCode ? (lines + kLinesPerMission - 1) / kLinesPerMission : 1;
  const int perModule = lines / missions / kModules;
  for (int k = 0; k < missions; ++k) {
    c.vesk.emplace_back();
    c.lua.emplace_back();
    for (int m = 0; m < kModules; ++m) {
      c.vesk.back().push_back(GenerateModule(k, m, perModule, mix, false));
      c.lua.back() += GenerateModule(k, m, perModule, mix, true);
    }
  }
  return c;
}

int CountLines(const std::string& s) {
  int n = 0;
  for (char ch : s) n += ch == '\n';
  return n;
}

std::map<std::string, std::string> Files;

// The case's missions through the compile driver, each into a fresh run time.
void BM_CompileVesk(benchmark::State& state) {
  const TCase c = MakeCase(static_cast<int>(state.range(0)), static_cast<TMix>(state.range(1)));
  zk::GetDataFileHooks().LoadGameFile = [](const std::string& name, std::string& bytes) {
    auto it = Files.find(name);
    if (it == Files.end()) return false;
    bytes = it->second;
    return true;
  };
  auto& driver = zk::ScriptDriverState();
  driver.mission = "Bench";
  int64_t compiled = 0, sourceLines = 0;
  for (const auto& mission : c.vesk)
    for (const auto& module : mission) sourceLines += CountLines(module);
  int32_t codeWords = 0;
  for (auto _ : state) {
    for (const auto& mission : c.vesk) {
      state.PauseTiming();
      Files.clear();
      driver.missionSources.clear();
      for (size_t m = 0; m < mission.size(); ++m) {
        const std::string name = "module" + std::to_string(m);
        Files["Missions\\Bench\\" + name + ".src"] = mission[m];
        driver.missionSources.push_back("+" + name);
      }
      auto rt = std::make_unique<zk::TScriptRuntime>();
      state.ResumeTiming();
      if (!zk::CompileMissionSources(*rt)) {
        state.SkipWithError("a generated mission does not compile");
        zk::ResetDataFileHooks();
        return;
      }
      state.PauseTiming();
      codeWords = rt->code.Count();
      zk::FreeScriptState(*rt);
      rt.reset();
      state.ResumeTiming();
    }
    compiled += sourceLines;
  }
  state.counters["lines_per_second"] = benchmark::Counter(static_cast<double>(compiled), benchmark::Counter::kIsRate);
  state.counters["code_words"] = codeWords;  // of the last mission
  state.counters["source_lines"] = static_cast<double>(sourceLines);
  zk::ResetDataFileHooks();
}

// The same programs in Lua through its parser and code generator, each chunk into one state.
void BM_ParseLua(benchmark::State& state) {
  const TCase c = MakeCase(static_cast<int>(state.range(0)), static_cast<TMix>(state.range(1)));
  lua_State* L = luaL_newstate();
  int64_t compiled = 0, sourceLines = 0;
  for (const auto& chunk : c.lua) sourceLines += CountLines(chunk);
  for (auto _ : state) {
    for (const auto& chunk : c.lua) {
      if (luaL_loadbuffer(L, chunk.data(), chunk.size(), "mission") != LUA_OK) {
        state.SkipWithError(lua_tostring(L, -1));
        lua_close(L);
        return;
      }
      lua_settop(L, 0);
    }
    state.PauseTiming();
    lua_gc(L, LUA_GCCOLLECT);
    state.ResumeTiming();
    compiled += sourceLines;
  }
  state.counters["lines_per_second"] = benchmark::Counter(static_cast<double>(compiled), benchmark::Counter::kIsRate);
  lua_close(L);
}

void Cases(benchmark::internal::Benchmark* b) {
  b->ArgNames({"lines", "mix"});
  for (int mix : {mixDeclarations, mixCode})
    for (int lines : {10000, 100000}) b->Args({lines, mix});
}
BENCHMARK(BM_CompileVesk)->Unit(benchmark::kMillisecond)->Apply(Cases);
BENCHMARK(BM_ParseLua)->Unit(benchmark::kMillisecond)->Apply(Cases);

}  // namespace

int main(int argc, char** argv) {
  return zk::bench::RunBenchmarks(argc, argv, [](zk::bench::TBenchTimes& times) {
    for (int mix : {mixDeclarations, mixCode}) {
      for (int lines : {10000, 100000}) {
        const std::string args = "/lines:" + std::to_string(lines) + "/mix:" + std::to_string(mix);
        const auto v = times.find("BM_CompileVesk" + args), l = times.find("BM_ParseLua" + args);
        if (v == times.end() || l == times.end() || v->second <= 0 || l->second <= 0) continue;
        // The reporter keeps the time of one round in the benchmark's unit (ms).
        std::printf("%d lines, %s mix: %.0f lines/s (Lua's parser %.0f lines/s), ratio %.2f (aim 1.0 or more)\n",
                    lines, mix == mixCode ? "code" : "declarations", lines / (v->second / 1e3),
                    lines / (l->second / 1e3), l->second / v->second);
      }
    }
  });
}
