// The pictures of the main window's buttons, drawn by code: the tool palette's sixteen tools, the
// selection panel's nine buttons, the layer panel's eyes and the marker of the edited layer.
#pragma once
#include <QIcon>
#include <QPixmap>

namespace zk::ed {

// The pictogram of the palette's tool `code` (1..16; an empty picture for 8, 9 and others).
QIcon ToolPictogram(int code);
// The pictogram of the selection panel's button `SpeedButtonN` (N 1..9).
QIcon SelectionPanelPictogram(int n);
// An eye, open (the layer is shown) or shut.
QPixmap EyePicture(bool open);
// The small pencil that marks the edited layer's box.
QPixmap ActiveLayerMarker();

}  // namespace zk::ed
