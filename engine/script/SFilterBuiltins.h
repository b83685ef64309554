// The built-ins that select units by the filter language (all units, inside or outside an area,
// of a list), find the nearest unit of a list, and sort a list by a list of keys.
#pragma once

namespace zk {

// Registers built-ins 69 to 79.
void RegisterFilterBuiltins();

}  // namespace zk
