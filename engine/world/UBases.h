// Bases, material pools and power. A depot (or a warehouse or fort) founds a base that owns a
// pool of cans, oil and siberite; every building of a side belongs to the base whose depot is
// nearest within reach; factories link their extensions; plants supply the power the working
// buildings of a pool draw.
#pragma once
#include <cstdint>
#include <string>

#include "engine/world/UUnitTable.h"

namespace zk {

constexpr int32_t kMaxBases = 50;

struct MaterialPool {
  uint8_t side = 0;
  int32_t cans = 0, oil = 0, siberite = 0;
  int32_t demand = 0, need = 0, supply = 0, capacity = 0;
  uint8_t percent = 100;
};

struct BaseRecord {
  uint8_t side = 0;
  MaterialPool* pool = nullptr;
  pjednotka depot = nullptr;
};

// Bases and pools 1..count (entry 0 unused). Pools are owned by the table.
extern BaseRecord Bases[kMaxBases + 1];
extern MaterialPool* Pools[kMaxBases + 1];
extern int16_t BaseCount;
extern int16_t PoolCount;
extern bool ExtensionOption;
extern bool SeparateBasePools;
extern bool MultipleBasesPerSide;
// The amount of each material kept back from every base store (no rule of the game changes it).
extern int32_t BaseMaterialReserve;

// The last refusal of a base operation inside the tick ("Too many bases!" and the like).
extern std::string BaseErrorText;

// Three amounts of material; record of five values for the salvage and cost reports.
struct TMaterialAmounts {
  int32_t cans = 0, oil = 0, siberite = 0;
};
struct TMaterialValue {
  int32_t total = 0, cans = 0, oil = 0, siberite = 0, fifth = 0;
};

bool IsDepotKind(int32_t kind);
// The nation's building type of a kind, 0 when there is none.
int32_t FindNationBuildingType(int32_t kind, int32_t nation);

// Founds a base for a depot. False (with BaseErrorText) when no base can be founded: the 51st
// base or a corrupt count; the tables are then unchanged and the depot stays without base.
bool CreateBaseForDepot(pjednotka building);
void DissolveBaseOfDepot(pjednotka building);
void AssignBasesToBuildings();
void RefreshBaseMembers(int32_t base);
void ReleaseBaseMembers(int32_t base);
int32_t BaseIndexOfBuilding(const tclovek* building);
int32_t BaseIndexForSite(int32_t type, int32_t dir, int32_t side, int32_t y, int32_t x);
int32_t DepotReach(const tclovek* depot, int32_t x, int32_t y);
int32_t DistanceToNearestBase(int32_t side, int32_t x, int32_t y);
bool CanBuildingJoinBase(const tclovek* building, int32_t base);
bool BuildingBaseChangeable(const tclovek* building);
// Raises std::runtime_error("Pool error.") for a pool that is not in the table.
int32_t MaterialPoolIndex(const MaterialPool* pool);
MaterialPool* BasePool(int32_t base);

TMaterialAmounts VehicleCombinationCost(int32_t chassis, int32_t engine, int32_t control,
                                        int32_t weapon);
TMaterialAmounts BuildingTypeCost(int32_t type);
bool BaseCanAffordVehicle(int32_t chassis, int32_t engine, int32_t control, int32_t base,
                          int32_t weapon);
bool PayForVehicle(int32_t chassis, int32_t engine, int32_t control, int32_t base,
                   int32_t weapon);
bool PayForWeapon(int32_t weapon, int32_t base);
bool BaseCanAffordBuilding(int32_t type, int32_t base, TMaterialAmounts& extra, bool pay);
bool PayForBuilding(int32_t type, int32_t base, TMaterialAmounts& extra);
void AddToBasePool(int32_t base, const TMaterialAmounts& amounts);
TMaterialValue BuildingTotalCost(const tclovek* building, double factor);
TMaterialValue VehicleMaterialValue(int32_t chassis, int32_t engine, int32_t control,
                                    double factor, int32_t weapon);
// Crates under the shape of a building record (type, dir, x, y): 10 x amount per material 0..3.
void CratesUnderBuilding(int32_t type, int32_t dir, int32_t x, int32_t y, int32_t amounts[5]);

void ExtensionSlotHex(int32_t x, int32_t y, int32_t dir, int32_t place, int32_t& sx,
                      int32_t& sy, int32_t& sdir);
pjednotka FindExtensionSlot(int32_t& x, int32_t& y, int32_t& dir, int32_t nation,
                            int32_t side);
void LinkFactoryExtensions(int32_t side);
bool FactoryHasExtension(const tclovek* building, int32_t kind);
bool BaseHasFactoryWithExtension(int32_t base, int32_t kind, int32_t nation);
pjednotka FindBaseFactory(const tclovek* building, int32_t weapon);
bool FactoryCanBuildVehicle(const tclovek* factory, int32_t chassis, int32_t engine,
                            int32_t weapon, int32_t control);
int32_t FactoryWorkPower(pjednotka factory);
void StopFactoryExtensions(pjednotka factory);

int32_t BuildingPowerNeed(const tclovek* b);
int32_t BuildingPowerDemand(pjednotka b);
int32_t BuildingPowerSupply(const tclovek* b);
int32_t BuildingPowerSupplyNow(const tclovek* b);
void RecomputePoolPower(MaterialPool* pool);
void RecomputeBasePower(int32_t base);
bool BasePowerRoll(int32_t base);
bool BaseLacksPower(int32_t base);
bool BuildingHasStaff(const tclovek* b);
bool BuildingCanWork(const tclovek* b);
bool BuildingIsOperational(pjednotka b);
bool IsUnitPowered(const tclovek* u);

// Frees every base and pool; the settings return to their defaults.
void ResetBases();

}  // namespace zk
