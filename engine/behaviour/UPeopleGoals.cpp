#include "engine/behaviour/UPeopleGoals.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <tuple>
#include <unordered_map>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/behaviour/TTaskNode.h"
#include "engine/behaviour/UJobSearch.h"
#include "engine/behaviour/UPeopleSearch.h"
#include "engine/behaviour/UUnitLink.h"
#include "engine/behaviour/UUnitPredicates.h"
#include "engine/behaviour/UVehicleGoals.h"
#include "engine/behaviour/UWorldQueries.h"
#include "engine/world/USight.h"
#include "engine/world/RuleTables.h"
#include "engine/world/UAreas.h"
#include "engine/world/UMoveData.h"
#include "engine/world/U_Map.h"

namespace zk {

void LowerCellMark(SearchContext& c, int32_t x, int32_t y, int32_t mark) {
  if (!IsOnSearchGrid(x, y)) return;
  uint8_t& m = c.goalMarks[SearchCellIndex(x, y)];
  const uint8_t v = ClampGoalMark(mark);
  if (v < m) m = v;
}

void SetCellMark(SearchContext& c, int32_t x, int32_t y, int32_t mark) {
  if (!IsOnSearchGrid(x, y)) return;
  c.goalMarks[SearchCellIndex(x, y)] = mark >= 255 ? kNoGoalMark : ClampGoalMark(mark);
}

bool IsHexBlockedForPerson(const tclovek* unit, int32_t x, int32_t y) {
  const int cost = HexEntryCost(x, y, 6);
  return cost == 0 || (cost == -1 && PeopleHexOccupancy(unit, x, y) == 4);
}

void MarkSubstituteRings(SearchContext& c, int32_t x, int32_t y) {
  const int32_t rings = defmicrologic.substTargetCount;
  for (int32_t r = 1; r <= rings && r < kSearchCols; ++r)
    ForEachMapRingHex(x, y, r, [&](int32_t cx, int32_t cy) { LowerCellMark(c, cx, cy, r * defmicrologic.substTargetIncr); });
}

void MarkHexGoal(SearchContext& c, const tclovek* unit, int32_t x, int32_t y) {
  if (IsHexOutsideMap(x, y)) return;
  SetCellMark(c, x, y, 0);
  if (IsHexBlockedForPerson(unit, x, y)) MarkSubstituteRings(c, x, y);
}

void MarkSingleHexGoal(SearchContext& c, int32_t x, int32_t y) {
  if (!IsHexOutsideMap(x, y)) SetCellMark(c, x, y, 0);
}

void MarkAreaGoal(SearchContext& c, int32_t n) {
  ForEachMapAreaHex(n, [&](int32_t x, int32_t y) { SetCellMark(c, x, y, 0); });
}

void MarkNeighbourGoals(SearchContext& c, int32_t x, int32_t y, int32_t mark) {
  if (IsHexOutsideMap(x, y)) return;
  for (int32_t d = 0; d < 6; ++d) {
    const int32_t nx = x + HexDX[d], ny = y + HexDY[d];
    if (IsHexOutsideMap(nx, ny) || CellMark(c, nx, ny) <= mark) continue;
    SetCellMark(c, nx, ny, mark);
    c.hasGoal = true;
  }
}

void MarkSixNeighbours(SearchContext& c, int32_t x, int32_t y, int32_t mark) {
  for (int32_t d = 0; d < 6; ++d) {
    const int32_t nx = x + HexDX[d], ny = y + HexDY[d];
    if (!IsHexOutsideMap(nx, ny)) LowerCellMark(c, nx, ny, mark);
  }
}

bool IsInBuildingList(const tclovek* building, const HexList* list, int32_t x, int32_t y) {
  if (!building || !list) return false;
  for (const HexOffset& o : list->pairs)
    if (building->x + o.x == x && building->y + o.y == y) return true;
  return false;
}

void MarkSpreadGoals(SearchContext& c, int32_t x, int32_t y, int32_t r) {
  if (r > kMaxSpreadRadius) r = kMaxSpreadRadius;
  if (!IsHexOutsideMap(x, y)) SetCellMark(c, x, y, 250);
  for (int32_t i = 1; i <= r; ++i)
    ForEachMapRingHex(x, y, i, [&](int32_t cx, int32_t cy) { LowerCellMark(c, cx, cy, 250 - 20 * i); });
}

void MarkNearTargetGoals(SearchContext& c, const tclovek* target) {
  if (!target) return;
  for (int32_t i = 1; i <= 9; ++i)
    ForEachMapRingHex(target->x, target->y, i,
                      [&](int32_t cx, int32_t cy) { LowerCellMark(c, cx, cy, i == 9 ? 10 : 0); });
}

void MarkBuildingBorderGoals(SearchContext& c, const tclovek* building, int32_t mark) {
  if (!building || building->kind != kKindBuilding || IsHexOutsideMap(building->x, building->y)) return;
  if (!building->building.border) return;
  for (const HexOffset& o : building->building.border->pairs) {
    const int32_t x = building->x + o.x, y = building->y + o.y;
    if (IsHexOutsideMap(x, y)) continue;
    LowerCellMark(c, x, y, IsInBuildingList(building, building->building.entrance, x, y) ? mark + 10 : mark);
  }
}

void MarkBuildingEntranceGoals(SearchContext& c, const tclovek* building) {
  if (!building || building->kind != kKindBuilding) return;
  const HexList* list = building->building.entrance;
  if (!list || list->pairs.empty()) list = building->building.border;
  bool marked = false;
  const tclovek* onOwnCell = IsHexOutsideMap(building->x, building->y) ? nullptr : HexAt(building->x, building->y).unit;
  if (list)
    for (const HexOffset& o : list->pairs) {
      const int32_t x = building->x + o.x, y = building->y + o.y;
      const int cost = HexEntryCost(x, y, 6);
      if (cost == 0) continue;
      if (cost == -1 && onOwnCell && onOwnCell->state == 1) continue;
      LowerCellMark(c, x, y, 0);
      marked = true;
    }
  if (!marked) MarkSubstituteRings(c, building->x, building->y);
}

void MarkUnitAdjacentGoals(SearchContext& c, const tclovek* target, int32_t mark) {
  if (!target) return;
  if (target->kind == kKindPerson && target->person.container) target = target->person.container;
  if (IsHexOutsideMap(target->x, target->y)) return;
  // Breadth-first over the cells the target stands on.
  constexpr int32_t kQueue = 200;
  int32_t cells[kQueue][2];
  int32_t count = 0;
  auto collected = [&](int32_t x, int32_t y) {
    for (int32_t i = 0; i < count; ++i)
      if (cells[i][0] == x && cells[i][1] == y) return true;
    return false;
  };
  if (HexAt(target->x, target->y).unit == target) {
    cells[0][0] = target->x;
    cells[0][1] = target->y;
    count = 1;
  }
  for (int32_t i = 0; i < count; ++i)
    for (int32_t d = 0; d < 6; ++d) {
      const int32_t x = cells[i][0] + HexDX[d], y = cells[i][1] + HexDY[d];
      if (IsHexOutsideMap(x, y)) continue;
      if (HexAt(x, y).unit != target) {
        LowerCellMark(c, x, y, mark);
      } else if (!collected(x, y) && count < kQueue) {
        cells[count][0] = x;
        cells[count][1] = y;
        ++count;
      }
    }
}

void MarkTouchGoals(SearchContext& c, const tclovek* target, int32_t x, int32_t y, int32_t mark) {
  if (target && target->kind == kKindVehicle) {
    if (target->footprintKind == 3) {
      static constexpr int32_t kRingX[12] = {0, 1, 2, 2, 2, 1, 0, -1, -2, -2, -2, -1};
      static constexpr int32_t kRingY[12] = {-2, -1, 0, 1, 2, 2, 2, 1, 0, -1, -2, -2};
      for (int32_t i = 0; i < 12; ++i) {
        const int32_t cx = target->x + kRingX[i], cy = target->y + kRingY[i];
        if (!IsHexOutsideMap(cx, cy)) SetCellMark(c, cx, cy, mark);
      }
      return;
    }
    // Larger vehicles: the cells around their body.
    MarkUnitAdjacentGoals(c, target, mark);
    return;
  }
  if (target && target->kind == kKindBuilding) {
    if (!target->building.border) return;
    for (const HexOffset& o : target->building.border->pairs) {
      const int32_t cx = target->x + o.x, cy = target->y + o.y;
      if (IsHexOutsideMap(cx, cy)) continue;
      LowerCellMark(c, cx, cy, IsInBuildingList(target, target->building.entrance, cx, cy) ? mark + 5 : mark);
    }
    return;
  }
  if (target) {
    x = target->x;
    y = target->y;
  }
  if (IsHexOutsideMap(x, y)) return;
  const bool free = HexAt(x, y).unit == nullptr;
  if (free) SetCellMark(c, x, y, mark);
  for (int32_t d = 0; d < 6; ++d) {
    const int32_t nx = x + HexDX[d], ny = y + HexDY[d];
    if (!IsHexOutsideMap(nx, ny)) SetCellMark(c, nx, ny, free ? mark + 20 : mark);
  }
}

int32_t RingSpanLow(int32_t n, int32_t p, int32_t q) {
  return static_cast<int32_t>(std::nearbyint((q - 1.5) * 20 / n + 20 * p + 0.501));
}

int32_t RingSpanHigh(int32_t n, int32_t p, int32_t q) {
  return static_cast<int32_t>(std::nearbyint((q - 0.5) * 20 / n + 20 * p - 0.499));
}

namespace {

bool IsLineOfFireWeapon(int32_t kind) { return kind == 1 || kind == 2 || kind == 3 || kind == 5 || kind == 8; }

bool IsSightBlockingBuilding(const tclovek* u, const tclovek* searcher, const tclovek* target) {
  return u && u != searcher && u != target && u->kind == kKindBuilding && SightHooks.buildingBlocksSight &&
         SightHooks.buildingBlocksSight(u->building.btype);
}

bool IsTreeCell(const HexRecord& h) {
  if (!h.environment) return false;
  const int32_t t = h.environment->type;
  return t >= 1 && t <= 100 && defenviroments.sets[t].camera;
}

// The rings of the firing-position walk, tabulated once: each cell's offset from the centre, its
// sight distance and the angle slots it covers (the first slot, modulo 120, and how many).
struct TRingCell {
  int16_t dx, dy;
  int32_t dist;
  uint8_t firstSlot, slots;
};

struct TFiringRings {
  static constexpr int32_t kRings = 100;
  std::vector<TRingCell> cells;
  int32_t first[kRings + 2] = {};  // ring n's cells are cells[first[n]] .. cells[first[n + 1] - 1]
  TFiringRings() {
    cells.reserve(3 * kRings * (kRings + 1));
    for (int32_t n = 1; n <= kRings; ++n) {
      first[n] = static_cast<int32_t>(cells.size());
      int32_t dx = -n, dy = 0;
      for (int32_t p = 0; p < 6; ++p)
        for (int32_t q = 1; q <= n; ++q, dx += HexDX[p], dy += HexDY[p]) {
          const int32_t lo = RingSpanLow(n, p, q), hi = RingSpanHigh(n, p, q);
          TRingCell c{static_cast<int16_t>(dx), static_cast<int16_t>(dy), SightDistance(dx, dy),
                      static_cast<uint8_t>(((lo % 120) + 120) % 120), static_cast<uint8_t>(hi >= lo ? hi - lo + 1 : 0)};
          cells.push_back(c);
        }
    }
    first[kRings + 1] = static_cast<int32_t>(cells.size());
  }
};

const TFiringRings& FiringRings() {
  static const TFiringRings rings;
  return rings;
}

// What the ring walk asks of the hexes around its centre.
struct TWalkSetting {
  bool lineOfFire, buildingTarget;
  int32_t minDist, reach, centreHeight, targetHeight;
};

// The ring walk itself: every firing position around the centre, packed as in
// FiringPositionCells. `hexes.At(dx, dy)` gives the hex at that offset from the centre, or none
// outside the map; `hexes.Blocks(h)` and `hexes.Tree(h)` whether it blocks a line of fire and
// whether it holds a tree. The result is the last ring walked.
template <typename Hexes>
int32_t WalkRings(const TWalkSetting& w, Hexes&& hexes, std::vector<uint32_t>& out) {
  out.clear();
  const TFiringRings& rings = FiringRings();
  // The horizon and tree ring of the 120 angle slots around the target.
  int32_t horizon[120], treeRing[120];
  for (int32_t i = 0; i < 120; ++i) {
    horizon[i] = -128;
    treeRing[i] = 0;
  }
  const int32_t targetHeight = w.targetHeight, minDist = w.minDist, reach = w.reach;
  int32_t n = 1;
  for (; n <= TFiringRings::kRings; ++n) {
    bool markedAny = false, allOutsideMin = true;
    const TRingCell* cell = rings.cells.data() + rings.first[n];
    const TRingCell* const end = rings.cells.data() + rings.first[n + 1];
    for (; cell != end; ++cell) {
      const HexRecord* hex = hexes.At(cell->dx, cell->dy);
      if (!hex) continue;
      const HexRecord& h = *hex;
      const int32_t dist = cell->dist;
      if (dist < minDist) allOutsideMin = false;
      if (w.lineOfFire) {
        int32_t e = 127;
        const int32_t own = (h.height - targetHeight + 8) * 1000 / dist;
        const int32_t block = hexes.Blocks(h) ? 127 : (h.height - targetHeight) * 1000 / dist;
        const bool tree = hexes.Tree(h);
        for (int32_t k = 0, slot = cell->firstSlot; k < cell->slots; ++k, slot = slot == 119 ? 0 : slot + 1) {
          if (treeRing[slot] > 0 && n == treeRing[slot] + 3) horizon[slot] = 127;
          if (horizon[slot] < e) e = horizon[slot];
          if (horizon[slot] < block) horizon[slot] = block;
          if (tree) treeRing[slot] = n;
        }
        if (!(e < own)) continue;
      }
      if (dist < minDist) continue;
      const int32_t rise = h.height > w.centreHeight ? h.height - w.centreHeight : 0;
      const int32_t slack = reach + 24 * rise - dist;
      if (slack < 0) continue;
      const bool near = slack < 86 && !w.buildingTarget;
      out.push_back(static_cast<uint32_t>(cell->dx + 128) | static_cast<uint32_t>(cell->dy + 128) << 8 |
                    (near ? 1u : 0u) << 16);
      markedAny = true;
    }
    if (!markedAny && allOutsideMin) break;
  }
  return n;
}

TWalkSetting WalkSettingOf(const tclovek* unit, const tclovek* target, const HexRecord& centre) {
  const int32_t top = centre.height > centre.coverHeight ? centre.height : centre.coverHeight;
  return {IsLineOfFireWeapon(unit->weaponKind), target && target->kind == kKindBuilding, 86 * unit->minRange,
          86 * unit->range + 30, centre.height, top + 8};
}

// The hexes of the map that hold a building blocking sight, one bit each (by their place in the
// rows of the map), made anew when the map, the blockers' count or the sight rule changed: while
// walks are kept (which rest on that count) a walk looks a hex up here and not in its unit's record,
// which in a battle lies on nearly every hex.
struct TBlockerHexes {
  uint32_t mapSerial = 0, blockerSerial = 0;
  const HexGrid* map = nullptr;
  bool (*rule)(int32_t) = nullptr;
  std::vector<uint64_t> bits;
  bool Has(const HexRecord& h) const {
    const size_t i = static_cast<size_t>(&h - &HexAt(0, 0));
    return (bits[i >> 6] >> (i & 63)) & 1;
  }
};

const TBlockerHexes& BlockerHexes() {
  static TBlockerHexes b;
  if (b.map == CurrentMap && b.mapSerial == HexMapSerial && b.blockerSerial == FireBlockerSerial &&
      b.rule == SightHooks.buildingBlocksSight && !b.bits.empty())
    return b;
  b.map = CurrentMap;
  b.mapSerial = HexMapSerial;
  b.blockerSerial = FireBlockerSerial;
  b.rule = SightHooks.buildingBlocksSight;
  b.bits.assign(static_cast<size_t>(kMaxHexRows) * kMaxHexCols / 64 + 1, 0);
  if (CurrentMap && b.rule)
    for (int32_t y = CurrentMap->firstRow; y <= CurrentMap->lastRow; ++y)
      for (int32_t x = CurrentMap->firstCol[y]; x <= CurrentMap->lastCol[y]; ++x) {
        const HexRecord& h = HexAt(x, y);
        if (h.unit && h.unit->kind == kKindBuilding && b.rule(h.unit->building.btype)) {
          const size_t i = static_cast<size_t>(&h - &HexAt(0, 0));
          b.bits[i >> 6] |= uint64_t{1} << (i & 63);
        }
      }
  return b;
}

// The hexes of the map around (x, y); `blockers` the bits above, or none to ask the units.
struct TMapHexes {
  int32_t x, y;
  const tclovek* unit;
  const tclovek* target;
  const TBlockerHexes* blockers;
  const HexRecord* At(int32_t dx, int32_t dy) const {
    return IsHexOutsideMap(x + dx, y + dy) ? nullptr : &HexAt(x + dx, y + dy);
  }
  bool Blocks(const HexRecord& h) const {
    if (blockers) return blockers->Has(h) && h.unit != unit && h.unit != target;
    return IsSightBlockingBuilding(h.unit, unit, target);
  }
  static bool Tree(const HexRecord& h) { return IsTreeCell(h); }
};

bool FiringWalksKept = false;

void WalkFiringCells(const tclovek* unit, const tclovek* target, int32_t x, int32_t y, std::vector<uint32_t>& out) {
  out.clear();
  if (IsHexOutsideMap(x, y)) return;
  const TBlockerHexes* blockers = FiringWalksKept ? &BlockerHexes() : nullptr;
  WalkRings(WalkSettingOf(unit, target, HexAt(x, y)), TMapHexes{x, y, unit, target, blockers}, out);
}

// A hex that may end a line of fire or change its height across the walk: a tree, or a unit that
// may be a building blocking sight (whoever the searcher and the target are).
bool IsUnevenForWalk(const HexRecord& h, int32_t height, const TBlockerHexes* blockers) {
  if (h.height != height || IsTreeCell(h)) return true;
  if (blockers) return blockers->Has(h);
  return h.unit && h.unit->kind == kKindBuilding && SightHooks.buildingBlocksSight &&
         SightHooks.buildingBlocksSight(h.unit->building.btype);
}

// Whether every hex of rings 1 to `rings` around (x, y) lies on the map, at the given height and
// without a tree or a building that blocks sight.
bool IsEvenAround(int32_t x, int32_t y, int32_t rings, int32_t height) {
  const TFiringRings& r = FiringRings();
  if (rings > TFiringRings::kRings) return false;
  const TBlockerHexes* blockers = FiringWalksKept ? &BlockerHexes() : nullptr;
  const TRingCell* const end = r.cells.data() + r.first[rings + 1];
  for (const TRingCell* cell = r.cells.data() + r.first[1]; cell != end; ++cell) {
    const int32_t cx = x + cell->dx, cy = y + cell->dy;
    if (IsHexOutsideMap(cx, cy) || IsUnevenForWalk(HexAt(cx, cy), height, blockers)) return false;
  }
  return true;
}

// A walk as the marking wants it beside the packed cells: the cells' steps of the search grid's
// index from the centre, plain and penalised apart, in runs of neighbouring cells of the index (a
// column of the grid), and the bounds of the offsets, so that a walk that lies within the grid is
// marked a run at a time without a test a cell.
struct TFiringRun {
  int32_t step, length;  // the first cell's index step from the centre, and the cells in a row of the index
};

struct TFiringWalk {
  std::vector<uint32_t> cells;
  std::vector<TFiringRun> steps[2];
  int32_t minDx = 0, maxDx = -1, minDy = 0, maxDy = -1;
  uint32_t used = 0;  // the last tick of the unit loop (its count of KeepFiringWalks) that asked for it
  bool walked = true;  // false for a kept walk of a saved game, made when it is first asked for
};

void IndexWalk(TFiringWalk& walk) {
  walk.steps[0].clear();
  walk.steps[1].clear();
  walk.minDx = walk.minDy = 0;
  walk.maxDx = walk.maxDy = -1;
  if (walk.cells.empty()) return;
  const auto dxOf = [](uint32_t c) { return static_cast<int32_t>(c & 255) - 128; };
  const auto dyOf = [](uint32_t c) { return static_cast<int32_t>(c >> 8 & 255) - 128; };
  walk.minDx = walk.maxDx = dxOf(walk.cells[0]);
  walk.minDy = walk.maxDy = dyOf(walk.cells[0]);
  for (const uint32_t c : walk.cells) {
    walk.minDx = std::min(walk.minDx, dxOf(c));
    walk.maxDx = std::max(walk.maxDx, dxOf(c));
    walk.minDy = std::min(walk.minDy, dyOf(c));
    walk.maxDy = std::max(walk.maxDy, dyOf(c));
  }
  // The cells laid out column by column over their bounds (bit 0 plain, bit 1 penalised), then
  // read down each column in runs.
  const int32_t height = walk.maxDy - walk.minDy + 1;
  static std::vector<uint8_t> grid;
  grid.assign(static_cast<size_t>((walk.maxDx - walk.minDx + 1) * height), 0);
  for (const uint32_t c : walk.cells)
    grid[static_cast<size_t>((dxOf(c) - walk.minDx) * height + dyOf(c) - walk.minDy)] |= (c >> 16) != 0 ? 2 : 1;
  for (int32_t dx = walk.minDx; dx <= walk.maxDx; ++dx) {
    const uint8_t* column = grid.data() + static_cast<size_t>((dx - walk.minDx) * height);
    for (int32_t k = 0; k < 2; ++k) {
      const uint8_t bit = static_cast<uint8_t>(1 << k);
      for (int32_t i = 0; i < height;) {
        if (!(column[i] & bit)) {
          ++i;
          continue;
        }
        const int32_t first = i;
        while (i < height && (column[i] & bit)) ++i;
        walk.steps[k].push_back({SearchCellIndex(dx, walk.minDy + first), i - first});
      }
    }
  }
}

// On even ground (every hex the walk reaches at the centre's height, without trees and blocking
// buildings, on the map) a walk depends only on its setting, not on where it lies: the walk of a
// setting over even ground, with the last ring it walked, made once.
struct TEvenWalk {
  TFiringWalk walk;
  int32_t lastRing = 0;
};

struct TEvenHexes {
  HexRecord flat{};
  const HexRecord* At(int32_t, int32_t) const { return &flat; }
  static bool Blocks(const HexRecord&) { return false; }
  static bool Tree(const HexRecord&) { return false; }
};

const TEvenWalk& EvenWalk(const TWalkSetting& w) {
  static std::map<std::tuple<bool, bool, int32_t, int32_t, int32_t>, TEvenWalk> walks;
  const int32_t lift = w.targetHeight - w.centreHeight;
  auto [it, fresh] = walks.try_emplace({w.lineOfFire, w.buildingTarget, w.minDist, w.reach, lift});
  if (fresh) {
    TWalkSetting even = w;
    even.centreHeight = 0;
    even.targetHeight = lift;
    it->second.lastRing = WalkRings(even, TEvenHexes{}, it->second.walk.cells);
    IndexWalk(it->second.walk);
  }
  return it->second;
}

}  // namespace

bool FiringWalksOnEvenGround = true;
int32_t FreshFiringWalksLeft = kFreshFiringWalksPerTick;
bool MeterFreshFiringWalks = false;
bool FreshFiringWalkRefused = false;
int64_t FreshFiringWalkRefusals = 0;

void RefillFreshFiringWalks() { FreshFiringWalksLeft = kFreshFiringWalksPerTick; }

namespace {

void WalkFiring(const tclovek* unit, const tclovek* target, int32_t x, int32_t y, TFiringWalk& walk) {
  if (FiringWalksOnEvenGround && !IsHexOutsideMap(x, y)) {
    const HexRecord& centre = HexAt(x, y);
    const TWalkSetting w = WalkSettingOf(unit, target, centre);
    const TEvenWalk& even = EvenWalk(w);
    if (IsEvenAround(x, y, even.lastRing, centre.height)) {
      walk.cells = even.walk.cells;
      walk.steps[0] = even.walk.steps[0];
      walk.steps[1] = even.walk.steps[1];
      walk.minDx = even.walk.minDx;
      walk.maxDx = even.walk.maxDx;
      walk.minDy = even.walk.minDy;
      walk.maxDy = even.walk.maxDy;
      return;
    }
  }
  WalkFiringCells(unit, target, x, y, walk.cells);
  IndexWalk(walk);
}

// The walks of the unit loop's ticks, kept while the map and what blocks a line of fire across it
// stay as they were: a walk depends only on its centre, the weapon (whether it needs a line of fire,
// its range and its least range), and on the buildings left out of the blockers (the target's own,
// and the searcher when it is a building), so the attackers of a target and the ticks after share
// one walk.
struct TFiringWalkKey {
  int32_t x, y, range, minRange, leftOutA, leftOutB;
  bool lineOfFire;
  bool operator==(const TFiringWalkKey&) const = default;
};

struct TFiringWalkHash {
  size_t operator()(const TFiringWalkKey& k) const {
    uint64_t h = static_cast<uint32_t>(k.x) * 0x9E3779B97F4A7C15ull;
    for (const int32_t v : {k.y, k.range, k.minRange, k.leftOutA, k.leftOutB, k.lineOfFire ? 1 : 0})
      h = (h ^ static_cast<uint32_t>(v)) * 0x100000001B3ull + (h >> 29);
    return static_cast<size_t>(h);
  }
};

// The last walk handed out for a target unit: its attackers ask for it one after the other.
struct TFiringWalkMemo {
  TFiringWalkKey key{};
  TFiringWalk* walk = nullptr;
  uint32_t generation = 0;
};

struct TFiringWalks {
  std::unordered_map<TFiringWalkKey, TFiringWalk, TFiringWalkHash> walks;
  uint32_t mapSerial = 0, blockerSerial = 0;
  const HexGrid* map = nullptr;
  uint32_t tick = 0;        // counts the unit loop's ticks
  uint32_t generation = 1;  // raised whenever a kept walk goes, which the memos then no longer name
  std::vector<TFiringWalkMemo> memos;  // by target identifier
  void Clear() {
    walks.clear();
    ++generation;
  }
  // Room for another walk: those no tick asked for since the one before go (the soldiers that
  // moved on), all of them only when every one was asked for, so that the walks of a battle are
  // not all walked anew in one tick.
  void MakeRoom() {
    if (walks.size() < kKeptFiringWalks) return;
    std::erase_if(walks, [this](const auto& w) { return w.second.used + 1 < tick; });
    if (walks.size() >= kKeptFiringWalks * 3 / 4)
      std::erase_if(walks, [this](const auto& w) { return w.second.used != tick; });
    if (walks.size() >= kKeptFiringWalks * 3 / 4) walks.clear();
    ++generation;
  }
};

TFiringWalks& FiringWalks() {
  static TFiringWalks walks;
  return walks;
}

const TFiringWalk& FiringWalk(const tclovek* unit, const tclovek* target, int32_t x, int32_t y) {
  static TFiringWalk single;
  if (!FiringWalksKept) {
    WalkFiring(unit, target, x, y, single);
    return single;
  }
  TFiringWalks& kept = FiringWalks();
  if (kept.mapSerial != HexMapSerial || kept.blockerSerial != FireBlockerSerial || kept.map != CurrentMap) {
    kept.Clear();
    kept.mapSerial = HexMapSerial;
    kept.blockerSerial = FireBlockerSerial;
    kept.map = CurrentMap;
  }
  const auto buildingId = [](const tclovek* u) { return u && u->kind == kKindBuilding ? int32_t{u->id} : 0; };
  const TFiringWalkKey key{x, y, unit->range, unit->minRange, buildingId(unit), buildingId(target),
                           IsLineOfFireWeapon(unit->weaponKind)};
  TFiringWalkMemo* memo = nullptr;
  if (target && target->id > 0) {
    const size_t id = static_cast<size_t>(target->id);
    if (kept.memos.size() <= id) kept.memos.resize(id + 1);
    memo = &kept.memos[id];
    if (memo->walk && memo->generation == kept.generation && memo->key == key) {
      memo->walk->used = kept.tick;
      return *memo->walk;
    }
  }
  auto found = kept.walks.find(key);
  if (found == kept.walks.end()) {
    if (MeterFreshFiringWalks) {
      if (FreshFiringWalksLeft <= 0) {
        static const TFiringWalk refused;
        FreshFiringWalkRefused = true;
        ++FreshFiringWalkRefusals;
        return refused;
      }
      --FreshFiringWalksLeft;
    }
    kept.MakeRoom();
    found = kept.walks.try_emplace(key).first;
    WalkFiring(unit, target, x, y, found->second);
  }
  TFiringWalk& walk = found->second;
  if (!walk.walked) {
    WalkFiring(unit, target, x, y, walk);
    walk.walked = true;
  }
  walk.used = kept.tick;
  if (memo) *memo = TFiringWalkMemo{key, &walk, kept.generation};
  return walk;
}

}  // namespace

void KeepFiringWalks(bool on) {
  FiringWalksKept = on;
  if (on) ++FiringWalks().tick;
}

void ForgetFiringWalks() { FiringWalks().Clear(); }

TKeptFiringWalks KeptFiringWalks() {
  const TFiringWalks& kept = FiringWalks();
  TKeptFiringWalks r;
  r.tick = kept.tick;
  if (kept.mapSerial != HexMapSerial || kept.blockerSerial != FireBlockerSerial || kept.map != CurrentMap) return r;
  for (const auto& [k, walk] : kept.walks)
    r.walks.push_back({k.x, k.y, k.range, k.minRange, k.leftOutA, k.leftOutB, k.lineOfFire ? 1 : 0, walk.used});
  std::sort(r.walks.begin(), r.walks.end(), [](const TKeptFiringWalk& a, const TKeptFiringWalk& b) {
    return std::tie(a.x, a.y, a.range, a.minRange, a.leftOutA, a.leftOutB, a.lineOfFire) <
           std::tie(b.x, b.y, b.range, b.minRange, b.leftOutA, b.leftOutB, b.lineOfFire);
  });
  return r;
}

void RestoreKeptFiringWalks(const TKeptFiringWalks& saved) {
  TFiringWalks& kept = FiringWalks();
  kept.Clear();
  kept.mapSerial = HexMapSerial;
  kept.blockerSerial = FireBlockerSerial;
  kept.map = CurrentMap;
  kept.tick = saved.tick;
  for (const TKeptFiringWalk& w : saved.walks) {
    if (kept.walks.size() >= kKeptFiringWalks) break;
    TFiringWalk& walk = kept.walks[TFiringWalkKey{w.x, w.y, w.range, w.minRange, w.leftOutA, w.leftOutB, w.lineOfFire != 0}];
    walk.used = w.used;
    walk.walked = false;
  }
}

const std::vector<uint32_t>& FiringPositionCells(const tclovek* unit, const tclovek* target, int32_t x, int32_t y) {
  return FiringWalk(unit, target, x, y).cells;
}

void WalkFiringPositions(const tclovek* unit, const tclovek* target, int32_t x, int32_t y, int32_t mark,
                         const std::function<void(int32_t, int32_t, int32_t)>& write) {
  for (const uint32_t c : FiringPositionCells(unit, target, x, y))
    write(x + static_cast<int32_t>(c & 255) - 128, y + static_cast<int32_t>(c >> 8 & 255) - 128,
          (c >> 16) != 0 ? mark + 5 : mark);
}

bool IsFiringTargetUnseen(const tclovek* unit, const tclovek* target) {
  return target && target->kind != kKindBuilding && (unit->side == LocalSide() || IsMultiplayerGame()) && FogIsOn() &&
         target->seenBy[SightGroupOf(unit->side)] == 0;
}

namespace {

// Lowers the marks of `length` cells in a row to `v` where they lie above it. A people search's
// cells lie at the start of the marks, which hold a vehicle search's headings too, so sixteen
// marks from a people cell on always lie within them: the marks past the row are read and
// written back as they were, sixteen at a time.
static_assert(kSearchCells + 16 <= kVehicleStates);
void LowerMarkRun(uint8_t* m, int32_t length, uint8_t v) {
#if defined(__SSE2__)
  alignas(16) static constexpr uint8_t kPastRow[32] = {0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,
                                                       0,   0,   0,   0,   0,   255, 255, 255, 255, 255, 255,
                                                       255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
  const __m128i mark = _mm_set1_epi8(static_cast<char>(v));
  for (; length > 0; length -= 16, m += 16) {
    // Lanes past the row take 255, which lowers nothing.
    const int32_t past = length < 16 ? length : 16;
    const __m128i lanes =
        _mm_or_si128(mark, _mm_loadu_si128(reinterpret_cast<const __m128i*>(kPastRow + 16 - past)));
    __m128i* at = reinterpret_cast<__m128i*>(m);
    _mm_storeu_si128(at, _mm_min_epu8(_mm_loadu_si128(at), lanes));
  }
#else
  for (int32_t i = 0; i < length; ++i) m[i] = m[i] < v ? m[i] : v;
#endif
}

}  // namespace

void MarkFiringPositions(SearchContext& c, const tclovek* unit, const tclovek* target, int32_t x, int32_t y,
                         int32_t mark) {
  if (unit->range == 1) {
    MarkTouchGoals(c, target, x, y, mark);
    return;
  }
  if (IsFiringTargetUnseen(unit, target)) {
    MarkUnitAdjacentGoals(c, target, 0);
    return;
  }
  if (target) {
    x = target->x;
    y = target->y;
  }
  const uint8_t plain = ClampGoalMark(mark), penalised = ClampGoalMark(mark + 5);
  const TFiringWalk& walk = FiringWalk(unit, target, x, y);
  if (x + walk.minDx >= 0 && x + walk.maxDx < kSearchCols && y + walk.minDy >= 0 && y + walk.maxDy < kSearchRows) {
    // Every cell lies on the grid: a step of the index each.
    const int32_t centre = SearchCellIndex(x, y);
    for (int32_t k = 0; k < 2; ++k) {
      const uint8_t v = k == 0 ? plain : penalised;
      for (const TFiringRun& run : walk.steps[k]) LowerMarkRun(c.goalMarks + (centre + run.step), run.length, v);
    }
    return;
  }
  for (const uint32_t cell : walk.cells) {
    const int32_t cx = x + static_cast<int32_t>(cell & 255) - 128, cy = y + static_cast<int32_t>(cell >> 8 & 255) - 128;
    if (!IsOnSearchGrid(cx, cy)) continue;
    uint8_t& m = c.goalMarks[SearchCellIndex(cx, cy)];
    const uint8_t v = (cell >> 16) != 0 ? penalised : plain;
    if (v < m) m = v;
  }
}

void MarkVehicleEntryGoals(SearchContext& c, const tclovek* target) {
  if (!target || target->kind != kKindVehicle) return;
  const int32_t e = target->dir;
  for (int32_t i = 0; i < 6; ++i) {
    const int32_t a = (e + i) % 6, b = (e + i + 5) % 6, back = (e + 3) % 6;
    int32_t x = target->x + HexDX[a] + HexDX[b], y = target->y + HexDY[a] + HexDY[b];
    if (target->footprintKind == 4 && (i == 3 || i == 4)) {
      x += HexDX[back];
      y += HexDY[back];
    }
    if (!IsHexOutsideMap(x, y)) LowerCellMark(c, x, y, 0);
  }
}

void MarkBehindVehicleGoals(SearchContext& c, const tclovek* target) {
  if (!target) return;
  const int32_t e = target->dir % 6, back = (e + 3) % 6, k = target->footprintKind == 4 ? 3 : 2;
  const int32_t px = target->x + k * HexDX[back], py = target->y + k * HexDY[back];
  if (!IsHexOutsideMap(px, py)) SetCellMark(c, px, py, 0);
  for (int32_t side : {(e + 1) % 6, (e + 5) % 6}) {
    const int32_t sx = px + HexDX[side], sy = py + HexDY[side];
    if (!IsHexOutsideMap(sx, sy)) SetCellMark(c, sx, sy, 50);
  }
}

void MarkMakeWayGoals(SearchContext& c, const tclovek* unit) {
  const auto* link = HeldLink(unit);
  if (!link) return;
  const int32_t last = link->count < 30 ? link->count : 30;
  auto forListed = [&](auto&& f) {
    for (int32_t i = 1; i <= last; ++i)
      if (!IsHexOutsideMap(link->hexes[i][0], link->hexes[i][1])) f(link->hexes[i][0], link->hexes[i][1]);
  };
  auto forFreeNeighbours = [&](int32_t x, int32_t y, auto&& f) {
    for (int32_t d = 0; d < 6; ++d) {
      const int32_t nx = x + HexDX[d], ny = y + HexDY[d];
      if (!IsHexOutsideMap(nx, ny) && CellMark(c, nx, ny) == kNoGoalMark) f(nx, ny);
    }
  };
  forListed([&](int32_t x, int32_t y) { SetCellMark(c, x, y, 1); });
  const tclovek* served = link->requester;
  const bool vehicle = served && served->footprintKind >= 3 && served->footprintKind <= 5;
  if (!vehicle) {
    forListed([&](int32_t x, int32_t y) { forFreeNeighbours(x, y, [&](int32_t nx, int32_t ny) { SetCellMark(c, nx, ny, 0); }); });
  } else {
    // Grow the cleared area by the served vehicle's width before the goals.
    int32_t grown[kMaxMakeWayCells][2];
    int32_t count = 0;
    auto grow = [&](int32_t nx, int32_t ny, int32_t mark) {
      if (count >= kMaxMakeWayCells) return;
      SetCellMark(c, nx, ny, mark);
      grown[count][0] = nx;
      grown[count][1] = ny;
      ++count;
    };
    forListed([&](int32_t x, int32_t y) { forFreeNeighbours(x, y, [&](int32_t nx, int32_t ny) { grow(nx, ny, 2); }); });
    if (served->footprintKind == 5) {
      const int32_t first = count;
      for (int32_t i = 0; i < first; ++i)
        forFreeNeighbours(grown[i][0], grown[i][1], [&](int32_t nx, int32_t ny) { grow(nx, ny, 3); });
    }
    for (int32_t i = 0; i < count; ++i)
      forFreeNeighbours(grown[i][0], grown[i][1], [&](int32_t nx, int32_t ny) { SetCellMark(c, nx, ny, 0); });
    for (int32_t i = 0; i < count; ++i) SetCellMark(c, grown[i][0], grown[i][1], kNoGoalMark);
  }
  forListed([&](int32_t x, int32_t y) { SetCellMark(c, x, y, kNoGoalMark); });
}

namespace {

int32_t SignOfValue(int32_t v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

}  // namespace

void MarkFleeGoal(SearchContext& c, const tclovek* unit, const tclovek* target, int32_t x, int32_t y) {
  if (x == 0 && y == 0) return;
  const int32_t bx = unit->x - x, by = unit->y - y;
  int32_t vx = 2 * bx, vy = 2 * by;
  const int32_t group = SightGroupOf(unit->side);
  for (int32_t id = 1; id <= UnitCount; ++id) {
    const tclovek* o = UnitTable[id];
    if (!o || !o->placed || o == target || o == unit || o->range == 0 || o->seenBy[group] == 0) continue;
    const int32_t dist = HexDistance(unit->x, unit->y, o->x, o->y);
    if (dist > 10 || !IsHostileUnit(o, unit)) continue;
    const int32_t px = (100 - 10 * dist) * (unit->x - o->x) / 10, py = (100 - 10 * dist) * (unit->y - o->y) / 10;
    if (SignOfValue(px) * SignOfValue(bx) >= 0) vx += px;
    if (SignOfValue(py) * SignOfValue(by) >= 0) vy += py;
  }
  const int32_t length = HexDistance(0, 0, vx, vy);
  // Standing on the threat point with the pushes cancelling: no direction to run in.
  if (length == 0) return;
  const int32_t reach = unit->kind == kKindVehicle ? 7 : 5;
  const int32_t gx = unit->x + reach * vx / length, gy = unit->y + reach * vy / length;
  if (unit->kind == kKindVehicle) MarkVehicleHexGoal(c, unit, gx, gy);
  else MarkHexGoal(c, unit, gx, gy);
  c.goalX = gx;
  c.goalY = gy;
  c.hasGoal = true;
}

namespace {

// The goals of a task that names a hex, an area or a unit to go to.
void MarkGoToGoals(SearchContext& c, pjednotka unit, const TTaskNode& t) {
  if (t.param2 > 0) MarkAreaGoal(c, t.param2);
  else if (!t.target) MarkHexGoal(c, unit, t.x, t.y);
  else if (t.target->kind == kKindBuilding) MarkBuildingBorderGoals(c, t.target, 0);
  else MarkUnitAdjacentGoals(c, t.target, 0);
}

}  // namespace

TPeopleSetUpKind PeopleSetUpKind(TTaskCode code) {
  switch (code) {
    case '%': case '&': case 'A': case 'n': case '|': return TPeopleSetUpKind::FiringPositions;
    case '+': return TPeopleSetUpKind::Spread;
    case ',': case 't': return TPeopleSetUpKind::BehindVehicle;
    case '/': case '^': case '~': return TPeopleSetUpKind::Job;
    case '5': case '6': case 'L': case 'M': case 'P': case 'Y': case 'a': case 'g':
    case 'h': case 'k': case 'l': case 'o': case 'p': case 'r': case '}': return TPeopleSetUpKind::GoTo;
    case '<': case 'e': case 'q': case 'v': return TPeopleSetUpKind::Entrance;
    case '>': return TPeopleSetUpKind::MakeWay;
    case 'B': case 'f': return TPeopleSetUpKind::Build;
    case 'C': return TPeopleSetUpKind::CrateNeighbours;
    case 'E': case 'O': return TPeopleSetUpKind::VehicleEntry;
    case 'G': return TPeopleSetUpKind::Beside;
    case 'N': return TPeopleSetUpKind::Crate;
    case 'R': return TPeopleSetUpKind::SingleHex;
    case 'T': return TPeopleSetUpKind::NearTarget;
    case 'V': return TPeopleSetUpKind::Delivery;
    case 's': return TPeopleSetUpKind::CollectDeliver;
    case '{': return TPeopleSetUpKind::Flee;
    default: return TPeopleSetUpKind::None;
  }
}

void SetUpPeopleSearch(SearchContext& c, pjednotka unit) {
  TTaskNode* t = unit->tasks;
  const TTaskCode code = t ? t->code : ' ';
  const TPeopleSetUpKind kind = PeopleSetUpKind(code);
  if (kind != TPeopleSetUpKind::Job) InitPeopleSearch(c);
  if (t && t->target) {
    t->x = t->target->x;
    t->y = t->target->y;
  }
  bool pushStart = true;
  bool setGoalPoint = true;
  int32_t weight = kCheapestStep;
  int32_t gx = t ? t->x : 0, gy = t ? t->y : 0;
  switch (kind) {
    case TPeopleSetUpKind::FiringPositions: MarkFiringPositions(c, unit, t->target, t->x, t->y, 0); break;
    case TPeopleSetUpKind::Spread: MarkSpreadGoals(c, t->x, t->y, t->param1); break;
    case TPeopleSetUpKind::BehindVehicle: MarkBehindVehicleGoals(c, t->target); break;
    case TPeopleSetUpKind::Job:
      ChoosePeopleJob(c, unit);
      pushStart = c.hasGoal;
      setGoalPoint = false;
      break;
    case TPeopleSetUpKind::GoTo:
      if (t->param2 > 0) setGoalPoint = false;
      MarkGoToGoals(c, unit, *t);
      break;
    case TPeopleSetUpKind::Entrance: MarkBuildingEntranceGoals(c, t->target); break;
    case TPeopleSetUpKind::MakeWay:
      MarkMakeWayGoals(c, unit);
      gx = unit->x;
      gy = unit->y;
      weight = 0;
      break;
    case TPeopleSetUpKind::Build: MarkBuildGoals(c, unit); break;
    case TPeopleSetUpKind::CrateNeighbours: MarkNeighbourGoals(c, t->x, t->y, 0); break;
    case TPeopleSetUpKind::VehicleEntry: MarkVehicleEntryGoals(c, t->target); break;
    case TPeopleSetUpKind::Beside:
      if (!t->target) MarkSixNeighbours(c, t->x, t->y, 0);
      else if (t->target->kind == kKindBuilding) MarkBuildingBorderGoals(c, t->target, 0);
      break;
    case TPeopleSetUpKind::Crate:
      if (unit->planActive) c.hasGoal = false;
      MarkCrateJob(c, unit, t->target, 0, unit->planActive, t->param1, t->x, t->y);
      break;
    case TPeopleSetUpKind::SingleHex: MarkSingleHexGoal(c, t->x, t->y); break;
    case TPeopleSetUpKind::NearTarget:
      if (t->target) MarkNearTargetGoals(c, t->target);
      else MarkHexGoal(c, unit, t->x, t->y);
      break;
    case TPeopleSetUpKind::Delivery:
      if (unit->planActive) c.hasGoal = false;
      MarkDeliveryJob(c, unit, t->target);
      break;
    case TPeopleSetUpKind::CollectDeliver:
      if (unit->planActive) c.hasGoal = false;
      c.goalX = t->x;
      c.goalY = t->y;
      MarkCollectDeliverJob(c, unit, t->target, t->param2, unit->planActive, t->param1, t->x, t->y);
      gx = c.goalX;
      gy = c.goalY;
      break;
    case TPeopleSetUpKind::Flee:
      c.goalX = c.goalY = 0;
      MarkFleeGoal(c, unit, t->target, t->x, t->y);
      gx = c.goalX;
      gy = c.goalY;
      break;
    case TPeopleSetUpKind::None: pushStart = false; break;
  }
  if (setGoalPoint && t) {
    c.goalX = gx;
    c.goalY = gy;
    c.heuristicWeight = weight;
  }
  if (pushStart) PushSearchNode(c, unit->x, unit->y, true, 0, 0, 0);
}

}  // namespace zk
