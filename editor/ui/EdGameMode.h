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

// The game's display while the editor runs the mission: the game's own screen (the map view with
// its panels, face boxes and minimap) as the game presents it, and the mouse and keys handed to
// the game as the game's window takes them.
class TGameDisplayWindow : public QWidget {
  Q_OBJECT
 public:
  TGameDisplayWindow(int width, int height);
  // The frame the game presented last into the window's picture.
  void Present();
  QImage Picture() const { return picture_; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void mouseDoubleClickEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void wheelEvent(QWheelEvent*) override;
  void keyPressEvent(QKeyEvent*) override;
  void keyReleaseEvent(QKeyEvent*) override;
  bool focusNextPrevChild(bool) override { return false; }

 private:
  void PostMouse(uint32_t message, const QMouseEvent* e);
  void PostKey(const QKeyEvent* e, bool down);
  QImage picture_;
};

// Mode > Game Mode, the game timer's pass and the autosave; owned by the main window.
void InstallGameMode(TFEdMain& main, TEditorMapView* view);

// What game mode asks of the script tools: whether the mission's script stopped inside the tick
// (a breakpoint or a step), and the script window shown at the stopped line.
struct TGameModeJoins {
  std::function<bool()> scriptStopped;
  std::function<void()> showStopped;
  // Makes the game's display, its desktop and the game screen (once, at the first game mode).
  std::function<void()> createGameScreen;
  // Before the game starts: the debugger made ready for the script as it was loaded.
  std::function<void()> beforeGame;
};
void SetGameModeJoins(TGameModeJoins joins);
// From edit mode, game mode at once (the script window's Run).
void RequestGameMode();

// For the tests: the game display (null in edit mode) and the ticks game mode has run.
TGameDisplayWindow* GameDisplay();
int32_t GameModeTicksRun();
// The frames the game presented so far (0 without a game display).
size_t GameModeFramesPresented();
// From now on every 20th tick of game mode prints "tick T check V" with the state's check value,
// as zktool sim prints it.
void PrintGameModeChecks(bool on);
// After each of the next `passes` edit-mode passes, `each` gets the pass's number (from 1) and the
// map view's picture drawn at that pass; EditModePassesAwaited counts the passes still to come.
void WatchEditModePasses(int passes, std::function<void(int, const QImage&)> each);
int EditModePassesAwaited();

}  // namespace zk::ed
