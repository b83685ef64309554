/*
 * Triggers the command table's reachable items in turn and reports what each one changed, by
 * comparing a snapshot of the editor taken before the command with one taken after it. A snapshot
 * maps part names to text, with the large tables folded into one hash each, so an entry that
 * differs puts its part's name into the report line. A modal dialog blocks inside the trigger, so
 * a timer that fires in the dialog's own event loop has to answer it. The first snapshot, the set
 * of visible windows and the cleared redraw flag must all be in place before the trigger.
 */
#include "editor/ui/EdMenuWalk.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <map>
#include <set>

#include "editor/map/EdCommandTable.h"
#include "editor/map/EdDrawing.h"
#include "editor/map/EdHexSets.h"
#include "editor/map/EdState.h"
#include "editor/ui/EdMain.h"
#include "engine/session/SMapValues.h"
#include "engine/world/UAreas.h"
#include "engine/world/U_Map.h"

namespace zk::ed {

namespace {

// An FNV-1a pass: each byte is xored in, then multiplied, wrapping at 64 bits. Handing the last
// result back in as `h` chains many records into one hash that depends on their order.
uint64_t Mix(uint64_t h, const void* data, size_t n) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

std::map<std::string, std::string> Fingerprint(TFEdMain& main) {
  std::map<std::string, std::string> f;
  const TEditorState& st = EditorState();
  std::string s;
  s += std::to_string(st.ActiveLayer) + "," + std::to_string(st.ActiveTool) + ",";
  for (bool v : st.LayerVisible) s += v ? '1' : '0';
  s += st.SelectionOutlineShown ? 'o' : '-';
  s += st.ZBufferView ? 'z' : '-';
  s += st.GridHidden ? '-' : 'g';
  s += st.DummyGroundMode ? 'd' : '-';
  s += st.ShowAllOccupied ? 'c' : '-';
  s += st.ShowAllWorking ? 'w' : '-';
  s += "," + std::to_string(st.TestDifficulty) + st.TestCampaign + "," + std::to_string(MapValues.fogType) + "," +
       std::to_string(st.EditMode) + st.OpenMapName;
  f["state"] = s;
  std::string menus;
  for (const TEdCommand& c : EditorCommandTable())
    if (QAction* a = main.Command(c.name)) menus += a->text().toStdString() + (a->isChecked() ? "+" : "-");
  f["menus"] = menus;
  // The four hashes share a start value, so a part with nothing to mix in comes out equal in both
  // snapshots and is not reported.
  uint64_t sel = 1469598103934665603ull, hexes = sel, nodes = sel, areas = sel;
  ForEachMapHex([&](int x, int y) {
    const bool on = zk::editor::IsHexSelected(x, y);
    sel = Mix(sel, &on, 1);
    hexes = Mix(hexes, &HexAt(x, y), sizeof(HexRecord));
  });
  if (const HexGrid* g = CurrentMap)
    for (int row = g->firstNodeRow; row <= g->lastNodeRow; ++row)
      for (int col = g->nodeRowFirstCol[row]; col <= g->nodeRowLastCol[row]; ++col)
        if (const FogNodeRecord* n = NodeAt(col, row)) nodes = Mix(nodes, n, sizeof(FogNodeRecord));
  // The count goes in ahead of the areas, which are numbered from 1, so adding or removing one
  // shows even with no cells set.
  areas = Mix(areas, &AreaCount, sizeof AreaCount);
  for (int n = 1; n <= AreaCount; ++n) {
    areas = Mix(areas, &Areas[n]->visible, 1);
    areas = Mix(areas, &Areas[n]->colour, sizeof Areas[n]->colour);
    if (Areas[n]->cells) areas = Mix(areas, Areas[n]->cells->cells.data(), Areas[n]->cells->cells.size());
  }
  f["selection"] = std::to_string(sel);
  f["hexes"] = std::to_string(hexes);
  f["nodes"] = std::to_string(nodes);
  f["areas"] = std::to_string(areas);
  QWidget* focus = QApplication::focusWidget();
  // A focused widget without an object name reads the same as no focus at all.
  f["focus"] = focus ? focus->objectName().toStdString() : "";
  return f;
}

std::set<QWidget*> VisibleWindows() {
  std::set<QWidget*> out;
  // Open menus and the drop-down lists of combo boxes are top-level widgets too; they are left out
  // so that they don't count as windows a command showed.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && !qobject_cast<QMenu*>(w) && !w->inherits("QComboBoxPrivateContainer")) out.insert(w);
  return out;
}

// The item and every menu above it visible and enabled.
bool Reachable(TFEdMain& main, const TEdCommand& c) {
  QAction* a = main.Command(c.name);
  if (!a || !a->isVisible() || !a->isEnabled()) return false;
  // Climbs by parent name until a name is not found in the table, so one hidden or disabled menu
  // at any level makes the item unreachable.
  for (const TEdCommand* p = FindEditorCommand(c.parent); p; p = FindEditorCommand(p->parent)) {
    QMenu* m = main.Menu(p->name);
    if (!m) return false;
    // The popup menus are the script window's, walked there.
    if (p->flags & kCmdPopup) return false;
    if (!m->menuAction()->isVisible() || !m->menuAction()->isEnabled()) return false;
  }
  return true;
}

// Opens the item's menus from the top, as the user's pointer would.
void OpenMenusOf(TFEdMain& main, const TEdCommand& c) {
  std::vector<QMenu*> chain;
  // The climb meets the innermost menu first; inserting at the front turns the chain round, so for
  // an item in B under A it holds A, B.
  for (const TEdCommand* p = FindEditorCommand(c.parent); p; p = FindEditorCommand(p->parent))
    if (QMenu* m = main.Menu(p->name)) chain.insert(chain.begin(), m);
  // Sends the signal without popping the menu up: handlers that adjust the items on opening run,
  // and no popup waits for the mouse.
  for (QMenu* m : chain) emit m->aboutToShow();
}

}  // namespace

std::string WalkMenus(TFEdMain& main) {
  static const std::set<std::string> kSkipped = {"IGameMode", "IExit"};
  std::string report;
  for (const TEdCommand& c : EditorCommandTable()) {
    if (c.flags & (kCmdMenu | kCmdSeparator | kCmdRemoved)) continue;
    if (!Reachable(main, c)) continue;
    const std::string name = c.name;
    if (kSkipped.count(name)) {
      report += name + ": skipped\n";
      continue;
    }
    OpenMenusOf(main, c);
    if (!Reachable(main, c)) continue;  // opening its menu disabled it
    // Taken after the menus were opened, so ticks or captions that opening them changes are not
    // charged to the command.
    const auto before = Fingerprint(main);
    const std::set<QWidget*> shownBefore = VisibleWindows();
    auto* status = main.findChild<QLabel*>("StatusBar1");
    if (status) status->setText("Info");
    // Cleared so that a request left over from the previous item is not credited to this one.
    zk::editor::EditorView().fullRedrawRequested = false;
    std::vector<std::string> seen;
    // Every dialog the command opens (also one it opens from another) is answered by its
    // cancelling button; an error box is noted with its text.
    QTimer answerer;
    answerer.setInterval(10);
    QObject::connect(&answerer, &QTimer::timeout, [&seen] {
      QWidget* modal = QApplication::activeModalWidget();
      if (!modal) return;
      if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        seen.push_back(box->objectName() == "ErrorBox" ? "error:" + box->text().toStdString()
                                                       : "dialog:" + box->objectName().toStdString() + "(" +
                                                             box->text().left(40).toStdString() + ")");
        // Falls back from the escape button to the default one and then to the first, so a box
        // with a single Ok still closes; reject() is for a box without buttons.
        QAbstractButton* b = box->escapeButton();
        if (!b) b = box->defaultButton();
        if (!b && !box->buttons().isEmpty()) b = box->buttons().front();
        if (b) b->click();
        else box->reject();
        return;
      }
      seen.push_back("dialog:" + modal->objectName().toStdString());
      if (auto* d = qobject_cast<QDialog*>(modal)) d->reject();
      else modal->close();
    });
    answerer.start();
    QPointer<QAction> action = main.Command(c.name);
    // Returns only when the command is done, with any dialog it ran modally already answered
    // through the timer above.
    action->trigger();
    // Read before the view's own timer draws the world and clears the request.
    const bool redraw = zk::editor::EditorView().fullRedrawRequested;
    // Lets events and queued signals the command left behind take effect before the second
    // snapshot.
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    answerer.stop();
    const auto after = Fingerprint(main);
    std::string line = name + ":";
    for (const std::string& s : seen) line += " " + s;
    for (QWidget* w : VisibleWindows())
      if (!shownBefore.count(w) && w != &main) {
        line += " window:" + w->objectName().toStdString();
        // Hidden so that the next item starts without it; otherwise it would already be in that
        // item's `shownBefore`.
        w->hide();
      }
    // Both snapshots hold the same fixed set of part names, so at() finds its entry.
    for (const auto& [part, value] : after)
      if (before.at(part) != value) line += " " + part;
    if (redraw) line += " redraw";
    if (line == name + ":") line += " nothing";
    report += line + "\n";
  }
  return report;
}

}  // namespace zk::ed
