// The server without any window: its settings, log and game list, and the operator's commands.
// The hosting itself is reached through IServerHost, so the core runs on a test host as well.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "server/DedicatedSettings.h"
#include "platform/clock/Clock.h"
#include "server/GameList.h"
#include "server/ServerAnnounce.h"
#include "server/ServerLog.h"

namespace zk {

class IServerHost {
 public:
  virtual ~IServerHost() = default;
  virtual void Run() = 0;
  virtual void Stop() = 0;
  virtual bool Kick(const std::string& player) = 0;
  virtual void Talk(const std::string& text) = 0;
  // Runs what is due; returns the milliseconds until it wants to run again, or -1 for never.
  virtual int64_t Update() { return -1; }
  // Reset Current Game: hosting starts again from the first game of the list.
  virtual void ResetCurrentGame() {}
  // A new game list was loaded: the next game hosted is its first.
  virtual void GamesLoaded() {}
};

// After a crash a new instance starts only when the settings ask for it and the crash came after
// start-up had finished (a crash during start-up would only repeat).
inline bool ShouldRelaunch(const TDedicatedSettings& s, bool startedUp) { return s.RelaunchOnError && startedUp; }

class TDedicatedCore {
 public:
  // `folder` is the program's folder: Dedicated.ini, the dedilog files and dedigames live there.
  TDedicatedCore(std::string folder, IServerHost* host, std::function<std::string()> stamp = {});

  static constexpr uint64_t kAnnounceEveryMs = 1800000;

  // The announces to the master server (none when not given) and the clock of the timers
  // (null: the system's monotonic clock).
  void SetAnnouncer(TServerAnnouncer* announcer) { announcer_ = announcer; }
  void SetClock(IClock* clock) { clock_ = clock; }
  // The host that hosts the games (set once, before Start).
  void SetHost(IServerHost* host) { host_ = host; }
  // Runs the timers that are due; returns the milliseconds until the next one, or -1 for none,
  // so the caller can sleep until then. An error inside the host's update is logged with the
  // handler's prefix and thrown on as one std::runtime_error, which ends the run.
  int64_t Tick();
  static constexpr const char* kUpdateErrorPrefix = "procedure TFrmDedicated.UpdateTimerTimer(Sender: TObject); ";

  // The master-server announces of the hosting cycle: the add, or the delete with whether the
  // game is starting; and the 30-minute renewal switched on or off.
  void Announce(bool add, bool launching = false);
  void SetMasterTimer(bool on);
  // The time of the timers.
  uint64_t Now() { return clock_ ? clock_->NowMs() : MonotonicMs(); }

  // Reads the settings, the log and the game list; starts hosting when StartOnLaunch is set.
  void Start();
  // One console line: "run", "stop", "reset", "kick <name>", "talk <text>", "password [<text>]"
  // (sets the server password, or none). A failure inside a command is logged and leaves the
  // server running. False for an unknown command.
  bool Command(const std::string& line);
  // The clean stop (SIGTERM, "quit"): hosting ends without starting the next game.
  void Shutdown();

  // Load Games: a list that cannot be read is reported and never becomes the last loaded list.
  bool LoadGames(const std::string& path);
  bool SaveGames(const std::string& path);
  // Writes the settings after the operator changed one. While the password the file held is not
  // known (a damaged or cut file) nothing is written; a damaged file is kept beside first.
  void SaveSettings();
  // The operator sets the server password (empty: none) and the settings are written.
  void SetPassword(const std::string& text);

  TDedicatedSettings& Settings() { return settings_; }
  TServerLog& Log() { return *log_; }
  TGames& Games() { return games_; }
  bool Running() const { return running_; }
  // Whether hosting waits for the operator (the settings file could not be read whole, or it
  // held no password line).
  bool HostingHeld() const { return holdHosting_; }
  std::string IniPath() const { return folder_ + "/Dedicated.ini"; }
  const std::string& Folder() const { return folder_; }

 private:
  bool Guarded(const char* what, const std::function<void()>& fn);
  // Reads Dedicated.ini and the log; a file it cannot read is said in the log.
  void ReadSettings();
  // Writes the settings: on the operator's word, or on the server's own (the first start, a new
  // log file), which never moves a damaged file aside.
  void WriteSettings(bool byOperator);
  std::string folder_;
  IServerHost* host_;
  TDedicatedSettings settings_;
  std::unique_ptr<TServerLog> log_;
  TGames games_;
  bool running_ = false;
  // False when Dedicated.ini exists but could not be read: it is never written over then.
  bool settingsWritable_ = true;
  // The settings could not be read whole: nothing is hosted before the operator says so.
  bool holdHosting_ = false, sealedKeptNote_ = false;
  // The file may have held a password the server does not know: it is not written before the
  // operator sets one. A damaged file still in its place, kept beside at the first write.
  bool passwordUnknown_ = false, damagedInPlace_ = false, refusalSaid_ = false;
  TServerAnnouncer* announcer_ = nullptr;
  IClock* clock_ = nullptr;
  uint64_t nextAnnounce_ = 0;
  bool masterTimer_ = false;
};

}  // namespace zk
