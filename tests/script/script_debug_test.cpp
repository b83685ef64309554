// The debugger's breakpoints, one-shot breakpoints and steps on the scheduler, and the walk that
// stays the plain one while no debugger is attached.
#include "engine/script/SScriptDebug.h"
#include "engine/script/SSchedulerBuiltins.h"
#include "engine/script/SScriptThreads.h"
#include "tests/script/compiler_fixture.h"

#include <gtest/gtest.h>

namespace zk::test {
namespace {

// Line numbers of the script below: two procedures run every tick, the first before the second.
constexpr const char* kTwoProcedures =
    "var a, b, c;\n"                 // 1
    "every 1 do begin\n"             // 2
    "  a := a + 1;\n"                // 3
    "  // nothing here\n"            // 4
    "  c := c + 1; c := c + 1;\n"    // 5
    "  enable;\n"                    // 6
    "end;\n"                         // 7
    "every 1 do begin\n"             // 8
    "  b := b + 1;\n"                // 9
    "  enable;\n"                    // 10
    "end;\n";                        // 11

class ScriptDebugTest : public ::testing::Test {
 protected:
  void Load(const std::string& text, bool attach = true) {
    ASSERT_EQ(fx_.Compile(text), "");
    RegisterSchedulerBuiltins();
    StartScript(fx_.rt());
    ResetScheduler(s_);
    s_.rt = &fx_.rt();
    s_.running = true;
    ResetDebugTables(d_, fx_.rt().code);
    if (attach) AttachScriptDebugger(s_, &d_);
  }
  void TearDown() override { s_ = TScriptScheduler{}; }
  void Tick(int32_t t) {
    s_.gameTick = t;
    ScriptTick(s_);
  }
  // The first code word of a line of source 0.
  int32_t WordOfLine(int32_t line) {
    for (int32_t p = 0; p < fx_.rt().code.Count(); ++p)
      if (d_.lineSource[size_t(p)] == 0 && d_.lineNumber[size_t(p)] == line) return p;
    return -1;
  }
  TCompileFixture fx_;
  TScriptScheduler& s_ = ScriptScheduler();
  TScriptDebugger d_;
};

TEST_F(ScriptDebugTest, ALineBreakpointLandsOnTheFirstWordOfThatLineOrALaterOne) {
  Load(kTwoProcedures);
  ASSERT_GE(WordOfLine(3), 0);
  ASSERT_TRUE(SetLineBreakpoint(d_, fx_.rt().code, 0, 4, 1));
  EXPECT_EQ(d_.BreakAt(WordOfLine(5)), 1);
  EXPECT_EQ(d_.BreakAt(WordOfLine(3)), 0);
  EXPECT_FALSE(SetLineBreakpoint(d_, fx_.rt().code, 0, 12, 1));
  EXPECT_FALSE(SetLineBreakpoint(d_, fx_.rt().code, 1, 1, 1));
  ClearBreakpoints(d_);
  EXPECT_EQ(d_.BreakAt(WordOfLine(5)), 0);
}

TEST_F(ScriptDebugTest, TwoThreadsAtBreakpointsInOneTickStopOneAtATime) {
  Load(kTwoProcedures);
  SetLineBreakpoint(d_, fx_.rt().code, 0, 5, 1);
  SetLineBreakpoint(d_, fx_.rt().code, 0, 9, 1);
  Tick(0);
  Tick(1);
  ASSERT_NE(s_.breakThread, nullptr);
  EXPECT_EQ(s_.breakThread->position, WordOfLine(5));
  EXPECT_EQ(fx_.Int("a"), 1);
  EXPECT_EQ(fx_.Int("c"), 0);
  EXPECT_EQ(fx_.Int("b"), 0);  // the second thread did not run
  // The next tick resumes the stopped thread; the second one stops at its own breakpoint.
  Tick(2);
  EXPECT_EQ(fx_.Int("c"), 2);
  ASSERT_NE(s_.breakThread, nullptr);
  EXPECT_EQ(s_.breakThread->position, WordOfLine(9));
  EXPECT_EQ(fx_.Int("b"), 0);
  Tick(3);
  EXPECT_EQ(fx_.Int("b"), 1);
  // Resumed ticks start no procedures: the first procedure ran once so far.
  EXPECT_EQ(fx_.Int("a"), 1);
}

TEST_F(ScriptDebugTest, AOneShotBreakpointStopsOnceAndIsGone) {
  Load(kTwoProcedures);
  SetLineBreakpoint(d_, fx_.rt().code, 0, 9, 2);
  Tick(0);
  Tick(1);
  ASSERT_NE(s_.breakThread, nullptr);
  const int32_t at = s_.breakThread->position;
  Tick(2);
  EXPECT_EQ(d_.BreakAt(at), 0);
  EXPECT_EQ(fx_.Int("b"), 1);
  for (int t = 3; t < 6; ++t) Tick(t);
  EXPECT_EQ(s_.breakThread, nullptr);
  EXPECT_EQ(fx_.Int("b"), 4);
}

TEST_F(ScriptDebugTest, AStepRunsOneInstructionOrTheWholeSourceLine) {
  Load(kTwoProcedures);
  SetLineBreakpoint(d_, fx_.rt().code, 0, 5, 1);
  Tick(0);
  Tick(1);
  ASSERT_NE(s_.breakThread, nullptr);
  d_.traceSource = false;
  const int32_t before = s_.breakThread->position;
  EXPECT_TRUE(TraceStep(s_));
  EXPECT_NE(s_.breakThread->position, before);
  EXPECT_EQ(d_.lineNumber[size_t(s_.breakThread->position)], 5);
  d_.traceSource = true;
  EXPECT_TRUE(TraceStep(s_));
  EXPECT_EQ(fx_.Int("c"), 2);
  EXPECT_EQ(d_.lineNumber[size_t(s_.breakThread->position)], 6);
  EXPECT_EQ(fx_.Int("b"), 0);
}

TEST_F(ScriptDebugTest, AnAttachedDebuggerWithoutBreakpointsRunsAsTheGame) {
  auto run = [this](bool attach) {
    Load(kTwoProcedures, attach);
    std::vector<int64_t> trail;
    for (int t = 0; t < 20; ++t) {
      Tick(t);
      trail.push_back(s_.tickInstructions);
      trail.push_back(fx_.Int("a") * 1000 + fx_.Int("b") * 10 + fx_.Int("c"));
    }
    AttachScriptDebugger(s_, nullptr);
    return trail;
  };
  const auto plain = run(false);
  EXPECT_EQ(run(true), plain);
}

}  // namespace
}  // namespace zk::test
