// The same small programs in VESK and in Lua 5.4, one pair after the other in the same run:
// recursive calls, a tight integer loop, string building, list building and sorting. Each Lua
// benchmark carries the counter vesk_per_lua (the VESK program's time over the Lua program's), and
// a summary of all pairs is printed when the program ends.
//
// Both sides are timed by the processor time of the running thread, so that other work on a busy
// machine does not count against either.
//
// The VESK side compiles its program once through the compile driver and then runs the starting
// block through the scheduler's thread loop; the Lua side loads its chunk once and calls it.
#include "engine/script/SScriptThreads.h"
#include "engine/script/SScriptVM.h"
#include "tests/script/compiler_fixture.h"

#include <benchmark/benchmark.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <string>

namespace {

using namespace zk;

struct TProgram {
  const char* name;
  const char* vesk;  // a mission module; its starting block leaves the answer in r
  const char* lua;   // a chunk that returns the answer (as the same text)
};

const TProgram kPrograms[] = {
    {"fib27",
     R"(var r;
function Fib(n); begin if n < 2 then result := n else result := Fib(n - 1) + Fib(n - 2); end;
starting r := Fib(27);
)",
     R"(local function fib(n) if n < 2 then return n else return fib(n - 1) + fib(n - 2) end end
return tostring(fib(27)))"},
    {"int_loop",
     R"(var r;
starting var i, s; begin
  s := 0;
  for i := 1 to 3000000 do s := s + i mod 7;
  r := s;
end;
)",
     R"(local s = 0
for i = 1, 3000000 do s = s + i % 7 end
return tostring(s))"},
    {"string_build",
     R"(var r;
starting var i, s; begin
  s := '';
  for i := 1 to 5000 do s := s & i & ',';
  r := s;
end;
)",
     R"(local s = ''
for i = 1, 5000 do s = s .. i .. ',' end
return s)"},
    {"string_append",
     R"(var r;
starting var i, s, piece; begin
  s := '';
  piece := 'piece,';
  for i := 1 to 20000 do s := s & piece;
  r := s;
end;
)",
     R"(local s = ''
local piece = 'piece,'
for i = 1, 20000 do s = s .. piece end
return s)"},
    {"list_sort",
     R"(var r;
function QSort(l);
var pivot, less, more, x, first;
begin
  less := [];
  more := [];
  first := true;
  for x in l do
    if first then begin pivot := x; first := false; end
    else if x < pivot then less := less ^ [x]
    else more := more ^ [x];
  if first then result := []
  else result := QSort(less) ^ [pivot] ^ QSort(more);
end;
starting var i, seed, l, s; begin
  seed := 1;
  l := [];
  for i := 1 to 5000 do begin seed := (seed * 75 + 74) mod 65537; l := l ^ [seed]; end;
  s := QSort(l);
  r := [s[1], s[2500], s[5000]];
end;
)",
     R"(local function qsort(l)
  local n = #l
  if n == 0 then return {} end
  local pivot, less, more = l[1], {}, {}
  for k = 2, n do
    local x = l[k]
    if x < pivot then less[#less + 1] = x else more[#more + 1] = x end
  end
  local a, b, res = qsort(less), qsort(more), {}
  for k = 1, #a do res[#res + 1] = a[k] end
  res[#res + 1] = pivot
  for k = 1, #b do res[#res + 1] = b[k] end
  return res
end
local seed, l = 1, {}
for i = 1, 5000 do seed = (seed * 75 + 74) % 65537; l[#l + 1] = seed end
local s = qsort(l)
return '[' .. s[1] .. ',' .. s[2500] .. ',' .. s[5000] .. ']')"},
};

// Seconds per run of each side, and the answers, filled in as the benchmarks run.
struct TResults {
  std::map<std::string, double> vesk, lua;
  std::map<std::string, std::string> veskAnswer, luaAnswer;
  ~TResults() {
    if (lua.empty()) return;
    std::printf("\nVESK / Lua time per program:\n");
    for (const auto& p : kPrograms) {
      const auto v = vesk.find(p.name), l = lua.find(p.name);
      if (v == vesk.end() || l == lua.end() || l->second <= 0) continue;
      std::printf("  %-14s VESK %9.3f ms  Lua %9.3f ms  ratio %5.2f%s\n", p.name, v->second * 1e3, l->second * 1e3,
                  v->second / l->second, veskAnswer[p.name] == luaAnswer[p.name] ? "" : "  (answers differ)");
    }
  }
};
TResults& Results() {
  static TResults results;
  return results;
}

// The running thread's processor time in seconds.
double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void BM_Vesk(benchmark::State& state, const TProgram* program) {
  test::TCompileFixture fixture;
  const std::string error = fixture.Compile(program->vesk);
  if (!error.empty()) {
    state.SkipWithError(error.c_str());
    return;
  }
  TScriptRuntime& rt = fixture.rt();
  TScriptScheduler scheduler;
  scheduler.rt = &rt;
  scheduler.instructionLimit = int64_t{1} << 40;
  std::string answer;
  double seconds = 0;
  int64_t runs = 0;
  for (auto _ : state) {
    rt.memory.AllocateScriptVariables();
    const double start = ThreadSeconds();
    StartThreadAt(NewScriptThread(scheduler), *rt.memory.startingBlock);
    RunScriptThreads(scheduler, 0);
    seconds += ThreadSeconds() - start;
    ++runs;
    if (!scheduler.threads.back()->error.empty()) {
      state.SkipWithError(scheduler.threads.back()->error.c_str());
      break;
    }
    RemoveEndedThreads(scheduler);
    answer = ValueToText(fixture.Var("r"));
  }
  if (runs == 0) return;
  Results().vesk[program->name] = seconds / static_cast<double>(runs);
  Results().veskAnswer[program->name] = answer;
  state.SetLabel(answer.size() > 24 ? answer.substr(0, 24) + "..." : answer);
}

void BM_Lua(benchmark::State& state, const TProgram* program) {
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  if (luaL_loadstring(L, program->lua) != LUA_OK) {
    state.SkipWithError(lua_tostring(L, -1));
    lua_close(L);
    return;
  }
  std::string answer;
  double seconds = 0;
  int64_t runs = 0;
  for (auto _ : state) {
    lua_pushvalue(L, -1);
    const double start = ThreadSeconds();
    const int status = lua_pcall(L, 0, 1, 0);
    seconds += ThreadSeconds() - start;
    ++runs;
    if (status != LUA_OK) {
      state.SkipWithError(lua_tostring(L, -1));
      break;
    }
    size_t length = 0;
    const char* text = lua_tolstring(L, -1, &length);
    answer.assign(text ? text : "", length);
    lua_pop(L, 1);
    lua_gc(L, LUA_GCCOLLECT);
  }
  lua_close(L);
  if (runs == 0) return;
  const double perRun = seconds / static_cast<double>(runs);
  Results().lua[program->name] = perRun;
  Results().luaAnswer[program->name] = answer;
  const auto v = Results().vesk.find(program->name);
  if (v != Results().vesk.end() && perRun > 0) state.counters["vesk_per_lua"] = v->second / perRun;
  if (Results().veskAnswer[program->name] != answer) state.SkipWithError("VESK and Lua give different answers");
}

const bool kRegistered = [] {
  for (const auto& p : kPrograms) {
    benchmark::RegisterBenchmark((std::string("vesk/") + p.name).c_str(), BM_Vesk, &p)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("lua/") + p.name).c_str(), BM_Lua, &p)->Unit(benchmark::kMillisecond);
  }
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
