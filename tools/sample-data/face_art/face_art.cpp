// Draws the sample face archive in code: for the face types "male", "female" and "ape" the five
// definition files (draw order, dependencies, components, colours, animations) and every component
// picture as an 8-bit ramp picture (value = 64 x (colour slot - 1) + shade), in simple shapes;
// and a sample gallery of portrait records.
//
//   zk_face_art FACE_FOLDER GAME_FOLDER
//
// FACE_FOLDER receives the face archive's files, GAME_FOLDER the gallery ("Gallery\sample.xgl").
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// ---- pictures ---------------------------------------------------------------------------------

struct Picture {
  // Rows run top to bottom in px, w bytes each, starting at 0. Shade never returns 0 for slots 1
  // to 4, so a 0 marks a pixel that no shape has touched.
  int w, h;
  std::vector<uint8_t> px;
  Picture(int width, int height) : w(width), h(height), px(size_t(width) * size_t(height), 0) {}
  void Set(int x, int y, uint8_t v) {
    // Coordinates outside the picture are dropped, so shapes may overhang. The clothing relies on
    // this: its ellipse is centred on the bottom edge and keeps just its upper half.
    if (x >= 0 && y >= 0 && x < w && y < h) px[size_t(y) * size_t(w) + size_t(x)] = v;
  }
};

// The shade is held to 1..63, so slot 1 gives 1..63 and slot 4 gives 193..255; Shade(4, 32) is
// 224. A requested shade of 0 comes out as 1, which the beard and glasses use as a marker for
// holes. Slots must stay within 1..4 to fit the byte.
uint8_t Shade(int slot, int shade) { return uint8_t(64 * (slot - 1) + std::max(1, std::min(63, shade))); }

// An ellipse centred in the picture, shaded from `edge` at its rim to `centre` inside.
void Ellipse(Picture& p, double cx, double cy, double rx, double ry, int slot, int centre, int edge) {
  for (int y = 0; y < p.h; ++y)
    for (int x = 0; x < p.w; ++x) {
      // Sampling at pixel centres keeps a centred ellipse symmetric: with a width of 20 and cx =
      // 10 the outer columns lie at -9.5 and +9.5.
      const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
      // The distance stays squared, so the shade changes slowly in the middle and faster near the
      // rim. With centre 34 and edge 22, a pixel halfway out has d = 0.25 and gets shade 31.
      const double d = dx * dx + dy * dy;
      if (d <= 1.0) p.Set(x, y, Shade(slot, int(std::lround(centre + (edge - centre) * d))));
    }
}

// The right and bottom limits are exclusive: x0 = 1, x1 = 21 fills 20 columns. Later shapes
// overwrite earlier ones, so the order of calls decides what is on top.
void Rect(Picture& p, int x0, int y0, int x1, int y1, int slot, int shade) {
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) p.Set(x, y, Shade(slot, shade));
}

void WritePicture(const fs::path& file, const Picture& p) {
  // WriteType creates just the folder of the face type; the subfolder of each kind comes into
  // being here with its first picture.
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  // Width and height are stored low byte first, two bytes each, so a side can be at most 65535. A
  // width of 160 gives the bytes 160, 0. The pixels follow unpacked, w x h bytes.
  const uint8_t header[5] = {8, uint8_t(p.w & 0xFF), uint8_t(p.w >> 8), uint8_t(p.h & 0xFF), uint8_t(p.h >> 8)};
  out.write(reinterpret_cast<const char*>(header), 5);
  out.write(reinterpret_cast<const char*>(p.px.data()), std::streamsize(p.px.size()));
}

// ---- definitions --------------------------------------------------------------------------------

struct Sub {
  // The number that PICFILE, REF and OREZAT lines use for this picture, and that the draw order
  // names. It need not be consecutive: the faces have 1 and 3, the noble hair 1 and 4.
  int n;
  std::string file;
  Picture picture;
  bool crop = false;
  bool centred = true;  // the reference point is the picture's centre, else its top-left corner
};

// One selectable variant of a kind, or one animation phase of a variant. Phases are full
// components of their own with the animation flag set; the animation table refers to them by name.
struct Comp {
  std::string name;
  int frequency = 10;
  int druh = 0;
  std::string sig = "a";
  bool animation = false;
  std::map<int, int> vl;  // property -> value
  std::vector<Sub> subs;
  std::vector<std::vector<int>> points;  // ten numbers each
};

// The entries of body and the points of each component are matched by position alone, so a change
// to one list needs the same change in the other.
struct Kind {
  std::string keyword, path;
  std::vector<std::string> body;  // kinds carried by the snap points
  // Positions, counted from 1, in the list that ColourKinds returns; 0 means unused. The hair has
  // 4 in the first place and 5 in the last, which are "hair" and "band".
  int colourKinds[4] = {0, 0, 0, 0};
  bool spread = false, invertMask = false;
  // The number of the sub-picture used as a shadow. Values of 0 or less write no STIN line.
  int shadow = -1;
  std::vector<Comp> comps;
};

// Of the ten numbers of a snap point, the position fills places 0 and 1 and the spread fills
// places 6 and 8; the rest stay 0. Point(0, -8, 18) gives 0 -8 0 0 0 0 18 0 0 0.
std::vector<int> Point(int x, int y, int spreadX = 0, int spreadY = 0) {
  return {x, y, 0, 0, 0, 0, spreadX, 0, spreadY, 0};
}

// Takes over the picture and leaves the other settings at their defaults. Callers that need
// cropping or a top-left reference change the entry through subs.back() afterwards.
Sub Centred(int n, const std::string& file, Picture picture) {
  return Sub{n, file, std::move(picture)};
}

std::string Quote(const std::string& s) {
  for (char c : s)
    if (c == ' ') return "\"" + s + "\"";
  return s;
}

// Everything WriteType needs for one face type. Components are referred to by name from the
// animations, and kinds by keyword from the animations, dependencies and draw order, so a renamed
// one must be changed in all of these places.
struct FaceType {
  std::string name;
  std::vector<Kind> kinds;  // in kind order 1..14
  std::map<std::string, std::vector<std::pair<int, std::string>>> animations;  // "KIND comp" -> phases
  std::vector<std::string> drawOrder;
  std::vector<std::pair<std::string, std::string>> dependencies;
};

// Components of one kind that use nothing but a name (never drawn).
Comp Empty(const std::string& name, int frequency) {
  Comp c;
  c.name = name;
  c.frequency = frequency;
  return c;
}

// Writes four of the five definition files and all pictures; the fifth, "col", comes from
// WriteColours, which expects the folder made here to exist. Each file has its own block so that
// its stream is closed before the next one opens.
void WriteType(const fs::path& root, const FaceType& t) {
  const fs::path dir = root / t.name;
  fs::create_directories(dir);
  {
    std::ofstream f(dir / "dro");
    f << "DRAWORDER\r\n";
    for (const auto& e : t.drawOrder) f << "  " << e << "\r\n";
    f << "END_OF_DRAWORDER\r\n";
  }
  {
    std::ofstream f(dir / "dep");
    f << "DEPENDENCIES\r\n";
    for (const auto& [a, b] : t.dependencies) f << "  " << a << " " << b << "\r\n";
    f << "END_OF_DEPENDENCIES\r\n";
  }
  {
    std::ofstream f(dir / "cmp");
    f << "COMPONENTS\r\n";
    for (const Kind& k : t.kinds) {
      f << "  TYP " << k.keyword << "\r\n    PATH " << k.path << "\r\n    BITS 8\r\n";
      f << "    BARVY " << k.colourKinds[0] << " " << k.colourKinds[1] << " " << k.colourKinds[2] << " "
        << k.colourKinds[3] << "\r\n";
      if (k.spread) f << "    SROZESUNEM\r\n";
      if (k.invertMask) f << "    INVMSK\r\n";
      if (k.shadow > 0) f << "    STIN " << k.shadow << "\r\n";
      // The kind lists the names of the kinds it carries; further down each of its components
      // repeats the count and gives ten numbers per name, in the same order.
      if (!k.body.empty()) {
        f << "    BODY " << k.body.size();
        for (const auto& b : k.body) f << " " << b;
        f << "\r\n";
      }
      for (const Comp& c : k.comps) {
        f << "    COMP " << Quote(c.name) << "\r\n";
        if (c.animation) f << "      ANIMACE\r\n";
        f << "      CETNOST " << c.frequency << "\r\n      DRUH " << c.druh << "\r\n      SIG " << c.sig << "\r\n";
        for (const auto& [j, v] : c.vl) f << "      VL " << j << " " << v << "\r\n";
        for (const Sub& s : c.subs) {
          f << "      PICFILE " << s.n << " " << s.file << "\r\n";
          // The offset from the reference point to the top-left corner, by integer division: a 44
          // x 50 neck gets -22 -25. Without a REF line, as for the backgrounds, no offset is
          // given.
          if (s.centred) f << "      REF " << s.n << " " << -(s.picture.w / 2) << " " << -(s.picture.h / 2) << "\r\n";
          if (s.crop) f << "      OREZAT " << s.n << "\r\n";
          // Pictures are written while their PICFILE lines are, so the list and the files on disk
          // come from the same data.
          WritePicture(dir / k.path / s.file, s.picture);
        }
        if (!k.body.empty()) {
          f << "      BODY " << k.body.size();
          // The loop follows the kind's body and not the component's points, so the count above
          // always fits. A missing point is written as ten zeros and a surplus one is left out.
          for (size_t i = 0; i < k.body.size(); ++i)
            for (int v : (i < c.points.size() ? c.points[i] : Point(0, 0))) f << " " << v;
          f << "\r\n";
        }
        f << "    END_OF_COMP\r\n";
      }
      f << "  END_OF_TYP\r\n";
    }
    f << "END_OF_COMPONENTS\r\n";
  }
  {
    std::ofstream f(dir / "ani");
    f << "ANIMACE\r\n";
    // The animation table is flat, keyed by "KIND comp", while the file wants one TYP block per
    // kind. The three entries "OBLICEJE face1" to "face3" therefore end up together under one
    // OBLICEJE block. Both maps sort by text, so kinds come out alphabetically and not in kind
    // order.
    std::map<std::string, std::vector<std::string>> byKind;
    for (const auto& [key, phases] : t.animations) {
      // The split is at the first blank, so a kind's keyword must not contain one; the component's
      // name may.
      const auto blank = key.find(' ');
      std::ostringstream block;
      block << "    COMP " << key.substr(blank + 1) << "\r\n";
      for (const auto& [p, name] : phases) block << "      ANIM " << p << " " << name << "\r\n";
      block << "    END_OF_COMP\r\n";
      byKind[key.substr(0, blank)].push_back(block.str());
    }
    for (const auto& [kind, blocks] : byKind) {
      f << "  TYP " << kind << "\r\n";
      for (const auto& b : blocks) f << b;
      f << "  END_OF_TYP\r\n";
    }
    f << "END_OF_ANIMACE\r\n";
  }
}

// ---- colours ----------------------------------------------------------------------------------

struct Colour {
  // Red is in the lowest byte, the reverse of the usual web notation: 0x0000FF is pure red.
  uint32_t bgr;  // 0x00BBGGRR
  int contrast, frequency;
  // Weights for the three sides, written as properties 1, 2 and 3 in this order.
  int american, arabian, russian;
};

void WriteColours(const fs::path& root, const std::string& type,
                  const std::vector<std::pair<std::string, std::vector<Colour>>>& kinds) {
  std::ofstream f(root / type / "col");
  f << "COLORS\r\n";
  for (size_t i = 0; i < kinds.size(); ++i) {
    const auto& [name, entries] = kinds[i];
    // The type number is simply the position in the list plus one, and the colourKinds of the face
    // types depend on it.
    f << "  COLOR_TYPE " << i + 1 << " " << name << "\r\n    COUNT " << entries.size() << " 1 0\r\n";
    for (const Colour& c : entries) {
      char hex[16];
      // Padding to six digits keeps the leading zeros, so 0x0000FF is written as 0000FF.
      std::snprintf(hex, sizeof hex, "%06X", c.bgr);
      f << "      COLOR " << hex << "\r\n        KONT " << c.contrast << "\r\n        CETN " << c.frequency
        << "\r\n        VL 1 " << c.american << "\r\n        VL 2 " << c.arabian << "\r\n        VL 3 "
        << c.russian << "\r\n      END_OF_COLOR\r\n";
    }
    f << "  END_OF_COLOR_TYPE\r\n";
  }
  f << "END_OF_COLORS\r\n";
}

// The order is fixed by the numbers used in MakeType: 1 skin, 2 eyes, 3 lips, 4 hair and so on up
// to 11 beard. New kinds belong at the end; inserting one in the middle would shift the colours of
// the later ones. Only the skin differs for the ape.
std::vector<std::pair<std::string, std::vector<Colour>>> ColourKinds(bool ape) {
  std::vector<Colour> skin = ape ? std::vector<Colour>{{0x2A4A6A, 60, 10, 50, 50, 50}, {0x1E3450, 60, 10, 50, 50, 50}}
                                 : std::vector<Colour>{{0x9CC0F0, 70, 10, 90, 20, 80},
                                                       {0x6A9AD8, 70, 10, 50, 90, 20},
                                                       {0xB0D0F8, 60, 10, 40, 10, 95},
                                                       {0x4070A8, 70, 6, 60, 70, 10}};
  return {
      {"skin", skin},
      {"eyes", {{0x804020, 80, 10, 60, 20, 70}, {0x205030, 80, 6, 40, 10, 80}, {0x203050, 80, 10, 40, 90, 30}}},
      {"lips", {{0x5060C0, 70, 10, 50, 50, 50}, {0x4048A0, 70, 10, 50, 50, 50}}},
      {"hair", {{0x204060, 60, 10, 60, 30, 60}, {0x101010, 50, 10, 40, 95, 30}, {0x50A0D8, 80, 6, 60, 5, 80},
                {0x183048, 60, 8, 50, 60, 40}}},
      {"band", {{0x2020C0, 80, 10, 50, 50, 50}}},
      {"uniform", {{0x306040, 70, 10, 90, 10, 10}, {0x507080, 70, 10, 10, 90, 10}, {0x405040, 70, 10, 10, 10, 90}}},
      {"background", {{0x806040, 60, 10, 50, 50, 50}, {0x604830, 60, 10, 50, 50, 50}}},
      {"glasses", {{0x303030, 90, 10, 50, 50, 50}}},
      {"metal", {{0x909090, 90, 10, 50, 50, 50}}},
      {"side", {{0x0000FF, 80, 10, 50, 50, 50}}},
      {"beard", {{0x203040, 60, 10, 50, 50, 50}, {0x404040, 60, 10, 50, 50, 50}}},
  };
}

// ---- the face types ---------------------------------------------------------------------------

FaceType MakeType(const std::string& typeName) {
  // A name other than "female" and "ape" gets the male shapes.
  const bool female = typeName == "female", ape = typeName == "ape";
  FaceType t;
  t.name = typeName;
  // The size is set once and never changes below, so references such as bg and face stay valid
  // while other kinds are filled.
  t.kinds.resize(14);
  const char* keywords[14] = {"POZADI", "KRKY", "OBLICEJE", "TVARE", "OCI", "NOSY", "PUSY",
                              "USI",    "OBOCI", "VLASY",  "VOUSY", "SATY", "BRYLE", "POPREDI"};
  const char* paths[14] = {"poz", "krk", "obl", "lic", "oci", "nos", "pus", "uch", "obo", "vla", "vou", "sat", "bry", "pop"};
  for (int i = 0; i < 14; ++i) {
    t.kinds[size_t(i)].keyword = keywords[i];
    t.kinds[size_t(i)].path = paths[i];
  }
  // Kinds are numbered from 1 as in the kind order, the vector from 0.
  auto K = [&](int kind) -> Kind& { return t.kinds[size_t(kind - 1)]; };

  // Backgrounds carry the neck, the face, the clothing and the foreground.
  Kind& bg = K(1);
  bg.body = {"KRKY", "OBLICEJE", "SATY", "POPREDI"};
  bg.colourKinds[0] = 7;
  for (const std::string name : {"plain", "us-pozadi", "us-pozadibr", "pokus2-3", "pokus2-3br"}) {
    Comp c;
    c.name = name;
    // The other backgrounds get frequency 0 but remain available by name.
    c.frequency = name == "plain" ? 10 : 0;
    Picture p(160, 200);
    // The length is tested first because size() - 2 is unsigned and would wrap for a very short
    // name.
    const bool us = name.rfind("us", 0) == 0, bright = name.size() > 2 && name.substr(name.size() - 2) == "br";
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 160; ++x) p.Set(x, y, Shade(1, (bright ? 40 : 20) + y / 16 + ((us && (x / 20 + y / 20) % 2) ? 6 : 0)));
    c.subs.push_back(Centred(1, name + ".pic", std::move(p)));
    c.subs.back().centred = false;
    // One point per body entry: neck, face, clothing, foreground. They count from the top-left
    // corner of the 160 x 200 picture, since the background is not centred; x = 80 is its middle.
    c.points = {Point(80, 170), Point(80, 92), Point(80, 186), Point(80, 100)};
    bg.comps.push_back(std::move(c));
  }

  // The neck.
  {
    Comp c;
    c.name = "neck1";
    Picture p(ape ? 56 : 44, 50);
    Rect(p, 0, 0, p.w, p.h, 1, 26);
    // Drawn second, so that it darkens the top six rows, where the chin throws its shade.
    Rect(p, 0, 0, p.w, 6, 1, 18);
    c.subs.push_back(Centred(1, "neck1.pic", std::move(p)));
    K(2).colourKinds[0] = 1;
    K(2).comps.push_back(std::move(c));
  }

  // The face carries the features; sub-picture 3 is its shape as a mask for the cheeks.
  Kind& face = K(3);
  // These nine names pair one by one with the points of every face below.
  face.body = {"TVARE", "OCI", "NOSY", "PUSY", "USI", "OBOCI", "VLASY", "VOUSY", "BRYLE"};
  face.colourKinds[0] = 1;
  face.colourKinds[2] = 1;
  const int faceW = ape ? 100 : female ? 80 : 86, faceH = ape ? 104 : female ? 104 : 110;
  // Each variant is narrower and longer than the last: the closed male faces measure 86 x 110, 82
  // x 114 and 78 x 118.
  for (int v = 0; v < 3; ++v) {
    for (int phase = 0; phase < 2; ++phase) {
      Comp c;
      c.name = "face" + std::to_string(v + 1) + (phase ? "-open" : "");
      c.animation = phase == 1;
      c.vl = {{1, 30 + 20 * v}, {2, 70 - 20 * v}, {3, 50}, {4, 40 + 20 * v}};
      const int h = faceH + (phase ? 8 : 0) + 4 * v;
      Picture p(faceW - 4 * v, h);
      Ellipse(p, p.w / 2.0, p.h / 2.0, p.w / 2.0, p.h / 2.0, 1, 34, 22);
      Picture mask(p.w, p.h);
      // The mask ends two pixels inside the face, so the cheeks cropped by it leave the dark rim
      // of the face visible.
      Ellipse(mask, p.w / 2.0, p.h / 2.0, p.w / 2.0 - 2, p.h / 2.0 - 2, 1, 40, 40);
      c.subs.push_back(Centred(1, c.name + ".pic", std::move(p)));
      c.subs.push_back(Centred(3, c.name + "-m.pic", std::move(mask)));
      const int eyeSpread = ape ? 22 : 18;
      // Offsets from the middle of the face, negative upwards. The open face is 8 rows taller and
      // centred, so its chin sinks by 4; the mouth and the beard move down by the same 4. The
      // glasses share the height of the eyes, -8.
      c.points = {Point(0, 14), Point(0, -8, eyeSpread), Point(0, 8), Point(0, 32 + (phase ? 4 : 0)), Point(0, 0, 0),
                  Point(0, -24, eyeSpread), Point(0, -36 - 2 * v), Point(0, 38 + (phase ? 4 : 0)), Point(0, -8)};
      face.comps.push_back(std::move(c));
    }
    // Only phase 3 has an open face, and the cheeks use the same phase number so that both change
    // together.
    t.animations["OBLICEJE face" + std::to_string(v + 1)] = {{3, "face" + std::to_string(v + 1) + "-open"}};
  }

  // Cheeks, drawn only inside the face's mask.
  {
    Kind& k = K(4);
    k.colourKinds[0] = 1;
    for (int phase = 0; phase < 2; ++phase) {
      Comp c;
      c.name = phase ? "cheeks1-open" : "cheeks1";
      c.animation = phase == 1;
      // As wide as the widest face. On the narrower variants the cheeks would stick out at the
      // sides, which is why the picture is cropped.
      Picture p(faceW, 30);
      Ellipse(p, 16, 15, 14, 10 + phase * 2, 1, 40, 34);
      Ellipse(p, faceW - 16, 15, 14, 10 + phase * 2, 1, 40, 34);
      c.subs.push_back(Centred(1, c.name + ".pic", std::move(p)));
      c.subs.back().crop = true;
      k.comps.push_back(std::move(c));
    }
    t.animations["TVARE cheeks1"] = {{3, "cheeks1-open"}};
  }

  // Eyes: sub-pictures 1 and 2 are spread apart about the face's point.
  {
    Kind& k = K(5);
    k.spread = true;
    k.colourKinds[0] = k.colourKinds[1] = 2;
    // Opening of the lids for the resting eye and phases 1 to 4: phases 1 to 3 close it step by
    // step, and phase 4 is fully open with the pupils shifted.
    const int heights[5] = {14, 10, 4, 1, 14};
    for (int phase = 0; phase < 5; ++phase) {
      Comp c;
      c.name = phase == 0 ? "eyes1" : "eyes1-" + std::to_string(phase);
      c.animation = phase > 0;
      for (int n = 1; n <= 2; ++n) {
        Picture p(20, 16);
        const double ry = heights[phase] / 2.0;
        // The lower limit keeps the closed eye visible. With a height of 1, ry would be 0.5 and no
        // pixel centre would fall inside; at 0.6 a line two rows high and ten pixels wide remains.
        Ellipse(p, 10, 8, 9, std::max(0.6, ry), 2, 62, 58);
        if (heights[phase] > 3) {
          const int look = phase == 4 ? (n == 1 ? -3 : 3) : 0;
          // The iris is never taller than the opening, so half-closed lids cut it flat: height 4
          // gives a half-height of 2 instead of 4. All parts use slot 2, so the white is about 126
          // and the iris about 94.
          Ellipse(p, 10 + look, 8, 4, std::min(4.0, ry), 2, 30, 28);
          Ellipse(p, 10 + look, 8, 1.6, std::min(1.6, ry), 2, 3, 3);
        }
        c.subs.push_back(Centred(n, c.name + "-" + std::to_string(n) + ".pic", std::move(p)));
      }
      k.comps.push_back(std::move(c));
    }
    t.animations["OCI eyes1"] = {{1, "eyes1-1"}, {2, "eyes1-2"}, {3, "eyes1-3"}, {4, "eyes1-4"}};
  }

  // Noses, with a shadow picture that darkens what lies under it.
  {
    Kind& k = K(6);
    k.colourKinds[0] = k.colourKinds[1] = 1;
    k.shadow = 2;
    for (int v = 0; v < 3; ++v) {
      Comp c;
      c.name = "nose" + std::to_string(v + 1);
      c.vl = {{1, 60 - 10 * v}, {2, 40 + 20 * v}, {3, 60}};
      Picture p(14 + 2 * v, 20);
      Ellipse(p, p.w / 2.0, 12, p.w / 2.0 - 1, 8, 1, 38, 30);
      Picture s(18 + 2 * v, 10);
      Ellipse(s, s.w / 2.0, 5, s.w / 2.0, 4, 1, 20, 24);
      c.subs.push_back(Centred(1, c.name + ".pic", std::move(p)));
      // The draw order puts this picture before the nose itself, so the nose covers the middle of
      // its own shadow.
      c.subs.push_back(Centred(2, c.name + "-s.pic", std::move(s)));
      k.comps.push_back(std::move(c));
    }
  }

  // Mouths: four talking phases.
  {
    Kind& k = K(7);
    k.colourKinds[0] = 3;
    for (int phase = 0; phase < 5; ++phase) {
      Comp c;
      c.name = phase == 0 ? "mouth1" : "mouth1-" + std::to_string(phase);
      c.animation = phase > 0;
      Picture p(30, 16);
      // Half the height of the opening: 3, 4.5, 6 and 7.5 for phases 1 to 4. The lips are 1.5
      // taller all round, so in phase 4 they reach 9 and are clipped by the 16-row picture.
      const double open = phase == 0 ? 1.5 : 1.5 + phase * 1.5;
      Ellipse(p, 15, 8, 13, open + 1.5, 1, 30, 24);
      if (phase > 0) Ellipse(p, 15, 8, 9, open, 1, 4, 6);
      c.subs.push_back(Centred(1, c.name + ".pic", std::move(p)));
      k.comps.push_back(std::move(c));
    }
    t.animations["PUSY mouth1"] = {{1, "mouth1-1"}, {2, "mouth1-2"}, {3, "mouth1-3"}, {4, "mouth1-4"}};
  }

  // Ears: both in one component, one picture each side.
  {
    Kind& k = K(8);
    k.colourKinds[0] = k.colourKinds[1] = 1;
    Comp c;
    c.name = "ears1";
    for (int n = 1; n <= 2; ++n) {
      Picture p(faceW + 16, 26);
      // Both pictures have the full width of the face plus 8 on each side, so one common centre
      // places them without a spread. The face is drawn later and hides the inner half of each
      // ear.
      Ellipse(p, n == 1 ? 8 : faceW + 8, 13, 8, 12, 1, 30, 20);
      c.subs.push_back(Centred(n, "ears1-" + std::to_string(n) + ".pic", std::move(p)));
    }
    k.comps.push_back(std::move(c));
  }

  // Eyebrows: two phases, spread like the eyes.
  {
    Kind& k = K(9);
    k.spread = true;
    k.colourKinds[0] = k.colourKinds[1] = 4;
    for (int phase = 0; phase < 3; ++phase) {
      Comp c;
      c.name = phase == 0 ? "brows1" : "brows1-" + std::to_string(phase);
      c.animation = phase > 0;
      for (int n = 1; n <= 2; ++n) {
        Picture p(22, 10);
        // The picture stays in place and the bar climbs inside it: rows 6 to 8 at rest, 4 to 6 in
        // phase 1, 2 to 4 in phase 2.
        Rect(p, 1, 4 - 2 * phase + 2, 21, 4 - 2 * phase + 5, 1, 20);
        c.subs.push_back(Centred(n, c.name + "-" + std::to_string(n) + ".pic", std::move(p)));
      }
      k.comps.push_back(std::move(c));
    }
    t.animations["OBOCI brows1"] = {{1, "brows1-1"}, {2, "brows1-2"}};
  }

  // Hair; "noble1" has a band in its fourth sub-picture.
  {
    Kind& k = K(10);
    k.colourKinds[0] = 4;
    k.colourKinds[3] = 5;
    struct HairStyle { const char* name; int width, height, druh; const char* sig; int freq; };
    const std::vector<HairStyle> styles =
        female ? std::vector<HairStyle>{{"long1", 100, 90, 3, "l", 10}, {"long2", 96, 80, 4, "m", 10}, {"noble1", 96, 76, 5, "n", 0}}
        : ape  ? std::vector<HairStyle>{{"fur1", 110, 50, 6, "f", 10}, {"noble1", 100, 40, 5, "n", 0}}
               : std::vector<HairStyle>{{"short1", 92, 40, 1, "s", 10}, {"short2", 96, 46, 2, "t", 10},
                                        {"bald", 60, 14, 7, "b", 4}, {"noble1", 96, 44, 5, "n", 0}};
    for (const HairStyle& s : styles) {
      Comp c;
      c.name = s.name;
      c.frequency = s.freq;
      c.druh = s.druh;
      c.sig = s.sig;
      Picture p(s.width, s.height);
      if (female) {
        // A cap over the forehead and strands beside the face, down to the chin.
        Ellipse(p, s.width / 2.0, s.height / 2.0 - 2, s.width / 2.0, 18, 1, 34, 22);
        Rect(p, 0, s.height / 2 - 4, 12, s.height, 1, 26);
        Rect(p, s.width - 12, s.height / 2 - 4, s.width, s.height, 1, 26);
      } else {
        Ellipse(p, s.width / 2.0, s.height * 0.45, s.width / 2.0, s.height * 0.45, 1, 34, 22);
      }
      c.subs.push_back(Centred(1, std::string(s.name) + ".pic", std::move(p)));
      // The band is a separate sub-picture in slot 4, so it takes its own colour instead of that
      // of the hair.
      if (std::string(s.name) == "noble1") {
        Picture band(s.width - 10, 8);
        Rect(band, 0, 0, band.w, band.h, 4, 32);
        c.subs.push_back(Centred(4, "noble1-band.pic", std::move(band)));
      }
      k.comps.push_back(std::move(c));
    }
  }

  // Beards: mostly none; the drawn one moves with the mouth.
  {
    Kind& k = K(11);
    k.colourKinds[0] = 11;
    // "none" has no pictures but must exist: it is the only beard of the female type, and the
    // gallery refers to it by name.
    k.comps.push_back(Empty("none", female ? 100 : 20));
    k.comps.back().sig = "0";
    if (!female) {
      for (int phase = 0; phase < 5; ++phase) {
        Comp c;
        c.name = phase == 0 ? "beard1" : "beard1-" + std::to_string(phase);
        c.animation = phase > 0;
        c.sig = "b";
        c.frequency = 10;
        c.vl = {{4, 70}, {5, 80}};
        Picture p(ape ? 80 : 60, 30 + phase);
        Ellipse(p, p.w / 2.0, p.h / 2.0 + 2, p.w / 2.0, p.h / 2.0, 1, 28, 20);
        // Shade 0 is stored as 1, a value the beard itself, at 20 to 28, never has. The next line
        // turns these pixels back into 0 and so cuts the hole, which grows with the phase.
        Ellipse(p, p.w / 2.0, 10, 12, 3 + phase * 1.2, 1, 0, 0);  // the mouth stays free
        for (auto& v : p.px) if ((v & 63) == 1 && v < 64) v = 0;
        c.subs.push_back(Centred(1, c.name + ".pic", std::move(p)));
        k.comps.push_back(std::move(c));
      }
      t.animations["VOUSY beard1"] = {{1, "beard1-1"}, {2, "beard1-2"}, {3, "beard1-3"}, {4, "beard1-4"}};
    }
  }

  // Clothing by the class filters; the fourth sub-picture takes the side's colour.
  {
    Kind& k = K(12);
    k.colourKinds[0] = 6;
    k.colourKinds[3] = 10;
    for (const std::string name : {"civil1", "sol1", "sol2", "del1", "mec1", "doc1", "sni1", "mor1", "baz1", "nob1",
                                   "zad1", "bom1"}) {
      Comp c;
      c.name = name;
      c.frequency = 10;
      Picture p(150, 44);
      Ellipse(p, 75, 44, 75, 40, 1, 34, 24);
      if (name == "doc1") Rect(p, 65, 18, 85, 44, 1, 60);
      if (name.rfind("sol", 0) == 0) Rect(p, 30, 20, 120, 24, 1, 16);
      // Same size as the clothing, so both pictures have the same reference point and the patches
      // land on the shoulders.
      Picture stripe(150, 44);
      Rect(stripe, 8, 24, 28, 30, 4, 32);
      Rect(stripe, 122, 24, 142, 30, 4, 32);
      c.subs.push_back(Centred(1, name + ".pic", std::move(p)));
      c.subs.push_back(Centred(4, name + "-side.pic", std::move(stripe)));
      k.comps.push_back(std::move(c));
    }
  }

  // Glasses: mostly none.
  {
    Kind& k = K(13);
    k.colourKinds[0] = 8;
    k.comps.push_back(Empty("none", 40));
    Comp c;
    c.name = "glasses1";
    c.frequency = ape ? 0 : 6;
    Picture p(60, 16);
    for (int cx : {14, 46}) {
      Ellipse(p, cx, 8, 12, 7, 1, 20, 20);
      // Marks the inside of the rim with the value 1, which the pass after the loop clears to 0 so
      // that the eyes show through.
      Ellipse(p, cx, 8, 9, 5, 1, 0, 0);
    }
    for (auto& v : p.px) if (v == 1) v = 0;
    // The left rim ends at 14 + 12 = 26 and the right one begins at 46 - 12 = 34, so the bridge
    // fills exactly the gap.
    Rect(p, 26, 6, 34, 8, 1, 20);
    c.subs.push_back(Centred(1, "glasses1.pic", std::move(p)));
    k.comps.push_back(std::move(c));
  }

  // The foreground: nothing, or the animal faces of the animal classes.
  {
    Kind& k = K(14);
    k.colourKinds[0] = 9;
    k.comps.push_back(Empty("none", 100));
    if (ape) {
      for (const std::string animal : {"vakm-", "tygr-", "phor-", "ryba-", "kun-"})
        for (const std::string code : {"", "us", "ru", "ar"}) {
          Comp c;
          c.name = animal + code;
          c.frequency = 0;
          Picture p(120, 120);
          // The first two letters vary width and brightness in a repeatable way. For "vakm-" the
          // seed is 118 + 97 = 215, giving a half-width of 45 and a centre shade of 41. The four
          // codes of an animal look alike.
          const int seed = int(animal[0]) + int(animal[1]);
          Ellipse(p, 60, 64, 50 - seed % 10, 52, 1, 34 + seed % 16, 20);
          Ellipse(p, 40, 50, 7, 6, 1, 60, 60);
          Ellipse(p, 80, 50, 7, 6, 1, 60, 60);
          Ellipse(p, 60, 84, 14, 8, 1, 6, 6);
          c.subs.push_back(Centred(1, c.name + ".pic", std::move(p)));
          k.comps.push_back(std::move(c));
        }
    }
  }

  t.dependencies = {{"OBLICEJE", "OCI"}, {"OBLICEJE", "OBOCI"}, {"OBLICEJE", "PUSY"}, {"POZADI", "OBLICEJE"}};
  // Entries name a kind and a sub-picture, from back to front. The mask of the face has to come
  // directly before the cheeks that are cropped by it, and the nose shadow before the nose.
  t.drawOrder = {"C POZADI 1", "C SATY 1",  "C SATY 4",  "C KRKY 1",  "C USI 1",   "C USI 2",   "C OBLICEJE 1",
                 "M OBLICEJE 3", "O TVARE 1", "C VLASY 1", "C VLASY 4", "C OCI 1",   "C OCI 2",   "N NOSY 2",
                 "C NOSY 1",   "C PUSY 1",  "C VOUSY 1", "C OBOCI 1", "C OBOCI 2", "C BRYLE 1", "C POPREDI 1"};
  return t;
}

void WriteGallery(const fs::path& gameRoot) {
  const fs::path dir = gameRoot / "Gallery";
  fs::create_directories(dir);
  std::ofstream f(dir / "sample.xgl");
  f << "GALLERY\r\n";
  struct Face { const char* type; const char* name; const char* hair; const char* beard; uint32_t skin, hairColour; int voice; };
  const Face faces[] = {{"male", "Captain", "short2", "beard1", 0x9CC0F0, 0x204060, 3},
                        {"female", "Doctor", "long1", "none", 0xB0D0F8, 0x50A0D8, 4},
                        {"male", "Sergeant", "bald", "none", 0x6A9AD8, 0x101010, 0}};
  for (const Face& face : faces) {
    f << "PORTRET\r\n  PAK " << face.type << "\r\n";
    // Voice 0 means that the record carries no VOICE line, as for the Sergeant.
    if (face.voice) f << "  VOICE " << face.voice << "\r\n";
    f << "  PORT_COMPONENTS\r\n    NAZEV " << face.name << "\r\n";
    // One entry per kind, in kind order. The names must match components that MakeType creates for
    // the portrait's type; "long1", for example, exists only for the female type.
    const std::pair<const char*, const char*> comps[] = {
        {"POZADI", "plain"}, {"KRKY", "neck1"},  {"OBLICEJE", "face2"}, {"TVARE", "cheeks1"}, {"OCI", "eyes1"},
        {"NOSY", "nose2"},   {"PUSY", "mouth1"}, {"USI", "ears1"},      {"OBOCI", "brows1"},  {"VLASY", face.hair},
        {"VOUSY", face.beard}, {"SATY", "sol1"}, {"BRYLE", "none"},     {"POPREDI", "none"}};
    for (const auto& [kind, comp] : comps) {
      const std::string k = kind;
      // Hair, brows and beard share one colour, clothing and background take the first entry of
      // their colour kind, and all other kinds, eyes and mouth included, get the skin colour.
      const uint32_t c = (k == "VLASY" || k == "OBOCI" || k == "VOUSY") ? face.hairColour
                         : (k == "SATY") ? 0x306040 : (k == "POZADI") ? 0x806040 : face.skin;
      char hex[16];
      std::snprintf(hex, sizeof hex, "%06X", c);
      f << "    TYP " << kind << "\r\n      COMP " << comp << "\r\n      BARVY";
      // The same colour and contrast are repeated for all four colour places.
      for (int n = 0; n < 4; ++n) f << " " << hex << " 70";
      f << "\r\n      POSUN 0 0\r\n      ROZESUN 0 0\r\n    END_OF_TYP\r\n";
    }
    f << "  END_OF_PORT_COMPONENTS\r\nEND_OF_PORTRET\r\n";
  }
  f << "END_OF_GALLERY\r\nEND\r\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: zk_face_art FACE_FOLDER GAME_FOLDER\n");
    return 2;
  }
  const fs::path faces = argv[1], game = argv[2];
  for (const char* type : {"male", "female", "ape"}) {
    // Must run before WriteColours, which opens its file in the folder created here.
    WriteType(faces, MakeType(type));
    WriteColours(faces, type, ColourKinds(std::string(type) == "ape"));
  }
  WriteGallery(game);
  return 0;
}
