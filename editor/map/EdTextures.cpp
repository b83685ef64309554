/*
 * Reads and writes the two texture file formats and keeps the table of drawable patterns.
 * LoadTerrainTextures drives the build: it loads the named set, which empties the table, stores
 * the two-colour source patterns, and then makes a recoloured copy of each for every named ground
 * type. Patterns are owned by their slots and referred to by slot number, with 0 meaning none, and
 * shaded_ maps ground, step and side to such a number. The rule tables and the display's colour
 * format must be in place before loading, because the packed colours are computed then.
 */
#include "editor/map/EdTextures.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <strings.h>

#include "engine/foundation/tsoubor.h"
#include "engine/graphics/Colors.h"
#include "engine/world/RuleTables.h"

namespace zk::editor {
namespace {

// Does no range check; callers must first make sure that n bytes exist at that position.
uint32_t ReadLe(const std::string& b, size_t at, int n) {
  uint32_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = (v << 8) | uint8_t(b[at + size_t(i)]);
  return v;
}

void PutLe(std::string& b, uint32_t v, int n) {
  for (int i = 0; i < n; ++i) b.push_back(char((v >> (8 * i)) & 0xFF));
}

uint8_t Channel(double v) { return uint8_t(std::clamp(std::lround(v), 0L, 255L)); }

bool LoadGameBytes(const std::string& name, std::string& bytes) {
  auto& hooks = GetDataFileHooks();
  if (hooks.LoadGameFile) return hooks.LoadGameFile(name, bytes);
  return LoadPlainFile(PlainPath(name), bytes);
}

// Width and height (2 + 2), palette and pixel sizes (4 + 4), the two stored bytes and the 64-byte
// name.
constexpr size_t kTextureHeader = 78;

}  // namespace

uint16_t PackColor16(double r, double g, double b) {
  int ir = int(r), ig = int(g), ib = int(b);
  // Above a sum of 20 the channels are rounded, otherwise their fractions are cut off; both cases
  // are limited to 0..255 below.
  if (r + g + b > 20) {
    ir = Channel(r);
    ig = Channel(g);
    ib = Channel(b);
  }
  ir = std::clamp(ir, 0, 255);
  ig = std::clamp(ig, 0, 255);
  ib = std::clamp(ib, 0, 255);
  // Five, six and five bits: (255, 128, 0) gives 31 * 2048 + 32 * 32 = 64512. The other format has
  // five bits each and gives 31 * 1024 + 16 * 32 = 32256.
  if (IsDisplay565) return uint16_t((ir / 8) * 2048 + (ig / 4) * 32 + ib / 8);
  return uint16_t((ir / 8) * 1024 + (ig / 8) * 32 + ib / 8);
}

bool ParseTextureSet(const std::string& b, const std::string& fileName, std::vector<TTexture>& out, std::string& error) {
  out.clear();
  auto fail = [&](const std::string& why) {
    out.clear();
    error = fileName + ": " + why;
    return false;
  };
  if (b.size() < 8) return fail("too short for its header");
  const uint32_t n = ReadLe(b, 4, 2);
  if (n > uint32_t(kMaxTextures)) return fail("more than 1024 textures");
  size_t at = 8;
  for (uint32_t i = 0; i < n; ++i) {
    const std::string which = "texture " + std::to_string(i + 1);
    // The position never passes the end of the data, because each part is checked before it is
    // stepped over, so this unsigned subtraction cannot wrap.
    if (b.size() - at < kTextureHeader) return fail(which + " ends inside its header");
    TTexture t;
    t.width = uint16_t(ReadLe(b, at, 2));
    t.height = uint16_t(ReadLe(b, at + 2, 2));
    const uint32_t paletteBytes = ReadLe(b, at + 4, 4), pixelBytes = ReadLe(b, at + 8, 4);
    t.stored[0] = uint8_t(b[at + 12]);
    t.stored[1] = uint8_t(b[at + 13]);
    const char* name = b.data() + at + 14;
    // The search stops at 64 bytes, so a name without a terminator is refused instead of being
    // read on into the palette.
    const size_t nameLength = strnlen(name, 64);
    if (nameLength == 64) return fail(which + " has a name without its end");
    t.name.assign(name, nameLength);
    at += kTextureHeader;
    // At most 256 entries of 4 bytes. A shorter palette is accepted and leaves the remaining
    // entries zero, so any 8-bit pixel still has an entry.
    if (paletteBytes % 4 != 0 || paletteBytes > 1024) return fail(which + " has a palette of " + std::to_string(paletteBytes) + " bytes");
    // The product is taken in 64 bits so that large dimensions cannot wrap round to a matching
    // size.
    if (uint64_t(pixelBytes) != uint64_t(t.width) * t.height)
      return fail(which + " holds " + std::to_string(pixelBytes) + " pixel bytes for " + std::to_string(t.width) + " x " +
                  std::to_string(t.height));
    if (uint64_t(b.size() - at) < uint64_t(paletteBytes) + pixelBytes) return fail(which + " runs past the end of the file");
    for (uint32_t e = 0; e < paletteBytes / 4; ++e) {
      t.palette[e] = ReadLe(b, at + 4 * e, 4);
      t.palette16[e] = PackColor16(t.palette[e] & 0xFF, (t.palette[e] >> 8) & 0xFF, (t.palette[e] >> 16) & 0xFF);
    }
    at += paletteBytes;
    t.pixels.assign(b.begin() + std::ptrdiff_t(at), b.begin() + std::ptrdiff_t(at + pixelBytes));
    at += pixelBytes;
    out.push_back(std::move(t));
  }
  return true;
}

// Writes what ParseTextureSet reads, but always with a full palette, so a file that had shorter
// ones grows. The packed colours are left out, since parsing computes them again.
std::string EncodeTextureSet(const std::vector<TTexture>& textures) {
  std::string b;
  PutLe(b, 0, 4);
  PutLe(b, uint32_t(textures.size()), 2);
  PutLe(b, 0, 2);
  for (const TTexture& t : textures) {
    PutLe(b, t.width, 2);
    PutLe(b, t.height, 2);
    PutLe(b, 1024, 4);
    PutLe(b, uint32_t(t.pixels.size()), 4);
    b.push_back(char(t.stored[0]));
    b.push_back(char(t.stored[1]));
    // Cutting at 63 leaves room for the zero byte that the parser insists on.
    std::string name = t.name.substr(0, 63);
    name.resize(64, '\0');
    b += name;
    for (uint32_t e : t.palette) PutLe(b, e, 4);
    b.append(reinterpret_cast<const char*>(t.pixels.data()), t.pixels.size());
  }
  return b;
}

bool ParseDummyPatterns(const std::string& b, const std::string& fileName, int count, std::vector<TTwoColourPattern>& out,
                        std::string& error) {
  out.clear();
  size_t at = 2;
  for (int i = 0; i < count; ++i) {
    // The first test covers data shorter than the two leading bytes, where the subtraction would
    // wrap.
    if (at > b.size() || b.size() - at < 4) {
      out.clear();
      error = fileName + ": pattern " + std::to_string(i + 1) + " of " + std::to_string(count) + " is missing";
      return false;
    }
    TTwoColourPattern p;
    p.width = uint16_t(ReadLe(b, at, 2));
    p.height = uint16_t(ReadLe(b, at + 2, 2));
    at += 4;
    const size_t size = size_t(p.width) * p.height;
    // Empty patterns are refused as well: repeating a picture takes remainders by its width and
    // height.
    if (p.width == 0 || p.height == 0 || b.size() - at < size) {
      out.clear();
      error = fileName + ": pattern " + std::to_string(i + 1) + " of " + std::to_string(p.width) + " x " +
              std::to_string(p.height) + " runs past the end of the file";
      return false;
    }
    p.pixels.assign(b.begin() + std::ptrdiff_t(at), b.begin() + std::ptrdiff_t(at + size));
    at += size;
    out.push_back(std::move(p));
  }
  return true;
}

std::string EncodeDummyPatterns(const std::vector<TTwoColourPattern>& patterns) {
  std::string b(2, '\0');
  for (const TTwoColourPattern& p : patterns) {
    PutLe(b, p.width, 2);
    PutLe(b, p.height, 2);
    b.append(reinterpret_cast<const char*>(p.pixels.data()), p.pixels.size());
  }
  return b;
}

// ---- the pattern table ----

int TTerrainTextures::FreeSlot() const {
  // Gives the lowest free slot. Starting at 1 leaves 0 free to mean that the table is full.
  for (int s = 1; s < kTexturePatternSlots; ++s)
    if (!slots_[size_t(s)]) return s;
  return 0;
}

int TTerrainTextures::UsedSlots() const {
  return int(std::count_if(slots_.begin() + 1, slots_.end(), [](const auto& p) { return p != nullptr; }));
}

// The table keeps ownership; the pointer is good only until the slot is freed or a texture set is
// loaded.
const TTexturePattern* TTerrainTextures::GetTexturePattern(int slot) const {
  return slot > 0 && slot < kTexturePatternSlots ? slots_[size_t(slot)].get() : nullptr;
}

void TTerrainTextures::FreeTexturePattern(int slot) {
  if (slot > 0 && slot < kTexturePatternSlots) slots_[size_t(slot)].reset();
}

void TTerrainTextures::FreeTextureSet() {
  textures_.clear();
  for (auto& s : slots_) s.reset();
  // The entries are slot numbers, which would otherwise point at freed slots or at whatever fills
  // them next.
  shaded_.fill(0);
}

void TTerrainTextures::LoadTextureSet(const std::string& name) {
  FreeTextureSet();
  const std::string file = "textures\\" + name;
  std::string bytes;
  if (!LoadGameBytes(file, bytes)) return;
  std::string error;
  // LastError is written only on damage and not cleared on success, so an earlier message stays
  // until LoadTerrainTextures clears it.
  if (!ParseTextureSet(bytes, file, textures_, error)) LastError = error;
}

// With duplicate names the first texture in file order wins.
const TTexture* TTerrainTextures::FindTextureByName(const std::string& name) const {
  for (const TTexture& t : textures_)
    if (strcasecmp(t.name.c_str(), name.c_str()) == 0) return &t;
  return nullptr;
}

namespace {
// The pattern of a source picture: repeated over (w + 20) x (h + 30) pixels.
std::unique_ptr<TTexturePattern> RepeatPicture(uint16_t w, uint16_t h, const std::vector<uint8_t>& src) {
  auto p = std::make_unique<TTexturePattern>();
  p->width = w;
  p->height = h;
  p->pitch = uint16_t(w + 20);
  const int rows = h + 30;
  // Width and height stay those of the source, while pitch is the real row length. A 64 x 64
  // picture becomes 84 x 94, and its pixel (70, 66) repeats (6, 2). Both sizes must be above zero.
  p->pixels.resize(size_t(p->pitch) * size_t(rows));
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < p->pitch; ++x)
      p->pixels[size_t(y) * p->pitch + size_t(x)] = src[size_t(y % h) * w + size_t(x % w)];
  return p;
}
}  // namespace

int TTerrainTextures::AddTexturePattern(const std::string& name) {
  const TTexture* t = FindTextureByName(name);
  // A texture without pixels counts as not found (-1), which callers can tell from a full table
  // (0).
  if (!t || t->width == 0 || t->height == 0) return -1;
  const int slot = FreeSlot();
  if (slot == 0) return 0;
  auto p = RepeatPicture(t->width, t->height, t->pixels);
  p->slot = uint16_t(slot);
  p->palette = t->palette;
  p->palette16 = t->palette16;
  slots_[size_t(slot)] = std::move(p);
  return slot;
}

int TTerrainTextures::StorePattern(const TTwoColourPattern& src) {
  const int slot = FreeSlot();
  if (slot == 0 || src.width == 0 || src.height == 0) return 0;
  auto p = RepeatPicture(src.width, src.height, src.pixels);
  p->slot = uint16_t(slot);
  // Entry 0 stays black and entry 1 becomes white; ShadeTexturePattern later replaces exactly
  // these two.
  p->palette[1] = 0xFFFFFF;
  p->palette16[1] = 0xFFFF;
  slots_[size_t(slot)] = std::move(p);
  return slot;
}

int TTerrainTextures::CloneTexturePattern(int slot) {
  const TTexturePattern* from = GetTexturePattern(slot);
  const int to = FreeSlot();
  if (!from || to == 0) return 0;
  slots_[size_t(to)] = std::make_unique<TTexturePattern>(*from);
  // The copied record still carries the number of the slot it came from.
  slots_[size_t(to)]->slot = uint16_t(to);
  return to;
}

int TTerrainTextures::ShadeTexturePattern(int slot, int step, int side, uint32_t c) {
  const int copy = CloneTexturePattern(slot);
  if (copy == 0) return 0;
  TTexturePattern& p = *slots_[size_t(copy)];
  // Entry 1 darkens by 15 percent per step (f) and entry 0 brightens by two fifths of that loss
  // (g). Sides 0, 1 and 5 lighten both and 2 to 4 darken both, more so with the step (l). Step 4
  // on side 0 gives f = 0.4, g = 1.24 and l = 1.2, so a channel of 100 becomes 149 and 48. Step 0
  // gives both entries the plain colour. The step must not be negative because of the square root.
  const double f = (100.0 - 15.0 * step) / 100.0;
  const double g = step > 0 ? 1 + (1 - f) * 2 / 5 : 1;
  static constexpr double kSide[6] = {0.2, 0.1, -0.1, -0.2, -0.1, 0.1};
  const double d = kSide[std::clamp(side, 0, 5)];
  const double l = 1 + std::sqrt(double(step)) * d / 2;
  const double channel[3] = {double(c & 0xFF), double((c >> 8) & 0xFF), double((c >> 16) & 0xFF)};
  const double factor[2] = {l * g, f * l};
  for (int e = 0; e < 2; ++e) {
    const uint8_t r = Channel(channel[0] * factor[e]), gg = Channel(channel[1] * factor[e]), b = Channel(channel[2] * factor[e]);
    p.palette[size_t(e)] = uint32_t(r) | uint32_t(gg) << 8 | uint32_t(b) << 16;
    p.palette16[size_t(e)] = PackColor16(r, gg, b);
  }
  return copy;
}

int TTerrainTextures::FlatPattern(int ground) const { return ground >= 1 && ground <= 20 ? shaded_[size_t(ground)] : 0; }

int TTerrainTextures::ShadedPattern(int ground, int step, int side) const {
  if (ground < 1 || ground > 20 || step < 1 || step > 6 || side < 0 || side > 5) return 0;
  // Index 0 holds the flat source, 1..20 the flat grounds and 22..57 the shaded sources, as if of
  // ground 0. Ground 1 takes 58..93, ground 2 starts at 94 and ground 20 ends at 777, so no ranges
  // overlap.
  return shaded_[size_t(16 + 36 * ground + 6 * step + side)];
}

bool TTerrainTextures::LoadTerrainTextures() {
  LastError.clear();
  // Comes first because it frees every slot. Its failure does not stop the build, so the result
  // can be true while LastError names a damaged set.
  LoadTextureSet("textures.gmg");
  const std::string file = "textures\\dummy.dat";
  std::string bytes;
  if (!LoadGameBytes(file, bytes)) {
    LastError = file + ": not found";
    return false;
  }
  std::vector<TTwoColourPattern> patterns;
  std::string error;
  if (!ParseDummyPatterns(bytes, file, kDummyPatternCount, patterns, error)) {
    LastError = error;
    return false;
  }
  // Pattern 0 is the flat one; 1 + 6 * (s - 1) + m runs from 1 to 36 for the rest, which makes up
  // the 37 patterns demanded above.
  shaded_[0] = StorePattern(patterns[0]);
  for (int s = 1; s <= 6; ++s)
    for (int m = 0; m < 6; ++m) shaded_[size_t(16 + 6 * s + m)] = StorePattern(patterns[size_t(1 + 6 * (s - 1) + m)]);
  for (int k = 1; k <= 20; ++k) {
    const tdefground& ground = defgrounds.grounds[k];
    // Unnamed ground types keep 0 in the table and take no slots. With all 20 named, the build
    // uses 37 + 20 * 37 = 777 of the 1023 slots.
    if (ground.name.empty()) continue;
    const uint32_t colour = uint32_t(ground.dummyColor);
    shaded_[size_t(k)] = ShadeTexturePattern(shaded_[0], 0, 0, colour);
    for (int s = 1; s <= 6; ++s)
      for (int m = 0; m < 6; ++m)
        shaded_[size_t(16 + 36 * k + 6 * s + m)] = ShadeTexturePattern(shaded_[size_t(16 + 6 * s + m)], s, m, colour);
  }
  return true;
}

TTerrainTextures& TerrainTextures() {
  static TTerrainTextures t;
  return t;
}

}  // namespace zk::editor
