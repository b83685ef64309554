// Click markers: the short animations that run from the point of a click to the hex or unit an
// order aims at. The order switch and the formation move add them; the world drawing advances
// them once a frame step and draws them.
#pragma once
#include "engine/world/UUnitTable.h"

#include <array>
#include <cstdint>

namespace zk {

class TRegBack;

constexpr int32_t kClickMarkerSlots = 100;

struct TClickMarker {
  bool active = false;
  int32_t startX = 0, startY = 0;
  int32_t targetX = 0, targetY = 0;
  int32_t kind = 0;        // 1 green (moves), 2 red (attacks and places), 3 yellow (units)
  int32_t frameCount = 0;  // pictures of the kind's set
  int32_t frame = 0;
};

struct TClickMarkers {
  std::array<TClickMarker, kClickMarkerSlots + 1> slots{};  // 1..100
  int32_t top = 0;
};
TClickMarkers& ClickMarkers();

// The picture set of a marker kind ("misc\kliknahex_g", "_r", "_y") and its number of pictures
// (the loaded set's, else 0).
const char* ClickMarkerSet(int32_t kind);
extern int32_t (*ClickMarkerFrames)(int32_t kind);

// A marker from a click point (map pixels) to a unit's drawn point, or without a unit to the hex's
// screen point; one without a unit is added only on the map. False when it was not added (all 100
// slots busy, or off the map).
bool AddClickMarker(int32_t startX, int32_t startY, int32_t col, int32_t row, const tclovek* unit, int32_t kind);
void AnimateClickMarkers();
void ClearClickMarkers();
// Where a marker is drawn at its frame (map pixels, rounded half to even).
void ClickMarkerPoint(const TClickMarker& m, int32_t& x, int32_t& y);
// The frame's overlay: every running marker past its first frame with its kind's picture, and the
// drag rectangle while a selection is dragged.
void AddCommandOverlayItems(TRegBack& overlay);

}  // namespace zk
