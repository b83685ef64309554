// The editor program's main routine on Qt: the application, the mod choice, the main window and
// the secondary windows in their order, the main window's start-up step, the message loop and the
// shutdown. The engine's modules are started by the caller (the program's start-up joins).
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace zk::ed {

class TFEdMain;

struct TEditorRun {
  std::vector<std::string> params;  // the command line after the program name
  // "--play SCRIPT": the driver's script (empty: the editor runs for its user).
  std::string playScript;
  // The folder the script's file names are taken from.
  std::string playFolder;
  int width = 0, height = 0;  // the main window's size for --play (0: as restored)
  // Runs once the main window and every secondary window exist, before the start-up step: the
  // program loads the game data and joins the map view, the script window and the map's owner
  // here. An error it raises ends the start-up as one of the start-up step does.
  std::function<void(TFEdMain& main)> joinWindows;
};

// True when any background thread left an error text (window procedure, mouse, sound, music,
// master server, multiplayer, in that order).
bool AnyThreadErrorRecorded();

// Runs the editor; returns the exit code. argc/argv go to the application.
int EditorMain(int& argc, char** argv, const TEditorRun& run);

}  // namespace zk::ed
