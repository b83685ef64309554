/*
 * Builds and keeps the ground detail that lies beside the terrain sections: a paletted picture of
 * the whole map, grass tufts and animated ground pictures. The picture is either painted from the
 * hex grid or handed in ready made, and one flag remembers which, because switching the display on
 * repaints only the painted kind. Grass is found and drawn afresh for each rectangle from the node
 * records. Animated items live in a fixed table of slots: a load fills a slot frame by frame
 * through the installed loader, a draw picks the frame from the game tick and then puts the grass
 * back on top. The BMP routines turn 8-bit files into layers and index arrays into files.
 */
#include "engine/render/UGroundImage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <utility>
#include <vector>

#include "engine/foundation/SRound.h"
#include "engine/foundation/UGameState.h"
#include "engine/graphics/Colors.h"
#include "engine/graphics/GrFiles.h"
#include "engine/graphics/SpriteFolders.h"
#include "engine/graphics/UGr.h"
#include "engine/render/ColourProfiles.h"
#include "engine/render/UColors.h"
#include "engine/render/UDirtyRects.h"
#include "engine/render/UTerrainSections.h"
#include "engine/world/RuleTables.h"
#include "engine/world/UHexGeometry.h"
#include "engine/world/U_Map.h"

namespace zk {

std::function<bool(const std::string& name, TLayer256*& frame)> LoadAnimGroundBitmap;

namespace {

TLayer256* Image = nullptr;
TPalette16 ImagePalette;
bool ImageEnabled = false;
// True while the picture is one this code paints from the map; EnableGroundImage may then paint it
// again, while a picture given to SetGroundImage is kept.
bool ImageGenerated = false;
TAnimGroundRecord* AnimSlots[kAnimGroundItemSlots] = {};
// A fixed seed makes the dither repeatable: the same map gives the same picture each time it is
// built.
constexpr uint32_t kGroundImageSeed = 0x6B0D1Au;

// A triangle corner in image pixels, with the node value that is interpolated across the fill.
struct TFillPoint {
  double x, y, v;
};

// Fills by scanlines: the corners are sorted by y, then each row runs from the long edge a-c to
// a-b above the middle corner or b-c from it on. Both ends of a row are filled, so triangles that
// share an edge both write it and the later one stays. The kind must be 1 to 16 for the pixel
// value to fit a byte.
void FillTriangle(TLayer256* img, int kind, TFillPoint a, TFillPoint b, TFillPoint c, TRuntimeRandom& random) {
  if (a.y > b.y) std::swap(a, b);
  if (b.y > c.y) std::swap(b, c);
  if (a.y > b.y) std::swap(a, b);
  auto lerp = [](const TFillPoint& p, const TFillPoint& q, double y, double& x, double& v) {
    // A level edge has no slope to divide by; its first point stands for the whole edge.
    if (q.y == p.y) {
      x = p.x;
      v = p.v;
      return;
    }
    const double t = (y - p.y) / (q.y - p.y);
    x = p.x + (q.x - p.x) * t;
    v = p.v + (q.v - p.v) * t;
  };
  const int y0 = int(a.y), y1 = int(c.y);
  for (int y = std::max(0, y0); y <= y1 && y < img->height; ++y) {
    double xl, vl, xr, vr;
    lerp(a, c, y, xl, vl);
    if (y < b.y)
      lerp(a, b, y, xr, vr);
    else
      lerp(b, c, y, xr, vr);
    int l = int(RoundHalfEven(xl)), r = int(RoundHalfEven(xr));
    double lv = vl, rv = vr;
    // The middle corner may lie on either side of the long edge, so the ends are swapped together
    // with their values.
    if (l > r) {
      std::swap(l, r);
      std::swap(lv, rv);
    }
    uint8_t* row = img->pixels + size_t(y) * size_t(img->pitch);
    for (int x = std::max(0, l); x <= r && x < img->width; ++x) {
      // One random draw is added here and a second is subtracted in GroundImageShade, so the noise
      // spreads to both sides of the interpolated value. A row one pixel wide takes the left
      // value, which avoids dividing by zero.
      const double v = (r == l ? lv : lv + (rv - lv) * double(x - l) / double(r - l)) + random.Random(600) / 100.0;
      const int shade = GroundImageShade(v, random.Random(600));
      // Kind 3 with shade 8 gives 2 * 16 + 8 = 40, the entry CreateGroundImage fills at j = 2, k =
      // 8.
      row[x] = uint8_t((kind - 1) * 16 + shade);
    }
  }
}

TAnimGroundRecord*& AnimSlot(int slot) { return AnimSlots[slot]; }

}  // namespace

int GroundImageShade(double v, int r2) {
  // With r2 = 0, a value of 12 gives 2 + 8 = 10 and a value of 60 gives 18, held at 15.
  return std::clamp(int(RoundHalfEven((v - r2 / 100.0) / 6.0)) + 8, 0, 15);
}

TLayer256* GroundImage() { return Image; }
const uint16_t* GroundImagePalette() { return ImagePalette.empty() ? nullptr : ImagePalette.data(); }
bool GroundImageEnabled() { return ImageEnabled && Image; }

TLayer256* CreateGroundImage() {
  if (Image) {
    FreeRegisteredPalette(ImagePalette);
    Image->palette = nullptr;
    FreeLayer256(Image);
  }
  if (!CurrentMap) return nullptr;
  const TMapRect& b = CurrentMap->pixelBounds;
  Image = NewLayer256(b.Right - b.Left, b.Bottom - b.Top);
  for (int y = 0; y < Image->height; ++y) std::fill_n(Image->pixels + size_t(y) * size_t(Image->pitch), Image->width, 0);
  ImagePalette.assign(kPaletteEntries, 0);
  for (int j = 0; j < 16; ++j) {
    // Kinds without a definition get black entries.
    const int32_t colour = defgrounds.grounds.Contains(j + 1) ? defgrounds.grounds[j + 1].dummyColor : 0;
    for (int k = 0; k < 16; ++k) {
      // Shade 10 is the full colour, lower shades darken it and higher ones brighten it up to the
      // cap: a channel of 200 becomes 160 at shade 8 and 255 instead of 300 at shade 15.
      const int r = std::min(255, (colour & 0xFF) * k / 10), g = std::min(255, ((colour >> 8) & 0xFF) * k / 10),
                bl = std::min(255, ((colour >> 16) & 0xFF) * k / 10);
      ImagePalette[size_t(j * 16 + k)] = RGBToColor16(uint8_t(r), uint8_t(g), uint8_t(bl));
    }
  }
  // Has to follow the loop above, since the shaded half is made from the 256 colours.
  BuildShadedPaletteHalf(ImagePalette.data());
  RegisterProfilePalette(ImagePalette.data(), 1, 0, "Terrain", 0);
  static constexpr int kAround[6][2] = {{0, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 0}, {-1, -1}};
  TRuntimeRandom random;
  random.Seed = kGroundImageSeed;
  ForEachMapHex([&](int x, int y) {
    int cx = 0, cy = 0;
    HexToNodeXY(x, y, cx, cy);
    // Moves a node from world pixels into image pixels; a node outside the map counts as value 0.
    auto point = [&](int nx, int ny) {
      int sx = 0, sy = 0;
      NodeToScreen(nx, ny, sx, sy);
      const FogNodeRecord* n = NodeAt(nx, ny);
      return TFillPoint{double(sx - b.Left), double(sy - b.Top), double(n ? n->groundImage : 0)};
    };
    const TFillPoint centre = point(cx, cy);
    TFillPoint corner[6];
    for (int i = 0; i < 6; ++i) corner[i] = point(cx + kAround[i][0], cy + kAround[i][1]);
    const int kind = std::clamp<int>(HexAt(x, y).ground, 1, 16);
    // Each hex is a fan of six triangles around its centre node, so the values blend across hex
    // borders while the kind changes sharply there.
    for (int i = 0; i < 6; ++i) FillTriangle(Image, kind, corner[i], corner[(i + 1) % 6], centre, random);
  });
  ImageEnabled = true;
  return Image;
}

// Switching on paints the picture when there is none or when the present one was painted here, so
// a repeated call picks up changes of the map. Switching off only hides it.
void EnableGroundImage(bool on) {
  if (on) {
    if (!Image || ImageGenerated) {
      ImageGenerated = true;
      CreateGroundImage();
      MarkRectDirty(ViewRectInWorld());
    }
  }
  // After a successful build the flag is already set, so the view is not marked a second time.
  if (on != ImageEnabled) {
    ImageEnabled = on;
    MarkRectDirty(ViewRectInWorld());
  }
}

// Takes over the layer: it is freed here when another picture replaces it or by FreeGroundImage.
// It must not be the layer already in use, because that one is freed first. A null image leaves
// the picture switched off.
void SetGroundImage(TLayer256* image, const std::array<uint16_t, 256>& colours) {
  if (Image) {
    FreeRegisteredPalette(ImagePalette);
    Image->palette = nullptr;
    FreeLayer256(Image);
  }
  Image = image;
  ImagePalette.assign(kPaletteEntries, 0);
  std::copy(colours.begin(), colours.end(), ImagePalette.begin());
  BuildShadedPaletteHalf(ImagePalette.data());
  RegisterProfilePalette(ImagePalette.data(), 1, 0, "Terrain", 0);
  ImageGenerated = false;
  ImageEnabled = Image != nullptr;
  MarkRectDirty(ViewRectInWorld());
}

void FreeGroundImage() {
  if (Image) {
    FreeRegisteredPalette(ImagePalette);
    FreeLayer256(Image);
  }
  ImageEnabled = ImageGenerated = false;
  ReleaseAnimGroundItems();
}

// ---- grass ----

void DrawGrass(TLayer* layer, const TRect& rect) {
  if (!CurrentMap || !layer) return;
  TRect grown = rect;
  // Widens the search only, to catch nodes whose area reaches in from the sides or from above; the
  // NodeToRect test below makes the final choice.
  grown.Left -= 10;
  grown.Right += 10;
  grown.Top -= 50;
  const TRect range = ScreenRectToNodeRange(grown);
  const TRect clip = WorldRectToView(rect);
  // The nodes of column i from row Top + (i - Left) / 2 on: those with grass are found a row of
  // nodes at a time (a row lies together in memory, a column of nodes a row's length apart) and
  // drawn column by column, the order in which their pictures overlap.
  thread_local std::vector<std::pair<int, int>> found;
  found.clear();
  const HexGrid& map = *CurrentMap;
  // Column i starts (i - Left) / 2 rows lower than the first one, so the last column decides where
  // the rows end.
  const int rowEnd = std::min<int>(range.Bottom + (range.Right - 1 - range.Left) / 2, map.lastNodeRow + 1);
  for (int row = std::max<int>(range.Top, map.firstNodeRow); row < rowEnd; ++row) {
    // the row's nodes on the map and in the parallelogram
    const int first = std::max({range.Left, range.Left + 2 * (row - range.Bottom + 1), int(map.firstNodeCol), int(map.nodeRowFirstCol[row])});
    // With Left 10, Top 4 and Bottom 8, row 9 holds columns 14 to 21: column 14 spans rows 6 to 9
    // and column 21 begins at row 9.
    const int last = std::min({range.Right - 1, range.Left + 2 * (row - range.Top) + 1, int(map.lastNodeCol), int(map.nodeRowLastCol[row])});
    const FogNodeRecord* nodes = NodeRows[row];
    for (int i = first; i <= last; ++i) {
      const int kind = nodes[i].cover >> 4;
      if (kind != 0 && defgrass.types.Contains(kind)) found.emplace_back(i, row);
    }
  }
  // Pairs sort by column and then by row, which turns the row-wise finds into the drawing order.
  std::sort(found.begin(), found.end());
  SetLayerClipper(layer, clip);
  for (const auto& [i, row] : found) {
    const FogNodeRecord& n = *NodeAt(i, row);
    const int kind = n.cover >> 4;
    if (!RectsIntersect(NodeToRect(i, row), rect)) continue;
    const tdefgrasstype& type = defgrass.types[kind];
    // Trampled grass (a stiffness below half) draws the trampled sets when the kind has them.
    const bool trampled = NodeStiffness(n) < 16 && type.trampledCount > 0;
    const int count = trampled ? type.trampledCount : type.untrampledCount;
    if (count <= 0) continue;
    // Scales the height to one of the growth stages: with 4 stages a height of 70 gives 280 / 128
    // = 2, and 128 would give 4, so it is held at 3.
    const int growth = std::min(count - 1, NodeCoverHeight(n) * count / 128);
    const std::string& setName = trampled ? type.trampled[growth] : type.untrampled[growth];
    TSpriteSlot* slot = FindSpriteSlot("grass\\" + setName);
    if (!slot || !slot->Loaded() || slot->set->Count() <= 0) continue;
    // Pictures count from 1. The two low colour bits wrap around in a smaller set: value 3 in a
    // set of three shows picture 1.
    const uint32_t picture = 1 + uint32_t(n.grassColour & 3) % uint32_t(slot->set->Count());
    const TPic* pic = slot->set->GetPic(picture);
    if (!pic || !pic->IsLoaded()) continue;
    int sx = 0, sy = 0;
    NodeToScreenPos(i, row, sx, sy);
    sx -= ViewOrigin.x;
    sy -= ViewOrigin.y;
    if (!RectsIntersect(pic->GetRect(sx, sy), clip)) continue;
    // The palette of the shade column and the brightness row of the kind's grid.
    const int s = std::max(1, n.shade + 3);
    // Shade 0 and height offset 0 give 20, which is row 2, column 6 of the seven by seven grid.
    // Without a grid entry the slot's own palette stays in use.
    const int number = std::clamp(7 * n.heightOffset + s + 17, 0, 48);
    const uint16_t* table = slot->palette.empty() ? nullptr : slot->palette.data();
    auto grid = GrassGrids.find({kind, trampled ? 2 : 1, growth});
    if (grid != GrassGrids.end() && !grid->second[size_t(number / 7)][size_t(number % 7)].empty())
      table = grid->second[size_t(number / 7)][size_t(number % 7)].data();
    DrawFloatZPic(pic, layer, sx, sy, table, 32);
  }
  ResetLayerClipper(layer);
}

// ---- animated ground ----

std::string AnimGroundFrameName(const std::string& name, int j) {
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos) return {};
  const std::string stem = name.substr(0, dot), ext = name.substr(dot + 1);
  // The last four characters of the stem make way for the number: "water0000.bmp" with j = 12
  // becomes "water0012.bmp". A stem shorter than four is dropped whole.
  const std::string base = stem.size() >= 4 ? stem.substr(0, stem.size() - 4) : std::string();
  char digits[8];
  std::snprintf(digits, sizeof digits, "%04d", j);
  return base + digits + "." + ext;
}

bool DecodeBmp8(const std::vector<uint8_t>& b, TLayer256*& frame, std::string& error) {
  return DecodeBmp8(b, frame, nullptr, error);
}

// Checks everything before it allocates, so `frame` is untouched when the result is false. A null
// `palette` skips the colour table and its checks.
bool DecodeBmp8(const std::vector<uint8_t>& b, TLayer256*& frame, std::array<uint32_t, 256>* palette, std::string& error) {
  auto u16 = [&b](size_t at) { return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8; };
  auto i32 = [&u16](size_t at) { return int32_t(u16(at) | u16(at + 2) << 16); };
  // The readers above have no bounds check; this size test covers every header field read below.
  if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') {
    error = "not a bmp file";
    return false;
  }
  const int32_t offset = i32(10), width = i32(18), rawHeight = i32(22);
  if (u16(28) != 8) {
    error = "not 8 bits bmp!";
    return false;
  }
  if (i32(30) != 0) {
    error = "compressed bmp";
    return false;
  }
  // A height of -2^31 has no positive counterpart: it is refused with the other sizes.
  const int32_t height = rawHeight < 0 ? (rawHeight == INT32_MIN ? 0 : -rawHeight) : rawHeight;
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384 || offset < 54) {
    error = "bmp of " + std::to_string(width) + " x " + std::to_string(rawHeight) + " pixels";
    return false;
  }
  // Rows in the file are padded to a multiple of four bytes: a width of 5 takes 8.
  const size_t stride = (size_t(width) + 3) & ~size_t(3);
  if (size_t(offset) + stride * size_t(height) > b.size()) {
    error = "bmp ends inside its pixels";
    return false;
  }
  if (palette) {
    // The colour table follows the info header; it must end before the pixels.
    const uint32_t infoSize = uint32_t(i32(14)), used = uint32_t(i32(46));
    const uint32_t colours = used == 0 ? 256 : used;
    // Summed in 64 bits so that large header values cannot wrap past the test. A full table after
    // a 40-byte header ends at 14 + 40 + 1024 = 1078.
    if (infoSize < 40 || infoSize > 1024 || colours > 256 || 14 + uint64_t(infoSize) + 4ull * colours > uint64_t(offset)) {
      error = "bmp colour table does not fit";
      return false;
    }
    palette->fill(0);
    for (uint32_t i = 0; i < colours; ++i) {
      const size_t at = 14 + infoSize + 4 * size_t(i);
      (*palette)[i] = uint32_t(b[at + 2]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at]) << 16;
    }
  }
  frame = NewLayer256(width, height);
  for (int y = 0; y < height; ++y) {
    // A positive height means the bottom row comes first: with 3 rows, y = 0 reads file row 2. A
    // negative height means the rows are already top down.
    const size_t src = size_t(offset) + stride * size_t(rawHeight < 0 ? y : height - 1 - y);
    std::copy_n(b.begin() + long(src), width, frame->pixels + size_t(y) * size_t(frame->pitch));
  }
  return true;
}

std::vector<uint8_t> EncodeBmp8(int width, int height, const std::vector<uint8_t>& px) {
  std::array<uint32_t, 256> grey{};
  for (uint32_t i = 0; i < 256; ++i) grey[i] = i | i << 8 | i << 16;
  return EncodeBmp8(width, height, px, grey);
}

void PutLe32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// Fields not set here stay zero, among them the compression field, which DecodeBmp8 requires to be
// zero. The offset must leave room for the 54 header bytes.
std::vector<uint8_t> NewBmpFile(int width, int height, int bits, uint32_t offset, uint32_t pixelBytes) {
  const uint32_t size = offset + pixelBytes;
  std::vector<uint8_t> b(size, 0);
  b[0] = 'B';
  b[1] = 'M';
  PutLe32(b, 2, size);
  PutLe32(b, 10, offset);
  PutLe32(b, 14, 40);
  PutLe32(b, 18, uint32_t(width));
  PutLe32(b, 22, uint32_t(height));
  b[26] = 1;
  b[28] = uint8_t(bits);
  return b;
}

// `px` holds width * height bytes without padding, top row first. Rows are written bottom up, and
// their padding keeps the zeros of the new file.
std::vector<uint8_t> EncodeBmp8(int width, int height, const std::vector<uint8_t>& px, const std::array<uint32_t, 256>& palette) {
  const size_t stride = (size_t(width) + 3) & ~size_t(3);
  const uint32_t offset = 54 + 1024;
  std::vector<uint8_t> b = NewBmpFile(width, height, 8, offset, uint32_t(stride * size_t(height)));
  PutLe32(b, 46, 256);
  for (size_t i = 0; i < 256; ++i) {
    b[54 + i * 4] = uint8_t(palette[i] >> 16);
    b[55 + i * 4] = uint8_t(palette[i] >> 8);
    b[56 + i * 4] = uint8_t(palette[i]);
  }
  for (int y = 0; y < height; ++y)
    std::copy_n(px.begin() + long(size_t(y) * size_t(width)), width, b.begin() + long(offset + stride * size_t(height - 1 - y)));
  return b;
}

// Replaces whatever the slot held. Frames load in order from number 0 until one is missing or the
// table is full; with none loaded the record stays, has size 0 and draws nothing.
void LoadAnimGroundItem(int slot, const std::string& name, int32_t x, int32_t y, bool oldScale) {
  if (slot < 0 || slot >= kAnimGroundItemSlots) return;
  ScaleMapCoords(x, y, oldScale);
  TAnimGroundRecord*& rec = AnimSlot(slot);
  if (rec) {
    for (TLayer256*& f : rec->frames) FreeLayer256(f);
    delete rec;
  }
  rec = new TAnimGroundRecord();
  rec->name = name;
  int j = 0;
  while (j < kAnimGroundFrames && LoadAnimGroundBitmap) {
    const std::string file = AnimGroundFrameName(name, j);
    TLayer256* frame = nullptr;
    if (file.empty()) break;
    // A damaged frame ends the item's frames; the frames before it stay, the reason is logged.
    try {
      if (!LoadAnimGroundBitmap(file, frame) || !frame) break;
    } catch (const std::exception& e) {
      GraphicsLog(16, file + ": " + e.what());
      break;
    }
    FreeLayer256(rec->frames[j]);
    rec->frames[j++] = frame;
  }
  rec->frameCount = j;
  rec->currentFrame = 0;
  // The first frame gives the size of the whole item.
  rec->width = j > 0 ? rec->frames[0]->width : 0;
  rec->height = j > 0 ? rec->frames[0]->height : 0;
  rec->x = x;
  rec->y = y;
}

void ReleaseAnimGroundItems() {
  for (TAnimGroundRecord*& rec : AnimSlots) {
    if (!rec) continue;
    for (TLayer256*& f : rec->frames) FreeLayer256(f);
    delete rec;
    rec = nullptr;
  }
}

// Clearing the flag makes the next RebuildGround forget its terrain sections.
void FreeAnimGroundAndReset() {
  ReleaseAnimGroundItems();
  TerrainSectionsChosen = false;
}

const TAnimGroundRecord* AnimGroundItem(int slot) {
  return slot >= 0 && slot < kAnimGroundItemSlots ? AnimSlots[slot] : nullptr;
}

// Tick 100 with 5 frames gives 14 mod 5 = 4. A negative remainder is shifted up, so the result is
// a valid index for any tick.
int AnimGroundFrameAt(int32_t tick, int32_t frameCount) {
  if (frameCount <= 0) return 0;
  const int32_t f = (tick / 7) % frameCount;
  return f < 0 ? f + frameCount : f;
}

// DrawGroundLayer calls this after its dirty rectangles, so the item is pasted over ground that is
// already finished.
void DrawAnimGroundItem(TLayer* layer, int slot, int32_t tick) {
  TAnimGroundRecord* rec = slot >= 0 && slot < kAnimGroundItemSlots ? AnimSlots[slot] : nullptr;
  const uint16_t* palette = GetTerrainPalette();
  if (!rec || rec->frameCount == 0 || !layer || !palette) return;
  rec->currentFrame = AnimGroundFrameAt(tick, rec->frameCount);
  TRect r{rec->x, rec->y, rec->x + rec->width, rec->y + rec->height};
  if (!RectIntersectsView(r)) return;
  ClipRectToView(r);
  SetLayerClipper(layer, WorldRectToView(r));
  // The offset comes from the item's own corner, not the clipped rectangle, so a partly hidden
  // frame keeps its place: an item at x = 100 seen from 120 starts at its column 20.
  PasteLayer256ToLayerClipXY(ViewOrigin.x - rec->x, ViewOrigin.y - rec->y, rec->frames[rec->currentFrame], palette, layer);
  ResetLayerClipper(layer);
  // The paste has covered the tufts in this rectangle, so they are drawn again above it.
  DrawGrass(layer, r);
  MarkObjectRectDirty(r);
}

}  // namespace zk
