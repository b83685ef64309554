// The look-switch dialog and the rebuild of the picture sizes.
#include "engine/ui/UDevDialogs.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <vector>

#include "engine/foundation/EReadException.h"
#include "engine/graphics/FontList.h"
#include "engine/graphics/GrFiles.h"
#include "engine/graphics/MainWindow.h"
#include "engine/graphics/Surfaces.h"
#include "engine/ui/UPlainControls.h"
#include "engine/ui/UUIDefinitions.h"
#include "platform/fs/FileSystem.h"

namespace zk {
namespace {

// FormInit sets this and Done clears it, so after the dialog is torn down the next ShowTestDialog
// makes a new one instead of using a dead pointer.
TSDlg* g_testDialog = nullptr;

// Shorter names must return first, because size() - 4 would wrap around for them. The case is
// ignored, so "OK.TGA" counts as well.
bool EndsWithTga(const std::string& name) {
  if (name.size() < 4) return false;
  std::string tail = name.substr(name.size() - 4);
  for (char& c : tail) c = char(std::tolower(static_cast<unsigned char>(c)));
  return tail == ".tga";
}

}  // namespace

TSDlg* TestDialog() { return g_testDialog; }

void ShowTestDialog() {
  if (!g_testDialog)
    g_testDialog = TDXControl::Create<TSDlg>(Desktop, (Desktop->Width - 200) / 2, (Desktop->Height - 100) / 2, 200,
                                             170, u"Dialog");
  g_testDialog->ShowModal();
}

void TSDlg::FormInit() {
  g_testDialog = this;
  Button = Create<TDXGenericButton>(this, 10, 130, Width - 20, 25, u"Neco:Zkusebni");
  Button->SetCaptionId(485);
  Button->IsCancel = true;
  const char16_t* names[4] = {u"Ch1:Checkbox", u"Ch2:Checkbox", u"Ch3:Checkbox", u"Ch4:Checkbox"};
  const char16_t* captions[4] = {u"Alien", u"Americane", u"Rusove", u"Arabove"};
  for (size_t i = 0; i < 4; ++i) {
    Looks[i] = Create<TDXCheckBox>(this, 10, 10 + 30 * int(i), 150, 25, names[i]);
    Looks[i]->Text = captions[i];
    // At most one look is checked.
    Looks[i]->OnChange = [this, i](TDXControl*) {
      // Unchecking a box must not touch the others. It also means that the user can leave all four
      // unchecked, a case Command has to cope with.
      if (!Looks[i]->Checked) return;
      for (size_t j = 0; j < 4; ++j)
        if (j != i) Looks[j]->SetChecked(false);
    };
  }
  // The change handler reaches all four boxes, so the first check waits until the loop has created
  // them.
  Looks[0]->SetChecked(true);
}

void TSDlg::Done() {
  if (g_testDialog == this) g_testDialog = nullptr;
}

void TSDlg::Paint() {
  Canvas->FillRect(1, 1, Width - 2, Height - 2, 0x374C15);
  Canvas->FrameRect(0, 0, Width, Height, 1, 0xFFFFFF);
  if (FocusControl != this) SetFocus();
}

bool TSDlg::HandleEvent(const TDXEvent& e) {
  if (e.Kind == evKeyDown) {
    // Esc runs the same command as the button: it applies the checked look and does not cancel the
    // choice.
    if (e.Key == 27) Command(485);
    if (Parent) Parent->Invalidate();
  }
  return false;
}

// The index of the checked box is the look number, so with the third box checked InterfaceLook
// becomes 2. With none checked the look stays as it was and its definitions are simply read again.
// The dialog closes after a failed load too, once the old look is back and the message was offered
// to the hook.
void TSDlg::Command(int32_t id) {
  if (id != 485) return;
  const int previous = InterfaceLook;
  for (int i = 0; i < 4; ++i)
    if (Looks[size_t(i)]->Checked) InterfaceLook = i;
  try {
    LoadLookDefinitions();
  } catch (const std::exception& e) {
    // A look whose files are missing or damaged leaves the game in the look it had.
    const std::string why = e.what();
    // The number goes back before the second load, so that the look number and the loaded
    // definitions agree again.
    InterfaceLook = previous;
    LoadLookDefinitions();
    if (DisplayHooks.messageBox) DisplayHooks.messageBox("Look", why);
  }
  ModalResult = 485;
}

void RebuildSizesTxt() {
  std::string nation = "Amer";
  GetNationFolder(nation);
  const std::string folder = "Interface\\" + nation + "\\edit\\";
  std::vector<fs::DirItem> items;
  const std::string disk = DiskPath(fs::GameFolder() + folder);
  if (!fs::ListDir(disk, items)) throw EInOutError("Cannot read the folder " + folder);
  // The whole text is gathered in memory first, so a picture that raises halfway through the loop
  // ends the work before anything is written.
  std::string text;
  for (const auto& item : items) {
    if (!EndsWithTga(item.name) || fs::DirExists(disk + item.name)) continue;
    // The picture's size as the display makes its surface.
    TSurf picture("PomImg", nullptr);
    // The listing above needs the disk path with "Interface\", while the picture name given here
    // starts at the nation folder.
    picture.SetImage(nation + "\\edit\\" + item.name);
    picture.colorKey = 255;
    if (!picture.Activate()) throw EInOutError("Cannot read the picture " + folder + item.name);
    // The name loses its last four characters, which EndsWithTga has checked: "Ok.tga" of 40 x 20
    // gives "File=Ok", "Width=40", "Height=20" and an empty line.
    text += "File=" + item.name.substr(0, item.name.size() - 4) + "\r\nWidth=" + std::to_string(picture.width) +
            "\r\nHeight=" + std::to_string(picture.height) + "\r\n\r\n";
  }
  if (!WriteDiskFileReplacing(disk + "sizes.txt", reinterpret_cast<const uint8_t*>(text.data()), text.size()))
    throw EInOutError("Cannot write " + folder + "sizes.txt");
}

}  // namespace zk
