/*
 * Checks the clock, the events, the thread ids, the re-entrant lock and the named lock that other
 * programs can see. SetClock replaces the time source for the whole process, so the clock test has
 * to put the real one back before its own clock goes out of scope. The named lock is tested with
 * real files in a temporary folder.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/clock/Clock.h"
#include "platform/thread/Thread.h"

namespace zk {
namespace {

TEST(Clock, MonotonicAndInjectable) {
  const uint64_t a = MonotonicMs();
  SleepMs(2);
  // One millisecond less than the sleep is allowed, for rounding.
  EXPECT_GE(MonotonicMs(), a + 1);
  TTestClock test(1000);
  SetClock(&test);
  EXPECT_EQ(MonotonicMs(), 1000u);
  test.Advance(35);
  EXPECT_EQ(MonotonicMs(), 1035u);
  test.Set(0x100000005ull);
  // The tick count keeps the low 32 bits: 0x100000005 becomes 5.
  EXPECT_EQ(TickCountMs(), 5u);
  SetClock(nullptr);
  EXPECT_GE(MonotonicMs(), a);
  EXPECT_LT(TimeOfDayMs(), 86400000u);
}

TEST(Event, ManualAndAutomaticReset) {
  TEvent manual(true, false);
  EXPECT_FALSE(manual.Wait(1));
  manual.Set();
  EXPECT_TRUE(manual.Wait(0));
  EXPECT_TRUE(manual.Wait(0));
  manual.Reset();
  EXPECT_FALSE(manual.IsSet());

  TEvent automatic(false, true);
  EXPECT_TRUE(automatic.Wait(0));
  // The first successful wait used up the signal.
  EXPECT_FALSE(automatic.Wait(0));

  std::atomic<int> woken{0};
  std::thread t = StartThread("zk-waiter", [&] {
    if (automatic.Wait()) ++woken;
  });
  // Set may come before the thread waits; the event then stays set until that wait takes it, so no
  // delay is needed.
  automatic.Set();
  t.join();
  EXPECT_EQ(woken.load(), 1);
}

TEST(Thread, IdsDifferPerThread) {
  const uint64_t mine = CurrentThreadId();
  EXPECT_EQ(mine, CurrentThreadId());
  uint64_t other = 0;
  std::thread([&] { other = CurrentThreadId(); }).join();
  EXPECT_NE(other, mine);
  TCriticalSection section;
  section.Enter();
  EXPECT_TRUE(section.TryEnter());  // the holder may enter again
  section.Leave();
  section.Leave();
}

// The named lock is a real lock while held, and the last holder leaves no file behind, also when
// an earlier program ended without removing its file.
TEST(NamedInstance, TheLastHolderRemovesTheLockFile) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("zk_named_instance_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::filesystem::path file = dir / "Test_Instance.lock";
  {
    TNamedInstance first("Test_Instance", dir.string());
    EXPECT_FALSE(first.AlreadyExisted());
    EXPECT_TRUE(std::filesystem::exists(file));
    {
      TNamedInstance second("Test_Instance", dir.string());
      EXPECT_TRUE(second.AlreadyExisted());
    }
    EXPECT_TRUE(std::filesystem::exists(file));  // the first still holds it
    // Locals go in reverse order, so first is the last holder and removes the file.
    TNamedInstance third("Test_Instance", dir.string());
    EXPECT_TRUE(third.AlreadyExisted());
  }
  EXPECT_FALSE(std::filesystem::exists(file));
  std::ofstream(file) << "left by a program that was killed";
  {
    TNamedInstance after("Test_Instance", dir.string());
    // A file left behind without a holder does not count as an instance.
    EXPECT_FALSE(after.AlreadyExisted());
  }
  EXPECT_FALSE(std::filesystem::exists(file));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace zk
