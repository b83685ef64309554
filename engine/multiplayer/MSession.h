// The local player's multiplayer session: the client socket loop, the host when this player
// hosts, the join, the local copy of the lobby, server and game messages, the lock-step tick
// exchange (the three command lists) and host migration (lost mode and the election).
//
// Every handler runs on the client loop (its own thread, or the caller's when the session is
// pumped on a virtual clock); the game's side (QueueCommand, TakeTick, TakeCommand) runs on the
// main thread. One lock guards the session's state.
#pragma once
#include "engine/multiplayer/MHost.h"
#include "engine/multiplayer/MLockstep.h"
#include "engine/multiplayer/MProtocol.h"
#include "platform/net/Net.h"

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace zk::mp {

// A player of the local copy of the lobby.
struct TMultiPlayerInfo {
  std::string name;
  uint8_t present = 0, computer = 0;
  int32_t nation = 0, team = 0, sideSlot = 0, position = 0, colour = 0, kind6 = 0;
  // noResponse: 1 the player is not heard, 2 its queue holds the host's advance back.
  uint8_t ready = 0, sideClosed = 0, loadedFlag = 0, teamChoiceFlag = 0, noResponse = 0;
  TSockAddr peerAddress;
  int32_t lastCommand = 0;
  int32_t playerId = 0;
  std::string ladderId;
  int32_t ladderUserId = 0;
  std::array<uint8_t, 14> avatarValues{};
  uint8_t avatarSex = 0, spectator = 0;
};

struct TMultiGameInfo {
  int64_t gameId = INT64_MIN;
  int32_t playerCount = 0, myIndex = 0;
  std::string mapName;
  int32_t hostValue = 0;
  std::array<TMultiPlayerInfo, kMaxPlayers> players;
  std::array<int32_t, 30> gameOptions{};
  std::array<uint8_t, 8> teamDefs{};
  uint8_t ladderGame = 0;
};

// A game of the local-network list.
struct TGameServerInfo {
  TSockAddr address;
  uint64_t expiresAt = 0;
  int32_t players = 0, maxPlayers = 0;
  std::string hostName, modName, modVersion;
  int32_t gameValue = 0;
  bool hasPassword = false, dedicated = false;
};

// An entry of the command lists.
struct TTickListEntry {
  int32_t tick = 0, tag = 0, time = 0;
  std::string text;
};

// An own order not yet seen back in tick data, with the signature that closes it, when it was
// last sent and how often.
struct TOwnCommand {
  int32_t tag = 0, time = 0;
  std::string text;
  TOrderAuth auth{};
  uint64_t sentAt = 0;
  uint32_t sends = 0;
};

// An order of the current tick handed to the game: its text and its sender (player index + 1,
// or 0 for the game itself).
struct TGameOrder {
  std::string text;
  int32_t sender = 0;
};

struct TSessionConfig {
  TGameIdentity identity;
  std::string playerName = "asdf";
  std::string password;        // the game password of a hosted game / entered for joining
  uint32_t hostTickMs = 150;
  uint32_t clientTickMs = 100;
  uint16_t hostPort = net::kGamePort;
  // The IPv4 address the search for games of the local network goes to (its port is hostPort).
  uint32_t discoveryAddress = 0xFFFFFFFFu;
  // The game's seed when it is chosen beforehand (recorded games); else the host draws one.
  std::optional<int32_t> seed;
  IClock* clock = nullptr;
  // Makes the transports of the client and of hosts (default: UDP).
  std::function<std::unique_ptr<net::ITransport>()> makeTransport;
  // When set, the session runs no threads: the owner calls Pump.
  bool pumped = false;
  // The server messages the session keeps, and a host it starts keeps for each player.
  int32_t messagesKept = kServerMessagesKept;
  // The ladder service is told of a game lost (by a lost host or a drop).
  std::function<void()> reportLadderLoss;
  // Takes a status reply (39) from any sender: the master-server list's servers answer.
  std::function<void(const TSockAddr& from, const uint8_t* payload, size_t size)> statusReply;
};

// The game's settings for a session: the host's port ("MultiPlayerPort" of the product key,
// 27963 when unset or out of range), the name games are listed under ("MultiPlayerName") and the
// address games are searched at ("DiscoveryAddress" of zerk.ini; the broadcast address when unset
// or no IPv4 address).
uint16_t GamePortSetting();
TSessionConfig GameSessionConfig();

// The language text that tells a join result (0 for an accepted join; -1 for the build
// difference, which is told by the text "Error: zerk dll different").
int32_t JoinResultTextNumber(uint8_t code);

enum class TTickWait { Ready, NotYet, Error };

// What the lobby screen reads of the session at each tick, taken together under the lock.
struct TLobbySessionState {
  bool connected = false, isHost = false, noResponseWarning = false, leaveDone = false, startRequested = false;
  uint8_t hostState = 5, gameClosed = 0;
  int32_t appliedPlayers = 0, appliedSettings = 0;
  // Counts every change taken into the game info: the ladder ids and avatars come after the
  // players version they belong to.
  int32_t infoChanges = 0;
};

class TMultiSession {
 public:
  explicit TMultiSession(TSessionConfig config);
  ~TMultiSession();

  // ---- connection ----
  void StartClient();
  void Disconnect();
  // Starts the host and joins it; false with the error text when that fails.
  bool Host();
  // Starts joining: the join datagram goes out every 200 ms until an answer came or the attempts
  // are used up (then the result is 4).
  void BeginJoin(const TSockAddr& address, int32_t attempts);
  bool Joining();
  // Gives the join up (the player cancelled its dialog): no more attempts, the result is 4.
  void CancelJoin();
  uint8_t JoinResult();
  // Joins and waits (threads only); true when connected.
  bool Join(const TSockAddr& address, int32_t attempts);
  void SendLeave();
  // The game password entered for joining (or set for hosting).
  void SetPassword(const std::string& password);
  void Discover();
  void QueryNames(const TSockAddr& address);
  // Asks a listed server for its status (38); the answer goes to the config's `statusReply`.
  void SendStatusQuery(const TSockAddr& address);
  bool IsHost();
  // The port a hosted game is opened on.
  uint16_t HostPort() const { return config_.hostPort; }
  bool Connected();
  uint8_t HostState();
  std::string ErrorText();
  // The mod the host runs, as its answer to a refused join named it.
  std::string HostModName();
  TSockAddr ServerAddress();
  TSockAddr ClientAddress();
  // The key this player closes its datagrams to its host with, and the host its own to it.
  uint32_t ConnectionKey();

  // ---- lobby ----
  void SendLobbyCommand(uint8_t kind, int32_t p1, int32_t p2, int32_t target, const std::string& text);
  // The lobby screen's start check passed for the current players version.
  void ConfirmPlayers();
  void RequestStart(uint8_t value);
  void SendChatMessage(const std::string& text);
  // A game message for the players of the list (by index; an empty list reaches nobody).
  void SendMessageTo(const std::vector<int32_t>& players, const std::string& text);
  void SendPause();
  void SendUnpause();
  void SendGameLeave(uint8_t state);
  // The waiting form's choice to go on without the players it waits for, in the phase `state`:
  // a silent host is given up (BroadcastAbort), else the host drops the ones that keep it waiting.
  void StopWaitingForSilent(uint8_t state);
  TMultiGameInfo GameInfo();
  TLobbySessionState LobbyState();
  // Whether the connection was lost in the lobby since the last call (the flag is taken).
  bool TakeConnectionLost();
  // The server messages kept (the newest ones, at most `messagesKept` of the configuration).
  std::vector<TServerMessage> ServerMessages();
  // The messages from index `next` on that are still kept; `next` becomes the number of
  // messages received so far (a reader that calls it again gets only the new ones).
  std::vector<TServerMessage> ServerMessagesFrom(int32_t& next);
  int32_t ServerMessageCount();
  std::vector<TGameServerInfo> LanGames();
  std::string Names();

  // ---- the game ----
  // The loading phase is done here (the mission is in its first state).
  void SetLoaded();
  // The player's choice of team members made (the team-choice phase, host state 2).
  void SetTeamChoiceDone();
  // The local player's order (its leading tick digits removed).
  void QueueCommand(const std::string& text);
  // An order of the game itself (scripts, commanders): every machine makes the same, so it is
  // never sent; it is handed out with the orders of the next tick.
  void KeepGameOrder(const std::string& text);
  // Moves the commands of `currentTick` into the current orders; NotYet while they have not
  // come, Error (with the text) when the list holds another tick.
  TTickWait TakeTick(int32_t currentTick, std::string* error = nullptr);
  // Waits for the tick as the game's tick driver does (at most 2 s, in 50 ms steps).
  bool WaitForTick(int32_t currentTick, std::string* error = nullptr);
  // The next order of the current tick.
  bool TakeCommand(TGameOrder& order);
  // Whether the game waits for players that are not heard or whose queue holds the host back
  // (the waiting form shows them).
  bool WaitingForSilentPlayer();
  bool LostMode();
  bool PausedByHost();
  int32_t GameTickInterval();
  int32_t QueueLength();
  int32_t LastTickReceived();
  std::string StatusLine();
  // The short code of every player's public values as this player holds them (its own among
  // them), in player order; empty until it holds every other player's (and for a player alone).
  // Players who read theirs to each other see a machine that relays the exchange: their codes
  // differ. Once the game has begun it also covers every other player's signing key as the tick
  // data gave it, where that differs from the one the player sent: a host that swaps a player's
  // key in what it relays makes that player's code differ from everybody else's.
  std::string ValuesCode();
  // Own orders refused since the last call (too many of this player's orders were waiting).
  int32_t TakeRefusedOrders();
  // The warnings since the last call that the host gave a signing key other than the one its
  // player sent (see ValuesCode), for the game's message lines.
  std::vector<std::string> TakeKeyWarnings();

  // ---- migration ----
  // The host stays silent in the game: every player is told it is lost.
  void BroadcastAbort();
  int32_t ServerIndex();

  // ---- pumped mode ----
  void Pump();
  TGameHost* HostObject() { return host_.get(); }
  // The machine vanishes: its client and host stop at once, without a word.
  void Crash();
  // Traffic of this session's client.
  uint64_t BytesSent();
  // The key this player shares with `player` (0 before the first host gave them out).
  uint32_t PeerKey(int32_t player);
  // The order key this player agreed with `player` (none before the two exchanged their values).
  std::optional<TOrderKey> OrderKey(int32_t player);
  // The signature this player's signing key gives an order of that number and text.
  TOrderAuth SignAsThisPlayer(int32_t number, const std::string& text);

  // Choosing a candidate: the best by next tick, then lowest index, among those heard.
  struct TCandidate {
    bool heard = false;
    int32_t confirmed = 0, nextTick = -1;
    TSockAddr address;
    uint64_t lastOffer = 0;
    // Its claim holds no more ticks than this player's own, or a host's seal shows them.
    bool shown = true;
  };
  static int32_t ChooseCandidate(const std::array<TCandidate, kMaxPlayers>& candidates, int32_t count, uint64_t now,
                                 uint64_t forgetMs);

  // A datagram the client's socket received (the client loop's receiver; the fuzz target feeds
  // it directly).
  void HandleDatagram(const TSockAddr& from, const uint8_t* data, size_t size);

 private:
  class TClientLoop;
  friend class TClientLoop;
  uint64_t Now() const;
  std::unique_ptr<net::ITransport> MakeTransport();
  void Send(const TSockAddr& to, PacketRecord& r);
  void SendToServer(PacketRecord& r);
  void SendEmptyToServer(uint8_t type);
  void SendClientState();
  void SetConnected(bool on);
  void ClearQueues();
  void HandleTickData(const uint8_t* p, size_t n);
  bool CommandFromItsPlayer(const TTickCommand& c) const;
  void HandleLostMode(const TSockAddr& from, uint8_t type, const uint8_t* p, size_t n);
  void EnterLostMode(bool orderly);
  void StartMigrationHost(bool orderly);
  void ClientTick();
  void Election();
  // Lost mode ends: the player is connected to the new host (its own or the one it chose).
  void SwitchedToNewHost();
  void SendOwnCommands();
  bool IsPeerAddress(const TSockAddr& from, int32_t* player = nullptr);
  bool StartServer(bool migration);
  void StopServer();

  TSessionConfig config_;
  std::recursive_mutex lock_;
  std::unique_ptr<TClientLoop> client_;
  std::unique_ptr<TGameHost> host_;
  bool hosting_ = false;
  uint32_t key_ = 0;
  TSockAddr serverAddress_, hostLocalAddress_;
  bool connected_ = false, joining_ = false, clientStopped_ = true;
  uint8_t joinResult_ = jrNoAnswer;
  TSockAddr joinTarget_;
  int32_t joinAttemptsLeft_ = 0;
  uint64_t lastJoinAttempt_ = 0;
  TJoin join_;
  std::string hostModName_, errorText_;
  uint64_t nextStateReport_ = 0, lastServerState_ = 0, lastServerDatagram_ = 0, discoverUntil_ = 0;
  TSockAddr namesTarget_;
  std::string names_;
  std::vector<TGameServerInfo> lan_;
  TMultiGameInfo info_;
  int32_t appliedPlayers_ = 0, appliedSettings_ = 0, confirmedPlayers_ = 0;
  // The players version of the ladder ids and the avatars last taken.
  int32_t appliedLadderIds_ = 0, appliedAvatars_ = 0, infoChanges_ = 0;
  std::deque<TLobbyCommand> pendingLobby_;
  int32_t lobbySequence_ = 0;
  bool startRequested_ = false;
  uint8_t startValue_ = 0;
  std::deque<TServerMessage> serverMessages_;
  int32_t serverMessageBase_ = 0;  // the index of serverMessages_[0]
  int32_t ServerMessagesHeld() const { return serverMessageBase_ + static_cast<int32_t>(serverMessages_.size()); }
  void TakeServerMessage(const TServerMessage& m);
  std::vector<std::string> gameMessages_;
  int32_t ackGameMessages_ = 0;
  uint8_t gameClosed_ = 0, hostState_ = 5;
  // The lock-step lists.
  std::deque<TOwnCommand> myCommands_;
  std::deque<TTickListEntry> commands_;
  std::deque<TTickEntry> commandsHist_;  // every received tick, whole
  int32_t lastTickReceived_ = -1, ownCommandNumber_ = 0;
  int32_t refusedOrders_ = 0;
  std::deque<TGameOrder> cmds_;
  std::deque<std::string> gameOrders_;
  int32_t queueLength_ = 0, gameTickInterval_ = 30;
  bool pausedByHost_ = false;
  bool noResponseWarning_ = false, connectionLost_ = false, leaveDone_ = false, loaded_ = false,
       teamChoiceDone_ = false;
  bool waitingForSilent_ = false;
  // Another player's queue holds the host's advance back (the waiting form shows it; the ticks
  // held here still run).
  bool heldBack_ = false;
  int32_t serverIndex_ = 0;
  // Migration.
  bool lostMode_ = false;
  std::array<TCandidate, kMaxPlayers> candidates_{};
  int32_t bestCandidate_ = -1;
  uint64_t bestSince_ = 0;
  bool migrationHostStarted_ = false;
  // The keys this player shares with each other player's migration host (from the first host).
  std::array<uint32_t, kMaxPlayers> peerKeys_{};
  bool peerKeysHeld_ = false;
  // This game's own secrets, and what this player holds of each other player's public values
  // (and the order key the two agreed from them).
  TPlayerSecrets secrets_;
  bool secretsMade_ = false;
  // The signing key this player closes its orders with, and the one every player's signing key
  // order gave (the same on every machine, as every player gets the same tick data).
  TSigningKey signer_;
  std::array<TVerifyingKey, kMaxPlayers> signKeys_{};
  bool keyOrderQueued_ = false;
  // Whether a piece of tick data is the signing key order of its player (and takes the key).
  bool TakeSigningKeyOrder(const TTickCommand& c);
  // Tells the player once when the signing key the tick data gave for `player` is not the one
  // it sent straight to this one (for this player itself: not its own).
  void CompareSigningKey(int32_t player);
  uint32_t keyWarned_ = 0;
  std::vector<std::string> keyWarnings_;
  const TVerifyingKey* SigningKeyOf(int32_t player) const;
  struct TPeerValues {
    bool held = false, holdsMine = false;
    TPublicValue agree{}, sign{};
    TOrderKey orderKey{};
  };
  std::array<TPeerValues, kMaxPlayers> values_{};
  uint64_t exchangeSince_ = 0;  // when this player first sent its values (0: not yet)
  void MakeSecrets();
  // The other players this one exchanges its values with: human, present, with an address.
  bool TakesPartInExchange(int32_t player) const;
  bool ValuesExchanged() const;
  bool OtherPlayersTakePart() const;
  // The own index and the ids of the human players in their order: the places the peer keys
  // and the values were taken for.
  std::vector<int32_t> Roster() const;
  std::vector<int32_t> keyedRoster_;
  void SendPlayerValues(int32_t player);
  void TakePlayerValues(int32_t player, const TPlayerValues& v);
  // The seal of the last tick this player holds, by the host that sent it; and the hosts this
  // player has followed (a bit for each), whose seals count in an election.
  TMigrationOffer heldSeal_;
  // A seal of ticks not yet here (it overtook their tick data), taken once they are.
  TMigrationOffer comingSeal_;
  void TakeComingSeal();
  uint32_t hostsFollowed_ = 0;
  bool ClaimShown(const TMigrationOffer& o);
  // When each player last said the host is lost (0: not lately).
  std::array<uint64_t, kMaxPlayers> lostClaims_{};
  bool HostLossBelieved();
  // The best candidate among those whose claims hold against what the others said.
  int32_t ChooseBelievedCandidate(uint64_t now);
  uint64_t loadedAt_ = 0, lastServerLostSent_ = 0;
  void SendServerLost(int32_t player);
  // Whether a datagram between players comes from a player's address closed with the key this
  // player shares with it (the key is taken off the payload's size `n`).
  bool FromPeerWithItsKey(const TSockAddr& from, const uint8_t* p, size_t& n);
  // Whether a datagram of the host closes with `key` (taken off the payload's size `n`): the
  // host ends everything it sends to this player with the key this player closes its own with.
  static bool FromHostWithKey(const uint8_t* p, size_t& n, uint32_t key);
  uint32_t MigrationKey(int32_t candidate) const;
};

}  // namespace zk::mp
