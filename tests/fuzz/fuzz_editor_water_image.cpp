// The editor's water image file is outside input: the reader keeps inside the bytes whatever the
// stored sizes and counts say, and what it reads writes back to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "editor/main/EdWaterImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  zk::editor::TWaterImage image;
  std::string error;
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
