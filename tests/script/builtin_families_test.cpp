// The built-in families by their tables: what each reader answers for a person, a vehicle, a
// building, an unplaced unit and no unit at all; sight by fog group; the multiplayer questions;
// materials and cargo; technologies; mines and rockets.
#include "engine/foundation/UGameState.h"
#include "engine/foundation/UMultiplayerTables.h"
#include "engine/script/SWorldBuiltins.h"
#include "engine/world/USight.h"
#include "engine/world/USpecialHexes.h"
#include "tests/script/builtins_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zk::test {
namespace {

class BuiltinFamiliesTest : public BuiltinsTest {
 protected:
  void TearDown() override {
    IsMultiplayer = false;
    MultiPlayers.clear();
    ResetMultiplayerTables();
    WorldBuiltinHooks() = TWorldBuiltinHooks{};
    for (int s = 0; s <= 8; ++s) sightGroup[s] = static_cast<uint8_t>(s);
    BuiltinsTest::TearDown();
  }
  struct TCase {
    const char* name;
    std::vector<TScriptValue> args;
    std::string expected;
  };
  void Check(const std::vector<TCase>& cases) {
    for (const TCase& c : cases) {
      std::string args;
      for (const TScriptValue& a : c.args) args += ValueToText(a) + " ";
      EXPECT_EQ(Text(c.name, c.args), c.expected) << c.name << " " << args;
    }
  }
};

// Unit state: every reader answers for the kind it reads and gives its own value for the others
// and for an identifier that names no unit.
TEST_F(BuiltinFamiliesTest, UnitStateReadersAnswerByKind) {
  pjednotka p = Person(5, 6, 2, 1);
  pjednotka v = Vehicle(12, 12);
  pjednotka driver = Person(20, 20, 3, 1);
  pjednotka loose = Person(22, 22, 4, 2);
  loose->placed = false;
  p->dir = 3;
  p->person.sex = 2;
  p->person.skill[2] = 7;
  v->vehicle.fuel = 30;
  v->vehicle.fuelMax = 120;
  const TScriptValue P = Int(p->id), V = Int(v->id), L = Int(loose->id), none = Int(1999);
  (void)driver;
  Check({
      {"GetNation", {P}, "1"},          {"GetNation", {none}, "0"},
      {"GetY", {P}, "6"},               {"GetY", {L}, "-1"},          {"GetY", {none}, "-1"},
      {"GetDir", {P}, "3"},             {"GetDir", {none}, "-1"},
      {"GetClass", {P}, "2"},           {"GetClass", {V}, "0"},
      {"GetSex", {P}, "2"},             {"GetSex", {V}, "0"},
      {"GetChassis", {V}, "1"},         {"GetChassis", {P}, "0"},
      {"GetEngine", {V}, "1"},          {"GetControl", {V}, "1"},     {"GetWeapon", {V}, "1"},
      {"GetBLevel", {P}, "-1"},         {"GetBWeapon", {P}, "0"},     {"GetExtPositions", {P}, "[]"},
      {"GetSkill", {Ints({p->id}), Int(2)}, "7"},
      {"GetFuel", {Ints({v->id})}, "25"},  // 30 of 120
      {"IsLive", {P}, "1"},             {"IsLive", {L}, "0"},         {"IsLive", {none}, "0"},
      {"IsOK", {P}, "1"},               {"IsDying", {P}, "0"},
      {"IsPlaced", {P}, "1"},           {"IsPlaced", {L}, "0"},       {"IsPlaced", {Int(0)}, "0"},
      {"IsAt", {P, Int(5), Int(6)}, "1"}, {"IsAt", {P, Int(6), Int(5)}, "0"},
      {"IsConstructed", {P}, "0"},      {"IsBusy", {P}, "0"},
      {"IsControledBy", {V}, "0"},      {"IsTamedBy", {P}, "0"},      {"IsTamedBy", {V}, "0"},
      {"Crawls", {Ints({p->id, v->id, 1999})}, "0"},
      {"WantsToAttack", {P}, "0"},      {"Attacks", {P}, "0"},
  });
  p->lives = 200;
  Check({{"IsOK", {P}, "0"}, {"IsDying", {P}, "1"}, {"IsLive", {P}, "1"}});
}

// Sight: See, SeeXY and the filter's f_see all read the side's fog group, so a side that shares
// another's fog sees what that one sees.
TEST_F(BuiltinFamiliesTest, SightIsReadThroughTheSidesFogGroup) {
  pjednotka u = Person(8, 8, 1, 2);
  sightGroup[3] = 6;
  u->seenBy[6] = 1;
  u->seenBy[3] = 0;
  HexAt(9, 9).sightCount[6] = 1;
  const std::string seen = "[" + std::to_string(u->id) + "]";
  Check({
      {"See", {Int(3), Int(u->id)}, "1"},
      {"See", {Int(6), Int(u->id)}, "1"},
      {"See", {Int(4), Int(u->id)}, "0"},
      {"SeeXY", {Int(3), Int(9), Int(9)}, "1"},
      {"SeeXY", {Int(4), Int(9), Int(9)}, "0"},
      {"FilterAllUnits", {TScriptValue::List({Int(101), Int(3)})}, seen},
      {"FilterAllUnits", {TScriptValue::List({Int(101), Int(4)})}, "[]"},
      {"GetSideFog", {Int(3)}, "6"},
      {"GetDistXY", {Int(0), Int(0), Int(0), Int(0)}, "0"},
      {"GetDistUnits", {Int(u->id), Int(u->id)}, "0"},
  });
  // Side 4 takes side 3's fog: whatever the sight is made anew to, it sees the same units.
  Call("ChangeSideFog", {Int(4), Int(6)});
  EXPECT_EQ(Text("GetSideFog", {Int(4)}), "6");
  EXPECT_EQ(Text("See", {Int(4), Int(u->id)}), Text("See", {Int(3), Int(u->id)}));
}

// The multiplayer questions of the table's last built-ins, for a game of five players: the local
// player (team 1), a friend, two enemies of teams 2 and 3, and a spectator of team 2.
TEST_F(BuiltinFamiliesTest, MultiplayerQuestionsCountPlayersByTeam) {
  IsMultiplayer = true;
  MultiPlayers = {{1, "Me", 1, 0, 0}, {2, "Friend", 1, 0, 1}, {3, "Foe", 2, 0, 0}, {4, "Other", 3, 0, 1},
                  {5, "Watcher", 2, 1, 0}};
  MultiplayerTables.localPlayer = 0;
  WorldBuiltinHooks().isHost = [] { return true; };
  WorldBuiltinHooks().playerIsComputer = [](int32_t index) { return index == 3; };
  static std::string told;
  WorldBuiltinHooks().sendTeamMessage = [](const std::string& text) { told = text; };
  Check({
      {"IAmServer", {}, "1"},
      {"PlayerCount", {}, "3"},  // the others that are not spectators
      {"EnemyCount", {}, "2"},
      {"FriendsCount", {}, "2"},  // the local player counts
      {"TeamsCount", {}, "2"},
      {"IAmSpec", {}, "0"},
      {"Multiplayer_GetPlayerSideNum", {Int(3)}, "3"},
      {"Multiplayer_GetPlayerSideNum", {Int(7)}, "1"},  // nobody plays it
      {"Multiplayer_GetPlayerSex", {Int(2)}, "2"},
      {"Multiplayer_GetPlayerSex", {Int(7)}, "0"},
      {"Multiplayer_GetPlayerIsSpec", {Int(5)}, "1"},
      {"Multiplayer_GetPlayerIsSpec", {Int(3)}, "0"},
      {"Multiplayer_GetPlayerIsComp", {Int(4)}, "1"},
      {"Multiplayer_GetPlayerIsComp", {Int(3)}, "0"},
  });
  Call("Multiplayer_Loose_Message", {});
  EXPECT_EQ(told, "Player Me was defeated");
  // A spectator sends nothing; outside multiplayer the side is its own number.
  told.clear();
  MultiplayerTables.localPlayer = 4;
  Check({{"IAmSpec", {}, "1"}});
  Call("Multiplayer_Loose_Message", {});
  EXPECT_EQ(told, "");
  IsMultiplayer = false;
  Check({{"IAmServer", {}, "0"}, {"Multiplayer_GetPlayerSideNum", {Int(3)}, "3"},
         {"Multiplayer_GetPlayerSex", {Int(3)}, "3"}, {"Multiplayer_GetPlayerIsSpec", {Int(5)}, "0"}});
}

// Materials of bases and what units carry.
TEST_F(BuiltinFamiliesTest, MaterialsAndCargoKeepTheirLimits) {
  pjednotka e = Person(5, 5, 2);
  pjednotka v = Vehicle(12, 12);
  const TScriptValue E = Int(e->id);
  Check({
      {"GetResourceType", {Int(0), Int(1)}, "-1"},
      {"AddResourceType", {Int(0), Int(1), Int(5)}, "0"},
      {"SetCargo", {Ints({e->id}), Int(1), Int(12)}, "0"},  // an engineer carries at most 10
      {"GetCargo", {Ints({e->id}), Int(1)}, "10"},
      {"GetCargo", {Ints({e->id}), Int(0)}, "0"},
      {"AddCargo", {Ints({e->id}), Int(2), Int(5)}, "0"},  // oil to one who carries cans
      {"GetCargoType", {Ints({e->id})}, "1"},
      {"GetResourceAmountXY", {Int(30), Int(30)}, ""},  // no crate there
      {"GetResourceTypeXY", {Int(-1), Int(30)}, ""},
  });
  (void)E;
  (void)v;
}

// Unit information: the best of equal skill levels is the one with the larger skill sum, then the
// earlier one; an unplaced person counts only for FindMaxSkill2; contact times name one or two sides.
TEST_F(BuiltinFamiliesTest, SkillSearchesBreakTiesAndContactTimesCheckTheirSides) {
  pjednotka a = Person(5, 5), b = Person(7, 7), c = Person(9, 9), d = Person(11, 11);
  for (pjednotka p : {a, b, c, d}) p->person.skill[1] = 5;
  b->person.skill[3] = 2;  // a larger sum
  c->person.skill[3] = 2;  // the same sum, later
  d->person.skill[1] = 9;
  d->placed = false;
  const std::vector<int32_t> all = {a->id, b->id, c->id, d->id};
  Check({
      {"FindMaxSkill", {Ints(all), Int(1)}, std::to_string(b->id)},
      {"FindMaxSkill2", {Ints(all), Int(1)}, std::to_string(d->id)},
      {"FindMaxSkill", {Ints({1999}), Int(1)}, "0"},
      {"ContactTime", {Ints({1, 9})}, "-1"},
      {"ContactTime", {Ints({9})}, "-1"},
  });
  EXPECT_EQ(Text("ContactTime", {Ints({1})}), Text("ContactTime", {Ints({1, -1})}));
}

// Technologies outside the table read as disabled; a progress set is the progress read.
TEST_F(BuiltinFamiliesTest, TechnologiesOutsideTheTableAreDisabled) {
  Check({
      {"GetTech", {Int(0), Int(1)}, "0"},
      {"GetTech", {Int(73), Int(1)}, "0"},
      {"GetTechLab", {Int(0)}, "-1"},
      {"GetTechLab", {Int(73)}, "-1"},
      {"CostOfVehicle", {Int(1), Int(4), Int(1), Int(1)}, "[0,0,0]"},
  });
}

// Mines and rockets: the rocket's fourth argument comes back as it was given.
TEST_F(BuiltinFamiliesTest, MinesAreFoundWhereTheyLieAndTheRocketReturnsItsArgument) {
  Check({
      {"SiberiteRocket", {Int(5), Int(5), Int(1), TScriptValue::String("x")}, "x"},
      {"SiberiteRocket", {Int(5), Int(5), Int(1), Int(7)}, "7"},
      {"MineAtPos", {Int(6), Int(6)}, "0"},
      {"PlaceMine", {Int(6), Int(6), Int(1), Int(0)}, "1"},
      {"MineAtPos", {Int(6), Int(6)}, "1"},
      {"ViewMineAtPos", {Int(6), Int(6), Int(2)}, "1"},
      {"ViewMineAtPos", {Int(7), Int(7), Int(2)}, "0"},
      {"LaunchMineAtPos", {Int(6), Int(6), Int(2)}, "1"},  // side 2 knows it now
      {"MineOfUnit", {Int(1999)}, "0"},
      {"RemoveMineOfUnit", {Int(1999)}, "0"},
  });
}

}  // namespace
}  // namespace zk::test
