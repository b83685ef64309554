// The people search: a person's state is a hex. One expansion pops a hex and pushes its six
// neighbours at the cost of entering them; units standing on a hex make it dearer by the
// searcher's nervousness, and a unit that does not give way closes it.
#pragma once
#include <cstdint>

#include "engine/behaviour/USearchContext.h"
#include "engine/world/UUnitTable.h"

namespace zk {

// The neighbours of a person in the order they are tried (a push needs a strictly lower cost, so
// the order decides which of two equally cheap ways survives).
inline constexpr int32_t PeopleDirectionOrder[6] = {0, 5, 1, 3, 2, 4};

// Calls ExpandPeopleNode until it returns false; false when the pass ended.
bool RunPeoplePass(SearchContext& c, const tclovek* unit, int32_t limit, bool heuristic);
// True when a state was expanded; false when the current end was empty, the expansion cap was
// reached (abort) or the open list is full.
bool ExpandPeopleNode(SearchContext& c, const tclovek* unit, int32_t limit, bool heuristic);
// The cost of entering (x, y) in direction d; 0 = cannot enter. Unsigned 16-bit: the sum wraps.
uint16_t PeopleStepCost(const tclovek* unit, int32_t x, int32_t y, int32_t d);
// 0 (nobody) or the state 1..4 of the unit on the hex; a unit in action 43 only counts for
// searchers of its own sight group.
int32_t PeopleHexOccupancy(const tclovek* unit, int32_t x, int32_t y);

// Hex distance (the same as HexDistance), inline for the heuristic.
inline int32_t SearchHexDistance(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  const int32_t dx = x1 - x2, dy = y1 - y2;
  const int32_t ax = dx < 0 ? -dx : dx, ay = dy < 0 ? -dy : dy;
  if ((dx < 0) == (dy < 0)) return ax > ay ? ax : ay;
  return ax + ay;
}

}  // namespace zk
