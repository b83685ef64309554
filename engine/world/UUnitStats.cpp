/*
 * Derives the fighting and working values of persons, vehicles and buildings from the rule tables,
 * the side's rule parameters and an exponential power curve. RecomputeUnitStats sends a unit to
 * the recompute of its kind, which writes speed, armour, sight, damage, range and the like into
 * the record; most other functions calculate a value and change nothing. The kinds feed each
 * other: a person's skills set the level of a vehicle he drives or steers, and a shelter takes its
 * sight from its occupants, so the order of recomputes matters. RecomputeLock turns the per-kind
 * recomputes into no-ops, and while one runs the unit's sight circle is off the map. After a load,
 * RecomputeWorldAfterLoad rebuilds the whole table in a fixed order.
 */
#include "engine/foundation/SRound.h"
#include "engine/world/UUnitStats.h"

#include <algorithm>
#include <cmath>

#include "engine/world/RuleTables.h"
#include "engine/world/UBases.h"
#include "engine/world/UPlacement.h"
#include "engine/world/UWorldHooks.h"

namespace zk {

// Indexed by row and by level minus kPowerCurveLow; read it through PowerCurveAt, which clamps
// both.
double PowerCurve[kPowerCurveRows][kPowerCurveHigh - kPowerCurveLow + 1];
// While set, the three per-kind recomputes return at once and leave the old values standing.
bool RecomputeLock = false;

namespace {

// Growth per level of curve rows 1 to 6. Row r takes entry r - 1, so a seventh growing row needs a
// base here, or InitPowerCurve would read past the end.
constexpr double kCurveBases[6] = {1.02, 1.04, 1.06, 1.08, 1.10, 1.12};

// With the bases above, one level is worth 2% of speed, 4% of armour, 6% of a vehicle value and 8%
// of a skill value, compounded.
enum : int32_t { kRowSpeed = 1, kRowArmour = 2, kRowVehicle = 3, kRowSkill = 4 };


// Fills the table during static initialisation, so code run from main on finds it ready. A static
// initialiser in another source file may run earlier and cannot count on it.
struct PowerCurveInit {
  PowerCurveInit() { InitPowerCurve(); }
} powerCurveInit;

// Parameters are looked up for the unit's side; without a unit, side 0 is asked.
int32_t P(int32_t n, const tclovek* u) { return RuleParameter(n, u ? u->side : 0); }

// Off while the world is rebuilt after a load: all sight is recomputed at its end.
bool RecomputeMovesSight = true;

// While a placed unit's derived values are recomputed its sight circle is off the map, so that
// the circle taken away is the one that was added, and the new one follows the new sight. A unit
// whose body is not on the map (taken off by the caller) and a person inside something have no
// circle of their own, as a full recompute of sight counts them.
class TSightDuringRecompute {
 public:
  // HasCircle is asked once, here, and its answer is kept in unit_: whatever the recompute changes
  // later, the destructor puts back a circle exactly when one was taken away. For a unit that an
  // outer guard already withdrew, unit_ stays null and the inner guard does nothing.
  explicit TSightDuringRecompute(pjednotka u) : unit_(HasCircle(u) && !Withdrawn(u) ? u : nullptr) {
    if (!unit_) return;
    WithdrawnUnits().push_back(unit_);
    ApplySightAtEachPosition(unit_, false);
  }
  // Runs when the recompute returns, after the new sight has been written. The unit leaves the
  // list only once its circle is back.
  ~TSightDuringRecompute() {
    if (!unit_) return;
    ApplySightAtEachPosition(unit_, true);
    std::erase(WithdrawnUnits(), unit_);
  }
  // A copy would put the same circle back a second time.
  TSightDuringRecompute(const TSightDuringRecompute&) = delete;
  TSightDuringRecompute& operator=(const TSightDuringRecompute&) = delete;

 private:
  // A recompute may recompute other units inside it; none is withdrawn twice.
  static std::vector<pjednotka>& WithdrawnUnits() {
    // One list shared by the guards alive at the moment, which is how a nested recompute learns
    // that an outer one holds the unit.
    static std::vector<pjednotka> units;
    return units;
  }
  static bool HasCircle(const tclovek* u) {
    return RecomputeMovesSight && u->placed && u->onMapCount > 0 &&
           !(u->kind == kKindPerson && u->person.container);
  }
  static bool Withdrawn(pjednotka u) { return std::ranges::find(WithdrawnUnits(), u) != WithdrawnUnits().end(); }
  pjednotka unit_;
};

// Weapons whose damage is scaled by parameter 12, on vehicles and on gun towers alike.
bool IsGunWeapon(int32_t w) {
  return w == 3 || w == 5 || w == 6 || w == 23 || w == 27 || w == 44 || w == 46;
}

// Weapon numbers below 1 mean no weapon, so they give null whatever the table's lower bound is.
const tdefweapon* WeaponRow(int32_t w) {
  return (w >= 1 && decltype(defvehicles.weapons)::Contains(w)) ? &defvehicles.weapons[w] : nullptr;
}

const tdefchassis* ChassisRow(int32_t c) {
  return decltype(defvehicles.chassis)::Contains(c) ? &defvehicles.chassis[c] : nullptr;
}

const tdefbuilding* BuildingRow(int32_t t) {
  return decltype(defbuildings.buildings)::Contains(t) ? &defbuildings.buildings[t] : nullptr;
}

// Buildings that give the persons inside them extra range and a shelter mark. Bunkers and turrets
// are not among them; they fight with a weapon of their own.
bool IsShelterKind(int32_t k) {
  return k == kBArmoury || k == kBBarracks || k == kBBreastwork || k == kBFort;
}

pjednotka ContainerOf(const tclovek* p) {
  return (p && p->kind == kKindPerson) ? p->person.container : nullptr;
}

// The two pairs of the small bonus table: single-player campaign and multiplayer rules.
int32_t ShelterRangeBonus() { return RuleMultiplayerRules() ? 4 : 2; }
int32_t TurretRangeBonus() { return RuleMultiplayerRules() ? 3 : 1; }
constexpr int32_t kTurretSightBonus = 1;
constexpr int32_t kShelterSightBonus = 1;

void RequestInfoRefresh(pjednotka u) {
  if (WorldRuleHooks.requestUnitInfoRefresh) WorldRuleHooks.requestUnitInfoRefresh(u);
}

// Rocket, siberite rocket and laser range rules shared by vehicles and buildings.
void AdjustWeaponRange(int32_t w, const tclovek* u, int32_t& range, bool turretBonus) {
  // The order counts. The percentage for weapons 8 and 48 comes before the turret bonus, so the
  // bonus is not scaled: range 10 with parameter 48 at 150 gives 15, and a single-player turret
  // makes it 16. The bonus test looks at the low byte because the callers store the range in 8
  // bits.
  if (w == 7 || w == 28 || w == 45) range += P(13, u);
  if (w == 8 || w == 48) range = P(48, u) * range / 100;
  if (turretBonus && static_cast<uint8_t>(range) > 0) range += TurretRangeBonus();
  if (w == 9 || w == 10) range += P(49, u);
}

}  // namespace

void InitPowerCurve() {
  // Row 0 is zero throughout, so anything scaled by it becomes 0; the other rows hold their base
  // raised to the level, with level 0 giving 1.
  for (int r = 0; r < kPowerCurveRows; ++r)
    for (int j = kPowerCurveLow; j <= kPowerCurveHigh; ++j)
      PowerCurve[r][j - kPowerCurveLow] = r == 0 ? 0.0 : std::pow(kCurveBases[r - 1], j);
}

double PowerCurveAt(int32_t row, int32_t level) {
  // Levels can arrive below or above the table, for example from a remote operator with many
  // vehicles; they take the value at the nearest edge.
  row = std::clamp(row, 0, kPowerCurveRows - 1);
  level = std::clamp(level, kPowerCurveLow, kPowerCurveHigh);
  return PowerCurve[row][level - kPowerCurveLow];
}

int32_t ApplyPowerCurve(int32_t v, int32_t row, int32_t level) {
  return RoundHalfEven(v * PowerCurveAt(row, level));
}

double SkillFactor(int32_t level) { return PowerCurveAt(kRowSkill, level); }

double SkillPowerFactor(const tclovek* p) {
  // Uses the plain skill 4, without the doubling ClassWeightedSkill gives, and a neutral 1.0 for
  // anything but a person.
  return (p && p->kind == kKindPerson) ? SkillFactor(p->person.skill[4]) : 1.0;
}

int32_t BuildingTypeKind(int32_t type) {
  const tdefbuilding* row = BuildingRow(type);
  // An unknown type gives -1, which callers can compare with building kinds without testing for a
  // row first.
  return row ? row->kind : -1;
}

int32_t LabSlotKind(const tclovek* lab, int slot) {
  if (!lab || lab->kind != kKindBuilding || (slot != 1 && slot != 2)) return -1;
  return BuildingTypeKind(slot == 1 ? lab->building.labKind1 : lab->building.labKind2);
}

bool LabHasSlotKind(const tclovek* lab, int32_t kind) {
  // The test for a negative kind keeps a search for -1 from matching a slot that has no known
  // kind.
  return kind >= 0 && (LabSlotKind(lab, 1) == kind || LabSlotKind(lab, 2) == kind);
}

int32_t BuildingKind(const tclovek* b) {
  return (b && b->kind == kKindBuilding) ? BuildingTypeKind(b->building.btype) : -1;
}

const tdefclass* ClassRowOf(const tclovek* p) {
  if (!p || p->kind != kKindPerson) return nullptr;
  const int32_t c = p->person.class_;
  return decltype(defhuman.classes)::Contains(c) ? &defhuman.classes[c] : nullptr;
}

const tdefattack* ActiveAttackOf(const tclovek* p) {
  const tdefclass* c = ClassRowOf(p);
  // Attacks are numbered from 1 and there are at most three. A chosen number out of range falls
  // back to attack 1 without correcting the record: with two attacks, activeAttack 3 reads attack
  // 1.
  if (!c || c->attackCount < 1) return nullptr;
  int32_t k = p->person.activeAttack;
  if (k < 1 || k > c->attackCount || k > 3) k = 1;
  return &c->attacks[k];
}

const tdefattack* WeaponAttack(int32_t w) {
  const tdefweapon* row = WeaponRow(w);
  return (row && row->hasAttack) ? &row->attack : nullptr;
}

// The skill that matches the person's class type counts double: skill 2 at level 4 counts as 8 for
// class type 2 and as 4 for the others.
int32_t ClassWeightedSkill(const tclovek* p, int32_t s) {
  if (!p || p->kind != kKindPerson || s < 1 || s > 4) return 0;
  int32_t level = p->person.skill[s];
  const tdefclass* c = ClassRowOf(p);
  if (c && c->classType == s) level *= 2;
  return level;
}

// The level that drives a vehicle's speed, armour and damage curves, taken from whoever or
// whatever controls it. A missing driver or operator gives 0, where the curve factor is 1.
int32_t ControlLevel(const tclovek* v) {
  if (!v || v->kind != kKindVehicle) return 0;
  const pjednotka driver = v->vehicle.driver;
  const pjednotka ctrl = v->vehicle.remoteDriver;
  switch (v->vehicle.control) {
    case 1: return driver ? ClassWeightedSkill(driver, 3) : 0;
    case 2:
      if (!ctrl || ctrl->kind != kKindPerson) return 0;
      // An operator shares his attention: each vehicle beyond the first costs 2 levels on every
      // one he steers. With parameter 32 at 5, weighted skill 6 and three vehicles, the level is 5
      // + 6 - 4 = 7.
      return P(32, v) + ClassWeightedSkill(ctrl, 3) - 2 * (ctrl->person.remoteCount - 1);
    case 3: return P(27, v);
    case 4: return driver ? ClassWeightedSkill(driver, 4) : 0;
    case 5: return P(43, v);
    default: return 0;
  }
}

int32_t BuildingControlLevel(const tclovek* b) {
  const int32_t k = BuildingKind(b);
  // A bunker shoots with the fighting skill of its first occupant; a turret has a fixed level from
  // parameter 27.
  if (k == kBBunker && b->building.insideCount > 0 && b->building.inside[0])
    return ClassWeightedSkill(b->building.inside[0], 1);
  if (k == kBTurret) return P(27, b);
  return 0;
}

// This and the work values below scale a base amount by 8% per weighted level. Skill 1 in a
// person's own class counts as 2, so building gives 10 * 1.1664, rounded to 12.
int32_t BuildValue(const tclovek* p) { return RoundHalfEven(SkillFactor(ClassWeightedSkill(p, 2)) * 10); }
int32_t MechanicBuildValue(const tclovek* p) {
  return RoundHalfEven(SkillFactor(ClassWeightedSkill(p, 3)) * 10);
}
int32_t HealValue(const tclovek* p) { return RoundHalfEven(SkillFactor(ClassWeightedSkill(p, 4)) * 12); }
int32_t RepairValue(const tclovek* p) { return RoundHalfEven(SkillFactor(ClassWeightedSkill(p, 3)) * 245); }
int32_t ResearchValue(const tclovek* p) { return RoundHalfEven(SkillFactor(ClassWeightedSkill(p, 4)) * 5); }
int32_t ProductionValue(const tclovek* p) {
  return RoundHalfEven(SkillFactor(ClassWeightedSkill(p, 3)) * 5);
}
// With no driver or operator the level is 0 and the value is the bare 30.
int32_t VehicleWorkValue(const tclovek* v) { return RoundHalfEven(SkillFactor(ControlLevel(v)) * 30); }

// ---- persons ---------------------------------------------------------------------------------

void RecomputeHumanStats(pjednotka p) {
  if (RecomputeLock || !p || p->kind != kKindPerson) return;
  const TSightDuringRecompute sight(p);
  RequestInfoRefresh(p);
  TPersonTail& h = p->person;
  const tdefclass* c = ClassRowOf(p);
  const tdefattack* k = ActiveAttackOf(p);
  // Set before the rest because the sight and damage steps below choose their rules by it.
  p->weaponKind = k ? k->anim[2] : 0;

  // A class penalty can never bring a person's speed below 1.
  p->speed = std::max(1, h.attr[2] + (c ? c->speedBonusValue : 0));

  // Armour grows with the sum of the four weighted skills, counted up to 50. Stamina 100 and a sum
  // of 10 give 100 * 1.04^10, rounded to 148; the class bonus is added after that and is not
  // scaled.
  int32_t sum = 0;
  for (int s = 1; s <= 4; ++s) sum += ClassWeightedSkill(p, s);
  int32_t stamina = h.attr[1];
  if (p->nation == 2 && RuleResearched(p->side, 5)) stamina = h.attr[1] * P(44, p) / 100;
  p->armour = RoundHalfEven(stamina * PowerCurveAt(kRowArmour, std::min(sum, 50))) +
              (c ? c->armorBonusValue : 0);

  // A sight of -1 marks a person who sees nothing: one dying and no longer able, or one stunned.
  if ((p->lives <= kLivesDying && !RuleWoundedButAble(p)) || h.stunTicks > 0) {
    p->sight = -1;
  } else {
    p->sight = P(30, p) + (c ? c->sightBonusValue : 0);
    // Weapon kinds 3 and 4 get the same addition to sight here as to range further down, so the
    // two grow together.
    if (p->weaponKind == 3) p->sight += P(20, p);
    if (p->weaponKind == 4) p->sight += P(18, p);
  }
  p->hidden = 0;
  if (h.crawl) {
    p->hidden = 255;
    // Sight 3 becomes 1, while 2, 1 and the blind -1 stay as they are, so crawling alone never
    // blinds a person.
    if (p->sight > 2) p->sight -= 2;
  }

  // Weapon kind 26 is used with skill 2, every other with skill 1.
  const int32_t combat = ClassWeightedSkill(p, p->weaponKind == 26 ? 2 : 1);
  for (int i = 1; i <= 3; ++i) {
    p->damageVs[i] = k ? RoundHalfEven(k->damage[i] * SkillFactor(combat)) : 0;
    if (p->weaponKind == 19) p->damageVs[i] = p->damageVs[i] * P(16, p) / 100;
    // Weapon kinds 1 and 5 scale the second and third damage values only; the first keeps its full
    // amount.
    if ((p->weaponKind == 1 || p->weaponKind == 5) && i >= 2)
      p->damageVs[i] = p->damageVs[i] * P(10, p) / 100;
  }

  switch (c ? c->classType : 0) {
    case 2: h.workValue = BuildValue(p); break;
    case 3: h.workValue = RepairValue(p); break;
    case 4: h.workValue = HealValue(p); break;
    default: h.workValue = 1; break;
  }

  if (!k) {
    p->minRange = p->range = p->weaponKind = 0;
  } else {
    int32_t range = k->range;
    p->minRange = static_cast<uint8_t>(k->minRange);
    p->weaponKind = k->anim[2];
    if (p->weaponKind == 3) range += P(20, p);
    if (p->weaponKind == 4) range += P(18, p);
    if (p->weaponKind == 1 || p->weaponKind == 5) range += P(9, p);
    // The bonus depends on where the person is now, so entering or leaving a shelter calls for a
    // new recompute.
    if (IsShelterKind(BuildingKind(ContainerOf(p)))) range += ShelterRangeBonus();
    p->range = static_cast<uint8_t>(range);
  }

  // Only this person's mark is brought up to date here; the flag asks the next
  // RecountStaleShelterMarks to go over the whole table.
  RecountShelterMark(p);
  ShelterMarksStale = true;
  // The vehicles he steers take their level from his skill and vehicle count, so they would
  // otherwise keep values from his old skills.
  if (h.remoteCount > 0) RefreshRemoteVehicles(p);
}

// ---- vehicles --------------------------------------------------------------------------------

int32_t VehicleSpeed(const tclovek* v) {
  const tdefchassis* ch = ChassisRow(v->vehicle.chassis);
  const int32_t base = ch ? ch->speed : 0;
  const TVehicleTail& t = v->vehicle;
  switch (t.chassisClass) {
    // Chassis class 2 ignores who controls it; class 3 gains from skill 4 of a driver under
    // control 4.
    case 2: return base * P(21, v) / 100;
    case 3:
      if (t.control == 4 && t.driver)
        return RoundHalfEven(PowerCurveAt(kRowSpeed, ClassWeightedSkill(t.driver, 4)) * base);
      return base;
    case 1: {
      // Engine, control level and movement type apply in this order, with a whole number after
      // each. Base 40 with a 150% engine gives 60, control level 5 gives 60 * 1.02^5 = 66, and a
      // movement type at 80% gives 52.
      int32_t s = base;
      if (t.engine == 1) s = s * P(5, v) / 100;
      else if (t.engine == 2) s = s * P(4, v) / 100;
      else if (t.engine == 3) s = s * P(21, v) / 100;
      const bool scaled = (t.control == 1 && t.driver) || (t.control == 2 && t.remoteDriver) ||
                          t.control == 3 || t.control == 5;
      if (scaled) s = RoundHalfEven(s * PowerCurveAt(kRowSpeed, ControlLevel(v)));
      if (ch && (ch->movementType == 5 || ch->movementType == 6)) s = s * P(28, v) / 100;
      return s;
    }
    default: return base;
  }
}

int32_t VehicleArmour(const tclovek* v) {
  const tdefchassis* ch = ChassisRow(v->vehicle.chassis);
  int32_t base = ch ? ch->defend : 0;
  const TVehicleTail& t = v->vehicle;
  // Where nobody controls the vehicle the level is 0 and this is 1, but the cases below still
  // treat an empty driver's seat separately.
  const double curve = PowerCurveAt(kRowVehicle, ControlLevel(v));
  switch (t.chassisClass) {
    case 1:
      if (ch && (ch->movementType == 5 || ch->movementType == 6)) base = base * P(17, v) / 100;
      switch (t.control) {
        // An empty driver's seat halves the armour: base 50 gives 25, and with a level 3 driver 50
        // * 1.06^3 = 60.
        case 1: return t.driver ? RoundHalfEven(base * curve) : base / 2;
        case 2: return t.remoteDriver ? RoundHalfEven(base * curve) : base;
        case 3:
        case 5: return RoundHalfEven(base * curve);
        default: return base;
      }
    // Class 2 takes parameter 27 as its level, whatever its control.
    case 2: return RoundHalfEven(base * PowerCurveAt(kRowVehicle, P(27, v)));
    case 3:
      if (t.control == 4 && t.driver)
        return RoundHalfEven(PowerCurveAt(kRowVehicle, ClassWeightedSkill(t.driver, 4)) * base);
      return base;
    default: return base;
  }
}

int32_t VehicleSight(const tclovek* v) {
  const TVehicleTail& t = v->vehicle;
  // The sight of a vehicle whose weapon number is below 2 or has no table row.
  int32_t s = 9;
  if (t.weapon >= 2) {
    const tdefweapon* w = WeaponRow(t.weapon);
    s = w ? w->sight : 9;
  }
  // A table sight below -1 is a sign to use parameter 31; -1 itself passes through as it is.
  if (s < -1) s = P(31, v);
  if (v->lives <= kLivesDying) return -1;
  if (t.chassisClass == 1) {
    switch (t.control) {
      case 1: return t.driver ? s : -1;
      // A linked operator is not enough here: the link must also be working, or the vehicle is
      // blind.
      case 2: return RuleWorkingRemoteControl(v) ? s + P(33, v) : -1;
      case 3: return s + P(26, v);
      default: return s;
    }
  }
  if (t.chassisClass == 3) return (t.control == 4 && !t.driver) ? -1 : s;
  return s;
}

int32_t VehicleAttack(const tclovek* v, int32_t i) {
  const TVehicleTail& t = v->vehicle;
  const tdefattack* a = WeaponAttack(t.weapon);
  if (!a || i < 1 || i > 3) return 0;
  int32_t base = a->damage[i];
  if (t.weapon == 9 || t.weapon == 10) base = base * P(34, v) / 100;
  const double curve = PowerCurveAt(kRowVehicle, ControlLevel(v));
  if (t.chassisClass == 1) {
    switch (t.control) {
      // Without its driver such a vehicle does no damage, while one missing its remote operator
      // keeps the unscaled table damage.
      case 1: return t.driver ? RoundHalfEven(base * curve) : 0;
      case 2: return t.remoteDriver ? RoundHalfEven(base * curve) : base;
      case 3:
      case 5: return RoundHalfEven(base * curve);
      default: return base;
    }
  }
  if (t.chassisClass == 3 && t.control == 4 && t.driver)
    return RoundHalfEven(base * PowerCurveAt(kRowVehicle, ClassWeightedSkill(t.driver, 4)));
  return base;
}

void RecomputeVehicleStats(pjednotka v) {
  if (RecomputeLock || !v || v->kind != kKindVehicle) return;
  const TSightDuringRecompute sight(v);
  RequestInfoRefresh(v);
  const TVehicleTail& t = v->vehicle;
  const tdefattack* a = WeaponAttack(t.weapon);
  // Without fuel the weapon's kind and ranges go to 0, but the damage values are still calculated.
  const bool armed = a && !t.outOfFuel;
  v->weaponKind = armed ? a->anim[2] : 0;
  if (t.outOfFuel) {
    // Out of fuel, footprint kinds 3 and 4 still crawl along at 5 and 3; the rest stand still.
    v->speed = v->footprintKind == 3 ? 5 : v->footprintKind == 4 ? 3 : 0;
  } else {
    v->speed = VehicleSpeed(v);
  }
  v->armour = VehicleArmour(v);
  v->sight = VehicleSight(v);
  v->hidden = 0;
  for (int i = 1; i <= 3; ++i) {
    int32_t d = VehicleAttack(v, i);
    // Each percentage cuts off its fraction, so the order of these steps shows in the result: 55
    // at 50% and then 150% gives 27 and 40, the other way round 82 and 41.
    if (v->weaponKind == 19 || v->weaponKind == 22) d = d * P(16, v) / 100;
    if (t.chassisClass == 2) d = d * P(15, v) / 100;
    if (IsGunWeapon(t.weapon)) d = d * P(12, v) / 100;
    v->damageVs[i] = d;
  }
  if (armed) {
    int32_t range = a->range;
    v->minRange = static_cast<uint8_t>(a->minRange);
    AdjustWeaponRange(t.weapon, v, range, false);
    v->range = static_cast<uint8_t>(range);
  } else {
    v->minRange = v->range = v->weaponKind = 0;
  }
  // Called after the values are written, while the sight circle is still off the map.
  if (WorldRuleHooks.updateWeaponLinks) WorldRuleHooks.updateWeaponLinks(v);
}

// ---- buildings -------------------------------------------------------------------------------

void RecomputeBuildingStats(pjednotka b) {
  if (RecomputeLock || !b || b->kind != kKindBuilding) return;
  const TSightDuringRecompute sight(b);
  RequestInfoRefresh(b);
  TBuildingTail& t = b->building;
  const tdefbuilding* row = BuildingRow(t.btype);
  const int32_t kind = row ? row->kind : -1;
  const int32_t raise = P(7, b);
  const uint8_t savedLevel = t.level;
  // The raise from parameter 7 counts for armour alone: a building of level 2 with a raise of 1
  // gets its defence times 1.08^3.
  const int32_t level = savedLevel + raise;
  const bool gunTower = kind == kBBunker || kind == kBTurret;
  // Only bunkers and turrets fight with turretWeapon; for other kinds the number is ignored and
  // the damage stays 0.
  const tdefattack* wa = gunTower ? WeaponAttack(t.turretWeapon) : nullptr;

  b->weaponKind = wa ? wa->anim[2] : 0;
  b->speed = 0;
  b->armour = RoundHalfEven((row ? row->defense : 0) * SkillFactor(level));

  const bool occupied = t.insideCount > 0;
  // Action 56 fixes the sight at 3 and also keeps the shelter rule below from replacing it.
  if (b->action == 56) {
    b->sight = 3;
  } else if (!gunTower) {
    // Other buildings see nothing unless occupied, and then only with at least 251 lives.
    b->sight = (occupied && b->lives >= 251) ? 7 : 0;
  } else if ((occupied || (kind == kBTurret && b->action != 18)) && b->lives > kLivesDying) {
    const tdefweapon* w = t.turretWeapon > 1 ? WeaponRow(t.turretWeapon) : nullptr;
    if (w) {
      int32_t s = w->sight;
      if (s < -1) s = P(31, b);
      if (s > 0) s += kTurretSightBonus;
      b->sight = s;
    } else {
      b->sight = 5;
    }
  } else {
    b->sight = 0;
  }
  // A shelter replaces the sight found above with that of its best occupant plus 1: occupants
  // seeing -1, 8 and 6 give 9. It reads their stored sight, so they must be recomputed before the
  // building.
  if (occupied && b->lives > kLivesDying && b->action != 56) {
    if (kind == kBArmoury || kind == kBBarracks || kind == kBFort) {
      int32_t best = -1;
      bool any = false;
      for (int i = 0; i < t.insideCount && i < 16; ++i)
        if (t.inside[i] && (!any || t.inside[i]->sight > best)) {
          best = t.inside[i]->sight;
          any = true;
        }
      if (any) b->sight = best + kShelterSightBonus;
    } else if (kind == kBBreastwork && t.inside[0]) {
      b->sight = t.inside[0]->sight + kShelterSightBonus;
    }
  }

  // The mark follows the building's kind, so the occupants are marked again; one whose own record
  // names a different container is left alone.
  for (int i = 0; i < t.insideCount && i < 16; ++i)
    if (t.inside[i] && ContainerOf(t.inside[i]) == b) RecountShelterMark(t.inside[i]);
  ShelterMarksStale = true;

  for (int i = 1; i <= 3; ++i) {
    int32_t d = 0;
    if (wa) {
      d = wa->damage[i];
      if (kind == kBTurret) {
        d = RoundHalfEven(PowerCurveAt(kRowVehicle, P(27, b)) * d);
      } else {
        // An empty bunker does no damage; a manned one scales with its first occupant's weighted
        // fighting skill.
        d = (occupied && t.inside[0])
                ? RoundHalfEven(d * PowerCurveAt(kRowVehicle, ClassWeightedSkill(t.inside[0], 1)))
                : 0;
      }
      if (IsGunWeapon(t.turretWeapon)) d = d * P(12, b) / 100;
    }
    b->damageVs[i] = d;
  }

  b->hidden = 0;
  if (row && !row->hasAttack && wa) {
    int32_t range = wa->range;
    b->minRange = static_cast<uint8_t>(wa->minRange);
    b->weaponKind = wa->anim[2];
    AdjustWeaponRange(t.turretWeapon, b, range, true);
    b->range = static_cast<uint8_t>(range);
  } else {
    b->minRange = b->range = b->weaponKind = 0;
  }

  // For power plants and mines actionTotal holds the power output. A building under construction
  // keeps the total it has, and the range test relies on these kinds being numbered in one run.
  if (kind >= kBOilPlant && kind <= kBSiberiteMine && b->action != 18)
    b->actionTotal = BuildingPowerOutput(b);

  t.level = savedLevel;
  RecomputeBasePower(t.base);
  if (WorldRuleHooks.updateWeaponLinks) WorldRuleHooks.updateWeaponLinks(b);
}

int32_t BuildingPowerOutput(const tclovek* b) {
  const int32_t kind = BuildingKind(b);
  // The parameter is a divisor, so a larger one means less output: an oil mine with parameter 1 at
  // 40 gives 250. A parameter of 0 gives no output instead of a division by zero.
  auto ratio = [](double num, int32_t den) { return den == 0 ? 0 : RoundHalfEven(num / den); };
  if (kind >= kBOilPlant && kind <= kBSiberitePlant) {
    const int32_t base = decltype(defupgrades)::Contains(3) ? defupgrades[3].levels[0] : 0;
    return ratio(100.0 * base, P(3, b));
  }
  if (kind == kBOilMine) return ratio(10000.0, P(1, b));
  if (kind == kBSiberiteMine) return ratio(40000.0, P(22, b));
  return 0;
}

// ---- all kinds -------------------------------------------------------------------------------

void RecomputeUnitStats(pjednotka u) {
  if (!u) return;
  switch (u->kind) {
    case kKindPerson: RecomputeHumanStats(u); break;
    case kKindVehicle: RecomputeVehicleStats(u); break;
    case kKindBuilding: RecomputeBuildingStats(u); break;
    default: break;
  }
}

void RecomputeUnitAndHostStats(pjednotka u) {
  // The person goes first because his container may read his sight and skills.
  RecomputeUnitStats(u);
  if (pjednotka host = ContainerOf(u)) RecomputeUnitStats(host);
}

void RecomputeStatsOfKinds(bool persons, bool vehicles, bool buildings, int32_t side) {
  for (int32_t id = 1; id <= UnitCount; ++id) {
    pjednotka u = UnitTable[id];
    // Side -1 stands for units of any side; empty slots are passed over.
    if (!u || (side != -1 && u->side != side)) continue;
    if ((u->kind == kKindPerson && persons) || (u->kind == kKindVehicle && vehicles) ||
        (u->kind == kKindBuilding && buildings))
      RecomputeUnitStats(u);
  }
}

bool SetHumanAttack(pjednotka p, int32_t attack) {
  const tdefclass* c = ClassRowOf(p);
  if (!c || attack < 1 || attack > c->attackCount || attack > 3 ||
      attack == p->person.activeAttack)
    return false;
  p->person.activeAttack = attack;
  // A placed person in the open is taken off the map around the recompute and put back with the
  // new values. One inside a container or not placed has no place of his own there.
  const bool replace = p->placed && !p->person.container;
  if (replace) TakeUnitOffMap(p, true);
  RecomputeHumanStats(p);
  if (replace) PutUnitOnMap(p, true);
  return true;
}

void RefreshRemoteVehicles(pjednotka p) {
  for (int32_t id = 1; id <= UnitCount; ++id) {
    pjednotka v = UnitTable[id];
    if (!v || v->kind != kKindVehicle || !v->placed || v->vehicle.remoteDriver != p) continue;
    // Off the map before the values change and back on after, so that what is removed matches what
    // was put there.
    TakeUnitOffMap(v, true);
    RecomputeVehicleStats(v);
    PutUnitOnMap(v, true);
  }
}

bool RecountRemoteLinks(pjednotka p) {
  if (!p || p->kind != kKindPerson) return false;
  const uint8_t before = p->person.remoteCount;
  bool result = false;
  // The result tells whether the person is in a position to steer, not whether he steers anything:
  // it is true with a count of 0 as well.
  if (RuleMechanicInControlTower(p)) {
    int32_t n = 0;
    for (int32_t id = 1; id <= UnitCount; ++id) {
      const tclovek* v = UnitTable[id];
      if (v && v->kind == kKindVehicle && v->placed && v->vehicle.remoteDriver == p) ++n;
    }
    p->person.remoteCount = static_cast<uint8_t>(n);
    result = true;
  } else {
    p->person.remoteCount = 0;
  }
  // With no vehicles before or now, the second pass over the table is spared.
  if (p->person.remoteCount == 0 && before == 0) return result;
  for (int32_t id = 1; id <= UnitCount; ++id) {
    pjednotka v = UnitTable[id];
    if (!v || v->kind != kKindVehicle || !v->placed || v->vehicle.remoteDriver != p) continue;
    TakeUnitOffMap(v, true);
    // The new count is already stored, since ControlLevel reads it: going from two vehicles to
    // three lowers each by 2 levels. At a count of 0 the link is cut before the recompute, so the
    // vehicle gets the values of one without an operator.
    if (p->person.remoteCount == 0) v->vehicle.remoteDriver = nullptr;
    RecomputeVehicleStats(v);
    PutUnitOnMap(v, true);
  }
  return result;
}

void RecountShelterMark(pjednotka p) {
  if (!p || p->kind != kKindPerson || !p->placed) return;
  const int32_t k = BuildingKind(p->person.container);
  // 0 is no shelter, 1 a breastwork, 2 an armoury, barracks or fort. A person who is not placed
  // keeps his old mark.
  p->person.shelterKind = !IsShelterKind(k) ? 0 : (k == kBBreastwork ? 1 : 2);
}

// Set by the recomputes of persons and buildings and cleared by a full recount, so that many
// changes can share one pass over the table.
bool ShelterMarksStale = false;

void RecountShelterMarks() {
  for (int32_t id = 1; id <= UnitCount; ++id) RecountShelterMark(UnitTable[id]);
  ShelterMarksStale = false;
}

void RecountStaleShelterMarks() {
  if (ShelterMarksStale) RecountShelterMarks();
}

void RecomputeWorldAfterLoad() {
  // A lock left on would make the recomputes below return without doing anything, so it is lifted
  // here and put back as it was at the end.
  const bool lock = RecomputeLock;
  RecomputeLock = false;
  AssignBasesToBuildings();
  LinkFactoryExtensions(0);
  RecomputeBasePower(0);
  RecountShelterMarks();
  // From here to the full recompute of sight no unit moves its own circle, as the counters such a
  // change would adjust have not been rebuilt yet.
  RecomputeMovesSight = false;
  RecomputeStatsOfKinds(true, true, true, -1);
  RecomputeMovesSight = true;
  // The counters are not saved: every circle and source is applied afresh.
  if (WorldRuleHooks.recomputeAllSight) WorldRuleHooks.recomputeAllSight();
  else if (WorldRuleHooks.repaintFog) WorldRuleHooks.repaintFog();
  RecomputeLock = lock;
}

// ---- values of the strength estimates, work steps and charges ---------------------------------

void ChargeDamage(const tclovek* u, int32_t out[3]) {
  double x = 1.0;
  // Fighters gain 4% per weighted level of skill 1: level 2 gives 1082 in each of the three
  // entries, and anything but a person gives 1000.
  if (u && u->kind == kKindPerson) x = PowerCurveAt(kRowArmour, ClassWeightedSkill(u, 1));
  out[0] = out[1] = out[2] = RoundHalfEven(x * 1000);
}

int32_t ClassStrength(int32_t cls, int32_t level) {
  if (!decltype(defhuman.classes)::Contains(cls)) return 0;
  const tdefclass& c = defhuman.classes[cls];
  if (c.attackCount < 1) return 0;
  const tdefattack& a = c.attacks[1];
  // Doubles the level as ClassWeightedSkill does for a class's own skill: effects adding up to 300
  // at level 3 give 300 * 1.08^6 = 476.
  int32_t s = RoundHalfEven((a.eff[1] + a.eff[2] + a.eff[3]) * SkillFactor(2 * level));
  if (cls == 17) s /= 2;
  return s;
}

int32_t VehicleStrength(const tclovek* v) {
  if (!v || v->kind != kKindVehicle) return 0;
  const tdefattack* a = WeaponAttack(v->vehicle.weapon);
  if (!a) return 0;
  int32_t s = a->eff[1] + a->eff[2] + a->eff[3];
  // Sums of 2100 and more are quartered and take no level bonus, so 2400 counts as 600. Below that
  // only controls 3 and 5 add their level, and the halving for weapon 10 applies on either side of
  // the limit.
  if (s > 0 && s < 2100) {
    if (v->vehicle.control == 3 || v->vehicle.control == 5)
      s = RoundHalfEven(s * PowerCurveAt(kRowVehicle, ControlLevel(v)));
    if (v->vehicle.weapon == 29) s /= 2;
  } else if (s >= 2100) {
    s /= 4;
  }
  if (v->vehicle.weapon == 10) s /= 2;
  return s;
}

int32_t BuildingStrength(const tclovek* b) {
  if (!b || b->kind != kKindBuilding) return 0;
  const tdefattack* a = WeaponAttack(b->building.turretWeapon);
  if (!a) return 0;
  int32_t s = a->eff[1] + a->eff[2] + a->eff[3];
  if (s > 0 && s < 2100) {
    // As for vehicles, except that a turret's fixed level takes the place of the control level; a
    // bunker's occupants are not counted.
    if (BuildingKind(b) == kBTurret) s = RoundHalfEven(s * PowerCurveAt(kRowVehicle, P(27, b)));
  } else if (s >= 2100) {
    s /= 4;
  }
  if (b->building.turretWeapon == 10) s /= 2;
  return s;
}

int32_t EffectiveHumanSkill(const tclovek* p, int32_t a) {
  const tdefattack* k = ActiveAttackOf(p);
  if (!k || a < 1 || a > 3) return 0;
  int32_t e = k->eff[a];
  // Unlike the damage in RecomputeHumanStats, the second and third values are scaled by parameter
  // 10 for every weapon kind.
  if (a >= 2) e = e * P(10, p) / 100;
  return RoundHalfEven(SkillFactor(ClassWeightedSkill(p, 1)) * e);
}

int32_t WeaponTableValue(const tclovek* v, int32_t a) {
  if (!v || v->kind != kKindVehicle || a < 1 || a > 3) return 0;
  const tdefattack* k = WeaponAttack(v->vehicle.weapon);
  return k ? k->eff[a] : 0;
}

int32_t VehicleWeaponValue(const tclovek* v, int32_t a) {
  // Gives 0 for a null unit, another kind or an index outside 1 to 3, and the final product is
  // then 0 too.
  const int32_t b = WeaponTableValue(v, a);
  if (!v || v->kind != kKindVehicle) return 0;
  const int32_t w = v->vehicle.weapon;
  const tdefattack* k = WeaponAttack(w);
  // A gain in percent, added to 100 at the end. For weapon 6 with frequencies 1 and 3 and
  // parameter 14 at 50, it is 100 - (1 + 1) * 100 / 4 = 50, so a table value of 200 becomes 300
  // before the other gains.
  int32_t d = 0;
  if (k) {
    const int32_t f1 = k->frequency1, f2 = k->frequency2;
    // A weapon without frequencies keeps its table value instead of dividing by zero.
    if ((w == 6 || w == 46) && f1 + f2 != 0) d = 100 - (f1 + f2 * P(14, v) / 100) * 100 / (f2 + f1);
    if ((w == 2 || w == 24 || w == 42) && f1 + f2 != 0)
      d = (f2 + f1 * P(11, v) / 100) * 100 / (f2 + f1) - 100;
  }
  if (IsGunWeapon(w)) d += P(12, v) - 100;
  // Replaces the gains collected so far instead of adding to them; only the level gain below still
  // comes on top.
  if (v->vehicle.chassisClass == 2) d = P(15, v) - 100;
  // Table values above 700 get nothing from the control level. At level 2 the gain is 1.06^2 - 1,
  // rounded to 12 percent.
  if (b > 0 && b <= 700) d += RoundHalfEven((PowerCurveAt(kRowVehicle, ControlLevel(v)) - 1) * 100);
  return b * (d + 100) / 100;
}

int32_t ScaledWeaponValue(const tclovek* b, int32_t a) {
  if (!b || b->kind != kKindBuilding || a < 1 || a > 3) return 0;
  const tdefattack* k = WeaponAttack(b->building.turretWeapon);
  if (!k) return 0;
  const int32_t v = k->eff[a];
  // Only values from 1 to 699 grow with the level of the turret or the bunker's first occupant;
  // from 700 on the table value stands.
  if (v > 0 && v < 700) return RoundHalfEven(PowerCurveAt(kRowVehicle, BuildingControlLevel(b)) * v);
  return v;
}

}  // namespace zk
