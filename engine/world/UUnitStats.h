// Derived statistics of units: speed, armour, sight, damage, ranges and work values follow from
// the rule tables, the unit's parts and crew, its skills and its side's upgrades. Nothing edits
// them directly; every change that can affect them calls a recompute. Every skill effect goes
// through the power curve.
#pragma once
#include <cstdint>

#include "engine/world/UUnitTable.h"

namespace zk {

struct tdefattack;
struct tdefclass;

// PowerCurve[r][j + 10] = b(r)^j for the bases 1.02, 1.04, ..., 1.12 (rows 1..6) and the levels
// -10..50; row 0 holds zeros.
constexpr int kPowerCurveRows = 7;
constexpr int kPowerCurveLow = -10;
constexpr int kPowerCurveHigh = 50;
extern double PowerCurve[kPowerCurveRows][kPowerCurveHigh - kPowerCurveLow + 1];
void InitPowerCurve();
// The curve value with the row clamped to 0..6 and the level to -10..50.
double PowerCurveAt(int32_t row, int32_t level);
// round(v x PowerCurve[row][level]), halves to even.
int32_t ApplyPowerCurve(int32_t v, int32_t row, int32_t level);
double SkillFactor(int32_t level);  // 1.08^level
double SkillPowerFactor(const tclovek* person);

// Set while a save is read: every recompute does nothing.
extern bool RecomputeLock;

// The class row of a person, or nullptr; its active attack, or nullptr without attacks.
const tdefclass* ClassRowOf(const tclovek* person);
const tdefattack* ActiveAttackOf(const tclovek* person);
const tdefattack* WeaponAttack(int32_t weapon);

int32_t ClassWeightedSkill(const tclovek* person, int32_t skill);
int32_t ControlLevel(const tclovek* vehicle);
int32_t BuildingControlLevel(const tclovek* building);

// Work values of a person, and the work value of a vehicle.
int32_t BuildValue(const tclovek* p);
int32_t MechanicBuildValue(const tclovek* p);
int32_t HealValue(const tclovek* p);
int32_t RepairValue(const tclovek* p);
int32_t ResearchValue(const tclovek* p);
int32_t ProductionValue(const tclovek* p);
int32_t VehicleWorkValue(const tclovek* v);

void RecomputeHumanStats(pjednotka p);
void RecomputeVehicleStats(pjednotka v);
void RecomputeBuildingStats(pjednotka b);
void RecomputeUnitStats(pjednotka u);
void RecomputeUnitAndHostStats(pjednotka u);
void RecomputeStatsOfKinds(bool persons, bool vehicles, bool buildings, int32_t side);
bool SetHumanAttack(pjednotka p, int32_t attack);
bool RecountRemoteLinks(pjednotka p);
void RefreshRemoteVehicles(pjednotka p);
// How a placed person stands in its container (0 in none or in no shelter, 1 behind a breastwork,
// 2 in a fort, barracks or armoury): RecountShelterMark marks one person, as its stats are made
// (and a shelter's stats mark the people it holds); RecountShelterMarks marks them all, as a
// loaded game is made afresh. Making any stats leaves the other people's marks stale (a container
// may have changed without the stats of either being made): RecountStaleShelterMarks marks them
// all once, at the end of the game tick and before a save, where the marks are read.
void RecountShelterMark(pjednotka p);
void RecountShelterMarks();
void RecountStaleShelterMarks();
extern bool ShelterMarksStale;
void RecomputeWorldAfterLoad();

int32_t VehicleSpeed(const tclovek* v);
int32_t VehicleArmour(const tclovek* v);
int32_t VehicleSight(const tclovek* v);
int32_t VehicleAttack(const tclovek* v, int32_t i);

// Three equal charge damage values.
void ChargeDamage(const tclovek* u, int32_t out[3]);
int32_t ClassStrength(int32_t cls, int32_t level);
int32_t VehicleStrength(const tclovek* v);
int32_t BuildingStrength(const tclovek* b);
int32_t EffectiveHumanSkill(const tclovek* p, int32_t a);
int32_t VehicleWeaponValue(const tclovek* v, int32_t a);
int32_t ScaledWeaponValue(const tclovek* b, int32_t a);
int32_t WeaponTableValue(const tclovek* v, int32_t a);
// Power plants and mines: their output; other kinds 0. A zero parameter gives 0, not a crash.
int32_t BuildingPowerOutput(const tclovek* b);

// Building kinds of the rule rows.
enum : int32_t {
  kBDepot = 0, kBWarehouse = 1, kBWorkshop = 2, kBFactory = 3, kBArmoury = 4, kBBarracks = 5,
  kBLab = 6, kBHalfLab = 7, kBFullLab = 8, kBOilPlant = 26, kBSolarPlant = 27,
  kBSiberitePlant = 28, kBOilMine = 29, kBSiberiteMine = 30, kBBreastwork = 31, kBBunker = 32,
  kBTurret = 33, kBTeleport = 34, kBFort = 35, kBControlTower = 36,
};
// The kind of a building unit's type, -1 for anything else.
int32_t BuildingKind(const tclovek* b);
int32_t BuildingTypeKind(int32_t type);
// A laboratory's two specialisation slots hold building types: the building kind of slot 1 or 2,
// -1 for none; whether either slot holds a type of the kind.
int32_t LabSlotKind(const tclovek* lab, int slot);
bool LabHasSlotKind(const tclovek* lab, int32_t kind);

}  // namespace zk
