/*
 * Carries datagrams between 16-byte socket addresses over interchangeable transports, and runs an
 * event loop on top of one. TUdpTransport uses a real IPv4 socket, TVirtualNet passes datagrams
 * between queues inside the process, and TFaultyTransport wraps another transport to drop,
 * duplicate and delay what is sent. TSockThread opens its transport, passes received datagrams to
 * OnReceive and calls OnTick at a set pace, either on its own thread after Start or from Pump
 * after Open. Its Wake brings the next tick forward.
 */
#include "platform/net/Net.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zk::net {

// ---- addresses ---------------------------------------------------------------------------------

uint16_t TSockAddr::Port() const {
  // Ports are stored high byte first: the bytes 0x1A and 0x0B give 26 * 256 + 11 = 6667.
  if (Family() == kFamilyIpv4) return static_cast<uint16_t>(bytes[2] << 8 | bytes[3]);
  if (Family() == kFamilyIpx) return static_cast<uint16_t>(bytes[12] << 8 | bytes[13]);
  return 0;
}

// All 16 bytes take part, so the unused ones must be zero for two forms of the same address to
// compare equal.
bool TSockAddr::operator==(const TSockAddr& o) const { return std::memcmp(bytes, o.bytes, sizeof bytes) == 0; }
bool TSockAddr::operator<(const TSockAddr& o) const { return std::memcmp(bytes, o.bytes, sizeof bytes) < 0; }

TSockAddr TSockAddr::Ipv4(uint8_t a, uint8_t b, uint8_t c, uint8_t d, uint16_t port) {
  TSockAddr r;
  r.bytes[0] = kFamilyIpv4;
  r.bytes[2] = static_cast<uint8_t>(port >> 8);
  r.bytes[3] = static_cast<uint8_t>(port);
  r.bytes[4] = a;
  r.bytes[5] = b;
  r.bytes[6] = c;
  r.bytes[7] = d;
  return r;
}

TSockAddr TSockAddr::Ipx(const uint8_t network[4], const uint8_t node[6], uint16_t socket) {
  TSockAddr r;
  r.bytes[0] = kFamilyIpx;
  std::memcpy(r.bytes + 2, network, 4);
  std::memcpy(r.bytes + 6, node, 6);
  r.bytes[12] = static_cast<uint8_t>(socket >> 8);
  r.bytes[13] = static_cast<uint8_t>(socket);
  return r;
}

uint32_t TSockAddr::Ipv4Bytes() const {
  if (Family() != kFamilyIpv4) return 0;
  return static_cast<uint32_t>(bytes[4]) << 24 | bytes[5] << 16 | bytes[6] << 8 | bytes[7];
}

bool IsIpv4Address(const TSockAddr& a) { return a.Family() == kFamilyIpv4; }
bool IsIpxAddress(const TSockAddr& a) { return a.Family() == kFamilyIpx; }
bool SameAddress(const TSockAddr& a, const TSockAddr& b) { return a == b; }

// Takes an address only when its family is known and the bytes past that family's fields are zero,
// because comparison covers all 16 bytes. `out` is left alone on failure.
bool ReadSockAddr(const uint8_t in[16], TSockAddr& out) {
  TSockAddr a;
  std::memcpy(a.bytes, in, 16);
  size_t tail = 16;
  switch (a.Family()) {
    case kFamilyNone: tail = 2; break;
    case kFamilyIpv4: tail = 8; break;
    case kFamilyIpx: tail = 14; break;
    default: return false;
  }
  for (size_t i = tail; i < 16; ++i)
    if (a.bytes[i] != 0) return false;
  out = a;
  return true;
}

// An address of no family gives empty text, and an unknown family leaves `text` as it was. For IPX
// only the node is written, not the network, so nodes on two networks can give the same text.
void FormatSockAddr(const TSockAddr& a, bool withPort, std::string& text) {
  char buffer[64];
  if (a.Family() == kFamilyNone) {
    text.clear();
    return;
  }
  if (a.Family() == kFamilyIpv4) {
    std::snprintf(buffer, sizeof buffer, "%u.%u.%u.%u", a.bytes[4], a.bytes[5], a.bytes[6], a.bytes[7]);
  } else if (a.Family() == kFamilyIpx) {
    std::snprintf(buffer, sizeof buffer, "%02X%02X%02X%02X%02X%02X", a.bytes[6], a.bytes[7], a.bytes[8], a.bytes[9],
                  a.bytes[10], a.bytes[11]);
  } else {
    return;
  }
  text = buffer;
  if (withPort) text += ":" + std::to_string(a.Port());
}

std::string FormatSockAddr(const TSockAddr& a, bool withPort) {
  std::string text;
  FormatSockAddr(a, withPort, text);
  return text;
}

void AddressFamilyName(const TSockAddr& a, std::string& text) {
  if (IsIpxAddress(a)) text = "IPX/SPX";
  else if (IsIpv4Address(a)) text = "TCP/IP";
}

bool ParseIpv4Address(const std::string& text, uint16_t port, TSockAddr& out) {
  uint32_t part[5] = {0, 0, 0, 0, port};
  const char* p = text.data();
  const char* end = p + text.size();
  for (int i = 0; i < 5; ++i) {
    if (i == 4 && p == end) break;
    const auto [next, ec] = std::from_chars(p, end, part[i]);
    if (ec != std::errc() || part[i] > (i == 4 ? 65535u : 255u)) return false;
    p = next;
    if (i < 3) {
      if (p == end || *p != '.') return false;
      ++p;
    } else if (i == 3 && p != end) {
      if (*p != ':') return false;
      ++p;
      if (p == end) return false;
    }
  }
  if (p != end) return false;
  out = TSockAddr::Ipv4(static_cast<uint8_t>(part[0]), static_cast<uint8_t>(part[1]), static_cast<uint8_t>(part[2]),
                        static_cast<uint8_t>(part[3]), static_cast<uint16_t>(part[4]));
  return true;
}

// ---- UDP ---------------------------------------------------------------------------------------

TUdpTransport::TUdpTransport() = default;
TUdpTransport::~TUdpTransport() { Close(); }

bool TUdpTransport::Open(uint16_t port) {
  Close();
  socket_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (socket_ < 0) return false;
  int on = 1;
  sockaddr_in bind{};
  bind.sin_family = AF_INET;
  bind.sin_port = htons(port);
  bind.sin_addr.s_addr = htonl(INADDR_ANY);
  socklen_t length = sizeof bind;
  if (::setsockopt(socket_, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0 ||
      ::bind(socket_, reinterpret_cast<sockaddr*>(&bind), sizeof bind) != 0 ||
      ::getsockname(socket_, reinterpret_cast<sockaddr*>(&bind), &length) != 0) {
    Close();
    return false;
  }
  wakeEvent_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (wakeEvent_ < 0) {
    Close();
    return false;
  }
  // The socket is bound to all interfaces, but the address is given as loopback with the port
  // getsockname reported, which matters when `port` was 0.
  local_ = TSockAddr::Ipv4(127, 0, 0, 1, ntohs(bind.sin_port));
  return true;
}

void TUdpTransport::Close() {
  if (socket_ >= 0) ::close(socket_);
  if (wakeEvent_ >= 0) ::close(wakeEvent_);
  socket_ = wakeEvent_ = -1;
  local_ = TSockAddr();
}

namespace {
// The variable only has to exist; its value is not looked at, so even "0" turns the limit on.
std::atomic<bool> loopbackOnly{std::getenv("ZK_LOOPBACK_ONLY") != nullptr};
std::atomic<uint64_t> heldBack{0};
std::mutex heldBackLock;
std::string firstHeldBack;

// False (the datagram is not sent) for an address beyond loopback while the run keeps to it.
bool MaySendTo(const TSockAddr& to) {
  if (!loopbackOnly || (to.Ipv4Bytes() >> 24) == 127) return true;
  if (heldBack++ == 0) {
    {
      std::lock_guard<std::mutex> guard(heldBackLock);
      firstHeldBack = FormatSockAddr(to, true);
    }
    std::fprintf(stderr, "A datagram to %s was held back: this run sends to loopback addresses only (ZK_LOOPBACK_ONLY)\n",
                 FormatSockAddr(to, true).c_str());
  }
  return false;
}
}  // namespace

bool LoopbackOnly() { return loopbackOnly; }
void SetLoopbackOnly(bool on) { loopbackOnly = on; }

uint64_t HeldBackDatagrams(std::string* first) {
  if (first) {
    std::lock_guard<std::mutex> guard(heldBackLock);
    *first = firstHeldBack;
  }
  return heldBack;
}

bool TUdpTransport::Send(const TSockAddr& to, const void* data, size_t size) {
  if (socket_ < 0 || !IsIpv4Address(to) || !MaySendTo(to)) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(to.Port());
  address.sin_addr.s_addr = htonl(to.Ipv4Bytes());
  return ::sendto(socket_, data, size, 0, reinterpret_cast<sockaddr*>(&address), sizeof address) ==
         static_cast<ssize_t>(size);
}

// Returns the size of the datagram, 0 for an empty one, or -1 when nothing waits; `from` is
// written only along with a datagram.
int TUdpTransport::Receive(TSockAddr& from, void* buffer, size_t capacity) {
  if (socket_ < 0) return -1;
  for (;;) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    const ssize_t n = ::recvfrom(socket_, buffer, capacity, 0, reinterpret_cast<sockaddr*>(&address), &length);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Nothing waits, or an error the socket reported (an unreachable port): nothing to hand on.
      if (errno == EAGAIN || errno == EWOULDBLOCK) return -1;
      continue;
    }
    if (address.sin_family != AF_INET) continue;
    const uint32_t a = ntohl(address.sin_addr.s_addr);
    from = TSockAddr::Ipv4(static_cast<uint8_t>(a >> 24), static_cast<uint8_t>(a >> 16), static_cast<uint8_t>(a >> 8),
                           static_cast<uint8_t>(a), ntohs(address.sin_port));
    return static_cast<int>(n);
  }
}

TWaitResult TUdpTransport::Wait(int timeoutMs) {
  if (socket_ < 0) return TWaitResult::TimedOut;
  pollfd fds[2] = {{wakeEvent_, POLLIN, 0}, {socket_, POLLIN, 0}};
  const int n = ::poll(fds, 2, std::max(0, timeoutMs));
  if (n <= 0) return TWaitResult::TimedOut;
  // The wake is answered first; a datagram that came at the same time stays in the socket for the
  // next Receive. One read resets the eventfd, so several wakes before it count as one.
  if (fds[0].revents & POLLIN) {
    uint64_t count = 0;
    [[maybe_unused]] ssize_t r = ::read(wakeEvent_, &count, sizeof count);
    return TWaitResult::Woken;
  }
  return TWaitResult::Data;
}

void TUdpTransport::Wake() {
  if (wakeEvent_ < 0) return;
  const uint64_t one = 1;
  [[maybe_unused]] ssize_t r = ::write(wakeEvent_, &one, sizeof one);
}

// ---- faults ------------------------------------------------------------------------------------

TFaultyTransport::TFaultyTransport(std::unique_ptr<ITransport> inner, const TNetFaults& faults, IClock* clock)
    : inner_(std::move(inner)), faults_(faults), clock_(clock), random_(faults.seed) {}

// Reports success even for a datagram that is dropped, since a UDP sender does not learn of a loss
// on the way either. Each copy draws its own delay, so duplicates can arrive apart and datagrams
// can overtake each other.
bool TFaultyTransport::Send(const TSockAddr& to, const void* data, size_t size) {
  {
    std::lock_guard<std::mutex> guard(lock_);
    if (cut_) return true;
    std::uniform_real_distribution<double> share(0.0, 1.0);
    const int copies = share(random_) < faults_.loss ? 0 : (share(random_) < faults_.duplicate ? 2 : 1);
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (int i = 0; i < copies; ++i) {
      const uint32_t spread = faults_.delayMaxMs > faults_.delayMinMs ? faults_.delayMaxMs - faults_.delayMinMs : 0;
      // With delays of 20 to 50 ms the spread is 30, and the remainder by 31 adds 0 to 30, so both
      // ends can occur.
      const uint32_t delay = faults_.delayMinMs + (spread ? static_cast<uint32_t>(random_() % (spread + 1)) : 0);
      held_.push_back({Now() + delay, order_++, to, std::vector<uint8_t>(bytes, bytes + size)});
    }
  }
  // The block above has released lock_, which Flush takes again; one thread must not lock a
  // std::mutex twice.
  Flush();
  return true;
}

void TFaultyTransport::Flush() {
  std::lock_guard<std::mutex> guard(lock_);
  const uint64_t now = Now();
  std::vector<THeld> due;
  for (auto it = held_.begin(); it != held_.end();) {
    if (it->due <= now) {
      due.push_back(std::move(*it));
      it = held_.erase(it);
    } else {
      ++it;
    }
  }
  // Datagrams due at the same millisecond go out in the order they were queued.
  std::sort(due.begin(), due.end(), [](const THeld& a, const THeld& b) { return a.due != b.due ? a.due < b.due : a.order < b.order; });
  for (const THeld& d : due)
    if (!cut_) inner_->Send(d.to, d.data.data(), d.data.size());
}

int TFaultyTransport::Receive(TSockAddr& from, void* buffer, size_t capacity) {
  Flush();
  if (cut_) return -1;
  return inner_->Receive(from, buffer, capacity);
}

// Waits no longer than until the next held datagram is due: with 100 ms asked for and one due in
// 30, it waits 30. It can therefore return TimedOut early, and the second Flush sends what came
// due meanwhile.
TWaitResult TFaultyTransport::Wait(int timeoutMs) {
  Flush();
  int wait = timeoutMs;
  {
    std::lock_guard<std::mutex> guard(lock_);
    const uint64_t now = Now();
    for (const THeld& h : held_) wait = std::min<int>(wait, static_cast<int>(h.due > now ? h.due - now : 0));
  }
  const TWaitResult r = inner_->Wait(wait);
  Flush();
  return r;
}

// ---- the in-process network --------------------------------------------------------------------

class TVirtualNet::TPort : public ITransport {
 public:
  friend class TVirtualNet;
  // The port keeps a reference to the net and its destructor locks it, so the net must outlive the
  // transports it made.
  explicit TPort(TVirtualNet& net) : net_(net) {}
  ~TPort() override { Close(); }
  bool Open(uint16_t port) override {
    std::lock_guard<std::mutex> guard(net_.lock_);
    if (port == 0) {
      while (net_.ports_.count(net_.nextPort_)) ++net_.nextPort_;
      port = net_.nextPort_++;
    }
    if (net_.ports_.count(port)) return false;
    net_.ports_[port] = this;
    port_ = port;
    return true;
  }
  void Close() override {
    std::lock_guard<std::mutex> guard(net_.lock_);
    // The map holds raw pointers, so the entry has to go before the transport does, or a later
    // Send would write to a destroyed queue.
    if (port_ && net_.ports_[port_] == this) net_.ports_.erase(port_);
    port_ = 0;
    queue_.clear();
  }
  TSockAddr LocalAddress() const override { return port_ ? TSockAddr::Ipv4(127, 0, 0, 1, port_) : TSockAddr(); }
  bool Send(const TSockAddr& to, const void* data, size_t size) override {
    if (!IsIpv4Address(to) || !port_) return false;
    std::lock_guard<std::mutex> guard(net_.lock_);
    net_.datagrams_ += 1;
    net_.bytes_ += size;
    const auto* bytes = static_cast<const uint8_t*>(data);
    const TSockAddr from = TSockAddr::Ipv4(127, 0, 0, 1, port_);
    // A broadcast reaches only the transport on the given port, since the map holds one per port.
    // Datagrams for other hosts or an unused port vanish, yet they are counted and return true.
    const bool broadcast = to.Ipv4Bytes() == 0xFFFFFFFFu;
    if (!broadcast && to.Ipv4Bytes() != 0x7F000001u) return true;
    const auto it = net_.ports_.find(to.Port());
    if (it != net_.ports_.end())
      it->second->queue_.push_back({from, std::vector<uint8_t>(bytes, bytes + std::min(size, kMaxDatagram))});
    return true;
  }
  int Receive(TSockAddr& from, void* buffer, size_t capacity) override {
    std::lock_guard<std::mutex> guard(net_.lock_);
    if (queue_.empty()) return -1;
    TQueued q = std::move(queue_.front());
    queue_.pop_front();
    from = q.from;
    const size_t n = std::min(capacity, q.data.size());
    std::memcpy(buffer, q.data.data(), n);
    return static_cast<int>(n);
  }
  TWaitResult Wait(int) override {
    std::lock_guard<std::mutex> guard(net_.lock_);
    return queue_.empty() ? TWaitResult::TimedOut : TWaitResult::Data;
  }
  void Wake() override {}

 private:
  TVirtualNet& net_;
  uint16_t port_ = 0;
  std::deque<TQueued> queue_;
};

std::unique_ptr<ITransport> TVirtualNet::MakeTransport() { return std::make_unique<TPort>(*this); }

// Delivers by port alone, whatever the host in `to`, and with any sender address; the traffic
// counters are not touched.
void TVirtualNet::Inject(const TSockAddr& from, const TSockAddr& to, const void* data, size_t size) {
  std::lock_guard<std::mutex> guard(lock_);
  const auto it = ports_.find(to.Port());
  if (it == ports_.end()) return;
  const auto* bytes = static_cast<const uint8_t*>(data);
  it->second->queue_.push_back({from, std::vector<uint8_t>(bytes, bytes + std::min(size, kMaxDatagram))});
}

// ---- the event loop ----------------------------------------------------------------------------

TSockThread::TSockThread(std::unique_ptr<ITransport> transport, uint32_t tickMs, IClock* clock)
    : transport_(std::move(transport)), tickMs_(tickMs), clock_(clock) {}

TSockThread::~TSockThread() {
  stop_ = true;
  if (thread_.joinable()) {
    transport_->Wake();
    thread_.join();
  }
  transport_->Close();
}

// OnStart runs only once the port is open, and on the caller's thread even when Start then creates
// a thread for the loop.
bool TSockThread::Open(uint16_t port) {
  if (!transport_->Open(port)) {
    failed_ = true;
    return false;
  }
  OnStart();
  running_ = true;
  ticked_ = false;
  return true;
}

bool TSockThread::Start(uint16_t port) {
  if (!Open(port)) return false;
  thread_ = std::thread([this] { Loop(); });
  return true;
}

// OnStop is run by Loop on its way out, or here when there is no thread. The transport is closed
// only after the join, when the loop can no longer be using it.
void TSockThread::Stop() {
  if (!running_) return;
  stop_ = true;
  if (thread_.joinable()) {
    transport_->Wake();
    thread_.join();
  } else {
    OnStop();
  }
  running_ = false;
  transport_->Close();
}

// The flag is set before the transport is woken, so the loop finds it set when its wait returns.
void TSockThread::Wake() {
  woken_ = true;
  transport_->Wake();
}

bool TSockThread::Send(const TSockAddr& to, const void* data, size_t size) {
  bytesSent += size;
  datagramsSent += 1;
  return transport_->Send(to, data, size);
}

void TSockThread::DrainReceived() {
  uint8_t buffer[kMaxDatagram];
  TSockAddr from;
  // A size of 0 is an empty datagram and is handled like the others; only a negative result ends
  // the drain. While receiveEnabled is off, datagrams are still taken out and counted, so they are
  // not handed over late.
  for (int n; (n = transport_->Receive(from, buffer, sizeof buffer)) >= 0;) {
    bytesReceived += static_cast<uint64_t>(n);
    datagramsReceived += 1;
    if (receiveEnabled && !from.IsNone()) OnReceive(from, buffer, static_cast<size_t>(n));
  }
}

void TSockThread::Pump() {
  if (!running_ || stop_) return;
  DrainReceived();
  const uint64_t now = Now();
  // The exchange comes first so that the wake flag is cleared on each pass, even when the tick is
  // due anyway.
  if (woken_.exchange(false) || !ticked_ || now - lastTick_ >= tickMs_) {
    ticked_ = true;
    lastTick_ = now;
    if (tickEnabled) OnTick();
  }
}

void TSockThread::Loop() {
  while (!stop_) {
    const uint64_t now = Now();
    // Zero before the first tick, so that one comes at once. Later, with the last tick at 1000, a
    // pace of 50 and the time at 1020, 30 ms remain.
    const int64_t wait = ticked_ ? static_cast<int64_t>(lastTick_ + tickMs_) - static_cast<int64_t>(now) : 0;
    if (wait > 0 && !woken_) {
      const TWaitResult r = transport_->Wait(static_cast<int>(wait));
      if (stop_) break;
      if (r == TWaitResult::Data) {
        // Going round again computes what is left of the wait, so traffic does not bring the tick
        // forward.
        DrainReceived();
        continue;
      }
      // A wait can end before its time without a wake (a held datagram came due, a signal cut
      // the poll short): the tick still comes at its own pace.
      if (!woken_ && Now() < lastTick_ + tickMs_) continue;
    }
    if (stop_) break;
    DrainReceived();
    // Cleared before OnTick, so a Wake during the tick leads to another one.
    woken_ = false;
    ticked_ = true;
    // Counted from now, not from when the tick was due, so a late tick is not followed by a burst
    // to catch up.
    lastTick_ = Now();
    if (tickEnabled) OnTick();
  }
  OnStop();
}

}  // namespace zk::net
