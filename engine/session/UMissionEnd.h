// The end of a mission: the result a script stored, the defeat question, the campaign progress of
// a victory, and the screen that follows.
#pragma once
#include <cstdint>

namespace zk {

// 0 while the mission goes on, else the mission end code.
int32_t CheckMissionEnd();
// Acts on the session's mission end code.
void ShowMissionEnd();

}  // namespace zk
