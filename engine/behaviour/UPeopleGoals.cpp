#include "engine/behaviour/UPeopleGoals.h"

#include "engine/behaviour/TTaskNode.h"
#include "engine/behaviour/UPeopleSearch.h"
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

namespace {

bool IsPeopleJobCode(TTaskCode code) { return code == '/' || code == '^' || code == '~'; }

// The goals of a task that names a hex, an area or a unit to go to.
void MarkGoToGoals(SearchContext& c, pjednotka unit, const TTaskNode& t) {
  if (t.param2 > 0) MarkAreaGoal(c, t.param2);
  else MarkHexGoal(c, unit, t.x, t.y);
}

}  // namespace

void SetUpPeopleSearch(SearchContext& c, pjednotka unit) {
  TTaskNode* t = unit->tasks;
  const TTaskCode code = t ? t->code : ' ';
  if (!IsPeopleJobCode(code)) InitPeopleSearch(c);
  if (t && t->target) {
    t->x = t->target->x;
    t->y = t->target->y;
  }
  bool pushStart = true;
  bool setGoalPoint = true;
  int32_t weight = kCheapestStep;
  switch (code) {
    case '5': case '6': case 'L': case 'M': case 'P': case 'Y': case 'a': case 'g':
    case 'h': case 'k': case 'l': case 'o': case 'p': case 'r': case '}':
      if (t->param2 > 0) setGoalPoint = false;
      MarkGoToGoals(c, unit, *t);
      break;
    case 'C': MarkNeighbourGoals(c, t->x, t->y, 0); break;
    case 'G':
      if (!t->target) MarkSixNeighbours(c, t->x, t->y, 0);
      break;
    case 'R': MarkSingleHexGoal(c, t->x, t->y); break;
    case 'T': MarkHexGoal(c, unit, t->x, t->y); break;
    default: pushStart = false; break;
  }
  if (setGoalPoint && t) {
    c.goalX = t->x;
    c.goalY = t->y;
    c.heuristicWeight = weight;
  }
  if (pushStart) PushSearchNode(c, unit->x, unit->y, true, 0, 0, 0);
}

}  // namespace zk
