// The lobby screen's logic: chat lines wrapped to the chat's width, the game list, the commands
// and change handlers as lobby commands to the host, a map this machine lacks as an error of the
// lobby, a typed join address used once, and a game announced only once it is hosted.
#include "engine/multiplayer/MLobby.h"
#include "platform/fs/FileSystem.h"
#include "tests/common/AwaitEvent.h"
#include "tests/multiplayer/LobbyTestData.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <thread>

namespace zk::mp {
namespace {

int32_t SixPixels(const std::string& text) { return 6 * static_cast<int32_t>(text.size()); }

TEST(LobbyChat, LinesWrapAfterBlanksAndContinueUnderTheName) {
  EXPECT_EQ(WrapChatLine("[Bob] hello world", 600, SixPixels), (std::vector<std::string>{"[Bob] hello world"}));
  // 20 characters a line; the prefix "[Bob] " is 36 pixels wide.
  const auto lines = WrapChatLine("[Bob] one two three four five six", 120, SixPixels);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "[Bob] one two three ");
  for (size_t i = 1; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].rfind("#36 ", 0), 0u) << lines[i];
    EXPECT_LT(SixPixels(lines[i].substr(3)) + 36, 120 + 6) << lines[i];
  }
  std::string joined = lines[0];
  for (size_t i = 1; i < lines.size(); ++i) joined += lines[i].substr(4);
  EXPECT_EQ(joined, "[Bob] one two three four five six");
  // A word longer than a line breaks where it is; nothing is lost.
  const auto longWord = WrapChatLine("[B] " + std::string(50, 'x'), 120, SixPixels);
  ASSERT_GE(longWord.size(), 3u);
  std::string all = longWord[0];
  for (size_t i = 1; i < longWord.size(); ++i) all += longWord[i].substr(longWord[i].find(' ') + 1);
  EXPECT_EQ(all, "[B] " + std::string(50, 'x'));
  // A "]" past the 39th character is no name prefix: continuation lines carry no marker.
  const auto late = WrapChatLine(std::string(45, 'a') + "] b c d e f g h", 200, SixPixels);
  ASSERT_GE(late.size(), 2u);
  EXPECT_NE(late[1][0], '#');
  EXPECT_TRUE(WrapChatLine("", 100, SixPixels).empty());
}

TEST(LobbyMapDescription, TheTextIsWrappedIntoLinesThatFitAndLineFeedsStartNewOnes) {
  const auto six = [](const std::u16string& t) { return 6 * static_cast<int32_t>(t.size()); };
  const struct {
    std::u16string text;
    int32_t width;
    std::vector<std::u16string> lines;
  } cases[] = {
      {u"", 60, {}},
      {u"one two three", 60, {u"one two", u"three"}},
      {u"one\r\ntwo", 600, {u"one", u"two"}},
      {u"a\n\nb", 600, {u"a", u"", u"b"}},
      {u"abcdefghijklmn xy", 60, {u"abcdefghij", u"klmn xy"}},  // a word wider than a line breaks
      {u"  spaced   out  ", 600, {u"spaced out"}},
      {u"x", 1, {u"x"}},  // one character at least
  };
  for (const auto& c : cases) EXPECT_EQ(WrapTextLines(c.text, c.width, six), c.lines) << WideToUtf8(c.text);
}

TEST(LobbyChat, InGameChatIsCutIntoPiecesOfNinetyAndReachesTheChosenSides) {
  const std::string word = "abcdefghi ";  // ten characters
  std::string text;
  for (int i = 0; i < 20; ++i) text += word;
  const auto pieces = TeamChatPieces(text);
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_EQ(pieces[0], text.substr(0, 89) + "...");
  EXPECT_EQ(pieces[1], text.substr(90, 89));
  EXPECT_EQ(pieces[2], text.substr(180, 19));
  EXPECT_EQ(TeamChatPieces(std::string(95, 'x')), (std::vector<std::string>{std::string(90, 'x') + "...", "xxxxx"}));
  EXPECT_TRUE(TeamChatPieces("   ").empty());

  TMultiGameInfo info;
  info.playerCount = 4;
  for (auto& p : info.players) p.present = 1;
  info.players[3].spectator = 1;
  TMultiDef def;
  def.sides[1].playerCount = 1, def.sides[1].playerIndex[0] = 0, def.sides[1].messageTo = 0;
  def.sides[2].playerCount = 1, def.sides[2].playerIndex[0] = 1, def.sides[2].messageTo = 1;
  def.sides[3].playerCount = 1, def.sides[3].playerIndex[0] = 2, def.sides[3].messageTo = 0;
  def.mySide = 1;
  info.myIndex = 0;
  EXPECT_EQ(TeamChatRecipients(info, def), (std::vector<int32_t>{0, 1, 3}));
  info.myIndex = 3;  // a spectator talks to everybody
  EXPECT_EQ(TeamChatRecipients(info, def), (std::vector<int32_t>{0, 1, 2, 3}));
  info.myIndex = 0;
  info.players[0].present = 0;
  EXPECT_TRUE(TeamChatRecipients(info, def).empty());
}

TEST(LobbyGames, TheNamesTextEndsAtAnEmptyNameOrAMissingReturn) {
  const struct {
    const char* text;
    std::vector<std::string> names;
  } cases[] = {{"Ann\rBob\r", {"Ann", "Bob"}}, {"Ann\r\rBob\r", {"Ann"}}, {"Ann\rBob", {"Ann"}}, {"", {}}, {"\r", {}}};
  for (const auto& c : cases) EXPECT_EQ(SplitNamesText(c.text), c.names) << c.text;
}

TEST(LobbyChat, TheNameFieldLosesSemicolonsAndAnEmptyNameIsTheProfiles) {
  EXPECT_EQ(CleanPlayerName("Bo;b\r\n", "Prof"), "Bob");
  EXPECT_EQ(CleanPlayerName(";;", "Prof"), "Prof");
}

TEST(LobbyGames, TheOwnGameIsNotListedAndOtherModsAreRed) {
  TGameServerInfo own, other, modded, stranger;
  own.gameValue = 7;
  other.gameValue = 8, other.hostName = "A very long host name", other.players = 2, other.maxPlayers = 12;
  modded = other, modded.modName = "Desert", modded.modVersion = "2.0";
  stranger = other, stranger.modName = "Unknown", stranger.modVersion = "1.0";
  const std::vector<TModEntry> mods = {{"desert", "1.0", "Desert War"}};
  const auto rows = BuildGameRows({own, other, modded}, {stranger}, 7, mods);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].text, "TCP/IP    A very long host  2/12");
  EXPECT_EQ(rows[0].colour, 0);
  EXPECT_EQ(rows[1].text, "TCP/IP   Desert War v2.0 -  A very long host  2/12");
  EXPECT_EQ(rows[1].colour, 0xFF0000);
  EXPECT_EQ(rows[2].text, "Internet      Unknown v1.0 -  A very long h`s Game  2/12");
  EXPECT_EQ(rows[2].colour, 0xFF0000);
  EXPECT_EQ(ModColour(mods, "DESERT", "1.0"), 0);
}

TEST(LobbyGames, TheHostsModNamesAModHereOnlyAsAPlainName) {
  const std::string mods = testing::TempDir() + "lobby_mods_" + std::to_string(getpid());
  ASSERT_TRUE(zk::fs::ForceDirs(mods));
  const std::string ini = zk::fs::AddBackslash(mods) + "Desert.ini";
  ASSERT_TRUE(zk::fs::WriteWholeFile(ini, "[Main]\n", 7));
  EXPECT_EQ(HostModIni(mods, "Desert"), ini);
  for (const char* bad : {"", "..", "../Desert", "..\\Desert", "x/../Desert", "Missing"})
    EXPECT_EQ(HostModIni(mods, bad), "") << bad;
  zk::fs::RemoveFile(ini);
}

TEST(LobbyWaitForm, EachModeListsThePlayersItWaitsFor) {
  TMultiGameInfo info;
  info.playerCount = 3;
  const char* names[] = {"Host", "Ann", "Bob"};
  for (int i = 0; i < 3; ++i) info.players[static_cast<size_t>(i)].name = names[i];
  info.players[0].teamChoiceFlag = 0, info.players[1].teamChoiceFlag = 1, info.players[2].teamChoiceFlag = 0;
  info.players[1].loadedFlag = 1;
  info.players[0].noResponse = 1;
  const struct {
    int32_t mode, reason;
    bool left;
    std::vector<std::string> names;
  } cases[] = {
      {1, 874, false, {}},
      {2, 876, true, {"Host (server)", "Bob"}},
      {3, 877, true, {"Host (server)", "Bob"}},
      {4, 875, true, {"Host (server)"}},
      {5, 0, false, {}},
  };
  for (const auto& c : cases) {
    const TWaitRows r = WaitFormRows(info, c.mode, 0);
    EXPECT_EQ(r.reasonText, c.reason) << c.mode;
    EXPECT_EQ(r.leftEnabled, c.left) << c.mode;
    EXPECT_EQ(r.names, c.names) << c.mode;
  }
}

// ---- two lobbies on 127.0.0.1 ----

// The hosts take a free port of the system's choosing: a fixed port may be held by any other
// socket of a busy machine, and the host could not start.
constexpr uint16_t kAnyPort = 0;

// Every wait ends as soon as its event comes; the time-out (a minute) only bounds a wait for one
// that never does, so that a loaded machine or the sanitizer build does not fail it.
bool WaitUntil(const std::function<bool()>& done) { return bool(zk::test::AwaitEvent("the lobbies' event", done)); }

// The files of a machine: map folders and their descriptions.
struct TFiles {
  std::map<std::string, std::string> descs;  // file name -> text
  TLobbyFiles Get() const {
    TLobbyFiles f;
    f.mapFolders = [this](bool) {
      std::vector<std::string> folders;
      for (const auto& [name, text] : descs) folders.push_back(name.substr(22, name.find('\\', 22) - 22));
      return folders;
    };
    f.listFiles = [this](const std::string& folder, const std::string& mask) {
      // The masks are "<prefix>*.wri".
      const std::string prefix = mask.substr(0, mask.find('*'));
      std::vector<std::string> files;
      for (const auto& [name, text] : descs) {
        const std::string file = name.substr(name.rfind('\\') + 1);
        if (name.rfind("Missions\\_multiplayer\\" + folder.substr(22) + "\\", 0) == 0 && file.rfind(prefix, 0) == 0)
          files.push_back(file);
      }
      return files;
    };
    f.readFile = [this](const std::string& name, std::string& bytes) {
      const auto it = descs.find(name);
      if (it == descs.end()) return false;
      bytes = test::Wri(it->second);
      return true;
    };
    return f;
  }
};

const char* const kDuel = "TEAMS_DEFINITION TEAMS 2 2 POSITION 1 West UAR POSITION 2 East UAR END_TEAMS_DEFINITION";

class LobbyPair : public ::testing::Test {
 protected:
  void SetUp() override {
    test::LoadSampleTexts();
    hostFiles.descs["Missions\\_multiplayer\\Ford\\MultiDescDuel.wri"] = kDuel;
  }
  void TearDown() override {
    for (auto* s : {client.get(), host.get()})
      if (s) s->Disconnect();
  }
  std::unique_ptr<TMultiSession> Session(const std::string& name, uint16_t port) {
    TSessionConfig c;
    c.playerName = name;
    c.hostPort = port;
    c.hostTickMs = 15;
    c.clientTickMs = 10;
    auto s = std::make_unique<TMultiSession>(c);
    s->StartClient();
    return s;
  }
  void Tick() {
    for (auto* l : {hostLobby.get(), clientLobby.get()})
      if (l) l->Tick(MonotonicMs());
  }
  bool TickUntil(const std::function<bool()>& done) {
    return WaitUntil([&] {
      Tick();
      return done();
    });
  }
  // The port the host session's host listens on.
  TSockAddr HostAddress() const {
    return TSockAddr::Ipv4(127, 0, 0, 1, host->HostObject() ? host->HostObject()->LocalAddress().Port() : 0);
  }
  // Host and client meet; the host sends the map.
  void Meet() {
    host = Session("Hoster", kAnyPort);
    client = Session("Joiner", kAnyPort);
    TLobbyHooks hooks;
    hooks.announce = [this](bool remove, const std::string& launched) { announced.push_back({remove, launched}); };
    hostLobby = std::make_unique<TLobby>(*host, hostFiles.Get(), hooks);
    hostLobby->LoadMapList();
    ASSERT_TRUE(hostLobby->CreateGame("Hoster"));
    hostLobby->Show("Hoster");
    clientLobby = std::make_unique<TLobby>(*client, clientFiles.Get());
    // Joined as a typed address: a loaded machine gets the longer count of attempts.
    JoinAddressGiven = true;
    JoinAddressValue = HostAddress();
    ASSERT_TRUE(clientLobby->JoinServer(HostAddress()));
    clientLobby->Show("Joiner");
    ASSERT_TRUE(TickUntil([&] {
      return clientLobby->Info().playerCount == 2 && clientLobby->LoadedMap() == "Ford\\Duel" &&
             hostLobby->Info().playerCount == 2;
    }));
  }
  const TMultiPlayerInfo& OnHost(int32_t i) { return hostLobby->Info().players[static_cast<size_t>(i)]; }

  TFiles hostFiles, clientFiles;
  std::unique_ptr<TMultiSession> host, client;
  std::unique_ptr<TLobby> hostLobby, clientLobby;
  std::vector<std::pair<bool, std::string>> announced;
};

TEST_F(LobbyPair, AMapTheClientLacksIsAnErrorOfTheLobbyAndTheGameCannotStart) {
  ASSERT_NO_FATAL_FAILURE(Meet());
  // The host hosted the first map with its first game type and announced it once it ran.
  EXPECT_EQ(announced, (std::vector<std::pair<bool, std::string>>{{false, "0"}}));
  EXPECT_FALSE(clientLobby->Desc().loaded);
  EXPECT_TRUE(clientLobby->StartBlocked());
  EXPECT_EQ(clientLobby->StartBlockReason(), u"Multiplayer: Missing map WRI !");
  const auto& chat = clientLobby->ChatLines();
  EXPECT_NE(std::find(chat.begin(), chat.end(), u"Multiplayer: Missing map WRI !"), chat.end());
  // The host's side is fine, but it waits for the client's ready box.
  EXPECT_TRUE(hostLobby->Desc().loaded);
  EXPECT_EQ(hostLobby->StartBlockReason(), u"Not every player is ready.");
}

TEST_F(LobbyPair, CommandsAndBoxesBecomeLobbyCommandsTheHostApplies) {
  clientFiles = hostFiles;
  ASSERT_NO_FATAL_FAILURE(Meet());
  clientLobby->ColourChanged(4);
  clientLobby->PositionChanged(2);
  clientLobby->ReadyChanged(true);
  ASSERT_TRUE(TickUntil([&] { return OnHost(1).colour == 4 && OnHost(1).position == 2 && OnHost(1).ready; }));
  ASSERT_TRUE(TickUntil([&] { return clientLobby->Check().canStart && hostLobby->Check().canStart; }))
      << WideToUtf8(clientLobby->StartBlockReason());
  EXPECT_EQ(clientLobby->Check().mySide, 4);
  EXPECT_EQ(hostLobby->Check().sides[4].names, "Joiner ");
  // A team row's join button resets the position and the nation before the move.
  clientLobby->NationChanged(2);
  ASSERT_TRUE(TickUntil([&] { return OnHost(1).nation == 2; }));
  clientLobby->Command(100000 + 3);
  ASSERT_TRUE(TickUntil([&] { return OnHost(1).team == 3; }));
  EXPECT_EQ(OnHost(1).position, 0);
  EXPECT_EQ(OnHost(1).nation, 1);
  // The spectator entry in team 3: team 0 with side number 3, nation 1, random colour.
  ASSERT_TRUE(TickUntil([&] { return clientLobby->Info().players[1].team == 3; }));
  clientLobby->NationChanged(4);
  ASSERT_TRUE(TickUntil([&] { return OnHost(1).team == 0 && OnHost(1).spectator; }));
  EXPECT_EQ(OnHost(1).sideSlot, 3);
  EXPECT_EQ(OnHost(1).colour, 0);
  EXPECT_EQ(OnHost(1).nation, 1);
  // Kick with no selection does nothing; the host's Leave takes the game off the list.
  hostLobby->Command(840);
  hostLobby->Command(803);
  EXPECT_EQ(announced.back(), (std::pair<bool, std::string>{true, "0"}));
  EXPECT_FALSE(host->Connected());
}

TEST_F(LobbyPair, ATypedAddressIsJoinedOnceAndAFailedHostIsNeverAnnounced) {
  host = Session("Hoster", kAnyPort);
  TLobbyHooks hooks;
  hooks.announce = [this](bool remove, const std::string& launched) { announced.push_back({remove, launched}); };
  hostLobby = std::make_unique<TLobby>(*host, hostFiles.Get(), hooks);
  ASSERT_TRUE(hostLobby->CreateGame("Hoster"));
  const uint16_t port = HostAddress().Port();
  client = Session("Joiner", kAnyPort);
  clientLobby = std::make_unique<TLobby>(*client, clientFiles.Get());
  JoinAddressGiven = true;
  JoinAddressValue = TSockAddr::Ipv4(127, 0, 0, 1, port);
  EXPECT_TRUE(clientLobby->JoinServer(TSockAddr::Ipv4(127, 0, 0, 1, 1)));
  EXPECT_FALSE(JoinAddressGiven);
  // A second host on the same port cannot start: nothing is announced for it.
  auto second = Session("Second", port);
  std::vector<std::pair<bool, std::string>> secondAnnounced;
  TLobbyHooks secondHooks;
  secondHooks.announce = [&](bool remove, const std::string& l) { secondAnnounced.push_back({remove, l}); };
  std::u16string dialog;
  secondHooks.showDialog = [&](const std::u16string& t) { dialog = t; };
  TLobby failed(*second, hostFiles.Get(), secondHooks);
  EXPECT_FALSE(failed.CreateGame("Second"));
  EXPECT_TRUE(secondAnnounced.empty());
  EXPECT_EQ(dialog, u"Unable to create server");
  second->Disconnect();
}

// A host put into the team-choice phase (this game's host never enters it by itself) waits for
// every player's choice of team members, which each lobby makes at once, and then loads. The
// waiting form's mode 2 lists whoever has not chosen yet.
TEST_F(LobbyPair, AHostInTheTeamChoicePhaseLoadsOnceEveryLobbyHasChosen) {
  Meet();
  host->HostObject()->SetState(hsTeamChoice);
  auto waitingFor = [](TMultiSession& s) { return WaitFormRows(s.GameInfo(), 2, s.ServerIndex()).names; };
  const std::vector<std::string> both = {"Hoster (server)", "Joiner"};
  // Before the lobbies tick nobody has chosen.
  ASSERT_TRUE(WaitUntil([&] { return client->HostState() == hsTeamChoice && host->HostState() == hsTeamChoice; }));
  ASSERT_TRUE(WaitUntil([&] { return waitingFor(*client) == both && waitingFor(*host) == both; }));
  const TWaitRows rows = WaitFormRows(client->GameInfo(), 2, client->ServerIndex());
  EXPECT_EQ(rows.reasonText, 876);
  EXPECT_TRUE(rows.leftEnabled);
  // The joiner's lobby chooses; the host's player is the one left.
  ASSERT_TRUE(WaitUntil([&] {
    clientLobby->Tick(MonotonicMs());
    return waitingFor(*client) == std::vector<std::string>{"Hoster (server)"};
  }));
  EXPECT_TRUE(clientLobby->WaitingForTeams());
  EXPECT_EQ(host->HostState(), hsTeamChoice);
  // Then the host's: every player has chosen, the host loads and both lobbies follow.
  ASSERT_TRUE(TickUntil([&] { return host->HostState() == hsLoading && client->HostState() == hsLoading; }));
  EXPECT_FALSE(clientLobby->WaitingForTeams());
}

// The waiting form's left button in mode 2 drops the players that have not chosen, and the host
// goes on to the loading without them.
TEST_F(LobbyPair, TheTeamChoiceGoesOnWithoutThePlayersThatHoldItUp) {
  Meet();
  host->HostObject()->SetState(hsTeamChoice);
  ASSERT_TRUE(WaitUntil([&] {
    hostLobby->Tick(MonotonicMs());
    return WaitFormRows(host->GameInfo(), 2, host->ServerIndex()).names == std::vector<std::string>{"Joiner"};
  }));
  // The host drops them once the phase has waited for them a while: the button is pressed
  // until it does.
  ASSERT_TRUE(WaitUntil([&] {
    host->SendGameLeave(2);
    hostLobby->Tick(MonotonicMs());
    return host->HostState() == hsLoading;
  }));
  bool dropped = false;
  for (const TServerMessage& m : host->ServerMessages()) dropped = dropped || (m.kind == 5 && m.text == "Joiner");
  EXPECT_TRUE(dropped) << "the host tells that the joiner was dropped";
}

TEST_F(LobbyPair, ALadderGameStartsOnlyWhenEveryPlayerLoggedInAndTheServiceTookTheMatch) {
  // The ladder's description of the map: the same duel from other corners.
  hostFiles.descs["Missions\\_multiplayer\\Ford\\CB_MultiDescDuel.wri"] =
      "TEAMS_DEFINITION TEAMS 2 2 POSITION 1 North UAR POSITION 2 South UAR END_TEAMS_DEFINITION";
  clientFiles = hostFiles;
  ASSERT_NO_FATAL_FAILURE(Meet());
  std::vector<std::u16string> dialogs;
  std::vector<TLadderGame> reported;
  std::string startReply = "Match refused";
  TLobbyHooks hooks;
  hooks.showDialog = [&](const std::u16string& t) { dialogs.push_back(t); };
  hooks.ladderLogin = [](const std::string& user, const std::string& password, std::string& sid, int32_t& uid) {
    if (password != "secret") return std::string("Incorrect Password");
    sid = "SID-" + user;
    uid = user == "ann" ? 11 : 22;
    LadderPlayerStats = TPlayerStats{"(ZK) ", 3, 1, 40};
    return std::string("OK");
  };
  hooks.ladderStart = [&](const TLadderGame& g) {
    reported.push_back(g);
    return startReply;
  };
  for (auto* lobby : {&hostLobby, &clientLobby}) {
    TMultiSession& session = lobby == &hostLobby ? *host : *client;
    *lobby = std::make_unique<TLobby>(session, (lobby == &hostLobby ? hostFiles : clientFiles).Get(), hooks);
    (*lobby)->Show(lobby == &hostLobby ? "Hoster" : "Joiner");
    (*lobby)->ResetLadderLogin();
  }
  // A computer player of the normal game has no place in a ladder game.
  hostLobby->Command(300000 + 2);
  ASSERT_TRUE(TickUntil([&] { return hostLobby->Info().playerCount == 3; }));
  hostLobby->LadderTypeChanged(1);
  ASSERT_TRUE(TickUntil([&] {
    return clientLobby->Info().ladderGame == 1 && hostLobby->Info().playerCount == 2 && clientLobby->Desc().loaded &&
           clientLobby->Desc().positions[1].name == u"North";
  })) << "the ladder's description is read under the same map name";
  // Not logged in, the client cannot be ready.
  clientLobby->ReadyChanged(true);
  EXPECT_EQ(dialogs.back(), u"You need to log into clanbase");
  EXPECT_EQ(clientLobby->LadderLogin("bob", "wrong", "Joiner"), "Incorrect Password");
  EXPECT_EQ(clientLobby->LadderSession(), "NOID");
  EXPECT_EQ(clientLobby->LadderLogin("bob", "secret", "Joiner"), "OK");
  ASSERT_TRUE(TickUntil([&] { return OnHost(1).ladderId == "SID-bob" && OnHost(1).ladderUserId == 22; }));
  const auto chatHas = [](const TLobby& l, const std::u16string& line) {
    return std::find(l.ChatLines().begin(), l.ChatLines().end(), line) != l.ChatLines().end();
  };
  ASSERT_TRUE(TickUntil([&] { return chatHas(*hostLobby, u"Wins: 3 Losses: 1 Points: 40"); }));
  EXPECT_TRUE(chatHas(*hostLobby, u"(ZK) Joiner - plays on the ladder as bob"));
  clientLobby->ReadyChanged(true);
  ASSERT_TRUE(TickUntil([&] { return hostLobby->Check().canStart; })) << WideToUtf8(hostLobby->StartBlockReason());
  // The host itself has not logged in: the chat names it and nothing starts.
  hostLobby->Command(804);
  EXPECT_EQ(dialogs.back(), u"Not all players have Logged In");
  EXPECT_TRUE(chatHas(*hostLobby, u"Player \"Hoster\" Needs to login"));
  EXPECT_TRUE(reported.empty());
  ASSERT_EQ(hostLobby->LadderLogin("ann", "secret", "Hoster"), "OK");
  ASSERT_TRUE(TickUntil([&] { return hostLobby->Info().players[0].ladderId == "SID-ann" && hostLobby->Check().canStart; }));
  // The service refuses the match: its answer is shown and the lobby stays.
  hostLobby->Command(804);
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(dialogs.back(), u"Match refused");
  EXPECT_TRUE(chatHas(*hostLobby, u"Seting up match with Clanbase"));
  EXPECT_FALSE(chatHas(*hostLobby, u"Starting Game"));
  // The service takes it: the match's line-up went with the report, and the game starts.
  startReply = "OK";
  hostLobby->Command(804);
  ASSERT_EQ(reported.size(), 2u);
  const TLadderGame& g = reported.back();
  ASSERT_EQ(g.players.size(), 2u);
  EXPECT_EQ(g.players[0].ladderUserId, 11u);
  EXPECT_EQ(g.players[1].ladderId, "SID-bob");
  EXPECT_EQ(g.mapName, "Ford\\Duel");
  EXPECT_NE(SideOfPlayer(g, 0), SideOfPlayer(g, 1));
  EXPECT_TRUE(chatHas(*hostLobby, u"Starting Game"));
  EXPECT_TRUE(TickUntil([&] { return clientLobby->Started() && hostLobby->Started(); }));
}

TEST(LadderLineUp, TheRecordsPlayersAndTheDefinitionsSidesMakeTheMatchAndOnlyALadderGameIsInPlay) {
  TMultiGameInfo info;
  info.playerCount = 3;
  info.myIndex = 1;
  info.mapName = "Ford\\Duel";
  const char* names[] = {"Ann", "Bob", "COMP0"};
  for (int i = 0; i < 3; ++i) {
    TMultiPlayerInfo& p = info.players[static_cast<size_t>(i)];
    p.name = names[i];
    p.team = i + 1;
    p.nation = i + 1;
    p.ladderId = i == 2 ? "" : "S" + std::to_string(i);
    p.ladderUserId = 10 + i;
    p.peerAddress = TSockAddr::Ipv4(10, 0, 0, static_cast<uint8_t>(i + 1), 27963);
  }
  info.players[2].computer = 1;
  TMultiDef def;
  def.sides[3].playerCount = 1, def.sides[3].playerIndex[0] = 0, def.sides[3].position = 2;
  def.sides[5].playerCount = 2, def.sides[5].playerIndex[0] = 1, def.sides[5].playerIndex[1] = 2;
  def.sides[5].position = 1;
  const TLadderGame g = LadderLineUp(info, def);
  ASSERT_EQ(g.players.size(), 3u);
  EXPECT_EQ(g.myIndex, 1);
  EXPECT_EQ(g.mapName, "Ford\\Duel");
  EXPECT_EQ(g.players[2].ladderId, "NOID") << "no login is no session";
  EXPECT_TRUE(g.players[2].computer);
  EXPECT_EQ(g.players[1].ladderUserId, 11u);
  EXPECT_EQ(IPv4Text(g.players[1].address), "10.0.0.2");
  EXPECT_EQ(SideOfPlayer(g, 0), 3);
  EXPECT_EQ(SideOfPlayer(g, 2), 5);
  EXPECT_EQ(g.sides[5].position, 1);
  EXPECT_EQ(g.sides[5].players, (std::vector<int32_t>{1, 2}));
  ApplyMultiDefToGame(info, def);
  EXPECT_FALSE(LadderGameInPlay.has_value());
  info.ladderGame = 1;
  ApplyMultiDefToGame(info, def);
  ASSERT_TRUE(LadderGameInPlay.has_value());
  EXPECT_EQ(LadderGameInPlay->players[0].name, "Ann");
  LadderGameInPlay.reset();
}

TEST_F(LobbyPair, AJoinToAHostOfAModInstalledHereSwitchesToItAndJoinsTheSameAddressAgain) {
  TSessionConfig hc;
  hc.playerName = "Hoster";
  hc.hostPort = kAnyPort;
  hc.identity.modName = "Desert";
  hc.identity.modVersionText = "1.0";
  host = std::make_unique<TMultiSession>(hc);
  host->StartClient();
  client = Session("Joiner", kAnyPort);
  hostLobby = std::make_unique<TLobby>(*host, hostFiles.Get());
  hostLobby->LoadMapList();
  ASSERT_TRUE(hostLobby->CreateGame("Hoster"));
  const std::string mods = testing::TempDir() + "lobby_switch_" + std::to_string(getpid());
  ASSERT_TRUE(zk::fs::ForceDirs(mods));
  const std::string ini = zk::fs::AddBackslash(mods) + "Desert.ini";
  ASSERT_TRUE(zk::fs::WriteWholeFile(ini, "[Main]\n", 7));
  std::vector<std::string> switched;
  TLobbyHooks hooks;
  hooks.modsFolder = mods;
  hooks.switchMod = [&](const std::string& path) {
    switched.push_back(path);
    return true;
  };
  clientLobby = std::make_unique<TLobby>(*client, clientFiles.Get(), hooks);
  const TSockAddr address = HostAddress();
  JoinAddressGiven = false;
  EXPECT_TRUE(clientLobby->JoinServer(address)) << "the switch counts as the join's answer";
  EXPECT_EQ(switched, (std::vector<std::string>{ini}));
  // The next join goes to the same host, whatever row it is given.
  EXPECT_TRUE(JoinAddressGiven);
  EXPECT_TRUE(JoinAddressValue == address);
  // A mod that is not installed here is refused with the session's text, and nothing switches.
  zk::fs::RemoveFile(ini);
  JoinAddressGiven = false;
  switched.clear();
  EXPECT_FALSE(clientLobby->JoinServer(address));
  EXPECT_TRUE(switched.empty());
  EXPECT_FALSE(JoinAddressGiven);
}

}  // namespace
}  // namespace zk::mp
