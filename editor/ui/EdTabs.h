// The widgets of the main window's tool pages: Areas, Unit List, Grass, Units and Environment,
// built into the pages the main window made (found by their object names), and the grass brush
// and grass filter windows. What the pages hold lives in editor/map (EdGrass, EdAreaTab,
// EdUnitTab, EdEnvironment); the widgets show it and change it.
#pragma once
#include <QDialog>
#include <functional>

class QListWidget;
class QSpinBox;

namespace zk::ed {

class TFEdMain;

// What the pages need of the map view.
struct TEditorTabsView {
  std::function<void()> redraw;
  std::function<void(int column, int row)> centreOn;
};

// Builds the pages once, after the main window and its map view exist.
void InstallEditorTabs(TFEdMain& main, TEditorTabsView view);
// After a tool's click on the map or a map loaded: the pages show the world again.
void RefreshEditorTabs();
// A new map was opened: the areas' name counter and active area start afresh.
void EditorTabsMapOpened();

// The composition of the grass brush (form "FGrassBrush").
class TFGrassBrush : public QDialog {
  Q_OBJECT

 public:
  explicit TFGrassBrush(QWidget* parent = nullptr);
  void UpdateComposition();

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  QListWidget *left_ = nullptr, *right_ = nullptr;
  QSpinBox* percent_ = nullptr;
  bool filling_ = false;
};

// The grass filter window (form "FGrassFilter").
QDialog* MakeGrassFilterWindow(TFEdMain& main);

}  // namespace zk::ed
