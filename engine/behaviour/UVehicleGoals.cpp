/*
 * Prepares a vehicle's path search: it marks the states, each a cell with a heading, in which the
 * vehicle can carry out its current task, and pushes the vehicle's present state as the start.
 * Both public set-ups run the same path: reset the context, copy the target's position into the
 * task, choose a marking routine by the task code, store the goal point for the heuristic, push
 * the start. The routines share the goalMarks of the context, where 0 is the usual mark of a
 * first-choice goal and substitutes get higher ones. Some of them use heading slot 0 and the
 * heading-free slot as scratch space while they flood a region, so they need freshly reset marks
 * and wipe the region afterwards.
 */
#include "engine/behaviour/UVehicleGoals.h"

#include <utility>
#include <vector>

#include "engine/behaviour/TTaskNode.h"
#include "engine/behaviour/UJobSearch.h"
#include "engine/behaviour/UMikroSearch.h"
#include "engine/behaviour/UPeopleGoals.h"
#include "engine/behaviour/UUnitLink.h"
#include "engine/behaviour/UUnitPredicates.h"
#include "engine/behaviour/UWorldQueries.h"
#include "engine/world/UCreation.h"
#include "engine/world/UHexGeometry.h"
#include "engine/world/USight.h"
#include "engine/behaviour/UVehicleSearch.h"
#include "engine/world/RuleTables.h"
#include "engine/world/UAreas.h"
#include "engine/world/UMoveData.h"
#include "engine/world/U_Map.h"

namespace zk {

// Keeps the smaller of the old and the new mark, in the heading's own slot and in the heading-free
// slot. Calls for several headings of one cell therefore leave their lowest mark in the free slot,
// in whatever order they come.
void LowerStateMark(SearchContext& c, int32_t x, int32_t y, int32_t heading, int32_t mark) {
  if (!IsOnSearchGrid(x, y) || heading < 0 || heading > 6) return;
  const uint8_t v = ClampGoalMark(mark);
  uint8_t& m = c.goalMarks[VehicleStateIndex(x, y, heading)];
  if (v < m) m = v;
  uint8_t& free = c.goalMarks[VehicleStateIndex(x, y, kHeadingFree)];
  if (v < free) free = v;
}

// Overwrites where LowerStateMark keeps the minimum, so the order of calls matters: the
// heading-free slot ends with the mark of the last heading written on the cell. A mark of 255 or
// more takes the goal away instead of being clamped to a valid one.
void SetStateMark(SearchContext& c, int32_t x, int32_t y, int32_t heading, int32_t mark) {
  if (!IsOnSearchGrid(x, y) || heading < 0 || heading > 6) return;
  const uint8_t v = mark >= 255 ? kNoGoalMark : ClampGoalMark(mark);
  c.goalMarks[VehicleStateIndex(x, y, heading)] = v;
  c.goalMarks[VehicleStateIndex(x, y, kHeadingFree)] = v;
}

void SetAllHeadingsMark(SearchContext& c, int32_t x, int32_t y, int32_t mark) {
  if (!IsOnSearchGrid(x, y)) return;
  const uint8_t v = mark >= 255 ? kNoGoalMark : ClampGoalMark(mark);
  for (int32_t h = 0; h < kSearchHeadings; ++h) c.goalMarks[VehicleStateIndex(x, y, h)] = v;
}

// The step cost decides first: 0 means blocked, and any other value except -1 means open. At -1
// the occupants decide: an occupancy of 1 is open, -1 is blocked only if occupants are counted in
// states 2, 3 or 4, and other values are blocked.
bool IsHexBlockedForVehicle(const tclovek* vehicle, int32_t x, int32_t y) {
  const int cost = vehicle->footprintKind == 5 ? BigUnitStepCost(vehicle, x, y, 6, x, y)
                                                : UnitStepCost(vehicle, x, y, 6, x, y);
  if (cost == 0) return true;
  if (cost != -1) return false;
  TOccupantCounts counts;
  const int32_t occ = VehicleHexOccupancy(vehicle, x, y, counts);
  if (occ == -1) return counts.byState[2] + counts.byState[3] + counts.byState[4] > 0;
  return occ != 1;
}

void MarkVehicleHexGoal(SearchContext& c, const tclovek* vehicle, int32_t x, int32_t y) {
  if (IsHexOutsideMap(x, y)) return;
  // The ordered hex stays the best goal even when it is blocked; the rings below only add
  // substitutes around it.
  SetAllHeadingsMark(c, x, y, 0);
  if (!IsHexBlockedForVehicle(vehicle, x, y)) return;
  const int32_t rings = defmicrologic.substTargetCount;
  // Each ring costs one more increment than the one inside it: with an increment of 5, ring 1 gets
  // 5 and ring 3 gets 15, so a nearer substitute has the lower mark.
  for (int32_t r = 1; r <= rings && r < kSearchCols; ++r)
    ForEachMapRingHex(x, y, r,
                      [&](int32_t cx, int32_t cy) { SetAllHeadingsMark(c, cx, cy, r * defmicrologic.substTargetIncr); });
}

void MarkVehicleAreaGoal(SearchContext& c, int32_t n) {
  ForEachMapAreaHex(n, [&](int32_t x, int32_t y) { SetAllHeadingsMark(c, x, y, 0); });
}

// Only switches the exact threshold on. A goal that does not ask for it leaves the value alone, so
// a later call cannot undo an earlier one.
void ExactSearchSwitch(SearchContext& c, const tclovek* vehicle, int32_t distance) {
  if (WantsExactVehicleSearch(vehicle, distance)) c.movesThreshold = kMovesExact;
}

namespace {

// Wraps the direction into 0..5, so callers may write i + 5 for the neighbour on the other side of
// i; HexDX itself must be indexed with 0..5.
inline int32_t DirX(int32_t d) { return HexDX[((d % 6) + 6) % 6]; }
inline int32_t DirY(int32_t d) { return HexDY[((d % 6) + 6) % 6]; }

// The approach table of long targets (footprint 4) in the target's own frame: the cells and the
// headings (offset + the target's heading; 6 = none).
constexpr int32_t kApproachX[20] = {0, 1, 2, 3, 3, 3, 3, 3, 2, 1, 0, -1, -2, -3, -3, -3, -3, -3, -2, -1};
// The four tables run in parallel: index i is the same cell in each, so an entry can only be moved
// or added in all of them together.
constexpr int32_t kApproachY[20] = {-3, -2, -1, 0, 1, 2, 3, 4, 4, 4, 4, 3, 2, 1, 0, -1, -2, -3, -3, -3};
constexpr int32_t kApproachHeading1[20] = {3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2};
constexpr int32_t kApproachHeading2[20] = {6, 4, 4, 6, 5, 5, 5, 6, 0, 0, 6, 1, 1, 6, 2, 2, 2, 6, 3, 3};

// The approach cells of a long target, rotated by its heading.
template <typename F>
void ForEachApproachCell(const tclovek* target, F&& f) {
  for (int32_t i = 0; i < 20; ++i) {
    int32_t ox, oy;
    RotateHexOffset(kApproachX[i], kApproachY[i], target->dir, ox, oy);
    const int32_t x = target->x + ox, y = target->y + oy;
    if (IsHexOutsideMap(x, y)) continue;
    const int32_t h1 = (kApproachHeading1[i] + target->dir) % 6;
    // The 6 has to be caught before the rotation, or it would turn into a real heading. With a
    // target heading of 4, an offset of 3 becomes (3 + 4) % 6 = 1, while 6 stays 6.
    const int32_t h2 = kApproachHeading2[i] == 6 ? 6 : (kApproachHeading2[i] + target->dir) % 6;
    f(x, y, h1, h2);
  }
}

bool IsCellOfUnit(int32_t x, int32_t y, const tclovek* u) { return !IsHexOutsideMap(x, y) && HexAt(x, y).unit == u; }

// The cells k steps from a shape (k >= 1), in the shape's own coordinates: the layers of a
// breadth-first growth.
std::vector<HexOffset> ShapeRing(const HexList& shape, int32_t k) {
  // The shape's own cells start out as seen, so no layer runs back into it, and only the last
  // layer is returned. A single cell gives its 6 neighbours for k = 1 and the 12 cells around
  // those for k = 2; an empty shape gives an empty ring.
  std::vector<HexOffset> seen(shape.pairs.begin(), shape.pairs.end()), layer = seen;
  auto known = [&](int32_t x, int32_t y) {
    for (const HexOffset& o : seen)
      if (o.x == x && o.y == y) return true;
    return false;
  };
  for (int32_t r = 0; r < k; ++r) {
    std::vector<HexOffset> next;
    for (const HexOffset& o : layer)
      for (int32_t d = 0; d < 6; ++d) {
        const int32_t x = o.x + HexDX[d], y = o.y + HexDY[d];
        if (known(x, y)) continue;
        const HexOffset cell{static_cast<int16_t>(x), static_cast<int16_t>(y)};
        seen.push_back(cell);
        next.push_back(cell);
      }
    layer = std::move(next);
  }
  return layer;
}

}  // namespace

void MarkVehicleSpreadGoals(SearchContext& c, const tclovek* vehicle, int32_t x, int32_t y, int32_t r) {
  // The centre gets the worst mark and the marks fall outwards, 230 on ring 1 and 150 on ring 5,
  // so the outer rings are the better goals and the vehicle is drawn away from the point.
  if (!IsHexOutsideMap(x, y)) SetAllHeadingsMark(c, x, y, 250);
  // Twelve rings at the most: the marks are 250 - 20 x ring.
  int32_t rings = r + (vehicle->footprintKind == 3 ? 1 : 2);
  if (rings > kMaxSpreadRadius) rings = kMaxSpreadRadius;
  for (int32_t i = 1; i <= rings; ++i) {
    const int32_t mark = 250 - 20 * i;
    // The walk starts i cells from the centre and takes i steps in each of the six directions. The
    // direction walked is also the heading marked, so a ring cell becomes a goal in the heading
    // that runs along the ring.
    int32_t cx = x - i, cy = y;
    for (int32_t j = 0; j < 6; ++j)
      for (int32_t k = 0; k < i; ++k, cx += HexDX[j], cy += HexDY[j])
        if (!IsHexOutsideMap(cx, cy) && StateMark(c, cx, cy, j) > ClampGoalMark(mark)) SetStateMark(c, cx, cy, j, mark);
  }
}

void MarkVehicleUnitAdjacentGoals(SearchContext& c, const tclovek* target, int32_t mark) {
  if (!target) return;
  // A person inside a container is approached through the container, since that is the unit
  // standing on the hex.
  if (target->kind == kKindPerson && target->person.container) target = target->person.container;
  // A target that is not written on its own hex, for example one taken off the map, gets no goals.
  if (!IsCellOfUnit(target->x, target->y, target)) return;
  constexpr int32_t kQueue = 200;
  int32_t cells[kQueue][2];
  int32_t count = 0;
  auto add = [&](int32_t x, int32_t y) {
    if (count < kQueue) {
      cells[count][0] = x;
      cells[count][1] = y;
      ++count;
    }
  };
  // Marks used only during the flood: 254 for a cell of the region found by the first walk, 253
  // for one the second walk has reached.
  auto setSlot0 = [&](int32_t x, int32_t y, int32_t m) {
    c.goalMarks[VehicleStateIndex(x, y, 0)] = static_cast<uint8_t>(m);
    c.goalMarks[VehicleStateIndex(x, y, kHeadingFree)] = static_cast<uint8_t>(m);
  };
  // First walk: the body and one cell around it become 254.
  add(target->x, target->y);
  setSlot0(target->x, target->y, 254);
  for (int32_t i = 0; i < count; ++i)
    for (int32_t d = 0; d < 6; ++d) {
      const int32_t x = cells[i][0] + HexDX[d], y = cells[i][1] + HexDY[d];
      if (IsHexOutsideMap(x, y) || StateMark(c, x, y, 0) != kNoGoalMark) continue;
      setSlot0(x, y, 254);
      // Only cells of the target carry the walk on. Other neighbours are marked but not queued,
      // which closes the region one cell outside the body.
      if (HexAt(x, y).unit == target) add(x, y);
    }
  // Second walk through the 254 region: its rim are the goals.
  count = 0;
  add(target->x, target->y);
  setSlot0(target->x, target->y, 253);
  for (int32_t i = 0; i < count; ++i)
    for (int32_t d = 0; d < 6; ++d) {
      const int32_t x = cells[i][0] + HexDX[d], y = cells[i][1] + HexDY[d];
      if (IsHexOutsideMap(x, y)) continue;
      const uint8_t m = StateMark(c, x, y, 0);
      // Changing 254 to 253 on arrival keeps a cell from being queued twice.
      if (m == 254) {
        setSlot0(x, y, 253);
        add(x, y);
      } else if (m == kNoGoalMark) {
        // An unmarked cell here borders the region, so the goals lie two cells from the body:
        // around a target of one cell, the 6 neighbours belong to the region and the 12 cells of
        // the next ring become goals.
        SetAllHeadingsMark(c, x, y, mark);
      }
    }
  // Wipes the scratch marks, which would otherwise stay behind as poor goals on and right beside
  // the target.
  for (int32_t i = 0; i < count; ++i) setSlot0(cells[i][0], cells[i][1], kNoGoalMark);
}

namespace {
int32_t SideDistance(const tclovek* vehicle) { return vehicle->footprintKind == 3 ? 1 : 2; }
}  // namespace

void MarkBackUpGoals(SearchContext& c, const tclovek* vehicle, int32_t x, int32_t y, int32_t mark) {
  const int32_t k = SideDistance(vehicle);
  for (int32_t i = 0; i < 6; ++i) {
    // The cell lies k steps from the hex in direction i and the heading is i as well, so the
    // vehicle stands with its rear to the hex.
    const int32_t cx = x + k * HexDX[i], cy = y + k * HexDY[i];
    if (!IsHexOutsideMap(cx, cy)) LowerStateMark(c, cx, cy, i, mark);
  }
}

void MarkVehicleUnloadGoals(SearchContext& c, const tclovek* vehicle, const tclovek* building) {
  if (!building || building->kind != kKindBuilding || !building->building.entrance) return;
  int32_t nearest = -1;
  for (const HexOffset& o : building->building.entrance->pairs) {
    const int32_t x = building->x + o.x, y = building->y + o.y;
    // Entrance cells with an entry cost of 0 are left out, both as goals and for the nearest
    // distance. If none remains, nearest stays -1 and the search mode is not touched.
    if (HexEntryCost(x, y, 6) == 0) continue;
    MarkBackUpGoals(c, vehicle, x, y, 0);
    c.hasGoal = true;
    const int32_t d = HexDistance(vehicle->x, vehicle->y, x, y);
    if (nearest < 0 || d < nearest) nearest = d;
  }
  if (nearest >= 0) ExactSearchSwitch(c, vehicle, nearest);
}

void MarkVehicleSideGoals(SearchContext& c, const tclovek* vehicle, int32_t x, int32_t y, int32_t mark) {
  ExactSearchSwitch(c, vehicle, HexDistance(vehicle->x, vehicle->y, x, y));
  const int32_t d = SideDistance(vehicle);
  // hasGoal is raised only when a mark really goes down, so cells off the map or already marked as
  // well do not count as a goal found.
  auto lower = [&](int32_t cx, int32_t cy, int32_t slot, int32_t m) {
    if (IsHexOutsideMap(cx, cy) || StateMark(c, cx, cy, slot) <= ClampGoalMark(m)) return;
    LowerStateMark(c, cx, cy, slot, m);
    c.hasGoal = true;
  };
  for (int32_t i = 0; i < 6; ++i) {
    // All three cells are goals with the vehicle facing away from the hex. For footprint 3 (d = 1)
    // the straight cell is two steps out with the plain mark; the other two are one step out and
    // one to the side, and cost 10 more.
    lower(x + (d + 1) * DirX(i), y + (d + 1) * DirY(i), i, mark);
    lower(x + d * DirX(i) + DirX(i + 5), y + d * DirY(i) + DirY(i + 5), i, mark + 10);
    lower(x + d * DirX(i) + DirX(i + 1), y + d * DirY(i) + DirY(i + 1), i, mark + 10);
  }
}

void MarkVehicleFacingGoals(SearchContext& c, const tclovek* vehicle, int32_t x, int32_t y, int32_t mark) {
  ExactSearchSwitch(c, vehicle, HexDistance(vehicle->x, vehicle->y, x, y));
  for (int32_t i = 0; i < 6; ++i) {
    // The offset is subtracted here, so the hex lies two cells straight ahead in heading i; in
    // MarkBackUpGoals it lies behind.
    const int32_t cx = x - 2 * HexDX[i], cy = y - 2 * HexDY[i];
    if (!IsHexOutsideMap(cx, cy)) LowerStateMark(c, cx, cy, i, mark);
  }
}

void MarkVehicleTowGoals(SearchContext& c, const tclovek* vehicle, const tclovek* target, int32_t mark) {
  if (!target) return;
  ExactSearchSwitch(c, vehicle, HexDistanceBetweenUnits(vehicle, target));
  const int32_t e = target->dir % 6;
  // First choice of two: four cells ahead of the target and turned towards it. For a target
  // heading of 1 the vehicle's heading is 4.
  const int32_t fx = target->x + 4 * HexDX[e], fy = target->y + 4 * HexDY[e];
  if (!IsHexOutsideMap(fx, fy)) LowerStateMark(c, fx, fy, (e + 3) % 6, mark);
  const int32_t k = vehicle->footprintKind == 4 ? 5 : 4;
  // Second choice: further along the same line but with the target's own heading, so the rear
  // points at the target. A footprint 4 vehicle stands one cell further out.
  const int32_t bx = target->x + k * HexDX[e], by = target->y + k * HexDY[e];
  if (!IsHexOutsideMap(bx, by)) LowerStateMark(c, bx, by, e, mark);
}

void MarkVehicleBesideGoals(SearchContext& c, const tclovek* vehicle, const tclovek* target, int32_t mark) {
  if (!target || !vehicle || vehicle->kind != kKindVehicle) return;
  ExactSearchSwitch(c, vehicle, HexDistanceBetweenUnits(vehicle, target));
  // The distance from the vehicle's centre to the thing it stops beside. In all the cases below
  // the vehicle ends up facing away from the target.
  const int32_t c2 = vehicle->footprintKind == 3 ? 2 : 3;
  if (target->kind == kKindPerson || target->kind == kKindCrate) {
    for (int32_t i = 0; i < 6; ++i) {
      const int32_t x = target->x + c2 * HexDX[i], y = target->y + c2 * HexDY[i];
      if (!IsHexOutsideMap(x, y)) LowerStateMark(c, x, y, i, mark);
    }
  } else if (target->kind == kKindVehicle) {
    if (target->footprintKind == 3) {
      // Cells beyond the grid near the map edge are skipped.
      for (int32_t i = 0; i < 6; ++i) {
        // One cell more than for a person or crate, because a footprint 3 target itself reaches
        // beyond its centre: two such vehicles stand three cells apart.
        const int32_t x = target->x + (c2 + 1) * HexDX[i], y = target->y + (c2 + 1) * HexDY[i];
        if (!IsHexOutsideMap(x, y)) SetStateMark(c, x, y, i, mark);
      }
    } else if (target->footprintKind == 4) {
      ForEachApproachCell(target, [&](int32_t x, int32_t y, int32_t, int32_t) {
        SetStateMark(c, x, y, (HexDirectionTo(x, y, target->x, target->y) + 3) % 6, mark);
      });
    }
  } else if (target->kind == kKindBuilding && target->footprint) {
    for (const HexOffset& o : ShapeRing(*target->footprint, vehicle->footprintKind == 4 ? 3 : 2)) {
      const int32_t x = target->x + o.x, y = target->y + o.y;
      if (IsHexOutsideMap(x, y)) continue;
      for (int32_t i = 0; i < 6; ++i) {
        // Looks c2 cells back against heading i. The ring cell is a goal in that heading only if
        // the building lies there, so one cell can serve in several headings or in none.
        const int32_t bx = x - c2 * HexDX[i], by = y - c2 * HexDY[i];
        if (IsHexOutsideMap(bx, by) || !IsCellOfUnit(bx, by, target)) continue;
        SetStateMark(c, x, y, i, mark);
        c.hasGoal = true;
      }
    }
  }
}

void MarkVehicleTouchGoals(SearchContext& c, const tclovek* vehicle, const tclovek* target, int32_t x, int32_t y,
                           int32_t mark) {
  // An order on a bare hex is turned into one on the unit standing there, unless that unit is the
  // vehicle itself.
  if (!target && !IsHexOutsideMap(x, y) && HexAt(x, y).unit != vehicle) target = HexAt(x, y).unit;
  ExactSearchSwitch(c, vehicle, target ? HexDistanceBetweenUnits(vehicle, target) : HexDistance(vehicle->x, vehicle->y, x, y));
  // These vehicles get only the straight approach; the sideways cells and second headings below
  // are left out for them.
  const bool mount = IsChassis31Vehicle(vehicle);
  if (!target || target->kind == kKindPerson || target->kind == kKindCrate) {
    if (target) {
      x = target->x;
      y = target->y;
    }
    if (IsHexOutsideMap(x, y)) return;
    // A hex with neither unit nor environment can be driven onto, so it is a goal itself in every
    // heading, together with its six neighbours facing away from it.
    if (!HexAt(x, y).unit && !HexAt(x, y).environment) {
      SetAllHeadingsMark(c, x, y, mark);
      for (int32_t i = 0; i < 6; ++i) {
        const int32_t nx = x + HexDX[i], ny = y + HexDY[i];
        if (!IsHexOutsideMap(nx, ny)) SetStateMark(c, nx, ny, i, mark);
      }
      return;
    }
    const bool flanks = !(mount || vehicle->weaponKind == 12);
    for (int32_t i = 0; i < 6; ++i) {
      // Two cells short of the hex in heading i, so it lies straight ahead. The flank cells next
      // to this one keep the same heading and cost 5 more.
      const int32_t px = x - 2 * HexDX[i], py = y - 2 * HexDY[i];
      if (!IsHexOutsideMap(px, py)) SetStateMark(c, px, py, i, mark);
      if (!flanks) continue;
      for (int32_t s : {i + 1, i + 5}) {
        const int32_t sx = px + DirX(s), sy = py + DirY(s);
        if (!IsHexOutsideMap(sx, sy)) SetStateMark(c, sx, sy, i, mark + 5);
      }
    }
    return;
  }
  if (target->kind == kKindVehicle) {
    if (target->footprintKind == 3) {
      for (int32_t i = 0; i < 6; ++i) {
        // Three cells instead of two, to leave room for the target's own body; the flanks cost 10
        // more here.
        const int32_t px = target->x - 3 * HexDX[i], py = target->y - 3 * HexDY[i];
        if (!IsHexOutsideMap(px, py)) SetStateMark(c, px, py, i, mark);
        if (mount) continue;
        for (int32_t s : {i + 1, i + 5}) {
          const int32_t sx = px + DirX(s), sy = py + DirY(s);
          if (!IsHexOutsideMap(sx, sy)) SetStateMark(c, sx, sy, i, mark + 10);
        }
      }
    } else if (target->footprintKind == 4) {
      ForEachApproachCell(target, [&](int32_t cx, int32_t cy, int32_t h1, int32_t h2) {
        SetStateMark(c, cx, cy, h1, mark);
        if (!mount && h2 != 6) SetStateMark(c, cx, cy, h2, mark);
      });
    } else if (target->footprintKind == 5) {
      // A footprint 5 target is approached from ring 4, each cell in the one heading that points
      // at its centre.
      ForEachMapRingHex(target->x, target->y, 4, [&](int32_t cx, int32_t cy) {
        SetStateMark(c, cx, cy, HexDirectionTo(cx, cy, target->x, target->y), mark);
      });
    }
    return;
  }
  if (target->kind == kKindBuilding && target->footprint) {
    for (const HexOffset& o : ShapeRing(*target->footprint, 2)) {
      const int32_t rx = target->x + o.x, ry = target->y + o.y;
      if (IsHexOutsideMap(rx, ry)) continue;
      // A ring cell counts in heading i when the building lies two cells ahead;
      // MarkVehicleBesideGoals makes the opposite test and looks behind.
      for (int32_t i = 0; i < 6; ++i)
        if (IsCellOfUnit(rx + 2 * HexDX[i], ry + 2 * HexDY[i], target)) SetStateMark(c, rx, ry, i, mark);
    }
  }
}

void MarkVehicleFiringPositions(SearchContext& c, const tclovek* vehicle, const tclovek* target, int32_t x,
                                int32_t y, int32_t mark) {
  // With a range of 1 the vehicle has to come into contact, so firing positions are not searched.
  if (vehicle->range == 1) {
    MarkVehicleTouchGoals(c, vehicle, target, x, y, mark);
    return;
  }
  // While the target is unseen the vehicle only drives up to it; firing positions are left for a
  // later set-up.
  if (IsFiringTargetUnseen(vehicle, target)) {
    MarkVehicleUnitAdjacentGoals(c, target, 0);
    return;
  }
  // The target's present position replaces the one passed in, because the headings below are
  // worked out from x and y.
  if (target) {
    x = target->x;
    y = target->y;
  }
  const int32_t turret = vehicle->vehicle.turretKind;
  // A fixed gun fires in the heading that faces the target, a turret from any heading.
  WalkFiringPositions(vehicle, target, x, y, mark, [&](int32_t cx, int32_t cy, int32_t m) {
    // Turret kinds outside 1 to 6 match neither branch and get no goals from the walk.
    if (turret == 1 || turret == 2 || turret == 5 || turret == 6) {
      LowerStateMark(c, cx, cy, HexDirectionTo(cx, cy, x, y), m);
    } else if (turret == 3 || turret == 4) {
      for (int32_t hd = 0; hd < kSearchHeadings; ++hd)
        if (StateMark(c, cx, cy, hd) > ClampGoalMark(m)) c.goalMarks[VehicleStateIndex(cx, cy, hd)] = ClampGoalMark(m);
    }
  });
}

void MarkVehicleMakeWayGoals(SearchContext& c, const tclovek* vehicle) {
  const auto* link = HeldLink(vehicle);
  if (!link) return;
  const int32_t last = link->count < 30 ? link->count : 30;
  const int32_t own = vehicle->footprintKind;
  // The path is widened by the size of both units. A footprint 3 vehicle making way for a
  // footprint 4 requester gives 1 + 1 = 2 rings, so neither body still covers the path.
  int32_t rings = own <= 1 ? 0 : (own <= 3 ? 1 : 2);
  if (link->requester) rings += link->requester->footprintKind == 5 ? 2 : (link->requester->footprintKind >= 3 ? 1 : 0);
  constexpr int32_t kMaxGrown = 300;
  std::vector<std::pair<int32_t, int32_t>> area;
  area.reserve(kMaxGrown);
  auto setSlot0 = [&](int32_t x, int32_t y, uint8_t m) {
    c.goalMarks[VehicleStateIndex(x, y, 0)] = m;
    c.goalMarks[VehicleStateIndex(x, y, kHeadingFree)] = m;
  };
  // The link's hexes are read from index 1 and at most 30 of them. A hex that occurs twice is
  // taken once, as its scratch mark of 1 is already there.
  for (int32_t i = 1; i <= last; ++i) {
    const int32_t x = link->hexes[i][0], y = link->hexes[i][1];
    if (IsHexOutsideMap(x, y) || StateMark(c, x, y, 0) == 1) continue;
    setSlot0(x, y, 1);
    area.push_back({x, y});
  }
  size_t from = 0;
  for (int32_t r = 0; r < rings; ++r) {
    // Only the cells between from and to, added in the round before, are grown further, so each
    // round widens the area by one cell. Growth ends early once 300 cells are held.
    const size_t to = area.size();
    for (size_t i = from; i < to; ++i)
      for (int32_t d = 0; d < 6 && area.size() < kMaxGrown; ++d) {
        const int32_t x = area[i].first + HexDX[d], y = area[i].second + HexDY[d];
        if (IsHexOutsideMap(x, y) || StateMark(c, x, y, 0) != kNoGoalMark) continue;
        setSlot0(x, y, 1);
        area.push_back({x, y});
      }
    from = to;
  }
  // The goals are the unmarked cells just outside the area. The scratch marks must still be in
  // place here, as they are what keeps cells of the area itself from becoming goals.
  for (const auto& [ax, ay] : area)
    for (int32_t d = 0; d < 6; ++d) {
      const int32_t x = ax + HexDX[d], y = ay + HexDY[d];
      if (!IsHexOutsideMap(x, y) && StateMark(c, x, y, 0) == kNoGoalMark) SetAllHeadingsMark(c, x, y, 0);
    }
  // Cleared last, so that no cell the vehicle is asked to leave remains a goal.
  for (const auto& [ax, ay] : area) setSlot0(ax, ay, kNoGoalMark);
}

// The list must hold map coordinates, not offsets from a unit, because its cells are used directly
// as positions on the map.
void priprav_cil_zacouvej_k_shape(SearchContext& c, const tclovek* unit, const HexList& list, int32_t mark) {
  auto inList = [&](int32_t x, int32_t y) {
    for (const HexOffset& o : list.pairs)
      if (o.x == x && o.y == y) return true;
    return false;
  };
  // A person needs no heading: any cell directly next to the shape will do, with one mark per
  // cell.
  if (unit->kind == kKindPerson) {
    for (const HexOffset& o : ShapeRing(list, 1)) {
      if (IsHexOutsideMap(o.x, o.y)) continue;
      SetCellMark(c, o.x, o.y, mark);
      c.hasGoal = true;
    }
    return;
  }
  const int32_t g = unit->footprintKind == 3 ? 2 : 3;
  const HexList* own = shapeTable.Contains(unit->footprintKind) ? &shapeTable[unit->footprintKind] : nullptr;
  int32_t nearest = -1;
  for (const HexOffset& o : ShapeRing(list, g)) {
    if (IsHexOutsideMap(o.x, o.y)) continue;
    for (int32_t j = 0; j < 6; ++j) {
      // The shape must lie g cells straight behind heading j, so the vehicle stops with its rear
      // towards it.
      if (!inList(o.x - g * HexDX[j], o.y - g * HexDY[j])) continue;
      bool touches = false;
      if (own)
        for (const HexOffset& f : own->pairs) {
          int32_t fx, fy;
          RotateHexOffset(f.x, f.y, unit->dir, fx, fy);
          touches = touches || inList(o.x + fx, o.y + fy);
        }
      if (touches) continue;
      // The set-up has reset the context in the searcher's own shape.
      c.hasGoal = true;
      SetStateMark(c, o.x, o.y, j, mark);
      const int32_t d = HexDistance(unit->x, unit->y, o.x, o.y);
      if (nearest < 0 || d < nearest) nearest = d;
    }
  }
  if (nearest >= 0) ExactSearchSwitch(c, unit, nearest);
}

void MarkBuildGoals(SearchContext& c, pjednotka builder) {
  const TTaskNode* t = builder->tasks;
  if (!t) return;
  TBuildingCreate rec;
  rec.place = true;
  rec.x = t->x;
  rec.y = t->y;
  rec.type = t->param1;
  // Brings any stored direction into 0..5, negative ones too: -1 becomes 5 and 7 becomes 1.
  rec.dir = static_cast<uint8_t>(((t->param2 % 6) + 6) % 6);
  rec.side = builder->side;
  rec.nation = builder->nation;
  rec.level = 1;
  int32_t code = 0;
  const bool ok = CanCreateBuilding(rec, true, code, false);
  // A refused site still gives goals if the check reports it as usable. Without a shape there is
  // nothing to stand beside and no goal is set.
  if ((ok || rec.siteUsable) && rec.shape) {
    HexList absolute;
    for (const HexOffset& o : rec.shape->pairs)
      absolute.pairs.push_back({static_cast<int16_t>(rec.x + o.x), static_cast<int16_t>(rec.y + o.y)});
    absolute.count = static_cast<int32_t>(absolute.pairs.size());
    priprav_cil_zacouvej_k_shape(c, builder, absolute, 0);
  }
  // The shape handed back by the check is released here whether or not goals were marked, so no
  // return may be added between the check and this line.
  FreeHexList(rec.shape);
}

// The codes are case-sensitive: 'V' is a delivery but 'v' an unloading, 'A' asks for firing
// positions but 'a' for a plain drive.
TVehicleSetUpKind VehicleSetUpKind(uint8_t code) {
  switch (code) {
    case '+': return TVehicleSetUpKind::Spread;
    case '6': case 'M': case 'P': case 'X': case 'a': return TVehicleSetUpKind::GoTo;
    case '<': case 'v': return TVehicleSetUpKind::Unload;
    case '>': return TVehicleSetUpKind::MakeWay;
    case 'A': case '|': return TVehicleSetUpKind::FiringPositions;
    case 'B': case 'f': return TVehicleSetUpKind::Build;
    case 'C': return TVehicleSetUpKind::CrateSides;
    case 'N': return TVehicleSetUpKind::Crate;
    case 'O': case 'h': case 'o': return TVehicleSetUpKind::Beside;
    case 'Q': return TVehicleSetUpKind::Tow;
    case 'V': return TVehicleSetUpKind::Delivery;
    case '^': case '~': return TVehicleSetUpKind::Job;
    case 'q': return TVehicleSetUpKind::Facing;
    case 's': return TVehicleSetUpKind::CollectDeliver;
    default: return TVehicleSetUpKind::None;
  }
}

namespace {

void SetUpVehicleGoals(SearchContext& c, pjednotka vehicle, bool twoMode) {
  TTaskNode* t = vehicle->tasks;
  // No task reads as a blank, which maps to None. The cases below may therefore use t without a
  // test, as long as no kind is ever given to the blank.
  const TTaskCode code = t ? t->code : ' ';
  const TVehicleSetUpKind kind = VehicleSetUpKind(code);
  // For a job the context is not reset here; ChooseVehicleJob is handed it as it is, together with
  // the mode.
  if (kind != TVehicleSetUpKind::Job) {
    if (twoMode) InitTwoModeSearch(c);
    else InitVehicleSearch(c);
  }
  // Written into the task itself, so the marking and the goal point below follow a target that has
  // moved since the order was given.
  if (t && t->target) {
    t->x = t->target->x;
    t->y = t->target->y;
  }
  bool pushStart = true;
  bool setGoalPoint = true;
  int32_t gx = t ? t->x : 0, gy = t ? t->y : 0, weight = kCheapestStep;
  switch (kind) {
    case TVehicleSetUpKind::Spread: MarkVehicleSpreadGoals(c, vehicle, t->x, t->y, t->param1); break;
    case TVehicleSetUpKind::GoTo:
      // An area comes before a target and a target before the plain hex. An area has no single
      // point to steer for, so the goal point is left unset.
      if (t->param2 > 0) {
        MarkVehicleAreaGoal(c, t->param2);
        setGoalPoint = false;
      } else if (t->target) {
        MarkVehicleUnitAdjacentGoals(c, t->target, 0);
      } else {
        MarkVehicleHexGoal(c, vehicle, t->x, t->y);
      }
      break;
    case TVehicleSetUpKind::Unload:
      // In the one-mode search only footprints 3 and 4 get unloading goals; for other vehicles the
      // start is pushed but nothing is marked.
      if (twoMode || vehicle->footprintKind == 3 || vehicle->footprintKind == 4) MarkVehicleUnloadGoals(c, vehicle, t->target);
      break;
    case TVehicleSetUpKind::MakeWay:
      MarkVehicleMakeWayGoals(c, vehicle);
      // The goals surround the vehicle's path on all sides, so no point is preferred: the goal
      // point is the vehicle's own hex and the heuristic weight is 0.
      gx = vehicle->x;
      gy = vehicle->y;
      weight = 0;
      break;
    case TVehicleSetUpKind::FiringPositions:
      MarkVehicleFiringPositions(c, vehicle, t->target, t->x, t->y, 0);
      gx = vehicle->x;
      gy = vehicle->y;
      break;
    case TVehicleSetUpKind::Build: MarkBuildGoals(c, vehicle); break;
    case TVehicleSetUpKind::CrateSides: MarkVehicleSideGoals(c, vehicle, t->x, t->y, 0); break;
    case TVehicleSetUpKind::Crate:
      if (vehicle->planActive) c.hasGoal = false;
      MarkCrateJob(c, vehicle, t->target, 0, vehicle->planActive, t->param1, t->x, t->y);
      break;
    case TVehicleSetUpKind::Beside: MarkVehicleBesideGoals(c, vehicle, t->target, 0); break;
    case TVehicleSetUpKind::Tow:
      // Without a target there is neither a goal nor a start, and the search is left with no node
      // from here.
      if (!t->target) {
        pushStart = setGoalPoint = false;
        break;
      }
      MarkVehicleTowGoals(c, vehicle, t->target, 0);
      break;
    case TVehicleSetUpKind::Delivery:
      if (vehicle->planActive) c.hasGoal = false;
      MarkDeliveryJob(c, vehicle, t->target);
      break;
    case TVehicleSetUpKind::Job:
      ChooseVehicleJob(c, vehicle, twoMode);
      setGoalPoint = false;
      break;
    case TVehicleSetUpKind::Facing:
      if (!t->target) {
        pushStart = setGoalPoint = false;
        break;
      }
      MarkVehicleFacingGoals(c, vehicle, t->target->x, t->target->y, 0);
      break;
    case TVehicleSetUpKind::CollectDeliver:
      if (vehicle->planActive) c.hasGoal = false;
      // Set before the call and read back after it, so that a goal point changed by the job
      // marking is the one stored below.
      c.goalX = t->x;
      c.goalY = t->y;
      MarkCollectDeliverJob(c, vehicle, t->target, t->param2, vehicle->planActive, t->param1, t->x, t->y);
      gx = c.goalX;
      gy = c.goalY;
      break;
    case TVehicleSetUpKind::None: pushStart = setGoalPoint = false; break;
  }
  if (setGoalPoint && t) {
    c.goalX = gx;
    c.goalY = gy;
    c.heuristicWeight = weight;
  }
  if (!pushStart) return;
  const int32_t heading = vehicle->dir % 6;
  if (twoMode) {
    // Movement type 6 starts in mode 2; every other type starts in mode 1.
    const int32_t mode = vehicle->vehicle.movementType - 4;
    PushTwoModeNodeFar(c, vehicle->x, vehicle->y, heading, mode == 2 ? 2 : 1, true, 0, 0, 0);
  } else {
    PushVehicleNodeFar(c, vehicle->x, vehicle->y, heading, true, 0, 0, 0);
  }
}

}  // namespace

void SetUpVehicleSearch(SearchContext& c, pjednotka vehicle) { SetUpVehicleGoals(c, vehicle, false); }
void SetUpTwoModeSearch(SearchContext& c, pjednotka vehicle) { SetUpVehicleGoals(c, vehicle, true); }

}  // namespace zk
