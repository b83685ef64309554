// Environment elements, the siberite rocket's banded blast, and mines and charges for scripts.
#include "engine/foundation/URandom.h"
#include "engine/script/SBuiltinKit.h"
#include "engine/script/SBuiltinSupport.h"
#include "engine/script/SFilterBuiltins.h"
#include "engine/script/SWaypoints.h"
#include "engine/script/SWorldBuiltins.h"
#include "engine/world/RuleTables.h"
#include "engine/world/UDamage.h"
#include "engine/world/UDestroy.h"
#include "engine/world/UExplosions.h"
#include "engine/world/UMoveData.h"
#include "engine/world/USight.h"
#include "engine/world/USpecialHexes.h"
#include "engine/world/UWorldHooks.h"

#include <algorithm>
#include <cstdlib>

namespace zk {
namespace blastbuiltins {

// Two pairs of numbers share a handler, which tells them apart by call.index: 347 with 348, and
// 349 with 350.
enum : int32_t {
  kReplaceEnvironment = 346, kRemoveEnvironment = 347, kRemoveEnvironmentWithoutRebuild = 348,
  kPlaceEnvironment = 349, kPlaceRandEnvironment = 350, kIsEnvironment = 351, kPlaceTreesToArea = 352,
  kListEnvironmentArea = 353, kPlaceEnvironmentList = 354, kRemoveEnvironmentArea = 355, kSiberiteRocket = 356,
  kPrepareSiberiteRocket = 357, kSiberiteExplosion = 358, kSendSiberiteRocket = 429, kMineExplosion = 453,
  kPlaceMine = 454, kLaunchMine = 455, kLaunchMineAtPos = 456, kViewMineAtPos = 457, kMineAtPos = 458,
  kMineOfUnit = 459, kRemoveMineOfUnit = 460, kPlaceMinesToArea = 511, kCheckMinesInArea = 512
};

// The band table: damage to people, vehicles and buildings in tenths of lives (-1 destroys), the
// ground lowering and level, and the environment effect (0 none, 1 burn, 2 destroy).
struct TBlastBand {
  int32_t people, vehicles, buildings, lowering, level, environment;
};
// Indexed directly by band, so row 0 is an empty filler and bands 1 to 10 run from the centre
// outwards. Code that reads a row must first keep the band within 1 to 10.
constexpr TBlastBand kBands[11] = {
    {}, {-1, -1, -1, 150, 400, 2}, {-1, 100, -1, 100, 360, 2}, {100, 95, 100, 67, 320, 1},
    {100, 90, 90, 44, 280, 1}, {90, 80, 75, 30, 240, 1}, {80, 60, 55, 20, 200, 1},
    {70, 45, 35, 13, 160, 1}, {60, 25, 15, 9, 120, 0}, {40, 5, 0, 6, 80, 0}, {20, 0, 0, 4, 40, 0},
};

// One mark for each unit number, 1 while the unit has still to be hit by the current blast.
// MarkUnitsForBlast sets the marks and BlastUnitsInBand clears them, so one blast hits a unit once
// although its bands are applied in separate calls.
uint8_t g_blastMarks[kMaxUnits + 1];

constexpr int32_t kFarRingLimit = 100;  // the length table reaches 100 hexes each way

int32_t TableBand(int32_t dx, int32_t dy) {
  // The table index is the offset plus 100, so offsets beyond 100 must not reach it. The 1000
  // returned for them lies past band 10 and makes the callers skip the hex.
  if (dx < -100 || dx > 100 || dy < -100 || dy > 100) return 1000;
  // Whole-number division makes each band 258 length units wide: a length of 257 gives band 1, 258
  // gives band 2 and 600 gives band 3.
  return HexLengthTable[dx + 100][dy + 100] / 3 / 86 + 1;
}

// The ring walk of radius j around (x, y): start j steps in direction 4, then j steps in each
// direction 0..5, visiting each hex before its step.
template <typename F>
void WalkRing(int32_t x, int32_t y, int32_t j, F&& f) {
  // The walk covers 6 * j hexes, for example 12 at radius 2, and none at radius 0. It does not
  // check the map, so the callback has to reject hexes outside it.
  int32_t cx = x + j * HexDX[4], cy = y + j * HexDY[4];
  for (int32_t d = 0; d < 6; ++d)
    for (int32_t s = 0; s < j; ++s) {
      f(cx, cy);
      cx += HexDX[d];
      cy += HexDY[d];
    }
}

void LowerNode(int32_t nx, int32_t ny, int32_t lowering, int32_t level) {
  FogNodeRecord* n = NodeAt(nx, ny);
  if (!n) return;
  // Cover never drops below 0, however often the node is lowered.
  SetNodeCoverHeight(*n, std::max(0, NodeCoverHeight(*n) - lowering));
  const int32_t magnitude = std::abs(level);
  // The hundredths of the level become a chance of one more step: 280 gives 2, or 3 in 80 of 100
  // draws. The draw is made even when the remainder is 0, so the use of the random stream does not
  // depend on the level.
  int32_t v = magnitude / 100 + (RandomStream14(100) < magnitude % 100 ? 1 : 0);
  if (level < 0) v = -v - 1;
  // Offsets are held within -3 to 3, so the level 400 of band 1 gives 4 and is cut to 3.
  n->heightOffset = static_cast<int8_t>(std::clamp(v, -3, 3));
  n->flags |= 1;
  FogRefreshNode(nx, ny);
}

void ChangeGround(int32_t x, int32_t y, const TBlastBand& band) {
  int32_t nx = 0, ny = 0;
  // A hex's ground is changed through three nodes: the one HexToNodeXY gives, the one at ny - 1
  // and the one at nx + 1. LowerNode passes over those that do not exist.
  HexToNodeXY(x, y, nx, ny);
  LowerNode(nx, ny, band.lowering, band.level);
  LowerNode(nx, ny - 1, band.lowering, band.level);
  LowerNode(nx + 1, ny, band.lowering, band.level);
}

void BurnElement(ObstacleRecord* o) {
  // The two arrays are read in parallel: type 2 becomes 33, 3 becomes 34, 27 becomes 30, and so
  // on. No resulting type is itself in kFrom, so burning an element a second time changes nothing.
  // Keep that true when adding types, since the blast may burn the same hex once for each band.
  static constexpr uint8_t kFrom[] = {2, 3, 27, 28, 29}, kTo[] = {33, 34, 30, 31, 32};
  for (size_t i = 0; i < sizeof kFrom; ++i)
    if (o->type == kFrom[i]) {
      o->type = kTo[i];
      if (ExplosionHooks.reloadEnvironmentPictures) ExplosionHooks.reloadEnvironmentPictures(o);
      return;
    }
}

// ---- environment ---------------------------------------------------------------------------------

const tdefenviroment* DefinedSet(int32_t set) {
  if (set < 1 || set > 99 || !defenviroments.sets[set].defined) return nullptr;
  return &defenviroments.sets[set];
}

int32_t RandomElement(int32_t set) {
  const tdefenviroment* s = DefinedSet(set);
  // An undefined or empty set still takes one draw and gives element 1.
  return 1 + RandomStream14(s && s->count > 0 ? s->count : 1);
}

// Creates one element as the script asks (no recomputation); false when refused.
bool CreateElement(int32_t x, int32_t y, int32_t set, int32_t element) {
  TEnvironmentCreate rec;
  rec.x = x;
  rec.y = y;
  // The record holds bytes, so the script's numbers are clamped rather than left to wrap: set 300
  // becomes 255, not 44.
  rec.set = static_cast<uint8_t>(std::clamp(set, 0, 255));
  const tdefenviroment* s = DefinedSet(set);
  // An element number past the end of a defined set falls back to the first element instead of
  // being refused.
  if (s && element > s->count) element = 1;
  rec.element = static_cast<uint8_t>(std::clamp(element, 0, 255));
  rec.checkElement = s && rec.element >= 1 && s->pictureOffsets[rec.element].x == 0 ? 1 : 0;
  // CreateObstacle runs only when the check allows it. Sight and movement data are left alone
  // here, so the caller recomputes them, once for a whole batch.
  return CanCreateEnvironment(rec) && CreateObstacle(rec) != nullptr;
}

// These passes cover the whole map, so the area removal calls this once after its last element and
// not for each one.
void RebuildAfterRemoval() {
  RecomputeAllHexCosts();
  RecomputeAllHexMix();
  RecomputeAllSight();
}

// Gives nil off the map as well as on an empty hex, so callers may pass a script's coordinates
// unchecked.
ObstacleRecord* ElementAt(int32_t x, int32_t y) { return HexOnMap(x, y) ? HexAt(x, y).environment : nullptr; }

void ReplaceEnvironmentBuiltin(TBuiltinCall& call) {
  const int32_t x = call.I(1), y = call.I(2);
  if (!HexOnMap(x, y)) return kit::Bool(call, false);
  if (ObstacleRecord* o = ElementAt(x, y)) DestroyObstacle(o);
  CreateElement(x, y, call.I(3), call.I(4));
  RecomputeMapMoveData();
  // True means that the hex lies on the map; it does not tell whether the new element was
  // accepted.
  kit::Bool(call, true);
}

void RemoveEnvironmentBuiltin(TBuiltinCall& call) {
  ObstacleRecord* o = ElementAt(call.I(1), call.I(2));
  if (!o) return kit::Bool(call, false);
  DestroyObstacle(o);
  // Number 348 leaves out this recomputation, which lets a script remove many elements without
  // paying for it each time.
  if (call.index == kRemoveEnvironment) RebuildAfterRemoval();
  kit::Bool(call, true);
}

void PlaceEnvironmentBuiltin(TBuiltinCall& call) {
  const int32_t x = call.I(1), y = call.I(2), set = call.I(3);
  if (!HexOnMap(x, y)) return kit::Bool(call, false);
  const int32_t element = call.index == kPlaceRandEnvironment ? RandomElement(set) : call.I(4);
  // The recomputation is skipped when nothing was created. The result below is true either way,
  // since it reports only that the hex is on the map.
  if (CreateElement(x, y, set, element)) {
    RecomputeAllSight();
    RecomputeMapMoveData();
  }
  kit::Bool(call, true);
}

void IsEnvironmentBuiltin(TBuiltinCall& call) { kit::Bool(call, ElementAt(call.I(1), call.I(2)) != nullptr); }

int32_t RingWeight(int32_t x, int32_t y, int32_t radius, bool (*counts)(int32_t, int32_t)) {
  int32_t sum = 0;
  // A counted hex weighs 120 divided by its ring: 120 next to the centre, 60 in ring 2, 40 in ring
  // 3. The centre is not counted, and a radius of 0 gives 0. A full ring therefore adds at most
  // 720.
  for (int32_t j = 1; j <= radius && j <= kFarRingLimit; ++j)
    WalkRing(x, y, j, [&](int32_t hx, int32_t hy) {
      if (HexOnMap(hx, hy) && counts(hx, hy)) sum += 120 / j;
    });
  return sum;
}

// Reads the hex without a map check; RingWeight tests HexOnMap before calling it.
bool HexHasElement(int32_t x, int32_t y) { return HexAt(x, y).environment != nullptr; }

// Up to 100 draws of a usable hex of the area; false when none came.
bool DrawUsableHex(int32_t area, int32_t& x, int32_t& y) {
  // The limit on draws keeps an area without usable hexes from looping for ever. After a false
  // result x and y hold the last rejected hex and must not be used.
  for (int32_t n = 0; n < 100; ++n) {
    RandomHexInArea(area, x, y);
    if (!IsHexOutsideOrUnusable(x, y)) return true;
  }
  return false;
}

void PlaceTreesToAreaBuiltin(TBuiltinCall& call) {
  const int32_t area = call.I(1), count = call.I(3), tries = call.I(4), radius = call.I(5);
  kit::Int(call, 0);
  if (count == 0 || !kit::AreaCells(area)) return;
  std::vector<int32_t> sets;
  // Undefined sets are dropped and at most 30 are kept. A set listed twice stays twice, which
  // doubles its chance in the draw below.
  for (int32_t s : ListIntegers(call.L(2)))
    if (DefinedSet(s) && sets.size() < 30) sets.push_back(s);
  if (sets.empty()) return;
  int32_t created = 0;
  for (int32_t n = 0; n < count; ++n) {
    // 10000 stands for no hex found yet. Each element goes to the least crowded of up to `tries`
    // random hexes.
    int32_t best = 10000, bx = 0, by = 0;
    // A hex with crowding 0 cannot be bettered, so the search ends there. A failed draw or an
    // occupied hex also uses up a try.
    for (int32_t t = 0; t < tries && best > 0; ++t) {
      int32_t x = 0, y = 0;
      if (!DrawUsableHex(area, x, y) || HexHasElement(x, y)) continue;
      const int32_t crowding = RingWeight(x, y, radius, HexHasElement);
      if (crowding < best) {
        best = crowding;
        bx = x;
        by = y;
      }
    }
    // When no try gave a hex, this element is given up, so the result may be lower than the count
    // asked for.
    if (best >= 10000) continue;
    const int32_t set = sets[static_cast<size_t>(RandomStream14(static_cast<int32_t>(sets.size())))];
    if (CreateElement(bx, by, set, RandomElement(set))) ++created;
  }
  // Done once after all the placements, because both passes go over the whole map.
  RecomputeAllSight();
  RecomputeMapMoveData();
  kit::Int(call, created);
}

// The elements of the map-object table standing on the area's hexes, in table order.
std::vector<ObstacleRecord*> ElementsInArea(const TAreaBitmap& a) {
  // The loops cover the area's bounding box; Contains then drops elements whose own hex is not in
  // the bitmap. Gathering them into a list first lets the caller destroy them without disturbing
  // the scan.
  std::vector<ObstacleRecord*> found;
  for (int32_t j = 0; j < a.height; ++j)
    for (int32_t i = 0; i < a.width; ++i)
      if (ObstacleRecord* o = ElementAt(a.x0 + i, a.y0 + j); o && a.Contains(o->x, o->y)) found.push_back(o);
  // The scan goes row by row, so the sort is what gives table order.
  std::sort(found.begin(), found.end(), [](const ObstacleRecord* l, const ObstacleRecord* r) { return l->index < r->index; });
  return found;
}

void ListEnvironmentAreaBuiltin(TBuiltinCall& call) {
  std::vector<TScriptValue> entries;
  if (const TAreaBitmap* a = kit::AreaCells(call.I(1)))
    for (const ObstacleRecord* o : ElementsInArea(*a)) entries.push_back(kit::IntList({o->x, o->y, o->type, o->variant}));
  // An unknown area gives an empty list, not an error.
  call.result = TScriptValue::List(std::move(entries));
}

void PlaceEnvironmentListBuiltin(TBuiltinCall& call) {
  int32_t created = 0;
  bool shortEntries = false, refused = false;
  const TScriptValue& list = call.L(1);
  for (int32_t i = 0; i < list.ListCount(); ++i) {
    const std::vector<int32_t> v = ListIntegers(list.ListElement(i));
    // An entry is [x, y, set] with an optional element. Shorter entries and values that are not
    // lists are skipped and remembered for the warning.
    if (v.size() < 3 || list.ListElement(i).Kind() != TValueKind::List) {
      shortEntries = true;
      continue;
    }
    // A hex off the map is passed over without a warning, unlike a refused element.
    if (!HexOnMap(v[0], v[1])) continue;
    if (CreateElement(v[0], v[1], v[2], v.size() >= 4 ? v[3] : RandomElement(v[2]))) ++created;
    else refused = true;
  }
  RecomputeAllSight();
  RecomputeMapMoveData();
  // Each kind of trouble is reported once after the loop, however many entries caused it.
  if (shortEntries) ReportScriptWarning(call.rt, call.thread, "PlaceEnvironmentList: list format error.");
  if (refused) ReportScriptWarning(call.rt, call.thread, "PlaceEnvironmentList: creating environment error.");
  kit::Int(call, created);
}

void RemoveEnvironmentAreaBuiltin(TBuiltinCall& call) {
  const TAreaBitmap* a = kit::AreaCells(call.I(1));
  if (!a) return kit::Bool(call, false);
  for (ObstacleRecord* o : ElementsInArea(*a)) DestroyObstacle(o);
  RebuildAfterRemoval();
  kit::Bool(call, true);
}

// ---- explosions ----------------------------------------------------------------------------------

void SiberiteRocketBuiltin(TBuiltinCall& call) {
  BlastBand(call.I(1), call.I(2), call.I(3));
  // The fourth argument is handed back untouched as the result.
  call.result = call.V(4);
}

// Has to run before the bands of a blast: without fresh marks, units hit by an earlier blast would
// be passed over.
void PrepareSiberiteRocketBuiltin(TBuiltinCall&) { MarkUnitsForBlast(); }

void SiberiteExplosionBuiltin(TBuiltinCall& call) {
  if (ExplosionHooks.startExplosion) ExplosionHooks.startExplosion(call.I(1), call.I(2), 6, false, false, true, 7);
}

void CopyTriple(const TDamageTriple& t, int32_t out[3]) {
  // The triple is counted from 1 and the output array from 0.
  for (int32_t i = 0; i < 3; ++i) out[i] = t[i + 1];
}

void SendSiberiteRocketBuiltin(TBuiltinCall& call) {
  const int32_t x = call.I(1), y = call.I(2);
  if (!HexOnMap(x, y)) return kit::Bool(call, false);
  int32_t damage[3];
  CopyTriple(defgameconstants.siberiteexplosion_damage, damage);
  ScheduleHitFrom(defgameconstants.siberiteexplosion_duration, kExplSiberite, nullptr, damage, x, y, 0);
  kit::Bool(call, true);
}

void MineExplosionBuiltin(TBuiltinCall& call) {
  const int32_t x = call.I(1), y = call.I(2);
  if (!HexOnMap(x, y)) return kit::Bool(call, false);
  if (ExplosionHooks.startExplosion) ExplosionHooks.startExplosion(x, y, 6, true, false, false, 5);
  ApplyImpactAt(nullptr, x, y);
  // Beyond the impact on the hex, a nonzero third argument also schedules a charge hit for the
  // current tick.
  if (call.I(3) != 0) ScheduleHitAt(RuleTick(), kExplCharge, nullptr, x, y, 6);
  kit::Bool(call, true);
}

// ---- mines and charges ---------------------------------------------------------------------------

bool ChargeAt(int32_t i, int32_t x, int32_t y) {
  const SpecialHexEntry& e = SpecialHexes[i];
  // The table also holds special hexes of other kinds, so matching coordinates alone do not make
  // an entry a charge.
  return e.x == x && e.y == y && IsChargeKind(e.kind);
}

bool MineAtHex(int32_t x, int32_t y) {
  for (int32_t i = 1; i <= SpecialHexCount; ++i)
    if (ChargeAt(i, x, y)) return true;
  return false;
}

// A charge laid by the script has no unit that laid it. A charge that fires by itself has no owner
// (0). One that waits for its trigger belongs to the side, so that its allies and the sides that
// spotted it do not set it off: its owner holds -(side + 1), which names no unit, so the blast
// credits nobody.
int16_t ScriptChargeOwner(int32_t side) { return static_cast<int16_t>(-(side + 1)); }

int32_t PlaceMineAt(int32_t x, int32_t y, int32_t side, int32_t delay) {
  if (!HexOnMap(x, y) || !kit::ValidSide(side)) return 0;
  if (delay != 0) {
    // A delay of either sign counts by its size, up to 100 ticks, and is stored as 256 minus the
    // ticks: 30 gives 226, and 250 is cut to 100 and gives 156. The stored byte thus stays within
    // 156 to 255.
    const int32_t ticks = std::min(std::abs(delay), 100);
    // The new charge is expected at entry 1, so its owner must be set before anything else is
    // added to the table. A charge with a delay answers 0 to the script even when it was laid.
    if (AddMine(x, y, side, static_cast<uint8_t>(256 - ticks))) SpecialHexes[1].owner = 0;
    return 0;
  }
  const int32_t laid = AddTimedCharge(x, y, side);
  if (laid) SpecialHexes[1].owner = ScriptChargeOwner(side);
  return laid;
}

void PlaceMineBuiltin(TBuiltinCall& call) { kit::Int(call, PlaceMineAt(call.I(1), call.I(2), call.I(3), call.I(4))); }

void LaunchMineBuiltin(TBuiltinCall& call) {
  const int32_t n = call.I(1);
  // The script passes a table position, so both the range and the kind are checked before the
  // entry is touched.
  if (n < 1 || n > SpecialHexCount || !IsChargeKind(SpecialHexes[n].kind)) return kit::Bool(call, false);
  // Only the kind is changed here; the explosion does not happen within this call.
  SpecialHexes[n].kind = kSpecialFireNow;
  kit::Bool(call, true);
}

bool LaunchMinesAt(int32_t x, int32_t y, int32_t side) {
  if (!HexOnMap(x, y) || !kit::ValidSide(side)) return false;
  // Knowledge of charges is kept by sight group, so a side can set off what its whole group has
  // spotted. Charges on the hex that the group does not know are left alone.
  const int32_t group = RuleSightGroup(side);
  bool any = false;
  for (int32_t i = 1; i <= SpecialHexCount; ++i)
    if (ChargeAt(i, x, y) && SpecialHexes[i].known[group]) {
      SpecialHexes[i].kind = kSpecialFireNow;
      any = true;
    }
  return any;
}

void LaunchMineAtPosBuiltin(TBuiltinCall& call) { kit::Bool(call, LaunchMinesAt(call.I(1), call.I(2), call.I(3))); }

void ViewMineAtPosBuiltin(TBuiltinCall& call) {
  const int32_t x = call.I(1), y = call.I(2), side = call.I(3);
  if (!HexOnMap(x, y) || !kit::ValidSide(side)) return kit::Bool(call, false);
  bool any = false;
  for (int32_t i = 1; i <= SpecialHexCount; ++i)
    if (ChargeAt(i, x, y)) {
      // Makes the charge known to the side's whole sight group, after which LaunchMinesAt can fire
      // it for a side of that group.
      SpecialHexes[i].known[RuleSightGroup(side)] = 1;
      any = true;
    }
  kit::Bool(call, any);
}

void MineAtPosBuiltin(TBuiltinCall& call) {
  kit::Bool(call, HexOnMap(call.I(1), call.I(2)) && MineAtHex(call.I(1), call.I(2)));
}

int32_t LaidCharge(int32_t id) {
  const tclovek* p = kit::ArgUnit(id);
  // The person's charge field is a position in SpecialHexes, so a value past the current count is
  // treated as no charge.
  if (!IsPersonUnit(p) || p->person.charge <= 0 || p->person.charge > SpecialHexCount) return 0;
  return p->person.charge;
}

void MineOfUnitBuiltin(TBuiltinCall& call) {
  const int32_t n = LaidCharge(call.I(1));
  if (n == 0) return kit::Int(call, 0);
  // The answer is a pair of coordinates when there is a charge and the plain integer 0 when there
  // is none.
  call.result = HexPairValue(SpecialHexes[n].x, SpecialHexes[n].y);
}

void RemoveMineOfUnitBuiltin(TBuiltinCall& call) {
  const int32_t n = LaidCharge(call.I(1));
  if (n == 0) return kit::Bool(call, false);
  RemoveMine(n);
  kit::Bool(call, true);
}

bool HexWithoutCharge(int32_t x, int32_t y) { return !MineAtHex(x, y); }

void PlaceMinesToAreaBuiltin(TBuiltinCall& call) {
  const int32_t area = call.I(1), count = call.I(2), radius = call.I(3);
  // This is the result in every case; the number of charges laid is not reported.
  kit::Int(call, 0);
  if (count == 0 || !kit::AreaCells(area)) return;
  for (int32_t n = 0; n < count; ++n) {
    int32_t x = 0, y = 0;
    // A failed draw or a hex that already has a charge uses up one of the count, so fewer charges
    // may be laid than asked.
    if (!DrawUsableHex(area, x, y) || MineAtHex(x, y)) continue;
    if (RingWeight(x, y, radius, HexWithoutCharge) < 10000) PlaceMineAt(x, y, call.I(4), call.I(5));
  }
}

// The side a charge belongs to: the side of the unit that laid it, or the script's side for its
// triggered charges; -1 for a charge of nobody.
int32_t ChargeSide(const SpecialHexEntry& e) {
  // Undoes ScriptChargeOwner: owner -1 gives side 0 and -9 gives side 8. Anything lower names no
  // valid side and gives -1.
  if (e.owner < 0) return -e.owner - 1 <= 8 ? -e.owner - 1 : -1;
  const tclovek* owner = kit::ArgUnit(e.owner);
  return owner ? owner->side : -1;
}

void CheckMinesInAreaBuiltin(TBuiltinCall& call) {
  for (int32_t id : FilterUnitsInArea(call.I(1), call.L(2), &call)) {
    const tclovek* u = kit::ArgUnit(id);
    if (!kit::StandsByItself(u)) continue;
    int32_t last = 0;
    // When several charges lie on one hex, the last in the table decides whose charge it is.
    for (int32_t i = 1; i <= SpecialHexCount; ++i)
      if (ChargeAt(i, u->x, u->y)) last = i;
    if (last == 0) continue;
    const SpecialHexEntry& e = SpecialHexes[last];
    const int32_t side = ChargeSide(e);
    if (side >= 0) {
      // A unit of the charge's own side is passed over. For another side, LaunchMinesAt fires the
      // charges on the hex that the owning side's group knows, which may be more than the one
      // found above.
      if (u->side != side) LaunchMinesAt(u->x, u->y, side);
      continue;
    }
    // A charge of the script fires under any unit whose side does not know it.
    if (!e.known[RuleSightGroup(u->side)])
      for (int32_t i = 1; i <= SpecialHexCount; ++i)
        if (ChargeAt(i, u->x, u->y)) SpecialHexes[i].kind = kSpecialFireNow;
  }
  kit::Int(call, 1);
}

}  // namespace blastbuiltins

// Same band formula as TableBand, but the length is computed instead of looked up, so offsets
// beyond 100 hexes are allowed.
int32_t BlastBandOf(int32_t dx, int32_t dy) { return HexOffsetPixelLength(dx, dy) / 3 / 86 + 1; }

void MarkUnitsForBlast() {
  // Writes every entry, so marks left by an earlier blast are cleared as well. Units created after
  // this call are not hit unless their number was already marked.
  for (int32_t id = 0; id <= kMaxUnits; ++id) blastbuiltins::g_blastMarks[id] = UnitById(id) ? 1 : 0;
}

void BlastUnitsInBand(int32_t x, int32_t y, int32_t b) {
  if (b < 1 || b > 10) return;
  const blastbuiltins::TBlastBand& band = blastbuiltins::kBands[b];
  for (int32_t id = 1; id <= UnitCount && id <= kMaxUnits; ++id) {
    pjednotka u = UnitTable[id];
    if (!u || !blastbuiltins::g_blastMarks[id] || !u->placed) continue;
    // Units nearer than band b are hit too if still marked. Called in rising order, each unit gets
    // the row of its own band; a blast begun at band 4 gives row 4 to everything within bands 1 to
    // 4.
    if (BlastBandOf(u->x - x, u->y - y) > b) continue;
    // Cleared even when the row holds no damage for the kind, as for buildings in band 9, so the
    // unit is finished with for this blast.
    blastbuiltins::g_blastMarks[id] = 0;
    int32_t v = 0;
    if (u->kind == kKindPerson) v = band.people;
    else if (u->kind == kKindVehicle) v = band.vehicles;
    else if (u->kind == kKindBuilding) v = band.buildings;
    else continue;
    // The value -1 destroys the unit outright; others are passed on times ten, so 95 becomes 950.
    if (v == -1) destroy_unit(u, true, false);
    else if (v != 0) DamageUnitLives(u, 10 * v, -1, false);
  }
}

void BlastTerrainBand(int32_t x, int32_t y, int32_t b) {
  // Rings are walked outwards until one has no map hex within band 10, which normally ends the
  // loop well before the limit.
  for (int32_t ring = 1; ring <= blastbuiltins::kFarRingLimit; ++ring) {
    bool near = false;
    blastbuiltins::WalkRing(x, y, ring, [&](int32_t hx, int32_t hy) {
      if (IsHexOutsideMap(hx, hy)) return;
      const int32_t band = blastbuiltins::TableBand(hx - x, hy - y);
      if (band > 10) return;
      near = true;
      // Only the ground depends on the band asked for. The environment effect below follows the
      // hex's own band on every call, which does no harm when repeated, as burnt types do not burn
      // again and the hex is read afresh.
      if (band == b) blastbuiltins::ChangeGround(hx, hy, blastbuiltins::kBands[band]);
      ObstacleRecord* o = HexAt(hx, hy).environment;
      if (!o) return;
      if (blastbuiltins::kBands[band].environment == 1) blastbuiltins::BurnElement(o);
      else if (blastbuiltins::kBands[band].environment == 2) DestroyObstacle(o);
    });
    if (!near) break;
  }
}

void BlastBand(int32_t x, int32_t y, int32_t band) {
  // Units are dealt with before the ground and the elements of the band change.
  BlastUnitsInBand(x, y, band);
  BlastTerrainBand(x, y, band);
}

void RegisterBlastBuiltins() {
  using namespace blastbuiltins;
  RegisterBuiltinHandler(kReplaceEnvironment, ReplaceEnvironmentBuiltin);
  RegisterBuiltinHandler(kRemoveEnvironment, RemoveEnvironmentBuiltin);
  RegisterBuiltinHandler(kRemoveEnvironmentWithoutRebuild, RemoveEnvironmentBuiltin);
  RegisterBuiltinHandler(kPlaceEnvironment, PlaceEnvironmentBuiltin);
  RegisterBuiltinHandler(kPlaceRandEnvironment, PlaceEnvironmentBuiltin);
  RegisterBuiltinHandler(kIsEnvironment, IsEnvironmentBuiltin);
  RegisterBuiltinHandler(kPlaceTreesToArea, PlaceTreesToAreaBuiltin);
  RegisterBuiltinHandler(kListEnvironmentArea, ListEnvironmentAreaBuiltin);
  RegisterBuiltinHandler(kPlaceEnvironmentList, PlaceEnvironmentListBuiltin);
  RegisterBuiltinHandler(kRemoveEnvironmentArea, RemoveEnvironmentAreaBuiltin);
  RegisterBuiltinHandler(kSiberiteRocket, SiberiteRocketBuiltin);
  RegisterBuiltinHandler(kPrepareSiberiteRocket, PrepareSiberiteRocketBuiltin);
  RegisterBuiltinHandler(kSiberiteExplosion, SiberiteExplosionBuiltin);
  RegisterBuiltinHandler(kSendSiberiteRocket, SendSiberiteRocketBuiltin);
  RegisterBuiltinHandler(kMineExplosion, MineExplosionBuiltin);
  RegisterBuiltinHandler(kPlaceMine, PlaceMineBuiltin);
  RegisterBuiltinHandler(kLaunchMine, LaunchMineBuiltin);
  RegisterBuiltinHandler(kLaunchMineAtPos, LaunchMineAtPosBuiltin);
  RegisterBuiltinHandler(kViewMineAtPos, ViewMineAtPosBuiltin);
  RegisterBuiltinHandler(kMineAtPos, MineAtPosBuiltin);
  RegisterBuiltinHandler(kMineOfUnit, MineOfUnitBuiltin);
  RegisterBuiltinHandler(kRemoveMineOfUnit, RemoveMineOfUnitBuiltin);
  RegisterBuiltinHandler(kPlaceMinesToArea, PlaceMinesToAreaBuiltin);
  RegisterBuiltinHandler(kCheckMinesInArea, CheckMinesInAreaBuiltin);
}

}  // namespace zk
