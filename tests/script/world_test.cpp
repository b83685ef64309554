// The game variables that read the world, the world events that reach script handlers, the
// driver's start and free wiring of the scheduler and the event hooks, and what the session asks
// of the script.
#include "engine/behaviour/TCommandString.h"
#include "engine/behaviour/UCommandQueue.h"
#include "engine/behaviour/UOrderExecution.h"
#include "engine/foundation/PLang.h"
#include "engine/foundation/UGameState.h"
#include "engine/foundation/UMultiplayerTables.h"
#include "engine/foundation/URandom.h"
#include "engine/script/SGameVariables.h"
#include "engine/script/SScriptDriver.h"
#include "engine/script/SScriptNames.h"
#include "engine/script/SScriptThreads.h"
#include "engine/script/SSessionJoins.h"
#include "engine/script/SWorldEvents.h"
#include "engine/script/SWorldVariables.h"
#include "engine/session/UGameFrame.h"
#include "engine/session/UMessageLines.h"
#include "engine/world/UAreas.h"
#include "engine/world/UDamage.h"
#include "engine/world/UExplosions.h"
#include "engine/world/USideContacts.h"
#include "engine/world/USight.h"
#include "engine/world/UWorkEvents.h"
#include "engine/world/UWorldHooks.h"
#include "engine/world/UWorldState.h"
#include "tests/script/compiler_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace zk::test {
namespace {

// Puts the process-wide state these tests share back to a known start. Assigning a fresh
// TGameVariableHooks drops any lambda an earlier test installed, and the view group starts at 1
// although the local side is 0, so a write to your_side has something to change.
void ResetWorldSide() {
  ResetWorldModel();
  ResetWorldRuleHooks();
  ResetSideContacts();
  ResetMultiplayerTables();
  MultiPlayers.clear();
  IsMultiplayer = false;
  LocalPlayerSide = 0;
  viewGroup = 1;
  GameVariableHooks() = TGameVariableHooks{};
}

// Holds the one compile fixture and cleans up on both sides of a test, since the variables, hooks
// and scheduler are global and would carry over to the next test.
class WorldScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetWorldSide();
    ResetGameVariables();
  }
  void TearDown() override {
    // The script goes first, while the variables and the world it was wired to are still as the
    // test left them; the resets then wipe what it wrote.
    FreeScriptState(fx_.rt());
    ResetGameVariables();
    ResetWorldSide();
  }
  // An unknown name is reported but doesn't stop the test, so the caller goes on with number 0
  // unless the lookup has written another.
  static int32_t Number(const char* name) {
    int32_t n = 0;
    EXPECT_TRUE(FindGameVariable(name, n)) << name;
    return n;
  }
  // Compares as text, which gives integers, lists and strings one form. Expected lists pass
  // through the same ValueToText, so no test depends on how a list is spelled out.
  static std::string Read(const char* name) { return ValueToText(ReadGameVariable(Number(name))); }
  static void Write(const char* name, TScriptValue v) { WriteGameVariable(Number(name), v); }
  static TScriptValue Ints(std::vector<int32_t> items) {
    std::vector<TScriptValue> values;
    for (int32_t v : items) values.push_back(TScriptValue::Integer(v));
    return TScriptValue::List(std::move(values));
  }
  // The caller picks the id, so a test can leave gaps in the table. The placed flag is set by
  // hand, without any placement on the map.
  static pjednotka Unit(uint8_t kind, int32_t id, bool placed) {
    TCreationBlock block;
    pjednotka u = NewUnitRecord(block, kind, id);
    EXPECT_NE(u, nullptr);
    u->placed = placed;
    return u;
  }
  TCompileFixture fx_;
};

TEST_F(WorldScriptTest, VariablesReadTheWorldAndTheMultiplayerTables) {
  Unit(kKindPerson, 1, true);
  // Has a valid id but isn't placed, so all_units must skip 2 and give 1, 4, 7.
  Unit(kKindVehicle, 2, false);
  Unit(kKindBuilding, 4, true);
  Unit(kKindCrate, -1, true);  // crates are no units of the table
  Unit(kKindPerson, 7, true);

  IsMultiplayer = true;
  // Two of the three players share side 2. That gives side 2 a player count of 2 and the joined
  // name "Ann + Cid", in the order of this list, while side 5 has only Bob.
  MultiPlayers = {{2, "Ann"}, {5, "Bob"}, {2, "Cid"}};
  auto& mp = MultiplayerTables;
  mp.gameType = 3;
  mp.people = 2;
  // A zero-based index into MultiPlayers: entry 1 is Bob on side 5, so mp_player_side reads 5 and
  // mp_player_team reads sideTeam[5], which is 2.
  mp.localPlayer = 1;
  mp.playerNations = {1, 3, 2};
  // The tables are indexed by side number, but the script's lists begin at side 1, so side 2 shows
  // up as the second item. Side 7 has a team and no player, and still appears in mp_teams beside
  // side 2.
  mp.sideTeam[2] = 1;
  mp.sideTeam[5] = 2;
  mp.sideTeam[7] = 1;
  mp.sideNation[2] = 1;
  mp.sideNation[5] = 3;
  mp.sidePosition[2] = 4;
  mp.sidePosition[5] = 1;
  RandomSeeds[14] = 77;

  const std::vector<std::pair<const char*, std::string>> cases = {
      {"all_units", ValueToText(Ints({1, 4, 7}))},
      {"multiplayer", "1"},
      {"multi_players", "2"},
      {"mp_game_type", "3"},
      {"mp_people", "2"},
      {"mp_player_side", "5"},
      {"mp_player_team", "2"},
      {"mp_nations", ValueToText(Ints({1, 3, 2}))},
      {"mp_teams", ValueToText(TScriptValue::List({Ints({2, 7}), Ints({5})}))},
      {"mp_sides_teams", ValueToText(Ints({0, 1, 0, 0, 2, 0, 1, 0}))},
      {"mp_sides_nations", ValueToText(Ints({0, 1, 0, 0, 3, 0, 0, 0}))},
      {"mp_sides_positions", ValueToText(Ints({0, 4, 0, 0, 1, 0, 0, 0}))},
      {"mp_sides_players_counts", ValueToText(Ints({0, 2, 0, 0, 1, 0, 0, 0}))},
      {"mp_sides_players_names",
       ValueToText(TScriptValue::List({TScriptValue::String("-"), TScriptValue::String("Ann + Cid"),
                                       TScriptValue::String("-"), TScriptValue::String("-"), TScriptValue::String("Bob"),
                                       TScriptValue::String("-"), TScriptValue::String("-"), TScriptValue::String("-")}))},
      {"mp_names", ""},
      {"VESK_randseed", "77"},
      {"end_of_mission", "0"},
      {"holdfreemode", "0"},
  };
  for (const auto& [name, expected] : cases) EXPECT_EQ(Read(name), expected) << name;

  // Outside multiplayer no side has players and a side's names are its number; a unit taken off
  // the map leaves the list.
  IsMultiplayer = false;
  MultiPlayers.clear();
  // The table is indexed by unit id. Clearing the flag alone is enough, because the list is built
  // from the units at each read.
  UnitTable[4]->placed = false;
  EXPECT_EQ(Read("multiplayer"), "0");
  EXPECT_EQ(Read("multi_players"), "0");
  EXPECT_EQ(Read("all_units"), ValueToText(Ints({1, 7})));
  std::vector<TScriptValue> numbers;
  for (int s = 1; s <= 8; ++s) numbers.push_back(TScriptValue::String(std::to_string(s)));
  EXPECT_EQ(Read("mp_sides_players_names"), ValueToText(TScriptValue::List(std::move(numbers))));

  // Both variables read 0 above, where no hook was set; from here their values come from the
  // hooks.
  GameVariableHooks().missionEndCode = [] { return 11; };
  GameVariableHooks().holdFreeMode = [] { return true; };
  EXPECT_EQ(Read("end_of_mission"), "11");
  EXPECT_EQ(Read("holdfreemode"), "1");
}

TEST_F(WorldScriptTest, WritesReachTheWorld) {
  // Static, so that the lambda below can reach it without a capture. It outlives the test body and
  // is therefore cleared before use.
  static std::vector<std::pair<int32_t, int32_t>> changes;
  changes.clear();
  GameVariableHooks().localSideChanged = [](int32_t side, int32_t mode) { changes.emplace_back(side, mode); };
  // Maps side 3 to group 6, so that the check on viewGroup can tell the sight group from the plain
  // side number.
  WorldRuleHooks.sightGroup = [](int32_t side) { return side == 3 ? 6 : side; };

  Write("your_side", TScriptValue::Integer(3));
  EXPECT_EQ(LocalPlayerSide, 3);
  EXPECT_EQ(viewGroup, 6);
  EXPECT_EQ(Read("your_side"), "3");
  // Values outside the range of sides are dropped: the side stays 3 and no change is reported.
  // Side 0 is accepted.
  Write("your_side", TScriptValue::Integer(9));
  Write("your_side", TScriptValue::Integer(-1));
  EXPECT_EQ(LocalPlayerSide, 3);
  Write("your_side", TScriptValue::Integer(0));
  EXPECT_EQ(LocalPlayerSide, 0);
  // Four writes give two reports. The second number of a report is 0 for side 3 and 2 for side 0.
  EXPECT_EQ(changes, (std::vector<std::pair<int32_t, int32_t>>{{3, 0}, {0, 2}}));

  // The script's random stream is stream 14 of the game.
  Write("VESK_randseed", TScriptValue::Integer(12345));
  EXPECT_EQ(RandomSeeds[14], 12345);
  const int32_t draw = RandomStream14(1000);
  // Replays the draw from the same seed in a separate generator, which proves that the script's
  // seed really drives stream 14. The read after it must show the seed as the draw has left it.
  TRuntimeRandom same{12345u};
  EXPECT_EQ(draw, same.Random(1000));
  EXPECT_EQ(Read("VESK_randseed"), std::to_string(RandomSeeds[14]));

  // Music values are 16-bit; hc_skills keeps what lies above the basic skills.
  Write("music_class", TScriptValue::Integer(70000));
  // 70000 - 65536 = 4464.
  EXPECT_EQ(Read("music_class"), "4464");
  Write("hc_basic_skills", Ints({2, 3, 1, 0}));
  Write("hc_skills", Ints({5, 1, 4}));
  // Each slot takes the larger of the written and the basic value: 5 over 2, basic 3 over 1, 4
  // over 1, and the fourth, not written, stays 0.
  EXPECT_EQ(Read("hc_skills"), ValueToText(Ints({5, 3, 4, 0})));
  Write("hc_skills", TScriptValue::Integer(9));
  // A single number changes the first slot only; the third keeps its 4 and doesn't fall back to
  // the basic 1.
  EXPECT_EQ(Read("hc_skills"), ValueToText(Ints({9, 3, 4, 0})));
  EXPECT_FALSE(ScriptGameVars().hcSkillsAreExperience);

  // Read-only variables are never written.
  Write("all_units", Ints({5}));
  // No unit exists in this test, so the true list is empty; a write that got through would show 5.
  EXPECT_EQ(Read("all_units"), ValueToText(Ints({})));
}

// Counts its calls in n and then pauses, so that w tells whether the handler got past Wait, and a
// contact leaves a live thread behind for the tests that need one.
constexpr const char* kContactScript =
    "var a, b, n, w;"
    "starting n := 0;"
    "on Contact(s1, s2) do begin a := s1; b := s2; n := n + 1; Wait(3); w := 1; end;";

TEST_F(WorldScriptTest, WorldEventsRunTheHandlerInsideTheWorldCall) {
  ASSERT_EQ(fx_.Compile(kContactScript), "");
  auto& s = ScriptScheduler();
  s.gameTick = 0;
  // Runs the starting block, which sets n to 0; it has to come before the first contact, whose
  // handler adds 1 to n.
  ScriptTick(s);
  // A first contact of sides 5 and 2 raises the event with the lower side first.
  RegisterSideContact(5, 2, 4000);
  // There is no ScriptTick between the contact and these checks: the handler has run up to its
  // Wait by the time RegisterSideContact returns.
  EXPECT_EQ(fx_.Int("a"), 2);
  EXPECT_EQ(fx_.Int("b"), 5);
  EXPECT_EQ(fx_.Int("n"), 1);
  EXPECT_TRUE(fx_.Var("w").IsEmpty());  // the handler waits
  // Contacts close together raise nothing further.
  RegisterSideContact(2, 5, 4010);
  EXPECT_EQ(fx_.Int("n"), 1);
  // The wait began at tick 0, so ticks 1 to 4 carry the handler past Wait(3) to the line that sets
  // w.
  for (int32_t t = 1; t <= 4; ++t) {
    s.gameTick = t;
    ScriptTick(s);
  }
  EXPECT_EQ(fx_.Int("w"), 1);

  // A freed script hears nothing.
  FreeScriptState(fx_.rt());
  // A pair of sides that hasn't met before, long after the last contact, so only the missing
  // script can keep a handler from starting.
  RegisterSideContact(1, 3, 9000);
  EXPECT_TRUE(s.threads.empty());
}

TEST_F(WorldScriptTest, HealthTickAndRepairEventsReachTheirHandlers) {
  ASSERT_EQ(fx_.Compile("var red, sleep, back;"
                        "on UnitGoesToRed(u) do red := u;"
                        "on UnitGoesToSleep(u) do sleep := u;"
                        "on UnitGoesFromRed(u) do back := u;"),
            "");
  auto& s = ScriptScheduler();
  s.gameTick = 0;
  ScriptTick(s);
  // Fatal checks, because the lines below call through these pointers directly.
  ASSERT_NE(DamageHooks.raiseScriptEvent, nullptr);
  ASSERT_NE(WorkEventHooks.raiseScriptEvent1, nullptr);
  // Event 1 reaches UnitGoesToRed, 4 UnitGoesToSleep and 59 UnitGoesFromRed. The distinct ids show
  // which handler ran; no unit has to exist for them.
  DamageHooks.raiseScriptEvent(1, 17);
  DamageHooks.raiseScriptEvent(4, 23);
  WorkEventHooks.raiseScriptEvent1(59, 31);
  EXPECT_EQ(fx_.Int("red"), 17);
  EXPECT_EQ(fx_.Int("sleep"), 23);
  EXPECT_EQ(fx_.Int("back"), 31);
  FreeScriptState(fx_.rt());
  EXPECT_EQ(DamageHooks.raiseScriptEvent, nullptr);
  EXPECT_EQ(WorkEventHooks.raiseScriptEvent1, nullptr);
}

TEST_F(WorldScriptTest, ExplosionEventsAndTheWoundModelsSwitches) {
  ASSERT_EQ(fx_.Compile("var gone, rx, ry, ru;"
                        "on UnitDestroyed(u) do gone := u;"
                        "on SiberiteRocketExploded(u, x, y) do begin ru := u; rx := x; ry := y; end;"
                        "starting begin godmode := true; autoenemy := false; end;"),
            "");
  auto& s = ScriptScheduler();
  s.gameTick = 0;
  ScriptTick(s);
  ASSERT_NE(ExplosionHooks.raiseScriptEvent, nullptr);
  // The arguments are the event number, how many parameters the handler gets, and then the
  // parameters: event 2 passes only 44, event 12 passes 7, 20 and 30.
  ExplosionHooks.raiseScriptEvent(2, 1, 44, 0, 0);
  ExplosionHooks.raiseScriptEvent(12, 3, 7, 20, 30);
  EXPECT_EQ(fx_.Int("gone"), 44);
  EXPECT_EQ(fx_.Int("ru"), 7);
  EXPECT_EQ(fx_.Int("rx"), 20);
  EXPECT_EQ(fx_.Int("ry"), 30);
  // The hooks report what the starting block assigned, so the world sees the script's switches
  // without knowing the script.
  EXPECT_TRUE(DamageHooks.godMode());
  EXPECT_FALSE(DamageHooks.autoEnemy());
  EXPECT_FALSE(DamageHooks.stopAction());
  EXPECT_FALSE(ExplosionHooks.stopAction());
  EXPECT_TRUE(ScriptDriverState().scriptStarted);
  // The explosions read and write the script's game speed and in-game sequence flag.
  EXPECT_EQ(ExplosionHooks.gameSpeed(), 4);
  ExplosionHooks.setGameSpeed(2);
  EXPECT_EQ(ValueAsInteger(ReadGameVariable(65)), 2);
  ExplosionHooks.setInGameVideo(true);
  EXPECT_EQ(ValueAsInteger(ReadGameVariable(52)), 1);
  FreeScriptState(fx_.rt());
  EXPECT_FALSE(ScriptDriverState().scriptStarted);
  // After the free the pointers are null again, so world code has to test them before each call.
  EXPECT_EQ(ExplosionHooks.raiseScriptEvent, nullptr);
  EXPECT_EQ(ExplosionHooks.gameSpeed, nullptr);
  EXPECT_EQ(DamageHooks.godMode, nullptr);
}

TEST_F(WorldScriptTest, StartAndFreeWireTheSchedulerAndTheHooks) {
  auto& s = ScriptScheduler();
  EXPECT_EQ(SideContactHooks.raiseScriptEvent2, nullptr);
  ASSERT_EQ(fx_.Compile(kContactScript), "");
  // Compiling alone starts the scheduler and sets the hooks, before any tick has run.
  EXPECT_TRUE(s.running);
  EXPECT_EQ(s.rt, &fx_.rt());
  EXPECT_TRUE(WorldEventHooksInstalled());
  EXPECT_NE(SideContactHooks.raiseScriptEvent2, nullptr);
  s.gameTick = 0;
  ScriptTick(s);
  RegisterSideContact(1, 2, 5000);
  // The starting block has already ended, so the one thread left is the contact handler in its
  // Wait. The free below must drop it too, although it hasn't finished.
  ASSERT_EQ(s.threads.size(), 1u);  // the handler, waiting

  FreeScriptState(fx_.rt());
  EXPECT_FALSE(s.running);
  EXPECT_TRUE(s.threads.empty());
  EXPECT_EQ(s.rt, nullptr);
  EXPECT_FALSE(WorldEventHooksInstalled());
  EXPECT_EQ(SideContactHooks.raiseScriptEvent2, nullptr);

  // Removing leaves a hook that someone else set in the meantime.
  ASSERT_EQ(fx_.Compile(kContactScript), "");
  auto other = [](int32_t, int32_t, int32_t) {};
  SideContactHooks.raiseScriptEvent2 = other;
  FreeScriptState(fx_.rt());
  // The unary plus turns the lambda into a plain function pointer, which can be compared with the
  // hook.
  EXPECT_EQ(SideContactHooks.raiseScriptEvent2, +other);
  // The free has left this foreign hook in place, so it is cleared by hand before the next part.
  SideContactHooks.raiseScriptEvent2 = nullptr;

  // A compilation that fails leaves the previous script stopped and unhooked.
  ASSERT_EQ(fx_.Compile(kContactScript), "");
  EXPECT_NE(fx_.Compile("starting x := ;"), "");
  EXPECT_FALSE(s.running);
  EXPECT_EQ(SideContactHooks.raiseScriptEvent2, nullptr);
}

TEST_F(WorldScriptTest, StartChoosesTheSpeechDelayFromTheGameSpeed) {
  auto& s = ScriptScheduler();
  LanguageSwitch = "#GER";
  // Has to be set before compiling, since the delay is worked out when the script starts.
  Write("game_speed", TScriptValue::Integer(6));  // 67 ticks a second
  ASSERT_EQ(fx_.Compile(kContactScript), "");
  // 34 is half of 67, rounded up. The start then puts game_speed back to 4, so the next case must
  // write its speed again.
  EXPECT_EQ(s.speechDelay, 34);
  EXPECT_EQ(Read("game_speed"), "4");
  Write("game_speed", TScriptValue::Integer(99));  // outside the speed table: the default speed
  ASSERT_EQ(fx_.Compile(kContactScript), "");
  EXPECT_EQ(s.speechDelay, 18);
  IsMultiplayer = true;
  ASSERT_EQ(fx_.Compile(kContactScript), "");
  // Multiplayer gives no delay even with the language switch still set; the last case shows the
  // same outside multiplayer once the switch is cleared.
  EXPECT_EQ(s.speechDelay, 0);
  IsMultiplayer = false;
  LanguageSwitch.clear();
  ASSERT_EQ(fx_.Compile(kContactScript), "");
  EXPECT_EQ(s.speechDelay, 0);
}

TEST_F(WorldScriptTest, TheLexerNamesTheWorldsUnitsAndAreas) {
  pjednotka hero = Unit(kKindPerson, 3, true);
  SetShortString(hero->ident, "Hero");
  Unit(kKindVehicle, 5, false);
  AddArea("Swamp", 0, 0, false, ' ', new TAreaBitmap);
  AddArea("North", 0, 0, false, ' ', new TAreaBitmap);
  FreeUnitIdentifierList();
  // The names are looked up while compiling, so the unit and the areas must exist by now. Case
  // doesn't matter: hero finds "Hero" and gives its id 3, NORTH finds "North", the second area
  // added, and gives 2.
  ASSERT_EQ(fx_.Compile("var x, y; starting begin x := hero; y := NORTH; end;"), "");
  ScriptTick(ScriptScheduler());
  EXPECT_EQ(fx_.Int("x"), 3);
  EXPECT_EQ(fx_.Int("y"), 2);
}

TEST_F(WorldScriptTest, ADialogueSkipOrderSetsTheVariableAndRaisesTheEvent) {
  ASSERT_EQ(fx_.Compile("var arg, seen; on DialogueSkipped(a) do begin arg := a; seen := dialogue_skipped; end;"),
            "");
  ScriptTick(ScriptScheduler());
  TCommandString text;
  // The 3 isn't what the handler receives; its argument comes out as 1.
  ASSERT_TRUE(WriteDialogueSkip(3, text));
  ExecuteCommandString(text.View(), kOrderFromGame);
  EXPECT_EQ(fx_.Int("arg"), 1);
  // The handler itself copied the variable, so this proves that dialogue_skipped is set before the
  // event is raised.
  EXPECT_EQ(fx_.Int("seen"), 1);
  EXPECT_EQ(Read("dialogue_skipped"), "1");
  FreeScriptState(fx_.rt());
  EXPECT_EQ(OrderHooks.dialogueSkipped, nullptr);
}

TEST_F(WorldScriptTest, TheSessionReadsDisplayStringsAndSetsTheMultiplayerLoss) {
  // No script is compiled here: the session hooks work on the game variables alone.
  InstallSessionScriptHooks();
  Write("display_strings", TScriptValue::List({TScriptValue::String("#KEY"), TScriptValue::Integer(12)}));
  std::vector<TMessageElement> elements;
  MessageLineHooks.displayStrings(elements);
  ASSERT_EQ(elements.size(), 2u);
  EXPECT_EQ(elements[0].text, u"#KEY");
  EXPECT_EQ(elements[1].text, u"12");
  // A number in the list is given both as text and as a value.
  EXPECT_EQ(elements[1].number, 12);
  Write("display_strings", TScriptValue::String("alone"));
  MessageLineHooks.displayStrings(elements);
  // The same vector is passed again without clearing, so the hook must replace its contents. A
  // value that isn't a list counts as one element.
  ASSERT_EQ(elements.size(), 1u);
  EXPECT_EQ(elements[0].text, u"alone");
  MessageLineHooks.lostInMultiplayer();
  const TScriptValue result = ReadGameVariable(Number("mission_result"));
  ASSERT_EQ(result.ListCount(), 2);
  EXPECT_EQ(ValueAsInteger(result.ListElement(0)), 10);
  EXPECT_EQ(ValueToText(result.ListElement(1)), "");
  Write("interface_hidden", TScriptValue::Boolean(true));
  EXPECT_TRUE(GameFrameHooks.interfaceHidden());
  EXPECT_EQ(GameFrameHooks.gameSpeed(), 4);
  // TearDown has no line for these two hook tables, so the test empties them itself.
  MessageLineHooks = TMessageLineHooks{};
  GameFrameHooks = TGameFrameHooks{};
}

}  // namespace
}  // namespace zk::test
