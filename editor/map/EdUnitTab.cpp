/*
 * Turns the values of the editor's unit page into units of the game world, and units back into
 * page values. One shared set of page values and one shared edit state carry the data between
 * calls. The Choose functions keep dependent fields in step when a nation, chassis, building type
 * or laboratory changes. CreateUnitFromTab picks a creator by page, which fills a creation record,
 * asks the world's checks and then creates. Editing saves the page, loads the unit over it, and
 * replaces the unit by destroying it before its successor is created. The rest lists, renumbers
 * and writes out the unit table.
 */
#include "editor/map/EdUnitTab.h"

#include "editor/map/EdMissionFolder.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "editor/map/EdDrawing.h"
#include "editor/map/EdMapView.h"
#include "editor/map/EdWorld.h"
#include "engine/behaviour/UUnitPredicates.h"
#include "engine/foundation/EReadException.h"
#include "engine/foundation/URandom.h"
#include "engine/world/GameInit.h"
#include "engine/world/RuleTables.h"
#include "engine/world/UBases.h"
#include "engine/world/UCreation.h"
#include "engine/world/UDestroy.h"
#include "engine/world/UExperience.h"
#include "engine/world/UGroundCover.h"
#include "engine/world/UHexGeometry.h"
#include "engine/world/UPlacement.h"
#include "engine/world/USight.h"
#include "engine/world/USpecialHexes.h"
#include "engine/world/UUnitRegions.h"
#include "engine/world/UUnitStats.h"
#include "engine/world/U_Map.h"
#include "engine/world/VehicleCombination.h"

namespace zk::editor {

// A first threshold of zero is taken as a table not yet filled, so it is initialised before the
// division. The floor of 1 on that path keeps ValuesOfUnit, which divides by this scale, from
// dividing by zero.
int UnitExperienceScale() {
  const int32_t first = CurrentExpThresholds()[1];
  if (first > 0) return first / kExpBaseThresholds[1];
  InitExpThresholds();
  return std::max(1, CurrentExpThresholds()[1] / kExpBaseThresholds[1]);
}

// The one page shared by the edit functions and the click tool. They hold references to it, so a
// change made during creation, such as the emptied identifier, shows on the page at once.
TUnitTabValues& UnitTab() {
  static TUnitTabValues v;
  return v;
}

TUnitEditState& UnitEdit() {
  static TUnitEditState s;
  return s;
}

namespace {

std::string Lang(const std::string& text) { return ExtractLangText(text); }

// Building kinds the page treats apart.
enum : int {
  // The numeric order matters: LabChoices and ValuesOfUnit test these kinds as ranges,
  // kBasicExtension to kLastExtension and kLab to kFullLab.
  kDepot = 0, kWarehouse = 1, kLab = 6, kHalfLab = 7, kFullLab = 8, kBasicExtension = 9, kLastExtension = 15,
  kOilMine = 29, kSiberiteMine = 30, kBunker = 32, kTurret = 33, kFort = 35
};

}  // namespace

// Unnamed slots are skipped, so an entry's position in the list is not its class number. Callers
// must use the number stored in the pair.
TChoices ClassChoices(int nation) {
  TChoices out;
  for (int c = 1; c <= std::min<int>(highestClass, 21); ++c) {
    const tdefclass& k = defhuman.classes[c];
    if (k.name.empty()) continue;
    if (k.nation == nation || (k.nation == -1 && nation != 0)) out.emplace_back(c, Lang(k.name));
  }
  return out;
}

int ClassTypeOfClass(int c) { return c >= 1 && c <= 21 ? defhuman.classes[c].classType : 0; }

TChoices ChassisChoices(int nation) {
  TChoices out;
  for (int c = 1; c <= std::min<int>(highestChassis, 100); ++c) {
    const tdefchassis& k = defvehicles.chassis[c];
    if (!k.name.empty() && k.nation == nation) out.emplace_back(c, Lang(k.name));
  }
  return out;
}

// Unlike the lists by nation, this one skips no unnamed entries, so number c sits at position c -
// 1. ValuesOfUnit relies on that when it takes the list's size as the highest valid number; the
// same holds for EngineChoices.
TChoices ControlChoices() {
  TChoices out;
  for (int c = 1; c <= std::min<int>(highestControl, 5); ++c) out.emplace_back(c, Lang(defvehicles.controls[c].name));
  return out;
}

TChoices EngineChoices() {
  TChoices out;
  for (int c = 1; c <= std::min<int>(highestEngine, 5); ++c) out.emplace_back(c, Lang(defvehicles.engines[c].name));
  return out;
}

TChoices WeaponChoices(int nation) {
  TChoices out;
  for (int w = 1; w <= std::min<int>(highestWeapon, 200); ++w) {
    const tdefweapon& k = defvehicles.weapons[w];
    if (!k.name.empty() && k.nation == nation) out.emplace_back(w, Lang(k.name));
  }
  return out;
}

TChoices BuildingChoices(int nation) {
  TChoices out;
  for (int t = 1; t <= std::min<int>(highestBuilding, 100); ++t) {
    const tdefbuilding& k = defbuildings.buildings[t];
    if (!k.name.empty() && k.nation == nation) out.emplace_back(t, Lang(k.name));
  }
  return out;
}

// Out of range gives -1 rather than 0, because 0 is a real kind, the depot.
int BuildingKindOf(int type) { return type >= 1 && type <= 100 ? defbuildings.buildings[type].kind : -1; }

// Filtered from the building list and therefore in order of type number, not of kind. The basic
// extension need not come first, which is why ChooseBuildingType looks it up.
TChoices LabChoices(int nation) {
  TChoices out;
  for (const auto& c : BuildingChoices(nation))
    if (BuildingKindOf(c.first) >= kBasicExtension && BuildingKindOf(c.first) <= kLastExtension) out.push_back(c);
  return out;
}

TChoices BuildingWeaponChoices(int nation) {
  TChoices out = {{0, "No weapon"}};
  for (int w = 1; w <= std::min<int>(highestWeapon, 200); ++w) {
    const tdefweapon& k = defvehicles.weapons[w];
    if (k.name.empty() || k.nation != nation) continue;
    // A weapon without an attack can still enter the list through its negative sight. The range is
    // read only after hasAttack.
    if ((k.hasAttack && k.attack.range > 1) || k.sight < 0) out.emplace_back(w, Lang(k.name));
  }
  return out;
}

namespace {
// The number at the wanted position, or the first entry when the list is too short, or 0 (none
// chosen) when it is empty. With two entries, asking for position 3 gives entry 0.
int First(const TChoices& c, size_t at = 0) { return c.size() > at ? c[at].first : c.empty() ? 0 : c[0].first; }
bool Holds(const TChoices& c, int number) {
  return std::any_of(c.begin(), c.end(), [number](const auto& e) { return e.first == number; });
}
}  // namespace

// Reads v.nation for the weapon list, so the nation must be set before this is called. A nation
// with a single weapon gets that one, through the fallback in First.
void ChooseChassis(TUnitTabValues& v, int chassis) {
  v.chassis = chassis;
  v.control = 1;
  v.engine = 1;
  const TChoices weapons = WeaponChoices(v.nation);
  v.weapon = First(weapons, 1);
}

// Makes the two laboratory fields agree with the type: a plain lab has two basic extensions, a
// half lab a special one and a basic one, a full lab two special ones. Choices that already fit
// are kept. Other kinds leave the laboratory fields alone.
void ChooseBuildingType(TUnitTabValues& v, int type) {
  v.buildingType = type;
  const int kind = BuildingKindOf(type);
  const int basic = FindBuildingType(kBasicExtension, v.nation);
  const TChoices labs = LabChoices(v.nation);
  // The first extension that is not basic. If the nation has none, the basic one is returned, so
  // the field still holds a usable number.
  auto firstOther = [&] {
    for (const auto& c : labs)
      if (c.first != basic) return c.first;
    return basic;
  };
  if (kind == kLab) v.lab1 = v.lab2 = basic;
  if (kind == kHalfLab) {
    v.lab2 = basic;
    if (v.lab1 == basic || !Holds(labs, v.lab1)) v.lab1 = firstOther();
  }
  if (kind == kFullLab) {
    if (v.lab1 == basic || !Holds(labs, v.lab1)) v.lab1 = firstOther();
    if (v.lab2 == basic || !Holds(labs, v.lab2)) v.lab2 = firstOther();
  }
  // Drops a weapon left from an earlier bunker or turret, so it does not stay on the page with a
  // building that takes none.
  if (kind != kBunker && kind != kTurret) v.buildingWeapon = 0;
}

// The reverse of ChooseBuildingType: the building type follows from the two extensions. Both basic
// gives a lab, a special first one gives a half lab, two special ones give a full lab.
void ChooseLab(TUnitTabValues& v, int list, int labType) {
  (list == 1 ? v.lab1 : v.lab2) = labType;
  const int basic = FindBuildingType(kBasicExtension, v.nation);
  const bool b1 = v.lab1 == basic, b2 = v.lab2 == basic;
  int kind = kLab;
  // The special extension of a half lab belongs in the first list. With the first still basic, a
  // special choice in the second is put back to basic and the kind stays kLab.
  if (!b1 && b2) kind = kHalfLab;
  else if (!b1 && !b2) kind = kFullLab;
  else if (b1 && !b2) v.lab2 = basic;
  const int type = FindBuildingType(kind, v.nation);
  // The type changes only when the nation's list offers it, so the page cannot point at an entry
  // missing from that list.
  if (Holds(BuildingChoices(v.nation), type)) v.buildingType = type;
}

// The nation is stored first because ChooseChassis and ChooseBuildingType read it from the page to
// build their lists.
void ChooseNation(TUnitTabValues& v, int nation) {
  v.nation = nation;
  const TChoices classes = ClassChoices(nation);
  // Nation 0 starts at the fourth class of its list, or at the first when there are fewer than
  // four.
  v.classNumber = nation == 0 ? First(classes, 3) : First(classes);
  if (nation == 0) v.gallery = false;
  const TChoices chassis = ChassisChoices(nation);
  ChooseChassis(v, First(chassis));
  const TChoices labs = LabChoices(nation);
  v.lab1 = v.lab2 = First(labs);
  // Comes after the laboratory fields are reset, since it may adjust them to suit the building
  // type.
  ChooseBuildingType(v, First(BuildingChoices(nation)));
}

// The same gained value means levels or points depending on setExperience. In level mode a base of
// 3 with 2 gained shows 5. The index must be 0 to 3.
int ShownSkill(const TUnitTabValues& v, int i) {
  const int b = v.baseSkill[size_t(i)];
  return v.setExperience ? b + LevelsForExperience(b, v.gained[size_t(i)]) : b + v.gained[size_t(i)];
}

void SwitchSetExperience(TUnitTabValues& v, bool on) {
  // Without this return a repeated call would convert values a second time, reading points as
  // levels or levels as points.
  if (v.setExperience == on) return;
  v.setExperience = on;
  for (size_t i = 0; i < 4; ++i)
    v.gained[i] = on ? ExperienceForLevel(v.baseSkill[i], v.gained[i]) : LevelsForExperience(v.baseSkill[i], v.gained[i]);
}

// The product is formed in 64 bits, as a fuel above about 21 million times 100 would overflow 32
// bits. The division truncates: 150 of 400 gives 37.
int FuelPercent(int32_t fuel, int32_t fuelMax) {
  if (fuelMax <= 0) return 0;
  return int(std::clamp<int64_t>(int64_t(fuel) * 100 / fuelMax, 0, 100));
}

// Text number 0 with a false result means a part number is out of range. CreateVehicleOfTab uses
// this to tell "No vehicle chosen!" from a combination that the rules refuse with a text of their
// own.
bool VehicleCombinationFits(const TUnitTabValues& v, int32_t* textNumber) {
  if (v.chassis < 1 || v.chassis > 100 || v.weapon < 1 || v.weapon > 200 || v.engine < 1 || v.engine > 5 ||
      v.control < 1 || v.control > 5) {
    if (textNumber) *textNumber = 0;
    return false;
  }
  const TVehicleCombinationResult r = CheckVehicleCombination(v.chassis, v.engine, v.control, v.weapon);
  if (textNumber) *textNumber = r.textNumber;
  return r.fits;
}

// ---- creation ----

namespace {

// Fills the fields shared by persons, vehicles and buildings. The id comes from the edit state,
// where 0 asks for the next free number, so callers must set createId beforehand. Values are
// clamped before being narrowed to bytes; a side of 300 becomes 8 instead of wrapping to 44.
void FillCommon(TCreationBlock& b, TUnitTabValues& v) {
  b.id = int16_t(UnitEdit().createId);
  b.place = true;
  SetShortString(b.ident, v.ident.substr(0, 12).c_str());
  b.x = v.x;
  b.y = v.y;
  b.dir = uint8_t(v.randomDirection ? RandomStream2(6) : std::clamp(v.direction, 0, 5));
  b.side = uint8_t(std::clamp(v.side, 0, 8));
  b.nation = uint8_t(std::clamp(v.nation, 0, 3));
  b.lives = std::clamp(v.hitPoints, 1, 1000);
}

pjednotka CreatePerson(TUnitTabValues& v) {
  thumancreate rec;
  FillCommon(rec, v);
  rec.name = v.name;
  rec.speaker = v.speaker.empty() ? 0 : v.speaker[0];
  rec.class_ = uint8_t(v.classNumber);
  rec.sex = uint8_t(v.sex == 2 ? 2 : 1);
  rec.importance = uint8_t(std::clamp(v.importance, 0, 255));
  // Aggressivity counts for nation 0 alone; for the others a value left on the page is ignored.
  rec.aggressivity = v.nation == 0 ? v.aggressivity : 0;
  rec.portraitMode = v.gallery ? 1 : 0;
  if (v.gallery) {
    rec.gallery = v.galleryName;
    rec.face = v.face;
  }
  rec.attr[0] = v.strength;
  rec.attr[1] = v.speed;
  for (size_t i = 0; i < 4; ++i) {
    rec.basicSkill[i] = std::clamp(v.baseSkill[i], 0, 10);
    // The page holds points without the engine's scale. At a scale of 30, 50 points are passed as
    // 1500, while gained levels go through unchanged. ValuesOfUnit divides by the same scale on
    // the way back.
    rec.skillOrExperience[i] = v.gained[i] * (v.setExperience ? UnitExperienceScale() : 1);
  }
  rec.isExperience = v.setExperience;
  // Class 0, which ValuesOfUnit stores for a class the list does not offer, ends here with its own
  // message before the world's check runs.
  if (v.classNumber < 1 || v.classNumber > 21 || defhuman.classes[v.classNumber].name.empty()) {
    CreationErrorText = "No class chosen!";
    return nullptr;
  }
  if (!CanCreateHuman(rec)) return nullptr;
  pjednotka p = CreateHuman(rec, false);
  if (!p) return nullptr;
  // A person who is inside a container after creation has the container's stats recomputed. Move
  // data for a hex is updated only for a person standing on the map.
  if (pjednotka car = p->person.container) RecomputeVehicleStats(car);
  else UpdateMoveDataForUnit(p, p->x, p->y, p->dir);
  RecomputeHumanStats(p);
  // The voice is not part of the record filled above, so it is written to the finished unit, and
  // only when no gallery portrait is used.
  if (!v.gallery) p->person.voice = uint8_t(std::clamp(v.voice, 0, 255));
  return p;
}

pjednotka CreateVehicleOfTab(TUnitTabValues& v) {
  int32_t text = 0;
  if (!VehicleCombinationFits(v, &text)) {
    CreationErrorText = text > 0 ? "Invalid vehicle combination (text " + std::to_string(text) + ")" : "No vehicle chosen!";
    return nullptr;
  }
  TVehicleCreate rec;
  FillCommon(rec, v);
  rec.chassis = v.chassis;
  rec.engine = v.engine;
  rec.control = v.control;
  rec.weapon = v.weapon;
  rec.fuel = std::clamp(v.fuel, 0, 100);
  if (!CanCreateVehicle(rec)) return nullptr;
  pjednotka u = CreateVehicle(rec);
  if (!u) return nullptr;
  RecomputeVehicleStats(u);
  UpdateMoveDataForUnit(u, u->x, u->y, u->dir);
  return u;
}

// Creates one building in the page's direction, then arms it, stocks its base and refreshes the
// links and power that depend on it. The order matters, because the later steps read the base the
// new building was given.
pjednotka CreateOneBuilding(TUnitTabValues& v) {
  const int kind = BuildingKindOf(v.buildingType);
  if (kind < 0) {
    CreationErrorText = "No building type chosen!";
    return nullptr;
  }
  TBuildingCreate rec;
  FillCommon(rec, v);
  rec.level = uint8_t(std::clamp(v.level, 0, 20));
  rec.type = v.buildingType;
  const bool mine = kind == kOilMine || kind == kSiberiteMine;
  rec.labKind1 = uint8_t(mine ? 255 : std::clamp(v.lab1, 0, 255));
  rec.labKind2 = uint8_t(mine ? 255 : std::clamp(v.lab2, 0, 255));
  rec.base = -1;
  // A mine on a hex without a special entry gets its source laid first, so the check below already
  // finds it there. HexOnMap comes first to keep HexAt within the map. An existing special hex is
  // left as it is.
  if (mine && HexOnMap(v.x, v.y) && HexAt(v.x, v.y).specialHex == 0)
    AddSpecialHex(v.x, v.y, kind == kOilMine ? kSpecialOil : kSpecialSiberite, -1);
  int32_t code = 0;
  if (!CanCreateBuilding(rec, false, code, false)) return nullptr;
  pjednotka b = CreateBuilding(rec);
  if (!b) return nullptr;
  // The sight laid at the placement goes with the stats it was laid with; the units around see
  // again as the building now stands.
  const bool placed = b->placed;
  if (placed) TakeUnitOffMap(b, true);
  if ((kind == kBunker || kind == kTurret) && v.buildingWeapon > 0) ChangeUnitWeapon(b, v.buildingWeapon, true);
  RecomputeBuildingStats(b);
  if (placed) PutUnitOnMap(b, true);
  if (b->placed) UpdateMoveDataForUnit(b, b->x, b->y, b->dir);
  const int base = b->building.base;
  // Goods belong to the base's pool, not to the building, so a valid base with a pool is required.
  // They are added to what is there: a pool with 50 cans and a page value of 100 ends at 150.
  if ((kind == kDepot || kind == kWarehouse || kind == kFort) && base >= 1 && base <= BaseCount && Bases[base].pool) {
    Bases[base].pool->cans += v.cans;
    Bases[base].pool->oil += v.oil;
    Bases[base].pool->siberite += v.siberium;
  }
  // Links and power are redone for all nine sides and for every base, not just for those of the
  // new building.
  for (int s = 0; s <= 8; ++s) LinkFactoryExtensions(s);
  for (int k = 1; k <= BaseCount; ++k) RecomputeBasePower(k);
  return b;
}

// A source is a special hex and not a unit, so nullptr comes back even when it was laid. An empty
// CreationErrorText tells success from refusal here.
pjednotka CreateSourceOrCrate(TUnitTabValues& v) {
  if (v.source == 1 || v.source == 2) {
    if (!AddSpecialHex(v.x, v.y, v.source == 1 ? kSpecialOil : kSpecialSiberite, -1))
      CreationErrorText = "Cannot create a source here!";
    return nullptr;
  }
  TCrateCreate rec;
  rec.place = true;
  rec.x = v.x;
  rec.y = v.y;
  rec.dir = uint8_t(v.randomDirection ? RandomStream2(6) : std::clamp(v.direction, 0, 5));
  rec.amount = std::clamp(v.amount, 1, 5);
  rec.fall = v.materialize;
  rec.crateType = uint8_t(std::clamp(v.crateType, 1, 4));
  if (!CanCreateCrate(rec)) return nullptr;
  return CreateCrate(rec);
}

}  // namespace

// The error text is cleared at the start, so a message found afterwards belongs to this call. The
// identifier is emptied whether or not a unit was made, which keeps the next unit from taking the
// same one.
pjednotka CreateUnitFromTab(TUnitTabValues& v) {
  CreationErrorText.clear();
  pjednotka made = nullptr;
  switch (v.page) {
    case kUnitPageHuman: made = CreatePerson(v); break;
    case kUnitPageVehicle: made = CreateVehicleOfTab(v); break;
    case kUnitPageBuilding:
      // The creators read direction and x from the page, so both are changed for the loop and put
      // back after it. From x 20 with a step of 12 the buildings go to 20, 32, 44, 56, 68 and 80.
      // A refused one still uses up its place, and the last one made is returned.
      if (v.allDirections) {
        const int dir = v.direction, x = v.x;
        const bool random = v.randomDirection;
        v.randomDirection = false;
        for (int d = 0; d < 6; ++d) {
          v.direction = d;
          // Six buildings cannot share one number, so each asks for a free one.
          UnitEdit().createId = 0;
          if (pjednotka b = CreateOneBuilding(v)) made = b;
          v.x += v.step;
        }
        v.direction = dir;
        v.x = x;
        v.randomDirection = random;
      } else {
        made = CreateOneBuilding(v);
      }
      break;
    default: made = CreateSourceOrCrate(v); break;
  }
  v.ident.clear();
  InvalidateWorldView();
  return made;
}

namespace {

// Works on a copy of the page. ChooseNation first resets the dependent fields, then the unit's
// values go over them; fields that neither touches, such as the crate settings, keep the page's
// values.
TUnitTabValues ValuesOfUnit(const tclovek* u, TUnitTabValues v) {
  ChooseNation(v, u->nation);
  v.x = u->x;
  v.y = u->y;
  v.direction = u->dir;
  v.hitPoints = std::clamp<int32_t>(u->lives, 1, 1000);
  v.ident = u->ident;
  v.randomDirection = false;
  v.side = u->side;
  if (u->kind == kKindPerson) {
    const TPersonTail& h = u->person;
    v.page = kUnitPageHuman;
    v.speaker = h.speaker ? std::string(1, h.speaker) : std::string();
    v.classNumber = Holds(ClassChoices(u->nation), h.class_) ? h.class_ : 0;
    v.name = h.name;
    v.sex = h.sex == 2 ? 2 : 1;
    v.gallery = h.portraitMode != 0 && !h.gallery.empty();
    v.galleryName = h.gallery;
    v.face = h.face;
    v.voice = h.voice;
    // The unit's attribute and skill arrays are read from index 1, while the page and the creation
    // record count from 0.
    v.strength = h.attr[1];
    v.speed = h.attr[2];
    // The unit stores experience as points, so the page switches to points before taking them.
    v.setExperience = true;
    for (size_t i = 0; i < 4; ++i) {
      v.baseSkill[i] = h.basicSkill[i + 1];
      v.gained[i] = h.experience[i + 1] / UnitExperienceScale();
    }
    v.importance = h.importance;
    if (u->nation == 0) v.aggressivity = h.aggressivity;
  } else if (u->kind == kKindVehicle) {
    const TVehicleTail& t = u->vehicle;
    v.page = kUnitPageVehicle;
    v.chassis = t.chassis;
    v.weapon = t.weapon;
    v.fuel = FuelPercent(t.fuel, t.fuelMax);
    // A number outside the list leaves the value 1 that ChooseChassis set by way of ChooseNation.
    if (t.control >= 1 && t.control <= int(ControlChoices().size())) v.control = t.control;
    if (t.engine >= 1 && t.engine <= int(EngineChoices().size())) v.engine = t.engine;
  } else if (u->kind == kKindBuilding) {
    const TBuildingTail& t = u->building;
    v.page = kUnitPageBuilding;
    v.buildingType = t.btype;
    v.level = t.level;
    const int kind = BuildingKindOf(t.btype);
    if (kind >= kLab && kind <= kFullLab) {
      v.lab1 = t.labKind1;
      v.lab2 = t.labKind2;
    }
    // Cleared first, so a building without a pool does not show goods entered for an earlier one.
    v.cans = v.oil = v.siberium = 0;
    if ((kind == kDepot || kind == kWarehouse || kind == kFort) && t.base >= 1 && t.base <= BaseCount && Bases[t.base].pool) {
      v.cans = Bases[t.base].pool->cans;
      v.oil = Bases[t.base].pool->oil;
      v.siberium = Bases[t.base].pool->siberite;
    }
    if (kind == kBunker || kind == kTurret) v.buildingWeapon = t.turretWeapon;
    // Runs last because it checks the laboratory fields just loaded against the type and drops the
    // weapon for kinds that carry none.
    ChooseBuildingType(v, t.btype);
  }
  return v;
}

}  // namespace

// Loading a second unit without leaving the first keeps the older saved page, so Cancel returns to
// the page from before the first load.
void BeginUnitEdit(const tclovek* u) {
  if (!u) return;
  TUnitEditState& e = UnitEdit();
  // While a unit is being edited the page as it was before stays the one to return to.
  if (e.editedId == 0) e.saved = UnitTab();
  e.editedId = u->id;
  UnitTab() = ValuesOfUnit(u, UnitTab());
}

// The number is noted before the unit is destroyed, and the destruction comes before the creation
// so that the hex and the number are free for the replacement. Resetting createId stops later
// units from claiming that number. If the unit no longer exists, the page is simply restored.
pjednotka ModifyEditedUnit() {
  TUnitEditState& e = UnitEdit();
  pjednotka made = nullptr;
  // The unit replaced is the one whose values the page holds: the last one loaded.
  if (pjednotka u = UnitById(e.editedId)) {
    e.createId = u->id;
    destroy_unit(u, false, true);
    made = CreateUnitFromTab(UnitTab());
    e.createId = 0;
  }
  CancelUnitEdit();
  return made;
}

// Can be called with nothing being edited: with editedId 0 the page is left alone, so an old saved
// page does not overwrite it.
void CancelUnitEdit() {
  TUnitEditState& e = UnitEdit();
  if (e.editedId != 0) UnitTab() = e.saved;
  e.editedId = 0;
  e.createId = 0;
}

// Returns true when the click was used. Alt is tested before Shift, so a left click with both held
// removes.
bool CreateUnitToolClick(int button, uint32_t shift, int32_t x, int32_t y) {
  int32_t c = 0, r = 0;
  if (!ScreenPointToHex(x, y, c, r)) return false;
  pjednotka unit = HexAt(c, r).unit;
  const bool alt = (shift & kAltKey) != 0, sh = (shift & kShiftKey) != 0;
  TUnitEditState& e = UnitEdit();
  if (button == 1 && alt) {
    if (unit) {
      // Ends the edit before the unit goes, so the page does not stay tied to a number that may
      // pass to another unit.
      if (unit->id == e.editedId) CancelUnitEdit();
      destroy_unit(unit, false, true);
    } else if (HexAt(c, r).specialHex) {
      // The hex stores an index into SpecialHexes, with 0 for none. Special hexes other than oil
      // and siberite are left in place.
      const SpecialHexEntry& s = SpecialHexes[HexAt(c, r).specialHex];
      if (s.kind == kSpecialOil || s.kind == kSpecialSiberite) RemoveSpecialHex(c, r, s.kind);
    }
    InvalidateWorldView();
    return true;
  }
  if (button == 1 && sh) {
    TUnitTabValues& v = UnitTab();
    v.x = c;
    v.y = r;
    e.createId = 0;
    CreateUnitFromTab(v);
    return true;
  }
  if (button == 1) {
    if (!unit) return false;
    BeginUnitEdit(unit);
    return true;
  }
  if (button == 2 && sh && unit) {
    BeginUnitEdit(unit);
    TUnitTabValues& v = UnitTab();
    v.direction = (v.direction + 1) % 6;
    v.randomDirection = false;
    // The replacement takes the same number, so the editedId set by BeginUnitEdit still names the
    // turned unit. Direction 5 wraps to 0 above.
    e.createId = unit->id;
    destroy_unit(unit, false, true);
    CreateUnitFromTab(v);
    e.createId = 0;
    // The turned unit is the one the page now edits.
    return true;
  }
  return false;
}

// Slot 0 stays marked as known while slots 1 to 8 are cleared.
void HideAllSources() {
  for (int i = 1; i <= SpecialHexCount; ++i) {
    SpecialHexEntry& s = SpecialHexes[i];
    if (s.kind != kSpecialOil && s.kind != kSpecialSiberite) continue;
    s.known[0] = 1;
    for (int k = 1; k <= 8; ++k) s.known[k] = 0;
  }
}

// Goes from the end and works on a copy of the entry, so a removal that changes the table at or
// above i cannot disturb the entries still to come.
void DeleteAllSources() {
  for (int i = SpecialHexCount; i >= 1; --i) {
    const SpecialHexEntry s = SpecialHexes[i];
    if (s.kind == kSpecialOil || s.kind == kSpecialSiberite) RemoveSpecialHex(s.x, s.y, s.kind);
  }
}

// ---- the unit list ----

namespace {

const char* NationName(int n) {
  switch (n) {
    case 0: return "Ape";
    case 1: return "American";
    case 2: return "Arabian";
    case 3: return "Russian";
    default: return "unknown";
  }
}

// Every table index is checked first, so a unit with a bad type number gives an empty name in its
// row instead of a read outside the table.
std::string Detail(const tclovek* u) {
  if (u->kind == kKindPerson) {
    const int c = u->person.class_;
    std::string s = (c >= 1 && c <= 21 ? Lang(defhuman.classes[c].name) : std::string()) + " ";
    if (u->person.sex == 1) s += "M";
    if (u->person.sex == 2) s += "F";
    return s;
  }
  if (u->kind == kKindVehicle) {
    const TVehicleTail& t = u->vehicle;
    auto name = [](const std::string& n) { return Lang(n); };
    return name(t.chassis >= 1 && t.chassis <= 100 ? defvehicles.chassis[t.chassis].name : "") + ", " +
           name(t.control >= 1 && t.control <= 5 ? defvehicles.controls[t.control].name : "") + ", " +
           name(t.engine >= 1 && t.engine <= 5 ? defvehicles.engines[t.engine].name : "") + ", " +
           name(t.weapon >= 1 && t.weapon <= 200 ? defvehicles.weapons[t.weapon].name : "");
  }
  if (u->kind == kKindBuilding) {
    const int t = u->building.btype;
    return t >= 1 && t <= 100 ? Lang(defbuildings.buildings[t].name) : std::string();
  }
  return {};
}

const char* TypeName(int kind) {
  switch (kind) {
    case kKindPerson: return "human";
    case kKindVehicle: return "vehicle";
    case kKindBuilding: return "building";
    default: return "unknown";
  }
}

}  // namespace

int UnitListRowCount() { return std::max<int32_t>(UnitCount, 1); }

// An unused slot gives a row with its number and "-". Cell 7 stays empty because the side is shown
// by colour; a side above 8 gives -1, no colour.
TUnitListRow UnitListRow(int slot) {
  TUnitListRow row;
  row.cells[0] = std::to_string(slot);
  const tclovek* u = UnitById(slot);
  if (!u) {
    row.cells[1] = "-";
    return row;
  }
  row.cells[1] = u->placed ? "OK" : "hdn";
  row.cells[2] = std::to_string(u->x);
  row.cells[3] = std::to_string(u->y);
  row.cells[4] = TypeName(u->kind);
  row.cells[5] = Detail(u);
  row.cells[6] = u->ident;
  row.side = u->side <= 8 ? u->side : -1;
  row.cells[8] = NationName(u->nation);
  return row;
}

// The unit keeps its table slot and number, so its row stays in the list and changes from "OK" to
// "hdn".
bool UnplaceUnit(pjednotka u) {
  if (!u || !u->placed) return false;
  RemoveUnitFootprint(u, true);
  u->placed = false;
  InvalidateWorldView();
  return true;
}

const char* PlaceCaption(int slot) {
  const tclovek* u = UnitById(slot);
  if (!u) return "Place/Unplace";
  return u->placed ? "Unplace" : "Place";
}

// Closes gaps by moving units down in order. With slots 1, 3 and 4 in use, 3 becomes 2, 4 becomes
// 3 and UnitCount drops to 3. As n never exceeds id, a move cannot overwrite a unit not yet
// visited.
int ZapUnits() {
  int n = 0;
  for (int id = 1; id <= UnitCount; ++id) {
    pjednotka u = UnitTable[id];
    if (!u) continue;
    ++n;
    if (n != id) {
      UnitTable[n] = u;
      UnitTable[id] = nullptr;
      u->id = int16_t(n);
      // The edit follows its unit to the new number. That number is below all ids still to come,
      // so it is not matched again.
      if (UnitEdit().editedId == id) UnitEdit().editedId = n;
    }
  }
  for (int id = n + 1; id <= UnitCount; ++id) UnitTable[id] = nullptr;
  const int old = UnitCount;
  UnitCount = n;
  ClearReturnedUnitIds();
  // Runs to the old count, so the slots emptied at the end are noted as well.
  for (int id = 1; id <= old; ++id) NoteUnitSlot(id);
  UnitsChanged = true;
  InvalidateWorldView();
  return n;
}

std::string UnitListText() {
  std::string out;
  char head[32];
  for (int id = 1; id <= UnitCount; ++id) {
    const tclovek* u = UnitById(id);
    if (!u) continue;
    const TUnitListRow r = UnitListRow(id);
    // The status follows the number without a space: unit 7 placed at 20, 35 begins "   7OK    20
    // 35".
    std::snprintf(head, sizeof head, "%4d%s%6d%6d", id, r.cells[1].c_str(), u->x, u->y);
    out += std::string(head) + " " + r.cells[4] + " " + r.cells[5] + " " + r.cells[6] + " " + r.cells[8] + "\r\n";
  }
  return out;
}

void WriteUnitList(const std::string& path) {
  const std::string text = UnitListText();
  ed::WriteFileReplacing(path, text);
}

}  // namespace zk::editor
