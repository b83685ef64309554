// The mission built-ins of lists, modes, random numbers, creation, placing, orders, waypoints
// and the person template, called through the dispatcher as a script calls them.
#include "engine/behaviour/UCommandQueue.h"
#include "engine/foundation/URandom.h"
#include "engine/behaviour/TTaskNode.h"
#include "engine/script/SBuiltinSupport.h"
#include "engine/script/SBuiltins.h"
#include "engine/script/SCreationBuiltins.h"
#include "engine/script/SGameVariables.h"
#include "engine/script/SScriptNames.h"
#include "engine/script/SScriptThreads.h"
#include "engine/script/SServiceBuiltins.h"
#include "engine/script/SWaypoints.h"
#include "engine/world/UAreas.h"
#include "engine/world/UDestroy.h"
#include "engine/world/USpecialHexes.h"
#include "tests/script/builtins_fixture.h"
#include "tests/script/script_machine.h"
#include "tests/world/units_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zk::test {
namespace {

// ---- lists, modes, random numbers ----------------------------------------------------------

TEST_F(BuiltinsTest, ListEditingCopiesAndFillsWithEmptyElements) {
  // Each case calls the built-in with the list, the position n and, except for Delete, the new
  // value 9. The expected text shows an empty element as nothing between two commas.
  struct Case {
    const char* name;
    TScriptValue list;
    int32_t n;
    const char* expected;
  };
  // Positions count from 1. Replace([1,2],4,9) grows the list to four elements and leaves position
  // 3 empty. Position 0, or a Delete past the end, returns the list unchanged, and a plain integer
  // in place of the list acts as an empty one, so Replace(5,1,9) gives [9].
  const Case cases[] = {
      {"Replace", Ints({1, 2}), 4, "[1,2,,9]"}, {"Replace", Ints({1, 2}), 0, "[1,2]"},
      {"Replace", Int(5), 1, "[9]"},            {"Insert", Ints({1, 2}), 1, "[9,1,2]"},
      {"Insert", Ints({1, 2}), 3, "[1,2,9]"},   {"Insert", Ints({1, 2}), 0, "[1,2]"},
      {"Insert", Ints({1}), 3, "[1,,9]"},       {"Delete", Ints({1, 2, 3}), 2, "[1,3]"},
      {"Delete", Ints({1, 2, 3}), 4, "[1,2,3]"},
  };
  for (const Case& c : cases) {
    std::vector<TScriptValue> args{c.list, Int(c.n)};
    // Delete takes only the list and the position, so the value argument is left off for it.
    if (std::string(c.name) != "Delete") args.push_back(Int(9));
    const TScriptValue r = Call(c.name, args);
    EXPECT_EQ(ValueToText(r), c.expected) << c.name << " " << c.n;
  }
  // The third element of Replace([1,2],4,9) is the empty value itself.
  EXPECT_TRUE(Call("Replace", {Ints({1, 2}), Int(4), Int(9)}).ListElement(2).IsEmpty());
}

TEST_F(BuiltinsTest, RoundedQuotientTakesHalvesToTheEvenNeighbour) {
  const int64_t cases[][3] = {{3, 2, 2}, {5, 2, 2}, {7, 2, 4}, {1, 2, 0}, {-1, 2, 0}, {-3, 2, -2}, {8, 3, 3}, {-8, 3, -3}};
  for (const auto& c : cases) EXPECT_EQ(RoundedQuotient(c[0], c[1]), c[2]) << c[0] << "/" << c[1];
}

TEST_F(BuiltinsTest, MultiRandRoundsTheMeanHalfToEven) {
  // Every seed gives some sum of two draws; the result follows the sum alone.
  struct Case {
    int32_t a, b;
    // Sums that two draws from a..b cannot reach hold 0 and are not looked up.
    int32_t bySum[7];  // result for sums 0..6
  };
  // Two draws from 1..2 give the sums 2, 3, 4 with means 1, 1.5, 2, so 3 maps to 2. Two draws from
  // 2..3 give 4, 5, 6 with means 2, 2.5, 3, so 5 maps to 2 as well. The pair is needed because
  // rounding halves up would pass the first range and fail the second.
  const Case cases[] = {{1, 2, {0, 0, 1, 2, 2, 0, 0}}, {2, 3, {0, 0, 0, 0, 2, 2, 3}}};
  for (const Case& c : cases) {
    bool seen[7] = {};
    for (int32_t seed = 1; seed <= 64; ++seed) {
      // The stream is seeded twice with the same value. The first run draws the two numbers by
      // hand to learn their sum; after the second seeding MultiRand consumes the same two draws.
      // This relies on MultiRand making one RandomStream14 call per draw with the bound b - a + 1.
      RandomSeeds[14] = seed;
      const int32_t sum = 2 * c.a + RandomStream14(c.b - c.a + 1) + RandomStream14(c.b - c.a + 1);
      RandomSeeds[14] = seed;
      EXPECT_EQ(ValueAsInteger(Call("MultiRand", {Int(c.a), Int(c.b), Int(2)})), c.bySum[sum]) << sum;
      seen[sum] = true;
    }
    // Without this check the 64 seeds could miss a sum, above all the odd one that holds the
    // rounding case, and the test would still pass.
    for (int32_t s = 2 * c.a; s <= 2 * c.b; ++s) EXPECT_TRUE(seen[s]) << s;
  }
  // A reversed range and a count of zero both give 0 instead of an error or a division by zero.
  EXPECT_EQ(ValueAsInteger(Call("MultiRand", {Int(3), Int(1), Int(2)})), 0);
  EXPECT_EQ(ValueAsInteger(Call("MultiRand", {Int(1), Int(3), Int(0)})), 0);
}

TEST_F(BuiltinsTest, RandAndProbDrawFromTheScriptStream) {
  // Equal bounds leave a single possible value, while a lower bound above the upper one gives 0.
  for (int i = 0; i < 20; ++i) EXPECT_EQ(ValueAsInteger(Call("Rand", {Int(3), Int(3)})), 3);
  EXPECT_EQ(ValueAsInteger(Call("Rand", {Int(4), Int(3)})), 0);
  // Stream 12 is noted before the draws below, so that a Rand or Prob that used the wrong stream
  // would show up as a changed seed.
  const int32_t before12 = RandomSeeds[12];
  for (int i = 0; i < 50; ++i) {
    const int32_t r = ValueAsInteger(Call("Rand", {Int(-2), Int(2)}));
    EXPECT_GE(r, -2);
    EXPECT_LE(r, 2);
    // The two ends of the percentage are certain results: 0 never succeeds and 100 succeeds on
    // each of the 50 tries.
    EXPECT_EQ(ValueAsInteger(Call("Prob", {Int(0)})), 0);
    EXPECT_EQ(ValueAsInteger(Call("Prob", {Int(100)})), 1);
  }
  EXPECT_EQ(RandomSeeds[12], before12);  // the random hexes keep their own stream
  // A range wider than the generator's bound does not wrap.
  const int32_t wide = ValueAsInteger(Call("Rand", {Int(INT32_MIN), Int(INT32_MAX)}));
  EXPECT_GE(wide, INT32_MIN);
}

// The reseeding built-ins take their seeds from the session's random state and the tick: the
// same state gives the same seeds, so peers and replays stay equal.
TEST_F(BuiltinsTest, RandomizeSeedsFromTheSessionStateNeverTheClock) {
  for (const char* name : {"Randomize", "RandomizeAll"}) {
    SeedRandomStreams(99);
    // Streams are numbered from 1, hence the extra element. The whole array is copied so that a
    // later copy back restores the exact state from which the reseeding started.
    int32_t start[RandomStreamCount + 1];
    std::copy(std::begin(RandomSeeds), std::end(RandomSeeds), start);
    Call(name, {});
    int32_t first[RandomStreamCount + 1];
    std::copy(std::begin(RandomSeeds), std::end(RandomSeeds), first);
    EXPECT_NE(first[14], start[14]) << name;
    EXPECT_NE(first[12], start[12]) << name;
    // Both runs must start from the same seeds, because the new seeds are derived from the old
    // ones. Without the copy back the second call would start from the first call's result.
    std::copy(std::begin(start), std::end(start), RandomSeeds);
    Call(name, {});
    for (int i = 1; i <= RandomStreamCount; ++i) EXPECT_EQ(RandomSeeds[i], first[i]) << name << " stream " << i;
    // Another tick reseeds differently.
    std::copy(std::begin(start), std::end(start), RandomSeeds);
    // The fixture's tick is 123. Only the tick differs from the first run here, as the seeds were
    // restored just above; it is set back afterwards because the next name in the loop starts from
    // the same tick.
    ScriptScheduler().gameTick = 124;
    Call(name, {});
    EXPECT_NE(RandomSeeds[14], first[14]) << name;
    ScriptScheduler().gameTick = 123;
  }
  SeedRandomStreams(99);
  // Stream 3 stands for the streams that Randomize leaves alone. SeedRandomStreams runs first so
  // that the value does not depend on the loop above.
  const int32_t stream3 = RandomSeeds[3];
  Call("Randomize", {});
  EXPECT_EQ(RandomSeeds[3], stream3);  // only the script's two streams
}

TEST_F(BuiltinsTest, DialogueModeStopsTheActionAndTheScriptTimeGoesOnFromWhereItStood) {
  // The numbers trace the offset: dialogue starts at tick 500 and ends at tick 700, so 200 ticks
  // are taken off the script's time from then on. At game tick 710 the script reads 510.
  ScriptScheduler().gameTick = 500;
  Call("DialogueOn", {});
  EXPECT_EQ(Read("stop_action"), "1");
  EXPECT_EQ(Read("stored_tick"), "500");
  // While dialogue mode is on, the thread that called DialogueOn is the scheduler's exclusive one;
  // DialogueOff has to clear this again.
  EXPECT_EQ(ScriptScheduler().exclusive, &machine_.thread());
  ScriptScheduler().gameTick = 700;
  Call("DialogueOff", {});
  EXPECT_EQ(Read("stop_action"), "0");
  EXPECT_EQ(ScriptScheduler().ScriptTime(), 500);
  EXPECT_EQ(ScriptScheduler().exclusive, nullptr);
  ScriptScheduler().gameTick = 710;
  EXPECT_EQ(Read("tick"), "510");
  // The in-game sequence hides the interface while hide_interface_automaticaly is set.
  Call("InGameOn", {});
  EXPECT_EQ(Read("ingame_video"), "1");
  EXPECT_EQ(Read("interface_hidden"), "1");
  Call("InGameOff", {});
  EXPECT_EQ(Read("ingame_video"), "0");
  EXPECT_EQ(Read("interface_hidden"), "0");
}

TEST_F(BuiltinsTest, InitResetsTheCreationParametersButKeepsWhatThePartKeeps) {
  // These reads come before any Init call in the test and pin down the values a fresh session
  // starts with.
  EXPECT_EQ(Read("uc_side"), "1");
  EXPECT_EQ(Read("uc_x"), "-1");
  EXPECT_EQ(Read("hc_attr"), "[10,10]");
  EXPECT_EQ(Read("vc_fuel_battery"), "100");
  // One variable of each part is expected to survive and one to be reset: InitHc keeps
  // hc_importance at 7 but puts hc_class back to 1, and InitBc keeps bc_tread at 0 but puts
  // bc_type back to 1.
  Write("hc_importance", Int(7));
  Write("hc_class", Int(4));
  Write("bc_tread", Int(0));
  Write("bc_type", Int(9));
  Call("InitHc", {});
  Call("InitBc", {});
  EXPECT_EQ(Read("hc_importance"), "7");
  EXPECT_EQ(Read("hc_class"), "1");
  EXPECT_EQ(Read("bc_type"), "1");
  EXPECT_EQ(Read("bc_tread"), "0");
}

// ---- the person template ---------------------------------------------------------------------

TEST_F(BuiltinsTest, ASeededPrepareHumanGivesTheSamePersonEveryTime) {
  // Seeds stream 14, prepares a person and joins the template's variables into one string, so that
  // a single comparison covers sex, class, attributes and both skill lists.
  auto person = [&](int32_t seed) {
    RandomSeeds[14] = seed;
    Call("PrepareHuman", {Int(0), Int(0), Int(5)});
    return Read("hc_sex") + Read("hc_class") + Read("hc_attr") + Read("hc_basic_skills") + Read("hc_skills");
  };
  const std::string a = person(4711);
  EXPECT_EQ(person(4711), a);
  // Equal results for equal seeds would also come from a template that ignored the seed, so at
  // least one of twenty other seeds has to give another person.
  bool differs = false;
  for (int32_t seed = 1; seed <= 20 && !differs; ++seed) differs = person(seed) != a;
  EXPECT_TRUE(differs);
  for (int32_t seed = 1; seed <= 40; ++seed) {
    RandomSeeds[14] = seed;
    Call("PrepareHuman", {Int(0), Int(0), Int(5)});
    const int32_t sex = ValueAsInteger(ReadGameVariable(Var("hc_sex")));
    const int32_t cls = ValueAsInteger(ReadGameVariable(Var("hc_class")));
    EXPECT_TRUE(sex == 1 || sex == 2);
    EXPECT_TRUE(cls >= 1 && cls <= 4);
    const TScriptValue attr = ReadGameVariable(Var("hc_attr"));
    // The sex selects which of the two attributes is favoured. For sex 1 the favoured one is
    // element 0 and the other element 1; for sex 2 the indexes swap, since sex - 1 = 1 and 2 - sex
    // = 0.
    const int32_t favoured = ValueAsInteger(attr.ListElement(sex - 1));
    const int32_t other = ValueAsInteger(attr.ListElement(2 - sex));
    // The favoured range 9..12 is the other range 8..11 moved up by one, so the two overlap and a
    // single person need not show a difference.
    EXPECT_TRUE(favoured >= 9 && favoured <= 12) << favoured;
    EXPECT_TRUE(other >= 8 && other <= 11) << other;
  }
}

TEST_F(BuiltinsTest, ClassSkillsFollowTheLevel) {
  // A positive level sets all four skills to that level and leaves the basic skills at zero, so no
  // seed is needed for this part.
  Call("PrepareSoldierSkills", {Int(15)});
  EXPECT_EQ(Read("hc_basic_skills"), "[0,0,0,0]");
  EXPECT_EQ(Read("hc_skills"), "[15,15,15,15]");
  for (int32_t seed = 1; seed <= 30; ++seed) {
    RandomSeeds[14] = seed;
    Call("PrepareSoldierSkills", {Int(0)});
    const TScriptValue basic = ReadGameVariable(Var("hc_basic_skills"));
    // At level 0 nothing is added to the basic skills, so the two lists have to be equal whatever
    // was drawn.
    EXPECT_EQ(ValueToText(ReadGameVariable(Var("hc_skills"))), ValueToText(basic));
    for (int32_t i = 0; i < 4; ++i) EXPECT_LE(ValueAsInteger(basic.ListElement(i)), 2);
    // A negative level raises the main skill's basic level to 1..3.
    Call("PrepareSoldierSkills", {Int(-4)});
    const int32_t main = ValueAsInteger(ReadGameVariable(Var("hc_basic_skills")).ListElement(0));
    EXPECT_TRUE(main >= 1 && main <= 3) << main;
  }
  // A list with fewer than four levels still has to yield a full list of four skills.
  Call("PrepareCustomSkills", {Ints({0, 0})});
  EXPECT_EQ(Read("hc_skills"), "[0,0,0,0]");
}

// ---- orders -------------------------------------------------------------------------------------

struct TOrderCase {
  // One order built-in with its arguments and the text it should send. The name is the plain form;
  // the test puts "Add" before it for the queued form.
  const char* name;
  std::vector<int32_t> args;  // after the unit list
  std::string text;           // after the tick and the flag; "U" stands for the unit list
};

// Sends each order twice, plain and with the "Add" prefix, and compares the whole text. The two
// forms may differ only in the flag after the tick: '>' for the plain one and '+' for the added
// one.
TEST_F(BuiltinsTest, EveryOrderBuiltinWritesItsExactOrderText) {
  pjednotka a = Person(10, 10);
  pjednotka b = Person(12, 10);
  pjednotka vehicle = Vehicle(14, 14);
  ASSERT_TRUE(a && b && vehicle);
  // The expected texts contain the list 0001,0002 literally, so the identifiers have to be exactly
  // these.
  ASSERT_EQ(a->id, 1);
  ASSERT_EQ(b->id, 2);
  // An order to an invalid hex is not sent, so the target that most of the hex orders share must
  // lie on the map.
  ASSERT_TRUE(HexOnMap(10, 12));
  // The table puts "000" before this number to get four digits, which holds as long as the
  // vehicle's identifier has one digit. Creating more than six units before it would break the
  // ComEnterUnit case.
  const std::string v = std::to_string(vehicle->id);
  // ComEnterUnit appears twice because the target decides the order: a vehicle gives the letter E,
  // while a person, here unit 1, gives the same m order as ComMoveUnit. The two charge orders
  // share a letter and differ in the last digit, 0 for delayed and 1 for remote.
  const std::vector<TOrderCase> cases = {
      {"ComMoveXY", {10, 12}, "MU to:0010,0012 "},
      {"ComMoveUnit", {7}, "mU unit:0007 "},
      {"ComMoveToArea", {3}, "kU unit:0003 "},
      {"ComAgressiveMove", {10, 12}, "aU to:0010,0012 "},
      {"ComAttackUnit", {7}, "AU unit:0007 "},
      {"ComAttackPlace", {10, 12}, "|U to:0010,0012 "},
      {"ComCollect", {10, 12}, "cU to:0010,0012 "},
      {"ComTurnXY", {10, 12}, "/U to:0010,0012 "},
      {"ComTurnUnit", {7}, "\\U unit:0007 "},
      {"ComEnterUnit", {vehicle->id}, "EU unit:000" + v + " "},
      {"ComEnterUnit", {1}, "mU unit:0001 "},
      {"ComExitVehicle", {}, "UU"},
      {"ComExitBuilding", {}, "uU"},
      {"ComChangeProfession", {2}, "PU prof:0002 "},
      {"ComResearch", {15}, "iU tech:0015 "},
      {"ComConstruct", {1, 2, 3, 4}, "jU comb:0001 0002 0003 0004 "},
      {"ComPause", {}, "_U"},
      {"ComCancel", {}, "xU"},
      {"ComHeal", {7}, "LU unit:0007 "},
      {"ComRepairVehicle", {7}, "RU unit:0007 "},
      {"ComRepairBuilding", {7}, "rU unit:0007 "},
      {"ComTameXY", {10, 12}, "TU unit:0000  to:0010,0012 "},
      {"ComPlaceDelayedCharge", {10, 12, 7}, "pU unit:0007  x:0010  y:0012 0 "},
      {"ComPlaceRemoteCharge", {10, 12, 7}, "pU unit:0007  x:0010  y:0012 1 "},
      {"ComFireExplosives", {}, "*U"},
      {"ComUnlink", {}, "nU"},
      {"ComCrawl", {}, "CU"},
      {"ComWalk", {}, "WU"},
      {"ComFree", {}, "FU"},
      {"ComHold", {}, "HU"},
      {"ComStop", {}, "SU"},
      {"ComWait", {35}, "sU wait:0035 "},
      {"ComRemember", {}, "@U"},
      {"ComReturn", {}, "#U"},
      {"ComUpgrade", {}, "bU unitcr:0000 "},
      {"ComUpgradeLab", {3}, "bU unitcr:0003 "},
      {"ComPlaceWeapon", {4}, "wU weapon:0004 "},
      {"ComAnim", {2}, "-U a_type:0002 "},
      {"ComRefuel", {7}, "OU unit:0007 "},
      {"ComTransport", {7, 3}, "<U unit:0007  par:0003 "},
      {"ComInvisible", {}, "IU"},
      {"ComSpaceShift", {10, 12}, "%U to:0010,0012 "},
      {"ComTimeShift", {10, 12}, "&U to:0010,0012 "},
      {"ComHack", {7}, "hU unit:0007 "},
      {"ComTeleportExit", {10, 12, 5}, "eU to:0010,0012  par:0005 "},
      {"ComHiddenCamera", {10, 12}, "gU to:0010,0012 "},
      {"ComContaminate", {10, 12}, "GU to:0010,0012 "},
      {"ComUnload", {}, "JU"},
      {"ComGet", {10, 12}, "NU to:0010,0012 "},
      {"ComGive", {7}, "vU unit:0007 "},
      {"ComCarabine", {}, "ZU"},
      {"ComSabre", {}, "zU"},
      {"ComVeskEvent", {9}, ";U vesk:0009 "},
      {"ComStand", {}, "4U"},
      {"ComAttackSoporific", {7}, "tU unit:0007 "},
      {"ComDismantle", {7}, "YU unit:0007 "},
      {"ComRecycle", {7}, "QU unit:0007 "},
      {"ComLinkToBase", {7}, "]U unit:0007 "},
  };
  for (const TOrderCase& c : cases) {
    std::string expected = c.text;
    // The search starts at index 1 because the first character is the command letter and may
    // itself be a U. "UU" thus becomes "U0002:0001,0002": the letter, the number of units, then
    // the list.
    expected.replace(expected.find('U', 1), 1, "0002:0001,0002");
    for (const bool add : {false, true}) {
      std::vector<TScriptValue> args{Ints({1, 2})};
      for (int32_t n : c.args) args.push_back(Int(n));
      const std::string name = std::string(add ? "Add" : "") + c.name;
      EXPECT_TRUE(Call(name.c_str(), args).IsEmpty()) << name;
      // Sent() hands over the orders gathered since its last call, which is why exactly one is
      // expected on each pass of the loop.
      const auto sent = Sent();
      ASSERT_EQ(sent.size(), 1u) << name;
      EXPECT_EQ(sent[0], std::string("000123") + (add ? "+" : ">") + expected) << name;
      TCommandRecord decoded;
      std::string why;
      // The text is also read back by the decoder, so that a change to the writer alone cannot
      // pass unnoticed.
      EXPECT_TRUE(DecodeCommandString(sent[0], decoded, &why)) << name << ": " << why;
      // The Add form must not leave com_queue set, or the plain orders that follow would be queued
      // too.
      EXPECT_EQ(Read("com_queue"), "0") << name;
    }
  }
  // com_queue makes the plain order add as well.
  Write("com_queue", Int(1));
  Call("ComStop", {Ints({1})});
  EXPECT_EQ(Sent(), std::vector<std::string>{"000123+S0001:0001"});
}

TEST_F(BuiltinsTest, OrdersRefuseWhatTheirTextCannotCarry) {
  Person(10, 10);
  struct Case {
    const char* name;
    std::vector<TScriptValue> args;
    const char* sent;  // empty: nothing is sent
  };
  // Forty-three identifiers are more than one order accepts. The order is dropped whole, not cut
  // to the part that would fit.
  std::vector<int32_t> many(43);
  for (int i = 0; i < 43; ++i) many[static_cast<size_t>(i)] = i + 1;
  // The wait field has four digits, so 9999 is sent while 10000 and -1 are refused. In the mixed
  // list -3 and 2001 are dropped and the count is taken from what remains, 0002 for 0 and 5. A
  // bare integer 7 acts as a list of one, and ComStop does not ask whether that unit exists.
  const std::vector<Case> cases = {
      {"ComWait", {Ints({1}), Int(-1)}, ""},
      {"ComWait", {Ints({1}), Int(10000)}, ""},
      {"ComWait", {Ints({1}), Int(9999)}, "000123>s0001:0001 wait:9999 "},
      {"ComMoveUnit", {Ints({1}), Int(-5)}, ""},
      {"ComStop", {TScriptValue::EmptyList()}, ""},
      {"ComStop", {Ints(many)}, ""},
      {"ComStop", {Ints({0, -3, 2001, 5})}, "000123>S0002:0000,0005"},
      {"ComStop", {Int(7)}, "000123>S0001:0007"},
      {"ComMoveXY", {Ints({1}), Int(-40), Int(3)}, ""},
      {"ComEnterUnit", {Ints({1}), Int(77)}, ""},
      {"ComLinkTo", {Ints({1}), Int(0)}, ""},
  };
  for (const Case& c : cases) {
    Call(c.name, c.args);
    const auto sent = Sent();
    if (*c.sent) {
      ASSERT_EQ(sent.size(), 1u) << c.name;
      EXPECT_EQ(sent[0], c.sent);
    } else {
      EXPECT_TRUE(sent.empty()) << c.name << " " << (sent.empty() ? "" : sent[0]);
    }
  }
  // Only the invalid hex is reported.
  EXPECT_EQ(machine_.warnings().size(), 1u);
  if (!machine_.warnings().empty()) {
    EXPECT_NE(machine_.warnings()[0].find("Command to invalid hex!"), std::string::npos);
  }
}

// A building in the unit list stands for the people inside it. The test checks that they take its
// place in the order, that nobody is named twice and that an identifier without a unit falls out.
TEST_F(BuiltinsTest, AttackOrdersSendTheFightersOfABarracks) {
  DefineBuilding(13, 5, unitstest::SevenHexes());  // a barracks
  defbuildings.buildings[13].humans = 5;
  pjednotka barracks = Building(13, 15, 15);
  ASSERT_NE(barracks, nullptr);
  std::vector<pjednotka> soldiers;
  for (int i = 0; i < 3; ++i) {
    pjednotka s = Person(5 + i, 5);
    // The soldiers are put inside by hand, so both directions of the link must be set: the
    // person's container and the building's inside list with its count. They are also taken off
    // the map, as a person inside a building is not placed.
    s->placed = false;
    s->person.container = barracks;
    barracks->building.inside[barracks->building.insideCount++] = s;
    soldiers.push_back(s);
  }
  pjednotka outside = Person(20, 20);
  const int32_t first = soldiers[0]->id;
  // The barracks holds three soldiers and the list also names the first one directly. Only the
  // other two are filled in at the barracks' place; the first keeps its own later place, 1999 is
  // dropped and the outside person follows. That makes four units.
  Call("ComAttackUnit", {Ints({barracks->id, first, 1999, outside->id}), Int(outside->id)});
  const auto sent = Sent();
  ASSERT_EQ(sent.size(), 1u);
  // Formats an identifier the way the order text does, with four digits and leading zeros.
  auto id4 = [](int32_t id) {
    char b[8];
    std::snprintf(b, sizeof b, "%04d", id);
    return std::string(b);
  };
  EXPECT_EQ(sent[0], "000123>A0004:" + id4(soldiers[1]->id) + "," + id4(soldiers[2]->id) + "," + id4(first) + "," +
                         id4(outside->id) + " unit:" + id4(outside->id) + " ");
}

TEST_F(BuiltinsTest, BuildOrdersReserveAnIdentifierOnlyWhenOneIsFree) {
  pjednotka builder = Person(10, 10, 2);
  pjednotka car = Vehicle(14, 14);
  ASSERT_TRUE(builder && car);
  // A vehicle at the head of the list builds nothing.
  EXPECT_EQ(ValueAsInteger(Call("ComBuild", {Ints({car->id}), Int(0), Int(10), Int(12), Int(1)})), 0);
  EXPECT_TRUE(Sent().empty());
  // A reservation takes the next identifier by raising UnitCount, although no unit exists yet. The
  // expected number is therefore the count before the order plus one.
  const int32_t count = UnitCount;
  const int32_t reserved = ValueAsInteger(Call("ComBuild", {Ints({builder->id}), Int(0), Int(10), Int(12), Int(1)}));
  EXPECT_EQ(reserved, count + 1);
  EXPECT_EQ(UnitCount, count + 1);
  EXPECT_EQ(builder->person.reservedBuildingId, reserved);  // the builder's next building gets it
  // The kind passed is 0, yet neither number after unitcr is 0: the script's kind is translated
  // before it is written.
  EXPECT_EQ(Sent(), std::vector<std::string>{"000123>B0001:0001 to:0010,0012 unitcr:0001,0001 "});
  // A second order before anything was built keeps the reservation.
  EXPECT_EQ(ValueAsInteger(Call("ComBuild", {Ints({builder->id}), Int(0), Int(10), Int(12), Int(1)})), reserved);
  EXPECT_EQ(UnitCount, count + 1);
  EXPECT_EQ(Sent().size(), 1u);
  // A kind the nation lacks sends nothing.
  EXPECT_EQ(ValueAsInteger(Call("ComBuild", {Ints({builder->id}), Int(39), Int(10), Int(12), Int(1)})), 0);
  EXPECT_TRUE(Sent().empty());
  // With every identifier taken nothing is reserved and nothing sent.
  pjednotka other = Person(12, 12, 2);
  const int32_t saved = UnitCount;
  // The full table is simulated by the counter alone, without creating units. The real value is
  // put back below, before the next order is given.
  UnitCount = kMaxUnits;
  EXPECT_EQ(ValueAsInteger(Call("ComBuild", {Ints({other->id}), Int(0), Int(10), Int(12), Int(1)})), 0);
  EXPECT_EQ(UnitCount, kMaxUnits);
  EXPECT_TRUE(Sent().empty());
  UnitCount = saved;
  // The behemoth order writes its parameter after the hex.
  EXPECT_GT(ValueAsInteger(Call("ComBuildBehemoth", {Ints({builder->id}), Int(0), Int(10), Int(12), Int(5)})), 0);
  EXPECT_EQ(Sent(), std::vector<std::string>{"000123>X0001:0001 to:0010,0012  par:0005 "});
}

// A building queued behind one still to come is promised an identifier of its own; an order that
// replaces the queue gives the queued ones back.
TEST_F(BuiltinsTest, AQueuedBuildOrderGetsItsOwnIdentifier) {
  // The first order fills reservedBuildingId; the added ones fill reservedNextIds in the order
  // they were given, each with the next higher identifier.
  pjednotka builder = Person(10, 10, 2);
  ASSERT_TRUE(builder);
  const int32_t first = ValueAsInteger(Call("ComBuild", {Ints({builder->id}), Int(0), Int(10), Int(12), Int(1)}));
  const int32_t second = ValueAsInteger(Call("AddComBuild", {Ints({builder->id}), Int(0), Int(14), Int(12), Int(1)}));
  const int32_t third = ValueAsInteger(Call("AddComBuild", {Ints({builder->id}), Int(0), Int(18), Int(12), Int(1)}));
  ASSERT_GT(first, 0);
  EXPECT_EQ(second, first + 1);
  EXPECT_EQ(third, first + 2);
  EXPECT_EQ(builder->person.reservedBuildingId, first);
  EXPECT_EQ(builder->person.reservedNextIds[0], second);
  EXPECT_EQ(builder->person.reservedNextIds[1], third);
  EXPECT_EQ(Sent().size(), 3u);
  // A fourth queued building still has a place; a fifth is refused and nothing is sent.
  EXPECT_GT(ValueAsInteger(Call("AddComBuild", {Ints({builder->id}), Int(0), Int(22), Int(12), Int(1)})), third);
  // Drops the order of the fourth building, so that the check for an empty result below speaks of
  // the fifth alone.
  Sent();
  EXPECT_EQ(ValueAsInteger(Call("AddComBuild", {Ints({builder->id}), Int(0), Int(26), Int(12), Int(1)})), 0);
  EXPECT_TRUE(Sent().empty());
  // A plain order keeps the first reservation and gives the queued identifiers back to new units.
  EXPECT_EQ(ValueAsInteger(Call("ComBuild", {Ints({builder->id}), Int(0), Int(10), Int(12), Int(1)})), first);
  // One building in hand and three queued ones are the limit, and the plain order has to clear
  // each queued place, not just the first.
  for (const int16_t id : builder->person.reservedNextIds) EXPECT_EQ(id, 0);
  pjednotka next = Person(12, 14, 2);
  ASSERT_TRUE(next);
  // The returned identifiers are handed out again from the lowest: the next person gets the one
  // promised to the second building, not a number past the end of the table.
  EXPECT_EQ(next->id, second);
}

// ---- creating and placing -----------------------------------------------------------------------

TEST_F(BuiltinsTest, CreatingAndPlacingAPerson) {
  Write("uc_side", Int(0));
  EXPECT_EQ(ValueAsInteger(Call("CreateHuman", {})), 0);  // no side, no animal
  Write("uc_side", Int(2));
  // This flag holds for one creation only: CreateHuman clears it, so a script has to set it again
  // for each person.
  Write("hc_noskilllimit", Int(1));
  const int32_t id = ValueAsInteger(Call("CreateHuman", {}));
  ASSERT_GT(id, 0);
  EXPECT_EQ(Read("hc_noskilllimit"), "0");
  pjednotka p = UnitById(id);
  EXPECT_FALSE(p->placed);  // uc_placed is clear: no position test, not on the map
  EXPECT_EQ(p->side, 2);
  EXPECT_EQ(ValueAsInteger(Call("PlaceUnitXY", {Int(id), Int(15), Int(15), Int(0)})), 1);
  EXPECT_TRUE(p->placed);
  EXPECT_EQ(HexAt(15, 15).unit, p);
  // A placed unit stays where it is.
  EXPECT_EQ(ValueAsInteger(Call("PlaceUnitXY", {Int(id), Int(17), Int(15), Int(0)})), 0);
  EXPECT_EQ(p->x, 15);
  // A second person cannot stand on the same hex.
  const int32_t id2 = ValueAsInteger(Call("CreateHuman", {}));
  EXPECT_EQ(ValueAsInteger(Call("PlaceUnitXY", {Int(id2), Int(15), Int(15), Int(0)})), 0);
  // With a radius the occupied centre is no obstacle: a free hex within three of it is chosen,
  // where the exact placing just above returned 0.
  EXPECT_EQ(ValueAsInteger(Call("PlaceUnitXYR", {Int(id2), Int(15), Int(15), Int(3), Int(0)})), 1);
  EXPECT_LE(HexDistance(UnitById(id2)->x, UnitById(id2)->y, 15, 15), 3);
  // Removing takes the unit off the map but does not delete it, so p stays valid for the checks
  // below. A second removal finds nothing placed and returns 0.
  EXPECT_EQ(ValueAsInteger(Call("RemoveUnit", {Int(id)})), 1);
  EXPECT_FALSE(p->placed);
  EXPECT_EQ(HexAt(15, 15).unit, nullptr);
  EXPECT_EQ(ValueAsInteger(Call("RemoveUnit", {Int(id)})), 0);
  p->lives = 750;
  // KillUnit returns the lives the unit had before, here 750, and works on a unit that is not on
  // the map. An identifier without a unit gives 0.
  EXPECT_EQ(ValueAsInteger(Call("KillUnit", {Int(id)})), 750);
  EXPECT_EQ(p->lives, 0);
  EXPECT_EQ(ValueAsInteger(Call("KillUnit", {Int(1999)})), 0);
  EXPECT_EQ(ValueAsInteger(Call("DestroyUnit", {Int(id2)})), 1);
  // Unlike RemoveUnit and KillUnit, DestroyUnit ends the unit itself, so its identifier no longer
  // leads to anything and old pointers to it must not be used.
  EXPECT_EQ(UnitById(id2), nullptr);
}

TEST_F(BuiltinsTest, PredictedPeopleArriveLaterAFewHexesOff) {
  Write("uc_side", Int(2));
  Write("enable_human_prediction", Int(1));
  const int32_t id = ValueAsInteger(Call("CreateHuman", {}));
  ASSERT_GT(id, 0);
  pjednotka p = UnitById(id);
  Call("PlaceUnitXY", {Int(id), Int(15), Int(15), Int(1)});
  EXPECT_FALSE(p->placed);  // the unit loop places it when its time comes
  // For a person still to arrive, animState3 holds the tick of arrival. With the fixture's tick of
  // 123 this is 648.
  EXPECT_EQ(p->animState3, ScriptScheduler().gameTick + 525);
  // The position is already set while the person is still off the map, and it lies within twenty
  // hexes of the requested one.
  EXPECT_LE(HexDistance(p->x, p->y, 15, 15), 20);
  // Without the materialization effect, or with the flag off, it is placed at once.
  const int32_t id2 = ValueAsInteger(Call("CreateHuman", {}));
  Call("PlaceUnitXY", {Int(id2), Int(20), Int(20), Int(0)});
  EXPECT_TRUE(UnitById(id2)->placed);
  Write("enable_human_prediction", Int(0));
  const int32_t id3 = ValueAsInteger(Call("CreateHuman", {}));
  Call("PlaceUnitXY", {Int(id3), Int(22), Int(22), Int(1)});
  EXPECT_TRUE(UnitById(id3)->placed);
}

TEST_F(BuiltinsTest, PlacingInAnAreaWithoutFreeHexesGivesUpAfterItsDraws) {
  // An area of no marked cell, and an area whose only hex is taken.
  AddArea("none", 0, 0, false, ' ', new TAreaBitmap{5, 5, 3, 3, std::vector<uint8_t>(9, 0)});
  // Areas are numbered from 1 in the order they are added, so "none" is 1 and "full" is 2. The
  // bitmap gives the corner, the width and height, then one cell per hex; this one covers just hex
  // (20,20), where the person below stands.
  AddArea("full", 0, 0, false, ' ', new TAreaBitmap{20, 20, 1, 1, std::vector<uint8_t>(1, 1)});
  Person(20, 20);
  int32_t x = 0, y = 0;
  // With no cell marked there is nothing to draw, and (-1,-1) reports it.
  RandomHexInArea(1, x, y);
  EXPECT_EQ(x, -1);
  EXPECT_EQ(y, -1);
  EXPECT_EQ(ValueAsInteger(Call("RandHexArea", {Int(1), Int(1)})), 0);
  EXPECT_EQ(ValueAsInteger(Call("RandHexArea", {Int(0), Int(1)})), 0);
  EXPECT_EQ(Text("RandHexArea", {Int(2), Int(1)}), "[20,20]");
  const int32_t id = ValueAsInteger(Call("CreateHuman", {}));
  // Area 3 does not exist. Area 2 comes last on purpose: it is the one that yields a hex, (20,20),
  // which stays in the unit's position although the placing fails.
  for (int32_t area : {1, 3, 2}) {
    EXPECT_EQ(ValueAsInteger(Call("PlaceUnitArea", {Int(id), Int(area), Int(0)})), 0) << area;
    EXPECT_FALSE(UnitById(id)->placed);
  }
  EXPECT_EQ(UnitById(id)->x, 20);  // the last drawn hex stays
  EXPECT_EQ(ValueAsInteger(Call("CreateCratesArea", {Int(10), Int(1), Int(0)})), 0);
  EXPECT_EQ(ValueAsInteger(Call("CreateCratesArea", {Int(10), Int(9), Int(0)})), 0);
}

TEST_F(BuiltinsTest, RandomHexesStayInsideTheirBounds) {
  for (int i = 0; i < 200; ++i) {
    // The draws are random, so the bounds are tested over 200 of them. The distance may equal the
    // radius, here 2.
    const TScriptValue near = Call("RandHexXYR", {Int(15), Int(15), Int(2), Int(1)});
    ASSERT_EQ(near.ListCount(), 2);
    EXPECT_LE(HexDistance(ValueAsInteger(near.ListElement(0)), ValueAsInteger(near.ListElement(1)), 15, 15), 2);
    const TScriptValue any = Call("RandHex", {Int(0)});
    ASSERT_EQ(any.ListCount(), 2);
    const int32_t x = ValueAsInteger(any.ListElement(0)), y = ValueAsInteger(any.ListElement(1));
    // The comparisons are strict because the border rows and columns are excluded. The columns are
    // checked against the drawn row, as each row has its own limits.
    EXPECT_GT(y, CurrentMap->firstRow);
    EXPECT_LT(y, CurrentMap->lastRow);
    EXPECT_GT(x, CurrentMap->firstCol[y]);
    EXPECT_LT(x, CurrentMap->lastCol[y]);
  }
  int32_t x = 0, y = 0;
  // A radius of zero leaves only the centre, so the result is exact without a seed.
  RandomHexNear(7, 8, 0, x, y);
  EXPECT_EQ(x, 7);
  EXPECT_EQ(y, 8);
}

TEST_F(BuiltinsTest, BuildingsKeepTheirKindInTheVariables) {
  Write("uc_placed", Int(1));
  Write("uc_x", Int(15));
  Write("uc_y", Int(15));
  Write("bc_type", Int(39));  // a kind the nation lacks
  EXPECT_EQ(ValueAsInteger(Call("CreateBuilding", {})), 0);
  // A failed creation must leave the script's variable as it was.
  EXPECT_EQ(Read("bc_type"), "39");
  Write("bc_type", Int(kBDepot));
  const int32_t id = ValueAsInteger(Call("CreateBuilding", {}));
  ASSERT_GT(id, 0);
  // The script's building numbers (kB...) and the engine's (kT...) are separate sets. The unit
  // stores the engine's number, while bc_type must still hold the script's one after the call.
  EXPECT_EQ(UnitById(id)->building.btype, unitstest::kTDepot);
  EXPECT_EQ(Read("bc_type"), std::to_string(kBDepot));
  const int32_t placed = ValueAsInteger(Call("CreateAndPlaceBuildingXYD", {Int(5), Int(5), Int(2)}));
  ASSERT_GT(placed, 0);
  EXPECT_EQ(UnitById(placed)->dir, 2);
  // The building went to (5,5) by argument, and the position variables keep the 15 written before,
  // so a later CreateBuilding is not moved by this call.
  EXPECT_EQ(Read("uc_x"), "15");
}

TEST_F(BuiltinsTest, DepositsComeAndGo) {
  EXPECT_EQ(ValueAsInteger(Call("CreateDepositXY", {Int(8), Int(8), Int(1)})), 0);
  // Success is shown by the empty value rather than by 1, so the hex itself is checked to see that
  // the deposit exists. A specialHex of 0 means none.
  EXPECT_TRUE(Call("CreateDepositXY", {Int(8), Int(8), Int(2)}).IsEmpty());
  ASSERT_NE(HexAt(8, 8).specialHex, 0);
  EXPECT_EQ(SpecialHexes[HexAt(8, 8).specialHex].kind, kSpecialOil);
  // A hex holds one deposit. Kind 3 is refused while the oil is there and accepted further down,
  // once it has been removed.
  EXPECT_EQ(ValueAsInteger(Call("CreateDepositXY", {Int(8), Int(8), Int(3)})), 0);
  EXPECT_EQ(ValueAsInteger(Call("RemoveDepositXY", {Int(8), Int(8)})), 1);
  EXPECT_EQ(HexAt(8, 8).specialHex, 0);
  EXPECT_EQ(ValueAsInteger(Call("RemoveDepositXY", {Int(8), Int(8)})), 0);
  EXPECT_TRUE(Call("CreateDepositXY", {Int(8), Int(8), Int(3)}).IsEmpty());
  EXPECT_EQ(SpecialHexes[HexAt(8, 8).specialHex].kind, kSpecialSiberite);
}

// ---- waypoints -----------------------------------------------------------------------------------

TEST_F(BuiltinsTest, AStripTwoCellsWideHasNoWaypoint) {
  AddArea("strip", 0, 0, false, ' ', new TAreaBitmap{4, 4, 12, 2, std::vector<uint8_t>(24, 1)});
  // The matrix is a list of two lists, the waypoints and their links. An area without waypoints
  // still gives both, empty, while area 2, which does not exist, gives a plain empty list.
  EXPECT_EQ(Text("AreaToMatrix", {Int(1)}), "[[],[]]");
  EXPECT_EQ(Text("AreaToMatrix", {Int(2)}), "[]");
}

TEST_F(BuiltinsTest, TwoClustersJoinedByACorridorAreLinked) {
  // Two 3 x 3 blocks of cells joined by a corridor one cell wide along the middle row.
  const int32_t w = 15, h = 5;
  std::vector<uint8_t> cells(static_cast<size_t>(w * h), 0);
  // Cells are stored row by row, so column i of row j lies at j * w + i.
  auto set = [&](int32_t i, int32_t j) { cells[static_cast<size_t>(j * w + i)] = 1; };
  // Fills rows 1 to 3 in columns 0 to 3 and, mirrored, in columns 11 to 14. Rows 0 and 4 stay
  // empty.
  for (int32_t j = 1; j <= 3; ++j)
    for (int32_t i = 0; i < 4; ++i) {
      set(i, j);
      set(w - 1 - i, j);
    }
  for (int32_t i = 0; i < w; ++i) set(i, 2);
  // Cell (0,0) lies at hex (5,10), so the corridor in row 2 runs along y = 12 from x = 5 to x = 5
  // + 14 = 19. The targets below are these two ends.
  AddArea("corridor", 0, 0, false, ' ', new TAreaBitmap{5, 10, w, h, cells});
  const TScriptValue m = Call("AreaToMatrix", {Int(1)});
  ASSERT_EQ(m.ListCount(), 2);
  ASSERT_EQ(m.ListElement(0).ListCount(), 2) << ValueToText(m);
  // The links form a triangle: waypoint m has a row with one entry for each earlier waypoint. Two
  // waypoints thus have a single row with a single entry, and 1 means linked.
  EXPECT_EQ(ValueToText(m.ListElement(1)), "[[1]]");
  const std::string a = ValueToText(m.ListElement(0).ListElement(0));
  const std::string b = ValueToText(m.ListElement(0).ListElement(1));
  // The route from near the first to near the second includes both ends.
  const TScriptValue route = Call("WaypointsFromMatrix", {m, TScriptValue::List({Ints({5, 12}), Ints({19, 12})})});
  EXPECT_EQ(ValueToText(route), "[" + a + "," + b + "]");
  // The same target twice adds nothing for the second.
  const TScriptValue again = Call("WaypointsFromMatrix", {m, TScriptValue::List({Ints({5, 12}), Ints({5, 12})})});
  EXPECT_EQ(ValueToText(again), "[" + a + "]");
  // A target with one coordinate makes the whole list unusable: the route is empty and a warning
  // is given.
  const TScriptValue wrong = Call("WaypointsFromMatrix", {m, TScriptValue::List({Ints({5})})});
  EXPECT_EQ(ValueToText(wrong), "[]");
  EXPECT_FALSE(machine_.warnings().empty());
}

// A wide open area yields no more waypoints than the link table holds, and the walks between
// them finish however long the corridors are.
TEST_F(BuiltinsTest, AnOpenAreaStopsAtThirtyWaypoints) {
  AddArea("open", 0, 0, false, ' ', new TAreaBitmap{0, 0, 120, 120, std::vector<uint8_t>(120 * 120, 1)});
  const TScriptValue m = Call("AreaToMatrix", {Int(1)});
  ASSERT_EQ(m.ListCount(), 2);
  EXPECT_EQ(m.ListElement(0).ListCount(), kMaxWaypoints);
  // The first waypoint has no earlier one to be linked to, so there is one row fewer than there
  // are waypoints.
  EXPECT_EQ(m.ListElement(1).ListCount(), kMaxWaypoints - 1);
  // The area's own cells are left as they were.
  EXPECT_EQ(Areas[1]->cells->cells[0], 1);
}

// Thirty waypoints in fifteen layers of two, each linked to both of the next layer: 2^14
// shortest routes from one end to the other. The search stays fast, and each step of the route
// is a link.
TEST_F(BuiltinsTest, TheRouteSearchIsNotExponential) {
  std::vector<TScriptValue> points, rows;
  // Waypoints 1 and 2 form layer 0, 3 and 4 layer 1, and so on to 29 and 30 in layer 14.
  auto layer = [](int32_t n) { return (n - 1) / 2; };
  // The layer doubles as the x coordinate, so the check of the route can tell from two points
  // alone whether they lie in neighbouring layers.
  for (int32_t n = 1; n <= kMaxWaypoints; ++n) points.push_back(Ints({layer(n), (n - 1) % 2}));
  for (int32_t m = 2; m <= kMaxWaypoints; ++m) {
    std::vector<int32_t> row;
    // Marks a link only to the layer directly before. For m = 5, in layer 2, the row is 0,0,1,1:
    // no link to layer 0 and one to each waypoint of layer 1.
    for (int32_t l = 1; l < m; ++l) row.push_back(layer(m) == layer(l) + 1 ? 1 : 0);
    rows.push_back(Ints(row));
  }
  const TScriptValue matrix = TScriptValue::List({TScriptValue::List(points), TScriptValue::List(rows)});
  // The targets lead from layer 0 to layer 14 and back. That gives 15 waypoints on the way out and
  // 14 more on the way back, as the turning point is not repeated: 29 in all.
  const TScriptValue targets = TScriptValue::List({Ints({0, 0}), Ints({14, 1}), Ints({0, 1})});
  const TScriptValue route = Call("WaypointsFromMatrix", {matrix, targets});
  ASSERT_EQ(route.ListCount(), 29);
  for (int32_t i = 1; i < route.ListCount(); ++i) {
    const int32_t x0 = ValueAsInteger(route.ListElement(i - 1).ListElement(0));
    const int32_t x1 = ValueAsInteger(route.ListElement(i).ListElement(0));
    EXPECT_EQ(std::abs(x1 - x0), 1) << ValueToText(route);
  }
  // Seeded alike, the route is the same.
  RandomSeeds[14] = 5;
  const std::string first = ValueToText(Call("WaypointsFromMatrix", {matrix, targets}));
  RandomSeeds[14] = 5;
  EXPECT_EQ(ValueToText(Call("WaypointsFromMatrix", {matrix, targets})), first);
  // Short or missing link rows count as no links.
  const TScriptValue bare = TScriptValue::List({TScriptValue::List(points), TScriptValue::EmptyList()});
  // Without links only the waypoint of the first target is left, since the others cannot be
  // reached from it.
  EXPECT_EQ(Call("WaypointsFromMatrix", {bare, targets}).ListCount(), 1);
}

TEST_F(BuiltinsTest, BattleFlagOptionsSetTheFactorsAndKeepTheHeightInRange) {
  BattleFlagRecord flag;
  TBuiltinCall call{machine_.rt(), machine_.thread(), machine_.acc(), 418, 0, {}};
  // Options 1 to 3 become factors of 10000 / (100 + value): 0 gives 100, and -100 would divide by
  // zero and gives the largest int16 instead. Option 10 sets the range and option 20 the height,
  // limited to 0..100. Option 7 is unknown and the last entry has no value; each gives a warning,
  // and the unknown one does not stop the list.
  const TScriptValue options = TScriptValue::List(
      {Ints({1, 0}), Ints({2, 60}), Ints({3, -100}), Ints({10, 9}), Ints({20, 150}), Ints({7, 1}), Ints({1})});
  ApplyBattleFlagOptions(flag, options, &call);
  EXPECT_EQ(flag.factorHuman, 100);
  EXPECT_EQ(flag.factorVehicle, 62);  // 10000 / 160 = 62.5, halves to even
  EXPECT_EQ(flag.factorBuilding, INT16_MAX);
  EXPECT_EQ(flag.range, 9);
  EXPECT_EQ(flag.height, 100);
  ASSERT_EQ(machine_.warnings().size(), 2u);
  EXPECT_NE(machine_.warnings()[0].find("BFoptions unknown option 7."), std::string::npos);
  EXPECT_NE(machine_.warnings()[1].find("BFoptions list format error."), std::string::npos);
  ApplyBattleFlagOptions(flag, TScriptValue::List({Ints({20, -5})}), &call);
  EXPECT_EQ(flag.height, 0);
}

TEST_F(BuiltinsTest, TaskListsAppendUntilAnElementIsShort) {
  pjednotka p = Person(10, 10);
  // A task is a list of seven elements. Here the fourth, 1, is the identifier of the unit p, the
  // sixth becomes param2 and the last the repeat flag.
  const TScriptValue good = TScriptValue::List(
      {TScriptValue::String("M"), Int(12), Int(14), Int(1), Int(5), Int(6), Int(1)});
  const TScriptValue shortOne = TScriptValue::List({TScriptValue::String("M"), Int(3)});
  const TScriptValue longCode = TScriptValue::List(
      {TScriptValue::String("MM"), Int(12), Int(14), Int(0), Int(0), Int(0), Int(0)});
  EXPECT_TRUE(AppendTaskList(p, TScriptValue::List({good})));
  ASSERT_NE(p->tasks, nullptr);
  EXPECT_EQ(p->tasks->code, 'M');
  EXPECT_EQ(p->tasks->x, 12);
  EXPECT_EQ(p->tasks->target, p);
  EXPECT_EQ(p->tasks->param2, 6);
  EXPECT_EQ(p->tasks->repeat, 1);
  // Tasks are appended as the list is read and are not taken back on failure. One task from the
  // call above, the good one and the short one make three; the good one after the short is never
  // reached.
  EXPECT_FALSE(AppendTaskList(p, TScriptValue::List({good, shortOne, good})));
  EXPECT_EQ(TaskCount(p), 3);  // the short element's task stays
  // The task code is a single character, so a longer string fails, as does a null unit.
  EXPECT_FALSE(AppendTaskList(p, TScriptValue::List({longCode})));
  EXPECT_FALSE(AppendTaskList(nullptr, TScriptValue::List({good})));
}

// ---- filters and sorting -------------------------------------------------------------------------

TEST_F(BuiltinsTest, FiltersSelectUnitsAndReportTheirErrors) {
  pjednotka a = Person(10, 10, 1, 1);
  pjednotka b = Person(12, 10, 2, 2);
  Vehicle(14, 14);
  struct Case {
    TScriptValue filter;
    const char* ids;
  };
  // Criterion 22 compares the side. The vehicle, unit 3, is created with side 1, which is why side
  // 1 selects units 1 and 3.
  const TScriptValue side1 = Ints({22, 1}), side2 = Ints({22, 2});
  // Entries side by side must all hold, a leading 2 accepts either entry and a 3 negates the one
  // after it. So side 1 without type 2, the vehicles, leaves unit 1. An empty filter passes each
  // unit, and a criterion without its parameter counts as false.
  const Case cases[] = {
      {side1, "[1,3]"},
      {TScriptValue::List({Int(2), side1, side2}), "[1,2,3]"},
      {TScriptValue::List({Int(3), Ints({21, 1})}), "[3]"},
      {TScriptValue::List({side1, Int(3), Ints({21, 2})}), "[1]"},
      {TScriptValue::EmptyList(), "[1,2,3]"},
      {Ints({22}), "[]"},
  };
  for (const Case& c : cases) EXPECT_EQ(Text("FilterAllUnits", {c.filter}), c.ids) << ValueToText(c.filter);
  ASSERT_FALSE(machine_.warnings().empty());
  EXPECT_NE(machine_.warnings().back().find("Filter error: parameters missing in f_side  Result set to false"),
            std::string::npos);
  // An area lists a unit once, at its own position.
  AddArea("around", 0, 0, false, ' ', new TAreaBitmap{9, 9, 5, 3, std::vector<uint8_t>(15, 1)});
  EXPECT_EQ(Text("FilterUnitsInArea", {Int(1), TScriptValue::EmptyList()}), "[1,2]");
  EXPECT_EQ(Text("FilterUnitsExceptArea", {Int(1), TScriptValue::EmptyList()}), "[3]");
  EXPECT_EQ(Text("FilterAllUnits", {Ints({95, 1})}), "[1,2]");
  EXPECT_EQ(Text("FilterUnitsInArea", {Int(4), TScriptValue::EmptyList()}), "[]");
  // UnitFilter keeps the order of the list it is given, so 3 comes before 1; unit 2 fails the side
  // test and 5000 names no unit.
  EXPECT_EQ(Text("UnitFilter", {Ints({3, 2, 1, 5000}), side1}), "[3,1]");
  EXPECT_EQ(ValueAsInteger(Call("NearestUnitToUnit", {Ints({b->id, 3}), Int(a->id)})), b->id);
  EXPECT_EQ(ValueAsInteger(Call("NearestUnitToXY", {TScriptValue::EmptyList(), Int(1), Int(1)})), 0);
  // The second list holds the sort keys: 20 has key 1, 30 has key 2 and 10 has key 3.
  EXPECT_EQ(Text("SortListByListAsc", {Ints({10, 20, 30}), Ints({3, 1, 2})}), "[20,30,10]");
  // Equal keys keep their order in both directions, so 10 stays before 20 here and 20 before 30 in
  // the descending case. For the same reason the best element of a tie is the first one.
  EXPECT_EQ(Text("SortListByListAsc", {Ints({10, 20, 30}), Ints({1, 1, 0})}), "[30,10,20]");
  EXPECT_EQ(Text("SortListByListDesc", {Ints({10, 20, 30}), Ints({5, 9, 9})}), "[20,30,10]");
  EXPECT_EQ(Text("BestFromListByList", {Ints({10, 20, 30}), Ints({5, 9, 9})}), "20");
  // Elements without a key are dropped, so the shorter of the two lists sets the length of the
  // result.
  EXPECT_EQ(Text("SortListByListAsc", {Ints({1, 2, 3}), Ints({7})}), "[1]");
  EXPECT_EQ(Text("WorstFromListByList", {TScriptValue::EmptyList(), Ints({7})}), "0");
}

}  // namespace
}  // namespace zk::test
