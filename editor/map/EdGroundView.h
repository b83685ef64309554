// The map view's ground after edits. The map's own ground picture (its terrain sections) shows the
// ground as the map was loaded; a hex whose ground type or corner heights the designer changed
// since is drawn over it with the textured cell fill, in the shaded pattern of its ground type,
// slope step and uphill side. In dummy ground mode, and on a map without a ground picture of its
// own (a new or resized one), every hex is drawn so.
#pragma once
#include <cstdint>

#include "engine/graphics/Geometry.h"
#include "engine/graphics/Layers.h"

namespace zk::editor {

// Takes the current map's ground types and node heights as the ones its ground picture shows.
void RememberMapGround();
// True when the hex's ground type or one of its seven node heights differ from what was
// remembered, or the map's shape changed since.
bool HexGroundEdited(int column, int row);
// Every hex is drawn with the cell fill (dummy ground mode, a map without its own ground picture).
bool WholeGroundFromCells();
// The pattern slot of the hex's ground type, slope step (1..6) and uphill side, the flat pattern
// of its type on level ground; 0 when the type has none.
int DummyGroundPattern(int column, int row);
// The cells of the hexes to draw inside a rectangle of view pixels of the floating ground layer.
void DrawEditedGround(TLayer* ground, const TRect& viewRect);
// Loads the shaded patterns when none are loaded yet and joins DrawEditedGround to the ground pass.
void JoinEditedGroundDrawing();

}  // namespace zk::editor
