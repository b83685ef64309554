// The ladder client: whether the ladder service is up, the login of a player, and the reports of
// a ladder game's start (the whole line-up) and of each player's end. The exchanges block their
// caller until the reply or the HTTP client's failure.
//
// The password travels only to an address reached by HTTPS (or to this machine's loopback): the
// service's own shift of it by a seed it sends is no protection on an open line.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/multiplayer/SWebServices.h"
#include "platform/net/Net.h"

namespace zk::mp {

struct TLadderConfig {
  std::string address;  // "cb_inbound.php" of the service; "CLANBASEURL" replaces it for a run
  bool testMode = false;  // "CBTEST"
  THttpOptions http;
};
TLadderConfig& LadderConfig();

struct TPlayerStats {
  std::string tag;  // empty, or "(" + tag + ") "
  int32_t figure1 = 0, figure2 = 0, figure3 = 0;
};

extern uint8_t LadderServiceState;  // 0 not asked, 1 down or unknown, 2 up
extern std::string LadderStatusText;
extern TPlayerStats LadderPlayerStats;

// The line-up that the start and end reports read (from the multiplayer game record).
struct TLadderPlayer {
  std::string name;
  bool computer = false, spectator = false;
  int32_t nation = 0, team = 0;
  net::TSockAddr address;
  std::string ladderId = "NOID";
  uint32_t ladderUserId = 0;
};
struct TLadderSide {
  int32_t position = 0;
  std::vector<int32_t> players;  // player indices
};
struct TLadderGame {
  std::vector<TLadderPlayer> players;
  int32_t myIndex = 0;
  std::string mapName;
  std::array<TLadderSide, 9> sides;  // 1..8
  // An official mod: its folder, name and version number.
  bool officialMod = false;
  std::string modFolder, modName;
  double modVersion = 0;
};

void LadderStatus();
std::string LadderLogin(const std::string& user, const std::string& password, std::string& sessionId,
                        int32_t& userId);
std::string SendLadderGameStart(const TLadderGame& game);
std::string SendLadderGameEnd(const TLadderGame& game, uint8_t code, bool lost, const std::string& error);
// Up to three attempts, the first one followed by a pause of 500 ms from the start.
std::string ReportLadderGameEnd(const TLadderGame& game, uint8_t code, bool lost, const std::string& error);
int32_t SideOfPlayer(const TLadderGame& game, int32_t player);
std::string IPv4Text(const net::TSockAddr& address);

}  // namespace zk::mp
