// The fighting and care commanders: the defend, attack and patrol commanders that act on the
// refreshes of their registry, the repair commander that sends repairers to damaged units, and
// the withdraw commander that pulls badly damaged units out of the fight and hands them to a
// repair commander. Their records, creation, steps, release and saved blocks.
#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/commanders/UMcUtils.h"
#include "engine/world/UUnitTable.h"

namespace zk {

struct TMcRegistryData;

// Options of the defend, attack and patrol commanders (script constants mc_...).
enum : int32_t {
  kMcDefAdvantage = 1,
  kMcAreaDontLeave = 2,
  kMcDefChangeToSoldiers = 3,
  kMcDefChangeToMechanics = 4,
  kMcRetreatLivesPeople = 5,
  kMcRetreatLivesVehicles = 6,
  kMcRetreatAreaPeople = 7,
  kMcRetreatAreaVehicles = 8,
  kMcOutOfFuel = 9,
  kMcNoStop = 10,
  kMcPatAggressive = 11,
  kMcMurder = 12,
};

// Options of the repair commander (mcr_...).
enum : int32_t {
  kMcrHumArea = 1,
  kMcrVehArea = 2,
  kMcrAreaOnly = 3,
  kMcrHumLimit = 4,
  kMcrVehLimit = 5,
  kMcrBuiLimit = 6,
  kMcrSafety = 7,
  kMcrRepvArea = 8,
  kMcrCapvArea = 9,
  kMcrRepbArea = 10,
  kMcrCapbArea = 11,
};

// Options of the withdraw commander (mcw_...).
enum : int32_t {
  kMcwHumArea = 1,
  kMcwVehArea = 2,
  kMcwHumLo = 4,
  kMcwHumHi = 5,
  kMcwVehLo = 6,
  kMcwVehHi = 7,
  kMcwCorpseArea = 8,
};

// The fields the three children of a registry share.
struct TMcChildLink {
  int32_t id = 0;
  int32_t side = 0;
  int32_t registryId = 0;
  // Linked to its registry: the registry counts this child. Cleared when the registry goes
  // first. The registry itself is always looked up by its identifier, never kept.
  bool linked = false;
};

struct TMcDefendData : TMcChildLink {
  std::vector<int32_t> candidates;  // front first
  TStrengthBalance own;
  bool enough = false;
  TMcArea areaDontLeave;
  int32_t advantage = 200;
  bool changeToSoldiers = true, changeToMechanics = true;
  int32_t retreatLivesPeople = 250, retreatLivesVehicles = 250;
  TMcArea areaRetreatPeople, areaRetreatVehicles;
};

struct TMcAttackData : TMcChildLink {
  TStrengthBalance own;
  std::vector<int32_t> units;
  std::vector<int32_t> targets;
  bool searching = true;
  bool noStop = false, murder = false;
  TMcArea areaDontLeave;
  int32_t retreatLivesPeople = 250, retreatLivesVehicles = 250;
  TMcArea areaRetreatPeople, areaRetreatVehicles;
  int32_t outOfFuel = -1;
};

// A row of the map is saved as one string of two digits a byte, and a saved string holds at most
// 255 characters: a patrol map covers at most 127 columns.
constexpr int32_t kMcPatrolMapMaxWidth = 127;

struct TMcPatrolMap {
  int32_t x0 = 0, y0 = 0, width = 0, height = 0;
  std::vector<uint8_t> ages;  // row by row; 0 outside the area, else 1..255
  bool operator==(const TMcPatrolMap&) const = default;
};

struct TMcPatrolData : TMcChildLink {
  std::vector<int32_t> units;
  TMcArea areaDontLeave;
  int32_t retreatLivesPeople = 250, retreatLivesVehicles = 250;
  TMcArea areaRetreatPeople, areaRetreatVehicles;
  int32_t outOfFuel = -1;
  std::optional<TMcPatrolMap> map;
  bool aggressive = false;
};

struct TMcRepairData {
  int32_t id = 0;
  int16_t side = 0;
  int16_t stepCounter = 0;
  std::vector<int32_t> lists[3];  // repairers, watched, urgent (front first)
  int16_t healingArea = -1, repairArea = -1;
  uint8_t areaOnly = 0;
  uint8_t safety = 7;
  int16_t peopleLimit = 600, vehicleLimit = 1000, buildingLimit = 1000;
  int16_t vehRepairArea = -1, vehCaptureArea = -1, bldRepairArea = -1, bldCaptureArea = -1;
};

struct TMcWithdrawData {
  int32_t id = 0;
  int32_t repairId = 0;
  int16_t stepCounter = 0;
  std::vector<int32_t> candidates;
  TUnitIdArray withdrawn;
  int16_t peopleHi = 800, peopleLo = 400, vehicleHi = 1000, vehicleLo = 400;
  TMcArea peopleArea, vehicleArea, corpseArea;
};

// The registry link of a new child (identifier, registry, the registry's side); the registry.
TMcRegistryData* LinkMcChild(int slot, TMcChildLink& link, int32_t registryId);
// The listed numbers (1..2000) whose units exist, are placed and are of the child's side, each
// once and in list order; with owned set only those in the child's unit list, whose queues are
// cleared.
std::vector<int32_t> McChildUnits(const TMcChildLink& link, const std::vector<int32_t>& units, bool owned);
// The [option, value] items the three children share (2, 5 to 9); false for another option.
template <typename T>
bool ApplyMcRetreatOption(T& r, int32_t option, const TMcArg& v) {
  switch (option) {
    case kMcAreaDontLeave: r.areaDontLeave = ParseAreaParameter(v); return true;
    case kMcRetreatLivesPeople: r.retreatLivesPeople = v.value; return true;
    case kMcRetreatLivesVehicles: r.retreatLivesVehicles = v.value; return true;
    case kMcRetreatAreaPeople: r.areaRetreatPeople = ParseAreaParameter(v); return true;
    case kMcRetreatAreaVehicles: r.areaRetreatVehicles = ParseAreaParameter(v); return true;
    default: return false;
  }
}

// ---- creation (after AllocMcSlot, StartMcSlot and the unit lists of the table) -------------
// The registry must be an alive registry (the built-ins check it).
void CreateMcDefend(int slot, const std::vector<int32_t>& units, int32_t registryId, const std::vector<TMcArg>& options);
void CreateMcAttack(int slot, const std::vector<int32_t>& units, int32_t registryId, const std::vector<TMcArg>& options);
void CreateMcPatrol(int slot, const std::vector<int32_t>& units, int32_t registryId, const std::vector<TMcArg>& options);
void CreateMcRepair(int slot, const std::vector<int32_t>& repairers, const std::vector<int32_t>& watched);
void CreateMcWithdraw(int slot, const std::vector<int32_t>& units, int32_t repairId);
// The options lists of the repair and withdraw commanders: a malformed element is skipped; the
// result is the number of those, each of which the built-in reports with the kind's message.
inline constexpr const char* kMcRepairOptionsError = "McRepair options list format error.";
inline constexpr const char* kMcWithdrawOptionsError = "McWithdraw options list format error.";
int32_t SetMcRepairOptions(TMcRepairData& r, const std::vector<TMcArg>& options);
int32_t SetMcWithdrawOptions(TMcWithdrawData& w, const std::vector<TMcArg>& options);

// The slot's record of the kind, or none.
TMcDefendData* McDefendOf(int slot);
TMcAttackData* McAttackOf(int slot);
TMcPatrolData* McPatrolOf(int slot);
TMcRepairData* McRepairOf(int slot);
TMcWithdrawData* McWithdrawOf(int slot);

// ---- steps ---------------------------------------------------------------------------------
void McDefendTick(int slot);
void McAttackTick(int slot);
void McPatrolTick(int slot);
void McRepairTick(int slot);
void McWithdrawTick(int slot);

// ---- release -------------------------------------------------------------------------------
void FreeMcDefend(int slot);
void FreeMcAttack(int slot);
void FreeMcPatrol(int slot);
void FreeMcRepairData(int slot);
void FreeMcWithdrawData(int slot);
// A child leaves its registry's count.
void UnlinkMcChild(TMcChildLink& link, int32_t TMcRegistryData::*count);
// The kind release of KillMc for these five kinds.
void FreeMcFightData(int slot);
// A registry is going: its children lose their link, are killed and told McDone (child, -2).
void KillMcRegistryChildren(const TMcRegistryData* registry);

// ---- the table's unit operations for these kinds ------------------------------------------
// The attack and patrol commanders keep their own unit lists beside the table's.
void McFightForgetUnit(int slot, int32_t unitId);
void McFightNoteUnit(int slot, int32_t unitId);
// Candidate lists of the sweeping kinds (defend, repair by category, withdraw).
bool McCandidateAdd(int slot, int32_t unitId, int32_t category);
bool McCandidateRemove(int slot, int32_t unitId, int32_t category);
std::vector<int32_t> McCandidateList(int slot, int32_t category);

// ---- the workings of the steps, open to the tests ----------------------------------------
void BuildMcPatrolMap(TMcPatrolData& p, const TMcArea& area);
void AgeMcPatrolMap(TMcPatrolMap& map, int32_t side);
// A cell drawn by the age thresholds; false for an empty map.
bool DrawMcPatrolCell(const TMcPatrolMap& map, int32_t& x, int32_t& y);
int32_t McrPersonNeed(const TMcRepairData& r, const tclovek* p);
int32_t McrVehicleNeed(const TMcRepairData& r, const tclovek* v);
int32_t McrBuildingNeed(const TMcRepairData& r, const tclovek* b);
// The numbers of each worker kind to use, from the gathered maxima and the three sums.
struct TMcrWorkerCounts {
  int32_t people = 0, engineers = 0, mechanics = 0, scientists = 0, cranes = 0;
};
TMcrWorkerCounts McrPlanWorkerCounts(const TMcrWorkerCounts& max, int32_t peopleSum, int32_t vehicleSum,
                                     int32_t buildingSum, bool urgent);
// Cost of sending person x to (tx, ty) with a change route (0 none, 1 soldier, 2 barracks class,
// 3 mechanic); the building on the way (or none) and the mode chosen.
struct TMcdCost {
  int32_t cost = 0;
  int32_t mode = 0;
  pjednotka building = nullptr;
};
TMcdCost McdPersonCost(const TMcDefendData& d, const tclovek* x, int32_t tx, int32_t ty, int32_t route);

// ---- saved blocks (inside SPECS) -----------------------------------------------------------
void WriteMcDefendSpecs(const TMcDefendData& d);
void ReadMcDefendSpecs(TMcDefendData& d);
void WriteMcAttackSpecs(const TMcAttackData& a);
void ReadMcAttackSpecs(TMcAttackData& a);
void WriteMcPatrolSpecs(const TMcPatrolData& p);
void ReadMcPatrolSpecs(TMcPatrolData& p);
void WriteMcRepairSpecs(const TMcRepairData& r);
void ReadMcRepairSpecs(TMcRepairData& r);
void WriteMcWithdrawSpecs(const TMcWithdrawData& w);
void ReadMcWithdrawSpecs(TMcWithdrawData& w);

// ---- shared by the kinds -------------------------------------------------------------------
// A retreat move by an area: to the map area, to the circle's centre, none for no area.
void McRetreatMove(const tclovek* u, const TMcArea& area);
// The hex lies on the map and holds no unit, no environment element and no blocking ground.
bool McHexFree(int32_t x, int32_t y);
// Up to 100 draws of a free hex of an area (stream 12); false when none is found.
bool McRandomFreeHex(const TMcArea& area, int32_t& x, int32_t& y);
// The alive registry record of an identifier, or none.
TMcRegistryData* McRegistryOf(int32_t registryId);

}  // namespace zk
