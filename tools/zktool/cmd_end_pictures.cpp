// zktool endpictures FOLDER: writes the pictures of the end screens and the campaign screen for
// the nations Amer, Rus, Arab and Alien: the victory pad and the frames of its four medals (NATION\Victory\),
// the debriefing's chapter pictures and icon sheet (NATION\debriefing\), and the campaign tree's
// node, medal, connector and difficulty pictures (NATION\Tree\). Blue 255 is the colour key.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/graphics/GrFiles.h"
#include "engine/graphics/Tga.h"
#include "tools/zktool/zktool.h"

namespace {

// Draws all pictures from rectangles, discs and per-pixel formulas, with no input images. Each
// picture is a TCanvas that starts in the colour key or a given colour, is painted from back to
// front and goes through Write, which encodes it as a TGA. Run passes each nation's folder and
// colours to the victory, debriefing and tree writers in turn, and the first failed write ends the
// command with 1.
constexpr uint32_t kKey = 0x0000FF;

// Pixels are held row by row in 15-bit colour, while the drawing methods take 0xRRGGBB. Whatever
// isn't painted on a default canvas stays in the colour key.
struct TCanvas {
  int w, h;
  std::vector<uint16_t> px;
  TCanvas(int width, int height, uint32_t rgb = kKey) : w(width), h(height), px(size_t(width) * height, To555(rgb)) {}
  static uint16_t To555(uint32_t c) {
    // Keeps the top five bits of each channel: 0xC03030 becomes 24, 6, 6, which packs to 0x60C6.
    // Nearby colours merge, so 0x0000F8 would also turn into the key.
    return uint16_t((((c >> 19) & 31) << 10) | (((c >> 11) & 31) << 5) | ((c >> 3) & 31));
  }
  void Fill(int x, int y, int fw, int fh, uint32_t rgb) {
    // The rectangle is clipped to the canvas, so callers may pass parts that lie outside it.
    for (int j = std::max(y, 0); j < std::min(y + fh, h); ++j)
      for (int i = std::max(x, 0); i < std::min(x + fw, w); ++i) px[size_t(j) * w + i] = To555(rgb);
  }
  // A disc of radius r around (cx, cy); ring > 0 leaves the inside out.
  void Disc(double cx, double cy, double r, uint32_t rgb, double ring = 0) {
    for (int j = 0; j < h; ++j)
      for (int i = 0; i < w; ++i) {
        const double d = std::hypot(i + 0.5 - cx, j + 0.5 - cy);
        // Without a ring the lower limit is r - (r + 1) = -1, which every distance passes, so the
        // disc is solid.
        if (d <= r && d >= r - (ring > 0 ? ring : r + 1)) px[size_t(j) * w + i] = To555(rgb);
      }
  }
  void Frame(uint32_t light, uint32_t dark) {
    // The dark edges come last and therefore own the top right and bottom left corners.
    Fill(0, 0, w, 1, light), Fill(0, 0, 1, h, light), Fill(0, h - 1, w, 1, dark), Fill(w - 1, 0, 1, h, dark);
  }
};

// Blends each channel separately and rounds to nearest: t = 0 gives a, t = 1 gives b, and black
// with white at 0.5 gives 0x808080. Keep t within 0..1, as a channel beyond 255 would spill into
// its neighbour.
uint32_t Mix(uint32_t a, uint32_t b, double t) {
  auto ch = [&](int s) { return uint32_t(std::lround(((a >> s) & 255) * (1 - t) + ((b >> s) & 255) * t)) << s; };
  return ch(16) | ch(8) | ch(0);
}

// What differs between nations: the output folder, the number of frames in each medal's turn, and
// the colours the pictures are mixed from.
struct TNation {
  const char* folder;
  int frames;
  uint32_t face, light, dark, accent;
};

bool Write(const std::string& path, const TCanvas& c) {
  std::error_code ec;
  // The error code is not checked here; if the folder is missing, the file write below fails and
  // reports it.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  const auto bytes = zk::EncodeTga555(c.px.data(), c.w, c.h, c.w, false);
  return zk::WriteDiskFile(path, bytes.data(), bytes.size());
}

// The four medals: a ribbon and a disc that turns towards the viewer frame by frame.
const uint32_t kMedalColours[4] = {0xE8C040, 0xC8C8D0, 0xC08040, 0x60C0E0};

bool WriteVictory(const std::string& dir, const TNation& n) {
  TCanvas pad(400, 240, Mix(n.face, 0x000000, 0.45));
  pad.Frame(n.light, n.dark);
  if (!Write(dir + "Victory/pad.tga", pad)) return false;
  for (int m = 1; m <= 4; ++m)
    for (int f = 0; f < n.frames; ++f) {
      TCanvas c(64, 80);
      // Runs from 1 / frames up to exactly 1, so the last frame shows the medal at its full width
      // whatever the frame count.
      const double t = double(f + 1) / n.frames;
      c.Fill(22, 0, 20, 30, m % 2 ? 0xC03030 : 0x3050C0);
      c.Fill(30, 0, 4, 30, 0xF0F0F0);
      // The half width follows the cosine of an angle that falls from under 270 degrees to 0. With
      // 9 frames the first is 13 pixels, the third about 26, the sixth almost 0 (edge on) and the
      // ninth 26.
      const double rx = 26 * std::abs(std::cos((1 - t) * 3.14159 * 1.5));
      for (int j = 0; j < 52; ++j)
        for (int i = 0; i < 64; ++i) {
          // The minimum of 1 avoids dividing by almost nothing when the medal is edge on.
          const double dx = (i + 0.5 - 32) / std::max(rx, 1.0), dy = (j + 0.5 - 26) / 26.0;
          // The medal fills rows 28 to 79 and is drawn after the ribbon, hiding its last two rows.
          // It brightens with t, up to 30% white.
          if (dx * dx + dy * dy <= 1) c.px[size_t(j + 28) * 64 + i] = TCanvas::To555(Mix(kMedalColours[m - 1], 0xFFFFFF, 0.3 * t));
        }
      // The inner disc shares the medal's centre, row 28 + 26 = 54, and grows to radius 10 by the
      // last frame.
      c.Disc(32, 54, 10 * t, Mix(kMedalColours[m - 1], 0x000000, 0.35));
      char name[32];
      // The medal number is followed by a four-digit frame counted from 0, so medal 1 starts at
      // m10000.tga.
      std::snprintf(name, sizeof name, "Victory/m%d%04d.tga", m, f);
      if (!Write(dir + name, c)) return false;
    }
  return true;
}

bool WriteDebriefing(const std::string& dir, const TNation& n) {
  // The icons: kinds 1 to 5 across, the side colours 0 to 8 down, 13 x 14 each.
  const uint32_t sides[9] = {0xA0A0A0, 0xE0C040, 0xD04030, 0x40A040, 0x4070E0, 0xE080C0, 0x40C0C0, 0xE08030, 0x9060D0};
  // Five cells of 13 by nine cells of 14 pixels; a new kind or colour needs a larger sheet, since
  // Fill silently drops what lies outside.
  TCanvas icons(65, 126);
  for (int c = 0; c < 9; ++c)
    for (int k = 1; k <= 5; ++k) {
      const int x = (k - 1) * 13, y = c * 14;
      const uint32_t col = sides[c];
      switch (k) {
        case 1:
        case 2:  // a person (joined: with a mark)
          icons.Fill(x + 5, y + 1, 3, 3, col), icons.Fill(x + 4, y + 4, 5, 6, col), icons.Fill(x + 4, y + 10, 2, 4, col);
          icons.Fill(x + 7, y + 10, 2, 4, col);
          if (k == 1) icons.Fill(x + 10, y + 1, 2, 5, 0xFFFFFF);
          break;
        case 3:  // a vehicle
          icons.Fill(x + 1, y + 6, 11, 5, col), icons.Fill(x + 4, y + 3, 5, 3, col), icons.Fill(x + 1, y + 11, 11, 2, 0x202020);
          break;
        case 4:  // a building
          icons.Fill(x + 1, y + 4, 11, 9, col), icons.Fill(x + 3, y + 1, 7, 3, col), icons.Fill(x + 5, y + 8, 3, 5, 0x202020);
          break;
        default:  // research
          icons.Fill(x + 5, y + 1, 3, 7, col), icons.Fill(x + 2, y + 8, 9, 5, col);
          break;
      }
    }
  if (!Write(dir + "debriefing/icons.tga", icons)) return false;
  for (int i = 1; i <= 5; ++i) {
    TCanvas d(300, 200, Mix(n.face, 0x000000, 0.3));
    // Repaints the whole canvas with a vertical gradient; dividing by 400 for 200 rows stops it
    // just short of half way to the light colour.
    for (int y = 0; y < 200; ++y) d.Fill(0, y, 300, 1, Mix(Mix(n.face, 0x000000, 0.6), n.light, y / 400.0));
    // Picture i gets i discs, stepping right and up. The fifth is centred at 240, 102, still
    // inside the picture.
    for (int k = 0; k < i; ++k) d.Disc(60 + 45 * k, 150 - 12 * k, 30, Mix(n.dark, n.accent, 0.2 * k));
    // Painted after the discs so that the ground covers the bottoms of the first two, which reach
    // below row 160.
    d.Fill(0, 160, 300, 40, Mix(n.dark, 0x406020, 0.5));
    d.Frame(n.light, n.dark);
    if (!Write(dir + "debriefing/deb" + std::to_string(i) + ".tga", d)) return false;
  }
  return true;
}

// Collects the pictures with their file names first and writes them in one loop at the end, so a
// new picture only has to be added to items.
bool WriteTree(const std::string& dir, const TNation& n) {
  struct TItem {
    std::string name;
    TCanvas canvas;
  };
  std::vector<TItem> items;
  auto node = [&](const char* name, uint32_t c) {
    TCanvas p(34, 24);
    // Leaves a one-pixel line of colour key between the filled middle and the frame.
    p.Fill(2, 2, 30, 20, c);
    p.Frame(Mix(c, 0xFFFFFF, 0.5), Mix(c, 0x000000, 0.5));
    items.push_back({name, p});
  };
  node("First", n.accent), node("Green", 0x40A040), node("Yellow", 0xD0C040), node("Red", 0xC03030);
  node("Empty", Mix(n.face, 0x000000, 0.2));
  // A two-pixel white border whose hollow is 34 x 24, exactly the size of a node picture.
  TCanvas active(38, 28);
  for (int k = 0; k < 2; ++k) active.Fill(k, k, 38 - 2 * k, 1, 0xFFFFFF), active.Fill(k, 27 - k, 38 - 2 * k, 1, 0xFFFFFF),
      active.Fill(k, k, 1, 28 - 2 * k, 0xFFFFFF), active.Fill(37 - k, k, 1, 28 - 2 * k, 0xFFFFFF);
  items.push_back({"Act", active});
  items.push_back({"Shadow", TCanvas(34, 24, 0x101010)});
  for (int m = 1; m <= 3; ++m) {
    TCanvas p(8, 10);
    p.Fill(2, 0, 4, 4, 0xC03030);
    p.Disc(4, 6.5, 3.5, kMedalColours[m - 1]);
    items.push_back({"M" + std::to_string(m), p});
  }
  TCanvas star(12, 12);
  for (int j = 0; j < 12; ++j)
    for (int i = 0; i < 12; ++i) {
      const double a = std::atan2(j - 5.5, i - 5.5), r = std::hypot(j - 5.5, i - 5.5);
      // The cosine of 2.5 times the angle peaks every 72 degrees, which gives five points; the
      // radius swings between 2.5 in the notches and 6 at the tips.
      if (r <= 2.5 + 3.5 * std::pow(std::abs(std::cos(2.5 * a)), 2)) star.px[size_t(j) * 12 + i] = TCanvas::To555(0xFFE040);
    }
  items.push_back({"Star", star});
  for (int k : {1, 2, 4}) {
    for (bool shadow : {false, true}) {
      const uint32_t c = shadow ? 0x101010 : n.light;
      const std::string s = shadow ? "s" : "";
      // The number is the length of the piece: V4 is 3 wide and 4 high, H4 is 4 wide and 3 high. A
      // trailing s marks the shadow version.
      items.push_back({"V" + std::to_string(k) + s, TCanvas(3, k, c)});
      items.push_back({"H" + std::to_string(k) + s, TCanvas(k, 3, c)});
    }
  }
  for (bool shadow : {false, true}) {
    const uint32_t c = shadow ? 0x101010 : n.light;
    const std::string s = shadow ? "s" : "";
    // In all three joints the stem occupies columns 2 to 4 and the bar rows 0 to 2, matching the
    // 3-pixel thickness of the straight pieces.
    TCanvas lt(7, 7), rt(7, 7), t(7, 7);
    lt.Fill(2, 0, 5, 3, c), lt.Fill(2, 0, 3, 7, c);
    rt.Fill(0, 0, 5, 3, c), rt.Fill(2, 0, 3, 7, c);
    t.Fill(0, 0, 7, 3, c), t.Fill(2, 0, 3, 7, c);
    items.push_back({"LT" + s, lt});
    items.push_back({"RT" + s, rt});
    items.push_back({"T" + s, t});
  }
  TCanvas camera(22, 20);
  camera.Fill(2, 6, 14, 10, 0x404040), camera.Fill(16, 8, 5, 6, 0x404040), camera.Disc(6, 4, 3.5, 0x606060),
      camera.Disc(12, 4, 3.5, 0x606060);
  items.push_back({"camera", camera});
  TCanvas question(22, 20);
  question.Disc(11, 10, 9, n.accent), question.Fill(9, 4, 4, 8, 0x202020), question.Fill(9, 14, 4, 3, 0x202020);
  items.push_back({"question", question});
  const uint32_t rects[3] = {0x40A040, 0xD0C040, 0xC03030};
  const char* rectNames[3] = {"RectGreen", "RectYellow", "RectRed"};
  for (int i = 0; i < 3; ++i) {
    TCanvas r(18, 18);
    r.Fill(0, 0, 18, 18, rects[i]);
    // Painting the key over the middle cuts it out and leaves a 3-pixel border.
    r.Fill(3, 3, 12, 12, kKey);
    items.push_back({rectNames[i], r});
  }
  for (const auto& i : items)
    if (!Write(dir + "Tree/" + i.name + ".tga", i.canvas)) return false;
  return true;
}

int Run(const zktool::Args& args) {
  if (args.size() != 1) {
    std::fprintf(stderr, "usage: zktool endpictures FOLDER  (writes the pictures into FOLDER)\n");
    return 1;
  }
  const TNation nations[] = {{"Amer", 9, 0x3C5A78, 0x8CA8C8, 0x1A2838, 0xE8C060},
                             {"Rus", 12, 0x7A3A2A, 0xC88C70, 0x301410, 0xF0D080},
                             {"Arab", 10, 0x8A6A3A, 0xD8C08C, 0x3A2A14, 0x60C0A0},
                             {"Alien", 8, 0x2E5A3A, 0x90D0A0, 0x0E2014, 0xC0FF60}};
  for (const auto& n : nations) {
    // The trailing slash is required, because the writers append their subfolder names directly.
    const std::string dir = args[0] + "/" + n.folder + "/";
    if (!WriteVictory(dir, n) || !WriteDebriefing(dir, n) || !WriteTree(dir, n)) {
      std::fprintf(stderr, "Cannot write the end-screen pictures into %s\n", dir.c_str());
      return 1;
    }
  }
  return 0;
}

zktool::ZkToolCommand reg("endpictures", "endpictures FOLDER  (writes the end-screen pictures into FOLDER)", Run);

}  // namespace
