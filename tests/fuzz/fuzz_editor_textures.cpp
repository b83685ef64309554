// The editor's texture set (textures.gmg) and two-colour patterns (dummy.dat) are outside input:
// reading them stays inside the bytes, and what is read builds patterns in bounds.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "editor/map/EdTextures.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::vector<zk::editor::TTexture> textures;
  std::string error;
  if (zk::editor::ParseTextureSet(bytes, "textures\\textures.gmg", textures, error)) {
    for (const auto& t : textures)
      if (t.pixels.size() != size_t(t.width) * t.height || t.name.size() >= 64) abort();
  } else if (!textures.empty() || error.empty()) {
    abort();
  }
  std::vector<zk::editor::TTwoColourPattern> patterns;
  if (zk::editor::ParseDummyPatterns(bytes, "textures\\dummy.dat", 3, patterns, error)) {
    zk::editor::TTerrainTextures table;
    for (const auto& p : patterns) {
      const int slot = table.StorePattern(p);
      table.ShadeTexturePattern(slot, 6, 5, 0xFFFFFF);
    }
  }
  return 0;
}
