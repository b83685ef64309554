/*
 * Derives from terrain, ground cover and environment elements what a step onto a hex costs. Each
 * hex stores results that build on one another: zone, then block flags, then grass mix, then step
 * classes, and a recomputation must keep that order. The step functions then mostly just look up a
 * table filled at program start with the stored class. In their results 0 means the step is
 * impossible, and the unit variants return -1 where other units are in the way.
 */
#include "engine/world/UMoveData.h"

#include <cmath>

#include "engine/world/RuleTables.h"
#include "engine/world/UHexGeometry.h"
#include "engine/world/U_Map.h"

namespace zk {

// Indexed by ground type. 0 makes the ground impassable, and a higher number makes steps dearer,
// not faster: type 8 costs three times as much as type 1.
int32_t GroundSpeed[21] = {0, 1, 1, 0, 0, 2, 0, 1, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
// In tenths, by steepness and by the angle between travel and slope direction; travelling along
// the slope direction costs most.
uint8_t SlopeFactor[7][4] = {{10, 10, 10, 10}, {13, 12, 10, 7}, {16, 14, 12, 9}, {20, 18, 14, 12},
                             {24, 21, 16, 14}, {0, 0, 0, 0},     {0, 0, 0, 0}};
int32_t CoverHigh[16], CoverLow[16];
int16_t CrossCost[6][56][65];
int16_t StepCost[8][1217];
// Percent by movement class and slope class: column 0 is level, 1 to 9 climb, 10 to 18 descend. A
// 0 yields step cost 0, so that class cannot take the slope.
int32_t StepPercent[8][19] = {
    {},
    {100, 120, 160, 160, 220, 0, 0, 0, 0, 0, 90, 120, 80, 130, 0, 0, 0, 0, 0},
    {100, 110, 130, 130, 150, 150, 200, 200, 250, 0, 90, 120, 80, 130, 90, 150, 110, 180, 0},
    {100, 120, 160, 160, 220, 0, 0, 0, 0, 0, 90, 120, 80, 130, 0, 0, 0, 0, 0},
    {100, 110, 130, 130, 150, 150, 200, 170, 250, 0, 90, 120, 80, 130, 90, 150, 110, 180, 0},
    {100, 120, 160, 160, 220, 0, 0, 0, 0, 0, 90, 120, 80, 130, 0, 0, 0, 0, 0},
    {130, 150, 170, 170, 200, 200, 270, 270, 330, 0, 120, 160, 110, 170, 120, 200, 150, 240, 0},
    {100, 100, 100, 100, 100, 0, 0, 0, 0, 0, 100, 100, 100, 100, 0, 0, 0, 0, 0},
};

bool MapLoadingFlag = false;
TMapRefreshHooks MapRefreshHooks;

// The three refresh calls do nothing while their hook is unset, so the move data can be computed
// without a display.
void RefreshFogDisplay() {
  if (MapRefreshHooks.refreshFogDisplay) MapRefreshHooks.refreshFogDisplay();
}
void RefreshFogNode(int nx, int ny) {
  if (MapRefreshHooks.refreshFogNode) MapRefreshHooks.refreshFogNode(nx, ny);
}
void RefreshFogNodesAroundHex(int x, int y) {
  if (MapRefreshHooks.refreshFogNodesAroundHex) MapRefreshHooks.refreshFogNodesAroundHex(x, y);
}

namespace {

// Relation of a travel direction to a slope direction: 0 same, 1 at 60, 2 at 120, 3 opposite.
int SlopeRelation(int t, int s) {
  static constexpr int kFold[6] = {0, 1, 2, 3, 2, 1};
  return kFold[(t - s + 6) % 6];
}

}  // namespace

// Works the factor tables into ready costs. A later change to SlopeFactor or StepPercent has no
// effect until this runs again.
void InitMoveTables() {
  for (int l = 0; l < 16; ++l) {
    CoverHigh[l] = 100 + 6 * l;
    CoverLow[l] = 100 + 2 * l;
  }
  for (auto& a : CrossCost)
    for (auto& b : a)
      for (auto& c : b) c = 0;
  for (int t = 0; t < 6; ++t)
    for (int j = 0; j <= 6; ++j)
      for (int s = 0; s < 6; ++s)
        for (int m = 0; m < 4; ++m)
          for (int l = 0; l < 16; ++l) {
            const double cover = CoverLow[l] + static_cast<double>(CoverHigh[l] - CoverLow[l]) * m / 3;
            // Level bare ground gives 100 * 10 / 10 * 0.25 = 25. With l = 5, m = 3, steepness 1
            // and travel along the slope it is 130 * 13 / 10 * 0.25 = 42.25, stored as 42.
            const double v = cover * SlopeFactor[j][SlopeRelation(t, s)] / 10 * 0.25;
            CrossCost[t][j * 8 + s][m * 16 + l] = static_cast<int16_t>(std::nearbyint(v));
          }
  for (auto& a : StepCost)
    for (auto& c : a) c = 0;
  for (int cls = 1; cls <= 7; ++cls)
    for (int j = 0; j <= 18; ++j)
      for (int k = 1; k <= 20; ++k)
        StepCost[cls][j * 64 + k] =
            static_cast<int16_t>(std::nearbyint(StepPercent[cls][j] * 0.25 * k / 4));
}

namespace {
const bool kMoveTablesReady = (InitMoveTables(), true);

bool HasElement(int x, int y) { return HexOnMap(x, y) && HexAt(x, y).environment != nullptr; }

template <typename F>
void ForEachSquareHex(int x, int y, int a, F&& f) {
  for (int r = y - a; r <= y + a; ++r)
    for (int c = x - a; c <= x + a; ++c)
      if (HexOnMap(c, r)) f(c, r);
}

// The outermost ring of hexes gets 4, the ring inside it 2 and the rest 1.
void ComputeZones() {
  const HexGrid* g = CurrentMap;
  ForEachMapHex([g](int x, int y) {
    uint8_t zone = 1;
    if (y == g->firstRow || y == g->lastRow || x == g->firstCol[y] || x == g->lastCol[y]) zone = 4;
    else if (y == g->firstRow + 1 || y == g->lastRow - 1 || x == g->firstCol[y] + 1 ||
             x == g->lastCol[y] - 1)
      zone = 2;
    HexAt(x, y).zone = zone;
  });
}

// Value 2 marks a hex beside the rim or beside an element, and 10 adds another bit for a hex that
// is itself on the rim or holds an element. The step classes test both with a mask of 3. An
// element that comes or goes therefore changes its neighbours' flags too.
void ComputeBlockFlags(int x, int y) {
  HexRecord& h = HexAt(x, y);
  uint8_t f = 0;
  if (h.zone == 2) f = 2;
  else if (h.zone == 4) f = 10;
  if (h.environment) f |= 10;
  for (int d = 0; d < 6; ++d)
    if (HasElement(x + HexDX[d], y + HexDY[d])) f |= 2;
  h.blockFlags = f;
}

int GroundSpeedOf(const HexRecord& h) { return h.ground <= 20 ? GroundSpeed[h.ground] : 0; }

void ComputeGrassMix(int x, int y) {
  HexRecord& h = HexAt(x, y);
  if (GroundSpeedOf(h) <= 0) {
    h.grassMix = kMixImpassable;
    return;
  }
  int nx, ny;
  HexToNodeXY(x, y, nx, ny);
  int l = 0, m = 0;
  for (int d = 0; d < 7; ++d) {
    const FogNodeRecord* n = NodeAt(nx + HexDX[d], ny + HexDY[d]);
    if (!n) continue;
    const int w = d == 6 ? 3 : 1;
    l += w * (n->cover & 15);
    m += w * (n->cover2 >> 6);
  }
  // Mean over nine shares, the centre node weighing 3, with the low four bits for cover and the
  // next two for m. Centre cover 12 and corners 6 give 72 / 9 = 8; with m = 2 the mix is 8 + 32 =
  // 40. A missing node counts as 0.
  h.grassMix = static_cast<uint8_t>(l / 9 + 16 * (m / 9));
}

// Rates a step for a mover that needs the hex and its whole surroundings: one impassable neighbour
// blocks all seven entries. It reads the neighbours' grassMix, which must be up to date.
void ComputeStepClasses(int x, int y) {
  HexRecord& h = HexAt(x, y);
  bool blocked = (h.blockFlags & 3) != 0;
  int speedSum = 0, count = 0;
  for (int d = 0; d < 7 && !blocked; ++d) {
    const int cx = x + HexDX[d], cy = y + HexDY[d];
    if (!HexOnMap(cx, cy)) continue;
    const HexRecord& n = HexAt(cx, cy);
    if (n.grassMix == kMixImpassable) blocked = true;
    speedSum += GroundSpeedOf(n);
    ++count;
  }
  if (blocked) {
    for (auto& s : h.stepClass) s = kStepBlocked;
    return;
  }
  // The hex itself is among those counted, so count is at least 1 here.
  const int k = speedSum * 4 / count;
  // Turning on the spot: the steepest neighbour.
  int turn = 0;
  for (int d = 0; d < 6; ++d) {
    const int cx = x + HexDX[d], cy = y + HexDY[d];
    if (!HexOnMap(cx, cy)) continue;
    const int s = SlopeSteepness(HexAt(cx, cy).slope);
    if (s > 0 && 2 * s - 1 > turn) turn = 2 * s - 1;
  }
  h.stepClass[6] = static_cast<uint16_t>(k + 64 * (turn < 9 ? turn : 9));
  for (int e = 0; e < 6; ++e) {
    int up = 0, down = 0;
    for (int d = 0; d < 7; ++d) {
      const int cx = x + HexDX[d], cy = y + HexDY[d];
      if (!HexOnMap(cx, cy)) continue;
      const uint8_t slope = HexAt(cx, cy).slope;
      const int s = SlopeSteepness(slope);
      if (s <= 0) continue;
      const int rel = (SlopeDirection(slope) - e + 6) % 6;
      // Odd classes are slopes met head on, even ones slopes met at an angle: steepness 2 gives 3
      // straight up and 4 when 60 degrees off.
      if (rel == 0) up = MaxInt(up, 2 * s - 1);
      else if (rel == 1 || rel == 5) up = MaxInt(up, 2 * s);
      else if (rel == 2 || rel == 4) down = MaxInt(down, 2 * s);
      else down = MaxInt(down, 2 * s - 1);
    }
    int cls;
    // Descents follow the nine climbs, so down = 4 becomes 13. On a tie the climb decides.
    if (up < down) cls = down < 10 ? down + 9 : 18;
    else cls = MinInt(up, 9);
    h.stepClass[e] = static_cast<uint16_t>(k + 64 * cls);
  }
}

bool IsRunOverGround(uint8_t g) { return g == 4 || g == 5 || g == 8; }

int StepCostOf(int cls, uint16_t stepClass) {
  if (cls < 1 || cls > 7 || stepClass > kStepBlocked) return 0;
  return StepCost[cls][stepClass];
}

// Vehicles that push over environment elements: ClearingStepCost and HeavyStepCost.
int PushingStepCost(int x, int y, int cls, int d, bool clearing, int facing) {
  if (d < 0 || d > 6) return 0;
  const int nx = x + HexDX[d], ny = y + HexDY[d];
  if (!HexOnMap(nx, ny)) return 0;
  const HexRecord& n = HexAt(nx, ny);
  if (n.blocked || n.zone < 1 || n.zone > 3) return 0;
  // A hex with no obstacle on or beside it costs the same as for other vehicles; the rest deals
  // with pushing.
  if ((n.blockFlags & 3) == 0) return StepCostOf(cls, n.stepClass[d]);
  bool found = false;
  int cost = 0;
  if (n.environment && ElementCanBeRunOver(n.environment)) {
    found = true;
    cost = 25;
  } else {
    for (int k = 0; k < 6; ++k) {
      const int cx = nx + HexDX[k], cy = ny + HexDY[k];
      if (IsHexOutsideOrUnusable(cx, cy)) continue;
      const ObstacleRecord* e = HexAt(cx, cy).environment;
      if (!e) continue;
      // A single neighbouring element that cannot be run over forbids the step, whatever the
      // others are.
      if (!ElementCanBeRunOver(e)) return 0;
      found = true;
      if (clearing) cost = (d == 6 || d == facing) ? 35 : 50;
      else cost = 75;
    }
  }
  // If no element was found, the hex is blocked by its place near the rim, and pushing does not
  // help.
  return (found && n.grassMix != kMixImpassable) ? cost : 0;
}

}  // namespace

bool ElementCanBeRunOver(const ObstacleRecord* e) {
  if (!e || !defenviroments.sets.Contains(e->type)) return false;
  return defenviroments.sets[e->type].destroy;
}

void RecomputeAllHexCosts() { ForEachMapHex(ComputeBlockFlags); }

// Two full passes are needed, because a step class reads the mix of neighbours that a single pass
// might not have reached yet.
void RecomputeAllHexMix() {
  ForEachMapHex(ComputeGrassMix);
  ForEachMapHex(ComputeStepClasses);
}

void RecomputeMapMoveData() {
  ComputeZones();
  RecomputeAllHexCosts();
  RecomputeAllHexMix();
  RefreshFogDisplay();
}

// Neighbours keep their step classes even if this hex became passable or impassable;
// RecomputeMoveDataAround covers them.
void RecomputeHexMoveData(int x, int y) {
  if (!HexOnMap(x, y)) return;
  ComputeGrassMix(x, y);
  ComputeStepClasses(x, y);
}

void RecomputeMoveDataAround(int x, int y, int r) {
  ForEachDiscHex(x, y, r, [](int cx, int cy) {
    if (HexOnMap(cx, cy)) ComputeGrassMix(cx, cy);
  });
  // One ring wider than the mix, as hexes just outside the radius read mixes that have changed.
  // Block flags are not touched.
  ForEachDiscHex(x, y, r + 1, [](int cx, int cy) {
    if (HexOnMap(cx, cy)) ComputeStepClasses(cx, cy);
  });
}

void RecomputeBlockFlagsInSquare(int x, int y, int a) { ForEachSquareHex(x, y, a, ComputeBlockFlags); }

// Both passes cover the same square, so it must reach at least one hex beyond the change. Changed
// elements need RecomputeBlockFlagsInSquare first.
void RecomputeMoveDataInSquare(int x, int y, int a) {
  ForEachSquareHex(x, y, a, ComputeGrassMix);
  ForEachSquareHex(x, y, a, ComputeStepClasses);
}

// Cost of going from (x, y) to its neighbour in direction d, or of turning on the spot with d = 6.
int HexStepCost(int x, int y, int d, int cls) {
  if (d < 0 || d > 6) return 0;
  const int nx = x + HexDX[d], ny = y + HexDY[d];
  if (!HexOnMap(nx, ny)) return 0;
  const HexRecord& n = HexAt(nx, ny);
  if ((n.blockFlags & 3) != 0 || n.blocked) return 0;
  // Class 7 pays a flat 25 on ground types 4, 5 and 8, whatever the slope.
  if (cls == 7 && IsRunOverGround(n.ground)) return 25;
  const int cost = StepCostOf(cls, n.stepClass[d]);
  if (cost != 0 || cls != 7) return cost;
  // Where class 7 finds no normal step, it may still pass at 50 if a hex around the target has
  // such ground and none of them holds a unit or element.
  bool amphibious = false;
  for (int k = 0; k < 6; ++k) {
    const int cx = nx + HexDX[k], cy = ny + HexDY[k];
    if (!HexOnMap(cx, cy)) continue;
    const HexRecord& m = HexAt(cx, cy);
    if (m.unit || m.environment) return 0;
    if (IsRunOverGround(m.ground)) amphibious = true;
  }
  return amphibious ? 50 : 0;
}

// Takes the class before the direction, whereas HexStepCost has them the other way round.
int ClearingStepCost(const tclovek*, int x, int y, int cls, int facing, int d) {
  return PushingStepCost(x, y, cls, d, true, facing);
}

int HeavyStepCost(const tclovek*, int x, int y, int cls, int d) {
  return PushingStepCost(x, y, cls, d, false, 0);
}

int HexEntryCost(int x, int y, int d) {
  if (!HexOnMap(x, y)) return 0;
  if (HexAt(x, y).unit) return -1;
  return HexMoveCost(x, y, d);
}

bool CanStandOnHex(int x, int y) {
  if (!HexOnMap(x, y)) return false;
  const HexRecord& h = HexAt(x, y);
  if (h.environment || h.unit) return false;
  // During map loading the move cost is not asked, so only an element or a unit makes a hex unfit.
  return MapLoadingFlag || HexMoveCost(x, y, 6) != 0;
}

// Units that are not vehicles get class 0, for which the step cost tables give no passage.
int UnitMoveClass(const tclovek* u) { return u && u->kind == kKindVehicle ? u->vehicle.movementType : 0; }

namespace {

int OccupiedOrOff(int tx, int ty) {
  if (!HexOnMap(tx, ty)) return 0;
  const HexRecord& t = HexAt(tx, ty);
  return (t.unit || t.nearUnitDirs) ? -1 : 1;
}

}  // namespace

// The cost comes from the step out of (x, y), while occupancy is tested at (tx, ty), which the
// caller chooses separately.
int UnitStepCost(const tclovek* u, int x, int y, int d, int tx, int ty) {
  if (!HexOnMap(x, y)) return 0;
  const int occ = OccupiedOrOff(tx, ty);
  if (occ <= 0) return occ;
  return HexStepCost(x, y, d, UnitMoveClass(u));
}

int HeavyUnitStepCost(const tclovek* u, int x, int y, int d, int tx, int ty) {
  if (!HexOnMap(x, y)) return 0;
  const int occ = OccupiedOrOff(tx, ty);
  if (occ <= 0) return occ;
  return HeavyStepCost(u, x, y, UnitMoveClass(u), d);
}

// Tries the step for the centre and its six neighbours and takes the dearest. An impossible hex
// outweighs an occupied one: 25, 75 and -1 give -1, but a 0 among them gives 0.
int BigUnitStepCost(const tclovek* u, int x, int y, int d, int tx, int ty) {
  bool anyOccupied = false;
  int largest = 0;
  for (int k = 0; k < 7; ++k) {
    const int c = HeavyUnitStepCost(u, x + HexDX[k], y + HexDY[k], d, tx + HexDX[k], ty + HexDY[k]);
    if (c == 0) return 0;
    if (c == -1) anyOccupied = true;
    else if (c > largest) largest = c;
  }
  return anyOccupied ? -1 : largest;
}

// Rounds 7 * cost / speed up: cost 25 at speed 10 gives 174 / 10 + 1 = 18. Speed 0 gets a very
// long time instead of a division by zero.
int StepDuration(uint16_t speed, uint16_t cost) {
  if (speed == 0) return 65535;
  return (7 * static_cast<int32_t>(cost) - 1) / speed + 1;
}

int UnitHexCost(const tclovek* u, int x, int y, int d) {
  if (!u) return 0;
  switch (u->footprintKind) {
    case 1:
    case 2: return HexMoveCost(x, y, d);
    case 3:
    case 4:
    case 5: {
      const int cls = UnitMoveClass(u);
      // Tested before the chassis class, so a vehicle that meets both conditions gets the clearing
      // costs.
      if (u->weaponKind == 12) return ClearingStepCost(u, x, y, cls, u->dir, d);
      if (u->kind == kKindVehicle && u->vehicle.chassisClass == 2) return HeavyStepCost(u, x, y, cls, d);
      return HexStepCost(x, y, d, cls);
    }
    default: return 0;
  }
}

}  // namespace zk

namespace zk {

// Every slot of the table and whether it is filled.
THookSlots MapRefreshHookSlots() {
  // The list is written by hand, so a slot added to the table needs its own entry here.
  const auto& h = MapRefreshHooks;
  return {
      {"refreshFogDisplay", HookSet(h.refreshFogDisplay)},
      {"refreshFogNode", HookSet(h.refreshFogNode)},
      {"refreshFogNodesAroundHex", HookSet(h.refreshFogNodesAroundHex)},
  };
}

}  // namespace zk
