#include "server/DedicatedCore.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <exception>
#include <stdexcept>

namespace zk {

TDedicatedCore::TDedicatedCore(std::string folder, IServerHost* host, std::function<std::string()> stamp)
    : folder_(std::move(folder)), host_(host) {
  log_ = std::make_unique<TServerLog>(folder_, settings_.LastLogID, [this](int32_t) { WriteSettings(false); },
                                      std::move(stamp));
}

void TDedicatedCore::SaveSettings() { WriteSettings(true); }

void TDedicatedCore::SetPassword(const std::string& text) {
  settings_.ServerPassword = PasswordFromEdit(text);
  if (passwordUnknown_)
    log_->Add(settings_.ServerPassword.empty() ? "The operator says the server has no password: the settings are written"
                                               : "The server password is set: the settings are written");
  passwordUnknown_ = false;
  WriteSettings(true);
}

void TDedicatedCore::WriteSettings(bool byOperator) {
  if (!settingsWritable_) return;
  if (passwordUnknown_) {
    // Written now, the file would lose the password it may have held, and the next start would
    // host without it.
    if (byOperator && !refusalSaid_)
      log_->Add("The settings are not written until the server password is set (command \"password\")");
    refusalSaid_ = refusalSaid_ || byOperator;
    return;
  }
  if (damagedInPlace_) {
    if (!byOperator) return;
    // The damaged file is kept beside for its owner; a fresh one takes its place.
    std::string kept = IniPath() + ".damaged";
    for (int n = 2; ::access(kept.c_str(), F_OK) == 0; ++n) kept = IniPath() + ".damaged" + std::to_string(n);
    if (::rename(IniPath().c_str(), kept.c_str()) != 0) {
      settingsWritable_ = false;
      log_->Add(IniPath() + " cannot be moved aside: the settings are not written");
      return;
    }
    damagedInPlace_ = false;
    log_->Add("The damaged " + IniPath() + " is kept as " + kept);
  }
  std::string why;
  if (!SaveDedicatedSettings(IniPath(), settings_, &why)) log_->Add("Could not write the settings: " + why);
}

void TDedicatedCore::ReadSettings() {
  TDedicatedSettingsRead read = ReadDedicatedSettings(IniPath());
  settings_ = read.settings;
  log_->Load();
  for (const std::string& note : read.notes) log_->Add(note);
  // A file that cannot be read whole, or that lost its password line, may have held a password:
  // the server does not open a game without one on its own, only with the password it had sealed
  // or when its operator says so; and it writes nothing that would lose that password, so every
  // later start waits as well.
  passwordUnknown_ = ((read.unreadable || read.damaged) && !read.sealedPasswordKept) || read.passwordMissing;
  holdHosting_ = passwordUnknown_;
  sealedKeptNote_ = read.damaged && read.sealedPasswordKept;
  damagedInPlace_ = read.damaged;
  if (read.unreadable) {
    // Nothing is known of what it holds: it is left alone, and the settings stay in memory.
    settingsWritable_ = false;
    log_->Add(IniPath() + " cannot be read (" + read.why +
              "): the server runs on the default settings and does not write the file");
  } else if (read.damaged) {
    log_->Add(IniPath() + " is damaged (" + read.why +
              "): it is left as it is and the server runs on the default settings");
  } else if (read.passwordMissing) {
    log_->Add(IniPath() + " holds no ServerPassword line (is it cut short?): the password it had is not known");
  }
}

bool TDedicatedCore::Guarded(const char* what, const std::function<void()>& fn) {
  try {
    fn();
    return true;
  } catch (const std::exception& e) {
    log_->Add(std::string("Error in ") + what + ": " + e.what());
  } catch (...) {
    log_->Add(std::string("Error in ") + what);
  }
  return false;
}

void TDedicatedCore::Start() {
  ReadSettings();
  WriteSettings(false);
  log_->Add("Server started: " + settings_.ServerName);
  ::mkdir((folder_ + "/dedigames").c_str(), 0755);
  std::string list = settings_.LastLoadedGames.empty() ? folder_ + "/dedigames/default.game"
                                                       : settings_.LastLoadedGames;
  std::string err = games_.LoadFromFile(list);
  if (!err.empty()) log_->Add(err);
  else log_->Add("Loaded " + std::to_string(games_.Count()) + " games from " + list);
  if (sealedKeptNote_) log_->Add("The password sealed in the damaged settings is kept: the server hosts with it");
  if (holdHosting_)
    log_->Add("The server does not host until its operator sets the password (command \"password\") and "
              "gives the command \"run\"");
  else if (settings_.StartOnLaunch)
    Command("run");
}

bool TDedicatedCore::LoadGames(const std::string& path) {
  bool wasRunning = running_;
  if (wasRunning) Command("stop");
  std::string err = games_.LoadFromFile(path);
  if (!err.empty()) {
    log_->Add(err);
    return false;
  }
  if (host_) host_->GamesLoaded();
  settings_.LastLoadedGames = path;
  SaveSettings();
  if (wasRunning) Command("run");
  return true;
}

bool TDedicatedCore::SaveGames(const std::string& path) {
  if (!games_.SaveToFile(path)) {
    log_->Add("Could not write the game list " + path);
    return false;
  }
  settings_.LastLoadedGames = path;
  SaveSettings();
  return true;
}

bool TDedicatedCore::Command(const std::string& line) {
  size_t sp = line.find(' ');
  std::string cmd = line.substr(0, sp);
  std::string arg = sp == std::string::npos ? "" : line.substr(sp + 1);
  if (cmd == "run") {
    if (running_) return true;
    // The operator's own word: hosting goes on from now.
    holdHosting_ = false;
    if (Guarded("run", [&] { if (host_) host_->Run(); })) {
      running_ = true;
      log_->Add("Server running");
      // A host announces its games itself, as its cycle goes.
      if (!host_) {
        Announce(true);
        SetMasterTimer(true);
      }
    }
  } else if (cmd == "stop") {
    if (!running_) return true;
    running_ = false;
    Guarded("stop", [&] { if (host_) host_->Stop(); });
    if (!host_) {
      Announce(false);
      SetMasterTimer(false);
    }
    log_->Add("Server stopped");
  } else if (cmd == "reset") {
    if (Guarded("reset", [&] { if (host_) host_->ResetCurrentGame(); })) running_ = true;
  } else if (cmd == "kick") {
    Guarded("kick", [&] {
      if (!host_ || !host_->Kick(arg)) log_->Add("No player named " + arg);
      else log_->Add("Kicked " + arg);
    });
  } else if (cmd == "password") {
    SetPassword(arg);
  } else if (cmd == "talk") {
    Guarded("talk", [&] { if (host_) host_->Talk(arg); });
    log_->Add("SERVER: " + arg);
  } else {
    return false;
  }
  return true;
}

void TDedicatedCore::Announce(bool add, bool launching) {
  if (!announcer_) return;
  // The server does not depend on the master server: failures are not acted on.
  if (add) announcer_->Add(settings_.ServerName, !settings_.ServerPassword.empty());
  else announcer_->Remove(launching);
}

void TDedicatedCore::SetMasterTimer(bool on) {
  masterTimer_ = on;
  if (on) nextAnnounce_ = Now() + kAnnounceEveryMs;
}

int64_t TDedicatedCore::Tick() {
  if (!running_) return -1;
  int64_t wait = -1;
  if (host_) {
    try {
      wait = host_->Update();
    } catch (const std::exception& e) {
      const std::string text = std::string(kUpdateErrorPrefix) + e.what();
      log_->Add(text);
      throw std::runtime_error(text);
    }
  }
  if (!running_ || !announcer_ || !masterTimer_) return wait;
  uint64_t now = Now();
  if (now >= nextAnnounce_) {
    Announce(false);
    Announce(true);
    nextAnnounce_ = now + kAnnounceEveryMs;
  }
  const int64_t announceWait = int64_t(nextAnnounce_ - now);
  return wait < 0 ? announceWait : std::min(wait, announceWait);
}

void TDedicatedCore::Shutdown() {
  if (running_) Command("stop");
  log_->Add("Server shut down");
}

}  // namespace zk
