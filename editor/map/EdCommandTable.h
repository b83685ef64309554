// The editor's command table: every menu and item of the main window's menu bar and of its two
// popup menus, in order, with its object name, caption, shortcut and tag; and the items that the
// main window's creation takes out of the menus again.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace zk::ed {

enum TEdCommandFlags : uint32_t {
  kCmdMenu = 1,       // a menu (or submenu) that holds the following items of that parent
  kCmdHidden = 2,     // not visible
  kCmdDisabled = 4,   // not enabled
  kCmdCheckable = 8,  // carries a tick
  kCmdRadio = 16,     // a radio item of its group
  kCmdRemoved = 32,   // declared by the form, removed from its menu at creation
  kCmdSeparator = 64,
  kCmdPopup = 128,    // a popup menu (not in the menu bar)
};

struct TEdCommand {
  const char* parent;    // the menu's object name; "" for the menu bar (or a popup menu itself)
  const char* name;      // object name
  const char* caption;   // with "&" before the accelerator letter
  const char* shortcut;  // as Qt writes it ("Ctrl+Shift+S"); "" for none
  int tag;
  uint32_t flags;
  // The handler: "" for the item's name + "Click"; "-" for none (a menu that only opens).
  const char* handler;
};

// Every entry in table order (menus before their items).
const std::vector<TEdCommand>& EditorCommandTable();
// The entries that creation removes, in the order they are removed.
std::vector<const TEdCommand*> RemovedCommands();
// The entry of that object name, or null.
const TEdCommand* FindEditorCommand(const std::string& name);
// The handler's name of an entry ("" when it has none).
std::string CommandHandlerName(const TEdCommand& command);

}  // namespace zk::ed
