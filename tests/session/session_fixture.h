// The game files of a session test held in memory, and the session's state and hook tables back
// at their program-start values around each test.
#pragma once
#include "engine/foundation/tsoubor.h"
#include "engine/session/UGameTick.h"
#include "engine/session/USavedGames.h"
#include "engine/session/USessionState.h"

#include <map>
#include <string>
#include <utility>

namespace zk::sessiontest {

class TSessionFiles {
 public:
  TSessionFiles() {
    auto& hooks = GetDataFileHooks();
    saved_ = hooks.LoadGameFile;
    hooks.LoadGameFile = [this](const std::string& name, std::string& bytes) {
      auto it = files_.find(name);
      if (it == files_.end()) return false;
      bytes = it->second;
      return true;
    };
    ResetGameSessionState();
    SessionHooks() = TSessionHooks{};
    GameTickHooks = TGameTickHooks{};
  }
  ~TSessionFiles() {
    GetDataFileHooks().LoadGameFile = std::move(saved_);
    ResetGameSessionState();
    SessionHooks() = TSessionHooks{};
    GameTickHooks = TGameTickHooks{};
  }
  TSessionFiles(const TSessionFiles&) = delete;
  TSessionFiles& operator=(const TSessionFiles&) = delete;

  // A file of mission m ("Missions\m\name").
  void Mission(const std::string& m, const std::string& name, std::string bytes) {
    files_["Missions\\" + m + "\\" + name] = std::move(bytes);
  }
  void Remove(const std::string& m, const std::string& name) { files_.erase("Missions\\" + m + "\\" + name); }
  // A file of the saved game s kept as a folder in the profile.
  void Save(const std::string& s, const std::string& name, std::string bytes) {
    files_[SavedGameFolderBase(s) + name] = std::move(bytes);
  }

 private:
  std::map<std::string, std::string> files_;
  std::function<bool(const std::string&, std::string&)> saved_;
};

}  // namespace zk::sessiontest
