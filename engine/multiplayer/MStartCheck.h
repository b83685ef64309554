// The lobby's start check: the players of the session's lobby form sides (players of one lobby
// team with one side number), the sides are checked against the map's description, what was
// left random (colours, the team definitions of teams, start positions, nations) is drawn from a
// generator seeded with the game's identifier, so that every machine draws the same, and the
// resulting sides and teams are what the game starts with.
//
// The check reads only the game record and the description: the same record gives the same
// sides on every machine, whatever else the machine has drawn before.
#pragma once
#include "engine/foundation/PLang.h"
#include "engine/multiplayer/MMultiDesc.h"
#include "engine/multiplayer/MSession.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zk::mp {

// One side of the game (= its colour) after a successful check.
struct TMultiSideInfo {
  std::string names;  // the players' names, each followed by a blank
  int32_t nation = -1, team = -1, position = -1, kind6 = -1;
  int32_t playerCount = 0;
  std::array<int32_t, kMaxPlayers> playerIndex;
  uint8_t messageTo = 1;
  TMultiSideInfo() { playerIndex.fill(-1); }
};

// One lobby team after a successful check.
struct TMultiTeamInfo {
  int32_t sideCount = 0;
  std::array<int32_t, 8> teamPositions, teamSides;
  TMultiTeamInfo() {
    teamPositions.fill(-1);
    teamSides.fill(-1);
  }
};

struct TStartCheck {
  bool canStart = false;
  bool blocked = false;
  // The language text of the status line (872 when the game can start) and its arguments.
  int32_t statusText = 0;
  std::vector<FormatArg> statusArgs;
  std::array<TMultiSideInfo, 9> sides;  // 1..8
  std::array<TMultiTeamInfo, 9> teams;  // 1..8
  int32_t mySide = -1;
  int32_t sideCount = 0;   // sides formed
  int32_t teamCount = 0;   // lobby teams 1..8 that count as teams
  // The status line in the language's words.
  std::u16string StatusText() const;
};

// The lobby team's map team definition (teams 1..8 of the session's record; team 0 has none).
int32_t TeamDefOfTeam(const TMultiGameInfo& info, int32_t team);

// The values that the lobby's options forbid, taken back to random on a copy of the record: with
// random positions (option 27) no team chooses a definition (and without team definitions in the
// map no side a position), with random colours (28) no side a colour, with random nations no side
// a nation.
TMultiGameInfo WithOptionResets(const TMultiGameInfo& info, const TMultiMapDesc& desc);

// Runs the check on the record as the lobby shows it (the option resets applied inside).
TStartCheck RunStartCheck(const TMultiGameInfo& info, const TMultiMapDesc& desc);

}  // namespace zk::mp
