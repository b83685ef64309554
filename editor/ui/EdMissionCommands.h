// The Files menu's mission commands of the main window: Save, Save As, Save a Copy and Create
// Backup over the mission folder writer, with the save-as dialog ("FSaveAs": the target's folder
// "EdDir", may be empty, and name "EdName"; "ButOk", "ButCancel").
#pragma once

namespace zk::ed {

class TFEdMain;
struct TMissionPlace;

// Where the commands work now: the game folder, or the active mod's folder under it.
TMissionPlace CurrentMissionPlace();
// Gives the main window the handlers of the mission commands.
void InstallMissionFileCommands(TFEdMain& main);

}  // namespace zk::ed
