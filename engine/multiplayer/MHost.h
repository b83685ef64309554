// The game host: the authoritative lobby, the admission of players, the relay of chat and pause,
// and during the game the lock-step relay that assigns every player's commands to ticks and
// sends the same tick entries to all. A migration host is the same object, filled by a client
// from its own copy of the game, that offers itself until the players agree on one of them.
#pragma once
#include "engine/multiplayer/MLockstep.h"
#include "engine/multiplayer/MProtocol.h"
#include "platform/net/Net.h"

#include <array>
#include <atomic>
#include <climits>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace zk::mp {

// The team-choice phase (2) comes between the lobby and the loading; nothing of this game's host
// enters it: a host put into it waits for every player's choice of team members and then loads.
enum THostState : uint8_t { hsClosing = 0, hsLobby = 1, hsTeamChoice = 2, hsLoading = 3, hsGame = 4, hsMigration = 6 };

// What the host and the session know of the program: the mod, the names.
struct TGameIdentity {
  std::string hostName;  // "MultiPlayerName"
  std::string modName, modVersionText;
  float modVersion = 0;
  uint32_t modCrc = 0;
  // The host is a dedicated server's (its discovery and status replies say so).
  bool dedicated = false;
};

// The server messages a host keeps for each player, and a session for its own player.
constexpr int32_t kServerMessagesKept = 3000;

struct TClientInfo {
  uint8_t active = 1, left = 0;
  std::string addressText;
  TSockAddr address, published;
  uint32_t key = 0;  // the connection key every datagram of this player ends with
  bool keyKnown = true;
  uint64_t lastHeard = 0;
  std::string name;
  int32_t id = 0;
  int8_t nation = 0, team = 0, sideSlot = 0, position = 0, colour = 0, kind6 = 0;
  int32_t ackPlayers = 0, ackSettings = 0, confirmedPlayers = 0;
  uint8_t ready = 0, sideClosed = 0, loaded = 0, teamChoiceDone = 0;
  int32_t lastCommand = 0;
  int32_t lastLobbySequence = 0;
  // The server messages kept for this player to ask for again: the newest ones, at most
  // `messagesKept` of them.
  std::deque<TServerMessage> messages;
  int32_t messageBase = 0;  // the index of messages[0] (its older ones are gone; a migration host continues a numbering)
  int32_t nextGameMessage = 0;
  uint8_t lostMode = 0, migrationAnswered = 0;
  uint64_t refusedSince = 0;  // migration: when a datagram from this address first had a wrong key
  int32_t vote = -1;  // migration: the candidate this player backs
  int32_t lastTick = -1;  // migration: the last tick this player received
  int32_t queueLength = 0;
  // Since when the player's queue holds the advance back (0: it does not).
  uint64_t laggingSince = 0;
  // The player's orders that wait for room in a tick (at most kMaxPendingOrders).
  std::deque<TTickCommand> pendingOrders;
  // Chat: the lines this player may still send at once (they come back as time goes); the bytes
  // of the texts in `messages`.
  double chatAllowance = -1;
  uint64_t chatCountedAt = 0;
  size_t messageBytes = 0;
  std::string ladderSession;
  int32_t ladderUser = 0;
  std::array<uint8_t, 14> avatar{};
  uint8_t avatarSex = 0, spectator = 0;
};

class TGameHost : public net::TSockThread {
 public:
  TGameHost(std::unique_ptr<net::ITransport> transport, uint32_t tickMs, IClock* clock, TGameIdentity identity);
  ~TGameHost() override;

  // Set before the host runs: the key of the hosting player's own client (only a join with it
  // counts as the hosting player's), the game password (empty: none).
  uint32_t ownClientKey = 0;
  std::string password;
  // The hosting player's signing key, which seals the ticks sent to each player every few host
  // ticks (invalid: not sealed).
  TSigningKey sealKey;
  // Host ticks of advance from one tick seal to the next.
  static constexpr int32_t kSealEveryAdvances = 4;
  // The server messages kept for each player to ask for again (its oldest go first).
  int32_t messagesKept = kServerMessagesKept;
  // A seed chosen beforehand (recorded games); else the host draws one when it starts.
  bool fixedSeed = false;
  int32_t nominalSpeed = 35;

  uint8_t State() const { return state_; }
  void SetState(uint8_t s) { state_ = s; }
  // Whether every client has confirmed lost mode (the host stops in order).
  bool AllInLostMode();
  int32_t ClientCount();
  int32_t NextTick();
  int32_t HistoryBase();
  // A tick of the history (empty when it holds no such tick).
  TTickEntry HistoryTick(int32_t tick);
  // Sends the leaving notice to every client not yet in lost mode (one round).
  void SendLeavingRound();
  // The server messages kept for the player at `index` to ask for again (0: no such player).
  int32_t MessagesKept(int32_t index);
  // Drops the player at `index` with the event `kind` told to everyone (a dedicated server's
  // drop of a player who is not heard); false when no such player is still there.
  bool DropPlayer(int32_t index, uint8_t kind);

  // Migration: fills this (passive) host from a client's copy of the game; ticks holds every
  // received tick from the oldest kept on.
  struct TMigrationPlayer {
    bool present = false;
    TSockAddr address;
    int32_t lastCommand = 0;
    std::string name;
  };
  // `keys` holds the key each player closes its datagrams to this host with (0: the player's
  // first datagram tells it, for a game whose first host gave out no keys).
  // `seal` is the seal of the last tick the host's player holds (its offers show it).
  void FillMigration(int32_t base, const std::vector<TTickEntry>& ticks, int32_t nextTick,
                     const std::vector<TMigrationPlayer>& players, int32_t hostIndex, int32_t oldHostIndex, bool orderly,
                     const std::vector<uint32_t>& keys, const TMigrationOffer& seal = {});
  // The candidate this host's own player backs has been confirmed: take the game over.
  std::atomic<bool> takeoverPending{false};
  // Answers gathered: players whose latest answer backs this candidate.
  int32_t ConfirmedCount();
  // Players that have answered at all.
  int32_t AnsweredCount();
  // Players expected to answer (present and not the vanished host; not one heard for long only
  // with a wrong key, which cannot answer this host).
  int32_t Electorate();
  // Whether the player at `index` has answered this migration host.
  bool Answered(int32_t index);
  // The last tick the player at `index` said it holds in its answer (kNoTick before it answered),
  // and the highest one of all answers but the one of the player at `except`.
  static constexpr int32_t kNoTick = INT32_MIN;
  int32_t AnsweredTick(int32_t index);
  int32_t HighestAnsweredTick(int32_t except);

  // Settings kept for the lobby (the lobby screens change them through lobby commands).
  std::string map;
  int32_t seed = 0;
  std::array<uint8_t, 30> options{};

 protected:
  void OnReceive(const TSockAddr& from, const uint8_t* data, size_t size) override;
  void OnTick() override;
  void OnStart() override;
  void OnStop() override;

 private:
  void SendPacket(const TSockAddr& to, PacketRecord& r);
  // Every datagram to a player ends with the player's key, as the player's own end with it: a
  // stranger who knows the host's address cannot speak for the host.
  void SendTo(TClientInfo& c, PacketRecord& r);
  // "Not in this game", closed with the key the datagram it answers came with.
  void SendShortState(const TSockAddr& to, uint32_t key);
  void SendState(TClientInfo& c);
  void SendPlayers(TClientInfo& c);
  void SendSettings(TClientInfo& c);
  void SendLadderIds(TClientInfo& c);
  void SendAvatars(TClientInfo& c);
  void SendDiscoveryReply(const TSockAddr& to, uint8_t type);
  void HandleJoin(const uint8_t* p, size_t n);
  void HandleClientState(TClientInfo& c, const uint8_t* p, size_t n);
  void HandleStartRequest(const uint8_t* p, size_t n);
  void HandleLobbyCommand(int32_t index, const uint8_t* p, size_t n);
  void HandleGameMessage(int32_t index, const uint8_t* p, size_t n);
  void HandleCommand(int32_t index, const uint8_t* p, size_t n);
  void HandleResend(TClientInfo& c, const uint8_t* p, size_t n);
  void HandleLeave(int32_t index);
  void HandleDropWaiting(int32_t index, const uint8_t* p, size_t n);
  // How long the host has been in its current state (a phase's drop waits for the players first).
  uint64_t PhaseAge();
  uint8_t phaseState_ = hsClosing;
  uint64_t phaseSince_ = 0;
  // Whether the player holds the advance back: not heard, or its queue too long for too long.
  bool HoldsTheGameBack(const TClientInfo& c, uint64_t now, uint64_t forMs) const;
  // The next tick made of the waiting orders, a fair share of every player's.
  TTickEntry TakeWaitingOrders();
  size_t nextOrderPlayer_ = 0;
  void HandleMigrationAnswer(TClientInfo& c, const uint8_t* p, size_t n);
  void PostServerMessage(uint8_t kind, const std::string& text, int32_t sender);
  // Whether a chat line of this player is taken now (a flood is dropped).
  bool TakeChatLine(TClientInfo& c);
  double chatAllowanceAll_ = -1;
  uint64_t chatCountedAt_ = 0;
  void DropClient(int32_t index, uint8_t kind);
  void SendTicks(TClientInfo& c, int32_t first, int32_t last);
  void Advance();
  void SendPhaseFlags(uint8_t kind, const std::array<uint8_t, kMaxPlayers>& flags);
  int32_t LowestFreeSideSlot(int32_t team);
  uint16_t ActiveMask();
  void CopySideValues(TClientInfo& from);
  int32_t FindClient(const TSockAddr& a, uint32_t key);
  bool AddressHoldsPlayer(const TSockAddr& a) const;
  void NoteRefusedKey(const TSockAddr& from);

  TGameIdentity identity_;
  std::recursive_mutex lock_;
  std::vector<TClientInfo> clients_, computers_;
  TTickHistory history_;
  int32_t nextTick_ = 0;
  std::atomic<uint8_t> state_{hsLobby};
  int32_t hostPlayerIndex_ = 0, oldHostIndex_ = 0;
  bool announceOldHost_ = false;
  uint8_t ladder_ = 0, closed_ = 0;
  int32_t playersVersion_ = 0, settingsVersion_ = 0;
  bool silentAtLastTick_ = false;
  std::array<uint8_t, 8> teamDefs_{};
  int32_t idCounter_ = 0;
  bool paused_ = false;
  // The challenges given to joins that have not answered yet: a few for each machine, the
  // oldest going first, none for long.
  struct TChallenge {
    std::array<uint8_t, kChallengeSize> nonce{};
    uint64_t at = 0;
  };
  std::map<TSockAddr, TChallenge> challenges_;
  void KeepChallenge(const TSockAddr& to, const std::array<uint8_t, kChallengeSize>& nonce);
  // The join and leave lines of all players (an outsider may join and leave at will).
  double eventAllowance_ = -1;
  uint64_t eventCountedAt_ = 0;
  // The keys between every two players for a later migration, made when the game starts (a
  // migration host gives out none: the players keep the ones of the first host). The order keys
  // are not among them: the players agree those with each other.
  std::array<std::array<uint32_t, kMaxPlayers>, kMaxPlayers> peerKeys_{};
  bool peerKeysMade_ = false, migrated_ = false;
  std::vector<int32_t> keyedRoster_;  // the players' ids the keys were made for
  TMigrationOffer offerSeal_;
  int32_t advances_ = 0;
  void SendPeerKeys(size_t index);
  TSockAddr sender_;
};

}  // namespace zk::mp
