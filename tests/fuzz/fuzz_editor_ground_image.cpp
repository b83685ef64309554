// A whole-map ground image loaded by the editor is outside input: an 8-bit bitmap of any content
// is read inside its bytes, with its colour table, and refused unless it fits the map.
#include <cstdint>
#include <string>
#include <vector>

#include "editor/map/EdGroundImage.h"
#include "engine/render/UGroundImage.h"
#include "engine/world/U_Map.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool mapMade = false;
  if (!mapMade) {
    zk::CreateHexMap(4, 4);
    mapMade = true;
  }
  const std::vector<uint8_t> bytes(data, data + size);
  std::string error;
  if (zk::editor::LoadGroundImageBytes(bytes, error)) {
    std::vector<uint8_t> written;
    if (zk::editor::EncodeGroundImage(written)) zk::editor::LoadGroundImageBytes(written, error);
    zk::FreeGroundImage();
  }
  zk::TLayer256* frame = nullptr;
  std::array<uint32_t, 256> palette{};
  if (zk::DecodeBmp8(bytes, frame, &palette, error)) zk::FreeLayer256(frame);
  return 0;
}
