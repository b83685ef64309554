/*
 * Keeps the ground under units in step with what stands or drives on it: cover height, stiffness
 * and height offset are stored per fog node, and movement data is derived per hex. Callers give
 * hex coordinates, HexToNodeXY turns them into a centre node, and the HexDX/HexDY offsets reach
 * its corner nodes. Node changes set kNodeChanged and are followed by a refresh;
 * UpdateMoveDataForUnit recomputes movement data only after the nodes are changed. TickRandomHexes
 * works the other way and slowly gives stiffness back to hexes without units. The rest fills a
 * per-hex debug value and searches for environment elements near a vehicle.
 */
#include "engine/world/UGroundCover.h"

#include "engine/foundation/URandom.h"
#include "engine/world/RuleTables.h"
#include "engine/world/UHexGeometry.h"
#include "engine/world/UMoveData.h"
#include "engine/world/U_Map.h"

namespace zk {

TMapDataViewHooks MapDataViewHooks;
int MapDataViewMode = 0;

namespace {


int Clamp3(int v) { return v < -3 ? -3 : (v > 3 ? 3 : v); }

void MarkChanged(FogNodeRecord& n, int nx, int ny) {
  n.flags |= kNodeChanged;
  RefreshFogNode(nx, ny);
}

// Calls f(nx, ny) for the centre node and corner nodes 0 and 1 of an on-map hex.
template <typename F>
void ForBurnNodes(int x, int y, F&& f) {
  // Only the hex is checked here; a corner may still have no node, so f must cope with NodeAt
  // returning null.
  if (!HexOnMap(x, y)) return;
  int nx, ny;
  HexToNodeXY(x, y, nx, ny);
  f(nx, ny);
  f(nx + HexDX[0], ny + HexDY[0]);
  f(nx + HexDX[1], ny + HexDY[1]);
}

bool HasUnitOn(int x, int y) { return HexOnMap(x, y) && HexAt(x, y).unit != nullptr; }

}  // namespace

void TrampleCoverHeight(int nx, int ny, int amount) {
  FogNodeRecord* n = NodeAt(nx, ny);
  if (!n) return;
  const int h = NodeCoverHeight(*n) - amount;
  SetNodeCoverHeight(*n, h > 0 ? h : 0);
  MarkChanged(*n, nx, ny);
}

// Takes amount off the stiffness and also caps it, so one pass over stiff ground drops it straight
// to the limit. With limit 15 and amount 3, 40 becomes 37 and then 15, and the next pass gives 12.
// A result of 14 or 15 is pushed down to 13.
void TrampleStiffness(int nx, int ny, int amount, int limit) {
  FogNodeRecord* n = NodeAt(nx, ny);
  if (!n) return;
  int v = NodeStiffness(*n) - amount;
  if (v < 0) v = 0;
  if (v > limit) v = limit;
  else if (limit - 2 < v) v = limit - 2;
  SetNodeStiffness(*n, v);
  MarkChanged(*n, nx, ny);
}

void TrampleCoverAtHex(int x, int y, int amount) {
  ForBurnNodes(x, y, [amount](int nx, int ny) { TrampleCoverHeight(nx, ny, amount); });
}

// value is in hundredths of a height step. The whole part is applied directly and the remainder is
// the percent chance of one more step away from zero: -250 gives -2, or -3 when the draw is below
// 50.
void SetNodeHeightOffset(int nx, int ny, int value) {
  FogNodeRecord* n = NodeAt(nx, ny);
  if (!n) return;
  int v = value / 100;
  const int fraction = (value < 0 ? -value : value) % 100;
  // The sign comes from value, not v, because -40 / 100 is already 0 and would lose it.
  if (RandomStream14(100) < fraction) v += value < 0 ? -1 : 1;
  n->heightOffset = static_cast<int8_t>(Clamp3(v));
  MarkChanged(*n, nx, ny);
}

// Unlike SetNodeHeightOffset this adds to the present offset and drops the fraction without a
// draw. A node already at or below value / 100 is left alone, which stops repeated calls: with
// -200, offset 0 goes to -2 and stays there.
void LowerNodeHeightOffset(int nx, int ny, int value) {
  FogNodeRecord* n = NodeAt(nx, ny);
  if (!n) return;
  const int v = value / 100;
  if (v < n->heightOffset) {
    n->heightOffset = static_cast<int8_t>(Clamp3(n->heightOffset + v));
    MarkChanged(*n, nx, ny);
  }
}

void SetHeightOffsetAtHex(int x, int y, int value) {
  ForBurnNodes(x, y, [value](int nx, int ny) { SetNodeHeightOffset(nx, ny, value); });
}

void LowerHeightOffsetAtHex(int x, int y, int value) {
  ForBurnNodes(x, y, [value](int nx, int ny) { LowerNodeHeightOffset(nx, ny, value); });
}

// Nodes beyond the map need no check here, since TrampleCoverHeight returns when there is no node.
void MarkGroundAhead(int x, int y) {
  int nx, ny;
  HexToNodeXY(x, y, nx, ny);
  TrampleCoverHeight(nx, ny, 9);
  for (int d = 0; d < 6; ++d) TrampleCoverHeight(nx + HexDX[d], ny + HexDY[d], 3);
}

// Lists the hexes a vehicle presses on, with a weight that UpdateMoveDataForUnit uses as index
// into the chassis row's trample tables. Points may lie off the map, so the caller must filter
// them. An unknown kind gives an empty list.
std::vector<TTramplePoint> VehicleTramplePoints(int kind, int x, int y, int dir) {
  int sx[6], sy[6];
  for (int k = 0; k < 6; ++k) {
    // Turns the directions so that index 0 is the heading and 3 the rear; with dir 2, index 5 is
    // direction 1. dir must not be negative, or the remainder would index before the table.
    sx[k] = HexDX[(dir + k) % 6];
    sy[k] = HexDY[(dir + k) % 6];
  }
  std::vector<TTramplePoint> p;
  // A point a * d[i] + b * d[j] from the vehicle's hex.
  auto add = [&](int a, int i, int b, int j, int w) {
    p.push_back({x + a * sx[i] + b * sx[j], y + a * sy[i] + b * sy[j], w});
  };
  switch (kind) {
    case 1:
      add(1, 0, 0, 0, 1); add(1, 2, 0, 0, 1); add(1, 4, 0, 0, 1); add(1, 3, 0, 0, 2); add(0, 0, 0, 0, 2);
      break;
    case 2:
    case 3:
      add(1, 0, 0, 0, 2); add(1, 1, 0, 0, 1); add(1, 2, 0, 0, 1); add(1, 3, 0, 0, 2);
      add(1, 4, 0, 0, 1); add(1, 5, 0, 0, 1); add(0, 0, 0, 0, 2);
      if (kind == 3) {
        add(-2, 0, 0, 0, 2); add(1, 2, -1, 0, 1); add(1, 4, -1, 0, 1);
      }
      break;
    case 4:
      // Kind 4 covers all 19 hexes within two steps, in rows parallel to the heading: five of
      // weight 2 in the middle, then four and three of weight 1 on either side.
      for (int k = -2; k <= 2; ++k) add(k, 0, 0, 0, 2);
      for (int k = -2; k <= 1; ++k) add(1, 1, k, 0, 1);
      for (int k = -2; k <= 1; ++k) add(1, 5, k, 0, 1);
      for (int k = 0; k <= 2; ++k) add(2, 1, -k, 0, 1);
      for (int k = 0; k <= 2; ++k) add(2, 5, -k, 0, 1);
      break;
    case 5:
      for (int k = 0; k < 6; ++k) add(1, k, 0, 0, 2);
      add(0, 0, 0, 0, 2);
      break;
    case 6:
      add(1, 0, 0, 0, 1); add(1, 1, 0, 0, 2); add(1, 2, 0, 0, 2); add(1, 3, 0, 0, 1);
      add(1, 4, 0, 0, 2); add(1, 5, 0, 0, 2); add(0, 0, 0, 0, 1);
      break;
    default: break;
  }
  return p;
}

std::vector<TTramplePoint> VehicleTramplePoints(const tclovek* v, int x, int y, int dir) {
  if (!v || v->kind != kKindVehicle || !defvehicles.chassis.Contains(v->vehicle.chassis)) return {};
  return VehicleTramplePoints(defvehicles.chassis[v->vehicle.chassis].trampleType, x, y, dir);
}

void ClearCoverUnderHex(int x, int y) {
  if (!HexOnMap(x, y)) return;
  int nx, ny;
  HexToNodeXY(x, y, nx, ny);
  // Index 6 is the centre node, after the six corners. The nodes are only flagged in the loop; one
  // refresh around the hex follows.
  for (int d = 0; d < 7; ++d) {
    FogNodeRecord* n = NodeAt(nx + HexDX[d], ny + HexDY[d]);
    if (!n) continue;
    n->cover &= 0xF0;
    n->cover2 = 255;
    n->flags |= kNodeChanged;
  }
  RefreshFogNodesAroundHex(x, y);
}

// Clears the node facing the building at (bx, by) completely and thins the two corners beside it
// and the centre, so cover slopes down towards the entrance.
void ClearCoverAtEntrance(int x, int y, int bx, int by) {
  if (!HexOnMap(x, y)) return;
  const int e = HexDirectionTo(x, y, bx, by);
  int nx, ny;
  HexToNodeXY(x, y, nx, ny);
  if (FogNodeRecord* n = NodeAt(nx + HexDX[e], ny + HexDY[e])) {
    n->cover &= 0xF0;
    n->cover2 = 0;
    n->flags |= kNodeChanged;
  }
  const int sides[3] = {(e + 1) % 6, (e + 5) % 6, 6};
  for (int d : sides) {
    FogNodeRecord* n = NodeAt(nx + HexDX[d], ny + HexDY[d]);
    if (!n) continue;
    int h = NodeCoverHeight(*n);
    // Tall cover is cut to 70 first, so at most 40 remains: 100 ends at 40, 50 at 20, and 30 or
    // less at 0.
    if (h > 65) h = 70;
    h = h <= 30 ? 0 : h - 30;
    // The height is split: its upper bits go in the low nibble of cover, its lower three in
    // cover2. A height of 20 is stored as 2 and 4.
    n->cover = static_cast<uint8_t>((n->cover & 0xF0) | (h >> 3));
    n->cover2 = static_cast<uint8_t>((n->cover2 & 0x88) | (h & 7));
    n->flags |= kNodeChanged;
  }
  RefreshFogNodesAroundHex(x, y);
}

namespace {

// Trampling of one hex's seven nodes: centre by (3a, 3s), corners by (a, s).
void TrampleHexNodes(int x, int y, int cover, int stiffness, int centreFactor, int limit) {
  int nx, ny;
  HexToNodeXY(x, y, nx, ny);
  TrampleCoverHeight(nx, ny, centreFactor * cover);
  TrampleStiffness(nx, ny, centreFactor * stiffness, limit);
  // Corners are shared between hexes, so a corner touched by two trampled hexes is lowered twice.
  for (int d = 0; d < 6; ++d) {
    TrampleCoverHeight(nx + HexDX[d], ny + HexDY[d], cover);
    TrampleStiffness(nx + HexDX[d], ny + HexDY[d], stiffness, limit);
  }
}

}  // namespace

void UpdateMoveDataForUnit(const tclovek* u, int x, int y, int dir) {
  if (!u) return;
  switch (u->kind) {
    case kKindPerson:
    case kKindCrate:
      if (!HexOnMap(x, y)) return;
      // A person or crate takes 3 cover and 9 stiffness from the centre, 1 and 3 from each corner.
      TrampleHexNodes(x, y, 1, 3, 3, 25);
      RecomputeMoveDataAround(x, y, 1);
      break;
    case kKindVehicle: {
      if (defvehicles.chassis.Contains(u->vehicle.chassis)) {
        const tdefchassis& row = defvehicles.chassis[u->vehicle.chassis];
        for (const TTramplePoint& p : VehicleTramplePoints(row.trampleType, x, y, dir)) {
          if (!HexOnMap(p.x, p.y)) continue;
          TrampleHexNodes(p.x, p.y, row.trampleCover[p.weight], row.trampleStiffness[p.weight], 3, 15);
        }
      }
      if (u->footprintKind == 3) RecomputeMoveDataAround(x, y, 2);
      else if (u->footprintKind == 4 || u->footprintKind == 5) RecomputeMoveDataAround(x, y, 3);
      break;
    }
    case kKindBuilding:
      if (u->footprint)
        for (const HexOffset& o : u->footprint->pairs) ClearCoverUnderHex(x + o.x, y + o.y);
      if (u->building.border)
        for (const HexOffset& o : u->building.border->pairs) ClearCoverAtEntrance(x + o.x, y + o.y, x, y);
      RecomputeMoveDataAround(x, y, 6);
      break;
    default: break;
  }
}

// Gives one node a point of stiffness back: which 0 is the centre, 1 corner 5, 2 corner 0. Those
// two corners are enough, as a hex's other corners are corner 5 or 0 of a neighbour. A unit on any
// hex sharing the node prevents it.
void RefreshHexNodes(int x, int y, int which) {
  if (!HexOnMap(x, y) || HasUnitOn(x, y)) return;
  int nx, ny;
  HexToNodeXY(x, y, nx, ny);
  // A corner node is shared with the neighbours in directions d - 1 and d: corner 5 with
  // (x - 1, y) and (x - 1, y - 1), corner 0 with (x - 1, y - 1) and (x, y - 1).
  if (which == 1) {
    if (HasUnitOn(x - 1, y - 1) || HasUnitOn(x - 1, y)) return;
    nx += HexDX[5];
    ny += HexDY[5];
  } else if (which == 2) {
    if (HasUnitOn(x - 1, y - 1) || HasUnitOn(x, y - 1)) return;
    nx += HexDX[0];
    ny += HexDY[0];
  }
  FogNodeRecord* n = NodeAt(nx, ny);
  // Nodes whose cover height is below 8 have an empty low nibble and do not recover.
  if (!n || (n->cover & 15) == 0) return;
  const int t = NodeStiffness(*n);
  if (t > 30) return;
  SetNodeStiffness(*n, t + 1);
  RefreshFogNode(nx, ny);
  // Movement data is recomputed only when stiffness reaches a multiple of 8, such as 15 to 16;
  // smaller steps just refresh the node. Growth ends at 31.
  if ((t + 1) % 8 != 0) return;
  n->flags |= kNodeChanged;
  RecomputeHexMoveData(x, y);
  for (int d = 0; d < 6; ++d) RecomputeHexMoveData(x + HexDX[d], y + HexDY[d]);
  ForEachRingHex(x, y, 2, [](int cx, int cy) { RecomputeHexMoveData(cx, cy); });
}

// Visits a thin random sample of the map, one column in every a, carrying the remainder from row
// to row. With rows 50 wide, a = 70 and col 30, the next position is 100, which becomes column 0
// two rows down.
void TickRandomHexes() {
  const HexGrid* g = CurrentMap;
  if (!g) return;
  const int a = 60 + RandomStream1(40);
  int col = RandomStream1(a);
  int row = g->firstRow;
  while (row <= g->lastRow) {
    const int width = g->lastCol[row] + 1;  // the walk counts columns 0..lastCol of each row
    if (col >= width) {
      col -= width;
      ++row;
      continue;
    }
    if (HexOnMap(col, row)) {
      RefreshHexNodes(col, row, 0);
      // The corner cases look at the row above and the column to the left, so the first row and
      // each row's first column get only their centre.
      if (row > g->firstRow && col > g->firstCol[row]) {
        RefreshHexNodes(col, row, 1);
        RefreshHexNodes(col, row, 2);
      }
    }
    col += a;
  }
}

void ShowMapDataView(int mode, int dir) {
  // Mode -1 repeats the last mode shown, for instance to update the values after the map changed.
  if (mode == -1) mode = MapDataViewMode;
  MapDataViewMode = mode;
  if (dir < 0 || dir > 6) dir = 0;
  ForEachMapHex([mode, dir](int x, int y) {
    HexRecord& h = HexAt(x, y);
    int32_t v = 0;
    switch (mode) {
      case 0: v = h.blockFlags; break;
      case 1: v = h.grassMix; break;
      case 2: v = h.stepClass[dir] / 64; break;
      case 3: v = h.height; break;
      case 4:
        // A unit hides an element on the same hex. Its id is negated when occupancy bit 2 is set;
        // an element of type 3, variant 5 shows as 53.
        if (h.unit) v = (h.occupancy & 2) ? -h.unit->id : h.unit->id;
        else if (h.environment) v = h.environment->type * 16 + h.environment->variant;
        break;
      case 7: v = HexMoveCost(x, y, dir); break;
      case 8: v = h.blockFlags == 0 ? HexStepCost(x, y, dir, 5) : 0; break;
      case 9: v = h.nearUnitDirs; break;
      case 10: v = h.ground; break;
      case 11: v = h.slope; break;
      case 12: v = h.occupancy; break;
      case 17: v = h.zone; break;
      case 18: v = h.spotCount; break;
      default:
        if (MapDataViewHooks.extraValue) v = MapDataViewHooks.extraValue(mode, x, y, dir);
        break;
    }
    h.debugValue = v;
  });
}

// Checks the three hexes reached by stepping once ahead and then ahead-left, straight or
// ahead-right, in that order; the first element wins. The adjacent hex itself is not examined.
ObstacleRecord* FindElementAhead(const tclovek* v) {
  if (!v || v->kind != kKindVehicle) return nullptr;
  const int ax = v->x + HexDX[v->dir % 6], ay = v->y + HexDY[v->dir % 6];
  for (int k : {5, 0, 1}) {
    const int d = (v->dir + k) % 6;
    const int x = ax + HexDX[d], y = ay + HexDY[d];
    if (HexOnMap(x, y) && HexAt(x, y).environment) return HexAt(x, y).environment;
  }
  return nullptr;
}

ObstacleRecord* FindElementAround(const tclovek* v, int n) {
  if (!v || v->kind != kKindVehicle || n <= 1) return nullptr;
  ObstacleRecord* found = nullptr;
  for (int r = 2; r <= n && !found; ++r)
    ForEachRingHex(v->x, v->y, r, [&found](int x, int y) {
      if (found || !HexOnMap(x, y)) return;
      ObstacleRecord* e = HexAt(x, y).environment;
      // Each suitable element is taken only on a draw above 70, so the search may return null
      // although elements exist. Nearer rings are tried first, and no draws are made after a hit.
      if (e && ElementCanBeRunOver(e) && RandomStream6(100) > 70) found = e;
    });
  return found;
}

// The hook table is left as it is.
void ResetGroundCover() { MapDataViewMode = 0; }

}  // namespace zk

namespace zk {

// Every slot of the table and whether it is filled.
THookSlots MapDataViewHookSlots() {
  const auto& h = MapDataViewHooks;
  return {
      {"extraValue", HookSet(h.extraValue)},
  };
}

}  // namespace zk
