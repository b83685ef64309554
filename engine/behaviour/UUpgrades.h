// Numbers that improve as a side researches technologies: the upgradable game parameters, the
// multiplayer caps on special units, and the lookup of the special-hex table (resource sources
// and armed charges) that the order tests ask.
#pragma once
#include <cstdint>

namespace zk {

// The value of parameter n (1..50) for the side: the level of the highest researched technology
// of its row (level 3 first); sides outside 1..8 and rows outside 1..50 give the level-0 value
// (0 for a row that does not exist).
int32_t GetTechUpgradedValue(int32_t n, int32_t side);

// A side gained or lost technology t: the units of the side whose values depend on a parameter
// that t unlocks are recomputed (and taken off the map and put back where the parameter says);
// the sight sources and the time-lapser field follow parameters 35 and 38.
void ApplyTechnologyUpgrades(int32_t tech, int32_t side);

// Limits are on only in a multiplayer game of a mission that is not part of a campaign.
bool AreUnitLimitsOn();
// The cap for control 3 (computer) or 2 (remote): 6, 9, 12 or 15, the highest level negated so
// that callers can tell that no further research raises it; 100 for any other control.
int32_t GetSideUnitLimit(int32_t side, int32_t control);
bool IsUnderSideUnitLimit(int32_t side, int32_t control);
// The cap on soldiers of classes 5, 8 and 9: 2, 3, 4 or -5; 100 while the limits are off.
int32_t GetSideSpecialSoldierLimit(int32_t side);
// Training into classes 5, 8 and 9 is allowed while the side's special soldiers stay below the cap.
bool IsUnderSpecialSoldierLimit(int32_t side);

// The state of the first special-hex entry on the hex (1 oil source, 2 siberite source, other
// values armed charges), or -1 when there is none or, with side not -1, the side's sight group
// does not know the entry.
int32_t GetMineStateAt(int32_t column, int32_t row, int32_t side);
bool IsMineState2At(int32_t column, int32_t row, int32_t side);

}  // namespace zk
