/*
 * Answers side and team questions by scanning the shared session tables and the player list afresh
 * on each call, so results follow later changes to either.
 */
#include "engine/foundation/UMultiplayerTables.h"

#include "engine/foundation/UGameState.h"

namespace zk {

TMultiplayerTables MultiplayerTables;

void ResetMultiplayerTables() { MultiplayerTables = TMultiplayerTables{}; }

int32_t PlayersOfSide(int32_t side) {
  int32_t n = 0;
  for (const auto& p : MultiPlayers)
    if (p.side == side) ++n;
  return n;
}

int32_t LocalPlayerRecordSide() {
  const int32_t i = MultiplayerTables.localPlayer;
  // An index of -1 or past the list's end falls back to LocalPlayerSide.
  if (i >= 0 && static_cast<size_t>(i) < MultiPlayers.size()) return MultiPlayers[static_cast<size_t>(i)].side;
  return LocalPlayerSide;
}

std::vector<int32_t> SidesOfTeam(int32_t team) {
  std::vector<int32_t> sides;
  if (team < 1 || team > 8) return sides;
  for (int32_t s = 1; s <= 8; ++s)
    if (MultiplayerTables.sideTeam[s] == team) sides.push_back(s);
  return sides;
}

}  // namespace zk
