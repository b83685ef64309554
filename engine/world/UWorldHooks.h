// What the unit rules of the world model ask of, and tell to, the subsystems above it: session
// values, the side tables, the unit predicates of unit behaviour, sight and fog, reference
// redirection, the interface and the drawing. Every hook defaults to nothing; the answers below
// then describe a single-player world with no session running and every parameter at its
// level-0 value. Where the global game state holds the answer (side attitudes, technology states, the local
// side, the multiplayer flag), an empty hook reads it there. The owners fill the hooks in at
// start-up; tests fill them with their own worlds.
#pragma once
#include "engine/foundation/UHookSlots.h"
#include <cstdint>

#include "engine/world/UUnitTable.h"

namespace zk {

struct TWorldRuleHooks {
  // Session and side tables.
  int32_t (*techUpgradedValue)(int32_t n, int32_t side) = nullptr;  // parameter n of the side
  bool (*researched)(int32_t side, int32_t tech) = nullptr;
  int32_t (*attitude)(int32_t a, int32_t b) = nullptr;  // 0 neutral, 1 friend, 2 enemy
  int32_t (*sightGroup)(int32_t side) = nullptr;        // default: the side itself
  int32_t (*currentTick)() = nullptr;
  int32_t (*localSide)() = nullptr;                     // 0 when there is none
  bool (*multiplayer)() = nullptr;
  bool (*multiplayerRules)() = nullptr;                 // multiplayer or a mission of no campaign
  bool (*sessionReady)() = nullptr;                     // a game runs
  bool (*deadUnitSwitch)() = nullptr;                   // suppresses dead-unit records and entrances
  bool (*fogOn)() = nullptr;
  int32_t (*campaignMission)() = nullptr;               // current campaign mission, 0 none
  int32_t (*campaignLimit)(int32_t mission) = nullptr;  // the campaign's limit value

  // Unit predicates (unit behaviour).
  bool (*isVehicleFreeToBoard)(const tclovek* v) = nullptr;
  bool (*isWoundedButAble)(const tclovek* u) = nullptr;
  bool (*isUnitUsable)(const tclovek* u) = nullptr;
  bool (*hasWorkingRemoteControl)(const tclovek* v) = nullptr;
  bool (*isMechanicInControlTower)(const tclovek* p) = nullptr;
  bool (*isTimeLapser)(const tclovek* u) = nullptr;
  bool (*isDoubleLaser)(const tclovek* u) = nullptr;
  bool (*apemanInside)(const tclovek* b) = nullptr;

  // Links between units (unit behaviour).
  void (*detachUnitLinks)(pjednotka u) = nullptr;
  void (*redirectUnitReferences)(pjednotka u) = nullptr;  // clears every reference to u
  void (*leaveBuilding)(pjednotka building, pjednotka person) = nullptr;
  void (*releaseLinkRecord)(pjednotka u) = nullptr;
  void (*clearDoubleLaserLinks)(pjednotka u) = nullptr;
  void (*removeLapserField)(pjednotka u) = nullptr;
  void (*moveLapserField)(pjednotka u) = nullptr;
  // A double laser re-links its beams and a time lapser moves its field after a recompute.
  void (*updateWeaponLinks)(pjednotka u) = nullptr;
  void (*removeMine)(int32_t entry) = nullptr;             // default: the table's own RemoveMine
  void (*createArtefactCrate)(int32_t x, int32_t y, int32_t amount) = nullptr;

  // Sight and fog.
  void (*applyUnitSight)(pjednotka u, bool add) = nullptr;
  void (*repaintFog)() = nullptr;
  // Rebuilds every sight counter from the units and sources (and repaints the fog).
  void (*recomputeAllSight)() = nullptr;
  void (*removeSightSourcesAt)(int32_t x, int32_t y) = nullptr;

  // Interface, drawing and sound.
  void (*unitGone)(pjednotka u) = nullptr;                 // UnitGoneHook
  // Drawing: a unit was put on the map (redrawn at the next frame); a record is about to be freed
  // (its pictures and drawing go with it).
  void (*unitPlaced)(pjednotka u) = nullptr;
  void (*freeUnitPictures)(pjednotka u) = nullptr;
  void (*stopUnitSounds)(pjednotka u) = nullptr;
  void (*deadUnitLogEntry)(pjednotka u) = nullptr;         // dialogue log entry of a fallen person
  void (*showCommonHint)(int32_t hint) = nullptr;
  void (*requestUnitInfoRefresh)(pjednotka u) = nullptr;
  pjednotka (*activeUnit)() = nullptr;                     // the interface's active unit
  // A name of name group 1..4; entry 0 picks one at random, any other entry is taken as it is.
  const char16_t* (*randomName)(int32_t group, int32_t sex, int32_t entry) = nullptr;
};

extern TWorldRuleHooks WorldRuleHooks;
void ResetWorldRuleHooks();

// The answers, through the hooks or their defaults.
int32_t RuleParameter(int32_t n, int32_t side);
bool RuleResearched(int32_t side, int32_t tech);
int32_t RuleAttitude(int32_t a, int32_t b);
int32_t RuleSightGroup(int32_t side);
int32_t RuleTick();
int32_t RuleLocalSide();
bool RuleMultiplayer();
bool RuleMultiplayerRules();
bool RuleSessionReady();
bool RuleDeadUnitSwitch();
bool RuleFogOn();
int32_t RuleCampaignMission();
bool RuleVehicleFreeToBoard(const tclovek* v);
bool RuleWoundedButAble(const tclovek* u);
bool RuleUnitUsable(const tclovek* u);
bool RuleWorkingRemoteControl(const tclovek* v);
bool RuleMechanicInControlTower(const tclovek* p);
bool RuleTimeLapser(const tclovek* u);
bool RuleDoubleLaser(const tclovek* u);
void RuleApplySight(pjednotka u, bool add);

}  // namespace zk

namespace zk {
// The slots of the table for the hook listing.
THookSlots WorldRuleHookSlots();
}  // namespace zk
