// The main window's script module commands (new, rename, save, remove, compile, run, trace,
// program reset, focus hex), the compile progress window `FProgress`, and the opening of a
// mission's modules and libraries in the script window.
#pragma once
#include <QDialog>
#include <functional>
#include <string>

class QLabel;
class QListWidget;
class QProgressBar;
class QStackedWidget;

namespace zk {
struct TScriptDebugger;
}

namespace zk::ed {

class TFEdMain;
class TFHEdit;

class TFProgress : public QDialog {
  Q_OBJECT

 public:
  explicit TFProgress(QWidget* parent = nullptr);
  void StartCompile();
  // Counts the file's carriage returns as the module's lines; at most 100 modules are listed.
  void AddModule(const std::string& module, const std::string& fileText);
  void BeginModule(const std::string& module);
  void SetModuleLine(int n);
  void EndModule();
  void SwitchToLinkerPage();
  void Finish() { close(); }
  bool Cancelled() const { return cancelled_; }

 private:
  QStackedWidget* pages_ = nullptr;
  QListWidget* modules_ = nullptr;
  QLabel *modLines_ = nullptr, *totLines_ = nullptr;
  QProgressBar* bar_ = nullptr;
  bool cancelled_ = false;
  int current_ = -1;
  std::vector<int> lines_;
  int total_ = 0, finished_ = 0;
};

// What the commands need of the rest of the editor.
struct TScriptCommandJoins {
  // Scrolls the map view to the hex (the focus hex command); false when the hex is not on the map.
  std::function<bool(int column, int row)> focusHex;
  // Switches the editor to game mode with the compiled script loaded; empty while the editor has
  // no game mode.
  std::function<void()> enterGameMode;
};

void InstallScriptModuleCommands(TFEdMain& main, TFHEdit& hedit, TScriptCommandJoins joins);
// Opens the mission's modules and libraries in the script window (after a mission was opened).
void LoadMissionScripts(TFHEdit& hedit, const std::string& mission);
// Writes the open mission's modules into the folder of the mission `target`: the modified ones
// (and every one when the target is another mission). With `continueOnTarget` the script window
// goes on with the target's files, else it stays on the open mission's (Save a Copy).
void SaveMissionScripts(TFHEdit& hedit, const std::string& target, bool continueOnTarget = true);
// Compiles the open mission's "+" modules and its libraries with the progress window; errors are
// shown in a box with the script window at their line. True when the script compiled and linked
// (then code.bin, crc.bin and output.txt are written into the mission's folder).
bool CompileMission(TFEdMain& main, TFHEdit& hedit);
// The file name of a source of the compile (mission module or library) by its index.
std::string ScriptSourceFileName(int index);
// The editor's debugger of the running script (attached after every successful compile).
TScriptDebugger& EditorScriptDebugger();
// The script window at the source line of the thread stopped at a breakpoint or by a step.
void ShowStoppedScriptLine(TFHEdit& hedit);
// Sets the breakpoints of the script window's marks in the compiled code.
void RefreshBreakpoints(TFHEdit& hedit);
// A script read from a current code.bin: the debugger's line table from the mission's sources
// and the breakpoints set, so that a run stops at them without a compile (EdLoadedScriptDebug.cpp).
void PrepareLoadedScriptDebugging(TFHEdit& hedit);

}  // namespace zk::ed
