#include "engine/ui/UDesktopImg.h"

namespace zk {

namespace {
TDesktopImg* g_desktopImg = nullptr;
}

void TDesktopImg::FormInit() {
  // The mode in force: a background never keeps a form of another mode from showing.
  ScreenMode = 0;
  Picture = Create<TDXImage2>(this, 0, 0, 800, 600, u"Pozadi");
  Picture->Hide();
}

void TDesktopImg::ShowPicture(const std::string& file) {
  if (PictureFile != file) {
    Picture->SetImage(file, -1);
    PictureFile = file;
  }
  Picture->SetBounds(0, 0, 800, 600);
  Picture->Show();
}

void TDesktopImg::HidePicture() { Picture->Hide(); }

TDesktopImg* CreateDesktopImg() {
  g_desktopImg = TDXControl::Create<TDesktopImg>(Desktop, 0, 0, 800, 600, u"Deska pro background");
  g_desktopImg->Hide();
  return g_desktopImg;
}

TDesktopImg* DesktopImg() { return g_desktopImg; }

void ShowDesktopImg(bool shown) {
  TDesktopImg* form = DesktopImg();
  if (!form) return;
  if (!shown) {
    form->Hide();
    return;
  }
  form->Show();
  // Behind the forms that are up, not over them.
  form->SendToBack();
}

}  // namespace zk
