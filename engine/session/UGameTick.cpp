/*
 * Advances the simulation by one tick and removes units whose hit points are 0. GameTick lets the
 * script run and checks for the mission's end, then executes orders and, unless action is stopped,
 * raises the counter and updates the world. TickDyingUnits comes last among those updates, so it
 * sees the damage done in the same tick. There DyingUnitGoes decides whether a unit goes now and
 * fills a TDyingSalvage, and RemoveDyingUnit raises the script events, destroys the unit and drops
 * the crates.
 */
#include "engine/session/UGameTick.h"

#include "engine/behaviour/UCargo.h"
#include "engine/behaviour/UCommandQueue.h"
#include "engine/behaviour/UUnitLoop.h"
#include "engine/behaviour/UUnitPredicates.h"
#include "engine/behaviour/UWorldQueries.h"
#include "engine/session/UGameOptions.h"
#include "engine/session/UMessageLines.h"
#include "engine/session/UMissionEnd.h"
#include "engine/session/USessionState.h"
#include "engine/world/RuleTables.h"
#include "engine/world/UBases.h"
#include "engine/world/UDamage.h"
#include "engine/world/UDestroy.h"
#include "engine/world/UExplosions.h"
#include "engine/world/UGroundCover.h"
#include "engine/world/USideContacts.h"
#include "engine/world/USight.h"
#include "engine/world/UUnitStats.h"
#include "engine/world/UWorldHooks.h"

namespace zk {

TGameTickHooks GameTickHooks;
uint32_t PathSearchTimeA = 0, PathSearchTimeB = 0;

namespace game_tick {

// Script events of the dying-units pass.
constexpr int32_t kEventUnitDestroyed = 2;
constexpr int32_t kEventHumanDestroyed = 26;
constexpr int32_t kEventVehicleDestroyed = 27;
// The action of units that work on a building and count in its engaged count.
constexpr int32_t kActionEngaged = 50;

// An empty hook means that action is not stopped. GameTick asks again at each place, because the
// script or an order may have changed the answer within the tick.
bool StopAction() { return GameTickHooks.stopAction && GameTickHooks.stopAction(); }
uint32_t Now() { return GameTickHooks.nowMs ? GameTickHooks.nowMs() : 0; }
void Meter(int32_t series, int64_t value) {
  if (GameTickHooks.meterSet) GameTickHooks.meterSet(series, static_cast<int32_t>(value));
}
void Raise(int32_t event, const int32_t* args, int32_t count) {
  if (GameTickHooks.raiseScriptEvent) GameTickHooks.raiseScriptEvent(event, args, count);
}
void Call(void (*step)()) {
  if (step) step();
}

// Units busy with the engaging action on the building.
int32_t EngagedCount(const tclovek* b) {
  // Unit ids start at 1 and the table may have gaps, hence the inclusive bound and the null test.
  int32_t n = 0;
  for (int32_t id = 1; id <= UnitCount; ++id) {
    const tclovek* u = UnitTable[id];
    if (u && u != b && u->action == kActionEngaged && u->actionTarget == b) ++n;
  }
  return n;
}

// The explosion kind of a ruined building: 10 for explosion class 1, 8 for class 2, else none.
int32_t BuildingExplosionKind(const tclovek* b) {
  const int32_t type = b->building.btype;
  // The building type is checked against the table's bounds before it is used as an index.
  if (type < defbuildings.effects.low || type > defbuildings.effects.high) return 0;
  const int32_t cls = defbuildings.effects[type].kind;
  return cls == 1 ? 10 : cls == 2 ? 8 : 0;
}

// What a ruined unit leaves: the marker (above 0 when crates are dropped), the materials and the
// radius they are spread over.
struct TDyingSalvage {
  int32_t marker = 0;
  TSalvage materials;
  int32_t radius = 0;
};

void RecordLoss(pjednotka u) {
  // A negative hitBySide means that no side caused the loss and is recorded as side 0.
  if (GameTickHooks.addObjectStatEvent) GameTickHooks.addObjectStatEvent(u, u->hitBySide < 0 ? 0 : u->hitBySide);
}

void StartExplosion(const tclovek* u, int32_t kind) {
  if (GameTickHooks.startExplosion) GameTickHooks.startExplosion(u->x, u->y, kind, 6);
}

// Decides, for a placed unit with 0 hit points, whether it goes now; fills the salvage.
bool DyingUnitGoes(pjednotka u, TDyingSalvage& salvage) {
  if (IsPersonUnit(u)) {
    if (u->dying != -1) return false;
    // A person inside a container leaves no corpse.
    if (!u->person.container) AddHumanCorpse(u);
    RecordLoss(u);
    return true;
  }
  if (IsVehicleUnit(u)) {
    // Vehicles with control 3 do not wait: at -1 they leave a wreck and go at once, with no
    // explosion or impact. The others explode at -1 and apply their impact when they go.
    const bool computer = u->vehicle.control == 3;
    if (u->dying == -1) {
      if (computer) {
        AddVehicleWreck(u);
        RecordLoss(u);
        return true;
      }
      StartExplosion(u, 1);
    }
    if (!computer && u->dying < -20) {
      ApplyImpactAt(u, u->x, u->y);
      RecordLoss(u);
      return true;
    }
    return false;
  }
  if (!IsBuildingUnit(u)) return false;
  const int32_t engaged = EngagedCount(u);
  // The explosion is left out when units are engaged on the building and its actionDone has
  // reached 1000; at 999, or with nobody engaged, it still starts.
  if (u->dying == -1 && !(engaged > 0 && u->actionDone >= 1000)) {
    const int32_t kind = BuildingExplosionKind(u);
    if (kind != 0) StartExplosion(u, kind);
  }
  // Engaged units make the building go at once; without them it waits until dying is below -20.
  if (!(u->dying < -20 || engaged > 0)) return false;
  RecordLoss(u);
  const int32_t kind = GetBuildingKind(u->building.btype);
  const MaterialPool* pool = u->building.base > 0 ? BasePool(u->building.base) : nullptr;
  // These kinds give up the stock of their base, cut by ReduceSalvage, and this comes before the
  // engaged case. Without a pool the building falls through to the next branch.
  if ((kind < 2 || kind == 35) && pool) {
    salvage.marker = 1;
    salvage.materials.amounts[0] = pool->cans;
    salvage.materials.amounts[1] = pool->oil;
    salvage.materials.amounts[2] = pool->siberite;
    ReduceSalvage(salvage.materials);
    salvage.radius = 2;
  } else if (engaged > 0) {
    // Materials are taken from the building's cost at a factor of 0.5, plus 5 cans. The marker is
    // the total before those cans are added, so a total of 0 drops no crates.
    const TMaterialValue cost = BuildingTotalCost(u, 0.5);
    salvage.marker = cost.total;
    salvage.materials.amounts[0] = cost.cans + 5;
    salvage.materials.amounts[1] = cost.oil;
    salvage.materials.amounts[2] = cost.siberite;
    salvage.radius = 1;
  }
  // A building with engaged units goes without an impact on its place.
  if (engaged <= 0) ApplyImpactAt(u, u->x, u->y);
  return true;
}

void RemoveDyingUnit(pjednotka u, TDyingSalvage& salvage) {
  // Copied first, because the crates are placed after destroy_unit, when u must no longer be read.
  const int32_t id = u->id, x = u->x, y = u->y;
  if (IsPersonUnit(u)) {
    // A person carries 37 while its events are raised, so script handlers can see that value; it
    // is put back to -1 before destroy_unit.
    u->dying = 37;
    // The count passed to Raise must match this array, 8 values here and 10 for vehicles; the
    // order is what the script receives.
    const int32_t args[] = {id, u->side, u->nation, x, y, u->dir, u->person.sex, u->person.class_};
    Raise(kEventHumanDestroyed, args, 8);
  } else if (IsVehicleUnit(u)) {
    const auto& v = u->vehicle;
    const int32_t args[] = {id, u->side, u->nation, x, y, u->dir, v.chassis, v.control, v.engine, v.weapon};
    Raise(kEventVehicleDestroyed, args, 10);
  }
  // Follows the event for a person or vehicle; a building raises only this one.
  Raise(kEventUnitDestroyed, &id, 1);
  // The driver gets an event of its own, raised while the vehicle still exists and its driver can
  // be reached.
  if (IsVehicleUnit(u) && u->vehicle.driver) {
    const int32_t driver = u->vehicle.driver->id;
    Raise(kEventUnitDestroyed, &driver, 1);
  }
  if (IsPersonUnit(u)) u->dying = -1;
  destroy_unit(u, true, false);
  if (salvage.marker > 0) ScatterMaterialCrates(salvage.materials, x, y, salvage.radius);
}

}  // namespace game_tick

int32_t GameTickCounter() { return GameSession().tick; }

// Changes to the counter should go through here, since writing the session field directly would
// leave the tickChanged hook uninformed.
void SetGameTickCounter(int32_t tick) {
  GameSession().tick = tick;
  if (GameTickHooks.tickChanged) GameTickHooks.tickChanged(tick);
}

void InstallSessionTickHooks() {
  // Both hook sets read the same session counter, so world rules and unit behaviour agree on the
  // current tick.
  WorldQueryHooks.currentTick = GameTickCounter;
  WorldRuleHooks.currentTick = GameTickCounter;
  WorldRuleHooks.sessionReady = [] { return GameSession().ready; };
  WorldRuleHooks.deadUnitSwitch = [] { return NoDeadUnits; };
  // The mission number of a campaign mission (its description's CAMPAIGN line), 0 otherwise.
  WorldRuleHooks.campaignMission = [] {
    const auto& s = GameSession();
    return s.campaignNumber > 0 ? s.missionNumber : 0;
  };
}

void TickDyingUnits() {
  using namespace game_tick;
  for (int32_t id = 1; id <= UnitCount; ++id) {
    pjednotka u = UnitTable[id];
    // Only placed units with exactly 0 hit points are handled.
    if (!u || !u->placed || u->lives != 0) continue;
    TDyingSalvage salvage;
    if (DyingUnitGoes(u, salvage)) RemoveDyingUnit(u, salvage);
  }
  // Crates: one that starts to vanish with -1 is counted down and removed below -15. The next
  // node is taken first, because destroy_unit takes the crate out of the list.
  for (TCrateNode* node = CrateList; node;) {
    TCrateNode* next = node->next;
    pjednotka c = node->unit;
    if (c && c->dying <= -1) {
      // A crate at -1 is counted down to -16 in 15 passes and removed in the 16th.
      if (c->dying < -15) destroy_unit(c, true, false);
      else c->dying -= 1;
    }
    node = next;
  }
}

void GameTick() {
  using namespace game_tick;
  auto& session = GameSession();
  auto& h = GameTickHooks;
  Call(h.meterNextSample);
  const uint32_t t0 = Now();
  // Comes before the script, which therefore runs after the options are applied or sent. If
  // stopped action holds the counter at 1, this repeats in the next tick.
  if (session.tick == 1) ApplyGameOptions();
  Call(h.scriptTick);
  // Runs after the script, so a stop set in this tick already holds the commanders back.
  if (!StopAction()) Call(h.runMcs);
  Meter(0, int64_t{Now()} - t0);
  const uint32_t t1 = Now();
  // Zeroed before orders and units run, so the sums cover this tick alone.
  PathSearchTimeA = PathSearchTimeB = 0;

  // Counts down even while action is stopped; a hold of 3 forces the music update in the third
  // tick.
  if (session.musicHold > 0) {
    session.musicHold -= 1;
    if (session.musicHold == 0 && h.updateMusic) h.updateMusic(true);
  }
  // Cleared after the script has had its turn to see the skip. During a video or stopped action
  // the mark is kept.
  if (h.dialogueSkipped && h.dialogueSkipped() && !(h.inGameVideo && h.inGameVideo()) && !StopAction())
    Call(h.clearDialogueSkipped);

  // Once set, the code is not worked out again. Later ticks also leave below, before any order is
  // executed, so the counter stands still while the script keeps running.
  if (session.missionEndCode == 0) session.missionEndCode = CheckMissionEnd();
  if (session.missionEndCode != 0) {
    RecountStaleShelterMarks();
    ShowMissionEnd();
    return;
  }

  // Orders are executed even while action is stopped; only the world updates below are held back.
  ExecuteQueuedCommands();
  if (!StopAction()) {
    // Raised before the updates, so they work with the new number: going from 4 to 5 triggers the
    // random hexes.
    SetGameTickCounter(session.tick + 1);
    if (session.tick % 5 == 0) TickRandomHexes();
    Call(h.updateWind);
    const uint32_t now = Now();
    if (now - session.last50msJob >= 50) {
      Call(h.updateMouseInput);
      session.last50msJob = now;
    }
    RunUnitsTick();
    TickSpecialHexes();
    TickExplosions();
    TickUnitHealth();
    TickDeadBodies();
    Call(h.tickUnitDrawAnimations);
    Call(h.tickAnimEffects);
    TickSideContacts(session.tick);
    TickTimedSight();
    Call(h.tickEnvironmentSounds);
    TickDyingUnits();
  }
  RecountStaleShelterMarks();
  UpdateMessageLines();
  // Path searching is taken out of the tick's time because it is shown in two series of its own.
  Meter(1, int64_t{Now()} - t1 - PathSearchTimeA - PathSearchTimeB);
  Meter(2, PathSearchTimeB);
  Meter(3, PathSearchTimeA);
  Call(h.syncLogTick);
  CheckMultiplayerSync();
}

THookSlots GameTickHookSlots() {
  const auto& h = GameTickHooks;
  return {
      {"scriptTick", HookSet(h.scriptTick)},
      {"stopAction", HookSet(h.stopAction)},
      {"dialogueSkipped", HookSet(h.dialogueSkipped)},
      {"clearDialogueSkipped", HookSet(h.clearDialogueSkipped)},
      {"inGameVideo", HookSet(h.inGameVideo)},
      {"tickChanged", HookSet(h.tickChanged)},
      {"raiseScriptEvent", HookSet(h.raiseScriptEvent)},
      {"runMcs", HookSet(h.runMcs)},
      {"updateMusic", HookSet(h.updateMusic)},
      {"tickEnvironmentSounds", HookSet(h.tickEnvironmentSounds)},
      {"updateWind", HookSet(h.updateWind)},
      {"tickUnitDrawAnimations", HookSet(h.tickUnitDrawAnimations)},
      {"tickAnimEffects", HookSet(h.tickAnimEffects)},
      {"startExplosion", HookSet(h.startExplosion)},
      {"updateMouseInput", HookSet(h.updateMouseInput)},
      {"addObjectStatEvent", HookSet(h.addObjectStatEvent)},
      {"nowMs", HookSet(h.nowMs)},
      {"meterNextSample", HookSet(h.meterNextSample)},
      {"meterSet", HookSet(h.meterSet)},
      {"syncLogTick", HookSet(h.syncLogTick)},
  };
}

}  // namespace zk
