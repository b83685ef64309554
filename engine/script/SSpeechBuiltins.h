// The built-ins of how sides regard each other, the camera, speech, questions to the player,
// medals and the mission's result.
#pragma once

namespace zk {

// Registers built-ins 80 to 98 and 101 to 108.
void RegisterSpeechBuiltins();

}  // namespace zk
