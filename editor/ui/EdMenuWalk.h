// The scripted driver's walk over the main window's menus ("walk-menus FILE"): every visible,
// enabled item of the menu bar's part of the command table (the popup menus belong to the script
// window) is chosen as a user would choose it (its menus opened first),
// every dialog it opens answered with its cancelling button, every window it shows hidden again;
// one report line per item says what the command changed.
#pragma once
#include <string>

namespace zk::ed {

class TFEdMain;

// The report: "NAME: WHAT WHAT ..." a line, in table order. WHAT is "dialog:OBJECT" for a dialog
// it opened, "window:OBJECT" for a window it showed, "error:TEXT" for an error box (a command
// without a handler among them: "The editor has no ..."), and the parts of the editor it changed:
// "state" (the editor's state), "menus" (ticks and captions of the items), "selection", "hexes",
// "nodes", "areas", "redraw" (the world view asked to be drawn anew), "focus"; "nothing" when
// none. The items that leave edit mode or end the program (Game Mode, Exit) are listed as
// "skipped".
std::string WalkMenus(TFEdMain& main);

}  // namespace zk::ed
