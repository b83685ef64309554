/*
 * Builds the hidden menu form once, keeps it in one global pointer and fills in its contents each
 * time it is shown. The desktop owns the form; its destructor clears the pointer, so a later
 * CreateServerMainMenu can make a new one.
 */
#include "server/ServerMainMenu.h"

#include "engine/foundation/Global.h"
#include "engine/foundation/PLang.h"
#include "engine/ui/UDesktopImg.h"
#include "engine/ui/UDisplayHelpers.h"
#include "engine/ui/UMainMenu.h"
#include "engine/ui/UPlainControls.h"
#include "platform/text/CodePage.h"

namespace zk {

namespace {

TServerMainMenu* g_serverMenu = nullptr;
// The interface look the server's menu is laid out for (the menu's own).
constexpr int32_t kServerMenuLook = 0;

}  // namespace

TServerMainMenu* CreateServerMainMenu() {
  if (g_serverMenu || !Desktop) return g_serverMenu;
  g_serverMenu = TDXControl::Create<TServerMainMenu>(Desktop, 0, 0, ScreenWidth(), ScreenHeight(), u"MainMenu");
  g_serverMenu->Hide();
  return g_serverMenu;
}

TServerMainMenu* ServerMainMenu() { return g_serverMenu; }

// The form goes with the desktop (at shutdown, or a test's game that ends).
TServerMainMenu::~TServerMainMenu() {
  if (g_serverMenu == this) g_serverMenu = nullptr;
}

std::u16string ServerUserCaption(const std::u16string& name, int32_t room,
                                 const std::function<int32_t(const std::u16string&)>& width,
                                 const std::function<std::u16string(const std::u16string&)>& shorten) {
  const std::u16string prefix = GetText(494) + u": ";
  std::u16string shown = name;
  // Without both functions the name stays whole. A name that shorten returns unchanged ends the
  // loop even if it is still too wide, which keeps it from running forever.
  while (width && shorten && width(prefix + shown) > room) {
    const std::u16string shorter = shorten(shown);
    if (shorter == shown) break;
    shown = shorter;
  }
  return prefix + shown;
}

void TServerMainMenu::FormInit() {
  ScreenMode = 1;
  // The buttons have no bounds: the server never places them.
  CreateMainMenuControls(this, Frames, VersionLabel);
  LayoutLook = -1;
}

void TServerMainMenu::OnShow() {
  // LayoutLook starts at -1, so the version label is laid out on the first show and left alone
  // afterwards.
  if (LayoutLook != kServerMenuLook) {
    LayMainMenuVersionLabel(VersionLabel, *this);
    LayoutLook = kServerMenuLook;
  }
  if (TDesktopImg* desk = DesktopImg()) {
    desk->HidePicture();
    desk->ShowPicture("Menu\\Pelt\\menu-main.tga");
  }
  auto* button = static_cast<TDXImageButton*>(Frames[1]);
  // With no width or shorten given, the room has no effect here.
  button->Text = ServerUserCaption(u"SERVER", button->Width - 50, {}, {});
}

void TServerMainMenu::Command(int32_t id) {
  // The quit hook runs before CommandResult is set, so a hook that reads it still sees the former
  // value.
  if (id == 589) {
    if (quit) quit();
    else QuitGame();
    CommandResult = id;
  } else if (id == 485) {
    CommandResult = id;
  }
}

}  // namespace zk
