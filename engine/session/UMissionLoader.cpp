#include "engine/session/UMissionLoader.h"

namespace zk {

void ReadMissionDescription(const std::string&, bool) {}
void LoadMission(const std::string&, bool) {}

}  // namespace zk
