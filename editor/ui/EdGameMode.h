// The editor's game mode: the pass of the game timer in both modes, the switches between edit
// and game mode, and the game's display in a window of its own. Game mode runs the open mission
// at the game's pace; back in edit mode the map is the one that was edited before, whatever the
// game did to it.
#pragma once
#include <QImage>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "editor/map/EdGameMode.h"

namespace zk {
struct TWinBuf;
}

namespace zk::ed {

class TFEdMain;
class TEditorMapView;

// The game's display while the editor runs the mission: the world as the game draws it.
class TGameDisplayWindow : public QWidget {
  Q_OBJECT
 public:
  TGameDisplayWindow(int width, int height);
  ~TGameDisplayWindow() override;
  // One frame of the world into the window's picture.
  void Present();
  QImage Picture() const { return picture_; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QImage picture_;
  TWinBuf* rows_ = nullptr;
};

// Mode > Game Mode, the game timer's pass and the autosave; owned by the main window.
void InstallGameMode(TFEdMain& main, TEditorMapView* view);

// What game mode asks of the script tools: whether the mission's script stopped inside the tick
// (a breakpoint or a step), and the script window shown at the stopped line.
struct TGameModeJoins {
  std::function<bool()> scriptStopped;
  std::function<void()> showStopped;
};
void SetGameModeJoins(TGameModeJoins joins);
// From edit mode, game mode at once (the script window's Run).
void RequestGameMode();

// For the tests: the game display (null in edit mode) and the ticks game mode has run.
TGameDisplayWindow* GameDisplay();
int32_t GameModeTicksRun();

}  // namespace zk::ed
