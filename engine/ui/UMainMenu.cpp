/*
 * Runs the main menu and opens the front end's dialogs from it. CreateMainMenu makes the menu,
 * whose FormInit creates the dialogs kept in g_forms; OnShow lays the buttons out from the
 * interface definitions, and Command acts on the number given to the pressed button. Most branches
 * hide the menu, run a dialog modally and show the menu again, unless a game or the campaign map
 * takes over. The layout is cached by look and screen size, so changed definitions need LayoutLook
 * set to -1 before the next show.
 */
#include "engine/ui/UMainMenu.h"

#include "engine/foundation/Global.h"
#include "engine/foundation/PLang.h"
#include "engine/foundation/URegTree.h"
#include "engine/graphics/FontList.h"
#include "engine/graphics/PFonts.h"
#include "engine/ui/UDesktopImg.h"
#include "engine/ui/UFrontEndDialogs.h"
#include "engine/ui/UFrontEndFiles.h"
#include "platform/fs/FileSystem.h"
#include "engine/ui/UDisplayHelpers.h"
#include "engine/ui/UPlainControls.h"
#include "platform/text/CodePage.h"

namespace zk {

TMainMenuHooks MainMenuHooks;

namespace {

TMainMenu_ver2* g_mainMenu = nullptr;
TFrontEndForms g_forms;

// The look the menu and the front door's dialogs are drawn in: the alien look.
constexpr int32_t kMenuLook = 0;

// The buttons 1 to 7: the element that lays each out, and the caption text that is its command.
struct TMenuButton {
  const char* element;
  int32_t text;
  // Only for these entries does the layout's NotEnabled switch the button off; for the others it
  // is ignored.
  bool mayBeDisabled;
};
constexpr TMenuButton kMenuButtons[7] = {
    {"current user", 494, false}, {"campaign", 502, true}, {"multiplayer", 582, true}, {"mods", 1018, false},
    {"options", 545, false},      {"credits", 585, true},  {"quit", 589, false},
};

// Replaces each occurrence of word, ignoring case for the letters a to z. The upper-case copy has
// the same length as the text, so a position found in it fits the text too. The search goes on
// behind the inserted text, so a replacement that contains the word is not replaced again. The
// word must not be empty: it would match everywhere and the loop would not end.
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

TFrontEndForms& FrontEndForms() { return g_forms; }

namespace {

template <class T>
T* CreateDialog(const std::u16string& name) {
  T* form = TDXControl::Create<T>(Desktop, 0, 0, 0, 0, name);
  form->Hide();
  return form;
}

}  // namespace

void CreateFrontEndDialogs() {
  TFrontEndForms& f = g_forms;
  // Each dialog is made only if its pointer is null, so a second call keeps the existing forms.
  if (!f.profile) f.profile = CreateDialog<TProfile>(u"Profile");
  if (!f.side) f.side = CreateDialog<TChoiceSide>(u"Choose side");
  if (!f.skirmish) f.skirmish = CreateDialog<TSkirmish>(u"Skirmish");
  if (!f.mods) f.mods = CreateDialog<TMods>(u"Mods");
  if (!f.options) f.options = CreateDialog<TOptiony>(u"Options");
  if (!f.fileMenu) f.fileMenu = CreateDialog<TMenuFile>(u"MenuFileForm");
  if (!f.loadForm) f.loadForm = CreateDialog<TLoadForm>(u"LoadForm");
}

void RecreateSideChoice() {
  if (!g_forms.side) return;
  // The old form is freed, so a pointer to it taken earlier is no longer valid; take it from
  // FrontEndForms() again.
  g_forms.side->Free();
  g_forms.side = CreateDialog<TChoiceSide>(u"Choose side");
}

TMainMenu_ver2* CreateMainMenu() {
  // The forms of an earlier desktop went with it.
  g_forms = {};
  g_mainMenu = TDXControl::Create<TMainMenu_ver2>(Desktop, 0, 0, ScreenWidth(), ScreenHeight(), u"MainMenu");
  g_mainMenu->Hide();
  return g_mainMenu;
}

void TMainMenu_ver2::FormInit() {
  ScreenMode = 1;
  CreateMainMenuControls(this, Frames, VersionLabel);
  // No look has the number -1, so the first OnShow is bound to do the layout.
  LayoutLook = -1;
  SkirmishButton = Create<TDXImageButton>(this, 0, 0, 0, 0, u"MainMenu:|$bt8");
  CreateFrontEndDialogs();
}

void TMainMenu_ver2::OnShow() {
  if (FrontEndHooks.menuMusic) FrontEndHooks.menuMusic();
  // A campaign's side chose another look: the menu reads its own again.
  if (InterfaceLook != kMenuLook) {
    InterfaceLook = kMenuLook;
    LoadLookDefinitions();
  }
  const int32_t look = kMenuLook;
  if (look != LayoutLook || LayoutWidth != ScreenWidth() || LayoutHeight != ScreenHeight()) {
    OElement w;
    FindUIElement("MainMenu", "window", w);
    // The window's position moves the form itself. The frame inside it then gets its own small
    // offset, or the position would count twice.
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
    // The skirmish maps, where the menu's layout offers a button for them.
    OElement sk;
    FindUIElement("MainMenu", "skirmish", sk);
    // An element name still empty after the lookup means that this layout has no skirmish button.
    if (sk.ElementName.empty()) {
      SkirmishButton->Hide();
    } else {
      sk.Caption = GetText(539);
      SkirmishButton->Section = "MainMenu";
      SkirmishButton->Text = sk.Caption;
      SkirmishButton->SetElement(sk, true);
      SkirmishButton->SetCommand(539);
      SkirmishButton->Show();
    }
    // A mod made for the older version cannot play with others.
    if (ModActive && ReqVer == "1.09") Frames[3]->Enabled = false;
    Width = frame->Width;
    Height = frame->Height;
    if (!w.NoCenter) CenterForNation();
    // The label is placed against the screen's edges by way of the form's position, so the form
    // must be centred first.
    LayMainMenuVersionLabel(VersionLabel, *this);
    LayoutLook = look;
    LayoutWidth = ScreenWidth();
    LayoutHeight = ScreenHeight();
  }
  // The desktop picture behind the menu.
  if (TDesktopImg* desk = DesktopImg()) {
    desk->HidePicture();
    desk->ShowPicture("Menu\\Pelt\\menu-main.tga");
    ShowDesktopImg(true);
  }
  UpdateUserCaption();
}

void CreateMainMenuControls(TDXForm* form, TDXControl* (&frames)[8], TDXLabel*& versionLabel) {
  frames[0] = TDXControl::Create<TDXImageFrame>(form, 0, 0, 0, 0, u"MainMenu:|window");
  for (int i = 1; i <= 7; ++i)
    frames[i] = TDXControl::Create<TDXImageButton>(form, 0, 0, 0, 0, u"MainMenu:|$bt" + AnsiToWide(std::to_string(i)));
  versionLabel = TDXControl::Create<TDXLabel>(form, 0, 0, 0, 0, u"Choose side why");
  versionLabel->UseStyle = false;
}

void LayMainMenuVersionLabel(TDXLabel* label, const TDXControl& form) {
  const std::u16string caption = MainMenuVersionCaption(GetText(1024), ModActive, ModVer);
  label->SetCaption(caption);
  label->Top = ScreenHeight() - form.Top - 20;
  // The width is reckoned at 8 pixels a character. For 12 characters that is 96, so with a 1024
  // wide screen and the form at 0 the label starts at 918, ten pixels short of the right edge. A
  // mod with ModVerAlign 1 has it ten pixels from the left edge instead.
  label->Width = 8 * static_cast<int32_t>(caption.size());
  label->Height = 18;
  label->Left = ModActive && ModVerAlign == 1 ? 10 - form.Left : ScreenWidth() - form.Left - label->Width - 10;
}

std::u16string MainMenuVersionCaption(const std::u16string& text, bool modActive, const std::string& modVersion) {
  std::u16string caption = ReplaceAllNoCase(text, u"<VER>", u"1.10");
  if (modActive) {
    const std::u16string modVer = AnsiToWide(modVersion);
    // Without a <MODVER> place the mod's version takes the place of the game's, so the work starts
    // again from the raw text. With modVersion "7", "v<VER>" gives "v7", while "v<VER> <MODVER>"
    // gives "v1.10 7".
    if (caption.find(u"<MODVER>") == std::u16string::npos)
      caption = ReplaceAllNoCase(text, u"<VER>", modVer);
    else
      caption = ReplaceAllNoCase(caption, u"<MODVER>", modVer);
  }
  return caption;
}

void TMainMenu_ver2::UpdateUserCaption() {
  auto* button = static_cast<TDXImageButton*>(Frames[1]);
  OElement e = UserElement;
  // A name too long for the button loses a name part at a time; the prefix stays whole.
  const std::u16string prefix = GetText(494) + u": ";
  std::u16string name = GetProfileName();
  uint32_t colour = 0;
  const TDXFont* font = e.FontStyle.empty() ? nullptr : GetStyleFont(e.FontStyle, colour);
  // 50 pixels of the button's width are kept free of text. The loop also ends when shortenName
  // returns the name unchanged, since a name that cannot shrink would otherwise hold it for ever.
  while (font && FrontEndHooks.shortenName && FontTextWidth(font, prefix + name) > button->Width - 50) {
    const std::u16string shorter = FrontEndHooks.shortenName(name);
    if (shorter == name) break;
    name = shorter;
  }
  e.Caption = prefix + name;
  button->Text = e.Caption;
  button->SetElement(e, true);
  button->SetCommand(494);
}

void TMainMenu_ver2::StartGameFromMenu(int32_t kind, const std::string& name) {
  Hide();
  // A game that does not start leaves the player at the menu.
  if (!FrontEndHooks.startGame || !FrontEndHooks.startGame(kind, name)) Show();
}

void TMainMenu_ver2::CampaignFlow() {
  TFrontEndForms& f = FrontEndForms();
  if (fs::FileExists(GameSavesFolder() + "___interrupt.zkp")) {
    // Answer 0 resumes the interrupted game, 1 deletes it and goes on to the choice of side, and 2
    // or -2 returns to the menu, which has not been hidden yet.
    const int32_t answer = AskQuery(GetText(603), {GetText(609), GetText(616), GetText(486)}, true);
    if (answer == -2 || answer == 2) return;
    if (answer == 0) {
      Hide();
      const bool started = FrontEndHooks.startGame && FrontEndHooks.startGame(3, "___interrupt");
      // The save is removed only after startGame has returned, because that call is given its name
      // to load.
      DeleteInterruptSave();
      if (!started) Show();
      return;
    }
    if (answer == 1) DeleteInterruptSave();
  }
  Hide();
  const int32_t side = f.side->ShowModal();
  static constexpr struct {
    int32_t result;
    const char* prefix;
    int32_t look;
  } kCampaigns[] = {{2, "Am", 1}, {3, "Ru", 2}, {5, "Ar", 3}};
  for (const auto& c : kCampaigns) {
    if (side != c.result) continue;
    // The look must be set before the definitions are read and before the map opens. Result 5, for
    // example, gives look 3 and prefix "Ar". The menu's own OnShow goes back to kMenuLook later.
    InterfaceLook = c.look;
    LoadLookDefinitions();
    if (FrontEndHooks.showCampaignMap) FrontEndHooks.showCampaignMap(c.prefix);
    else Show();
    return;
  }
  if (side == 1) {
    Show();
  } else if (side == 4) {
    // The load form is shared, so both modes are set before each use; an earlier user may have
    // left it saving or listing maps.
    f.loadForm->SetSaveMode(false);
    f.loadForm->MapListMode = false;
    const int32_t result = f.loadForm->ShowModal();
    const std::string name = f.loadForm->ChosenName();
    if (result == 485 && !name.empty()) StartGameFromMenu(3, name);
    else Show();
  }
}

void TMainMenu_ver2::Command(int32_t id) {
  TFrontEndForms& f = FrontEndForms();
  switch (id) {
    case 485: ModalResult = 485; break;
    case 494:
      Hide();
      f.profile->ShowModal();
      UpdateUserCaption();
      Show();
      break;
    case 502: CampaignFlow(); break;
    case 539: {
      Hide();
      const int32_t result = f.skirmish->ShowModal();
      // Kind 0 starts a map, given by its path under "_skirmish\", while the saves above are
      // started with kind 3.
      if (result == 1 && !f.skirmish->ChosenMap().empty()) StartGameFromMenu(0, "_skirmish\\" + f.skirmish->ChosenMap());
      else Show();
      break;
    }
    case 545:
      Hide();
      f.options->ShowModal();
      Show();
      break;
    case 589:
      QuitGame();
      ModalResult = 589;
      break;
    case 1018:
      Hide();
      if (f.mods->ShowModal() == 1) {
        // The order matters: the mod is switched first, then the definitions are read again, and
        // LayoutLook -1 makes the Show below lay the menu out from them.
        SwitchModByTitle(f.mods->ChosenTitle());
        LoadLookDefinitions();
        LayoutLook = -1;
      }
      Show();
      break;
    default:
      // The multiplayer entry and the credits are opened by their own screens.
      if (MainMenuHooks.command) MainMenuHooks.command(id);
      break;
  }
}

}  // namespace zk
