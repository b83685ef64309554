// zktool pictures FOLDER [TTF TEXTS [VEHICLES]]: writes the interface pictures the graphics core loads at start
// (cursors, scroll-bar images, face icons and the screenshot templates) as TGA files, and for the
// nations Amer, Rus, Arab and Alien the skin pictures the sample picture sets name (NATION\edit\*.tga with the
// nation's edit\sizes.txt), the dialog-frame pictures (NATION\Dialogs\), the loading progress and
// the loading screens' pictures (LoadImgs\WIDTH\Am01.tga, Am02.tga and their "_cont" pictures, Loading.tga), and
// the game screen's panels of Amer, Rus and Arab for the three screen sizes (NATION\SIZE\GameScreen\).
// With a TrueType font and the language texts ("number=text" lines) the tool buttons carry their
// captions (texts 791, 792, 793, 795 and 796); without them a mark in the middle tells them apart.
// The command buttons' icons are pictograms (CommandIconArt.h). The faces of vehicles and buildings
// go under NATION\Faces\ of each look, with MissingFace.TGA for any other: the vehicles of every part
// combination of the rules' VEHICLES file (gameinit\vehicles.txt), the buildings of every menu.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include <fstream>
#include <functional>
#include <map>

#include "engine/graphics/GrFiles.h"
#include "engine/ui/UButtonDefs.h"
#include "tools/zktool/CommandIconArt.h"
#include "tools/zktool/TextArt.h"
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

// Flat skin pictures in the colours of a nation; a state changes the shades.
struct Palette {
  uint32_t face, light, dark, accent;
};

uint32_t Shade(uint32_t c, int by) {
  auto ch = [&](int s) { return uint32_t(std::clamp(int((c >> s) & 255) + by, 0, 255)) << s; };
  return ch(16) | ch(8) | ch(0);
}

uint32_t Grey(uint32_t c) {
  const uint32_t v = (((c >> 16) & 255) + ((c >> 8) & 255) + (c & 255)) / 3;
  return v << 16 | v << 8 | v;
}

// A box with a one-pixel light top-left and dark bottom-right edge (sunken swaps them).
Picture Box(int w, int h, uint32_t face, uint32_t light, uint32_t dark, bool sunken = false) {
  Picture p = Blank(w, h, face);
  for (int x = 0; x < w; ++x) p.Set(x, 0, sunken ? dark : light), p.Set(x, h - 1, sunken ? light : dark);
  for (int y = 0; y < h; ++y) p.Set(0, y, sunken ? dark : light), p.Set(w - 1, y, sunken ? light : dark);
  return p;
}

// The state variants of a picture: "", "_click", "_over", "_disable".
struct State {
  const char* suffix;
  int shade;
  bool sunken, grey;
};
const State kStates[] = {{"", 0, false, false}, {"_click", -28, true, false}, {"_over", 30, false, false},
                         {"_disable", 0, false, true}};

Palette StatePalette(const Palette& p, const State& s) {
  auto f = [&](uint32_t c) { return s.grey ? Grey(Shade(c, -10)) : Shade(c, s.shade); };
  return {f(p.face), f(p.light), f(p.dark), f(p.accent)};
}

struct Named {
  std::string name;
  Picture picture;
};

// An arrow of a scroll bar: a filled triangle pointing up, down, left or right.
Picture ArrowButton(const Palette& p, char dir, bool pressed, int size = 16) {
  Picture b = Box(size, size, pressed ? Shade(p.face, -28) : p.face, p.light, p.dark, pressed);
  const int rows = size >= 16 ? 5 : size / 3, first = (size - rows) / 2;
  for (int i = 0; i < rows; ++i)
    for (int j = -i; j <= i; ++j) {
      const int a = size / 2 + j, c = first + i + (pressed ? 1 : 0);
      switch (dir) {
        case 'u': b.Set(a, c, p.accent); break;
        case 'd': b.Set(a, size - 1 - c, p.accent); break;
        case 'l': b.Set(c, a, p.accent); break;
        default: b.Set(size - 1 - c, a, p.accent); break;
      }
    }
  return b;
}

std::vector<Named> SkinPictures(const Palette& p) {
  std::vector<Named> out;
  const char* nine[9] = {"_lt", "_t", "_rt", "_l", "_m", "_r", "_lb", "_b", "_rb"};
  struct Frame {
    const char* prefix;
    int tile;
    uint32_t face;
  } frames[] = {{"win", 12, p.face}, {"pan", 8, Shade(p.face, -12)}, {"lst", 6, Shade(p.face, -30)},
                  {"mnu", 32, p.face}};
  for (const auto& f : frames)
    for (int i = 0; i < 9; ++i) {
      Picture q = Blank(f.tile, f.tile, f.face);
      const int col = i % 3, row = i / 3;
      for (int k = 0; k < f.tile; ++k) {
        if (row == 0) q.Set(k, 0, p.light), q.Set(k, 1, p.accent);
        if (row == 2) q.Set(k, f.tile - 1, p.dark), q.Set(k, f.tile - 2, p.accent);
        if (col == 0) q.Set(0, k, p.light), q.Set(1, k, p.accent);
        if (col == 2) q.Set(f.tile - 1, k, p.dark), q.Set(f.tile - 2, k, p.accent);
      }
      out.push_back({std::string(f.prefix) + nine[i], q});
    }
  for (const State& s : kStates) {
    const Palette q = StatePalette(p, s);
    out.push_back({std::string("btn") + s.suffix, Box(120, 26, q.face, q.light, q.dark, s.sunken)});
    out.push_back({std::string("sbtn") + s.suffix, Box(64, 20, q.face, q.light, q.dark, s.sunken)});
    Picture l = Blank(8, 26, q.face), m = Blank(8, 26, q.face), r = Blank(8, 26, q.face);
    for (int x = 0; x < 8; ++x) {
      for (Picture* part : {&l, &m, &r}) part->Set(x, 0, s.sunken ? q.dark : q.light), part->Set(x, 25, s.sunken ? q.light : q.dark);
    }
    for (int y = 0; y < 26; ++y) l.Set(0, y, s.sunken ? q.dark : q.light), r.Set(7, y, s.sunken ? q.light : q.dark);
    out.push_back({std::string("fbtn_l") + s.suffix, l});
    out.push_back({std::string("fbtn_m") + s.suffix, m});
    out.push_back({std::string("fbtn_r") + s.suffix, r});
  }
  const char* checks[4] = {"", "_on", "_disable", "_disable_on"};
  for (int i = 0; i < 4; ++i) {
    const bool grey = i >= 2, on = i % 2 == 1;
    const Palette q = grey ? StatePalette(p, kStates[3]) : p;
    Picture c = Box(16, 16, Shade(q.face, -30), q.dark, q.light);
    Picture r = Blank(16, 16, 0x0000FF);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        const int d = (x - 8) * (x - 8) + (y - 8) * (y - 8);
        if (d < 49) r.Set(x, y, d >= 36 ? q.light : Shade(q.face, -30));
        if (on && d < 10) r.Set(x, y, q.accent);
      }
    if (on)
      for (int y = 4; y < 12; ++y)
        for (int x = 4; x < 12; ++x) c.Set(x, y, q.accent);
    out.push_back({std::string("chk") + checks[i], c});
    out.push_back({std::string("rad") + checks[i], r});
  }
  for (const char* bar : {"vsc", "hsc"}) {
    const bool v = bar[0] == 'v';
    const std::string b = bar;
    out.push_back({b + "_ub", ArrowButton(p, v ? 'u' : 'l', false)});
    out.push_back({b + "_ub_click", ArrowButton(p, v ? 'u' : 'l', true)});
    out.push_back({b + "_db", ArrowButton(p, v ? 'd' : 'r', false)});
    out.push_back({b + "_db_click", ArrowButton(p, v ? 'd' : 'r', true)});
    out.push_back({b + "_slider", Box(16, 16, p.accent, Shade(p.accent, 40), Shade(p.accent, -60))});
    Picture track = v ? Blank(16, 4, Shade(p.face, -50)) : Blank(4, 16, Shade(p.face, -50));
    out.push_back({b + "_sliderback", track});
  }
  out.push_back({"cmb", Box(130, 22, Shade(p.face, -30), p.dark, p.light)});
  out.push_back({"cmb_small", Box(176, 17, Shade(p.face, -30), p.dark, p.light)});
  out.push_back({"cmb_db", ArrowButton(p, 'd', false)});
  out.push_back({"cmb_db_click", ArrowButton(p, 'd', true)});
  // The factory's lower boxes of the 800 and 640 command panels, with arrows of their height.
  for (const auto& [size, w, h] : {std::tuple{"800", 139, 13}, std::tuple{"640", 96, 10}}) {
    out.push_back({std::string("cmb_small_") + size, Box(w, h, Shade(p.face, -30), p.dark, p.light)});
    out.push_back({std::string("cmb_db_") + size, ArrowButton(p, 'd', false, h)});
    out.push_back({std::string("cmb_db_click_") + size, ArrowButton(p, 'd', true, h)});
  }
  out.push_back({"edt", Box(180, 24, Shade(p.face, -45), p.dark, p.light)});
  out.push_back({"prg", Box(200, 16, Shade(p.face, -45), p.dark, p.light)});
  return out;
}

// The four dialog-frame pictures: corners (four 16 x 16 cells), edges and the fill.
std::vector<Named> DialogPictures(const Palette& p) {
  Picture corners = Blank(32, 32, 0x0000FF);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x)
      if (x < 3 || y < 3 || x > 28 || y > 28) corners.Set(x, y, p.light);
  return {{"Corners", corners}, {"Horizontal", Box(32, 3, p.light, p.light, p.dark)},
          {"Vertical", Box(3, 32, p.light, p.light, p.dark)}, {"Texture", Blank(32, 32, Shade(p.face, -20))}};
}

// A loading picture: a sky over a dark land with a lighter band at the horizon; `continued`
// pictures have a second band, so the two can be told apart on a shot.
Picture LoadingPicture(int w, int h, uint32_t sky, bool continued) {
  Picture p = Blank(w, h, 0);
  const int horizon = h * 3 / 5;
  for (int y = 0; y < h; ++y) {
    const int t = y * 64 / h;
    const uint32_t c = y < horizon ? Shade(sky, 40 - t) : Shade(0x2A3A20, (y - horizon) * 24 / h);
    for (int x = 0; x < w; ++x) p.Set(x, y, c);
  }
  for (int band = 0; band < (continued ? 2 : 1); ++band)
    for (int y = horizon - 6 - band * 20; y < horizon - band * 20; ++y)
      for (int x = 0; x < w; ++x) p.Set(x, y, 0xD0B070);
  return p;
}

bool WriteLoadingPictures(const std::string& dir) {
  std::error_code ec;
  const struct {
    int w, h;
  } sizes[] = {{640, 480}, {800, 600}, {1024, 768}};
  for (const auto& s : sizes) {
    const std::string folder = dir + "LoadImgs/" + std::to_string(s.w) + "/";
    std::filesystem::create_directories(folder, ec);
    if (!WriteTga(folder + "Am01.tga", LoadingPicture(s.w, s.h, 0x3868A0, false), 16) ||
        !WriteTga(folder + "Am01_cont.tga", LoadingPicture(s.w, s.h, 0x704890, true), 16) ||
        !WriteTga(folder + "Am02.tga", LoadingPicture(s.w, s.h, 0xA06838, false), 16) ||
        !WriteTga(folder + "Am02_cont.tga", LoadingPicture(s.w, s.h, 0x906020, true), 16))
      return false;
  }
  return WriteTga(dir + "Loading.tga", LoadingPicture(1024, 768, 0x305070, false), 16);
}

// The unit info sheet's pictures (edit/special under the nation): the life bars, the skill bars
// (ten steps of 5 pixels), the experience bars and, for each screen width, the four profession
// icons (blue 255 is their colour key).
std::vector<Named> InfoSheetPictures(const Palette& p) {
  auto bar = [](int w, int h, uint32_t rgb) {
    Picture out = Blank(w, h, Shade(rgb, -60));
    for (int y = 1; y + 1 < h; ++y)
      for (int x = 0; x < w; ++x) out.Set(x, y, x % 5 == 4 ? Shade(rgb, -30) : rgb);
    return out;
  };
  std::vector<Named> out = {{"lifeg", bar(80, 4, 0x40C040)},
                            {"lifey", bar(80, 4, 0xE0C040)},
                            {"lifer", bar(80, 4, 0xC04040)},
                            {"human skillbardoubleaktold", bar(50, 8, p.accent)},
                            {"human skillbardoubleaktnew", bar(50, 8, 0xFFF0A0)},
                            {"human skillbardoubleold", bar(50, 8, 0x9098A0)},
                            {"human skillbardoubleoldnew", bar(50, 8, 0x60D060)},
                            {"human skillbardoubleoldrel", bar(50, 8, 0x306030)},
                            {"human skillBar", bar(50, 8, 0x808080)}};
  static const char* const kIcons[4] = {"cmb", "eng", "mch", "sci"};
  static const uint32_t kIconColours[4] = {0xD04040, 0xE0C040, 0x4080E0, 0x40C0A0};
  for (const char* prefix : {"640", "800", "1024"}) {
    out.push_back({std::string(prefix) + "levelbar", bar(50, 4, 0x60A0FF)});
    out.push_back({std::string(prefix) + "levelbarempty", Blank(50, 4, Shade(p.dark, 20))});
    for (int k = 0; k < 4; ++k) {
      Picture icon = Blank(10, 10, 0x0000FF);
      for (int y = 1; y < 9; ++y)
        for (int x = 1; x < 9; ++x)
          if (std::abs(x - 4) + std::abs(y - 4) <= 3 + k % 2) icon.Set(x, y, kIconColours[k]);
      out.push_back({std::string(prefix) + "infoicon" + kIcons[k], icon});
    }
  }
  return out;
}

bool WriteNation(const std::string& dir, const std::string& nation, const Palette& palette) {
  std::error_code ec;
  std::filesystem::create_directories(dir + nation + "/edit/special", ec);
  for (const auto& n : InfoSheetPictures(palette))
    if (!WriteTga(dir + nation + "/edit/special/" + n.name + ".tga", n.picture, 24)) return false;
  std::filesystem::create_directories(dir + nation + "/edit", ec);
  std::filesystem::create_directories(dir + nation + "/Dialogs", ec);
  std::string sizes;
  for (const auto& n : SkinPictures(palette)) {
    if (!WriteTga(dir + nation + "/edit/" + n.name + ".tga", n.picture, 24)) return false;
    sizes += "File=" + n.name + "\r\nWidth=" + std::to_string(n.picture.width) + "\r\nHeight=" +
             std::to_string(n.picture.height) + "\r\n\r\n";
  }
  for (const auto& n : DialogPictures(palette))
    if (!WriteTga(dir + nation + "/Dialogs/" + n.name + ".tga", n.picture, 24)) return false;
  return zk::WriteDiskFile(dir + nation + "/edit/sizes.txt", reinterpret_cast<const uint8_t*>(sizes.data()),
                           sizes.size());
}

// The game screen's pictures of a nation for one screen size ("1024", "800", "640"), drawn to
// the sizes its panels take (SIZE\GameScreen\ under the nation). Blue 255 is the colour key.
struct GameScreenSizes {
  const char* folder;
  int width, toolBar, infoW, infoH, commW, commH, faceW, faceH, mapW, mapH, buttonSize;
};
constexpr int kCommandIcons = 237;  // the icon numbers Buttons.txt gives
constexpr GameScreenSizes kGameScreenSizes[3] = {{"1024", 1024, 32, 240, 168, 200, 168, 340, 150, 244, 180, 30},
                                                 {"800", 800, 28, 190, 132, 160, 132, 260, 118, 190, 140, 24},
                                                 {"640", 640, 24, 150, 104, 130, 104, 210, 96, 150, 112, 18}};

// A picture of `frames` button states one under the other or side by side.
// Pictograms of the game screen's small buttons, drawn in the accent colour: what the button does.
enum : uint32_t { kGlyphUndo = 101, kGlyphRedo, kGlyphLog, kGlyphPause };

// Whether pixel (x, y) of a w x h button belongs to its glyph: an arrow back or on for the
// selection's undo and redo, the lines of a list for the message log, two bars for the pause.
bool GlyphCovers(uint32_t glyph, int x, int y, int w, int h) {
  const int r = std::max(3, std::min(w, h) / 4), dx = x - w / 2, dy = y - h / 2;
  switch (glyph) {
    case kGlyphUndo:
    case kGlyphRedo: {
      const int ax = glyph == kGlyphUndo ? dx : -dx;  // the head points to negative ax
      if (ax >= -r && ax < 0) return std::abs(dy) <= ax + r;
      return ax >= 0 && ax <= r && std::abs(dy) <= r / 4;
    }
    case kGlyphLog: {
      const int row = dy + r;  // three lines two pixels thick
      return dx >= -r && dx <= r && row >= 0 && row <= 2 * r + 1 && row % r < 2;
    }
    case kGlyphPause: return std::abs(dy) <= r && std::abs(dx) >= r / 3 && std::abs(dx) <= r / 3 + r / 2;
    default: return false;
  }
}

Picture ButtonStates(const Palette& p, int w, int h, int frames, bool sideBySide, uint32_t mark) {
  Picture out = Blank(sideBySide ? w * frames : w, sideBySide ? h : h * frames, 0x0000FF);
  for (int f = 0; f < frames; ++f) {
    // Normal, highlighted, pressed (a fourth frame is highlighted again).
    const bool pressed = f == 2;
    const Palette q = StatePalette(p, kStates[f == 0 ? 0 : pressed ? 1 : 2]);
    const Picture b = Box(w, h, q.face, q.light, q.dark, pressed);
    const int ox = sideBySide ? f * w : 0, oy = sideBySide ? 0 : f * h;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const uint8_t* c = &b.bgr[(size_t(y) * w + x) * 3];
        uint32_t rgb = uint32_t(c[2]) << 16 | uint32_t(c[1]) << 8 | c[0];
        // A glyph says what the button does; a small mark in the middle tells the others apart.
        if (mark >= kGlyphUndo ? GlyphCovers(mark, x, y, w, h)
                                  : mark && std::abs(x - w / 2) < 3 + int(mark % 5) && std::abs(y - h / 2) < 3)
          rgb = q.accent;
        out.Set(ox + x, oy + y, rgb);
      }
  }
  return out;
}

// A tool button's three states with its caption in the middle (one pixel lower while pressed),
// the font made smaller until the caption fits.
Picture CaptionedButton(const Palette& p, int w, int h, FT_Face face, const std::string& caption) {
  Picture out = ButtonStates(p, w, h, 3, false, 0);
  zktool::TTextArt art;
  for (int size = h * 3 / 5; size >= 6; --size) {
    art = zktool::RenderText(face, size, caption);
    if (art.width <= w - 6) break;
  }
  for (int f = 0; f < 3; ++f) {
    const Palette q = StatePalette(p, kStates[f == 0 ? 0 : f == 2 ? 1 : 2]);
    const int x0 = (w - art.width) / 2 + (f == 2), y0 = f * h + (h - art.height) / 2 + (f == 2);
    for (int y = 0; y < art.height; ++y)
      for (int x = 0; x < art.width; ++x) {
        const int px = x0 + x, py = y0 + y;
        if (art.cover[size_t(y) * art.width + x] > 110 && px >= 2 && px < w - 2 && py >= f * h + 2 && py < (f + 1) * h - 2)
          out.Set(px, py, q.accent);
      }
  }
  return out;
}

// The texts of the numbers asked for from a file of "number=text" lines; a number not there gets "".
std::vector<std::string> ReadTexts(const std::string& path, const std::vector<int>& numbers) {
  std::vector<std::string> out(numbers.size());
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = line.substr(0, eq);
    if (key.empty() || key.find_first_not_of("0123456789") != std::string::npos) continue;
    for (size_t i = 0; i < numbers.size(); ++i)
      if (std::stoi(key) == numbers[i]) out[i] = line.substr(eq + 1);
  }
  return out;
}

// The pause button: four columns (the last three for the paused look) of the three states.
Picture PauseStates(const Palette& p, int size) {
  const Picture column = ButtonStates(p, size, size, 3, false, kGlyphPause);
  Picture out = Blank(size * 4, size * 3, 0x0000FF);
  for (int c = 0; c < 4; ++c)
    for (int y = 0; y < size * 3; ++y)
      for (int x = 0; x < size; ++x) {
        const uint8_t* v = &column.bgr[(size_t(y) * size + x) * 3];
        const uint32_t rgb = uint32_t(v[2]) << 16 | uint32_t(v[1]) << 8 | v[0];
        out.Set(c * size + x, y, c == 0 ? rgb : Shade(rgb, 24));
      }
  return out;
}

// A panel: a bevelled box with a darker inset well (inset 0: none).
Picture PanelPicture(const Palette& p, int w, int h, int inset, uint32_t well) {
  Picture b = Box(w, h, p.face, p.light, p.dark);
  for (int y = 2; y < h - 2; y += 6)
    for (int x = 2; x < w - 2; ++x) b.Set(x, y, Shade(p.face, -8));
  if (inset > 0)
    for (int y = inset; y < h - inset; ++y)
      for (int x = inset; x < w - inset; ++x) b.Set(x, y, well);
  return b;
}

// Digits of three by five pixels, a row of three bits each from the top.
constexpr uint16_t kDigits[10] = {0x7B6F, 0x2C97, 0x73E7, 0x73CF, 0x5BC9, 0x79CF, 0x79EF, 0x7249, 0x7BEF, 0x7BCF};

void DrawNumber(Picture& out, int x, int y, int scale, int number, uint32_t rgb) {
  const std::string text = std::to_string(number);
  for (size_t i = 0; i < text.size(); ++i)
    for (int row = 0; row < 5; ++row)
      for (int col = 0; col < 3; ++col)
        if (kDigits[text[i] - '0'] >> (14 - row * 3 - col) & 1)
          for (int dy = 0; dy < scale; ++dy)
            for (int dx = 0; dx < scale; ++dx) out.Set(x + (int(i) * 4 + col) * scale + dx, y + row * scale + dy, rgb);
}

// The drawing of icon n: the sample's Buttons.txt gives every button the icon of its row in the
// button table; a row without a drawing of its own shows its number.
std::string IconDrawing(int n) {
  const auto& drawings = zktool::CommandIconDrawings();
  if (n >= 0 && n < zk::kButtonDefCount) {
    const auto it = drawings.find(zk::ButtonDefs[size_t(n)].name);
    if (it != drawings.end()) return it->second;
  }
  return "w " + std::to_string(n);
}

uint32_t Blend(uint32_t under, uint32_t over, int cover) {
  auto ch = [&](int s) {
    return uint32_t((int((under >> s) & 255) * (255 - cover) + int((over >> s) & 255) * cover) / 255) << s;
  };
  return ch(16) | ch(8) | ch(0);
}

uint32_t PixelAt(const Picture& p, int x, int y) {
  const uint8_t* c = &p.bgr[(size_t(y) * p.width + x) * 3];
  return uint32_t(c[2]) << 16 | uint32_t(c[1]) << 8 | c[0];
}

// A framed button face of `size` at (ox, oy) with icon n's drawing in `ink` (a colour of the
// drawing's own stays, greyed on a disabled face).
void DrawIconCell(Picture& out, int ox, int oy, int size, int n, uint32_t face, uint32_t light, uint32_t dark,
                  uint32_t ink, bool grey, FT_Face font) {
  const Picture b = Box(size - 2, size - 2, face, light, dark);
  for (int y = 0; y < size - 2; ++y)
    for (int x = 0; x < size - 2; ++x) out.Set(ox + 1 + x, oy + 1 + y, PixelAt(b, x, y));
  zktool::TIconRaster raster(size, font);
  const std::vector<zktool::TIconLayer> layers = raster.Draw(font ? IconDrawing(n) : std::string());
  if (layers.empty() && !font) {  // no font: the icon's number
    const int scale = size >= 24 ? 2 : 1, w = (int(std::to_string(n).size()) * 4 - 1) * scale;
    DrawNumber(out, ox + (size - w) / 2, oy + (size - 5 * scale) / 2, scale, n, ink);
    return;
  }
  for (const zktool::TIconLayer& l : layers) {
    uint32_t rgb = (l.rgb & 0x1000000) ? (l.rgb & 0xFFFFFF) : ink;
    if (grey) rgb = Grey(rgb);
    for (int y = 1; y < size - 1; ++y)
      for (int x = 1; x < size - 1; ++x) {
        const int cover = l.cover[size_t(y) * size + x];
        if (cover) out.Set(ox + x, oy + y, Blend(PixelAt(out, ox + x, oy + y), rgb, cover));
      }
  }
}

// The command buttons' icons: icon n in row n, five columns of its states (disabled, normal,
// hovered, done, pressed); the icons past the picture's height go on in its right half.
Picture CommandIcons(const Palette& p, int size, int icons, FT_Face font) {
  const int rows = (icons + 1) / 2;
  Picture out = Blank(size * 10, size * rows, 0x0000FF);
  for (int n = 0; n < icons; ++n) {
    const int ox = n < rows ? 0 : size * 5, oy = (n % rows) * size;
    for (int column = 0; column < 5; ++column) {
      const uint32_t face = column == 0 ? Grey(p.face) : column == 2 ? Shade(p.face, 30) : column == 3 ? 0x2E6A2E
                            : column == 4 ? Shade(p.face, -28) : p.face;
      const uint32_t ink = column == 0 ? 0x8A8A8A : column == 2 ? Shade(p.accent, 40) : column == 3 ? 0xE8F0E0 : p.accent;
      DrawIconCell(out, ox + column * size, oy, size, n, face, column == 4 ? p.dark : p.light,
                   column == 4 ? p.light : p.dark, ink, column == 0, font);
    }
  }
  return out;
}

// The small command icons side by side, a cell of `size` each (the info panel's "Buttons Small").
Picture SmallCommandIcons(const Palette& p, int size, int icons, FT_Face font) {
  Picture out = Blank(size * icons, size, 0x0000FF);
  for (int n = 0; n < icons; ++n) DrawIconCell(out, n * size, 0, size, n, p.face, p.light, p.dark, p.accent, false, font);
  return out;
}

// The info panel's parameters as 9 x 9 pictograms: the speed, the armour, and the attack against
// people, vehicles and buildings.
enum ParamGlyph { kSpeed, kArmour, kPeople, kVehicles, kBuildings };
constexpr const char* kParamGlyphs[5][9] = {
    {"X...X....", ".X...X...", "..X...X..", "...X...X.", "....X...X", "...X...X.", "..X...X..", ".X...X...", "X...X...."},
    {"XXXXXXXXX", "XXXXXXXXX", "XXXXXXXXX", "XXXXXXXXX", ".XXXXXXX.", ".XXXXXXX.", "..XXXXX..", "...XXX...", "....X...."},
    {"...XXX...", "...XXX...", "....X....", ".XXXXXXX.", "X..XXX..X", "...XXX...", "...X.X...", "..X...X..", ".X.....X."},
    {".........", ".........", "..XXX....", "..XXXXXXX", "XXXXXXXXX", "XXXXXXXXX", ".........", "XX.XX.XX.", "XX.XX.XX."},
    {"....X....", "...XXX...", "..XXXXX..", ".XXXXXXX.", "XXXXXXXXX", ".X.....X.", ".X.XX..X.", ".X.XX..X.", ".XXXXXXX."},
};

// A row of framed cells, each with the pictogram of its parameter (the info panel's parameter
// icons, whose tool tips name them).
Picture IconRow(const Palette& p, int w, int h, const std::vector<ParamGlyph>& glyphs) {
  Picture out = Blank(w, h, 0x0000FF);
  const int count = int(glyphs.size()), cell = w / count, k = std::max(1, (h - 4) / 9);
  for (int i = 0; i < count; ++i) {
    const Picture b = Box(cell - 2, h, Shade(p.face, -20), p.light, p.dark);
    const int gx = (cell - 2 - 9 * k) / 2, gy = (h - 9 * k) / 2;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < cell - 2; ++x) {
        const uint8_t* c = &b.bgr[(size_t(y) * (cell - 2) + x) * 3];
        const int row = (y - gy) / k, column = (x - gx) / k;
        const bool mark = y >= gy && x >= gx && row < 9 && column < 9 && kParamGlyphs[glyphs[size_t(i)]][row][column] == 'X';
        out.Set(i * cell + 1 + x, y, mark ? p.accent : uint32_t(c[2]) << 16 | uint32_t(c[1]) << 8 | c[0]);
      }
  }
  return out;
}

// The info panel's pictures for a panel of `width` (240 at 1024), below GameScreen\InfoPanel\.
std::vector<Named> InfoPanelPictures(const Palette& p, int width, FT_Face font) {
  auto s = [&](int v) { return std::max(1, int(std::lround(v * width / 240.0))); };
  std::vector<Named> out = {
      {"ParamsIcons", IconRow(p, s(150), s(18), {kSpeed, kArmour, kPeople, kVehicles, kBuildings})},
      {"Building ParamsIcons", IconRow(p, s(90), s(18), {kPeople, kVehicles, kBuildings})},
      {"Human SkillBar", Box(s(44), s(10), 0x60A0E0, 0xA0D0FF, 0x203050)},
      {"Human SkillBarDouble", Box(s(44), s(10), 0xE0C040, 0xFFE890, 0x504010)},
  };
  // The four skills (combat, engineering, mechanics, science) as a sight, a hammer, a wrench and
  // a flask; the middle third is the class's own skill.
  static constexpr const char* kSkillGlyphs[4][9] = {
      {"....X....", "..XXXXX..", ".X..X..X.", ".X..X..X.", "XXXXXXXXX", ".X..X..X.", ".X..X..X.", "..XXXXX..", "....X...."},
      {".XXXXXX..", ".XXXXXX..", ".XXXXXX..", "...XX....", "...XX....", "...XX....", "...XX....", "...XX....", "...XX...."},
      {".X...X...", ".XX.XX...", "..XXX....", "...XX....", "....XX...", ".....XX..", "......XX.", ".......XX", "........X"},
      {"...XXX...", "...X.X...", "...X.X...", "..X...X..", "..X...X..", ".X.....X.", ".XXXXXXX.", "XXXXXXXXX", "XXXXXXXXX"},
  };
  Picture skills = Blank(s(12) * 3, s(14) * 4, 0x0000FF);
  const int gx = (s(12) - 9) / 2, gy = (s(14) - 9) / 2;
  for (int third = 0; third < 3; ++third)
    for (int i = 0; i < 4; ++i)
      for (int y = 1; y < s(14) - 1; ++y)
        for (int x = 1; x < s(12) - 1; ++x) {
          const int row = y - gy, column = x - gx;
          const bool mark = row >= 0 && column >= 0 && row < 9 && column < 9 && kSkillGlyphs[i][row][column] == 'X';
          skills.Set(third * s(12) + x, i * s(14) + y,
                     mark ? 0x202830 : third == 1 ? 0xE0C040 : Shade(p.light, -20 * i));
        }
  out.push_back({"Human SkillsIcons", skills});
  for (const char* bar : {"Build", "Upgrade", "Construct", "Research", "PlaceWeapon"}) {
    Picture b = Blank(s(140), s(10) * 2, 0x202020);
    for (int y = 1; y < s(10) - 1; ++y)
      for (int x = 1; x < s(140) - 1; ++x) b.Set(x, s(10) + y, 0xFAAA32);
    out.push_back({std::string("ProgressBar ") + bar, b});
  }
  int mark = 1;
  for (const char* icon : {"Building Level", "Building Defend", "Building Power", "Building Occupation"})
    out.push_back({icon, ButtonStates(p, s(16), s(16), 1, false, uint32_t(mark++))});
  out.push_back({"Buttons Small", SmallCommandIcons(p, s(18), kCommandIcons, font)});
  return out;
}

// The vehicle parts of the sample rules: chassis and weapons with their nation, engines, controls.
struct VehicleParts {
  struct Chassis {
    int number, nation, weight;
    bool tracked;
  };
  std::vector<Chassis> chassis;
  std::vector<std::pair<int, int>> weapons;  // number, nation
  std::vector<int> engines, controls;
};

VehicleParts ReadVehicleParts(const std::string& path) {
  VehicleParts parts;
  std::ifstream in(path);
  std::string block, kind;
  int number = 0;
  auto nationOf = [](const std::string& name) { return name == "American" ? 1 : name == "Arabian" ? 2 : name == "Russian" ? 3 : 0; };
  for (std::string word; in >> word;) {
    if (word == "CHASSIS_TYPE" || word == "WEAPON_TYPE" || word == "ENGINE_TYPE" || word == "CONTROL_TYPE") {
      in >> number;
      kind = word;
      if (word == "CHASSIS_TYPE") parts.chassis.push_back({number, 0, 1, false});
      if (word == "WEAPON_TYPE") parts.weapons.push_back({number, 0});
      if (word == "ENGINE_TYPE") parts.engines.push_back(number);
      if (word == "CONTROL_TYPE") parts.controls.push_back(number);
    } else if (word == "NATION" && in >> word) {
      if (kind == "CHASSIS_TYPE" && !parts.chassis.empty()) parts.chassis.back().nation = nationOf(word);
      if (kind == "WEAPON_TYPE" && !parts.weapons.empty()) parts.weapons.back().second = nationOf(word);
    } else if (word == "MOVEMENT_TYPE" && in >> word && kind == "CHASSIS_TYPE" && !parts.chassis.empty()) {
      parts.chassis.back().tracked = word == "Tracked";
    } else if (word == "WEIGHT" && kind == "CHASSIS_TYPE" && !parts.chassis.empty()) {
      in >> parts.chassis.back().weight;
    }
  }
  return parts;
}

// A queued vehicle's picture: a hull in the chassis' colour (the light ones in the accent, the
// heavier ones lighter) on wheels or tracks, a turret whose barrel grows with the weapon; without
// parts a grey question box.
Picture VehiclePicture(const Palette& p, int w, int h, int chassis, int weapon, bool tracked = false, int weight = 0) {
  Picture out = Blank(w, h, 0x0000FF);
  if (chassis == 0) return Box(w, h, 0x505050, 0x808080, 0x202020);
  const bool light = weight > 0 ? weight <= 1 : chassis == 1;
  const uint32_t hull = light ? Shade(p.accent, -20) : Shade(p.light, -40);
  for (int y = h / 3; y < h - 3; ++y)
    for (int x = 1; x < w - 1; ++x) out.Set(x, y, y == h / 3 ? Shade(hull, 40) : hull);
  for (int x = 0; x < w; ++x)
    for (int y = h - 4; y < h; ++y) {
      // tracks run the whole length in links; wheels are two dark discs
      const bool wheel = std::abs(x - w / 4) <= 2 || std::abs(x - 3 * w / 4) <= 2;
      if (tracked) out.Set(x, y, (x / 2) % 2 ? 0x202020 : 0x404040);
      else if (wheel) out.Set(x, y, 0x202020);
    }
  for (int y = 2; y < h / 3 + 1; ++y)
    for (int x = w / 3; x < w / 3 + w / 4; ++x) out.Set(x, y, Shade(hull, -30));
  const int barrel = 3 * std::min(weapon, 4) + 2;
  for (int x = w / 3 + w / 4; x < std::min(w, w / 3 + w / 4 + barrel); ++x) out.Set(x, h / 6 + 1, 0x101010);
  return out;
}

// A hint icon of 20 x 20 in four frames one below the other: a framed badge whose mark grows and
// shrinks (blue 255 around it is the colour key).
Picture HintIcon(uint32_t colour, int shape) {
  Picture out = Blank(20, 80, 0x0000FF);
  for (int f = 0; f < 4; ++f)
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 20; ++x) {
        const int dx = x * 2 - 19, dy = y * 2 - 19;
        const bool inside = shape == 0 ? dx * dx + dy * dy <= 19 * 19 : std::abs(dx) + std::abs(dy) <= 20;
        if (!inside) continue;
        const bool edge = shape == 0 ? dx * dx + dy * dy > 15 * 15 : std::abs(dx) + std::abs(dy) > 16;
        const int r = 2 + f * 2;
        const bool mark = std::abs(dx) <= r && std::abs(dy) <= r;
        out.Set(x, f * 20 + y, edge ? 0x101010 : mark ? 0xFFFFFF : Shade(colour, -10 * f));
      }
  return out;
}

// The captions of the five tool buttons and the font they are drawn with (none: marks instead).
struct ToolCaptions {
  FT_Face face = nullptr;
  std::vector<std::string> texts;
};

bool WriteGameScreen(const std::string& dir, const std::string& nation, const Palette& p, int backgrounds,
                     const ToolCaptions& captions, const VehicleParts& parts) {
  for (const GameScreenSizes& z : kGameScreenSizes) {
    const std::string folder = dir + nation + "/" + z.folder + "/GameScreen/";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const int buttonW = z.width >= 1024 ? 84 : z.width >= 800 ? 70 : 56, buttonH = z.toolBar - 8;
    Picture toolBar = PanelPicture(p, z.width, z.toolBar, 0, 0);
    Picture minimap = PanelPicture(p, z.mapW, z.mapH, 12, 0x0C140C);
    // The minimap's top corners are cut away: the view shows through them.
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 10 - y; ++x) minimap.Set(x, y, 0x0000FF), minimap.Set(z.mapW - 1 - x, y, 0x0000FF);
    Picture comm = Blank(z.commW * backgrounds, z.commH, 0);
    for (int i = 0; i < backgrounds; ++i) {
      const Picture one = PanelPicture({Shade(p.face, -10 * i), p.light, p.dark, p.accent}, z.commW, z.commH, 6,
                                       Shade(p.face, -40));
      for (int y = 0; y < z.commH; ++y)
        for (int x = 0; x < z.commW; ++x) {
          const uint8_t* c = &one.bgr[(size_t(y) * z.commW + x) * 3];
          comm.Set(i * z.commW + x, y, uint32_t(c[2]) << 16 | uint32_t(c[1]) << 8 | c[0]);
        }
    }
    Picture sliders = Blank(32, z.faceH - 16, 0x0000FF);
    for (int q = 0; q < 4; ++q)
      for (int y = 0; y < z.faceH - 16; ++y)
        for (int x = q * 8 + 2; x < q * 8 + 6; ++x) sliders.Set(x, y, q == 1 ? p.accent : Shade(p.light, -20 * q));
    // Five rows: the first row marked and not, the panel without rows, further rows marked and not.
    Picture resource = Blank(z.infoW + 20, z.toolBar * 5, 0);
    for (int f = 0; f < 5; ++f) {
      const bool marked = f == 0 || f == 3;
      const Picture one = PanelPicture(p, z.infoW + 20, z.toolBar, 4, marked ? Shade(p.accent, -40) : Shade(p.face, f == 2 ? -25 : -45));
      for (int y = 0; y < z.toolBar; ++y)
        for (int x = 0; x < z.infoW + 20; ++x) {
          const uint8_t* c = &one.bgr[(size_t(y) * (z.infoW + 20) + x) * 3];
          resource.Set(x, f * z.toolBar + y, uint32_t(c[2]) << 16 | uint32_t(c[1]) << 8 | c[0]);
        }
    }
    Picture panel1 = Blank(z.commW, 12, 0x0000FF);
    for (int y = 2; y < 12; ++y)
      for (int x = y; x < z.commW - y; ++x) panel1.Set(x, y, y == 2 ? p.light : Shade(p.face, 10));
    auto toolButton = [&](int i) {
      const std::string& caption = size_t(i) < captions.texts.size() ? captions.texts[size_t(i)] : std::string();
      if (!captions.face || caption.empty()) return ButtonStates(p, buttonW, buttonH, 3, false, uint32_t(i + 1));
      return CaptionedButton(p, buttonW, buttonH, captions.face, caption);
    };
    const std::vector<Named> pictures = {
        {"toolbar", toolBar},
        {"ToolBar_button_pause", PauseStates(p, buttonH)},
        {"ToolBtn1", toolButton(0)},
        {"ToolBtn2", toolButton(1)},
        {"ToolBtn3", toolButton(2)},
        {"ToolBtn4", toolButton(3)},
        {"ToolBtn5", toolButton(4)},
        {"ResourceBar", resource},
        {"InfoPanel", PanelPicture(p, z.infoW, z.infoH, 8, Shade(p.face, -45))},
        {"CommPanel", comm},
        {"MiniMap", minimap},
        {"sliders", sliders},
        {"FacePanel", PanelPicture(p, z.faceW, z.faceH, 6, Shade(p.face, -35))},
        {"SelectionUndo", ButtonStates(p, 22, 22, 3, true, kGlyphUndo)},
        {"SelectionRedo", ButtonStates(p, 22, 22, 3, true, kGlyphRedo)},
        {"LogButton", ButtonStates(p, 22, 22, 3, false, kGlyphLog)},
        {"Panel1", panel1},
        {"Buttons", CommandIcons(p, z.buttonSize, kCommandIcons, captions.face)},
    };
    for (const auto& n : pictures)
      if (!WriteTga(folder + n.name + ".tga", n.picture, 24)) return false;
    std::filesystem::create_directories(folder + "Hints", ec);
    const std::pair<const char*, Picture> hints[] = {{"general", HintIcon(0xE0C040, 0)},
                                                     {"sighting", HintIcon(0x40A0E0, 1)},
                                                     {"unit", HintIcon(0xE06040, 0)},
                                                     {"script", HintIcon(0x60C060, 1)}};
    for (const auto& h : hints)
      if (!WriteTga(folder + "Hints/" + h.first + ".tga", h.second, 24)) return false;
    std::filesystem::create_directories(folder + "InfoPanel", ec);
    for (const auto& n : InfoPanelPictures(p, z.infoW, captions.face))
      if (!WriteTga(folder + "InfoPanel/" + n.name + ".tga", n.picture, 24)) return false;
    // The queued vehicles' pictures of the American sample factory (chassis 1 and 2, engine 1,
    // control 1, weapons 1..3) and the picture of any other.
    std::filesystem::create_directories(folder + "InfoPanelFaces", ec);
    const int vw = std::max(1, int(std::lround(28 * z.infoW / 240.0))), vh = std::max(1, int(std::lround(22 * z.infoW / 240.0)));
    if (!WriteTga(folder + "InfoPanelFaces/None.tga", VehiclePicture(p, vw, vh, 0, 0), 24)) return false;
    for (int chassis = 1; chassis <= 2; ++chassis)
      for (int weapon = 1; weapon <= 3; ++weapon) {
        const std::string name = "vehimg-u-0" + std::to_string(chassis) + "-01-01-0" + std::to_string(weapon) + ".tga";
        if (!WriteTga(folder + "InfoPanelFaces/" + name, VehiclePicture(p, vw, vh, chassis, weapon, true), 24)) return false;
      }
    // And every vehicle the rules let this look's nation build: its chassis with its weapons, any
    // engine and control.
    const int own = nation == "Amer" ? 1 : nation == "Arab" ? 2 : nation == "Rus" ? 3 : 0;
    static const char kLetters[4] = {'n', 'u', 'a', 'r'};
    const auto two = [](int n) { return std::string(n < 10 ? "0" : "") + std::to_string(n); };
    for (const auto& c : parts.chassis) {
      if (c.nation != own || own == 0) continue;
      for (const auto& [weapon, weaponNation] : parts.weapons) {
        if (weaponNation != own) continue;
        int rank = 1;  // the barrel grows with the weapon's place in the rules
        for (const auto& w : parts.weapons) rank += w.second == own && w.first < weapon;
        const Picture picture = VehiclePicture(p, vw, vh, c.number, rank, c.tracked, c.weight);
        for (int engine : parts.engines)
          for (int control : parts.controls) {
            const std::string name = std::string("vehimg-") + kLetters[own] + "-" + two(c.number) + "-" + two(engine) +
                                     "-" + two(control) + "-" + two(weapon) + ".tga";
            if (!WriteTga(folder + "InfoPanelFaces/" + name, picture, 24)) return false;
          }
      }
    }
  }
  return true;
}

// ---- the faces of vehicles and buildings ------------------------------------------------------

// A word drawn centred in a band of the picture, as large as fits, in `rgb`.
void DrawWord(Picture& out, FT_Face font, const std::string& word, int top, int height, uint32_t rgb) {
  if (!font || word.empty()) return;
  zktool::TTextArt art;
  for (int size = height; size >= 6; --size) {
    art = zktool::RenderText(font, size, word);
    if (art.width <= out.width - 6 && art.height <= height + 2) break;
  }
  const int x0 = (out.width - art.width) / 2, y0 = top + (height - art.height) / 2;
  for (int y = 0; y < art.height; ++y)
    for (int x = 0; x < art.width; ++x) {
      const int px = x0 + x, py = y0 + y, cover = art.cover[size_t(y) * art.width + x];
      if (cover && px >= 0 && py >= 0 && px < out.width && py < out.height)
        out.Set(px, py, Blend(PixelAt(out, px, py), rgb, cover));
    }
}

// Sky above, ground below: the backdrop of a face.
Picture Backdrop(int w, int h) {
  Picture out = Blank(w, h, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) out.Set(x, y, y < h * 2 / 3 ? Blend(0x86A8C8, 0xC8D8E4, y * 255 / (h * 2 / 3)) : 0x6E8A4E);
  return out;
}

void FillBox(Picture& p, int x0, int y0, int x1, int y1, uint32_t rgb) {
  for (int y = std::max(0, y0); y < std::min(p.height, y1); ++y)
    for (int x = std::max(0, x0); x < std::min(p.width, x1); ++x) p.Set(x, y, rgb);
}

void FillDisc(Picture& p, int cx, int cy, int r, uint32_t rgb) {
  for (int y = cy - r; y <= cy + r; ++y)
    for (int x = cx - r; x <= cx + r; ++x)
      if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r && x >= 0 && y >= 0 && x < p.width && y < p.height)
        p.Set(x, y, rgb);
}

// A vehicle seen from the side: the hull in its nation's colour on wheels or tracks, the turret
// and a barrel that tells the weapon, the engine's mark at the back, the control on the top.
Picture VehicleFace(const VehicleParts::Chassis& c, int engine, int control, int weapon) {
  constexpr int W = 80, H = 64;
  static const uint32_t kHull[4] = {0x707070, 0x5E7A44, 0xB8965E, 0x8A4A3A};
  Picture out = Backdrop(W, H);
  const uint32_t hull = kHull[std::clamp(c.nation, 0, 3)];
  const int length = 44 + 6 * std::clamp(c.weight, 1, 3), x0 = (W - length) / 2, top = 30, bottom = 48;
  FillBox(out, x0, top, x0 + length, bottom, hull);
  FillBox(out, x0, top, x0 + length, top + 2, Shade(hull, 40));
  if (c.tracked) {
    FillBox(out, x0 - 2, bottom - 2, x0 + length + 2, bottom + 8, 0x303030);
    for (int x = x0; x < x0 + length; x += 6) FillBox(out, x, bottom, x + 3, bottom + 6, 0x505050);
  } else {
    for (int i = 0; i < 3; ++i) {
      FillDisc(out, x0 + 8 + i * (length - 16) / 2, bottom + 3, 6, 0x202020);
      FillDisc(out, x0 + 8 + i * (length - 16) / 2, bottom + 3, 2, 0x909090);
    }
  }
  // The turret and the weapon: longer and thicker barrels for the heavier weapons; the cargo
  // bays and cranes get a box and a jib.
  const int tx = x0 + length / 3, tw = length / 3;
  if (weapon == 12 || weapon == 32 || weapon == 51) {
    FillBox(out, tx - 4, top - 12, tx + tw + 8, top, Shade(hull, -25));
  } else if (weapon == 13 || weapon == 52) {
    FillBox(out, tx, top - 6, tx + 8, top, Shade(hull, -30));
    for (int i = 0; i < 20; ++i) FillBox(out, tx + 4 + i, top - 6 - i, tx + 7 + i, top - 3 - i, 0xD0A020);
  } else {
    FillBox(out, tx, top - 9, tx + tw, top, Shade(hull, -25));
    const int barrel = 14 + (weapon * 7) % 18, thick = 2 + weapon % 3;
    FillBox(out, tx + tw, top - 6, std::min(W - 2, tx + tw + barrel), top - 6 + thick, 0x202020);
  }
  // The engine: smoke for oil, a panel for the sun, a glow for siberite.
  static const uint32_t kEngine[4] = {0x808080, 0xA0A0A0, 0xF0D040, 0x50C8F0};
  FillDisc(out, x0 + 5, top - 4, 3 + engine % 2, kEngine[std::clamp(engine, 0, 3)]);
  // The control: a driver's head, an antenna, a computer's lamp.
  if (control == 1) FillDisc(out, tx + tw / 2, top - 13, 4, 0xE0B890);
  else if (control == 2) FillBox(out, x0 + length - 8, top - 20, x0 + length - 6, top, 0x202020), FillDisc(out, x0 + length - 7, top - 21, 2, 0xD02020);
  else FillBox(out, x0 + length - 12, top - 6, x0 + length - 4, top, control == 3 ? 0x40E040 : 0xE08040);
  return out;
}

// A building of a kind: a block with a roof in its nation's colour and the kind's name below.
Picture BuildingFace(const std::string& menu, int nation, FT_Face font) {
  constexpr int S = 80;
  static const uint32_t kWall[4] = {0x808080, 0x6A8A9A, 0xC0A070, 0x9A5A48};
  static const std::map<std::string, std::string> kWords = {
      {"Building", "BUILDING"}, {"Depot", "DEPOT"}, {"Warehouse", "STORE"}, {"Workshop", "WORKSHOP"},
      {"Factory", "FACTORY"}, {"Armoury", "ARMOURY"}, {"Barracks", "BARRACKS"}, {"BasicLab", "LAB"},
      {"PowerPlant", "POWER"}, {"PowerPlantSolar", "SOLAR"}, {"PowerPlantOil", "OIL POWER"},
      {"PowerPlantSiberium", "SIB POWER"}, {"Mine", "MINE"}, {"OilDrillingTower", "OIL TOWER"},
      {"SiberiumMine", "SIB MINE"}, {"Fortification", "FORT"}, {"BWorks", "BREASTWORK"}, {"Bunker", "BUNKER"},
      {"Turret", "TURRET"}, {"RemoteControlTower", "CONTROL"}, {"Radar", "RADAR"}, {"Teleport", "TELEPORT"},
      {"AlienBuilding", "ALIEN"}, {"Eon", "EON"}, {"Fort", "FORT"}, {"FE_Track", "TRACKS"}, {"FE_Gun", "GUNS"},
      {"FE_Rocket", "ROCKETS"}, {"FE_NonCombat", "CARGO"}, {"FE_Radar", "RADAR"}, {"FE_Siberium", "SIBERITE"},
      {"FE_Radio", "RADIO"}, {"FE_Solar", "SOLAR"}, {"FE_Computer", "COMPUTER"}, {"FE_Laser", "LASER"}};
  Picture out = Backdrop(S, S);
  const uint32_t wall = kWall[std::clamp(nation, 0, 3)];
  const size_t h = std::hash<std::string>{}(menu);
  const int w = 40 + int(h % 4) * 6, x0 = (S - w) / 2, top = 18 + int(h / 4 % 3) * 4, bottom = 58;
  FillBox(out, x0, top, x0 + w, bottom, wall);
  for (int y = 0; y < 10; ++y) FillBox(out, x0 - 3 + y, top - 10 + y, x0 + w + 3 - y, top - 9 + y, Shade(wall, -40));
  FillBox(out, x0 + w / 2 - 5, bottom - 14, x0 + w / 2 + 5, bottom, 0x303030);
  for (int i = 0; i < 2; ++i) FillBox(out, x0 + 5 + i * (w - 17), top + 6, x0 + 12 + i * (w - 17), top + 13, 0xE0E8F0);
  FillBox(out, 0, 62, S, S, 0x202820);
  const auto it = kWords.find(menu);
  DrawWord(out, font, it != kWords.end() ? it->second : menu, 63, 15, 0xF0F0E0);
  return out;
}

// Interface\MissingFace.TGA: a grey silhouette and a question mark, for a unit without a face.
Picture MissingFace(FT_Face font) {
  Picture out = Blank(80, 80, 0x404448);
  FillDisc(out, 40, 28, 13, 0x60666C);
  FillBox(out, 20, 46, 60, 76, 0x60666C);
  DrawWord(out, font, "?", 10, 40, 0xE8E8E8);
  return out;
}

// The faces under NATION\Faces\ of each look (every look shows the units of every nation): the
// vehicles of every chassis and weapon of a nation with every engine and control, and the
// buildings of every building menu for the nations 1..3; and MissingFace.TGA.
bool WriteFaces(const std::string& dir, const std::string& vehiclesTxt, FT_Face font) {
  if (!WriteTga(dir + "MissingFace.TGA", MissingFace(font), 24)) return false;
  static const char kLetters[4] = {'n', 'u', 'a', 'r'};
  const VehicleParts parts = vehiclesTxt.empty() ? VehicleParts{} : ReadVehicleParts(vehiclesTxt);
  auto two = [](int n) { return std::string(n < 10 ? "0" : "") + std::to_string(n); };
  std::vector<std::pair<std::string, Picture>> faces;
  for (const auto& c : parts.chassis)
    for (const auto& [weapon, weaponNation] : parts.weapons) {
      if (weaponNation != c.nation || c.nation < 1 || c.nation > 3) continue;
      for (int engine : parts.engines)
        for (int control : parts.controls)
          faces.push_back({std::string("vehimg-") + kLetters[c.nation] + "-" + two(c.number) + "-" + two(engine) + "-" +
                               two(control) + "-" + two(weapon) + ".TGA",
                           VehicleFace(c, engine, control, weapon)});
    }
  // The guards that the sample maps place at their bases (SampleMapBuilder's AddVehicle: chassis
  // and weapon 1 and 2, engine and control 1, of either nation) are no part combination of the
  // rules.
  for (int nation = 1; nation <= 3; ++nation)
    for (int k = 1; k <= 2; ++k)
      faces.push_back({std::string("vehimg-") + kLetters[nation] + "-" + two(k) + "-01-01-" + two(k) + ".TGA",
                       VehicleFace({k, nation, k, false}, 1, 1, k)});
  // The ridden mastodont of the Menagerie: a beast of no nation with its own weapon, which no part
  // combination of the rules names either.
  faces.push_back({"vehimg-n-31-03-04-61.TGA", VehicleFace({31, 0, 3, false}, 3, 4, 61)});
  for (const zk::TButtonMenu& m : zk::ButtonMenus) {
    // The building menus: "Building" and the menus below it, but for the empty one (37).
    if (m.code < 10 || m.code > 50 || m.code == 37 || (m.code != 10 && (m.parentCode < 10 || m.parentCode == zk::kRootMenu))) continue;
    for (int nation = 1; nation <= 3; ++nation)
      faces.push_back({std::to_string(nation) + m.name + ".tga", BuildingFace(m.name, nation, font)});
  }
  for (const char* look : {"Amer", "Rus", "Arab"}) {
    std::error_code ec;
    std::filesystem::create_directories(dir + look + "/Faces", ec);
    for (const auto& [name, picture] : faces)
      if (!WriteTga(dir + look + "/Faces/" + name, picture, 24)) return false;
  }
  return true;
}

int Run(const zktool::Args& args) {
  if (args.size() != 1 && args.size() != 3 && args.size() != 4) {
    std::fprintf(stderr, "usage: zktool pictures FOLDER [TTF TEXTS [VEHICLES]]  (writes the pictures into FOLDER)\n");
    return 1;
  }
  ToolCaptions captions;
  FT_Library fonts = nullptr;
  if (args.size() >= 3) {
    if (FT_Init_FreeType(&fonts) != 0 || FT_New_Face(fonts, args[1].c_str(), 0, &captions.face) != 0) {
      std::fprintf(stderr, "Cannot read font %s\n", args[1].c_str());
      return 1;
    }
    // The third button's caption is the single game's; a multiplayer game names it anew.
    captions.texts = ReadTexts(args[2], {791, 792, 793, 795, 796});
  }
  const std::string dir = args[0] + "/";
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  Picture scroll = Blank(64, 16, 0x0000FF);  // blue 255 is the colour key
  for (int i = 0; i < 4; ++i)
    for (int y = 2; y < 14; ++y)
      for (int x = i * 16 + 2; x < i * 16 + 14; ++x) scroll.Set(x, y, 0x707888 + 0x101010 * i);
  // The faces' state icons: cells of 8 x 20, a bar of its own colour and height in each.
  Picture faces = Blank(8 * 32, 20, 0x0000FF);
  for (int i = 0; i < 32; ++i)
    for (int y = 18 - (4 + i % 14); y < 18; ++y)
      for (int x = i * 8 + 2; x < i * 8 + 6; ++x) faces.Set(x, y, 0xC08060 + 0x081020 * (i % 8));
  // The lobby's side status: the host's side, a ready side, a side not yet ready.
  auto mark = [](uint32_t rgb) {
    Picture p = Blank(16, 16, 0x202020);
    for (int y = 2; y < 14; ++y)
      for (int x = 2; x < 14; ++x) p.Set(x, y, (x - 8) * (x - 8) + (y - 8) * (y - 8) <= 30 ? rgb : 0x202020);
    return p;
  };
  std::error_code made;
  std::filesystem::create_directories(dir + "Alien/edit/special", made);
  struct Item {
    const char* name;
    Picture picture;
    int bits;
  } items[] = {
      {"Alien/edit/special/server.tga", mark(0x4080FF), 24},
      {"Alien/edit/special/ready.tga", mark(0x40D040), 24},
      {"Alien/edit/special/notready.tga", mark(0xD04040), 24},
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
  const std::string vehiclesTxt = args.size() == 4 ? args[3] : std::string();
  const VehicleParts parts = vehiclesTxt.empty() ? VehicleParts{} : ReadVehicleParts(vehiclesTxt);
  const Palette amer{0x3C5A78, 0x8CA8C8, 0x1A2838, 0xE8C060};
  const Palette rus{0x7A3A2A, 0xC88C70, 0x301410, 0xF0D080};
  const Palette arab{0x8A6A3A, 0xD8C08C, 0x3A2A14, 0x60C0A0};
  const Palette alien{0x2E5A3A, 0x90D0A0, 0x0E2014, 0xC0FF60};
  Picture progress = Box(240, 12, 0x40A040, 0x80E080, 0x104010);
  // The Alien look has no game screen: no player plays that nation.
  if (!WriteNation(dir, "Amer", amer) || !WriteNation(dir, "Rus", rus) || !WriteNation(dir, "Arab", arab) ||
      !WriteNation(dir, "Alien", alien) || !WriteTga(dir + "LoadingProgress.tga", progress, 24) ||
      !WriteLoadingPictures(dir) || !WriteGameScreen(dir, "Amer", amer, 2, captions, parts) ||
      !WriteGameScreen(dir, "Rus", rus, 3, captions, parts) || !WriteGameScreen(dir, "Arab", arab, 3, captions, parts) ||
      !WriteFaces(dir, vehiclesTxt, captions.face)) {
    std::fprintf(stderr, "Cannot write the skin pictures into %s\n", dir.c_str());
    return 1;
  }
  if (fonts) {
    FT_Done_Face(captions.face);
    FT_Done_FreeType(fonts);
  }
  return 0;
}

zktool::ZkToolCommand reg("pictures", "pictures FOLDER [TTF TEXTS [VEHICLES]]  (writes the pictures into FOLDER)", Run);

}  // namespace
