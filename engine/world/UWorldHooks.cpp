/*
 * Answers the unit rules' questions about session, sides and units through the global
 * WorldRuleHooks table. A filled slot always decides; an empty one leads to global game state, a
 * simple test on the unit, or a fixed neutral answer. Arguments reach a hook unchecked, because
 * the range and null tests belong to the defaults. The slot listing only reports which hooks are
 * set and calls none of them.
 */
#include "engine/world/UWorldHooks.h"

#include "engine/foundation/UGameState.h"
#include "engine/world/RuleTables.h"

namespace zk {

TWorldRuleHooks WorldRuleHooks;

// Replacing the whole table also drops the hooks that InstallWorldModelHooks set, so it must run
// again for a joined world.
void ResetWorldRuleHooks() { WorldRuleHooks = TWorldRuleHooks{}; }

int32_t RuleParameter(int32_t n, int32_t side) {
  if (WorldRuleHooks.techUpgradedValue) return WorldRuleHooks.techUpgradedValue(n, side);
  using Rows = decltype(defupgrades);
  // The default ignores the side, and a parameter number outside the table gives 0.
  return Rows::Contains(n) ? defupgrades[n].levels[0] : 0;
}

namespace {

// Guards the side indexes of the global tables below.
bool ValidSide(int32_t side) { return side >= 0 && side < MaxSides; }

}  // namespace

bool RuleResearched(int32_t side, int32_t tech) {
  if (WorldRuleHooks.researched) return WorldRuleHooks.researched(side, tech);
  // Technologies count from 1, so 0 is refused. The range tests must come before the lookup, which
  // is indexed by technology first and side second.
  return ValidSide(side) && tech >= 1 && tech <= TechCount && TechStates[tech][side].researched != 0;
}

int32_t RuleAttitude(int32_t a, int32_t b) {
  if (WorldRuleHooks.attitude) return WorldRuleHooks.attitude(a, b);
  // A side out of range counts as neutral towards everyone, itself included.
  if (!ValidSide(a) || !ValidSide(b)) return 0;
  // Directed: the entry for a towards b is separate from that for b towards a.
  return SideAttitudes[a][b];
}

int32_t RuleSightGroup(int32_t side) {
  int32_t g = WorldRuleHooks.sightGroup ? WorldRuleHooks.sightGroup(side) : side;
  // The range applies to a hook's answer too, so callers always get 0 to 8. Without a hook, side 8
  // stays 8 and side 9 becomes 0.
  return (g >= 0 && g <= 8) ? g : 0;
}

// Without a hook the tick stays at 0, so time does not advance for the rules.
int32_t RuleTick() { return WorldRuleHooks.currentTick ? WorldRuleHooks.currentTick() : 0; }
int32_t RuleLocalSide() {
  return WorldRuleHooks.localSide ? WorldRuleHooks.localSide() : LocalPlayerSide;
}
// Falls back on the global flag, unlike RuleMultiplayerRules, which is false without its hook. The
// two can therefore differ, and setting IsMultiplayer alone does not turn on the experience in
// CreditWorkExperience.
bool RuleMultiplayer() {
  return WorldRuleHooks.multiplayer ? WorldRuleHooks.multiplayer() : IsMultiplayer;
}
bool RuleMultiplayerRules() {
  return WorldRuleHooks.multiplayerRules && WorldRuleHooks.multiplayerRules();
}
// The hook is called only if set, so an empty slot reads as no session.
bool RuleSessionReady() { return WorldRuleHooks.sessionReady && WorldRuleHooks.sessionReady(); }
bool RuleDeadUnitSwitch() {
  return WorldRuleHooks.deadUnitSwitch && WorldRuleHooks.deadUnitSwitch();
}
bool RuleFogOn() { return WorldRuleHooks.fogOn && WorldRuleHooks.fogOn(); }
int32_t RuleCampaignMission() {
  return WorldRuleHooks.campaignMission ? WorldRuleHooks.campaignMission() : 0;
}

bool RuleVehicleFreeToBoard(const tclovek* v) {
  if (WorldRuleHooks.isVehicleFreeToBoard) return WorldRuleHooks.isVehicleFreeToBoard(v);
  // The default looks only at kind and driver; side and lives play no part.
  return v && v->kind == kKindVehicle && !v->vehicle.driver;
}
// There is no default test of the unit here: without the hook nobody counts as wounded but able.
// The four predicates after RuleUnitUsable work the same way.
bool RuleWoundedButAble(const tclovek* u) {
  return WorldRuleHooks.isWoundedButAble && WorldRuleHooks.isWoundedButAble(u);
}
bool RuleUnitUsable(const tclovek* u) {
  if (WorldRuleHooks.isUnitUsable) return WorldRuleHooks.isUnitUsable(u);
  // Strictly above the threshold: a unit with exactly kLivesDying lives is not usable. Null is not
  // usable either.
  return u && u->lives > kLivesDying;
}
bool RuleWorkingRemoteControl(const tclovek* v) {
  return WorldRuleHooks.hasWorkingRemoteControl && WorldRuleHooks.hasWorkingRemoteControl(v);
}
bool RuleMechanicInControlTower(const tclovek* p) {
  return WorldRuleHooks.isMechanicInControlTower && WorldRuleHooks.isMechanicInControlTower(p);
}
bool RuleTimeLapser(const tclovek* u) {
  return WorldRuleHooks.isTimeLapser && WorldRuleHooks.isTimeLapser(u);
}
bool RuleDoubleLaser(const tclovek* u) {
  return WorldRuleHooks.isDoubleLaser && WorldRuleHooks.isDoubleLaser(u);
}
void RuleApplySight(pjednotka u, bool add) {
  // Without the hook, adding and removing sight are both skipped, so the two stay in step.
  if (WorldRuleHooks.applyUnitSight) WorldRuleHooks.applyUnitSight(u, add);
}

}  // namespace zk

namespace zk {

// Every slot of the table and whether it is filled.
THookSlots WorldRuleHookSlots() {
  // Kept by hand: the text is the label in the listing and must match the member tested beside it.
  const auto& h = WorldRuleHooks;
  return {
      {"techUpgradedValue", HookSet(h.techUpgradedValue)},
      {"researched", HookSet(h.researched)},
      {"attitude", HookSet(h.attitude)},
      {"sightGroup", HookSet(h.sightGroup)},
      {"currentTick", HookSet(h.currentTick)},
      {"localSide", HookSet(h.localSide)},
      {"multiplayer", HookSet(h.multiplayer)},
      {"multiplayerRules", HookSet(h.multiplayerRules)},
      {"sessionReady", HookSet(h.sessionReady)},
      {"deadUnitSwitch", HookSet(h.deadUnitSwitch)},
      {"fogOn", HookSet(h.fogOn)},
      {"campaignMission", HookSet(h.campaignMission)},
      {"campaignLimit", HookSet(h.campaignLimit)},
      {"isVehicleFreeToBoard", HookSet(h.isVehicleFreeToBoard)},
      {"isWoundedButAble", HookSet(h.isWoundedButAble)},
      {"isUnitUsable", HookSet(h.isUnitUsable)},
      {"hasWorkingRemoteControl", HookSet(h.hasWorkingRemoteControl)},
      {"isMechanicInControlTower", HookSet(h.isMechanicInControlTower)},
      {"isTimeLapser", HookSet(h.isTimeLapser)},
      {"isDoubleLaser", HookSet(h.isDoubleLaser)},
      {"apemanInside", HookSet(h.apemanInside)},
      {"detachUnitLinks", HookSet(h.detachUnitLinks)},
      {"redirectUnitReferences", HookSet(h.redirectUnitReferences)},
      {"leaveBuilding", HookSet(h.leaveBuilding)},
      {"releaseLinkRecord", HookSet(h.releaseLinkRecord)},
      {"clearDoubleLaserLinks", HookSet(h.clearDoubleLaserLinks)},
      {"removeLapserField", HookSet(h.removeLapserField)},
      {"moveLapserField", HookSet(h.moveLapserField)},
      {"updateWeaponLinks", HookSet(h.updateWeaponLinks)},
      {"removeMine", HookSet(h.removeMine)},
      {"createArtefactCrate", HookSet(h.createArtefactCrate)},
      {"applyUnitSight", HookSet(h.applyUnitSight)},
      {"repaintFog", HookSet(h.repaintFog)},
      {"removeSightSourcesAt", HookSet(h.removeSightSourcesAt)},
      {"unitGone", HookSet(h.unitGone)},
      {"unitPlaced", HookSet(h.unitPlaced)},
      {"freeUnitPictures", HookSet(h.freeUnitPictures)},
      {"stopUnitSounds", HookSet(h.stopUnitSounds)},
      {"deadUnitLogEntry", HookSet(h.deadUnitLogEntry)},
      {"showCommonHint", HookSet(h.showCommonHint)},
      {"requestUnitInfoRefresh", HookSet(h.requestUnitInfoRefresh)},
      {"activeUnit", HookSet(h.activeUnit)},
      {"randomName", HookSet(h.randomName)},
  };
}

}  // namespace zk
