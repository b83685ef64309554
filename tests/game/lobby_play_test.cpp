// The lobby played through zktool play: the main menu's multiplayer command, Create with an open
// game, the lobby laid out from the interface definitions with its tabs, the map and game type
// chosen from their boxes, and the players tab with the host's side row and the map's team rows.
// The shots stay in the build folder to be looked at (lobby_*.png).
#include "tests/common/PlayFolderTest.h"

#include <string>

namespace zk {
namespace {

using test::ReadText;

class LobbyPlay : public test::TPlayFolderTest {
 protected:
  LobbyPlay() : TPlayFolderTest("zk_lobby_") {}
  static std::string Shot(const std::string& name) { return std::string(ZK_BINARY_DIR) + "/lobby_" + name + ".png"; }
  static bool Has(const std::string& tree, const std::string& line) { return tree.find(line) != std::string::npos; }
};

TEST_F(LobbyPlay, AHostedGameShowsTheMapTabThenTheTeamsOfTheChosenMap) {
  std::ostringstream s;
  // Multiplayer, Create, OK on the password form (an open game).
  s << "click 388 183\nwait 200\nclick 700 52\nwait 200\nclick 400 328\nwait 1000\n"
    << "tree " << Out("host.txt") << "\nshot " << Shot("map_tab") << "\n"
    // The players tab of the first map: one side, no team rows.
    << "click 24 48\nwait 300\ntree " << Out("players.txt") << "\n"
    // Back on the map tab: TwoRivers from the map box, then its game type Teams.
    << "click 288 48\nwait 200\nclick 165 105\nwait 200\nclick 80 162\nwait 500\n"
    << "click 165 159\nwait 200\nclick 80 200\nwait 800\nshot " << Shot("two_rivers") << "\n"
    << "click 24 48\nwait 300\ntree " << Out("teams.txt") << "\nshot " << Shot("teams") << "\n";
  int code = 0;
  const std::string out = RunScript(s.str(), "--size 800x600 --game-size 800x600", code);
  ASSERT_EQ(code, 0) << out;

  const std::string host = ReadText(Out("host.txt"));
  EXPECT_TRUE(Has(host, "OPMulti [TOPMultiForm] (0,0,800,600) visible")) << host;
  EXPECT_TRUE(Has(host, "Caption [TDXLabel] (16,10,500,22) visible enabled \"Ford - Duel\"")) << host;
  // The host starts on the map tab; exactly that tab is checked, its panel alone is shown.
  EXPECT_TRUE(Has(host, "Panel Map [TMMapGame] (16,64,520,330) visible")) << host;
  for (const char* hidden : {"Panel Players [TMPlayers]", "Panel Options [TMOptions]", "Panel Kick [TMKick]",
                             "Panel Servers [TMServers]"})
    EXPECT_TRUE(Has(host, std::string(hidden) + " (16,64,520,330) hidden")) << hidden;
  EXPECT_TRUE(Has(host, "Multi:|Kick a player$Zal4 [TDXImageCheckbox] (412,40,110,16) visible")) << "the host can kick";
  EXPECT_TRUE(Has(host, "Multi:|Listicka [TDXImageFrame] (412,36,120,24) hidden"));
  EXPECT_TRUE(Has(host, "Multi:|Start$Start [TDXImageButton] (664,556,120,26) visible"));
  EXPECT_TRUE(Has(host, "Obsah [TDXImageText] (12,196,476,124) visible enabled \"Two bases face each other"));
  EXPECT_FALSE(Has(host, "Multi:|$Zal6")) << "no ladder tab without the ladder";

  const std::string players = ReadText(Out("players.txt"));
  EXPECT_TRUE(Has(players, "Panel Players [TMPlayers] (16,64,520,330) visible")) << players;
  EXPECT_TRUE(Has(players, "Panel Map [TMMapGame] (16,64,520,330) hidden"));
  EXPECT_TRUE(Has(players, "Team-Player1 [TStrana] (18,5,480,48) visible")) << players;
  EXPECT_TRUE(Has(players, "Team-Player2 [TStrana] (3,5,480,48) hidden"));
  EXPECT_TRUE(Has(players, "Team2 [TMTeam] (0,5,480,24) hidden")) << "Ford has no teams";
  EXPECT_TRUE(Has(players, "CounterLine [TDXLabel] (600,12,180,18) visible enabled \"1/2\""));

  // TwoRivers' Teams: two team rows (West and East) below the host's side, each one side step tall.
  const std::string teams = ReadText(Out("teams.txt"));
  EXPECT_TRUE(Has(teams, "\"TwoRivers - Teams\"")) << teams;
  EXPECT_TRUE(Has(teams, "Team2 [TMTeam] (0,53,480,32) visible")) << teams;
  EXPECT_TRUE(Has(teams, "Team3 [TMTeam] (0,85,480,32) visible")) << teams;
  EXPECT_TRUE(Has(teams, "Team4 [TMTeam]")) ;
  EXPECT_FALSE(Has(teams, "Team4 [TMTeam] (0,117")) << "no third team";
  EXPECT_TRUE(Has(teams, "CounterLine [TDXLabel] (600,12,180,18) visible enabled \"1/4\""));
  EXPECT_TRUE(Has(teams, "Status [TDXLabel] (552,180,232,13) visible enabled \"At least 2 teams must play.\""));
}

}  // namespace
}  // namespace zk
