/*
 * Owns the single search context and gives people, vehicles and two-mode vehicles each a reset,
 * their pushes and a pop. A search calls its reset first and then alternates pops and pushes. The
 * shapes number their states differently in the same tables, so the reset, pushes and pops of one
 * search must belong to the same shape. The vehicle pushes check the state and build the entry,
 * then leave the cost test, goal score and choice of end to StoreSearchEntry.
 */
#include "engine/behaviour/USearchContext.h"

#include <cstring>

#include "engine/world/RuleTables.h"

namespace zk {

namespace {
SearchContext SearchContextInstance;
}  // namespace

SearchContext& TheSearchContext = SearchContextInstance;

namespace {

// The two counts differ for two-mode vehicles: best costs are per mode (730800) but goal marks are
// only per cell and heading (365400). The goal point, heuristic weight, moves threshold and
// clearing flag are not reset here and keep their earlier values until a caller sets them.
void ResetSearchFields(SearchContext& c, int32_t states, int32_t marks) {
  c.low = 1;
  c.high = kOpenListSlots;
  c.parity = true;
  c.bestGoalScore = kNoGoalScore;
  c.bestGoalMoves = 0;
  c.abort = false;
  c.full = false;
  c.expansions = 0;
  c.recordLimit = defmicrologic.minPlan;
  // 0x7FFF in every 16-bit best cost, 0xFF in every mark.
  for (int32_t i = 0; i < states; ++i) c.bestCosts[i] = kNeverReached;
  std::memset(c.goalMarks, kNoGoalMark, static_cast<size_t>(marks));
}

}  // namespace

void InitPeopleSearch(SearchContext& c) {
  ResetSearchFields(c, kSearchCells, kSearchCells);
  c.hasGoal = true;
}

void InitVehicleSearch(SearchContext& c) { ResetSearchFields(c, kVehicleStates, kVehicleStates); }

void InitTwoModeSearch(SearchContext& c) { ResetSearchFields(c, kTwoModeStates, kVehicleStates); }

// Looks only at the end the parity makes current; states beyond the limit may still wait at the
// other end.
bool IsOpenListEmpty(const SearchContext& c) { return c.parity ? c.low == 1 : c.high == kOpenListSlots; }

void PushSearchNode(SearchContext& c, int32_t x, int32_t y, bool inLimit, int32_t cost, int32_t code,
                    int32_t moves) {
  PushCellNode(c, x, y, inLimit, cost, code, moves);
}

namespace {

bool ValidVehicleState(int32_t x, int32_t y, int32_t heading) {
  return IsOnSearchGrid(x, y) && static_cast<uint32_t>(heading) < static_cast<uint32_t>(kSearchHeadings);
}

// The cell field stays 0, because the vehicle pops work out the state from x, y, heading and mode.
TSearchNode VehicleOpenEntry(int32_t x, int32_t y, int32_t heading, int32_t mode, int32_t cost, int32_t moves) {
  return TSearchNode{static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<uint8_t>(heading),
                     static_cast<uint8_t>(mode), 0, moves, cost};
}

}  // namespace

void PushVehicleNode(SearchContext& c, int32_t x, int32_t y, int32_t heading, bool inLimit, int32_t cost,
                     int32_t code, int32_t moves) {
  if (!ValidVehicleState(x, y, heading)) return;
  const int32_t state = VehicleStateIndex(x, y, heading);
  StoreSearchEntry(c, state, c.goalMarks[state],
                   VehicleOpenEntry(x, y, heading, 0, cost, ExtendPackedMoves(moves, code, c.recordLimit, false)),
                   inLimit);
}

void PushVehicleNodeFar(SearchContext& c, int32_t x, int32_t y, int32_t heading, bool inLimit, int32_t cost,
                        int32_t code, int32_t moves) {
  if (!ValidVehicleState(x, y, heading)) return;
  const int32_t state = VehicleStateIndex(x, y, heading);
  const TSearchNode e =
      VehicleOpenEntry(x, y, heading, 0, cost, ExtendPackedMoves(moves, code, kMovesHeadingFree, true));
  // A stored entry also gives its cost to the heading-free slot of the same cell, so a later push
  // with heading 6 must be cheaper than this arrival. For cell (1, 0) that slot is 200 * 7 + 6 =
  // 1406. A refused push leaves the slot alone.
  if (StoreSearchEntry(c, state, c.goalMarks[state], e, inLimit))
    c.bestCosts[VehicleStateIndex(x, y, kHeadingFree)] = static_cast<int16_t>(cost);
}

void PushTwoModeNode(SearchContext& c, int32_t x, int32_t y, int32_t heading, int32_t mode, bool inLimit,
                     int32_t cost, int32_t code, int32_t moves) {
  if (!ValidVehicleState(x, y, heading) || (mode != 1 && mode != 2)) return;
  // Both modes share one mark, so reaching a goal cell and heading scores the same in either mode.
  const int32_t mark = c.goalMarks[VehicleStateIndex(x, y, heading)];
  StoreSearchEntry(c, TwoModeStateIndex(x, y, heading, mode), mark,
                   VehicleOpenEntry(x, y, heading, mode, cost, ExtendPackedMoves(moves, code, c.recordLimit, false)),
                   inLimit);
}

void PushTwoModeNodeFar(SearchContext& c, int32_t x, int32_t y, int32_t heading, int32_t mode, bool inLimit,
                        int32_t cost, int32_t code, int32_t moves) {
  if (!ValidVehicleState(x, y, heading) || (mode != 1 && mode != 2)) return;
  const int32_t mark = c.goalMarks[VehicleStateIndex(x, y, heading)];
  const TSearchNode e =
      VehicleOpenEntry(x, y, heading, mode, cost, ExtendPackedMoves(moves, code, kMovesHeadingFree, true));
  // The heading-free cost is written for both modes, whichever mode arrived: for cell (1, 0) these
  // are states 2812 and 2813.
  if (StoreSearchEntry(c, TwoModeStateIndex(x, y, heading, mode), mark, e, inLimit)) {
    c.bestCosts[TwoModeStateIndex(x, y, kHeadingFree, 1)] = static_cast<int16_t>(cost);
    c.bestCosts[TwoModeStateIndex(x, y, kHeadingFree, 2)] = static_cast<int16_t>(cost);
  }
}

bool PopSearchNode(SearchContext& c, TSearchNode& node) { return PopCellNode(c, node); }

bool PopVehicleNode(SearchContext& c, TSearchNode& node) {
  return PopOpenEntry(c, node, [](const TSearchNode& n) { return VehicleStateIndex(n.x, n.y, n.heading); });
}

bool PopTwoModeNode(SearchContext& c, TSearchNode& node) {
  return PopOpenEntry(c, node,
                      [](const TSearchNode& n) { return TwoModeStateIndex(n.x, n.y, n.heading, n.mode); });
}

}  // namespace zk
