/*
 * Takes a snapshot of one chosen number per map hex and paints those numbers as tiny digits
 * through a pixel callback. ComputeHexInfoValues fills the grid; reading and drawing only look
 * into it, so later map edits show up only after another compute. Until the first compute the grid
 * is empty, which readers take as 0 and the drawing as nothing to show.
 */
#include "editor/map/EdHexInfo.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/foundation/UGameState.h"
#include "engine/graphics/Colors.h"
#include "engine/graphics/Geometry.h"
#include "engine/world/UMoveData.h"
#include "engine/world/U_Map.h"

namespace zk::editor {
namespace {

std::vector<int32_t>& Values() {
  static std::vector<int32_t> v;
  return v;
}
// The kind of the latest compute; a request outside the valid kinds, such as -1, falls back to it.
int LastKind = 0;

int InfoValueOf(int kind, int c, int r, int direction) {
  const HexRecord& h = HexAt(c, r);
  const int d = direction >= 0 && direction <= 6 ? direction : 6;
  switch (kind) {
    case 0: return h.blockFlags;
    case 1: return HexMoveCost(c, r, d);
    case 2: return h.grassMix;
    case 3: return h.height;
    case 4: return h.environment ? h.environment->type : 0;
    case 7: return HexStepCost(c, r, d, 1);
    case 8: return HexStepCost(c, r, d, 2);
    case 9: return h.nearUnitDirs;
    case 10: return h.ground;
    case 11: return h.slope;
    case 12: return h.occupancy;
    // Here the argument is a side, so the raw value is clamped to 0..8; d would turn sides 7 and 8
    // into 6.
    case 13: return h.sightCount[std::clamp(direction, 0, 8)];
    case 16: return h.drawnFog;
    case 17: return h.zone;
    case 18: return h.spotCount;
    default: return 0;
  }
}

// Digits 0-9 and A-F, five rows of three bits each.
constexpr uint8_t kGlyphs[16][5] = {{7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7},
                                    {5, 5, 7, 1, 1}, {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 1, 1},
                                    {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7}, {2, 5, 7, 5, 5}, {6, 5, 6, 5, 6},
                                    {7, 4, 4, 4, 7}, {6, 5, 5, 5, 6}, {7, 4, 6, 4, 7}, {7, 4, 6, 4, 4}};

}  // namespace

int HexInfoNumberMode = -1;

void ComputeHexInfoValues(int kind, int direction) {
  if (kind < 0 || kind >= kHexInfoKindCount) kind = LastKind;
  LastKind = kind;
  auto& values = Values();
  // Zeroed before the map is checked, so hexes off the map, or the whole grid without a map, read
  // as 0 instead of keeping the previous kind's numbers.
  values.assign(size_t(kMaxHexCols) * size_t(kMaxHexRows), 0);
  if (!CurrentMap) return;
  ForEachMapHex([&](int c, int r) { values[size_t(r) * kMaxHexCols + size_t(c)] = InfoValueOf(kind, c, r, direction); });
}

int HexInfoValue(int column, int row) {
  const auto& values = Values();
  if (column < 0 || row < 0 || column >= kMaxHexCols || row >= kMaxHexRows || values.empty()) return 0;
  return values[size_t(row) * kMaxHexCols + size_t(column)];
}

int LastHexInfoKind() { return LastKind; }

void DrawHexInfoValue(const std::function<void(int, int, uint16_t)>& put, int c, int r, int x, int y) {
  if (HexInfoNumberMode < 0 || Values().empty()) return;
  const int value = HexInfoValue(c, r);
  if (value == 0 && !(HexInfoNumberMode & 1)) return;
  std::string text;
  if (HexInfoNumberMode & 2) {
    static const char* const kHex = "0123456789ABCDEF";
    // Only the low byte is shown: 300 (0x12C) prints as 2C.
    text = {kHex[(value >> 4) & 15], kHex[value & 15]};
  } else {
    text = std::to_string(value);
  }
  const uint16_t white = RGBToColor16(255, 255, 255);
  for (size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    const int g = ch >= '0' && ch <= '9' ? ch - '0' : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10 : -1;
    if (g < 0) {  // the minus sign
      for (int dx = 0; dx < 3; ++dx) put(x + int(i) * 4 + dx, y + 2, white);
      continue;
    }
    // In a glyph row 4 is the left pixel and 1 the right, so 6 lights the left and middle ones.
    // Digits advance by 4 pixels, which leaves one free column between them.
    for (int dy = 0; dy < 5; ++dy)
      for (int dx = 0; dx < 3; ++dx)
        if (kGlyphs[g][dy] & (4 >> dx)) put(x + int(i) * 4 + dx, y + dy, white);
  }
}

void DrawHexInfoValues(const std::function<void(int, int, uint16_t)>& put, int firstRow, int lastRow) {
  if (HexInfoNumberMode < 0 || !CurrentMap || Values().empty()) return;
  for (int r = std::max<int>(firstRow, CurrentMap->firstRow); r <= std::min<int>(lastRow, CurrentMap->lastRow); ++r)
    for (int c = CurrentMap->firstCol[r]; c <= CurrentMap->lastCol[r]; ++c) {
      int sx = 0, sy = 0;
      HexToScreen(c, r, sx, sy);
      DrawHexInfoValue(put, c, r, sx - ViewOrigin.x - 4, sy - ViewOrigin.y - 8);
    }
}

}  // namespace zk::editor
