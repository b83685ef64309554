// The built-ins that read and change single properties of units: remembered position,
// direction, lives, side, skills, attributes, fuel, building level, the mark byte, a teleport's
// exit, class; and the usual questions about a unit (kind, position, parts, alive, placed,
// inside what, driven by whom, busy or idle, whom it attacks).
#pragma once

namespace zk {

// Registers built-ins 231 to 243, 245 to 271, 295, 300 to 320 and 336.
void RegisterUnitStateBuiltins();

}  // namespace zk
