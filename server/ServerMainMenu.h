// The server's main menu form: the reduced build of the game's main menu that the server creates
// hidden at start-up and shows between hosted games. Of its seven buttons only the first gets a
// caption (the current user, always "SERVER"); it shows the version line and the menu picture and
// takes two commands: 485 as the command result, 589 ends the program first. The debug window
// draws its version line and caption over the menu picture.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "engine/ui/USkinControls.h"

namespace zk {

class TDXLabel;

class TServerMainMenu : public TDXForm {
 public:
  const char* ClassName() const override { return "TMainMenu_ver2"; }
  ~TServerMainMenu() override;
  void Tick() override { Invalidate(); }
  void FormInit() override;
  void OnShow() override;
  void Command(int32_t id) override;

  TDXControl* Frames[8] = {};  // the window frame and the buttons 1 to 7
  TDXLabel* VersionLabel = nullptr;
  int32_t LayoutLook = -1;
  // The last command taken (485 or 589), read by a modal loop.
  int32_t CommandResult = 0;
  // Ends the program (command 589); the program's own quit by default.
  std::function<void()> quit;
};

// Creates the form hidden on the desktop ("MainMenu"); nullptr without a desktop.
TServerMainMenu* CreateServerMainMenu();
TServerMainMenu* ServerMainMenu();

// The caption of button 1: text 494, ": " and the name, the name shortened by `shorten` while
// `width` says the caption is wider than `room` and shortening still changes it.
std::u16string ServerUserCaption(const std::u16string& name, int32_t room,
                                 const std::function<int32_t(const std::u16string&)>& width,
                                 const std::function<std::u16string(const std::u16string&)>& shorten);

}  // namespace zk
