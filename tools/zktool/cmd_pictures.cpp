// zktool pictures FOLDER: writes the interface pictures the graphics core loads at start
// (cursors, scroll-bar images, face icons and the screenshot templates) as TGA files.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/graphics/GrFiles.h"
#include "tools/zktool/zktool.h"

namespace {

struct Picture {
  int width, height;
  std::vector<uint8_t> bgr;  // 24-bit rows, top row first
  void Set(int x, int y, uint32_t rgb) {
    uint8_t* p = &bgr[(size_t(y) * width + x) * 3];
    p[0] = uint8_t(rgb), p[1] = uint8_t(rgb >> 8), p[2] = uint8_t(rgb >> 16);
  }
};

Picture Blank(int w, int h, uint32_t rgb) {
  Picture p{w, h, std::vector<uint8_t>(size_t(w) * h * 3)};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p.Set(x, y, rgb);
  return p;
}

// An arrow pointing up-left, white with a dark edge, on black (the colour key).
Picture Arrow(uint32_t mark) {
  Picture p = Blank(32, 32, 0);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x <= y / 2 + y / 4 && x < 14; ++x) p.Set(x, y, (x == 0 || x == y / 2 + y / 4) ? 0x202020 : 0xF0F0F0);
  if (mark)
    for (int y = 18; y < 26; ++y)
      for (int x = 16; x < 24; ++x) p.Set(x, y, mark);
  return p;
}

bool WriteTga(const std::string& path, const Picture& p, int bits) {
  std::vector<uint8_t> f(18, 0);
  f[2] = 2;
  f[12] = uint8_t(p.width), f[13] = uint8_t(p.width >> 8), f[14] = uint8_t(p.height), f[15] = uint8_t(p.height >> 8);
  f[16] = uint8_t(bits);
  for (int y = p.height - 1; y >= 0; --y)
    for (int x = 0; x < p.width; ++x) {
      const uint8_t* c = &p.bgr[(size_t(y) * p.width + x) * 3];
      if (bits == 16) {
        uint16_t v = uint16_t(((c[2] >> 3) << 10) | ((c[1] >> 3) << 5) | (c[0] >> 3));
        f.push_back(uint8_t(v)), f.push_back(uint8_t(v >> 8));
      } else {
        f.insert(f.end(), c, c + 3);
      }
    }
  return zk::WriteDiskFile(path, f.data(), f.size());
}

int Run(const zktool::Args& args) {
  if (args.size() != 1) {
    std::fprintf(stderr, "usage: zktool pictures FOLDER  (writes the pictures into FOLDER)\n");
    return 1;
  }
  const std::string dir = args[0] + "/";
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  Picture scroll = Blank(64, 16, 0x0000FF);  // blue 255 is the colour key
  for (int i = 0; i < 4; ++i)
    for (int y = 2; y < 14; ++y)
      for (int x = i * 16 + 2; x < i * 16 + 14; ++x) scroll.Set(x, y, 0x707888 + 0x101010 * i);
  Picture faces = Blank(96, 24, 0x0000FF);
  for (int i = 0; i < 4; ++i)
    for (int y = 3; y < 21; ++y)
      for (int x = i * 24 + 3; x < i * 24 + 21; ++x) faces.Set(x, y, 0xC08060 + 0x081020 * i);
  struct Item {
    const char* name;
    Picture picture;
    int bits;
  } items[] = {
      {"sipka2.tga", Arrow(0), 24},
      {"sipka_hodiny.tga", Arrow(0xE0C020), 24},
      {"sipka_dead.tga", Arrow(0xD02020), 24},
      {"ScrollbarImage.tga", scroll, 24},
      {"FaceIcons.tga", faces, 24},
      {"SaveTemplate.tga", Blank(160, 120, 0), 16},
      {"SaveTemplate640.tga", Blank(640, 480, 0), 16},
      {"SaveTemplate800.tga", Blank(800, 600, 0), 16},
      {"SaveTemplate1024.tga", Blank(1024, 768, 0), 16},
  };
  for (const auto& i : items)
    if (!WriteTga(dir + i.name, i.picture, i.bits)) {
      std::fprintf(stderr, "Cannot write %s%s\n", dir.c_str(), i.name);
      return 1;
    }
  return 0;
}

zktool::ZkToolCommand reg("pictures", "pictures FOLDER  (writes the pictures into FOLDER)", Run);

}  // namespace
