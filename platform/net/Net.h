// Datagram transport: the 16-byte socket address of the game's protocol, a transport interface
// with a POSIX UDP socket behind it (one socket, `poll` on it and on a wake event, no reader
// threads), an IPX transport that cannot open on this system, a wrapper that loses, delays,
// duplicates and reorders datagrams for tests, an in-process network for tests, and the event
// loop (`TSockThread`) that hands every datagram and every tick to its owner.
#pragma once
#include "platform/clock/Clock.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace zk::net {

constexpr uint16_t kFamilyNone = 0;
constexpr uint16_t kFamilyIpv4 = 2;
constexpr uint16_t kFamilyIpx = 6;
constexpr uint16_t kGamePort = 27963;
// The largest datagram a receive takes; longer ones are cut.
constexpr size_t kMaxDatagram = 2000;

// The address record as it travels inside payloads: family (uint16, little-endian), then for IPv4
// the port (big-endian) and the four address bytes, for IPX the network (4), the node (6) and the
// socket (big-endian); every byte behind the address proper is zero, so that two addresses are
// equal exactly when their 16 bytes are.
struct TSockAddr {
  uint8_t bytes[16] = {};

  uint16_t Family() const { return static_cast<uint16_t>(bytes[0] | bytes[1] << 8); }
  uint16_t Port() const;  // host order; IPv4 port or IPX socket
  bool IsNone() const { return Family() == kFamilyNone; }
  bool operator==(const TSockAddr& o) const;
  bool operator!=(const TSockAddr& o) const { return !(*this == o); }
  bool operator<(const TSockAddr& o) const;

  static TSockAddr Ipv4(uint8_t a, uint8_t b, uint8_t c, uint8_t d, uint16_t port);
  static TSockAddr Ipx(const uint8_t network[4], const uint8_t node[6], uint16_t socket);
  // The four IPv4 address bytes (zero for another family).
  uint32_t Ipv4Bytes() const;
};

bool IsIpv4Address(const TSockAddr& a);
bool IsIpxAddress(const TSockAddr& a);
bool SameAddress(const TSockAddr& a, const TSockAddr& b);
// Reads an address field; false for an unknown family or a non-zero tail.
bool ReadSockAddr(const uint8_t in[16], TSockAddr& out);
// "192.168.0.5", "00A0241B2C3D" (the node of an IPX address); with port ":27963" is appended;
// empty for no address; `text` unchanged for another family.
void FormatSockAddr(const TSockAddr& a, bool withPort, std::string& text);
std::string FormatSockAddr(const TSockAddr& a, bool withPort);
// "IPX/SPX" or "TCP/IP"; `text` unchanged for another family.
void AddressFamilyName(const TSockAddr& a, std::string& text);
// "a.b.c.d" or "a.b.c.d:port" (the port defaults to `port`); false for anything else.
bool ParseIpv4Address(const std::string& text, uint16_t port, TSockAddr& out);

// A run that must not reach the network (the tests, which set the environment variable
// ZK_LOOPBACK_ONLY) keeps every UDP datagram on this machine: one to an address outside
// 127.0.0.0/8, a broadcast among them, is held back, counted, and the first such address is told
// on the error output.
bool LoopbackOnly();
void SetLoopbackOnly(bool on);
// The datagrams held back so far; the address of the first one in `first` (when not null).
uint64_t HeldBackDatagrams(std::string* first = nullptr);

// What a wait ended with.
enum class TWaitResult { Data, Woken, TimedOut };

class ITransport {
 public:
  virtual ~ITransport() = default;
  // Binds to the port (0: one the system picks). False when the socket cannot be opened or bound.
  virtual bool Open(uint16_t port) = 0;
  virtual void Close() = 0;
  // The address others reach this transport at (127.0.0.1 and the bound port for UDP).
  virtual TSockAddr LocalAddress() const = 0;
  // Sends one datagram; false when it was dropped (unknown family, not open, system error).
  virtual bool Send(const TSockAddr& to, const void* data, size_t size) = 0;
  // Takes one waiting datagram without blocking: its size, or -1 when none waits.
  virtual int Receive(TSockAddr& from, void* buffer, size_t capacity) = 0;
  // Waits until a datagram waits, Wake is called or the time is up.
  virtual TWaitResult Wait(int timeoutMs) = 0;
  // Ends a Wait at once (any thread).
  virtual void Wake() = 0;
};

// A UDP socket bound to every interface, broadcast enabled, with an event that ends a wait.
class TUdpTransport : public ITransport {
 public:
  TUdpTransport();
  ~TUdpTransport() override;
  bool Open(uint16_t port) override;
  void Close() override;
  TSockAddr LocalAddress() const override { return local_; }
  bool Send(const TSockAddr& to, const void* data, size_t size) override;
  int Receive(TSockAddr& from, void* buffer, size_t capacity) override;
  TWaitResult Wait(int timeoutMs) override;
  void Wake() override;

 private:
  int socket_ = -1;
  int wakeEvent_ = -1;
  TSockAddr local_;
};

// IPX has no socket on this system: the transport never opens, and the game runs on UDP alone.
class TIpxTransport : public ITransport {
 public:
  bool Open(uint16_t) override { return false; }
  void Close() override {}
  TSockAddr LocalAddress() const override { return {}; }
  bool Send(const TSockAddr&, const void*, size_t) override { return false; }
  int Receive(TSockAddr&, void*, size_t) override { return -1; }
  TWaitResult Wait(int) override { return TWaitResult::TimedOut; }
  void Wake() override {}
};

// The faults a test injects into the datagrams one transport sends.
struct TNetFaults {
  double loss = 0;         // share of datagrams lost
  double duplicate = 0;    // share sent twice
  uint32_t delayMinMs = 0;  // each copy is held back a time in this range, so
  uint32_t delayMaxMs = 0;  // that a spread reorders datagrams
  uint32_t seed = 1;
};

// Wraps a transport and applies the faults to what it sends. Held-back datagrams go out from
// Send, Receive and Wait once their time has come (Wait ends in time for the next one).
class TFaultyTransport : public ITransport {
 public:
  TFaultyTransport(std::unique_ptr<ITransport> inner, const TNetFaults& faults, IClock* clock);
  bool Open(uint16_t port) override { return inner_->Open(port); }
  void Close() override { inner_->Close(); }
  TSockAddr LocalAddress() const override { return inner_->LocalAddress(); }
  bool Send(const TSockAddr& to, const void* data, size_t size) override;
  int Receive(TSockAddr& from, void* buffer, size_t capacity) override;
  TWaitResult Wait(int timeoutMs) override;
  void Wake() override { inner_->Wake(); }
  // Sends every held-back datagram whose time has come.
  void Flush();
  // Stops sending anything at all (a machine that vanished).
  void Cut() { cut_ = true; }

 private:
  struct THeld {
    uint64_t due;
    uint64_t order;
    TSockAddr to;
    std::vector<uint8_t> data;
  };
  uint64_t Now() const { return clock_ ? clock_->NowMs() : MonotonicMs(); }

  std::unique_ptr<ITransport> inner_;
  TNetFaults faults_;
  IClock* clock_;
  std::mt19937 random_;
  std::vector<THeld> held_;
  uint64_t order_ = 0;
  bool cut_ = false;
  std::mutex lock_;
};

// An in-process network of transports at 127.0.0.1: every datagram arrives at once and in order
// (faults come from TFaultyTransport around the transports). Port 27963 is bound like any
// other; a datagram to 255.255.255.255 reaches every transport bound to its port.
class TVirtualNet {
 public:
  std::unique_ptr<ITransport> MakeTransport();
  // Delivers a datagram to the port of `to` as if `from` had sent it (a forged sender address,
  // which a real network lets anybody send).
  void Inject(const TSockAddr& from, const TSockAddr& to, const void* data, size_t size);
  // Datagrams handed to the network so far, and their bytes.
  uint64_t Datagrams() const { return datagrams_; }
  uint64_t Bytes() const { return bytes_; }

 private:
  class TPort;
  friend class TPort;
  struct TQueued {
    TSockAddr from;
    std::vector<uint8_t> data;
  };
  std::mutex lock_;
  std::map<uint16_t, TPort*> ports_;
  uint16_t nextPort_ = 40000;
  uint64_t datagrams_ = 0, bytes_ = 0;
};

// The event loop over one transport: OnStart once it is open, then OnReceive for every datagram
// in arrival order and OnTick every tick interval (at once on Wake), OnStop before it closes.
// Run either on a thread of its own (Start) or stepped by the caller (Open, then Pump).
class TSockThread {
 public:
  TSockThread(std::unique_ptr<ITransport> transport, uint32_t tickMs, IClock* clock = nullptr);
  virtual ~TSockThread();
  TSockThread(const TSockThread&) = delete;
  TSockThread& operator=(const TSockThread&) = delete;

  // Opens the transport and calls OnStart; false (failed) when it cannot be opened.
  bool Open(uint16_t port);
  // Opens and runs the loop on a thread of its own; false when the transport cannot be opened.
  bool Start(uint16_t port);
  // Ends the loop (OnStop still sends) and closes the transport; returns once the thread ended.
  void Stop();
  // The next OnTick runs at once.
  void Wake();
  // One round without waiting: every waiting datagram, then the tick when it is due.
  void Pump();

  bool Send(const TSockAddr& to, const void* data, size_t size);
  TSockAddr LocalAddress() const { return transport_->LocalAddress(); }
  bool Failed() const { return failed_; }
  bool Running() const { return running_; }
  uint64_t Now() const { return clock_ ? clock_->NowMs() : MonotonicMs(); }
  uint32_t TickInterval() const { return tickMs_; }
  ITransport& Transport() { return *transport_; }

  // Reception and ticks can be held back (a host that is filled before it runs).
  std::atomic<bool> receiveEnabled{true};
  std::atomic<bool> tickEnabled{true};
  // Traffic counters.
  std::atomic<uint64_t> bytesSent{0}, bytesReceived{0}, datagramsSent{0}, datagramsReceived{0};

 protected:
  virtual void OnReceive(const TSockAddr& from, const uint8_t* data, size_t size) = 0;
  virtual void OnTick() {}
  virtual void OnStart() {}
  virtual void OnStop() {}

 private:
  void Loop();
  void DrainReceived();

  std::unique_ptr<ITransport> transport_;
  uint32_t tickMs_;
  IClock* clock_;
  bool failed_ = false;
  std::atomic<bool> running_{false};
  std::atomic<bool> stop_{false};
  std::atomic<bool> woken_{false};
  uint64_t lastTick_ = 0;
  bool ticked_ = false;
  std::thread thread_;
};

}  // namespace zk::net
