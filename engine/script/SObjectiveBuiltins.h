// The built-ins that join a mission script to the session around it: mission objectives from
// the mission's text blocks, hints from its hint file, changing to another mission, leaving the
// program, the script log, the display's gamma, interface sounds, the exclamation switches, the
// multiplayer settings and the per-side multiplayer score.
#pragma once

#include <cstdint>
#include <string>

namespace zk {

// Registers built-ins 337 to 341, 359 to 372, 426, 473, 474, 498, 499 and 506 to 508.
void RegisterObjectiveBuiltins();
// The multiplayer score of side 1..8 (0 for any other side), which a script start clears.
int32_t MultiScore(int32_t side);
void ResetMultiScores();
// A mission name a script may change to: a folder name, or folders under "Missions\", that
// cannot leave that folder.
bool IsSafeMissionName(const std::string& name);

}  // namespace zk
