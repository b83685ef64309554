// The server's own settings, kept in "Dedicated.ini" (section "Main") beside the program.
#pragma once
#include <cstdint>
#include <string>

namespace zk {

struct TDedicatedSettings {
  std::string ServerName = "DEDICATED SERVER";
  uint32_t AutoKickTime = 5;  // whole minutes, at least 2
  std::string LastLoadedGames;
  bool PauseAllowed = true;
  int32_t LastLogID = 0;
  bool RelaunchOnError = true;
  bool StartOnLaunch = true;
  bool HasWindow = false;
  std::string ServerPassword;  // at most 20 characters

  // The auto-kick time in milliseconds, computed without wrapping.
  uint64_t AutoKickMs() const { return uint64_t(AutoKickTime) * 60000u; }
};

// Missing file or keys give the defaults; a value that is not a number reads as the default.
TDedicatedSettings LoadDedicatedSettings(const std::string& iniPath);
// Writes all nine keys in their order. The file is readable by its owner only (it holds the
// password). False when it cannot be written.
bool SaveDedicatedSettings(const std::string& iniPath, const TDedicatedSettings& s);

// The rules of the option edits.
uint32_t AutoKickTimeFromText(const std::string& text);  // not a number, 0 or 1: 2
std::string PasswordFromEdit(const std::string& text);   // first 20 characters

}  // namespace zk
