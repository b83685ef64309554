// The main menu: the root screen of the front end, a skinned window with seven buttons (the
// current profile, campaign, multiplayer, mods, options, credits, quit) and the version line.
#pragma once
#include <functional>

#include "engine/ui/USkinControls.h"
#include "engine/ui/UUIDefinitions.h"

namespace zk {

class TDXLabel;

// What the menu's commands open; a command whose slot is empty does nothing (the screen it opens
// is still to come). The profile command refreshes the button's caption afterwards.
struct TMainMenuHooks {
  std::function<void(int32_t command)> command;
};
extern TMainMenuHooks MainMenuHooks;

class TMainMenu_ver2 : public TDXForm {
 public:
  const char* ClassName() const override { return "TMainMenu_ver2"; }
  void Tick() override { Invalidate(); }
  void FormInit() override;
  void OnShow() override;
  void Command(int32_t id) override;
  void UpdateUserCaption();

  TDXControl* Frames[8] = {};
  OElement UserElement;
  int32_t LayoutLook = -1;
  TDXLabel* VersionLabel = nullptr;
};

// Creates the menu on the desktop, hidden ("MainMenu").
TMainMenu_ver2* CreateMainMenu();
TMainMenu_ver2* MainMenu();

}  // namespace zk
