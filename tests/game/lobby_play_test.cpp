// The lobby played through zktool play: the main menu's multiplayer command, Create with an open
// game, the lobby laid out from the interface definitions with its tabs, the map and game type
// chosen from their boxes, and the players tab with the host's side row and the map's team rows.
// Two programs on 127.0.0.1 (each its own game folder, on the wall clock) meet in the lobby, the
// second by a typed address; it ticks ready, the host starts, both play the map's mission with
// equal check values, and a chat line typed in the game reaches the host's screen.
// A click on the host's own avatar opens the avatar editor. The shots stay in the build folder to
// be looked at (lobby_*.png).
#include "tests/common/PlayFolderTest.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace zk {
namespace {

using test::ReadText;

class LobbyPlay : public test::TPlayFolderTest {
 protected:
  LobbyPlay() : TPlayFolderTest("zk_lobby_") {}
  static std::string Shot(const std::string& name) { return std::string(ZK_BINARY_DIR) + "/lobby_" + name + ".png"; }
  static bool Has(const std::string& tree, const std::string& line) { return tree.find(line) != std::string::npos; }
  // The pairs of the lobby's own visible check boxes (its tabs and option boxes, labels included)
  // whose rectangles overlap; the number of such boxes in `boxes`.
  static std::vector<std::string> OverlappingBoxes(const std::string& tree, int& boxes) {
    struct Box {
      std::string name;
      int x, y, w, h;
    };
    std::vector<Box> found;
    std::istringstream lines(tree);
    for (std::string line; std::getline(lines, line);) {
      const size_t at = line.find("Multi:|"), kind = line.find(" [TDXImageCheckbox] (");
      if (at == std::string::npos || kind == std::string::npos || line.find(") visible", kind) == std::string::npos)
        continue;
      Box b{line.substr(at, kind - at), 0, 0, 0, 0};
      if (std::sscanf(line.c_str() + kind + 21, "%d,%d,%d,%d", &b.x, &b.y, &b.w, &b.h) == 4) found.push_back(b);
    }
    boxes = int(found.size());
    std::vector<std::string> pairs;
    for (size_t i = 0; i < found.size(); ++i)
      for (size_t j = i + 1; j < found.size(); ++j) {
        const Box &a = found[i], &b = found[j];
        if (a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h) pairs.push_back(a.name + " / " + b.name);
      }
    return pairs;
  }
  // A game hosted by one of these tests listens on a port of its own: another test that hosts at
  // the same time (or a game of the local network) must not take it first.
  static std::string OwnHostPort(int test) {
    return " --setting MultiPlayerPort=" + std::to_string(20000 + (getpid() * 7 + test * 997) % 9000);
  }
};

TEST_F(LobbyPlay, AHostedGameShowsTheMapTabThenTheTeamsOfTheChosenMap) {
  std::ostringstream s;
  // Multiplayer, Create, OK on the password form (an open game).
  s << "click 388 305\nwait 200\nclick 596 537\nwait 200\nclick 400 328\nwait 1000\n"
    << "tree " << Out("host.txt") << "\nshot " << Shot("map_tab") << "\n"
    // The players tab of the first map: one side, no team rows.
    << "click 24 48\nwait 300\ntree " << Out("players.txt") << "\ngallery MULTIAVATARS " << Out("gallery.txt") << "\n"
    // Back on the map tab: TwoRivers from the map box, then its game type Teams.
    << "click 308 48\nwait 200\nclick 165 105\nwait 200\nclick 80 162\nwait 500\n"
    << "click 165 159\nwait 200\nclick 80 200\nwait 800\nshot " << Shot("two_rivers") << "\n"
    // Its long rules scroll: a step down the description's bar.
    << "tree " << Out("rivers.txt") << "\nclick 516 376\nwait 200\ntree " << Out("scrolled.txt") << "\n"
    << "click 24 48\nwait 300\ntree " << Out("teams.txt") << "\nshot " << Shot("teams") << "\n";
  int code = 0;
  const std::string out = RunScript(s.str(), "--size 800x600 --game-size 800x600" + OwnHostPort(__LINE__), code);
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
  // No tab's label runs into the next tab or an option box.
  int boxes = 0;
  EXPECT_EQ(OverlappingBoxes(host, boxes), std::vector<std::string>{});
  EXPECT_EQ(boxes, 9) << "five tabs and four option boxes";

  const std::string players = ReadText(Out("players.txt"));
  EXPECT_TRUE(Has(players, "Panel Players [TMPlayers] (16,64,520,330) visible")) << players;
  EXPECT_TRUE(Has(players, "Panel Map [TMMapGame] (16,64,520,330) hidden"));
  EXPECT_TRUE(Has(players, "Team-Player1 [TStrana] (18,5,480,48) visible")) << players;
  EXPECT_TRUE(Has(players, "Team-Player2 [TStrana] (3,5,480,48) hidden"));
  EXPECT_TRUE(Has(players, "Team2 [TMTeam] (0,5,480,24) hidden")) << "Ford has no teams";
  EXPECT_TRUE(Has(players, "CounterLine [TDXLabel] (600,12,180,18) visible enabled \"1/2\""));

  // The players' gallery of faces: twelve places, the host's face (it leads its side) in the first.
  const std::string gallery = ReadText(Out("gallery.txt"));
  EXPECT_EQ(gallery.rfind("1 ", 0), 0u) << gallery;
  EXPECT_NE(gallery.rfind("1 empty", 0), 0u) << gallery;
  EXPECT_TRUE(Has(gallery, "\n2 empty\n") && Has(gallery, "\n12 empty\n") && !Has(gallery, "\n13 ")) << gallery;

  const std::string rivers = ReadText(Out("rivers.txt")), scrolled = ReadText(Out("scrolled.txt"));
  EXPECT_TRUE(Has(rivers, "Map Description Img tree:|ImageVsc [TDXImageScrollBar] (492,196,16,128) visible")) << rivers;
  EXPECT_TRUE(Has(rivers, "Obsah [TDXImageText] (12,196,476,124) visible enabled \"Two teams hold the banks")) << rivers;
  EXPECT_FALSE(Has(scrolled, "Obsah [TDXImageText] (12,196,476,124) visible enabled \"Two teams hold the banks"))
      << scrolled;
  EXPECT_TRUE(Has(scrolled, "Obsah [TDXImageText] (12,196,476,124) visible enabled \"")) << scrolled;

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

// The host's avatar in its side row of the players tab: a click opens the avatar editor on it.
TEST_F(LobbyPlay, AClickOnOnesAvatarOpensTheAvatarEditor) {
  std::ostringstream s;
  // Multiplayer, Create, OK on the password form, the players tab; the avatar stands at (38, 71).
  s << "click 388 305\nwait 200\nclick 596 537\nwait 200\nclick 400 328\nwait 1000\nclick 24 48\nwait 300\n"
    << "tree " << Out("before.txt") << "\nmove 45 80\nwait 100\nclick 47 81\nwait 500\ntree " << Out("avatar.txt")
    << "\nshot " << Shot("avatar_editor") << "\n";
  int code = 0;
  const std::string out = RunScript(s.str(), "--size 800x600 --game-size 800x600" + OwnHostPort(__LINE__), code);
  ASSERT_EQ(code, 0) << out;
  const std::string before = ReadText(Out("before.txt")), avatar = ReadText(Out("avatar.txt"));
  EXPECT_TRUE(Has(before, "Player avatar image1 [TDXLayerImage] (4,2,18,20) visible")) << before;
  EXPECT_FALSE(Has(before, "Multi_Avatar [TMulti_Avatar] (148,84,504,432) visible"));
  EXPECT_TRUE(Has(avatar, "Multi_Avatar [TMulti_Avatar] (148,84,504,432) visible")) << avatar;
  EXPECT_TRUE(Has(avatar, "MultiAvatar Preview [TDXLayerImage] (24,40,80,100) visible"));
}

TEST_F(LobbyPlay, WithTheLadderAllowedTheLadderTabTellsThatTheServiceIsDown) {
  namespace sfs = std::filesystem;
  // The settings file of this folder lets the ladder in; no ladder service is set up.
  std::string ini = ReadText(game_ / "zerk.ini");
  ini.replace(ini.find("DisableClanbase=1"), 17, "DisableClanbase=0");
  sfs::remove(game_ / "zerk.ini");
  std::ofstream(game_ / "zerk.ini") << ini;
  std::ostringstream s;
  s << "click 388 305\nwait 500\nclick 596 537\nwait 500\nclick 400 328\nwait 1500\n"
    << "click 680 48\nwait 300\ntree " << Out("ladder.txt") << "\nshot " << Shot("ladder_tab") << "\n";
  int code = 0;
  const std::string out = RunScript(s.str(), "--size 800x600 --game-size 800x600" + OwnHostPort(__LINE__), code);
  ASSERT_EQ(code, 0) << out;
  const std::string tree = ReadText(Out("ladder.txt"));
  EXPECT_TRUE(Has(tree, "Panel ClanBase [TMClanBase] (16,64,520,330) visible")) << tree;
  int boxes = 0;
  EXPECT_EQ(OverlappingBoxes(tree, boxes), std::vector<std::string>{}) << "the six tabs side by side";
  EXPECT_EQ(boxes, 10);
  EXPECT_TRUE(Has(tree, "Panel Map [TMMapGame] (16,64,520,330) hidden"));
  EXPECT_TRUE(Has(tree, "\"Ladder: The ladder service is currently down;")) << tree;
  EXPECT_TRUE(Has(tree, "GameType combobox:combobox|MP [TDXImageComboBox] (12,32,")) << tree;
  // A normal game: the login stays away.
  EXPECT_TRUE(Has(tree, "clanbase:login|Log in$clanbase login button [TDXImageButton] (390,69,120,26) hidden")) << tree;
}

// The check values each program sent ("TTTTTT>:TTTTTT,PPPP,VALUE"), by tick.
std::map<int, std::string> CheckValues(const std::string& orders) {
  std::map<int, std::string> values;
  std::istringstream in(orders);
  for (std::string line; std::getline(in, line);)
    if (line.size() > 8 && line.compare(6, 2, ">:") == 0) values[std::stoi(line.substr(0, 6))] = line.substr(20);
  return values;
}

TEST_F(LobbyPlay, TwoProgramsMeetInTheLobbyAndPlayTheSameGame) {
  namespace sfs = std::filesystem;
  const sfs::path joinGame = dir_ / "join";
  sfs::create_directories(joinGame);
  for (const auto& e : sfs::directory_iterator(game_)) sfs::create_symlink(sfs::read_symlink(e.path()), joinGame / e.path().filename());
  const int port = 30000 + (getpid() * 7) % 20000;
  std::ostringstream host, join;
  // Each program waits for what the other does (the lobby open, the other in it, ready, the game
  // on, the chat line), never for a time: the sanitizer build and a loaded machine run slower.
  const std::string lobby = "OPMulti [TOPMultiForm] (0,0,800,600) visible";
  const std::string gameScreen = "GameScreen [TGameScreen] (0,0,800,600) visible";
  // The screens and forms on the way, as the tree shows them once they are up.
  const std::string menu = "MainMenu [TMainMenu_ver2] (232,164,336,372) visible enabled";
  const std::string multi = "OPSerMulti [TCreateJoinRetunForm] (4,0,792,600) visible enabled";
  // The host: Create, an open game, the players tab once the other has joined and is ready, Start;
  // the chat line on its screen; then it plays on until both have sent several check values.
  host << "open MainMenu\nawait tree " << menu << "\norders " << Out("host_orders.txt") << "\n"
       << "click 388 305\nawait tree " << multi << "\nclick 596 537\n"
       << "await tree Multi_Password [TMulti_Password] (220,246,360,108) visible enabled\nclick 400 328\nawait tree " << lobby << "\n"
       << "tree " << Out("host_open.txt") << "\n"
       << "click 24 48\nawait tree Player nameteam2 [TDXLabel] (48,5,240,16) visible enabled \"Joiner \"\n"
       << "await tree \"The game can start.\"\nawait tree \"Code: \nwait 200\ntree " << Out("host_lobby.txt") << "\nshot " << Shot("host_lobby") << "\n"
       << "gallery MULTIAVATARS " << Out("host_gallery.txt") << "\n"
       << "click 720 569\nawait tree " << gameScreen << "\nawait tree [Joiner]  hello host\n"
       << "tree " << Out("host_game.txt") << "\nshot " << Shot("host_game") << "\n"
       << "await tick 140\ntree " << Out("host_end.txt") << "\n";
  // The other: once the host's lobby is open, Enter IP with the host's port; ready in the lobby;
  // in the game a chat line and the diplomacy form. It stays on until the host has played its
  // ticks.
  join << "open MainMenu\nawait tree " << menu << "\norders " << Out("join_orders.txt") << "\nawait file " << Out("host_open.txt") << "\n"
       << "click 388 305\nawait tree " << multi << "\nclick 596 573\n"
       << "await tree EnterIPForm [TEnterIPForm] (268,252,264,96) visible enabled\nclick 388 280\nkey end\ntext :" << port << "\n"
       << "await tree :" << port << "\"\nclick 336 323\nawait tree Multi:|$MCh1 [TDXImageCheckbox] (552,70,65,16) visible enabled\n"
       // Ready: the box's tick is shown.
       << "click 560 78\nawait tree Img(chk_on) [TDXImage2] (0,0,16,16) visible\nawait tree \"Code: \ntree " << Out("join_lobby.txt") << "\n"
       << "await tree " << gameScreen << "\nawait tick 10\n"
       // In the game the timing stays as it was: the diplomacy form lists the sides the joiner knows
       // of when it opens, and there is no line yet that awaits the other side's arrival.
       << "key enter\nwait 300\ntext hello host\nshot " << Shot("chat") << "\nkey enter\nwait 300\n"
       << "key enter\nwait 300\nclick 392 363\nwait 500\ntree " << Out("diplomacy.txt") << "\nshot " << Shot("diplomacy")
       << "\ncommand DiplomacyForm 678\nwait 300\ncommand ChatForm 695\nawait file " << Out("host_end.txt") << "\n";
  std::ofstream(dir_ / "host.play") << host.str();
  std::ofstream(dir_ / "join.play") << join.str();
  const std::string args = " --size 800x600 --game-size 800x600 --real-time";
  // Each wait of a script names what did not come within its minute; a program stuck anywhere
  // else is stopped after five.
  auto run = [](const std::string& arguments, int& code) {
    std::string out;
    code = -1;
    if (FILE* p = popen(("timeout 300 " + std::string(test::kZkToolPath) + " " + arguments + " 2>&1").c_str(), "r")) {
      char buf[4096];
      for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
      const int status = pclose(p);
      code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return out;
  };
  int hostCode = 0, joinCode = 0;
  std::string hostOut, joinOut;
  std::thread other([&] {
    joinOut = run("play " + Out("join.play") + " --game " + joinGame.string() + args +
                                  " --setting MultiPlayerName=Joiner",
                              joinCode);
  });
  hostOut = run("play " + Out("host.play") + " --game " + game_.string() + args +
                                " --setting MultiPlayerPort=" + std::to_string(port),
                            hostCode);
  other.join();
  ASSERT_EQ(hostCode, 0) << hostOut;
  ASSERT_EQ(joinCode, 0) << joinOut;

  const std::string hostLobby = ReadText(Out("host_lobby.txt"));
  EXPECT_TRUE(Has(hostLobby, "Player nameteam2 [TDXLabel] (48,5,240,16) visible enabled \"Joiner \"")) << hostLobby;
  EXPECT_TRUE(Has(hostLobby, "\"The game can start.\"")) << hostLobby;
  // Both leaders' faces are in the host's gallery of the players' faces, the joiner's second.
  const std::string gallery = ReadText(Out("host_gallery.txt"));
  EXPECT_EQ(gallery.rfind("1 ", 0), 0u) << gallery;
  EXPECT_NE(gallery.rfind("1 empty", 0), 0u) << gallery;
  EXPECT_FALSE(Has(gallery, "\n2 empty\n")) << gallery;
  EXPECT_TRUE(Has(gallery, "\n3 empty\n")) << gallery;
  EXPECT_TRUE(Has(ReadText(Out("join_lobby.txt")), "Multi:|$MCh1 [TDXImageCheckbox] (552,70,65,16) visible enabled \"Ready\""))
      << "a client's box is its ready box";
  // Both lobbies show the same code of the players' public values.
  auto code = [](const std::string& tree) {
    const size_t at = tree.find("ValuesCode [TDXLabel]");
    const size_t text = tree.find("\"Code: ", at);
    return at == std::string::npos || text == std::string::npos ? std::string() : tree.substr(text, 27);
  };
  EXPECT_EQ(code(hostLobby).size(), 27u) << hostLobby;
  EXPECT_EQ(code(hostLobby), code(ReadText(Out("join_lobby.txt"))));
  // Both reached the game screen and sent the same check values for the ticks both played.
  EXPECT_TRUE(Has(ReadText(Out("host_game.txt")), "GameScreen [TGameScreen] (0,0,800,600) visible"));
  const auto a = CheckValues(ReadText(Out("host_orders.txt"))), b = CheckValues(ReadText(Out("join_orders.txt")));
  int common = 0;
  for (const auto& [tick, value] : a)
    if (b.count(tick)) {
      ++common;
      EXPECT_EQ(value, b.at(tick)) << "tick " << tick;
    }
  EXPECT_GE(common, 5) << "host " << a.size() << " checks, joiner " << b.size();
  // The chat line reached the host; the diplomacy form listed both sides.
  EXPECT_TRUE(Has(ReadText(Out("host_game.txt")), "[Joiner]  hello host")) << "no chat line on the host's screen";
  const std::string diplomacy = ReadText(Out("diplomacy.txt"));
  EXPECT_TRUE(Has(diplomacy, "DiplomacyForm [TDiplomacyForm]")) << diplomacy;
  // A row for each side (the sides are the random colours); the local side's without attitudes.
  int rows = 0;
  for (size_t at = 0; (at = diplomacy.find("[TDiplomacyPlayer] (12,", at)) != std::string::npos; ++at) ++rows;
  EXPECT_EQ(rows, 2) << diplomacy;
  EXPECT_TRUE(Has(diplomacy, "visible enabled \"Joiner \"") && Has(diplomacy, "visible enabled \"Player \"")) << diplomacy;
}

}  // namespace
}  // namespace zk
