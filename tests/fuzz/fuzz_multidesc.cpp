// Random bytes as a multiplayer map description, and the start check on a small lobby of that
// map: neither ever crashes, every drawn side stays within its tables.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/multiplayer/MStartCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  zk::mp::TMultiMapDesc d;
  try {
    zk::mp::ReadMultiDescBytes(bytes, "MultiDescFuzz.wri", u"-", d);
  } catch (const std::exception&) {
  }
  if (d.positionCount < 0 || d.positionCount > 8 || d.teamDefCount > 9) abort();
  zk::mp::TMultiGameInfo info;
  info.gameId = static_cast<int64_t>(size) * 7919;
  info.playerCount = 3;
  for (int i = 0; i < 3; ++i) {
    auto& p = info.players[static_cast<size_t>(i)];
    p.name = "P" + std::to_string(i);
    p.team = size > 0 ? data[i % size] % 4 : 0;
    p.sideSlot = i;
    p.ready = 1;
    p.colour = size > 1 ? data[(i + 1) % size] % 10 : 0;
  }
  for (size_t t = 0; t < info.teamDefs.size() && t < size; ++t) info.teamDefs[t] = data[t] % 10;
  const zk::mp::TStartCheck c = zk::mp::RunStartCheck(info, d);
  if (c.canStart && (c.mySide < 1 || c.mySide > 8)) abort();
  return 0;
}
