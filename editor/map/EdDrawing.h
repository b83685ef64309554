// The editor's map drawing: the game's world frame drawn for the map view, pasted into the view's
// 16-bit picture (row pointers over the view's image) 1:1, shrunk, or as the depth view; the
// editor's overlay picture over it; the layer operations the editor adds to the engine's layers;
// the pixel under the mouse; the outline of a hex on the screen.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/graphics/Geometry.h"
#include "engine/graphics/Layers.h"
#include "engine/graphics/WinBuf.h"
#include "engine/render/URegPic.h"

namespace zk::editor {

// The seven edit layers: 1 height, 2 terrain, 3 grass, 4 environment, 5 units, 6 info, 7 water.
constexpr int kEditLayerCount = 7;
struct TEditorViewState {
  int activeLayer = 2;
  std::array<bool, kEditLayerCount + 1> layerVisible = {false, true, true, true, true, true, true, false};
  int viewZoom = 1;
  bool fullRedrawRequested = false;
  bool viewRedrawRequested = false;
  bool zBufferViewOn = false;
  bool gameInfoOverlayOn = false;
  bool gridVisible = false;
};
TEditorViewState& EditorView();
// Copies the layer flags into the world frame's switches (terrain, grass, environment, units).
void ApplyLayerVisibility();

void InvalidateWorldView();  // the whole world and the overlay at the next frame
void RequestViewRedraw();    // the overlay only
// One frame of the world through the game's world frame, zoom 1, the view clamped to the map.
void DrawEditorWorldFrame();
void RedrawWorldNow();
// The world layer into the view's picture: the depth view, or 1:1 (zoom 1), or point-sampled
// (zoom 2, 4); then, in edit mode with the info or water layer shown, the overlay picture.
void PasteWorldToView(TWinBuf* target);
// The performance meters (drawing, game tick, presentation) drawn over the view's picture at the
// places the game screen shows them; nothing while the meters are hidden.
void PasteMetersToView(TWinBuf* target);
// Set-up on a new map: the colour tables of the world frame, the overlay picture.
void PrepareEditorWorldDrawing();

// The key I in game mode (shift byte 1 Shift, 2 Alt, 4 Ctrl): with Shift, Ctrl or Alt the info
// layer shows in the game's picture with the numbers of the kind of map data the developer panel
// keeps under "DXILCB1", "DXILCB2" or "DXILCB3" (the hex's own direction); alone it is switched
// on or off. False in edit mode (the key is not taken).
bool GameModeInfoKey(uint8_t shift);
// The game-mode info layer as an item of the game frame's overlay (the game's picture keeps the
// pixels under it for the next frame); nothing in edit mode or while the layer is off.
void AddGameModeInfoLayer(TRegBack& overlay);

struct TMapPixelInfo {
  uint16_t depth = 0;
  uint8_t red = 0, green = 0, blue = 0;
  int32_t ground = 0;
};
TMapPixelInfo GetMapPixelInfo(int32_t x, int32_t y);
// The screen rectangle of a hex from its corner heights, relative to the view.
TRect HexScreenOutline(int column, int row);
bool RectHasEvenEdges(const TRect& r);

// The editor's layer operations. A missing layer or window, or a window too small, raises
// ELayerException with the message named.
uint16_t LayerGetZ(const TLayer* layer, int x, int y);
TRect LayerClipAsRect(const TLayer* layer);
void PasteLayerZToWin(const TLayer* layer, TWinBuf* win, uint16_t bias);
void PasteLayerToWinLUT(const TLayer* layer, TWinBuf* win, const uint16_t* table);
// Each window pixel p becomes one byte 31 + 2 x (31 - (p and 31)); (that + 1) or 128 when the top
// bit of p is clear.
void PasteWinToByteLayer(const TWinBuf* win, TLayer* layer);
void LayerZoomOut2x(const TLayer* layer, TWinBuf* win);
void LayerZoomOut4x(const TLayer* layer, TWinBuf* win);

// The editor's overlay picture: the view with 40 pixels on each side, 100 above and 100 below
// (the view's pixel (0, 0) is the picture's (40, 100)), 0 where it is clear. Drawn in passes over
// the visible hexes: the grid (info layer and grid shown), the water outlines (water layer shown),
// then with the info layer shown the selection, area tints, unreachable marks, the developer
// panel's numbers, the range marks and the "NO BASE" labels.
struct TOverlayPicture {
  int32_t width = 0, height = 0;
  int32_t originX = 0, originY = 0;  // the view origin it was drawn for
  // The hexes walked: rows firstRow..firstRow + rows, in row r the columns from
  // (r + 1) / 2 + firstColumn on, columns + 1 of them.
  int32_t firstRow = 0, firstColumn = 0, rows = 0, columns = 0;
  std::vector<uint16_t> pixels;
  // For each row, the columns [first, end) that hold anything (first = end when none).
  std::vector<std::pair<int32_t, int32_t>> spans;
  // The pixel over view pixel (x, y); 0 outside the picture.
  uint16_t At(int x, int y) const;
};
TOverlayPicture& OverlayPicture();
// The overlay's colour of a range mark of the Create Unit tool: 1 partly seen 0x0FFF, 2 fully
// seen 0xFFF8, 4 and 16 (in range with a line of fire, the inner base ring) 0xF800, 8 and 32
// 0x001F; 0 for none.
uint16_t RangeMarkColour(uint8_t mark);
void RenderMapViewBitmap();
// The grid's slope mark of a hex around its unraised centre (cx, cy) in overlay pixels: from the
// middle of the uphill side to the middle of the opposite one, raised by the corner heights when
// heights are shown; white flat, else by steepness silver (1, 2), orange (3, 4) or a red double
// line (5 and more). No lines for a hex without a slope direction or of steepness 0.
struct TSlopeMark {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  uint16_t colour = 0;
  int lines = 0;
};
void SlopeMarkLine(int column, int row, int cx, int cy, bool heightsShown, TSlopeMark& mark);
// The overlay over a window of the view's size: picture pixel (40, 100) lands on the window's
// first pixel, rows and columns are clipped to both, and pixels of value 0 are left as they are.
void PasteEditorMapPicture(TWinBuf* target);

}  // namespace zk::editor

namespace zk::editor {

// The overlay drawn over the whole map at once, grid shown, as 0xRRGGBB pixels of the map's pixel
// size with the red reference marks: a cross at (20, 20), lines along the top and left edges from
// the top-left corner and along the bottom and right edges from the bottom-right corner. The view
// is restored afterwards. False without a map.
bool DrawMapBitmap(std::vector<uint32_t>& pixels, int& width, int& height);
// The same written as a 24-bit bitmap file; false with the reason when it cannot be written.
bool ExportMapBitmap(const std::string& path, std::string& error);

}  // namespace zk::editor
