// The unit filters and the sorting by keys of the mission script over 2000 units, through the
// dispatcher as a script calls them. "per_unit" is the time of one call divided by the units it
// looked at: a filter over all units should cost less than a tick's own work for a unit (under
// 50 ns a unit).
#include "engine/script/SBuiltins.h"
#include "engine/script/SServiceBuiltins.h"
#include "engine/world/UDestroy.h"
#include "engine/world/UUnitTable.h"
#include "engine/world/UWorldState.h"
#include "tests/script/script_machine.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

using namespace zk;

constexpr int32_t kBenchUnits = 2000;

// 2000 placed units of four sides: people, vehicles and buildings; a fifth of them hurt.
void MakeBenchUnits() {
  ClearWorldObjects();
  std::mt19937 random(20261215u);
  for (int32_t i = 0; i < kBenchUnits; ++i) {
    TCreationBlock b;
    b.x = static_cast<int32_t>(random() % 150);
    b.y = static_cast<int32_t>(random() % 150);
    b.side = static_cast<uint8_t>(1 + random() % 4);
    b.nation = 1;
    b.lives = i % 5 == 0 ? 400 : 1000;
    const uint8_t kind = i % 10 < 7 ? kKindPerson : i % 10 < 9 ? kKindVehicle : kKindBuilding;
    pjednotka u = NewUnitRecord(b, kind, 0);
    u->placed = true;
    if (kind == kKindPerson) u->person.class_ = static_cast<uint8_t>(1 + i % 4);
  }
}

TScriptValue Ints(const std::vector<int32_t>& items) {
  std::vector<TScriptValue> values;
  values.reserve(items.size());
  for (int32_t v : items) values.push_back(TScriptValue::Integer(v));
  return TScriptValue::List(std::move(values));
}

// Calls built-in `index` with the arguments; the result is dropped.
void CallWith(test::TScriptMachine& m, int32_t index, const std::vector<TScriptValue>& args) {
  TScriptThread& t = m.thread();
  for (const TScriptValue& a : args) m.PushParam(a);
  TScriptValue result;
  CallBuiltin(m.rt(), index, result, t);
  while (t.paramDepth > 0) t.paramStack[static_cast<size_t>(--t.paramDepth)].Finalize();
  benchmark::DoNotOptimize(result);
}

void PerUnit(benchmark::State& state) {
  state.counters["per_unit"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kBenchUnits,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_FilterAllUnits(benchmark::State& state) {
  MakeBenchUnits();
  RegisterMissionBuiltins();
  test::TScriptMachine m;
  int32_t index = 0;
  FindBuiltin("FilterAllUnits", index);
  // The sample mission's fighters of a side: [[f_side, 2], [f_type, unit_human], [f_ok]].
  const TScriptValue filter = TScriptValue::List({Ints({22, 2}), Ints({21, 1}), Ints({50})});
  for (auto _ : state) CallWith(m, index, {filter});
  PerUnit(state);
  ClearWorldObjects();
}
BENCHMARK(BM_FilterAllUnits)->Unit(benchmark::kMicrosecond);

void BM_SortListByListAsc(benchmark::State& state) {
  RegisterMissionBuiltins();
  test::TScriptMachine m;
  int32_t index = 0;
  FindBuiltin("SortListByListAsc", index);
  std::mt19937 random(7u);
  std::vector<int32_t> ids, keys;
  for (int32_t i = 1; i <= kBenchUnits; ++i) {
    ids.push_back(i);
    keys.push_back(static_cast<int32_t>(random() % 1000));
  }
  const TScriptValue list = Ints(ids), byKeys = Ints(keys);
  for (auto _ : state) CallWith(m, index, {list, byKeys});
  PerUnit(state);
}
BENCHMARK(BM_SortListByListAsc)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
