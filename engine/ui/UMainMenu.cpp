#include "engine/ui/UMainMenu.h"

#include "engine/foundation/Global.h"
#include "engine/foundation/PLang.h"
#include "engine/foundation/URegTree.h"
#include "engine/ui/UDisplayHelpers.h"
#include "engine/ui/UPlainControls.h"
#include "platform/text/CodePage.h"

namespace zk {

TMainMenuHooks MainMenuHooks;

namespace {

TMainMenu_ver2* g_mainMenu = nullptr;

// The buttons 1 to 7: the element that lays each out, and the caption text that is its command.
struct TMenuButton {
  const char* element;
  int32_t text;
  bool mayBeDisabled;
};
constexpr TMenuButton kMenuButtons[7] = {
    {"current user", 494, false}, {"campaign", 502, true}, {"multiplayer", 582, true}, {"mods", 1018, false},
    {"options", 545, false},      {"credits", 585, true},  {"quit", 589, false},
};

std::u16string ReplaceAllNoCase(std::u16string text, const std::u16string& word, const std::u16string& by) {
  auto upper = [](std::u16string s) {
    for (char16_t& c : s)
      if (c >= u'a' && c <= u'z') c = char16_t(c - 32);
    return s;
  };
  const std::u16string key = upper(word);
  for (size_t at = upper(text).find(key); at != std::u16string::npos; at = upper(text).find(key, at + by.size()))
    text.replace(at, word.size(), by);
  return text;
}

}  // namespace

TMainMenu_ver2* MainMenu() { return g_mainMenu; }

TMainMenu_ver2* CreateMainMenu() {
  g_mainMenu = TDXControl::Create<TMainMenu_ver2>(Desktop, 0, 0, ScreenWidth(), ScreenHeight(), u"MainMenu");
  g_mainMenu->Hide();
  return g_mainMenu;
}

void TMainMenu_ver2::FormInit() {
  ScreenMode = 1;
  Frames[0] = Create<TDXImageFrame>(this, 0, 0, 0, 0, u"MainMenu:|window");
  for (int i = 1; i <= 7; ++i)
    Frames[i] = Create<TDXImageButton>(this, 0, 0, 0, 0, u"MainMenu:|$bt" + AnsiToWide(std::to_string(i)));
  LayoutLook = -1;
  VersionLabel = Create<TDXLabel>(this, 0, 0, 0, 0, u"Choose side why");
  VersionLabel->UseStyle = false;
}

void TMainMenu_ver2::OnShow() {
  const int32_t look = 0;  // the menu always takes the first look
  if (look != LayoutLook) {
    OElement w;
    FindUIElement("MainMenu", "window", w);
    Left = w.X;
    Top = w.Y;
    w.X = 3;
    w.Y = 0;
    auto* frame = static_cast<TDXImageFrame*>(Frames[0]);
    frame->SetElement(w, true);
    FindUIElement("MainMenu", "current user", UserElement);
    for (int i = 1; i <= 7; ++i) {
      const TMenuButton& b = kMenuButtons[i - 1];
      auto* button = static_cast<TDXImageButton*>(Frames[i]);
      OElement e;
      FindUIElement("MainMenu", b.element, e);
      e.Caption = GetText(b.text);
      button->Section = "MainMenu";
      button->Text = e.Caption;
      button->SetElement(e, true);
      button->SetCommand(b.text);
      if (b.mayBeDisabled) button->Enabled = !e.NotEnabled;
    }
    // A mod made for the older version cannot play with others.
    if (ModActive && ReqVer == "1.09") Frames[3]->Enabled = false;
    Width = frame->Width;
    Height = frame->Height;
    if (!w.NoCenter) CenterForNation();
    std::u16string caption = ReplaceAllNoCase(GetText(1024), u"<VER>", u"1.10");
    if (ModActive) {
      const std::u16string modVer = AnsiToWide(ModVer);
      if (caption.find(u"<MODVER>") == std::u16string::npos)
        caption = ReplaceAllNoCase(GetText(1024), u"<VER>", modVer);
      else
        caption = ReplaceAllNoCase(caption, u"<MODVER>", modVer);
    }
    VersionLabel->SetCaption(caption);
    VersionLabel->Top = ScreenHeight() - Top - 20;
    VersionLabel->Width = 8 * static_cast<int32_t>(caption.size());
    VersionLabel->Height = 18;
    VersionLabel->Left = ModActive && ModVerAlign == 1 ? 10 - Left : ScreenWidth() - Left - VersionLabel->Width - 10;
    LayoutLook = look;
  }
  UpdateUserCaption();
}

void TMainMenu_ver2::UpdateUserCaption() {
  auto* button = static_cast<TDXImageButton*>(Frames[1]);
  OElement e = UserElement;
  e.Caption = GetText(494) + u": " + GetProfileName();
  button->Text = e.Caption;
  button->SetElement(e, true);
  button->SetCommand(494);
}

void TMainMenu_ver2::Command(int32_t id) {
  if (id == 485) {
    ModalResult = 485;
  } else if (id == 589) {
    QuitGame();
    ModalResult = 589;
  } else if (MainMenuHooks.command) {
    MainMenuHooks.command(id);
    if (id == 494) UpdateUserCaption();
  }
}

}  // namespace zk
