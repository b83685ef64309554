/*
 * Reports combat values of single units and of person-and-host combinations, adds up the fighting
 * strength of a side, and words attitude commands for a hook to send. A unit's own values are read
 * from its record as it stands. A combination is instead built from temporary records that copy
 * the inputs of the real ones, run through the ordinary stat recompute with two world hooks set
 * aside, then read and destroyed. The strength sum walks the unit table without changing it, using
 * integer arithmetic whose limits and bonuses depend on the side's research.
 */
#include "engine/world/UCombatValues.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <new>

#include "engine/world/RuleTables.h"
#include "engine/world/UBases.h"
#include "engine/world/UUnitStats.h"
#include "engine/world/UWorldHooks.h"
#include "engine/world/UUnitRegions.h"

namespace zk {

TEstimateHooks EstimateHooks;

void ResetEstimateHooks() { EstimateHooks = TEstimateHooks{}; }

namespace {

// A record of one kind that lives only for one estimate: zero-filled, full health, never placed.
class TScratchRecord {
 public:
  explicit TScratchRecord(uint8_t kind) : u_(new tclovek()) {
    switch (kind) {
      case kKindPerson: new (&u_->person) TPersonTail{}; break;
      case kKindVehicle: new (&u_->vehicle) TVehicleTail{}; break;
      default: new (&u_->building) TBuildingTail{}; break;
    }
    u_->kind = kind;
    u_->lives = kLivesFull;
    u_->maxLives = kLivesFull;
    if (kind == kKindPerson) u_->person.activeAttack = 1;
    // No base: a recompute of the estimate must not recompute the power of the world's bases.
    if (kind == kKindBuilding) u_->building.base = -1;
  }
  // Destroys the same tail the constructor built, chosen by the record's kind, so the kind must
  // not change while the record lives.
  ~TScratchRecord() {
    switch (u_->kind) {
      case kKindPerson: u_->person.~TPersonTail(); break;
      case kKindVehicle: u_->vehicle.~TVehicleTail(); break;
      default: u_->building.~TBuildingTail(); break;
    }
    delete u_;
  }
  TScratchRecord(const TScratchRecord&) = delete;
  TScratchRecord& operator=(const TScratchRecord&) = delete;
  pjednotka get() const { return u_; }

 private:
  pjednotka u_;
};

// The hooks that tell the interface or re-link weapons after a recompute must not see the
// scratch records; they are set aside while an estimate is computed.
class TQuietRecompute {
 public:
  // Saves both hooks and clears them; the destructor puts the saved ones back on whichever return
  // path is taken.
  TQuietRecompute()
      : refresh_(WorldRuleHooks.requestUnitInfoRefresh), links_(WorldRuleHooks.updateWeaponLinks) {
    WorldRuleHooks.requestUnitInfoRefresh = nullptr;
    WorldRuleHooks.updateWeaponLinks = nullptr;
  }
  ~TQuietRecompute() {
    WorldRuleHooks.requestUnitInfoRefresh = refresh_;
    WorldRuleHooks.updateWeaponLinks = links_;
  }
  TQuietRecompute(const TQuietRecompute&) = delete;
  TQuietRecompute& operator=(const TQuietRecompute&) = delete;

 private:
  void (*refresh_)(pjednotka);
  void (*links_)(pjednotka);
};

bool IsShelterBuildingKind(int32_t k) {
  return k == kBArmoury || k == kBBarracks || k == kBBreastwork || k == kBFort;
}

// Copies only what the estimate starts from. Lives stay at the full value set by the scratch
// record, so a wounded person is estimated as healthy. An override of 0 or less keeps the person's
// own class.
void CopyPersonForEstimate(pjednotka to, const tclovek* from, int32_t classOverride) {
  to->side = from->side;
  to->nation = from->nation;
  to->weaponKind = from->weaponKind;
  TPersonTail& t = to->person;
  const TPersonTail& f = from->person;
  t.sex = f.sex;
  t.class_ = classOverride > 0 ? static_cast<uint8_t>(classOverride) : f.class_;
  t.attr[1] = f.attr[1];
  t.attr[2] = f.attr[2];
  for (int s = 1; s <= 4; ++s) t.skill[s] = f.skill[s];
}

// The second animation value of the class's first attack, the weapon kind a person takes into a
// building or onto the field; unchanged for a class without attacks.
void TakeFirstAttackKind(pjednotka p) {
  const tdefclass* c = ClassRowOf(p);
  if (c && c->attackCount >= 1) p->weaponKind = c->attacks[1].anim[2];
}

// Attack values are numbered 1 to 3 but stored at 0 to 2. The source of the value depends on the
// kind of the record passed in, so passing a person gives personal skill even when that person
// sits in a host.
void FillEffectiveness(TCombatValues& r, const tclovek* u) {
  for (int i = 1; i <= 3; ++i) {
    switch (u->kind) {
      case kKindPerson: r.eff[i - 1] = EffectiveHumanSkill(u, i); break;
      case kKindVehicle: r.eff[i - 1] = VehicleWeaponValue(u, i); break;
      case kKindBuilding: r.eff[i - 1] = ScaledWeaponValue(u, i); break;
      default: r.eff[i - 1] = 0; break;
    }
  }
}

void TakeBasicValues(TCombatValues& r, const tclovek* u) {
  r.speed = u->speed;
  r.armour = u->armour;
  r.sight = u->sight;
  r.range = u->range;
}

// Per nation 0..3: the lives a person needs to count, and the lives that count as none.
struct TStrengthLimits {
  int32_t minLives[4] = {250, 250, 250, 250};
  int32_t zeroLives[4] = {240, 240, 240, 240};
};

// A person counts only with more than minLives, and then by lives minus zeroLives. By default 251
// lives count as 11. With rule 5, nation 2 counts from 2 lives, as 7; with rule 30, nation 3
// counts 251 lives as 21.
TStrengthLimits StrengthLimitsOf(int32_t side) {
  TStrengthLimits m;
  if (RuleResearched(side, 5)) {
    m.minLives[2] = 1;
    m.zeroLives[2] = -5;
  }
  if (RuleResearched(side, 30)) m.zeroLives[3] = 230;
  return m;
}

// A nation outside 0..3 uses the limits of slot 0, which keeps the array index in range.
int32_t NationSlot(int32_t nation) { return nation >= 0 && nation <= 3 ? nation : 0; }

}  // namespace

TCombatValues GetUnitCombatValues(const tclovek* u) {
  TCombatValues r;
  if (!u || u->kind == kKindCrate) return r;
  TakeBasicValues(r, u);
  if (r.range != 0) FillEffectiveness(r, u);
  return r;
}

// Estimates a person alone, a host alone or both together. An argument of an unsuitable kind is
// treated as absent, and with neither left the result keeps its initial values.
TCombatValues GetComboCombatValues(const tclovek* host, const tclovek* person, int32_t classOverride) {
  TCombatValues r;
  if (host && !IsVehicleUnit(host) && !IsBuildingUnit(host)) host = nullptr;
  if (person && !IsPersonUnit(person)) person = nullptr;
  if (!host && !person) return r;

  // Declared before the scratch records, so it is destroyed after them and the hooks stay cleared
  // for as long as those records exist.
  const TQuietRecompute quiet;
  TScratchRecord scratchPerson(kKindPerson);
  const pjednotka p = person ? scratchPerson.get() : nullptr;
  if (p) CopyPersonForEstimate(p, person, classOverride);

  std::unique_ptr<TScratchRecord> scratchHost;
  pjednotka unit = p;
  bool shelterWithPerson = false;
  if (IsVehicleUnit(host)) {
    scratchHost = std::make_unique<TScratchRecord>(kKindVehicle);
    pjednotka v = scratchHost->get();
    v->side = host->side;
    v->nation = host->nation;
    v->weaponKind = host->weaponKind;
    TVehicleTail& t = v->vehicle;
    const TVehicleTail& h = host->vehicle;
    t.chassis = h.chassis;
    t.engine = h.engine;
    t.control = h.control;
    t.weapon = h.weapon;
    t.chassisClass = h.chassisClass;
    t.movementType = h.movementType;
    if (p) {
      // The person's side replaces the host's, so the combination is computed for the side of the
      // person using it.
      v->side = p->side;
      // With control 1 or 4 the person sits inside and both records point to each other. With
      // control 2 only the vehicle points to the person, who has no container.
      if (t.control == 1 || t.control == 4) {
        t.driver = p;
        p->person.container = v;
      } else if (t.control == 2) {
        t.remoteDriver = p;
      }
      RecomputeHumanStats(p);
    }
    unit = v;
  } else if (IsBuildingUnit(host)) {
    scratchHost = std::make_unique<TScratchRecord>(kKindBuilding);
    pjednotka b = scratchHost->get();
    b->side = host->side;
    b->nation = host->nation;
    b->weaponKind = host->weaponKind;
    b->id = host->id;
    TBuildingTail& t = b->building;
    t.btype = host->building.btype;
    t.level = host->building.level;
    t.turretWeapon = host->building.turretWeapon;
    if (p) {
      b->side = p->side;
      t.insideCount = 1;
      t.inside[0] = p;
      p->person.container = b;
      p->x = host->x;
      p->y = host->y;
      NoteUnitHex(p);
      // The weapon kind must be set before the recompute below, which works from the finished
      // record.
      TakeFirstAttackKind(p);
      RecomputeHumanStats(p);
      shelterWithPerson = IsShelterBuildingKind(BuildingKind(b));
    }
    unit = b;
  } else {
    TakeFirstAttackKind(p);
  }

  RecomputeUnitAndHostStats(unit);
  TakeBasicValues(r, unit);
  if (r.range == 0 && !shelterWithPerson) return r;
  // In a shelter the person does the fighting: effectiveness and range come from the person, while
  // speed, armour and sight remain the building's.
  if (shelterWithPerson) {
    FillEffectiveness(r, p);
    r.range = p->range;
  } else {
    FillEffectiveness(r, unit);
  }
  return r;
}

TSideStrength side_strength(int32_t s) {
  const TStrengthLimits lim = StrengthLimitsOf(s);
  // Bonuses are percentages. Rule 18 takes precedence over rule 42; they do not add up.
  const int64_t soldierBonus = RuleResearched(s, 18) ? 115 : RuleResearched(s, 42) ? 110 : 100;
  const int64_t sniperBonus = RuleResearched(s, 13) ? 115 : 100;
  const int64_t vehicleBonus = RuleResearched(s, 43) ? 195 : 0;
  int64_t people = 0, vehicles = 0, buildings = 0;
  bool doubleLaserSkipped = false;
  // The two units of a double laser are one weapon: the first one met is not counted.
  auto skipDoubleLaser = [&](const tclovek* u) {
    if (doubleLaserSkipped || !RuleDoubleLaser(u)) return false;
    doubleLaserSkipped = true;
    return true;
  };

  for (int32_t id = 1; id <= UnitCount; ++id) {
    const tclovek* u = UnitTable[id];
    if (!u || !u->placed) continue;
    if (u->kind == kKindPerson) {
      const int32_t n = NationSlot(u->nation);
      const int32_t cls = u->person.class_;
      // A tamed unit of class 14 stands on side 0 but counts for its tamer's side, with the larger
      // divisor 365 giving it less weight than the usual 256.
      if (cls == 14 && u->side == 0 && u->person.tamer && u->person.tamer->side == s &&
          u->lives > lim.minLives[n]) {
        people += int64_t{ClassStrength(14, u->person.skill[1])} * u->armour *
                  (u->lives - lim.zeroLives[n]) / 365;
        continue;
      }
      if (u->side != s || u->lives <= lim.minLives[n]) continue;
      const int64_t l = ClassStrength(cls, u->person.skill[1]);
      const int64_t life = u->lives - lim.zeroLives[n];
      if (cls == 11) people += l * u->armour * life / 196;
      else if (cls == 1 && u->nation == 2 && soldierBonus != 100)
        people += soldierBonus * l * u->armour * life / 25600;
      else if (cls == 5 && sniperBonus != 100) people += sniperBonus * l * u->armour * life / 25600;
      else people += l * u->armour * life / 256;
    } else if (u->kind == kKindVehicle) {
      if (u->side != s || u->lives <= kLivesDying || u->vehicle.outOfFuel) continue;
      const int64_t g = VehicleStrength(u);
      // The laser check comes last because it uses up the one skip: a vehicle without strength
      // must not consume it. The skip is shared with the buildings below.
      if (g > 0 && !skipDoubleLaser(u)) {
        const int32_t c = u->vehicle.chassis;
        const int64_t defend =
            decltype(defvehicles.chassis)::Contains(c) ? defvehicles.chassis[c].defend : 0;
        vehicles += g * defend * (u->lives - 240) / 256;
      }
      // Added per vehicle of nation 2 that passed the checks above, even one with no weapon
      // strength or one skipped as half of a double laser.
      if (u->nation == 2) vehicles += vehicleBonus;
    } else if (u->kind == kKindBuilding) {
      if (u->side != s || u->lives <= kLivesDying) continue;
      const int32_t kind = BuildingKind(u);
      if ((kind == kBBunker || kind == kBTurret) && u->building.base > 0) {
        const MaterialPool* pool = BasePool(u->building.base);
        const int64_t c = pool ? pool->percent : 0;
        // Below 100 percent, power counts by its square root in steps of ten: 50 gives 70, 99
        // gives 100, and 0 or a missing pool still gives 10.
        const int64_t v = c > 99 ? c : 10 * static_cast<int64_t>(std::trunc(std::sqrt(c + 1.0)));
        const int64_t scaled = v * BuildingStrength(u) / 100;
        if (scaled > 0 && !skipDoubleLaser(u)) buildings += scaled * u->armour * (u->lives - 235) / 256;
      } else if (IsShelterBuildingKind(kind)) {
        const int32_t t = u->building.btype;
        // The head count comes from the building type, not from who is inside, and the added 1
        // lets a type with none still count.
        const int64_t humans =
            decltype(defbuildings.buildings)::Contains(t) ? defbuildings.buildings[t].humans : 0;
        buildings += (int64_t{u->lives - 235} * u->armour * (humans + 1) * 10) / 256;
      }
    }
  }
  // Scales a sum down; 65535 is the largest value reported and anything above becomes -1, so
  // callers must not read -1 as weak.
  auto fit = [](int64_t sum, int64_t div) {
    const int64_t v = sum / div;
    return v >= 65536 ? -1 : static_cast<int32_t>(v);
  };
  return {fit(people, 200), fit(vehicles, 260), fit(buildings, 330)};
}

// Tick 1200 with 1, 2 and 3 gives "001200>+0001 0002 0003 ", trailing space included. The widths
// are minimums, and four numbers of the longest form still fit the buffer.
std::string AttitudeCommandText(int32_t tick, int32_t a, int32_t b, int32_t attitude) {
  char text[64];
  std::snprintf(text, sizeof text, "%06d>+%04d %04d %04d ", static_cast<int>(tick),
                static_cast<int>(a), static_cast<int>(b), static_cast<int>(attitude));
  return text;
}

// Only hands over the text, stamped with the current rule tick; without a hook nothing happens.
void QueueAttitudeCommand(int32_t a, int32_t b, int32_t attitude) {
  if (EstimateHooks.sendCommandString)
    EstimateHooks.sendCommandString(AttitudeCommandText(RuleTick(), a, b, attitude));
}

}  // namespace zk
