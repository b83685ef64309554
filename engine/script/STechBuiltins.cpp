// Built-ins of technologies and restrictions, research and work progress, costs and the parts a
// factory can build, turrets, artifacts and the power curve.
#include "engine/behaviour/UUpgrades.h"
#include "engine/foundation/UGameState.h"
#include "engine/script/SBuiltinKit.h"
#include "engine/script/SBuiltinSupport.h"
#include "engine/script/SServiceBuiltins.h"
#include "engine/script/SWorldBuiltins.h"
#include "engine/session/SSessionRecords.h"
#include "engine/world/RuleTables.h"
#include "engine/world/UBases.h"
#include "engine/world/UPlacement.h"
#include "engine/world/UUnitStats.h"
#include "engine/world/VehicleCombination.h"

#include <algorithm>
#include <stdexcept>

namespace zk {
namespace techbuiltins {

// Each value is the index under which RegisterTechBuiltins registers a handler.
// AvailableEngineControlListBuiltin also compares call.index with one of them to choose its table,
// so the numbers are part of the logic there.
enum : int32_t {
  kGetTech = 321, kSetTech = 322, kGetRestrict = 323, kSetRestrict = 324, kResearched = 325,
  kGetTechProgress = 326, kSetTechProgress = 327, kGetWorkingProgress = 328, kSetWorkingProgress = 329,
  kCanBeResearched = 430, kPlaceWeaponTurret = 431, kCanBeConstructed = 448, kCostOfVehicle = 449,
  kCostOfBuilding = 450, kCostOfWeapon = 451, kSetArtifactRes = 467, kSetArtifactUse = 468,
  kFindArtifact = 469, kAvailableChassisList = 475, kAvailableEngineList = 476, kAvailableControlList = 477,
  kAvailableWeaponList = 478, kGetBuildingTechReq = 479, kGetTechTechsReq = 480, kGetTechLab = 481,
  kTechNationAvailable = 482, kGetCustomRate = 484, kGetActResearch = 485, kSetSpecResearch = 486,
  kConstructable = 509
};

// Scripts see these numbers on both sides: GetTechBuiltin returns them and SetTechBuiltin accepts
// no others.
constexpr int32_t kStateDisabled = 0, kStateEnabled = 1, kStateResearched = 2;
constexpr int32_t kTechStimDrugs = 5, kMatArtifact = 4;
// The laboratory kind of a technology that any laboratory researches.
constexpr int32_t kLabAnyKind = 9;

// Technologies count from 1 to TechCount inclusive. Number 0 is refused here and has its own
// meaning in SideHasResearched.
bool ValidTech(int32_t t) { return t >= 1 && t <= TechCount; }
// The full work of a technology, 50 units for each unit of time: a time of 3 gives 150. Both
// progress built-ins scale by this total, so they must go on sharing it.
int32_t ResearchWork(int32_t tech) { return deftech[tech].time * 50; }
// Technology 0 stands for no requirement and passes for every side. Other numbers are range
// checked before the table is indexed, but the side is not, so callers must pass a valid one.
bool SideHasResearched(int32_t side, int32_t tech) { return tech == 0 || (ValidTech(tech) && TechStates[tech][side].researched); }

// The hook is optional; when none is set the call does nothing.
void MarkInterface() {
  if (auto mark = WorldBuiltinHooks().markInterfaceRefresh) mark();
}

void GetTechBuiltin(TBuiltinCall& call) {
  const int32_t t = call.I(1), side = call.I(2);
  // A bad technology or side answers 0, which a script cannot tell from a disabled technology.
  if (!ValidTech(t) || !kit::ValidSide(side)) return kit::Int(call, 0);
  const TTechState& s = TechStates[t][side];
  // Researched is tested first because SetTechBuiltin turns enabled on together with it; the other
  // order would report 1 for a researched technology.
  kit::Int(call, s.researched ? kStateResearched : s.enabled ? kStateEnabled : kStateDisabled);
}

void SetTechBuiltin(TBuiltinCall& call) {
  const int32_t t = call.I(1), side = call.I(2), state = call.I(3);
  // The answer starts as false and becomes true only once a known state has been stored.
  kit::Bool(call, false);
  if (!ValidTech(t) || !kit::ValidSide(side)) return;
  TTechState& s = TechStates[t][side];
  bool set = true;
  switch (state) {
    case kStateResearched: s.researched = 1; s.enabled = 1; break;
    case kStateEnabled: s.researched = 0; s.enabled = 1; break;
    case kStateDisabled: s.researched = 0; s.enabled = 0; break;
    // An unknown state leaves the technology's row untouched and the result false.
    default: set = false; break;
  }
  if (set) {
    kit::Bool(call, true);
    if (side == LocalPlayerSide) MarkInterface();
    s.flag = 0;
    // Upgrades are applied after the state fields are written, and for each accepted state, not
    // just for researched.
    if (t >= 48 && t <= 68) ApplyTechnologyUpgrades(t, side);
    if (t == kTechStimDrugs) RecomputeStatsOfKinds(true, false, false, side);
  }
  // Reached for an unknown state too; only a bad technology or side returns before it.
  InfoRefreshPending = true;
}

void GetRestrictBuiltin(TBuiltinCall& call) {
  const int32_t n = call.I(1), side = call.I(2);
  // Entries run from 0 to 40 inclusive. The range tests stand before the table access, and a
  // number outside them reads as false, the same as an unavailable entry.
  kit::Bool(call, n >= 0 && n <= 40 && kit::ValidSide(side) && SideAvailability[n][side] != 0);
}

void SetRestrictBuiltin(TBuiltinCall& call) {
  const int32_t n = call.I(1), side = call.I(2);
  if (n < 0 || n > 40 || !kit::ValidSide(side)) return kit::Bool(call, false);
  SideAvailability[n][side] = call.B(3) ? 1 : 0;
  // True says that the value was stored, not that the entry is now available.
  kit::Bool(call, true);
}

void ResearchedBuiltin(TBuiltinCall& call) {
  // The side comes first here and the technology second, the reverse of GetTechBuiltin.
  const int32_t side = call.I(1), t = call.I(2);
  kit::Bool(call, kit::ValidSide(side) && ValidTech(t) && TechStates[t][side].researched);
}

void GetTechProgressBuiltin(TBuiltinCall& call) {
  const int32_t t = call.I(1), side = call.I(2);
  // A technology whose time is 0 has no work to divide by, so it reports 0 instead of dividing by
  // zero.
  if (!ValidTech(t) || !kit::ValidSide(side) || ResearchWork(t) == 0) return kit::Int(call, 0);
  // The product is formed in 64 bits so that it cannot overflow, and the quotient is cut, not
  // rounded: 149 of 150 gives 99, so 100 appears only when the full work is reached.
  kit::Int(call, static_cast<int32_t>(int64_t{TechStates[t][side].value} * 100 / ResearchWork(t)));
}

void SetTechProgressBuiltin(TBuiltinCall& call) {
  const int32_t t = call.I(1), side = call.I(2);
  if (!ValidTech(t) || !kit::ValidSide(side)) return kit::Bool(call, false);
  const int32_t percent = std::clamp(call.I(3), 0, 100);
  // Cutting here and again on reading can lose a point: 33 percent of 150 is stored as 49, which
  // reads back as 32. Only the work value changes; even 100 percent does not set the researched
  // flag.
  TechStates[t][side].value = static_cast<int32_t>(int64_t{percent} * ResearchWork(t) / 100);
  kit::Bool(call, true);
}

// Demanding a total above 1 keeps the divisor in GetWorkingProgressBuiltin from being zero and
// gives the clamp in SetWorkingProgressBuiltin a valid range.
bool AtWork(const tclovek* u) { return u && u->action != 0 && u->actionTotal > 1; }

void GetWorkingProgressBuiltin(TBuiltinCall& call) {
  int64_t sum = 0;
  int32_t n = 0;
  for (int32_t id : ListIntegers(call.L(1)))
    if (const tclovek* u = kit::ArgUnit(id); AtWork(u)) {
      // Each unit's percentage is cut before it is added: 1 of 3 adds 33 and 1 of 2 adds 50, for
      // an average of 83 / 2 = 41.
      sum += int64_t{u->actionDone} * 100 / u->actionTotal;
      ++n;
    }
  // Units that are not at work stay out of the divisor; with none at work the answer is 0.
  kit::Int(call, n ? static_cast<int32_t>(sum / n) : 0);
}

void SetWorkingProgressBuiltin(TBuiltinCall& call) {
  bool any = false;
  for (int32_t id : ListIntegers(call.L(1)))
    if (pjednotka u = kit::ArgUnit(id); AtWork(u)) {
      const int64_t done = RoundedQuotient(int64_t{call.I(2)} * u->actionTotal, 100);
      // The percentage itself is not limited, the result is: 150 percent ends at the total and 0
      // percent at 1, so a working unit never drops below one step done.
      u->actionDone = static_cast<int32_t>(std::clamp<int64_t>(done, 1, u->actionTotal));
      any = true;
    }
  // One changed unit is enough for true; an empty list or one with nobody at work gives false.
  kit::Bool(call, any);
}

// Turns a building type into its kind. A type outside 1 to 100, or a row without a name, gives -1.
int32_t KindOfType(int32_t type) {
  return type >= 1 && type <= 100 && !defbuildings.buildings[type].name.empty() ? defbuildings.buildings[type].kind : -1;
}
// Callers pass the result of ArgUnit straight in, so the building test has to come before the
// building fields are read.
int32_t KindOf(const tclovek* b) { return IsBuildingUnit(b) ? KindOfType(b->building.btype) : -1; }

void CanBeResearchedBuiltin(TBuiltinCall& call) {
  const tclovek* lab = kit::ArgUnit(call.I(1));
  const int32_t t = call.I(2), kind = KindOf(lab);
  // A non-laboratory is refused here, which also stops a null unit before lab->side is read below.
  if ((kind != kBLab && kind != kBHalfLab && kind != kBFullLab) || !ValidTech(t)) return kit::Bool(call, false);
  const TTechState& s = TechStates[t][lab->side];
  const int32_t nation = lab->nation;
  // The nation is checked against 1 to 3 before it indexes the nations table. Required
  // technologies are not looked at; the enabled flag decides.
  if (s.researched || !s.enabled || nation < 1 || nation > 3 || !deftech[t].nations[nation]) return kit::Bool(call, false);
  const int32_t need = deftech[t].lab;
  // The laboratory stores its two specialities as building types, so they are turned into kinds
  // before the comparison. One match is enough.
  kit::Bool(call, need == kLabAnyKind || need == KindOfType(lab->building.labKind1) ||
                      need == KindOfType(lab->building.labKind2));
}

void PlaceWeaponTurretBuiltin(TBuiltinCall& call) {
  pjednotka b = kit::ArgUnit(call.I(1));
  const int32_t kind = KindOf(b);
  if (kind != kBBunker && kind != kBTurret) return kit::Bool(call, false);
  // The footprint is taken off before the weapon changes and put back after the stats are
  // recomputed, so the map is not left holding what the old weapon gave.
  RemoveUnitFootprint(b, true);
  // The clamp keeps the number inside the byte it is stored in: 300 becomes 255 instead of
  // wrapping to 44.
  b->building.turretWeapon = static_cast<uint8_t>(std::clamp(call.I(2), 0, 255));
  if (auto changed = WorldBuiltinHooks().turretWeaponChanged) changed(b->id);
  RecomputeBuildingStats(b);
  PlaceUnitFootprint(b, true);
  MarkInterface();
  RecomputeBasePower(b->building.base);
  kit::Bool(call, true);
}

void CanBeConstructedBuiltin(TBuiltinCall& call) {
  const tclovek* f = kit::ArgUnit(call.I(1));
  // The last two script arguments change places: the fifth is passed before the fourth.
  kit::Bool(call, f && FactoryCanBuildVehicle(f, call.I(2), call.I(3), call.I(5), call.I(4)));
}

// Scripts get costs by position: cans, oil, siberite. The cost built-ins answer bad input with
// three zeros.
TScriptValue CostList(const TMaterialAmounts& m) { return kit::IntList({m.cans, m.oil, m.siberite}); }

void CostOfVehicleBuiltin(TBuiltinCall& call) {
  const int32_t c = call.I(1), e = call.I(2), k = call.I(3), w = call.I(4);
  // These ranges only keep the parts inside the tables. Whether they fit each other is the
  // question ConstructableBuiltin answers.
  const bool valid = c >= 1 && c <= 100 && e >= 1 && e <= 3 && k >= 1 && k <= 5 && w >= 1 && w <= 200;
  call.result = CostList(valid ? VehicleCombinationCost(c, e, k, w) : TMaterialAmounts{});
}

void CostOfBuildingBuiltin(TBuiltinCall& call) {
  const int32_t type = FindNationBuildingType(call.I(1), call.I(2));
  // A type of 0 or less means that no building was found, and the cost is three zeros.
  call.result = CostList(type > 0 ? BuildingTypeCost(type) : TMaterialAmounts{});
}

void CostOfWeaponBuiltin(TBuiltinCall& call) {
  const int32_t w = call.I(1);
  if (w < 1 || w > 200) return void(call.result = CostList({}));
  const tdefweapon& row = defvehicles.weapons[w];
  call.result = kit::IntList({row.cans, row.oil, row.siberium});
}

void SetArtifactResBuiltin(TBuiltinCall& call) {
  const int32_t side = call.I(1);
  if (!kit::ValidSide(side)) return kit::Bool(call, false);
  SessionRecords.artifactResearch[side] = call.B(2);
  kit::Bool(call, true);
}

void SetArtifactUseBuiltin(TBuiltinCall& call) {
  const int32_t side = call.I(1), n = call.I(2);
  if (!kit::ValidSide(side) || n < 1 || n > 15) return kit::Bool(call, false);
  // Scripts count the slots from 1 to 15 and the array from 0 to 14, hence n - 1. Both values are
  // narrowed to 16 bits.
  SideSlots15[side][n - 1] = TSideSlot{static_cast<int16_t>(call.I(3)), static_cast<int16_t>(call.I(4))};
  kit::Bool(call, true);
}

void FindArtifactBuiltin(TBuiltinCall& call) {
  const int32_t n = call.I(1);
  // Finding nothing leaves the integer 0, while a hit replaces it with a pair of coordinates.
  kit::Int(call, 0);
  if (n < 1) return;
  // The crate list is newest first; its list order is the order of the search.
  for (const TCrateNode* c = CrateList; c; c = c->next)
    if (c->unit && c->unit->crateType == kMatArtifact && c->unit->animState2 == n)
      return void(call.result = HexPairValue(c->unit->x, c->unit->y));
  // Units are searched only after no crate matched, and the lowest matching id wins.
  for (int32_t id = 1; id <= UnitCount && id <= kMaxUnits; ++id) {
    const tclovek* u = UnitTable[id];
    if (!u || !u->placed) continue;
    // In a vehicle the cargo entry for the material must equal the artifact number. For a person
    // only the cargo kind is compared, so a carrier answers for artifact 1 and no other.
    const bool match = (IsVehicleUnit(u) && u->vehicle.cargo[kMatArtifact] == n) ||
                       (IsPersonUnit(u) && n == 1 && u->person.cargoKind == kMatArtifact);
    if (match) return void(call.result = HexPairValue(u->x, u->y));
  }
}

// Kinds 0 and 2 need no extension; for the others the factory itself must have one.
bool ExtensionPresent(const tclovek* f, int32_t kind) { return kind == 0 || kind == 2 || FactoryHasExtension(f, kind); }

// KindOf gives -1 for anything but a building, so a true answer also tells callers that f may be
// dereferenced.
bool IsFactory(const tclovek* f) {
  const int32_t kind = KindOf(f);
  return kind == kBWorkshop || kind == kBFactory;
}

void AvailableChassisListBuiltin(TBuiltinCall& call) {
  const tclovek* f = kit::ArgUnit(call.I(1));
  std::vector<int32_t> parts;
  if (IsFactory(f))
    for (int32_t i = 1; i <= 100; ++i) {
      const tdefchassis& c = defvehicles.chassis[i];
      // The nameless rows are skipped as unused. The chassis must also belong to the factory's
      // nation, a test the engine and control list does not make.
      if (!c.name.empty() && c.nation == f->nation && SideHasResearched(f->side, c.technology) &&
          ExtensionPresent(f, c.producedIn))
        parts.push_back(i);
    }
  call.result = kit::IntList(parts);
}

void AvailableEngineControlListBuiltin(TBuiltinCall& call) {
  const tclovek* f = kit::ArgUnit(call.I(1));
  std::vector<int32_t> parts;
  if (IsFactory(f))
    for (int32_t i = 1; i <= 5; ++i) {
      // One handler serves two built-ins, and call.index picks the engine or the control table for
      // the name, technology and extension.
      const bool engine = call.index == kAvailableEngineList;
      const std::string& name = engine ? defvehicles.engines[i].name : defvehicles.controls[i].name;
      const int32_t tech = engine ? defvehicles.engines[i].technology : defvehicles.controls[i].technology;
      const int32_t in = engine ? defvehicles.engines[i].producedIn : defvehicles.controls[i].producedIn;
      if (!name.empty() && SideHasResearched(f->side, tech) && ExtensionPresent(f, in)) parts.push_back(i);
    }
  call.result = kit::IntList(parts);
}

void AvailableWeaponListBuiltin(TBuiltinCall& call) {
  const tclovek* b = kit::ArgUnit(call.I(1));
  std::vector<int32_t> parts;
  const int32_t kind = KindOf(b);
  // A building has one kind, so at most one of these is true and no weapon can be listed twice.
  const bool factory = kind == kBWorkshop || kind == kBFactory, turret = kind == kBBunker || kind == kBTurret;
  if (factory || turret)
    for (int32_t i = 1; i <= 200; ++i) {
      const tdefweapon& w = defvehicles.weapons[i];
      if (w.name.empty() || w.nation != b->nation || !SideHasResearched(b->side, w.technology)) continue;
      if (factory && ExtensionPresent(b, w.producedIn)) parts.push_back(i);
      // A turret takes a weapon that attacks beyond range 1, or one whose sight is negative.
      if (turret && ((w.hasAttack && w.attack.range > 1) || w.sight < 0) &&
          (w.producedIn == 0 || w.producedIn == 2 || BaseHasFactoryWithExtension(b->building.base, w.producedIn, b->nation)))
        parts.push_back(i);
    }
  call.result = kit::IntList(parts);
}

void GetBuildingTechReqBuiltin(TBuiltinCall& call) {
  const int32_t type = FindNationBuildingType(call.I(1), call.I(2));
  // An unknown building gives -1, which stays distinct from a technology number of 0.
  kit::Int(call, type > 0 ? defbuildings.buildings[type].technology : -1);
}

void GetTechTechsReqBuiltin(TBuiltinCall& call) {
  const int32_t t = call.I(1);
  std::vector<int32_t> req;
  if (ValidTech(t))
    for (int32_t i = 1; i <= 2; ++i)
      if (deftech[t].requiresTech[i] > 0) req.push_back(deftech[t].requiresTech[i]);
  call.result = kit::IntList(req);
}

void GetTechLabBuiltin(TBuiltinCall& call) {
  const int32_t t = call.I(1);
  kit::Int(call, ValidTech(t) ? deftech[t].lab : -1);
}

void TechNationAvailableBuiltin(TBuiltinCall& call) {
  const int32_t t = call.I(1), nation = call.I(2);
  kit::Bool(call, ValidTech(t) && nation >= 1 && nation <= 3 && deftech[t].nations[nation]);
}

void GetCustomRateBuiltin(TBuiltinCall& call) {
  // The second argument is held to 0 to 6 and the third to -10 to 50, so 7 counts as 6. The first
  // is passed on as it is.
  kit::Int(call, ApplyPowerCurve(call.I(1), std::clamp(call.I(2), 0, 6), std::clamp(call.I(3), -10, 50)));
}

void GetActResearchBuiltin(TBuiltinCall& call) {
  const tclovek* b = kit::ArgUnit(call.I(1));
  // The research field is read only while action 26 runs; at other times the answer is 0 whatever
  // the field holds.
  kit::Int(call, IsBuildingUnit(b) && b->action == 26 ? b->building.research : 0);
}

void SetSpecResearchBuiltin(TBuiltinCall& call) {
  pjednotka b = kit::ArgUnit(call.I(1));
  const int32_t points = call.I(2);
  // Action 18 is the one kIsConstructed reports on, so a building in that state cannot start this
  // work.
  if (!IsBuildingUnit(b) || !b->placed || points <= 0 || b->action == 18) return kit::Bool(call, false);
  // Points are scaled by 50 like the time in ResearchWork: 10 points make 500 units of work.
  SetUnitAction(b, 26, 1, points * 50);
  // With 0 here the work belongs to no technology, and GetActResearchBuiltin answers 0 while it
  // runs.
  b->building.research = 0;
  // The target serves as a yes or no mark: the building itself when the third argument is true,
  // null otherwise.
  b->actionTarget = call.B(3) ? b : nullptr;
  RecomputeBasePower(b->building.base);
  kit::Bool(call, true);
}

void ConstructableBuiltin(TBuiltinCall& call) {
  // No range test is made first; a standard exception raised by the check becomes a plain false
  // and does not reach the caller.
  try {
    kit::Bool(call, CheckVehicleCombination(call.I(1), call.I(2), call.I(3), call.I(4)).fits);
  } catch (const std::exception&) {
    kit::Bool(call, false);  // parts outside the tables fit nothing
  }
}

}  // namespace techbuiltins

// Binds the indexes to their handlers. The engine and control lists share one handler, which works
// only because it looks at call.index.
void RegisterTechBuiltins() {
  using namespace techbuiltins;
  RegisterBuiltinHandler(kGetTech, GetTechBuiltin);
  RegisterBuiltinHandler(kSetTech, SetTechBuiltin);
  RegisterBuiltinHandler(kGetRestrict, GetRestrictBuiltin);
  RegisterBuiltinHandler(kSetRestrict, SetRestrictBuiltin);
  RegisterBuiltinHandler(kResearched, ResearchedBuiltin);
  RegisterBuiltinHandler(kGetTechProgress, GetTechProgressBuiltin);
  RegisterBuiltinHandler(kSetTechProgress, SetTechProgressBuiltin);
  RegisterBuiltinHandler(kGetWorkingProgress, GetWorkingProgressBuiltin);
  RegisterBuiltinHandler(kSetWorkingProgress, SetWorkingProgressBuiltin);
  RegisterBuiltinHandler(kCanBeResearched, CanBeResearchedBuiltin);
  RegisterBuiltinHandler(kPlaceWeaponTurret, PlaceWeaponTurretBuiltin);
  RegisterBuiltinHandler(kCanBeConstructed, CanBeConstructedBuiltin);
  RegisterBuiltinHandler(kCostOfVehicle, CostOfVehicleBuiltin);
  RegisterBuiltinHandler(kCostOfBuilding, CostOfBuildingBuiltin);
  RegisterBuiltinHandler(kCostOfWeapon, CostOfWeaponBuiltin);
  RegisterBuiltinHandler(kSetArtifactRes, SetArtifactResBuiltin);
  RegisterBuiltinHandler(kSetArtifactUse, SetArtifactUseBuiltin);
  RegisterBuiltinHandler(kFindArtifact, FindArtifactBuiltin);
  RegisterBuiltinHandler(kAvailableChassisList, AvailableChassisListBuiltin);
  RegisterBuiltinHandler(kAvailableEngineList, AvailableEngineControlListBuiltin);
  RegisterBuiltinHandler(kAvailableControlList, AvailableEngineControlListBuiltin);
  RegisterBuiltinHandler(kAvailableWeaponList, AvailableWeaponListBuiltin);
  RegisterBuiltinHandler(kGetBuildingTechReq, GetBuildingTechReqBuiltin);
  RegisterBuiltinHandler(kGetTechTechsReq, GetTechTechsReqBuiltin);
  RegisterBuiltinHandler(kGetTechLab, GetTechLabBuiltin);
  RegisterBuiltinHandler(kTechNationAvailable, TechNationAvailableBuiltin);
  RegisterBuiltinHandler(kGetCustomRate, GetCustomRateBuiltin);
  RegisterBuiltinHandler(kGetActResearch, GetActResearchBuiltin);
  RegisterBuiltinHandler(kSetSpecResearch, SetSpecResearchBuiltin);
  RegisterBuiltinHandler(kConstructable, ConstructableBuiltin);
}

}  // namespace zk
