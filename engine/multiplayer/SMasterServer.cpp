/*
 * Fetches the list of internet games and turns the answers of the listed servers into servers_.
 * state_ drives it: StartRefresh sets 1, the first pass of RunOnce then posts GETLIST and fills
 * fetched_ with address and name pairs, and each later pass takes one pair and queries its server,
 * until state_ becomes 2 and, a pass later, 0. Replies come in through ReplyGenericStatusMS, which
 * may run on another thread, so listLock_ guards fetched_. QueryGameServer, GetMyIP and
 * AnnounceGame post on their caller's thread and block it; QueryGameServer shares the reply path
 * through awaitingStatus_.
 */
#include "engine/multiplayer/SMasterServer.h"

#include <algorithm>
#include <chrono>
#include <random>

#include "engine/multiplayer/MProtocol.h"

namespace zk::mp {

// ---- the answered servers -----------------------------------------------------------------------

void TMSServers::Add(const TMSServerInfo& info) {
  // Writers take read_ first and lock_ second. The reading methods take just lock_, so a walk
  // between BeginRead and EndRead can call Count and Get, while Add, Clear or SetPlayers from the
  // walking thread would deadlock on read_.
  std::lock_guard<std::mutex> r(read_);
  std::lock_guard<std::recursive_mutex> g(lock_);
  items_.push_back(info);
}

void TMSServers::Clear() {
  std::lock_guard<std::mutex> r(read_);
  std::lock_guard<std::recursive_mutex> g(lock_);
  items_.clear();
}

void TMSServers::SetPlayers(size_t index, int32_t maxPlayers, int32_t players) {
  std::lock_guard<std::mutex> r(read_);
  std::lock_guard<std::recursive_mutex> g(lock_);
  if (index < items_.size()) {
    items_[index].maxPlayers = maxPlayers;
    items_[index].players = players;
  }
}

size_t TMSServers::Count() {
  std::lock_guard<std::recursive_mutex> g(lock_);
  return items_.size();
}

bool TMSServers::Get(size_t index, TMSServerInfo& out) {
  std::lock_guard<std::recursive_mutex> g(lock_);
  if (index >= items_.size()) return false;
  out = items_[index];
  return true;
}

void TMSServers::BeginRead() { read_.lock(); }
void TMSServers::EndRead() { read_.unlock(); }

std::vector<TMSServerInfo> TMSServers::Snapshot() {
  std::lock_guard<std::recursive_mutex> g(lock_);
  return items_;
}

int TMSServers::Find(const TSockAddr& address) {
  std::lock_guard<std::recursive_mutex> g(lock_);
  for (size_t i = 0; i < items_.size(); ++i)
    if (net::IsIpv4Address(items_[i].address) && items_[i].address.Ipv4Bytes() == address.Ipv4Bytes())
      return int(i);
  return -1;
}

// ---- the thread ---------------------------------------------------------------------------------

TMasterServerThread::TMasterServerThread(TMasterServerConfig config, TMasterServerHooks hooks)
    : config_(std::move(config)), hooks_(std::move(hooks)) {
  // The runtime's general generator, never the game's streams.
  randomState_ = uint32_t(std::random_device{}());
}

// Destroying a std::thread that is still joinable ends the program, so the loop is joined first.
TMasterServerThread::~TMasterServerThread() { Stop(); }

void TMasterServerThread::Start() {
  if (config_.disabled || thread_.joinable()) return;
  stopRequested_ = false;
  thread_ = std::thread([this] {
    while (!stopRequested_) {
      if (!RunOnce()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
}

void TMasterServerThread::Stop() {
  stopRequested_ = true;
  if (thread_.joinable()) thread_.join();
}

uint64_t TMasterServerThread::Now() { return config_.clock ? config_.clock->NowMs() : MonotonicMs(); }

// Both ends are included: the upper 32 bits of state times span pick the offset. For 4 to 13 the
// span is 10, and a state of 0x80000000 gives offset 5, so 9. The lock is needed because the loop
// and the caller of QueryGameServer both draw numbers.
int32_t TMasterServerThread::RandomBetween(int32_t low, int32_t high) {
  std::lock_guard<std::mutex> g(randomLock_);
  randomState_ = randomState_ * 1664525u + 1013904223u;
  return low + int32_t((uint64_t(randomState_) * uint64_t(high - low + 1)) >> 32);
}

void TMasterServerThread::StartRefresh() {
  if (config_.disabled) return;
  // A finished refresh leaves processing_ set. It is cleared before state_ becomes 1, or the loop
  // could go on with the old list instead of fetching a new one.
  processing_ = false;
  state_ = 1;
}

void TMasterServerThread::StopRefresh() {
  if (config_.disabled) return;
  if (state_ == 1) state_ = 2;
}

bool TMasterServerThread::RunOnce() {
  if (config_.disabled) return false;
  if (state_ == 2) {
    state_ = 0;
    return true;
  }
  if (state_ != 1) return false;
  if (processing_) ProcessListFromMS();
  else RefreshList();
  return true;
}

void TMasterServerThread::RefreshList() {
  const int32_t seed = RandomBetween(4, 13);
  const std::vector<THttpField> form = {{"ACTION", "GETLIST"},
                                        {"PVER", std::to_string(kServiceProtocolVersion)},
                                        {"GETTYPE", "LIST"},
                                        {"SEED", std::to_string(seed)},
                                        {"KEEPALIVE", std::to_string(RandomBetween(0, 99999))}};
  const TWebPost post = PostServiceForm(config_.address, form, config_.http);
  if (!IsOkReply(post.reply)) {
    state_ = 2;
    return;
  }
  {
    std::lock_guard<std::mutex> g(listLock_);
    SplitReplyList(ShiftBySeed(ReplyData(post.reply), seed, true), fetched_);
    // Addresses and names alternate, so an odd count is refused. Empty data splits into one empty
    // entry and fails here too.
    if (fetched_.size() % 2 != 0 || fetched_.size() < 2) {
      state_ = 2;
    } else {
      processing_ = true;
      nextServer_ = 0;
      serverCount_ = uint16_t(std::min<size_t>(fetched_.size() / 2, 0xFFFF));
      processStart_ = Now();
    }
  }
  servers_.Clear();
}

void TMasterServerThread::ProcessListFromMS() {
  if (nextServer_ < serverCount_) {
    TSockAddr to;
    {
      // The lock covers just the copy. Holding it during the hook could deadlock when the hook
      // takes a lock that is also held around ReplyGenericStatusMS, as SendStatusQuery and
      // TakeStatusReply do with StatusLock.
      std::lock_guard<std::mutex> g(listLock_);
      to = ParseServerAddress(fetched_[size_t(nextServer_) * 2]);
    }
    if (!to.IsNone() && to.Ipv4Bytes() != 0 && hooks_.sendStatusQuery) hooks_.sendStatusQuery(to);
  }
  if (++nextServer_ >= serverCount_) state_ = 2;
}

TSockAddr TMasterServerThread::ParseServerAddress(const std::string& text) {
  uint8_t bytes[4] = {};
  std::string rest = text;
  for (int i = 0; i < 4; ++i) {
    std::string part;
    const size_t cut = i < 3 ? rest.find('.') : rest.find(':');
    part = rest.substr(0, cut);
    rest = cut == std::string::npos ? std::string() : rest.substr(cut + 1);
    int v = 0;
    try {
      size_t used = 0;
      v = std::stoi(part, &used);
      if (used != part.size()) v = 0;
    } catch (...) {
      v = 0;
    }
    bytes[i] = uint8_t(v);
  }
  const TSockAddr a = TSockAddr::Ipv4(bytes[0], bytes[1], bytes[2], bytes[3], net::kGamePort);
  if (net::FormatSockAddr(a, false) == text || net::FormatSockAddr(a, true) == text) return a;
  return TSockAddr{};
}

void TMasterServerThread::ReplyGenericStatusMS(const TSockAddr& from, const uint8_t* payload, size_t size) {
  if (hooks_.multiplayerScreensActive && !hooks_.multiplayerScreensActive()) return;
  // A reply that arrives while QueryGameServer waits just ends that wait and does not reach the
  // list.
  if (awaitingStatus_) {
    awaitingStatus_ = false;
    return;
  }
  TDiscoveryReply d;
  if (!d.Read(payload, size) || d.version != kServiceProtocolVersion || d.players > d.capacity ||
      d.capacity > kMaxPlayers)
    return;
  TMSServerInfo info;
  bool found = false;
  {
    std::lock_guard<std::mutex> g(listLock_);
    // A listed address matches with or without its port: both forms are queried.
    for (size_t k = 0; k + 1 < fetched_.size(); k += 2)
      if (const TSockAddr listed = ParseServerAddress(fetched_[k]);
          !listed.IsNone() && listed.Ipv4Bytes() == from.Ipv4Bytes()) {
        found = true;
        // The name comes from the master list, not from the reply, and the last matching entry
        // wins.
        info.hostName = fetched_[k + 1].substr(0, 20);
      }
  }
  if (!found) return;
  const uint64_t now = Now();
  info.address = from;
  info.maxPlayers = d.capacity;
  info.players = d.players;
  info.gameValue = d.seed;
  info.hasPassword = d.hasPassword != 0;
  info.dedicated = d.dedicated != 0;
  info.modName = d.modName;
  info.modVersion = d.modVersion;
  info.ping = int32_t(now - processStart_);
  info.expiresAt = now + 3500;
  servers_.BeginRead();
  const int existing = servers_.Find(from);
  // The read hold must end before SetPlayers or Add, which lock read_ themselves on this same
  // thread.
  servers_.EndRead();
  if (existing >= 0) servers_.SetPlayers(size_t(existing), info.maxPlayers, info.players);
  else servers_.Add(info);
}

std::unique_ptr<TGameServerInfo> TMasterServerThread::QueryGameServer(uint32_t gameId) {
  if (config_.disabled) return nullptr;
  const int32_t seed = RandomBetween(4, 13);
  const TWebPost post = PostServiceForm(
      config_.address, {{"ACTION", "GETLIST"}, {"GETTYPE", "IP"}, {"SEED", std::to_string(seed)}, {"GID", std::to_string(gameId)}},
      config_.http);
  const std::string text = IsOkReply(post.reply) ? ShiftBySeed(ReplyData(post.reply), seed, true) : "ERROR";
  if (text == "ERROR") return nullptr;
  // Set before the query goes out, or a quick reply would be taken for a list answer and the wait
  // below would run out.
  awaitingStatus_ = true;
  // The wait sleeps in real time, so it is measured with the monotonic clock even when
  // config_.clock is set.
  const uint64_t start = MonotonicMs();
  const TSockAddr to = ParseServerAddress(text);
  if (!to.IsNone() && to.Ipv4Bytes() != 0 && hooks_.sendStatusQuery) hooks_.sendStatusQuery(to);
  // ReplyGenericStatusMS clears the flag from another thread; a caller that itself delivers the
  // replies would sit out the whole time-out.
  while (awaitingStatus_) {
    if (MonotonicMs() - start > 2000) {
      awaitingStatus_ = false;
      return nullptr;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  auto info = std::make_unique<TGameServerInfo>();
  info->address = to;
  return info;
}

std::string TMasterServerThread::GetMyIP() {
  if (config_.disabled) return "ERROR";
  const TWebPost post = PostServiceForm(config_.address, {{"ACTION", "GETMYIP"}}, config_.http);
  return IsOkReply(post.reply) ? ReplyData(post.reply) : "ERROR";
}

std::string TMasterServerThread::AnnounceGame(bool remove, const std::string& launched) {
  if (config_.noListing) return "OK";
  std::vector<THttpField> form;
  if (!remove) {
    std::string lang = hooks_.languageCode ? hooks_.languageCode() : std::string();
    for (char& c : lang) c = char(std::tolower(static_cast<unsigned char>(c)));
    form = {{"ACTION", "ADDGAME"},
            {"USER", hooks_.playerName ? hooks_.playerName() : std::string()},
            {"VER", kGameVersionText},
            {"PVER", std::to_string(kServiceProtocolVersion)},
            {"PW", hooks_.gamePasswordSet && hooks_.gamePasswordSet() ? "1" : "0"},
            {"DEDI", "0"},
            {"LANG", lang}};
  } else {
    // The folder decides whether there is a mod: without one both fields are "<NONE>", even when a
    // name is set.
    const std::string folder = hooks_.modFolder ? hooks_.modFolder() : std::string();
    const std::string name = hooks_.modName ? hooks_.modName() : std::string();
    form = {{"ACTION", "DELETEGAME"},
            {"LAUNCH", launched},
            {"MODDIR", folder.empty() ? "<NONE>" : folder},
            {"MODNAME", folder.empty() ? "<NONE>" : name}};
  }
  // The announce runs on the caller's thread with the shared client's default time-outs.
  const TWebPost post = PostServiceForm(config_.address, form);
  if (!post.posted) return post.error;
  if (IsOkReply(post.reply)) return "OK";
  return QuotedReply(post.reply);
}

}  // namespace zk::mp
