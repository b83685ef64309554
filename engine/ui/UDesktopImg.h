// The desktop picture: a form holding one full picture that the menus,
// the campaign screen and the film forms show behind them.
#pragma once
#include <string>

#include "engine/ui/USkinControls.h"

namespace zk {

class TDesktopImg : public TDXForm {
 public:
  const char* ClassName() const override { return "TDesktopImg"; }
  void FormInit() override;
  void Paint() override { Canvas->FillRect(0, 0, Width, Height, 0); }
  // A game on the screen has no background: the form goes.
  void Tick() override;
  // The picture (without colour key) over 800 x 600 at the form's corner, shown.
  void ShowPicture(const std::string& file);
  void HidePicture();

  TDXImage2* Picture = nullptr;
  std::string PictureFile;
};

// The form "Deska pro background" (800 x 600) made hidden on the desktop, with the other screens.
TDesktopImg* CreateDesktopImg();
TDesktopImg* DesktopImg();
// The desktop picture form shown (or hidden) behind the other forms.
void ShowDesktopImg(bool shown);

}  // namespace zk
