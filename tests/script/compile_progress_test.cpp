// What the editor's progress window and error boxes follow of a compile: the lexer's steps of ten
// lines, the modules begun and ended, the cancel question, and where an error lies.
#include "engine/script/SScriptDriver.h"
#include "engine/script/SScriptLexer.h"
#include "tests/script/compiler_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zk::test {
namespace {

// The lexer's progress hook and the compile observer are process-wide, so SetUp points them at
// this object and TearDown clears them before it is destroyed. The reporting callbacks append to
// the one events_ list, which lets a test check their order against each other.
class CompileProgressTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LexerProgress() = [this](int32_t line) { events_.push_back("line " + std::to_string(line)); };
    auto& o = CompileObserver();
    o.beginModule = [this](int32_t index, const std::string& m) { events_.push_back("begin " + std::to_string(index) + " " + m); };
    o.endModule = [this] { events_.push_back("end"); };
    o.linking = [this] { events_.push_back("link"); };
    o.cancelled = [this] { return cancel_; };
  }
  void TearDown() override {
    LexerProgress() = nullptr;
    CompileObserver() = TCompileObserver{};
  }
  TCompileFixture fx_;
  std::vector<std::string> events_;
  bool cancel_ = false;
};

// Gives exactly n lines for n of 3 or more: two opening lines, n - 3 assignments, and the closing
// line without a line break. Lines(25) is 2 + 22 + 1.
std::string Lines(int n) {
  std::string text = "var a;\r\nstarting begin\r\n";
  for (int i = 3; i < n; ++i) text += "  a := a + 1;\r\n";
  return text + "end;";
}

TEST_F(CompileProgressTest, ATwentyFiveLineModuleReportsTenAndTwentyBetweenItsBeginAndEnd) {
  ASSERT_EQ(fx_.Compile({{"-off", "junk"}, {"main", Lines(25)}}), "");
  // The disabled module raises no events but still takes position 0, so main begins with index 1.
  EXPECT_EQ(events_, (std::vector<std::string>{"begin 1 main", "line 10", "line 20", "end", "link"}));
  EXPECT_TRUE(fx_.Files().count("Missions\\T\\code.bin") == 0);  // the game's build writes nothing
}

TEST_F(CompileProgressTest, ACancelledCompileFailsWithoutLinking) {
  cancel_ = true;
  bool running = true;
  EXPECT_EQ(fx_.Compile({{"main", Lines(5)}}, &running), "(stopped)");
  EXPECT_FALSE(running);
  // The module is still closed after the cancel, and no "link" follows it.
  EXPECT_EQ(events_.back(), "end");
}

TEST_F(CompileProgressTest, CompileAndLinkErrorsNameTheirSourceAndLine) {
  struct TCase {
    std::vector<std::pair<std::string, std::string>> modules;
    int32_t source, line;
    const char* text;
  } cases[] = {
      {{{"first", "var a;"}, {"second", "var b;\nstarting begin\n  b := ; b := 1;\nend;"}}, 1, 3, "Compiling error at second line 3"},
      {{{"main", "var a;\nstarting begin\n\n  a := nothere + 1;\nend;"}}, 0, 4, "Linking error at main line 4"},
  };
  for (const auto& c : cases) {
    // Calls the driver directly, since the fixture's Compile reduces an exception to its text and
    // would lose source and line.
    auto& state = ScriptDriverState();
    state.mission = "T";
    state.missionSources.clear();
    for (const auto& [name, text] : c.modules) {
      fx_.File(name + ".src", text);
      state.missionSources.push_back("+" + name);
    }
    try {
      CompileMissionSources(fx_.rt());
      ADD_FAILURE() << c.text;
    } catch (const ECompileError& e) {
      // rfind from position 0 matches at the start only; the rest of the message is left open.
      EXPECT_EQ(std::string(e.what()).rfind(c.text, 0), 0u) << e.what();
      EXPECT_EQ(e.source, c.source) << e.what();
      EXPECT_EQ(e.line, c.line) << e.what();
    }
  }
}

}  // namespace
}  // namespace zk::test
