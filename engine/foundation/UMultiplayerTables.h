// The multiplayer session's tables beyond the player list (`MultiPlayers`, UGameState.h) that the
// mission script reads: the game type and people setting, the local player, each player's nation,
// and each side's team, nation and start position. The multiplayer session fills them when a game
// starts; outside multiplayer they keep their cleared values.
#pragma once
#include <cstdint>
#include <vector>

namespace zk {

struct TMultiplayerTables {
  int32_t gameType = 0;
  int32_t people = 0;
  int32_t localPlayer = -1;             // index into MultiPlayers, -1 when there is none
  std::vector<int32_t> playerNations;   // parallel to MultiPlayers
  // Sides 1 to 8 (element 0 unused); -1 where the side has none.
  int32_t sideTeam[9] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
  int32_t sideNation[9] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
  int32_t sidePosition[9] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
};
extern TMultiplayerTables MultiplayerTables;

void ResetMultiplayerTables();

// The number of players of `MultiPlayers` that play side s.
int32_t PlayersOfSide(int32_t side);
// The local player's side: the side of the local player record, else `LocalPlayerSide`.
int32_t LocalPlayerRecordSide();
// The sides 1 to 8 whose team is t (1 to 8), ascending; empty for a team nobody plays.
std::vector<int32_t> SidesOfTeam(int32_t team);

}  // namespace zk
