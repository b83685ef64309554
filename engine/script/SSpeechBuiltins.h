// The built-ins of how sides regard each other, the camera, speech, questions to the player,
// medals and the mission's result.
#pragma once

#include <cstdint>

namespace zk {

// Registers built-ins 80 to 98 and 101 to 108.
void RegisterSpeechBuiltins();
// Puts back a question of Query that was open when the game was saved: it is shown again and its
// answer goes on as that of the question asked.
struct TScriptQuestion;
void RestoreQueryQuestion(int32_t number, TScriptQuestion question);

}  // namespace zk
