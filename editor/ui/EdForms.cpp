/*
 * Builds the editor's secondary windows at start-up and joins the script window to the main
 * window's menus. CreateEditorForms walks the fixed order list, has a factory make each window by
 * class name, files it in the main window's form table and notes it in a creation list shared by
 * the whole program. The script window gets an extra step: copies of two of the main window's
 * menus are placed in its own menu bar. Those copies are taken on the spot, so the main window's
 * menus must be filled before the forms are created.
 */
#include "editor/ui/EdForms.h"

#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QVBoxLayout>
#include <QPointer>
#include <map>
#include <stdexcept>

#include "editor/ui/EdCampSaveDialogs.h"
#include "editor/ui/EdColourDialogs.h"
#include "editor/ui/EdDevelopDialogs.h"
#include "editor/ui/EdDebugForm.h"
#include "editor/ui/EdDialogs.h"
#include "editor/ui/EdForm.h"
#include "editor/ui/EdExportCommands.h"
#include "editor/ui/EdMain.h"
#include "editor/ui/EdMissionCommands.h"
#include "editor/ui/EdMissionDialogs.h"
#include "editor/ui/EdModDialogs.h"
#include "editor/ui/EdScriptCommands.h"
#include "editor/ui/EdScriptWindow.h"
#include "editor/ui/EdTabs.h"

namespace zk::ed {

namespace {
// The entries are guarded pointers that turn null when their window is destroyed, so the list
// never holds a dangling one. Dead entries stay in place.
std::vector<QPointer<QWidget>>& CreationOrder() {
  static std::vector<QPointer<QWidget>> order;
  return order;
}
}  // namespace

// Copies the noted windows in order and leaves out those destroyed since, so the result can be
// shorter than the list. The plain pointers in it are good only as long as the windows live.
std::vector<QWidget*> CreatedWindows() {
  std::vector<QWidget*> out;
  for (const auto& w : CreationOrder())
    if (w) out.push_back(w);
  return out;
}

// Appends without looking for duplicates: a window noted twice is listed twice.
void NoteCreatedWindow(QWidget* window) { CreationOrder().push_back(window); }

const std::vector<TEditorFormDef>& EditorFormOrder() {
  // The dialogs a command makes when it runs (save as, resize, the height and water pictures, the
  // unit removal, the hex information, the includes) are not among them.
  static const std::vector<TEditorFormDef> kOrder = {
      {"TFGrassFilter", true}, {"TFNewMap", true},      {"TFQuery", false},       {"TFConfigs", false},
      {"TFOptions", true},     {"TFOpenMission", true}, {"TFTech", true},         {"TFAttitudes", true},
      {"TFExportBmp", false},  {"TFMinimap", false},    {"TFDebug", false},       {"TFWind", false},
      {"TFDevelop", false},    {"TFMapOpt", true},      {"TFConfigsInt", false},  {"TFEdConfCond", false},
      {"TFEdConfAct", false},  {"TFProgress", false},   {"TFCampSave", false},    {"TFGrassBrush", false},
      {"TFEditValue", false},  {"TFEdAsk", false},      {"TFCampSaveInspect", false}, {"TFHEdit", false}};
  return kOrder;
}

// Only a leading capital "T" is cut, so "TFQuery" gives "FQuery"; an empty name or one starting
// otherwise comes back unchanged.
std::string FormObjectName(const std::string& className) {
  return !className.empty() && className[0] == 'T' ? className.substr(1) : className;
}

namespace {

// The windows of the start-up, by class.
const std::map<std::string, TEditorFormFactory>& Factories() {
  // A class in EditorFormOrder needs an entry here too, or CreateEditorForms stops with an
  // exception at that class. The order of these entries has no effect on the order of creation.
  static const std::map<std::string, TEditorFormFactory> kFactories = {
      {"TFQuery", [](TFEdMain& m) -> QWidget* { return new TFQuery(&m); }},
      {"TFOptions", [](TFEdMain& m) -> QWidget* { return new TFOptions(&m); }},
      {"TFMinimap", [](TFEdMain& m) -> QWidget* { return new TFMinimap(&m); }},
      {"TFEdAsk", [](TFEdMain& m) -> QWidget* { return new TFEdAsk(&m); }},
      {"TFHEdit", [](TFEdMain& m) -> QWidget* { return new TFHEdit(&m); }},
      {"TFProgress", [](TFEdMain& m) -> QWidget* { return new TFProgress(&m); }},
      {"TFDebug", [](TFEdMain& m) -> QWidget* { return new TFDebug(&m); }},
      {"TFEditValue", [](TFEdMain& m) -> QWidget* { return new TFEditValue(&m); }},
      {"TFGrassBrush", [](TFEdMain& m) -> QWidget* { return new TFGrassBrush(&m); }},
      {"TFGrassFilter", [](TFEdMain& m) -> QWidget* { return MakeGrassFilterWindow(m); }},
      {"TFNewMap", [](TFEdMain& m) -> QWidget* { return new TFNewMap(&m); }},
      {"TFMapOpt", [](TFEdMain& m) -> QWidget* { return new TFMapOpt(&m); }},
      {"TFTech", [](TFEdMain& m) -> QWidget* { return new TFTech(&m); }},
      {"TFAttitudes", [](TFEdMain& m) -> QWidget* { return new TFAttitudes(&m); }},
      {"TFConfigs", [](TFEdMain& m) -> QWidget* { return new TFConfigs(&m); }},
      {"TFConfigsInt", [](TFEdMain& m) -> QWidget* { return new TFConfigsInt(&m); }},
      {"TFEdConfCond", [](TFEdMain& m) -> QWidget* { return new TFEdConfCond(&m); }},
      {"TFEdConfAct", [](TFEdMain& m) -> QWidget* { return new TFEdConfAct(&m); }},
      {"TFDevelop", [](TFEdMain& m) -> QWidget* { return new TFDevelop(&m); }},
      {"TFWind", [](TFEdMain& m) -> QWidget* { return new TFWind(&m); }},
      {"TFCampSave", [](TFEdMain& m) -> QWidget* { return new TFCampSave(&m); }},
      {"TFCampSaveInspect", [](TFEdMain& m) -> QWidget* { return new TFCampSaveInspect(&m); }},
      {"TFOpenMission", [](TFEdMain& m) -> QWidget* { return new TFOpenMission(&m); }},
      {"TFExportBmp", [](TFEdMain& m) -> QWidget* { return new TFExportBmp(&m); }},
  };
  return kFactories;
}

}  // namespace

QWidget* MakeEditorForm(const std::string& className, TFEdMain& main) {
  const auto& f = Factories();
  const auto it = f.find(className);
  if (it == f.end()) throw std::logic_error("No editor window of the class " + className);
  QWidget* w = it->second(main);
  // Every editor window is a window of its own, owned by the main window.
  w->setWindowFlag(Qt::Window, true);
  return w;
}

// The captions and states are read once, at the call; a later change to a source item does not
// reach its copy. With `before` null the new menu goes to the end of the bar.
QMenu* CopyMenuInto(QMenuBar& bar, const QMenu& source, const QString& title, QAction* before) {
  auto* menu = new QMenu(title, &bar);
  // The suffix keeps the two menus apart by name: "HEditMenuFile" becomes "HEditMenuFileCopy". The
  // items inside keep their names unchanged.
  menu->setObjectName(source.objectName() + "Copy");
  for (QAction* item : source.actions()) {
    if (item->isSeparator()) {
      menu->addSeparator();
      continue;
    }
    auto* copy = menu->addAction(item->text());
    copy->setObjectName(item->objectName());
    copy->setShortcut(item->shortcut());
    copy->setEnabled(item->isEnabled());
    copy->setVisible(item->isVisible());
    // The copies share the handlers, not the items.
    QObject::connect(copy, &QAction::triggered, item, [item] { item->trigger(); });
  }
  if (before) bar.insertMenu(before, menu);
  else bar.addMenu(menu);
  return menu;
}

void SetUpScriptWindow(TFEdMain& main, QWidget& script) {
  script.setProperty("hideOnClose", true);
  QMenuBar* bar = nullptr;
  if (auto* mw = qobject_cast<QMainWindow*>(&script)) bar = mw->menuBar();
  else bar = script.findChild<QMenuBar*>();
  if (!bar) {
    bar = new QMenuBar(&script);
    bar->setObjectName("MainMenu");
    if (script.layout()) script.layout()->setMenuBar(bar);
  }
  // Taken before anything is added, so that the menu hidden below is one of the window's own and
  // not the copied "Commands".
  const QList<QAction*> own = bar->actions();
  if (QMenu* commands = main.Menu("HEditMenuCommands")) CopyMenuInto(*bar, *commands, "Commands", nullptr);
  if (!own.isEmpty()) own.front()->setVisible(false);
  // A hidden menu still counts among the bar's actions, so "File" goes in front of it. With own
  // menus A and B the bar ends as File, A (hidden), B, Commands.
  if (QMenu* file = main.Menu("HEditMenuFile"))
    CopyMenuInto(*bar, *file, "File", bar->actions().isEmpty() ? nullptr : bar->actions().front());
}

void CreateEditorForms(TFEdMain& main) {
  for (const auto& def : EditorFormOrder()) {
    QWidget* w = MakeEditorForm(def.className, main);
    main.Forms()[def.className] = w;
    NoteCreatedWindow(w);
    // Compared as a std::string because className is a plain char pointer, and == on two of those
    // would compare addresses.
    if (std::string(def.className) == "TFHEdit") {
      SetUpScriptWindow(main, *w);
      main.SetScriptWindow(w);
    }
  }
}

}  // namespace zk::ed
