// The messages of the multiplayer protocol: their types, their payloads field by field, and the
// reading of a received payload, which checks its size, every text length, every count and every
// address before anything is taken from it.
//
// Beyond the classic layout:
// - a joined client closes every datagram it sends to its host (all types but discovery, join,
//   names query and status query) with its 4-byte connection key, which the host checks beside
//   the sender's address; the host closes every datagram it sends to a joined player with the
//   same key (a migration host with the key it shares with the player), which the player checks
//   beside the host's address, and its answer "not in this game" with the key of the datagram it answers;
// - a game with a password answers a join with a challenge (type 21) and accepts only a join whose
//   password field holds the keyed hash of the challenge; the password itself never travels;
// - a host keeps a bounded list of server messages for each player and lets its oldest go; the
//   reserved field of a server message (15, record offset 12) holds the index of the oldest one
//   the host still keeps for that player, so that a player that lags behind it goes on from there
//   (a host of the classic layout sends 0 there, which skips nothing);
// - the game's first host gives every player the peer keys it shares with each other player
//   (type 40, sent when the player asks for them with an empty type 40, in the lobby as soon as a
//   second player is there; the keys go by the players' places, so the host makes them anew when
//   a player comes or goes in the lobby, and the players ask again when they see the new list,
//   beginning their exchange of values (41) anew); a player closes the
//   datagrams between players (the host lost, 32; a migration host's offer, 28, and the answer to
//   it, 27; the player values, 41) with the key shared by the two;
// - every player makes fresh secrets for each game and sends their public values (41) to every
//   other player straight to its address, never through the host, until the other says it holds
//   them (each player shows a short code of all the values it holds, see ShortCode); from them
//   each pair of players agrees a pair key that no third machine (no host
//   either) can learn: X25519, then HKDF-SHA-256 over the shared secret and both public values
//   (orders no longer close with it: see the signing key order below);
// - a player's first order (25, command number 1) is its signing key order: "#signing key "
//   and the 64 hex digits of the public value of its signing key for this game. It goes to every
//   player in the tick data like any order, so every player holds the same key for it (the one
//   the player sent straight to it (41) should be equal: a difference, or a key in this player's
//   own name that is not its own, is said to the player in the game, and a key that differs from
//   the one sent straight enters the player's short code beside it). The game never runs it;
// - a player closes each of its orders (the key order too) with one Ed25519 signature (64 bytes)
//   of that key over "zk order", the order's command number (int32) and its text, behind the
//   text of 25; every host relays it behind the tick entries (13: a count byte for each entry,
//   then its signatures, as the codes went before), and
//   every player checks the same signature with the same key, so every player gives every order
//   the same verdict: an order before its player's key order, a second key order, an order
//   whose signature fails are refused by all alike. (Before, each order carried a 4-byte code
//   for each of 12 players, each player checking only its own: a sender could close an order
//   for some players and not for others.)
// - a host seals the ticks it sent to each player with a tick seal (43: int32 the last tick sent,
//   64 bytes the seal, closed with the host's key) every fourth host tick, the players in turn:
//   an Ed25519 signature of its player's signing key over "zk tick seal", the player's index and
//   that tick. The player checks it with the key the host's player's signing key order gave and
//   keeps it (one that overtook its tick data waits for it). A migration host's offer (28) shows
//   the seal of the last tick it holds, so that every other player can check a claim of more
//   ticks than it holds itself (up to four seal periods, 80 ticks, beyond the seal are taken as
//   shown). (Before, every tick data datagram carried a seal behind its codes: 64 bytes of every
//   150 ms to every player, stored unchecked.)
// - a host keeps each player's orders (25) waiting for their tick, at most kMaxPendingOrders of
//   them, and fills each tick with a fair share of every player's (round after round, one order
//   of each player in turn); an order beyond the bound is refused with type 42 (int32: the
//   order's tag), and the player gives it up; a player re-sends an order not yet back in the tick
//   data at most every 500 ms (no longer every client tick);
// - in the game's phase flags (16, kind 4) flag 2 marks a player that is heard but whose queue has
//   held the advance back for longer than a silent player may be silent (flag 1 stays "not
//   heard"); the others go on running the ticks they hold and their waiting form lists it;
// - a drop request (20) counts only from the hosting player, in the loading and the team choice
//   only once the phase has lasted 3 s; in the game it drops the players not heard, or held back
//   by their queue, for more than 10 s.
#pragma once
#include "engine/foundation/UNetPacket.h"
#include "platform/net/Net.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zk::mp {

using net::TSockAddr;

constexpr int32_t kProtocolVersion = 37;
constexpr int32_t kMaxPlayers = 12;
constexpr size_t kConnectionKeySize = 4;
constexpr size_t kChallengeSize = 16;
constexpr size_t kPasswordProofSize = 24;

enum TMessageType : uint8_t {
  mtDiscovery = 0,
  mtDiscoveryReply = 1,
  mtClientState = 2,
  mtServerState = 3,
  mtJoin = 4,
  mtJoinResult = 5,
  mtNamesQuery = 6,
  mtNames = 7,
  mtPlayersRequest = 8,
  mtPlayers = 9,
  mtSettingsRequest = 10,
  mtSettings = 11,
  mtResendTicks = 12,
  mtTickData = 13,
  mtServerMessagesRequest = 14,
  mtServerMessage = 15,
  mtPhaseFlags = 16,
  mtServerLeaving = 17,
  mtLeave = 18,
  mtStartRequest = 19,
  mtDropWaiting = 20,
  mtJoinChallenge = 21,
  mtLobbyCommand = 22,
  mtGameMessage = 24,
  mtCommand = 25,
  mtMigrationAnswer = 27,
  mtMigrationOffer = 28,
  mtServerLost = 32,
  mtPauseState = 33,
  mtLadderIds = 34,
  mtLadderIdsRequest = 35,
  mtAvatars = 36,
  mtAvatarsRequest = 37,
  mtStatusQuery = 38,
  mtStatusReply = 39,
  mtPeerKeys = 40,
  mtPlayerValues = 41,
  mtCommandRefused = 42,
  mtTickSeal = 43,
};

// Types a host takes from any sender (no connection key).
bool IsOpenRequest(uint8_t type);

// Join result codes, in the order the host checks them (4 is the client's own: no answer).
enum TJoinCode : uint8_t {
  jrAccepted = 0,
  jrFull = 1,
  jrClosed = 2,
  jrNotInLobby = 3,
  jrNoAnswer = 4,
  jrVersion = 5,
  jrModName = 6,
  jrModVersion = 7,
  jrModCrc = 8,
  jrBuild = 9,
  jrPassword = 10,
};

// Bytes of a payload under construction; Put* past the 600 bytes sets `overflow`.
class TPayloadWriter {
 public:
  explicit TPayloadWriter(PacketRecord& record, uint8_t type);
  void U8(uint32_t v);
  void I16(int32_t v);
  void I32(int32_t v);
  void U32(uint32_t v);
  void F32(float v);
  void Str(const std::string& text, size_t n);  // str[n]: length byte, n characters
  void Text(const std::string& text);          // length byte and the characters only
  void Addr(const TSockAddr& a);
  void Bytes(const void* data, size_t n);
  void Zero(size_t n);
  bool overflow = false;

 private:
  PacketRecord& record_;
};

// Reads a payload; any read past its end, a text longer than its field, an unknown address family
// sets `bad`, and every later read yields zero.
class TPayloadReader {
 public:
  TPayloadReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint32_t U8();
  int32_t I16();
  int32_t I32();
  uint32_t U32();
  float F32();
  std::string Str(size_t n);
  std::string Text(size_t max);
  TSockAddr Addr();
  void Bytes(void* out, size_t n);
  void Skip(size_t n);
  size_t Left() const { return bad ? 0 : size_ - pos_; }
  // True when nothing was bad and every byte was read.
  bool Done() const { return !bad && pos_ == size_; }
  bool bad = false;

 private:
  bool Need(size_t n);
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

// ---- payloads ----------------------------------------------------------------------------------

struct TDiscoveryReply {  // 1 and 39
  int32_t version = kProtocolVersion;
  uint8_t players = 0, capacity = 0;
  std::string hostName;
  int32_t seed = 0;
  uint8_t hasPassword = 0, dedicated = 0;
  std::string modName, modVersion;
  void Write(PacketRecord& r, uint8_t type) const;
  bool Read(const uint8_t* p, size_t n);
};

struct TClientState {  // 2
  int32_t playersVersion = 0, settingsVersion = 0, confirmedVersion = 0;
  uint8_t loaded = 0, teamChoiceDone = 0, lostMode = 0;
  int32_t queueLength = 0;
  void Write(PacketRecord& r) const;
  bool Read(const uint8_t* p, size_t n);
};

struct TServerState {  // 3
  uint8_t known = 1, state = 0;
  int32_t playersVersion = 0, settingsVersion = 0, tickInterval = 0;
  uint16_t activeMask = 0;
  int32_t lobbySequence = 0, messageCount = 0, nextGameMessage = 0;
  uint8_t paused = 0;
  void Write(PacketRecord& r) const;
  bool Read(const uint8_t* p, size_t n);
};

struct TJoin {  // 4
  int32_t version = kProtocolVersion;
  std::string name;
  TSockAddr hostAddress;
  uint8_t hosting = 0;
  std::string modName;
  float modVersion = 0;
  uint32_t modCrc = 0, build = 0;
  std::string proof;  // the keyed hash of the host's challenge, empty before one came
  uint32_t key = 0;   // the connection key the client closes its datagrams with
  void Write(PacketRecord& r) const;
  bool Read(const uint8_t* p, size_t n);
};

struct TJoinResult {  // 5
  uint8_t code = 0;
  std::string modName;
  void Write(PacketRecord& r) const;
  bool Read(const uint8_t* p, size_t n);
};

struct TJoinChallenge {  // 21
  std::array<uint8_t, kChallengeSize> nonce{};
  void Write(PacketRecord& r) const;
  bool Read(const uint8_t* p, size_t n);
};

struct TPlayerEntry {
  TSockAddr address;
  std::string name;
  int32_t id = 0;
  int8_t nation = 0, team = 0, sideSlot = 0, position = 0, colour = 0, kind6 = 0;
  uint8_t sideClosed = 0, ready = 0, computer = 0;
};

struct TPlayersMsg {  // 9
  int32_t version = 0;
  uint8_t ownIndex = 0;
  std::vector<TPlayerEntry> players;  // at most 12
  void Write(PacketRecord& r) const;
  bool Read(const uint8_t* p, size_t n);
};

struct TSettingsMsg {  // 11
  int32_t version = 0;
  std::string map;
  int32_t seed = 0, reserved1 = 1, hostValue = 0;
  uint8_t closed = 0;
  std::array<uint8_t, 30> options{};
  std::array<uint8_t, 8> teamDefs{};
  uint8_t ladder = 0;
  void Write(PacketRecord& r) const;
  bool Read(const uint8_t* p, size_t n);
};

// A public value of a player's secrets (X25519 or Ed25519) and a seal (an Ed25519 signature).
using TPublicValue = std::array<uint8_t, 32>;
constexpr size_t kSealBytes = 64;
using TSeal = std::array<uint8_t, kSealBytes>;
// What a player closes each of its orders with: the signature of its signing key. A host relays
// it with the order, so that no host can make one player's order look like another's.
using TOrderAuth = TSeal;
constexpr size_t kOrderAuthBytes = kSealBytes;
using TOrderKey = std::array<uint8_t, 16>;

// What a player makes afresh for each game it joins: the secret of its order key agreement and
// its signing key, with their public values.
struct TPlayerSecrets {
  std::array<uint8_t, 32> agreeSecret{}, signSecret{};
  TPublicValue agreePublic{}, signPublic{};
};
// False when the system's cryptography could not make them.
bool MakePlayerSecrets(TPlayerSecrets& secrets);
// The order key two players share: X25519 of the own secret and the other's public value, then
// HKDF-SHA-256 over both public values (in their byte order, so both ends make the same key).
// False for a public value that agrees nothing (all zero, a point of small order).
bool AgreeOrderKey(const TPlayerSecrets& own, const TPublicValue& theirs, TOrderKey& key);

// A signing key made once from its secret and kept for the game: signing imports nothing.
// Each owner (a client, a host) keeps its own; an invalid key signs nothing (all zero).
class TSigningKey {
 public:
  TSigningKey() = default;
  explicit TSigningKey(const std::array<uint8_t, 32>& secret);
  bool Valid() const { return key_ != nullptr; }
  TSeal Sign(const uint8_t* text, size_t size) const;

 private:
  std::shared_ptr<void> key_;
};
// The public value of a signing key, made once and kept for the game.
class TVerifyingKey {
 public:
  TVerifyingKey() = default;
  explicit TVerifyingKey(const TPublicValue& value);
  bool Valid() const { return key_ != nullptr; }
  const TPublicValue& Value() const { return value_; }
  bool Holds(const uint8_t* text, size_t size, const TSeal& seal) const;

 private:
  std::shared_ptr<void> key_;
  TPublicValue value_{};
};

// A host's seal of the ticks up to `tick` that it sent to the player at `recipient`.
TSeal SealTicks(const TSigningKey& host, int32_t recipient, int32_t tick);
bool SealHolds(const TVerifyingKey& host, int32_t recipient, int32_t tick, const TSeal& seal);
// The signature that closes a player's order: over its command number and its text.
TOrderAuth SignOrder(const TSigningKey& player, int32_t number, const std::string& text);
bool OrderSignatureHolds(const TVerifyingKey& player, int32_t number, const std::string& text, const TOrderAuth& auth);
// The signing key order: a player's first order, which gives every player its signing key.
std::string SigningKeyOrderText(const TPublicValue& value);
bool ReadSigningKeyOrder(const std::string& text, TPublicValue& value);

// One tick of tick data: its text (commands joined, see MLockstep.h) with the first command's tag
// and time; an empty text is a tick without commands. `auth` holds the signatures of its
// commands in their order (empty when none came with them).
struct TTickEntry {
  std::string text;
  int32_t tag = 0, time = 0;
  std::vector<TOrderAuth> auth;
};
constexpr size_t kTickDataEntryBytes = 350;
// The payload bytes a tick data datagram may fill with entries and their signatures (before the
// host's closing key).
constexpr size_t kTickDataPayloadBytes = 590;

// Tick data (13): the entries as the classic layout has them; behind them, when any entry has
// signatures, for each entry a count byte and that many signatures (64 bytes each).
struct TTickData {  // 13
  int32_t first = 0;
  std::vector<TTickEntry> ticks;
  void Write(PacketRecord& r) const;
  bool Read(const uint8_t* p, size_t n);
};

// A host's seal of the ticks it sent to this player (43): the last tick (int32), the seal.
struct TTickSealMsg {  // 43
  int32_t tick = 0;
  TSeal seal{};
  void Write(PacketRecord& r) const;
  bool Read(const uint8_t* p, size_t n);
};

struct TServerMessage {  // 15 (and the record each client's list holds)
  int32_t index = 0;
  uint8_t kind = 0;
  int32_t sender = 0;
  std::string text;
  int32_t firstKept = 0;  // the oldest index the host still keeps for this player (at most index)
  void Write(PacketRecord& r) const;
  bool Read(const uint8_t* p, size_t n);
};

struct TPhaseFlags {  // 16
  uint8_t kind = 0;
  std::array<uint8_t, kMaxPlayers> flags{};
  void Write(PacketRecord& r) const;
  bool Read(const uint8_t* p, size_t n);
};

struct TLobbyCommand {  // 22
  uint8_t kind = 0;
  int32_t sequence = 0, p1 = 0, p2 = 0, target = 0;
  std::string text;
  void Write(PacketRecord& r) const;
  bool Read(const uint8_t* p, size_t n);
};

struct TGameMessage {  // 24
  int32_t index = 0;
  std::string text;
  void Write(PacketRecord& r) const;
  bool Read(const uint8_t* p, size_t n);
};

// An own order (25); behind its text the signature that closes it (the key order's with the key
// it gives).
struct TCommandMsg {  // 25
  int32_t tag = 0, time = 0;
  std::string text;
  bool hasAuth = false;
  TOrderAuth auth{};
  void Write(PacketRecord& r) const;
  bool Read(const uint8_t* p, size_t n);
};

struct TMigrationAnswer {  // 27
  int32_t lastTick = 0, gameMessages = 0, serverMessages = 0;
  int32_t vote = -1;  // the candidate this player backs
  void Write(PacketRecord& r) const;
  bool Read(const uint8_t* p, size_t n);
};

// Behind the classic fields, when the candidate holds one, the seal of its last tick: the index
// of the host that made it (uint8), the tick (int32) and the seal (64 bytes).
struct TMigrationOffer {  // 28
  int32_t host = 0, confirmed = 0, nextTick = 0;
  bool sealed = false;
  int32_t sealer = 0, sealTick = 0;
  TSeal seal{};
  void Write(PacketRecord& r) const;
  bool Read(const uint8_t* p, size_t n);
};

struct TLadderIds {  // 34
  int32_t version = 0;
  std::array<std::string, kMaxPlayers> session;
  std::array<int32_t, kMaxPlayers> user{};
  void Write(PacketRecord& r) const;
  bool Read(const uint8_t* p, size_t n);
};

struct TAvatars {  // 36
  int32_t version = 0;
  std::array<std::array<uint8_t, 16>, kMaxPlayers> values{};  // 14 values, sex, spectator
  void Write(PacketRecord& r) const;
  bool Read(const uint8_t* p, size_t n);
};

// The keys a player closes its datagrams to each other player's migration host with (40): sent
// by the game's first host to each player alone when the game starts; key i is shared by this
// player and player i only, so no player can speak for another to a new host. The same key closes
// what the two tell each other: the host lost (32) and a migration host's offer (28).
// The order keys are no host's to give: the players agree them among themselves (41).
struct TPeerKeys {
  std::array<uint32_t, kMaxPlayers> keys{};
  void Write(PacketRecord& r) const;
  bool Read(const uint8_t* p, size_t n);
};

// A player's public values (41), sent straight to another player and closed with the peer key the
// two share: the value of its order key agreement, of its signing key, and two flags: bit 0 the
// sender holds the receiver's values, bit 1 the sender knows the receiver holds its own.
struct TPlayerValues {  // 41
  TPublicValue agree{}, sign{};
  bool holdsYours = false, knowsYouHoldMine = false;
  void Write(PacketRecord& r) const;
  bool Read(const uint8_t* p, size_t n);
};

// The 4-byte key a datagram closes with, after its payload: the connection key of a datagram to
// the host, the peer key of one between two players.
void WriteClosingKey(PacketRecord& r, uint32_t key);
// Takes the closing key off the end of the payload `n` bytes long (n then counts the payload
// before it); false when the payload is too short to hold one.
bool TakeClosingKey(const uint8_t* p, size_t& n, uint32_t& key);

// One-byte payloads (19, 20, 33) and one-int32 payloads (12, 14, 42).
void WriteByteMessage(PacketRecord& r, uint8_t type, uint8_t value);
bool ReadByteMessage(const uint8_t* p, size_t n, uint8_t& value);
void WriteIntMessage(PacketRecord& r, uint8_t type, int32_t value);
bool ReadIntMessage(const uint8_t* p, size_t n, int32_t& value);
void WriteEmptyMessage(PacketRecord& r, uint8_t type);
// The names text (7): str[255].
void WriteNames(PacketRecord& r, const std::string& names);
bool ReadNames(const uint8_t* p, size_t n, std::string& names);

// The keyed hash that proves the password: HMAC-SHA-256 keyed with the password over the
// challenge, the player's name and the connection key, cut to 24 bytes.
std::string PasswordProof(const std::string& password, const std::array<uint8_t, kChallengeSize>& nonce,
                          const std::string& name, uint32_t key);
// The short code that players read to each other to see that they hold the same public values:
// SHA-256 over `bytes`, its first 8 bytes as four groups of four hexadecimal digits.
std::string ShortCode(const std::string& bytes);
// Compares two proofs in a time that does not depend on where they differ.
bool SameProof(const std::string& a, const std::string& b);
// Random bytes from the system's generator (keys and challenges).
void RandomBytes(void* out, size_t n);
uint32_t RandomKey();

}  // namespace zk::mp
