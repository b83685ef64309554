// The one search context of the path search: the open list, the best cost of every state, the
// goal mark of every state, the goal point and the best goal reached. Three state shapes share
// it: a cell (people), a cell and heading (vehicles), a cell, heading and mode (two-mode
// vehicles). Only one search runs at a time; each search resets the context in its set-up.
//
// The open list is not a priority queue: it is two unordered stacks in one array, the low end for
// states within the current cost limit and the high end for states beyond it (or the other way
// round, by the parity). The search drivers raise the limit pass by pass and invert the parity
// after each pass, so that the states that were beyond the limit become the current ones.
#pragma once
#include <cstdint>

namespace zk {

constexpr int32_t kSearchCols = 261;
constexpr int32_t kSearchRows = 200;
constexpr int32_t kSearchCells = kSearchCols * kSearchRows;      // 52200
constexpr int32_t kSearchHeadings = 7;                          // 0..5 and the heading-free slot 6
constexpr int32_t kHeadingFree = 6;
constexpr int32_t kVehicleStates = kSearchCells * kSearchHeadings;  // 365400
constexpr int32_t kTwoModeStates = kVehicleStates * 2;              // 730800
constexpr int32_t kOpenListSlots = 96000;

constexpr int32_t kNoGoalScore = 32767;
constexpr int16_t kNeverReached = 32767;
constexpr uint8_t kNoGoalMark = 255;
// Expansions allowed per search; the next one aborts the pass.
constexpr int32_t kExpansionCap = 36000;
// Moves thresholds: vehicles drop heading detail once seven moves are recorded, or never (the
// exact search).
constexpr int32_t kMovesHeadingFree = 0x1000000;
constexpr int32_t kMovesExact = 0x7FFFFFFF;
// The cheapest step; also the heuristic's cost per hex.
constexpr int32_t kCheapestStep = 25;

struct TSearchNode {
  int16_t x, y;
  uint8_t heading;  // vehicles only
  uint8_t mode;     // two-mode vehicles only: 1 or 2
  uint16_t cell;    // people only: SearchCellIndex(x, y), which the people pass reads
  int32_t moves;
  int32_t cost;
};

struct SearchContext {
  TSearchNode open[kOpenListSlots + 1];  // slots 1..96000
  int32_t low;     // next free slot of the low end (1: empty)
  int32_t high;    // next free slot of the high end (96000: empty)
  bool parity;     // true: the current states are at the low end
  int32_t bestGoalScore;
  int32_t bestGoalMoves;
  int32_t goalX, goalY;
  int32_t heuristicWeight;
  bool abort;
  bool hasGoal;
  bool groupMove;
  bool jobTaken;
  int32_t expansions;
  int32_t movesThreshold;
  // The searcher is a clearing vehicle (weapon kind 12): its steps may push over environment.
  bool clearing;
  // The open list ran out of slots: the search ends as "not reached".
  bool full;
  // MIN_PLAN of the rule tables, read at each reset.
  int32_t recordLimit;
  uint8_t goalMarks[kVehicleStates];   // per cell (people) or per cell and heading (vehicles)
  int16_t bestCosts[kTwoModeStates];   // per state of the current shape
};

// The one instance; it lives for the whole run of the program.
extern SearchContext& TheSearchContext;

// State numbers. A cell is x * 200 + y.
inline int32_t SearchCellIndex(int32_t x, int32_t y) { return x * kSearchRows + y; }
inline bool IsOnSearchGrid(int32_t x, int32_t y) {
  return static_cast<uint32_t>(x) < static_cast<uint32_t>(kSearchCols) &&
         static_cast<uint32_t>(y) < static_cast<uint32_t>(kSearchRows);
}
inline int32_t VehicleStateIndex(int32_t x, int32_t y, int32_t heading) {
  return SearchCellIndex(x, y) * kSearchHeadings + heading;
}
inline int32_t TwoModeStateIndex(int32_t x, int32_t y, int32_t heading, int32_t mode) {
  return VehicleStateIndex(x, y, heading) * 2 + (mode - 1);
}

// A goal mark from a penalty: marks are bytes, 255 meaning no goal, so penalties are kept to 0..254.
inline uint8_t ClampGoalMark(int32_t mark) {
  if (mark < 0) return 0;
  return static_cast<uint8_t>(mark > 254 ? 254 : mark);
}

// Resets. People: the cell tables and has goal = 1. Vehicles: the cell-and-heading tables (and
// the mode for two-mode vehicles); has goal is left as it is.
void InitPeopleSearch(SearchContext& c);
void InitVehicleSearch(SearchContext& c);
void InitTwoModeSearch(SearchContext& c);

bool IsOpenListEmpty(const SearchContext& c);
// After a pass: the states beyond the limit become the current ones.
inline void InvertSearchParity(SearchContext& c) { c.parity = !c.parity; }

// Extends packed moves P by the move code while P is below the limit: the codes fill the
// nibbles from the bottom, four for the ordinary pushes, seven for the Far pushes.
inline int32_t ExtendPackedMoves(int32_t moves, int32_t code, int32_t limit, bool far) {
  if (moves >= limit) return moves;
  if (moves == 0) return code;
  if (moves < 0x10) return moves + (code << 4);
  if (moves < 0x100) return moves + (code << 8);
  if (moves < 0x1000) return moves + (code << 12);
  if (!far) return moves;
  if (moves < 0x10000) return moves + (code << 16);
  if (moves < 0x100000) return moves + (code << 20);
  if (moves < 0x1000000) return moves + (code << 24);
  return moves;
}

// The nibble ExtendPackedMoves (not far) fills next in moves: the shift of the code, or -1 when
// it adds nothing. The same for every neighbour of an expansion, so it is found once.
inline int32_t NextMoveShift(int32_t moves, int32_t limit) {
  if (moves >= limit || moves >= 0x1000) return -1;
  if (moves == 0) return 0;
  if (moves < 0x10) return 4;
  return moves < 0x100 ? 8 : 12;
}
inline int32_t AddNextMove(int32_t moves, int32_t code, int32_t shift) {
  return shift < 0 ? moves : moves + (code << shift);
}

// Pushes. A state outside the grid (or a heading above 6, a mode other than 1 or 2) is refused.
// A state is stored only when the cost is below its best cost; a state with goal mark 0 is
// scored but never stored. A full open list refuses the push, marks the search full and aborts it.
void PushSearchNode(SearchContext& c, int32_t x, int32_t y, bool inLimit, int32_t cost, int32_t code,
                    int32_t moves);
void PushVehicleNode(SearchContext& c, int32_t x, int32_t y, int32_t heading, bool inLimit, int32_t cost,
                     int32_t code, int32_t moves);
void PushVehicleNodeFar(SearchContext& c, int32_t x, int32_t y, int32_t heading, bool inLimit, int32_t cost,
                        int32_t code, int32_t moves);
void PushTwoModeNode(SearchContext& c, int32_t x, int32_t y, int32_t heading, int32_t mode, bool inLimit,
                     int32_t cost, int32_t code, int32_t moves);
void PushTwoModeNodeFar(SearchContext& c, int32_t x, int32_t y, int32_t heading, int32_t mode, bool inLimit,
                        int32_t cost, int32_t code, int32_t moves);

// Pops from the current end; false when it is empty. Entries whose state has been reached more
// cheaply since are skipped; when the end runs empty while skipping, the last one is delivered.
bool PopSearchNode(SearchContext& c, TSearchNode& node);
bool PopVehicleNode(SearchContext& c, TSearchNode& node);
bool PopTwoModeNode(SearchContext& c, TSearchNode& node);

// The two ends of the open list and the parity, copied out of the context so that a pass can
// keep them in registers (the stores of the entries would otherwise make the compiler read them
// again from the context after every push), and written back when it ends.
struct TOpenEnds {
  int32_t low, high;
  bool parity;
};
inline TOpenEnds OpenEndsOf(const SearchContext& c) { return TOpenEnds{c.low, c.high, c.parity}; }
inline void KeepOpenEnds(SearchContext& c, const TOpenEnds& ends) {
  c.low = ends.low;
  c.high = ends.high;
}

// The shared body of the pushes, after the state number is known: the best-cost test, the goal
// score, the end chosen by the in-limit flag and the parity. True when the entry was stored.
inline bool StoreSearchEntry(SearchContext& c, TOpenEnds& ends, int32_t state, int32_t mark, const TSearchNode& e,
                             bool inLimit) {
  if (e.cost >= c.bestCosts[state]) return false;
  if (mark != kNoGoalMark) {
    const int32_t score = e.cost + 5 * mark;
    if (score < c.bestGoalScore) {
      c.bestGoalScore = score;
      c.bestGoalMoves = e.moves;
    }
    if (mark == 0) return false;
  }
  if (ends.low > ends.high) {
    c.full = true;
    c.abort = true;
    return false;
  }
  // Without a branch: which end an entry goes to is as good as random.
  const bool toLow = inLimit == ends.parity;
  const int32_t slot = toLow ? ends.low : ends.high;
  ends.low += toLow;
  ends.high -= !toLow;
  c.open[slot] = e;
  c.bestCosts[state] = static_cast<int16_t>(e.cost);
  return true;
}

inline bool StoreSearchEntry(SearchContext& c, int32_t state, int32_t mark, const TSearchNode& e, bool inLimit) {
  TOpenEnds ends = OpenEndsOf(c);
  const bool stored = StoreSearchEntry(c, ends, state, mark, e, inLimit);
  KeepOpenEnds(c, ends);
  return stored;
}

// The people push, inline for the expansion loop.
inline void PushCellNode(SearchContext& c, int32_t x, int32_t y, bool inLimit, int32_t cost, int32_t code,
                         int32_t moves) {
  if (!IsOnSearchGrid(x, y)) return;
  const int32_t cell = SearchCellIndex(x, y);
  const TSearchNode e{static_cast<int16_t>(x), static_cast<int16_t>(y), 0, 0, static_cast<uint16_t>(cell),
                      ExtendPackedMoves(moves, code, c.recordLimit, false), cost};
  StoreSearchEntry(c, cell, c.goalMarks[cell], e, inLimit);
}

// Pops the next entry of the current end into node (the stale-entry rule above); the state
// number of an entry comes from index(node).
template <typename Index>
inline bool PopOpenEntry(SearchContext& c, TOpenEnds& ends, TSearchNode& node, Index index) {
  bool delivered = false;
  for (;;) {
    if (ends.parity) {
      if (ends.low == 1) return delivered;
      --ends.low;
      node = c.open[1];
      c.open[1] = c.open[ends.low];
    } else {
      if (ends.high == kOpenListSlots) return delivered;
      ++ends.high;
      node = c.open[kOpenListSlots];
      c.open[kOpenListSlots] = c.open[ends.high];
    }
    delivered = true;
    if (node.cost == c.bestCosts[index(node)]) return true;
  }
}

template <typename Index>
inline bool PopOpenEntry(SearchContext& c, TSearchNode& node, Index index) {
  TOpenEnds ends = OpenEndsOf(c);
  const bool popped = PopOpenEntry(c, ends, node, index);
  KeepOpenEnds(c, ends);
  return popped;
}

inline int32_t CellIndexOf(const TSearchNode& n) { return SearchCellIndex(n.x, n.y); }

inline bool PopCellNode(SearchContext& c, TSearchNode& node) {
  return PopOpenEntry(c, node, CellIndexOf);
}

}  // namespace zk
