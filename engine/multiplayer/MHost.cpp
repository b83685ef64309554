#include "engine/multiplayer/MHost.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <sstream>

namespace zk::mp {

namespace {

constexpr uint64_t kLobbySilenceMs = 5000;
constexpr uint64_t kGameSilenceMs = 3000;
constexpr uint64_t kDropSilenceMs = 10000;
// A player whose queue holds the advance back this long is told to the others beside the ones
// not heard (phase flag 2).
constexpr uint64_t kLagHoldMs = kGameSilenceMs;
// The loading (and the team choice) waits this long for every player before the hosting player
// may drop the ones that have not finished.
constexpr uint64_t kPhaseDropDelayMs = 3000;
// A migration host stops waiting for a player whose datagrams come with a wrong key this long.
constexpr uint64_t kRefusedKeyMs = 10000;
// Teams 0 (none) to 8; side slots 0 to 11.
constexpr int32_t kMaxTeam = 8;
// Chat: a player may send this many lines at once and this many more each second; all players
// together twice as many. Each player's list of server messages keeps at most this many bytes of
// text (and `messagesKept` messages): a new message always goes in, the oldest ones go.
constexpr double kChatBurstLines = 10;
constexpr double kChatLinesPerSecond = 2;
constexpr size_t kMessageBytesKept = 256 * 1024;
// The lines that tell of players joining and leaving the lobby: this many at once and this many
// more each second (the players list itself always follows).
constexpr double kEventBurstLines = 2 * kMaxPlayers;
constexpr double kEventLinesPerSecond = 4;
// Challenges to joins: a machine holds at most this many at once, all machines together this
// many, and each is good this long.
constexpr size_t kChallengesPerMachine = 8;
constexpr size_t kChallengesKept = 256;
constexpr uint64_t kChallengeLifeMs = 30000;

// Takes one line from an allowance that grows by `perSecond` up to `burst`; false when none is left.
bool TakeAllowance(double& allowance, uint64_t& countedAt, uint64_t now, double burst, double perSecond) {
  if (allowance < 0) allowance = burst;
  else allowance = std::min(burst, allowance + static_cast<double>(now - countedAt) * perSecond / 1000.0);
  countedAt = now;
  if (allowance < 1) return false;
  allowance -= 1;
  return true;
}

// A chat line names its sender in brackets at its start: the name there is the sender's own.
std::string WithOwnName(const std::string& text, const std::string& name) {
  const size_t one = text.find('\x01');
  const size_t body = one == std::string::npos ? 0 : one + 1;
  if (body >= text.size() || text[body] != '[') return text;
  const size_t close = text.find(']', body);
  if (close == std::string::npos) return text;
  return (text.substr(0, body) + "[" + name + text.substr(close)).substr(0, 127);
}

// A player's name as the lists carry it: no control characters (CR ends a name in the names
// text, the character 1 marks the addressees of a chat line), at most 20 characters.
std::string CleanPlayerName(const std::string& text) {
  std::string name;
  for (char ch : text)
    if (static_cast<unsigned char>(ch) >= 0x20 && ch != 0x7F) name += ch;
  return name.substr(0, 20);
}

}  // namespace

TGameHost::TGameHost(std::unique_ptr<net::ITransport> transport, uint32_t tickMs, IClock* clock,
                     TGameIdentity identity)
    : TSockThread(std::move(transport), tickMs, clock), identity_(std::move(identity)) {}

TGameHost::~TGameHost() { Stop(); }

void TGameHost::OnStart() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  history_.Clear(0);
  nextTick_ = 0;
  if (!fixedSeed) RandomBytes(&seed, sizeof seed);
  settingsVersion_ = 1;
  state_ = hsLobby;
}

void TGameHost::OnStop() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (state_ == hsLobby)
    for (int pass = 0; pass < 4; ++pass)
      for (TClientInfo& c : clients_) SendShortState(c.address, c.key);
}

void TGameHost::SendPacket(const TSockAddr& to, PacketRecord& r) {
  NetPacketSeal(r);
  Send(to, r.Bytes, static_cast<size_t>(r.Length()) + PacketHeaderSize);
}

void TGameHost::SendTo(TClientInfo& c, PacketRecord& r) {
  WriteClosingKey(r, c.keyKnown ? c.key : 0);
  SendPacket(c.address, r);
}

void TGameHost::SendShortState(const TSockAddr& to, uint32_t key) {
  PacketRecord r;
  TServerState s;
  s.known = 0;
  s.Write(r);
  WriteClosingKey(r, key);
  SendPacket(to, r);
}

bool TGameHost::AddressHoldsPlayer(const TSockAddr& a) const {
  return std::any_of(clients_.begin(), clients_.end(), [&](const TClientInfo& c) { return !c.left && c.address == a; });
}

int32_t TGameHost::FindClient(const TSockAddr& a, uint32_t key) {
  for (size_t i = 0; i < clients_.size(); ++i) {
    TClientInfo& c = clients_[i];
    if (c.address != a || c.left) continue;
    // A migration host learns a player's key from the player's first answer.
    if (!c.keyKnown) {
      c.key = key;
      c.keyKnown = true;
    }
    if (c.key == key) return static_cast<int32_t>(i);
  }
  return -1;
}

void TGameHost::OnReceive(const TSockAddr& from, const uint8_t* data, size_t size) {
  if (size > sizeof(PacketRecord::Bytes)) return;
  PacketRecord r;
  if (!NetPacketReceive(r, data, size)) return;
  std::lock_guard<std::recursive_mutex> guard(lock_);
  sender_ = from;
  const uint8_t type = r.Type();
  const uint8_t* p = r.Payload();
  size_t n = static_cast<size_t>(r.Length());
  switch (type) {
    case mtDiscovery:
      if (n == 0) SendDiscoveryReply(from, mtDiscoveryReply);
      return;
    case mtStatusQuery:
      if (n == 0) SendDiscoveryReply(from, mtStatusReply);
      return;
    case mtJoin: HandleJoin(p, n); return;
    case mtNamesQuery: {
      if (n != 0) return;
      std::string names;
      for (const TClientInfo& c : clients_) names += c.name + '\r';
      PacketRecord out;
      WriteNames(out, names.substr(0, 255));
      SendPacket(from, out);
      return;
    }
    default: break;
  }
  // Everything else comes from a joined player and ends with its connection key.
  uint32_t key = 0;
  if (!TakeClosingKey(p, n, key)) return;
  const int32_t index = FindClient(from, key);
  if (index < 0) {
    // Only an address that holds no player hears that it is not in this game: a datagram with
    // another player's address and a wrong key gets no answer, or anyone could drop a player.
    if (!AddressHoldsPlayer(from)) SendShortState(from, key);
    else if (state_ == hsMigration) NoteRefusedKey(from);
    return;
  }
  TClientInfo& c = clients_[static_cast<size_t>(index)];
  c.lastHeard = Now();
  const uint8_t s = state_;
  if (s == hsLobby) {
    switch (type) {
      case mtPlayersRequest: SendPlayers(c); return;
      case mtSettingsRequest: SendSettings(c); return;
      case mtStartRequest: if (index == hostPlayerIndex_) HandleStartRequest(p, n); return;
      case mtLobbyCommand: HandleLobbyCommand(index, p, n); return;
      case mtLadderIdsRequest: SendLadderIds(c); return;
      case mtAvatarsRequest: SendAvatars(c); return;
      default: break;
    }
  } else if (s == hsGame) {
    if (type == mtResendTicks) return HandleResend(c, p, n);
    if (type == mtCommand) return HandleCommand(index, p, n);
  } else if (s == hsMigration) {
    if (type == mtMigrationAnswer) HandleMigrationAnswer(c, p, n);
    return;
  }
  switch (type) {
    case mtClientState: HandleClientState(c, p, n); return;
    case mtServerMessagesRequest: {
      int32_t from_ = 0;
      if (!ReadIntMessage(p, n, from_) || from_ < 0) return;
      for (size_t i = static_cast<size_t>(std::max(from_ - c.messageBase, 0)); i < c.messages.size(); ++i) {
        PacketRecord out;
        TServerMessage m = c.messages[i];
        m.firstKept = c.messageBase;
        m.Write(out);
        SendTo(c, out);
      }
      return;
    }
    case mtPeerKeys:
      // Asked for by a player that has not got them yet.
      if (n == 0) SendPeerKeys(static_cast<size_t>(index));
      return;
    case mtLeave: HandleLeave(index); return;
    case mtDropWaiting: HandleDropWaiting(index, p, n); return;
    case mtGameMessage: HandleGameMessage(index, p, n); return;
    default: return;
  }
}

void TGameHost::SendDiscoveryReply(const TSockAddr& to, uint8_t type) {
  TDiscoveryReply d;
  int32_t active = 0;
  for (const TClientInfo& c : clients_) active += c.active;
  const bool lobby = state_ == hsLobby;
  d.players = static_cast<uint8_t>(lobby ? clients_.size() + computers_.size() : active + computers_.size());
  d.capacity = static_cast<uint8_t>(lobby ? kMaxPlayers : clients_.size() + computers_.size());
  d.hostName = identity_.hostName.substr(0, 20);
  if (d.hostName.empty() && !clients_.empty()) d.hostName = clients_[0].name;
  d.seed = seed;
  d.hasPassword = password.empty() ? 0 : 1;
  d.dedicated = identity_.dedicated ? 1 : 0;
  d.modName = identity_.modName;
  d.modVersion = identity_.modVersionText;
  PacketRecord out;
  d.Write(out, type);
  SendPacket(to, out);
}

void TGameHost::HandleJoin(const uint8_t* p, size_t n) {
  TJoin j;
  if (!j.Read(p, n)) return;
  auto answer = [&](uint8_t code, const std::string& mod = {}) {
    PacketRecord out;
    TJoinResult jr{code, mod};
    jr.Write(out);
    SendPacket(sender_, out);
  };
  if (j.version != kProtocolVersion) return answer(jrVersion);
  // The hosting player is the one whose client holds the key this program gave it.
  const bool hosting = j.hosting && ownClientKey != 0 && j.key == ownClientKey;
  if (clients_.empty() && !hosting) return;
  if (state_ == hsLobby)
    for (const TClientInfo& c : clients_)
      if (c.address == sender_ && c.key == j.key) return answer(jrAccepted);
  if (j.build != 0) return answer(jrBuild);
  if (j.modName != identity_.modName) return answer(jrModName, identity_.modName);
  if (j.modVersion != identity_.modVersion) return answer(jrModVersion);
  if (j.modCrc != identity_.modCrc) return answer(jrModCrc);
  if (state_ != hsLobby) return answer(jrNotInLobby);
  if (clients_.size() + computers_.size() >= kMaxPlayers) return answer(jrFull);
  if (closed_) return answer(jrClosed);
  if (!password.empty() && !hosting) {
    const auto it = challenges_.find(sender_);
    if (j.proof.empty() || it == challenges_.end() || it->second.at + kChallengeLifeMs <= Now()) {
      // A challenge first (a new one for a challenge that is too old); only its keyed hash
      // proves the password.
      TJoinChallenge ch;
      RandomBytes(ch.nonce.data(), ch.nonce.size());
      KeepChallenge(sender_, ch.nonce);
      PacketRecord out;
      ch.Write(out);
      SendPacket(sender_, out);
      return;
    }
    const bool right = SameProof(j.proof, PasswordProof(password, it->second.nonce, j.name, j.key));
    challenges_.erase(it);
    if (!right) return answer(jrPassword);
  }
  if (j.key == 0) return;
  TClientInfo c;
  c.address = c.published = sender_;
  c.addressText = net::FormatSockAddr(sender_, false);
  c.key = j.key;
  c.lastHeard = Now();
  c.name = CleanPlayerName(j.name);
  c.id = ++idCounter_;
  c.sideSlot = static_cast<int8_t>(LowestFreeSideSlot(0));
  clients_.push_back(c);
  if (clients_.size() > 1 && net::IsIpv4Address(clients_[0].address) && net::IsIpv4Address(j.hostAddress)) {
    // The hosting player joined through the loopback: the others reach it where they reached us.
    const TSockAddr& h = j.hostAddress;
    clients_[0].published = TSockAddr::Ipv4(h.bytes[4], h.bytes[5], h.bytes[6], h.bytes[7], clients_[0].address.Port());
  }
  if (TakeAllowance(eventAllowance_, eventCountedAt_, Now(), kEventBurstLines, kEventLinesPerSecond))
    PostServerMessage(1, c.name, 0);
  playersVersion_ += 1;
  answer(jrAccepted);
}

void TGameHost::KeepChallenge(const TSockAddr& to, const std::array<uint8_t, kChallengeSize>& nonce) {
  const uint64_t now = Now();
  const auto machine = [](const TSockAddr& a) { return std::make_pair(a.Family(), a.Ipv4Bytes()); };
  size_t ofMachine = 0;
  auto oldest = challenges_.end(), oldestOfMachine = challenges_.end();
  for (auto it = challenges_.begin(); it != challenges_.end();) {
    if (it->second.at + kChallengeLifeMs <= now) {
      it = challenges_.erase(it);
      continue;
    }
    if (oldest == challenges_.end() || it->second.at < oldest->second.at) oldest = it;
    if (machine(it->first) == machine(to) && it->first != to) {
      ofMachine += 1;
      if (oldestOfMachine == challenges_.end() || it->second.at < oldestOfMachine->second.at) oldestOfMachine = it;
    }
    ++it;
  }
  // A machine that asks again and again pushes out its own challenges, not another's.
  if (!challenges_.count(to)) {
    if (ofMachine >= kChallengesPerMachine) challenges_.erase(oldestOfMachine);
    else if (challenges_.size() >= kChallengesKept) challenges_.erase(oldest);
  }
  challenges_[to] = TChallenge{nonce, now};
}

void TGameHost::HandleClientState(TClientInfo& c, const uint8_t* p, size_t n) {
  TClientState s;
  if (!s.Read(p, n)) return;
  c.ackPlayers = s.playersVersion;
  c.ackSettings = s.settingsVersion;
  c.confirmedPlayers = s.confirmedVersion;
  c.loaded = s.loaded;
  c.teamChoiceDone = s.teamChoiceDone;
  c.queueLength = s.queueLength;
  if (s.lostMode) c.lostMode = 1;
  SendState(c);
}

bool TGameHost::AllInLostMode() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  for (const TClientInfo& c : clients_)
    if (!c.lostMode && !c.left) return false;
  return true;
}

int32_t TGameHost::ClientCount() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return static_cast<int32_t>(clients_.size());
}

int32_t TGameHost::NextTick() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return nextTick_;
}

int32_t TGameHost::HistoryBase() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return history_.Base();
}

TTickEntry TGameHost::HistoryTick(int32_t tick) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return history_.Holds(tick) ? history_.At(tick).tick : TTickEntry();
}

void TGameHost::SendLeavingRound() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  for (TClientInfo& c : clients_) {
    if (c.lostMode || c.left) continue;
    PacketRecord out;
    WriteEmptyMessage(out, mtServerLeaving);
    SendTo(c, out);
  }
}

uint16_t TGameHost::ActiveMask() {
  uint16_t mask = 0;
  int32_t k = 0;
  for (const TClientInfo& c : clients_) mask = static_cast<uint16_t>(mask | (c.active ? 1 << k : 0)), ++k;
  for (const TClientInfo& c : computers_) mask = static_cast<uint16_t>(mask | (c.active ? 1 << k : 0)), ++k;
  return mask;
}

void TGameHost::SendState(TClientInfo& c) {
  TServerState s;
  s.state = state_ == hsMigration ? static_cast<uint8_t>(hsGame) : state_.load();
  s.playersVersion = playersVersion_;
  s.settingsVersion = settingsVersion_;
  s.tickInterval = static_cast<int32_t>(TickInterval() / 5);
  s.activeMask = ActiveMask();
  s.lobbySequence = c.lastLobbySequence;
  s.messageCount = c.messageBase + static_cast<int32_t>(c.messages.size());
  s.nextGameMessage = c.nextGameMessage;
  s.paused = paused_ ? 1 : 0;
  PacketRecord out;
  s.Write(out);
  SendTo(c, out);
}

void TGameHost::SendPeerKeys(size_t index) {
  if (migrated_ || index >= kMaxPlayers) return;
  // The keys go by the players' places: in the lobby a player who comes or goes moves them, and
  // the keys are made anew for the new list (the players ask again when they see it).
  std::vector<int32_t> roster;
  for (const TClientInfo& c : clients_) roster.push_back(c.id);
  if (!peerKeysMade_ || roster != keyedRoster_) {
    for (size_t a = 0; a < kMaxPlayers; ++a)
      for (size_t b = a; b < kMaxPlayers; ++b) peerKeys_[a][b] = peerKeys_[b][a] = RandomKey();
    peerKeysMade_ = true;
    keyedRoster_ = roster;
  }
  TPeerKeys k{peerKeys_[index]};
  PacketRecord out;
  k.Write(out);
  SendTo(clients_[index], out);
}

void TGameHost::SendPlayers(TClientInfo& c) {
  TPlayersMsg m;
  m.version = playersVersion_;
  for (size_t i = 0; i < clients_.size(); ++i)
    if (&clients_[i] == &c) m.ownIndex = static_cast<uint8_t>(i);
  auto entry = [](const TClientInfo& x, bool computer) {
    TPlayerEntry e;
    e.address = computer ? TSockAddr() : x.published;
    e.name = x.name;
    e.id = x.id;
    e.nation = x.nation, e.team = x.team, e.sideSlot = x.sideSlot, e.position = x.position, e.colour = x.colour;
    e.kind6 = x.kind6;
    e.sideClosed = x.sideClosed;
    e.ready = computer ? 1 : x.ready;
    e.computer = computer ? 1 : 0;
    return e;
  };
  for (const TClientInfo& x : clients_) m.players.push_back(entry(x, false));
  for (const TClientInfo& x : computers_) m.players.push_back(entry(x, true));
  PacketRecord out;
  m.Write(out);
  SendTo(c, out);
}

void TGameHost::SendSettings(TClientInfo& c) {
  TSettingsMsg s;
  s.version = settingsVersion_;
  s.map = map;
  s.seed = seed;
  s.closed = closed_;
  s.options = options;
  s.teamDefs = teamDefs_;
  s.ladder = ladder_;
  PacketRecord out;
  s.Write(out);
  SendTo(c, out);
}

void TGameHost::SendLadderIds(TClientInfo& c) {
  TLadderIds l;
  l.version = playersVersion_;
  for (size_t i = 0; i < clients_.size() && i < kMaxPlayers; ++i) {
    l.session[i] = clients_[i].ladderSession;
    l.user[i] = clients_[i].ladderUser;
  }
  PacketRecord out;
  l.Write(out);
  SendTo(c, out);
}

void TGameHost::SendAvatars(TClientInfo& c) {
  TAvatars a;
  a.version = playersVersion_;
  for (size_t i = 0; i < clients_.size() && i < kMaxPlayers; ++i) {
    std::copy(clients_[i].avatar.begin(), clients_[i].avatar.end(), a.values[i].begin());
    a.values[i][14] = clients_[i].avatarSex;
    a.values[i][15] = clients_[i].spectator;
  }
  PacketRecord out;
  a.Write(out);
  SendTo(c, out);
}

void TGameHost::HandleStartRequest(const uint8_t* p, size_t n) {
  uint8_t skipLoading = 0;
  if (!ReadByteMessage(p, n, skipLoading)) return;
  for (TClientInfo& c : clients_) {
    c.loaded = 0;
    if (c.ackPlayers != playersVersion_ || c.confirmedPlayers != playersVersion_ || c.ackSettings != settingsVersion_)
      return;
  }
  state_ = skipLoading ? hsGame : hsLoading;
  nominalSpeed = 35;
}

int32_t TGameHost::LowestFreeSideSlot(int32_t team) {
  for (int32_t slot = 0;; ++slot) {
    bool used = false;
    for (const auto* list : {&clients_, &computers_})
      for (const TClientInfo& c : *list) used = used || (c.team == team && c.sideSlot == slot);
    if (!used) return slot;
  }
}

void TGameHost::CopySideValues(TClientInfo& from) {
  for (TClientInfo& c : clients_) {
    if (&c == &from || c.team != from.team || c.sideSlot != from.sideSlot) continue;
    c.nation = from.nation, c.position = from.position, c.colour = from.colour, c.kind6 = from.kind6;
  }
}

void TGameHost::HandleLobbyCommand(int32_t index, const uint8_t* p, size_t n) {
  TLobbyCommand m;
  if (!m.Read(p, n)) return;
  TClientInfo* c = &clients_[static_cast<size_t>(index)];
  if (m.sequence != c->lastLobbySequence + 1) return;
  c->lastLobbySequence = m.sequence;
  const bool host = index == hostPlayerIndex_;
  const int32_t players = playersVersion_, settings = settingsVersion_;
  auto set = [&](auto& field, int32_t value, int32_t& version) {
    using T = std::remove_reference_t<decltype(field)>;
    if (field == static_cast<T>(value)) return;
    field = static_cast<T>(value);
    version += 1;
  };
  bool copyBack = false;
  switch (m.kind) {
    case 0:
      if (CleanPlayerName(m.text) != c->name) c->name = CleanPlayerName(m.text), playersVersion_ += 1;
      break;
    case 1: set(c->nation, m.p1, playersVersion_); break;
    case 2: set(c->position, m.p1, playersVersion_); break;
    case 3: {
      TClientInfo* target = c;
      if (m.target != 0 && m.target != -1) {
        target = nullptr;
        for (auto* list : {&clients_, &computers_})
          for (TClientInfo& x : *list)
            if (x.id == m.target) target = &x;
        if (!target) return;
      }
      // Only the host moves another player; a team or slot out of range is not stored.
      if ((target != c && !host) || m.p1 < 0 || m.p1 > kMaxTeam) return;
      const bool lowestFree = (m.p2 & 0xFF) == 0xFF;
      if (!lowestFree && (m.p2 < 0 || m.p2 >= kMaxPlayers)) return;
      const int32_t slot = lowestFree ? LowestFreeSideSlot(m.p1) : m.p2;
      if (target->team != m.p1 || target->sideSlot != slot) {
        target->team = static_cast<int8_t>(m.p1);
        target->sideSlot = static_cast<int8_t>(slot);
        playersVersion_ += 1;
      }
      copyBack = m.target == -1;
      break;
    }
    case 5: set(c->colour, m.p1, playersVersion_); break;
    case 6: set(c->kind6, m.p1, playersVersion_); break;
    case 7: set(c->sideClosed, m.p1, playersVersion_); break;
    case 8: set(c->ready, m.p1, playersVersion_); break;
    case 9:
      if (m.p1 < 1 || m.p1 > 8) break;
      if (teamDefs_[static_cast<size_t>(m.p1 - 1)] != static_cast<uint8_t>(m.p2)) {
        teamDefs_[static_cast<size_t>(m.p1 - 1)] = static_cast<uint8_t>(m.p2);
        for (TClientInfo& x : clients_)
          if (x.team == m.p1) x.nation = 1, x.position = 0;
        settingsVersion_ += 1;
        playersVersion_ += 1;
      }
      break;
    case 10:
      if (!host || m.text == map) break;
      map = m.text;
      for (size_t i = 0; i < clients_.size(); ++i)
        clients_[i].team = 0, clients_[i].sideSlot = static_cast<int8_t>(i), clients_[i].position = 0;
      settingsVersion_ += 1;
      playersVersion_ += 1;
      break;
    case 11:
      if (!host || m.p1 < 0 || m.p1 >= 30) break;
      if (options[static_cast<size_t>(m.p1)] != static_cast<uint8_t>(m.p2)) {
        options[static_cast<size_t>(m.p1)] = static_cast<uint8_t>(m.p2);
        settingsVersion_ += 1;
        if (m.p1 == 27 || m.p1 == 28) playersVersion_ += 1;
      }
      break;
    case 12: if (host) set(closed_, m.p1, settingsVersion_); break;
    case 13: {
      if (!host) break;
      for (size_t i = 0; i < clients_.size(); ++i) {
        if (clients_[i].id != m.p1) continue;
        const bool self = static_cast<int32_t>(i) == index;
        PostServerMessage(3, clients_[i].name, 0);
        clients_.erase(clients_.begin() + static_cast<std::ptrdiff_t>(i));
        playersVersion_ += 1;
        if (self) return;
        if (static_cast<int32_t>(i) < index) index -= 1;
        c = &clients_[static_cast<size_t>(index)];
        break;
      }
      for (size_t i = 0; i < computers_.size(); ++i)
        if (computers_[i].id == m.p1) {
          computers_.erase(computers_.begin() + static_cast<std::ptrdiff_t>(i));
          playersVersion_ += 1;
          break;
        }
      break;
    }
    case 14: {
      if (!host || clients_.size() + computers_.size() >= kMaxPlayers || m.p1 < 0 || m.p1 > kMaxTeam) break;
      TClientInfo x;
      x.name = "COMP" + std::to_string(computers_.size());
      x.id = ++idCounter_;
      x.team = static_cast<int8_t>(m.p1);
      x.sideSlot = static_cast<int8_t>(LowestFreeSideSlot(m.p1));
      x.sideClosed = 1;
      computers_.push_back(x);
      playersVersion_ += 1;
      break;
    }
    case 15:
      if (m.text.substr(0, 32) != c->ladderSession || m.p1 != c->ladderUser || m.p1 < 0) {
        c->ladderSession = m.text.substr(0, 32);
        c->ladderUser = m.p1;
        playersVersion_ += 1;
      }
      break;
    case 16: if (host) set(ladder_, m.p1, settingsVersion_); break;
    case 17: {
      // Items that are no numbers count as missing.
      std::istringstream items(m.text);
      std::string item;
      for (size_t i = 0; i < 14; ++i) {
        int value = 255;
        if (std::getline(items, item, ';')) {
          try {
            value = std::stoi(item);
          } catch (...) {
            value = 255;
          }
        }
        c->avatar[i] = static_cast<uint8_t>(value);
      }
      c->avatarSex = static_cast<uint8_t>(m.p1);
      playersVersion_ += 1;
      break;
    }
    case 18: set(c->spectator, m.p1, playersVersion_); break;
    default: break;
  }
  if (settingsVersion_ != settings) SendSettings(*c);
  if (playersVersion_ != players) {
    if (copyBack) {
      for (const TClientInfo& x : clients_)
        if (&x != c && x.team == c->team && x.sideSlot == c->sideSlot) {
          c->nation = x.nation, c->position = x.position, c->colour = x.colour, c->kind6 = x.kind6;
          break;
        }
    } else {
      CopySideValues(*c);
    }
    SendPlayers(*c);
    SendLadderIds(*c);
    SendAvatars(*c);
  }
}

void TGameHost::PostServerMessage(uint8_t kind, const std::string& text, int32_t sender) {
  std::string t = text.substr(0, 127);
  std::string prefix;
  if (kind == 0) {
    const size_t one = t.find('\x01');
    if (one != std::string::npos) {
      prefix = t.substr(0, one);
      t = t.substr(one + 1);
    }
  }
  for (size_t i = 0; i < clients_.size(); ++i) {
    TClientInfo& c = clients_[i];
    if (c.left) continue;
    if (kind == 0 && prefix.find(static_cast<char>('0' + i)) == std::string::npos) continue;
    TServerMessage m;
    m.index = c.messageBase + static_cast<int32_t>(c.messages.size());
    m.kind = kind;
    m.sender = kind == 0 ? sender : 0;
    m.text = t;
    c.messages.push_back(m);
    c.messageBytes += t.size();
    // The list keeps the newest messages: the oldest ones go, whoever sent them.
    while (!c.messages.empty() &&
           (c.messages.size() > static_cast<size_t>(std::max(messagesKept, 1)) || c.messageBytes > kMessageBytesKept)) {
      c.messageBytes -= c.messages.front().text.size();
      c.messages.pop_front();
      c.messageBase += 1;
    }
    m.firstKept = c.messageBase;
    PacketRecord out;
    m.Write(out);
    SendTo(c, out);
  }
}

void TGameHost::HandleGameMessage(int32_t index, const uint8_t* p, size_t n) {
  TGameMessage m;
  if (!m.Read(p, n)) return;
  TClientInfo& c = clients_[static_cast<size_t>(index)];
  if (m.index != c.nextGameMessage) return;
  c.nextGameMessage += 1;
  if (m.text == "#PAUSE#" || m.text == "#UNPAUSE#") {
    const bool pause = m.text == "#PAUSE#";
    if (paused_ == pause) return;
    paused_ = pause;
    for (TClientInfo& x : clients_) {
      PacketRecord out;
      WriteByteMessage(out, mtPauseState, pause ? 1 : 0);
      SendTo(x, out);
    }
    return;
  }
  // The hosting player's own lines (a dedicated server's notices among them) are this host's
  // own word: no chat bound drops them.
  const bool own = index == hostPlayerIndex_ && ownClientKey != 0 && c.key == ownClientKey;
  if (!own && !TakeChatLine(c)) return;
  PostServerMessage(0, WithOwnName(m.text, c.name), index);
}

bool TGameHost::TakeChatLine(TClientInfo& c) {
  const uint64_t now = Now();
  double all = chatAllowanceAll_;
  uint64_t allAt = chatCountedAt_;
  // The player's own allowance first; the line counts for all only when the player had one.
  if (!TakeAllowance(all, allAt, now, 2 * kChatBurstLines, 2 * kChatLinesPerSecond)) return false;
  if (!TakeAllowance(c.chatAllowance, c.chatCountedAt, now, kChatBurstLines, kChatLinesPerSecond)) return false;
  chatAllowanceAll_ = all;
  chatCountedAt_ = allAt;
  return true;
}

void TGameHost::DropClient(int32_t index, uint8_t kind) {
  TClientInfo& c = clients_[static_cast<size_t>(index)];
  PostServerMessage(kind, c.name, 0);
  c.active = 0;
  c.left = 1;
  c.address = TSockAddr();
}

int32_t TGameHost::MessagesKept(int32_t index) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (index < 0 || index >= static_cast<int32_t>(clients_.size())) return 0;
  return static_cast<int32_t>(clients_[static_cast<size_t>(index)].messages.size());
}

bool TGameHost::DropPlayer(int32_t index, uint8_t kind) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (index < 0 || index >= static_cast<int32_t>(clients_.size()) || clients_[static_cast<size_t>(index)].left)
    return false;
  DropClient(index, kind);
  return true;
}

void TGameHost::HandleLeave(int32_t index) {
  const TSockAddr from = clients_[static_cast<size_t>(index)].address;
  const uint32_t key = clients_[static_cast<size_t>(index)].key;
  if (state_ == hsLobby) {
    const std::string name = clients_[static_cast<size_t>(index)].name;
    clients_.erase(clients_.begin() + index);
    if (TakeAllowance(eventAllowance_, eventCountedAt_, Now(), kEventBurstLines, kEventLinesPerSecond))
      PostServerMessage(2, name, 0);
    playersVersion_ += 1;
  } else {
    // In the game, and also while loading: the others need not wait for a player who left.
    DropClient(index, 2);
  }
  SendShortState(from, key);
}

uint64_t TGameHost::PhaseAge() {
  const uint64_t now = Now();
  if (phaseState_ != state_) {
    phaseState_ = state_;
    phaseSince_ = now;
  }
  return now - phaseSince_;
}

bool TGameHost::HoldsTheGameBack(const TClientInfo& c, uint64_t now, uint64_t forMs) const {
  if (c.left) return false;
  return now - c.lastHeard > forMs || (c.laggingSince != 0 && now - c.laggingSince > forMs);
}

void TGameHost::HandleDropWaiting(int32_t index, const uint8_t* p, size_t n) {
  uint8_t phase = 0;
  if (!ReadByteMessage(p, n, phase) || phase != state_) return;
  // Only the hosting player drops players, and only those that have held the phase up for
  // longer than the waiting form lets them: a player's word drops nobody.
  if (index != hostPlayerIndex_) return;
  const uint64_t age = PhaseAge();
  if (state_ != hsGame && age <= kPhaseDropDelayMs) return;
  for (size_t i = 0; i < clients_.size(); ++i) {
    TClientInfo& c = clients_[i];
    if (c.left || static_cast<int32_t>(i) == hostPlayerIndex_) continue;
    if ((state_ == hsTeamChoice && !c.teamChoiceDone) || (state_ == hsLoading && !c.loaded) ||
        (state_ == hsGame && HoldsTheGameBack(c, Now(), kDropSilenceMs)))
      DropClient(static_cast<int32_t>(i), 5);
  }
}

void TGameHost::HandleCommand(int32_t index, const uint8_t* p, size_t n) {
  TCommandMsg m;
  if (!m.Read(p, n)) return;
  TClientInfo& c = clients_[static_cast<size_t>(index)];
  if (TagNumber(m.tag) != c.lastCommand + 1) return;
  c.lastCommand = TagNumber(m.tag);
  // The separator would let the text carry further commands under other players' tags: such a
  // command is refused (its number is used up, so the player's next ones still come through).
  if (m.text.find(kCommandSeparator) != std::string::npos) return;
  // The player is the one who sent it, whatever the tag claims. Its signature goes with it:
  // every player checks it alike. It waits for its share of a tick; beyond the bound
  // it is refused, and the player is told so (its number is used up all the same).
  const int32_t tag = MakeTag(index, TagNumber(m.tag));
  if (c.pendingOrders.size() >= kMaxPendingOrders) {
    PacketRecord out;
    WriteIntMessage(out, mtCommandRefused, tag);
    SendTo(c, out);
    return;
  }
  c.pendingOrders.push_back({tag, m.time, m.text, m.hasAuth, m.auth});
}

TTickEntry TGameHost::TakeWaitingOrders() {
  // Round after round every player with a waiting order gives its oldest one, as long as the
  // tick has room; the next tick begins with the player after the last one served.
  std::vector<TTickCommand> taken;
  size_t length = 0;
  const size_t players = clients_.size();
  const size_t start = players > 0 ? nextOrderPlayer_ % players : 0;
  for (bool more = players > 0; more && taken.size() < kMaxTickCommands;) {
    more = false;
    for (size_t k = 0; k < players && taken.size() < kMaxTickCommands; ++k) {
      const size_t i = (start + k) % players;
      std::deque<TTickCommand>& waiting = clients_[i].pendingOrders;
      if (waiting.empty()) continue;
      const TTickCommand& c = waiting.front();
      if (!taken.empty() && !FitsInTick(length, c.text.size())) continue;
      length += (taken.empty() ? 0 : 9) + c.text.size();
      taken.push_back(c);
      waiting.pop_front();
      more = true;
      nextOrderPlayer_ = i + 1;
    }
  }
  TTickEntry t;
  if (taken.empty()) return t;
  t.text = JoinTickText(taken);
  t.tag = taken.front().tag;
  t.time = taken.front().time;
  for (const TTickCommand& c : taken) t.auth.push_back(c.hasAuth ? c.auth : TOrderAuth{});
  return t;
}

void TGameHost::SendTicks(TClientInfo& c, int32_t first, int32_t last) {
  for (TTickData& d : PackTicks(history_, first, last)) {
    PacketRecord out;
    d.Write(out);
    SendTo(c, out);
  }
}

void TGameHost::HandleResend(TClientInfo& c, const uint8_t* p, size_t n) {
  int32_t last = 0;
  if (!ReadIntMessage(p, n, last) || history_.Empty()) return;
  const int32_t a = last + 1;
  if (a >= history_.Base() && a <= nextTick_ - 1) SendTicks(c, a, nextTick_ - 1);
}

void TGameHost::Advance() {
  while (history_.End() < nextTick_ + 5) history_.Append(TakeWaitingOrders());
  // Every few host ticks a player's seal shows any other player that this one was sent the ticks
  // up to the last of these; the players take turns, so that each host tick makes few seals.
  advances_ += 1;
  for (size_t i = 0; i < clients_.size(); ++i) {
    TClientInfo& c = clients_[i];
    if (c.left) continue;
    SendTicks(c, nextTick_, nextTick_ + 4);
    if (!sealKey.Valid() || (advances_ + static_cast<int32_t>(i)) % kSealEveryAdvances != 0) continue;
    TTickSealMsg m{nextTick_ + 4, SealTicks(sealKey, static_cast<int32_t>(i), nextTick_ + 4)};
    PacketRecord out;
    m.Write(out);
    SendTo(c, out);
  }
  nextTick_ += 5;
}

void TGameHost::SendPhaseFlags(uint8_t kind, const std::array<uint8_t, kMaxPlayers>& flags) {
  TPhaseFlags f{kind, flags};
  for (TClientInfo& c : clients_) {
    if (c.left) continue;
    PacketRecord out;
    f.Write(out);
    SendTo(c, out);
  }
}

void TGameHost::OnTick() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  const uint64_t now = Now();
  PhaseAge();
  switch (state_.load()) {
    case hsLobby:
      for (size_t i = 0; i < clients_.size();) {
        if (now - clients_[i].lastHeard <= kLobbySilenceMs) {
          ++i;
          continue;
        }
        const std::string name = clients_[i].name;
        clients_.erase(clients_.begin() + static_cast<std::ptrdiff_t>(i));
        playersVersion_ += 1;
        PostServerMessage(4, name, 0);
      }
      break;
    case hsTeamChoice:
    case hsLoading: {
      const bool choosing = state_ == hsTeamChoice;
      std::array<uint8_t, kMaxPlayers> flags{};
      bool all = true;
      for (size_t i = 0; i < clients_.size() && i < kMaxPlayers; ++i) {
        flags[i] = (choosing ? clients_[i].teamChoiceDone : clients_[i].loaded) || clients_[i].left;
        all = all && flags[i];
      }
      SendPhaseFlags(choosing ? 2 : 3, flags);
      if (all) state_ = choosing ? hsLoading : hsGame;
      break;
    }
    case hsGame: {
      std::array<uint8_t, kMaxPlayers> silent{};
      bool someSilent = false, lagging = false;
      for (size_t i = 0; i < clients_.size() && i < kMaxPlayers; ++i) {
        TClientInfo& c = clients_[i];
        const bool behind = !c.left && c.queueLength >= nominalSpeed * 3 / 2;
        if (!behind) c.laggingSince = 0;
        else if (c.laggingSince == 0) c.laggingSince = std::max<uint64_t>(now, 1);
        lagging = lagging || behind;
        // A player whose queue holds the others back for long is told beside the ones not heard
        // (flag 2; whatever its reports say): the waiting form shows it and the hosting player
        // can drop it, while the others go on running the ticks they hold.
        silent[i] = !c.left && now - c.lastHeard > kGameSilenceMs ? 1 : HoldsTheGameBack(c, now, kLagHoldMs) ? 2 : 0;
        someSilent = someSilent || silent[i];
      }
      // The silent players are told while they hold the ticks back, once more when they are heard
      // again, and every tick a lagging player holds them back: a client that missed the all-clear
      // would wait on and never run the ticks the host waits for it to run.
      if (someSilent || silentAtLastTick_ || lagging) SendPhaseFlags(4, silent);
      silentAtLastTick_ = someSilent;
      if (!someSilent && !lagging && !paused_) Advance();
      break;
    }
    case hsMigration:
      if (takeoverPending) {
        if (announceOldHost_ && oldHostIndex_ >= 0 && static_cast<size_t>(oldHostIndex_) < clients_.size())
          PostServerMessage(2, clients_[static_cast<size_t>(oldHostIndex_)].name, 0);
        if (static_cast<size_t>(hostPlayerIndex_) < clients_.size())
          PostServerMessage(6, clients_[static_cast<size_t>(hostPlayerIndex_)].name, 0);
        takeoverPending = false;
        // Players that never answered are not waited for.
        for (TClientInfo& c : clients_) c.lastHeard = std::max(c.lastHeard, now);
        state_ = hsGame;
        break;
      }
      for (TClientInfo& c : clients_) {
        if (c.left) continue;
        // The offer closes with the key this host shares with the player: only the player's
        // own migration host can make it.
        TMigrationOffer o = offerSeal_;
        o.host = hostPlayerIndex_, o.confirmed = ConfirmedCount(), o.nextTick = nextTick_;
        PacketRecord out;
        o.Write(out);
        SendTo(c, out);
      }
      break;
    default: break;
  }
}

// ---- migration ---------------------------------------------------------------------------------

void TGameHost::FillMigration(int32_t base, const std::vector<TTickEntry>& ticks, int32_t nextTick,
                              const std::vector<TMigrationPlayer>& players, int32_t hostIndex, int32_t oldHostIndex,
                              bool orderly, const std::vector<uint32_t>& keys, const TMigrationOffer& seal) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  offerSeal_ = seal;
  nominalSpeed = 35;
  history_.Clear(base);
  for (const TTickEntry& t : ticks) history_.Append(t);
  for (int32_t t = history_.Base(); t < history_.End(); ++t) history_.At(t).sent = true;
  nextTick_ = nextTick;
  announceOldHost_ = orderly;
  migrated_ = true;
  clients_.clear();
  for (size_t i = 0; i < players.size(); ++i) {
    const TMigrationPlayer& p = players[i];
    TClientInfo c;
    c.active = p.present;
    c.left = !p.present;
    c.address = c.published = p.address;
    c.lastCommand = p.lastCommand;
    c.name = p.name;
    c.lastHeard = Now();
    c.key = i < keys.size() ? keys[i] : 0;
    c.keyKnown = c.key != 0;
    clients_.push_back(c);
  }
  hostPlayerIndex_ = hostIndex;
  oldHostIndex_ = oldHostIndex;
  state_ = hsMigration;
}

int32_t TGameHost::ConfirmedCount() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  int32_t n = 0;
  for (const TClientInfo& c : clients_) n += (c.migrationAnswered && c.vote == hostPlayerIndex_) ? 1 : 0;
  return n;
}

int32_t TGameHost::AnsweredCount() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  int32_t n = 0;
  for (const TClientInfo& c : clients_) n += c.migrationAnswered ? 1 : 0;
  return n;
}

int32_t TGameHost::Electorate() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  const uint64_t now = Now();
  int32_t n = 0;
  for (size_t i = 0; i < clients_.size(); ++i) {
    const TClientInfo& c = clients_[i];
    if (c.left || static_cast<int32_t>(i) == oldHostIndex_) continue;
    // A player heard for long only with a key that is not the one this host shares with it
    // cannot take part here: it is not waited for.
    if (!c.migrationAnswered && c.refusedSince != 0 && now - c.refusedSince > kRefusedKeyMs) continue;
    n += 1;
  }
  return n;
}

int32_t TGameHost::AnsweredTick(int32_t index) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (index < 0 || static_cast<size_t>(index) >= clients_.size()) return kNoTick;
  const TClientInfo& c = clients_[static_cast<size_t>(index)];
  return c.migrationAnswered ? c.lastTick : kNoTick;
}

int32_t TGameHost::HighestAnsweredTick(int32_t except) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  int32_t best = kNoTick;
  for (size_t i = 0; i < clients_.size(); ++i)
    if (static_cast<int32_t>(i) != except && clients_[i].migrationAnswered) best = std::max(best, clients_[i].lastTick);
  return best;
}

bool TGameHost::Answered(int32_t index) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return index >= 0 && static_cast<size_t>(index) < clients_.size() &&
         clients_[static_cast<size_t>(index)].migrationAnswered;
}

void TGameHost::NoteRefusedKey(const TSockAddr& from) {
  for (TClientInfo& c : clients_)
    if (!c.left && c.address == from && c.refusedSince == 0) c.refusedSince = std::max<uint64_t>(Now(), 1);
}

void TGameHost::HandleMigrationAnswer(TClientInfo& c, const uint8_t* p, size_t n) {
  TMigrationAnswer a;
  if (!a.Read(p, n)) return;
  // Every answer counts, so that a player who backs another candidate now is no longer counted.
  c.vote = a.vote;
  c.lastTick = a.lastTick;
  if (c.migrationAnswered) return;
  c.migrationAnswered = 1;
  c.nextGameMessage = a.gameMessages;
  // New server messages continue the player's numbering; the ones it holds are not kept here,
  // so a count that claims more than was ever sent costs nothing.
  c.messages.clear();
  c.messageBytes = 0;
  c.messageBase = a.serverMessages;
}

}  // namespace zk::mp
