// The object layer's list of the frame: every visible unit composed by its drawer, listed in
// drawing order (from the top of the screen down), and, for every redrawn world rectangle, the
// listed pictures that touch it drawn in three passes (solid, see-through, see-through again
// translucently where mostly hidden).
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/graphics/Geometry.h"
#include "engine/graphics/Layers.h"
#include "engine/render/URegPic.h"
#include "engine/world/UUnitTable.h"

namespace zk {

enum : int32_t { kDrawKindUnit = 1, kDrawKindEnvironment = 2, kDrawKindDeadBody = 3, kDrawKindFlag = 4, kDrawKindSpot = 5 };
// The list is sized for this many pictures a frame and grows beyond it: no visible picture is
// ever left undrawn for want of room.
constexpr int kDrawListLimit = 500;

struct TDrawListEntry {
  bool changed = false, seeThrough = false;
  int32_t kind = 0;
  int32_t key = 0;  // minus the bottom edge of the picture's area
  TRegPic* picture = nullptr;
};

struct TDrawList {
  std::vector<TDrawListEntry> entries;
  bool sorting = false;
};
TDrawList& ObjectDrawList();

// Adds a picture to the frame's list (see the sorting switch); marks its area when it changed.
void AddToDrawList(TRegPic* picture, int32_t kind);
// The object pass's first half: compose every unit and list its picture.
void ComposeObjectLayer(int32_t tick);
// The listed pictures that touch a redrawn world rectangle, into the layer. With the frame's
// see-through pass (`SeeThroughPictureRects`, `DrawSeeThroughShadesInRect`) the shades of the
// see-through pictures wait for every rectangle of the frame, so that each decides from all its
// pixels; without it each rectangle draws them at once.
void DrawObjectsInRect(const TRect& worldRect, TLayer* layer);
// The world rectangles of the listed see-through pictures, their pixel counts set to nought for
// the frame (a picture is shaded where more than half of it is hidden, counted over all of it).
std::vector<TRect> SeeThroughPictureRects();
// The shades of the see-through pictures in a redrawn rectangle, after every rectangle's objects.
void DrawSeeThroughShadesInRect(const TRect& worldRect, TLayer* layer);
// The units of a window of hexes over the view, each visited once (from the hex that holds its
// anchor): rows from view y div 18 - rowsBefore, columns from view x div 28 - colsBefore (shifted
// by half the row, as the hexes are sheared), over width div 28 + extraCols columns and height
// div 18 + extraRows rows.
void ForEachUnitInHexWindow(const TRect& view, int32_t rowsBefore, int32_t colsBefore, int32_t extraCols,
                            int32_t extraRows, const std::function<void(const tclovek*)>& visit);
// The overlay's effects pass over the units of the hex window, at view pixels: the detection mark
// of a unit the viewer does not see (its detection state, 1 biological or 2 siberite, picks the
// logo, 10 pixels over its draw point); a seen vehicle's flames (45 pixels over it) and smoke
// puffs; the animated parts that buildings' registered pictures skip, as depth items.
class TRegBack;
void AddUnitEffectItems(TRegBack& back);
// The logo set of a detection state (nil for none), and the flame picture (1-based, 0 for none)
// of a vehicle that burns: fire counter not 0, at most 250 hit points, not a ridden animal.
const char* DetectionMarkSet(uint8_t state);
int32_t VehicleFlamePicture(const tclovek* vehicle, int32_t frames);
// Marks the union of the two pictures' areas for redrawing (unless unset), frees both and sets
// both references to nil.
void FreeObjectPicturePair(TRegPic*& previous, TRegPic*& current);
// A unit leaves the map: its last area is redrawn without it and its pictures are freed.
void obj_draw_jednotka_opustila_mapu(const tclovek* u);
// What the world tells drawing of a unit: it was put on the map (its picture counts as changed
// at the next frame, so its area is redrawn whatever it shows), and its record is about to be
// freed (its last area is redrawn without it and its pictures and drawing record go at once, so
// that a record made later in the same place starts afresh). Neither touches the unit record.
void UnitPutOnMap(const tclovek* u);
void FreeUnitPictures(const tclovek* u);
// The palette mode the object layer draws a unit with (0 normal, 2 hidden).
uint8_t UnitPaletteMode(const tclovek* u);

}  // namespace zk
