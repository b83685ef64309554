/*
 * Carries out the script calls that create, place, man and remove units, crates and deposits.
 * Scripts first set game variables; the record functions gather these and the hidden creation
 * state into one creation record, and the handlers adjust that record, test it and pass it to the
 * world code. Units may be created off the map and placed later by identifier. The variables and
 * the hidden state are shared by the whole program and persist between calls, so the Init
 * functions must run to bring back the defaults. Most handlers answer with an identifier or 1 on
 * success and 0 on failure.
 */
#include "engine/script/SCreationBuiltins.h"

#include "engine/behaviour/UUnitPredicates.h"
#include "engine/foundation/URandom.h"
#include "engine/script/SBuiltinSupport.h"
#include "engine/script/SBuiltins.h"
#include "engine/script/SGameVariables.h"
#include "engine/script/SWaypoints.h"
#include "engine/world/RuleTables.h"
#include "engine/world/UAreas.h"
#include "engine/world/UBases.h"
#include "engine/world/UDestroy.h"
#include "engine/world/UGroundCover.h"
#include "engine/world/UHexGeometry.h"
#include "engine/world/UPlacement.h"
#include "engine/world/USpecialHexes.h"
#include "engine/world/UUnitStats.h"
#include "engine/world/UUnitRegions.h"

#include <string>

namespace zk {
namespace {


// Built-in numbers.
enum : int32_t {
  kCreateHuman = 44, kCreateVehicle = 45, kCreateBuilding = 46, kCreateAndPlaceBuildingXYD = 47,
  kPlaceUnitXY = 48, kPlaceUnitArea = 49, kPlaceUnitXYR = 50, kPlaceUnitAnywhere = 51, kPlaceHumanInUnit = 52,
  kLinkVehicleToHuman = 53, kCreateCratesXY = 54, kCreateCratesArea = 55, kCreateCratesXYR = 56,
  kCreateCratesAnywhere = 57, kCreateResourcesXY = 58, kCreateResourcesArea = 59, kCreateResourcesXYR = 60,
  kCreateResourcesAnywhere = 61, kCreateDepositXY = 62, kRemoveDepositXY = 63, kRemoveUnit = 64,
  kDestroyUnit = 65, kKillUnit = 66
};

// Upper limit on random positions tried for one unit or crate, so a full map or area ends in
// failure instead of an endless loop.
constexpr int32_t kPlacementDraws = 100;

// There is no range check here: n must be a valid cell number. Access is to the raw cell and
// bypasses the special reading and writing rules of ReadGameVariable and WriteGameVariable.
TScriptValue& Var(int32_t n) { return ScriptGameVars().values[static_cast<size_t>(n)]; }
int32_t IntVar(int32_t n) { return ValueAsInteger(Var(n)); }
void SetIntVar(int32_t n, int32_t v) { Var(n) = TScriptValue::Integer(v); }

// A list shorter than the record's array fills the rest with 0: with the list {7}, item 0 is 7 and
// item 1 is 0.
int32_t ListItem(int32_t n, int32_t i) {
  const TScriptValue& list = Var(n);
  return i < list.ListCount() ? ValueAsInteger(list.ListElement(i)) : 0;
}

// Fills the fields that people, vehicles and buildings have in common. Direction, side and nation
// are cut to one byte, so -1 arrives in the record as 255 and 256 as 0.
void FillHeader(TCreationBlock& b) {
  const auto& s = ScriptCreationState();
  b.id = s.requestedId;
  b.place = ValueIsTrue(Var(gamevar::kUcPlaced));
  b.x = IntVar(gamevar::kUcX);
  b.y = IntVar(gamevar::kUcY);
  b.dir = static_cast<uint8_t>(IntVar(gamevar::kUcDirection));
  b.side = static_cast<uint8_t>(IntVar(gamevar::kUcSide));
  b.nation = static_cast<uint8_t>(IntVar(gamevar::kUcNation));
  b.lives = s.lives;
}

// Scripts may pass any number, so the range is tested before the lookup. Callers must still handle
// null.
pjednotka ScriptUnit(int32_t id) { return id >= 1 && id <= kMaxUnits ? UnitById(id) : nullptr; }

// A building's side hexes follow its direction.
void SetBuildingSideHexes(pjednotka b) {
  const int32_t d = b->dir % 6;
  TBuildingTail& t = b->building;
  // Each side hex lies two steps away, along two neighbouring directions. For direction 0 the
  // first uses directions 1 and 2, the second the opposite pair 4 and 5, and labDir1 becomes 3.
  // The result depends on x, y and dir, so it must be worked out again whenever one of them
  // changes.
  t.labX1 = b->x + HexDX[(d + 1) % 6] + HexDX[(d + 2) % 6];
  t.labY1 = b->y + HexDY[(d + 1) % 6] + HexDY[(d + 2) % 6];
  t.labX2 = b->x + HexDX[(d + 4) % 6] + HexDX[(d + 5) % 6];
  t.labY2 = b->y + HexDY[(d + 4) % 6] + HexDY[(d + 5) % 6];
  t.labDir1 = static_cast<uint8_t>((d + 3) % 6);
}

void ReturnInteger(TBuiltinCall& call, int32_t v) { SetValueInteger(call.result, v); }

void CreateHumanBuiltin(TBuiltinCall& call) {
  thumancreate rec = HumanCreationRecord();
  const int32_t side = IntVar(gamevar::kUcSide);
  int32_t id = 0;
  // The position test matters only for a person who goes straight onto the map; one created off
  // the map is tested later, when placed.
  if (rec.place && !CanCreateHuman(rec)) {
    id = 0;
  } else if (side <= 0 && (rec.class_ < 12 || rec.class_ > 21)) {
    // With a side of 0 or less, only classes 12 to 21 can be created.
    id = 0;
  } else if (pjednotka p = CreateHuman(rec, false)) {
    id = p->id;
  }
  // This permission lasts for one call: it is cleared after a failed creation too, and the record
  // has already taken its value. A script must set it again before each person that needs it.
  Var(gamevar::kHcNoSkillLimit) = TScriptValue::Boolean(false);
  ReturnInteger(call, id);
}

void CreateVehicleBuiltin(TBuiltinCall& call) {
  TVehicleCreate rec = VehicleCreationRecord();
  // A vehicle that stays off the map skips the test and goes directly to creation.
  pjednotka v = (!rec.place || CanCreateVehicle(rec)) ? CreateVehicle(rec) : nullptr;
  ReturnInteger(call, v ? v->id : 0);
}

// The type of a laboratory kind for the nation; a kind the nation lacks takes the plain laboratory.
int32_t LabType(int32_t kind, int32_t nation) {
  const int32_t t = FindBuildingType(kind, nation);
  return t > 0 ? t : FindBuildingType(9, nation);
}

// Serves both building calls. The script speaks of nation-independent kinds, which are translated
// into the types of the record's nation before the test and the creation.
void CreateBuildingBuiltin(TBuiltinCall& call) {
  TBuildingCreate rec = BuildingCreationRecord();
  // The arguments replace the position and direction in the record only, so the script's own
  // variables stay as they were for the next creation.
  if (call.index == kCreateAndPlaceBuildingXYD) {
    rec.place = true;
    rec.x = call.I(1);
    rec.y = call.I(2);
    rec.dir = static_cast<uint8_t>(call.I(3));
  }
  // The variables keep the kinds; only the record carries the nation's types.
  const int32_t kind = IntVar(gamevar::kBcType);
  rec.type = FindBuildingType(kind, rec.nation);
  // The nation has no building of this kind, so nothing is created.
  if (rec.type <= 0) {
    ReturnInteger(call, 0);
    return;
  }
  // Only kinds 6 to 8 have their two laboratory kinds translated; for other kinds the record keeps
  // the plain numbers from the variables.
  if (kind >= 6 && kind <= 8) {
    rec.labKind1 = static_cast<uint8_t>(LabType(IntVar(gamevar::kBcKind1), rec.nation));
    rec.labKind2 = static_cast<uint8_t>(LabType(IntVar(gamevar::kBcKind2), rec.nation));
  }
  int32_t code = 0;
  int32_t id = 0;
  if (CanCreateBuilding(rec, false, code, false)) {
    if (pjednotka b = CreateBuilding(rec)) {
      id = b->id;
      // The new building must be made known to the systems that depend on it: movement data only
      // if it stands on the map, extensions for kinds 2, 3 and 16 to 25, and power only if it
      // belongs to a base.
      if (b->placed) UpdateMoveDataForUnit(b, b->x, b->y, b->dir);
      if (kind == 2 || kind == 3 || (kind >= 16 && kind <= 25)) LinkFactoryExtensions(rec.side);
      if (b->building.base > 0) RecomputeBasePower(b->building.base);
    }
  }
  ReturnInteger(call, id);
}

// Draws positions for a unit until its footprint is free: the 100th draw is not tested. The unit
// is filed in the regions once, at the hex it keeps (the test of a footprint reads no filing).
template <typename Draw>
bool DrawFreePosition(pjednotka u, Draw draw) {
  // Once set, this flag stays set through the later tries, since each draw overwrites the position
  // and a later one could hide that the unit had left its filing.
  bool left = false;
  bool free = false;
  for (int32_t n = 1; n <= kPlacementDraws && !free; ++n) {
    int32_t x = -1, y = -1;
    draw(x, y);
    u->x = x;
    u->y = y;
    left = left || UnitLeftItsFiling(u);
    if (IsBuildingUnit(u)) SetBuildingSideHexes(u);
    // At most 99 draws are tested. If all of them fail, the unit keeps the hex of the untested
    // 100th draw and the function returns false.
    free = n < kPlacementDraws && IsUnitFootprintFree(u);
  }
  NoteUnitHexAfterTries(u, left);
  return free;
}

void PlaceUnitBuiltin(TBuiltinCall& call) {
  // The failure result is set first, so every early return below reports 0. A unit that already
  // stands on the map is refused.
  ReturnInteger(call, 0);
  pjednotka u = ScriptUnit(call.I(1));
  if (!u || u->placed) return;
  bool free = false;
  bool effect = false;
  switch (call.index) {
    case kPlaceUnitXY:
      u->x = call.I(2);
      u->y = call.I(3);
      // The requested hex is stored and filed before the test, so the unit keeps these coordinates
      // even when placing fails.
      NoteUnitHex(u);
      if (IsBuildingUnit(u)) SetBuildingSideHexes(u);
      free = IsUnitFootprintFree(u);
      effect = call.B(4);
      break;
    case kPlaceUnitArea:
      free = DrawFreePosition(u, [&](int32_t& x, int32_t& y) { RandomHexInArea(call.I(2), x, y); });
      effect = call.B(3);
      break;
    case kPlaceUnitXYR:
      free = DrawFreePosition(u, [&](int32_t& x, int32_t& y) { RandomHexNear(call.I(2), call.I(3), call.I(4), x, y); });
      effect = call.B(5);
      break;
    // This is kPlaceUnitAnywhere, as the handler is registered for 48 to 51 only.
    default:
      free = DrawFreePosition(u, [](int32_t& x, int32_t& y) { RandomMapHex(x, y); });
      effect = call.B(2);
      break;
  }
  if (!free) return;
  PlaceUnitCore(u, effect);
  ReturnInteger(call, 1);
}

void PlaceHumanInUnitBuiltin(TBuiltinCall& call) {
  ReturnInteger(call, 0);
  pjednotka h = ScriptUnit(call.I(1));
  pjednotka c = ScriptUnit(call.I(2));
  // The person must be off the map and not already inside something; otherwise two containers
  // could hold the same person.
  if (!h || !c || !IsPersonUnit(h) || h->placed || h->person.container) return;
  if (CanVehicleTakeHuman(c, h)) {
    // The vehicle leaves the map while its crew changes.
    const bool onMap = c->placed;
    if (onMap) TakeUnitOffMap(c, true);
    c->vehicle.driver = h;
    h->person.container = c;
    // A person inside counts as placed exactly when the carrier does, so boarding an off-map
    // vehicle leaves the person off the map too.
    h->placed = onMap;
    // This follows the container link, because the host's figures are recomputed together with the
    // person's.
    RecomputeUnitAndHostStats(h);
    if (onMap) PutUnitOnMap(c, true);
    c->placed = onMap;
  } else if (IsBuildingUnit(c) && defbuildings.buildings.Contains(c->building.btype) &&
             c->building.insideCount < defbuildings.buildings[c->building.btype].humans &&
             c->building.insideCount < 16) {
    const bool onMap = c->placed;
    if (onMap) RemoveUnitWithEntrance(c, false);
    // The person takes the slot at the old count, then the count grows. The conditions above keep
    // the slot at 15 or below and within the capacity of the building type.
    c->building.inside[c->building.insideCount++] = h;
    h->person.container = c;
    h->placed = onMap;
    RecomputeUnitAndHostStats(h);
    if (onMap) PlaceUnitWithEntrance(c, false);
  } else {
    return;
  }
  ReturnInteger(call, 1);
}

void LinkVehicleToHumanBuiltin(TBuiltinCall& call) {
  pjednotka v = ScriptUnit(call.I(1));
  pjednotka h = ScriptUnit(call.I(2));
  ReturnInteger(call, v && h && LinkRemoteVehicle(v, h) ? 1 : 0);
}

// Crates of cans (54..57) or of a given material (58..61).
void CratesBuiltin(TBuiltinCall& call) {
  ReturnInteger(call, 0);
  // The call number selects the argument layout. For 60 (material, amount, x, y, radius, flag),
  // resources is true, variant is (60 - 54) % 4 = 2, a is 2 and the flag is argument 2 + 4 = 6.
  // For 54, which has no material, a is 1 and the flag is argument 4.
  const bool resources = call.index >= kCreateResourcesXY;
  const int32_t variant = (call.index - kCreateCratesXY) % 4;  // 0 XY, 1 area, 2 XYR, 3 anywhere
  const int32_t a = resources ? 2 : 1;  // the first argument after the material
  TCrateCreate rec;
  rec.place = true;
  rec.dir = static_cast<uint8_t>(RandomStream15(6));
  rec.amount = call.I(a);
  rec.crateType = static_cast<uint8_t>(resources ? call.I(1) : 1);
  rec.delayed = !ValueIsTrue(Var(gamevar::kDisablePrediction));
  const int32_t flagArg = a + (variant == 0 ? 3 : variant == 1 ? 2 : variant == 2 ? 4 : 1);
  rec.fall = call.B(flagArg);
  bool accepted = false;
  if (variant == 0) {
    rec.x = call.I(a + 1);
    rec.y = call.I(a + 2);
    accepted = CanCreateCrate(rec);
  } else {
    // The area number is checked once, before any position is drawn. The random direction above
    // has been drawn by then, so even this failure advances the random stream.
    if (variant == 1 && (call.I(a + 1) < 1 || call.I(a + 1) > AreaCount)) return;
    for (int32_t n = 1; n <= kPlacementDraws && !accepted; ++n) {
      if (variant == 1) RandomHexInArea(call.I(a + 1), rec.x, rec.y);
      else if (variant == 2) RandomHexNear(call.I(a + 1), call.I(a + 2), call.I(a + 3), rec.x, rec.y);
      else RandomMapHex(rec.x, rec.y);
      // As with units, the last draw is never accepted, leaving at most 99 tested positions.
      accepted = n < kPlacementDraws && CanCreateCrate(rec);
    }
  }
  if (accepted && CreateCrate(rec)) ReturnInteger(call, 1);
}

void CreateDepositBuiltin(TBuiltinCall& call) {
  const int32_t x = call.I(1), y = call.I(2), kind = call.I(3);
  // Accepts only kinds 2 (oil) and 3 (siberite), on a map hex that carries no other special entry.
  if ((kind != 2 && kind != 3) || !HexOnMap(x, y) || HexAt(x, y).specialHex != 0) {
    ReturnInteger(call, 0);
    return;
  }
  // Trimming comes before the capacity test and the insertion, because both rely on
  // SpecialHexCount.
  TrimSpecialHexes();
  if (SpecialHexCount >= kMaxSpecialHexes) {
    ReturnInteger(call, 0);
    return;
  }
  // Entries are numbered from 1, since 0 in a map hex means that it has no special entry. The
  // table entry and the hex's number must be set together to stay in agreement.
  SpecialHexEntry& e = SpecialHexes[++SpecialHexCount];
  e = SpecialHexEntry{};
  e.x = x;
  e.y = y;
  e.kind = static_cast<uint8_t>(kind == 2 ? kSpecialOil : kSpecialSiberite);
  HexAt(x, y).specialHex = static_cast<uint8_t>(SpecialHexCount);
  RebuildStatusMarkers();
  // The result stays empty on success.
}

void RemoveDepositBuiltin(TBuiltinCall& call) {
  const int32_t x = call.I(1), y = call.I(2);
  for (int32_t i = 1; i <= SpecialHexCount; ++i) {
    const SpecialHexEntry& e = SpecialHexes[i];
    if (e.x == x && e.y == y && (e.kind == kSpecialOil || e.kind == kSpecialSiberite)) {
      // The loop ends right after the removal, so it never goes on through a table that the
      // removal may have changed.
      RemoveSpecialHex(x, y, e.kind);
      ReturnInteger(call, 1);
      return;
    }
  }
  ReturnInteger(call, 0);
}

void RemoveUnitBuiltin(TBuiltinCall& call) {
  pjednotka u = ScriptUnit(call.I(1));
  // A person inside a vehicle or building can be removed as well, even if the carrier is off the
  // map. A unit that is simply off the map is left alone and gives 0.
  const bool placed = u && (u->placed || (IsPersonUnit(u) && u->person.container));
  if (placed) RemoveUnitCore(u);
  ReturnInteger(call, placed ? 1 : 0);
}

void DestroyUnitBuiltin(TBuiltinCall& call) {
  pjednotka u = ScriptUnit(call.I(1));
  // Unlike removal, this does not ask whether the unit is placed; the result says only whether the
  // identifier named a unit.
  if (u) destroy_unit(u, false, false);
  ReturnInteger(call, u ? 1 : 0);
}

void KillUnitBuiltin(TBuiltinCall& call) {
  pjednotka u = ScriptUnit(call.I(1));
  if (!u) {
    ReturnInteger(call, 0);
    return;
  }
  // The answer is the number of lives before the call, so 0 can mean no such unit or one that had
  // none left. Only the lives change here.
  ReturnInteger(call, u->lives);
  u->lives = 0;
}

}  // namespace

TScriptCreationState& ScriptCreationState() {
  static TScriptCreationState state;
  return state;
}

void InitUnitCreation() {
  auto& s = ScriptCreationState();
  s.requestedId = 0;
  s.lives = 1000;
  Var(gamevar::kUcPlaced) = TScriptValue::Boolean(false);
  SetIntVar(gamevar::kUcX, -1);
  SetIntVar(gamevar::kUcY, -1);
  SetIntVar(gamevar::kUcDirection, 0);
  SetIntVar(gamevar::kUcSide, 1);
  SetIntVar(gamevar::kUcNation, 1);
}

// Importance, face number, aggressivity and the skill limit permission are not reset here and keep
// their earlier values.
void InitHumanCreation() {
  auto& s = ScriptCreationState();
  Var(gamevar::kHcName) = TScriptValue::String("");
  SetIntVar(gamevar::kHcSex, 1);
  SetIntVar(gamevar::kHcClass, 1);
  SetIntegerList(Var(gamevar::kHcAttr), {10, 10});
  SetIntegerList(Var(gamevar::kHcBasicSkills), {0, 0, 0, 0});
  SetIntegerList(Var(gamevar::kHcSkills), {0, 0, 0, 0});
  ScriptGameVars().hcSkillsAreExperience = false;
  SetIntVar(gamevar::kHcLastMission, 0);
  Var(gamevar::kHcGallery) = TScriptValue::String("");
  s.controlByte = 0;
  s.characterCode = '@';
  s.faceSeed = 0;
}

void InitVehicleCreation() {
  SetIntVar(gamevar::kVcChassis, 1);
  SetIntVar(gamevar::kVcEngine, 1);
  SetIntVar(gamevar::kVcControl, 1);
  SetIntVar(gamevar::kVcWeapon, 1);
  SetIntVar(gamevar::kVcFuelBattery, 100);
  ScriptCreationState().vehicleExtra = 0;
}

void InitBuildingCreation() {
  SetIntVar(gamevar::kBcType, 1);
  SetIntVar(gamevar::kBcLevel, 0);
  SetIntVar(gamevar::kBcKind1, 1);
  SetIntVar(gamevar::kBcKind2, 1);
  ScriptCreationState().buildingBase = -1;
  ScriptCreationState().buildingExtra = 0;
}

thumancreate HumanCreationRecord() {
  const auto& s = ScriptCreationState();
  thumancreate r;
  FillHeader(r);
  r.name = ValueToText(Var(gamevar::kHcName));
  r.sex = static_cast<uint8_t>(IntVar(gamevar::kHcSex));
  r.class_ = static_cast<uint8_t>(IntVar(gamevar::kHcClass));
  r.importance = static_cast<uint8_t>(IntVar(gamevar::kHcImportance));
  r.gallery = ValueToText(Var(gamevar::kHcGallery));
  // The creation chooses the face seed; a gallery name asks for a gallery picture.
  r.portraitMode = r.gallery.empty() ? 0 : 1;
  r.face = IntVar(gamevar::kHcFaceNumber);
  r.randomSeed = 0;
  for (int32_t i = 0; i < 2; ++i) r.attr[i] = ListItem(gamevar::kHcAttr, i);
  // The raw skill cell is read, not the sum a script sees: with a basic skill of 3 and a visible
  // skill of 5, the record gets 3 and 2.
  for (int32_t i = 0; i < 4; ++i) {
    r.basicSkill[i] = ListItem(gamevar::kHcBasicSkills, i);
    r.skillOrExperience[i] = ListItem(gamevar::kHcSkills, i);
  }
  r.isExperience = ScriptGameVars().hcSkillsAreExperience;
  r.lastMission = IntVar(gamevar::kHcLastMission);
  r.aggressivity = IntVar(gamevar::kHcAgressivity);
  r.crawl = s.controlByte != 0;
  r.speaker = s.characterCode;
  r.noSkillCap = ValueIsTrue(Var(gamevar::kHcNoSkillLimit));
  return r;
}

TVehicleCreate VehicleCreationRecord() {
  TVehicleCreate r;
  FillHeader(r);
  r.chassis = IntVar(gamevar::kVcChassis);
  r.engine = IntVar(gamevar::kVcEngine);
  r.control = IntVar(gamevar::kVcControl);
  r.weapon = IntVar(gamevar::kVcWeapon);
  r.fuel = IntVar(gamevar::kVcFuelBattery);
  r.extra = ScriptCreationState().vehicleExtra;
  return r;
}

TBuildingCreate BuildingCreationRecord() {
  TBuildingCreate r;
  FillHeader(r);
  // This is still the script's kind, not a nation's type; CreateBuildingBuiltin replaces it before
  // creating anything.
  r.type = IntVar(gamevar::kBcType);
  r.level = static_cast<uint8_t>(IntVar(gamevar::kBcLevel));
  r.base = ScriptCreationState().buildingBase;
  r.labKind1 = static_cast<uint8_t>(IntVar(gamevar::kBcKind1));
  r.labKind2 = static_cast<uint8_t>(IntVar(gamevar::kBcKind2));
  return r;
}

// Several numbers share one handler, which tells them apart by call.index. A change to the
// numbering therefore also affects the index arithmetic in CratesBuiltin.
void RegisterCreationBuiltins() {
  RegisterBuiltinHandler(kCreateHuman, CreateHumanBuiltin);
  RegisterBuiltinHandler(kCreateVehicle, CreateVehicleBuiltin);
  RegisterBuiltinHandler(kCreateBuilding, CreateBuildingBuiltin);
  RegisterBuiltinHandler(kCreateAndPlaceBuildingXYD, CreateBuildingBuiltin);
  for (int32_t i = kPlaceUnitXY; i <= kPlaceUnitAnywhere; ++i) RegisterBuiltinHandler(i, PlaceUnitBuiltin);
  RegisterBuiltinHandler(kPlaceHumanInUnit, PlaceHumanInUnitBuiltin);
  RegisterBuiltinHandler(kLinkVehicleToHuman, LinkVehicleToHumanBuiltin);
  for (int32_t i = kCreateCratesXY; i <= kCreateResourcesAnywhere; ++i) RegisterBuiltinHandler(i, CratesBuiltin);
  RegisterBuiltinHandler(kCreateDepositXY, CreateDepositBuiltin);
  RegisterBuiltinHandler(kRemoveDepositXY, RemoveDepositBuiltin);
  RegisterBuiltinHandler(kRemoveUnit, RemoveUnitBuiltin);
  RegisterBuiltinHandler(kDestroyUnit, DestroyUnitBuiltin);
  RegisterBuiltinHandler(kKillUnit, KillUnitBuiltin);
}

}  // namespace zk
