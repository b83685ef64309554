// The main menu: the root screen of the front end, a skinned window with seven buttons (the
// current profile, campaign, multiplayer, mods, options, credits, quit) and the version line.
#pragma once
#include <functional>
#include <string>

#include "engine/ui/USkinControls.h"
#include "engine/ui/UUIDefinitions.h"

namespace zk {

class TDXLabel;

// The commands of screens the menu does not own (the multiplayer entry, the credits); a command
// whose slot is empty does nothing.
struct TMainMenuHooks {
  std::function<void(int32_t command)> command;
};
extern TMainMenuHooks MainMenuHooks;

// The version line from its language text: "<VER>" is the program's version; with a mod active
// "<MODVER>" is the mod's, or, when the text names no "<MODVER>", "<VER>" is.
std::u16string MainMenuVersionCaption(const std::u16string& text, bool modActive, const std::string& modVersion);
// The version line of a menu form: its caption (text 1024, see above), 20 pixels above the screen's
// bottom, at the right edge (or the left one for a mod that asks for it).
void LayMainMenuVersionLabel(TDXLabel* label, const TDXControl& form);
// A menu form's window frame "MainMenu:|window", its seven buttons "MainMenu:|$bt1" to 7 without
// bounds, and the version label "Choose side why", drawn without a background of its own.
void CreateMainMenuControls(TDXForm* form, TDXControl* (&frames)[8], TDXLabel*& versionLabel);

class TMainMenu_ver2 : public TDXForm {
 public:
  const char* ClassName() const override { return "TMainMenu_ver2"; }
  void Tick() override { Invalidate(); }
  void FormInit() override;
  void OnShow() override;
  void Command(int32_t id) override;
  void UpdateUserCaption();
  // Hides the menu and starts a game (0 a single mission, 3 a saved game); the menu comes back
  // when the game does not start.
  void StartGameFromMenu(int32_t kind, const std::string& name);

  TDXControl* Frames[8] = {};
  OElement UserElement;
  int32_t LayoutLook = -1;
  // The display size the menu was laid out for: shown on another, it is laid out again.
  int32_t LayoutWidth = 0, LayoutHeight = 0;
  TDXLabel* VersionLabel = nullptr;
  // The skirmish maps (command 539), shown only where the layout has an element "skirmish".
  TDXImageButton* SkirmishButton = nullptr;

 private:
  void CampaignFlow();
};

// Creates the menu on the desktop, hidden ("MainMenu").
TMainMenu_ver2* CreateMainMenu();
TMainMenu_ver2* MainMenu();

}  // namespace zk
