/*
 * Keeps the table of commander slots and settles which commander holds which unit. Ownership is
 * recorded both in the unit's mcId and in the slot's units list. TakeUnitIntoMc draws a unit from
 * a weaker holder, which notes it in its remember list unless it is a sweeping kind; GiveUnitBack
 * later passes a released unit to the strongest commander that remembers it. AllocMcSlot hands out
 * an identifier that comes alive once StartMcSlot stores a kind. Sweeping kinds settle their units
 * anew between McBeginUnitSweep and McEndUnitSweep, and RunMcs steps the slots in the order
 * McRunOrder returns.
 */
#include "engine/commanders/UMcGyver.h"

#include <algorithm>

#include "engine/behaviour/TTaskNode.h"
#include "engine/behaviour/UUnitPredicates.h"
#include "engine/commanders/UMcBase.h"
#include "engine/commanders/UMcFight.h"
#include "engine/commanders/UMcMove.h"
#include "engine/commanders/UMcRegistry.h"
#include "engine/commanders/UMcSkirmish.h"
#include "engine/session/SSessionRecords.h"
#include "engine/world/TRowArray.h"

namespace zk {

TMcTable McTable;
TMcHooks McHooks;

THookSlots McHookSlots() { return {{"raiseScriptEvent", HookSet(McHooks.raiseScriptEvent)}}; }

namespace mcgyver {

bool ValidSlot(int slot) { return slot >= 0 && slot < kMcSlotCount; }

// Callers check the slot first; nothing here bounds the index.
TCommanderIdent& Ident(int slot) { return SessionRecords.commanders[slot]; }

// The kinds whose units change every step: they never remember a unit they lose.
bool SweepingKind(uint8_t kind) { return kind == kMcDefend || kind == kMcRepair || kind == kMcWithdraw; }

// A full list drops the number without telling the caller, so a 201st remembered unit is simply
// not remembered.
void AppendBounded(std::vector<int16_t>& list, int32_t unitId) {
  if (static_cast<int>(list.size()) < kMcListCapacity) list.push_back(static_cast<int16_t>(unitId));
}

bool RemoveFirst(std::vector<int16_t>& list, int32_t unitId) {
  const auto it = std::find(list.begin(), list.end(), static_cast<int16_t>(unitId));
  if (it == list.end()) return false;
  list.erase(it);
  return true;
}

// Takes the unit's entry out of the unit list: a move commander keeps the place (entry 0) so
// that its per-unit states stay aligned.
void DropOwnedEntry(int slot, int32_t unitId) {
  TMcRecord& r = McTable.slots[slot];
  // The unit's mcId is left alone here; TakeUnitIntoMc, McClaimUnit or GiveUnitBack writes it
  // afterwards.
  const auto it = std::find(r.units.begin(), r.units.end(), static_cast<int16_t>(unitId));
  if (it == r.units.end()) return;
  if (McKind(slot) == kMcMove) {
    *it = 0;
    return;
  }
  // The index is worked out before the erase, which invalidates the iterator, and then serves for
  // the state as well. Dropping 9 from {7, 9, 12} erases index 1 in both lists.
  const size_t pos = static_cast<size_t>(it - r.units.begin());
  r.units.erase(it);
  if (r.hasMoveStates && pos < r.moveStates.size()) r.moveStates.erase(r.moveStates.begin() + static_cast<long>(pos));
  if (McKind(slot) == kMcBase) ClearBaseTaskUnit(unitId, r.baseTasks);
  McFightForgetUnit(slot, unitId);
}

// Killing a commander does not lower the count, so scans bounded by it still pass over free slots
// in between.
void Publish(int slot) {
  SessionRecords.commanderCount = std::max(SessionRecords.commanderCount, slot + 1);
}

}  // namespace mcgyver

// ---- identity ------------------------------------------------------------------------------

int32_t McId(int slot) { return mcgyver::ValidSlot(slot) ? mcgyver::Ident(slot).id : 0; }

// A stored kind outside 0 to 10 reads as kMcFree, so such a slot counts as unused.
uint8_t McKind(int slot) {
  if (!mcgyver::ValidSlot(slot)) return kMcFree;
  const int32_t k = mcgyver::Ident(slot).kind;
  return k >= 0 && k <= kMcWithdraw ? static_cast<uint8_t>(k) : static_cast<uint8_t>(kMcFree);
}

int32_t McHighestSlotCount() { return std::clamp(SessionRecords.commanderCount, 0, kMcSlotCount); }

// An identifier carries its slot as the remainder modulo 256: 259 names slot 3. Comparing the
// whole identifier with the stored one rejects earlier commanders of the same slot, so 3 is no
// longer alive once the slot has moved on to 259.
int McSlotOf(int32_t id) {
  if (id <= 0) return -1;
  const int slot = id % 256;
  if (slot >= kMcSlotCount || McId(slot) != id || McKind(slot) == kMcFree) return -1;
  return slot;
}

bool IsMcAlive(int32_t id) { return McSlotOf(id) >= 0; }

uint8_t McKindOfId(int32_t id) {
  const int slot = McSlotOf(id);
  return slot < 0 ? static_cast<uint8_t>(kMcFree) : McKind(slot);
}

// Storing a kind other than kMcFree is what makes the identifier alive for McSlotOf. Until then
// AllocMcSlot still sees the slot as free and would give it out again under a later identifier.
void StartMcSlot(int slot, uint8_t kind, int8_t priority) {
  if (!mcgyver::ValidSlot(slot)) return;
  mcgyver::Ident(slot).kind = kind;
  McTable.slots[slot].priority = priority;
  mcgyver::Publish(slot);
}

// ---- table operations ------------------------------------------------------------------------

void ClearMcTable() {
  // The identifiers are reset too, so numbering starts over, whereas ClearMcSlot keeps the
  // identifier for AllocMcSlot to count on from.
  for (int s = 0; s < kMcSlotCount; ++s) {
    McTable.slots[s] = TMcRecord{};
    mcgyver::Ident(s) = TCommanderIdent{};
  }
  SessionRecords.commanderCount = 0;
  McTable.runningSlot = -1;
}

void ClearMcSlot(int slot) {
  if (!mcgyver::ValidSlot(slot)) return;
  McTable.slots[slot] = TMcRecord{};
  mcgyver::Ident(slot).kind = kMcFree;
}

int32_t AllocMcSlot() {
  for (int s = 0; s < kMcSlotCount; ++s) {
    if (McKind(s) != kMcFree) continue;
    ClearMcSlot(s);
    const int32_t old = mcgyver::Ident(s).id;
    // Slot 0 starts at 256 so that no identifier is 0; a reused slot counts on by 256.
    const int32_t id = old > 0 ? old + 256 : (s == 0 ? 256 : s);
    // Slot 5 gives 5, then 261, then 517; slot 0 gives 256, then 512. The remainder modulo 256
    // stays the slot number.
    mcgyver::Ident(s).id = id;
    mcgyver::Publish(s);
    return id;
  }
  return -1;
}

bool KillMc(int32_t id) {
  const int slot = McSlotOf(id);
  if (slot < 0) return false;
  TMcRecord& r = McTable.slots[slot];
  // The slot keeps its kind while its units are given back, so the remember list is emptied first;
  // otherwise GiveUnitBack could choose this same commander again.
  r.remember.clear();
  // Units go back to the commanders that lent them. The list is copied: giving back may compact
  // other lists, never this one, but a move commander's entries stay 0 in place.
  const std::vector<int16_t> owned = r.units;
  r.units.clear();
  r.moveStates.clear();
  // A number whose unit is gone or now carries another mcId is passed over, so no unit is taken
  // away from its present commander.
  for (int16_t n : owned)
    if (n > 0)
      if (pjednotka u = UnitById(n); u && u->mcId == id) GiveUnitBack(u);
  if (McKind(slot) == kMcRegistry) FreeMcRegistry(slot);
  FreeMcFightData(slot);
  ClearMcSlot(slot);
  return true;
}

// A unit freed from an early slot may pass to a later one that remembers it; the loop then reaches
// that commander too and frees the unit again.
void KillAllMcs() {
  for (int s = 0; s < McHighestSlotCount(); ++s)
    if (McKind(s) != kMcFree) KillMc(McId(s));
}

// ---- units ---------------------------------------------------------------------------------

bool McHasUnit(int slot, int32_t unitId) {
  // Vacated places hold 0, so a unit number of 0 would match them and is refused. Remembered units
  // count as well, so true does not mean that the commander owns the unit.
  if (!mcgyver::ValidSlot(slot) || unitId <= 0) return false;
  const TMcRecord& r = McTable.slots[slot];
  const auto n = static_cast<int16_t>(unitId);
  return std::find(r.units.begin(), r.units.end(), n) != r.units.end() ||
         std::find(r.remember.begin(), r.remember.end(), n) != r.remember.end();
}

pjednotka McOwnedUnit(int slot, int32_t unitId) {
  pjednotka u = UnitById(unitId);
  // An unknown slot gives McId 0, which would equal the mcId of a unit without a commander; the
  // test for a positive mcId rules that match out.
  return u && u->mcId > 0 && u->mcId == McId(slot) ? u : nullptr;
}

void LoseMcUnit(int slot, pjednotka u) {
  if (!mcgyver::ValidSlot(slot) || !u) return;
  mcgyver::DropOwnedEntry(slot, u->id);
  if (!mcgyver::SweepingKind(McKind(slot))) mcgyver::AppendBounded(McTable.slots[slot].remember, u->id);
}

int32_t TakeUnitIntoMc(int slot, pjednotka u) {
  if (!mcgyver::ValidSlot(slot) || !u) return -1;
  TMcRecord& c = McTable.slots[slot];
  const int holder = McSlotOf(u->mcId);
  // A tie favours the present holder: for a commander of priority 5, a unit held at 5 is only
  // remembered, while one held at 4 is taken.
  if (holder >= 0 && holder != slot && McTable.slots[holder].priority >= c.priority) {
    mcgyver::AppendBounded(c.remember, u->id);
    return 0;
  }
  if (holder == slot && std::find(c.units.begin(), c.units.end(), static_cast<int16_t>(u->id)) != c.units.end())
    return static_cast<int32_t>(c.units.size());
  // The capacity test precedes LoseMcUnit, so a full list leaves the unit with its holder and its
  // tasks untouched.
  if (static_cast<int>(c.units.size()) >= kMcListCapacity) return -1;
  if (holder >= 0 && holder != slot) LoseMcUnit(holder, u);
  u->mcId = McId(slot);
  c.units.push_back(static_cast<int16_t>(u->id));
  // The added state is the default one, at waypoint 1; AddUnitToMc replaces it through
  // McMoveInitUnit.
  if (c.hasMoveStates) c.moveStates.resize(c.units.size());
  ClearTaskQueue(u);
  // The count doubles as the 1-based place of the unit just appended, which AddUnitToMc passes on
  // to McMoveInitUnit.
  return static_cast<int32_t>(c.units.size());
}

void CompactMcUnitList(int slot) {
  if (!mcgyver::ValidSlot(slot)) return;
  TMcRecord& r = McTable.slots[slot];
  // Vacated places are removed at any length, but numbers whose units no longer exist are dropped
  // only from 100 entries on.
  const bool dropMissing = r.units.size() >= 100;
  std::vector<int16_t> units;
  std::vector<TMcMoveState> states;
  for (size_t i = 0; i < r.units.size(); ++i) {
    const int16_t n = r.units[i];
    if (n <= 0 || (dropMissing && !UnitById(n))) continue;
    units.push_back(n);
    // States are copied beside their units: units {7, 0, 9} with states A, B, C become {7, 9} with
    // A, C.
    if (r.hasMoveStates && i < r.moveStates.size()) states.push_back(r.moveStates[i]);
  }
  r.units = std::move(units);
  if (r.hasMoveStates) {
    r.moveStates = std::move(states);
    r.moveStates.resize(r.units.size());
  }
}

void GiveUnitBack(pjednotka u) {
  if (!u) return;
  int winner = -1;
  for (int s = 0; s < kMcSlotCount; ++s) {
    const uint8_t k = McKind(s);
    if (k == kMcFree || k == kMcRegistry || mcgyver::SweepingKind(k)) continue;
    const TMcRecord& r = McTable.slots[s];
    if (r.priority == -128) continue;
    if (std::find(r.remember.begin(), r.remember.end(), static_cast<int16_t>(u->id)) == r.remember.end()) continue;
    // The strict comparison lets the lowest slot win a tie: with priorities 3, 7 and 7 in slots 2,
    // 5 and 9, slot 5 gets the unit.
    if (winner < 0 || r.priority > McTable.slots[winner].priority) winner = s;
  }
  u->mcId = 0;
  if (winner >= 0) {
    TMcRecord& w = McTable.slots[winner];
    mcgyver::RemoveFirst(w.remember, u->id);
    // Compacting comes before the capacity test so that vacated places do not use up room. If the
    // list is still full, the remember entry is already spent and the unit stays without a
    // commander.
    CompactMcUnitList(winner);
    if (static_cast<int>(w.units.size()) < kMcListCapacity) {
      u->mcId = McId(winner);
      w.units.push_back(static_cast<int16_t>(u->id));
      if (w.hasMoveStates) w.moveStates.resize(w.units.size());
      if (McKind(winner) == kMcMove) McMoveInitUnit(winner, static_cast<int>(w.units.size()));
      McFightNoteUnit(winner, u->id);
    }
  }
  // The former commander's orders are cleared even when nobody takes the unit.
  ClearTaskQueue(u);
}

void SetMcUnits(int slot, const std::vector<int32_t>& ids, bool withCrews) {
  if (!mcgyver::ValidSlot(slot)) return;
  // All ids are range-checked before the present lists are emptied.
  for (int32_t id : ids)
    if (id < 0 || id > kMaxUnits) RaiseRangeError(id, 0, kMaxUnits);
  TMcRecord& r = McTable.slots[slot];
  r.units.clear();
  r.remember.clear();
  r.moveStates.clear();
  // A vehicle with control 1 and no driver is left out. The McHasUnit test matters because a crew
  // pair can be reached twice: with driver 30 in such a vehicle 12 and ids {12, 30}, the first id
  // brings in both and the second adds nothing.
  auto take = [slot](pjednotka u) {
    if (u && !(IsVehicleUnit(u) && u->vehicle.control == 1 && !u->vehicle.driver) && !McHasUnit(slot, u->id))
      TakeUnitIntoMc(slot, u);
  };
  for (int32_t id : ids) {
    pjednotka u = UnitById(id);
    if (!u) continue;
    if (!withCrews) {
      if (!McHasUnit(slot, u->id)) TakeUnitIntoMc(slot, u);
      continue;
    }
    take(u);
    if (IsVehicleUnit(u) && u->vehicle.control == 1) take(u->vehicle.driver);
    if (IsPersonUnit(u) && IsVehicleUnit(u->person.container) && u->person.container->vehicle.driver == u)
      take(u->person.container);
  }
}

void SetMcOptions(int slot, const std::vector<TMcOption>& options) {
  if (!mcgyver::ValidSlot(slot)) return;
  TMcRecord& r = McTable.slots[slot];
  // Each call replaces the whole set: options missing from the list fall back to 0.
  std::fill(std::begin(r.options), std::end(r.options), 0);
  for (const TMcOption& o : options) {
    if (o.value < -128 || o.value > 127) RaiseRangeError(o.value, -128, 127);
    if (o.option >= 1 && o.option <= kMcOptionCount) r.options[o.option] = static_cast<int8_t>(o.value);
  }
}

void SetMcBaseBuildList(int slot, const std::vector<std::vector<int32_t>>& entries) {
  if (!mcgyver::ValidSlot(slot)) return;
  std::vector<TMcBuildEntry> build;
  for (const auto& e : entries) {
    if (static_cast<int>(build.size()) >= kMcListCapacity) break;
    // A missing kind becomes 0 and the other missing fields -1, so {5, 10} is stored as 5, 10, -1,
    // -1.
    int32_t v[4] = {0, -1, -1, -1};
    for (size_t i = 0; i < 4 && i < e.size(); ++i) v[i] = e[i];
    for (int32_t x : v)
      if (x < -32768 || x > 32767) RaiseRangeError(x, -32768, 32767);
    build.push_back({static_cast<int16_t>(v[0]), static_cast<int16_t>(v[1]), static_cast<int16_t>(v[2]),
                     static_cast<int16_t>(v[3])});
  }
  // The list is built aside and moved in last, so an error raised by the range check leaves the
  // former list in place.
  McTable.slots[slot].build = std::move(build);
}

void SetMcBaseTechList(int slot, const std::vector<int32_t>& techs) {
  if (!mcgyver::ValidSlot(slot)) return;
  std::vector<uint8_t> list;
  for (int32_t t : techs) {
    if (t < 0 || t > 255) RaiseRangeError(t, 0, 255);
    // Technologies past the 200th are still range-checked but not stored.
    if (static_cast<int>(list.size()) < kMcListCapacity) list.push_back(static_cast<uint8_t>(t));
  }
  McTable.slots[slot].techs = std::move(list);
}

void SetMcMoveWaypoints(int slot, const std::vector<std::vector<int32_t>>& waypoints) {
  if (!mcgyver::ValidSlot(slot)) return;
  std::vector<TMcWaypoint> list;
  for (const auto& w : waypoints) {
    if (static_cast<int>(list.size()) >= kMcListCapacity) break;
    const int32_t x = w.empty() ? 0 : w[0];
    const int32_t y = w.size() < 2 ? -1 : w[1];
    for (int32_t v : {x, y})
      if (v < -32768 || v > 32767) RaiseRangeError(v, -32768, 32767);
    list.push_back({static_cast<int16_t>(x), static_cast<int16_t>(y)});
  }
  McTable.slots[slot].waypoints = std::move(list);
}

bool AddUnitToMc(int slot, pjednotka u, int32_t category) {
  if (!mcgyver::ValidSlot(slot) || !u) return false;
  const uint8_t kind = McKind(slot);
  if (kind == kMcFree || kind == kMcRegistry) return false;
  if (McHasUnit(slot, u->id)) return true;
  CompactMcUnitList(slot);
  if (mcgyver::SweepingKind(kind)) return McCandidateAdd(slot, u->id, category);
  // The former mcId is read before TakeUnitIntoMc overwrites it, so that McFightNoteUnit is not
  // called for a unit that already carried this identifier.
  const int32_t held = u->mcId;
  const int32_t taken = TakeUnitIntoMc(slot, u);
  if (kind == kMcMove && taken > 0) McMoveInitUnit(slot, taken);
  if ((kind == kMcAttack || kind == kMcPatrol) && taken > 0 && held != McId(slot)) McFightNoteUnit(slot, u->id);
  // True is also the answer when a stronger commander keeps the unit and this one merely remembers
  // it.
  return true;
}

bool RemoveMcUnit(int slot, pjednotka u, int32_t category) {
  if (!mcgyver::ValidSlot(slot) || !u || McKind(slot) == kMcFree) return false;
  TMcRecord& r = McTable.slots[slot];
  if (mcgyver::SweepingKind(McKind(slot))) {
    if (!McCandidateRemove(slot, u->id, category)) return false;
    // Dropping a candidate also releases the unit if this commander holds it at the moment.
    if (u->mcId == McId(slot) && mcgyver::RemoveFirst(r.units, u->id)) GiveUnitBack(u);
    return true;
  }
  if (!McHasUnit(slot, u->id)) return false;
  const bool owned = std::find(r.units.begin(), r.units.end(), static_cast<int16_t>(u->id)) != r.units.end() &&
                     u->mcId == McId(slot);
  if (!owned) {
    mcgyver::RemoveFirst(r.remember, u->id);
    // A stale entry of a unit that another commander took meanwhile.
    if (McKind(slot) != kMcMove) mcgyver::RemoveFirst(r.units, u->id);
    return true;
  }
  mcgyver::DropOwnedEntry(slot, u->id);
  GiveUnitBack(u);
  return true;
}

std::vector<int32_t> GetMcUnitList(int slot, int32_t category) {
  std::vector<int32_t> out;
  if (!mcgyver::ValidSlot(slot)) return out;
  if (mcgyver::SweepingKind(McKind(slot))) return McCandidateList(slot, category);
  const TMcRecord& r = McTable.slots[slot];
  // Owned units come first and the cap covers both lists together: 150 owned and 80 remembered
  // units yield 150 and 50.
  for (const auto* list : {&r.units, &r.remember})
    for (int16_t n : *list)
      if (n != 0 && static_cast<int>(out.size()) < kMcListCapacity) out.push_back(n);
  return out;
}

bool IsInMcUnitList(int32_t id, int32_t unitId) {
  const int slot = id > 0 ? id % 256 : -1;
  if (!mcgyver::ValidSlot(slot) || unitId <= 0) return false;
  const auto& units = McTable.slots[slot].units;
  // Remembered units do not count here, unlike in McHasUnit.
  return std::find(units.begin(), units.end(), static_cast<int16_t>(unitId)) != units.end();
}

bool CanMcTakeUnit(int32_t id, const tclovek* u) {
  const int slot = McSlotOf(id);
  if (slot < 0 || !u) return false;
  const int holder = McSlotOf(u->mcId);
  // Follows the priority rule of TakeUnitIntoMc, so a tie is a no, and so is a unit this commander
  // already holds. Room in the list is not tested.
  return holder < 0 || McTable.slots[holder].priority < McTable.slots[slot].priority;
}

// ---- the sweep -------------------------------------------------------------------------------

void McBeginUnitSweep(int slot) {
  if (!mcgyver::ValidSlot(slot)) return;
  // The calls must come in the order begin, claims, end: runningSlot tells McClaimUnit whom it
  // works for, and an mcId of 0 marks a listed unit as not yet claimed in this step.
  McTable.runningSlot = slot;
  for (int16_t n : McTable.slots[slot].units)
    if (pjednotka u = UnitById(n)) u->mcId = 0;
}

void McClaimUnit(pjednotka u) {
  const int slot = McTable.runningSlot;
  if (!mcgyver::ValidSlot(slot) || !u) return;
  TMcRecord& r = McTable.slots[slot];
  const int32_t id = McId(slot);
  // A unit already listed just gets its mcId back, so it keeps its tasks and raises no event. A
  // new one is taken from its holder without comparing priorities.
  if (std::find(r.units.begin(), r.units.end(), static_cast<int16_t>(u->id)) == r.units.end()) {
    if (static_cast<int>(r.units.size()) >= kMcListCapacity) return;
    const int holder = McSlotOf(u->mcId);
    if (holder >= 0 && holder != slot) LoseMcUnit(holder, u);
    ClearTaskQueue(u);
    const uint8_t kind = McKind(slot);
    McEvent(kind == kMcDefend ? 33 : kind == kMcRepair ? 51 : 55, id, u->id);
    r.units.push_back(static_cast<int16_t>(u->id));
  }
  u->mcId = id;
}

void McEndUnitSweep(int slot) {
  if (!mcgyver::ValidSlot(slot)) return;
  TMcRecord& r = McTable.slots[slot];
  const uint8_t kind = McKind(slot);
  const int32_t id = McId(slot);
  std::vector<int16_t> kept;
  std::vector<pjednotka> returned;
  for (int16_t n : r.units) {
    pjednotka u = UnitById(n);
    // If {4, 8, 15} are listed and 4 and 15 were claimed, 8 still has mcId 0 and is returned. A
    // number without a unit drops out with no event.
    if (u && u->mcId > 0) {
      kept.push_back(n);
    } else if (u) {
      returned.push_back(u);
    }
  }
  r.units = std::move(kept);
  for (pjednotka u : returned) {
    // By the time the event is raised, the unit already belongs to its next commander, if one
    // remembered it.
    GiveUnitBack(u);
    McEvent(kind == kMcDefend ? 34 : kind == kMcRepair ? 52 : 56, id, u->id);
  }
  McTable.runningSlot = -1;
}

// ---- the scheduler -------------------------------------------------------------------------

std::vector<int> McRunOrder() {
  struct TEntry {
    int slot;
    int priority;
  };
  std::vector<TEntry> list;
  for (int s = 0; s < McHighestSlotCount(); ++s) {
    const uint8_t k = McKind(s);
    if (k == kMcFree || k == kMcCustom) continue;
    if (k == kMcRegistry) {
      // 257 is above any priority a signed byte can hold, so registries stay at the end of this
      // ascending list and come first once it is reversed.
      list.push_back({s, 257});
      continue;
    }
    const int p = McTable.slots[s].priority;
    auto it = std::find_if(list.begin(), list.end(), [p](const TEntry& e) { return e.priority > p; });
    list.insert(it, {s, p});
  }
  std::vector<int> order;
  // Equal priorities sit in slot order before the reversal, so the higher slot runs first. With
  // priority 5 in slots 0 and 2, 9 in slot 3 and a registry in slot 1, the order is 1, 3, 2, 0.
  for (auto it = list.rbegin(); it != list.rend(); ++it) order.push_back(it->slot);
  return order;
}

void RunMcs() {
  // The order is fixed before the first step, but the kind is read at each turn: a commander
  // killed by an earlier step reads as kMcFree and runs nothing.
  for (int slot : McRunOrder()) {
    switch (McKind(slot)) {
      case kMcBase: McBaseTick(slot); break;
      case kMcMove: McMoveTick(slot); break;
      case kMcRegistry: McRegistryTick(slot); break;
      case kMcDefend: McDefendTick(slot); break;
      case kMcAttack: McAttackTick(slot); break;
      case kMcPatrol: McPatrolTick(slot); break;
      case kMcRepair: McRepairTick(slot); break;
      case kMcWithdraw: McWithdrawTick(slot); break;
      case kMcSkirmish: McSkirmishTick(slot); break;
      default: break;  // kinds whose steps are not part of this table's build run nothing
    }
  }
}

// ---- notices -------------------------------------------------------------------------------

void NotifyMcRepairCapture(pjednotka u, pjednotka captured) {
  if (!u || !captured || McKindOfId(u->mcId) != kMcRepair) return;
  McEvent(53, u->mcId, captured->id);
}

void NotifyMcRepairSavedVehicle(pjednotka u, pjednotka vehicle) {
  if (!u || !vehicle || McKindOfId(u->mcId) != kMcRepair) return;
  // A vehicle the repair commander was given to look after is no news.
  for (int32_t n : McCandidateList(McSlotOf(u->mcId), 1))
    if (n == vehicle->id) return;
  McEvent(54, u->mcId, vehicle->id);
}

// ---- events --------------------------------------------------------------------------------

void McEvent(int32_t event, int32_t a, int32_t b) {
  const int32_t args[2] = {a, b};
  // The arguments live on the stack, so a hook must copy whatever it keeps beyond the call.
  // Without a hook the event is dropped.
  if (McHooks.raiseScriptEvent) McHooks.raiseScriptEvent(event, args, 2);
}

void McEvent3(int32_t event, int32_t a, int32_t b, int32_t c) {
  const int32_t args[3] = {a, b, c};
  if (McHooks.raiseScriptEvent) McHooks.raiseScriptEvent(event, args, 3);
}

void FinishMc(int slot, int32_t code) {
  // The event is raised while the commander still exists. Killing by identifier also copes with a
  // handler that has already killed it: McSlotOf then finds nothing, even if the slot has been
  // given out again.
  const int32_t id = McId(slot);
  McEvent(24, id, code);
  KillMc(id);
}

}  // namespace zk
