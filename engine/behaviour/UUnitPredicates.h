// The small questions asked about units before they may do anything: can it act, can it fight,
// is it an enemy, may this person board that vehicle, who steers this vehicle by remote control.
// Pure functions of the unit records, the rule tables and the side tables (UWorldQueries.h),
// except TakeUnitOutOfContainer and HasActiveHealer, which change links. A nil unit gives false
// (0, nil) wherever it is allowed.
//
// Fields read beside the obvious ones: `stunTicks` (a person sleeps while above 0), `unitMode`,
// `modeX`, `modeY` (the hold flag and the hold position; modeX -1 names a remembered vehicle by
// its identifier in modeY), `lastHealer` (the healer link), `hitBy` (the last attacker's
// identifier, -1 none), `vehicle.driverTick` (the boarding-lock tick), `vehicle.remoteDriver`,
// `building.mason` (the work slot), `transport` and `building.transportKind` (a building's
// transport order and its material), `weaponKind` (the weapon class byte), `actionX` (the
// action's first parameter).
#pragma once
#include "engine/world/UUnitTable.h"

#include <cstdint>

namespace zk {

// Life thresholds: above 250 a unit is able; 500 is the wound line; 1000 full health.
constexpr int32_t kLivesAble = 250;

// Action codes read here.
enum : int32_t {
  kActionHealing = 14,
  kActionUnderConstruction = 18,
  kActionPushing = 38,
  kActionInvisible = 43,
};

// ---- identity and classification ----
int32_t GetUnitCategory(const tclovek* u);
int32_t GetHumanClass(const tclovek* u);
int32_t GetHumanClassType(const tclovek* u);
// The kind of a building type 1..100; -1 for a number that names no building row.
int32_t GetBuildingKind(int32_t type);
// The kind of a building unit's type; -1 for anything else.
int32_t BuildingKindOf(const tclovek* u);
int32_t FindBuildingType(int32_t kind, int32_t nation);
int32_t LookupBuildingType(int32_t kind, int32_t nation);
bool IsWildCreature(const tclovek* u);
bool IsTiger(const tclovek* u);
bool IsBaggie(const tclovek* u);
bool IsPhororhacos(const tclovek* u);
bool IsClass21Human(const tclovek* u);
bool IsChassis31Vehicle(const tclovek* u);
bool HasWeaponClass12(const tclovek* u);
bool IsDoubleLaser(const tclovek* u);
bool IsTimeLapser(const tclovek* u);
bool IsRemoteControlledVehicle(const tclovek* u);
bool IsOrdinaryVehicle(const tclovek* u);
bool IsHumanOrCrewlessVehicle(const tclovek* u);
bool IsComputerVehicle(const tclovek* u);
bool IsTeleport(const tclovek* u);
bool IsStoreBuilding(const tclovek* u);
bool IsBuildingUnderConstruction(const tclovek* u);
bool IsImportantHuman(const tclovek* u);
bool IsRussianScientist(const tclovek* u);
bool IsArabianScientist(const tclovek* u);
bool IsEngineerOrCrane(const tclovek* u);
// A weapon that cannot fight (radars, cargo bays, cranes, the time lapser and the like).
bool IsNonCombatWeapon(int32_t weapon);
// The building type lets people inside.
bool IsEnterableBuilding(const tclovek* u);

// ---- sides and visibility ----
bool IsOwnedByLocalSide(const tclovek* u);
bool IsFriendSide(const tclovek* a, const tclovek* u);
bool IsFriendOfLocalSide(const tclovek* u);
bool IsFriendlyAbleUnit(const tclovek* a, const tclovek* u);
bool IsNeutralTo(const tclovek* a, const tclovek* u);
bool IsHostileUnit(const tclovek* a, const tclovek* u);
bool IsEnemyOfSide(int32_t side, const tclovek* u);
bool IsUnitShownToLocalSide(const tclovek* u);

// IsHostileUnit(a, u) and IsFriendSide(a, u) for many units u against the same unit a, as a scan
// of the table asks them: a's attitudes to the sides are asked once, when the view is made (the
// attitudes must not change while it is used).
class THostilityView {
 public:
  explicit THostilityView(const tclovek* a);
  bool Hostile(const tclovek* u) const;
  bool Friend(const tclovek* u) const;
  // The sides a hostile unit can be of: bit s for side s (0 to 8), bit 9 for any higher number.
  uint32_t HostileSides() const;
  // The sides a friend can be of, a building of kind 38 aside (a friend whatever its side).
  uint32_t FriendSides() const;

 private:
  int32_t AttitudeTo(const tclovek* u) const { return attitude_[u->side <= 8 ? u->side : 0]; }
  const tclovek* a_;
  int32_t side_ = 0;
  bool natureCounts_ = false;
  int32_t attitude_[9] = {};
};
bool CanBecomeInvisible(const tclovek* u);
bool IsInvisibleNow(const tclovek* u);

// ---- ability to act ----
bool IsAsleep(const tclovek* u);
// Lives above 250, or IsWoundedButAble.
bool IsAble(const tclovek* u);
bool IsWoundedButAble(const tclovek* u);
bool IsUnitUsable(const tclovek* u);
bool IsUnitUsableAndManned(const tclovek* u);
bool IsUnitCombatReady(const tclovek* u);
bool IsUnitFreeToAct(const tclovek* u);
bool IsUnitCommandableLocally(const tclovek* u);
bool CanUnitAttack(const tclovek* u);
int32_t GetUnitWarningState(const tclovek* u);

// ---- specialists ----
bool IsAbleScientist(const tclovek* u);
bool IsAbleMechanic(const tclovek* u);
bool IsAbleSoldierClass(const tclovek* u);
bool CanInfect(const tclovek* u);
bool CanPlaceHiddenCamera(const tclovek* u);
bool CanTame(const tclovek* a, const tclovek* target);
bool CanRepairBuilding(const tclovek* a, const tclovek* b);
bool CanHelpConstruct(const tclovek* a, const tclovek* b);
bool BuildingNeedsRepair(const tclovek* b, const tclovek* a);
// May change cls (an apeman's class 1 becomes 15, class 2 becomes 16).
bool CanTrainAs(const tclovek* h, const tclovek* b, int32_t& cls);

// ---- vehicles and crews ----
bool IsDriverlessVehicle(const tclovek* v);
bool HasDriver(const tclovek* v);
bool IsDrivenVehicle(const tclovek* v);
bool IsVehicleFreeToBoard(const tclovek* v);
bool CanBoardVehicle(const tclovek* v, const tclovek* h);
bool CanVehicleTakeHuman(const tclovek* v, const tclovek* h);
bool NeedsRefuel(const tclovek* v);
bool CanBePushed(const tclovek* v);
bool IsPushableVehicle(const tclovek* v);
pjednotka FindVehiclePusher(const tclovek* v);
bool IsHurtHumanOrCrewless(const tclovek* u);
bool CanBeHealed(const tclovek* u);
bool IsBadlyDamagedVehicle(const tclovek* u);
bool IsDamagedVehicle(const tclovek* u);
bool HasWorkingRemoteControl(const tclovek* v);
bool IsMechanicInControlTower(const tclovek* h);
bool CanControlMoreVehicles(const tclovek* h);
pjednotka GetRemoteController(const tclovek* u);
pjednotka FindRemoteOperator(const tclovek* u);
pjednotka FindBestApemanInside(const tclovek* b);
bool OwnVehicleNearby(const tclovek* h);
// Clears h's healer link when the healer no longer tends it; true when a link remains.
bool HasActiveHealer(pjednotka h);

// ---- side lookups ----
int32_t GetSideTeleportId(int32_t side);
int32_t GetSideRussianScientistId(int32_t side);
pjednotka FindNearestStore(const tclovek* u);
bool BaseHasMaterialToTransport(const tclovek* b);

// ---- run-away decision after a hit ----
bool ShouldRunAway(const tclovek* u);
bool ShouldPersonRunAway(const tclovek* h);
bool ShouldVehicleRunAway(const tclovek* v);

// ---- container change ----
// Takes person h out of container c (a building or a vehicle). Raises std::runtime_error
// "Leave building error!" when h is neither an occupant nor in the work slot; c is then unchanged.
void TakeUnitOutOfContainer(pjednotka c, pjednotka h);
// With no occupant left, every task "M" or "e" of the container is removed.
void PurgeCrewTasksWhenEmpty(pjednotka c);
// Recomputes a unit's derived values after its crew changed; filled in by the owner of the
// derived statistics, nothing by default.
extern void (*RecomputeUnitStatsHook)(pjednotka u);

// Filters that accept any unit.
bool AcceptAnyUnit(const tclovek* u);
bool AcceptAnyUnit2(const tclovek* u);

}  // namespace zk
