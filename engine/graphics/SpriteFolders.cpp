/*
 * Moves sprite sets between three forms: the packed set file with its companions, a bundle in
 * memory, and a folder of PNG pictures that can be edited. Dumping decodes the streams into plain
 * pixels and writes them twice, as a viewable picture and as an exact copy of the values. Encoding
 * reads the listing line by line, prefers the exact copy, and packs the pixels again. The two RGBA
 * conversions stand between the plain pixels and the viewable pictures.
 */
#include "engine/graphics/SpriteFolders.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/graphics/GrFiles.h"

namespace zk {

namespace spritefolders {

// Clamps each channel first, then drops its low bits: three for red and blue, two for green.
uint16_t Pack565(int r, int g, int b) {
  return uint16_t(((std::clamp(r, 0, 255) >> 3) << 11) | ((std::clamp(g, 0, 255) >> 2) << 5) | (std::clamp(b, 0, 255) >> 3));
}
// Repeats the top bits in the low ones so that the full range is reached: 31 becomes 248 | 7 =
// 255, and 0 stays 0. Packing the result again gives the same 565 value.
void Unpack565(uint16_t c, int& r, int& g, int& b) {
  const int r5 = c >> 11, g6 = (c >> 5) & 0x3F, b5 = c & 0x1F;
  r = (r5 << 3) | (r5 >> 2);
  g = (g6 << 2) | (g6 >> 4);
  b = (b5 << 3) | (b5 >> 2);
}

// A dot before the last slash belongs to a folder name: "a.b/set" comes back whole, "a.b/set.gma"
// gives "a.b/set".
std::string BaseOf(const std::string& path) {
  const auto dot = path.find_last_of('.');
  const auto slash = path.find_last_of("/\\");
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path;
  return path.substr(0, dot);
}

std::string PictureFile(int n, const char* suffix) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d%s", n, suffix);
  return buf;
}

// Written whole into a temporary file beside it first: a failed write leaves what was there.
bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string& why) {
  const std::string part = path + ".part";
  std::error_code ec;
  // The comma expression runs the rename and then tests `ec`. If the temporary file could not be
  // written, the rename is not tried.
  if (!WriteDiskFile(part, bytes.data(), bytes.size()) || (std::filesystem::rename(part, path, ec), ec)) {
    std::filesystem::remove(part, ec);
    why = "cannot write \"" + path + "\"";
    return false;
  }
  return true;
}

// The nearest entry of a given palette in [first, last] (an equal colour when there is one).
int NearestPaletteIndex(const std::vector<uint16_t>& palette, uint16_t colour, int first, int last) {
  // The largest possible distance is 3 * 255 * 255 = 195075, below the start value, so -1 comes
  // back only when the range holds no palette entry. Among equal distances the lowest index wins.
  int best = -1, bestDistance = 1 << 30;
  int r, g, b;
  Unpack565(colour, r, g, b);
  for (int i = first; i <= last && i < int(palette.size()); ++i) {
    int pr, pg, pb;
    Unpack565(palette[size_t(i)], pr, pg, pb);
    const int d = (pr - r) * (pr - r) + (pg - g) * (pg - g) + (pb - b) * (pb - b);
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return best;
}

// Builds palettes while encoding: per index range the colours used so far.
struct PaletteBuilder {
  std::vector<uint16_t>& palette;
  bool fixed;
  std::vector<int> used;  // per range start: next free slot
  // Returns the slot of a colour within [first, last]. A fixed palette gives its nearest entry;
  // otherwise the slots this builder has handed out in the range are searched and the next free
  // one is taken. A full range gives -1 and sets `why`. `first` identifies the range, so it has to
  // go with the same `last` each time.
  int Index(uint16_t colour, int first, int last, std::string& why) {
    // The ranges asked for end at 255 at the latest, so 256 entries keep the indexing below inside
    // the palette.
    if (palette.size() < 256) palette.resize(256, 0);
    if (fixed) return NearestPaletteIndex(palette, colour, first, last);
    if (used.empty()) used.assign(257, -1);
    int& next = used[size_t(first)];
    // -1 marks a range not begun yet; it starts at its own first slot, so the ranges fill
    // independently.
    if (next < 0) next = first;
    for (int i = first; i < next; ++i)
      if (palette[size_t(i)] == colour) return i;
    if (next > last) {
      why = "more than " + std::to_string(last - first + 1) + " colours";
      return -1;
    }
    palette[size_t(next)] = colour;
    return next++;
  }
};

}  // namespace spritefolders

bool SpriteTypeHasPalette(char type) { return type == 'E' || type == 'X' || type == 'Z'; }

char SpriteTypeOfFileName(const std::string& fileName) {
  std::string ext = std::filesystem::path(fileName).extension().string();
  // Lower-cased before the comparisons, so the case of the extension does not matter.
  for (auto& c : ext) c = char(std::tolower(c));
  if (ext == ".gma") return 'A';
  if (ext == ".gms") return 'S';
  if (ext == ".gmx") return 'X';
  if (ext == ".gmq") return 'E';
  if (ext == ".gmz") return 'Z';
  if (ext == ".gmt") return 'T';
  return 0;
}

bool WriteSpriteSetBundle(const std::string& setPath, const TSpriteSetBundle& b, std::string& why) {
  namespace sf = spritefolders;
  const std::string base = sf::BaseOf(setPath);
  // A bare file name has an empty parent path; the current folder stands in for it.
  std::filesystem::create_directories(std::filesystem::path(setPath).parent_path().empty()
                                          ? std::filesystem::path(".")
                                          : std::filesystem::path(setPath).parent_path());
  // The files are replaced one after the other, the set file first. A failure stops the rest, and
  // those already written stay.
  if (!sf::WriteFile(setPath, WriteSpriteSetFile(b.set), why)) return false;
  if (!b.aliases.empty() && !sf::WriteFile(base + ".fst", WriteAliasTable(b.aliases), why)) return false;
  if (!b.palette.empty()) {
    std::vector<uint8_t> bytes;
    // Low byte first, the order in which ReadSpriteSetBundle and EncodeSpriteSetFromFolder join
    // the bytes again.
    for (uint16_t c : b.palette) {
      bytes.push_back(uint8_t(c));
      bytes.push_back(uint8_t(c >> 8));
    }
    if (!sf::WriteFile(base + ".p16", bytes, why)) return false;
  }
  return true;
}

bool ReadSpriteSetBundle(const std::string& setPath, TSpriteSetBundle& b, std::string& why) {
  namespace sf = spritefolders;
  b = TSpriteSetBundle{};
  auto bytes = ReadDiskFile(setPath);
  if (!bytes) {
    why = "cannot read \"" + setPath + "\"";
    return false;
  }
  if (!ParseSpriteSetFile(bytes->data(), bytes->size(), b.set, why)) {
    why = "sprite set \"" + setPath + "\" is damaged: " + why;
    return false;
  }
  const std::string base = sf::BaseOf(setPath);
  // The companions are optional: one that cannot be read leaves its list empty, whereas an alias
  // table that is read but does not parse fails the whole call.
  if (auto fst = ReadDiskFile(base + ".fst")) {
    if (!ParseAliasTable(fst->data(), fst->size(), b.aliases, why)) {
      why = "alias table \"" + base + ".fst\" is damaged: " + why;
      return false;
    }
  }
  if (auto pal = ReadDiskFile(base + ".p16")) {
    // At most 1024 bytes, or 512 entries, are taken, and an odd last byte is dropped: 5 bytes give
    // 2 colours.
    const size_t n = std::min<size_t>(pal->size(), 1024) / 2;
    for (size_t i = 0; i < n; ++i) b.palette.push_back(uint16_t((*pal)[2 * i] | ((*pal)[2 * i + 1] << 8)));
  }
  return true;
}

// Goes through the picture pixel by pixel, so `img.rgba` must hold width x height x 4 bytes.
// Pixels with too little opacity are left absent. After a false return `px` and `palette` may be
// partly filled.
bool SpritePixelsFromRgba(char type, const TRgbaImage& img, const TRgbaImage* depth, std::vector<uint16_t>& palette,
                          bool paletteFixed, TSpritePixels& px, std::string& why) {
  namespace sf = spritefolders;
  // The plain form keeps its sides in 16 bits, and the casts below would cut a larger one.
  if (img.width > 0xFFFF || img.height > 0xFFFF) {
    why = "picture too large";
    return false;
  }
  px.Resize(uint16_t(img.width), uint16_t(img.height));
  sf::PaletteBuilder builder{palette, paletteFixed, {}};
  const int w = img.width;
  for (size_t i = 0; i < px.present.size(); ++i) {
    const uint8_t* p = &img.rgba[4 * i];
    // Rounds alpha to eighths, 0 to 8: 15 gives (120 + 127) / 255 = 0, 16 gives 1, 128 gives 4 and
    // 255 gives 8.
    const int a8 = (p[3] * 8 + 127) / 255;
    switch (type) {
      case 'A':
        if (a8 == 0) break;
        px.present[i] = 1;
        px.aux[i] = uint8_t(a8);
        // The colour is stored already multiplied by its opacity: red 200 at step 4 becomes 100.
        // SpritePixelsToRgba divides it out again.
        px.value[i] = sf::Pack565(p[0] * a8 / 8, p[1] * a8 / 8, p[2] * a8 / 8);
        break;
      case 'S': px.present[i] = p[3] >= 128; break;
      case 'E': {
        if (a8 == 0) break;
        // The index carries the opacity: step 4 is class 3 and uses slots 96 to 127, and index >>
        // 5 gives the class back. Class 0 starts at slot 1, because byte 0 means no pixel in an E
        // stream.
        const int cls = a8 - 1;
        const int idx = builder.Index(sf::Pack565(p[0] * a8 / 8, p[1] * a8 / 8, p[2] * a8 / 8), cls == 0 ? 1 : cls * 32,
                                      cls * 32 + 31, why);
        if (idx < 0) return false;
        px.present[i] = 1;
        px.value[i] = uint16_t(idx);
        break;
      }
      case 'X':
      case 'Z': {
        if (p[3] < 128) break;
        // Z leaves out index 0, which marks a skip in its stream. X keeps presence in its run
        // codes and can use all 256 slots.
        const int idx = builder.Index(sf::Pack565(p[0], p[1], p[2]), type == 'Z' ? 1 : 0, 255, why);
        if (idx < 0) return false;
        px.present[i] = 1;
        px.value[i] = uint16_t(idx);
        // The depth is read at the same pixel position, so both pictures must have the same size.
        if (type == 'Z' && depth && depth->width == img.width && depth->height == img.height)
          px.aux[i] = depth->rgba[4 * i];
        break;
      }
      case 'T': {
        if (p[3] < 128) break;
        // A T pixel names a pixel of the picture by number, and red and green hold the offset to
        // it plus 128. In a picture 10 wide, pixel (3, 2) with red 130 and green 127 names (5, 1),
        // stored as 1 * 10 + 5 = 15. The clamp keeps the position inside the picture.
        const int x = int(i % size_t(w)), y = int(i / size_t(w));
        const int sx = std::clamp(x + int(p[0]) - 128, 0, w - 1), sy = std::clamp(y + int(p[1]) - 128, 0, img.height - 1);
        px.present[i] = 1;
        px.value[i] = uint16_t(sy * w + sx);
        break;
      }
      default: why = std::string("unknown set type ") + type; return false;
    }
  }
  return true;
}

TRgbaImage SpritePixelsToRgba(char type, const TSpritePixels& px, const std::vector<uint16_t>& palette) {
  namespace sf = spritefolders;
  TRgbaImage img;
  img.width = px.width;
  img.height = px.height;
  img.rgba.assign(size_t(img.width) * img.height * 4, 0);
  // An index past the palette's end shows as black instead of reading outside the list.
  auto colourOf = [&](size_t index) -> uint16_t { return index < palette.size() ? palette[index] : 0; };
  for (size_t i = 0; i < px.present.size(); ++i) {
    if (!px.present[i]) continue;
    uint8_t* o = &img.rgba[4 * i];
    int r = 0, g = 0, b = 0, a8 = 8;
    switch (type) {
      case 'A':
        sf::Unpack565(px.value[i], r, g, b);
        a8 = std::min<int>(px.aux[i] & 0x0F, 8);
        break;
      case 'E':
        sf::Unpack565(colourOf(px.value[i]), r, g, b);
        a8 = (px.value[i] >> 5) + 1;
        break;
      case 'X':
      case 'Z': sf::Unpack565(colourOf(px.value[i]), r, g, b); break;
      // S pixels carry no colour, so they are shown as half opaque black.
      case 'S': a8 = 4; break;
      case 'T': {
        const int x = int(i % px.width), y = int(i / px.width);
        // The reverse of the T case in SpritePixelsFromRgba: pixel (3, 2) naming 15 in a picture
        // 10 wide gives red 130 and green 127. Offsets outside -128 to 127 are cut to fit the
        // channel.
        r = std::clamp(int(px.value[i] % px.width) - x + 128, 0, 255);
        g = std::clamp(int(px.value[i] / px.width) - y + 128, 0, 255);
        break;
      }
      default: break;
    }
    // Undoes the multiplication by opacity: 100 at step 4 gives 200, capped at 255 for values
    // brighter than their step allows. Step 0 is left out because it would divide by zero.
    if (a8 > 0 && a8 < 8 && type != 'S') {
      r = std::min(255, r * 8 / a8);
      g = std::min(255, g * 8 / a8);
      b = std::min(255, b * 8 / a8);
    }
    o[0] = uint8_t(r);
    o[1] = uint8_t(g);
    o[2] = uint8_t(b);
    // Spreads the steps so that the rounding in SpritePixelsFromRgba finds the same one again:
    // step 4 gives 127, and (127 * 8 + 127) / 255 is 4.
    o[3] = uint8_t(a8 * 255 / 8);
  }
  return img;
}

// The streams in the bundle must be ones that CheckSpriteStream accepts, since the decoder relies
// on it. The listing grows in memory while the pictures are written and is saved after them, so a
// failed picture ends the dump before "sprites.txt" is replaced.
bool DumpSpriteSetToFolder(const TSpriteSetBundle& b, const std::string& folder, std::string& why) {
  namespace sf = spritefolders;
  std::filesystem::create_directories(folder);
  std::ostringstream text;
  text << "set " << b.set.type << "\n";
  text << "name \"" << b.set.name << "\"\n";
  // Pictures are numbered from 1, in file names as in alias lines, while the vectors count from 0.
  for (size_t n = 1; n <= b.set.pictures.size(); ++n) {
    const TSpriteRecord& rec = b.set.pictures[n - 1];
    const std::string file = sf::PictureFile(int(n), ".png");
    text << "picture " << file << " " << rec.width << " " << rec.height;
    text << " extra " << rec.extra.size();
    for (int16_t v : rec.extra) text << " " << v;
    text << "\n";
    const TSpritePixels px = DecodeSpriteStream(b.set.type, rec.data.data(), rec.data.size(), rec.width, rec.height);
    // A picture with an empty side keeps its line in the listing, which preserves the numbering,
    // but gets no PNG.
    if (rec.width == 0 || rec.height == 0) continue;
    if (!WritePngFile(folder + "/" + file, SpritePixelsToRgba(b.set.type, px, b.palette), why)) return false;
    TRgbaImage exact;
    exact.width = px.width;
    exact.height = px.height;
    exact.rgba.resize(px.present.size() * 4);
    for (size_t i = 0; i < px.present.size(); ++i) {
      // The value is split over two channels: 0x1234 gives red 0x34 and green 0x12.
      exact.rgba[4 * i] = uint8_t(px.value[i]);
      exact.rgba[4 * i + 1] = uint8_t(px.value[i] >> 8);
      exact.rgba[4 * i + 2] = px.aux[i];
      exact.rgba[4 * i + 3] = px.present[i] ? 255 : 0;
    }
    if (!WritePngFile(folder + "/" + sf::PictureFile(int(n), ".data.png"), exact, why)) return false;
  }
  // Zero entries are left out; the "aliases" line gives the table's length, so trailing zeros come
  // back too.
  for (size_t i = 0; i < b.aliases.size(); ++i)
    if (b.aliases[i] != 0) text << "alias " << i + 1 << " " << b.aliases[i] << "\n";
  if (!b.aliases.empty()) text << "aliases " << b.aliases.size() << "\n";
  const std::string s = text.str();
  if (!sf::WriteFile(folder + "/sprites.txt", std::vector<uint8_t>(s.begin(), s.end()), why)) return false;
  if (!b.palette.empty()) {
    std::vector<uint8_t> bytes;
    for (uint16_t c : b.palette) {
      bytes.push_back(uint8_t(c));
      bytes.push_back(uint8_t(c >> 8));
    }
    if (!sf::WriteFile(folder + "/palette.p16", bytes, why)) return false;
  }
  return true;
}

// The lines take effect in order. When `type` is 0, the "set" line therefore has to come before
// the first "picture" line, whose pixels are encoded at once.
bool EncodeSpriteSetFromFolder(const std::string& folder, char type, TSpriteSetBundle& b, std::string& why) {
  b = TSpriteSetBundle{};
  auto listing = ReadDiskFile(folder + "/sprites.txt");
  if (!listing) {
    why = "cannot read \"" + folder + "/sprites.txt\"";
    return false;
  }
  bool paletteFixed = false;
  if (auto pal = ReadDiskFile(folder + "/palette.p16")) {
    for (size_t i = 0; i + 1 < pal->size() && i < 1024; i += 2) b.palette.push_back(uint16_t((*pal)[i] | ((*pal)[i + 1] << 8)));
    // A palette found in the folder is taken as given: colours are matched to it and none are
    // added.
    paletteFixed = true;
  }
  b.set.type = type;
  std::istringstream in(std::string(listing->begin(), listing->end()));
  std::string line;
  int lineNo = 0;
  size_t aliasCount = 0;
  std::vector<std::pair<size_t, int16_t>> aliasLines;
  while (std::getline(in, line)) {
    ++lineNo;
    std::istringstream words(line);
    std::string word;
    // Blank lines and lines starting with # are passed over but already counted, so messages name
    // the right line.
    if (!(words >> word) || word[0] == '#') continue;
    const std::string at = folder + "/sprites.txt line " + std::to_string(lineNo) + ": ";
    if (word == "set") {
      std::string t;
      words >> t;
      const char named = t.empty() ? char(0) : char(std::toupper(static_cast<unsigned char>(t[0])));
      if (type && named && named != type) {
        why = at + "the set type is " + named + ", but the set file's extension is for type " + type +
              " (the two must agree)";
        return false;
      }
      if (!type && named) b.set.type = named;
    } else if (word == "name") {
      std::string rest;
      std::getline(words, rest);
      // The name runs from the first quote to the last, so quotes inside it survive. Without a
      // pair of quotes the rest of the line is taken as it stands.
      const auto q1 = rest.find('"'), q2 = rest.rfind('"');
      b.set.name = q1 != std::string::npos && q2 > q1 ? rest.substr(q1 + 1, q2 - q1 - 1) : rest;
    } else if (word == "picture") {
      std::string file, key;
      long w = 0, h = 0;
      size_t count = 0;
      if (!(words >> file >> w >> h >> key >> count) || key != "extra" || w < 0 || h < 0 || w > 0xFFFF || h > 0xFFFF ||
          count > 1000) {
        why = at + "expected: picture FILE WIDTH HEIGHT extra COUNT VALUES...";
        return false;
      }
      TSpriteRecord rec;
      for (size_t i = 0; i < count; ++i) {
        long v;
        if (!(words >> v) || v < -32768 || v > 32767) {
          why = at + "missing or bad extra value";
          return false;
        }
        rec.extra.push_back(int16_t(v));
      }
      rec.width = uint16_t(w);
      rec.height = uint16_t(h);
      // The type is needed for encoding right below; the same test after the loop covers a listing
      // without pictures.
      if (std::string("AESXZT").find(b.set.type) == std::string::npos || b.set.type == 0) {
        why = at + "the set type is not known";
        return false;
      }
      if (w != 0 && h != 0) {
        TSpritePixels px;
        TRgbaImage exact;
        const std::string stem = folder + "/" + std::filesystem::path(file).stem().string();
        std::error_code noFile;
        // A companion picture that is there must be read whole: a damaged one is an error, never
        // passed over for the preview.
        const bool hasExact = std::filesystem::exists(stem + ".data.png", noFile);
        const bool hasDepth = std::filesystem::exists(stem + ".depth.png", noFile);
        if (hasExact && !ReadPngFile(stem + ".data.png", exact, why)) {
          why = at + why;
          return false;
        }
        // When the exact copy is there, neither the viewable PNG nor the depth picture is read, so
        // edits to those have no effect until the ".data.png" is removed.
        if (hasExact) {
          if (exact.width != w || exact.height != h) {
            why = at + "\"" + stem + ".data.png\" is not " + std::to_string(w) + " x " + std::to_string(h);
            return false;
          }
          px.Resize(uint16_t(w), uint16_t(h));
          for (size_t i = 0; i < px.present.size(); ++i) {
            px.value[i] = uint16_t(exact.rgba[4 * i] | (exact.rgba[4 * i + 1] << 8));
            px.aux[i] = exact.rgba[4 * i + 2];
            px.present[i] = exact.rgba[4 * i + 3] >= 128;
          }
        } else {
          TRgbaImage img, depth;
          if (!ReadPngFile(folder + "/" + file, img, why)) return false;
          if (img.width != w || img.height != h) {
            why = at + "\"" + file + "\" is not " + std::to_string(w) + " x " + std::to_string(h);
            return false;
          }
          if (hasDepth && !ReadPngFile(stem + ".depth.png", depth, why)) {
            why = at + why;
            return false;
          }
          if (!SpritePixelsFromRgba(b.set.type, img, hasDepth ? &depth : nullptr, b.palette, paletteFixed, px, why)) {
            why = at + why;
            return false;
          }
        }
        rec.data = EncodeSpriteStream(b.set.type, px);
      }
      b.set.pictures.push_back(std::move(rec));
    } else if (word == "alias") {
      long i = 0, j = 0;
      if (!(words >> i >> j) || i < 1 || i > 32767 || j < 0 || j > 32767) {
        why = at + "expected: alias PICTURE NAMED-PICTURE";
        return false;
      }
      // Held back until the whole listing is read, since the table's length depends on the number
      // of pictures and on an "aliases" line that may come later.
      aliasLines.push_back({size_t(i), int16_t(j)});
    } else if (word == "aliases") {
      words >> aliasCount;
    } else {
      why = at + "unknown word \"" + word + "\"";
      return false;
    }
  }
  if (std::string("AESXZT").find(b.set.type) == std::string::npos || b.set.type == 0) {
    why = folder + "/sprites.txt: the set type is not known";
    return false;
  }
  if (b.set.pictures.size() > 0xFFFF || b.set.name.size() > 0xFFFF) {
    why = folder + "/sprites.txt: a set holds at most 65535 pictures and a name of at most 65535 characters";
    return false;
  }
  if (!aliasLines.empty() || aliasCount) {
    // With 10 pictures and "aliases 12" the table gets 12 entries; "alias 15 3" then grows it to
    // 15 and sets the last one to 3. Of two lines for the same picture the later one wins.
    b.aliases.assign(std::max(aliasCount, b.set.pictures.size()), 0);
    for (auto [i, j] : aliasLines) {
      if (i > b.aliases.size()) b.aliases.resize(i, 0);
      b.aliases[i - 1] = j;
    }
  }
  // Palette types leave with at least 256 entries, so an 8-bit index always finds one. For the
  // other types a palette read from the folder is dropped.
  if (SpriteTypeHasPalette(b.set.type) && b.palette.size() < 256) b.palette.resize(256, 0);
  if (!SpriteTypeHasPalette(b.set.type)) b.palette.clear();
  return true;
}

}  // namespace zk
