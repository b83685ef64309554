// One call that returns the world model's map and unit state to a clean start: for tests and
// before a new mission. The rule tables (ResetRuleTables) and the hook tables that other
// subsystems fill at start-up are left alone.
#pragma once

namespace zk {

// Frees every unit, crate, area, scheduled explosion and the map, and clears the counters and
// flags of these modules.
void ResetWorldModel();

}  // namespace zk
