#include "editor/ui/EdMapEditCommands.h"

#include <QComboBox>
#include <QMessageBox>
#include <QString>

#include "editor/main/EdHexSets.h"
#include "editor/main/EdMapOps.h"
#include "editor/main/EdSelection.h"
#include "editor/main/EdTools.h"
#include "editor/main/EdUndo.h"
#include "editor/main/EdWorld.h"
#include "editor/ui/EdMain.h"
#include "engine/world/UHexGeometry.h"
#include "engine/world/U_Map.h"

namespace zk::ed {
namespace {

namespace ze = zk::editor;

// A selection command: its undo entry, the operation, the refresh.
void SelectionCommand(TFEdMain& main, const char* handler, const char* description, void (*op)()) {
  main.SetHandler(handler, [&main, description, op] {
    if (!CurrentMap) return;
    ze::PushSelectionUndo(description);
    op();
    main.UpdateEditCommands();
  });
}

// The map's selected-hexes command: nothing without a map; the refresh after it.
void MapCommand(TFEdMain& main, const char* handler, std::function<void()> op) {
  main.SetHandler(handler, [&main, op = std::move(op)] {
    if (!CurrentMap) return;
    op();
    main.UpdateEditCommands();
  });
}

}  // namespace

void InstallMapEditCommands(TFEdMain& main) {
  ze::ShowErrorMessageHook = [&main](const std::string& text) {
    QMessageBox box(QMessageBox::Critical, "Error", QString::fromStdString(text), QMessageBox::Ok, &main);
    box.exec();
  };
  ze::EditCommandsChangedHook = [&main] { main.UpdateEditCommands(); };
  ze::ShowHexInfoHook = [&main](int c, int r) {
    if (!CurrentMap || IsHexOutsideMap(c, r)) return;
    const HexRecord& h = HexAt(c, r);
    QMessageBox box(QMessageBox::NoIcon, "Hex info",
                    QString("X,Y\t%1, %2\nHeight\t%3\nTerrain\t%4\nWater\t%5").arg(c).arg(r).arg(h.height).arg(h.ground).arg(ze::HexWaterLevel(c, r)),
                    QMessageBox::Ok, &main);
    box.exec();
  };
  main.SetHandler("IUndoClick", [&main] {
    ze::UndoLast();
    main.UpdateEditCommands();
  });
  main.SetHandler("IRedoClick", [&main] {
    ze::RedoLast();
    main.UpdateEditCommands();
  });
  SelectionCommand(main, "ISelectAllClick", "Select All", [] { ze::SetSelectionForAllHexes(ze::kSelectAdd); });
  SelectionCommand(main, "ISelectNoneClick", "Select None", [] { ze::SetSelectionForAllHexes(ze::kSelectRemove); });
  SelectionCommand(main, "IInvertSelectionClick", "Invert Selection", [] { ze::SetSelectionForAllHexes(ze::kSelectToggle); });
  SelectionCommand(main, "IExpandSelectionClick", "Expand Selection", ze::ExpandSelection);
  SelectionCommand(main, "IContractSelectionClick", "Contract Selection", ze::ContractSelection);
  MapCommand(main, "IApplyTerraformingClick", [] {
    ze::PushHeightsUndo("Apply Terraforming");
    ze::ApplyTerraforming();
  });
  MapCommand(main, "IWinCorrWaterClick", ze::CorrectWaterAndTerrain);
  MapCommand(main, "IWinBorderGrassClick", ze::RemoveBorderGrass);
  MapCommand(main, "ISetUnreachableClick", [] { ze::SetSelectionUnreachable(true); });
  MapCommand(main, "IUnsetUnreachableClick", [] { ze::SetSelectionUnreachable(false); });
  // The selection panel: the chosen ground for the selected hexes, then the deletes.
  MapCommand(main, "SpeedButton1Click", [&main] {
    if (auto* terrain = main.findChild<QComboBox*>("CBInfoTerrain"); terrain && terrain->currentIndex() >= 0)
      ze::SetSelectionTerrain(terrain->currentIndex() + 1);
  });
  MapCommand(main, "SpeedButton2Click", ze::DeleteUnitsOfSelection);
  MapCommand(main, "SpeedButton3Click", ze::DeleteEnvironmentOfSelection);
  MapCommand(main, "SpeedButton4Click", ze::RemoveGrassOfSelection);
  MapCommand(main, "SpeedButton5Click", ze::DeleteWaterOfSelection);
}

}  // namespace zk::ed
