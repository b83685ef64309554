// Map-state files on arbitrary bytes: the first byte chooses the form (bit 0 set: binary), the rest
// is the file. A read either gives a world or raises the load error and leaves the world cleared;
// a world that was read is written again in its form and read back without an error.
#include <cstdlib>
#include <string>

#include "engine/foundation/EReadException.h"
#include "engine/session/SMapState.h"
#include "engine/world/GameInit.h"
#include "engine/world/U_Map.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool rules = [] {
    zk::SetGameDataFolder(std::string(ZK_SOURCE_DIR) + "/data/sample/Data1");
    zk::LoadGameInit();
    return true;
  }();
  (void)rules;
  if (size == 0) return 0;
  const bool binary = (data[0] & 1) != 0;
  zk::TMapImage image;
  image.map.assign(data + 1, data + size);
  try {
    zk::ReadMapImage(image, binary);
  } catch (const zk::EReadException&) {
    if (zk::CurrentMap) std::abort();
    return 0;
  }
  try {
    const zk::TMapImage again = zk::WriteMapImage(binary);
    zk::ReadMapImage(again, binary);
  } catch (const zk::EInOutError&) {
    // A text longer than a saved string can hold is refused by the writer.
  }
  zk::ClearMapState();
  return 0;
}
