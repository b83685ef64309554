// The editor's minimap window: the frame of the map view drawn over the engine's minimap picture,
// and a click on the picture moving the view (centred on the point) or handing the point to the
// view as a click.
#pragma once
#include <cstdint>

namespace zk::editor {

struct TMinimapFrame {
  int32_t left = 0, right = 0, top = 0, bottom = 0;
};
// The view's rectangle on a minimap picture of width x height pixels spanning the map's pixel
// rectangle; left and top at least 0, right at most width - 1, bottom at most height - 1.
TMinimapFrame MinimapViewFrame(int32_t width, int32_t height);
// The frame on the minimap picture: on the part the map is drawn in (the minimap's drawn bounds,
// which the clicks read too), kept inside it. Before the map is drawn, on the size of the skin
// element "Minimap" of the current interface look (256 x 200 when the skin has none).
TMinimapFrame MinimapViewFrame();

// A click at (x, y) of the minimap picture. A point outside the drawn part of the picture does
// nothing (false). Otherwise the point becomes a map point by scaling the drawn part onto the map's
// pixel rectangle; with `centre` the view is centred there, else the point goes to the view as a
// mouse event with the flags 16 and then 0.
bool MinimapPointToView(int32_t x, int32_t y, bool centre);

}  // namespace zk::editor
