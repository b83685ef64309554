// The lobby's start check: sides from teams and side numbers, the blocks and their texts with
// their arguments, and the draws seeded with the game's identifier, which give every machine of
// a lobby the same sides and teams.
#include "engine/foundation/PLang.h"
#include "engine/foundation/URandom.h"
#include "engine/multiplayer/MStartCheck.h"
#include "platform/text/CodePage.h"
#include "tests/multiplayer/LobbyTestData.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace zk::mp {
namespace {

using test::Desc;
using test::LoadSampleTexts;

// Four positions for any side; two sides at most of any nation at 3 and 4.
const char* const kFreeMap =
    "TEAMS_DEFINITION TEAMS 2 -1 POSITION 1 North UAR POSITION 2 South UAR POSITION 3 East U POSITION 4 West UA "
    "END_TEAMS_DEFINITION";
// Two teams, two positions each; the second needs one player on each team.
const char* const kTeamMap =
    "TEAMS_DEFINITION TEAMS 2 2 TEAM 1 Red PLAYERS 0 3 POSITION 1 R1 UAR POSITION 2 R2 UAR "
    "TEAM 2 Blue PLAYERS 0 3 POSITION 3 B1 UAR POSITION 4 B2 UAR END_TEAMS_DEFINITION";
// PLAYERS 1 3 in place of 0 3 gives both teams of the map a minimum of one player, which the case
// of a definition nobody plays depends on.
const char* const kTeamMapMin1 =
    "TEAMS_DEFINITION TEAMS 2 2 TEAM 1 Red PLAYERS 1 3 POSITION 1 R1 UAR POSITION 2 R2 UAR "
    "TEAM 2 Blue PLAYERS 1 3 POSITION 3 B1 UAR POSITION 4 B2 UAR END_TEAMS_DEFINITION";

// A lobby under construction. The fixed game identifier makes the draws repeat from run to run.
// Add appends, so the order of the calls gives the player indexes 0, 1, 2 and so on, and it makes
// each player ready, so a case about readiness has to clear that itself.
struct TLobby {
  TMultiGameInfo info;
  TLobby() {
    info.gameId = 12345;
    info.playerCount = 0;
  }
  TMultiPlayerInfo& Add(const std::string& name, int32_t team, int32_t slot) {
    TMultiPlayerInfo& p = info.players[static_cast<size_t>(info.playerCount++)];
    p.name = name;
    p.team = team;
    p.sideSlot = slot;
    p.ready = 1;
    return p;
  }
};

// The sample texts are loaded before each test because StatusText builds its sentences from them,
// and the tests compare whole sentences.
class StartCheck : public ::testing::Test {
 protected:
  void SetUp() override { LoadSampleTexts(); }
};

TEST_F(StartCheck, PlayersOfOneTeamAndSideNumberFormOneSideDecidedByTheLast) {
  TLobby l;
  l.Add("Ann", 0, 0).colour = 2;
  TMultiPlayerInfo& bob = l.Add("Bob", 0, 0);
  bob.colour = 5, bob.position = 3, bob.nation = 1;
  l.Add("Cid", 0, 1).colour = 1;
  l.info.myIndex = 1;
  const TStartCheck c = RunStartCheck(l.info, Desc(kFreeMap));
  ASSERT_TRUE(c.canStart) << WideToUtf8(c.StatusText());
  EXPECT_EQ(c.StatusText(), u"The game can start.");
  EXPECT_EQ(c.sideCount, 2);
  // A side is found under its colour. Ann chose 2 and Bob 5, but Bob comes later on the same team
  // and side number, so the pair stands at 5 with his position and nation, and 2 stays empty.
  const TMultiSideInfo& s = c.sides[5];
  EXPECT_EQ(s.names, "Ann Bob ");
  EXPECT_EQ(s.playerCount, 2);
  EXPECT_EQ(s.playerIndex[0], 0);
  EXPECT_EQ(s.playerIndex[1], 1);
  EXPECT_EQ(s.position, 3);
  EXPECT_EQ(s.nation, 1);
  // Player 1 is Bob, so the own side is the one he shares with Ann.
  EXPECT_EQ(c.mySide, 5);
  EXPECT_EQ(c.sides[1].names, "Cid ");
  EXPECT_EQ(c.sides[2].playerCount, 0);
}

// Each case sets up a lobby that breaks one rule and gives the sentence expected for it. Where
// several rules lie close together, the numbers of the setup keep the neighbouring rules
// satisfied, so a change to a map or a player count can turn a case into a test of another block.
TEST_F(StartCheck, BlocksWithTheirTextsAndArguments) {
  const struct {
    const char* what;
    const char* map;
    std::function<void(TLobby&)> setup;
    const char16_t* text;
  } cases[] = {
      {"one player", "TEAMS_DEFINITION POSITION 1 North UAR END_TEAMS_DEFINITION", [](TLobby& l) { l.Add("Ann", 0, 0); }, u"At least two players are needed."},
      {"not ready", kFreeMap,
       [](TLobby& l) {
         l.Add("Ann", 0, 0);
         l.Add("Bob", 0, 1).ready = 0;
       },
       u"Not every player is ready."},
      {"a spectator must be ready too", kFreeMap,
       [](TLobby& l) {
         l.Add("Ann", 0, 0);
         l.Add("Bob", 0, 1);
         TMultiPlayerInfo& s = l.Add("Sue", 0, 2);
         s.spectator = 1, s.ready = 0;
       },
       u"Not every player is ready."},
      {"same colour", kFreeMap,
       [](TLobby& l) {
         l.Add("Ann", 0, 0).colour = 3;
         l.Add("Bob", 0, 1).colour = 3;
       },
       u"Two sides chose the same colour."},
      {"same position", kFreeMap,
       [](TLobby& l) {
         l.Add("Ann", 0, 0).position = 2;
         l.Add("Bob", 0, 1).position = 2;
       },
       u"Two sides chose the position South."},
      {"nation not at its position", kFreeMap,
       [](TLobby& l) {
         l.Add("Ann", 0, 0);
         TMultiPlayerInfo& b = l.Add("Bob", 0, 1);
         // Nation 3 is the Republic, the R of the map, and position 3, East, takes only U.
         b.position = 3, b.nation = 3;
       },
       u"The nation Republic cannot start at East."},
      {"no position for the nation", kFreeMap,
       [](TLobby& l) {
         // Only North and South take an R. P0 and P1 use them up, so the third player is the one
         // named although East and West are still free.
         for (int i = 0; i < 4; ++i) l.Add("P" + std::to_string(i), 0, i).nation = 3;
       },
       u"P2 finds no start position for the nation Republic."},
      {"more sides than positions", kFreeMap,
       [](TLobby& l) {
         // The map sets no upper limit of sides, so the fifth side fails on the four positions.
         for (int i = 0; i < 5; ++i) l.Add("P" + std::to_string(i), 0, i);
       },
       u"There are more sides than start positions."},
      {"no position left for a side of any nation", kTeamMap,
       [](TLobby& l) {
         l.info.teamDefs = {1, 2};
         // Four sides on four positions pass the overall count. Team 1 is bound to Red, though,
         // which has two positions for its three sides, so P2 is left over.
         for (int i = 0; i < 3; ++i) l.Add("P" + std::to_string(i), 1, i);
         l.Add("Bob", 2, 0);
       },
       u"P2 finds no start position."},
      {"too many sides",
       "TEAMS_DEFINITION TEAMS 2 2 POSITION 1 North UAR POSITION 2 South UAR POSITION 3 East UAR END_TEAMS_DEFINITION",
       [](TLobby& l) {
         // Three sides would find three positions here; the limit of 2 in the map's TEAMS entry
         // stops them.
         for (int i = 0; i < 3; ++i) l.Add("P" + std::to_string(i), 0, i);
       },
       u"At most 2 sides can play."},
      {"too many teams",
       "TEAMS_DEFINITION TEAMS 1 1 TEAM 1 Red PLAYERS 0 3 POSITION 1 R1 UAR POSITION 2 R2 UAR "
       "TEAM 2 Blue PLAYERS 0 3 POSITION 3 B1 UAR POSITION 4 B2 UAR END_TEAMS_DEFINITION",
       [](TLobby& l) {
         l.Add("Ann", 1, 0);
         l.Add("Bob", 2, 0);
       },
       u"At most 1 teams can play."},
      {"too few sides", kFreeMap, [](TLobby& l) { l.Add("Ann", 0, 0), l.Add("Bob", 0, 0); },
       u"At least 2 sides must play."},
      {"a position the team may not take", kTeamMap,
       [](TLobby& l) {
         l.info.teamDefs = {1, 2};
         // Position 3 belongs to Blue, while teamDefs makes team 1 play Red.
         l.Add("Ann", 1, 0).position = 3;
         l.Add("Bob", 2, 0);
       },
       u"The position B1 is not allowed for the team Red."},
      {"two teams on one definition", kTeamMap,
       [](TLobby& l) {
         l.info.teamDefs = {1, 1};
         l.Add("Ann", 1, 0);
         l.Add("Bob", 2, 0);
       },
       u"Two teams play the same team of the map."},
      {"too few teams", kTeamMap,
       [](TLobby& l) {
         l.Add("Ann", 1, 0);
         l.Add("Bob", 1, 1);
       },
       u"At least 2 teams must play."},
      {"a definition over its limit", kTeamMap,
       [](TLobby& l) {
         l.info.teamDefs = {1, 2};
         // All four share side number 0 and so form a single side. The limit of 3 counts players,
         // not sides.
         for (int i = 0; i < 4; ++i) l.Add("P" + std::to_string(i), 1, 0);
         l.Add("Bob", 2, 0);
       },
       u"At most 3 players can play the team Red."},
      {"a definition nobody plays", kTeamMapMin1,
       [](TLobby& l) {
         // The 0 leaves Bob's team without a chosen definition. He therefore does not count for
         // Blue, whose minimum of one player is not met.
         l.info.teamDefs = {1, 0};
         l.Add("Ann", 1, 0);
         l.Add("Bob", 2, 0);
       },
       u"At least 1 players must play the team Blue."},
  };
  for (const auto& c : cases) {
    // A fresh lobby for each case keeps the players and options of one setup out of the next.
    TLobby l;
    c.setup(l);
    const TStartCheck r = RunStartCheck(l.info, Desc(c.map));
    EXPECT_FALSE(r.canStart) << c.what;
    EXPECT_TRUE(r.blocked) << c.what;
    // Both texts are turned into UTF-8 so that a failure prints them readably.
    EXPECT_EQ(WideToUtf8(r.StatusText()), WideToUtf8(c.text)) << c.what;
  }
}

TEST_F(StartCheck, NineSidesOnEightPositionsBlockAtTheNinth) {
  // The map is built without a TEAMS entry, so it names no limits and the eight positions alone
  // decide.
  std::string map = "TEAMS_DEFINITION ";
  for (int p = 1; p <= 8; ++p) map += "POSITION " + std::to_string(p) + " P" + std::to_string(p) + " UAR ";
  map += "END_TEAMS_DEFINITION";
  TLobby l;
  for (int i = 0; i < 9; ++i) l.Add("P" + std::to_string(i), 0, i);
  EXPECT_EQ(RunStartCheck(l.info, Desc(map)).statusText, 882);
  // Lowering the count drops the ninth player and changes nothing else, which shows that this
  // player alone caused the block.
  l.info.playerCount = 8;
  EXPECT_TRUE(RunStartCheck(l.info, Desc(map)).canStart);
}

TEST_F(StartCheck, OptionsForbidChoicesAndTheDrawsFollowTheGameIdentifier) {
  TLobby l;
  l.Add("Ann", 0, 0).colour = 4;
  l.Add("Bob", 0, 1).colour = 4;  // would block, but random colours take every choice back
  l.info.gameOptions[28] = 1;
  const TMultiMapDesc d = Desc(kFreeMap);
  const TStartCheck a = RunStartCheck(l.info, d);
  ASSERT_TRUE(a.canStart);
  // Other draws of the program do not change what the lobby draws.
  SeedRandomStreams(99);
  // The seeding and this draw move the program's shared random streams between the two checks. Had
  // RunStartCheck gone on from their state instead of seeding by the game identifier, the second
  // result could differ from the first.
  RandomStream22(1000);
  const TStartCheck b = RunStartCheck(l.info, d);
  for (int s = 1; s <= 8; ++s) {
    EXPECT_EQ(a.sides[s].names, b.sides[s].names);
    EXPECT_EQ(a.sides[s].position, b.sides[s].position);
    EXPECT_EQ(a.sides[s].nation, b.sides[s].nation);
  }
  // Another game draws otherwise (over a few identifiers at least once).
  bool differs = false;
  // One other identifier may draw the same sides by chance, so up to 19 are tried and the first
  // difference ends the search.
  for (int64_t id = 1; id < 20 && !differs; ++id) {
    l.info.gameId = id;
    const TStartCheck o = RunStartCheck(l.info, d);
    for (int s = 1; s <= 8; ++s) differs |= o.sides[s].names != a.sides[s].names || o.sides[s].position != a.sides[s].position;
  }
  EXPECT_TRUE(differs);
}

TEST_F(StartCheck, TeamsWithoutADefinitionDrawDistinctOnes) {
  TLobby l;
  l.Add("Ann", 1, 0);
  l.Add("Bob", 1, 1);
  l.Add("Cid", 2, 0);
  const TStartCheck c = RunStartCheck(l.info, Desc(kTeamMap));
  ASSERT_TRUE(c.canStart) << WideToUtf8(c.StatusText());
  EXPECT_EQ(c.teams[1].sideCount, 2);
  EXPECT_EQ(c.teams[2].sideCount, 1);
  // The two sides of team 1 stand on the positions of one definition, team 2 on the other's.
  const int32_t a = c.teams[1].teamPositions[0], b = c.teams[1].teamPositions[1], x = c.teams[2].teamPositions[0];
  // Red has positions 1 and 2, Blue 3 and 4, so (position - 1) / 2 in whole numbers gives 0 for
  // Red and 1 for Blue. Equal results mean the same definition.
  EXPECT_EQ((a - 1) / 2, (b - 1) / 2);
  EXPECT_NE((a - 1) / 2, (x - 1) / 2);
  EXPECT_NE(a, b);
}

// 100 lobbies of random setups, each checked on three machines that differ in their own player
// and in what else they drew: every machine gets the same sides and teams, and each its own side.
TEST_F(StartCheck, EveryMachineOfALobbyGetsTheSameSidesAndTeams) {
  // The fixed seed gives the same 100 lobbies in every run, so a lobby number printed by a failure
  // can be found again.
  std::mt19937 gen(7);
  const TMultiMapDesc maps[] = {Desc(kFreeMap), Desc(kTeamMap)};
  int32_t started = 0;
  for (int lobby = 0; lobby < 100; ++lobby) {
    const TMultiMapDesc& d = maps[lobby % 2];
    TLobby l;
    l.info.gameId = static_cast<int32_t>(gen());
    const int32_t players = 2 + static_cast<int32_t>(gen() % 3);
    for (int32_t i = 0; i < players; ++i) {
      // Odd lobbies use the map of two teams and need a team of 1 or 2; even ones use the free
      // map, where all stay on team 0.
      const int32_t team = lobby % 2 ? 1 + static_cast<int32_t>(gen() % 2) : 0;
      TMultiPlayerInfo& p = l.Add("P" + std::to_string(i), team, static_cast<int32_t>(gen() % 3));
      // 0 stands for no choice. Most players leave colour and nation open, so that the draws have
      // something to decide and not too many lobbies are blocked.
      p.colour = gen() % 3 == 0 ? static_cast<int32_t>(gen() % 9) : 0;
      p.nation = gen() % 4 == 0 ? static_cast<int32_t>(gen() % 4) : 0;
    }
    l.info.gameOptions[28] = gen() % 2;
    TStartCheck first;
    for (int32_t machine = 0; machine < 3; ++machine) {
      TMultiGameInfo mine = l.info;
      // With two players the third machine is player 0 again; what it drew before still differs.
      mine.myIndex = machine % players;
      // Each machine gets another seed and another draw first, so equal results cannot come from
      // equal streams.
      SeedRandomStreams(static_cast<uint32_t>(gen()));
      RandomStream22(7 + machine);
      const TStartCheck c = RunStartCheck(mine, d);
      if (machine == 0) {
        first = c;
        started += c.canStart;
        continue;
      }
      EXPECT_EQ(c.canStart, first.canStart) << lobby;
      // Blocked lobbies are compared as well: all machines must refuse for the same reason.
      EXPECT_EQ(c.statusText, first.statusText) << lobby;
      for (int s = 1; s <= 8; ++s) {
        EXPECT_EQ(c.sides[s].names, first.sides[s].names) << lobby;
        EXPECT_EQ(c.sides[s].nation, first.sides[s].nation) << lobby;
        EXPECT_EQ(c.sides[s].team, first.sides[s].team) << lobby;
        EXPECT_EQ(c.sides[s].position, first.sides[s].position) << lobby;
        EXPECT_EQ(c.sides[s].playerIndex, first.sides[s].playerIndex) << lobby;
        EXPECT_EQ(c.teams[s].teamSides, first.teams[s].teamSides) << lobby;
        EXPECT_EQ(c.teams[s].teamPositions, first.teams[s].teamPositions) << lobby;
      }
      // The own side is looked up only for a lobby that can start. Sides count from 1, so the
      // ASSERT also guards the index in the next line.
      if (c.canStart) {
        ASSERT_GE(c.mySide, 1);
        const auto& idx = c.sides[static_cast<size_t>(c.mySide)].playerIndex;
        EXPECT_NE(std::find(idx.begin(), idx.end(), mine.myIndex), idx.end()) << lobby;
      }
    }
  }
  // If most lobbies were blocked, the comparison would hardly touch any draws; more than half have
  // to start for the test to mean something.
  EXPECT_GT(started, 50);
}

}  // namespace
}  // namespace zk::mp
