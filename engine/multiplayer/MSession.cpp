#include "engine/multiplayer/MSession.h"

#include "engine/foundation/Global.h"
#include "engine/foundation/ULog.h"
#include "engine/foundation/URegTree.h"
#include "engine/multiplayer/SOnline.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>
#include <utility>

namespace zk::mp {

namespace {

constexpr uint64_t kJoinAttemptMs = 200;
constexpr uint64_t kStateReportMs = 1000;
// In the lobby a report the host has not answered for a while goes again this soon: the host gives
// up a player it has not heard for 5 s, which a few reports lost in a row must not bring about.
constexpr uint64_t kStateRetryMs = 250;
constexpr uint64_t kLobbyWarningMs = 4000;
constexpr uint64_t kLobbyLostMs = 10000;
constexpr uint64_t kServerSilenceMs = 3000;
constexpr uint64_t kLanExpiryMs = 2000;
constexpr uint64_t kElectionSettleMs = 2000;
constexpr uint64_t kCandidateForgetMs = 3000;
constexpr size_t kHistoryTicks = 2000;
constexpr int32_t kOwnHostJoinAttempts = 50;
constexpr uint64_t kPeerKeysWaitMs = 5000;
constexpr uint64_t kServerLostResendMs = 500;
// A player's word that the host is lost counts this long.
constexpr uint64_t kLostClaimMs = 10000;
// A candidate may hold this many ticks more than any other player has said it holds: the tick
// data that reached it alone before the host was lost. A host sends its ticks without waiting for
// the slowest player, so on a lossy or loaded network one player may hold a few seconds of ticks
// more than another (at the shortest tick period); one that claims more is not believed.
constexpr int32_t kClaimSlackTicks = 200;
// The ticks a candidate may hold beyond the last seal its host sent it: the ticks of four seal
// periods (up to a period since the last seal, and three seals lost in a row). With two periods a
// player whose two last seals were lost on a lossy network (one in 25 at 20 % loss) held more
// ticks than it could show: the other survivors refused it, it backed itself, and no candidate
// ever gathered a majority. A claim of many more ticks than were sealed is still refused.
constexpr int32_t kSealLagTicks = 4 * 5 * TGameHost::kSealEveryAdvances;
// An own order not yet back in the tick data is sent again this long after it was last sent
// (the host takes a player's orders only in their order, so a lost one holds the later ones up
// until it comes again).
constexpr uint64_t kCommandResendMs = 500;

void SleepMs(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

std::string WithoutTickDigits(const std::string& text) {
  size_t at = 0;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
  return text.substr(at);
}

}  // namespace

uint16_t GamePortSetting() {
  const int port = ProductKey ? ProductKey->ReadInt("MultiPlayerPort", net::kGamePort) : net::kGamePort;
  return port >= 1 && port <= 65535 ? static_cast<uint16_t>(port) : net::kGamePort;
}

TSessionConfig GameSessionConfig() {
  TSessionConfig c;
  c.hostPort = GamePortSetting();
  if (ProductKey) c.identity.hostName = ProductKey->ReadString("MultiPlayerName", "").substr(0, 20);
  c.statusReply = TakeStatusReply;
  if (net::TSockAddr discovery; net::ParseIpv4Address(DiscoveryAddress, c.hostPort, discovery))
    c.discoveryAddress = discovery.Ipv4Bytes();
  return c;
}

int32_t JoinResultTextNumber(uint8_t code) {
  switch (code) {
    case jrAccepted: return 0;
    case jrFull: return 879;
    case jrClosed: return 880;
    case jrNotInLobby: return 881;
    case jrVersion: return 884;
    case jrModName: case jrModVersion: return 1021;
    case jrModCrc: return 1023;
    case jrBuild: return -1;
    case jrPassword: return 1039;
    default: return 883;
  }
}

class TMultiSession::TClientLoop : public net::TSockThread {
 public:
  TClientLoop(TMultiSession& s, std::unique_ptr<net::ITransport> t)
      : TSockThread(std::move(t), s.config_.clientTickMs, s.config_.clock), session_(s) {}
  ~TClientLoop() override { Stop(); }

 protected:
  void OnReceive(const TSockAddr& from, const uint8_t* data, size_t size) override {
    session_.HandleDatagram(from, data, size);
  }
  void OnTick() override { session_.ClientTick(); }

 private:
  TMultiSession& session_;
};

TMultiSession::TMultiSession(TSessionConfig config) : config_(std::move(config)) {}

TMultiSession::~TMultiSession() {
  client_.reset();
  host_.reset();
}

uint64_t TMultiSession::Now() const { return config_.clock ? config_.clock->NowMs() : MonotonicMs(); }

std::unique_ptr<net::ITransport> TMultiSession::MakeTransport() {
  if (config_.makeTransport) return config_.makeTransport();
  return std::make_unique<net::TUdpTransport>();
}

// ---- sending -----------------------------------------------------------------------------------

void TMultiSession::Send(const TSockAddr& to, PacketRecord& r) {
  if (!client_) return;
  NetPacketSeal(r);
  client_->Send(to, r.Bytes, static_cast<size_t>(r.Length()) + PacketHeaderSize);
}

void TMultiSession::SendToServer(PacketRecord& r) {
  // Every datagram to the host ends with the connection key.
  WriteClosingKey(r, key_);
  Send(serverAddress_, r);
}

void TMultiSession::SendEmptyToServer(uint8_t type) {
  PacketRecord r;
  WriteEmptyMessage(r, type);
  SendToServer(r);
}

void TMultiSession::SendClientState() {
  TClientState s;
  s.playersVersion = appliedPlayers_;
  s.settingsVersion = appliedSettings_;
  s.confirmedVersion = confirmedPlayers_;
  // The loading is reported done once the keys for a later migration have come (or have been
  // waited for long enough), so that the game starts only when every player can take part in
  // one: a player without them could not answer the new host, which would wait for it.
  // The same goes for the public values of every other player (whose signing value is checked
  // against the one its signing key order gives).
  s.loaded = loaded_ && ((peerKeysHeld_ && ValuesExchanged()) || Now() - loadedAt_ > kPeerKeysWaitMs);
  s.teamChoiceDone = teamChoiceDone_;
  s.lostMode = lostMode_;
  s.queueLength = static_cast<int32_t>(commands_.size());
  PacketRecord r;
  s.Write(r);
  SendToServer(r);
  const bool unanswered = hostState_ == hsLobby && Now() - lastServerState_ > kStateReportMs * 3 / 2;
  nextStateReport_ = Now() + (unanswered ? kStateRetryMs : kStateReportMs);
}

// ---- connection --------------------------------------------------------------------------------

void TMultiSession::StartClient() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (client_) return;
  client_ = std::make_unique<TClientLoop>(*this, MakeTransport());
  // A client that cannot open its socket stays silent; every send through it is dropped.
  if (config_.pumped)
    client_->Open(0);
  else
    client_->Start(0);
  clientStopped_ = false;
  hostState_ = 5;
}

void TMultiSession::Disconnect() {
  SendLeave();
  std::unique_ptr<TClientLoop> client;
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    ClearQueues();
    clientStopped_ = true;
    client = std::move(client_);
    lan_.clear();
  }
  client.reset();
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (connected_) SetConnected(false);
}

bool TMultiSession::StartServer(bool migration) {
  if (host_) return true;
  host_ = std::make_unique<TGameHost>(MakeTransport(), config_.hostTickMs, config_.clock, config_.identity);
  host_->ownClientKey = key_;
  if (secretsMade_) host_->sealKey = TSigningKey(secrets_.signSecret);
  host_->password = migration ? std::string() : config_.password;
  host_->messagesKept = config_.messagesKept;
  host_->fixedSeed = config_.seed.has_value();
  if (config_.seed) host_->seed = *config_.seed;
  if (migration) {
    host_->receiveEnabled = false;
    host_->tickEnabled = false;
  }
  const uint16_t port = migration ? 0 : config_.hostPort;
  const bool ok = config_.pumped ? host_->Open(port) : host_->Start(port);
  if (!ok) {
    host_.reset();
    return false;
  }
  hostLocalAddress_ = host_->LocalAddress();
  return true;
}

void TMultiSession::StopServer() {
  if (!host_) return;
  if (!host_->Failed() && host_->ClientCount() > 1 && host_->State() == hsGame) {
    // The players are told first, so that they start a migration instead of waiting.
    for (int round = 0; round < 20 && !host_->AllInLostMode(); ++round) {
      host_->SendLeavingRound();
      if (config_.pumped) break;
      SleepMs(100);
    }
  }
  host_.reset();
}

bool TMultiSession::Host() {
  std::unique_lock<std::recursive_mutex> guard(lock_);
  if (clientStopped_) return false;
  key_ = RandomKey();
  MakeSecrets();
  if (!StartServer(false)) {
    errorText_ = "Unable to create server";
    return false;
  }
  hosting_ = true;
  BeginJoin(hostLocalAddress_, kOwnHostJoinAttempts);
  if (config_.pumped) return true;
  guard.unlock();
  while (Joining()) SleepMs(20);
  if (!Connected()) {
    SendLeave();
    return false;
  }
  return true;
}

void TMultiSession::BeginJoin(const TSockAddr& address, int32_t attempts) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (clientStopped_ || connected_) return;
  if (!hosting_ || key_ == 0) key_ = RandomKey();
  if (!hosting_) MakeSecrets();
  TJoin j;
  j.name = config_.playerName.substr(0, 20);
  j.hostAddress = address;
  j.hosting = hosting_ ? 1 : 0;
  j.modName = config_.identity.modName;
  j.modVersion = config_.identity.modVersion;
  j.modCrc = config_.identity.modCrc;
  j.key = key_;
  join_ = j;
  joinTarget_ = address;
  joining_ = true;
  joinResult_ = jrNoAnswer;
  joinAttemptsLeft_ = attempts;
  lastJoinAttempt_ = 0;
  errorText_ = "883";
  if (client_) client_->Wake();
}

bool TMultiSession::Joining() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return joining_;
}

void TMultiSession::CancelJoin() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (!joining_) return;
  joining_ = false;
  joinResult_ = jrNoAnswer;
  joinAttemptsLeft_ = 0;
}

uint8_t TMultiSession::JoinResult() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return joinResult_;
}

bool TMultiSession::Join(const TSockAddr& address, int32_t attempts) {
  BeginJoin(address, attempts);
  while (Joining()) SleepMs(20);
  return Connected();
}

void TMultiSession::SendLeave() {
  std::unique_lock<std::recursive_mutex> guard(lock_);
  hosting_ = false;
  StopServer();
  if (!connected_) return;
  if (config_.pumped) {
    SendEmptyToServer(mtLeave);
    leaveDone_ = true;
    return;
  }
  for (int i = 0; i < 10 && connected_; ++i) {
    SendEmptyToServer(mtLeave);
    guard.unlock();
    SleepMs(100);
    guard.lock();
  }
  if (connected_) leaveDone_ = true;
}

void TMultiSession::SetPassword(const std::string& password) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  config_.password = password.substr(0, 20);
}

void TMultiSession::Discover() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (!client_) return;
  PacketRecord r;
  WriteEmptyMessage(r, mtDiscovery);
  discoverUntil_ = Now() + kLanExpiryMs;
  const uint32_t a = config_.discoveryAddress;
  Send(TSockAddr::Ipv4(uint8_t(a >> 24), uint8_t(a >> 16), uint8_t(a >> 8), uint8_t(a), config_.hostPort), r);
}

void TMultiSession::QueryNames(const TSockAddr& address) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (!client_) return;
  namesTarget_ = address;
  PacketRecord r;
  WriteEmptyMessage(r, mtNamesQuery);
  Send(address, r);
}

void TMultiSession::SendStatusQuery(const TSockAddr& address) {
  if (!net::IsIpv4Address(address)) return;
  std::lock_guard<std::recursive_mutex> guard(lock_);
  PacketRecord r;
  WriteEmptyMessage(r, mtStatusQuery);
  Send(address, r);
}

bool TMultiSession::IsHost() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return connected_ && hosting_;
}
bool TMultiSession::Connected() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return connected_;
}
uint8_t TMultiSession::HostState() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return hostState_;
}
std::string TMultiSession::ErrorText() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return errorText_;
}
TSockAddr TMultiSession::ServerAddress() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return serverAddress_;
}
uint32_t TMultiSession::ConnectionKey() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return key_;
}
TSockAddr TMultiSession::ClientAddress() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return client_ ? client_->LocalAddress() : TSockAddr();
}

void TMultiSession::ClearQueues() {
  pendingLobby_.clear();
  serverMessages_.clear();
  serverMessageBase_ = 0;
  gameMessages_.clear();
  commandsHist_.clear();
  commands_.clear();
  myCommands_.clear();
  cmds_.clear();
  gameOrders_.clear();
  peerKeys_ = {};
  peerKeysHeld_ = false;
  values_ = {};
  exchangeSince_ = 0;
  heldSeal_ = comingSeal_ = {};
  hostsFollowed_ = 0;
  lostClaims_ = {};
  signKeys_ = {};
  keyOrderQueued_ = false;
  keyWarned_ = 0;
  keyWarnings_.clear();
}

void TMultiSession::MakeSecrets() {
  secretsMade_ = MakePlayerSecrets(secrets_);
  signer_ = secretsMade_ ? TSigningKey(secrets_.signSecret) : TSigningKey();
}

void TMultiSession::SetConnected(bool on) {
  if (on == connected_) return;
  if (on) {
    appliedPlayers_ = appliedSettings_ = appliedLadderIds_ = appliedAvatars_ = 0;
    lastTickReceived_ = -1;
    // Number 1 is the signing key order's.
    ownCommandNumber_ = 1;
    lobbySequence_ = 0;
    gameClosed_ = 0;
    hostState_ = hsLobby;
    loaded_ = teamChoiceDone_ = false;
    startRequested_ = false;
    ackGameMessages_ = 0;
    ClearQueues();
    noResponseWarning_ = connectionLost_ = leaveDone_ = lostMode_ = waitingForSilent_ = heldBack_ = false;
    serverIndex_ = 0;
    hostsFollowed_ = 1;
  } else {
    hostState_ = 5;
    info_.gameId = INT64_MIN;
  }
  connected_ = on;
  if (!on) serverAddress_ = TSockAddr();
}

// ---- lobby -------------------------------------------------------------------------------------

void TMultiSession::SendLobbyCommand(uint8_t kind, int32_t p1, int32_t p2, int32_t target, const std::string& text) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  TLobbyCommand c{kind, ++lobbySequence_, p1, p2, target, text.substr(0, 255)};
  pendingLobby_.push_back(c);
  if (client_) client_->Wake();
}

void TMultiSession::ConfirmPlayers() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  confirmedPlayers_ = appliedPlayers_;
  nextStateReport_ = 0;
  if (client_) client_->Wake();
}

void TMultiSession::RequestStart(uint8_t value) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (!(connected_ && hosting_)) return;
  startRequested_ = true;
  startValue_ = value;
  nextStateReport_ = 0;
  if (client_) client_->Wake();
}

void TMultiSession::SendChatMessage(const std::string& text) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  std::vector<int32_t> all;
  for (int32_t i = 0; i < info_.playerCount; ++i) all.push_back(i);
  SendMessageTo(all, text);
}

void TMultiSession::SendMessageTo(const std::vector<int32_t>& players, const std::string& text) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  std::string prefix;
  for (int32_t i : players)
    if (i >= 0 && i < kMaxPlayers) prefix += static_cast<char>('0' + i);
  gameMessages_.push_back((prefix + '\x01' + text).substr(0, 127));
  TGameMessage m{static_cast<int32_t>(gameMessages_.size()) - 1, gameMessages_.back()};
  PacketRecord r;
  m.Write(r);
  SendToServer(r);
}

void TMultiSession::SendPause() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  gameMessages_.push_back("#PAUSE#");
}
void TMultiSession::SendUnpause() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  gameMessages_.push_back("#UNPAUSE#");
}

void TMultiSession::SendGameLeave(uint8_t state) {
  if (config_.reportLadderLoss) config_.reportLadderLoss();
  std::lock_guard<std::recursive_mutex> guard(lock_);
  PacketRecord r;
  WriteByteMessage(r, mtDropWaiting, state);
  SendToServer(r);
}

void TMultiSession::StopWaitingForSilent(uint8_t state) {
  bool hostSilent = false;
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    hostSilent = state == hsGame && serverIndex_ >= 0 && serverIndex_ < kMaxPlayers &&
                 info_.players[static_cast<size_t>(serverIndex_)].noResponse == 1;
  }
  if (hostSilent)
    BroadcastAbort();
  else
    SendGameLeave(state);
}

TMultiGameInfo TMultiSession::GameInfo() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return info_;
}
std::string TMultiSession::HostModName() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return hostModName_;
}

TLobbySessionState TMultiSession::LobbyState() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  TLobbySessionState s;
  s.connected = connected_;
  s.isHost = connected_ && hosting_;
  s.noResponseWarning = noResponseWarning_;
  s.leaveDone = leaveDone_;
  s.startRequested = startRequested_;
  s.hostState = hostState_;
  s.gameClosed = gameClosed_;
  s.appliedPlayers = appliedPlayers_;
  s.appliedSettings = appliedSettings_;
  s.infoChanges = infoChanges_;
  return s;
}
bool TMultiSession::TakeConnectionLost() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  const bool lost = connectionLost_;
  connectionLost_ = false;
  return lost;
}
std::vector<TServerMessage> TMultiSession::ServerMessages() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return {serverMessages_.begin(), serverMessages_.end()};
}
std::vector<TServerMessage> TMultiSession::ServerMessagesFrom(int32_t& next) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  const int32_t from = std::max(next - serverMessageBase_, 0);
  next = ServerMessagesHeld();
  if (from >= static_cast<int32_t>(serverMessages_.size())) return {};
  return {serverMessages_.begin() + from, serverMessages_.end()};
}
int32_t TMultiSession::ServerMessageCount() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return ServerMessagesHeld();
}
void TMultiSession::TakeServerMessage(const TServerMessage& m) {
  // The host keeps none before its oldest kept one: the messages between are gone, and the
  // numbering goes on from there.
  if (m.firstKept > ServerMessagesHeld()) {
    serverMessages_.clear();
    serverMessageBase_ = m.firstKept;
  }
  if (m.index != ServerMessagesHeld()) return;
  serverMessages_.push_back(m);
  while (static_cast<int32_t>(serverMessages_.size()) > std::max(config_.messagesKept, 1)) {
    serverMessages_.pop_front();
    serverMessageBase_ += 1;
  }
}
std::vector<TGameServerInfo> TMultiSession::LanGames() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return lan_;
}
std::string TMultiSession::Names() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return names_;
}

// ---- receiving ---------------------------------------------------------------------------------

bool TMultiSession::IsPeerAddress(const TSockAddr& from, int32_t* player) {
  for (int32_t i = 0; i < info_.playerCount; ++i) {
    const TMultiPlayerInfo& p = info_.players[static_cast<size_t>(i)];
    if (i != info_.myIndex && !p.computer && !p.peerAddress.IsNone() && p.peerAddress == from) {
      if (player) *player = i;
      return true;
    }
  }
  return false;
}

void TMultiSession::HandleDatagram(const TSockAddr& from, const uint8_t* data, size_t size) {
  if (size > sizeof(PacketRecord::Bytes)) return;
  PacketRecord r;
  if (!NetPacketReceive(r, data, size)) return;
  const uint8_t type = r.Type();
  const uint8_t* p = r.Payload();
  size_t n = static_cast<size_t>(r.Length());
  // Outside the session's lock: the master-server list takes locks of its own.
  if (type == mtStatusReply) {
    if (config_.statusReply) config_.statusReply(from, p, n);
    return;
  }
  std::lock_guard<std::recursive_mutex> guard(lock_);
  const uint64_t now = Now();
  switch (type) {
    case mtDiscoveryReply: {
      // Only as an answer to our own search.
      TDiscoveryReply d;
      if (now > discoverUntil_ || !d.Read(p, n) || d.version != kProtocolVersion) return;
      auto it = std::find_if(lan_.begin(), lan_.end(), [&](const TGameServerInfo& g) { return g.address == from; });
      if (it == lan_.end()) {
        it = lan_.insert(lan_.end(), TGameServerInfo());
        it->address = from;
      }
      it->players = d.players, it->maxPlayers = d.capacity, it->hostName = d.hostName, it->gameValue = d.seed;
      it->hasPassword = d.hasPassword, it->dedicated = d.dedicated, it->modName = d.modName;
      it->modVersion = d.modVersion;
      it->expiresAt = now + kLanExpiryMs;
      return;
    }
    case mtJoinResult: {
      TJoinResult jr;
      if (!joining_ || from != joinTarget_ || !jr.Read(p, n)) return;
      joining_ = false;
      joinResult_ = jr.code;
      hostModName_ = jr.modName;
      serverAddress_ = from;
      SetConnected(jr.code == jrAccepted);
      if (connected_) serverAddress_ = from;
      lastServerState_ = lastServerDatagram_ = now;
      errorText_ = jr.code == jrAccepted ? std::string()
                   : jr.code == jrBuild     ? std::string("Error: zerk dll different")
                                            : std::to_string(JoinResultTextNumber(jr.code));
      return;
    }
    case mtJoinChallenge: {
      TJoinChallenge ch;
      if (!joining_ || from != joinTarget_ || !ch.Read(p, n)) return;
      TJoin j = join_;
      j.proof = PasswordProof(config_.password, ch.nonce, j.name, j.key);
      PacketRecord out;
      j.Write(out);
      Send(from, out);
      return;
    }
    case mtNames: {
      std::string names;
      if (from != namesTarget_ || !ReadNames(p, n, names)) return;
      names_ = names;
      return;
    }
    default: break;
  }
  if (!connected_) return;
  if (type == mtPlayerValues) {
    // Straight from the other player, closed with the key the two share.
    int32_t player = -1;
    TPlayerValues v;
    if (!peerKeysHeld_ || !IsPeerAddress(from, &player) || !FromPeerWithItsKey(from, p, n) || !v.Read(p, n)) return;
    TakePlayerValues(player, v);
    return;
  }
  if (lostMode_) return HandleLostMode(from, type, p, n);
  if (type == mtServerLost) {
    int32_t player = -1;
    if (!IsPeerAddress(from, &player) || !FromPeerWithItsKey(from, p, n) || n != 0) return;
    // One player's word is not enough: the host is given up when this player does not hear it
    // either, or when most players say so.
    lostClaims_[static_cast<size_t>(player)] = std::max<uint64_t>(now, 1);
    if (!HostLossBelieved()) return;
    EnterLostMode(false);
    BroadcastAbort();
    return;
  }
  if (from != serverAddress_ || !FromHostWithKey(p, n, key_)) return;
  lastServerDatagram_ = now;
  switch (type) {
    case mtServerState: {
      TServerState s;
      if (!s.Read(p, n)) return;
      if (!s.known) {
        lastServerState_ = 0;
        SetConnected(false);
        return;
      }
      lastServerState_ = now;
      // The ladder ids and the avatars are asked for on their own until they have come for the
      // list as it is now: the answer to a request may be lost like any datagram.
      const bool players = appliedPlayers_ < s.playersVersion || info_.playerCount == 0;
      if (players) SendEmptyToServer(mtPlayersRequest);
      if (players || appliedLadderIds_ < s.playersVersion) SendEmptyToServer(mtLadderIdsRequest);
      if (players || appliedAvatars_ < s.playersVersion) SendEmptyToServer(mtAvatarsRequest);
      if (appliedSettings_ < s.settingsVersion || info_.playerCount == 0) SendEmptyToServer(mtSettingsRequest);
      if (ServerMessagesHeld() < s.messageCount) {
        PacketRecord out;
        WriteIntMessage(out, mtServerMessagesRequest, ServerMessagesHeld());
        SendToServer(out);
      }
      ackGameMessages_ = std::min<int32_t>(s.nextGameMessage, static_cast<int32_t>(gameMessages_.size()));
      pausedByHost_ = s.paused != 0;
      hostState_ = s.state;
      gameTickInterval_ = s.tickInterval;
      for (int32_t k = 0; k < kMaxPlayers; ++k) info_.players[static_cast<size_t>(k)].present = (s.activeMask >> k) & 1;
      while (!pendingLobby_.empty() && pendingLobby_.front().sequence <= s.lobbySequence) pendingLobby_.pop_front();
      return;
    }
    case mtPlayers: {
      TPlayersMsg m;
      if (!m.Read(p, n)) return;
      if (appliedPlayers_ >= m.version && info_.playerCount > 0) return;
      info_.playerCount = static_cast<int32_t>(m.players.size());
      info_.myIndex = m.ownIndex;
      for (size_t i = 0; i < m.players.size(); ++i) {
        const TPlayerEntry& e = m.players[i];
        TMultiPlayerInfo& x = info_.players[i];
        x.computer = e.computer, x.name = e.name, x.playerId = e.id;
        x.nation = e.nation, x.team = e.team, x.sideSlot = e.sideSlot, x.position = e.position, x.colour = e.colour;
        x.kind6 = e.kind6, x.ready = e.ready, x.peerAddress = e.address, x.sideClosed = e.sideClosed;
        x.loadedFlag = x.teamChoiceFlag = x.noResponse = 0;
        x.present = 1;
      }
      waitingForSilent_ = heldBack_ = false;
      appliedPlayers_ = info_.playerCount == 0 ? -1 : m.version;
      // In the lobby the keys and values go by the players' places: a player who comes or goes
      // moves them, and the exchange begins anew (the host makes new keys for the new list).
      if (hostState_ == hsLobby && peerKeysHeld_ && Roster() != keyedRoster_) {
        peerKeys_ = {};
        peerKeysHeld_ = false;
        values_ = {};
        exchangeSince_ = 0;
      }
      infoChanges_ += 1;
      return;
    }
    case mtLadderIds: {
      TLadderIds l;
      if (!l.Read(p, n) || l.version < appliedPlayers_) return;
      // Taken for the list only when it is the list of the same version (else asked for again).
      if (l.version == appliedPlayers_) appliedLadderIds_ = l.version;
      infoChanges_ += 1;
      for (int32_t i = 0; i < info_.playerCount; ++i) {
        info_.players[static_cast<size_t>(i)].ladderId = l.session[static_cast<size_t>(i)];
        info_.players[static_cast<size_t>(i)].ladderUserId = l.user[static_cast<size_t>(i)];
      }
      return;
    }
    case mtAvatars: {
      TAvatars a;
      if (!a.Read(p, n) || a.version < appliedPlayers_) return;
      if (a.version == appliedPlayers_) appliedAvatars_ = a.version;
      infoChanges_ += 1;
      for (int32_t i = 0; i < info_.playerCount; ++i) {
        auto& x = info_.players[static_cast<size_t>(i)];
        const auto& v = a.values[static_cast<size_t>(i)];
        std::copy(v.begin(), v.begin() + 14, x.avatarValues.begin());
        x.avatarSex = v[14];
        x.spectator = v[15];
      }
      return;
    }
    case mtSettings: {
      TSettingsMsg s;
      if (!s.Read(p, n) || s.version <= appliedSettings_) return;
      appliedSettings_ = s.version;
      infoChanges_ += 1;
      info_.gameId = s.seed;
      info_.mapName = s.map;
      info_.hostValue = s.hostValue;
      gameClosed_ = s.closed;
      info_.ladderGame = s.ladder;
      for (size_t i = 0; i < 30; ++i) info_.gameOptions[i] = s.options[i];
      info_.teamDefs = s.teamDefs;
      return;
    }
    case mtTickData:
      // Ticks flow only in the game: the loading is over even before the next state report says so.
      if (hostState_ == hsLoading) hostState_ = hsGame;
      HandleTickData(p, n);
      return;
    case mtServerMessage: {
      TServerMessage m;
      if (!m.Read(p, n)) return;
      TakeServerMessage(m);
      return;
    }
    case mtPhaseFlags: {
      TPhaseFlags f;
      if (!f.Read(p, n)) return;
      bool any = false, behind = false;
      for (size_t i = 0; i < kMaxPlayers; ++i) {
        auto& x = info_.players[i];
        if (f.kind == 3) x.loadedFlag = f.flags[i];
        if (f.kind == 2) x.teamChoiceFlag = f.flags[i];
        if (f.kind == 4) x.noResponse = f.flags[i];
        // Flag 1: not heard, the game waits; flag 2: its queue holds the host back, the game
        // runs the ticks it holds (and a player never waits for itself).
        if (static_cast<int32_t>(i) == info_.myIndex) continue;
        any = any || f.flags[i] == 1;
        behind = behind || f.flags[i] == 2;
      }
      if (f.kind == 4) waitingForSilent_ = any, heldBack_ = behind;
      if (f.kind == 3 && (hostState_ == hsLobby || hostState_ == hsTeamChoice)) hostState_ = hsLoading;
      return;
    }
    case mtServerLeaving:
      if (n == 0) EnterLostMode(true);
      return;
    case mtPeerKeys: {
      TPeerKeys k;
      if (!k.Read(p, n)) return;
      if (peerKeysHeld_) return;
      peerKeys_ = k.keys;
      peerKeysHeld_ = true;
      keyedRoster_ = Roster();
      // The loading can be reported done now.
      nextStateReport_ = 0;
      return;
    }
    case mtTickSeal: {
      // The host's seal of ticks this player holds: a migration host of this player's shows it.
      // It may overtake the tick data it seals: it is kept until those ticks are here.
      TTickSealMsg m;
      if (!m.Read(p, n) || (heldSeal_.sealed && m.tick <= heldSeal_.sealTick)) return;
      const TVerifyingKey* key = serverIndex_ == info_.myIndex ? nullptr : SigningKeyOf(serverIndex_);
      if (key && !SealHolds(*key, info_.myIndex, m.tick, m.seal)) return;
      comingSeal_.sealed = true;
      comingSeal_.sealer = serverIndex_;
      comingSeal_.sealTick = m.tick;
      comingSeal_.seal = m.seal;
      TakeComingSeal();
      return;
    }
    case mtCommandRefused: {
      // The host had no room for this own order: it is given up and the player is told.
      int32_t tag = 0;
      if (!ReadIntMessage(p, n, tag)) return;
      const auto it = std::find_if(myCommands_.begin(), myCommands_.end(), [&](const TOwnCommand& e) { return e.tag == tag; });
      if (it == myCommands_.end()) return;
      myCommands_.erase(it);
      refusedOrders_ += 1;
      return;
    }
    case mtPauseState: {
      uint8_t paused = 0;
      if (ReadByteMessage(p, n, paused)) pausedByHost_ = paused != 0;
      return;
    }
    default: return;
  }
}

bool TMultiSession::CommandFromItsPlayer(const TTickCommand& c) const {
  // Every piece of a tick is checked against the player its tag names: a human player of the
  // game whose commands come in the order it gave them. A host takes each player's commands
  // numbered one after the other, so a piece that claims a number already seen was forged into
  // another text. Every player checks the same bytes alike, so all drop the same pieces.
  const int32_t player = TagPlayer(c.tag);
  if (player < 0 || player >= info_.playerCount || c.text.empty()) return false;
  const TMultiPlayerInfo& p = info_.players[static_cast<size_t>(player)];
  if (p.computer || TagNumber(c.tag) <= p.lastCommand) return false;
  // Number 1 is the player's signing key order; a later one is refused. Every other order
  // carries the signature of the key that order gave, which every player checks alike: no host
  // can make it, and no player can give it to some players and not to others.
  TPublicValue value{};
  const bool keyOrder = ReadSigningKeyOrder(c.text, value);
  if (keyOrder != (TagNumber(c.tag) == 1)) return false;
  const TVerifyingKey key = keyOrder ? TVerifyingKey(value) : TVerifyingKey();
  const TVerifyingKey& signer = keyOrder ? key : signKeys_[static_cast<size_t>(player)];
  return signer.Valid() && c.hasAuth && OrderSignatureHolds(signer, TagNumber(c.tag), c.text, c.auth);
}

bool TMultiSession::TakeSigningKeyOrder(const TTickCommand& c) {
  TPublicValue value{};
  if (TagNumber(c.tag) != 1 || !ReadSigningKeyOrder(c.text, value)) return false;
  const int32_t player = TagPlayer(c.tag);
  signKeys_[static_cast<size_t>(player)] = TVerifyingKey(value);
  CompareSigningKey(player);
  return true;
}

void TMultiSession::CompareSigningKey(int32_t player) {
  // The key the tick data gave should be the one the player sent straight to this one (its own,
  // for this player): a host that relays another shows here, and the player is told at once.
  const TVerifyingKey& relayed = signKeys_[static_cast<size_t>(player)];
  const TPeerValues& direct = values_[static_cast<size_t>(player)];
  const bool mine = player == info_.myIndex;
  if (!relayed.Valid() || ((keyWarned_ >> player) & 1u)) return;
  if (mine ? relayed.Value() == secrets_.signPublic : !direct.held || relayed.Value() == direct.sign) return;
  keyWarned_ |= 1u << player;
  const std::string& name = info_.players[static_cast<size_t>(player)].name;
  const std::string text =
      mine ? std::string("Warning: the signing key the host relays in your name is not yours; compare your codes")
           : "Warning: the signing key the host relays for " + name + " is not the one " + name +
                 " sent you; compare your codes";
  LogWrite(LogMulti, text);
  keyWarnings_.push_back(text);
}

const TVerifyingKey* TMultiSession::SigningKeyOf(int32_t player) const {
  if (player < 0 || player >= kMaxPlayers) return nullptr;
  const TVerifyingKey& k = signKeys_[static_cast<size_t>(player)];
  return k.Valid() ? &k : nullptr;
}

void TMultiSession::HandleTickData(const uint8_t* p, size_t n) {
  TTickData d;
  if (!d.Read(p, n)) return;
  if (lastTickReceived_ + 1 < d.first) {
    PacketRecord out;
    WriteIntMessage(out, mtResendTicks, lastTickReceived_);
    SendToServer(out);
    return;
  }
  std::vector<TTickCommand> pieces;
  for (size_t i = 0; i < d.ticks.size(); ++i) {
    const int32_t tick = d.first + static_cast<int32_t>(i);
    if (tick <= lastTickReceived_) continue;
    const TTickEntry& entry = d.ticks[i];
    // A damaged text keeps the commands before the damage: every player gets the same bytes.
    SplitTickText(entry, pieces);
    bool any = false;
    for (const TTickCommand& c : pieces) {
      if (!CommandFromItsPlayer(c)) continue;
      info_.players[static_cast<size_t>(TagPlayer(c.tag))].lastCommand = TagNumber(c.tag);
      const auto mine = std::find_if(myCommands_.begin(), myCommands_.end(),
                                     [&](const TOwnCommand& m) { return m.tag == c.tag && m.text == c.text; });
      if (mine != myCommands_.end()) myCommands_.erase(mine);
      // The game never runs a signing key order.
      if (TakeSigningKeyOrder(c)) continue;
      commands_.push_back({tick, c.tag, c.time, c.text});
      any = true;
    }
    if (!any) commands_.push_back({tick, 0, 0, {}});
    commandsHist_.push_back(entry);
    if (commandsHist_.size() > kHistoryTicks) commandsHist_.pop_front();
    lastTickReceived_ = tick;
  }
  TakeComingSeal();
  for (auto& x : info_.players) x.noResponse = 0;
  waitingForSilent_ = heldBack_ = false;
}

void TMultiSession::TakeComingSeal() {
  if (!comingSeal_.sealed || comingSeal_.sealTick > lastTickReceived_) return;
  if (comingSeal_.sealer == serverIndex_ && (!heldSeal_.sealed || comingSeal_.sealTick > heldSeal_.sealTick))
    heldSeal_ = comingSeal_;
  comingSeal_ = {};
}

// ---- the game ----------------------------------------------------------------------------------

void TMultiSession::SetLoaded() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (!loaded_) loadedAt_ = Now();
  loaded_ = true;
  nextStateReport_ = 0;
}

void TMultiSession::SetTeamChoiceDone() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (teamChoiceDone_) return;
  teamChoiceDone_ = true;
  nextStateReport_ = 0;
}

void TMultiSession::QueueCommand(const std::string& text) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  // The separator joins the commands of a tick: the host refuses a text that holds it.
  if (text.empty() || text.find(kCommandSeparator) != std::string::npos) return;
  // As many orders as the host keeps waiting for this player: further ones are refused here.
  if (myCommands_.size() >= kMaxPendingOrders) {
    refusedOrders_ += 1;
    return;
  }
  ownCommandNumber_ += 1;
  const std::string order = text.substr(0, 255);
  myCommands_.push_back({MakeTag(info_.myIndex, ownCommandNumber_), static_cast<int32_t>(Now()), order,
                         SignOrder(signer_, ownCommandNumber_, order)});
  if (client_) client_->Wake();
}

void TMultiSession::KeepGameOrder(const std::string& text) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  gameOrders_.push_back("000000" + WithoutTickDigits(text));
}

TTickWait TMultiSession::TakeTick(int32_t currentTick, std::string* error) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (waitingForSilent_ || lostMode_ || pausedByHost_) return TTickWait::NotYet;
  // A tick is taken once all of it has come.
  if (lastTickReceived_ < currentTick) return TTickWait::NotYet;
  bool took = false;
  while (!commands_.empty()) {
    const TTickListEntry& e = commands_.front();
    if (e.tick > currentTick) break;
    if (e.tick != currentTick && !(e.tick == 0 && currentTick == 1)) {
      if (error)
        *error = "Multiplayer: Expected tick " + std::to_string(currentTick) + ", queue contains tick " +
                 std::to_string(e.tick);
      return TTickWait::Error;
    }
    if (!e.text.empty()) cmds_.push_back({"000000" + e.text, TagPlayer(e.tag) + 1});
    took = true;
    commands_.pop_front();
  }
  queueLength_ = static_cast<int32_t>(commands_.size());
  if (!took) return TTickWait::NotYet;
  // The orders of this tick are handed out from now until the list runs empty.
  cmds_.push_back({{}, -1});
  return TTickWait::Ready;
}

bool TMultiSession::WaitForTick(int32_t currentTick, std::string* error) {
  const uint64_t start = Now();
  for (;;) {
    const TTickWait w = TakeTick(currentTick, error);
    if (w == TTickWait::Ready) return true;
    if (w == TTickWait::Error || Now() - start > 2000) return false;
    SleepMs(50);
  }
}

bool TMultiSession::TakeCommand(TGameOrder& order) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (cmds_.empty()) return false;
  // The game's own orders first: every machine made them in the same order.
  if (!gameOrders_.empty()) {
    order = {gameOrders_.front(), 0};
    gameOrders_.pop_front();
    return true;
  }
  order = cmds_.front();
  cmds_.pop_front();
  if (order.sender < 0) return false;  // the end of this tick's orders
  return true;
}

bool TMultiSession::WaitingForSilentPlayer() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return waitingForSilent_ || heldBack_;
}
bool TMultiSession::LostMode() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return lostMode_;
}
bool TMultiSession::PausedByHost() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return pausedByHost_;
}
int32_t TMultiSession::GameTickInterval() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return gameTickInterval_;
}
int32_t TMultiSession::QueueLength() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return queueLength_;
}
int32_t TMultiSession::LastTickReceived() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return lastTickReceived_;
}
int32_t TMultiSession::TakeRefusedOrders() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return std::exchange(refusedOrders_, 0);
}
std::vector<std::string> TMultiSession::TakeKeyWarnings() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return std::exchange(keyWarnings_, {});
}
std::string TMultiSession::StatusLine() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  const std::string code = ValuesCode();
  return " TickQueue: " + std::to_string(commands_.size()) + ", CmdsToSend: " + std::to_string(myCommands_.size()) +
         (code.empty() ? std::string() : ", Code: " + code);
}

std::string TMultiSession::ValuesCode() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (!secretsMade_ || !connected_) return {};
  std::string bytes;
  bool others = false;
  auto append = [&](const TPublicValue& value) {
    bytes.append(reinterpret_cast<const char*>(value.data()), value.size());
  };
  for (int32_t j = 0; j < info_.playerCount && j < kMaxPlayers; ++j) {
    const TPeerValues& v = values_[static_cast<size_t>(j)];
    if (j == info_.myIndex) {
      // Its own values as it made them, whatever key the tick data gives in its name.
      bytes += static_cast<char>(j);
      append(secrets_.agreePublic);
      append(secrets_.signPublic);
    } else if (TakesPartInExchange(j)) {
      if (!v.held) return {};
      bytes += static_cast<char>(j);
      append(v.agree);
      append(v.sign);
      // The signing key the tick data gave, which checks the player's orders here, where it is
      // not the one the player sent: so a host that swaps a player's key in what it relays
      // makes that player's code differ from the others' (while an honest game keeps the code
      // it showed in the lobby).
      const TVerifyingKey& relayed = signKeys_[static_cast<size_t>(j)];
      if (relayed.Valid() && relayed.Value() != v.sign) {
        bytes += '\x80';
        append(relayed.Value());
      }
      others = true;
    }
  }
  // A player alone has nothing to compare.
  return others ? ShortCode(bytes) : std::string();
}

void TMultiSession::SendOwnCommands() {
  // The signing key order goes first, as number 1: with it every player checks the others.
  if (!keyOrderQueued_ && signer_.Valid()) {
    keyOrderQueued_ = true;
    const std::string text = SigningKeyOrderText(secrets_.signPublic);
    myCommands_.push_front({MakeTag(info_.myIndex, 1), static_cast<int32_t>(Now()), text, SignOrder(signer_, 1, text)});
  }
  const uint64_t now = Now();
  for (TOwnCommand& e : myCommands_) {
    if (e.sends > 0 && now - e.sentAt < kCommandResendMs) continue;
    e.sentAt = now;
    e.sends += 1;
    TCommandMsg m{e.tag, e.time, e.text};
    m.hasAuth = true;
    m.auth = e.auth;
    PacketRecord r;
    m.Write(r);
    SendToServer(r);
  }
}

// ---- the client tick ---------------------------------------------------------------------------

void TMultiSession::ClientTick() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  const uint64_t now = Now();
  if (joining_ && (lastJoinAttempt_ == 0 || now - lastJoinAttempt_ >= kJoinAttemptMs)) {
    lastJoinAttempt_ = now;
    if (joinAttemptsLeft_ > 0) {
      joinAttemptsLeft_ -= 1;
      PacketRecord r;
      join_.Write(r);
      Send(joinTarget_, r);
    } else {
      joining_ = false;
      joinResult_ = jrNoAnswer;
    }
  }
  auto expireLan = [&] {
    lan_.erase(std::remove_if(lan_.begin(), lan_.end(), [&](const TGameServerInfo& g) { return g.expiresAt < now; }),
               lan_.end());
  };
  if (!connected_) {
    expireLan();
    leaveDone_ = false;
    return;
  }
  if (leaveDone_) {
    leaveDone_ = false;
    SetConnected(false);
    return;
  }
  if (lostMode_) return Election();
  // While the peer keys have not come they are asked for every tick (the host sends them only
  // when asked); in the lobby too once another player is there, so that the players can compare
  // the code of their values before the game starts.
  const bool exchanging = hostState_ == hsLoading || hostState_ == hsGame || loaded_ ||
                          (hostState_ == hsLobby && appliedPlayers_ > 0 && OtherPlayersTakePart());
  if (exchanging && !peerKeysHeld_) SendEmptyToServer(mtPeerKeys);
  // The public values go to every other player until it says it holds them.
  if (exchanging && peerKeysHeld_) {
    if (exchangeSince_ == 0) exchangeSince_ = std::max<uint64_t>(now, 1);
    for (int32_t j = 0; j < info_.playerCount; ++j) {
      const TPeerValues& v = values_[static_cast<size_t>(j)];
      if (TakesPartInExchange(j) && !(v.held && v.holdsMine)) SendPlayerValues(j);
    }
  }
  if (now >= nextStateReport_) SendClientState();
  for (size_t i = static_cast<size_t>(ackGameMessages_); i < gameMessages_.size(); ++i) {
    TGameMessage m{static_cast<int32_t>(i), gameMessages_[i]};
    PacketRecord r;
    m.Write(r);
    SendToServer(r);
  }
  if (hostState_ == hsLobby) {
    if (now - lastServerState_ > kLobbyLostMs) {
      connectionLost_ = true;
      SetConnected(false);
      return;
    }
    noResponseWarning_ = now - lastServerState_ > kLobbyWarningMs;
    expireLan();
    for (const TLobbyCommand& c : pendingLobby_) {
      PacketRecord r;
      c.Write(r);
      SendToServer(r);
    }
    if (hosting_ && startRequested_) {
      PacketRecord r;
      WriteByteMessage(r, mtStartRequest, startValue_);
      SendToServer(r);
      SendClientState();
    }
  } else if (hostState_ == hsGame) {
    if (now - lastServerDatagram_ > kServerSilenceMs) {
      info_.players[static_cast<size_t>(serverIndex_)].noResponse = 1;
      waitingForSilent_ = true;
      // Another player said the host is lost, and now this player does not hear it either.
      if (HostLossBelieved()) {
        EnterLostMode(false);
        BroadcastAbort();
        return;
      }
    }
    SendOwnCommands();
  }
}

// ---- migration ---------------------------------------------------------------------------------

int32_t TMultiSession::ServerIndex() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return serverIndex_;
}

bool TMultiSession::HostLossBelieved() {
  const uint64_t now = Now();
  int32_t claims = 0, electorate = 0;
  for (int32_t i = 0; i < info_.playerCount && i < kMaxPlayers; ++i) {
    const TMultiPlayerInfo& x = info_.players[static_cast<size_t>(i)];
    if (i == serverIndex_ || x.computer || !x.present) continue;
    electorate += 1;
    const uint64_t at = lostClaims_[static_cast<size_t>(i)];
    if (i != info_.myIndex && at != 0 && now - at <= kLostClaimMs) claims += 1;
  }
  if (claims == 0) return false;
  return now - lastServerDatagram_ > kServerSilenceMs || claims * 2 > electorate;
}

void TMultiSession::BroadcastAbort() {
  if (config_.reportLadderLoss) config_.reportLadderLoss();
  std::lock_guard<std::recursive_mutex> guard(lock_);
  // This player gives the host up as well (its own datagram would not count as a peer's).
  if (connected_ && !lostMode_) EnterLostMode(false);
  for (int32_t i = 0; i < info_.playerCount; ++i) SendServerLost(i);
  lastServerLostSent_ = Now();
}

void TMultiSession::SendServerLost(int32_t player) {
  const TMultiPlayerInfo& p = info_.players[static_cast<size_t>(player)];
  if (player == info_.myIndex || p.computer || p.peerAddress.IsNone()) return;
  PacketRecord r;
  WriteEmptyMessage(r, mtServerLost);
  // Closed with the key the two players share, so that nobody else can start a migration.
  if (peerKeysHeld_) WriteClosingKey(r, peerKeys_[static_cast<size_t>(player)]);
  Send(p.peerAddress, r);
}

bool TMultiSession::FromPeerWithItsKey(const TSockAddr& from, const uint8_t* p, size_t& n) {
  int32_t player = -1;
  if (!IsPeerAddress(from, &player)) return false;
  // A player whose first host gave it no keys can only go by the address.
  if (!peerKeysHeld_) return true;
  uint32_t key = 0;
  return TakeClosingKey(p, n, key) && key == peerKeys_[static_cast<size_t>(player)];
}

void TMultiSession::EnterLostMode(bool orderly) {
  if (lostMode_) {
    SendClientState();
    return;
  }
  if (orderly && info_.myIndex == serverIndex_) {
    SetConnected(false);
    return;
  }
  candidates_ = {};
  if (orderly) {
    info_.players[static_cast<size_t>(serverIndex_)].present = 0;
    info_.players[static_cast<size_t>(serverIndex_)].peerAddress = TSockAddr();
  }
  bestSince_ = Now();
  bestCandidate_ = -1;
  lostMode_ = true;
  SendClientState();
  if (host_) {
    host_->SetState(hsMigration);
  } else if (StartServer(true)) {
    StartMigrationHost(orderly);
    migrationHostStarted_ = true;
  }
}

void TMultiSession::StartMigrationHost(bool orderly) {
  const int32_t count = static_cast<int32_t>(commandsHist_.size());
  const int32_t base = lastTickReceived_ - count + 1;
  std::vector<TTickEntry> ticks(commandsHist_.begin(), commandsHist_.end());
  std::vector<TGameHost::TMigrationPlayer> players;
  std::vector<uint32_t> keys;
  for (int32_t i = 0; i < info_.playerCount; ++i) {
    const TMultiPlayerInfo& p = info_.players[static_cast<size_t>(i)];
    if (p.computer) continue;
    TGameHost::TMigrationPlayer m;
    m.present = p.present && !(i == serverIndex_);
    m.address = i == info_.myIndex ? client_->LocalAddress() : p.peerAddress;
    m.lastCommand = p.lastCommand;
    m.name = p.name;
    players.push_back(m);
    keys.push_back(i == info_.myIndex ? MigrationKey(i) : peerKeys_[static_cast<size_t>(i)]);
  }
  host_->FillMigration(base, ticks, lastTickReceived_, players, info_.myIndex, serverIndex_, orderly, keys, heldSeal_);
  host_->ownClientKey = MigrationKey(info_.myIndex);
  host_->receiveEnabled = true;
  host_->tickEnabled = true;
}

int32_t TMultiSession::ChooseCandidate(const std::array<TCandidate, kMaxPlayers>& candidates, int32_t count,
                                       uint64_t now, uint64_t forgetMs) {
  int32_t best = -1;
  for (int32_t i = 0; i < count && i < kMaxPlayers; ++i) {
    const TCandidate& c = candidates[static_cast<size_t>(i)];
    if (!c.heard || now - c.lastOffer > forgetMs) continue;
    if (best < 0 || c.nextTick > candidates[static_cast<size_t>(best)].nextTick) best = i;
  }
  return best;
}

int32_t TMultiSession::ChooseBelievedCandidate(uint64_t now) {
  std::array<TCandidate, kMaxPlayers> believed = candidates_;
  for (int32_t i = 0; i < info_.playerCount && i < kMaxPlayers; ++i) {
    TCandidate& c = believed[static_cast<size_t>(i)];
    if (!c.heard || i == info_.myIndex) continue;
    // A candidate's ticks are checked against what the others hold: its own answer to this
    // player's migration host must say the same, and no candidate holds more than a few ticks
    // beyond every other player.
    // An answer counts as a witness for no more ticks than this player holds and the slack
    // beyond (one that claims more is shown by no seal); the sums are taken in 64 bits.
    const int64_t own = lastTickReceived_;
    int64_t others = own;
    if (host_) {
      const int32_t answered = host_->AnsweredTick(i);
      if (answered != TGameHost::kNoTick && answered != c.nextTick) c.heard = false;
      others = std::clamp<int64_t>(host_->HighestAnsweredTick(i), own, own + kClaimSlackTicks);
    }
    if (static_cast<int64_t>(c.nextTick) > others + kClaimSlackTicks || !c.shown) c.heard = false;
  }
  return ChooseCandidate(believed, info_.playerCount, now, kCandidateForgetMs);
}

void TMultiSession::HandleLostMode(const TSockAddr& from, uint8_t type, const uint8_t* p, size_t n) {
  switch (type) {
    case mtMigrationOffer: {
      TMigrationOffer o;
      uint32_t offerKey = 0;
      if (!TakeClosingKey(p, n, offerKey) || !o.Read(p, n) || o.host >= info_.playerCount || o.host == serverIndex_)
        return;
      // An offer is taken only from the machine of the player it names, closed with the key
      // this player shares with that one.
      const TMultiPlayerInfo& named = info_.players[static_cast<size_t>(o.host)];
      const bool own = o.host == info_.myIndex && host_ && from == host_->LocalAddress();
      if (!own && (named.computer || !named.present || named.peerAddress.Ipv4Bytes() != from.Ipv4Bytes() ||
                   !net::IsIpv4Address(from)))
        return;
      if (peerKeysHeld_ && offerKey != peerKeys_[static_cast<size_t>(o.host)]) return;
      TCandidate& c = candidates_[static_cast<size_t>(o.host)];
      c.heard = true;
      c.confirmed = o.confirmed;
      c.nextTick = o.nextTick;
      c.address = from;
      c.lastOffer = Now();
      c.shown = ClaimShown(o);
      const int32_t best = ChooseBelievedCandidate(Now());
      if (best != bestCandidate_) {
        bestCandidate_ = best;
        bestSince_ = Now();
      }
      TMigrationAnswer a{lastTickReceived_, ackGameMessages_, ServerMessagesHeld(), bestCandidate_};
      PacketRecord r;
      a.Write(r);
      const TSockAddr server = serverAddress_;
      const uint32_t key = key_;
      serverAddress_ = from;
      key_ = MigrationKey(o.host);
      SendToServer(r);
      serverAddress_ = server;
      key_ = key;
      return;
    }
    case mtTickData:
    case mtPhaseFlags: {
      if (bestCandidate_ < 0 || from != candidates_[static_cast<size_t>(bestCandidate_)].address) return;
      // The new host closes what it sends with the key the two players share. A host that had
      // no keys to give learns this player's key from its answers and closes with 0 before that:
      // a player without keys goes by the address alone, as with the offers.
      uint32_t hostKey = 0;
      if (!TakeClosingKey(p, n, hostKey) ||
          (hostKey != MigrationKey(bestCandidate_) && (peerKeysHeld_ || hostKey != 0)))
        return;
      serverAddress_ = from;
      serverIndex_ = bestCandidate_;
      hostsFollowed_ |= 1u << bestCandidate_;
      key_ = MigrationKey(bestCandidate_);
      if (host_ && bestCandidate_ != info_.myIndex) {
        host_->SetState(hsClosing);
        host_.reset();
      }
      SwitchedToNewHost();
      if (type == mtTickData) HandleTickData(p, n);
      return;
    }
    case mtServerLeaving:
      if (from == serverAddress_ && FromHostWithKey(p, n, key_) && n == 0) EnterLostMode(true);
      return;
    default: return;
  }
}

bool TMultiSession::FromHostWithKey(const uint8_t* p, size_t& n, uint32_t key) {
  uint32_t hostKey = 0;
  return TakeClosingKey(p, n, hostKey) && hostKey == key;
}

uint32_t TMultiSession::MigrationKey(int32_t candidate) const {
  const uint32_t k = candidate >= 0 && candidate < kMaxPlayers ? peerKeys_[static_cast<size_t>(candidate)] : 0;
  return k != 0 ? k : key_;
}

void TMultiSession::Election() {
  const uint64_t now = Now();
  // The host's loss is told again to every player not yet heard in the election (neither its
  // offer came nor its answer to this player's candidate), until it is.
  if (now - lastServerLostSent_ >= kServerLostResendMs) {
    lastServerLostSent_ = now;
    for (int32_t i = 0; i < info_.playerCount; ++i)
      if (i != serverIndex_ && !candidates_[static_cast<size_t>(i)].heard && !(host_ && host_->Answered(i)))
        SendServerLost(i);
  }
  const int32_t best = ChooseBelievedCandidate(now);
  if (best != bestCandidate_) {
    bestCandidate_ = best;
    bestSince_ = now;
    return;
  }
  if (best != info_.myIndex || !host_ || now - bestSince_ <= kElectionSettleMs) return;
  // Confirmed: a majority of the players backs this candidate, so no second candidate can gather
  // the same (each player backs one at a time). One player who backs another cannot hold the
  // game up.
  const int32_t confirmed = host_->ConfirmedCount();
  if (confirmed * 2 <= host_->Electorate()) return;
  host_->takeoverPending = true;
  serverAddress_ = candidates_[static_cast<size_t>(best)].address;
  serverIndex_ = best;
  hostsFollowed_ |= 1u << best;
  key_ = MigrationKey(best);
  SwitchedToNewHost();
}

void TMultiSession::SwitchedToNewHost() {
  lostMode_ = false;
  lostClaims_ = {};
  lastServerDatagram_ = Now();
  // The wait was for the old host: the new one tells its own silent players. A player still
  // waiting here would never run the ticks it holds, and a new host waits for a lagging one.
  waitingForSilent_ = heldBack_ = false;
  for (auto& x : info_.players) x.noResponse = 0;
}

// ---- pumped mode -------------------------------------------------------------------------------

void TMultiSession::Pump() {
  if (client_) client_->Pump();
  if (host_) host_->Pump();
}

void TMultiSession::Crash() {
  std::unique_ptr<TGameHost> host;
  std::unique_ptr<TClientLoop> client;
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    host = std::move(host_);
    client = std::move(client_);
    connected_ = false;
  }
  // The loops end outside the lock, which their handlers take.
  host.reset();
  client.reset();
}

uint32_t TMultiSession::PeerKey(int32_t player) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return player >= 0 && player < kMaxPlayers ? peerKeys_[static_cast<size_t>(player)] : 0;
}

std::optional<TOrderKey> TMultiSession::OrderKey(int32_t player) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (player < 0 || player >= kMaxPlayers || !values_[static_cast<size_t>(player)].held) return std::nullopt;
  return values_[static_cast<size_t>(player)].orderKey;
}

TOrderAuth TMultiSession::SignAsThisPlayer(int32_t number, const std::string& text) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return SignOrder(signer_, number, text);
}

// ---- the players' own values -------------------------------------------------------------------

bool TMultiSession::TakesPartInExchange(int32_t player) const {
  if (player < 0 || player >= info_.playerCount || player == info_.myIndex) return false;
  const TMultiPlayerInfo& p = info_.players[static_cast<size_t>(player)];
  return !p.computer && p.present && !p.peerAddress.IsNone();
}

std::vector<int32_t> TMultiSession::Roster() const {
  std::vector<int32_t> ids{info_.myIndex};
  for (int32_t j = 0; j < info_.playerCount && j < kMaxPlayers; ++j)
    if (!info_.players[static_cast<size_t>(j)].computer) ids.push_back(info_.players[static_cast<size_t>(j)].playerId);
  return ids;
}

bool TMultiSession::OtherPlayersTakePart() const {
  for (int32_t j = 0; j < info_.playerCount; ++j)
    if (TakesPartInExchange(j)) return true;
  return false;
}

bool TMultiSession::ValuesExchanged() const {
  for (int32_t j = 0; j < info_.playerCount; ++j) {
    const TPeerValues& v = values_[static_cast<size_t>(j)];
    if (TakesPartInExchange(j) && !(v.held && v.holdsMine)) return false;
  }
  return true;
}

void TMultiSession::SendPlayerValues(int32_t player) {
  if (!secretsMade_) return;
  const TPeerValues& held = values_[static_cast<size_t>(player)];
  TPlayerValues v{secrets_.agreePublic, secrets_.signPublic, held.held, held.holdsMine};
  PacketRecord r;
  v.Write(r);
  WriteClosingKey(r, peerKeys_[static_cast<size_t>(player)]);
  Send(info_.players[static_cast<size_t>(player)].peerAddress, r);
}

void TMultiSession::TakePlayerValues(int32_t player, const TPlayerValues& v) {
  TPeerValues& x = values_[static_cast<size_t>(player)];
  if (!x.held) {
    // The first values a player sends are its values for this game.
    if (!secretsMade_ || !AgreeOrderKey(secrets_, v.agree, x.orderKey)) return;
    x.agree = v.agree;
    x.sign = v.sign;
    x.held = true;
    CompareSigningKey(player);
  } else if (x.agree != v.agree || x.sign != v.sign) {
    return;
  }
  if (v.holdsYours && !x.holdsMine) {
    x.holdsMine = true;
    if (ValuesExchanged()) nextStateReport_ = 0;
  }
  // The other player goes on sending until it knows this one holds its values.
  if (!v.knowsYouHoldMine) SendPlayerValues(player);
}

bool TMultiSession::ClaimShown(const TMigrationOffer& o) {
  // No more ticks than this player holds itself need no showing.
  if (o.nextTick <= lastTickReceived_) return true;
  // Only the seal of a host this player followed counts, made for the candidate itself. A host
  // seals every few host ticks, so an honest candidate may hold a few ticks beyond its seal.
  if (!o.sealed || !((hostsFollowed_ >> o.sealer) & 1u) ||
      static_cast<int64_t>(o.sealTick) + kSealLagTicks < static_cast<int64_t>(o.nextTick))
    return false;
  if (o.sealer == info_.myIndex) return SealHolds(TVerifyingKey(secrets_.signPublic), o.host, o.sealTick, o.seal);
  // A host whose key never came cannot be checked: the claim is judged by the ticks alone.
  const TVerifyingKey* key = SigningKeyOf(o.sealer);
  return !key || SealHolds(*key, o.host, o.sealTick, o.seal);
}

uint64_t TMultiSession::BytesSent() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return client_ ? client_->bytesSent.load() : 0;
}

}  // namespace zk::mp
