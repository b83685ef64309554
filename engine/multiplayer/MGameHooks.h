// The session joined to the game while a multiplayer game runs: the order queue's send and take
// hooks, the tick driver's wait, and the loading step of the per-frame hook. The game start
// installs them for the running session and the game's end removes them.
//
// Each player's orders travel through the lock-step exchange and come back with the sender the
// host saw; the game's own orders (scripts, computer commanders), which every machine makes alike,
// stay on the machine and are handed out with the orders of the next tick, never sent.
#pragma once
#include "engine/multiplayer/MSession.h"
#include "engine/multiplayer/MLobby.h"

#include <string>
#include <vector>

namespace zk::mp {

// The players a team message reaches: those of the local side and of every side it is allied
// with in the side records.
std::vector<int32_t> TeamMessageRecipients(const TMultiGameInfo& info, const TMultiDef& def);

// Fills the order queue's hooks from the session (nullptr empties them again), and the game's
// questions about the session: active player slots, host, computer players, game settings, the
// team message, the frame-rate line's tick and status.
void InstallMultiplayerGameHooks(TMultiSession* session);
TMultiSession* ActiveGameSession();

// The tick driver's wait: true when the orders of the current tick are there (at most 2 s).
// An expected-tick error is returned in `error` and ends the game.
bool MultiWaitForTick(std::string* error = nullptr);
// The loading phase of the per-frame hook: the mission's first tick, then the loaded report.
void MultiLoadingStep();

// A message line of the game screen made from a server message: a language text (886 left, 889
// not heard in the lobby, 890 dropped, 891 the new host; with the player's name as argument) or,
// for a chat text, the text itself (number 0) in the sender's colour + 20.
struct TServerMessageLine {
  int32_t textNumber = 0;
  std::string text;
  int32_t colour = 0;
};
// The lines of the server messages from `shown` on (joins and removals give none); `shown` becomes
// the number of messages. A line behind them tells of own orders refused since the last call.
std::vector<TServerMessageLine> TakeServerMessageLines(TMultiSession& session, int32_t& shown);

// The game's end (the game screen's return procedure in a multiplayer game): the session leaves
// the game, the hooks are emptied, the multiplayer debriefing is shown, then the main menu.
void MultiGameExit();

}  // namespace zk::mp
