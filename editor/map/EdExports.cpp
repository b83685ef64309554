/*
 * Turns the open map into picture files and fills in the depth bits of the water image. The height
 * and water depth pictures split each hex into six triangles around its centre node and blend the
 * corner values per pixel. The rendered exports let the editor draw layers or the overlay, convert
 * the 16-bit display colours and pass the encoded bytes to WritePicture. The map comes from the
 * shared CurrentMap, and ExportInfoBitmap also borrows the global view and has to put it back.
 * Rendering failures are thrown as std::runtime_error, while the water image functions answer with
 * a bool.
 */
#include "editor/map/EdExports.h"

#include <algorithm>
#include <cmath>

#include "editor/map/EdDrawing.h"
#include "editor/map/EdGroundImage.h"
#include "editor/map/EdMapExports.h"
#include "editor/map/EdHexSets.h"
#include "editor/map/EdMissionFolder.h"
#include "editor/map/EdVehiclePictures.h"
#include "editor/map/EdWaterImage.h"
#include "engine/foundation/SRound.h"
#include "engine/foundation/UGameState.h"
#include "engine/graphics/Colors.h"
#include "engine/graphics/Geometry.h"
#include "engine/graphics/Layers.h"
#include "engine/graphics/UGr.h"
#include "engine/graphics/U_pic2.h"
#include "engine/render/UGroundImage.h"
#include "engine/world/RuleTables.h"
#include "engine/world/UHexGeometry.h"
#include "engine/world/U_Map.h"
#include "platform/display/Display.h"

namespace zk::ed {
namespace {

// Marks a pixel as covered but not yet blended: FillExportTriangle paints it first and looks for
// it afterwards.
constexpr uint32_t kExportBlue = 0x0000FF;
// Node offsets from a hex's centre node to its six corners. Neighbouring entries are neighbouring
// corners, so entries k and (k + 1) % 6 span one triangle with the centre; both arrays must keep
// the same order.
constexpr int kCornerX[6] = {0, 1, 1, 0, -1, -1};
constexpr int kCornerY[6] = {-1, 0, 1, 1, 0, -1};

// Twice the signed area of the triangle a, b, (x, y): 0 on the line through a and b, with opposite
// signs on its two sides. From (0, 0) to (1, 0) the point (0, 1) gives +1. The products are taken
// in 64 bits so that long edges don't overflow.
int64_t Edge(const TExportPoint& a, const TExportPoint& b, int x, int y) {
  return int64_t(b.x - a.x) * (y - a.y) - int64_t(b.y - a.y) * (x - a.x);
}

// The inverse-distance blend of the three corner values at (x, y); a corner's own value on it.
double BlendedValue(const TExportPoint& p0, const TExportPoint& p1, const TExportPoint& p2, int x, int y) {
  const double d0 = std::hypot(x - p0.x, y - p0.y), d1 = std::hypot(x - p1.x, y - p1.y), d2 = std::hypot(x - p2.x, y - p2.y);
  // On a corner the distance is 0 and its weight would be a division by zero, hence the early
  // returns. Elsewhere the nearer corner weighs more: values 10, 20, 30 at distances 1, 2, 2 give
  // (10 + 10 + 15) / (1 + 0.5 + 0.5) = 17.5.
  if (d0 == 0) return p0.value;
  if (d1 == 0) return p1.value;
  if (d2 == 0) return p2.value;
  return (p0.value / d0 + p1.value / d1 + p2.value / d2) / (1 / d0 + 1 / d1 + 1 / d2);
}

// A node that NodeAt doesn't find counts as height 0, so hexes at the rim can still ask for all
// their corners.
int NodeHeight(int c, int r) {
  const FogNodeRecord* n = NodeAt(c, r);
  return n ? n->height : 0;
}

// Places a node in the relief: 7 pixels a column, 8 a row, and each column to the right lies 4
// higher, which makes the node grid's slanted axes into upright hexes. Node (2, 3) lands on x =
// 14, y = 4 * (6 - 2 + 1) = 20.
TExportPoint HeightPoint(int c, int r) {
  return {7 * c, 4 * (2 * r - c + 1), double(NodeHeight(c, r))};
}

// Draws the six triangles of every hex that `hexValue` gives a point function for.
template <typename Point>
void DrawHexTriangles(TRgbPicture& picture, bool water, const std::function<bool(int, int)>& drawn, Point point) {
  ForEachMapHex([&](int column, int row) {
    if (!drawn(column, row)) return;
    int nx = 0, ny = 0;
    HexToNodeXY(column, row, nx, ny);
    // The point function gets the hex as well as the node because a water level belongs to the
    // hex: a node shared by two hexes may have a different value in each.
    const TExportPoint p0 = point(column, row, nx, ny);
    for (int k = 0; k < 6; ++k) {
      const int k2 = (k + 1) % 6;
      FillExportTriangle(picture, p0, point(column, row, nx + kCornerX[k], ny + kCornerY[k]),
                         point(column, row, nx + kCornerX[k2], ny + kCornerY[k2]), water);
    }
  });
}

}  // namespace

bool TRgbPicture::WritePng(const std::string& path) const {
  // The buffer is sized from width and height but filled by pixels.size(), so the two have to
  // agree before the call.
  std::vector<uint8_t> rgb(size_t(width) * size_t(height) * 3);
  for (size_t i = 0; i < pixels.size(); ++i) {
    rgb[3 * i] = uint8_t(pixels[i] >> 16);
    rgb[3 * i + 1] = uint8_t(pixels[i] >> 8);
    rgb[3 * i + 2] = uint8_t(pixels[i]);
  }
  return display::WritePngBytes(path, display::EncodePngRgba(rgb.data(), width, height, false));
}

void FillExportTriangle(TRgbPicture& picture, const TExportPoint& p0, const TExportPoint& p1, const TExportPoint& p2,
                        bool water) {
  // The rectangle is clipped to the picture, so corners may lie outside it; a triangle wholly
  // outside gives an empty range and draws nothing.
  const int x0 = std::max(0, std::min({p0.x, p1.x, p2.x})), x1 = std::min(picture.width - 1, std::max({p0.x, p1.x, p2.x}));
  const int y0 = std::max(0, std::min({p0.y, p1.y, p2.y})), y1 = std::min(picture.height - 1, std::max({p0.y, p1.y, p2.y}));
  // The filled polygon, its outline included.
  const int64_t area = Edge(p0, p1, p2.x, p2.y);
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      const int64_t a = Edge(p1, p2, x, y), b = Edge(p2, p0, x, y), c = Edge(p0, p1, x, y);
      // The sign of the area tells which way round the corners run, so either order fills. With
      // three corners on one line the area is 0 and only pixels on that line pass.
      const bool inside = area >= 0 ? (a >= 0 && b >= 0 && c >= 0) : (a <= 0 && b <= 0 && c <= 0);
      if (inside) picture.At(x, y) = kExportBlue;
    }
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      // Only the high four bits of each channel are compared: red and green below 16, blue at
      // least 240. No blended result can match, since grey has three equal channels and water has
      // green equal to blue, so finished pixels aren't blended again. Edges shared with an earlier
      // triangle were painted blue anew above and take this triangle's values.
      if ((picture.At(x, y) & 0xF0F0F0) != 0x0000F0) continue;
      const double v = BlendedValue(p0, p1, p2, x, y);
      // A channel holds at most 255: higher grounds stay white instead of tinting other channels.
      if (water) {
        const uint32_t g = uint32_t(std::clamp<long>(std::lround(v), 0, 255));
        picture.At(x, y) = g << 8 | g;
      } else {
        const uint32_t g = uint32_t(std::clamp<long>(std::lround(3 * v), 0, 255));
        picture.At(x, y) = g * 0x010101u;
      }
    }
}

TRgbPicture DrawHeightMap() {
  TRgbPicture picture;
  const HexGrid* g = CurrentMap;
  if (!g) return picture;
  // The picture's size comes from the last row of the next to last node column, plus a margin of
  // 30 and 50 pixels. For c = 10 and r = 12 the point is (70, 60) and the picture 100 by 110.
  // Whatever reaches further is clipped by FillExportTriangle.
  const int c = g->lastNodeCol - 1;
  const int r = (c >= 0 && c < kMaxNodeCols ? g->nodeColLastRow[c] : 0) - 1;
  const TExportPoint size = HeightPoint(c, r);
  picture.width = std::max(1, size.x + 30);
  picture.height = std::max(1, size.y + 50);
  picture.pixels.assign(size_t(picture.width) * size_t(picture.height), 0);
  DrawHexTriangles(picture, false, [](int, int) { return true; },
                   [](int, int, int nx, int ny) { return HeightPoint(nx, ny); });
  return picture;
}

TRgbPicture DrawWaterDepthMap(const std::function<int(int, int)>& waterLevel) {
  TRgbPicture picture;
  const HexGrid* g = CurrentMap;
  if (!g) return picture;
  picture.width = std::max(1, g->pixelBounds.Right - g->pixelBounds.Left);
  picture.height = std::max(1, g->pixelBounds.Bottom - g->pixelBounds.Top);
  picture.pixels.assign(size_t(picture.width) * size_t(picture.height), 0);
  // Only hexes whose own ground is below their water level are drawn; the others stay black.
  const auto flooded = [&](int column, int row) { return HexAt(column, row).height < waterLevel(column, row); };
  DrawHexTriangles(picture, true, flooded, [&](int column, int row, int nx, int ny) {
    // A corner above the water counts as depth 0, and depths beyond 31 look alike. Level 20 over a
    // node of height 15 is depth 5, value 255 - 20 = 235; the range is 255 (shallow) down to 131.
    const int depth = std::clamp(waterLevel(column, row) - NodeHeight(nx, ny), 0, 31);
    return TExportPoint{NodeColumnToScreenX(nx, ny) + 56, NodeToScreenY(nx, ny) + 96, double(255 - 4 * depth)};
  });
  return picture;
}

std::string GroundEnvFileName(const std::string& path, const std::string& suffix) {
  const size_t slash = path.find_last_of("/\\");
  const size_t dot = path.find_last_of('.');
  // A dot in front of the last slash belongs to a folder. With "_e", "maps/m1.bmp" becomes
  // "maps/m1_e.bmp", but "maps.v2/m1" becomes "maps.v2/m1_e".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + suffix;
  return path.substr(0, dot) + suffix + path.substr(dot);
}

namespace {

std::string WithForwardSlashes(std::string s) {
  for (char& c : s)
    if (c == '\\') c = '/';
  return s;
}

// Removes every trailing separator. A bare "/" becomes empty, and the "/" the callers append makes
// it the root again.
std::string WithoutTrailingSlash(std::string s) {
  while (!s.empty() && (s.back() == '/' || s.back() == '\\')) s.pop_back();
  return s;
}

// One triangle of the depth pass: every pixel of its bounding rectangle that is water takes the
// inverse-distance blend of the three corner values.
void FillDepthTriangle(editor::TWaterImage& water, const TExportPoint& p0, const TExportPoint& p1, const TExportPoint& p2) {
  const int x0 = std::min({p0.x, p1.x, p2.x}), x1 = std::max({p0.x, p1.x, p2.x});
  const int y0 = std::min({p0.y, p1.y, p2.y}), y1 = std::max({p0.y, p1.y, p2.y});
  for (int y = y0; y <= y1; ++y) {
    // The image lies 56 pixels right of and 96 below the screen coordinates of the corners. Rows
    // and columns are tested one by one because the rectangle isn't clipped beforehand.
    const int64_t row = int64_t(y) + 96;
    if (row < 0 || row >= water.height) continue;
    for (int x = x0; x <= x1; ++x) {
      const int64_t column = int64_t(x) + 56;
      if (column < 0 || column >= water.rowBytes) continue;
      uint8_t& b = water.bytes[size_t(row) * size_t(water.rowBytes) + size_t(column)];
      // Water has bit 7 or bit 6 set; everything else stays as it is.
      if (!(b & 0xC0)) continue;
      const double v = BlendedValue(p0, p1, p2, x, y);
      const uint8_t depth = uint8_t(RoundHalfEven(std::clamp(v, 0.0, 63.0)));
      // The depth takes the low six bits: a blend of 12.4 turns 0x80 into 140 and 0x40 into 12. As
      // bit 6 goes, such a pixel no longer counts as water and keeps the depth of the first
      // triangle that reaches it, while a pixel with bit 7 takes that of the last.
      b = (b & 0x80) ? uint8_t(depth + 128) : depth;
    }
  }
}

// Puts the file name before the reason unless the reason already contains it.
std::string NamingFile(const std::string& file, const std::string& error) {
  return error.find(file) == std::string::npos ? file + ": " + error : error;
}

void WritePicture(const std::string& file, const std::vector<uint8_t>& bytes) {
  WriteFileReplacing(file, std::string(bytes.begin(), bytes.end()));
}

// Display colours as an 8-bit bitmap of their 256 most frequent colours.
std::vector<uint8_t> EncodeReducedBmp8(const std::vector<uint16_t>& pixels, int width, int height) {
  std::vector<uint8_t> indices;
  std::array<uint16_t, 256> palette{};
  editor::ReduceToPalette(pixels, indices, palette);
  std::array<uint32_t, 256> colours{};
  for (size_t i = 0; i < 256; ++i) {
    uint8_t r, g, b;
    Color16ToRGB(palette[i], r, g, b);
    // The bitmap palette takes red in the low byte, the reverse of TRgbPicture's 0xRRGGBB.
    colours[i] = uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16;
  }
  return EncodeBmp8(width, height, indices, colours);
}

TRgbPicture RenderLayers(const editor::TExportLayers& layers) {
  std::vector<uint16_t> pixels;
  int32_t width = 0, height = 0;
  std::string error;
  if (!editor::RenderWholeMap(layers, pixels, width, height, error)) throw std::runtime_error("Export: " + error);
  return RgbPictureOf(pixels, width, height);
}

}  // namespace

const char* const kNoWaterAnimMap = "no water anim map!";

std::string ExportFolder(const std::string& exportPath, const std::string& mission) {
  std::string folder, name;
  SplitMissionPath(mission, folder, name);
  // Only the mission's part gets forward slashes; separators inside the export path stay as given.
  return WithoutTrailingSlash(exportPath) + "/" + WithoutTrailingSlash(WithForwardSlashes(folder));
}

std::string ExportStem(const std::string& exportPath, const std::string& mission) {
  return WithoutTrailingSlash(exportPath) + "/" + WithForwardSlashes(mission);
}

bool ComputeWaterZBuffer(editor::TWaterImage& water) {
  if (water.bytes.empty() || water.rowBytes <= 0) return false;
  const HexGrid* g = CurrentMap;
  // Without a map there are no hexes to measure, which still counts as success.
  if (!g) return true;
  const TMapRect b = g->pixelBounds;
  // Old depths are cleared first, within the map's bounds: a pixel becomes 128 when bit 7 is set,
  // otherwise 64 when bit 6 is set, otherwise 0. This has to precede the triangles, whose depths
  // it would wipe out.
  for (int64_t y = int64_t(b.Top) + 96; y < int64_t(b.Bottom) + 96; ++y) {
    if (y < 0 || y >= water.height) continue;
    uint8_t* row = water.bytes.data() + size_t(y) * size_t(water.rowBytes);
    for (int64_t x = std::max<int64_t>(0, int64_t(b.Left) + 56); x < std::min<int64_t>(water.rowBytes, int64_t(b.Right) + 56); ++x)
      row[x] = (row[x] & 0x80) ? 128 : (row[x] & 0x40) ? 64 : 0;
  }
  for (int r = g->firstRow; r <= g->lastRow; ++r)
    for (int c = g->firstCol[r]; c <= g->lastCol[r]; ++c) {
      if (IsHexOutsideOrUnusable(c, r)) continue;
      const int level = editor::HexWaterLevel(c, r);
      if (HexAt(c, r).height >= level) continue;
      int nx = 0, ny = 0;
      HexToNodeXY(c, r, nx, ny);
      const auto vertex = [&](int x, int y) {
        // The value is the water level plus the depth at the node: level 20 over height 15 gives
        // 40 - 15 = 25. FillDepthTriangle limits the blend to 0..63.
        return TExportPoint{NodeColumnToScreenX(x, y), NodeToScreenY(x, y), double(2 * level - NodeHeight(x, y))};
      };
      const TExportPoint centre = vertex(nx, ny);
      for (int k = 0; k < 6; ++k) {
        const int k2 = (k + 1) % 6;
        FillDepthTriangle(water, centre, vertex(nx + kCornerX[k], ny + kCornerY[k]), vertex(nx + kCornerX[k2], ny + kCornerY[k2]));
      }
    }
  editor::InvalidateWorldView();
  return true;
}

bool LoadWaterAnimMapBytes(const std::vector<uint8_t>& bmp, editor::TWaterImage& water, std::string& error) {
  TLayer256* picture = nullptr;
  if (!DecodeBmp8(bmp, picture, error)) return false;
  editor::TWaterImage loaded;
  // The width counts pairs of bytes: a picture 5 wide gives width 3 and 6 bytes a row, with the
  // spare last byte 0. Rows are copied singly because the picture's pitch may differ from that.
  loaded.width = (picture->width + 1) / 2;
  loaded.height = picture->height;
  loaded.rowBytes = 2 * loaded.width;
  loaded.bytes.assign(size_t(loaded.rowBytes) * size_t(loaded.height), 0);
  for (int y = 0; y < picture->height; ++y)
    std::copy_n(picture->pixels + size_t(y) * size_t(picture->pitch), picture->width,
                loaded.bytes.begin() + std::ptrdiff_t(size_t(y) * size_t(loaded.rowBytes)));
  FreeLayer256(picture);
  // The waves move over before the assignment replaces the whole image. Nothing in water is
  // touched until decoding has succeeded.
  loaded.waves = std::move(water.waves);
  water = std::move(loaded);
  return true;
}

void DrawReferenceMarks(TRgbPicture& picture, bool corners) {
  const auto put = [&picture](int x, int y) {
    // Clipping here lets the marks be drawn on pictures smaller than the marks themselves.
    if (x >= 0 && y >= 0 && x < picture.width && y < picture.height) picture.At(x, y) = 0xFF0000;
  };
  for (int i = 5; i <= 35; ++i) {
    put(20, i);
    put(i, 20);
  }
  if (!corners) return;
  const int w = picture.width, h = picture.height;
  for (int i = 0; i <= 100; ++i) {
    put(i, 0);
    put(0, i);
    put(w - 1 - i, h - 1);
    put(w - 1, h - 1 - i);
  }
}

void WriteRgbBitmap(const std::string& file, const TRgbPicture& picture) {
  WritePicture(file, editor::EncodeBmp24(picture.pixels, picture.width, picture.height));
}

TRgbPicture RgbPictureOf(const std::vector<uint16_t>& pixels, int width, int height) {
  TRgbPicture picture;
  picture.width = width;
  picture.height = height;
  picture.pixels.resize(size_t(width) * size_t(height));
  // Stops at the shorter of the two sizes: missing pixels stay black and surplus ones are ignored.
  for (size_t i = 0; i < picture.pixels.size() && i < pixels.size(); ++i) {
    uint8_t r, g, b;
    Color16ToRGB(pixels[i], r, g, b);
    picture.pixels[i] = uint32_t(r) << 16 | uint32_t(g) << 8 | b;
  }
  return picture;
}

void ExportGroundPictureBitmap(const std::string& file) {
  std::string error;
  // The stored ground image is written directly only when it has its palette too; otherwise the
  // terrain is rendered and reduced to 256 colours.
  if (GroundImage() && GroundImagePalette()) {
    if (!editor::WriteGroundImage256(file, error)) throw std::runtime_error(NamingFile(file, error));
    return;
  }
  std::vector<uint16_t> pixels;
  int32_t width = 0, height = 0;
  if (!editor::RenderWholeMapGround(pixels, width, height, error)) throw std::runtime_error("Export: " + error);
  WritePicture(file, EncodeReducedBmp8(pixels, width, height));
}

void ExportObjectsBitmap(const std::string& file) {
  // Terrain and units are off, so the picture shows grass and environment alone.
  TRgbPicture picture = RenderLayers({false, true, true, false});
  DrawReferenceMarks(picture, false);
  WriteRgbBitmap(file, picture);
}

void ExportInfoBitmap(const std::string& file) {
  const HexGrid* g = CurrentMap;
  if (!g) throw std::runtime_error("Export: no map");
  const TMapRect b = g->pixelBounds;
  const int width = b.Right - b.Left, height = b.Bottom - b.Top;
  if (width <= 0 || height <= 0 || width >= 65536 || height >= 65536) throw std::runtime_error("Export: the map's size");
  const TPointI savedOrigin = ViewOrigin;
  const TSizeW savedSize = ViewSize;
  auto& view = editor::EditorView();
  const bool savedGrid = view.gridVisible;
  // The view is stretched over the whole map with its grid on, so that one rendering fills the
  // overlay with everything.
  ViewOrigin = {b.Left, b.Top};
  ViewSize.width = decltype(ViewSize.width)(width);
  ViewSize.height = decltype(ViewSize.height)(height);
  view.gridVisible = true;
  editor::RenderMapViewBitmap();
  TRgbPicture picture;
  picture.width = width;
  picture.height = height;
  picture.pixels.assign(size_t(width) * size_t(height), 0);
  {
    const editor::TOverlayPicture& overlay = editor::OverlayPicture();
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const uint16_t p = overlay.At(x, y);
        // Overlay value 0 means nothing was drawn there, and the pixel stays black.
        if (!p) continue;
        uint8_t r, gr, bl;
        Color16ToRGB(p, r, gr, bl);
        picture.At(x, y) = uint32_t(r) << 16 | uint32_t(gr) << 8 | bl;
      }
  }
  view.gridVisible = savedGrid;
  ViewOrigin = savedOrigin;
  ViewSize = savedSize;
  // Renders again with the restored view, so the shared overlay matches the screen once more. The
  // picture was copied out above for that reason, and the file is written last so that a failed
  // write finds the view already restored.
  editor::RenderMapViewBitmap();
  DrawReferenceMarks(picture, true);
  WriteRgbBitmap(file, picture);
}

void ExportGroundBitmap(const std::string& file) {
  std::string error;
  if (!editor::WriteGroundImage256(file, error)) throw std::runtime_error(NamingFile(file, error));
}

void ExportAllLayersBitmap(const std::string& file) { WriteRgbBitmap(file, RenderLayers({true, true, true, true})); }

namespace {

// Draws one element into the layer: pass 0 its first picture with the set's colours at depth 32,
// pass 1 the same picture of the set's second picture set as it is.
void DrawGroundEnvElement(TLayer* layer, const ObstacleRecord& element, int pass) {
  if (element.type < 1 || element.type > 100) throw std::runtime_error("Export Ground Env: environment set " + std::to_string(element.type));
  const tdefenviroment& def = defenviroments.sets[element.type];
  if (def.type != 2 && def.type != 3)
    throw std::runtime_error("Export Ground Env: set " + std::to_string(element.type) + " is of kind " + std::to_string(def.type));
  const std::string base = EnvironmentSpriteBase(element.type);
  // The set's pictures are loaded on first use and looked up again afterwards; an element still
  // without a loaded slot is skipped silently.
  if (!base.empty() && !FindSpriteSlot(base)) LoadEnvironmentPicSets(element.type);
  TSpriteSlot* slot = base.empty() ? nullptr : FindSpriteSlot(base);
  if (!slot || !slot->Loaded()) return;
  int x = 0, y = 0;
  HexToScreen(element.x, element.y, x, y);
  // Variant 0 reads as 1. Each variant owns animCount pictures in a row and its first is drawn:
  // with animCount 4, variant 3 uses picture 4 * 2 + 1 = 9.
  const int32_t number = std::max<int32_t>(element.variant, 1);
  if (decltype(def.pictureOffsets)::Contains(number)) {
    x += def.pictureOffsets[number].x;
    y += def.pictureOffsets[number].y;
  }
  x += 56;
  y += 96;
  const uint32_t picture = uint32_t(std::max(def.animCount, 1) * (number - 1) + 1);
  if (pass == 0) slot->set->DrawPicZ(layer, x, y, picture, slot->palette.empty() ? nullptr : slot->palette.data(), 32);
  else if (slot->companion && slot->companion->loaded) slot->companion->DrawPic(layer, x, y, picture, nullptr);
}

// Fills the depth rows with 32, the same depth at which pass 0 draws the elements.
void ClearGroundEnvLayer(TLayer* layer, uint16_t colour) {
  for (int y = 0; y < layer->height; ++y) {
    std::fill_n(layer->Row(y), layer->width, colour);
    std::fill_n(layer->ZRow(y), layer->width, uint16_t(32));
  }
}

// Copies row by row into a vector without gaps, the form RgbPictureOf and EncodeReducedBmp8
// expect.
std::vector<uint16_t> LayerPixels(const TLayer* layer) {
  std::vector<uint16_t> pixels(size_t(layer->width) * size_t(layer->height));
  for (int y = 0; y < layer->height; ++y)
    std::copy_n(layer->Row(y), layer->width, pixels.begin() + std::ptrdiff_t(size_t(y) * size_t(layer->width)));
  return pixels;
}

}  // namespace

void ExportGroundEnv(const std::string& file) {
  const HexGrid* g = CurrentMap;
  if (!g) throw std::runtime_error("Export Ground Env: no map");
  const int width = g->pixelBounds.Right - g->pixelBounds.Left, height = g->pixelBounds.Bottom - g->pixelBounds.Top;
  if (width <= 0 || height <= 0 || width >= 65536 || height >= 65536) throw std::runtime_error("Export Ground Env: the map's size");
  std::vector<const ObstacleRecord*> elements;
  ForEachMapHex([&](int c, int r) {
    const ObstacleRecord* e = HexAt(c, r).environment;
    // Sets without the ground flag are passed over, but a set number outside 1..100 stops the
    // export before a layer or file exists.
    if (e && e->type >= 1 && e->type <= 100 && defenviroments.sets[e->type].ground) elements.push_back(e);
    else if (e && (e->type < 1 || e->type > 100))
      throw std::runtime_error("Export Ground Env: environment set " + std::to_string(e->type));
  });
  TLayer* layer = NewLayerZ(width, height);
  // The layer is a raw pointer, so an exception has to free it before going on to the caller. Both
  // passes share it, cleared in between, and draw the elements in the same order.
  try {
    ClearGroundEnvLayer(layer, RGBToColor16(0, 0, 255));
    for (const ObstacleRecord* e : elements) DrawGroundEnvElement(layer, *e, 0);
    WriteRgbBitmap(GroundEnvFileName(file, "_e"), RgbPictureOf(LayerPixels(layer), width, height));
    ClearGroundEnvLayer(layer, 0xFFFF);
    for (const ObstacleRecord* e : elements) DrawGroundEnvElement(layer, *e, 1);
    WritePicture(GroundEnvFileName(file, "_s"), EncodeReducedBmp8(LayerPixels(layer), width, height));
  } catch (...) {
    FreeLayer(layer);
    throw;
  }
  FreeLayer(layer);
}

}  // namespace zk::ed
