// The same small programs in VESK and in Lua 5.4 in the same run: recursive calls, a tight integer
// loop, string building, list building and sorting. Each program is one benchmark in which the two
// sides take turns, one run of each per iteration, so that a machine busy at one moment slows both
// alike. Each side's time is the median of its runs, by the processor time of the running thread;
// the benchmark carries the counter vesk_per_lua (VESK's median over Lua's), and a summary of all
// programs is printed when the program ends.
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

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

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

// The median time of each side and the answers, filled in as the benchmarks run.
struct TResults {
  std::map<std::string, double> vesk, lua;
  std::map<std::string, std::string> veskAnswer, luaAnswer;
  ~TResults() {
    if (lua.empty()) return;
    std::printf("\nVESK / Lua time per program (medians of runs in turns):\n");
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

double Median(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  const size_t n = times.size();
  return n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
}

// The VESK side: the program compiled once; each run starts the starting block and runs the
// scheduler's thread loop until it ends.
class TVeskSide {
 public:
  explicit TVeskSide(const TProgram& program) {
    error_ = fixture_.Compile(program.vesk);
    scheduler_.rt = &fixture_.rt();
    scheduler_.instructionLimit = int64_t{1} << 40;
  }
  const std::string& Error() const { return error_; }
  // One run: false with Error() set when the thread failed.
  bool Run(double& seconds, std::string& answer) {
    TScriptRuntime& rt = fixture_.rt();
    rt.memory.AllocateScriptVariables();
    const double start = ThreadSeconds();
    StartThreadAt(NewScriptThread(scheduler_), *rt.memory.startingBlock);
    RunScriptThreads(scheduler_, 0);
    seconds = ThreadSeconds() - start;
    if (!scheduler_.threads.back()->error.empty()) {
      error_ = scheduler_.threads.back()->error;
      return false;
    }
    RemoveEndedThreads(scheduler_);
    answer = ValueToText(fixture_.Var("r"));
    return true;
  }

 private:
  test::TCompileFixture fixture_;
  TScriptScheduler scheduler_;
  std::string error_;
};

// The Lua side: the chunk loaded once; each run calls it, and the collector runs after it.
class TLuaSide {
 public:
  explicit TLuaSide(const TProgram& program) : L_(luaL_newstate()) {
    luaL_openlibs(L_);
    if (luaL_loadstring(L_, program.lua) != LUA_OK) error_ = lua_tostring(L_, -1);
  }
  ~TLuaSide() { lua_close(L_); }
  TLuaSide(const TLuaSide&) = delete;
  TLuaSide& operator=(const TLuaSide&) = delete;
  const std::string& Error() const { return error_; }
  bool Run(double& seconds, std::string& answer) {
    lua_pushvalue(L_, -1);
    const double start = ThreadSeconds();
    const int status = lua_pcall(L_, 0, 1, 0);
    seconds = ThreadSeconds() - start;
    if (status != LUA_OK) {
      error_ = lua_tostring(L_, -1);
      return false;
    }
    size_t length = 0;
    const char* text = lua_tolstring(L_, -1, &length);
    answer.assign(text ? text : "", length);
    lua_pop(L_, 1);
    lua_gc(L_, LUA_GCCOLLECT);
    return true;
  }

 private:
  lua_State* L_;
  std::string error_;
};

void BM_Pair(benchmark::State& state, const TProgram* program) {
  TVeskSide vesk(*program);
  TLuaSide lua(*program);
  if (!vesk.Error().empty() || !lua.Error().empty()) {
    state.SkipWithError((vesk.Error() + lua.Error()).c_str());
    return;
  }
  std::vector<double> veskTimes, luaTimes;
  std::string veskAnswer, luaAnswer;
  for (auto _ : state) {
    double seconds = 0;
    if (!vesk.Run(seconds, veskAnswer)) {
      state.SkipWithError(vesk.Error().c_str());
      return;
    }
    veskTimes.push_back(seconds);
    if (!lua.Run(seconds, luaAnswer)) {
      state.SkipWithError(lua.Error().c_str());
      return;
    }
    luaTimes.push_back(seconds);
  }
  if (veskTimes.empty()) return;
  const double v = Median(veskTimes), l = Median(luaTimes);
  Results().vesk[program->name] = v;
  Results().lua[program->name] = l;
  Results().veskAnswer[program->name] = veskAnswer;
  Results().luaAnswer[program->name] = luaAnswer;
  if (l > 0) state.counters["vesk_per_lua"] = v / l;
  state.SetLabel(veskAnswer.size() > 24 ? veskAnswer.substr(0, 24) + "..." : veskAnswer);
  if (veskAnswer != luaAnswer) state.SkipWithError("VESK and Lua give different answers");
}

const bool kRegistered = [] {
  for (const auto& p : kPrograms)
    benchmark::RegisterBenchmark((std::string("vesk_lua/") + p.name).c_str(), BM_Pair, &p)->Unit(benchmark::kMillisecond);
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
