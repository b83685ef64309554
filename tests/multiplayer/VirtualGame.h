// Peers of one multiplayer game in one process on a virtual clock: every session is pumped, its
// datagrams go through an in-process network with the faults of the test, and each peer's game
// is a stand-in that takes tick after tick, gives its recorded orders, makes an order of the game
// itself now and then, and folds every executed order into its check value.
#pragma once
#include "engine/multiplayer/MSession.h"
#include "platform/net/Net.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zk::mp::test {

struct TVirtualPeer {
  std::unique_ptr<TMultiSession> session;
  int32_t tick = 1;  // the game's tick counter (the loading tick is behind it)
  uint32_t check = 2166136261u;
  std::map<int32_t, uint32_t> checks;  // every 20 ticks
  std::multimap<int32_t, std::string> orders;  // recorded orders by tick
  std::vector<TGameOrder> executed;
  // Virtual milliseconds from giving each own order to executing it.
  std::map<std::string, uint64_t> given;
  std::vector<uint64_t> orderDelays;
  bool crashed = false;
  std::string error;
  // A slow machine runs a tick at most every this many virtual milliseconds (0: up to four a step).
  uint32_t msPerTick = 0;
  uint64_t nextTickAt = 0;
};

// Loses what the test's filter picks of the datagrams a transport receives (a fault on the way
// to one machine alone), and lets the test rewrite what it sends (a hostile player's own machine).
class TFilteredTransport : public net::ITransport {
 public:
  using TFilter = std::function<bool(const TSockAddr& from, const uint8_t* data, size_t size)>;
  // Changes a datagram about to leave (true when it did; the datagram is then sealed anew).
  using TRewrite = std::function<bool(const TSockAddr& to, PacketRecord& r)>;
  TFilteredTransport(std::unique_ptr<net::ITransport> inner, TFilter lose, TRewrite rewrite = {}, TFilter loseSent = {})
      : inner_(std::move(inner)), lose_(std::move(lose)), rewrite_(std::move(rewrite)), loseSent_(std::move(loseSent)) {}
  bool Open(uint16_t port) override { return inner_->Open(port); }
  void Close() override { inner_->Close(); }
  TSockAddr LocalAddress() const override { return inner_->LocalAddress(); }
  bool Send(const TSockAddr& to, const void* data, size_t size) override {
    if (loseSent_ && loseSent_(to, static_cast<const uint8_t*>(data), size)) return true;
    PacketRecord r;
    if (!rewrite_ || !NetPacketReceive(r, static_cast<const uint8_t*>(data), size) || !rewrite_(to, r))
      return inner_->Send(to, data, size);
    NetPacketSeal(r);
    return inner_->Send(to, r.Bytes, static_cast<size_t>(r.Length()) + PacketHeaderSize);
  }
  int Receive(TSockAddr& from, void* buffer, size_t capacity) override {
    for (;;) {
      const int n = inner_->Receive(from, buffer, capacity);
      if (n < 0 || !lose_(from, static_cast<const uint8_t*>(buffer), static_cast<size_t>(n))) return n;
    }
  }
  net::TWaitResult Wait(int timeoutMs) override { return inner_->Wait(timeoutMs); }
  void Wake() override { inner_->Wake(); }

 private:
  std::unique_ptr<net::ITransport> inner_;
  TFilter lose_;
  TRewrite rewrite_;
  TFilter loseSent_;
};

class TVirtualGame {
 public:
  explicit TVirtualGame(int32_t peers, net::TNetFaults faults = {}, const std::string& password = {});

  // Host, joins, the lobby's confirmations, the start and the loading; false when the game did
  // not get going within the virtual time.
  bool StartGame();
  // Advances the clock by `ms` and lets every live peer work.
  void Step(uint32_t ms = 5);
  // Steps until every live peer has run `tick`; false when that takes more than `limitMs`.
  bool RunUntil(int32_t tick, uint64_t limitMs);
  bool StepUntil(const std::function<bool()>& done, uint64_t limitMs);

  TVirtualPeer& Peer(int32_t i) { return peers_[static_cast<size_t>(i)]; }
  int32_t Count() const { return static_cast<int32_t>(peers_.size()); }
  net::TVirtualNet& Net() { return net_; }
  uint64_t NowMs() { return clock_.NowMs(); }
  TTestClock& Clock() { return clock_; }
  // A transport on the network that belongs to no peer.
  std::unique_ptr<net::ITransport> Stranger() { return net_.MakeTransport(); }
  // The peer that waits longest for a silent host tells everybody the host is lost (the waiting
  // form's choice).
  bool abortSilentHost = true;
  // When set, a datagram of the type that peer `peer` receives is lost when this says so.
  std::function<bool(int32_t peer, uint8_t type)> loseReceived;
  // When set, a datagram of the type that peer `peer` sends is lost when this says so.
  std::function<bool(int32_t peer, uint8_t type)> loseSent;
  // When set, every datagram that peer `peer` sends (from its client or its host) passes through
  // it: a hostile player who rewrites what its machine sends, with the keys it holds by right.
  std::function<bool(int32_t peer, const TSockAddr& to, PacketRecord& r)> rewriteSent;
  // When set, the time the hosts take (their datagrams and ticks) is added to it, in ns.
  uint64_t* hostPumpNs = nullptr;
  // When set, called once every peer sees the loading begin, before any of them has loaded.
  std::function<void()> onLoading;
  // When set, called in the lobby once every peer has joined, before the start.
  std::function<void()> onLobby;

 private:
  void PlayPeer(TVirtualPeer& p);

  TTestClock clock_;
  net::TVirtualNet net_;
  net::TNetFaults faults_;
  uint32_t nextSeed_;
  std::vector<TVirtualPeer> peers_;
};


inline TVirtualGame::TVirtualGame(int32_t peers, net::TNetFaults faults, const std::string& password)
    : faults_(faults), nextSeed_(faults.seed) {
  for (int32_t i = 0; i < peers; ++i) {
    TSessionConfig c;
    c.playerName = "P" + std::to_string(i);
    c.password = password;
    c.clock = &clock_;
    c.pumped = true;
    c.makeTransport = [this, i]() -> std::unique_ptr<net::ITransport> {
      net::TNetFaults f = faults_;
      f.seed = nextSeed_++;
      auto faulty = std::make_unique<net::TFaultyTransport>(net_.MakeTransport(), f, &clock_);
      return std::make_unique<TFilteredTransport>(
          std::move(faulty),
          [this, i](const TSockAddr&, const uint8_t* data, size_t size) {
            PacketRecord r;
            return loseReceived && NetPacketReceive(r, data, size) && loseReceived(i, r.Type());
          },
          [this, i](const TSockAddr& to, PacketRecord& r) { return rewriteSent && rewriteSent(i, to, r); },
          [this, i](const TSockAddr&, const uint8_t* data, size_t size) {
            PacketRecord r;
            return loseSent && NetPacketReceive(r, data, size) && loseSent(i, r.Type());
          });
    };
    TVirtualPeer p;
    p.session = std::make_unique<TMultiSession>(c);
    p.session->StartClient();
    peers_.push_back(std::move(p));
  }
}

inline bool TVirtualGame::StepUntil(const std::function<bool()>& done, uint64_t limitMs) {
  const uint64_t end = clock_.NowMs() + limitMs;
  while (!done()) {
    if (clock_.NowMs() > end) return false;
    Step();
  }
  return true;
}

inline bool TVirtualGame::StartGame() {
  TMultiSession& host = *peers_[0].session;
  if (!host.Host() || !StepUntil([&] { return host.Connected(); }, 20000)) return false;
  const TSockAddr address = TSockAddr::Ipv4(127, 0, 0, 1, net::kGamePort);
  for (size_t i = 1; i < peers_.size(); ++i) peers_[i].session->BeginJoin(address, 150);
  auto all = [&](auto test) {
    for (auto& p : peers_)
      if (!test(*p.session)) return false;
    return true;
  };
  const int32_t n = Count();
  if (!StepUntil([&] { return all([&](TMultiSession& s) { return s.Connected() && s.GameInfo().playerCount == n; }); },
                 60000))
    return false;
  if (onLobby) onLobby();
  // The lobby screens confirm the player list they show; then the hosting player starts.
  StepUntil([] { return false; }, 3000);
  for (auto& p : peers_) p.session->ConfirmPlayers();
  StepUntil([] { return false; }, 3000);
  host.RequestStart(0);
  if (!StepUntil([&] { return all([](TMultiSession& s) { return s.HostState() == hsLoading; }); }, 60000)) return false;
  if (onLoading) onLoading();
  for (auto& p : peers_) p.session->SetLoaded();
  return StepUntil([&] { return all([](TMultiSession& s) { return s.HostState() == hsGame; }); }, 60000);
}

inline void TVirtualGame::Step(uint32_t ms) {
  clock_.Advance(ms);
  for (auto& p : peers_) {
    if (p.crashed) continue;
    if (TGameHost* host = hostPumpNs ? p.session->HostObject() : nullptr) {
      const auto start = std::chrono::steady_clock::now();
      host->Pump();
      *hostPumpNs += static_cast<uint64_t>(
          std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count());
    }
    p.session->Pump();
    PlayPeer(p);
  }
}

inline bool TVirtualGame::RunUntil(int32_t tick, uint64_t limitMs) {
  return StepUntil(
      [&] {
        for (auto& p : peers_)
          if (!p.crashed && p.tick <= tick && p.error.empty()) return false;
        return true;
      },
      limitMs);
}

inline void TVirtualGame::PlayPeer(TVirtualPeer& p) {
  TMultiSession& s = *p.session;
  if (!p.error.empty() || s.HostState() != hsGame) return;
  // A host silent for long: this player gives it up, as the waiting form lets it.
  if (abortSilentHost && s.WaitingForSilentPlayer() && !s.LostMode()) {
    const TMultiGameInfo info = s.GameInfo();
    if (info.players[static_cast<size_t>(s.ServerIndex())].noResponse == 1 && &p == &peers_.back()) s.BroadcastAbort();
  }
  for (int k = 0; k < 4; ++k) {
    if (p.msPerTick && clock_.NowMs() < p.nextTickAt) return;
    const auto [first, last] = p.orders.equal_range(p.tick);
    for (auto it = first; it != last; ++it) {
      s.QueueCommand(it->second);
      p.given["000000" + it->second] = clock_.NowMs();
    }
    p.orders.erase(first, last);
    const TTickWait w = s.TakeTick(p.tick, &p.error);
    if (w != TTickWait::Ready) return;
    // The game's own order of this tick, made alike on every machine.
    if (p.tick % 7 == 0) s.KeepGameOrder("000000G" + std::to_string(p.tick));
    TGameOrder o;
    while (s.TakeCommand(o)) {
      for (char c : std::to_string(p.tick) + ":" + std::to_string(o.sender) + ":" + o.text)
        p.check = (p.check ^ static_cast<uint8_t>(c)) * 16777619u;
      p.executed.push_back(o);
      if (const auto g = p.given.find(o.text); g != p.given.end()) {
        p.orderDelays.push_back(clock_.NowMs() - g->second);
        p.given.erase(g);
      }
    }
    if (p.tick % 20 == 0) p.checks[p.tick] = p.check;
    p.tick += 1;
    p.nextTickAt = clock_.NowMs() + p.msPerTick;
  }
}

}  // namespace zk::mp::test
