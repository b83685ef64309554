/*
 * Leads a group of units along a list of waypoints, with one state per place in the units list.
 * McMoveTick first measures the whole group, then carries each unit through its phases: ordered,
 * moving, perhaps waiting for stragglers, arrived, and released after the last waypoint. Places
 * must not shift during a step, so leavers are set to 0. StartMcMove reads the options and units,
 * which must be set before it. McMoveRecordStuck leaves a stuck unit for the next step, while
 * McMoveHandleBlocker reacts at once.
 */
#include "engine/commanders/UMcMove.h"

#include <algorithm>

#include "engine/behaviour/TTaskNode.h"
#include "engine/behaviour/UUnitPredicates.h"
#include "engine/behaviour/UWorldQueries.h"
#include "engine/commanders/UMcGyver.h"
#include "engine/commanders/UMcOrders.h"
#include "engine/world/UHexGeometry.h"
#include "engine/world/U_Map.h"
#include "engine/world/UUnitRegions.h"

namespace zk {
namespace mcmove {

bool InsideVehicle(const tclovek* u) { return IsPersonUnit(u) && IsVehicleUnit(u->person.container); }

bool EmptyManualVehicle(const tclovek* u) {
  return IsVehicleUnit(u) && u->vehicle.control == 1 && !u->vehicle.driver;
}

// Must run before moveStates is indexed by a place in units; places it adds begin at waypoint 1 in
// phase 0.
void EnsureStates(TMcRecord& r) {
  r.hasMoveStates = true;
  r.moveStates.resize(r.units.size());
}

// Indices are 1-based and clamped: with 3 waypoints, 0 gives the first and 5 the last. The list
// must not be empty, which McMoveTick checks before it gets here.
const TMcWaypoint& WaypointOf(const TMcRecord& r, int index) {
  const int n = static_cast<int>(r.waypoints.size());
  return r.waypoints[static_cast<size_t>(std::clamp(index, 1, n) - 1)];
}

int DistanceToWaypoint(const TMcRecord& r, const tclovek* u, int index) {
  const TMcWaypoint& w = WaypointOf(r, index);
  return HexDistance(u->x, u->y, w.x, w.y);
}

bool AnyUnitEnters(int slot, pjednotka vehicle) {
  for (int16_t n : McTable.slots[slot].units)
    if (pjednotka u = McOwnedUnit(slot, n); u && u != vehicle && HasTaskWithTarget(u, vehicle, 'E')) return true;
  return false;
}

void SendOn(const TMcRecord& r, const tclovek* u, const TMcMoveState& st, TTaskCode code, bool unlessQueued) {
  const TMcWaypoint& w = WaypointOf(r, st.waypoint);
  // Keeps a moving unit from receiving the same order again each step, while a unit that has lost
  // its order gets it anew.
  if (unlessQueued && McQueueHasMove(u, code, w.x, w.y)) return;
  McSendMove(u, code, w.x, w.y);
}

// Every unit of the group attacks the blocker.
void AttackBlocker(int slot, pjednotka b) {
  int32_t firstSide = -1;
  for (int16_t n : McTable.slots[slot].units) {
    pjednotka u = McOwnedUnit(slot, n);
    // Units already attacking the blocker get no second order. If nobody gets a new one, firstSide
    // stays -1 and the block after the loop is skipped.
    if (!u || u == b || HasTaskWithTarget(u, b, 'A')) continue;
    McSendOnTarget(u, 'A', b);
    if (firstSide < 0) firstSide = u->side;
  }
  if (firstSide >= 0 && firstSide <= 8) {
    b->unsuitable[firstSide] = 0;
    NoteScriptedPriority(firstSide, 0);
  }
}

// The first unit near (x, y) that blocks and whose side does not share the stuck unit's sight.
pjednotka FindBlockerNear(const tclovek* s) {
  const int group = SightGroupOf(s->side);
  auto blockerAt = [&](int x, int y) -> pjednotka {
    if (!HexOnMap(x, y)) return nullptr;
    pjednotka b = HexAt(x, y).unit;
    if (!b || b == s || b->state != 4 || SightGroupOf(b->side) == group) return nullptr;
    return b;
  };
  if (pjednotka b = blockerAt(s->x, s->y)) return b;
  // Each direction is followed for three hexes, with side neighbours examined after the first two,
  // so nothing farther than three hexes is looked at. The first hit wins, not the nearest: a
  // blocker three hexes along direction 0 is found before one next to the unit in direction 1.
  for (int d = 0; d < 6; ++d)
    for (int l = 1; l <= 3; ++l) {
      const int x = s->x + l * HexDX[d], y = s->y + l * HexDY[d];
      if (pjednotka b = blockerAt(x, y)) return b;
      if (l > 2) continue;
      const int prev = (d + 5) % 6, next = (d + 1) % 6;
      if (pjednotka b = blockerAt(x + HexDX[prev], y + HexDY[prev])) return b;
      if (pjednotka b = blockerAt(x + HexDX[next], y + HexDY[next])) return b;
    }
  return nullptr;
}

// A unit arrives at its waypoint: phase 2 at the last one, else it halts there, ready.
void Arrive(const TMcRecord& r, const tclovek* u, TMcMoveState& st) {
  if (st.waypoint >= static_cast<int>(r.waypoints.size())) {
    st.phase = 2;
  } else {
    st.phase = 4;
    st.ready = true;
    McHalt(u);
  }
}

void HandleStuckUnit(int slot, TMcRecord& r) {
  pjednotka s = UnitById(r.stuckUnit);
  // The unit may have gone or changed commander since it was recorded.
  if (!s || s->mcId != McId(slot)) return;
  const auto it = std::find(r.units.begin(), r.units.end(), static_cast<int16_t>(s->id));
  if (it == r.units.end()) return;
  pjednotka b = FindBlockerNear(s);
  const bool friendly = b && IsFriendlyAbleUnit(s, b);
  if (b && !friendly) {
    AttackBlocker(slot, b);
    return;
  }
  // kMcMoveOwnStuck matters only when no blocker was found; behind a friendly one the group moves
  // on regardless.
  if (!friendly && r.options[kMcMoveOwnStuck] > 0) return;
  TMcMoveState& st = r.moveStates[static_cast<size_t>(it - r.units.begin())];
  // The stuck unit counts as arrived where it stands, and the group copies its state. Stuck on the
  // way to waypoint 2 of 4, all get waypoint 2 in phase 4; with kMcMoveWaitWp off, the second pass
  // sends them to waypoint 3 in the same step.
  Arrive(r, s, st);
  r.furthestWaypoint = st.waypoint;
  const TMcMoveState lead = st;
  for (size_t i = 0; i < r.units.size(); ++i) {
    TMcMoveState& other = r.moveStates[i];
    other.phase = lead.phase;
    other.ready = lead.ready;
    other.waypoint = r.furthestWaypoint;
    if (other.phase != 2)
      if (pjednotka u = UnitById(r.units[i])) McHalt(u);
  }
}

}  // namespace mcmove

void StartMcMove(int slot) {
  TMcRecord& r = McTable.slots[slot];
  // Waiting for stragglers on the way implies waiting for them at waypoints too.
  if (r.options[kMcMoveWait] > 0) r.options[kMcMoveWaitWp] = 1;
  r.stuckUnit = 0;
  if (r.units.empty()) return;
  r.hasMoveStates = true;
  r.moveStates.assign(r.units.size(), TMcMoveState{});
  for (int16_t n : r.units) ClearTaskQueue(UnitById(n));
}

void McMoveInitUnit(int slot, int pos) {
  TMcRecord& r = McTable.slots[slot];
  mcmove::EnsureStates(r);
  if (pos < 1 || pos > static_cast<int>(r.units.size())) return;
  TMcMoveState st;
  if (r.units.empty() || r.waypoints.empty()) {
    st.waypoint = 0;
  } else if (r.options[kMcMoveWaitWp] == 0) {
    // A newcomer joins the front of the group: beside units at waypoints 2 and 4 it sets out for
    // 4. Passengers and empty manual vehicles do not count.
    int16_t highest = 0;
    for (size_t i = 0; i < r.units.size(); ++i) {
      const pjednotka u = UnitById(r.units[i]);
      if (r.units[i] == 0 || mcmove::InsideVehicle(u) || mcmove::EmptyManualVehicle(u)) continue;
      highest = std::max(highest, r.moveStates[i].waypoint);
    }
    st.waypoint = highest > 0 ? highest : 1;
  } else {
    // When the group gathers at waypoints, the first place decides instead; if it is at 2, the
    // newcomer gets 2.
    st.waypoint = pos == 1 ? 1 : r.moveStates[0].waypoint;
  }
  st.phase = 0;
  st.distance = 0;
  st.ready = true;
  r.moveStates[static_cast<size_t>(pos - 1)] = st;
}

void McMoveTick(int slot) {
  using namespace mcmove;
  TMcRecord& r = McTable.slots[slot];
  const TTaskCode code = r.options[kMcMoveAggressive] > 0 ? 'a' : 'M';
  const int8_t wait = r.options[kMcMoveWait];
  // A value of 1 selects a gap of 4 hexes; a larger one is the gap itself, so 7 means 7.
  if (wait > 0) r.waitDistance = wait == 1 ? 4 : wait;
  if (r.waypoints.empty() || r.units.empty()) {
    // FinishMc resets the record that r refers to, so the step has to end here.
    FinishMc(slot, kMcDoneNormal);
    return;
  }
  EnsureStates(r);
  // First pass: drop the units that cannot go on and see where the group stands.
  bool allReady = true, allFinished = true, allWaiting = true;
  int maxDistance = -1;
  bool anyCounted = false;
  for (size_t i = 0; i < r.units.size(); ++i) {
    if (r.units[i] == 0) continue;
    pjednotka u = McOwnedUnit(slot, r.units[i]);
    if (!u || !IsUnitCombatReady(u)) {
      if (u) u->mcId = 0;
      // Clearing the entry instead of erasing it keeps the later places aligned with their states.
      r.units[i] = 0;
      continue;
    }
    if (InsideVehicle(u)) continue;
    if (EmptyManualVehicle(u)) {
      // An empty manual vehicle stays in the group only while another member has a task to enter
      // it.
      if (!AnyUnitEnters(slot, u)) {
        u->mcId = 0;
        r.units[i] = 0;
      }
      continue;
    }
    TMcMoveState& st = r.moveStates[i];
    allReady = allReady && st.ready;
    allFinished = allFinished && st.phase == 10;
    if (st.phase == 1 || st.phase == 3) st.distance = static_cast<int16_t>(DistanceToWaypoint(r, u, st.waypoint));
    allWaiting = allWaiting && (st.phase == 3 || st.phase == 4);
    maxDistance = std::max<int>(maxDistance, st.distance);
    anyCounted = true;
  }
  if (wait > 0 && !anyCounted) {
    maxDistance = -1;
    allFinished = true;
  }
  // If no unit was counted, allFinished is still true, so a group left with only passengers or
  // vacated places ends here.
  if (allFinished) {
    FinishMc(slot, r.units.empty() ? kMcDoneNormal : kMcDoneNoPeople);
    return;
  }
  // Sits between the passes because it rewrites the phases on which the second one acts.
  if (r.stuckUnit != 0) HandleStuckUnit(slot, r);
  // Second pass: move every unit on by its phase.
  std::vector<pjednotka> released;
  // Leavers are collected and removed after the loop, since RemoveMcUnit changes the list being
  // walked. A driver leaves with the vehicle because its own state is held at phase 0 while it
  // sits inside.
  auto release = [&released](pjednotka u) {
    released.push_back(u);
    if (IsVehicleUnit(u) && u->vehicle.driver) released.push_back(u->vehicle.driver);
  };
  const int lastWaypoint = static_cast<int>(r.waypoints.size());
  for (size_t i = 0; i < r.units.size(); ++i) {
    if (r.units[i] == 0) continue;
    pjednotka u = UnitById(r.units[i]);
    if (!u) continue;
    TMcMoveState& st = r.moveStates[i];
    if (InsideVehicle(u)) {
      // Phase 0 makes the unit receive a fresh order to the group's furthest waypoint once it
      // leaves the vehicle.
      st.phase = 0;
      st.waypoint = r.furthestWaypoint;
      st.ready = false;
      continue;
    }
    if (EmptyManualVehicle(u)) continue;
    switch (st.phase) {
      case 0:
        st.phase = 1;
        st.ready = false;
        st.distance = static_cast<int16_t>(DistanceToWaypoint(r, u, st.waypoint));
        SendOn(r, u, st, code, false);
        break;
      case 1: {
        // With the last unit 20 hexes away and a gap of 4, a unit at 15 halts while one at 16
        // keeps going.
        if (wait > 0 && st.distance < maxDistance - r.waitDistance) {
          st.phase = 3;
          McHalt(u);
          break;
        }
        // A vehicle has arrived at 5 hexes or less and other units at 3 or less; with
        // kMcMoveThrough set, both must reach distance 0.
        const int reach = IsVehicleUnit(u) ? 6 : 4;
        const bool through = r.options[kMcMoveThrough] > 0;
        if ((!through && st.distance < reach) || (through && st.distance == 0))
          Arrive(r, u, st);
        else
          SendOn(r, u, st, code, true);
        break;
      }
      case 2:
        st.phase = 10;
        release(u);
        break;
      case 3:
        if (wait <= 0) break;
        // When all counted units are halted nobody would close the gap, so one waiting unit is
        // declared arrived. Clearing allWaiting limits this to one unit per step.
        if (allWaiting) {
          st.distance = static_cast<int16_t>(maxDistance);
          allWaiting = false;
          Arrive(r, u, st);
        } else if (maxDistance - st.distance <= 1) {
          // A unit halted at 15 goes on once the furthest distance has come down to 16.
          st.phase = 1;
          SendOn(r, u, st, code, false);
        }
        break;
      case 4:
        // allReady dates from the first pass, so a unit that arrives during this pass counts from
        // the next step on.
        if (r.options[kMcMoveWaitWp] != 0 && !allReady) break;
        st.phase = 1;
        st.ready = false;
        st.waypoint = static_cast<int16_t>(std::min(st.waypoint + 1, lastWaypoint));
        st.distance = static_cast<int16_t>(DistanceToWaypoint(r, u, st.waypoint));
        SendOn(r, u, st, code, false);
        r.furthestWaypoint = std::max(r.furthestWaypoint, st.waypoint);
        break;
      case 10: release(u); break;
      default: break;
    }
  }
  for (pjednotka u : released) RemoveMcUnit(slot, u, 0);
  r.stuckUnit = 0;
}

void McMoveHandleBlocker(int32_t commander, pjednotka mover, pjednotka blocker) {
  using namespace mcmove;
  const int slot = McSlotOf(commander);
  if (slot < 0 || McKind(slot) != kMcMove || !mover || !blocker || mover->mcId == blocker->mcId) return;
  TMcRecord& r = McTable.slots[slot];
  const bool empty = EmptyManualVehicle(blocker);
  const bool friendly =
      SightGroupOf(blocker->side) == SightGroupOf(mover->side) || IsFriendlyAbleUnit(mover, blocker);
  if (!empty) {
    // A friend makes way when it has nothing else to do; a busy one moves on by itself.
    if (friendly) {
      if (!blocker->tasks) McSendMakeWay(blocker);
    } else if (r.options[kMcMoveDontShoot] == 0) {
      AttackBlocker(slot, blocker);
    }
    return;
  }
  if (r.options[kMcMoveDontCapture] != 0) return;
  // The first member on foot that qualifies is sent to enter the vehicle; if it already has that
  // task, nothing more is done.
  for (size_t i = 0; i < r.units.size(); ++i) {
    pjednotka p = McOwnedUnit(slot, r.units[i]);
    if (!IsPersonUnit(p) || p->person.container || GetHumanClassType(p) == 6) continue;
    if (HasTaskWithTarget(p, blocker, 'E')) return;
    McSendOnTarget(p, 'E', blocker);
    if (McHasUnit(slot, blocker->id)) return;
    EnsureStates(r);
    // Copied by value because TakeUnitIntoMc may resize moveStates and move its elements. The
    // vehicle then heads for the same waypoint as the unit sent to it.
    const int16_t waypoint = r.moveStates[i].waypoint;
    // The vehicle joins like any other unit, so a full group or a stronger owner keeps it out.
    const int32_t count = TakeUnitIntoMc(slot, blocker);
    if (count > 0) r.moveStates[static_cast<size_t>(count - 1)] = TMcMoveState{waypoint, 0, 0, true};
    return;
  }
  // Reached when no member qualified to enter the vehicle.
  AttackBlocker(slot, blocker);
}

void McMoveRecordStuck(int32_t commander, int32_t unitId) {
  const int slot = McSlotOf(commander);
  if (slot < 0 || McKind(slot) != kMcMove) return;
  // The first report wins until McMoveTick clears the field at the end of its step.
  if (McTable.slots[slot].stuckUnit == 0) McTable.slots[slot].stuckUnit = unitId;
}

}  // namespace zk
