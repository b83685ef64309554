// The hosting cycle: the server opens a lobby for the current game of its list, joins it as the
// spectator "SERVER", greets and answers the players, warns and kicks those who do not get
// ready, counts down and starts the game once enough players are there, plays it on its game
// screen and then hosts the next game of the list (the first again after the last).
//
// Everything runs from Update, which the program calls at least every 30 ms while hosting; the
// timers run on the core's clock, so tests drive them on a virtual clock.
#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/multiplayer/MLobby.h"
#include "engine/multiplayer/MSession.h"
#include "server/DedicatedCore.h"

namespace zk {

// The game the server plays once its lobby starts it: the real world on the server's game
// screen, or a stand-in in tests.
class IServerGame {
 public:
  virtual ~IServerGame() = default;
  // The session entered its loading phase: the mission starts with the lobby's sides
  // (mp::LobbyMultiDef). Empty on success, else why it could not.
  virtual std::string Start(mp::TMultiSession& session) = 0;
  // One update of the screen: the ticks that are due. False once the mission is over or the game
  // failed (`error` then says why).
  virtual bool Update(uint64_t nowMs, std::string& error) = 0;
  // The game is closed (after its end, or when the server stops it).
  virtual void Close() = 0;
};

// A lobby command the server sent, for the trace.
struct THostedCommand {
  uint8_t kind = 0;
  int32_t p1 = 0, p2 = 0;
  std::string text;
  bool operator==(const THostedCommand&) const = default;
};

// The ladder service's one end-of-game report for a player the server dropped: the game in play
// as the dropped player's, lost ("-1"). The server's own slot never stands for it. The result
// goes to `log`.
void ReportLadderDrop(int32_t slot, const std::function<void(const std::string&)>& log);

class TServerHosting : public IServerHost {
 public:
  static constexpr uint64_t kStatsEveryMs = 500;
  static constexpr uint64_t kCountdownStepMs = 1000;
  static constexpr uint64_t kWelcomeEveryMs = 1000;
  static constexpr uint64_t kMapParamsAfterMs = 500;
  static constexpr uint64_t kDropAfterMs = 30000;
  static constexpr uint64_t kUpdateMs = 30;       // in a game
  static constexpr uint64_t kLobbyUpdateMs = 100;  // in the lobby, whose messages are read every 100 ms
  static constexpr uint64_t kPauseRefusalEveryMs = 1000;
  static constexpr uint64_t kGameOverLingerMs = 3000;
  // A game nobody but the server plays any more ends after this long.
  static constexpr uint64_t kAbandonedAfterMs = 5000;
  static constexpr int32_t kChatLogLinesPerSecond = 4;  // per player
  // The lines of players joining, leaving, kicked or dropped that are logged each second, and
  // the names waiting for their welcome (the oldest go first).
  static constexpr int32_t kEventLogLinesPerSecond = 8;
  static constexpr size_t kWelcomesWaiting = mp::kMaxPlayers;

  // `makeSession` gives the session of each hosted game (its player name is "SERVER"); `files`
  // are the map descriptions the lobby reads.
  TServerHosting(TDedicatedCore& core, std::function<std::unique_ptr<mp::TMultiSession>()> makeSession,
                 mp::TLobbyFiles files, IServerGame* game);
  ~TServerHosting() override;

  // IServerHost: the operator's commands.
  void Run() override;
  void Stop() override;
  bool Kick(const std::string& player) override;
  void Talk(const std::string& text) override;
  int64_t Update() override;
  void ResetCurrentGame() override;
  void GamesLoaded() override { currentGame_ = 0; }
  // An option of the current game changed: its options reach the lobby 500 ms later (only while
  // the lobby is open and the start is not requested).
  void OptionsChanged();
  // Kicks the player of the players list's row (the slots but the server's own, in order).
  bool KickRow(int32_t row);

  // A player dropped while not heard in a ladder game (the ladder service's report; empty: none;
  // the program installs ReportLadderDrop).
  std::function<void(int32_t slot)> reportLadderDrop;

  int32_t CurrentGame() const { return currentGame_; }
  bool Starting() const { return starting_; }
  bool InGame() const { return inGame_; }
  bool Hosting() const { return session_ != nullptr; }
  int32_t Countdown() const { return countdownOn_ ? countdown_ : -1; }
  size_t WelcomesWaiting() const { return welcomeQueue_.size(); }
  mp::TMultiSession* Session() { return session_.get(); }
  mp::TLobby* Lobby() { return lobby_.get(); }
  // The players of the current session (without the server), for the control window.
  std::vector<std::string> PlayerNames();
  // The control window's view: the session's state (5 without a session), its players but the
  // server's own slot with their slots, and the milliseconds a slot has not been heard.
  uint8_t SessionState();
  std::vector<std::pair<int32_t, mp::TMultiPlayerInfo>> PlayerRows();
  uint64_t NotHeardMs(int32_t slot) const {
    return slot >= 0 && slot < int32_t(watch_.size()) ? watch_[size_t(slot)].elapsedMs : 0;
  }
  // The lobby's set-up error (empty when there is none or no lobby is open).
  std::string SetupError();
  // Every lobby command the server sent since it was made.
  const std::vector<THostedCommand>& Trace() const { return trace_; }

 private:
  struct TPlayerWatch {
    bool warned = false;
    uint64_t elapsedMs = 0;
    int32_t lastId = -1;
  };
  uint64_t Now();
  void Send(uint8_t kind, int32_t p1, int32_t p2, const std::string& text);
  void Chat(const std::string& text);
  void StatsStep(uint64_t now);
  void CountdownStep();
  void WelcomeStep();
  void SendMapParams();
  void PumpMessages();
  void ProcessMsg(const mp::TServerMessage& m, int32_t playerCount, int32_t ownSlot);
  void LogGameMessage(const mp::TServerMessage& m);
  void StartGame();
  void GameEnded(bool hostNext);
  void EndSession();
  void RefusePause(uint64_t now);
  void CheckLadderLogins();

  TDedicatedCore& core_;
  std::function<std::unique_ptr<mp::TMultiSession>()> makeSession_;
  mp::TLobbyFiles files_;
  IServerGame* game_;
  std::unique_ptr<mp::TMultiSession> session_;
  std::unique_ptr<mp::TLobby> lobby_;
  std::vector<THostedCommand> trace_;

  int32_t currentGame_ = 0;
  bool starting_ = false, inGame_ = false;
  int32_t countdown_ = 0;
  std::deque<std::string> welcomeQueue_;
  // The operator's talk lines on their way round: the core has logged each already, so its echo
  // from the host is not logged again.
  std::deque<std::string> talkEchoes_;
  bool TakeTalkEcho(const mp::TServerMessage& m, int32_t ownSlot);
  std::array<TPlayerWatch, 12> watch_{};
  int32_t seenMessages_ = 0;
  // The chat lines each player had logged in the current second: beyond a few a flood is not
  // written to the log.
  struct TChatLogCount {
    uint64_t second = 0;
    int32_t lines = 0;
  };
  std::array<TChatLogCount, 12> chatLogged_{};
  TChatLogCount eventsLogged_;
  bool ChatLogAllowed(const mp::TServerMessage& m);
  bool EventLogAllowed();

  uint64_t nextStats_ = 0;
  bool countdownOn_ = false;
  uint64_t nextCountdown_ = 0;
  bool welcomeOn_ = false;
  uint64_t nextWelcome_ = 0;
  bool mapParamsOn_ = false;
  uint64_t mapParamsAt_ = 0;
  uint64_t lastPauseRefusal_ = 0;
  bool pauseRefused_ = false;
  uint64_t gameOverAt_ = 0;  // when the mission was over (0: it goes on)
  int32_t seenPlayers_ = -1, seenSettings_ = -1;  // the lobby versions last checked
  uint64_t aloneSince_ = 0;  // since when no player but the server is in the game (0: some are)
  bool Abandoned(uint64_t now);
};

}  // namespace zk
