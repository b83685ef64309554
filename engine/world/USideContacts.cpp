/*
 * Hits between sides build up a per-direction intensity, and the product of the two directions
 * decides whether the pair is at war. Registering a hit raises that state, the tick walk wears it
 * down again as the pair stays quiet, and the remaining functions only read it. Times and war
 * flags are kept once per pair under the lower side first, so lookups order their arguments before
 * indexing.
 */
#include "engine/world/USideContacts.h"

namespace zk {

TSideContactMatrix SideContactMatrix;
int8_t MaxSide = 8;
TSideContactHooks SideContactHooks;

namespace {

constexpr int32_t kNoContact = 100000;

bool ValidSide(int32_t s) { return s >= 0 && s <= 8; }

void Order(int32_t& lo, int32_t& hi) {
  if (lo > hi) {
    const int32_t t = lo;
    lo = hi;
    hi = t;
  }
}

}  // namespace

void ResetSideContacts() { SideContactMatrix = TSideContactMatrix{}; }

void RegisterSideContact(int32_t a, int32_t b, int32_t now) {
  if (!ValidSide(a) || !ValidSide(b)) return;
  int32_t lo = a, hi = b;
  Order(lo, hi);
  TSideContactMatrix& m = SideContactMatrix;
  const int32_t gap = m.lastContact[lo][hi] == 0 ? 10000 : now - m.lastContact[lo][hi];
  // The time is stored even when the intensity is already at its cap, so continued hits still hold
  // off the decay.
  m.lastContact[lo][hi] = now;
  uint8_t& ab = m.intensity[a][b];
  if (ab > 9) return;
  if (gap >= 0 && gap <= 40) ab = static_cast<uint8_t>(ab + 2);
  else if (gap >= 41 && gap <= 100) ab = static_cast<uint8_t>(ab + 1);
  else if (gap >= 101 && gap <= 200) {
  } else {
    // A gap of 201 or more starts over at 2, while 101 to 200 leaves the value alone. A first
    // contact counts as a gap of 10000, so it also raises the event.
    ab = 2;
    if (gap > 999 && SideContactHooks.raiseScriptEvent2) SideContactHooks.raiseScriptEvent2(30, lo, hi);
  }
  // One-sided attacks never start a war, since the other factor stays 0; 7 against 7 gives 49 and
  // does.
  if (m.intensity[b][a] * ab >= 48) m.atWar[lo][hi] = 1;
}

void TickSideContacts(int32_t now) {
  TSideContactMatrix& m = SideContactMatrix;
  const int32_t top = MaxSide > 8 ? 8 : MaxSide;
  for (int32_t i = 0; i <= top; ++i)
    for (int32_t j = i; j <= top; ++j) {
      if (!m.atWar[i][j]) continue;
      const int32_t gap = now - m.lastContact[i][j];
      // Called once per tick, a 7 to 7 war drops at gap 10 and at 50 to 54, reaching 1 to 1 and
      // ending at gap 54.
      const bool drop = gap == 10 || (gap >= 50 && gap <= 54) || (gap >= 100 && gap <= 104) ||
                        (gap >= 150 && gap <= 200);
      if (!drop) continue;
      if (m.intensity[i][j] > 0) --m.intensity[i][j];
      if (i != j && m.intensity[j][i] > 0) --m.intensity[j][i];
      if (m.intensity[i][j] * m.intensity[j][i] <= 1) m.atWar[i][j] = 0;
    }
}

int32_t TicksSinceSideContact(int32_t a, int32_t b, int32_t now) {
  Order(a, b);
  // After ordering, these two tests cover both sides.
  if (a < 0 || b > 8) return kNoContact;
  const int32_t t = SideContactMatrix.lastContact[a][b];
  return t > 0 ? now - t : kNoContact;
}

bool SidesAtWar(int32_t a, int32_t b) {
  Order(a, b);
  return a >= 0 && b <= 8 && SideContactMatrix.atWar[a][b] != 0;
}

int32_t TicksSinceAnyContact(int32_t a, int32_t now) {
  int32_t best = kNoContact;
  for (int32_t i = 0; i <= MaxSide && i <= 8; ++i)
    if (i != a) {
      const int32_t t = TicksSinceSideContact(a, i, now);
      if (t < best) best = t;
    }
  return best;
}

bool SideAtWarWithAny(int32_t a) {
  for (int32_t i = 0; i <= MaxSide && i <= 8; ++i)
    if (i != a && SidesAtWar(a, i)) return true;
  return false;
}

int32_t ScriptContactTime(int32_t a, int32_t b, int32_t now) {
  if (!ValidSide(a)) return -1;
  // A second side above 8 is also taken as none given.
  return ValidSide(b) ? TicksSinceSideContact(a, b, now) : TicksSinceAnyContact(a, now);
}

bool ScriptInBattle(int32_t a, int32_t b) {
  if (!ValidSide(a)) return false;
  return ValidSide(b) ? SidesAtWar(a, b) : SideAtWarWithAny(a);
}

}  // namespace zk

namespace zk {

// Every slot of the table and whether it is filled.
THookSlots SideContactHookSlots() {
  const auto& h = SideContactHooks;
  return {
      {"raiseScriptEvent2", HookSet(h.raiseScriptEvent2)},
  };
}

}  // namespace zk
