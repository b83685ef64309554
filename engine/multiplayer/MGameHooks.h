// The session joined to the game while a multiplayer game runs: the order queue's send and take
// hooks, the tick driver's wait, and the loading step of the per-frame hook. The game start
// installs them for the running session and the game's end removes them.
//
// Each player's orders travel through the lock-step exchange and come back with the sender the
// host saw; the game's own orders (scripts, computer commanders), which every machine makes alike,
// stay on the machine and are handed out with the orders of the next tick, never sent.
#pragma once
#include "engine/multiplayer/MSession.h"

#include <string>

namespace zk::mp {

// Fills the order queue's hooks from the session (nullptr empties them again).
void InstallMultiplayerGameHooks(TMultiSession* session);
TMultiSession* ActiveGameSession();

// The tick driver's wait: true when the orders of the current tick are there (at most 2 s).
// An expected-tick error is returned in `error` and ends the game.
bool MultiWaitForTick(std::string* error = nullptr);
// The loading phase of the per-frame hook: the mission's first tick, then the loaded report.
void MultiLoadingStep();

}  // namespace zk::mp
