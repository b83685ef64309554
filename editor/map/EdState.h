// The editor's state beside its main window: one instance, shared by every part of the editor.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zk::ed {

struct TEditorState {
  // Edit mode or game mode; the first game-timer pass enters edit mode because a view of it is
  // requested.
  bool EditMode = false;
  bool EditViewRequested = true;
  bool GameTimerRunning = false;
  // The active tool (1 hand selection ... 16), the edited layer (1 height, 2 terrain, 3 grass,
  // 4 environment, 5 unit, 6 info, 7 water) and the seven layers' visibility.
  int ActiveTool = 1;
  int ActiveLayer = 2;
  std::array<bool, 7> LayerVisible = {true, true, true, true, true, true, false};
  bool SelectionOutlineShown = true;
  bool SomeHexSelected = false;
  // The view switches of the View menu.
  bool ZBufferView = false;
  bool GridHidden = true;
  bool DummyGroundMode = false;
  bool ShowAllOccupied = false;
  bool ShowAllWorking = false;
  // The open map's name (empty when none) and the current mission's name (empty when none).
  std::string OpenMapName;
  std::string CurrentMission;
  // Testing: difficulty 1 easy, 2 medium, 3 hard, and the campaign code ("Am", "Ar", "Ru").
  int TestDifficulty = 2;
  std::string TestCampaign = "Am";
  // The editor's copy of the open map's face seed.
  int32_t FaceSeed = 0;
  // The main window's options read at creation.
  std::string ExportPath;
  bool ShowMeasureEditor = false;
  bool ShowMeasureGame = false;
  int AutosaveTime = 0;
  // The game display the start-up creates.
  bool GameDisplayWindowed = true;
  int GameDisplayWidth = 1024, GameDisplayHeight = 768;
  bool SoundOff = false;
};

TEditorState& EditorState();
// Back to the start values (for tests).
void ResetEditorState();

// The start-up's command line: every parameter of at least two characters that starts with "-"
// is read letter by letter: "1" 800 x 600, "2" 1024 x 768, "F"/"f" full screen, "W"/"w" windowed,
// "S"/"s" sound off; other letters and other parameters are ignored; later letters win.
struct TEditorSwitches {
  int width = 1024, height = 768;
  bool windowed = true;
  bool soundOff = false;
};
TEditorSwitches ParseEditorSwitches(const std::vector<std::string>& params);

// The main window's caption: " Brenmark Ed v2.3 - [Mod: ... Profile: ... - campaign difficulty:
// map]".
std::string EditorCaption(bool modActive, const std::string& modName, const std::string& profilePath,
                          const std::string& campaign, int difficulty, const std::string& gameFolder,
                          const std::string& openMap);

// The names of the rule tables' ground types in table order (1 to the highest), in the current
// language; empty before the game data is loaded.
std::vector<std::string> GroundTypeNames();

// The Undo and Redo captions: "&Undo " + the newest entry's description, cut to 26 characters,
// or "&Undo" alone when the list is empty.
std::string UndoCaption(const std::string& prefix, bool empty, const std::string& description);

}  // namespace zk::ed
