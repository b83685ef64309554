#include "engine/ui/UDesktopImg.h"

#include <vector>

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

void TDesktopImg::Tick() {
  if (ToolkitHooks.gameScreenVisible && ToolkitHooks.gameScreenVisible()) Hide();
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
  if (form->Visible) return;
  TDXControl* before = ActiveForm;
  form->Show();
  // Behind the forms that are up, not over them: the form that was active keeps the input, and the
  // picture becomes active only when every other form is gone.
  form->SendToBack();
  if (!before || before == form) return;
  std::erase(ActiveFormStack, before);
  ActiveFormStack.insert(ActiveFormStack.begin(), form);
  form->Enabled = false;
  before->Enabled = true;
  ActiveForm = before;
}

}  // namespace zk
