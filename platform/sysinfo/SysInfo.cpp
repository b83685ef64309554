/*
 * Asks the system for the host name and the login name, with fixed text as the last resort, so
 * neither result is ever empty.
 */
#include "platform/sysinfo/SysInfo.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace zk {

std::string GetComputerName() {
  // The spare last byte stays zero and ends a name that fills the buffer.
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0 || name[0] == 0) return "UNKNOWN";
  return name;
}

std::string GetUserName() {
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
      found->pw_name && found->pw_name[0])
    return found->pw_name;
  if (const char* user = std::getenv("USER"); user && *user) return user;
  return "UNKNOWN";
}

}  // namespace zk
