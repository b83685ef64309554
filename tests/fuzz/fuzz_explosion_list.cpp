// The saved explosion list on arbitrary bytes: the binary reader either gives a list or raises
// the stream's read error, and whatever it gives runs through a few explosion ticks on a small
// map without reading or writing outside the map, whatever the kinds, hexes and directions.
#include <algorithm>
#include <cstdlib>
#include <limits>

#include "engine/foundation/SaveStream.h"
#include "engine/foundation/URandom.h"
#include "engine/world/UExplosions.h"
#include "engine/world/UWorldHooks.h"
#include "engine/world/UWorldState.h"
#include "engine/world/U_Map.h"

namespace {
int32_t Tick = 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!zk::CurrentMap) {
    zk::SeedRandomStreams(7);
    zk::CreateHexMap(12, 12);
    zk::WorldRuleHooks.currentTick = [] { return Tick; };
  }
  zk::SetSaveBinaryMode(true);
  zk::LoadStreamOpenBuffer(std::vector<uint8_t>(data, data + size), "fuzz.bin");
  try {
    zk::ReadExplosionList();
  } catch (const zk::EReadException&) {
  }
  zk::LoadStreamClose();
  // The list's own tick, kept where the three ticks below still count up (a run without a list
  // starts again at 0, not where the input before it left the clock).
  Tick = zk::ExplosionList ? std::min(zk::ExplosionList->tick, std::numeric_limits<int32_t>::max() - 3) : 0;
  for (int i = 0; i < 3; ++i, ++Tick) zk::TickExplosions();
  zk::ResetExplosions();
  return 0;
}
