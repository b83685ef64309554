/*
 * Applies hits to units and then lets damaged units heal, bleed, burn, fall or recover tick by
 * tick. A hit enters through vyhodnot_zraneni, which turns raw damage into lost lives and passes
 * them to DamageUnitLives; crates take their own path. Lives are only lowered there, and
 * TickUnitHealth later reads them and moves the unit between states. The state is kept in dying: 0
 * is up, a positive value counts ticks spent down or burning, a negative value means dead and
 * waiting for removal. Effects on other subsystems go through DamageHooks, where an empty slot
 * means the effect is left out.
 */
#include "engine/foundation/SRound.h"
#include "engine/world/UDamage.h"

#include "engine/world/USight.h"

#include <algorithm>
#include <cmath>

#include "engine/foundation/UGameState.h"
#include "engine/foundation/URandom.h"
#include "engine/world/RuleTables.h"
#include "engine/world/UBases.h"
#include "engine/world/UDestroy.h"
#include "engine/world/UHexGeometry.h"
#include "engine/world/UMoveData.h"
#include "engine/world/UPlacement.h"
#include "engine/world/USight.h"
#include "engine/world/UUnitStats.h"
#include "engine/world/UWorldHooks.h"
#include "engine/world/UUnitRegions.h"

namespace zk {

TDamageHooks DamageHooks;

void ResetDamageHooks() { DamageHooks = TDamageHooks{}; }

namespace {

// Script events raised here.
constexpr int32_t kEventGoesToRed = 1;
constexpr int32_t kEventGoesToSleep = 4;
constexpr int32_t kEventSpontaneousTeleported = 45;
constexpr int32_t kEventGoesFromRed = 59;

// Actions of buildings.
constexpr int32_t kActionUnderConstruction = 18;
constexpr int32_t kActionRuined = 29;

// Upgradable parameters and technologies read here.
constexpr int32_t kParamProtectedWounded = 36;
constexpr int32_t kParamTeleportDistance = 40;
constexpr int32_t kParamStunSeconds = 47;
constexpr int32_t kTechTauField = 30;
constexpr int32_t kTechLimTeleport = 37;

constexpr int32_t kExclamationSituation = 7;

// Real results are rounded to the nearest integer, halves to even.

bool GodMode() { return DamageHooks.godMode && DamageHooks.godMode(); }
bool StopAction() { return DamageHooks.stopAction && DamageHooks.stopAction(); }
bool AutoEnemy() { return DamageHooks.autoEnemy && DamageHooks.autoEnemy(); }

void Event(int32_t event, const tclovek* u) {
  if (DamageHooks.raiseScriptEvent) DamageHooks.raiseScriptEvent(event, u->id);
}

// Without a hook the answer is -1, the same as the end of a queue, so loops over the tasks still
// stop.
int32_t TaskCode(const tclovek* u, int32_t index) {
  if (!DamageHooks.taskCode) return -1;
  return DamageHooks.taskCode(u, index);
}

void ClearTasks(pjednotka u) {
  if (DamageHooks.clearTasks) DamageHooks.clearTasks(u);
}

void OrderOut(pjednotka u, uint8_t code) {
  if (u && DamageHooks.replaceTasks) DamageHooks.replaceTasks(u, code);
}

void RedirectWounded(pjednotka u) {
  if (DamageHooks.redirectReferences) DamageHooks.redirectReferences(u);
}

void DetachLinks(pjednotka u) {
  if (WorldRuleHooks.detachUnitLinks) WorldRuleHooks.detachUnitLinks(u);
}

void WentDown(pjednotka u) {
  if (DamageHooks.unitWentDown) DamageHooks.unitWentDown(u);
}

void Exclaim(int32_t kind, pjednotka u, int32_t flag, bool held) {
  if (DamageHooks.playExclamation)
    DamageHooks.playExclamation(kind, u, kExclamationSituation, flag, held);
}

void SpecialSound(pjednotka u, int32_t sound) {
  if (DamageHooks.playSpecialSound) DamageHooks.playSpecialSound(u, sound);
}

void StampUi(pjednotka u, int slot) {
  if (DamageHooks.wallClockMs) u->uiTimes[slot] = DamageHooks.wallClockMs();
}

bool IsStorageKind(int32_t kind) {
  return kind == kBDepot || kind == kBWarehouse || kind == kBFort;
}

bool IsExtension(int32_t kind) { return kind >= 16 && kind <= 25; }

int32_t ClassType(const tclovek* p) {
  const tdefclass* c = ClassRowOf(p);
  return c ? c->classType : 0;
}

// Null when the building type lies outside the table, so callers must test the result.
const tdefbuilding* BuildingRow(const tclovek* b) {
  const int32_t t = b->building.btype;
  return decltype(defbuildings.buildings)::Contains(t) ? &defbuildings.buildings[t] : nullptr;
}

int32_t ChassisDefend(const tclovek* v) {
  const int32_t c = v->vehicle.chassis;
  return decltype(defvehicles.chassis)::Contains(c) ? defvehicles.chassis[c].defend : 0;
}

// Nations whose wounded are protected by the tau field.
bool ProtectedNation(const tclovek* u) { return u->nation == 0 || u->nation == 3; }
bool TauProtected(const tclovek* u) {
  return RuleResearched(u->side, kTechTauField) && ProtectedNation(u);
}

// Protected wounded bleed only on every (100 / parameter 36)-th bleeding step: -1 never
// (a parameter of 0 or less means no loss), otherwise the period (at least 1).
int32_t TauPeriod(const tclovek* u) {
  const int32_t p = RuleParameter(kParamProtectedWounded, u->side);
  if (p <= 0) return -1;
  return std::max(100 / p, 1);
}

// True when a bleeding step with the count n takes lives from the person.
bool BleedsOnStep(const tclovek* u, int32_t n) {
  if (!TauProtected(u)) return true;
  const int32_t period = TauPeriod(u);
  return period > 0 && n % period == 0;
}

// Twice the stamina; a stamina of 0 or less counts as 1.
int32_t BleedingInterval(const tclovek* p) { return 2 * std::max<int32_t>(p->person.attr[1], 1); }

bool InsideSomething(const tclovek* p) { return p->person.container != nullptr; }

// The refresh of a building after its action changed between ruined and working.
void RefreshBuilding(pjednotka b) {
  const int32_t k = BuildingKind(b);
  if (k == kBWorkshop || k == kBFactory || IsExtension(k)) LinkFactoryExtensions(b->side);
  RecomputeBasePower(b->building.base);
  if (b->selected && WorldRuleHooks.requestUnitInfoRefresh)
    WorldRuleHooks.requestUnitInfoRefresh(b);
}

// The order matters: the unit leaves the map with its old stats, the stats are recomputed, and it
// returns with the new ones. Callers change dying first so that the new stats reflect it.
void ReplaceOnMap(pjednotka u) {
  // The circles around it are withdrawn and laid four times on the same ground.
  const TSightCircleMemo memo;
  TakeUnitOffMap(u, true);
  RecomputeUnitAndHostStats(u);
  PutUnitOnMap(u, true);
}

// A person rises: back to standing with a fresh idle action.
void Rise(pjednotka p, bool raiseEventFirst) {
  const bool onMap = !InsideSomething(p);
  if (onMap) TakeUnitOffMap(p, true);
  if (raiseEventFirst) Event(kEventGoesFromRed, p);
  p->dying = 0;
  p->actionFlag = true;
  p->actionDone = 1;
  p->action = 0;
  RecomputeUnitAndHostStats(p);
  if (onMap) PutUnitOnMap(p, true);
}

// ---- hits -------------------------------------------------------------------------------------

int32_t TargetClass(const tclovek* v) {
  switch (v->kind) {
    case kKindPerson: return 1;
    case kKindVehicle: return v->vehicle.chassisClass == 3 ? 1 : 2;
    default: return 3;
  }
}

double BuildingExperienceFactor(const tclovek* b) {
  const int32_t k = BuildingKind(b);
  const bool unpowered = BaseLacksPower(b->building.base);
  const int32_t occupants = b->building.insideCount;
  switch (k) {
    case kBDepot:
    case kBWarehouse: return 0.8;
    case kBWorkshop:
    case kBFactory: return unpowered ? 0.3 : 0.5;
    case kBArmoury:
    case kBBarracks:
    // Three occupants give 1 + 0.3 = 1.3, more than any other building earns; an empty one gives
    // 0.7.
    case kBBreastwork: return occupants > 0 ? 1 + 0.1 * occupants : 0.7;
    case kBLab:
    case kBHalfLab:
    case kBFullLab: return 0.6;
    case kBOilPlant:
    case kBSolarPlant:
    case kBSiberitePlant: return b->building.base > 0 ? 0.5 : 0.3;
    case kBOilMine:
    case kBSiberiteMine: return 0.3;
    case kBBunker:
    case kBTurret:
      if (unpowered) return 0.4;
      // A turret needs no occupants to count as armed, while an empty bunker drops to 0.4 whatever
      // its weapon.
      if (occupants > 0 || k == kBTurret) {
        if (b->range > 0) return 1.0;
        const int32_t w = b->building.turretWeapon;
        return (w == 10 || w == 49) ? 0.8 : 0.4;
      }
      return 0.4;
    case kBTeleport: return 0.2;
    case kBControlTower:
      if (occupants > 0) return unpowered ? 0.3 : 0.7;
      return 0.3;
    default: return IsExtension(k) ? (unpowered ? 0.3 : 0.4) : 0.2;
  }
}

// The battle flags of the victim's own side weaken the damage near them.
int32_t ApplyBattleFlags(const tclovek* v, int32_t d) {
  for (int32_t i = 1; i <= BattleFlagCount && i <= kMaxBattleFlags; ++i) {
    const BattleFlagRecord& f = BattleFlags[i];
    if (f.side != v->side) continue;
    int32_t p = 100;
    switch (v->kind) {
      case kKindPerson: p = f.factorHuman; break;
      case kKindVehicle: p = f.factorVehicle; break;
      case kKindBuilding: p = f.factorBuilding; break;
      default: break;
    }
    if (p == 100) continue;
    const int32_t r = f.range;
    const int32_t h = HexDistance(v->x, v->y, f.x, f.y);
    if (h <= r) {
      d = RoundHalfEven(static_cast<double>(d) * p / 100);
    } else if (h <= 2 * r) {
      if (r == 0) d = 0;
      else d = RoundHalfEven((100 - (2 - static_cast<double>(h) / r) * (100 - p)) * d / 100);
    }
  }
  return d;
}

// The hit on a crate: its layers of lives, the burst of an oil crate, its destruction.
void HitCrate(pjednotka c, int32_t d, pjednotka attacker) {
  if (c->dying < 0 || c->crateType == 4) return;
  while (c->lives < d && c->animState2 > 0) {
    // A crate of type 2 bursts as soon as a hit exceeds its current layer, unless the attacker's
    // weapon kind is 12. Its damage values grow with the layers left: 10 with 3 layers becomes 30.
    // The values are multiplied in place, which is done once because dying becomes -1 and the test
    // at the top then turns later hits away.
    if (c->crateType == 2 && !(attacker && attacker->weaponKind == 12)) {
      int32_t burst[3];
      for (int i = 0; i < 3; ++i) {
        c->damageVs[i + 1] *= c->animState2;
        burst[i] = c->damageVs[i + 1];
      }
      if (DamageHooks.scheduleHitFrom)
        DamageHooks.scheduleHitFrom(RuleTick() + 4, 27, attacker, burst, c->x, c->y, 6);
      c->dying = -1;
      return;
    }
    c->lives += c->maxLives;
    c->animState2 -= 1;
  }
  if (c->animState2 == 0) destroy_unit(c, true, false);
  else c->lives -= d;
}

}  // namespace

double DamageExperienceFactor(const tclovek* v) {
  if (!v) return 0;
  switch (v->kind) {
    case kKindPerson:
      switch (ClassType(v)) {
        case 0:
        case 8: return 1.0;
        case 1:
        case 2:
        case 3:
        case 4:
        case 5: return 1.1;
        case 6: return 0.9;
        case 7: return 0.2;
        default: return 0.5;
      }
    case kKindVehicle: {
      if (v->range > 0) return 1.0;
      const int32_t w = v->vehicle.weapon;
      return (w == 10 || w == 31 || w == 49) ? 0.8 : 0.4;
    }
    case kKindBuilding: return BuildingExperienceFactor(v);
    default: return 0;
  }
}

void vyhodnot_zraneni(const int32_t damage[3], pjednotka v, int32_t attackerSide, double strength,
                      pjednotka attacker, double share) {
  if (!v || !damage) return;
  // A hit without an attacker clears the record of the last one, except on a victim that is
  // already red: there the earlier attacker stays on record.
  if (attacker) {
    v->hitBy = attacker->id;
    v->hitTime = RuleTick();
    v->hitBySide = static_cast<int8_t>(attackerSide);
  } else if (v->lives > kLivesDying) {
    v->hitBy = -1;
    v->hitTime = 0;
    v->hitBySide = 0;
  }
  const int32_t c = TargetClass(v);
  const int32_t dc = damage[c - 1];
  const bool attackerPerson = attacker && attacker->kind == kKindPerson;
  const bool stunning =
      attackerPerson && attacker->weaponKind == 3 && attacker->person.activeAttack == 2;

  // Experience is reckoned before any lives are taken, so the victim's state before the hit
  // counts, and armour plays no part. The victim must be visible to the attacker's sight group
  // when fog is on, must not have attitude 1, and its pool must not be positive. A value of 50 at
  // strength 1, factor 1.1 and share 1 earns 55, or 18 from a red victim who is not able.
  if (attacker && v->kind != kKindCrate &&
      (!RuleFogOn() || v->seenBy[RuleSightGroup(attackerSide)] != 0) &&
      RuleAttitude(attackerSide, v->side) != 1 && v->pool <= 0) {
    double f = DamageExperienceFactor(v);
    if (v->lives <= kLivesDying && !RuleWoundedButAble(v)) f = f / 3;
    const int32_t amount = RoundHalfEven(dc * strength * f * share);
    if (DamageHooks.addDamageExperience) DamageHooks.addDamageExperience(attacker, v, amount);
  }

  // A value of 50 at strength 1 gives 500; armour 10 brings it to 50, and crawling to 500 / 15,
  // rounded to 33. Armour 0 is handled apart to avoid dividing by zero, and that hit ends at the
  // minimum of 1 set below.
  int32_t d = RoundHalfEven(dc * 10 * strength);
  if (v->armour == 0) d = 0;
  else if (v->kind == kKindPerson && v->person.crawl) d = RoundHalfEven(d / (v->armour * 1.5));
  else d = RoundHalfEven(static_cast<double>(d) / v->armour);

  if (v->kind == kKindPerson && v->dying > 0 && TauProtected(v))
    d = RuleParameter(kParamProtectedWounded, v->side) * d / 100;

  // In god mode a crate takes the general path instead, where DamageUnitLives leaves its lives
  // alone.
  if (v->kind == kKindCrate && !GodMode()) {
    HitCrate(v, d, attacker);
    return;
  }

  d = ApplyBattleFlags(v, d);
  d = std::max(d, 1);
  const int32_t side = attackerSide >= 0 ? attackerSide : 0;
  DamageUnitLives(v, d, side, stunning);

  // DamageUnitLives already does this for a building that is not being dismantled. Here it also
  // covers one that is, except when a person with weapon kind 26 strikes it.
  if (v->kind == kKindBuilding && !(attackerPerson && attacker->weaponKind == 26))
    v->building.livesAtStart = v->lives;
  // TickUnitHealth takes one off per tick, so this runs out 250 ticks after the last hit.
  if (v->kind == kKindPerson) v->animState2 = 250;

  // The driver is hurt through the vehicle, using the value against persons. With a value of 40,
  // vehicle armour 20 and driver armour 10, the loss is 40 / 20 * 150 / 3 / 10 = 10. For a person
  // attacking with weapon kind 3 the vehicle's armour does not count: at strength 1 the loss is
  // 400 / 10 / 4 = 10.
  if (v->kind == kKindVehicle && (v->vehicle.control == 1 || v->vehicle.control == 4) &&
      v->vehicle.driver) {
    pjednotka driver = v->vehicle.driver;
    int32_t crew = 0;
    if (driver->armour == 0) crew = 0;
    else if (attackerPerson && attacker->weaponKind == 3)
      crew = RoundHalfEven(damage[0] * 10 * strength / driver->armour / 4);
    else if (v->armour == 0) crew = 0;
    else crew = RoundHalfEven(static_cast<double>(damage[0]) / v->armour * 150 / 3 / driver->armour);
    DamageUnitLives(driver, crew, side, stunning);
  }

  // An attitude of 0 turns into 2 in both directions. Side 0 is left out on either end, so it
  // never gains an enemy this way.
  if (attackerSide >= 0 && AutoEnemy() && v->side != attackerSide &&
      RuleAttitude(v->side, attackerSide) == 0 && v->side > 0 && attackerSide > 0 &&
      attackerSide < MaxSides) {
    SideAttitudes[v->side][attackerSide] = 2;
    SideAttitudes[attackerSide][v->side] = 2;
  }

  // The size of the hit after armour and flags decides, not the lives really lost, so this also
  // applies in god mode. For a storage building with a base the whole pool of that base is
  // emptied. A person's cargo of kind 4 survives.
  if (d > 1000) {
    if (v->kind == kKindVehicle) {
      for (int i = 1; i <= 3; ++i) v->vehicle.cargo[i] = 0;
    } else if (v->kind == kKindBuilding) {
      if (IsStorageKind(BuildingKind(v)) && v->building.base > 0)
        if (MaterialPool* pool = BasePool(v->building.base))
          pool->cans = pool->oil = pool->siberite = 0;
    } else if (v->kind == kKindPerson && v->person.cargoKind != 4) {
      v->person.cargoKind = 0;
    }
  }
}

void DamageUnitLives(pjednotka u, int32_t a, int32_t attackerSide, bool stunning) {
  if (!u) return;
  const int32_t l0 = u->lives;
  // The chance depends on the lives above the red limit, or above 0 for a person who stays able
  // when red. With 1000 lives and a blow of 100, left is 750 and x is 0.867, so (1 - x * x) * 1000
  // rounds to 249, which is compared with the draw. A blow that covers all of left always succeeds
  // and draws nothing.
  if (stunning) {
    const int32_t m = RuleWoundedButAble(u) ? 0 : kLivesDying;
    const int32_t left = u->lives - m;
    bool knockOut = a >= left || left <= 0;
    if (!knockOut) {
      const double x = 1 - static_cast<double>(a) / left;
      // The draw comes before the check for a person, so stream 6 advances for other kinds too;
      // moving it would shift the later draws.
      const int32_t r = RandomStream6(1000);
      knockOut = RoundHalfEven((1 - x * x) * 1000) >= r;
    }
    // Only persons can be knocked out.
    if (knockOut && u->kind == kKindPerson)
      u->person.stunTicks = RuleParameter(kParamStunSeconds, attackerSide) * 35;
  }
  if (!GodMode() && !stunning) u->lives -= a;
  u->lives = std::max(u->lives, 0);
  if (DamageHooks.unitDataChanged) DamageHooks.unitDataChanged();

  // Only the hit that crosses the wounded limit asks for flight, for example from 600 to 480
  // lives; further hits below 500 do not repeat it. The head task is finished only when the whole
  // queue consists of 'A' and '|', so a queue with any other task is kept.
  if (u->lives <= kLivesWounded && kLivesWounded < l0 && DamageHooks.shouldRunAway &&
      DamageHooks.shouldRunAway(u)) {
    const int32_t head = TaskCode(u, 0);
    if (head == 'A' || head == '|') {
      bool onlyThese = true;
      for (int32_t i = 0;; ++i) {
        const int32_t code = TaskCode(u, i);
        if (code < 0) break;
        if (code != 'A' && code != '|') {
          onlyThese = false;
          break;
        }
      }
      if (onlyThese && DamageHooks.finishHeadTask) DamageHooks.finishHeadTask(u, false);
    }
  }

  const bool building = u->kind == kKindBuilding;
  if (building && u->building.dismantle == 0) u->building.livesAtStart = u->lives;
  // A building of the local side that is being dismantled gets no stamps, so its falling lives do
  // not show as an attack.
  if (!(building && u->building.dismantle != 0 && u->side == RuleLocalSide())) {
    StampUi(u, 2);
    StampUi(u, kHitMarksStamp);
  }

  // Hits from a side with attitude 1 push the pool down, even below 0; hits from others only work
  // off a positive pool. From 30, a loss of 50 gives -20 in the first case and 0 in the second.
  if (attackerSide > 0) {
    if (RuleAttitude(attackerSide, u->side) == 1) u->pool -= a;
    else if (u->pool > 0) u->pool = std::max(u->pool - a, 0);
  }

  if (u->kind != kKindPerson) return;
  // Crossing the red limit, say from 300 to 200 lives, gets its own held exclamation and skips the
  // random ones below.
  if (u->lives < kLivesDying && kLivesDying <= u->lives + a) {
    Exclaim(18, u, 1, true);
    return;
  }
  // The larger the loss, the likelier a cry: losses under 10 give none and losses of 250 or more
  // always pass the draw.
  if ((u->lives + a > kLivesDying || RuleWoundedButAble(u)) && a >= 10 && RandomStream7(250) < a) {
    if (RandomStream7(100) < 30) {
      Exclaim(3, u, 0, false);
    } else {
      // Drawn before the lives are looked at, so stream 7 advances equally for healthy and wounded
      // persons.
      const bool draw = RandomStream7(100) < 50;
      if (draw || u->lives > kLivesWounded) Exclaim(17, u, 0, false);
      else if (u->lives <= kLivesDying) Exclaim(18, u, 0, false);
      else Exclaim(19, u, 0, false);
    }
  }
}

// ---- the health tick --------------------------------------------------------------------------

namespace {

// The event is raised before the tasks are cleared. Lives above the red limit mean that the person
// was stunned, which raises the sleep event instead of the red one. A person inside a container
// does not fall over.
void PersonGoesDown(pjednotka p) {
  Event(p->lives > kLivesDying ? kEventGoesToSleep : kEventGoesToRed, p);
  if (p->person.class_ == 13) SpecialSound(p, 7);
  p->dying = 1;
  ClearTasks(p);
  RedirectWounded(p);
  DetachLinks(p);
  if (DamageHooks.dropCargo) DamageHooks.dropCargo(p);
  if (!InsideSomething(p) && DamageHooks.fallOver) DamageHooks.fallOver(p);
  WentDown(p);
  if (p->person.class_ == 17 && DamageHooks.resolveHit)
    DamageHooks.resolveHit(p, nullptr, p->x, p->y, true, 0);
}

// The blocks run in order and one tick may pass through several: a person who goes down in the
// second block starts counting in the third when red. A person who has just risen leaves at the
// start of the second.
void TickPerson(pjednotka p, int32_t tick) {
  // Healing by itself works only above 500 lives, one life every 20 ticks; from 501 to full takes
  // 499 * 20 = 9980 ticks. Between 251 and 500 nothing changes here.
  if (p->lives > kLivesWounded && p->lives < kLivesFull && tick % 20 == 0) p->lives += 1;
  // A dead person waits for the dying-units pass.
  if (p->dying < 0) return;
  const int32_t e = BleedingInterval(p);
  const bool stop = StopAction();

  if (p->dying > 0 && p->lives > kLivesDying) {
    p->dying += 1;
    if (p->person.stunTicks > 0) return;
    Rise(p, false);
    ClearTasks(p);
    Event(kEventGoesFromRed, p);
  }

  if (p->dying == 0) {
    // Falling waits until the current action has ended, even for a red or stunned person.
    if (p->action != 0 || (p->lives > kLivesDying && p->person.stunTicks <= 0)) return;
    pjednotka c = p->person.container;
    const bool able = RuleWoundedButAble(p);
    // A person who cannot go on is first ordered out and goes down only once outside. If the
    // container has 0 lives, the person is left with exactly 1.
    if (c && !able) {
      OrderOut(p, c->kind == kKindVehicle ? 'U' : 'u');
      if (c->lives == 0) p->lives = 1;
    } else if (able) {
      // Someone still on their feet bleeds by the global tick: with stamina 10 the interval is 20,
      // and tick 60 is step 3.
      if (!stop && tick % e == 0 && BleedsOnStep(p, tick / e)) p->lives = std::max(p->lives - 2, 0);
    } else {
      PersonGoesDown(p);
    }
  }

  if (p->dying > 0 && p->lives <= kLivesDying) {
    p->dying += 1;
    pjednotka c = p->person.container;
    if (c && c->kind == kKindVehicle && c->dying == 0) {
      ClearTasks(c);
      RedirectWounded(c);
      DetachLinks(c);
    }
    // A person lying down bleeds by their own count in dying. With stamina 50 and no protection,
    // 250 lives lose 2 every 100 ticks; step 124 leaves 2 and step 125 ends it, at dying 12500.
    if (!stop && p->dying % e == 0) {
      if (p->lives < 3) {
        p->lives = 0;
        // With a short interval the lives can reach 0 early; the person is then declared dead at
        // the first bleeding step after 36.
        if (p->dying > 36) p->dying = -1;
      } else if (BleedsOnStep(p, p->dying / e)) {
        p->lives -= 2;
      }
    }
    if (p->lives > 0 && p->dying > 0 && RuleWoundedButAble(p)) Rise(p, true);
  }
}

void SpontaneousTeleport(pjednotka v) {
  if (v->side == 0 || !RuleResearched(v->side, kTechLimTeleport) || v->nation != 3 ||
      v->vehicle.chassis == 31 || v->vehicle.chassisClass == 2 || v->lives <= 0)
    return;
  pjednotka best = nullptr;
  int32_t bestDistance = 0;
  for (int32_t id = 1; id <= UnitCount; ++id) {
    pjednotka b = UnitTable[id];
    if (!b || b->kind != kKindBuilding || !b->placed || b->side != v->side ||
        !IsStorageKind(BuildingKind(b)))
      continue;
    const int32_t h = HexDistance(v->x, v->y, b->x, b->y);
    // The strict comparison keeps the lowest identifier among equally near buildings.
    if (!best || h < bestDistance) {
      best = b;
      bestDistance = h;
    }
  }
  const int32_t t = RuleParameter(kParamTeleportDistance, v->side);
  // Nothing happens when the nearest storage is closer than half the distance: with 40, a vehicle
  // 19 hexes away stays where it is.
  if (!best || bestDistance < t / 2) return;
  if (DamageHooks.sendUnitAway)
    DamageHooks.sendUnitAway(v, t, HexDirectionTo(v->x, v->y, best->x, best->y));
  Event(kEventSpontaneousTeleported, v);
  SpecialSound(v, 2);
}

void TickVehicle(pjednotka v) {
  if (v->dying < 0) {
    v->dying -= 1;
    return;
  }
  pjednotka driver = v->vehicle.driver;
  // This stands before the breakdown below, so a vehicle that breaks down starts to burn on the
  // next tick. A chassis defence of 10 gives a period of 6, so 250 lives at 3 each last 84 steps,
  // about 500 ticks. The driver's order to leave is renewed on each of these ticks.
  if (v->dying > 0 && v->lives <= kLivesDying) {
    v->dying += 1;
    const int32_t period = std::max(ChassisDefend(v) / 2 + 1, 1);
    if (!StopAction() && v->lives > 0 && v->dying % period == 0)
      v->lives = std::max(v->lives - 3, 0);
    if (v->lives == 0) v->dying = -1;
    if (driver && (v->vehicle.control == 1 || v->vehicle.control == 4)) OrderOut(driver, 'U');
  }
  if (v->lives <= kLivesDying && v->dying == 0 && v->action == 0) {
    v->dying = 1;
    Event(kEventGoesToRed, v);
    ClearTasks(v);
    RedirectWounded(v);
    DetachLinks(v);
    // Must follow the change of dying, so that the vehicle returns to the map with the stats of a
    // broken one.
    ReplaceOnMap(v);
    if (RuleDoubleLaser(v) && WorldRuleHooks.clearDoubleLaserLinks)
      WorldRuleHooks.clearDoubleLaserLinks(v);
    else if (RuleTimeLapser(v) && WorldRuleHooks.removeLapserField)
      WorldRuleHooks.removeLapserField(v);
    // The step back may move the vehicle, so it comes before the teleport, which measures from the
    // final hex.
    if (v->vehicle.chassisClass == 3) StepBackAfterBreakdown(v);
    else if (driver) OrderOut(driver, 'U');
    SpontaneousTeleport(v);
    WentDown(v);
  }
}

// A building under construction from scratch is sound with any lives above 0, while an upgrade at
// 250 lives or less is a ruin. A building being dismantled stays sound however low it falls.
bool BuildingIsSound(const tclovek* b) {
  if (b->lives > kLivesDying || b->building.dismantle != 0) return true;
  if (b->action != kActionUnderConstruction || b->lives <= 0) return false;
  const tdefbuilding* row = BuildingRow(b);
  return row && row->upgradedFrom == -1;
}

void TickBuilding(pjednotka b) {
  TBuildingTail& t = b->building;
  if (b->lives < 0) b->lives = 0;
  const int32_t kind = BuildingKind(b);

  if (t.insideCount > 0 && (b->lives <= kLivesDying || b->action == kActionUnderConstruction)) {
    const int n = std::min<int>(t.insideCount, 16);
    for (int i = 0; i < n; ++i) {
      pjednotka o = t.inside[i];
      if (!o) continue;
      const bool hadTasks = o->tasks != nullptr;
      // The order to leave is put in front only when it is not already the head, so it does not
      // pile up tick after tick.
      if (TaskCode(o, 0) != 'u' && DamageHooks.prependTask)
        DamageHooks.prependTask(o, 'u', hadTasks ? static_cast<uint8_t>(o->planActive) : 0);
      if (!hadTasks) o->planActive = false;
      // In a building with 0 lives each occupant loses 20 per tick but is not brought below 1: 100
      // becomes 80, 15 becomes 1, and 0 stays 0.
      if (b->lives == 0) o->lives = std::max(o->lives - 20, std::min(o->lives, 1));
    }
  }

  if (b->dying < 0) b->dying -= 1;

  if (BuildingIsSound(b)) {
    if (b->dying > 0) {
      b->dying = 0;
      if (kind == kBTurret) ReplaceOnMap(b);
      Event(kEventGoesFromRed, b);
      if (IsStorageKind(kind)) RefreshBaseMembers(t.base);
    }
    // Leaving the ruined state restores the action saved in suspend. RefreshBuilding must run
    // after the action is set.
    if (b->action == kActionRuined) {
      b->action = t.suspend;
      NoteUnitAction(b);
      if (b->action == 0) b->actionTotal = 1;
      RefreshBuilding(b);
    }
    return;
  }

  if (b->dying == 0) {
    b->dying = 1;
    if (kind == kBTurret || t.insideCount > 0) ReplaceOnMap(b);
    Event(kEventGoesToRed, b);
    RedirectWounded(b);
    if (IsStorageKind(kind)) {
      ReleaseBaseMembers(t.base);
      if (b->side == RuleLocalSide()) {
        if (DamageHooks.addHint) DamageHooks.addHint(387, 30000, 2, b->x, b->y);
        StampUi(b, 5);
      }
    }
  }
  // The action is saved only on entry; saving it again while ruined would overwrite it with the
  // ruined action, and the building could not resume its work.
  if (b->action != kActionRuined) {
    t.suspend = static_cast<uint8_t>(b->action);
    if (b->action == 0) {
      b->actionDone = 1;
      b->actionTotal = 2;
    }
    b->action = kActionRuined;
    RefreshBuilding(b);
  }

  if (b->dying > 0) {
    b->dying += 1;
    // Armour 10 gives a period of 6 ticks for every 4 lives. The count already moves from 1 to 2
    // on the tick the building turns red.
    const int32_t period = std::max(b->armour / 2 + 1, 1);
    if (!StopAction() && b->lives > 0 && b->dying % period == 0)
      b->lives = std::max(b->lives - 4, 0);
    if (b->lives == 0) b->dying = -1;
  }
}

}  // namespace

void TickUnitHealth() {
  const int32_t tick = RuleTick();
  for (int32_t id = 1; id <= UnitCount; ++id) {
    pjednotka u = UnitTable[id];
    if (!u || !u->placed) continue;
    if (u->animState2 > 0) u->animState2 -= 1;
    switch (u->kind) {
      case kKindPerson: TickPerson(u, tick); break;
      case kKindVehicle: TickVehicle(u); break;
      case kKindBuilding: TickBuilding(u); break;
      default: break;
    }
  }
}

// Directions run from 0 to 5, so 3 becomes 1 and 4 becomes 2. The vehicle leaves the map before
// its position changes and returns afterwards. The turn is kept even when the step fails; x and y
// are put back if the new hex is outside the map or occupied.
void StepBackAfterBreakdown(pjednotka v) {
  if (!v) return;
  TakeUnitOffMap(v, true);
  const int32_t d = (v->dir + 4) % 6;
  v->dir = static_cast<uint8_t>(d);
  const int32_t x = v->x, y = v->y;
  if (UnitHexCost(v, x, y, d) > 0) {
    v->x = x + HexDX[d];
    v->y = y + HexDY[d];
    if (IsHexOutsideMap(v->x, v->y) || !IsUnitFootprintFree(v)) {
      v->x = x;
      v->y = y;
    }
  }
  NoteUnitHex(v);
  PutUnitOnMap(v, true);
}

void TickDeadBodies() {
  for (TDeadBody* b = DeadBodyList; b; b = b->next) {
    b->age += 1;
    if (b->age > kDeadBodyMaxAge) {
      // The walk stops because b has left the list and its next can no longer be followed; the
      // bodies behind it do not age on this tick.
      RemoveDeadBody(b);
      return;
    }
  }
}

}  // namespace zk

namespace zk {

// Every slot of the table and whether it is filled.
THookSlots DamageHookSlots() {
  // The names are written by hand, so a slot added to TDamageHooks must be entered here as well to
  // appear in the listing.
  const auto& h = DamageHooks;
  return {
      {"godMode", HookSet(h.godMode)},
      {"stopAction", HookSet(h.stopAction)},
      {"autoEnemy", HookSet(h.autoEnemy)},
      {"addDamageExperience", HookSet(h.addDamageExperience)},
      {"scheduleHitFrom", HookSet(h.scheduleHitFrom)},
      {"resolveHit", HookSet(h.resolveHit)},
      {"raiseScriptEvent", HookSet(h.raiseScriptEvent)},
      {"taskCode", HookSet(h.taskCode)},
      {"clearTasks", HookSet(h.clearTasks)},
      {"replaceTasks", HookSet(h.replaceTasks)},
      {"prependTask", HookSet(h.prependTask)},
      {"finishHeadTask", HookSet(h.finishHeadTask)},
      {"shouldRunAway", HookSet(h.shouldRunAway)},
      {"redirectReferences", HookSet(h.redirectReferences)},
      {"dropCargo", HookSet(h.dropCargo)},
      {"fallOver", HookSet(h.fallOver)},
      {"sendUnitAway", HookSet(h.sendUnitAway)},
      {"unitDataChanged", HookSet(h.unitDataChanged)},
      {"unitWentDown", HookSet(h.unitWentDown)},
      {"addHint", HookSet(h.addHint)},
      {"playExclamation", HookSet(h.playExclamation)},
      {"playSpecialSound", HookSet(h.playSpecialSound)},
      {"wallClockMs", HookSet(h.wallClockMs)},
  };
}

}  // namespace zk
