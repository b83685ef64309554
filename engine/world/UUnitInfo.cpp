/*
 * Turns the state of a person, vehicle or building into the captions, numbers, names, queues and
 * markers the interface shows. The unit builders first test the kind of unit and give an empty or
 * placeholder result when it does not fit. In the info grid the base and modifier columns are
 * worked out here from rule tables, parameters and the power curve, while the result column comes
 * from shared functions such as VehicleSpeed and ScaledWeaponValue, so a modifier changed there
 * has to be changed here too. Warning states, wild creatures and queued tasks are reached through
 * UnitInfoHooks, with a neutral answer while a hook is unset. UpdateSpeakerCaption carries its
 * state from call to call in the caller's TSpeakerCaption.
 */
#include "engine/world/UUnitInfo.h"

#include <algorithm>

#include "engine/foundation/PLang.h"
#include "engine/foundation/SRound.h"
#include "engine/world/RuleTables.h"
#include "engine/world/UExperience.h"
#include "engine/world/UNameLookup.h"
#include "engine/world/UUnitStats.h"
#include "engine/world/UWorldHooks.h"
#include "platform/text/CodePage.h"

namespace zk {

const TInfoPair kEmptyInfoPair{};
TUnitInfoHooks UnitInfoHooks;

// Sets the three hooks back to null, after which the wrappers below answer 0 or false again.
void ResetUnitInfoHooks() { UnitInfoHooks = TUnitInfoHooks{}; }

namespace {

// Rows of the power curve.
constexpr int32_t kInfoCurveSpeed = 1;
// The armour row is read for persons only; row 3 serves vehicle armour and also the damage of
// vehicles, bunkers and turrets.
constexpr int32_t kInfoCurveArmour = 2;
constexpr int32_t kInfoCurveVehicle = 3;
// Read for the damage of persons, at their class-weighted skill 1.
constexpr int32_t kInfoCurveSkill = 4;

std::u16string InfoDigits(int32_t n) { return AnsiToWide(std::to_string(n)); }
std::u16string InfoText(int n) { return GetText(n); }

// Rule parameters are looked up per side; without a unit the lookup uses side 0.
int32_t InfoParam(int32_t n, const tclovek* u) { return RuleParameter(n, u ? u->side : 0); }

int32_t InfoWarningState(const tclovek* u) {
  return UnitInfoHooks.unitWarningState ? UnitInfoHooks.unitWarningState(u) : 0;
}

bool InfoWildCreature(const tclovek* u) {
  return UnitInfoHooks.isWildCreature && UnitInfoHooks.isWildCreature(u);
}

// The table row of the chassis, or nullptr when the number lies outside the table. Callers then
// take a base value of 0.
const tdefchassis* InfoChassisOf(const tclovek* v) {
  const int32_t c = v->vehicle.chassis;
  return decltype(defvehicles.chassis)::Contains(c) ? &defvehicles.chassis[c] : nullptr;
}

const tdefbuilding* InfoBuildingRowOf(const tclovek* b) {
  const int32_t t = b->building.btype;
  return decltype(defbuildings.buildings)::Contains(t) ? &defbuildings.buildings[t] : nullptr;
}

std::u16string InfoBonusName(int32_t n) {
  return decltype(bonusNames)::Contains(n) ? bonusNames[n] : std::u16string{};
}

// The bounds guard the array access. Of the parts, 0 is read here for the chassis, 1 for the
// engine and 3 for weapons, including those of turrets.
std::u16string InfoVehiclePartName(int32_t part, int32_t n) {
  if (part < 0 || part > 4 || n < 0 || n > 100) return {};
  return vehicleNames[part][n];
}

// The damage caption of rows 3..5.
std::u16string InfoDamageCaption(int32_t i) { return InfoText(349 + i); }

// The stamina after the stimulant drugs of the Arabian side.
int32_t InfoStaminaValue(const tclovek* p) {
  int32_t stamina = p->person.attr[1];
  // Integer arithmetic drops the fraction: a stamina of 15 at a parameter of 150 gives 2250 / 100
  // = 22.
  if (p->nation == 2 && RuleResearched(p->side, 5)) stamina = stamina * InfoParam(44, p) / 100;
  return stamina;
}

// The sum is not capped here. Callers that feed it to the power curve limit it to 50 first, while
// the captions show it in full.
int32_t InfoSkillSum(const tclovek* p) {
  int32_t sum = 0;
  for (int s = 1; s <= 4; ++s) sum += ClassWeightedSkill(p, s);
  return sum;
}

// Damage value i (1..3) of the attack in use; a person without an active attack shows 0.
int32_t InfoActiveEff(const tclovek* p, int32_t i) {
  const tdefattack* k = ActiveAttackOf(p);
  return k ? k->eff[i] : 0;
}

int32_t InfoTurretEff(const tclovek* b, int32_t i) {
  const tdefattack* k = WeaponAttack(b->building.turretWeapon);
  return k ? k->eff[i] : 0;
}

// The engine percent of row 1 and the armour percent of row 2.
int32_t InfoVehicleRowPercent(const tclovek* v, int32_t a) {
  // 100 stands for no modifier. BuildVehicleInfoLine tests for exactly that value to decide which
  // column the control line goes into, so an unknown engine or chassis must also end at 100.
  if (a == 1) {
    switch (v->vehicle.engine) {
      case 1: return InfoParam(5, v);
      case 2: return InfoParam(4, v);
      case 3: return InfoParam(21, v);
      default: return 100;
    }
  }
  const tdefchassis* ch = InfoChassisOf(v);
  if (ch && (ch->movementType == 5 || ch->movementType == 6)) return InfoParam(17, v);
  return 100;
}

// The frequency, gun and behemoth share of a vehicle's damage, in percent above 100.
int32_t InfoVehicleDamageBonus(const tclovek* v) {
  const int32_t w = v->vehicle.weapon;
  const tdefattack* k = WeaponAttack(w);
  int32_t d = 0;
  // Both formulas below divide by the sum of the two frequencies, so a sum of 0 skips them.
  if (k && k->frequency1 + k->frequency2 != 0) {
    const int32_t f1 = k->frequency1, f2 = k->frequency2;
    // The share of the cycle saved when frequency2 is scaled by the parameter. With frequencies 10
    // and 30 and a parameter of 50, 30 becomes 15, (10 + 15) * 100 / 40 = 62, and the bonus is 38.
    if (w == 6 || w == 46) d = 100 - (f1 + f2 * InfoParam(14, v) / 100) * 100 / (f2 + f1);
    // Here frequency1 is scaled and the growth counts. With frequencies 10 and 30 and a parameter
    // of 200, 10 becomes 20, (30 + 20) * 100 / 40 = 125, and the bonus is 25.
    if (w == 2 || w == 24 || w == 42) d = (f2 + f1 * InfoParam(11, v) / 100) * 100 / (f2 + f1) - 100;
  }
  // Shares are added, not multiplied. Weapons 6 and 46 also take the frequency share above, so 38
  // from there and a parameter of 120 make 58.
  if (w == 3 || w == 5 || w == 6 || w == 23 || w == 27 || w == 44 || w == 46) d += InfoParam(12, v) - 100;
  if (v->vehicle.chassisClass == 2) d += InfoParam(15, v) - 100;
  return d;
}

bool InfoIsCargoBay(int32_t w) { return w == 12 || w == 32 || w == 51; }

// The range test relies on the laboratory kinds being numbered without a gap from kBLab to
// kBFullLab.
bool InfoIsWorkBuildingKind(int32_t k) {
  return k == kBWorkshop || k == kBFactory || (k >= kBLab && k <= kBFullLab);
}

// GetUnitStatusIcons shows marker 0 for warning state 1 only on vehicles whose weapon is in this
// set. The cargo bays 12, 32 and 51 belong to it as well.
bool InfoIsFiringWeapon(int32_t w) {
  switch (w) {
    case 1: case 11: case 12: case 13: case 15: case 30: case 32: case 49: case 51: case 52:
    case 55:
      return true;
    default:
      return false;
  }
}

// The name of a unit with its class-weighted skill: "Name (12)".
std::u16string InfoNameWithSkill(const tclovek* p, int32_t skill) {
  return GetUnitDisplayName(p) + u" (" + InfoDigits(ClassWeightedSkill(p, skill)) + u")";
}

// False ends the queue loops below, so with no hook installed a queue holds at most the job in
// progress.
bool InfoTaskAt(const tclovek* u, int32_t index, uint8_t& code, int32_t& p1, int32_t& p2) {
  return UnitInfoHooks.taskAt && UnitInfoHooks.taskAt(u, index, code, p1, p2);
}

}  // namespace

// ---- number texts -----------------------------------------------------------------------------

std::u16string SignedNumberText(int32_t n) { return (n < 0 ? u"" : u"+") + InfoDigits(n); }

// The sign is written apart from the digits, hence the negation; 0 reads " + 0".
std::u16string SpacedSignedNumberText(int32_t n) {
  return n < 0 ? u" - " + InfoDigits(-n) : u" + " + InfoDigits(n);
}

// The size of the change is rounded first and the sign put in front, so both directions round
// alike. A factor of exactly 1 reads "+0%".
std::u16string PercentOfFactorText(double x) {
  if (x < 1) return u"-" + InfoDigits(RoundHalfEven(-(x - 1) * 100)) + u"%";
  return u"+" + InfoDigits(RoundHalfEven((x - 1) * 100)) + u"%";
}

std::u16string PlainNumberText(int32_t n) { return InfoDigits(n); }

std::u16string SkillLevelText(const tclovek* p, int32_t s) {
  if (!IsPersonUnit(p) || s < 1 || s > 4) return {};
  const int32_t level = p->person.skill[s];
  // The number is the stored level, not the weighted one: a level of 5 that counts as 10 reads
  // "2x5".
  return (ClassWeightedSkill(p, s) != level ? u"2x" : u"") + InfoDigits(level);
}

// ---- the info grid ----------------------------------------------------------------------------

TInfoPair BuildHumanInfoLine(const tclovek* p, int32_t a, int32_t b) {
  if (!IsPersonUnit(p)) return kEmptyInfoPair;
  const tdefclass* c = ClassRowOf(p);
  if (a == 1) {
    switch (b) {
      case 1: return {InfoText(311), InfoDigits(p->person.attr[2])};
      case 2:
        // A class without a bonus leaves the cell empty. A negative bonus is shown with its sign,
        // whereas BuildHumanSummary names only bonuses above 0.
        if (!c || c->speedBonusValue == 0) return kEmptyInfoPair;
        return {InfoBonusName(c->speedBonus), SignedNumberText(c->speedBonusValue)};
      case 4: return {InfoText(312), InfoDigits(p->speed)};
      default: return kEmptyInfoPair;
    }
  }
  if (a == 2) {
    // The caption shows the full sum but the curve is read at 50 at most: a sum of 57 reads 57
    // with the percent of 50.
    const int32_t sum = InfoSkillSum(p);
    switch (b) {
      case 1: return {InfoText(313), InfoDigits(InfoStaminaValue(p))};
      case 2:
        return {InfoText(314) + u" " + InfoDigits(sum),
                PercentOfFactorText(PowerCurveAt(kInfoCurveArmour, std::min(sum, 50)))};
      case 3:
        if (!c || c->armorBonusValue == 0) return kEmptyInfoPair;
        return {InfoBonusName(c->armorBonus), SignedNumberText(std::min(c->armorBonusValue, 50))};
      case 4: return {InfoText(315), InfoDigits(p->armour)};
      default: return kEmptyInfoPair;
    }
  }
  if (a < 3 || a > 5) return kEmptyInfoPair;
  // Rows 3..5 become the damage values 1..3, the index that the attack tables and captions use.
  const int32_t i = a - 2;
  switch (b) {
    case 1: return {InfoText(316), InfoDigits(InfoActiveEff(p, i))};
    case 2:
      return {InfoText(317) + u" " + SkillLevelText(p, 1),
              PercentOfFactorText(PowerCurveAt(kInfoCurveSkill, std::min(ClassWeightedSkill(p, 1), 50)))};
    case 3:
      // Only rows 4 and 5, damage against vehicles and buildings, have this modifier, and only
      // when it raises the damage: a parameter of 125 reads "+25%".
      if (a >= 4 && InfoParam(10, p) > 100) return {InfoText(325), PercentOfFactorText(InfoParam(10, p) / 100.0)};
      return kEmptyInfoPair;
    case 4: return {InfoDamageCaption(i), InfoDigits(EffectiveHumanSkill(p, i))};
    default: return kEmptyInfoPair;
  }
}

// The caption names who or what controls the vehicle and at which level; the percent is the given
// curve row at ControlLevel. The callers pass the speed row or the vehicle row.
TInfoPair BuildControlLine(const tclovek* v, int32_t row) {
  if (!IsVehicleUnit(v)) return kEmptyInfoPair;
  const TVehicleTail& t = v->vehicle;
  std::u16string caption;
  switch (t.control) {
    case 1:
      caption = InfoText(327) + u" " + (t.driver ? SkillLevelText(t.driver, 3) : std::u16string{});
      break;
    case 2:
      // Remote control without a controller gives no line at all, while control 1 without a driver
      // still gives its caption, just without a level.
      if (!IsPersonUnit(t.remoteDriver)) return kEmptyInfoPair;
      caption = InfoText(329) + u" " + SkillLevelText(t.remoteDriver, 3) + SignedNumberText(InfoParam(32, v));
      // A remoteCount above 1 adds a deduction of 2 for each one beyond the first. With a count of
      // 3 it is 2 - 6 = -4, so a level of 8 and a parameter of 3 read "8+3-4".
      if (t.remoteDriver->person.remoteCount > 1)
        caption += SignedNumberText(2 - 2 * t.remoteDriver->person.remoteCount);
      break;
    case 3: caption = InfoText(331) + u" " + InfoDigits(InfoParam(27, v)); break;
    case 4: caption = InfoText(328) + u" "; break;
    case 5: caption = InfoText(332) + u" " + InfoDigits(InfoParam(43, v)); break;
    default: return kEmptyInfoPair;
  }
  // The percent does not come from the numbers in the caption: ControlLevel works out the level by
  // itself, so the two must follow the same rules.
  return {caption, PercentOfFactorText(PowerCurveAt(row, ControlLevel(v)))};
}

TInfoPair BuildVehicleInfoLine(const tclovek* v, int32_t a, int32_t b) {
  if (!IsVehicleUnit(v) || a < 1 || a > 5 || b < 1 || b > 4) return kEmptyInfoPair;
  const tdefchassis* ch = InfoChassisOf(v);
  if (a <= 2) {
    // Chassis 31 shows just the result in the speed and armour rows; its damage rows are filled as
    // usual.
    if (v->vehicle.chassis == 31 && b != 4) return kEmptyInfoPair;
    const int32_t r = InfoVehicleRowPercent(v, a);
    const int32_t base = ch ? (a == 1 ? ch->speed : ch->defend) : 0;
    const int32_t curve = a == 1 ? kInfoCurveSpeed : kInfoCurveVehicle;
    switch (b) {
      case 1: return {InfoText(333), InfoDigits(base)};
      case 2:
        // Modifiers close up to the left. Without an engine or chassis modifier the control line
        // takes column 2 and column 3 stays empty; with one, the control line moves to column 3.
        if (r == 100) return BuildControlLine(v, curve);
        // Speed shows the modifier as a difference in points, armour as a percent. A base of 33 at
        // 120 percent gives 39 after truncation, so "+6".
        if (a == 1) return {InfoText(337), SignedNumberText(base * r / 100 - base)};
        return {InfoText(338), PercentOfFactorText(r / 100.0)};
      case 3: return r != 100 ? BuildControlLine(v, curve) : kEmptyInfoPair;
      default:
        return a == 1 ? TInfoPair{InfoText(334), InfoDigits(VehicleSpeed(v))}
                      : TInfoPair{InfoText(335), InfoDigits(VehicleArmour(v))};
    }
  }
  const int32_t i = a - 2;
  switch (b) {
    case 1: return {InfoText(336), InfoDigits(WeaponTableValue(v, i))};
    case 2: return BuildControlLine(v, kInfoCurveVehicle);
    case 3: {
      // The bonus is a percent above 100, so 25 becomes the factor 1.25 and reads "+25%". At 0 or
      // below the cell stays empty.
      const int32_t d = InfoVehicleDamageBonus(v);
      if (d <= 0) return kEmptyInfoPair;
      return {InfoText(349), PercentOfFactorText((d + 100) / 100.0)};
    }
    default: return {InfoDamageCaption(i), InfoDigits(VehicleWeaponValue(v, i))};
  }
}

TInfoPair BuildWeaponInfoLine(const tclovek* bld, int32_t a, int32_t b) {
  if (!IsBuildingUnit(bld) || a < 3 || a > 5) return kEmptyInfoPair;
  const int32_t i = a - 2;
  switch (b) {
    case 1: return {InfoText(336), InfoDigits(InfoTurretEff(bld, i))};
    case 2: {
      const int32_t kind = BuildingKind(bld);
      const TBuildingTail& t = bld->building;
      if (kind == kBBunker) {
        // The occupant in the first place counts for the bunker's damage. The count is tested
        // before the place is read, and an empty bunker shows no modifier.
        const tclovek* occupant = t.insideCount > 0 ? t.inside[0] : nullptr;
        if (!occupant) return kEmptyInfoPair;
        return {InfoText(326) + u" " + SkillLevelText(occupant, 1),
                PercentOfFactorText(PowerCurveAt(kInfoCurveVehicle, ClassWeightedSkill(occupant, 1)))};
      }
      // A turret has no occupant to go by: its level is parameter 27, the same one
      // BuildControlLine shows for control 3.
      if (kind == kBTurret)
        return {InfoText(331) + u" " + InfoDigits(InfoParam(27, bld)),
                PercentOfFactorText(PowerCurveAt(kInfoCurveVehicle, InfoParam(27, bld)))};
      return kEmptyInfoPair;
    }
    case 4: return {InfoDamageCaption(i), InfoDigits(ScaledWeaponValue(bld, i))};
    default: return kEmptyInfoPair;
  }
}

// ---- summary lines ----------------------------------------------------------------------------

std::u16string BuildHumanSummary(const tclovek* p, int32_t a) {
  // The placeholder marks a wrong unit kind here and, at the end of the switch, a row outside
  // 1..5.
  if (!IsPersonUnit(p)) return u"???";
  const tdefclass* c = ClassRowOf(p);
  switch (a) {
    case 1: {
      std::u16string s = InfoText(311) + u" " + InfoDigits(p->person.attr[2]);
      if (c && c->speedBonusValue > 0) s += u", " + InfoBonusName(c->speedBonus);
      return s;
    }
    case 2: {
      std::u16string s = InfoText(313) + u" " + InfoDigits(p->person.attr[1]) + u", " + InfoText(314) + u" " +
                         SignedNumberText(InfoSkillSum(p));
      if (c && c->armorBonusValue > 0) s += u", " + InfoBonusName(c->armorBonus);
      return s;
    }
    // The three damage rows share one text, since the skill does not depend on the target.
    case 3: case 4: case 5:
      return InfoText(318) + u" " + SignedNumberText(ClassWeightedSkill(p, 1));
    default:
      return u"???";
  }
}

std::u16string BuildHumanSpeedText(const tclovek* p) {
  if (!IsPersonUnit(p)) return {};
  const tdefclass* c = ClassRowOf(p);
  // The class bonus is the only term besides the base; a person without a class row reads " + 0".
  return InfoText(312) + u": " + InfoDigits(p->person.attr[2]) +
         SpacedSignedNumberText(c ? c->speedBonusValue : 0);
}

std::u16string BuildHumanArmourText(const tclovek* p) {
  if (!IsPersonUnit(p)) return {};
  const tdefclass* c = ClassRowOf(p);
  const int32_t stamina = InfoStaminaValue(p);
  // The stamina after the skill factor, rounded once. With a stamina of 20 and a factor of 1.25 it
  // is 25, and the text shows the difference as "20 + 5".
  const int32_t part =
      RoundHalfEven(stamina * PowerCurveAt(kInfoCurveArmour, std::min(InfoSkillSum(p), 50)));
  std::u16string s = InfoText(315) + u": " + InfoDigits(stamina) + SpacedSignedNumberText(part - stamina);
  // The class bonus is a term of its own, added after the skill factor and not multiplied by it.
  if (c && c->armorBonusValue > 0) s += SpacedSignedNumberText(c->armorBonusValue);
  return s;
}

std::u16string BuildHumanDamageText(const tclovek* p, int32_t i) {
  if (!IsPersonUnit(p) || i < 1 || i > 3) return {};
  const int32_t eff = InfoActiveEff(p, i);
  // The second term is whatever separates the effective value from the attack's own one, so it
  // gathers all modifiers: 10 and an effective 14 read "10 + 4".
  return InfoDamageCaption(i) + u": " + InfoDigits(eff) + SpacedSignedNumberText(EffectiveHumanSkill(p, i) - eff);
}

std::u16string BuildVehicleSpeedText(const tclovek* v) {
  if (!IsVehicleUnit(v)) return {};
  const tdefchassis* ch = InfoChassisOf(v);
  const int32_t base = ch ? ch->speed : 0;
  // VehicleSpeed already holds engine and control effects; subtracting the base shows them as a
  // single term, negative when the vehicle is slower than its chassis.
  return InfoText(334) + u": " + InfoDigits(base) + SpacedSignedNumberText(VehicleSpeed(v) - base);
}

std::u16string BuildVehicleArmourText(const tclovek* v) {
  if (!IsVehicleUnit(v)) return {};
  const tdefchassis* ch = InfoChassisOf(v);
  const int32_t base = ch ? ch->defend : 0;
  return InfoText(335) + u": " + InfoDigits(base) + SpacedSignedNumberText(VehicleArmour(v) - base);
}

std::u16string BuildWeaponDamageText(const tclovek* u, int32_t i) {
  if (i < 1 || i > 3) return {};
  int32_t base = 0, result = 0;
  // Vehicles and buildings take base and result from different functions, but each pair must use
  // the same index i for the difference to make sense.
  if (IsVehicleUnit(u)) {
    base = WeaponTableValue(u, i);
    result = VehicleWeaponValue(u, i);
  } else if (IsBuildingUnit(u)) {
    base = InfoTurretEff(u, i);
    result = ScaledWeaponValue(u, i);
  } else {
    return {};
  }
  return InfoDamageCaption(i) + u": " + InfoDigits(base) + u" + " + InfoDigits(result - base);
}

// The caller's string is both input and output. Cases that have nothing to say clear it, except
// control 4 with a driver, which leaves the earlier content standing.
void BuildControlInfoText(const tclovek* v, std::u16string& text) {
  if (!IsVehicleUnit(v)) {
    text.clear();
    return;
  }
  const TVehicleTail& t = v->vehicle;
  switch (t.control) {
    case 1:
      text = t.driver ? InfoText(346) + u" " + SignedNumberText(ClassWeightedSkill(t.driver, 3)) : InfoText(343);
      break;
    case 2:
      // Parameter and weighted skill are added into one number, unlike in BuildControlLine, where
      // they stand side by side: 3 and 8 read "+11".
      text = t.remoteDriver
                 ? InfoText(347) + u" " + SignedNumberText(InfoParam(32, v) + ClassWeightedSkill(t.remoteDriver, 3))
                 : InfoText(345);
      break;
    case 3: text = InfoText(339); break;
    case 4:
      if (!t.driver) text = InfoText(344);
      break;
    default: text.clear(); break;
  }
}

std::u16string BuildControlStatusText(const tclovek* v) {
  if (!IsVehicleUnit(v)) return {};
  const TVehicleTail& t = v->vehicle;
  switch (t.control) {
    case 1: return InfoText(t.driver ? 340 : 343);
    case 2:
      if (!t.remoteDriver) return InfoText(345);
      // A controller in a control tower gets the same text 341 as control 3; one elsewhere gets
      // 342.
      return InfoText(RuleMechanicInControlTower(t.remoteDriver) ? 341 : 342);
    case 3: return InfoText(341);
    // A present rider gives an empty text here, where BuildControlInfoText would keep the old one.
    case 4: return t.driver ? std::u16string{} : InfoText(344);
    case 5: return InfoText(340);
    default: return {};
  }
}

std::u16string BuildControlName(const tclovek* v) {
  if (!IsVehicleUnit(v)) return {};
  const TVehicleTail& t = v->vehicle;
  switch (t.control) {
    case 1: return t.driver ? InfoNameWithSkill(t.driver, 3) : std::u16string{};
    case 2: return t.remoteDriver ? InfoNameWithSkill(t.remoteDriver, 3) : std::u16string{};
    case 3: return InfoText(330) + u" " + InfoDigits(InfoParam(27, v));
    // Controls 3 and 5 have no person to name, so a fixed caption and the level from the rule
    // parameter stand in.
    case 4: return t.driver ? GetUnitDisplayName(t.driver) : std::u16string{};
    case 5: return InfoText(332) + u" " + InfoDigits(InfoParam(43, v));
    default: return {};
  }
}

// ---- names ------------------------------------------------------------------------------------

std::u16string GetUnitDisplayName(const tclovek* u) {
  std::u16string name;
  if (IsPersonUnit(u)) name = TranslateObjectName(u->person.name);
  // Text 353 covers units that are not persons as well as persons whose translated name is empty,
  // so the result does not depend on a name being set.
  return name.empty() ? InfoText(353) : name;
}

std::u16string GetHumanClassText(const tclovek* p) { return IsPersonUnit(p) ? GetHumanClassText(p, p->person.class_) : std::u16string{}; }

std::u16string GetHumanClassText(const tclovek* p, int32_t cls) {
  if (!IsPersonUnit(p)) return {};
  std::u16string s = decltype(peopleNames)::Contains(cls) ? peopleNames[cls] : std::u16string{};
  // Wild creatures show the class name alone, with no level behind it.
  if (InfoWildCreature(p)) return s;
  const tdefclass* c = decltype(defhuman.classes)::Contains(cls) ? &defhuman.classes[cls] : nullptr;
  // The class type doubles as the index of the skill to show: type 3 reads skill[3]. A missing row
  // or a type outside 1..4 falls back to skill 1, which keeps the index in range.
  const int32_t own = (c && c->classType >= 1 && c->classType <= 4) ? c->classType : 1;
  return s + u" " + InfoText(354) + u" " + InfoDigits(p->person.skill[own]);
}

std::u16string GetChassisName(const tclovek* v) {
  return IsVehicleUnit(v) ? InfoVehiclePartName(0, v->vehicle.chassis) : std::u16string{};
}

std::u16string GetEngineName(const tclovek* v) {
  // Chassis 31 has no engine name, matching the cells BuildVehicleInfoLine leaves empty for it.
  if (!IsVehicleUnit(v) || v->vehicle.chassis == 31) return {};
  return ApplyRegionalWording(InfoVehiclePartName(1, v->vehicle.engine));
}

std::u16string GetWeaponName(const tclovek* v) {
  if (!IsVehicleUnit(v) || v->vehicle.weapon == 0) return {};
  std::u16string s = ApplyRegionalWording(InfoVehiclePartName(3, v->vehicle.weapon));
  if (InfoIsCargoBay(v->vehicle.weapon)) {
    // The load is the sum of cargo places 1..4: 20 and 30 in two of them read "(50%)".
    int32_t total = 0;
    for (int k = 1; k <= 4; ++k) total += v->vehicle.cargo[k];
    // The bay holds 100.
    s += u" (" + InfoDigits(total) + u"%)";
  }
  return s;
}

std::u16string GetBuildingKindName(const tclovek* b) {
  const int32_t kind = BuildingKind(b);
  // The table bounds are the only guard here; there is no separate test that the unit is a
  // building.
  if (!decltype(buildNames)::Contains(kind)) return {};
  return ApplyRegionalWording(buildNames[kind]);
}

std::u16string GetTurretWeaponName(const tclovek* b) {
  if (!IsBuildingUnit(b)) return {};
  // An unarmed turret gets a text of its own, while a unit that is not a building gets an empty
  // one.
  if (b->building.turretWeapon == 0) return InfoText(357);
  return InfoVehiclePartName(3, b->building.turretWeapon);
}

std::u16string GetDriverNameText(const tclovek* b) {
  if (!IsBuildingUnit(b)) return {};
  const TBuildingTail& t = b->building;
  // The first occupant is named with skill 1. Without one, text 358 appears only for building
  // types whose row admits humans.
  if (t.insideCount > 0 && t.inside[0]) return InfoNameWithSkill(t.inside[0], 1);
  const tdefbuilding* row = InfoBuildingRowOf(b);
  return (row && row->humans) ? InfoText(358) : std::u16string{};
}

std::u16string BuildVehicleCrewText(const tclovek* v) {
  if (!IsVehicleUnit(v)) return {};
  const TVehicleTail& t = v->vehicle;
  // A remote vehicle names its controller, a computer vehicle nobody, the others their driver.
  const tclovek* crew = t.control == 2 ? t.remoteDriver : t.control == 3 ? nullptr : t.driver;
  return crew ? InfoNameWithSkill(crew, 3) : std::u16string{};
}

TInfoPair BuildSkillInfoText(const tclovek* p, int32_t s, int32_t mode) {
  if (!IsPersonUnit(p) || s < 1 || s > 4) return kEmptyInfoPair;
  const int32_t level = p->person.skill[s];
  switch (mode) {
    // The captions of the four skills are consecutive texts, 318..321.
    case 1: return {InfoText(317 + s), SkillLevelText(p, s)};
    case 2:
      // At level 10 the experience is still shown, but the next mode is already empty because no
      // further level follows.
      if (level > 10) return kEmptyInfoPair;
      return {InfoText(322) + u":", InfoDigits(ExperienceShown(p, s))};
    case 3:
      if (level >= 10) return kEmptyInfoPair;
      return {InfoText(323) + u":", InfoDigits(NextLevelExperienceShown(p, s))};
    case 4:
      // The notice appears only when the limit is 0. Its value is empty, so the caption alone
      // tells it from the empty pair.
      if (p->person.limit[s] != 0) return kEmptyInfoPair;
      return {InfoText(396), {}};
    default:
      return kEmptyInfoPair;
  }
}

// ---- queues -----------------------------------------------------------------------------------

std::vector<TQueueEntry> GetProductionQueue(const tclovek* b) {
  std::vector<TQueueEntry> q;
  if (!IsBuildingUnit(b)) return q;
  // The item being built comes first and is read from the building itself, not from its tasks.
  // Action 30 also counts as work in progress in GetResearchQueue.
  if (b->action == 23 || b->action == 30) {
    TQueueEntry e;
    for (int k = 0; k < 4; ++k) e.values[k] = b->building.construct[k];
    q.push_back(e);
  }
  uint8_t code = 0;
  int32_t p1 = 0, p2 = 0;
  // i counts positions in the task queue and q.size() the entries found, so tasks of other kinds
  // are passed over without using up the limit of 10.
  for (int32_t i = 0; q.size() < kMaxQueueEntries && InfoTaskAt(b, i, code, p1, p2); ++i) {
    if (code != 'j') continue;
    // Each parameter packs two values, the low byte first: p1 = 770 gives 2 and then 3.
    q.push_back({{p1 & 0xFF, (p1 >> 8) & 0xFF, p2 & 0xFF, (p2 >> 8) & 0xFF}});
  }
  return q;
}

std::vector<int32_t> GetResearchQueue(const tclovek* b) {
  std::vector<int32_t> q;
  if (!IsBuildingUnit(b)) return q;
  // The research in progress leads the list and counts towards the limit; queued tasks with code
  // 'i' follow in queue order.
  if (b->action == 26 || b->action == 30) q.push_back(b->building.research);
  uint8_t code = 0;
  int32_t p1 = 0, p2 = 0;
  for (int32_t i = 0; q.size() < kMaxQueueEntries && InfoTaskAt(b, i, code, p1, p2); ++i)
    if (code == 'i') q.push_back(p1);
  return q;
}

// ---- status markers ---------------------------------------------------------------------------

void GetUnitStatusIcons(const tclovek* u, int32_t& first, int32_t& second) {
  // a collects the state marker and b the occupancy or power marker; -1 means none. They are
  // chosen independently and put in order at the end.
  int32_t a = -1, b = -1;
  if (u) {
    const bool ok = u->lives > kLivesDying || RuleWoundedButAble(u);
    const bool usable = RuleUnitUsable(u);
    if (u->kind == kKindPerson) {
      const int32_t w = InfoWarningState(u);
      const tclovek* host = u->person.container;
      // The first match wins: warning states come before the idle marker, which needs more than 50
      // idle ticks inside a building.
      if (ok && w == 1) a = 0;
      else if (usable && w == 2) a = 1;
      else if (u->idleTicks > 50 && IsBuildingUnit(host)) a = 0;
      if (IsBuildingUnit(host)) b = 2;
      else if (IsVehicleUnit(host)) b = 3;
    } else if (u->kind == kKindVehicle) {
      const TVehicleTail& t = u->vehicle;
      const int32_t w = InfoWarningState(u);
      // Lack of fuel hides both warning markers and is shown even when the vehicle is not usable.
      if (t.outOfFuel) a = 7;
      else if (usable && w == 1 && InfoIsFiringWeapon(t.weapon)) a = 0;
      else if (usable && w == 2) a = 1;
      // A missing driver is marked only for control 1 and an able vehicle. A driver on board is
      // tested before remote control, so 8 and 9 appear only without one.
      if (t.control == 1 && ok && !t.driver) b = 4;
      else if (t.driver) b = 3;
      else if (t.control == 2) b = t.remoteDriver ? 9 : 8;
    } else if (u->kind == kKindBuilding && u->action != 18) {
      const int32_t kind = BuildingKind(u);
      const TBuildingTail& t = u->building;
      const bool work = InfoIsWorkBuildingKind(kind);
      // Action 30 has priority. The braces in the next branch keep the following else with the
      // outer chain; without them it would belong to the test of the turret weapon.
      if (ok && u->action == 30) a = 10;
      else if (kind == kBBunker || kind == kBTurret) { if (t.turretWeapon <= 1) a = 5; }
      else if (ok && (u->action == 0 || u->action == 24) && work) a = 0;
      // The power warning outranks the other markers of b. The idle test leaves out actions 0 and
      // 24, which already gave a work building marker 0 in a.
      if (ok && t.powerWarning) b = 6;
      else if (ok && u->idleTicks > 50 && u->action != 0 && u->action != 24 && u->action != 30 && work)
        b = 4;
      else if (ok && kind == kBBunker && t.insideCount == 0) b = 4;
    }
  }
  // A lone marker always moves to the second place: a = 0 with b = -1 is delivered as -1 and 0.
  if (b == -1) {
    b = a;
    a = -1;
  }
  first = a;
  second = b;
}

// ---- side colours -----------------------------------------------------------------------------

std::u16string SideColourCode(int32_t value) {
  static const char16_t kHex[] = u"0123456789ABCDEF";
  // The unsigned cast and the mask drop the top byte, so negative values give six valid digits
  // too.
  const uint32_t v = static_cast<uint32_t>(value) & 0xFFFFFFu;
  std::u16string s = u"^";
  // Digits are taken from the highest four bits down, which keeps leading zeros: 0x0A1B2C becomes
  // "^0A1B2C".
  for (int shift = 20; shift >= 0; shift -= 4) s += kHex[(v >> shift) & 0xF];
  return s;
}

std::u16string SideColourText(int32_t side) {
  if (side < 0 || side > 8) return u"^FFFFFF";
  return SideColourCode(defsides.sides[side].color);
}

// ---- the speaker caption ----------------------------------------------------------------------

void UpdateSpeakerCaption(TSpeakerCaption& c, const tclovek* speaker, bool showText,
                          const std::u16string& text, int32_t faceCounter) {
  // Without a speaker the lines go, but mood, mouth and face state stay for the next one.
  if (!speaker) {
    c.line1.clear();
    c.line2.clear();
    c.speaker = nullptr;
    return;
  }
  if (IsPersonUnit(speaker)) {
    const std::u16string name = TranslateObjectName(speaker->person.name);
    bool blank = true;
    // A name made up only of spaces and control characters counts as blank, and so does an empty
    // one.
    for (char16_t ch : name) blank = blank && ch <= u' ';
    // A blank name leaves both lines as they were, and so does a speaker who is not a person; the
    // face below still runs.
    if (!blank) {
      c.line1 = SideColourText(speaker->side) + name + (showText ? u":" : u"");
      c.line2 = showText ? text : std::u16string{};
    }
  }
  // A new speaker restarts the wait, so the face first changes when the counter has moved on by 4.
  if (c.speaker != speaker) c.faceCounterAtChange = faceCounter;
  c.speaker = speaker;
  if (faceCounter - c.faceCounterAtChange <= 3) return;
  c.faceCounterAtChange = faceCounter;
  TRuntimeRandom& r = c.random;
  // From rest the mood changes with a chance of 2 in 100 per step, to 1 or 2. Mood 1 ends with 8
  // in 100 and mood 2 with 3, so mood 2 lasts longer on average.
  if (c.mood == 0) {
    if (r.Random(100) < 2) c.mood = 1 + r.Random(2);
  } else if (r.Random(100) < (c.mood == 1 ? 8 : 3)) {
    c.mood = 0;
  }
  c.mouth = 1 + r.Random(4);
  // Works like the mood with other odds: state 1 ends at half of the steps and is brief, state 2
  // ends at 4 in 100 and lingers.
  if (c.faceState == 0) {
    if (r.Random(100) < 3) c.faceState = 1 + r.Random(2);
  } else if (r.Random(100) < (c.faceState == 1 ? 50 : 4)) {
    c.faceState = 0;
  }
}

}  // namespace zk
