// The main window's map editing commands over the Qt-free operations of editor/map: Edit > Undo
// and Redo, the Selection menu (all, none, invert, expand, contract, unreachable marks), Modify >
// Apply Terraforming and the corrections, the selection panel's buttons (the ground of the
// selected hexes, the deletes), and the boxes the map tools show (errors, the hex information).
#pragma once

namespace zk::ed {

class TFEdMain;

void InstallMapEditCommands(TFEdMain& main);
// The remove-units dialog ("FRemoveUnits"): units by side, nation and type, and the sources of the
// ticked kinds, after a question; the unit list's "Remove units" opens it (handler
// "IRemoveUnitsClick").
void ShowRemoveUnitsDialog(TFEdMain& main);
// The hex information window ("FSGrid", caption "Hex info"): a grid of 14 rows and two columns
// with the rows of HexInfoRows, at the hex's place in the view, shown modally; nothing for a hex
// outside the map.
void ShowHexInfoWindow(TFEdMain& main, int column, int row);

}  // namespace zk::ed
