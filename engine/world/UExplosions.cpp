/*
 * Keeps a list of pending hits, blasts and contaminated places, and turns each into wounds,
 * terrain changes and script events. ResolveHit picks the effect of a shot by weapon kind and
 * mostly queues an entry through the Schedule functions; TickExplosions later hands due entries to
 * ProcessExplosion, which calls the function for the kind. Most kinds first gather the units on
 * the hexes they reach and then wound them, since a wound may remove units. Lasting kinds stay in
 * the list and count down. Effects outside the world model go through ExplosionHooks, and the list
 * can be saved and reloaded. The end of the code maintains cached counts of hexes with a lapser
 * field or an effect.
 */
#include "engine/foundation/SRound.h"
#include "engine/world/UExplosions.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/foundation/SaveStream.h"
#include "engine/foundation/UGameState.h"
#include "engine/foundation/URandom.h"
#include "engine/world/RuleTables.h"
#include "engine/world/UDestroy.h"
#include "engine/world/UGroundCover.h"
#include "engine/world/UHexFieldCounts.h"
#include "engine/world/UHexGeometry.h"
#include "engine/world/UMoveData.h"
#include "engine/world/USideContacts.h"
#include "engine/world/USight.h"
#include "engine/world/USpecialHexes.h"
#include "engine/world/UUnitStats.h"
#include "engine/world/UWorldHooks.h"
#include "engine/world/U_Map.h"

namespace zk {

// Head of a singly linked list that owns its entries. They are freed by the sweep in
// TickExplosions or by ResetExplosions, so a pointer to an entry must not be kept across either.
TExplosion* ExplosionList = nullptr;
// Slots may be empty: each call here tests its slot first, and without a hook that effect is left
// out or a default is used.
TExplosionHooks ExplosionHooks;

void ResetExplosionHooks() { ExplosionHooks = TExplosionHooks{}; }

namespace {

// Keyword codes of the saved list.
constexpr int kKwAttack = 25, kKwAttacks = 196, kKwEndOfAttacks = 197;

// The vertical scale of the screen layout against a regular hex grid.
constexpr double kScreenSquash = 0.7414285714285714;
constexpr double kPi = 3.14159265358979323846;

// Impact damage by unit kind (persons, vehicles, buildings) and the shock distances by hex
// distance 0..5.
constexpr int32_t kImpactDamage[4] = {0, 100, 50, 50};
constexpr int32_t kShockDistance[6] = {10, 9, 8, 6, 4, 2};

// No two hexes of the largest map lie further apart than this: ring and disc walks stop there.
constexpr int32_t kMaxMapReach = kMaxHexRows + kMaxHexCols;

// The game speed in force before a siberite rocket stopped the game; -1 none kept.
int32_t SavedGameSpeed = -1;

// Null for a hex off the map, so callers can pass neighbour coordinates without a bounds test of
// their own.
pjednotka UnitOn(int32_t x, int32_t y) { return HexOnMap(x, y) ? HexAt(x, y).unit : nullptr; }

// Direction 6 and anything beyond is no step.
int32_t StepX(int32_t x, int32_t d) { return x + HexDX[d >= 0 && d <= 6 ? d : 6]; }
int32_t StepY(int32_t y, int32_t d) { return y + HexDY[d >= 0 && d <= 6 ? d : 6]; }

const tdefgameconstants& G() { return defgameconstants; }

bool StopAction() { return ExplosionHooks.stopAction && ExplosionHooks.stopAction(); }

void Event(int32_t event, int32_t argc, int32_t a, int32_t b = 0, int32_t c = 0) {
  if (ExplosionHooks.raiseScriptEvent) ExplosionHooks.raiseScriptEvent(event, argc, a, b, c);
}

void VisibleExplosion(int32_t x, int32_t y, int32_t type, int32_t cls, bool second = false) {
  if (ExplosionHooks.startExplosion)
    ExplosionHooks.startExplosion(x, y, type, false, second, false, cls);
}

// A null unit is dropped here, which lets callers pass an empty target. Strength scales the hit,
// while share is handed on separately to the hook.
void Wound(const int32_t damage[3], pjednotka u, int32_t side, double strength, pjednotka attacker,
           double share) {
  if (u && ExplosionHooks.woundUnit)
    ExplosionHooks.woundUnit(damage, u, side, strength, attacker, share);
}

// The reaction flag is raised only around the wound and must be lowered again before anything else
// runs. The wound carries side -1 and no attacker, so it belongs to nobody.
void ContaminationWound(const int32_t damage[3], pjednotka u, double strength) {
  if (ExplosionHooks.setReactionFlag) ExplosionHooks.setReactionFlag(true);
  Wound(damage, u, -1, strength, nullptr, 1.0);
  if (ExplosionHooks.setReactionFlag) ExplosionHooks.setReactionFlag(false);
  if (u && ExplosionHooks.playExclamation) ExplosionHooks.playExclamation(u, 31, 9);
}

// Compares pointers only and never reads through u, so it may be asked about a unit that has been
// freed. Units without a positive id are looked up in the crate list instead of the unit table.
bool UnitStillExists(pjednotka u, int32_t id) {
  if (id > 0) return UnitById(id) == u;
  for (TCrateNode* n = CrateList; n; n = n->next)
    if (n->unit == u) return true;
  return false;
}

// The units met on a set of hexes, each once, with their weights.
struct TGathered {
  // The id is copied while the unit is known to exist; by the time of delivery the unit itself may
  // no longer be readable.
  pjednotka unit;
  int32_t id;
  int32_t weight;
};

// Collecting and wounding are separate steps: a unit covering several hexes must be found as one,
// and wounds must not change the hexes while they are still being searched.
class TGathering {
 public:
  // A unit met again adds to its weight only when `accumulate` holds and it is not a person.
  void Add(pjednotka u, int32_t weight, bool accumulate = true) {
    if (!u) return;
    for (TGathered& g : list_)
      if (g.unit == u) {
        // A building on all three hexes of a three-hex hit reaches weight 3, and with divisor 3
        // gets full strength. A person keeps the weight of the first meeting.
        if (accumulate && u->kind != kKindPerson) g.weight += weight;
        return;
      }
    list_.push_back({u, u->id, weight});
  }
  void AddHex(int32_t x, int32_t y, int32_t weight, bool accumulate = true) {
    Add(UnitOn(x, y), weight, accumulate);
  }
  // Every unit that still exists gets the wound with strength weight / divisor.
  void Deliver(const int32_t damage[3], int32_t side, pjednotka attacker, double divisor,
               double share) const {
    // Existence is tested just before each wound, because an earlier wound in this same loop may
    // have removed a later unit.
    for (const TGathered& g : list_)
      if (UnitStillExists(g.unit, g.id))
        Wound(damage, g.unit, side, g.weight / divisor, attacker, share);
  }
  const std::vector<TGathered>& Units() const { return list_; }

 private:
  std::vector<TGathered> list_;
};

// Calls f(x, y) for every hex (on the map or not) whose pixel distance from the centre lies on
// ring r, walking the hex rings that can hold such hexes from the inside out.
template <typename F>
void ForEachPixelRingHex(int32_t cx, int32_t cy, int32_t r, F&& f) {
  if (r <= 0) {
    f(cx, cy);
    return;
  }
  // A hex ring is a hexagon whose side middles lie nearer the centre than its corners, so hexes of
  // pixel ring r also occur on hex rings beyond r. For r = 12, hex rings 12 to 15 are searched.
  for (int32_t k = r; k <= r + r / 6 + 1; ++k)
    ForEachRingHex(cx, cy, k, [&](int x, int y) {
      if (PixelRingOf(SightDistance(x - cx, y - cy)) == r) f(x, y);
    });
}

// The damage vector scaled by parameter 16 of the side.
void ScaledByCharge(const int32_t in[3], int32_t side, int32_t out[3]) {
  // The product is formed in 64 bits so that large damages do not overflow. With a parameter of
  // 120, a damage of 250 becomes 300; fractions are cut off.
  const int64_t p = RuleParameter(16, side);
  for (int i = 0; i < 3; ++i) out[i] = static_cast<int32_t>(in[i] * p / 100);
}

// The rule triples are indexed from 1, the damage vectors here from 0.
void CopyDamage(const TDamageTriple& t, int32_t out[3]) {
  for (int i = 0; i < 3; ++i) out[i] = t[i + 1];
}

bool IsPersonOrRiddenAnimal(const tclovek* u) {
  return u->kind == kKindPerson || (u->kind == kKindVehicle && u->vehicle.chassisClass == 3);
}

// The body is laid down while the unit can still be read; after destroy_unit the caller must treat
// the pointer as gone. Buildings leave their remains through the same call as vehicles.
void DestroyWithBody(pjednotka u) {
  if (u->kind == kKindPerson) AddHumanCorpse(u);
  else if (u->kind == kKindVehicle || u->kind == kKindBuilding) AddVehicleWreck(u);
  destroy_unit(u, true);
}

// The state of the permanent special hex at (x, y), -1 when none.
int32_t SpecialStateAt(int32_t x, int32_t y) {
  // The table is indexed from 1 to SpecialHexCount inclusive, and the first permanent entry on the
  // hex decides.
  for (int32_t i = 1; i <= SpecialHexCount; ++i)
    if (SpecialHexes[i].x == x && SpecialHexes[i].y == y &&
        IsPermanentSpecialKind(SpecialHexes[i].kind))
      return SpecialHexes[i].kind;
  return -1;
}

// Null for crates and other kinds. Callers must allow for that, as AttackCycle does by returning
// 0.
const tdefattack* AttackerWeapon(const tclovek* u) {
  switch (u->kind) {
    case kKindPerson: return ActiveAttackOf(u);
    case kKindVehicle: return WeaponAttack(u->vehicle.weapon);
    case kKindBuilding: return WeaponAttack(u->building.turretWeapon);
    default: return nullptr;
  }
}

int32_t AttackCycle(const tdefattack* a) { return a ? a->frequency1 + a->frequency2 : 0; }

void StartSpecialAction(pjednotka u, int32_t anim, int32_t total) {
  u->action = 11;
  u->actionDone = 1;
  u->actionFlag = true;
  u->animState1 = anim;
  u->actionTotal = total;
}

void SpecialSound(pjednotka u, int32_t sound) {
  if (ExplosionHooks.playWeaponSpecialSound) ExplosionHooks.playWeaponSpecialSound(u, sound);
}

// The special attacks of weapon kind 11.
void StartSpecialAttack(pjednotka a, int32_t x, int32_t y) {
  // The sound is started only when the vehicle is not already playing one, so repeated attacks do
  // not stack it. Persons below restart theirs with each attack.
  if (a->kind == kKindVehicle && a->vehicle.chassis == 31) {
    StartSpecialAction(a, 14, AttackCycle(WeaponAttack(a->vehicle.weapon)));
    if (!(ExplosionHooks.weaponSoundPlaying && ExplosionHooks.weaponSoundPlaying(a)))
      SpecialSound(a, 8);
    return;
  }
  if (a->kind != kKindPerson) return;
  const int32_t cls = a->person.class_;
  if (cls == 14) {
    StartSpecialAction(a, 19, AttackCycle(ActiveAttackOf(a)));
    // Turns the target direction into an offset from the facing, kept within -2..1. Facing 0 with
    // target 5 gives 5, then -1; facing 0 with target 3 gives 3, then -3, and so 0.
    int32_t t = HexDirectionTo(a->x, a->y, x, y) - a->dir;
    if (t > 1) t -= 6;
    if (t < -2) t = 0;
    a->turretDir = static_cast<int8_t>(t);
    SpecialSound(a, 5);
  } else if (cls == 12 || cls == 16) {
    StartSpecialAction(a, 15, AttackCycle(ActiveAttackOf(a)));
    SpecialSound(a, 3);
  } else if (cls == 11) {
    // One of four animations, 22 to 25, with a fixed length of 20 instead of the weapon's cycle.
    StartSpecialAction(a, 22 + RandomStream6(4), 20);
    SpecialSound(a, 11);
  }
}

// The flat screen position of a hex in map pixels.
void FlatScreen(int32_t x, int32_t y, double& sx, double& sy) {
  // Each row lies 18 pixels lower and is shifted 14 pixels, half a hex, to the left. Hex (3, 2) is
  // at 84 - 28 = 56 across and 36 down.
  sx = 28.0 * x - 14.0 * y;
  sy = 18.0 * y;
}

// Where the hex is drawn: the flat position raised by the height of its centre node.
void HexScreenPoint(int32_t x, int32_t y, double& sx, double& sy) {
  FlatScreen(x, y, sx, sy);
  // Higher ground is drawn further up, hence the subtraction. Without a node the flat position
  // stands.
  if (const FogNodeRecord* n = NodeAt(2 * x - y + 1, x + y + 1)) sy -= n->height;
}

// The inverse of FlatScreen: the two rows and two columns around the point give four candidates,
// and the nearest centre wins. Point (56, 36) gives row 2 and column 3, whose centre it hits
// exactly. The hex is written even when the result is false because it lies off the map.
bool FlatHexUnder(double sx, double sy, int32_t& hx, int32_t& hy) {
  const int32_t row = static_cast<int32_t>(std::floor(sy / 18.0));
  double best = -1;
  for (int32_t y = row; y <= row + 1; ++y) {
    const int32_t col = static_cast<int32_t>(std::floor((sx + 14.0 * y) / 28.0));
    for (int32_t x = col; x <= col + 1; ++x) {
      double cx, cy;
      FlatScreen(x, y, cx, cy);
      // Undoes the vertical squash before distances are compared: the row step of 18 becomes about
      // 24.3, close to the row spacing of a regular hex grid 28 wide. Without it hexes above and
      // below would seem too near.
      const double dx = sx - cx, dy = (sy - cy) / kScreenSquash;
      const double d = dx * dx + dy * dy;
      if (best < 0 || d < best) {
        best = d;
        hx = x;
        hy = y;
      }
    }
  }
  return HexOnMap(hx, hy);
}

bool HexUnderScreenPoint(double sx, double sy, int32_t& x, int32_t& y) {
  if (ExplosionHooks.hexUnderScreenPoint) return ExplosionHooks.hexUnderScreenPoint(sx, sy, x, y);
  return FlatHexUnder(sx, sy, x, y);
}

// Weapon kind 9: five shots scattered around the line from the attacker to the target.
void ScatteredShots(pjednotka a, const int32_t damage[3], int32_t x, int32_t y, int32_t d) {
  // The line runs between the drawn places of the two hexes, and the hex drawn under each point
  // is hit (without the drawing's answer, the flat layout's).
  double ax, ay, tx, ty;
  HexScreenPoint(a->x, a->y, ax, ay);
  HexScreenPoint(x, y, tx, ty);
  const double dx = tx - ax, dy = (ty - ay) / kScreenSquash;
  const double h = std::sqrt(dx * dx + dy * dy);
  double a0;
  // The angle runs clockwise from straight up, matching the sine and cosine used below: right is
  // 90 degrees, down is 180. The separate case avoids dividing by zero for a level line.
  if (dy == 0) a0 = dx > 0 ? kPi / 2 : 3 * kPi / 2;
  else a0 = std::atan(-dx / dy) + (dy > 0 ? kPi : 0);
  // The shots are aimed at -20, -10, 0, 10 and 20 degrees off the line, each offset scaled by 0.8
  // to 1.2. The middle shot therefore stays on the line and varies only in length. With m = 40 the
  // first is turned by -24 degrees.
  for (int32_t i = 1; i <= 5; ++i) {
    const int32_t m = RandomStream11(41);
    const int32_t n = RandomStream11(41);
    const double angle = a0 + (10.0 * i - 30.0) * (m + 80) / 100.0 * kPi / 180.0;
    // The length varies from 0.8 to 1.2 of the distance to the target, so a shot may fall short or
    // carry beyond it.
    const double len = (n + 80) / 100.0 * h;
    const double px = ax + std::sin(angle) * len;
    const double py = ay - std::cos(angle) * len * kScreenSquash;
    int32_t hx = 0, hy = 0;
    // Skipped only after both random draws, so a shot that lands off the map uses up as much of
    // the stream as one that hits.
    if (!HexUnderScreenPoint(px, py, hx, hy)) continue;
    // All five land after the time for the aimed distance d, not for the hex each one reaches.
    ScheduleWeaponHit(3 * d, 9, a, damage, hx, hy,
                      static_cast<uint8_t>(HexDirectionTo(a->x, a->y, hx, hy)));
  }
}

// ---- the kinds -------------------------------------------------------------------------------

// Kinds 2, 4, 8, 17, 28 (and 9 with no direction): the target and two of its neighbours.
void ThreeHexHit(TExplosion* e) {
  // The neighbours are those in direction dir and the one before it: dir 2 takes 2 and 1.
  // Direction 6 makes no step, so the target hex is counted twice; a vehicle there gets 2/3
  // strength and a person 1/3.
  TGathering g;
  g.AddHex(e->x, e->y, 1);
  g.AddHex(StepX(e->x, e->dir), StepY(e->y, e->dir), 1);
  const int32_t d2 = e->dir > 6 ? 5 : (e->dir + 5) % 6;
  g.AddHex(StepX(e->x, d2), StepY(e->y, d2), 1);
  g.Deliver(e->damage, e->attackerSide, e->attacker, 3, 1);
}

void SingleHexHit(TExplosion* e) {
  pjednotka u = UnitOn(e->x, e->y);
  // The attacker is spared, which matters when a scattered shot comes down on its own hex.
  if (u && u != e->attacker) Wound(e->damage, u, e->attackerSide, 1, e->attacker, 1);
}

// The centre hex itself is not hit. Each neighbour counts a sixth, so a building covering three of
// them takes half strength.
void NeighbourHit(TExplosion* e) {
  TGathering g;
  for (int d = 0; d < 6; ++d) g.AddHex(StepX(e->x, d), StepY(e->y, d), 1);
  g.Deliver(e->damage, e->attackerSide, e->attacker, 6, 1);
}

void RingHit(TExplosion* e) {
  TGathering g;
  g.AddHex(e->x, e->y, 100);
  for (int32_t r = 1; r <= 2; ++r) {
    // Gives 67 for ring 1 and 33 for ring 2 against 100 at the centre. Larger units add up the
    // hexes they cover and can pass 100.
    const int32_t w = RoundHalfEven((300 - 100 * r) / 3.0);
    ForEachPixelRingHex(e->x, e->y, r, [&](int x, int y) { g.AddHex(x, y, w); });
  }
  g.Deliver(e->damage, e->attackerSide, e->attacker, 100, 1);
}

// Takes the hex and its neighbours in directions dir + 2 and dir + 4. Weights do not add up here,
// so a unit standing on several of them is wounded once at full strength.
void LineHit(TExplosion* e) {
  TGathering g;
  g.AddHex(e->x, e->y, 1, false);
  for (int32_t k : {2, 4}) {
    const int32_t d = (e->dir + k) % 6;
    g.AddHex(StepX(e->x, d), StepY(e->y, d), 1, false);
  }
  g.Deliver(e->damage, e->attackerSide, e->attacker, 1, 1);
}

void ChargeHit(TExplosion* e) {
  int32_t damage[3];
  ScaledByCharge(e->damage, e->attackerSide, damage);
  TGathering g;
  g.AddHex(e->x, e->y, 100);
  for (int32_t r = 1; r <= 3; ++r) {
    // Ring 1 still gets the full 100, then 67 and 33 follow for rings 2 and 3.
    const int32_t w = RoundHalfEven((400 - 100 * r) / 3.0);
    ForEachPixelRingHex(e->x, e->y, r, [&](int x, int y) {
      if (r == 1) DestroyObstacleAt(x, y);
      g.AddHex(x, y, w);
    });
  }
  // Wounds come before the visible blast and the terrain impact, and use the scaled copy so the
  // entry keeps its own damage.
  g.Deliver(damage, e->attackerSide, e->attacker, 100, 1.0 / 3.0);
  VisibleExplosion(e->x, e->y, 6, 5);
  ApplyImpactAt(nullptr, e->x, e->y);
}

// Pushes units away without wounding them. The distance is scaled by a percentage of the
// attacker's side: at distance 2 with parameter 150 a unit is sent 8 * 150 / 100 = 12.
void ShockWave(TExplosion* e) {
  const int32_t p = RuleParameter(39, e->attackerSide);
  for (int32_t id = 1; id <= UnitCount; ++id) {
    pjednotka u = UnitTable[id];
    if (!u || !u->placed || u == e->attacker) continue;
    const int32_t d = HexDistance(e->x, e->y, u->x, u->y);
    // Also keeps the distance within the six entries of the shock table.
    if (d > 5) continue;
    // A unit on the centre hex has no direction away from it, so one is drawn.
    const int32_t dir = d == 0 ? RandomStream6(6) : HexDirectionTo(e->x, e->y, u->x, u->y);
    if (ExplosionHooks.sendUnitAway)
      ExplosionHooks.sendUnitAway(u, kShockDistance[d] * p / 100, dir);
  }
}

// Radius and duration are percentages of the rule values, fixed at this moment. The disc is added
// now, and the queued field entry takes it away when its countdown ends.
void TimeShift(TExplosion* e) {
  const int32_t p = RuleParameter(37, e->attackerSide);
  const int32_t radius = p * G().timeshifting_range / 100;
  e->damage[0] = radius;
  // The damage slot carries the radius, because the field must later remove exactly the disc added
  // here even if the side's parameter has changed meanwhile.
  const int32_t field[3] = {radius, 0, 0};
  ScheduleExplosion(p * G().timeshifting_duration / 100, kExplTimeShiftField, e->attacker, field,
                    e->x, e->y, e->dir, e->attackerId, e->attackerSide);
  AddEffectDisc(e->x, e->y, radius);
}

// Kinds 19 and 22: the attacker blows itself up.
void SelfDestruction(TExplosion* e) {
  pjednotka a = e->attacker;
  if (!a) return;
  const bool self = e->kind == kExplSelfDestruct;
  // For a vehicle the rings start one further out, at 2 instead of 1, and all weights shift with
  // them.
  const int32_t s = a->kind == kKindVehicle ? 1 : 0;
  const int32_t rings = self ? 4 : 5;
  int32_t damage[3];
  if (self) {
    for (int i = 0; i < 3; ++i) damage[i] = e->damage[i];
  } else {
    ScaledByCharge(e->damage, e->attackerSide, damage);
  }
  TGathering g;
  for (int32_t r = s + 1; r <= s + rings; ++r) {
    // With four rings the weights fall 100, 75, 50, 25; with five they fall 100, 80, 60, 40, 20.
    // The shift s cancels out, so a vehicle's first ring also gets 100.
    const int32_t w = RoundHalfEven((s - r + rings + 1) * 100.0 / rings);
    ForEachPixelRingHex(e->x, e->y, r, [&](int x, int y) {
      // A vehicle's own destruction clears obstacles on rings 2 and 3 and only burns them on 4 and
      // 5. The charged variant clears up to ring 3 and leaves the rest alone.
      if (self && s == 1 && r > 3) BurnEnvironmentAt(x, y);
      else if (self || r <= 3) DestroyObstacleAt(x, y);
      pjednotka u = UnitOn(x, y);
      if (u && !(self && u == a)) g.Add(u, w);
    });
  }
  g.Deliver(damage, e->attackerSide, a, 100, 0.5);
  if (!self) {
    // The charged variant does not remove the attacker here but only sets its lives to zero.
    if (UnitStillExists(a, e->attackerId)) a->lives = 0;
    return;
  }
  // The delivered wounds may already have removed the attacker. From here on it is read, so this
  // test must come first.
  if (!UnitStillExists(a, e->attackerId)) return;
  Event(3, 1, a->id);
  ApplyImpactAt(a, a->x, a->y);
  VisibleExplosion(e->x, e->y, 6, 5);
  // Cleared before the unit is destroyed, so that the entry does not hold a dangling pointer.
  e->attacker = nullptr;
  DestroyWithBody(a);
}

void SiberiteRocket(TExplosion* e) {
  int32_t damage[3];
  CopyDamage(G().siberiteexplosion_damage, damage);
  // The blast is queued as a lasting entry whose tick is its countdown. Direction 6 matters: that
  // field later serves as the mark that an obstacle was destroyed.
  ScheduleExplosion(G().siberiteexplosion_duration, kExplSiberite, e->attacker, damage, e->x, e->y,
                    6, e->attackerId, e->attackerSide);
  if (e->attackerId > 0) Event(12, 3, e->attackerId, e->x, e->y);
  // In single player the game stops for the blast, and SiberiteExplosion restores the speed on its
  // last step. Multiplayer keeps running.
  if (!RuleMultiplayer()) {
    SavedGameSpeed = ExplosionHooks.gameSpeed ? ExplosionHooks.gameSpeed() : 0;
    if (ExplosionHooks.setGameSpeed) ExplosionHooks.setGameSpeed(0);
    if (ExplosionHooks.setInGameVideo) ExplosionHooks.setInGameVideo(true);
  }
  double sx, sy;
  FlatScreen(e->x, e->y, sx, sy);
  // Centres the view on the impact by its flat position, then pulls it back inside the limits of
  // the map.
  ViewOrigin.x = static_cast<int32_t>(sx) - ViewSize.width / 2;
  ViewOrigin.y = static_cast<int32_t>(sy) - ViewSize.height / 2;
  ClampViewport();
}

void CrateExplosion(TExplosion* e) {
  TGathering g;
  for (int d = 0; d < 6; ++d) {
    pjednotka u = UnitOn(StepX(e->x, d), StepY(e->y, d));
    // Crates of type 4 are left out of the wounding. Each other neighbour is taken once, at full
    // strength and with no attacker.
    if (u && !(u->kind == kKindCrate && u->crateType == 4)) g.Add(u, 1, false);
  }
  g.Deliver(e->damage, -1, nullptr, 1, 1);
  VisibleExplosion(e->x, e->y, 6, 12);
  ApplyImpactAt(nullptr, e->x, e->y);
}

// The persons and ridden animals within `range` of the hex (in whole hex steps of pixel
// distance), on the ticks of their period, get the contamination wound of the given strength.
template <typename Strength>
void ContaminateAround(const TExplosion* e, int32_t range, int32_t period, Strength&& strength) {
  // A period of zero would divide by zero below, and a negative range reaches nobody.
  if (period <= 0 || range < 0) return;
  const int32_t tick = RuleTick();
  for (int32_t id = 1; id <= UnitCount; ++id) {
    pjednotka u = UnitTable[id];
    if (!u || !u->placed || !IsPersonOrRiddenAnimal(u)) continue;
    if (HexDistance(e->x, e->y, u->x, u->y) > 100) continue;
    const int32_t d = SightDistance(u->x - e->x, u->y - e->y) / 86;
    // Adding the id spreads the wounds over the period, so each unit is hit once per period and
    // not all in one tick. With period 10, unit 3 is hit on ticks ending in 7.
    if (d > range || (id + tick) % period != 0) continue;
    ContaminationWound(e->damage, u, strength(d));
  }
}

// Harms persons and ridden animals around a siberite deposit while the countdown runs, then blows
// the deposit up and wounds units of the table in range. Distances 0 and 1 count alike: with range
// 4 the strength is 4/5 there and 1/5 at distance 4.
void DepositContamination(TExplosion* e) {
  const int32_t R = G().contamination_range;
  const double span = R + 1;
  if (e->tick >= 1)
    ContaminateAround(e, R, G().contamination_period,
                      [&](int32_t d) { return (R - std::max(d, 1) + 1) / span; });
  --e->tick;
  if (e->tick < 1) {
    int32_t damage[3];
    CopyDamage(G().contamination_explosiondamage, damage);
    // The test on span keeps a negative range from dividing by zero. Persons inside a container
    // are passed over in this final blast.
    for (int32_t id = 1; id <= UnitCount && span > 0; ++id) {
      pjednotka u = UnitTable[id];
      if (!u || !u->placed || (u->kind == kKindPerson && u->person.container)) continue;
      const int32_t d = HexDistance(e->x, e->y, u->x, u->y);
      if (d > R) continue;
      Wound(damage, u, -1, (R - std::max(d, 1) + 1) / span, nullptr, 1);
    }
    RemoveSpecialHex(e->x, e->y, kSpecialSiberite);
    Event(20, 2, e->x, e->y);
    if (pjednotka u = UnitOn(e->x, e->y)) u->lives = 0;
  }
  // Ends the entry as soon as its deposit is gone, whether removed just above or by something
  // else, so no contamination outlasts its source.
  if (SpecialStateAt(e->x, e->y) != kSpecialSiberite) e->tick = 0;
}

void TimeShiftField(TExplosion* e) {
  // The stored radius must be the one the disc was added with, or effect counts would be left
  // behind.
  if (--e->tick < 1) RemoveEffectDisc(e->x, e->y, e->damage[0]);
}

// Spreads the blast outwards ring by ring while tick counts down from D to 1. Sight,
// contamination, game speed and the final recomputation hang on particular steps of that
// countdown.
void SiberiteExplosion(TExplosion* e) {
  const int32_t D = G().siberiteexplosion_duration;
  const int32_t R = G().siberiterocket_range;
  if (D < 1) {
    e->tick = 0;
    return;
  }
  const int64_t C = e->tick;
  if (C == D) VisibleExplosion(e->x, e->y, 6, 7, true);
  // Picks the ticks on which a whole ring falls due. With D = 40 and R = 20 that is every second
  // tick: 40 gives ring 0, 38 gives ring 1. The products use 64 bits against overflow.
  if ((int64_t{R} * C) % D == 0) {
    const int32_t i = static_cast<int32_t>((D - C) * R / D);
    int32_t radius = 0;
    // Sight of the blast grows in three stages. After the first, the old source is removed before
    // the wider one is put in its place, so only one remains to be taken away at the end.
    if (i == 0) radius = 7;
    else if (i == 7) radius = 14;
    else if (i == 14) radius = 20;
    if (radius) {
      if (i != 0) RemoveSightSource(-1, e->x, e->y);
      AddSightSource(-1, e->x, e->y, -1, -radius);
    }
    BlastRing(e, i);
  }
  // Half way through, the lasting contamination starts as an entry of its own with its own damage
  // and duration.
  if (C == D / 2) {
    int32_t damage[3];
    CopyDamage(G().siberiteexplosion_contamination_damage, damage);
    ScheduleExplosion(G().siberiteexplosion_contamination_duration, kExplBlastContamination,
                      e->attacker, damage, e->x, e->y, 6, e->attackerId, e->attackerSide);
  }
  if (C == 1) {
    RemoveSightSource(-1, e->x, e->y);
    // The kept speed is put back only while the game is still at 1 or below; a faster speed set
    // meanwhile stays. Resetting to -1 keeps a later blast from restoring it again.
    if (SavedGameSpeed >= 0) {
      const int32_t now = ExplosionHooks.gameSpeed ? ExplosionHooks.gameSpeed() : 0;
      if (now <= 1 && ExplosionHooks.setGameSpeed) ExplosionHooks.setGameSpeed(SavedGameSpeed);
      SavedGameSpeed = -1;
    }
    if (ExplosionHooks.setInGameVideo) ExplosionHooks.setInGameVideo(false);
    RecomputeMoveDataAround(e->x, e->y, R);
  }
  // The whole-map recomputations wait for the last step and run only when an obstacle was
  // destroyed, instead of being repeated for each ring.
  if (--e->tick == 0 && e->dir == kExplObstacleDestroyed) {
    RecomputeAllHexCosts();
    RecomputeAllHexMix();
    RecomputeAllSight();
  }
}

// Strength falls with distance and with the root of the time passed. On the first tick the divisor
// is 1; 99 ticks later it is the root of 100, so the wounds are a tenth as strong.
void BlastContamination(TExplosion* e) {
  const int32_t R = G().siberiteexplosion_contamination_range;
  const int32_t T = G().siberiteexplosion_contamination_duration;
  if (e->tick >= 1) {
    // A contamination longer than the rule's duration keeps full strength until it is due.
    const double fade = std::sqrt(std::max<int64_t>(int64_t{T} - e->tick + 1, 1));
    ContaminateAround(e, R, G().siberiteexplosion_contamination_period, [&](int32_t d) {
      return (R - d + 1) / static_cast<double>(R + 1) / fade;
    });
  }
  --e->tick;
}

// For these kinds tick is a countdown and the entry is processed on each walk; for the others it
// is the game tick on which they strike once. A new lasting kind must be listed here or its
// duration is taken for a due time.
bool IsLasting(uint8_t kind) {
  return kind == kExplContamination || kind == kExplTimeShiftField || kind == kExplSiberite ||
         kind == kExplBlastContamination;
}

}  // namespace

// Ring 0 reaches half a hex, up to 43, and each further ring is 86 wide: 44 to 129 is ring 1, 130
// to 215 is ring 2.
int32_t PixelRingOf(int32_t distance) {
  return distance <= 43 ? 0 : (distance - 43 + 85) / 86;
}

// ---- scheduling --------------------------------------------------------------------------------

namespace {

// Makes an entry without linking it, so the caller owns it until it joins a list. A missing damage
// vector counts as zeros.
TExplosion* NewEntry(int32_t tick, uint8_t kind, pjednotka attacker, const int32_t damage[3],
                     int32_t x, int32_t y, uint8_t dir, int32_t attackerId, int32_t attackerSide) {
  auto* e = new TExplosion;
  e->tick = tick;
  e->kind = kind;
  e->attacker = attacker;
  for (int i = 0; i < 3; ++i) e->damage[i] = damage ? damage[i] : 0;
  e->x = x;
  e->y = y;
  e->dir = dir;
  e->attackerId = attackerId;
  e->attackerSide = attackerSide;
  return e;
}

}  // namespace

TExplosion* ScheduleExplosion(int32_t tick, uint8_t kind, pjednotka attacker,
                              const int32_t damage[3], int32_t x, int32_t y, uint8_t dir,
                              int32_t attackerId, int32_t attackerSide) {
  TExplosion* e = NewEntry(tick, kind, attacker, damage, x, y, dir, attackerId, attackerSide);
  // New entries go in at the head, which keeps them out of a walk already under way.
  e->next = ExplosionList;
  ExplosionList = e;
  return e;
}

TExplosion* ScheduleHitFrom(int32_t tick, uint8_t kind, pjednotka attacker,
                            const int32_t damage[3], int32_t x, int32_t y, uint8_t dir) {
  // Id and side are taken now because the attacker may be gone when the hit lands: the id shows
  // whether the pointer still holds, and the side still gives the wounds an owner.
  return ScheduleExplosion(tick, kind, attacker, damage, x, y, dir, attacker ? attacker->id : -1,
                           attacker ? attacker->side : -1);
}

TExplosion* ScheduleHitAt(int32_t tick, uint8_t kind, pjednotka attacker, int32_t x, int32_t y,
                          uint8_t dir) {
  const int32_t none[3] = {0, 0, 0};
  return ScheduleHitFrom(tick, kind, attacker, none, x, y, dir);
}

TExplosion* ScheduleWeaponHit(int32_t delay, uint8_t kind, pjednotka attacker,
                              const int32_t damage[3], int32_t x, int32_t y, uint8_t dir) {
  // The delay is relative to the present tick, while the entry stores the absolute tick on which
  // it strikes.
  const int32_t at = RuleTick() + delay;
  auto shot = [&](int32_t flight, int32_t sx, int32_t sy, bool laser) {
    if (attacker && ExplosionHooks.launchShot)
      ExplosionHooks.launchShot(attacker, flight, sx, sy, dir, laser);
  };
  if (kind == kExplScatter) {
    // Ten equal chances: the hex in the shot's direction has two, each other neighbour one, and
    // the aimed hex (6) three.
    uint8_t list[10] = {dir, 0, 1, 2, 3, 4, 5, 6, 6, 6};
    // A direction raised by 7 marks a near target. The aimed hex then has four chances in ten, and
    // subtracting 7 gives back the true direction.
    if (dir > 6) {
      list[0] = 6;
      dir = static_cast<uint8_t>(dir - 7);
    }
    const uint8_t s = list[RandomStream11(10)];
    x = StepX(x, s);
    y = StepY(y, s);
    shot(delay * 5 / 4, x, y, false);
    return ScheduleHitFrom(at, kind, attacker, damage, x, y, dir);
  }
  const bool projectile = kind == 4 || (kind >= 6 && kind <= 9) || (kind >= 15 && kind <= 17) ||
                          kind == kExplSiberiteRocket;
  // Only what is seen of the flight depends on the kind and on having an attacker; the hit below
  // is queued either way.
  if (projectile) shot(delay, x, y, false);
  else if (kind == 28) shot(delay, x, y, true);
  return ScheduleHitFrom(at, kind, attacker, damage, x, y, dir);
}

// ---- the tick ----------------------------------------------------------------------------------

void TickExplosions() {
  // Works in two passes: due entries are processed first, and finished ones are freed afterwards.
  // Freeing during the first pass would pull the list from under the walk.
  const int32_t now = RuleTick();
  // Entries scheduled while the list is walked go to its head and wait for the next walk.
  for (TExplosion* e = ExplosionList; e; e = e->next) {
    const bool lasting = IsLasting(e->kind);
    if (e->tick == now || lasting) ProcessExplosion(e);
    // An entry that strikes once is finished after its tick; a lasting one once its countdown has
    // reached zero, which its own function may also force early.
    if ((!lasting && e->tick == now) || (lasting && e->tick <= 0 && !e->done)) e->done = true;
  }
  // Walks by the address of the link to each entry, so removing the head needs no special case.
  for (TExplosion** link = &ExplosionList; *link;) {
    TExplosion* e = *link;
    if (e->done) {
      *link = e->next;
      delete e;
    } else {
      link = &e->next;
    }
  }
}

void ProcessExplosion(TExplosion* e) {
  if (!e) return;
  if (e->x < -kMaxMapReach || e->x > kMaxMapReach || e->y < -kMaxMapReach || e->y > kMaxMapReach) {
    // Nothing of any map is in reach of such a hex (a damaged save); a lasting entry runs out.
    if (IsLasting(e->kind)) e->tick = 0;
    return;
  }
  // A countdown below zero has run out already.
  if (IsLasting(e->kind) && e->tick < 0) e->tick = 0;
  // The pointer is kept only if the id still leads to the same unit. Every kind below can then
  // read a non-null attacker, while attackerSide remains usable.
  if (e->attacker && UnitById(e->attackerId) != e->attacker) e->attacker = nullptr;
  switch (e->kind) {
    case 2:
      ThreeHexHit(e);
      VisibleExplosion(e->x, e->y, e->dir, 2);
      break;
    case 4: case 8: case 17: case 28: ThreeHexHit(e); break;
    case 6: NeighbourHit(e); break;
    case 7: RingHit(e); break;
    case 9:
      // A shot with a direction hits one hex. Direction 6 spreads over three, unless the attacker
      // itself stands on the hex.
      if (e->dir != 6) SingleHexHit(e);
      else if (!(e->attacker && e->attacker->x == e->x && e->attacker->y == e->y)) ThreeHexHit(e);
      break;
    case kExplScatter: SingleHexHit(e); break;
    case 12: LineHit(e); break;
    case kExplCharge: ChargeHit(e); break;
    case kExplShock: ShockWave(e); break;
    case kExplTimeShift: TimeShift(e); break;
    case kExplSelfDestruct: case kExplVehicleSelfDestruct: SelfDestruction(e); break;
    case kExplContamination: DepositContamination(e); break;
    case kExplTimeShiftField: TimeShiftField(e); break;
    case kExplSiberiteRocket: SiberiteRocket(e); break;
    case kExplSiberite: SiberiteExplosion(e); break;
    case kExplBlastContamination: BlastContamination(e); break;
    case kExplCrate: CrateExplosion(e); break;
    default: break;
  }
}

// ---- shots -------------------------------------------------------------------------------------

void ResolveHit(pjednotka a, pjednotka target, int32_t x, int32_t y, bool real, int32_t kind) {
  // Turns a shot into its effect: some kinds wound the target at once, most queue a hit whose
  // delay grows with the distance. Unless the shot is real, it gives no sight or contact and sets
  // no attack action of its own.
  if (!a) return;
  // A real shot without a target unit shows nobody anything and registers no contact.
  if (real && target) {
    // The target's side gets to see the shooter's hex for a while, and the two sides are recorded
    // as being in contact.
    AddSightSource(target->side, a->x, a->y, 50, 1);
    RegisterSideContact(a->side, target->side, RuleTick());
  }
  // Kind 0 asks for the attacker's own weapon; any other value overrides it.
  if (kind == 0) kind = a->weaponKind;
  const int32_t d = HexDistance(a->x, a->y, x, y);
  // A copy of the attacker's values, so the scaling of kinds 17 and 28 below leaves the unit
  // unchanged.
  int32_t damage[3] = {a->damageVs[1], a->damageVs[2], a->damageVs[3]};
  auto randomDir = [] { return static_cast<uint8_t>(RandomStream11(6)); };
  switch (kind) {
    case 0: case 1: case 3: case 5: Wound(damage, target, a->side, 1, a, 1); break;
    case 2: ScheduleWeaponHit(d, 2, a, damage, x, y, randomDir()); break;
    case 4: case 7:
      ScheduleWeaponHit(2 * d, static_cast<uint8_t>(kind), a, damage, x, y, randomDir());
      break;
    case 6: {
      // From level 1 of the parameter the shot goes straight to its hex. Otherwise one of seven
      // outcomes is drawn: six neighbours, or the hex itself.
      const int32_t s = RuleParameter(19, a->side) >= 1 ? 6 : RandomStream11(7);
      int32_t hx = StepX(x, s), hy = StepY(y, s);
      // A deviation beyond the edge of the map falls back to the aimed hex, so the shot is not
      // lost.
      if (!HexOnMap(hx, hy)) {
        hx = x;
        hy = y;
      }
      ScheduleWeaponHit(3 * d, 6, a, damage, hx, hy, 6);
      break;
    }
    case 8: ScheduleWeaponHit(d / 3 + 3, 8, a, damage, x, y, 6); break;
    case 9: ScatteredShots(a, damage, x, y, d); break;
    case 10: {
      int32_t dir = HexDirectionTo(a->x, a->y, x, y);
      // Marks a target within two hexes, which ScheduleWeaponHit reads as better odds of hitting
      // the aimed hex.
      if (d <= 2) dir += 7;
      ScheduleWeaponHit(4 * d + 10, kExplScatter, a, damage, x, y, static_cast<uint8_t>(dir));
      break;
    }
    case 11:
      Wound(damage, target, a->side, 1, a, 1);
      if (real) StartSpecialAttack(a, x, y);
      break;
    case 12: {
      const int32_t dir = a->dir <= 6 ? a->dir : 6;
      // The hit is centred two hexes ahead of the attacker in its facing, whatever target was
      // passed. The clamped copy of the direction keeps the offset lookup inside its table.
      ScheduleWeaponHit(1, 12, a, damage, a->x + 2 * HexDX[dir], a->y + 2 * HexDY[dir], a->dir);
      if (real) {
        const tdefattack* w = AttackerWeapon(a);
        a->action = 39;
        a->actionTotal = w ? w->frequency1 : 0;
        a->actionDone = 1;
        a->actionFlag = true;
      }
      break;
    }
    case 15: case 16: case 23:
      ScheduleWeaponHit(2 * d, static_cast<uint8_t>(kind), a, damage, x, y, randomDir());
      break;
    case 17:
      // Scaled before the hit is split over three hexes: a damage of 30 becomes 120, of which each
      // hex gives a third.
      for (int32_t& v : damage) v *= 4;
      ScheduleWeaponHit(10, 17, a, damage, x, y, 6);
      break;
    // Strikes the attacker's own hex on the next tick, whatever the target was.
    case 19: ScheduleWeaponHit(1, kExplSelfDestruct, a, damage, a->x, a->y, 6); break;
    case 26: Wound(damage, target, a->side, 1, a, 0.5); break;
    case 28:
      for (int32_t& v : damage) v /= 4;
      ScheduleWeaponHit(10, 28, a, damage, x, y, 6);
      break;
    default: break;
  }
}

// ---- terrain ---------------------------------------------------------------------------------

void ApplyImpactAt(pjednotka u, int32_t x, int32_t y) {
  auto dent = [](int32_t hx, int32_t hy, int32_t cover) {
    TrampleCoverAtHex(hx, hy, cover);
    LowerHeightOffsetAtHex(hx, hy, -300);
  };
  auto hurt = [](int32_t hx, int32_t hy) {
    pjednotka v = UnitOn(hx, hy);
    // Only persons, vehicles and buildings have an entry in the damage table, so the range test
    // also guards the index.
    if (v && v->kind >= kKindPerson && v->kind <= kKindBuilding && ExplosionHooks.damageUnitLives)
      ExplosionHooks.damageUnitLives(v, kImpactDamage[v->kind], 0, false);
  };
  const uint8_t kind = u ? u->kind : 0;
  if (kind == kKindVehicle) {
    dent(x, y, 50);
    for (int32_t k = 1; k <= 2; ++k)
      ForEachRingHex(x, y, k, [&](int hx, int hy) {
        if (!HexOnMap(hx, hy)) return;
        // Cover is trampled by 20 on the first ring and 10 on the second, after 50 at the centre.
        dent(hx, hy, 20 / k);
        hurt(hx, hy);
      });
    // Movement data depends on the changed ground, so it is recomputed after the denting and over
    // a radius that takes in both rings.
    RecomputeMoveDataAround(x, y, 2);
  } else if (kind == kKindBuilding) {
    if (u->building.border)
      for (const HexOffset& o : u->building.border->pairs) {
        const int32_t hx = x + o.x, hy = y + o.y;
        if (!HexOnMap(hx, hy)) continue;
        dent(hx, hy, 10);
        hurt(hx, hy);
      }
    RecomputeMoveDataAround(x, y, 6);
  } else {
    dent(x, y, 20);
    for (int d = 0; d < 6; ++d)
      if (HexOnMap(StepX(x, d), StepY(y, d))) dent(StepX(x, d), StepY(y, d), 10);
    RecomputeMoveDataAround(x, y, 1);
  }
}

// One step of the siberite blast: units on pixel ring r are wounded or destroyed, then the terrain
// of that ring is changed. Ring 0 with a unit on the centre hex takes that unit alone.
void BlastRing(TExplosion* e, int32_t r) {
  const int32_t R = G().siberiterocket_range;
  const int32_t TD = G().siberiteexplosion_totaldestroyrange;
  TGathering g;
  pjednotka centre = UnitOn(e->x, e->y);
  if (r == 0 && centre) {
    g.Add(centre, 1000, false);
  } else if (R > 0) {
    auto consider = [&](pjednotka u) {
      if (!u->placed || (u->kind == kKindPerson && u->person.container)) return;
      if (HexDistance(e->x, e->y, u->x, u->y) > 100) return;
      const int32_t dist = SightDistance(u->x - e->x, u->y - e->y);
      if (PixelRingOf(dist) != r) return;
      // Weights are thousandths that shrink with distance. With R = 20 and a distance of 172,
      // (1720 - 172 + 86) * 1000 / 1720 gives 950.
      g.Add(u, RoundHalfEven((R * 86.0 - dist + 86) * 1000 / (R * 86.0)), false);
    };
    for (int32_t id = 1; id <= UnitCount; ++id)
      if (UnitTable[id]) consider(UnitTable[id]);
    // Crates are kept in their own list, so the table walk above is not enough.
    for (TCrateNode* n = CrateList; n; n = n->next) consider(n->unit);
  }
  // Beyond the total destruction range units are wounded by weight; within it they are destroyed
  // outright and the damage vector is not used.
  if (r > TD) {
    g.Deliver(e->damage, e->attackerSide, e->attacker, 1000, 1);
  } else {
    for (const TGathered& k : g.Units()) {
      if (!UnitStillExists(k.unit, k.id)) continue;
      pjednotka u = k.unit;
      if (ExplosionHooks.unitDestroyedStat) ExplosionHooks.unitDestroyedStat(u);
      Event(2, 1, u->id);
      // The driver is reported and destroyed first, while the vehicle can still be read to reach
      // him.
      if (u->kind == kKindVehicle && u->vehicle.driver) {
        pjednotka driver = u->vehicle.driver;
        Event(2, 1, driver->id);
        DestroyWithBody(driver);
      }
      // Later rings pass the attacker on to the wounds, so the pointer must be dropped before the
      // unit goes.
      if (u == e->attacker) e->attacker = nullptr;
      DestroyWithBody(u);
    }
  }

  if (r == 0) {
    if (!HexOnMap(e->x, e->y)) return;
    if (ObstacleRecord* o = HexAt(e->x, e->y).environment) {
      DestroyObstacle(o);
      // Reuses the direction field as a mark, which SiberiteExplosion reads on its last step to
      // decide on the full recomputation.
      e->dir = kExplObstacleDestroyed;
    }
    ClearCoverUnderHex(e->x, e->y);
    return;
  }
  for (int32_t k = r; k <= r + 3 && k <= kMaxMapReach; ++k)
    ForEachRingHex(e->x, e->y, k, [&](int x, int y) {
      if (!HexOnMap(x, y)) return;
      const int32_t D = SightDistance(x - e->x, y - e->y);
      if (PixelRingOf(D) != r) return;
      // At least 1, so the nearest hexes get the strongest effect and no more. At 4 steps the
      // cover is trampled by 50 and the height lowered by 3529; at 1 step by 100 and 30000.
      const int32_t kk = std::max(D / 86, 1);
      TrampleCoverAtHex(x, y, static_cast<int>(100 / std::sqrt(static_cast<double>(kk))));
      LowerHeightOffsetAtHex(x, y, RoundHalfEven(-60000.0 / (kk * kk + 1)));
      ObstacleRecord* o = HexAt(x, y).environment;
      // Obstacles inside the destruction range vanish; further out, up to the ruin range, they are
      // only turned into their burnt form.
      if (o && r <= TD) {
        DestroyObstacle(o);
        e->dir = kExplObstacleDestroyed;
      } else if (r < G().siberiterocket_ruinrange) {
        BurnEnvironmentAt(x, y);
      }
    });
}

void BurnEnvironmentAt(int32_t x, int32_t y) {
  if (!HexOnMap(x, y)) return;
  ObstacleRecord* o = HexAt(x, y).environment;
  using Sets = decltype(defenviroments.sets);
  // The set is looked up only after Contains has accepted the type, and types not marked as
  // destroyable stay as they are.
  if (!o || !Sets::Contains(o->type) || !defenviroments.sets[o->type].destroy) return;
  uint8_t type;
  switch (o->type) {
    case 4: type = 5; break;
    case 10: type = 31; break;
    case 22: type = 23; break;
    case 24: type = 25; break;
    default: type = 45; break;
  }
  o->type = type;
  NoteFireBlockersChanged();
  // The variant must fit the new type, so it is drawn from that type's count. Variants are
  // numbered from 1.
  const int32_t count = Sets::Contains(type) ? defenviroments.sets[type].count : 0;
  o->variant = static_cast<uint8_t>(1 + RandomStream15(count > 0 ? count : 0));
  if (ExplosionHooks.reloadEnvironmentPictures) ExplosionHooks.reloadEnvironmentPictures(o);
  RemoveSightSource(-1, x, y);
}

void AddEffectDisc(int32_t x, int32_t y, int32_t radius) {
  // Bounds the walk when a huge radius comes from the rules or a saved entry.
  radius = std::min(radius, kMaxMapReach);
  ForEachDiscHex(x, y, radius, [](int hx, int hy) {
    if (HexOnMap(hx, hy) && HexAt(hx, hy).effectCount < 255) {
      // The change is reported with the values before and after, so it has to come before the
      // increment. Hexes hold a count, not a flag, because discs may overlap.
      NoteEffectCountChange(HexAt(hx, hy).effectCount, static_cast<uint8_t>(HexAt(hx, hy).effectCount + 1));
      ++HexAt(hx, hy).effectCount;
    }
  });
}

// Must be called with the same centre and radius as the matching AddEffectDisc. Counts at zero are
// left alone and cannot wrap round to 255.
void RemoveEffectDisc(int32_t x, int32_t y, int32_t radius) {
  radius = std::min(radius, kMaxMapReach);
  ForEachDiscHex(x, y, radius, [](int hx, int hy) {
    if (HexOnMap(hx, hy) && HexAt(hx, hy).effectCount > 0) {
      NoteEffectCountChange(HexAt(hx, hy).effectCount, static_cast<uint8_t>(HexAt(hx, hy).effectCount - 1));
      --HexAt(hx, hy).effectCount;
    }
  });
}

// ---- charges -----------------------------------------------------------------------------------

void TickSpecialHexes() {
  if (StopAction()) return;
  // Every charge advances once per tick, wherever it stands in the table: sources, teleport
  // exits and markers between the charges are stepped over, and the entry that moves into the
  // place of a removed charge is looked at in the same walk.
  int32_t i = 1;
  while (i <= SpecialHexCount) {
    SpecialHexEntry& e = SpecialHexes[i];
    const uint8_t state = e.kind;
    // States from 156 up are a countdown that runs upwards and ends at 0: a charge set to 156
    // needs 100 ticks, one set to 200 needs 56.
    if (state >= 156) {
      e.kind = static_cast<uint8_t>(state == 255 ? 0 : state + 1);
    } else if (state == kSpecialFireNow) {
      const int32_t x = e.x, y = e.y;
      pjednotka owner = UnitById(e.owner);
      ClearCoverUnderHex(x, y);
      int32_t damage[3];
      ChargeDamage(owner, damage);
      // The blast is queued for the next tick. An owner that no longer exists is passed as null,
      // and the hit then has no attacker and side -1.
      ScheduleHitFrom(RuleTick() + 1, kExplCharge, owner, damage, x, y, 6);
      const int32_t before = SpecialHexCount;
      if (WorldRuleHooks.removeMine) WorldRuleHooks.removeMine(i);
      else RemoveMine(i);
      // After a removal another entry may stand at index i, so the index stays. If nothing was
      // removed it moves on, which keeps the walk from repeating forever.
      if (SpecialHexCount < before) continue;
    }
    ++i;
  }
}

// ---- saving ----------------------------------------------------------------------------------

void WriteExplosionList() {
  // An empty list leaves no trace in the save, not even the opening keyword.
  if (!ExplosionList) return;
  SaveWriteKeywordLine(kKwAttacks);
  SaveIndent();
  for (const TExplosion* e = ExplosionList; e; e = e->next) {
    // The stored pointer may be out of date between ticks. An attacker that is gone is written as
    // 0, while its old id and side are still saved at the end of the line.
    const bool live = e->attacker && UnitById(e->attackerId) == e->attacker;
    SaveWriteKeyword(kKwAttack);
    // The order of these eleven numbers is the file format: ReadEntries takes them by position, so
    // both must change together.
    for (int32_t v : {e->tick, int32_t{e->kind}, live ? int32_t{e->attacker->id} : 0, e->x, e->y,
                      int32_t{e->dir}, e->damage[0], e->damage[1], e->damage[2], e->attackerId,
                      e->attackerSide})
      SaveWriteInt(v);
    SaveNewLine();
  }
  SaveUnindent();
  SaveWriteKeywordLine(kKwEndOfAttacks);
}

namespace {

void FreeList(TExplosion* e) {
  while (e) {
    TExplosion* n = e->next;
    delete e;
    e = n;
  }
}

// Builds a list of its own up to the closing keyword and returns it; the live list is not touched,
// and the caller takes ownership.
TExplosion* ReadEntries() {
  TExplosion* head = nullptr;
  TExplosion** tail = &head;
  try {
    for (;;) {
      const int code = LoadReadKeyword();
      if (code == kKwEndOfAttacks) return head;
      if (code == UnknownKeywordCode) RaiseUnknownKeyword();
      if (code == EndOfStreamCode) RaiseKeywordExpected(KeywordText(kKwEndOfAttacks));
      if (code != kKwAttack) RaiseUnexpectedKeyword(code);
      int32_t v[11];
      for (int32_t& n : v) n = LoadReadInt();
      // Looks the attacker up by id, so the units must have been loaded before this list.
      pjednotka attacker = v[2] > 0 ? UnitById(v[2]) : nullptr;
      TExplosion* e = NewEntry(v[0], static_cast<uint8_t>(v[1]), attacker, v + 6, v[3], v[4],
                               static_cast<uint8_t>(v[5]), v[9], v[10]);
      // Kept in the saved order, so that hits due in the same tick run as they would have.
      *tail = e;
      tail = &e->next;
    }
  } catch (...) {
    // A failed read frees the entries made so far and passes the error on.
    FreeList(head);
    throw;
  }
}

}  // namespace

void ReadExplosionList() {
  // The entries are read in full before the old list is dropped, so an error while reading leaves
  // the current list as it was.
  TExplosion* entries = ReadEntries();
  ResetExplosions();
  ExplosionList = entries;
}

void ResetExplosions() {
  FreeList(ExplosionList);
  ExplosionList = nullptr;
  // Forgets the kept game speed too, or a blast in the next game could restore a speed from this
  // one.
  SavedGameSpeed = -1;
}

}  // namespace zk

namespace zk {

// Every slot of the table and whether it is filled.
THookSlots ExplosionHookSlots() {
  // The names are written out by hand, so a new hook appears in the report only once it is added
  // here.
  const auto& h = ExplosionHooks;
  return {
      {"woundUnit", HookSet(h.woundUnit)},
      {"damageUnitLives", HookSet(h.damageUnitLives)},
      {"setReactionFlag", HookSet(h.setReactionFlag)},
      {"sendUnitAway", HookSet(h.sendUnitAway)},
      {"stopAction", HookSet(h.stopAction)},
      {"gameSpeed", HookSet(h.gameSpeed)},
      {"setGameSpeed", HookSet(h.setGameSpeed)},
      {"setInGameVideo", HookSet(h.setInGameVideo)},
      {"raiseScriptEvent", HookSet(h.raiseScriptEvent)},
      {"unitDestroyedStat", HookSet(h.unitDestroyedStat)},
      {"startExplosion", HookSet(h.startExplosion)},
      {"launchShot", HookSet(h.launchShot)},
      {"reloadEnvironmentPictures", HookSet(h.reloadEnvironmentPictures)},
      {"hexUnderScreenPoint", HookSet(h.hexUnderScreenPoint)},
      {"playExclamation", HookSet(h.playExclamation)},
      {"playWeaponSpecialSound", HookSet(h.playWeaponSpecialSound)},
      {"weaponSoundPlaying", HookSet(h.weaponSoundPlaying)},
  };
}

// ---- the counts of the hexes with a lapser field or an effect (UHexFieldCounts.h) ----

namespace {

// Cached totals of hexes with a nonzero field. They are counted on the first question about a map
// and then kept up by the Note functions, so asking does not mean walking the map each time.
struct THexFieldCounts {
  bool counted = false;
  uint32_t serial = 0;  // the map counted (HexMapSerial)
  int64_t lapser = 0, effect = 0;
};

THexFieldCounts& HexFieldCounts() {
  static THexFieldCounts counts;
  return counts;
}

// The totals count only for the map they were taken from: a changed serial or no map makes them
// void.
bool HexFieldCountsHold(const THexFieldCounts& c) { return c.counted && c.serial == HexMapSerial && CurrentMap; }

THexFieldCounts& CurrentHexFieldCounts() {
  THexFieldCounts& c = HexFieldCounts();
  if (HexFieldCountsHold(c)) return c;
  c.lapser = c.effect = 0;
  ForEachMapHex([&c](int x, int y) {
    const HexRecord& h = HexAt(x, y);
    c.lapser += h.lapserField != 0;
    c.effect += h.effectCount != 0;
  });
  c.serial = HexMapSerial;
  // Without a map the totals stay marked as uncounted, so the next question counts again.
  c.counted = CurrentMap != nullptr;
  return c;
}

}  // namespace

void NoteLapserFieldChange(int16_t before, int16_t after) {
  THexFieldCounts& c = HexFieldCounts();
  // Only a change between zero and nonzero matters: 0 to 5 adds one, 5 to 7 nothing, 5 to 0 takes
  // one away. While the totals are void the change is ignored, since the next question recounts
  // everything.
  if (HexFieldCountsHold(c)) c.lapser += (after != 0) - (before != 0);
}

void NoteEffectCountChange(uint8_t before, uint8_t after) {
  THexFieldCounts& c = HexFieldCounts();
  if (HexFieldCountsHold(c)) c.effect += (after != 0) - (before != 0);
}

// For clearing the lapser fields of the whole map at once without reporting each hex. The effect
// total is left as it is.
void NoteLapserFieldsCleared() {
  THexFieldCounts& c = HexFieldCounts();
  if (HexFieldCountsHold(c)) c.lapser = 0;
}

// The first question after a map change walks the whole map; later ones read the total. The answer
// is right only if every write to the field is reported to the Note functions.
bool AnyLapserFieldHex() { return CurrentHexFieldCounts().lapser != 0; }
bool AnyEffectHex() { return CurrentHexFieldCounts().effect != 0; }

}  // namespace zk
