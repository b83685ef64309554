#include "engine/session/USavedGames.h"

namespace zk {

void ReadSavedGame(const std::string&, bool) {}
bool WriteSavedGame(const std::string&, std::string& error) {
  error = "not available";
  return false;
}

}  // namespace zk
