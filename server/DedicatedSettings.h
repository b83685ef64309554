// The server's own settings, kept in "Dedicated.ini" (section "Main") beside the program.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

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

// What reading Dedicated.ini found besides the settings.
struct TDedicatedSettingsRead {
  TDedicatedSettings settings;
  // The file exists but cannot be opened: it must not be written over either.
  bool unreadable = false;
  // The file is not a settings file in any encoding this server reads (the settings are the
  // defaults then); `why` says what is wrong with it.
  bool damaged = false;
  std::string why;
  // A damaged file still held a password sealed with the owner's key, which opened: the server
  // may host with it (`settings` holds it, the rest are defaults).
  bool sealedPasswordKept = false;
  // The file was read whole but holds no ServerPassword line, as the server always writes one
  // (empty for no password): it may have been cut short, so the password it had is not known.
  bool passwordMissing = false;
  // Lines for the server's log (a password that cannot be unsealed, ...).
  std::vector<std::string> notes;
};

// Reads the file in the encodings an editor writes: the system's code page, UTF-8 with or without
// a byte-order mark, UTF-16 (little or big endian, with a byte-order mark, or little endian
// without one). Missing keys give the defaults; a value that is not a number reads as the
// default. The password is stored sealed (platform/protect) with the key file of
// DedicatedKeyPath; any other value is the password itself.
TDedicatedSettingsRead ReadDedicatedSettings(const std::string& iniPath);
TDedicatedSettings LoadDedicatedSettings(const std::string& iniPath);

// Writes the nine keys into the file, keeping its encoding, comments, other sections and keys the
// server does not know; the file stays readable by its owner only. A file that exists but cannot
// be read, or is damaged, is never written over. False (and why) when it cannot be written.
bool SaveDedicatedSettings(const std::string& iniPath, const TDedicatedSettings& s, std::string* why = nullptr);

// The same on the file's bytes, without the password's sealing (the password is taken and written
// as it stands): false, and why, for bytes that are no settings file.
bool DedicatedSettingsFromBytes(const std::string& bytes, TDedicatedSettings& s, std::string& why);
bool DedicatedSettingsIntoBytes(const std::string& bytes, const TDedicatedSettings& s, std::string& out, std::string& why);

// The key file that seals the password: "Dedicated.key" beside the settings file.
std::string DedicatedKeyPath(const std::string& iniPath);

// The rules of the option edits.
uint32_t AutoKickTimeFromText(const std::string& text);  // not a number, 0 or 1: 2
std::string PasswordFromEdit(const std::string& text);   // first 20 characters

}  // namespace zk
