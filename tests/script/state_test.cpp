// The saved script state (vesk.txt), the game-variable rules and the tags.
#include "engine/foundation/EReadException.h"
#include "engine/script/SGameVariables.h"
#include "engine/script/SSavedGameJoins.h"
#include "engine/script/SScriptDriver.h"
#include "engine/script/SScriptLexer.h"
#include "engine/session/USavedGames.h"
#include "engine/world/UHints.h"
#include "engine/script/SSchedulerBuiltins.h"
#include "engine/script/SScriptNames.h"
#include "engine/script/SScriptInterface.h"
#include "engine/script/SScriptState.h"
#include "engine/script/SWorldBuiltins.h"
#include "engine/session/USessionState.h"
#include "tests/script/compiler_fixture.h"

#include <gtest/gtest.h>

namespace zk::test {
namespace {

class StateTest : public ::testing::Test {
 protected:
  void Load(const std::string& text) {
    ASSERT_EQ(fx_.Compile(text), "");
    RegisterSchedulerBuiltins();
    StartScript(fx_.rt());
    InstallGameVariableHooks(fx_.rt().hooks);
    ResetGameVariables();
    ResetScheduler(s_);
    s_.rt = &fx_.rt();
    s_.running = true;
  }
  // A fresh load of a script, as a loaded game makes it before it reads the saved state.
  void Reload(TCompileFixture& other, const char* text) {
    ASSERT_EQ(other.Compile(text), "");
    StartScript(other.rt());
    ResetScheduler(s_);
    ResetGameVariables();
    s_.rt = &other.rt();
    s_.running = true;
  }
  void TearDown() override {
    s_ = TScriptScheduler{};
    ResetGameVariables();
  }
  void Tick(int32_t t) {
    s_.gameTick = t;
    ScriptTick(s_);
  }
  TCompileFixture fx_;
  TScriptScheduler& s_ = ScriptScheduler();
};

constexpr const char* kScript =
    "var a, b, c, d, e;"
    "function F(n); var k; begin k := n * 2; Wait(k); result := k; end;"
    "starting begin a := 5; b := [1, 'x', [2.5, []]]; c := 'line one'; SetTag(7, 3); SetTag(9, 0); "
    "  e := F(a); d := 1; end;"
    "every 4 do begin a := a + 1; Wait(100); end;"
    "on Contact(s1, s2) do DWait(9);";

TEST_F(StateTest, WrittenReadWrittenIsIdentical) {
  Load(kScript);
  for (int32_t t = 0; t <= 4; ++t) Tick(t);
  RaiseScriptEvent2(30, 1, 2);
  auto& m = fx_.rt().memory;
  // A string with line breaks and backslashes, and one that looks like another value line.
  m.modules[2] = TScriptValue::String("two\nlines\r\\n end");
  m.modules[3] = TScriptValue::String("i42");
  const std::string first = WriteScriptStateText(s_);
  EXPECT_NE(first.find("\nTAGS\n3\n7\n0\n"), std::string::npos) << first;  // the tag of value 0 is not saved
  EXPECT_NE(first.find("\n\"i42\n"), std::string::npos);

  // Into a fresh load of the same script.
  TCompileFixture other;
  ASSERT_NO_FATAL_FAILURE(Reload(other, kScript));
  ASSERT_TRUE(ReadScriptStateText(first, s_));
  EXPECT_EQ(other.Var("c").StringView(), "two\nlines\r\\n end");
  EXPECT_EQ(other.Var("d").StringView(), "i42");
  EXPECT_EQ(GetTagValue(7), 3);
  EXPECT_EQ(s_.threads.size(), 3u);
  EXPECT_EQ(WriteScriptStateText(s_), first);
  FreeAllThreads(s_);
}

TEST_F(StateTest, RestoredThreadsRunOn) {
  Load(kScript);
  for (int32_t t = 0; t <= 2; ++t) Tick(t);
  const std::string saved = WriteScriptStateText(s_);
  FreeAllThreads(s_);
  fx_.rt().memory.AllocateScriptVariables();
  ASSERT_TRUE(ReadScriptStateText(saved, s_));
  s_.firstTickDone = true;
  for (int32_t t = 3; t <= 12; ++t) Tick(t);
  EXPECT_EQ(fx_.Int("e"), 10);
  EXPECT_EQ(fx_.Int("d"), 1);
}

// A thread that waits deep in a recursion, with locals, lists, var parameters and the display
// entries of a nested function on its stacks: its call stack holds parameter bases far beyond
// the code's length.
constexpr const char* kDeepScript =
    "var r, done;"
    "function Walk(var acc, n, l); var here;"
    "  function Note(k); begin acc := acc + k; if k = 0 then Wait(1); end;"
    "begin here := l ^ [n]; Note(n); if n > 0 then Walk(acc, n - 1, here) else r := [acc, here[1], here[61]]; end;"
    "starting var a; begin a := 0; Walk(a, 60, []); done := a; end;";

TEST_F(StateTest, SavedDeepInRecursionRunsOn) {
  Load(kDeepScript);
  Tick(0);
  ASSERT_EQ(s_.threads.size(), 1u);
  ASSERT_GT(s_.threads[0]->paramDepth, fx_.rt().code.Count());
  const std::string saved = WriteScriptStateText(s_);

  TCompileFixture other;
  ASSERT_NO_FATAL_FAILURE(Reload(other, kDeepScript));
  ASSERT_TRUE(ReadScriptStateText(saved, s_));
  EXPECT_EQ(WriteScriptStateText(s_), saved);
  s_.firstTickDone = true;
  for (int32_t t = 1; t <= 4; ++t) Tick(t);
  EXPECT_TRUE(s_.threads.empty());
  EXPECT_EQ(ValueToText(other.Var("r")), "[1830,60,0]");
  EXPECT_EQ(other.Int("done"), 1830);
  FreeAllThreads(s_);
}

// A thread record used before keeps in its cells above the depth what its frames last held. A
// file whose thread has no stack values gives empty cells, not those.
TEST_F(StateTest, ThreadRecordUsedBeforeShowsNothingOfItsOldFrames) {
  constexpr const char* kFrames =
      "var r; function F(a, b); var k, s; begin k := a * b; s := 'old'; result := k; end;"
      "function W(x); var y; begin y := x; Wait(x); end;"
      "function N(a); var k; begin k := a * 2; result := k; end;"
      "starting begin r := F(6, 7); W(3); r := N(r); end;";
  Load(kFrames);
  Tick(0);
  ASSERT_EQ(s_.threads.size(), 1u);
  std::string saved = WriteScriptStateText(s_);
  const size_t from = saved.find("PSTACK\n"), to = saved.find("ESTACK\n");
  ASSERT_NE(from, std::string::npos);
  ASSERT_GT(s_.threads[0]->paramDepth, 1);
  saved.erase(from, to - from);  // the depths kept, the values gone
  s_.firstTickDone = true;
  for (int32_t t = 1; t <= 6 && !s_.threads.empty(); ++t) Tick(t);
  ASSERT_TRUE(s_.threads.empty());
  ASSERT_EQ(fx_.Int("r"), 84);
  ASSERT_FALSE(s_.spareThreads.empty());

  ASSERT_TRUE(ReadScriptStateText(saved, s_));
  ASSERT_EQ(s_.threads.size(), 1u);
  const TScriptThread& t = *s_.threads[0];
  for (int32_t i = 0; i < t.paramDepth; ++i) EXPECT_TRUE(t.paramStack[static_cast<size_t>(i)].IsEmpty()) << i;
  FreeAllThreads(s_);
}

TEST_F(StateTest, NotCompiledTurnsTheScriptOff) {
  Load(kScript);
  s_.running = false;
  EXPECT_EQ(WriteScriptStateText(s_), "NOT_COMPILED\n");
  s_.running = true;
  ReadScriptStateText("NOT_COMPILED\n", s_);
  EXPECT_FALSE(s_.running);
}

TEST_F(StateTest, ChangedCodeKeepsVariablesButLosesThreads) {
  Load(kScript);
  for (int32_t t = 0; t <= 2; ++t) Tick(t);
  std::string saved = WriteScriptStateText(s_);
  const auto at = saved.find("INST\n") + 5;
  saved.replace(at, saved.find('\n', at) - at, "1 2 3");
  FreeAllThreads(s_);
  fx_.rt().memory.AllocateScriptVariables();
  EXPECT_FALSE(ReadScriptStateText(saved, s_));
  EXPECT_TRUE(s_.threads.empty());
  EXPECT_EQ(fx_.Int("a"), 5);
}

TEST_F(StateTest, DamagedFilesAreRefused) {
  Load(kScript);
  Tick(0);
  const std::string good = WriteScriptStateText(s_);
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string t = good;
    const auto at = t.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return t.replace(at, from.size(), to);
  };
  const auto reg = good.find("REG\n");
  const auto line = good.find('\n', good.find('\n', reg + 4) + 1);
  const std::string regLine = good.substr(good.find('\n', reg + 4) + 1, line - good.find('\n', reg + 4) - 1);
  const auto calls = good.find("CSTACK\n ") + 7;
  const std::string callLine = good.substr(calls, good.find('\n', calls) - calls);
  const std::vector<std::string> bad = {
      replaced("CSTACK\n" + callLine, "CSTACK\n 5 0"),        // a frame cut short
      replaced("CSTACK\n" + callLine, "CSTACK\n 5 9999 0"),   // a base beyond the parameter stack
      replaced("CSTACK\n" + callLine, "CSTACK\n 5 0 1"),      // a display deeper than the frame
      replaced("CSTACK\n" + callLine, "CSTACK\n 99999 0 0"),  // a return position outside the code
      replaced(regLine, "999999 0 0 0"),   // position outside the code
      replaced(regLine, "0 5000 0 0"),     // stack deeper than the thread's
      replaced(regLine, "0 -1 0 0"),
      replaced("WAITING\n1\n", "WAITING\n9\n"),
      replaced("LOCAL\n5\n", "LOCAL\n5\n$main:a\nl99999\n"),
      replaced("LOCAL\n5\n", "LOCAL\n5\n$main:a\n" + std::string(1000, 'l').insert(0, "")),
      replaced("LOCAL\n5\n", "LOCAL\nx\n"),
      "GLOBAL\n3\nx\ni",
      "",                                        // empty
      " \n\n",                                   // blank lines only
      "MZ\x90\x00garbage\n",                     // no script state at all
      good.substr(0, good.find("TAGS")),         // cut short before its tags
      good.substr(0, good.find("THREADS") + 8),  // cut short inside its threads
  };
  for (const auto& text : bad) {
    FreeAllThreads(s_);
    EXPECT_THROW(ReadScriptStateText(text, s_), EReadException) << text.substr(0, 200);
  }
  std::string deep = "LOCAL\n1\n$main:a\n";
  for (int i = 0; i < 300; ++i) deep += "l1\n";
  EXPECT_THROW(ReadScriptStateText(deep, s_), EReadException);
  FreeAllThreads(s_);
}

// A wait for a commander (4) keeps its commander and a dialogue wait (5) its counter; a thread
// waiting for the answer to its Query waits on after loading, its question shown again and
// answered as before.
TEST_F(StateTest, WaitsForACommanderADialogueAndAnAnswerSurvive) {
  constexpr const char* kWaits =
      "var r; starting begin r := Query('Q'); end;"
      "on Contact(s1, s2) do DWait(9);"
      "on UnitDestroyed(u) do Wait(50);";
  GameSession().missionTexts.Clear();
  for (const char16_t* line : {u"? Q", u"Which way?", u"1 north", u"2 south"}) GameSession().missionTexts.Add(line);
  static int32_t shown;
  shown = 0;
  ScriptInterfaceHooks().showQuery = [](int32_t question, const std::u16string& text,
                                        const std::vector<std::pair<int32_t, std::u16string>>& options) {
    shown = question;
    EXPECT_EQ(text, u"Which way?");
    EXPECT_EQ(options.size(), 2u);
  };
  Load(kWaits);
  Tick(0);
  ASSERT_GT(shown, 0);
  const int32_t question = shown;
  RaiseScriptEvent2(30, 1, 2);
  RaiseScriptEvent1(2, 5);
  ASSERT_EQ(s_.threads.size(), 3u);
  s_.threads[2]->waitKind = 4;  // as WaitForMc leaves it
  s_.threads[2]->waitHandle = 257;
  const std::string saved = WriteScriptStateText(s_);

  FreeAllThreads(s_);
  ResetScriptQuestions();
  shown = 0;
  TCompileFixture other;
  ASSERT_NO_FATAL_FAILURE(Reload(other, kWaits));
  ASSERT_TRUE(ReadScriptStateText(saved, s_));
  EXPECT_EQ(WriteScriptStateText(s_), saved);
  ASSERT_EQ(s_.threads.size(), 3u);
  EXPECT_EQ(s_.threads[1]->waitKind, 5);
  EXPECT_EQ(s_.threads[1]->waitCounter, 9);
  EXPECT_EQ(s_.threads[2]->waitKind, 4);
  EXPECT_EQ(s_.threads[2]->waitHandle, 257u);
  EXPECT_EQ(shown, question);
  EXPECT_TRUE(ScriptQuestionOpen(static_cast<uint32_t>(question)));
  AnswerScriptQuestion(question, 2);
  s_.firstTickDone = true;
  Tick(1);
  EXPECT_EQ(other.Int("r"), 2);
  ScriptInterfaceHooks().showQuery = nullptr;
  GameSession().missionTexts.Clear();
  FreeAllThreads(s_);
}

// A thread waiting for its speech to start (3) or to end (2) waits on after loading as long as it
// had still to wait, and the speeches keep their lengths for the wait that follows the start.
TEST_F(StateTest, WaitsForASpeechSurvive) {
  constexpr const char* kSpeech = "on Contact(s1, s2) do Wait(9); on UnitDestroyed(u) do Wait(50);";
  Load(kSpeech);
  Tick(0);
  RaiseScriptEvent2(30, 1, 2);
  RaiseScriptEvent1(2, 5);
  ASSERT_EQ(s_.threads.size(), 2u);
  ResetScriptSpeech();
  RestoreScriptSpeeches({8, 7, {{6, 70, 10}, {7, 55, 20}}});
  s_.threads[0]->waitKind = 3;  // as Say in sync mode leaves it, two ticks of its five gone
  s_.threads[0]->waitCounter = 3;
  s_.threads[0]->waitHandle = 7;
  s_.threads[1]->waitKind = 2;  // 40 ticks of its speech still to run
  s_.threads[1]->waitCounter = 40;
  s_.threads[1]->waitHandle = 6;
  const std::string saved = WriteScriptStateText(s_);

  FreeAllThreads(s_);
  ResetScriptSpeech();
  TCompileFixture other;
  ASSERT_NO_FATAL_FAILURE(Reload(other, kSpeech));
  ASSERT_TRUE(ReadScriptStateText(saved, s_));
  EXPECT_EQ(WriteScriptStateText(s_), saved);
  ASSERT_EQ(s_.threads.size(), 2u);
  EXPECT_EQ(s_.threads[0]->waitKind, 3);
  EXPECT_EQ(s_.threads[0]->waitCounter, 3);
  EXPECT_EQ(s_.threads[1]->waitKind, 2);
  EXPECT_EQ(s_.threads[1]->waitCounter, 40);
  EXPECT_EQ(ScriptSpeechTicks(7), 55);
  EXPECT_EQ(SavedScriptSpeeches().next, 8u);
  // The start wait ends after its three ticks and the thread then waits for the speech's 55.
  s_.firstTickDone = true;
  s_.speechDelay = 0;
  s_.hooks.speechTicks = ScriptSpeechTicks;  // as the session joins it
  for (int32_t t = 1; t <= 3; ++t) Tick(t);
  EXPECT_EQ(s_.threads[0]->waitKind, 2);
  EXPECT_EQ(s_.threads[0]->waitCounter, 55);
  EXPECT_EQ(s_.threads[1]->waitCounter, 37);
  // A file of an older version, without the speech's ticks, ends the wait at once.
  std::string old = saved;
  old.erase(old.find("WAITING\n2\n6\n40\n") + 12, 3);
  FreeAllThreads(s_);
  ASSERT_NO_FATAL_FAILURE(Reload(other, kSpeech));
  ASSERT_TRUE(ReadScriptStateText(old, s_));
  EXPECT_EQ(s_.threads[1]->waitKind, 2);
  EXPECT_EQ(s_.threads[1]->waitCounter, 0);
  ResetScriptSpeech();
  FreeAllThreads(s_);
}

// A thread waiting for a people selection or a skills screen waits on after loading, its screen
// shown again with what it showed; a damaged choice is refused.
TEST_F(StateTest, AnOpenPeopleChoiceSurvives) {
  static int32_t shownTeam, shownSkills;
  shownTeam = shownSkills = 0;
  WorldBuiltinHooks().showTeamSelection = [](int32_t question, const std::string& title, int32_t, int32_t most,
                                             const std::vector<TWorldBuiltinHooks::TTeamEntry>& entries,
                                             const TWorldBuiltinHooks::TClassLimit (&classes)[22]) {
    shownTeam = question;
    EXPECT_EQ(title, "Pick\nthem");
    EXPECT_EQ(most, 4);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].group, 5);
    EXPECT_TRUE(entries[0].changeClass);
    EXPECT_TRUE(classes[21].marked);
    EXPECT_EQ(classes[21].least, 2);
  };
  WorldBuiltinHooks().showSkillsUp = [](int32_t question, const std::string&, const std::vector<int32_t>& people,
                                        int32_t points) {
    shownSkills = question;
    EXPECT_EQ(people, (std::vector<int32_t>{7, 8}));
    EXPECT_EQ(points, 90);
  };
  constexpr const char* kTwo = "var r, s; starting begin r := Query('Q'); end; on Contact(s1, s2) do s := Query('Q');";
  GameSession().missionTexts.Clear();
  for (const char16_t* line : {u"? Q", u"Which way?", u"1 north"}) GameSession().missionTexts.Add(line);
  Load(kTwo);
  Tick(0);
  RaiseScriptEvent2(30, 1, 2);
  ASSERT_EQ(s_.threads.size(), 2u);
  // The two threads wait for choices of people in place of their questions.
  ResetScriptQuestions();
  TOpenPeopleChoice team;
  team.question = static_cast<int32_t>(s_.threads[0]->waitHandle);
  team.kind = kPeopleSelection;
  team.title = "Pick\nthem";
  team.most = 4;
  team.entries = {{7, 3, true, true}, {8, 5, false, false}};
  team.classes[21] = {true, 2, 9};
  TOpenPeopleChoice skills;
  skills.question = static_cast<int32_t>(s_.threads[1]->waitHandle);
  skills.kind = kSkillsChoice;
  skills.people = {7, 8};
  skills.points = 90;
  ASSERT_TRUE(RestorePeopleChoice(team));
  ASSERT_TRUE(RestorePeopleChoice(skills));
  const std::string saved = WriteScriptStateText(s_);
  EXPECT_NE(saved.find("PEOPLE_CHOICES\n"), std::string::npos);

  FreeAllThreads(s_);
  ResetScriptQuestions();
  shownTeam = shownSkills = 0;
  TCompileFixture other;
  ASSERT_NO_FATAL_FAILURE(Reload(other, kTwo));
  ASSERT_TRUE(ReadScriptStateText(saved, s_));
  EXPECT_EQ(shownTeam, team.question);
  EXPECT_EQ(shownSkills, skills.question);
  EXPECT_EQ(WriteScriptStateText(s_), saved);

  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string t = saved;
    const auto at = t.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return t.replace(at, from.size(), to);
  };
  const std::string choices = "PEOPLE_CHOICES\n" + std::to_string(team.question) + "\n1\n";
  for (const std::string& text : {replaced(choices, "PEOPLE_CHOICES\n10000\n1\n"), replaced(choices, choices.substr(0, choices.size() - 2) + "3\n"),
                                  replaced("\n7\n3\n1\n1\n", "\n7\n6\n1\n1\n"), replaced("\n7\n3\n1\n1\n", "\n7\n3\n2\n1\n"),
                                  replaced("\n21\n2\n9\n", "\n22\n2\n9\n"), replaced("\n90\n2\n", "\n90\n2001\n"),
                                  saved.substr(0, saved.find("PEOPLE_CHOICES") + 20)}) {
    FreeAllThreads(s_);
    ASSERT_NO_FATAL_FAILURE(Reload(other, kTwo));
    EXPECT_THROW(ReadScriptStateText(text, s_), EReadException) << text.substr(text.find("PEOPLE_CHOICES"));
  }
  WorldBuiltinHooks() = TWorldBuiltinHooks{};
  GameSession().missionTexts.Clear();
  FreeAllThreads(s_);
  ResetScriptQuestions();
}

// The depth of list nesting of a value, walked without recursion.
int32_t NestingOf(const TScriptValue& v) {
  int32_t depth = 0;
  for (const TScriptValue* p = &v; p->Kind() == TValueKind::List && p->ListCount() > 0; p = &p->ListElement(0)) ++depth;
  return depth;
}

// A script may nest lists as deep as it likes: a copy of such a value stays independent, a walk
// that would go too deep ends the thread with a run-time error, and the saved form keeps it whole.
TEST_F(StateTest, ListsNestedFiftyThousandDeepAreCopiedSavedRestoredAndFreed) {
  constexpr const char* kDeep =
      "var l, k, m, n, same, i; starting begin for i := 1 to 50000 do begin l := [l]; k := [k]; end; m := l; n := [m];"
      "  same := l = k; end;";
  Load(kDeep);
  static std::string warned;
  warned.clear();
  fx_.rt().hooks.warning = [](TScriptRuntime&, const TScriptThread&, const std::string& text) { warned += text; };
  Tick(0);
  EXPECT_NE(warned.find("lists nested too deep!"), std::string::npos) << warned;
  EXPECT_EQ(NestingOf(fx_.Var("l")), 50000);
  EXPECT_EQ(NestingOf(fx_.Var("m")), 50000);
  EXPECT_EQ(NestingOf(fx_.Var("n")), 50001);

  const std::string saved = WriteScriptStateText(s_);
  TCompileFixture other;
  ASSERT_EQ(other.Compile(kDeep), "");
  StartScript(other.rt());
  ResetScheduler(s_);
  s_.rt = &other.rt();
  s_.running = true;
  ASSERT_TRUE(ReadScriptStateText(saved, s_));
  EXPECT_EQ(NestingOf(other.Var("n")), 50001);
  EXPECT_EQ(WriteScriptStateText(s_), saved);
  // Freeing walks without recursion too.
  for (TScriptValue& cell : other.rt().memory.modules) cell.Finalize();
  EXPECT_EQ(other.Var("n").Kind(), TValueKind::Empty);
}

TEST_F(StateTest, GameVariableRules) {
  Load("var x; starting x := 1;");
  struct Case {
    const char* name;
    TScriptValue written;
    TScriptValue read;
  };
  const std::vector<Case> cases = {
      {"difficulty", TScriptValue::Integer(0), TScriptValue::Integer(1)},
      {"difficulty", TScriptValue::Integer(7), TScriptValue::Integer(3)},
      {"difficulty", TScriptValue::Integer(258), TScriptValue::Integer(2)},
      {"hc_attr", TScriptValue::List({TScriptValue::Integer(3), TScriptValue::Integer(4), TScriptValue::Integer(5)}),
       TScriptValue::List({TScriptValue::Integer(3), TScriptValue::Integer(4)})},
      {"hc_attr", TScriptValue::Integer(6), TScriptValue::List({TScriptValue::Integer(6)})},
      {"uc_placed", TScriptValue::Integer(5), TScriptValue::Integer(1)},
      {"hc_name", TScriptValue::Integer(12), TScriptValue::String("12")},
      {"mission_name", TScriptValue::Integer(12), TScriptValue{}},  // read-only: unchanged, empty
      {"mission_result", TScriptValue::String("won"), TScriptValue::String("won")},
  };
  for (const auto& c : cases) {
    int32_t n = 0;
    ASSERT_TRUE(FindGameVariable(c.name, n)) << c.name;
    WriteGameVariable(n, c.written);
    EXPECT_TRUE(ValuesEqual(ReadGameVariable(n), c.read) && ReadGameVariable(n).Kind() == c.read.Kind()) << c.name;
  }
  int32_t side = 0;
  ASSERT_TRUE(FindGameVariable("YOUR_SIDE", side));
  WriteGameVariable(side, TScriptValue::Integer(3));
  WriteGameVariable(side, TScriptValue::Integer(9));
  WriteGameVariable(side, TScriptValue::Integer(-1));
  EXPECT_EQ(ValueAsInteger(ReadGameVariable(side)), 3);

  // Writing 100 to tick at game tick 40: 100 at once, 101 a tick later.
  s_.gameTick = 40;
  WriteGameVariable(1, TScriptValue::Integer(100));
  EXPECT_EQ(ValueAsInteger(ReadGameVariable(1)), 100);
  s_.gameTick = 41;
  EXPECT_EQ(ValueAsInteger(ReadGameVariable(1)), 101);
}

TEST_F(StateTest, ScriptsSeeTheGameVariablesAndTags) {
  Load("var t, g, h; starting begin difficulty := 9; t := difficulty; SetTag(4, 8); g := GetTag(4); h := GetTag(5); end;");
  Tick(0);
  EXPECT_EQ(fx_.Int("t"), 3);
  EXPECT_EQ(fx_.Int("g"), 8);
  EXPECT_EQ(fx_.Int("h"), 0);
}


std::u16string* g_stateTestHint = nullptr;

// What a saved game takes of the script through the session's hooks: the state, the mark that
// the starting block has run, a warning for a save of another script, and the named units.
TEST_F(StateTest, SavedGameHooksCarryTheStateAndTheNamedUnits) {
  const TSavedGameHooks oldHooks = SavedGameHooks();
  InstallSavedGameScriptHooks();
  const TSavedGameHooks& h = SavedGameHooks();
  Load(kScript);
  for (int32_t t = 0; t <= 4; ++t) Tick(t);
  const std::string text = h.writeScriptState();
  EXPECT_EQ(text, WriteScriptStateText(s_));

  std::u16string hint;
  g_stateTestHint = &hint;
  HintHooks.showHint = [](const std::u16string& t, int32_t, int32_t, int32_t, int32_t) { *g_stateTestHint = t; };
  TCompileFixture same;
  ASSERT_NO_FATAL_FAILURE(Reload(same, kScript));
  ScriptDriverState().scriptStarted = false;
  h.readScriptState(text);
  EXPECT_TRUE(ScriptDriverState().scriptStarted);
  EXPECT_TRUE(s_.firstTickDone) << "the starting block does not run again";
  EXPECT_TRUE(hint.empty());
  EXPECT_EQ(WriteScriptStateText(s_), text);
  FreeAllThreads(s_);

  TCompileFixture other;
  ASSERT_NO_FATAL_FAILURE(Reload(other, "var z; starting z := 1;"));
  h.readScriptState(text);
  EXPECT_NE(hint.find(u"mission script will NOT RUN"), std::u16string::npos);
  EXPECT_TRUE(s_.threads.empty());
  ResetHintHooks();
  g_stateTestHint = nullptr;

  // The named units keep their spelling and their first number.
  TUnitIdentPairs pairs;
  FreeUnitIdentifierList();
  EXPECT_FALSE(h.unitIdentifiers(pairs));
  h.setUnitIdentifiers({{"Hero", 5}, {"HERO", 6}, {"big tank", 7}});
  ASSERT_TRUE(h.unitIdentifiers(pairs));
  EXPECT_EQ(pairs, (TUnitIdentPairs{{"Hero", 5}, {"big tank", 7}}));
  int32_t number = 0;
  EXPECT_TRUE(FindUnitIdentifier("hero", number));
  EXPECT_EQ(number, 5);
  FreeUnitIdentifierList();
  SavedGameHooks() = oldHooks;
}

}  // namespace
}  // namespace zk::test
