// Side contact and war state: when each pair of the nine sides last fought, how hard each side
// has been attacking the other recently, and whether the pair is at war.
#pragma once
#include "engine/foundation/UHookSlots.h"
#include <cstdint>

namespace zk {

struct TSideContactMatrix {
  int32_t lastContact[9][9];  // [lower][higher]; 0 = never
  uint8_t intensity[9][9];    // [attacker][victim]
  uint8_t atWar[9][9];        // [lower][higher]
};
extern TSideContactMatrix SideContactMatrix;

// The highest side of the side table; bounds the walks over sides (none when negative).
extern int8_t MaxSide;

// Script event 30 (first contact after a long pause) goes out here; empty by default.
struct TSideContactHooks {
  void (*raiseScriptEvent2)(int32_t event, int32_t a, int32_t b) = nullptr;
};
extern TSideContactHooks SideContactHooks;

void ResetSideContacts();
// A hit of a unit of side a on a unit of side b at tick now. Sides outside 0..8 are ignored.
void RegisterSideContact(int32_t a, int32_t b, int32_t now);
void TickSideContacts(int32_t now);
int32_t TicksSinceSideContact(int32_t a, int32_t b, int32_t now);
bool SidesAtWar(int32_t a, int32_t b);
int32_t TicksSinceAnyContact(int32_t a, int32_t now);
bool SideAtWarWithAny(int32_t a);
// The script built-ins: b < 0 means no second side.
int32_t ScriptContactTime(int32_t a, int32_t b, int32_t now);
bool ScriptInBattle(int32_t a, int32_t b);

}  // namespace zk

namespace zk {
// The slots of the table for the hook listing.
THookSlots SideContactHookSlots();
}  // namespace zk
