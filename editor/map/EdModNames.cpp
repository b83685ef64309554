#include "editor/map/EdModNames.h"

#include <cstring>

namespace zk::ed {

std::string CleanModShortName(const std::string& name) {
  static const char kDropped[] = " !\"#$%&()*@^~\\/:.";
  std::string out;
  for (size_t i = 0; i < name.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if (c == 163) continue;  // the pound sign in Windows-1252
    if (c == 0xC2 && i + 1 < name.size() && static_cast<unsigned char>(name[i + 1]) == 0xA3) {
      ++i;  // the pound sign in UTF-8
      continue;
    }
    if (c < 32 || (c < 128 && std::strchr(kDropped, c))) continue;
    out += char(c);
  }
  return out;
}

}  // namespace zk::ed
