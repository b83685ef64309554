#include "editor/map/EdMinimap.h"

#include <algorithm>
#include <cmath>

#include "engine/foundation/UGameState.h"
#include "engine/graphics/FontList.h"
#include "engine/render/UMiniMap.h"
#include "engine/session/UGameFrame.h"
#include "engine/ui/UDXControls.h"
#include "engine/ui/UUIDefinitions.h"
#include "engine/world/U_Map.h"

namespace zk::editor {
namespace {

// The map's pixel rectangle the view moves in: the whole map while editing, its inner part in
// game mode.
const TMapRect* MapPixels() {
  if (!CurrentMap) return nullptr;
  return ViewMode ? &CurrentMap->pixelBounds : &CurrentMap->innerPixelBounds;
}

int32_t Scaled(int32_t size, int64_t offset, int64_t extent) {
  return int32_t(std::lround(double(size) * double(offset) / double(std::max<int64_t>(1, extent))));
}

}  // namespace

namespace {

// The view's rectangle on a picture part at (x0, y0) of w x h pixels spanning the map's pixel
// rectangle, kept inside x0..maxX and y0..maxY.
TMinimapFrame FrameOn(int32_t x0, int32_t y0, int32_t w, int32_t h, int32_t maxX, int32_t maxY) {
  TMinimapFrame f;
  const TMapRect* m = MapPixels();
  if (!m || w <= 0 || h <= 0) return f;
  const int64_t mw = int64_t(m->Right) - m->Left, mh = int64_t(m->Bottom) - m->Top;
  f.left = std::max(x0, x0 + Scaled(w, int64_t(ViewOrigin.x) - m->Left, mw));
  f.right = std::min(maxX, x0 + Scaled(w, int64_t(ViewOrigin.x) + ViewSize.width - m->Left, mw));
  f.top = std::max(y0, y0 + Scaled(h, int64_t(ViewOrigin.y) - m->Top, mh));
  f.bottom = std::min(maxY, y0 + Scaled(h, int64_t(ViewOrigin.y) + ViewSize.height - m->Top, mh));
  return f;
}

}  // namespace

TMinimapFrame MinimapViewFrame(int32_t w, int32_t h) { return FrameOn(0, 0, w, h, w - 1, h - 1); }

TMinimapFrame MinimapViewFrame() {
  // The frame is drawn on the part of the picture that shows the map, as the clicks read it.
  const TMiniMapBounds& b = MiniMapBounds();
  const TMapRect* m = MapPixels();
  if (m && b.maxX > b.minX && b.maxY > b.minY) return FrameOn(b.minX, b.minY, b.maxX - b.minX, b.maxY - b.minY, b.maxX, b.maxY);
  int32_t w = kMiniMapWidth, h = kMiniMapHeight;
  if (const TUIParamSet* p = FindUIParameter("Minimap")) {
    const size_t look = size_t(std::clamp(int(InterfaceLook), 0, 9));
    if (look < p->Groups.size() && p->Groups[look].size() >= 4 && p->Groups[look][2] > 0 && p->Groups[look][3] > 0)
      w = p->Groups[look][2], h = p->Groups[look][3];
  }
  return MinimapViewFrame(w, h);
}

bool MinimapPointToView(int32_t x, int32_t y, bool centre) {
  const TMapRect* m = MapPixels();
  const TMiniMapBounds& b = MiniMapBounds();
  if (!m || b.maxX < b.minX || b.maxY < b.minY) return false;
  if (x < b.minX || x > b.maxX || y < b.minY || y > b.maxY) return false;
  const int64_t spanX = std::max(1, b.maxX - b.minX), spanY = std::max(1, b.maxY - b.minY);
  const int32_t mx = m->Left + int32_t(int64_t(x - b.minX) * (int64_t(m->Right) - m->Left) / spanX);
  const int32_t my = m->Top + int32_t(int64_t(y - b.minY) * (int64_t(m->Bottom) - m->Top) / spanY);
  if (centre) {
    ViewOrigin = {mx - ViewSize.width / 2, my - ViewSize.height / 2};
    ClampViewport();
    return true;
  }
  HandleViewWheel(16, mx - ViewOrigin.x, my - ViewOrigin.y, 0);
  HandleViewWheel(0, mx - ViewOrigin.x, my - ViewOrigin.y, 0);
  return true;
}

}  // namespace zk::editor
