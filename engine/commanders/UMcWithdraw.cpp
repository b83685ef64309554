/*
 * Pulls weakened people and vehicles back to areas where they can recover, and lets them go once
 * they are strong enough. CreateMcWithdraw puts a record into the commander's slot, options adjust
 * its areas and limits, and McWithdrawTick works on it at every fifth call. A tick first releases
 * units, then admits candidates, then claims the chosen ones and finally sends them off. A linked
 * repair commander hears of units the tick admits or releases; its slot is its id modulo 256.
 */
#include <algorithm>

#include "engine/behaviour/TTaskNode.h"
#include "engine/behaviour/UUnitPredicates.h"
#include "engine/commanders/UMcFight.h"
#include "engine/commanders/UMcGyver.h"
#include "engine/commanders/UMcOrders.h"

namespace zk {
namespace mcwithdraw {

// Entry and release use separate limits so that a unit does not flip in and out. With peopleLo 300
// and peopleHi 800, a person at 250 lives is taken, stays listed at 500 and is released at 800.
bool NeedsWithdraw(const TMcWithdrawData& w, const tclovek* u) {
  if (IsPersonUnit(u)) return u->lives < w.peopleLo;
  if (IsVehicleUnit(u)) return u->lives < w.vehicleLo;
  return false;
}

bool IsHealed(const TMcWithdrawData& w, const tclovek* u) {
  if (IsPersonUnit(u)) return u->lives >= w.peopleHi;
  if (IsVehicleUnit(u)) return u->lives >= w.vehicleHi;
  // A unit that is neither person nor vehicle counts as healed, so the tick drops it from the
  // list.
  return true;
}

bool IsWithdrawable(const TMcWithdrawData& w, const tclovek* u) {
  // Standing in corpseArea is enough, even for a unit that is not free to act.
  return u && (UnitInMcArea(u, w.corpseArea) || IsUnitFreeToAct(u));
}

void TellRepair(const TMcWithdrawData& w, pjednotka u, bool add) {
  if (w.repairId == 0 || !u) return;
  const int slot = w.repairId % 256;
  if (add)
    AddUnitToMc(slot, u, 2);
  else
    RemoveMcUnit(slot, u, 2);
}

void Prune(TMcWithdrawData& w) {
  // Runs from the end because a deletion moves later entries down one place.
  for (int32_t i = w.withdrawn.count; i >= 1; --i)
    if (!UnitById(w.withdrawn.ids[static_cast<size_t>(i)])) IntArrayDeleteAt(w.withdrawn, i);
  if (w.repairId >= 1) {
    const int slot = w.repairId % 256;
    // A slot may by now hold another commander with the same remainder. If repairId is 261 and
    // slot 5 reports id 517, the link is cut to 0 and TellRepair does nothing from then on.
    if (slot >= kMcSlotCount || McKind(slot) != kMcRepair || McId(slot) != w.repairId) w.repairId = 0;
  }
}

// Into the area, or, already there, out of the vehicle or building so that the unit waits.
void MoveInto(pjednotka u, const TMcArea& area) {
  const bool person = IsPersonUnit(u);
  if (UnitInMcArea(u, area)) {
    if (!person) {
      if (u->vehicle.driver)
        McSendTask(u, 'U', false);
      else
        ClearTaskQueue(u);
    } else if (!u->person.container) {
      ClearTaskQueue(u);
    } else if (IsVehicleUnit(u->person.container)) {
      // For a passenger the order goes to the vehicle that carries them; in any other container
      // the person gets the order.
      McSendTask(u->person.container, 'U', false);
    } else {
      McSendTask(u, 'u', false);
    }
    return;
  }
  // An area of form 0 matches neither line, so the unit gets no order.
  if (area.form == 1) McSendToArea(u, area.index, false);
  if (area.form == 2) McSendTask(u, 'M', false, nullptr, area.x, area.y);
}

}  // namespace mcwithdraw

void CreateMcWithdraw(int slot, const std::vector<int32_t>& units, int32_t repairId) {
  auto w = std::make_shared<TMcWithdrawData>();
  w->id = McId(slot);
  for (int32_t n : units)
    if (static_cast<int>(w->candidates.size()) < kMcListCapacity) w->candidates.push_back(n);
  // Areas of the repair commander serve as starting values, and negative area numbers are passed
  // over. SetMcWithdrawOptions can replace them afterwards.
  if (repairId > 0 && repairId % 256 < kMcSlotCount) {
    w->repairId = repairId;
    if (const TMcRepairData* r = McRepairOf(repairId % 256)) {
      if (r->healingArea >= 0) w->peopleArea = TMcArea{1, r->healingArea, 0, 0, 0};
      if (r->repairArea >= 0) w->vehicleArea = TMcArea{1, r->repairArea, 0, 0, 0};
      if (r->vehRepairArea >= 0) w->corpseArea = TMcArea{1, r->vehRepairArea, 0, 0, 0};
    }
  }
  McTable.slots[slot].withdraw = w;
}

// Each option is a list of a code and a value. A bad one is counted and skipped while the rest
// still take effect, so one good option, a bare integer and a one-item list return 2.
int32_t SetMcWithdrawOptions(TMcWithdrawData& w, const std::vector<TMcArg>& options) {
  int32_t malformed = 0;
  for (const TMcArg& o : options) {
    bool ok = o.isList && o.items.size() >= 2;
    if (ok) {
      const TMcArg& v = o.items[1];
      const auto limit = static_cast<int16_t>(v.value);
      switch (o.items[0].value) {
        case kMcwHumArea: w.peopleArea = ParseAreaParameter(v); break;
        case kMcwVehArea: w.vehicleArea = ParseAreaParameter(v); break;
        case kMcwCorpseArea: w.corpseArea = ParseAreaParameter(v); break;
        case kMcwHumLo: w.peopleLo = limit; break;
        case kMcwHumHi: w.peopleHi = limit; break;
        case kMcwVehLo: w.vehicleLo = limit; break;
        case kMcwVehHi: w.vehicleHi = limit; break;
        default: ok = false; break;
      }
    }
    if (!ok) ++malformed;
  }
  return malformed;
}

void McWithdrawTick(int slot) {
  using namespace mcwithdraw;
  TMcWithdrawData* w = McWithdrawOf(slot);
  if (!w) return;
  // Both early returns stand before McBeginUnitSweep, so every sweep that begins here also reaches
  // its McEndUnitSweep.
  if (++w->stepCounter % 5 != 0) return;
  w->stepCounter = 0;
  McBeginUnitSweep(slot);
  Prune(*w);
  TUnitIdArray taken;
  for (int32_t i = w->withdrawn.count; i >= 1; --i) {
    pjednotka u = UnitById(w->withdrawn.ids[static_cast<size_t>(i)]);
    // Prune has just removed numbers without a unit, so u can be read here. Releasing comes before
    // admitting, which frees places for new candidates in the same tick.
    if (IsHealed(*w, u) || !IsWithdrawable(*w, u)) {
      IntArrayDeleteAt(w->withdrawn, i);
      TellRepair(*w, u, false);
    } else if (CanMcTakeUnit(w->id, u)) {
      IntArrayAddUniqueChecked(taken, u->id);
    }
  }
  for (int32_t n : w->candidates) {
    if (IntArrayContains(w->withdrawn, n)) continue;
    pjednotka u = UnitById(n);
    if (!u || !NeedsWithdraw(*w, u) || !IsWithdrawable(*w, u) || !CanMcTakeUnit(w->id, u)) continue;
    // A full withdrawn list takes no more: the unit is not handed to the repair commander
    // either, so that nothing stays in its urgent list without being released again.
    if (w->withdrawn.count >= kUnitIdArrayCapacity) continue;
    IntArrayAdd(w->withdrawn, n);
    IntArrayAddUniqueChecked(taken, n);
    TellRepair(*w, u, true);
  }
  for (int32_t i = 1; i <= taken.count; ++i) {
    pjednotka u = UnitById(taken.ids[static_cast<size_t>(i)]);
    McClaimUnit(u);
    // The driver is claimed along with the vehicle, unless already in taken and so claimed in a
    // turn of their own.
    if (IsVehicleUnit(u) && u->vehicle.driver && !IntArrayContains(taken, u->vehicle.driver->id) &&
        CanMcTakeUnit(w->id, u->vehicle.driver))
      McClaimUnit(u->vehicle.driver);
  }
  for (int32_t i = 1; i <= taken.count; ++i) {
    pjednotka u = UnitById(taken.ids[static_cast<size_t>(i)]);
    if (IsPersonUnit(u)) MoveInto(u, w->peopleArea);
    if (IsVehicleUnit(u)) MoveInto(u, w->vehicleArea);
  }
  McEndUnitSweep(slot);
}

void FreeMcWithdrawData(int slot) { McTable.slots[slot].withdraw.reset(); }

}  // namespace zk
