// The editor's secondary windows, created once at start-up in their fixed order and kept for the
// run.
#pragma once
#include <QWidget>

class QAction;
class QMenu;
class QMenuBar;
#include <functional>
#include <string>
#include <vector>

namespace zk::ed {

class TFEdMain;


// The classes CreateEditorForms makes, in order, and whether each gets the shared banner.
struct TEditorFormDef {
  const char* className;
  bool banner;
};
const std::vector<TEditorFormDef>& EditorFormOrder();

// The windows made before the main window (mod selection and creation, the wizard, the
// identifier browser) and the gallery after it are made by the start-up itself.
// A window's object name: its class name without the leading "T".
std::string FormObjectName(const std::string& className);

// Makes a window of that class (one of EditorFormOrder's); the main window is its owner.
using TEditorFormFactory = std::function<QWidget*(TFEdMain& main)>;
QWidget* MakeEditorForm(const std::string& className, TFEdMain& main);
// Makes every secondary window in order into main.Forms(); after the script window is made its
// set-up with the main window follows.
void CreateEditorForms(TFEdMain& main);
// Every window the start-up made, in the order it made them (the scripted driver's tree follows
// it); a window made later by a command is not listed.
std::vector<QWidget*> CreatedWindows();
void NoteCreatedWindow(QWidget* window);

// The script window's set-up with the main window: it hides itself when closed (the property
// "hideOnClose"), its menu bar's first menu is hidden, a menu "File" with copies of the main
// window's HEditMenuFile items goes first and a menu "Commands" with copies of HEditMenuCommands
// last. A copy carries the item's caption, shortcut, enabled and visible state and runs the item.
void SetUpScriptWindow(TFEdMain& main, QWidget& script);
// A copy of a popup menu's items into a new menu of `bar`.
QMenu* CopyMenuInto(QMenuBar& bar, const QMenu& source, const QString& title, QAction* before);


}  // namespace zk::ed
