// The place in the main window where the map view sits. The map view widget fills this interface;
// the scripted driver's "hex" and "drag-hex" lines and the main window reach the map through it.
#pragma once
#include <Qt>

class QWidget;

namespace zk::ed {

class IEdMapView {
 public:
  virtual ~IEdMapView() = default;
  // The widget shown in the main window's middle.
  virtual QWidget* Widget() = 0;
  // A left click on the hex (column, row) with the given modifiers, as a mouse press and
  // release over that hex would give. False when the hex is not on the shown map.
  virtual bool ClickHex(int column, int row, Qt::KeyboardModifiers modifiers) = 0;
  // A left-button drag from one hex to another. False when either hex is not on the map.
  virtual bool DragHex(int column1, int row1, int column2, int row2) = 0;
  // The same drag with modifiers held (a view without them drags without).
  virtual bool DragHexWith(int column1, int row1, int column2, int row2, Qt::KeyboardModifiers) {
    return DragHex(column1, row1, column2, row2);
  }
  // The left button pressed (down) or released over the hex, as the mouse would; the driver's
  // "hold-hex" line waits between the two. False when the hex is not on the map.
  virtual bool PressHex(int, int, bool, Qt::KeyboardModifiers) { return false; }
  // The view's frame drawn now, as the edit-mode timer draws it (nothing without a shown map).
  virtual void DrawNow() {}
};

}  // namespace zk::ed
