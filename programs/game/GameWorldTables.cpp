/*
 * Answers queries on special hexes and living units straight from the world's global tables,
 * copying values out instead of handing over pointers.
 */
#include "programs/game/GameWorldTables.h"

#include "engine/world/USpecialHexes.h"
#include "engine/world/UUnitTable.h"
#include "engine/world/UWorldHooks.h"

#include <algorithm>

namespace zk {

int32_t WorldTableSpecialHexCount() { return std::clamp<int32_t>(SpecialHexCount, 0, kMaxSpecialHexes); }

// On false the output arguments are left untouched.
bool WorldTableSpecialHex(int32_t index, int32_t& x, int32_t& y, int32_t& state, uint8_t (&known)[9]) {
  if (index < 0 || index >= WorldTableSpecialHexCount()) return false;
  // Callers count from 0 but entries are stored from 1, so index 0 reads SpecialHexes[1].
  const SpecialHexEntry& e = SpecialHexes[index + 1];
  x = e.x;
  y = e.y;
  state = e.kind;
  std::copy(std::begin(e.known), std::end(e.known), std::begin(known));
  return true;
}

int32_t WorldTableSideCounter(int32_t side, int32_t counter) {
  int32_t n = 0;
  for (int32_t id = 1; id <= UnitCount && id <= kMaxUnits; ++id) {
    const tclovek* u = UnitTable[id];
    if (!u || u->side != side || u->lives <= 0) continue;
    switch (counter) {
      // The kind test must come first, so the vehicle part is read only for vehicles; the bool
      // adds 0 or 1.
      case 3: n += IsVehicleUnit(u) && u->vehicle.control == 3; break;
      case 4: n += IsVehicleUnit(u) && u->vehicle.control == 2; break;
      case 5:
        n += IsPersonUnit(u) && (u->person.class_ == 5 || u->person.class_ == 8 || u->person.class_ == 9);
        break;
      default: break;
    }
  }
  return n;
}

void InstallWorldTableJoins() { WorldRuleHooks.removeMine = RemoveMine; }

// Takes the 1-based table number, so entry 3 is index 2 of WorldTableSpecialHex; numbers out of
// range are ignored.
void WorldTableFireCharge(int32_t entry) {
  if (entry >= 1 && entry <= SpecialHexCount) SpecialHexes[entry].kind = 0;
}

}  // namespace zk
