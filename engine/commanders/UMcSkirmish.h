// The skirmish commander: the computer player of a skirmish game. A script gives it workers, a
// table of building positions and a strategy; from then on it plans its base every 15th step:
// the strategy becomes at most 20 jobs with priorities and reserved costs, the workers are shared
// out among the jobs and each job gives its units and buildings ordinary unit tasks.
//
// The commander's record lives in the slot (`TMcRecord.skirmish`); the jobs of a pass live only
// during the pass (the last pass's list is kept for inspection).
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/commanders/UMcUtils.h"
#include "engine/world/UUnitTable.h"

namespace zk {

// Script constants: strategy steps, position kinds, options and events.
enum : int32_t {
  mcs_Build = 1,
  mcs_Upgrade = 2,
  mcs_Tech = 3,
  mcs_Veh = 4,
  mcs_Fort = 5,
  mcs_Fort_Upgrade = 6,
  mcs_Mat = 7,
  mcs_Blank = 8,
};
enum : int32_t {
  mcs_depot_pos = 1,
  mcs_behemoth_pos = 12,
};
enum : int32_t { mcs_PosList = 1, mcs_Strategy = 2, mcs_Parking = 3 };
constexpr int32_t kEventMcSVehicleAdded = 49;
constexpr int32_t kEventMcSNeedCrates = 50;

constexpr int kMcsPositionKinds = 12;
constexpr int kMcsPositionsPerKind = 15;
constexpr int kMcsVehicleEntries = 20;
constexpr int kMcsFortEntries = 10;
constexpr int kMcsCrateLists = 7;
constexpr int kMcsMaxJobs = 20;
constexpr int kMcsPassSteps = 15;

struct TMcsPosition {
  int16_t x = 0, y = 0, dir = 0;  // dir -99: skipped by the planner
  bool Empty() const { return x == 0 && y == 0 && dir == 0; }
  bool operator==(const TMcsPosition&) const = default;
};

// Part lists are script lists copied as integers; an empty list stands for a missing one.
struct TMcsVehicleEntry {
  std::vector<int32_t> chassis, control, engine, weapon;
  TMcArea parking;
  TUnitIdArray built;
  uint8_t inUse = 0;
  bool operator==(const TMcsVehicleEntry&) const = default;
};

struct TMcsFortEntry {
  std::vector<int32_t> kinds, weapons;  // free while kinds is empty
  bool operator==(const TMcsFortEntry&) const = default;
};

// Step codes: 0 build or upgrade, 1 fortification, 2 fortification upgrade, 3 vehicles,
// 4 research, 5 material, 6 blank.
struct TMcsStep {
  uint8_t code = 0;
  uint8_t kind = 0;
  int16_t par16 = 0;
  int32_t par32 = 0;
  int16_t par16b = 0;
  bool operator==(const TMcsStep&) const = default;
};

struct TMcSkirmishData {
  int32_t id = 0;
  int16_t side = 0;
  int16_t nation = 0;
  int16_t depot = 0;
  int16_t passCounter = 0;
  TMcsPosition positions[kMcsPositionKinds][kMcsPositionsPerKind + 1];  // entries 1..15
  TMcsVehicleEntry vehicles[kMcsVehicleEntries + 1];                     // 1..20
  TMcsFortEntry forts[kMcsFortEntries + 1];                              // 1..10
  std::vector<TMcsStep> strategy;
  TUnitIdArray vehicleList;
  TMcArea defaultParking;
  TUnitIdArray crates[kMcsCrateLists + 1];  // 1..7
  uint8_t needCrates = 0;
  bool operator==(const TMcSkirmishData&) const = default;
};

// A script argument for the settings: an integer or a list (the built-ins convert to it).
using TMcsArg = TMcArg;

// ---- record and settings -------------------------------------------------------------------
TMcSkirmishData* McSkirmishData(int slot);
void NewMcSkirmishData(int slot);
void FreeMcSkirmishData(int slot);
void McSSetPosList(int slot, const TMcsArg& list);
void McSSetStrategy(int slot, const TMcsArg& list);
// The entry number, or 0 (nothing changed, or the entry switched off). `changed` tells whether
// anything of the entry changed.
int32_t McSSetVehicleEntry(int slot, int32_t entry, const std::vector<int32_t>& chassis,
                           const std::vector<int32_t>& engine, const std::vector<int32_t>& control,
                           const std::vector<int32_t>& weapon, int32_t parking, bool* changed = nullptr);
int32_t McSSetFortificationEntry(int slot, int32_t entry, const std::vector<int32_t>& kinds,
                                 const std::vector<int32_t>& weapons, bool* changed = nullptr);
bool McSParking(int slot, int32_t unitId, bool add);
void SetMcSkirmishOption(int slot, int32_t value);
// The position list of a building kind (0..11), -1 for a kind without one.
int32_t McsPositionListOfKind(int32_t kind);
// A step of the main list that can't be followed: the problem ("Totally out of building position
// list.", "Unsupported kind of building.", "Out of building position list.") and the step's line
// number. The game shows nothing; the editor sets it to show a box.
extern std::function<void(const std::string& problem, int64_t line)> McsReportErrorHook;

// ---- save ------------------------------------------------------------------------------------
void WriteMcSkirmishSpecs(const TMcSkirmishData* d);
std::shared_ptr<TMcSkirmishData> ReadMcSkirmishSpecs();

// ---- the planner and its jobs ----------------------------------------------------------------
struct TMcsJob {
  uint8_t kind = 0;  // 0 build, 1 factory, 2 laboratory, 3 crate collection, 4 deposit survey, 5 parking
  pjednotka place = nullptr;
  uint8_t state = 0;  // 0 free, 1 taken, 2 blocked
  double priority = 0;
  pjednotka target = nullptr;
  int32_t step = 0;  // 1-based strategy index of the step that took it, 0 none
  uint8_t capacity = 0;
  uint8_t load = 0;
  uint8_t allowance[5] = {};  // per worker category 1..4
  std::vector<int32_t> units;
  int16_t params[4] = {};
};

void McSkirmishTick(int slot);
// The jobs of the commander's last pass, one line each (what the tests and the tools print).
std::vector<std::string> McsDescribeLastJobs(int slot);
void McsForgetLastJobs(int32_t id);
// The factory hand-over of a completed vehicle to the nearest skirmish commander of its side.
void FindSkirmishForUnit(pjednotka vehicle);
// The crate bookkeeping for a unit of the commander that took up a collect task.
void McsNoteCrateTask(int slot, pjednotka u);

// Registers the skirmish built-ins with the script's dispatcher (once, at start-up).
void RegisterSkirmishBuiltins();

}  // namespace zk
