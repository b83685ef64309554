/*
 * Converts between hexes and corner nodes, measures distances and directions on the sheared grid,
 * and tells where units stand relative to vehicles and buildings. A step in direction 2 raises
 * both column and row, so the distance, direction and line code treats offsets of equal and of
 * opposite sign differently. The unit tests read the occupant stored in the map's hexes, and those
 * about vehicles use HexBehind to get from position and facing to the hexes behind. Bounds are
 * checked before a hex is read.
 */
#include "engine/world/UHexGeometry.h"

#include <cmath>
#include <cstdlib>

#include "engine/world/RuleTables.h"
#include "engine/world/UMoveData.h"
#include "engine/world/U_Map.h"

namespace zk {

int SignOf(int a) { return a > 0 ? 1 : (a < 0 ? -1 : 0); }
// A base of 0 returns before std::log, whose result would be minus infinity, so 0 to the power 0
// is 0 here, unlike std::pow. A negative base gives NaN.
double PowerOf(double base, double exponent) {
  if (base == 0) return 0;
  return std::exp(exponent * std::log(base));
}

void HexToNodeXY(int c, int r, int& nx, int& ny) {
  nx = 2 * c - r + 1;
  ny = c + r + 1;
}

void HexCornerToNodeXY(int c, int r, int d, int& nx, int& ny) {
  nx = HexDX[d] + 2 * c - r + 1;
  ny = HexDY[d] + c + r + 1;
}

// Exact only for the centre nodes that HexToNodeXY yields: hex (4, 2) has node (7, 7), and (7 + 7
// - 2) / 3 = 4, (14 - 7 - 1) / 3 = 2. For a corner node the integer division drops the fraction.
void NodeToHexXY(int nx, int ny, int& c, int& r) {
  c = (nx + ny - 2) / 3;
  r = (2 * ny - nx - 1) / 3;
}

// Rounds where NodeToHexXY cuts off, so corner nodes work too: node (7, 6) gives q = 3.67 and hex
// (4, 1), whose centre is node (8, 6).
void NodeToNearestHexXY(int nx, int ny, int& c, int& r) {
  const double q = (nx + ny - 2) / 3.0;
  c = static_cast<int>(std::nearbyint(q));
  r = static_cast<int>(std::nearbyint(ny - q - 1));
}

// With equal signs a diagonal step covers a column and a row at once, so the larger offset counts:
// (3, 2) is 3 steps. With opposite signs there is no such step and the offsets add up: (3, -2) is
// 5.
int HexDistance(int c1, int r1, int c2, int r2) {
  const int dc = c1 - c2;
  const int dr = r1 - r2;
  if ((dc < 0) == (dr < 0)) return MaxInt(std::abs(dc), std::abs(dr));
  return std::abs(dc) + std::abs(dr);
}

int HexDistanceBetweenUnits(const tclovek* a, const tclovek* b) {
  return HexDistance(a->x, a->y, b->x, b->y);
}

// A target in a lower column is mirrored and the answer turned by 3, so only half the directions
// need cases. Offset (5, 1) lies nearest direction 1, (5, 3) nearest 2. The same hex gives 2.
int HexDirectionTo(int c1, int r1, int c2, int r2) {
  int dc = c2 - c1;
  int dr = r2 - r1;
  int base = 0;
  if (dc < 0) {
    dc = -dc;
    dr = -dr;
    base = 3;
  }
  int step;
  if (dr >= 0) {
    const int hi = MaxInt(dc, dr);
    const int lo = MinInt(dc, dr);
    if (hi - lo > lo) step = dc < dr ? 3 : 1;
    else step = 2;
  } else {
    step = -dr < dc ? 1 : 0;
  }
  return (step + base) % 6;
}

// Negative y points up. y = 0 is split off to avoid the division, and atan covers half a turn, so
// pi is added for the lower half. Subtracting 3 shifts the origin by 30 degrees: straight up is
// 33, right is 6.
int AngleToSector36(double x, double y) {
  x = x * 0.866;
  constexpr double kPi = 3.14159265358979323846;
  double angle;
  if (y == 0) angle = x >= 0 ? kPi / 2 : 3 * kPi / 2;
  else {
    angle = std::atan(x / -y);
    if (y > 0) angle += kPi;
  }
  const auto v = static_cast<int64_t>(std::nearbyint(angle * 18 / kPi + 36 - 3));
  return static_cast<int>(((v % 36) + 36) % 36);
}

// The scaled offset makes direction d come out as sector 6 * d: direction 1 gives x = 20, y = 0
// and sector 6.
int HexSector36To(int c1, int r1, int c2, int r2) {
  const double x = 20.0 * (c2 - c1) - 10.0 * (r2 - r1);
  const double y = 15.0 * (r2 - r1);
  return AngleToSector36(x, y);
}

int HexOffsetPixelLength(int dc, int dr) {
  const double a = 86.0 * dc - 43.0 * dr;
  return static_cast<int>(std::nearbyint(std::sqrt(a * a + 5625.0 * dr * dr)));
}

// Zero until the initialiser below has run. Static initialisers in other source files may run
// earlier and must not read it.
uint16_t HexLengthTable[201][201];

void InitHexLengthTable() {
  for (int dx = -100; dx <= 100; ++dx)
    for (int dy = -100; dy <= 100; ++dy)
      HexLengthTable[dx + 100][dy + 100] = static_cast<uint16_t>(HexOffsetPixelLength(dx, dy));
}

namespace {
// The table is constant: fill it once when the program starts.
const bool kLengthTableReady = (InitHexLengthTable(), true);
}  // namespace

// Takes node coordinates, not hex coordinates. The row is checked first because it indexes the
// column limits.
bool IsHexOutsideInnerArea(int nx, int ny) {
  const HexGrid* g = CurrentMap;
  if (!g) return true;
  if (ny < g->firstNodeRow || ny > g->lastNodeRow) return true;
  return nx < g->nodeRowFirstCol[ny] || nx > g->nodeRowLastCol[ny];
}

bool IsHexOutsideOrUnusable(int c, int r) {
  if (IsHexOutsideMap(c, r)) return true;
  const uint8_t zone = HexAt(c, r).zone;
  return zone < 1 || zone > 3;
}

// The row must be clamped first, since the column limits are looked up with it.
void ClampHexToMap(int& c, int& r) {
  const HexGrid* g = CurrentMap;
  if (!g) return;  // no map: nothing to clamp to
  r = MaxInt(g->firstRow, MinInt(r, g->lastRow));
  c = MaxInt(g->firstCol[r], MinInt(c, g->lastCol[r]));
}

int GetHexOccupantKind(int c, int r) {
  if (IsHexOutsideMap(c, r)) return 0;
  const HexRecord& h = HexAt(c, r);
  if (h.unit) return 1;
  if (h.environment) return 2;
  return 0;
}

int HexNodeHeightSum(int c, int r) {
  // The 4-bit height of a node is its cover-height nibble.
  int nx, ny;
  HexToNodeXY(c, r, nx, ny);
  int sum = 0;
  for (int d = 0; d < 7; ++d) {
    const FogNodeRecord* n = NodeAt(nx + HexDX[d], ny + HexDY[d]);
    if (!n) continue;
    // Corners weigh 1 and the centre 3, nine shares in all, so the sum lies in 0..135. A missing
    // node adds nothing.
    sum += (n->cover & 15) * (d == 6 ? 3 : 1);
  }
  return sum;
}

// Looks at the hex five steps away in direction d and its six neighbours, not at (c, r) itself.
// One of them off the map is enough to fail.
bool IsHexAreaFreeOfBuildings(int c, int r, int d) {
  c += 5 * HexDX[d];
  r += 5 * HexDY[d];
  if (IsHexOutsideMap(c, r)) return false;
  if (HexMoveCost(c, r, 6) == 0) return false;
  for (int k = 0; k < 7; ++k) {
    const int x = c + HexDX[k];
    const int y = r + HexDY[k];
    if (IsHexOutsideMap(x, y)) return false;
    const tclovek* u = HexAt(x, y).unit;
    if (u && u->kind == kKindBuilding) return false;
  }
  return true;
}

// The list passed in must be null or made with new, because it is deleted even if no new list
// follows. The caller owns the result.
void BuildHexLine(int c1, int r1, int c2, int r2, HexList*& list) {
  delete list;
  list = nullptr;
  int ac, ar, bc, br;
  if (c1 < c2) {
    ac = c1; ar = r1; bc = c2; br = r2;
  } else {
    ac = c2; ar = r2; bc = c1; br = r1;
  }
  const int dr = br - ar;
  int dc = bc - ac;
  // Going down, a diagonal step brings one column with each row, so those columns are taken out
  // here and added back per row below: from (0, 0) to (4, 2) dc becomes 2, and row 1 gives column
  // 1 + 1 = 2.
  if (dr > 0) dc -= dr;
  if (dc == 0 && dr == 0) return;
  const int n = MaxInt(std::abs(dc), std::abs(dr));
  constexpr int kMaxLine = 50;
  HexOffset points[kMaxLine];
  int count = 0;
  auto add = [&](int x, int y) {
    // Points past the fiftieth are dropped, so a long line loses the hexes farthest from (ac, ar).
    if (count < kMaxLine) points[count++] = {static_cast<int16_t>(x), static_cast<int16_t>(y)};
  };
  int pc = 0, pr = 0;
  for (int i = 1; i <= n - 1; ++i) {
    const int cr = ar + dr * i / n;
    int cc = ac + dc * i / n;
    if (cr >= ar) cc += cr - ar;
    if (cr < ar) {
      if (!((pc == cc && pr == cr + 1) || (pc == cc - 1 && pr == cr))) add(cc - 1, cr);
    } else if (cr > ar && (cc - ac) > (cr - ar)) {
      // If the last point does not touch (cc, cr), the hex to its left is put in first as a link;
      // the branch above does the same for rising lines.
      if (!((pc == cc - 1 && pr == cr - 1) || (pc == cc - 1 && pr == cr))) add(cc - 1, cr);
    }
    add(cc, cr);
    pc = cc;
    pr = cr;
  }
  if (count == 0) return;
  list = new HexList{};
  list->count = count;
  list->pairs.reserve(count);
  // With c1 > c2 the points were built from the second hex, so they are copied backwards to run
  // from the first.
  if (c1 <= c2) {
    for (int i = 0; i < count; ++i) list->pairs.push_back(points[i]);
  } else {
    for (int i = count - 1; i >= 0; --i) list->pairs.push_back(points[i]);
  }
}

namespace {

// A null `other` would match an empty hex, so the public tests refuse null before they get here.
bool UnitOnHex(const tclovek* other, int x, int y) {
  return !IsHexOutsideMap(x, y) && HexAt(x, y).unit == other;
}

// The hex k steps behind a unit.
void HexBehind(const tclovek* v, int k, int& x, int& y) {
  const int b = OppositeDir(v->dir);
  x = v->x + k * HexDX[b];
  y = v->y + k * HexDY[b];
}

bool UnitOnRing(const tclovek* other, int cx, int cy, int radius) {
  bool found = false;
  ForEachRingHex(cx, cy, radius, [&](int x, int y) { found = found || UnitOnHex(other, x, y); });
  return found;
}

bool ReadyCrate(const tclovek* c, int32_t tick) { return c && c->kind == kKindCrate && c->animState3 <= tick; }

// Steps behind a large vehicle at which its rear lies: class 3 two, class 4 three, else 0.
int RearSteps(const tclovek* v) {
  if (v->footprintKind == 3) return 2;
  if (v->footprintKind == 4) return 3;
  return 0;
}

}  // namespace

bool IsUnitAdjacent(const tclovek* u, const tclovek* other) {
  if (!u || !other) return false;
  if (u->kind == kKindPerson) {
    for (int d = 0; d < 6; ++d)
      if (UnitOnHex(other, u->x + HexDX[d], u->y + HexDY[d])) return true;
    return false;
  }
  if (u->kind == kKindVehicle) {
    // A vehicle touches only the single hex directly behind it, at a distance set by its footprint
    // class; a person touches all six neighbours.
    const int k = u->footprintKind == 3 ? 2 : (u->footprintKind == 4 ? 3 : 1);
    int x, y;
    HexBehind(u, k, x, y);
    return UnitOnHex(other, x, y);
  }
  return false;
}

bool IsUnitInVehicleRing(const tclovek* v, const tclovek* other) {
  if (!v || !other || v->kind != kKindVehicle) return false;
  if (UnitOnRing(other, v->x, v->y, 2)) return true;
  return v->footprintKind != 3 && UnitOnRing(other, v->x, v->y, 3);
}

bool IsUnitNextTo(const tclovek* u, const tclovek* other) {
  if (!u) return false;
  if (u->kind == kKindPerson) return IsUnitAdjacent(u, other);
  if (u->kind == kKindVehicle) return IsUnitInVehicleRing(u, other);
  return false;
}

pjednotka FindReadyCrateNear(const tclovek* u, int material, int32_t tick) {
  if (!u) return nullptr;
  if (u->kind == kKindPerson) {
    pjednotka other = nullptr;
    for (int i = 0; i < 6; ++i) {
      // Starts one direction left of the facing and goes clockwise: facing 2 tries 1, 2, 3, 4, 5,
      // 0.
      const int d = (u->dir + 5 + i) % 6;
      const int x = u->x + HexDX[d], y = u->y + HexDY[d];
      if (IsHexOutsideMap(x, y)) continue;
      pjednotka c = HexAt(x, y).unit;
      if (!ReadyCrate(c, tick)) continue;
      if (material == 0 || c->crateType == material) return c;
      // A ready crate of another material is kept as second choice, so the caller may get one that
      // does not match; the last one found wins.
      other = c;
    }
    return other;
  }
  if (u->kind == kKindVehicle && (u->footprintKind == 3 || u->footprintKind == 4)) {
    const int k = u->footprintKind == 3 ? 1 : 2;
    int bx, by;
    HexBehind(u, k, bx, by);
    const int b = OppositeDir(u->dir);
    // Together with b these are the three backward directions. From one hex nearer they reach the
    // same three hexes that IsAtVehicleRear tests. The material is not looked at for vehicles.
    const int d1 = (u->dir + 2) % 6, d2 = (u->dir + 4) % 6;
    const int xs[3] = {bx + HexDX[b], bx + HexDX[d1], bx + HexDX[d2]};
    const int ys[3] = {by + HexDY[b], by + HexDY[d1], by + HexDY[d2]};
    for (int i = 0; i < 3; ++i) {
      if (IsHexOutsideMap(xs[i], ys[i])) continue;
      pjednotka c = HexAt(xs[i], ys[i]).unit;
      if (ReadyCrate(c, tick)) return c;
    }
  }
  return nullptr;
}

bool IsAtVehicleRear(const tclovek* u, const tclovek* v) {
  if (!u || !v || v->kind != kKindVehicle) return false;
  const int k = RearSteps(v);
  if (k == 0) return false;
  int x, y;
  HexBehind(v, k, x, y);
  const int d1 = (v->dir + 1) % 6, d2 = (v->dir + 5) % 6;
  return UnitOnHex(u, x, y) || UnitOnHex(u, x + HexDX[d1], y + HexDY[d1]) ||
         UnitOnHex(u, x + HexDX[d2], y + HexDY[d2]);
}

bool IsAtVehicleRearCentre(const tclovek* u, const tclovek* v) {
  if (!u || !v) return false;
  int x = 0, y = 0;
  const int k = RearSteps(v);
  if (k != 0) HexBehind(v, k, x, y);
  return u->x == x && u->y == y;
}

bool IsUnitInBuildingShape(const tclovek* u, const tclovek* b) {
  if (!u || !b || b->kind != kKindBuilding) return false;
  int rx = 0, ry = 0;
  if (u->kind == kKindPerson) {
    rx = u->x;
    ry = u->y;
  } else if (u->kind == kKindVehicle && (u->footprintKind == 3 || u->footprintKind == 4)) {
    HexBehind(u, u->footprintKind == 3 ? 1 : 2, rx, ry);
  }
  const int ox = rx - b->x, oy = ry - b->y;
  if (ox < -32 || ox > 32 || oy < -32 || oy > 32) return false;
  const HexList* shape = b->footprint;
  // Without a footprint of its own the building is measured by the shape of its type.
  if (!shape || shape->count == 0) {
    if (!defbuildings.buildings.Contains(b->building.btype)) return false;
    shape = &defbuildings.buildings[b->building.btype].shape;
  }
  for (const HexOffset& p : shape->pairs)
    if (p.x == ox && p.y == oy) return true;
  return false;
}

// Walks the whole unit table, so the building with the lowest id wins. A null u finds nothing.
pjednotka FindBuildingAtUnit(const tclovek* u) {
  for (int id = 1; id <= UnitCount; ++id) {
    pjednotka b = UnitTable[id];
    if (b && b->kind == kKindBuilding && IsUnitInBuildingShape(u, b)) return b;
  }
  return nullptr;
}

}  // namespace zk
