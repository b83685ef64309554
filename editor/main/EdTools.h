// What a click of the active tool does on the map in edit mode: the selection tools and the hex
// tools of the palette (raise, lower, delete grass). The tools of the unit, environment, grass and
// wand pages are their pages' own.
#pragma once
#include <cstdint>

namespace zk::editor {

// A click at (x, y) in map pixels with the button (1 left, 2 right) and the shift state of the
// map view (EdMapView.h). True when the map or the selection changed (the view is then marked
// for redrawing).
bool EditorMapClick(int button, uint32_t shift, int32_t x, int32_t y);
// The mouse moved to (x, y) with the left button held: the hand selection goes on.
bool EditorMouseDrag(uint32_t shift, int32_t x, int32_t y);

}  // namespace zk::editor
