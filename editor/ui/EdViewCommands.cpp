#include "editor/ui/EdViewCommands.h"

#include <QAbstractButton>
#include <QAction>
#include <functional>

#include "editor/map/EdMapView.h"
#include "editor/map/EdMemoryTotals.h"
#include "editor/map/EdPanelCommands.h"
#include "editor/ui/EdDialogs.h"
#include "editor/ui/EdMain.h"
#include "editor/ui/EdMapViewWidget.h"
#include "engine/world/U_Map.h"

namespace zk::ed {

namespace ze = zk::editor;

namespace {

int SenderTag(TFEdMain& main) { return main.Sender() ? main.Sender()->property("tag").toInt() : 0; }

// A command on the open map: nothing without one; the view and the menus follow it.
void MapCommand(TFEdMain& main, TEditorMapView& view, const char* handler, std::function<void()> op) {
  main.SetHandler(handler, [&main, &view, op = std::move(op)] {
    if (!CurrentMap) return;
    op();
    view.Redraw();
    main.UpdateEditCommands();
  });
}

// A menu item that acts exactly as a click on a button of the Areas page.
void AreaButton(TFEdMain& main, const char* handler, const char* button) {
  main.SetHandler(handler, [&main, button] {
    if (auto* b = main.findChild<QAbstractButton*>(button); b && b->isEnabled()) b->click();
  });
}

}  // namespace

void InstallViewCommands(TFEdMain& main, TEditorMapView& view) {
  // Layers: a layer item as a click on its box of the layer panel, a visibility item as a press
  // on its eye, Show All every layer shown.
  auto layers = [&main, &view](const std::function<void(int)>& change) {
    return [&main, &view, change] {
      change(SenderTag(main));
      view.SetActiveLayer();
      view.Redraw();
      main.UpdateEditCommands();
    };
  };
  // A click in the layer panel ticks the items as the items' own commands do.
  view.onLayersChanged = [&main] { main.UpdateEditCommands(); };
  main.SetHandler("ILayerClick", layers([](int tag) { ze::ClickLayerBox(tag); }));
  main.SetHandler("ILayerVisibilityClick", layers([](int tag) { ze::PressLayerEye(tag, false); }));
  main.SetHandler("IShowAllClick", layers([](int) { ze::ShowAllLayers(); }));
  // Areas: the page's buttons.
  AreaButton(main, "ICreateAreaClick", "ButCreateArea");
  AreaButton(main, "IDeleteAreaClick", "ButDeleteArea");
  AreaButton(main, "IShowAllAreasClick", "ButShowAllAreas");
  AreaButton(main, "IHideAllAreasClick", "ButHideAllAreas");
  // The memory report's counts and bytes.
  TFMemState::environmentCount = ze::PlacedEnvironmentCount;
  TFMemState::unitCount = ze::LiveUnitCount;
  TFMemState::rowBytes = [](int row) { return static_cast<long long>(ze::MemoryReportBytes(row)); };
  // Modify and View: the map's derived data made again.
  MapCommand(main, view, "IResetFoWClick", ze::ResetFogOfWarCommand);
  MapCommand(main, view, "IResetFowGrassClick", ze::ResetFogGrass);
  MapCommand(main, view, "IResetLOSClick", ze::ResetLineOfSight);
  MapCommand(main, view, "IUpdateHexesClick", ze::UpdateHexes);
  MapCommand(main, view, "Fogrecountmask1Click", ze::RecountFogMask);
  // The selection panel: heights one step up and down, the grass brush, trampled grass.
  MapCommand(main, view, "SpeedButton6Click", [] { ze::StepSelectionHeights(1); });
  MapCommand(main, view, "SpeedButton7Click", [] { ze::StepSelectionHeights(-1); });
  MapCommand(main, view, "SpeedButton8Click", [] { ze::GrassBrushOverSelection(); });
  MapCommand(main, view, "SpeedButton9Click", ze::TrampleSelectionGrass);
}

}  // namespace zk::ed
