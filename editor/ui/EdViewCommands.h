// The main window's commands on the map view's layers (Layers menu), the Areas menu's buttons, the
// memory report's totals,
// the Modify and View commands that recompute the map's derived data, and the selection panel's
// height and grass buttons.
#pragma once

namespace zk::ed {

class TFEdMain;
class TEditorMapView;

void InstallViewCommands(TFEdMain& main, TEditorMapView& view);

}  // namespace zk::ed
