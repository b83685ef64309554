// The scheduler: periodic procedures on their ticks, waits, events and exclusive phases, and the
// bound on a thread that never waits.
#include "engine/script/SSchedulerBuiltins.h"
#include "engine/script/SScriptThreads.h"
#include "tests/script/compiler_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace zk::test {
namespace {

class SchedulerTest : public ::testing::Test {
 protected:
  void Load(const std::string& text) {
    ASSERT_EQ(fx_.Compile(text), "");
    RegisterSchedulerBuiltins();
    StartScript(fx_.rt());
    ResetScheduler(s_);
    s_.rt = &fx_.rt();
    s_.running = true;
  }
  void TearDown() override { s_ = TScriptScheduler{}; }
  void Tick(int32_t t) {
    s_.gameTick = t;
    ScriptTick(s_);
  }
  // The ticks from..to at which the MODULE integer variable changed.
  std::vector<int32_t> ChangesOf(const std::string& var, int32_t from, int32_t to) {
    std::vector<int32_t> at;
    for (int32_t t = from; t <= to; ++t) {
      const int32_t before = fx_.Int(var);
      Tick(t);
      if (fx_.Int(var) != before) at.push_back(t);
    }
    return at;
  }
  TCompileFixture fx_;
  TScriptScheduler& s_ = ScriptScheduler();
};

TEST_F(SchedulerTest, PeriodTenOffsetThreeFiresAtThirteenTwentyThreeThirtyThree) {
  Load("var a; every 10 + 3 do begin a := a + 1; enable; end;");
  EXPECT_EQ(ChangesOf("a", 0, 40), (std::vector<int32_t>{13, 23, 33}));
}

TEST_F(SchedulerTest, PeriodOneFiresEveryTickFromOne) {
  Load("var a; every 1 do begin a := a + 1; enable; end;");
  EXPECT_EQ(ChangesOf("a", 0, 4), (std::vector<int32_t>{1, 2, 3, 4}));
}

TEST_F(SchedulerTest, PeriodZeroCountsAsOneAndDoesNotDivideByZero) {
  Load("var a; every 5 do begin a := a + 1; enable; end;");
  fx_.rt().memory.periodicProcedures[0].period = 0;
  EXPECT_EQ(ChangesOf("a", 0, 3), (std::vector<int32_t>{1, 2, 3}));
  fx_.rt().memory.periodicProcedures[0].period = -4;
  EXPECT_EQ(ChangesOf("a", 4, 5), (std::vector<int32_t>{4, 5}));
}

TEST_F(SchedulerTest, WithoutEnableAPeriodicProcedureFiresOnce) {
  Load("var a; every 2 do a := a + 1;");
  EXPECT_EQ(ChangesOf("a", 0, 10), (std::vector<int32_t>{2}));
}

TEST_F(SchedulerTest, StartingRunsOnceAndWaitCountsTicks) {
  Load("var a; starting begin a := 1; Wait(3); a := 2; end;");
  EXPECT_EQ(ChangesOf("a", 0, 10), (std::vector<int32_t>{0, 3}));
  EXPECT_TRUE(s_.threads.empty());
}

TEST_F(SchedulerTest, EventRunsAtOnceWithItsArguments) {
  Load("var a; on Contact(s1, s2) do a := s1 * 10 + s2;");
  Tick(0);
  RaiseScriptEvent2(30, 3, 4);
  EXPECT_EQ(fx_.Int("a"), 34);
  fx_.rt().memory.HandlerSlot(30)->get()->enabled = false;
  RaiseScriptEvent2(30, 5, 6);
  EXPECT_EQ(fx_.Int("a"), 34);
  RaiseScriptEvent0(21);  // no handler: nothing happens
  s_.running = false;
  fx_.rt().memory.HandlerSlot(30)->get()->enabled = true;
  RaiseScriptEvent2(30, 7, 8);
  EXPECT_EQ(fx_.Int("a"), 34);
}

TEST_F(SchedulerTest, HandlerRaisedDuringExclusivePhaseRunsOnTheNextTick) {
  Load("var a, b; starting begin ExclusiveOn; Wait(2); ExclusiveOff; end;"
       "on Contact(s1, s2) do a := s1;"
       "every 1 do begin b := b + 1; enable; end;");
  Tick(0);
  EXPECT_NE(s_.exclusive, nullptr);
  Tick(1);
  RaiseScriptEvent2(30, 9, 0);
  EXPECT_EQ(fx_.Int("a"), 0);  // created, not run
  Tick(2);                      // the wait ends, the phase ends within this tick's walk
  EXPECT_EQ(s_.exclusive, nullptr);
  EXPECT_EQ(fx_.Int("b"), 0);   // no periodic procedure during the phase
  Tick(3);
  EXPECT_EQ(fx_.Int("a"), 9);
  EXPECT_EQ(fx_.Int("b"), 1);
}

TEST_F(SchedulerTest, ThreadThatNeverWaitsIsStoppedAfterTheCountedBound) {
  EXPECT_GE(kThreadInstructionLimit, 100'000'000);
  Load("var a, b; starting begin repeat a := a + 1; until false; end;"
       "every 1 do begin b := b + 1; enable; end;");
  s_.instructionLimit = 10000;
  static std::string warned;
  warned.clear();
  fx_.rt().hooks.warning = [](TScriptRuntime&, const TScriptThread&, const std::string& text) { warned += text; };
  Tick(0);
  EXPECT_NE(warned.find("thread stopped after 10000 instructions in one tick without waiting"), std::string::npos)
      << warned;
  EXPECT_GT(fx_.Int("a"), 1000);
  EXPECT_TRUE(s_.threads.empty());  // stopped and removed; the tick ended
  const int32_t a = fx_.Int("a");
  Tick(1);
  EXPECT_EQ(fx_.Int("a"), a);
  EXPECT_EQ(fx_.Int("b"), 1);
}

// The bound covers the whole tick: runaway threads are stopped one a tick, each after the same
// counted number of instructions, and the threads that did not get their turn run on later ticks.
TEST_F(SchedulerTest, AllThreadsOfATickShareOneCountedBudget) {
  Load("var b, c, d; starting d := 1;"
       "on Contact(s1, s2) do repeat c := c + 1; until false;"
       "every 1 do begin b := b + 1; enable; end;");
  s_.instructionLimit = 10000;
  static std::vector<std::string> warned;
  warned.clear();
  fx_.rt().hooks.warning = [](TScriptRuntime&, const TScriptThread&, const std::string& text) { warned.push_back(text); };
  Tick(0);
  for (int32_t i = 0; i < 3; ++i) RaiseScriptEvent2(30, 1, 2);
  // The starting block took a few instructions of the tick: the first runaway had the rest.
  ASSERT_EQ(warned.size(), 1u);
  EXPECT_NE(warned[0].find("thread stopped without waiting when the script had run 10000 instructions in one tick"),
            std::string::npos)
      << warned[0];
  const int32_t first = fx_.Int("c");
  EXPECT_GT(first, 1000);
  Tick(1);
  ASSERT_EQ(warned.size(), 2u);
  EXPECT_NE(warned[1].find("thread stopped after 10000 instructions in one tick without waiting"), std::string::npos);
  const int32_t whole = fx_.Int("c") - first;
  EXPECT_GT(whole, first);
  EXPECT_LE(whole, 10000);
  EXPECT_EQ(fx_.Int("b"), 0);
  Tick(2);
  EXPECT_EQ(warned.size(), 3u);
  EXPECT_EQ(fx_.Int("c"), first + 2 * whole);
  EXPECT_EQ(fx_.Int("b"), 0);
  Tick(3);  // the periodic threads of ticks 1 to 3 all run now
  EXPECT_EQ(warned.size(), 3u);
  EXPECT_EQ(fx_.Int("b"), 3);
  EXPECT_TRUE(s_.threads.empty());
}

// Thousands of periodic procedures: the records of ended threads serve the next ones.
TEST_F(SchedulerTest, ManyPeriodicProceduresReuseTheirThreadRecords) {
  std::string text = "var a;";
  for (int32_t i = 0; i < 300; ++i) text += "every 1 do begin a := a + 1; enable; end;";
  Load(text);
  Tick(0);
  Tick(1);
  EXPECT_EQ(fx_.Int("a"), 300);
  EXPECT_EQ(s_.spareThreads.size(), 300u);
  const TScriptThread* reused = s_.spareThreads.front().get();
  Tick(2);
  EXPECT_EQ(fx_.Int("a"), 600);
  EXPECT_EQ(s_.spareThreads.size(), 300u);
  bool found = false;
  for (const auto& t : s_.spareThreads) found = found || t.get() == reused;
  EXPECT_TRUE(found);
}

TEST_F(SchedulerTest, DWaitEndsAtOnceWhenTheDialogueIsSkipped) {
  Load("var a, r; starting begin r := DWait(50); a := 1; end;"
       "on EndTheMissionRaised do begin r := DWait(5); a := 2; end;");
  Tick(0);
  EXPECT_EQ(fx_.Int("a"), 0);
  s_.dialogueSkipped = true;
  Tick(1);
  EXPECT_EQ(fx_.Int("a"), 1);
  RaiseScriptEvent0(21);
  EXPECT_EQ(fx_.Int("a"), 2);
  EXPECT_EQ(fx_.Int("r"), -1);
}

TEST_F(SchedulerTest, SpeechWaitLastsTheSoundsLengthThenTheDelay) {
  Load("var a; starting a := 1;");
  s_.hooks.speechTicks = [](uint32_t handle) { return static_cast<int32_t>(handle); };
  s_.speechDelay = 2;
  TScriptThread& t = NewScriptThread(s_);
  t.alive = true;
  t.waitKind = 3;
  t.waitCounter = 5;
  t.waitHandle = 4;
  std::vector<int> kinds;
  for (int i = 0; i < 12; ++i) {
    UpdateScriptWaits(s_);
    kinds.push_back(t.waitKind);
  }
  // 5 ticks of kind 3, 4 of the sound, 2 of the delay.
  EXPECT_EQ(kinds, (std::vector<int>{3, 3, 3, 3, 2, 2, 2, 2, 1, 1, 0, 0}));
}

}  // namespace
}  // namespace zk::test
