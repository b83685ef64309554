// A compiled mission script that calls every built-in of unit filters and sorting, sides, the
// camera, speech, questions, medals and results, unit state, objectives and hints, map changes,
// scores and battle flags, run headless tick by tick: every call has its handler, a question
// is answered through the order queue, and the script runs to its end.
#include "engine/behaviour/TCommandString.h"
#include "engine/behaviour/UCommandQueue.h"
#include "engine/behaviour/UOrderExecution.h"
#include "engine/script/SBuiltins.h"
#include "engine/script/SGameVariables.h"
#include "engine/script/SScriptInterface.h"
#include "engine/script/SScriptNames.h"
#include "engine/script/SScriptThreads.h"
#include "engine/session/USessionState.h"
#include "platform/fs/FileSystem.h"
#include "tests/common/ProgramPaths.h"
#include "tests/script/compiler_fixture.h"
#include "tests/common/ToolRunner.h"
#include "tests/world/units_fixture.h"

#include <unistd.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace zk::test {
namespace {

// The function-local list lets the warning hook reach it without capturing anything. It outlives a
// single test, so SetUp empties it.
std::vector<std::string>& EveryBuiltinErrors() {
  static std::vector<std::string> errors;
  return errors;
}

// The built-ins of these families, as ranges of numbers.
constexpr std::pair<int32_t, int32_t> kEveryBuiltinRanges[] = {
    {69, 110}, {231, 243}, {245, 271}, {295, 295}, {300, 320}, {336, 341}, {359, 372}, {413, 413},
    {418, 423}, {426, 426}, {473, 474}, {498, 499}, {506, 508}};

// One statement calling built-in n with an argument of each letter of its signature.
std::string CallOf(int32_t n) {
  // A built-in with an empty signature becomes a bare name. Otherwise each letter adds one
  // argument, so a signature "isb" gives name(un, 'Q', false).
  std::string call = BuiltinName(n);
  const std::string signature = BuiltinSignature(n);
  if (signature.empty()) return call + ";\n";
  call += "(";
  for (size_t i = 0; i < signature.size(); ++i) {
    if (i > 0) call += ", ";
    switch (signature[i]) {
      // The variable un is filled by the script's first statement, so every integer argument is
      // the identifier of a real unit.
      case 'i': call += "un"; break;
      case 'b': call += "false"; break;
      case 's': call += "'Q'"; break;
      default: call += "[un]"; break;
    }
  }
  return call + ");\n";
}

class EveryBuiltinScript : public unitstest::UnitsWorld {
 protected:
  void SetUp() override {
    UnitsWorld::SetUp();
    ClearCommandQueue();
    ResetGameSessionState();
    // The process number in the folder name keeps test programs that run at the same time from
    // sharing, and then deleting, one folder.
    folder_ = std::filesystem::temp_directory_path() / ("zk_every_builtin_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
    fs::SetGameFolder(folder_.string() + "/");
    // There is one entry named Q under each mark the built-ins look up, since CallOf passes 'Q'
    // for every string: question, speech, objectives, result text and medal.
    for (const char16_t* line : {u"? Q", u"Go on?", u"1 Yes", u"2 No", u"? End", u"$ Q", u"  A line.", u"# Q", u"ADD MAIN M",
                                 u"Hold on", u"#", u"^ Q", u"Done", u"* Q", u"+ gained", u"- missed"})
      GameSession().missionTexts.Add(line);
    // Only a warning that comes with a dead thread or says "not available" counts as an error.
    // Other complaints about the made-up arguments are let through.
    fx_.rt().hooks.warning = [](TScriptRuntime&, const TScriptThread& t, const std::string& text) {
      if (!t.alive || text.find("not available") != std::string::npos) EveryBuiltinErrors().push_back(text);
    };
    EveryBuiltinErrors().clear();
    // The player answers every question with its second button, as an order.
    ScriptInterfaceHooks().showQuery = [](int32_t q, const std::u16string&,
                                          const std::vector<std::pair<int32_t, std::u16string>>& options) {
      // The answer is stamped with the current tick and only queued. The asking thread goes on
      // waiting until the test's loop takes the order out and carries it out.
      TCommandString text;
      if (WriteQueryAnswer(ScriptScheduler().gameTick, q, options.back().first, text))
        SendCommandString(text, kOrderFromGame);
    };
  }
  void TearDown() override {
    ScriptInterfaceHooks() = TScriptInterfaceHooks{};
    OrderHooks.queryAnswered = nullptr;
    FreeScriptState(fx_.rt());
    ClearCommandQueue();
    ResetGameVariables();
    ResetGameSessionState();
    // The game folder is unset before the directory is deleted, so the file system does not keep
    // pointing at a folder that is gone.
    fs::SetGameFolder("");
    std::filesystem::remove_all(folder_);
    UnitsWorld::TearDown();
  }

  std::filesystem::path folder_;
  TCompileFixture fx_;
};

TEST_F(EveryBuiltinScript, RunsToItsEndWithEveryHandlerThere) {
  // The script's first statement takes element 1 of all units, so a unit has to stand on the map
  // before the script runs.
  Person(10, 10);
  std::string source = "var un, answer;\nstarting\nbegin\n  un := FilterAllUnits([])[1];\n";
  int32_t calls = 0;
  // Both ends of a range belong to it: {295, 295} gives one call and {69, 110} gives 42.
  for (const auto& [first, last] : kEveryBuiltinRanges)
    for (int32_t n = first; n <= last; ++n) {
      source += "  " + CallOf(n);
      ++calls;
    }
  // The result is written after the last call and the last answer, so its presence shows that the
  // thread came through everything before it.
  source += "  answer := Query('Q');\n  mission_result := [7, answer];\nend;\n";
  ASSERT_EQ(fx_.Compile(source), "") << source;
  OrderHooks.queryAnswered = AnswerScriptQuestion;
  auto& s = ScriptScheduler();
  for (int32_t t = 0; t < 2000; ++t) {
    // The tick is set before the threads run because the query hook stamps its answers with it.
    s.gameTick = t;
    ScriptTick(s);
    std::string text;
    int32_t sender = 0;
    while (TakeDueCommand(text, 255, sender)) ExecuteCommandString(text, sender);
  }
  // The message is built only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(EveryBuiltinErrors().empty()) << EveryBuiltinErrors().front();
  int32_t n = 0;
  ASSERT_TRUE(FindGameVariable("mission_result", n));
  // The 7 is the script's own constant, and the 2 is the last option of question Q, "2 No", which
  // the hook always picks.
  EXPECT_EQ(ValueToText(ReadGameVariable(n)), "[7,2]") << calls << " calls";
}

// zktool sim answers a script's questions from --answers, by button, through the order queue.
TEST(ScriptQuestionSim, TheRunnerAnswersFromItsListByButton) {
  if (!ProgramsBuilt()) GTEST_SKIP() << "zktool is not built";
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("zk_question_sim_" + std::to_string(::getpid())) / "SampleWorld";
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "description.txt") << "MISSION\nMAP \"map.bin\"\nSOURCES \"sources.txt\"\nEND_OF_MISSION\n";
  std::ofstream(folder / "sources.txt") << "SOURCE_CODES\nENABLED main\nEND_OF_SOURCE_CODES\n";
  std::ofstream(folder / "texts.txt") << "? Way\r\nWhich way?\r\n1 North\r\n2 East\r\n3 South\r\n? End\r\n";
  // Button 2 of the full question is option 2. Button 2 of the question cut to options 1 and 3 is
  // option 3. The result is therefore 2 * 10 + 3 = 23.
  std::ofstream(folder / "main.src") << "starting var a, b; begin DialogueOn; a := Query('Way');\n"
                                        "b := SelectiveQuery('Way', [1, 3]); DialogueOff;\n"
                                        "mission_result := [a * 10 + b, '']; end;\n";
  int code = -1;
  const std::string out = RunZkTool("sim " + folder.string() + " --answers 2,2 --ticks 50", code);
  // The unique parent folder goes too, and before the checks, so that a failed run leaves no files
  // behind.
  std::filesystem::remove_all(folder.parent_path());
  ASSERT_EQ(code, 0) << out;
  EXPECT_NE(out.find("script question 1 answer 2\nscript question 2 answer 3\n"), std::string::npos) << out;
  EXPECT_NE(out.find("result 23 "), std::string::npos) << out;
}

}  // namespace
}  // namespace zk::test
