// The manager of the group AI commanders: the one table of 128 commander slots, their
// identifiers, creating and killing, the rules by which units pass from one commander to
// another, the option bytes, the per-tick scheduler and the hooks through which the units' code
// reaches the commanders.
//
// A commander steers its units only through order texts sent to the order queue, as a player
// does; the bookkeeping of who owns a unit (the unit's `mcId` and the commander's lists) and the
// clearing of a unit's queue when it changes hands are the manager's own.
//
// The identifier and the kind of every slot live in the session's records
// (`SessionRecords.commanders`, `commanderCount`), which the map-state writer saves as the
// IDENT lines of the MC_COMMANDS section; everything else of a slot lives here.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/foundation/UHookSlots.h"
#include "engine/world/UUnitTable.h"

namespace zk {

enum TMcKind : uint8_t {
  kMcFree = 0,
  kMcBase = 1,
  kMcMove = 2,
  kMcRegistry = 3,
  kMcDefend = 4,
  kMcAttack = 5,
  kMcPatrol = 6,
  kMcSkirmish = 7,
  kMcCustom = 8,
  kMcRepair = 9,
  kMcWithdraw = 10,
};

constexpr int kMcSlotCount = 128;
constexpr int kMcListCapacity = 200;  // unit list, remember list, per-unit states, waypoints
constexpr int kMcOptionCount = 10;
// The priority byte of a registry: 128 stored in a signed byte.
constexpr int8_t kMcRegistryPriority = -128;

// McDone end codes.
constexpr int32_t kMcDoneKilledByReg = -2;
constexpr int32_t kMcDoneKilled = -1;
constexpr int32_t kMcDoneNormal = 0;
constexpr int32_t kMcDoneNoPeople = 1;

// A move commander's per-unit state, parallel to its unit list.
struct TMcMoveState {
  int16_t waypoint = 1;  // 1-based
  uint8_t phase = 0;     // 0 new, 1 moving, 2 at the last waypoint, 3 waiting, 4 at a waypoint, 10 done
  int16_t distance = 0;
  bool ready = true;
};

struct TMcBuildEntry {
  int16_t kind = 0, x = -1, y = -1, dir = -1;
};

struct TMcWaypoint {
  int16_t x = 0, y = -1;
};

// One build or research task of a base commander.
struct TMcBaseTask {
  uint8_t type = 0;           // 0 build, 1 research
  int16_t workers[8] = {};    // unit numbers, 0 = free place
  int32_t kindOrLab = 0;      // build: building kind; research: the laboratory, 0 none
  int32_t xOrTech = 0;        // build: x; research: technology
  int32_t y = 0;
  int32_t dir = -1;
};

struct TMcRegistryData;  // UMcRegistry.h
struct TMcDefendData;    // UMcFight.h
struct TMcAttackData;
struct TMcPatrolData;
struct TMcRepairData;
struct TMcWithdrawData;
struct TMcSkirmishData;  // UMcSkirmish.h

struct TMcRecord {
  int8_t priority = 0;
  std::vector<int16_t> units;     // entries of 0: vacated places (move commanders)
  std::vector<int16_t> remember;  // units given to this commander but held by a stronger one
  int8_t options[kMcOptionCount + 1] = {};  // 1..10
  std::vector<TMcBuildEntry> build;
  std::vector<uint8_t> techs;
  std::vector<TMcWaypoint> waypoints;
  bool hasMoveStates = false;
  std::vector<TMcMoveState> moveStates;  // parallel to units while hasMoveStates
  int32_t stuckUnit = 0;
  int16_t furthestWaypoint = 0;
  int16_t waitDistance = 0;
  std::vector<TMcBaseTask> baseTasks;
  std::shared_ptr<TMcRegistryData> registry;
  std::shared_ptr<TMcDefendData> defend;
  std::shared_ptr<TMcAttackData> attack;
  std::shared_ptr<TMcPatrolData> patrol;
  std::shared_ptr<TMcRepairData> repair;
  std::shared_ptr<TMcWithdrawData> withdraw;
  std::shared_ptr<TMcSkirmishData> skirmish;
};

struct TMcTable {
  TMcRecord slots[kMcSlotCount];
  int32_t runningSlot = -1;  // the sweeping commander whose step runs
};
extern TMcTable McTable;

// ---- identity ------------------------------------------------------------------------------
int32_t McId(int slot);
uint8_t McKind(int slot);
int32_t McHighestSlotCount();
// The slot of an alive identifier; -1 otherwise.
int McSlotOf(int32_t id);
bool IsMcAlive(int32_t id);
// The kind of an alive identifier; 0 otherwise.
uint8_t McKindOfId(int32_t id);
// Stores the kind and the priority of a slot that AllocMcSlot gave.
void StartMcSlot(int slot, uint8_t kind, int8_t priority);

// ---- table operations ------------------------------------------------------------------------
void ClearMcTable();
// The new identifier of the free slot of lowest number, or -1 when all slots are used.
int32_t AllocMcSlot();
// Clears everything of the slot but its identifier.
void ClearMcSlot(int slot);
bool KillMc(int32_t id);
void KillAllMcs();

// ---- units ---------------------------------------------------------------------------------
// Takes the unit into slot's commander: 0 when the unit stays with a commander of equal or higher
// priority (this one remembers it), -1 when the unit list is full (nothing changes), else the new
// unit count.
int32_t TakeUnitIntoMc(int slot, pjednotka u);
// The unit's commander (slot) loses it; a lender remembers it.
void LoseMcUnit(int slot, pjednotka u);
// The unit, released by its commander, goes to the strongest commander that remembers it.
void GiveUnitBack(pjednotka u);
void CompactMcUnitList(int slot);
bool McHasUnit(int slot, int32_t unitId);
// The unit of an entry of the slot's lists while it still belongs to the slot's commander; none
// for a number whose unit is gone, or was captured (the capture clears its commander) and the
// number taken since by another unit.
pjednotka McOwnedUnit(int slot, int32_t unitId);
// Initial units; ids outside 0..2000 raise ERangeError, ids of missing units are skipped.
void SetMcUnits(int slot, const std::vector<int32_t>& ids, bool withCrews);
// Options as [option, value] pairs (a missing value counts as 1); values outside -128..127
// raise ERangeError; options outside 1..10 are ignored.
struct TMcOption {
  int32_t option = 0;
  int32_t value = 1;
};
void SetMcOptions(int slot, const std::vector<TMcOption>& options);
// Build entries [kind, x, y, direction] (missing values -1, each inside signed 16 bits) and
// technologies 0..255; ERangeError otherwise.
void SetMcBaseBuildList(int slot, const std::vector<std::vector<int32_t>>& entries);
void SetMcBaseTechList(int slot, const std::vector<int32_t>& techs);
void SetMcMoveWaypoints(int slot, const std::vector<std::vector<int32_t>>& waypoints);
bool AddUnitToMc(int slot, pjednotka u, int32_t category);
bool RemoveMcUnit(int slot, pjednotka u, int32_t category);
// The unit list followed by the remember list (entries of 0 left out); empty when there are none.
std::vector<int32_t> GetMcUnitList(int slot, int32_t category);
bool IsInMcUnitList(int32_t id, int32_t unitId);
bool CanMcTakeUnit(int32_t id, const tclovek* u);

// The per-step unit bookkeeping of the commanders whose units change every step.
void McBeginUnitSweep(int slot);
void McClaimUnit(pjednotka u);
void McEndUnitSweep(int slot);

// ---- the scheduler -------------------------------------------------------------------------
void RunMcs();
// The order in which RunMcs steps the slots (what it would run now).
std::vector<int> McRunOrder();

// ---- what the units' code tells the commanders ---------------------------------------------
void NotifyMcRepairCapture(pjednotka u, pjednotka captured);
void NotifyMcRepairSavedVehicle(pjednotka u, pjednotka vehicle);

// ---- events --------------------------------------------------------------------------------
// Where the commanders' script events go: the running script's event raiser, filled by the
// installer.
struct TMcHooks {
  void (*raiseScriptEvent)(int32_t event, const int32_t* args, int32_t count) = nullptr;
};
extern TMcHooks McHooks;
THookSlots McHookSlots();
void McEvent(int32_t event, int32_t a, int32_t b);
void McEvent3(int32_t event, int32_t a, int32_t b, int32_t c);
// McDone (identifier, code) followed by KillMc.
void FinishMc(int slot, int32_t code);

}  // namespace zk
