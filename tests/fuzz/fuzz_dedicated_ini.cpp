// Random bytes as the server's Dedicated.ini: reading never crashes. Bytes that read are written
// again with the settings changed, and what was written reads back to the changed settings, in the
// same encoding again.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "server/DedicatedSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  zk::TDedicatedSettings s;
  std::string why;
  if (!zk::DedicatedSettingsFromBytes(bytes, s, why)) return 0;
  s.ServerName = "Fuzz \xe9";
  s.AutoKickTime = 7;
  s.PauseAllowed = !s.PauseAllowed;
  s.LastLogID = 3;
  s.ServerPassword = "pw";
  std::string out;
  if (!zk::DedicatedSettingsIntoBytes(bytes, s, out, why)) abort();
  zk::TDedicatedSettings back;
  if (!zk::DedicatedSettingsFromBytes(out, back, why)) abort();
  if (back.ServerName != s.ServerName || back.AutoKickTime != 7 || back.PauseAllowed != s.PauseAllowed ||
      back.LastLogID != 3 || back.ServerPassword != "pw")
    abort();
  std::string again;
  if (!zk::DedicatedSettingsIntoBytes(out, s, again, why) || again != out) abort();
  return 0;
}
