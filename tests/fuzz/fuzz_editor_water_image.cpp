// The editor's water image file and water map pictures are outside input: the reader keeps inside
// the bytes whatever the stored sizes and counts say, what it reads writes back to the same bytes,
// and a picture's waves are traced inside it.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "editor/map/EdWaterImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  zk::editor::TWaterImage image;
  std::string error;
  // The same bytes as a water map picture.
  zk::editor::TWaterImage imported;
  if (zk::editor::ImportWaterAnimMap(std::vector<uint8_t>(data, data + size), imported, error)) {
    if (imported.bytes.size() != size_t(imported.rowBytes) * size_t(imported.height)) abort();
    for (const auto& w : imported.waves)
      if (w.chain.size() > size_t(zk::editor::kMaxWaveChain) || w.kind < 0 || w.kind > 7) abort();
  }
  if (!zk::editor::ParseWaterImageFile(bytes, "water.bin", image, error)) {
    if (error.empty() || !image.bytes.empty()) abort();
    return 0;
  }
  if (image.bytes.size() != size_t(image.rowBytes) * size_t(image.height) || image.waves.size() > 256) abort();
  zk::editor::TWaterImage again;
  if (!zk::editor::ParseWaterImageFile(zk::editor::EncodeWaterImageFile(image), "water.bin", again, error)) abort();
  if (again.bytes != image.bytes || again.waves.size() != image.waves.size()) abort();
  return 0;
}
