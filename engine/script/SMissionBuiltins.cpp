/*
 * Registers the groups of mission script built-ins in one call, and in a second call returns the
 * state they keep between calls to its starting point.
 */
#include "engine/script/SBattleFlagBuiltins.h"
#include "engine/script/SCreationBuiltins.h"
#include "engine/script/SFilterBuiltins.h"
#include "engine/script/SObjectiveBuiltins.h"
#include "engine/script/SOrderBuiltins.h"
#include "engine/script/SPersonTemplate.h"
#include "engine/script/SScriptInterface.h"
#include "engine/script/SServiceBuiltins.h"
#include "engine/script/SSpeechBuiltins.h"
#include "engine/script/SUnitStateBuiltins.h"
#include "engine/script/SWaypoints.h"
#include "engine/script/SWorldBuiltins.h"

namespace zk {

void RegisterMissionBuiltins() {
  RegisterServiceBuiltins();
  RegisterWaypointBuiltins();
  RegisterCreationBuiltins();
  RegisterFilterBuiltins();
  RegisterOrderBuiltins();
  RegisterPersonTemplateBuiltins();
  RegisterWorldBuiltins();

  RegisterSpeechBuiltins();
  RegisterUnitStateBuiltins();
  RegisterObjectiveBuiltins();
  RegisterBattleFlagBuiltins();
}

// Touches state only and leaves the handler table alone. The multiplayer scores are cleared here
// and also on registration; HumansKilled is cleared only on registration or by its own built-in.
void ResetMissionBuiltinState() {
  InitUnitCreation();
  InitHumanCreation();
  InitVehicleCreation();
  InitBuildingCreation();
  ResetScriptQuestions();
  ResetScriptSpeech();
  ResetMultiScores();
}

}  // namespace zk
