/*
 * Holds one map's pre-rendered ground and copies it to the layer. SetTerrainSectionsFile loads a
 * named file through LoadTerrainSections and ParseTerrainSections, which fills the shared Store
 * and its palette and hands the bytes after the sections to the water loader, so ground and water
 * paths are replaced together. DrawSections and GetGroundWaterByte then look cells up in Store,
 * following a kind 4 reference once. Drawing takes its pixels from Decoded, which has to be
 * checked against the palette and the store generation before pointers into it are taken.
 */
#include "engine/render/UTerrainSections.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/foundation/UGameState.h"
#include "engine/graphics/Colors.h"
#include "engine/graphics/GrFiles.h"
#include "engine/graphics/U_pic2.h"
#include "engine/render/ColourProfiles.h"
#include "engine/render/UColors.h"
#include "engine/render/UWater.h"

namespace zk {

bool TerrainSectionsChosen = false;

namespace {

TSectionStore Store;
std::string CurrentSectionsFile;
std::string LastSectionsError;
TPalette16 StorePalette;
// Counts the stores read or freed, so that what was made of an earlier store is not taken for
// this one's.
int64_t StoreGeneration = 0;

// A cursor over the file's bytes. I32 and U16 do not test the length, so the caller asks Has
// first. They copy with memcpy because the one-byte kinds leave later numbers at odd offsets.
struct TSectionReader {
  const std::vector<uint8_t>& bytes;
  size_t at = 0;
  // Were `at` past the end, the unsigned subtraction would wrap to a huge number; the second test
  // rejects that case.
  bool Has(size_t n) const { return bytes.size() - at >= n && at <= bytes.size(); }
  int32_t I32() {
    int32_t v;
    std::memcpy(&v, bytes.data() + at, 4);
    at += 4;
    return v;
  }
  uint16_t U16() {
    uint16_t v;
    std::memcpy(&v, bytes.data() + at, 2);
    at += 2;
    return v;
  }
};


// Every block the view needs, as display colours (56 x 48, whatever its encoding) and, for the
// blocks with a water plane, as depth words: made on first use and kept while the palette's colours
// stay as they were, so that drawing a section is copying rows.
struct TDecodedBlocks {
  std::vector<std::vector<uint16_t>> colours, depths;
  std::vector<uint16_t> seen;
  int64_t generation = -1;
  // Drops all decoded planes together when the store or one of the 256 colours differs from what
  // they were made of. The starting generation of -1 matches no store, since the counter begins at
  // 0 and only rises.
  void Check(const uint16_t* pal) {
    if (generation != StoreGeneration || colours.size() != Store.blocks.size() || seen.size() != 256 ||
        !std::equal(seen.begin(), seen.end(), pal)) {
      seen.assign(pal, pal + 256);
      generation = StoreGeneration;
      colours.assign(Store.blocks.size(), {});
      depths.assign(Store.blocks.size(), {});
    }
  }
  // The kind without its high bit is the encoding: 1 has a byte per pixel, 2 halves the width, 3
  // halves both directions. In encoding 3, pixel (5, 7) reads row 7 / 2 = 3, at byte 84, and
  // column 5 / 2 = 2, so byte 86. The pointer holds until Check next resets the planes.
  const uint16_t* Colours(int32_t block, int kind, const uint16_t* pal) {
    std::vector<uint16_t>& out = colours[size_t(block)];
    if (out.empty()) {
      const uint8_t* src = Store.blocks[size_t(block)].data();
      const int enc = kind & 0x7F;
      out.resize(size_t(kSectionW) * kSectionH);
      for (int y = 0; y < kSectionH; ++y) {
        const uint8_t* row = enc == 1 ? src + y * 56 : enc == 2 ? src + y * 28 : src + (y / 2) * 28;
        for (int x = 0; x < kSectionW; ++x) out[size_t(y * kSectionW + x)] = pal[enc == 1 ? row[x] : row[x / 2]];
      }
    }
    return out.data();
  }
  // For kind 0x81 only: its water plane follows a full colour plane of 56 * 48 = 2688 bytes.
  // Smaller encodings would put it elsewhere, so the caller tests the kind first.
  const uint16_t* Depths(int32_t block) {
    std::vector<uint16_t>& out = depths[size_t(block)];
    if (out.empty()) {
      const uint8_t* plane = Store.blocks[size_t(block)].data() + 2688;
      out.resize(size_t(kSectionW) * kSectionH);
      for (int i = 0; i < kSectionW * kSectionH; ++i) out[size_t(i)] = WaterPlaneDepth(plane[i]);
    }
    return out.data();
  }
};
TDecodedBlocks Decoded;

// A layer pixel of a floating layer at view position (x, y).
inline size_t Wrap(int64_t v, int32_t n) {
  // The remainder takes the sign of v, so a negative one is moved up by n: -3 with n = 10 gives 7.
  const int64_t m = v % n;
  return size_t(m < 0 ? m + n : m);
}

}  // namespace

const TSectionStore& TerrainSections() { return Store; }

// The colour sizes are 56 * 48, 28 * 48 and 28 * 24 bytes. The high bit adds a water plane of
// 2688, so 0x83 is 672 + 2688 = 3360.
int SectionBlockSize(uint8_t kind) {
  switch (kind) {
    case 1: return 2688;
    case 2: return 1344;
    case 3: return 672;
    case 0x81: return 5376;
    case 0x82: return 4032;
    case 0x83: return 3360;
    default: return 0;
  }
}

// The file name and the last error stay; ForgetTerrainSections clears those as well.
void FreeTerrainSections() {
  Store.table.clear();
  Store.blocks.clear();
  ++StoreGeneration;
  Store.columns = Store.rows = 0;
  Store.bytes = 0;
  FreeRegisteredPalette(StorePalette);
  Store.palette.clear();
  FreeWaterPaths();
}

void ForgetTerrainSections() {
  FreeTerrainSections();
  CurrentSectionsFile.clear();
  LastSectionsError.clear();
}

bool HasTerrainSections() { return !Store.table.empty() && !StorePalette.empty(); }
const uint16_t* GetTerrainPalette() { return StorePalette.empty() ? nullptr : StorePalette.data(); }
const std::string& TerrainSectionsFile() { return CurrentSectionsFile; }
const std::string& TerrainSectionsError() { return LastSectionsError; }

// Sections are gathered in a local store and moved to the shared one only once the end mark has
// been read. The old store is gone from the start, so a failure at any point leaves no sections.
bool ParseTerrainSections(const std::string& name, const std::vector<uint8_t>& bytes, std::string& error) {
  FreeTerrainSections();
  TSectionReader r{bytes};
  auto fail = [&](const std::string& why) {
    FreeTerrainSections();
    error = "Terrain sections " + name + ": " + why;
    return false;
  };
  if (!r.Has(20)) return fail("the file ends inside its header");
  const int32_t version = r.I32(), sw = r.I32(), sh = r.I32(), columns = r.I32(), rows = r.I32();
  if (version != 1) return fail("version " + std::to_string(version) + " is not 1");
  if (sw != kSectionW || sh != kSectionH)
    return fail("sections of " + std::to_string(sw) + " x " + std::to_string(sh) + " pixels, not 56 x 48");
  // The product is taken in 64 bits so that two large counts cannot overflow. The limit of 65536
  // cells also lets a 16-bit reference name each of them.
  if (columns <= 0 || rows <= 0 || int64_t(columns) * rows > kSectionLimit)
    return fail("a grid of " + std::to_string(columns) + " x " + std::to_string(rows) + " sections is beyond the limits");
  if (!r.Has(512)) return fail("the file ends inside the palette");
  TSectionStore s;
  s.columns = columns;
  s.rows = rows;
  s.table.assign(size_t(columns) * size_t(rows), TSectionEntry{});
  TPalette16 palette(kPaletteEntries, 0);
  for (int i = 0; i < 256; ++i) palette[size_t(i)] = r.U16();
  for (size_t i = 0; i < s.table.size(); ++i) {
    if (!r.Has(1)) return fail("the file ends at section " + std::to_string(i));
    TSectionEntry& e = s.table[i];
    // A kind that is not 4 and has no block size takes no further bytes of its own and keeps block
    // -1, which drawing skips.
    e.kind = r.bytes[r.at++];
    if (e.kind == 4) {
      if (!r.Has(2)) return fail("the file ends inside section " + std::to_string(i));
      e.reference = r.U16();
      // The table already has its full size, so a section may refer to one that comes later in the
      // file.
      if (e.reference >= s.table.size())
        return fail("section " + std::to_string(i) + " refers to section " + std::to_string(e.reference) +
                    ", beyond the " + std::to_string(s.table.size()) + " sections");
    } else if (const int size = SectionBlockSize(e.kind); size > 0) {
      if (!r.Has(size_t(size))) return fail("the file ends inside section " + std::to_string(i));
      e.block = int32_t(s.blocks.size());
      s.blocks.emplace_back(r.bytes.begin() + long(r.at), r.bytes.begin() + long(r.at + size_t(size)));
      s.bytes += size;
      r.at += size_t(size);
    }
    if (!r.Has(4)) return fail("the file ends after section " + std::to_string(i));
    r.I32();
  }
  // A reference must lead to a section with pixels of its own.
  for (size_t i = 0; i < s.table.size(); ++i)
    if (s.table[i].kind == 4 && s.table[s.table[i].reference].kind == 4)
      return fail("section " + std::to_string(i) + " refers to section " + std::to_string(s.table[i].reference) +
                  ", itself a reference");
  if (!r.Has(4)) return fail("the file ends before the end mark");
  r.I32();
  // The file's colours are 565, so a 555 display needs them converted before they are registered
  // or used for decoding.
  if (!IsDisplay565) Pixels565To555(palette.data(), 256);
  Store = std::move(s);
  ++StoreGeneration;
  StorePalette = std::move(palette);
  Store.palette = StorePalette;
  RegisterProfilePalette(StorePalette.data(), 1, 0, "Terrain", 0);
  std::string waterError;
  // The sections are already in place here, so a damaged path table makes `fail` free them again:
  // a file is taken whole or not at all.
  if (!LoadWaterPaths(bytes.data() + r.at, bytes.size() - r.at, waterError)) return fail(waterError);
  return true;
}

// Frees the store itself because a missing file returns before the parser is reached.
bool LoadTerrainSections(const std::string& name, std::string& error) {
  error.clear();
  FreeTerrainSections();
  const auto bytes = GrLoadFile(name);
  if (!bytes) return true;
  if (ParseTerrainSections(name, *bytes, error)) return true;
  GraphicsLog(16, error);
  return false;
}

// The same name is skipped only while its sections are held; after a missing or damaged file it is
// tried again. The name is recorded even when loading failed.
void SetTerrainSectionsFile(const std::string& name) {
  TerrainSectionsChosen = true;
  if (name == CurrentSectionsFile && HasTerrainSections()) return;
  FreeTerrainSections();
  LoadTerrainSections(name, LastSectionsError);
  CurrentSectionsFile = name;
}

uint8_t GetGroundWaterByte(int32_t x, int32_t y) {
  if (!HasTerrainSections()) return 0;
  // The grid starts one section left of and two above the map's origin: (0, 0) becomes (56, 96),
  // which is column 1, row 2.
  const int64_t px = int64_t(x) + 56, py = int64_t(y) + 96;
  // Negative values must go before the division, which rounds toward zero and would put -5 in
  // column 0.
  if (px < 0 || py < 0) return 0;
  const int64_t c = px / kSectionW, r = py / kSectionH;
  if (c >= Store.columns || r >= Store.rows) return 0;
  const TSectionEntry* e = &Store.table[size_t(r * Store.columns + c)];
  if (e->kind == 4) e = &Store.table[e->reference];
  if (e->kind != 0x81 || e->block < 0) return 0;
  // Shifted pixel (60, 100) lies at row 4, column 4 of its section, so byte 2688 + 4 * 56 + 4 =
  // 2916 is read.
  return Store.blocks[size_t(e->block)][size_t(2688 + (py % kSectionH) * kSectionW + px % kSectionW)];
}

// The rectangle is moved into grid pixels to find the sections it touches, and each section is
// then clipped to it in view pixels. Cells without a block leave the layer's pixels and depth as
// they were.
void DrawSections(TLayer* layer, const TRect& rect) {
  if (!HasTerrainSections() || !layer || rect.Right <= rect.Left || rect.Bottom <= rect.Top) return;
  const int32_t ox = ViewOrigin.x + 56, oy = ViewOrigin.y + 96;
  const TRect moved = OffsetRectTo(rect, ox, oy);
  // Rounds down for negative values too: -1 / 56 gives -1, where plain division would give 0.
  auto floorDiv = [](int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
  const int64_t c0 = floorDiv(moved.Left, kSectionW), r0 = floorDiv(moved.Top, kSectionH);
  // These ends are exclusive, so they round up: a right edge of 113 gives 168 / 56 = 3, and
  // columns 0 to 2 are drawn.
  const int64_t c1 = floorDiv(moved.Right + kSectionW - 1, kSectionW), r1 = floorDiv(moved.Bottom + kSectionH - 1, kSectionH);
  const uint16_t* pal = StorePalette.data();
  // Must come before the pieces are built, since it may drop the planes they point into.
  Decoded.Check(pal);
  const bool depth = layer->HasDepth();
  // A row of sections is drawn a pixel row at a time across all its sections, so that the layer's
  // rows are written from left to right; the depth of the sections without a water plane is
  // filled in runs as long as they lie side by side.
  struct TPiece {
    int32_t left = 0, width = 0;  // in view pixels
    int startCol = 0;             // the layer column of `left`
    int32_t lx = 0;               // the first column inside the section
    const uint16_t* colours = nullptr;
    const uint16_t* depths = nullptr;
  };
  thread_local std::vector<TPiece> pieces;
  for (int64_t r = std::max<int64_t>(r0, 0); r < std::min<int64_t>(r1, Store.rows); ++r) {
    const int32_t top = std::max(int32_t(r * kSectionH - oy), rect.Top);
    const int32_t bottom = std::min(int32_t(r * kSectionH - oy + kSectionH), rect.Bottom);
    if (bottom <= top) continue;
    pieces.clear();
    for (int64_t c = std::max<int64_t>(c0, 0); c < std::min<int64_t>(c1, Store.columns); ++c) {
      const int32_t left = std::max(int32_t(c * kSectionW - ox), rect.Left);
      const int32_t right = std::min(int32_t(c * kSectionW - ox + kSectionW), rect.Right);
      if (right <= left) continue;
      const TSectionEntry* e = &Store.table[size_t(r * Store.columns + c)];
      if (e->kind == 4) e = &Store.table[e->reference];
      if (e->block < 0) continue;
      TPiece piece;
      piece.left = left;
      piece.width = right - left;
      // The layer is a ring that starts at its origin: with width 800 and origin 780, view column
      // 30 lands in layer column 10.
      piece.startCol = int(Wrap(int64_t(left) + layer->originX, layer->width));
      // Counts the columns cut off on the left: with ox = 66, section column 1 starts at view
      // column -10, so a piece clipped to 0 begins at its column 10.
      piece.lx = left + ox - int32_t(c * kSectionW);
      piece.colours = Decoded.Colours(e->block, e->kind, pal);
      piece.depths = depth && e->kind == 0x81 ? Decoded.Depths(e->block) : nullptr;
      pieces.push_back(piece);
    }
    if (pieces.empty()) continue;
    int row = int(Wrap(int64_t(top) + layer->originY, layer->height));
    for (int32_t y = top; y < bottom; ++y, row = row + 1 == layer->height ? 0 : row + 1) {
      // All pieces lie in the same row of sections, so one row offset serves them all.
      const size_t from = size_t((y + oy - int32_t(r * kSectionH)) * kSectionW);
      uint16_t* dp = layer->Row(row);
      uint16_t* dz = depth ? layer->ZRow(row) : nullptr;
      // A piece crossing the layer's right edge is drawn as two runs.
      auto put = [&](uint16_t* plane, const TPiece& piece, int n, const uint16_t* src) {
        // With a layer 800 wide and a start at column 780, a 56-pixel piece is written as 20
        // pixels there and 36 from column 0.
        const int firstRun = std::min(n, layer->width - piece.startCol);
        CopyPixelRun(plane + piece.startCol, src, firstRun);
        if (n > firstRun) CopyPixelRun(plane, src + firstRun, n - firstRun);
      };
      auto fill = [&](const TPiece& first, int n) {
        const int firstRun = std::min(n, layer->width - first.startCol);
        // 32 is also what WaterPlaneDepth gives for byte 0, so sections without a water plane
        // match the pixels of byte 0 in those that have one.
        FillPixels16(dz + first.startCol, firstRun, 32);
        if (n > firstRun) FillPixels16(dz, n - firstRun, 32);
      };
      // the sections' rows ahead: a row of sections reads as many blocks as it has pieces
      if (y + kPrefetchRows < bottom)
        for (const TPiece& piece : pieces) {
          // The test against bottom keeps the row ahead inside the same block.
          const uint16_t* ahead = piece.colours + from + size_t(kPrefetchRows * kSectionW + piece.lx);
          PrefetchRun(ahead, false);
          PrefetchRun(ahead + piece.width - 1, false);
        }
      const TPiece* flat = nullptr;  // the first of the flat pieces side by side so far
      int flatWidth = 0;
      for (const TPiece& piece : pieces) {
        put(dp, piece, piece.width, piece.colours + from + size_t(piece.lx));
        if (!dz) continue;
        // Only pieces that touch are joined, so a skipped section ends the run. The joined width
        // stays within the layer's, because `fill` can wrap only once.
        if (!piece.depths && flat && flat->left + flatWidth == piece.left && flatWidth + piece.width <= layer->width) {
          flatWidth += piece.width;
          continue;
        }
        if (flat) fill(*flat, flatWidth), flat = nullptr;
        if (piece.depths) put(dz, piece, piece.width, piece.depths + from + size_t(piece.lx));
        else flat = &piece, flatWidth = piece.width;
      }
      // A run is written only when something ends it, so the last one of the row is still pending
      // here.
      if (flat) fill(*flat, flatWidth);
    }
  }
}

}  // namespace zk
