// The map view of the main window: the tool palette, the map picture drawn by the game's world
// frame into a 16-bit image (row pointers over its scan lines) with the two scroll bars, and the
// layer panel with the seven layers' boxes and eyes. It routes the mouse (with Shift, Alt and Ctrl)
// and the wheel to the editor, and fills the main window's map-view place.
#pragma once
#include <QImage>
#include <QWidget>
#include <array>
#include <functional>
#include <string>

#include "editor/ui/EdMapViewSlot.h"

class QAbstractButton;
class QButtonGroup;
class QGroupBox;
class QScrollBar;
class QTimer;
class QToolButton;

namespace zk {
struct TWinBuf;
}

namespace zk::ed {

// The widget the world is painted in (object name "GameImage").
// A 16-bit picture of the display's pixel format and the drawing rows over its scan lines (the
// caller frees them with FreeWinBuf before the picture goes).
TWinBuf* NewViewPicture(QImage& picture, int width, int height);

class TMapImage : public QWidget {
  Q_OBJECT

 public:
  explicit TMapImage(QWidget* parent);
  QImage picture;
  std::function<void(QMouseEvent*, int kind)> onMouse;  // kind 0 press, 1 move, 2 release
  std::function<void()> onLeave;                         // the mouse left the picture

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override { Forward(e, 0); }
  void mouseMoveEvent(QMouseEvent* e) override { Forward(e, 1); }
  void mouseReleaseEvent(QMouseEvent* e) override { Forward(e, 2); }
  void leaveEvent(QEvent*) override {
    if (onLeave) onLeave();
  }

 private:
  void Forward(QMouseEvent* e, int kind) {
    if (onMouse) onMouse(e, kind);
  }
};

class TEditorMapView : public QWidget, public IEdMapView {
  Q_OBJECT

 public:
  explicit TEditorMapView(QWidget* parent = nullptr);
  ~TEditorMapView() override;

  QWidget* Widget() override { return this; }
  bool ClickHex(int column, int row, Qt::KeyboardModifiers modifiers) override;
  bool DragHex(int column1, int row1, int column2, int row2) override { return DragHexWith(column1, row1, column2, row2, {}); }
  bool DragHexWith(int column1, int row1, int column2, int row2, Qt::KeyboardModifiers modifiers) override;
  bool PressHex(int column, int row, bool down, Qt::KeyboardModifiers modifiers) override;

  // Opens a mission's map in edit mode (the game's loader, the fog off); false with the error.
  bool OpenMission(const std::string& name, std::string& error);
  // The same with the mission a loader gives (a campaign save's next mission, say): the mission
  // the loader read is the open map.
  bool OpenLoadedMission(const std::function<void()>& load, std::string& error);
  // Makes an empty map of width x height hexes in edit mode; false with the error.
  bool NewMap(int width, int height, std::string& error);
  bool HasMap() const;
  // The hex under the mouse, reported on every move over the map.
  std::function<void(int column, int row)> onHexUnderCursor;
  // An error of a tool, for the error bar.
  std::function<void(const QString&)> onError;
  // After the edited layer or a layer's visibility changed (the window's Layers items follow).
  std::function<void()> onLayersChanged;
  // After a click of the active tool on the map (the tool pages show what it changed).
  std::function<void()> onToolClick;

  // Inside the main window: its scroll bars, tool palette and layer panel (found by their object
  // names) take the place of the view's own, which are hidden.
  void AdoptWindowControls(QWidget* window);
  // Gives the minimap window its picture, the view's frame and the moves of the view.
  void JoinMinimapWindow();

  // Draws the world frame into the picture and shows it.
  void Redraw();
  void DrawNow() override;
  // Back from game mode: the view's own size and drawing again, redrawn.
  void ReturnToEditView();
  void ScrollViewByPercent(int direction, int percent);
  void CenterViewOnHex(int column, int row);
  // A focus command's hex blinks for the next 30 passes of edit mode: BlinkStep counts a pass and
  // draws the view, which shows a lime ring around the hex on every other pass (however often the
  // view is drawn between two passes).
  void BlinkHex(int column, int row);
  void BlinkStep();
  void SetActiveLayer();
  QImage Picture() const;

 protected:
  void resizeEvent(QResizeEvent*) override;
  void wheelEvent(QWheelEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void LayOut();
  // Loads the game data once, makes the map and shows it in edit mode; false with the error.
  bool EnterEditMode(const std::function<void()>& makeMap, std::string& error);
  void SyncScrollBars();
  void RebuildBuffer();
  void Mouse(int kind, Qt::MouseButton button, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods, QPoint at);
  void ToolClick(int button, uint32_t shift, int32_t x, int32_t y);
  void ToolDrag(uint32_t shift, int32_t x, int32_t y);
  bool HexPoint(int column, int row, QPoint& at);
  // The status line's hex under the mouse, reported when it changed ((-1, -1): none of the map).
  void ReportHexUnderCursor(int column, int row);
  // The mouse cursor of the active tool over the picture.
  void ShowToolCursor();

  QWidget* tools_ = nullptr;
  QButtonGroup* toolGroup_ = nullptr;
  std::array<QToolButton*, 17> toolButtons_{};
  QWidget* screen_ = nullptr;
  TMapImage* image_ = nullptr;
  QScrollBar* scrollH_ = nullptr;
  QScrollBar* scrollV_ = nullptr;
  QWidget* gapFiller_ = nullptr;
  QWidget* layers_ = nullptr;
  std::array<QGroupBox*, 8> layerBoxes_{};
  std::array<QToolButton*, 8> layerEyes_{};
  QWidget* activeMark_ = nullptr;
  QTimer* editTimer_ = nullptr;
  zk::TWinBuf* rows_ = nullptr;
  int blinkCounter_ = 0, blinkColumn_ = 0, blinkRow_ = 0;
  // The ring of the last pass: drawn over every frame until the next pass.
  bool blinkRing_ = false;
  void DrawBlinkRing();
  bool syncing_ = false;
  bool dragging_ = false;
  int lastColumn_ = -1, lastRow_ = -1;
  bool adopted_ = false;
  std::array<QWidget*, 8> windowBoxes_{};
  std::array<QWidget*, 8> windowEyes_{};
  QWidget* windowActive_ = nullptr;
  void ConnectScrollBar(QScrollBar* bar);
};

}  // namespace zk::ed
