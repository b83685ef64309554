#include "server/DedicatedSettings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>

#include "platform/inifile/IniFile.h"

namespace zk {

namespace {
constexpr const char* kMain = "Main";
constexpr size_t kPasswordChars = 20;
}  // namespace

uint32_t AutoKickTimeFromText(const std::string& text) {
  int64_t v = 0;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || p != text.data() + text.size() || v < 2) return 2;
  if (v > int64_t(UINT32_MAX)) return UINT32_MAX;
  return uint32_t(v);
}

std::string PasswordFromEdit(const std::string& text) { return text.substr(0, kPasswordChars); }

TDedicatedSettings LoadDedicatedSettings(const std::string& iniPath) {
  TIniFile ini(iniPath);
  TDedicatedSettings s;
  s.ServerName = ini.ReadString(kMain, "ServerName", s.ServerName);
  std::string kick = ini.ReadString(kMain, "AutoKickTime", "");
  if (!kick.empty()) s.AutoKickTime = AutoKickTimeFromText(kick);
  s.LastLoadedGames = ini.ReadString(kMain, "LastLoadedGames", "");
  s.PauseAllowed = ini.ReadBool(kMain, "PauseAllowed", s.PauseAllowed);
  s.LastLogID = ini.ReadInteger(kMain, "LastLogID", 0);
  if (s.LastLogID < 0) s.LastLogID = 0;
  s.RelaunchOnError = ini.ReadBool(kMain, "RelaunchOnError", s.RelaunchOnError);
  s.StartOnLaunch = ini.ReadBool(kMain, "StartOnLaunch", s.StartOnLaunch);
  s.HasWindow = ini.ReadBool(kMain, "HasWindow", s.HasWindow);
  s.ServerPassword = PasswordFromEdit(ini.ReadString(kMain, "ServerPassword", "").substr(0, 255));
  return s;
}

bool SaveDedicatedSettings(const std::string& iniPath, const TDedicatedSettings& s) {
  auto b = [](bool v) { return v ? "1" : "0"; };
  std::string text = "[Main]\r\n";
  text += "ServerName=" + s.ServerName + "\r\n";
  text += "AutoKickTime=" + std::to_string(s.AutoKickTime) + "\r\n";
  text += "LastLoadedGames=" + s.LastLoadedGames + "\r\n";
  text += std::string("PauseAllowed=") + b(s.PauseAllowed) + "\r\n";
  text += "LastLogID=" + std::to_string(s.LastLogID) + "\r\n";
  text += std::string("RelaunchOnError=") + b(s.RelaunchOnError) + "\r\n";
  text += std::string("StartOnLaunch=") + b(s.StartOnLaunch) + "\r\n";
  text += std::string("HasWindow=") + b(s.HasWindow) + "\r\n";
  text += "ServerPassword=" + PasswordFromEdit(s.ServerPassword) + "\r\n";
  // Written beside and renamed over, so a failed write never leaves half a file.
  std::string tmp = iniPath + ".new";
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ::fchmod(fd, 0600);
  bool ok = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
  ok = (::close(fd) == 0) && ok;
  if (!ok || ::rename(tmp.c_str(), iniPath.c_str()) != 0) {
    ::unlink(tmp.c_str());
    return false;
  }
  return true;
}

}  // namespace zk
