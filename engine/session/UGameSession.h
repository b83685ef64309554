// The game session's one-time start-up of the game data.
#pragma once

namespace zk {

// Loads what every game of a program run reads: the rule tables (a damaged definition file
// raises its error here, before any game starts) and the movement tables built from them.
// Reports loading steps 429 and 425 through LoadingStatusHook. Runs once; later calls do nothing.
void InitGameSessionData();
// Whether InitGameSessionData has run (tests reset it to run it again).
bool& GameSessionDataLoaded();

}  // namespace zk
