/*
 * Exercises the fixed-size element lists, the bounded history and the mutex that asserts on
 * misuse. The list tests separate an element's position, which shifts on deletion, from its slot
 * and address, which stay put; code that holds a pointer while another thread adds elements
 * depends on this. The history tests fill the ring past its size and read back what is left. The
 * mutex test checks refusals first, then uses a second thread to show that a lock on a held mutex
 * really blocks.
 */
#include "engine/foundation/PMultiDatStr.h"

#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "engine/foundation/SAssert.h"

namespace zk {
namespace {

struct Order {
  int32_t Tick;
  char Text[12];
};

// Get hands out an untyped pointer, so this is valid only for lists created with sizeof(Order).
// The position is the place in list order, not the slot.
int32_t TickAt(const TStaticList& list, int32_t position) {
  return static_cast<Order*>(list.Get(position))->Tick;
}

TEST(StaticList, FreedSlotsAreReusedWhileOrderIsKept) {
  TTickList list("Commands", sizeof(Order), 200);
  for (int32_t t = 1; t <= 3; ++t) {
    Order o{t, "x"};
    list.Add(&o);
  }
  // Element 2, at position 1. Its address is compared again once the deletion has moved it to
  // position 0.
  void* second = list.Get(1);
  list.Delete(0);
  EXPECT_EQ(list.Get(0), second);  // positions move down, addresses stay
  Order fourth{4, "y"};
  list.Append(&fourth);
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(TickAt(list, 0), 2);
  EXPECT_EQ(TickAt(list, 2), 4);
  EXPECT_EQ(list.SlotOf(2), 0);  // the fourth went into the first slot
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  // After Clear the slots are handed out from the start again, so the first element is back in
  // slot 0.
  list.Add(&fourth);
  EXPECT_EQ(list.SlotOf(0), 0);
}

TEST(StaticList, GrowingKeepsEveryAddress) {
  // A requested capacity of 0 still gives 16 places. The 17th element raises it to 32, and the 200
  // after that force more growth while the first 16 addresses must hold.
  TStaticList list("Grow", sizeof(Order), 0);
  EXPECT_EQ(list.Capacity(), 16);
  std::vector<void*> addresses;
  for (int32_t t = 0; t < 16; ++t) {
    Order o{t, "z"};
    list.Add(&o);
    addresses.push_back(list.Get(t));
  }
  Order o{16, "z"};
  list.Add(&o);
  EXPECT_EQ(list.Capacity(), 32);
  for (int32_t t = 0; t < 200; ++t) list.Add(&o);
  for (int32_t t = 0; t < 16; ++t) {
    EXPECT_EQ(list.Get(t), addresses[t]);
    EXPECT_EQ(TickAt(list, t), t);
  }
}

TEST(StaticList, IndexErrorsNameTheList) {
  TTickList list("Commands", 4, 0);
  // Turns the outcome of a call into text: the exception's message, or "no error" when nothing was
  // thrown. Other exception types pass through and fail the test.
  auto message = [&](auto call) {
    try {
      call();
    } catch (const std::out_of_range& e) {
      return std::string(e.what());
    }
    return std::string("no error");
  };
  EXPECT_EQ(message([&] { list.Get(-1); }), "Commands: Invalid index : -1 in GET");
  // Items reports its error as GET, the same as Get does.
  EXPECT_EQ(message([&] { list.Items(0); }), "Commands: Invalid index : 0 in GET");
  EXPECT_EQ(message([&] { list.Delete(0); }), "Commands: Invalid index : 0 in DELETE");
}

// A reader thread keeps a pointer to an element while the owner adds many more under the lock.
TEST(StaticList, ElementsStayValidForOtherThreads) {
  TStaticList list("Shared", sizeof(Order), 1);
  TMutex lock;
  Order first{99, "keep"};
  list.Add(&first);
  auto* held = static_cast<Order*>(list.Get(0));
  std::thread writer([&] {
    for (int32_t t = 0; t < 5000; ++t) {
      Order o{t, "w"};
      lock.Lock();
      list.Add(&o);
      lock.Unlock();
    }
  });
  int32_t sum = 0;
  // The reads take no lock on purpose: adding elements must neither move nor rewrite this one.
  // Each read that finds 99 adds 1, so a single bad read lowers the sum.
  for (int i = 0; i < 5000; ++i) sum += held->Tick == 99;
  writer.join();
  EXPECT_EQ(sum, 5000);
  // Get is called only after the join, when no other thread is changing the list.
  EXPECT_EQ(list.Get(0), held);
}

TEST(TickHist, KeepsTheLastRecords) {
  TTickHist hist(3, "CommandsHist");
  std::vector<bool> overwritten;
  // Add returns true when it had to overwrite. With room for 3, records 4 and 5 do so, which
  // leaves 3, 4 and 5, oldest first; item k therefore holds record k + 3.
  for (int32_t i = 1; i <= 5; ++i) overwritten.push_back(hist.Add(i, i * 10, -i, "r" + std::to_string(i)));
  EXPECT_EQ(overwritten, (std::vector<bool>{false, false, false, true, true}));
  ASSERT_EQ(hist.Count(), 3);
  for (int32_t k = 0; k < 3; ++k) {
    const TickHistRecord* r = hist.GetItem(k);
    EXPECT_EQ(r->First, k + 3);
    EXPECT_EQ(r->Second, (k + 3) * 10);
    EXPECT_EQ(r->Third, -(k + 3));
    EXPECT_EQ(r->Flag, 0);
    EXPECT_EQ(r->Text, "r" + std::to_string(k + 3));
  }
  try {
    hist.GetItem(3);
    FAIL();
  } catch (const std::out_of_range& e) {
    EXPECT_STREQ(e.what(), "CommandsHist: Invalid GetItem index.");
  }
  hist.Add(0, 0, 0, std::string(300, 'a'));
  // The newest record is the last item, and its 300 characters were cut to 255.
  EXPECT_EQ(hist.GetItem(2)->Text.size(), 255u);
  hist.Clear();
  EXPECT_EQ(hist.Count(), 0);
  EXPECT_THROW(hist.GetItem(0), std::out_of_range);
  TTickHist none(0, "none");
  // With no room at all the record is dropped, and Add reports that with true.
  EXPECT_TRUE(none.Add(1, 2, 3, "dropped"));
  EXPECT_EQ(none.Count(), 0);
}

TEST(Mutex, RefusesDoubleLockAndStrayUnlock) {
  TMutex m;
  EXPECT_THROW(m.Unlock(), EAssertionFailed);
  m.Lock();
  EXPECT_THROW(m.Lock(), EAssertionFailed);
  EXPECT_TRUE(m.Held());
  // The mutex is held here, but by the main thread; only the holder may unlock it. The refused
  // calls leave it held, so the Unlock after the join still works.
  std::thread other([&] { EXPECT_THROW(m.Unlock(), EAssertionFailed); });
  other.join();
  m.Unlock();
  EXPECT_FALSE(m.Held());
  // Another thread waits until the holder lets go.
  m.Lock();
  std::atomic<bool> got{false};
  std::atomic<pid_t> waiterId{0};
  std::thread waiter([&] {
    // Stored before the call to Lock, so the main thread can look up this thread's state while it
    // waits. Until then the id is 0, which asleep reads as not started.
    waiterId = pid_t(syscall(SYS_gettid));
    m.Lock();
    got = true;
    m.Unlock();
  });
  // Whatever a check below finds, the waiter is let in and joined: a thread left joinable would
  // end the whole test program, and the tests after this one with it.
  struct TLetIn {
    TMutex& m;
    std::thread& waiter;
    // On the normal path the waiter is already joined and nothing happens here. Otherwise the
    // mutex is released first, since joining a blocked waiter would hang. Unlock throws if this
    // thread no longer holds the mutex, and that must not escape a destructor.
    ~TLetIn() {
      if (!waiter.joinable()) return;
      try {
        m.Unlock();
      } catch (const EAssertionFailed&) {
      }
      waiter.join();
    }
  } letIn{m, waiter};
  // The waiter is seen asleep inside Lock (its task's state in /proc), or has wrongly got the lock.
  const auto asleep = [&] {
    const pid_t id = waiterId.load();
    if (id == 0) return false;
    std::ifstream stat("/proc/self/task/" + std::to_string(id) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The name in parentheses may itself contain spaces or ")", so the last ")" is searched for.
    // The state letter follows after one space, and 'S' means sleeping.
    const size_t close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'S';
  };
  // A limit, so that a waiter that neither sleeps nor gets the lock fails the check below instead
  // of hanging the run.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!got.load() && !asleep() && std::chrono::steady_clock::now() < give_up) std::this_thread::yield();
  EXPECT_TRUE(got.load() || asleep()) << "the waiting thread never blocked";
  EXPECT_FALSE(got.load()) << "a second thread got the mutex while it was held";
  m.Unlock();
  waiter.join();
  EXPECT_TRUE(got.load());
}

}  // namespace
}  // namespace zk
