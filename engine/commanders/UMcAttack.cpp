/*
 * Steers an attack commander, which takes its enemies from the registry commander it is linked to.
 * On a working tick it removes its old target marks, sends weak units to retreat, weighs the
 * enemies against its own strength and writes new marks, then sends the remaining units out. The
 * marks live on the target units, one per side, so the list of marked ids must be kept until they
 * are cleared. It ends itself when the registry is gone or there is nothing left to fight with or
 * against.
 */
#include <algorithm>
#include <cmath>

#include "engine/behaviour/UUnitPredicates.h"
#include "engine/commanders/UMcFight.h"
#include "engine/commanders/UMcGyver.h"
#include "engine/commanders/UMcOrders.h"
#include "engine/commanders/UMcRegistry.h"
#include "engine/world/UCombatValues.h"
#include "engine/world/UUnitRegions.h"

namespace zk {
namespace mcattack {

// Options come in two shapes. A bare number switches a flag on when positive and off when
// negative, and a list holds an option number and its value. The retreat options are tried first,
// and the fuel limit is looked at only when they do not claim the pair.
void ApplyOptions(TMcAttackData& a, const std::vector<TMcArg>& options) {
  for (const TMcArg& o : options) {
    if (!o.isList) {
      const int32_t n = o.value < 0 ? -o.value : o.value;
      if (n == kMcNoStop) a.noStop = o.value > 0;
      if (n == kMcMurder) a.murder = o.value > 0;
      continue;
    }
    if (o.items.size() < 2) continue;
    if (!ApplyMcRetreatOption(a, o.items[0].value, o.items[1]) && o.items[0].value == kMcOutOfFuel)
      a.outOfFuel = o.items[1].value;
  }
}

// The side is checked because it indexes the unit's marks, and a target that is gone or not placed
// is skipped. A mark of -1 is what clearing writes.
void SetMark(int32_t unitId, int32_t side, int32_t mark) {
  pjednotka t = UnitById(unitId);
  if (t && t->placed && side >= 0 && side <= 8) {
    t->unsuitable[side] = static_cast<int16_t>(mark);
    NoteScriptedPriority(side, mark);
  }
}

void ClearMarks(TMcAttackData& a) {
  for (int32_t n : a.targets) SetMark(n, a.side, -1);
  a.targets.clear();
}

// The weight of a target against the weights of the second balance.
double TargetWeight(const tclovek* t, const double w2[3]) {
  // -1 is a signal, not a weight: McAttackTick later replaces it with a value above the best real
  // weight.
  if (!CanUnitAttack(t)) return -1.0;
  const TCombatValues cv = GetUnitCombatValues(t);
  const double h = static_cast<double>(t->lives) * static_cast<double>(cv.armour);
  if (h <= 0) return 100.0;
  const double b = cv.eff[0] * w2[0] + cv.eff[1] * w2[1] + cv.eff[2] * w2[2];
  // Dividing by this sum makes the weight grow with lives times armour. With w2 of 1, 1, 1,
  // effects adding up to 6 and h = 300, f is 0.01 and the weight 600.
  const double f = w2[0] / h + w2[1] / h + w2[2] / h;
  if (f == 0) return 100.0;
  const double w = b / f;
  return w == 0 ? 1.0 : w;
}

// In the default rounding mode halves go to the even number, so 2.5 becomes 2 and 3.5 becomes 4.
int32_t Rounded(double v) { return static_cast<int32_t>(std::nearbyint(v)); }

}  // namespace mcattack

void CreateMcAttack(int slot, const std::vector<int32_t>& units, int32_t registryId, const std::vector<TMcArg>& options) {
  auto a = std::make_shared<TMcAttackData>();
  // The registry counts its attack children. FreeMcAttack passes the same counter when it unlinks,
  // so the two must stay paired.
  if (TMcRegistryData* reg = LinkMcChild(slot, *a, registryId)) ++reg->attackCount;
  a->units = McChildUnits(*a, units, true);
  mcattack::ApplyOptions(*a, options);
  McTable.slots[slot].attack = a;
}

void McAttackTick(int slot) {
  using namespace mcattack;
  TMcAttackData* a = McAttackOf(slot);
  if (!a) return;
  TMcRegistryData* reg = McRegistryOf(a->registryId);
  if (!reg) {
    McEvent(36, a->id, -1);
    KillMc(a->id);
    return;
  }
  // Work is done only while the registry's refresh count is 1; on other ticks the marks and orders
  // stay as they are.
  if (reg->refreshCount != 1) return;
  ClearMarks(*a);
  int32_t counted = 0;
  std::vector<pjednotka> active;
  for (int32_t n : a->units) {
    pjednotka u = UnitById(n);
    if (!u || !u->placed || u->side != reg->side || !IsUnitCombatReady(u)) continue;
    // Retreating units are counted as well, so a group that is wholly in retreat does not by
    // itself end the commander.
    ++counted;
    const bool person = IsPersonUnit(u);
    if ((person && u->lives < a->retreatLivesPeople) || (IsVehicleUnit(u) && u->lives < a->retreatLivesVehicles)) {
      ClearTaskQueue(u);
      McRetreatMove(u, person ? a->areaRetreatPeople : a->areaRetreatVehicles);
    } else if (active.size() < kUnitIdArrayCapacity) {
      active.push_back(u);
    }
  }
  struct TTarget {
    pjednotka unit;
    double weight;
  };
  std::vector<TTarget> targets;
  for (int32_t n : reg->result) {
    pjednotka t = UnitById(n);
    if (!t || targets.size() >= kUnitIdArrayCapacity) continue;
    targets.push_back({t, 0.0});
    if (!a->murder || IsUnitCombatReady(t)) a->targets.push_back(n);
  }
  const bool registered = !reg->result.empty();
  // With noStop set, the commander stays alive without enemies or units and simply finds nothing
  // to mark.
  if (a->searching || a->noStop || (registered && counted > 0)) {
    for (pjednotka u : active)
      if (IsVehicleUnit(u) && a->outOfFuel != -1 && u->vehicle.fuel < a->outOfFuel) McEvent(35, reg->id, u->id);
    // The first registered enemy ends the search, and the attack below starts in the same tick.
    if (a->searching && registered) a->searching = false;
    if (a->searching) {
      for (pjednotka u : active) {
        int32_t x = 0, y = 0;
        // Only idle units get a new random hex, so a unit still on its way is not redirected.
        if (!u->tasks && McRandomFreeHex(reg->areaToGuard, x, y)) McSendTask(u, 'a', true, nullptr, x, y);
      }
      return;
    }
    ClearBalance(a->own);
    // Only active units enter the balance, so those sent to retreat do not add to the group's
    // strength.
    for (pjednotka u : active) AddUnitToBalance(a->own, u);
    CompareBalances(a->own, reg->enemyStrength);
    const double* w2 = McBalanceWeights.w2;
    double best = 0.0;
    size_t bestIndex = 0;
    for (size_t i = 0; i < targets.size(); ++i) {
      targets[i].weight = TargetWeight(targets[i].unit, w2);
      if (targets[i].weight > best) {
        best = targets[i].weight;
        bestIndex = i;
      }
    }
    // Adding 1 keeps the value above zero when no target has a real weight: best 0 gives 1.2, best
    // 100 gives 121.2.
    const double m = (best + 1.0) * 1.2;
    for (size_t i = 0; i < targets.size(); ++i)
      if (targets[i].weight == -1.0) {
        targets[i].weight = m;
        bestIndex = i;
      }
    if (!targets.empty()) best = targets[bestIndex].weight;
    for (const TTarget& t : targets) {
      // Marks are scaled so that the heaviest target gets 100: weights 600 and 150 become 100 and
      // 25. A person adds a fifth of its importance, so 50 adds 10 and a mark can pass 100.
      int32_t mark = best != 0 ? Rounded(100.0 / best * t.weight) : 0;
      if (IsPersonUnit(t.unit)) mark += Rounded(t.unit->person.importance / 5.0);
      SetMark(t.unit->id, a->side, std::clamp(mark, -32768, 32767));
    }
    if (!targets.empty() && !active.empty()) {
      const pjednotka first = targets.front().unit;
      for (pjednotka u : active) {
        // Old tasks are dropped first, so the new order does not wait behind them. The whole group
        // heads for the first listed target, whatever its weight.
        ClearTaskQueue(u);
        if (IsPersonUnit(u) || IsVehicleUnit(u)) McSendTask(u, 'a', true, nullptr, first->x, first->y);
      }
    }
    return;
  }
  McEvent(36, reg->id, counted);
  for (const TTarget& t : targets) SetMark(t.unit->id, a->side, -1);
  KillMc(a->id);
}

void FreeMcAttack(int slot) {
  TMcRecord& r = McTable.slots[slot];
  if (!r.attack) return;
  // The marks go first because the list of marked units is lost with the record.
  mcattack::ClearMarks(*r.attack);
  UnlinkMcChild(*r.attack, &TMcRegistryData::attackCount);
  r.attack.reset();
}

}  // namespace zk
