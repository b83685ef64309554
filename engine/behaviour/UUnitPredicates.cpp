/*
 * Answers questions about single units and sides from the live world tables: what a unit is, whom
 * it opposes, whether it can act, and who crews, controls or pushes it. The small tests feed the
 * larger ones: IsAble decides on lives, IsUnitUsable adds crew, fuel and sleep, and the
 * specialist, repair and run-away tests combine these with class, side options and research. Most
 * functions only read, so their answers hold for the moment of the call. The exceptions are
 * HasActiveHealer, which drops a stale link, CanTrainAs, which may rewrite the requested class,
 * and the container functions at the end, which change occupants and tasks.
 */
#include "engine/behaviour/UUnitPredicates.h"

#include "engine/behaviour/TTaskNode.h"
#include "engine/behaviour/UWorldQueries.h"
#include "engine/world/RuleTables.h"
#include "engine/world/UBases.h"
#include "engine/world/UHexGeometry.h"
#include "engine/world/UUnitRegions.h"

#include <stdexcept>

namespace zk {

// Optional. TakeUnitOutOfContainer calls it with the container once the occupant is gone, so the
// receiver sees the reduced crew.
void (*RecomputeUnitStatsHook)(pjednotka u) = nullptr;

namespace {

// Technologies tested here.
enum : int32_t {
  kTechApeLang = 1,
  kTechApePsych = 2,
  kTechApeBrain = 4,
  kTechStimDrugs = 5,
  kTechApeAgres = 11,
  kTechLasSight = 12,
  kTechPartInvis = 16,
  kTechHidCam = 17,
  kTechVirus = 33,
  kTechMortar = 41,
  kTechBazooka = 44,
};

// Options of the side-option order.
enum : int32_t { kIdleMarker = 150, kRunAwayWounded = 152, kRunAwayNonCombat = 153, kRunAwayVehicles = 154 };


// Gives 0 for anything but a person, so a comparison with a positive class number also rejects
// vehicles and buildings without a separate kind test.
int32_t ClassOf(const tclovek* u) { return IsPersonUnit(u) ? u->person.class_ : 0; }

// A class outside the table gets type 0, which fails the range 1 to 4 and the value 6 tested
// below, instead of indexing past the rows.
int32_t ClassTypeOfClass(int32_t cls) {
  using Classes = decltype(defhuman.classes);
  return Classes::Contains(cls) ? defhuman.classes[cls].classType : 0;
}

// Reads the vehicle part without looking at the unit's kind, so callers must have established that
// v is a vehicle. The same holds for the two helpers that follow.
int32_t ControlOf(const tclovek* v) { return v->vehicle.control; }
bool IsManualOrRider(const tclovek* v) { return ControlOf(v) == 1 || ControlOf(v) == 4; }

bool HasAbleDriver(const tclovek* v) { return v->vehicle.driver && IsAble(v->vehicle.driver); }

int32_t SkillOf(const tclovek* h, int32_t skill) { return IsPersonUnit(h) ? h->person.skill[skill] : 0; }

// Returns the match with the lowest identifier. Slot 0 is not visited, empty slots are skipped,
// and the second bound keeps the index within kMaxUnits whatever UnitCount says.
template <typename F>
pjednotka FirstUnit(F&& accept) {
  for (int32_t id = 1; id <= UnitCount && id <= kMaxUnits; ++id) {
    pjednotka u = UnitTable[id];
    if (u && accept(u)) return u;
  }
  return nullptr;
}

// The identifier of the one unit that passes accept; 0 for none or several.
template <typename F>
int32_t OnlyUnitId(F&& accept) {
  int32_t found = 0;
  for (int32_t id = 1; id <= UnitCount && id <= kMaxUnits; ++id) {
    pjednotka u = UnitTable[id];
    if (!u || !accept(u)) continue;
    // A second match settles the answer, so the scan stops here instead of keeping the first one
    // found.
    if (found != 0) return 0;
    found = u->id;
  }
  return found;
}

// The occupants of a building (the first insideCount slots of its list, at most 16).
int32_t OccupantCount(const tclovek* b) {
  if (!IsBuildingUnit(b)) return 0;
  const int32_t n = b->building.insideCount;
  // The clamp keeps loops over the inside list within 16 slots even when the stored count is
  // larger.
  return n > 16 ? 16 : n;
}

// Hostility by attitude, with a manual or rider vehicle counting only while it has a driver, or
// a unit of side 0 attacking the side (when nature counts). Never a building of kind 38.
// `attitude` is SideAttitude(side, u->side), asked by the caller.
bool HostileWithAttitude(int32_t side, int32_t attitude, const tclovek* u, bool natureCounts) {
  // Neither way can hold: the common answer, given before the record is read further.
  if (attitude != 2 && !(natureCounts && u->side == 0)) return false;
  if (BuildingKindOf(u) == 38) return false;
  // An empty manual or rider vehicle is no enemy by attitude alone; without this an abandoned
  // vehicle would count as a hostile target. Vehicles under other kinds of control need no driver
  // to count.
  const bool crewless = IsVehicleUnit(u) && IsManualOrRider(u) && !u->vehicle.driver;
  if (!crewless && attitude == 2) return true;
  // With attitude 0 towards side 0, a side 0 unit whose attackTarget belongs to side 3 is hostile
  // to side 3 here, but not to side 4. It stops being hostile as soon as it drops that target.
  return natureCounts && u->side == 0 && u->attackTarget && u->attackTarget->side == side;
}

// Asks for the attitude anew on each call. THostilityView below avoids that when one unit is
// tested against many.
bool HostileTo(int32_t side, const tclovek* u, bool natureCounts) {
  return HostileWithAttitude(side, SideAttitude(side, u->side), u, natureCounts);
}

// hitBy is used as a unit identifier, with a negative value for no attacker. An attacker that can
// no longer be found, or one of the same side, does not count.
bool AttackerOfAnotherSide(const tclovek* u) {
  if (u->hitBy < 0) return false;
  pjednotka attacker = UnitById(u->hitBy);
  return attacker && attacker->side != u->side;
}

}  // namespace

// ---- identity and classification ----

int32_t GetUnitCategory(const tclovek* u) {
  if (!u) return 0;
  if (u->kind == kKindPerson) return 1;
  // Vehicles of chassis class 3 share category 1 with persons, in line with
  // IsHumanOrCrewlessVehicle.
  if (u->kind == kKindVehicle) return u->vehicle.chassisClass == 3 ? 1 : 2;
  if (u->kind == kKindBuilding) return 3;
  return 0;
}

int32_t GetHumanClass(const tclovek* u) { return ClassOf(u); }

int32_t GetHumanClassType(const tclovek* u) { return IsPersonUnit(u) ? ClassTypeOfClass(u->person.class_) : 0; }

// The failure value is -1 because 0 is a real kind, one that IsStoreBuilding accepts.
int32_t GetBuildingKind(int32_t type) {
  using Rows = decltype(defbuildings.buildings);
  return Rows::Contains(type) ? defbuildings.buildings[type].kind : -1;
}

// Non-buildings give -1, so callers can compare the result with a kind number without testing the
// unit's kind first.
int32_t BuildingKindOf(const tclovek* u) { return IsBuildingUnit(u) ? GetBuildingKind(u->building.btype) : -1; }

int32_t FindBuildingType(int32_t kind, int32_t nation) { return FindNationBuildingType(kind, nation); }

int32_t LookupBuildingType(int32_t kind, int32_t nation) { return FindBuildingType(kind, nation); }

bool IsWildCreature(const tclovek* u) {
  // The side matters as much as the class: a creature of the same class that belongs to side 1 or
  // higher is not wild.
  if (!IsPersonUnit(u) || u->side != 0) return false;
  switch (u->person.class_) {
    case 12: case 13: case 14: case 18: case 20: case 21: return true;
    default: return false;
  }
}

bool IsTiger(const tclovek* u) { return ClassOf(u) == 14; }
bool IsBaggie(const tclovek* u) { return ClassOf(u) == 13; }
bool IsPhororhacos(const tclovek* u) { return ClassOf(u) == 18; }
bool IsClass21Human(const tclovek* u) { return ClassOf(u) == 21; }
bool IsChassis31Vehicle(const tclovek* u) { return IsVehicleUnit(u) && u->vehicle.chassis == 31; }
bool HasWeaponClass12(const tclovek* u) { return IsVehicleUnit(u) && u->weaponKind == 12; }

// The weapon number sits in a different field for vehicles and for turret buildings, so both are
// looked at. IsTimeLapser does the same.
bool IsDoubleLaser(const tclovek* u) {
  return (IsVehicleUnit(u) && u->vehicle.weapon == 10) || (IsBuildingUnit(u) && u->building.turretWeapon == 10);
}

bool IsTimeLapser(const tclovek* u) {
  return (IsVehicleUnit(u) && u->vehicle.weapon == 49) || (IsBuildingUnit(u) && u->building.turretWeapon == 49);
}

bool IsRemoteControlledVehicle(const tclovek* u) { return IsVehicleUnit(u) && u->vehicle.chassisClass == 2; }
// Chassis class 3 is the dividing line: a vehicle passes either this test or the next one. Damage
// tests use this one, healing tests the other.
bool IsOrdinaryVehicle(const tclovek* u) { return IsVehicleUnit(u) && u->vehicle.chassisClass != 3; }

bool IsHumanOrCrewlessVehicle(const tclovek* u) {
  return IsPersonUnit(u) || (IsVehicleUnit(u) && u->vehicle.chassisClass == 3);
}

bool IsComputerVehicle(const tclovek* u) {
  return IsVehicleUnit(u) && u->vehicle.control == 3 && u->vehicle.chassisClass != 2;
}

bool IsTeleport(const tclovek* u) { return BuildingKindOf(u) == 34; }

bool IsStoreBuilding(const tclovek* u) {
  const int32_t k = BuildingKindOf(u);
  return k == 0 || k == 1 || k == 35;
}

bool IsBuildingUnderConstruction(const tclovek* u) {
  return IsBuildingUnit(u) && u->action == kActionUnderConstruction;
}

bool IsImportantHuman(const tclovek* u) { return IsPersonUnit(u) && u->person.importance >= 100; }
bool IsRussianScientist(const tclovek* u) { return ClassOf(u) == 4 && u->nation == 3; }
bool IsArabianScientist(const tclovek* u) { return ClassOf(u) == 4 && u->nation == 2; }

bool IsEngineerOrCrane(const tclovek* u) {
  return ClassOf(u) == 2 || (IsVehicleUnit(u) && (u->vehicle.weapon == 13 || u->vehicle.weapon == 52));
}

// CanUnitAttack refuses vehicles and turrets carrying one of these numbers. A new weapon that
// cannot fight has to be added here, since the default is that a weapon is fit for combat.
bool IsNonCombatWeapon(int32_t weapon) {
  switch (weapon) {
    case 1: case 11: case 12: case 13: case 15: case 30: case 32: case 49: case 51: case 52: case 55:
      return true;
    default:
      return false;
  }
}

// Depends on the type's capacity in the rule table, not on how many people are inside now.
bool IsEnterableBuilding(const tclovek* u) {
  using Rows = decltype(defbuildings.buildings);
  return IsBuildingUnit(u) && Rows::Contains(u->building.btype) && defbuildings.buildings[u->building.btype].humans > 0;
}

// ---- sides and visibility ----

bool IsOwnedByLocalSide(const tclovek* u) { return u && (LocalSide() == 0 || LocalSide() == u->side); }

// A building of kind 38 is a friend to everyone, whatever the attitude of the sides.
// HostileWithAttitude keeps the matching rule, so such a building is not friend and enemy at once.
bool IsFriendSide(const tclovek* a, const tclovek* u) {
  if (!a || !u) return false;
  return SideAttitude(a->side, u->side) == 1 || BuildingKindOf(u) == 38;
}

// With local side 0 every unit passes, as in IsOwnedByLocalSide.
bool IsFriendOfLocalSide(const tclovek* u) {
  return u && (LocalSide() == 0 || SideAttitude(LocalSide(), u->side) == 1);
}

bool IsFriendlyAbleUnit(const tclovek* a, const tclovek* u) { return IsFriendSide(a, u) && IsAble(u); }

bool IsNeutralTo(const tclovek* a, const tclovek* u) { return a && u && SideAttitude(a->side, u->side) == 0; }

// For a vehicle of chassis 31, side 0 units that attack its side are not enemies on that ground;
// only an attitude of 2 makes them so.
bool IsHostileUnit(const tclovek* a, const tclovek* u) {
  return a && u && HostileTo(a->side, u, !IsChassis31Vehicle(a));
}

bool IsEnemyOfSide(int32_t side, const tclovek* u) { return u && HostileTo(side, u, true); }

// Asks for the attitudes to sides 0 to 8 once and keeps them for many later tests. A view must
// therefore not outlive a change of attitude or of the unit's side. Built from null, it answers
// false or an empty mask throughout.
THostilityView::THostilityView(const tclovek* a) : a_(a) {
  if (!a) return;
  side_ = a->side;
  natureCounts_ = !IsChassis31Vehicle(a);
  for (int32_t s = 0; s <= 8; ++s) attitude_[s] = SideAttitude(a->side, s);
}

// Applies the same rule as IsHostileUnit, with the stored attitude in place of a fresh query.
bool THostilityView::Hostile(const tclovek* u) const {
  return a_ && u && HostileWithAttitude(side_, AttitudeTo(u), u, natureCounts_);
}

// Bit n stands for side n, bit 9 for the remaining list. With nature counting and attitude 2
// towards sides 2 and 5 only, the mask is 1 + 4 + 32 = 37. It only narrows the search: bit 0 may
// be set just because a side 0 unit could be attacking, so each candidate still needs Hostile.
uint32_t THostilityView::HostileSides() const {
  static_assert(kUnitRegionSideLists == 10, "sides 0 to 8 and one bit for the rest");
  if (!a_) return 0;
  uint32_t sides = natureCounts_ ? 1u : 0u;
  for (int32_t s = 0; s <= 8; ++s)
    if (attitude_[s] == 2) sides |= 1u << s;
  // The list for the rest follows the attitude towards side 0.
  if (attitude_[0] == 2) sides |= 1u << 9;
  return sides;
}

// Built from attitudes alone. A building of kind 38 passes Friend even when the bit of its side is
// clear here.
uint32_t THostilityView::FriendSides() const {
  if (!a_) return 0;
  uint32_t sides = 0;
  for (int32_t s = 0; s <= 8; ++s)
    if (attitude_[s] == 1) sides |= 1u << s;
  if (attitude_[0] == 1) sides |= 1u << 9;
  return sides;
}

bool THostilityView::Friend(const tclovek* u) const {
  return a_ && u && (AttitudeTo(u) == 1 || BuildingKindOf(u) == 38);
}

bool IsUnitShownToLocalSide(const tclovek* u) {
  if (!u) return false;
  // The order decides the result: own units are shown even while invisible, and invisibility is
  // tested before SeeEverything, so seeing everything does not reveal an invisible unit of another
  // side.
  if (u->side == LocalSide()) return true;
  if (IsInvisibleNow(u)) return false;
  return u->seenBy[SightGroupOf(ViewSide())] != 0 || SeeEverything();
}

// Any of three grounds is enough: the side's record byte together with the researched technology,
// a current 'I' task with parameter 1, or an invisibility action already running with actionX 1.
// The last keeps the state valid after the task has left the list.
bool CanBecomeInvisible(const tclovek* u) {
  if (!IsPersonUnit(u) || u->side == 0 || GetHumanClassType(u) == 6) return false;
  if (SideRecordByte(u->side) != 0 && SideResearched(u->side, kTechPartInvis)) return true;
  if (u->tasks && u->tasks->code == 'I' && u->tasks->param1 == 1) return true;
  return u->action == kActionInvisible && u->actionX == 1;
}

// The action alone is not enough. A unit whose invisibility rests on its side's record loses it
// the moment that permission goes, even while the action still runs.
bool IsInvisibleNow(const tclovek* u) { return u && u->action == kActionInvisible && CanBecomeInvisible(u); }

// ---- ability to act ----

bool IsAsleep(const tclovek* u) { return IsPersonUnit(u) && u->person.stunTicks > 0; }

// Lets a person act with any lives above 0, where others need more than kLivesAble. The side range
// is checked before the research query, so side 0 does not reach it.
bool IsWoundedButAble(const tclovek* u) {
  return IsPersonUnit(u) && u->side >= 1 && u->side <= 8 && u->lives > 0 && (u->nation == 0 || u->nation == 2) &&
         !IsAsleep(u) && SideResearched(u->side, kTechStimDrugs);
}

bool IsAble(const tclovek* u) { return u && (u->lives > kLivesAble || IsWoundedButAble(u)); }

// A person inside any container is not usable, and a vehicle must be able to move. Use
// IsUnitFreeToAct where a person inside a building should pass.
bool IsUnitUsable(const tclovek* u) {
  if (!u) return false;
  bool base = true;
  if (u->kind == kKindPerson) {
    base = !u->person.container && !IsAsleep(u);
  } else if (u->kind == kKindVehicle) {
    base = false;
    if (!u->vehicle.outOfFuel) {
      switch (ControlOf(u)) {
        case 1: base = HasAbleDriver(u); break;
        case 2: base = HasWorkingRemoteControl(u); break;
        default: base = true; break;
      }
    }
    // Being pushed makes up for an empty tank, and then for a missing driver too. It does not help
    // a driverless vehicle that has fuel, because FindVehiclePusher returns null unless the
    // vehicle is out of fuel.
    if (!base) base = FindVehiclePusher(u) != nullptr;
  } else if (u->kind == kKindBuilding) {
    base = u->action != kActionUnderConstruction;
  }
  return base && IsAble(u);
}

bool IsUnitUsableAndManned(const tclovek* u) {
  if (!IsUnitUsable(u)) return false;
  return !IsEnterableBuilding(u) || u->building.insideCount >= 1;
}

// Looser than IsUnitUsable in that people inside containers pass and a missing driver is not
// noticed, stricter in that a pushed vehicle without fuel fails.
bool IsUnitCombatReady(const tclovek* u) {
  if (!u) return false;
  bool base = true;
  if (u->kind == kKindPerson) {
    base = !IsAsleep(u);
  } else if (u->kind == kKindVehicle) {
    base = !u->vehicle.outOfFuel && (ControlOf(u) != 2 || HasWorkingRemoteControl(u));
  } else if (u->kind == kKindBuilding) {
    base = u->action != kActionUnderConstruction;
    const int32_t k = BuildingKindOf(u);
    // These two kinds also need a powered base; other finished buildings do not.
    if (k == 32 || k == 33) base = base && BaseHasPower(u->building.base);
  }
  return base && IsAble(u);
}

// Only a person inside a vehicle is held back; one inside a building can still act and leave.
bool IsUnitFreeToAct(const tclovek* u) {
  if (!u) return false;
  if (u->kind == kKindPerson) {
    const pjednotka c = u->person.container;
    return !(c && c->kind == kKindVehicle) && IsAble(u) && !IsAsleep(u);
  }
  return IsUnitUsable(u);
}

bool IsUnitCommandableLocally(const tclovek* u) {
  if (!IsOwnedByLocalSide(u)) return false;
  if (!IsVehicleUnit(u)) return true;
  // A manual or rider vehicle without a driver takes orders only while someone pushes it.
  if (IsManualOrRider(u) && !u->vehicle.driver && !FindVehiclePusher(u)) return false;
  // True at once for any control other than 2, so this line restricts remote-controlled vehicles
  // only.
  return HasWorkingRemoteControl(u);
}

bool CanUnitAttack(const tclovek* u) {
  if (!u) return false;
  bool base = true;
  if (u->kind == kKindPerson) {
    const pjednotka c = u->person.container;
    if (c) {
      const int32_t k = BuildingKindOf(c);
      // People inside can fight only from these building kinds or from a chassis 31 vehicle; any
      // other container stops them.
      base = k == 4 || k == 5 || k == 31 || k == 35 || IsChassis31Vehicle(c);
    }
  } else if (u->kind == kKindVehicle) {
    base = !u->vehicle.outOfFuel && !IsNonCombatWeapon(u->vehicle.weapon);
    if (base) {
      switch (ControlOf(u)) {
        case 1: base = HasAbleDriver(u); break;
        case 2: base = HasWorkingRemoteControl(u); break;
        default: break;
      }
    }
  } else if (u->kind == kKindBuilding) {
    const int32_t k = BuildingKindOf(u);
    if (k == 4 || k == 5 || k == 31 || k == 35) {
      base = u->building.insideCount >= 1;
    } else if (k == 32 || k == 33) {
      const uint8_t w = u->building.turretWeapon;
      // Kind 32 needs someone inside, kind 33 does not: with turret weapon 10 and nobody inside, a
      // kind 33 building in a powered base may attack while a kind 32 one may not. The base number
      // is checked before its power is asked for.
      base = (k == 33 || u->building.insideCount >= 1) && w != 0 && !IsNonCombatWeapon(w) && u->building.base >= 1 &&
             BaseHasPower(u->building.base);
    } else {
      base = false;
    }
  }
  // An invisible unit cannot attack until it is visible again.
  return base && IsAble(u) && !IsInvisibleNow(u);
}

int32_t GetUnitWarningState(const tclovek* u) {
  if (!u) return 0;
  // Idle means more than 30 ticks with no task, or with '[' first in the list, and an action below
  // 9. After 31 such ticks a unit with unitMode set gives 1, one without it gives 2.
  if (u->idleTicks > 30 && (!u->tasks || u->tasks->code == '[') && u->action < 9) return u->unitMode ? 1 : 2;
  // With the side option on, a unit without unitMode gives 2 straight away, without waiting for
  // idle ticks.
  if (SideOptionOn(u->side, kIdleMarker) && !u->unitMode) return 2;
  return 0;
}

// ---- specialists ----

bool IsAbleScientist(const tclovek* u) { return IsPersonUnit(u) && IsUnitUsable(u) && GetHumanClassType(u) == 4; }
bool IsAbleMechanic(const tclovek* u) { return IsPersonUnit(u) && IsUnitUsable(u) && GetHumanClassType(u) == 3; }

bool IsAbleSoldierClass(const tclovek* u) {
  return IsPersonUnit(u) && IsUnitUsable(u) && (ClassOf(u) == 1 || ClassOf(u) == 7);
}

// Tests class 4 itself, not the class type, and says nothing about whether the person is able to
// act.
bool CanInfect(const tclovek* u) { return ClassOf(u) == 4 && SideResearched(u->side, kTechVirus); }

bool CanPlaceHiddenCamera(const tclovek* u) {
  return ClassOf(u) == 2 && u->nation == 2 && SideResearched(u->side, kTechHidCam);
}

bool CanTame(const tclovek* a, const tclovek* target) {
  const int32_t cls = ClassOf(a);
  if (cls != 4 && cls != 11) return false;
  // Without a target the question is only whether this person's class can tame at all, so research
  // is not asked for yet.
  if (!target) return true;
  if (target->lives <= kLivesAble) return false;
  if (cls == 4)
    return IsPersonUnit(target) && GetHumanClassType(target) == 6 && target->side == 0 && SideResearched(a->side, kTechApeLang);
  // Class 11 needs no research: it may take a chassis 31 vehicle of another side, or a class 14
  // creature that has no tamer yet.
  return (IsChassis31Vehicle(target) && target->side != a->side) || (IsTiger(target) && !target->person.tamer);
}

bool CanRepairBuilding(const tclovek* a, const tclovek* b) {
  if (!a || BuildingKindOf(b) == 37) return false;
  if (IsPersonUnit(a)) return IsUnitUsable(a) && (ClassOf(a) == 2 || ClassOf(a) == 16);
  return IsVehicleUnit(a) && IsUnitUsable(a) && (a->vehicle.weapon == 13 || a->vehicle.weapon == 52);
}

bool CanHelpConstruct(const tclovek* a, const tclovek* b) {
  if (!a) return false;
  // For kind 37 only class 3 helps, and this comes first so that the general rules below cannot
  // admit anyone else.
  if (BuildingKindOf(b) == 37) return ClassOf(a) == 3;
  if (IsPersonUnit(a)) return GetHumanClassType(a) != 6 || ClassOf(a) == 16;
  return IsVehicleUnit(a) && IsUnitUsable(a) && (a->vehicle.weapon == 13 || a->vehicle.weapon == 52);
}

bool BuildingNeedsRepair(const tclovek* b, const tclovek* a) {
  if (!IsBuildingUnit(b)) return false;
  // An undamaged building still counts when the person's skill exceeds its level: skill 5 against
  // level 3 gives true. For a vehicle only missing lives count.
  return b->lives < b->maxLives || (IsPersonUnit(a) && a->person.skill[2] > b->building.level);
}

// cls is both input and output: for type 6 a request for 1 or 2 becomes 15 or 16, and the caller
// sees the new number even if a later test fails. Side and nation are those of the building, not
// of the trainee.
bool CanTrainAs(const tclovek* h, const tclovek* b, int32_t& cls) {
  if (!IsPersonUnit(h) || !IsBuildingUnit(b) || cls == ClassOf(h)) return false;
  const int32_t type = GetHumanClassType(h);
  const int32_t side = b->side;
  const int32_t nation = b->nation;
  if (type >= 1 && type <= 4) {
    switch (cls) {
      case 1: case 2: case 3: case 4: break;
      case 5: if (nation != 1 || !SideResearched(side, kTechLasSight)) return false; break;
      case 8: if (nation != 2 || !SideResearched(side, kTechMortar)) return false; break;
      case 9: if (nation != 3 || !SideResearched(side, kTechBazooka)) return false; break;
      default: return false;
    }
  } else if (type == 6) {
    // The comparison at the top ran before the renumbering, so training into the class already
    // held must be caught here.
    if ((ClassOf(h) == 15 && cls == 1) || (ClassOf(h) == 16 && cls == 2)) return false;
    // A class 12 person asking for class 1 in a building of kind 4 ends up with 15, and passes if
    // the side has that technology and the building's nation is not 1.
    if (cls == 1) cls = 15;
    if (cls == 2) cls = 16;
    switch (cls) {
      case 12: break;
      case 15: if (!SideResearched(side, kTechApeAgres) || nation == 1) return false; break;
      case 16: if (!SideResearched(side, kTechApePsych) || nation == 2) return false; break;
      case 17: if (!SideResearched(side, kTechApeBrain) || nation != 2) return false; break;
      default: return false;
    }
  } else {
    return false;
  }
  // The class is allowed; what remains is whether this kind of building teaches it. Class 12 can
  // be taken up in any building.
  const int32_t k = BuildingKindOf(b);
  switch (cls) {
    case 1: case 5: case 8: case 9: case 15: case 17: return k == 4 || k == 5;
    case 2: case 16: return k == 0 || k == 1 || k == 35;
    case 3: return k == 2 || k == 3;
    case 4: return k == 6 || k == 7 || k == 8;
    case 12: return true;
    default: return false;
  }
}

// ---- vehicles and crews ----

bool IsDriverlessVehicle(const tclovek* v) { return IsVehicleUnit(v) && IsManualOrRider(v) && !v->vehicle.driver; }
bool HasDriver(const tclovek* v) { return IsVehicleUnit(v) && IsManualOrRider(v) && v->vehicle.driver; }
bool IsDrivenVehicle(const tclovek* v) { return HasDriver(v); }

namespace {
// driverTick bars boarding until 100 ticks before its value: with 1500 the vehicle is barred at
// tick 1399 and open from 1400.
bool BoardingUnlocked(const tclovek* v) { return CurrentGameTick() + 100 >= v->vehicle.driverTick; }
}  // namespace

bool IsVehicleFreeToBoard(const tclovek* v) {
  if (!IsVehicleUnit(v) || v->vehicle.driver) return false;
  // A rider vehicle of side 0 is not free to board; CanBoardVehicle repeats this.
  const bool control = ControlOf(v) == 1 || (ControlOf(v) == 4 && v->side != 0);
  return control && BoardingUnlocked(v);
}

bool CanBoardVehicle(const tclovek* v, const tclovek* h) {
  if (!IsVehicleUnit(v) || !IsPersonUnit(h) || v->vehicle.driver || !BoardingUnlocked(v)) return false;
  const int32_t type = GetHumanClassType(h);
  // Manual vehicles take class types 1 to 4, rider vehicles only class 11.
  if (ControlOf(v) == 1) return type >= 1 && type <= 4;
  return ControlOf(v) == 4 && v->side != 0 && ClassOf(h) == 11;
}

bool CanVehicleTakeHuman(const tclovek* v, const tclovek* h) { return IsVehicleUnit(v) && CanBoardVehicle(v, h); }

bool NeedsRefuel(const tclovek* v) {
  return IsVehicleUnit(v) && v->vehicle.engine == 1 && v->vehicle.fuel < v->vehicle.fuelMax;
}

bool CanBePushed(const tclovek* v) {
  // An existing pusher rules out another, so at most one is sought for a vehicle.
  return IsVehicleUnit(v) && v->vehicle.engine == 1 && v->vehicle.outOfFuel && !FindVehiclePusher(v);
}

bool IsPushableVehicle(const tclovek* v) { return IsVehicleUnit(v) && CanBePushed(v); }

// The link exists only on the pusher's side, as its action and actionTarget, so each call may scan
// the whole unit table. The fuel test in front spares that scan for vehicles that still have fuel.
pjednotka FindVehiclePusher(const tclovek* v) {
  if (!IsVehicleUnit(v) || !v->vehicle.outOfFuel) return nullptr;
  return FirstUnit([v](const tclovek* u) { return u->placed && u->action == kActionPushing && u->actionTarget == v; });
}

bool IsHurtHumanOrCrewless(const tclovek* u) { return IsHumanOrCrewlessVehicle(u) && u->lives <= kLivesWounded; }

bool CanBeHealed(const tclovek* u) {
  // A person has to be outside any container to be healed.
  return IsHumanOrCrewlessVehicle(u) && u->lives < kLivesFull && !(IsPersonUnit(u) && u->person.container);
}

bool IsBadlyDamagedVehicle(const tclovek* u) { return IsOrdinaryVehicle(u) && u->lives <= kLivesWounded; }
bool IsDamagedVehicle(const tclovek* u) { return IsOrdinaryVehicle(u) && u->lives < kLivesFull; }

// Vehicles under other control pass at once, so this can be asked of any vehicle. For control 2 it
// takes a mechanic at a control post, or failing that a pusher.
bool HasWorkingRemoteControl(const tclovek* v) {
  if (!IsVehicleUnit(v)) return false;
  if (ControlOf(v) != 2) return true;
  const pjednotka controller = v->vehicle.remoteDriver;
  if (controller && IsMechanicInControlTower(controller)) {
    const pjednotka c = controller->person.container;
    // Power matters only when the controller sits in a building; one working from a vehicle with
    // weapon 31 needs no base.
    if (!IsBuildingUnit(c) || BaseHasPower(c->building.base)) return true;
  }
  return FindVehiclePusher(v) != nullptr;
}

bool IsMechanicInControlTower(const tclovek* h) {
  if (ClassOf(h) != 3) return false;
  const pjednotka c = h->person.container;
  return BuildingKindOf(c) == 36 || (IsVehicleUnit(c) && c->vehicle.weapon == 31);
}

bool CanControlMoreVehicles(const tclovek* h) {
  // Skill 3 is also the limit: with skill 4 a mechanic may take a further vehicle while
  // controlling 3, but not while controlling 4.
  return IsMechanicInControlTower(h) && h->person.remoteCount < h->person.skill[3];
}

pjednotka GetRemoteController(const tclovek* u) {
  if (!u) return nullptr;
  if (IsPersonUnit(u)) return CanControlMoreVehicles(u) ? const_cast<pjednotka>(u) : nullptr;
  if (IsVehicleUnit(u) && u->vehicle.weapon == 31)
    return CanControlMoreVehicles(u->vehicle.driver) ? u->vehicle.driver : nullptr;
  if (BuildingKindOf(u) == 36) {
    pjednotka best = nullptr;
    int32_t bestScore = 0;
    for (int32_t i = 0; i < OccupantCount(u); ++i) {
      const pjednotka h = u->building.inside[i];
      if (!CanControlMoreVehicles(h)) continue;
      // Spare capacity outweighs skill: skill 6 with 2 vehicles scores 2, skill 4 with none scores
      // 4 and wins. On a tie the earlier occupant stays.
      const int32_t score = SkillOf(h, 3) - 2 * h->person.remoteCount;
      // The test for no best yet is needed because a score can be negative: skill 5 with 3
      // vehicles gives -1, which would lose to the initial 0.
      if (!best || score > bestScore) {
        best = h;
        bestScore = score;
      }
    }
    return best;
  }
  return nullptr;
}

// The counterpart of GetRemoteController: it looks for someone who already controls a vehicle, so
// spare capacity plays no part. Among several inside a building the highest skill 3 wins.
pjednotka FindRemoteOperator(const tclovek* u) {
  if (!u) return nullptr;
  if (IsPersonUnit(u)) return u->person.remoteCount > 0 ? const_cast<pjednotka>(u) : nullptr;
  if (IsVehicleUnit(u) && u->vehicle.weapon == 31) {
    const pjednotka d = u->vehicle.driver;
    return (IsPersonUnit(d) && d->person.remoteCount > 0) ? d : nullptr;
  }
  if (BuildingKindOf(u) == 36) {
    pjednotka best = nullptr;
    for (int32_t i = 0; i < OccupantCount(u); ++i) {
      const pjednotka h = u->building.inside[i];
      if (!IsPersonUnit(h) || h->person.remoteCount == 0) continue;
      if (!best || SkillOf(h, 3) > SkillOf(best, 3)) best = h;
    }
    return best;
  }
  return nullptr;
}

pjednotka FindBestApemanInside(const tclovek* b) {
  pjednotka best = nullptr;
  int32_t bestRank = 0;  // 3 for class 16, 2 for 15, 1 for 17
  for (int32_t i = 0; i < OccupantCount(b); ++i) {
    const pjednotka h = b->building.inside[i];
    const int32_t cls = ClassOf(h);
    // Class 12 comes before all ranks, so it ends the search even when a ranked occupant was found
    // earlier.
    if (cls == 12) return h;
    const int32_t rank = cls == 16 ? 3 : cls == 15 ? 2 : cls == 17 ? 1 : 0;
    if (rank > bestRank) {
      best = h;
      bestRank = rank;
    }
  }
  return best;
}

bool OwnVehicleNearby(const tclovek* h) {
  // Only while modeX is -1 is modeY read as the identifier of the remembered vehicle.
  if (!IsPersonUnit(h) || h->person.container || h->modeX != -1) return false;
  const pjednotka v = UnitById(h->modeY);
  return IsVehicleUnit(v) && v->lives > kLivesAble && ControlOf(v) == 1 && !v->vehicle.driver &&
         HexDistanceBetweenUnits(h, v) < 6;
}

// Not a pure test: when the remembered healer is neither healing h nor has a first task 'l' aimed
// at h, the link is cleared. Healing also stops counting once lives rise above kLivesWounded.
bool HasActiveHealer(pjednotka h) {
  if (!h) return false;
  const pjednotka healer = h->lastHealer;
  if (!healer) return false;
  const bool healing = healer->action == kActionHealing && healer->actionTarget == h && h->lives <= kLivesWounded;
  const bool coming = healer->tasks && healer->tasks->code == 'l' && healer->tasks->target == h;
  if (!healing && !coming) h->lastHealer = nullptr;
  return h->lastHealer != nullptr;
}

// ---- side lookups ----

int32_t GetSideTeleportId(int32_t side) {
  return OnlyUnitId([side](const tclovek* u) { return u->placed && u->side == side && IsTeleport(u); });
}

int32_t GetSideRussianScientistId(int32_t side) {
  return OnlyUnitId([side](const tclovek* u) { return u->placed && u->side == side && IsRussianScientist(u); });
}

pjednotka FindNearestStore(const tclovek* u) {
  if (!u) return nullptr;
  pjednotka best = nullptr;
  int32_t bestDistance = 0;
  for (int32_t id = 1; id <= UnitCount && id <= kMaxUnits; ++id) {
    pjednotka b = UnitTable[id];
    if (!b || b->side != u->side || !IsStoreBuilding(b)) continue;
    const int32_t d = HexDistanceBetweenUnits(u, b);
    // The strict comparison keeps the store with the lower identifier when distances are equal.
    if (!best || d < bestDistance) {
      best = b;
      bestDistance = d;
    }
  }
  return best;
}

bool BaseHasMaterialToTransport(const tclovek* b) {
  if (!IsBuildingUnit(b) || !b->transport || b->building.base < 1) return false;
  const int32_t base = b->building.base;
  const int32_t reserve = MaterialReserve();
  const int32_t k = b->building.transportKind;
  // The stock must exceed the reserve, not just reach it. With reserve 100 and stores 100, 40 and
  // 101, kind 1 gives false, while kind 5 gives true because of the third material.
  if (k >= 1 && k <= 3) return BaseStore(base, k) > reserve;
  if (k == 5)
    for (int32_t m = 1; m <= 3; ++m)
      if (BaseStore(base, m) > reserve) return true;
  return false;
}

// ---- run-away decision ----

bool ShouldPersonRunAway(const tclovek* h) {
  if (!IsPersonUnit(h)) return false;
  const int32_t cls = ClassOf(h);
  const bool nonCombat = cls == 2 || cls == 3 || cls == 4 || cls == 12 || cls == 16 || cls == 17;
  const bool option = SideOptionOn(h->side, kRunAwayWounded) || (nonCombat && SideOptionOn(h->side, kRunAwayNonCombat));
  return option && AttackerOfAnotherSide(h) && h->lives <= kLivesWounded &&
         (IsMultiplayerGame() || h->side == LocalSide());
}

bool ShouldVehicleRunAway(const tclovek* v) {
  if (!IsVehicleUnit(v)) return false;
  // A chassis 31 vehicle is left out even when the option is on and it is badly hurt.
  return SideOptionOn(v->side, kRunAwayVehicles) && v->lives <= kLivesWounded &&
         (IsMultiplayerGame() || v->side == LocalSide()) && AttackerOfAnotherSide(v) && !IsChassis31Vehicle(v);
}

bool ShouldRunAway(const tclovek* u) {
  if (IsPersonUnit(u)) return ShouldPersonRunAway(u);
  if (IsVehicleUnit(u)) return ShouldVehicleRunAway(u);
  return false;
}

// ---- container change ----

void TakeUnitOutOfContainer(pjednotka c, pjednotka h) {
  // Both failures throw before anything has been changed: a null argument here, an occupant that
  // is not in the container further down.
  if (!c || !h) throw std::runtime_error("Leave building error!");
  bool taken = false;
  if (IsBuildingUnit(c)) {
    const int32_t n = OccupantCount(c);
    for (int32_t i = 0; i < n && !taken; ++i) {
      if (c->building.inside[i] != h) continue;
      // Closes the gap so that the occupants stay in the first insideCount slots, which the loops
      // above rely on. Removing A from A, B, C leaves B, C, null and a count of 2.
      for (int32_t j = i; j + 1 < n; ++j) c->building.inside[j] = c->building.inside[j + 1];
      c->building.inside[n - 1] = nullptr;
      c->building.insideCount = static_cast<uint8_t>(n - 1);
      taken = true;
    }
    // The mason is held in a field of its own outside the inside list, so its removal leaves
    // insideCount alone.
    if (!taken && c->building.mason == h) {
      c->building.mason = nullptr;
      taken = true;
    }
  } else if (IsVehicleUnit(c) && c->vehicle.driver == h) {
    c->vehicle.driver = nullptr;
    taken = true;
  }
  if (!taken) throw std::runtime_error("Leave building error!");
  // The back link is cleared before the hook runs, so both ends agree by then. The purge comes
  // last because it judges emptiness by the updated crew.
  if (IsPersonUnit(h)) h->person.container = nullptr;
  if (RecomputeUnitStatsHook) RecomputeUnitStatsHook(c);
  PurgeCrewTasksWhenEmpty(c);
}

void PurgeCrewTasksWhenEmpty(pjednotka c) {
  if (!c) return;
  // Only the inside list counts for a building, so one with just a mason is empty. A unit that is
  // neither building nor vehicle is treated as empty too.
  const bool empty = IsBuildingUnit(c) ? c->building.insideCount == 0 : IsVehicleUnit(c) ? !c->vehicle.driver : true;
  if (!empty) return;
  for (TTaskNode* t = c->tasks; t;) {
    // The successor is read before RemoveTask, so the walk does not depend on a node that has been
    // taken out.
    TTaskNode* next = t->next;
    if (t->code == 'M' || t->code == 'e') RemoveTask(c, t);
    t = next;
  }
}

// Ignores its argument, so null is accepted as well.
bool AcceptAnyUnit(const tclovek*) { return true; }
bool AcceptAnyUnit2(const tclovek*) { return true; }

}  // namespace zk
