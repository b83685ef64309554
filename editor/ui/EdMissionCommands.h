// The Files menu's mission commands of the main window: Save, Save As, Save a Copy and Create
// Backup over the mission folder writer, Open and Restart, with the save-as dialog ("FSaveAs": the target's folder
// "EdDir", may be empty, and name "EdName"; "ButOk", "ButCancel").
#pragma once
#include <functional>
#include <string>

namespace zk::ed {

class TFEdMain;
struct TMissionPlace;

// Where the commands work now: the game folder, or the active mod's folder under it.
TMissionPlace CurrentMissionPlace();
// Opens a mission in the map view (false with the error's text).
using TOpenMissionInView = std::function<bool(const std::string& name, std::string& error)>;
// Gives the main window the handlers of the mission commands; Open ("FOpenMission": the mission's
// name in "EdMission", "ButOk", "ButCancel") and Restart open through the map view.
void InstallMissionFileCommands(TFEdMain& main, TOpenMissionInView openInView);

}  // namespace zk::ed
