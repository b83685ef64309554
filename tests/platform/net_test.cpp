// The datagram transport: address texts and fields, a real UDP socket on the loopback, the wake
// event, the event loop's stop, the IPX transport that cannot open, and the injected faults.
#include "platform/net/Net.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <chrono>
#include <thread>
#include <vector>

namespace zk::net {
namespace {

TEST(NetAddress, TextsOfAddresses) {
  const uint8_t network[4] = {1, 2, 3, 4};
  const uint8_t node[6] = {0x00, 0xA0, 0x24, 0x1B, 0x2C, 0x3D};
  struct TCase {
    TSockAddr a;
    bool withPort;
    const char* text;
  };
  // An IPX text shows the six node bytes in hex and leaves the network number out. An address
  // without a family gives an empty text even when the port is asked for.
  const TCase cases[] = {
      {TSockAddr::Ipv4(10, 0, 0, 7, 27963), true, "10.0.0.7:27963"},
      {TSockAddr::Ipv4(10, 0, 0, 7, 27963), false, "10.0.0.7"},
      {TSockAddr::Ipx(network, node, 27963), true, "00A0241B2C3D:27963"},
      {TSockAddr::Ipx(network, node, 27963), false, "00A0241B2C3D"},
      {TSockAddr(), true, ""},
  };
  for (const TCase& c : cases) EXPECT_EQ(FormatSockAddr(c.a, c.withPort), c.text);
  TSockAddr odd;
  // Neither known family has this number, so the overloads that fill a string leave the caller's
  // text as it was.
  odd.bytes[0] = 9;
  std::string text = "kept";
  FormatSockAddr(odd, true, text);
  EXPECT_EQ(text, "kept");
  AddressFamilyName(odd, text);
  EXPECT_EQ(text, "kept");
  AddressFamilyName(TSockAddr::Ipx(network, node, 1), text);
  EXPECT_EQ(text, "IPX/SPX");
  AddressFamilyName(TSockAddr::Ipv4(1, 2, 3, 4, 5), text);
  EXPECT_EQ(text, "TCP/IP");
}

TEST(NetAddress, FieldsAreWrittenByteByByte) {
  const TSockAddr a = TSockAddr::Ipv4(192, 168, 0, 5, 27963);
  // The family is stored low byte first but the port high byte first: 27963 is 0x6D3B and becomes
  // 0x6D, 0x3B. The last eight bytes are padding and must be zero to be read back.
  const uint8_t expected[16] = {2, 0, 0x6D, 0x3B, 192, 168, 0, 5, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(std::vector<uint8_t>(a.bytes, a.bytes + 16), std::vector<uint8_t>(expected, expected + 16));
  TSockAddr back;
  ASSERT_TRUE(ReadSockAddr(expected, back));
  EXPECT_EQ(back, a);
  uint8_t tail[16];
  std::copy(expected, expected + 16, tail);
  tail[15] = 1;
  EXPECT_FALSE(ReadSockAddr(tail, back)) << "a tail that is not zero";
  // The tail is made zero again so that only the family byte can cause the next refusal.
  tail[15] = 0;
  tail[0] = 23;
  EXPECT_FALSE(ReadSockAddr(tail, back)) << "an unknown family";

  TSockAddr parsed;
  EXPECT_TRUE(ParseIpv4Address("127.0.0.1", 27963, parsed));
  EXPECT_EQ(parsed, TSockAddr::Ipv4(127, 0, 0, 1, 27963));
  // A port in the text wins over the default passed as the second argument.
  EXPECT_TRUE(ParseIpv4Address("10.1.2.3:400", 27963, parsed));
  EXPECT_EQ(parsed.Port(), 400);
  for (const char* bad : {"", "1.2.3", "1.2.3.256", "1.2.3.4:", "1.2.3.4:70000", "a.b.c.d", "1.2.3.4x"})
    EXPECT_FALSE(ParseIpv4Address(bad, 1, parsed)) << bad;
}

TEST(NetUdp, DatagramsArriveInOrderAndAWakeEndsTheWait) {
  TUdpTransport a, b;
  // Port 0 lets the system choose a free port, so the test cannot collide with a port in use. The
  // real number is then read from LocalAddress.
  ASSERT_TRUE(a.Open(0));
  ASSERT_TRUE(b.Open(0));
  EXPECT_EQ(b.LocalAddress().Ipv4Bytes(), 0x7F000001u);
  EXPECT_NE(b.LocalAddress().Port(), 0);
  for (uint8_t i = 1; i <= 3; ++i) ASSERT_TRUE(a.Send(b.LocalAddress(), &i, 1));
  ASSERT_EQ(b.Wait(1000), TWaitResult::Data);
  std::vector<uint8_t> got;
  // Data promises only that something can be read, so the loop polls until all three bytes are in,
  // waits briefly when the socket is empty, and gives up after 100 tries instead of hanging.
  for (int tries = 0; tries < 100 && got.size() < 3; ++tries) {
    uint8_t byte = 0;
    TSockAddr from;
    if (b.Receive(from, &byte, 1) == 1) {
      got.push_back(byte);
      EXPECT_EQ(from, a.LocalAddress());
    } else {
      b.Wait(10);
    }
  }
  EXPECT_EQ(got, (std::vector<uint8_t>{1, 2, 3}));
  TSockAddr from;
  uint8_t byte;
  // With the queue drained, Receive returns -1 instead of blocking.
  EXPECT_EQ(b.Receive(from, &byte, 1), -1);
  // The wake comes before the wait and must be remembered: a wait that starts later still ends as
  // Woken.
  b.Wake();
  EXPECT_EQ(b.Wait(5000), TWaitResult::Woken);
  EXPECT_FALSE(a.Send(TSockAddr(), &byte, 1)) << "no address";

  // A port that another socket holds cannot be bound again.
  TUdpTransport c;
  EXPECT_FALSE(c.Open(b.LocalAddress().Port()));
}

TEST(NetUdp, IpxHasNoSocketHere) {
  TIpxTransport ipx;
  EXPECT_FALSE(ipx.Open(kGamePort));
}

// Counts the loop's callbacks. They run on the loop's thread while the test reads the counters,
// hence the atomics.
class TCountingLoop : public TSockThread {
 public:
  using TSockThread::TSockThread;
  // The thread has to end here, while the counters and overrides still exist; by the time the base
  // destructor runs they are gone.
  ~TCountingLoop() override { Stop(); }
  std::atomic<int> ticks{0}, received{0};
  std::atomic<bool> stopped{false};

 protected:
  void OnReceive(const TSockAddr&, const uint8_t*, size_t) override { received += 1; }
  void OnTick() override { ticks += 1; }
  void OnStop() override { stopped = true; }
};

TEST(NetLoop, TicksWakesAndAPromptStop) {
  // The tick period of ten seconds is far longer than the test should take, so a second tick can
  // come only from Wake.
  TCountingLoop loop(std::make_unique<TUdpTransport>(), 10000);
  ASSERT_TRUE(loop.Start(0));
  // Polls for at least a second (500 sleeps of 2 ms) and returns silently when time runs out; the
  // expectation after each call reports the failure.
  auto waitFor = [](auto done) {
    for (int i = 0; i < 500 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  };
  waitFor([&] { return loop.ticks >= 1; });
  EXPECT_EQ(loop.ticks, 1) << "the first tick falls due at once";
  loop.Wake();
  waitFor([&] { return loop.ticks >= 2; });
  EXPECT_EQ(loop.ticks, 2);
  TUdpTransport sender;
  ASSERT_TRUE(sender.Open(0));
  const uint8_t byte = 7;
  for (int i = 0; i < 3; ++i) sender.Send(loop.LocalAddress(), &byte, 1);
  waitFor([&] { return loop.received >= 3; });
  EXPECT_EQ(loop.received, 3);
  EXPECT_EQ(loop.ticks, 2) << "datagrams do not bring the next tick forward";
  const auto start = std::chrono::steady_clock::now();
  // The loop is waiting for a tick that is seconds away, so finishing within one second shows that
  // Stop interrupts the wait.
  loop.Stop();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  EXPECT_TRUE(loop.stopped);
}

// A transport whose every wait ends early without a datagram or a wake (a held datagram that
// came due, a signal): each one lets 1 ms of the test clock pass. At `limitMs` it waits for the
// loop's stop.
class TEarlyWakeTransport : public ITransport {
 public:
  TEarlyWakeTransport(TTestClock& clock, uint64_t limitMs) : clock_(clock), limitMs_(limitMs) {}
  bool Open(uint16_t) override { return true; }
  void Close() override {}
  TSockAddr LocalAddress() const override { return TSockAddr::Ipv4(127, 0, 0, 1, 1); }
  bool Send(const TSockAddr&, const void*, size_t) override { return true; }
  int Receive(TSockAddr&, void*, size_t) override { return -1; }
  TWaitResult Wait(int) override {
    if (clock_.NowMs() < limitMs_) {
      clock_.Advance(1);
      return TWaitResult::TimedOut;
    }
    std::unique_lock<std::mutex> guard(lock_);
    reached_ = true;
    changed_.notify_all();
    // The predicate catches a Wake that came before this point. The five-second cap keeps the
    // thread from hanging if none comes.
    changed_.wait_for(guard, std::chrono::seconds(5), [&] { return woken_; });
    // Cleared so that one Wake ends one wait.
    woken_ = false;
    return TWaitResult::Woken;
  }
  void Wake() override {
    std::lock_guard<std::mutex> guard(lock_);
    woken_ = true;
    changed_.notify_all();
  }
  bool WaitUntilReached() {
    std::unique_lock<std::mutex> guard(lock_);
    return changed_.wait_for(guard, std::chrono::seconds(30), [&] { return reached_; });
  }

 private:
  // Held by reference, not owned: the clock must outlive the loop that owns this transport.
  TTestClock& clock_;
  uint64_t limitMs_;
  std::mutex lock_;
  std::condition_variable changed_;
  bool reached_ = false, woken_ = false;
};

TEST(NetLoop, WaitsThatEndEarlyBringNoTickForward) {
  TTestClock clock(0);
  auto transport = std::make_unique<TEarlyWakeTransport>(clock, 1000);
  // Taken before the move: the loop then owns the transport, and this reference stays valid as
  // long as the loop does.
  TEarlyWakeTransport& t = *transport;
  TCountingLoop loop(std::move(transport), 100, &clock);
  ASSERT_TRUE(loop.Start(0));
  ASSERT_TRUE(t.WaitUntilReached()) << "the loop never waited out a second of the clock";
  loop.Stop();
  // One at once, then one each 100 ms of the second.
  EXPECT_GE(loop.ticks, 10);
  // Ticks at 0, 100 and so on up to 900 make ten; the one due at 1000 may or may not run before
  // the stop. A tick for each early wait would give about a thousand.
  EXPECT_LE(loop.ticks, 11);
}

TEST(NetFaults, LossDuplicationAndDelayAsAsked) {
  TTestClock clock;
  TVirtualNet net;
  auto receiver = net.MakeTransport();
  ASSERT_TRUE(receiver->Open(0));
  // Drains the receiver, so each run of sendMany starts with an empty queue.
  auto count = [&] {
    int n = 0;
    uint8_t b[4];
    TSockAddr from;
    while (receiver->Receive(from, b, sizeof b) >= 0) ++n;
    return n;
  };
  // Sends 1000 datagrams through a faulty transport and returns how many arrived at once and how
  // many in total. The clock must advance before Flush, or datagrams held back would not be due
  // yet.
  auto sendMany = [&](const TNetFaults& f) {
    TFaultyTransport t(net.MakeTransport(), f, &clock);
    t.Open(0);
    const uint8_t byte = 1;
    for (int i = 0; i < 1000; ++i) t.Send(receiver->LocalAddress(), &byte, 1);
    const int now = count();
    clock.Advance(1000);
    t.Flush();
    return std::make_pair(now, now + count());
  };
  EXPECT_EQ(sendMany({}).first, 1000);
  const auto lost = sendMany({0.2, 0, 0, 0, 3});
  // The spread of 1000 draws at 0.2 is about 12.6, so a margin of 60 is over four times that.
  EXPECT_NEAR(lost.first, 800, 60);
  const auto doubled = sendMany({0, 1.0, 0, 0, 3});
  EXPECT_EQ(doubled.first, 2000);
  // The test clock stands still while sending, so with a delay of at least 100 ms nothing is due
  // at the first count.
  const auto delayed = sendMany({0, 0, 100, 200, 3});
  EXPECT_EQ(delayed.first, 0) << "held back";
  EXPECT_EQ(delayed.second, 1000);
}

}  // namespace
}  // namespace zk::net
