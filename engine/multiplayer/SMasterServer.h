// The master-server client: a thread that fetches the list of games hosted on the internet and
// asks each listed game server for its status, the answered servers as the list the screens
// show, the lookup of a game by its id, the player's public address, and the announce of a
// hosted game. Requests follow the web services' conventions.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/multiplayer/MSession.h"
#include "engine/multiplayer/SWebServices.h"
#include "platform/clock/Clock.h"

namespace zk::mp {

// An answered server of the internet list.
struct TMSServerInfo : TGameServerInfo {
  int32_t ping = 0;
};

// The answered servers; every operation is one locked step, and a reader holds the list for a
// walk with BeginRead/EndRead (adds, clears and player updates wait for it).
class TMSServers {
 public:
  void Add(const TMSServerInfo& info);
  void Clear();
  void SetPlayers(size_t index, int32_t maxPlayers, int32_t players);
  size_t Count();
  bool Get(size_t index, TMSServerInfo& out);
  void BeginRead();
  void EndRead();
  // A copy of every entry, taken under the lock.
  std::vector<TMSServerInfo> Snapshot();
  // The index of an entry with the same IPv4 address bytes (the port is not compared), or -1.
  int Find(const TSockAddr& address);

 private:
  std::recursive_mutex lock_;
  std::mutex read_;
  std::vector<TMSServerInfo> items_;
};

struct TMasterServerConfig {
  std::string address;        // the service's "index.php"; empty: no service
  bool disabled = false;      // "DisableMaster"
  bool noListing = false;     // "NOLISTING"
  IClock* clock = nullptr;    // null: the monotonic clock
  THttpOptions http{500, 500};
};

// What the master-server client needs of the rest of the game.
struct TMasterServerHooks {
  std::function<void(const TSockAddr& to)> sendStatusQuery;  // datagram 38 through the client socket
  std::function<bool()> multiplayerScreensActive;
  // The announce's fields: player name, password set, language code ("#ger"), mod folder and name.
  std::function<std::string()> playerName;
  std::function<bool()> gamePasswordSet;
  std::function<std::string()> languageCode;
  std::function<std::string()> modFolder;  // empty: no mod
  std::function<std::string()> modName;
};

class TMasterServerThread {
 public:
  TMasterServerThread(TMasterServerConfig config, TMasterServerHooks hooks);
  ~TMasterServerThread();
  // Starts the thread's loop (tests may step it with RunOnce instead).
  void Start();
  void Stop();

  void StartRefresh();
  void StopRefresh();
  std::string GetMyIP();
  // The server of a game id, or nothing when it is unknown or does not answer within 2000 ms.
  std::unique_ptr<TGameServerInfo> QueryGameServer(uint32_t gameId);
  // A datagram 39 that the client session received.
  void ReplyGenericStatusMS(const TSockAddr& from, const uint8_t* payload, size_t size);
  // Posts ADDGAME or DELETEGAME; "OK" or an error text.
  std::string AnnounceGame(bool remove, const std::string& launched);

  // One pass of the loop: false when there was nothing to do.
  bool RunOnce();
  uint8_t State() const { return state_; }
  bool Processing() const { return processing_; }
  TMSServers& Servers() { return servers_; }

  // "a.b.c.d" or "a.b.c.d:27963" as an address; anything else is the all-zero address.
  static TSockAddr ParseServerAddress(const std::string& text);

 private:
  uint64_t Now();
  void RefreshList();
  void ProcessListFromMS();
  int32_t RandomBetween(int32_t low, int32_t high);

  TMasterServerConfig config_;
  TMasterServerHooks hooks_;
  std::atomic<uint8_t> state_{0};
  std::atomic<bool> processing_{false}, stopRequested_{false}, awaitingStatus_{false};
  uint16_t nextServer_ = 0, serverCount_ = 0;
  uint64_t processStart_ = 0;
  std::mutex listLock_;
  std::vector<std::string> fetched_;
  TMSServers servers_;
  std::thread thread_;
  std::mutex randomLock_;
  uint32_t randomState_;
};

}  // namespace zk::mp
