#include "editor/ui/EdScriptSupportCommands.h"

#include <QAction>
#include <functional>
#include <string>

#include "editor/map/EdTools.h"
#include "editor/map/EdScriptSupport.h"
#include "editor/ui/EdMain.h"
#include "editor/ui/EdMyEdit.h"
#include "editor/ui/EdScriptWindow.h"
#include "engine/foundation/UGameState.h"

namespace zk::ed {

namespace {

// Inserts the text at the active editor's cursor and shows the script window; nothing without an
// active editor.
bool InsertIntoScript(TFEdMain& main, const std::function<std::string()>& text) {
  auto* window = qobject_cast<TFHEdit*>(main.ScriptWindow());
  TMyEdit* edit = window ? window->ActiveEditor() : nullptr;
  if (!edit) return false;
  edit->Text().InsertText(text());
  window->show();
  window->raise();
  return true;
}

}  // namespace

void InstallScriptSupportCommands(TFEdMain& main) {
  main.SetHandler("ListofBuildings1Click",
                  [&main] { InsertIntoScript(main, [] { return ListOfBuildingsText(LocalPlayerSide); }); });
  main.SetHandler("ListofCharacters1Click", [&main] { InsertIntoScript(main, ListOfCharactersText); });
  main.SetHandler("ListOfSources1Click", [&main] { InsertIntoScript(main, ListOfSourcesText); });
  main.SetHandler("BasePositions1Click",
                  [&main] { InsertIntoScript(main, [] { return BasePositionsText(LocalPlayerSide); }); });
  // Ctrl+Shift+click on the map while the script window is visible writes the hex's coordinates.
  zk::editor::ScriptCoordinatesHook = [&main](int c, int r) {
    if (!main.ScriptWindow() || !main.ScriptWindow()->isVisible()) return false;
    const QAction* points = main.Command("ISetOfPoints");
    const bool set = points && points->isChecked();
    return InsertIntoScript(main, [c, r, set] { return zk::editor::HexCoordinatesText(c, r, set); });
  };
  // The map click collects points while the mark is set.
  main.SetHandler("ISetOfPointsClick", [&main] {
    if (QAction* a = main.Sender(); a && !a->isCheckable()) a->setChecked(!a->isChecked());
  });
}

}  // namespace zk::ed
