// The editor's one top-level window: the command table in the menu bar, the tool palette, the map
// view in the middle, the layer panel and the tool pages along the bottom.
#pragma once
#include <QMainWindow>
#include <QString>
#include <functional>

class QAction;
class QMenu;
class QWidget;
class QVBoxLayout;

namespace zk::ed {

class IEdMapView;

class TFEdMain : public QMainWindow {
  Q_OBJECT

 public:
  explicit TFEdMain(QWidget* parent = nullptr);
  ~TFEdMain() override;

  // The item of the command table with that object name (its menus included); null when none.
  QAction* Command(const QString& name) const;
  // Runs `handler` when the item `name` is chosen (in place of its default handler). False when
  // the table has no such item.
  bool OnCommand(const QString& name, std::function<void()> handler);

  // The map view's place in the middle of the window. The window does not own the view object;
  // its widget becomes the window's child. Null takes the view away.
  void SetMapView(IEdMapView* view);
  IEdMapView* MapView() const { return mapView_; }
  // The middle area the map view fills.
  QWidget* ScreenPanel() const { return screenPanel_; }

  // The map view reports the hex under the mouse on every move: the status line follows it.
  void HexUnderCursor(int column, int row);
  int CursorColumn() const { return cursorColumn_; }
  int CursorRow() const { return cursorRow_; }
  // Shows an error in the error bar ("Last Error: ...").
  void ShowLastError(const QString& text);

  // The script window (shown by Windows > Vesk Editor Visible); the main window does not own it.
  void SetScriptWindow(QWidget* window);
  QWidget* ScriptWindow() const { return scriptWindow_; }

 private:
  QWidget* screenPanel_ = nullptr;
  QVBoxLayout* screenLayout_ = nullptr;
  QWidget* placeholder_ = nullptr;
  IEdMapView* mapView_ = nullptr;
  QWidget* scriptWindow_ = nullptr;
  int cursorColumn_ = -1, cursorRow_ = -1;
};

}  // namespace zk::ed
