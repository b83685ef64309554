// The mission built-ins of unit state, sides and the camera, speech and questions, medals and
// results, objectives and hints, map changes, scores and battle flags, called through the
// dispatcher as a script calls them.
#include "engine/behaviour/TCommandString.h"
#include "engine/behaviour/TTaskNode.h"
#include "engine/behaviour/UCommandQueue.h"
#include "engine/behaviour/UOrderExecution.h"
#include "engine/foundation/UGameState.h"
#include "engine/script/SBattleFlagBuiltins.h"
#include "engine/script/SBuiltinSupport.h"
#include "engine/script/SBuiltins.h"
#include "engine/script/SGameVariables.h"
#include "engine/script/SObjectiveBuiltins.h"
#include "engine/script/SScriptInterface.h"
#include "engine/script/SScriptNames.h"
#include "engine/script/SScriptThreads.h"
#include "engine/script/SServiceBuiltins.h"
#include "engine/script/SWorldBuiltins.h"
#include "engine/session/SSessionRecords.h"
#include "engine/session/USessionState.h"
#include "engine/world/UBases.h"
#include "engine/world/UDestroy.h"
#include "engine/session/UCampaignState.h"
#include "tests/script/script_machine.h"
#include "tests/world/units_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace zk::test {
namespace {

TScriptValue I2(int32_t v) { return TScriptValue::Integer(v); }
TScriptValue S2(const char* s) { return TScriptValue::String(s); }
TScriptValue L2(std::vector<int32_t> items) {
  std::vector<TScriptValue> values;
  for (int32_t v : items) values.push_back(TScriptValue::Integer(v));
  return TScriptValue::List(std::move(values));
}

// What the script told the interface, kept by the tests' hooks.
struct TRecorded {
  std::vector<std::pair<int32_t, std::string>> log;  // dialogue log: kind, text
  std::vector<std::pair<int32_t, std::vector<int32_t>>> questions;  // question, offered options
  int32_t objectiveWindows = 0;
  std::vector<int32_t> hints;  // kinds
  std::vector<std::u16string> hintTexts;
};
TRecorded& Recorded2() {
  // One record serves all tests because the hooks capture nothing. SetUp replaces it with an empty
  // one.
  static TRecorded r;
  return r;
}

// Runs single built-ins on one script thread without a scheduler loop. Call pushes the arguments
// and invokes the built-in. A built-in that has to wait leaves its wait kind on the thread, and an
// order carried out later by the test ends the wait and fills the accumulator. The hooks stand in
// for the screens and write what they are told into Recorded2.
class Builtins2Test : public unitstest::UnitsWorld {
 protected:
  void SetUp() override {
    UnitsWorld::SetUp();
    ClearCommandQueue();
    ResetGameVariables();
    ResetGameSessionState();
    ResetSessionRecords();
    RegisterMissionBuiltins();
    ResetMissionBuiltinState();
    // Answer writes its orders for tick 100, the same tick the scheduler is set to here.
    ScriptScheduler().gameTick = 100;
    Recorded2() = TRecorded{};
    MissionBuiltinHooks().addDialogLogEntry = [](int32_t kind, int32_t, const std::string& text) {
      Recorded2().log.emplace_back(kind, text);
    };
    auto& ui = ScriptInterfaceHooks();
    // The hook notes the offered option numbers and does not answer, so a test can look at the
    // waiting thread before it sends an answer itself.
    ui.showQuery = [](int32_t q, const std::u16string&, const std::vector<std::pair<int32_t, std::u16string>>& o) {
      std::vector<int32_t> numbers;
      for (const auto& [n, text] : o) numbers.push_back(n);
      Recorded2().questions.emplace_back(q, numbers);
    };
    ui.showMissionObjectives = [] { ++Recorded2().objectiveWindows; };
    ui.addHint = [](const std::u16string& text, int32_t kind) {
      Recorded2().hints.push_back(kind);
      Recorded2().hintTexts.push_back(text);
    };
    // This joins the two halves of a question: a decoded answer order reaches the waiting thread
    // through this hook.
    OrderHooks.queryAnswered = AnswerScriptQuestion;
    // The fixture only borrows the thread. FreeAllThreads in TearDown ends its life, so thread_
    // must not be used after that.
    thread_ = &NewScriptThread();
    thread_->alive = true;
  }
  void TearDown() override {
    // Only the hooks that SetUp installs are put back here. A test that sets WorldBuiltinHooks,
    // the selection hooks or the campaign state hook has to clear them itself.
    MissionBuiltinHooks() = TMissionBuiltinHooks{};
    ScriptInterfaceHooks() = TScriptInterfaceHooks{};
    OrderHooks.queryAnswered = nullptr;
    FreeAllThreads();
    ClearCommandQueue();
    ResetGameVariables();
    ResetGameSessionState();
    ResetSessionRecords();
    ScriptScheduler().gameTick = 0;
    UnitsWorld::TearDown();
  }

  // Returns the accumulator as the built-in left it. For a built-in that waits this is not yet the
  // answer, which has to be read from thread_->accumulator once the answer order has run.
  TScriptValue Call(const char* name, std::vector<TScriptValue> args) {
    int32_t index = 0;
    EXPECT_TRUE(FindBuiltin(name, index)) << name;
    TScriptThread& t = *thread_;
    for (auto& a : args) PushThreadArgument(t, std::move(a));
    // Clearing the accumulator first means that an empty text from Text is the built-in's own
    // outcome and not a value left over from the call before.
    t.accumulator = TScriptValue();
    CallBuiltin(machine_.rt(), index, t.accumulator, t);
    // A run-time error of the built-in fails the test here with its name, so the tests below need
    // not check for it.
    EXPECT_TRUE(t.error.empty()) << name << ": " << t.error;
    while (t.paramDepth > 0) t.paramStack[static_cast<size_t>(--t.paramDepth)].Finalize();
    // The arguments have been finalized and the stack is back at depth 0, so the next Call starts
    // with its own arguments only.
    return t.accumulator;
  }
  std::string Text(const char* name, std::vector<TScriptValue> args) { return ValueToText(Call(name, std::move(args))); }
  int32_t Int(const char* name, std::vector<TScriptValue> args) { return ValueAsInteger(Call(name, std::move(args))); }

  static void Texts(std::vector<std::u16string> lines) {
    for (const auto& l : lines) GameSession().missionTexts.Add(l);
  }
  // The player's answer as the order decoder hands it on.
  static void Answer(int32_t question, int32_t option) {
    // The order is decoded and carried out on the spot and does not pass through the command
    // queue. The assertion leaves only this helper, not the calling test.
    TCommandString text;
    ASSERT_TRUE(WriteQueryAnswer(100, question, option, text));
    ExecuteCommandString(text.View(), kOrderFromGame);
  }
  static std::string Var(const char* name) {
    int32_t n = 0;
    // A missing variable is reported as a failure with its name, and the helper then goes on to
    // read slot 0.
    EXPECT_TRUE(FindGameVariable(name, n)) << name;
    return ValueToText(ReadGameVariable(n));
  }

  TScriptMachine machine_;
  TScriptThread* thread_ = nullptr;
};

// ---- unit state ----------------------------------------------------------------------------

TEST_F(Builtins2Test, SettersKeepTheirRangesAndTheRedStateEndsAboveTwoHundredFifty) {
  pjednotka p = Person(10, 10);
  pjednotka loose = Person(12, 12);
  // SetDir refuses a unit that stands on the map, so the turning cases need one that has been
  // taken off it.
  RemoveUnitCore(loose);
  struct DirCase {
    int32_t d;
    int32_t result, dir;
  };
  EXPECT_EQ(Int("SetDir", {I2(p->id), I2(3)}), 0);  // placed: refused
  // Directions wrap round at six: -1 becomes 5 and 7 becomes 1. The value -61 is refused and
  // leaves the 1 set by the case before it, so the order of the cases matters.
  for (const DirCase& c : {DirCase{-1, 1, 5}, DirCase{7, 1, 1}, DirCase{-61, 0, 1}}) {
    EXPECT_EQ(Int("SetDir", {I2(loose->id), I2(c.d)}), c.result) << c.d;
    EXPECT_EQ(loose->dir, c.dir) << c.d;
  }
  // Lives are held between 0 and 1000: 1200 is cut to 1000 and -5 is raised to 0.
  Call("SetLives", {L2({p->id}), I2(1200)});
  EXPECT_EQ(p->lives, 1000);
  Call("SetLives", {L2({p->id}), I2(-5)});
  EXPECT_EQ(p->lives, 0);

  pjednotka v = Vehicle(20, 20);
  // The vehicle starts in the dying state with a task waiting. Exactly 250 lives leave that state
  // alone, while 251 end it and also clear the task list.
  v->lives = 200;
  v->dying = 4;
  AppendTask(v, 1);
  Call("SetLives", {L2({v->id}), I2(250)});
  EXPECT_EQ(v->dying, 4);
  Call("SetLives", {L2({v->id}), I2(251)});
  EXPECT_EQ(v->dying, 0);
  EXPECT_EQ(v->tasks, nullptr);

  // An empty slot counts in the divisor.
  p->lives = 800;
  // The sum 800 + 0 is divided by the two numbers in the list, not by the one unit that exists,
  // which gives 400.
  EXPECT_EQ(Int("GetLives", {L2({p->id, 1999})}), 400);

  struct BonusCase {
    int32_t level, bonus, expected;
  };
  // The new level is held between 0 and 10: 8 + 5 gives 10, 3 - 5 gives 0 and 2 - 1 gives 1. The
  // current and the basic skill must move together.
  for (const BonusCase& c : {BonusCase{8, 5, 10}, BonusCase{3, -5, 0}, BonusCase{2, -1, 1}}) {
    p->person.skill[1] = static_cast<uint8_t>(c.level);
    p->person.basicSkill[1] = static_cast<uint8_t>(c.level);
    Call("GiveSkillBonus", {L2({p->id}), I2(1), I2(c.bonus)});
    EXPECT_EQ(p->person.skill[1], c.expected) << c.level << " " << c.bonus;
    EXPECT_EQ(p->person.basicSkill[1], c.expected) << c.level << " " << c.bonus;
  }
  EXPECT_EQ(Int("SetClass", {L2({p->id}), I2(22)}), 0);
  // The 1999 names no unit and does not keep the person before it from being marked. Of 0x1FF the
  // mark holds 0xFF.
  EXPECT_EQ(Int("SetMark", {L2({p->id, 1999}), I2(0x1FF)}), 0);
  EXPECT_EQ(p->mark, 0xFF);
  // the number drawn beside a vehicle keeps the low 16 bits
  Call("SetUnitDisplayNumber", {I2(v->id), I2(0x10069)});
  // 0x10069 is 65536 + 105, so 105 is what remains in the low 16 bits.
  EXPECT_EQ(v->displayNumber, 105);
  Call("SetUnitDisplayNumber", {I2(1999), I2(3)});  // no unit: nothing
}

TEST_F(Builtins2Test, ReadersAnswerForNoUnitAndForPeopleInsideSomething) {
  pjednotka v = Vehicle(14, 14);
  pjednotka driver = Person(16, 16);
  // The driver is taken off the map first and then linked in both directions. The person names its
  // container and the vehicle names its driver, and the readers below use either side.
  RemoveUnitCore(driver);
  driver->person.container = v;
  v->vehicle.driver = driver;
  pjednotka loose = Person(18, 18);
  RemoveUnitCore(loose);
  // Being off the map is not being dead: with 500 lives this person reads as alive, although it
  // has no position.
  loose->lives = 500;
  struct Case {
    const char* name;
    int32_t unit;
    std::string expected;
  };
  // A person inside a vehicle answers with the vehicle's place, so GetX gives 14 and not the 16
  // where it was made. A number without a unit counts as dead, has side -1 and gives no mark at
  // all.
  const Case cases[] = {
      {"GetX", driver->id, "14"},  {"GetX", loose->id, "-1"},  {"GetX", 1999, "-1"},
      {"IsDead", loose->id, "0"},  {"IsDead", 1999, "1"},      {"GetSide", 1999, "-1"},
      {"GetType", 1999, "0"},      {"GetMark", 1999, ""},      {"IsInUnit", driver->id, std::to_string(v->id)},
      {"IsDrivenBy", v->id, std::to_string(driver->id)},       {"GetBType", v->id, "-1"},
      {"IsIdle", loose->id, "1"},
  };
  for (const Case& c : cases) EXPECT_EQ(Text(c.name, {I2(c.unit)}), c.expected) << c.name << " " << c.unit;
  EXPECT_EQ(Text("UnitsInside", {I2(v->id)}), "[" + std::to_string(driver->id) + "]");
  // The only unit in the list sits inside a vehicle, and the call answers 0.
  EXPECT_EQ(Text("CenterOnUnits", {L2({driver->id})}), "0");

  pjednotka depot = Depot(30, 10);
  pjednotka lab = Building(unitstest::kTLab, 30, 20);
  ASSERT_NE(depot, nullptr);
  ASSERT_NE(lab, nullptr);
  // A depot gives 0, while a laboratory asked for kind 3 gives an empty value. A script can tell
  // the two apart.
  EXPECT_EQ(Text("GetLabKind", {I2(depot->id), I2(1)}), "0");
  EXPECT_EQ(Text("GetLabKind", {I2(lab->id), I2(3)}), "");
}

TEST_F(Builtins2Test, SideChangesOfADepotMoveItsBaseAndDetachTheOtherBuildings) {
  pjednotka depot = Depot(10, 10);
  ASSERT_NE(depot, nullptr);
  const int16_t base = depot->building.base;
  ASSERT_GT(base, 0);
  // The last argument puts the laboratory into the depot's base, which the assertions below
  // confirm before any side is changed.
  pjednotka lab = Building(unitstest::kTLab, 20, 10, 1, 0, base);
  ASSERT_NE(lab, nullptr);
  ASSERT_EQ(lab->building.base, base);
  // A building that is not its base's depot only leaves the base.
  EXPECT_EQ(Int("SetSide", {L2({lab->id}), I2(2)}), 1);
  EXPECT_EQ(lab->side, 2);
  // The base stays with side 1, because the laboratory that went over to side 2 is not its depot.
  EXPECT_EQ(Bases[base].side, 1);
  EXPECT_EQ(Int("SetSide", {L2({depot->id}), I2(3)}), 1);
  EXPECT_EQ(depot->side, 3);
  // The base is looked up again through the depot, so the check holds for whichever base the depot
  // belongs to after the change.
  EXPECT_EQ(Bases[depot->building.base].side, 3);
  // Side 9 is refused with 0, and the depot keeps side 3 from the call before.
  EXPECT_EQ(Int("SetSide", {L2({depot->id}), I2(9)}), 0);
  EXPECT_EQ(depot->side, 3);
}

// ---- sides, questions, medals, results -----------------------------------------------------

TEST_F(Builtins2Test, AttitudesAreWrittenOneWayOrBoth) {
  // The opposite direction is given a known value first, so that the one-way write below can be
  // seen to leave it alone.
  SideAttitudes[2][1] = 0;
  // The last argument, 0, asks for one direction only: side 1's attitude to side 2 becomes 2,
  // while side 2's to side 1 stays 0.
  EXPECT_EQ(Int("SetAttitude", {I2(1), I2(2), I2(2), I2(0)}), 1);
  EXPECT_EQ(Int("GetAttitude", {I2(1), I2(2)}), 2);
  EXPECT_EQ(Int("GetAttitude", {I2(2), I2(1)}), 0);
  // A side number outside the table gives 0 from the setter and from the reader, for 9 as well as
  // for -1.
  EXPECT_EQ(Int("SetAttitude", {I2(1), I2(9), I2(2), I2(1)}), 0);
  EXPECT_EQ(Int("GetAttitude", {I2(-1), I2(1)}), 0);
  EXPECT_EQ(Int("SetAlliedVictory", {I2(3), I2(1)}), 1);
  EXPECT_EQ(Int("GetAlliedVictory", {I2(3)}), 1);
  EXPECT_EQ(Int("GetAlliedVictory", {I2(9)}), 0);
}

TEST_F(Builtins2Test, QuestionsWaitForTheAnswerOrderAndLogTheExchange) {
  Texts({u"? Q1", u"Which way?", u"1 North", u"2 East", u"3 South", u"4 West", u"? Q2", u"x"});
  // The script asks for "q1" and the text is headed "Q1": names of questions are matched without
  // regard to case.
  Call("Query", {S2("q1")});
  ASSERT_EQ(thread_->waitKind, kWaitForAnswer);
  ASSERT_EQ(Recorded2().questions.size(), 1u);
  const int32_t q = Recorded2().questions[0].first;
  // With Query all options of the text are offered, in the order of their lines.
  EXPECT_EQ(Recorded2().questions[0].second, (std::vector<int32_t>{1, 2, 3, 4}));
  Answer(q + 1, 3);  // no such question: dropped
  EXPECT_EQ(thread_->waitKind, kWaitForAnswer);
  Answer(q, 3);
  EXPECT_EQ(thread_->waitKind, 0);
  EXPECT_EQ(ValueAsInteger(thread_->accumulator), 3);
  // The exchange is logged only with the answer: a rule of 46 dashes, the question, then every
  // option, with the chosen one starred and given kind 10 instead of 9.
  const std::vector<std::pair<int32_t, std::string>> log = {
      {4, std::string(46, '-')}, {8, "Which way?"}, {9, " - North"}, {9, " - East"}, {10, " * South"}, {9, " - West"}};
  EXPECT_EQ(Recorded2().log, log);
  Answer(q, 3);  // a second answer finds the question closed

  // Only the listed options are offered; the answer is the option's number in the full list.
  Call("SelectiveQuery", {S2("Q1"), L2({4, 2, 9})});
  ASSERT_EQ(Recorded2().questions.size(), 2u);
  // The options come in the order of the text and not of the script's list, and 9, which the
  // question does not have, is left out.
  EXPECT_EQ(Recorded2().questions[1].second, (std::vector<int32_t>{2, 4}));
  Answer(Recorded2().questions[1].first, 3);  // not offered
  // Option 3 exists in the full question but was not offered this time, so the thread goes on
  // waiting.
  EXPECT_EQ(thread_->waitKind, kWaitForAnswer);
  Answer(Recorded2().questions[1].first, 4);
  EXPECT_EQ(ValueAsInteger(thread_->accumulator), 4);
  // The last question runs to the end of the list; a missing one gives 0 at once.
  Call("Query", {S2("Q2")});
  // Q2 has a line of text but no numbered options, so there is nothing to choose and the thread
  // does not wait.
  EXPECT_EQ(thread_->waitKind, 0);
  EXPECT_EQ(Int("Query", {S2("none")}), 0);
}

TEST_F(Builtins2Test, AnswerOrdersAreCheckedLikeEveryOrderText) {
  TCommandString text;
  ASSERT_TRUE(WriteQueryAnswer(12, 7, 3, text));
  TCommandRecord r;
  ASSERT_TRUE(DecodeCommandString(text.View(), r));
  EXPECT_EQ(r.code, kCodeQueryAnswer);
  EXPECT_EQ(r.par, 7);
  EXPECT_EQ(r.value, 3);
  // The writer itself refuses option 0 and question 10000. The numbers in the order text below
  // have four digits each, and 10000 would not fit.
  EXPECT_FALSE(WriteQueryAnswer(12, 7, 0, text));
  EXPECT_FALSE(WriteQueryAnswer(12, 10000, 1, text));
  // An order that lacks only its last character must not decode, so a truncated text cannot pass
  // for a shorter order.
  std::string cut = std::string(text.View());
  cut.pop_back();
  EXPECT_FALSE(DecodeCommandString(cut, r));
  // The literal is split after \x93 because a hexadecimal escape takes in every hex digit that
  // follows, and the zeros of the question number would become part of it.
  EXPECT_FALSE(DecodeCommandString("000012>\x93" "0007 0000 ", r));  // option 0 is no answer
}

TEST_F(Builtins2Test, ASelectionOfPeopleIsAnsweredByAnOrderOfTheChosen) {
  // The list is static so that the callback can fill it without capturing. The numbers offered are
  // plain numbers here, with no units behind them.
  static std::vector<int32_t> chosenPeople;
  const int32_t q = AskScriptSelection(*thread_, {5, 7, 9}, [](TScriptThread& t, const std::vector<int32_t>&,
                                                                const std::vector<int32_t>& chosen) {
    chosenPeople = chosen;
    SetValueInteger(t.accumulator, static_cast<int32_t>(chosen.size()));
  });
  EXPECT_EQ(thread_->waitKind, kWaitForAnswer);
  Answer(q, 1);  // a plain answer does not close a selection
  EXPECT_EQ(thread_->waitKind, kWaitForAnswer);
  TCommandString text;
  // A list with 0 in it cannot be written as an answer, so nothing is sent.
  EXPECT_FALSE(WriteSelectionAnswer(100, q, {0}, text));
  // Of the answer 7, 3, 7, 9 the 3 was never offered and the second 7 is a repeat. The callback
  // therefore gets 7 and 9, and the accumulator holds their count, 2.
  ASSERT_TRUE(WriteSelectionAnswer(100, q, {7, 3, 7, 9}, text));
  OrderHooks.selectionAnswered = AnswerScriptSelection;
  ExecuteCommandString(text.View(), kOrderFromGame);
  OrderHooks.selectionAnswered = nullptr;
  EXPECT_EQ(thread_->waitKind, 0);
  EXPECT_EQ(chosenPeople, (std::vector<int32_t>{7, 9}));
  EXPECT_EQ(ValueAsInteger(thread_->accumulator), 2);
}

// The people-selection and skills screens answer as orders, like a question: the thread waits,
// and the answer reaches every machine and every replay in the same tick.
std::vector<TWorldBuiltinHooks::TTeamEntry> g_teamEntries;
// The question number the last screen was opened with. The tests need it to address their answers.
int32_t g_screenQuestion = 0;

// The answer order of a screen, sent and carried out.
void AnswerByOrder(int32_t question, const std::vector<int32_t>& numbers) {
  TCommandString text;
  ASSERT_TRUE(WriteSelectionAnswer(100, question, numbers, text));
  // This takes the same way as an order of the player, into the queue and out again, where Answer
  // decodes its text directly.
  SendCommandString(text, kOrderFromGame);
  ExecuteQueuedCommands();
}
// The text and the points that the skills screen was last opened with.
std::string g_skillsText;
int32_t g_skillsPoints = 0;

TEST_F(Builtins2Test, CharacterSelectionGroupsByItsSwitchesAndTakesTheAnsweredPeople) {
  // The world starts empty, so the four people get the identifiers 1 to 4, and the lists below
  // rely on that.
  for (int i = 0; i < 4; ++i) Person(5 + i, 5);
  WorldBuiltinHooks().showTeamSelection = [](int32_t question, const std::string&, int32_t, int32_t,
                                             const std::vector<TWorldBuiltinHooks::TTeamEntry>& entries,
                                             const TWorldBuiltinHooks::TClassLimit(&)[22]) {
    g_teamEntries = entries;
    g_screenQuestion = question;
  };
  OrderHooks.selectionAnswered = AnswerScriptSelection;
  // The unused first element lets the array be indexed by unit identifier.
  const uint8_t before[5] = {0, UnitById(1)->person.lastMission, UnitById(2)->person.lastMission,
                             UnitById(3)->person.lastMission, UnitById(4)->person.lastMission};
  // 2 is never hired (group 5), 3 hired and fixed (group 2), 1 and 4 changeable (group 3).
  Call("CharacterSelection", {S2("t"), I2(1), I2(2), L2({-2, 2, -1, 3, -3, 1, 1999, 4}), L2({1})});
  // The negative numbers in the list are switches for the people after them. The 1999 names nobody
  // and is dropped, so four entries remain in the order 2, 3, 1, 4.
  ASSERT_EQ(g_teamEntries.size(), 4u);
  EXPECT_EQ(g_teamEntries[0].group, 5);
  EXPECT_EQ(g_teamEntries[1].group, 2);
  EXPECT_EQ(g_teamEntries[2].group, 3);
  EXPECT_EQ(thread_->waitKind, kWaitForAnswer);
  // The player takes 4 and leaves 1; 3 and 2 cannot be chosen.
  AnswerByOrder(g_screenQuestion, {4, 3, 2});
  EXPECT_EQ(thread_->waitKind, 0);
  // The fixed person 3 and the never hired person 2 are struck from the answer, although the order
  // named them.
  EXPECT_EQ(ValueToText(thread_->accumulator), "[4]");
  // The two people who do not come along, 1 and 2, have their last mission set back by one. The
  // cast makes the expected value wrap in a byte as the field does. Person 3 is fixed and 4 was
  // chosen, so theirs stay.
  EXPECT_EQ(UnitById(1)->person.lastMission, static_cast<uint8_t>(before[1] - 1));
  EXPECT_EQ(UnitById(2)->person.lastMission, static_cast<uint8_t>(before[2] - 1));
  EXPECT_EQ(UnitById(3)->person.lastMission, before[3]);
  EXPECT_EQ(UnitById(4)->person.lastMission, before[4]);

  // Without the screen the game answers with the people as given, as its own order.
  WorldBuiltinHooks().showTeamSelection = nullptr;
  Call("CharacterSelection", {S2("t"), I2(1), I2(2), L2({-3, 1, 4}), L2({})});
  // Even without a screen the thread waits first. The game's own answer lies in the queue and
  // takes effect only when the queue is carried out.
  EXPECT_EQ(thread_->waitKind, kWaitForAnswer);
  ExecuteQueuedCommands();
  EXPECT_EQ(thread_->waitKind, 0);
  EXPECT_EQ(ValueToText(thread_->accumulator), "[1,4]");
  // TearDown clears neither of these hooks, so the test does it, or later tests would meet this
  // one's screen.
  OrderHooks.selectionAnswered = nullptr;
  WorldBuiltinHooks() = TWorldBuiltinHooks{};
}

// The screen's class buttons and its Cancel reach the world as orders: a class only for a person
// the script lets change class and only to a class it offers, the mission's end only while the
// selection is open.
TEST_F(Builtins2Test, SelectionClassAndCancelOrdersKeepToTheOpenSelection) {
  for (int i = 0; i < 2; ++i) Person(5 + i, 5);
  WorldBuiltinHooks().showTeamSelection = [](int32_t question, const std::string&, int32_t, int32_t,
                                             const std::vector<TWorldBuiltinHooks::TTeamEntry>&,
                                             const TWorldBuiltinHooks::TClassLimit(&)[22]) { g_screenQuestion = question; };
  OrderHooks.selectionClassChanged = ChangeSelectionClass;
  OrderHooks.selectionCancelled = CancelSelection;
  // 1 may change class, 2 may not; classes 1 and 2 are offered.
  Call("CharacterSelection", {S2("t"), I2(0), I2(2), L2({-3, -5, 1, -6, 2}), L2({1, 2})});
  // In the people list -5 turns the change of class on for person 1, and -6 turns it off again for
  // person 2.
  const int32_t q = g_screenQuestion;
  const uint8_t first = UnitById(1)->person.class_, second = UnitById(2)->person.class_;
  auto order = [](const TCommandString& text) {
    SendCommandString(text, kOrderFromGame);
    ExecuteQueuedCommands();
  };
  TCommandString text;
  struct Case {
    int32_t question, cls, unit;
    uint8_t expected;
  };
  // Picks whichever of the two offered classes person 1 does not have yet, so that the last case
  // is a real change.
  const int32_t other = first == 1 ? 2 : 1;
  // The refused cases come first and the accepted one last, because the first two expect person 1
  // to have its starting class still.
  const Case cases[] = {
      {q, 3, 1, first},       // a class the screen does not offer
      {q + 1, other, 1, first},  // no such selection
      {q, other, 2, second},     // a person that keeps its class
      {q, other, 1, static_cast<uint8_t>(other)},
  };
  for (const Case& c : cases) {
    // All four orders can be written. The refusal comes when the order is carried out and is
    // checked against the open selection, so it falls the same way wherever the order runs.
    ASSERT_TRUE(WriteSelectionClass(100, c.question, c.cls, {c.unit}, text));
    order(text);
    EXPECT_EQ(UnitById(c.unit)->person.class_, c.expected) << c.question << " " << c.cls << " " << c.unit;
  }
  EXPECT_EQ(UnitById(2)->person.class_, second);
  GameSession().missionEndCode = 0;
  // A cancel for another question number leaves the mission running. Only the number of the open
  // selection sets the end code, to -4.
  ASSERT_TRUE(WriteSelectionCancel(100, q + 1, text));
  order(text);
  EXPECT_EQ(GameSession().missionEndCode, 0);
  ASSERT_TRUE(WriteSelectionCancel(100, q, text));
  order(text);
  EXPECT_EQ(GameSession().missionEndCode, -4);
  GameSession().missionEndCode = 0;
  OrderHooks.selectionClassChanged = nullptr;
  OrderHooks.selectionCancelled = nullptr;
  WorldBuiltinHooks() = TWorldBuiltinHooks{};
}

TEST_F(Builtins2Test, RewardPeopleGivesTheMissionsPointsToTheAnsweredSkill) {
  // The reward needs a campaign and a mission number. The last part of the test turns the campaign
  // off and gets nothing.
  GameSession().nonCampaign = false;
  GameSession().missionNumber = 3;
  int32_t medals = 0;
  ASSERT_TRUE(FindGameVariable("gained_medals", medals));
  // Two gained medals are put into the script's variable before the call, since the built-in reads
  // them from there.
  WriteGameVariable(medals, L2({1, 2}));
  pjednotka a = Person(5, 5), b = Person(6, 6);
  WorldBuiltinHooks().showSkillsUp = [](int32_t question, const std::string& text, const std::vector<int32_t>&,
                                        int32_t points) {
    g_screenQuestion = question;
    g_skillsText = text;
    g_skillsPoints = points;
  };
  OrderHooks.selectionAnswered = AnswerScriptSelection;
  const int32_t before[4] = {a->person.experience[3], a->person.experience[1], b->person.experience[2],
                             b->person.experience[1]};
  Call("RewardPeople", {L2({a->id, 1999, b->id})});
  // The text speaks of 933 points for each character and the screen is given 30 times that: 933 *
  // 30 = 27990.
  EXPECT_EQ(g_skillsPoints, 27990);
  EXPECT_EQ(g_skillsText.rfind("You gained 933 experience points for each of your characters. \n\n", 0), 0u) << g_skillsText;
  // Exclamations are off for as long as the screen is open. The answer turns them on again, as
  // checked below.
  EXPECT_TRUE(SessionRecords.exclamationsOff);
  EXPECT_EQ(a->person.experience[3], before[0]);  // nothing before the answer
  // The numbers are skills, one for each person in the order of the list without the missing 1999:
  // skill 3 for a and skill 2 for b.
  AnswerByOrder(g_screenQuestion, {3, 2});
  EXPECT_EQ(thread_->waitKind, 0);
  EXPECT_EQ(a->person.experience[3] - before[0], 27990);
  // Besides the chosen skill, skill 1 gets a quarter of the points in whole numbers: 27990 / 4 =
  // 6997.
  EXPECT_EQ(a->person.experience[1] - before[1], 27990 / 4);
  EXPECT_EQ(b->person.experience[2] - before[2], 27990);
  EXPECT_EQ(b->person.experience[1] - before[3], 27990 / 4);
  EXPECT_FALSE(SessionRecords.exclamationsOff);
  // Outside a campaign nothing happens and nothing waits.
  GameSession().nonCampaign = true;
  // Set to 0 beforehand, so a value still 0 after the call shows that the screen was not opened.
  g_skillsPoints = 0;
  Call("RewardPeople", {L2({a->id})});
  EXPECT_EQ(g_skillsPoints, 0);
  EXPECT_EQ(thread_->waitKind, 0);
  OrderHooks.selectionAnswered = nullptr;
  WorldBuiltinHooks() = TWorldBuiltinHooks{};
}

// An open people selection or skills screen is what a saved game keeps of it: brought back for
// the thread that waits under its number, its screen is shown again and its answer does what
// the first would have done; without the screen the game answers at once.
TEST_F(Builtins2Test, AnOpenPeopleChoiceComesBackForItsThread) {
  for (int i = 0; i < 3; ++i) Person(5 + i, 5);
  static int32_t shown;
  // A static keeps its value when the test is repeated in one run, so the count is set back by
  // hand.
  shown = 0;
  g_teamEntries.clear();
  // The expectations inside the hook run at both showings, so the screen brought back must get the
  // same title, limits and class table as the first.
  WorldBuiltinHooks().showTeamSelection = [](int32_t question, const std::string& title, int32_t least, int32_t most,
                                             const std::vector<TWorldBuiltinHooks::TTeamEntry>& entries,
                                             const TWorldBuiltinHooks::TClassLimit (&classes)[22]) {
    ++shown;
    g_screenQuestion = question;
    g_teamEntries = entries;
    EXPECT_EQ(title, "Team");
    EXPECT_EQ(least, 1);
    EXPECT_EQ(most, 2);
    EXPECT_TRUE(classes[1].marked);
    EXPECT_EQ(classes[1].most, 3);
  };
  OrderHooks.selectionAnswered = AnswerScriptSelection;
  const uint8_t before[4] = {0, UnitById(1)->person.lastMission, UnitById(2)->person.lastMission,
                             UnitById(3)->person.lastMission};
  // 1 never hired (group 5), 2 and 3 changeable (group 3).
  Call("CharacterSelection", {S2("Team"), I2(1), I2(2), L2({-2, 1, -1, -3, 2, 3}), TScriptValue::List({L2({1, 0, 3})})});
  const int32_t question = g_screenQuestion;
  // This is a copy, and it plays the part of the saved game: it outlasts the reset below, which
  // empties the game's own list.
  std::vector<TOpenPeopleChoice> open = OpenPeopleChoices();
  ASSERT_EQ(open.size(), 1u);
  EXPECT_EQ(open[0].question, question);
  EXPECT_EQ(open[0].kind, kPeopleSelection);
  ASSERT_EQ(open[0].entries.size(), 3u);

  // The loaded game: the questions and choices are gone until the saved ones come back.
  RegisterCampaignBuiltins();
  // Only the questions and choices are dropped. The thread still waits under its old number, as a
  // loaded thread would.
  ResetScriptQuestions();
  EXPECT_TRUE(OpenPeopleChoices().empty());
  open[0].question = question + 1;
  EXPECT_FALSE(RestorePeopleChoice(open[0])) << "no thread waits for that question";
  open[0].question = question;
  ASSERT_TRUE(RestorePeopleChoice(open[0]));
  // The screen has now been shown twice, once by the script's call and once by the restoring.
  EXPECT_EQ(shown, 2);
  EXPECT_EQ(g_teamEntries.size(), 3u);
  EXPECT_EQ(OpenPeopleChoices().size(), 1u);
  AnswerByOrder(question, {3, 1});
  EXPECT_EQ(thread_->waitKind, 0);
  // Person 1 was restored as never hired, so it is struck from the answer just as it would have
  // been before the saving.
  EXPECT_EQ(ValueToText(thread_->accumulator), "[3]");
  EXPECT_EQ(UnitById(1)->person.lastMission, static_cast<uint8_t>(before[1] - 1));
  EXPECT_EQ(UnitById(2)->person.lastMission, static_cast<uint8_t>(before[2] - 1));
  EXPECT_EQ(UnitById(3)->person.lastMission, before[3]);
  EXPECT_TRUE(OpenPeopleChoices().empty());

  // A skills screen brought back where no screen is: answered at once with skill 1.
  GameSession().nonCampaign = false;
  GameSession().missionNumber = 3;
  WorldBuiltinHooks().showSkillsUp = [](int32_t question, const std::string&, const std::vector<int32_t>&, int32_t) {
    g_screenQuestion = question;
  };
  Call("RewardPeople", {L2({2})});
  open = OpenPeopleChoices();
  ASSERT_EQ(open.size(), 1u);
  EXPECT_EQ(open[0].kind, kSkillsChoice);
  EXPECT_EQ(open[0].people, (std::vector<int32_t>{2}));
  RegisterCampaignBuiltins();
  ResetScriptQuestions();
  // The hooks are cleared before the choice is restored, so there is no screen to show and the
  // game has to answer by itself.
  WorldBuiltinHooks() = TWorldBuiltinHooks{};
  const int32_t experience = UnitById(2)->person.experience[1];
  ASSERT_TRUE(RestorePeopleChoice(open[0]));
  // No queue has to be carried out here: the restoring itself ends the wait, unlike a fresh
  // CharacterSelection without a screen.
  EXPECT_EQ(thread_->waitKind, 0);
  // All points go to skill 1, since that is the skill chosen when no screen answers.
  EXPECT_EQ(UnitById(2)->person.experience[1] - experience, open[0].points);
  OrderHooks.selectionAnswered = nullptr;
}

TEST_F(Builtins2Test, SpeechNeedsAPersonAndItsLineAndLastsAsItsSoundFile) {
  Texts({u"$ DHello", u"  Hello [loud] there"});
  pjednotka p = Person(10, 10);
  // A speaker of 0 is nobody: the call gives 0 and writes nothing to the log, although the line
  // exists.
  EXPECT_EQ(Int("Say", {I2(0), S2("DHello")}), 0);
  EXPECT_TRUE(Recorded2().log.empty());
  EXPECT_EQ(Int("Say", {I2(p->id), S2("DMissing")}), 0);
  // The name is matched without regard to case, so "dhello" finds "DHello".
  EXPECT_EQ(Int("Say", {I2(p->id), S2("dhello")}), 1);
  EXPECT_EQ(thread_->waitKind, 3);
  EXPECT_EQ(thread_->waitCounter, 5);
  // No sound file: two seconds and a tick for every two characters of the subtitle.
  EXPECT_EQ(ScriptSpeechTicks(thread_->waitHandle), 70 + 9);
  ASSERT_EQ(Recorded2().log.size(), 2u);
  EXPECT_EQ(Recorded2().log[0].first, 4);
  const std::string& spoken = Recorded2().log[1].second;
  // The bracketed word is cut from the logged text, and the spaces on both sides of it stay, hence
  // two in a row. It does count for the length: "Hello [loud] there" has 18 characters, which
  // gives the 9 ticks above.
  EXPECT_EQ(spoken.substr(spoken.find(':')), ": Hello  there");
  EXPECT_TRUE(ScriptSpeechPlaying());
  // The speech lasts 79 ticks, so 80 later it is over. No scheduler runs here, so the thread's
  // wait is ended by hand.
  ScriptScheduler().gameTick += 80;
  thread_->waitKind = 0;
  EXPECT_FALSE(ScriptSpeechPlaying());
  EXPECT_EQ(Int("SayEffect", {S2("DHello")}), 0);
}

TEST_F(Builtins2Test, MedalsAndMissionResults) {
  // A second argument of 0 puts the medal among the missing ones, with 1 in its entry. Any other
  // number tried here goes to the gained ones unchanged.
  Call("AddMedal", {S2("brave"), I2(0)});
  Call("AddMedal", {S2("fast"), I2(2)});
  EXPECT_EQ(Var("missing_medals"), "[[brave,1]]");
  EXPECT_EQ(Var("gained_medals"), "[[fast,2]]");
  struct Case {
    const char* name;
    std::vector<TScriptValue> args;
    const char* result;
  };
  // Each call replaces mission_result as a whole. It holds a number for the outcome and a text,
  // which is empty when none was given.
  const Case cases[] = {{"YouWin", {}, "[1,]"},
                        {"YouLost", {S2("x")}, "[-1,x]"},
                        {"YouDidSomethingExtraordinary", {}, "[2,]"},
                        {"YouWinInMultiplayer", {}, "[11,]"},
                        {"YouLostInMultiplayer", {}, "[10,]"}};
  for (const Case& c : cases) {
    Call(c.name, c.args);
    EXPECT_EQ(Var("mission_result"), c.result) << c.name;
  }
  // The victory screen's lines: the result text, the medals' lines, a missing description.
  Texts({u"^ WON", u"Well done", u"* FAST", u"+ quick once", u"- slow", u"+ quick twice", u"* BRAVE", u"+ b", u"", u"- never"});
  static TMissionResultRecord shown;
  ScriptInterfaceHooks().showVictory = [](const TMissionResultRecord& r) {
    shown = r;
    return 0;
  };
  Call("GiveMedals", {S2("won")});
  EXPECT_EQ(shown.resultText, u"Well done");
  ASSERT_EQ(shown.medals.size(), 2u);
  EXPECT_EQ(shown.medals[0].text, u"quick twice");
  EXPECT_TRUE(shown.medals[0].gained);
  EXPECT_EQ(shown.medals[1].text, u"Bad identifier in VESK");
  EXPECT_FALSE(shown.medals[1].gained);
}

// ---- objectives, hints, map change, scores -------------------------------------------------

TEST_F(Builtins2Test, ObjectivesComeInKindOrderWithHeadings) {
  Texts({u"# Start", u"Add Secondary S1", u"Find the well", u"ADD MAIN M1", u"Hold the ford", u"#",
         u"# Later", u"OUT M1", u"DND", u"CHG S1", u"Find both wells", u"#", u"# Odd", u"ADD WHATEVER W", u"w"});
  EXPECT_EQ(Int("ChangeMissionObjectives", {S2("start")}), 1);
  // This refers to the live list, so the checks after the later calls see their changes without
  // fetching it again.
  const auto& o = SessionRecords.objectives;
  ASSERT_EQ(o.size(), 2u);
  // M1 is added after S1 in the text but listed before it, since the objectives are sorted by kind
  // and main objectives have the lowest of the two.
  EXPECT_EQ(o[0].name, "M1");
  EXPECT_EQ(o[0].kind, 1);
  EXPECT_EQ(o[1].name, "S1");
  EXPECT_EQ(o[1].text, u"Find the well");
  EXPECT_EQ(Recorded2().objectiveWindows, 1);
  const auto& lines = SessionRecords.objectiveLines;
  // Each kind brings its own heading line marked T, followed by its objectives marked O, so two
  // objectives of two kinds make four lines.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0][0], u'T');
  EXPECT_EQ(lines[1], u"OHold the ford");
  EXPECT_EQ(lines[2][0], u'T');
  EXPECT_EQ(lines[3], u"OFind the well");

  EXPECT_EQ(Int("ChangeMissionObjectives", {S2("Later")}), 1);
  // OUT only marks M1 with X and leaves it in the list, so S1 is still at index 1 for the next
  // check.
  EXPECT_EQ(o[0].status, 'X');
  EXPECT_EQ(o[1].text, u"Find both wells");
  EXPECT_EQ(Recorded2().objectiveWindows, 1);  // DND: no window
  EXPECT_EQ(Int("ChangeMissionObjectives", {S2("nothing")}), 0);
  // An unknown type word warns and still adds the objective, first.
  EXPECT_EQ(Int("ChangeMissionObjectives", {S2("odd")}), 1);
  // The unknown word gives kind 0, which sorts ahead of the main objectives' 1, so the new entry
  // is at index 0.
  EXPECT_EQ(o[0].kind, 0);
  ASSERT_FALSE(machine_.warnings().empty());
  EXPECT_NE(machine_.warnings().back().find("Unknown objective type 'WHATEVER W'"), std::string::npos);
}

TEST_F(Builtins2Test, HintsFollowRedirectionsAndACycleEnds) {
  EXPECT_EQ(Text("Hint", {S2("first")}), "");  // no campaign: nothing
  // The title looked up is built from these three: prefix "Am", mission 3 in two digits and the
  // script's name give "AM03 HINT X FIRST", compared without regard to case.
  GameSession().campaignNumber = 1;
  GameSession().missionNumber = 3;
  GameSession().campaignPrefix = "Am";
  // A title followed by a // line sends the search on to the title named there: FIRST leads to
  // SECOND, while LOOP and LOOP2 lead to each other. A row of dashes closes a hint, and OPEN has
  // none.
  for (const char16_t* l : {u"AM03 HINT X FIRST", u"//    Am03 hint x second", u"AM03 HINT X SECOND", u"Line one", u"[pic]",
                            u"", u"Line three", u"---", u"AM03 HINT X LOOP", u"//    AM03 HINT X LOOP2", u"AM03 HINT X LOOP2",
                            u"//    AM03 HINT X LOOP", u"AM03 HINT X OPEN", u"never ends"})
    GameSession().hintTexts.Add(l);
  EXPECT_EQ(Int("HintSpec", {S2("first"), I2(21)}), 1);
  ASSERT_EQ(Recorded2().hints, (std::vector<int32_t>{21}));
  // Every line is preceded by a return. The bracketed line leaves nothing after its return, and
  // the empty line becomes a single space.
  EXPECT_EQ(Recorded2().hintTexts[0], u"\rLine one\r\r \rLine three");
  EXPECT_EQ(Int("Hint", {S2("loop")}), 0);
  EXPECT_NE(machine_.warnings().back().find("Hint not found: AM03 HINT X LOOP"), std::string::npos);
  EXPECT_EQ(Text("Hint", {S2("open")}), "");
  EXPECT_EQ(Int("Hint", {S2("missing")}), 0);
  // Only the first hint reached the screen. The cycle, the unclosed entry and the missing name
  // added nothing.
  EXPECT_EQ(Recorded2().hints.size(), 1u);
}

TEST_F(Builtins2Test, MapChangesStayInsideTheMissionsFolder) {
  static std::string statePath;
  static int stateSet = -1;
  static bool statePacked = false;
  CampaignStateHooks().saveState = [](const std::string& path, int set, bool pack) {
    statePath = path;
    stateSet = set;
    statePacked = pack;
  };
  GameSession().missionName = "M";
  // The % is replaced by the name of the current mission, so with mission "M" the text "%b"
  // becomes "Mb".
  Call("ChangeMap", {S2(""), S2("%b")});
  EXPECT_TRUE(GameSession().mapChangePending);
  EXPECT_EQ(GameSession().mapChangeMission, "Mb");
  // The campaign state waits for the next mission in the profile's TempSaves folder.
  EXPECT_NE(statePath.find("UserProfiles\\"), std::string::npos) << statePath;
  // The expected ending is 18 characters long: 11 for the folder with its two backslashes and 7
  // for the file name.
  EXPECT_EQ(statePath.substr(statePath.size() - 18), "\\TempSaves\\tmp.txt");
  EXPECT_EQ(stateSet, 0);
  EXPECT_TRUE(statePacked);
  statePath.clear();
  // The refused names climb out of the folder, start at a drive or at the root, are empty or have
  // an empty part in the middle.
  for (const char* bad : {"..\\..\\x", "a\\..\\..\\b", "C:\\x", "\\abs", "", "a\\\\b"}) {
    GameSession().mapChangePending = false;
    Call("ChangeMap", {S2(""), S2(bad)});
    EXPECT_FALSE(GameSession().mapChangePending) << bad;
  }
  // A single backslash between two plain parts is allowed, so missions may lie in subfolders.
  EXPECT_TRUE(IsSafeMissionName("Am\\02"));
  EXPECT_TRUE(statePath.empty());  // a refused name saves nothing
  // TearDown does not reset this hook, and its lambda would go on writing into this test's
  // statics.
  CampaignStateHooks().saveState = nullptr;
}

TEST_F(Builtins2Test, ScoresExclamationsAndTheScriptLog) {
  Call("SetMultiScore", {I2(3), I2(-7)});
  EXPECT_EQ(Int("GetMultiScore", {I2(3)}), -7);
  // A side outside the table gives an empty value and not 0, which would read like a real score.
  EXPECT_EQ(Text("GetMultiScore", {I2(9)}), "");
  Call("ResetMultiScore", {});
  EXPECT_EQ(MultiScore(3), 0);
  Call("DisableExclamations", {});
  EXPECT_TRUE(SessionRecords.exclamationsOff);
  Call("EnableVideoExclamations", {});
  EXPECT_TRUE(SessionRecords.exclamationsInSpecialStates);
  // The obsolete call still exists for old scripts: it only warns, and Call would fail here if it
  // raised an error.
  Call("PlayMusic", {S2("x")});
  EXPECT_NE(machine_.warnings().back().find("PlayMusic: obsolete VESK function not supported."), std::string::npos);
  EXPECT_EQ(Text("GetMultiplayerSetting", {I2(1)}), "");
}

// ---- battle flags and the strategy filter --------------------------------------------------

TEST_F(Builtins2Test, BattleFlagsAreFoundByPositionAndKilledByIdentifier) {
  const int32_t first = Int("SetBattleFlag", {I2(1), I2(5), I2(5), TScriptValue::EmptyList()});
  const int32_t second = Int("SetBattleFlag", {I2(2), I2(8), I2(8), TScriptValue::List({L2({20, 40})})});
  EXPECT_EQ(Int("SetBattleFlag", {I2(9), I2(5), I2(5), TScriptValue::EmptyList()}), 0);
  EXPECT_EQ(Int("GetBattleFlagSide", {I2(second)}), 2);
  EXPECT_EQ(Int("KillBattleFlag", {I2(first)}), 1);
  EXPECT_EQ(Int("KillBattleFlag", {I2(first)}), 0);
  // The result is a place in BattleFlags and not an identifier, as the next line shows by finding
  // the second flag's identifier there.
  EXPECT_EQ(Int("FindBattleFlag", {I2(8), I2(8)}), 1);
  EXPECT_EQ(BattleFlags[1].flagId, second);
  // The 40 comes from the option pair {20, 40} given when the flag was made.
  EXPECT_EQ(BattleFlags[1].height, 40);
  EXPECT_EQ(Int("ChangeBattleFlagSide", {I2(second), I2(12)}), 0);
  EXPECT_EQ(Int("ChangeBattleFlagSide", {I2(second), I2(4)}), 1);
  EXPECT_EQ(Int("ChangeBattleFlagOptions", {I2(second), TScriptValue::List({L2({1, -100})})}), 1);
  while (BattleFlagCount < kMaxBattleFlags) AddBattleFlag(1, 3, 3);
  // With the table full a further flag is refused with 0, the same answer as for a side that does
  // not exist.
  EXPECT_EQ(Int("SetBattleFlag", {I2(1), I2(6), I2(6), TScriptValue::EmptyList()}), 0);
}

TEST_F(Builtins2Test, TheStrategyFilterAddsWhatAStepNeeds) {
  struct Case {
    TScriptValue pairs;
    const char* result;
  };
  // The list alternates a condition and a step. A step whose condition is 0 is dropped, and a kept
  // step is preceded by the steps it needs. The repeated {2, 10, 0} comes out once, while {2, 11,
  // 0} brings its own [1,6,1] again. A last condition without a step adds nothing.
  const Case cases[] = {
      {TScriptValue::List({I2(1), L2({1, 17, 7})}), "[[1,2,2],[2,3,2],[1,17,7]]"},
      {TScriptValue::List({I2(0), L2({1, 17, 7})}), "[]"},
      {TScriptValue::List({I2(1), L2({2, 10, 0}), I2(1), L2({2, 10, 0}), I2(1), L2({2, 11, 0})}),
       "[[1,6,1],[2,10,0],[1,6,1],[2,11,0]]"},
      {TScriptValue::List({I2(1), L2({2, 5, 2}), I2(1)}), "[[1,4,2],[2,5,2]]"},
  };
  for (const Case& c : cases) EXPECT_EQ(ValueToText(ConditionalStrategy(c.pairs)), c.result) << ValueToText(c.pairs);
}

}  // namespace
}  // namespace zk::test
