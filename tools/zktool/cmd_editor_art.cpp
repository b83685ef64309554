// zktool editor-art FOLDER: writes the editor's sample terrain textures into FOLDER: a two-entry
// "textures/textures.gmg" and the 37 two-colour patterns of "textures/dummy.dat" (the plain
// pattern, then one for each height step 1..6 and hex side 0..5: stripes across the side's
// direction, closer for steeper steps).
#include "editor/map/EdTextures.h"
#include "tools/zktool/zktool.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace zktool_editor_art {

// Generates small procedural textures and two-colour patterns and writes them as two encoded
// files. Texture ramps a 256-entry palette from dark to light and fills the pixels with a
// repeatable formula, while Pattern computes one slope marking from a step and a side. Run creates
// the folder, collects the patterns in their fixed order and writes both files, stopping at the
// first that fails.
zk::editor::TTexture Texture(const char* name, uint32_t dark, uint32_t light) {
  zk::editor::TTexture t;
  t.name = name;
  t.width = t.height = 32;
  for (uint32_t i = 0; i < 256; ++i) {
    auto mix = [&](int shift) { return (((dark >> shift) & 0xFF) * (255 - i) + ((light >> shift) & 0xFF) * i) / 255; };
    t.palette[i] = mix(0) | mix(8) << 8 | mix(16) << 16;
  }
  t.pixels.resize(32 * 32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) t.pixels[size_t(y) * 32 + size_t(x)] = uint8_t((x * 37 + y * 91 + (x * y) % 13 * 17) % 256);
  return t;
}

zk::editor::TTwoColourPattern Pattern(int step, int side) {
  zk::editor::TTwoColourPattern p;
  p.width = 28;
  p.height = 18;
  p.pixels.resize(size_t(p.width) * p.height);
  const double angle = side * 3.14159265358979 / 3;
  const double dx = std::cos(angle), dy = std::sin(angle);
  // Steps 1 to 6 give bands 7 down to 2 pixels wide; 0 marks the plain pattern, which takes the
  // dotted branch below and so avoids a division by zero.
  const int spacing = step == 0 ? 0 : 8 - step;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      uint8_t v = 0;
      // The pixel is projected on the side's direction and only even bands are drawn, as a
      // checkerboard. For side 0 and spacing 7, columns 0 to 6 are drawn and 7 to 13 stay empty.
      // Adding 1000 keeps the band number positive without changing its parity.
      if (spacing > 0) v = int(std::floor((x * dx + y * dy) / spacing) + 1000) % 2 == 0 && (x + y) % 2 == 0;
      else v = (x % 4 == 0 && y % 3 == 0);
      p.pixels[size_t(y) * p.width + size_t(x)] = v;
    }
  return p;
}

bool Write(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  return bool(out);
}

int Run(const zktool::Args& args) {
  if (args.size() != 1) {
    std::fprintf(stderr, "usage: zktool editor-art FOLDER\n");
    return 1;
  }
  const std::filesystem::path folder = std::filesystem::path(args[0]) / "textures";
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  std::vector<zk::editor::TTwoColourPattern> patterns{Pattern(0, 0)};
  // The position in the list is 1 + (s - 1) * 6 + m, so step 2, side 3 lands at index 10; swapping
  // the loops would change which slope each pattern stands for.
  for (int s = 1; s <= 6; ++s)
    for (int m = 0; m < 6; ++m) patterns.push_back(Pattern(s, m));
  const bool ok = Write(folder / "textures.gmg", zk::editor::EncodeTextureSet({Texture("GRASS", 0x1F4A20, 0x5FB050),
                                                                               Texture("SAND", 0x40708A, 0x9AD8F0)})) &&
                  Write(folder / "dummy.dat", zk::editor::EncodeDummyPatterns(patterns));
  if (!ok) {
    std::fprintf(stderr, "zktool editor-art: cannot write into %s\n", folder.string().c_str());
    return 1;
  }
  std::printf("editor textures written to %s\n", folder.string().c_str());
  return 0;
}

zktool::ZkToolCommand reg("editor-art", "editor-art FOLDER  (writes the editor's sample terrain textures into FOLDER)", Run);

}  // namespace zktool_editor_art
