/*
 * Runs two top-level forms under the desktop: a developer menu that starts missions, picks
 * profiles and opens other screens, and a closing outro that ends the program. The menu is built
 * from a button table whose numbers are the ones Command switches on, and work it cannot do itself
 * goes out through DemoMenuHooks, whose entries may stay empty. The desktop must exist before
 * either form is created. Leaving goes through ShowOutro: its first call shows the outro, the next
 * one quits.
 */
#include "engine/ui/UDemoMenu.h"

#include <algorithm>

#include "engine/foundation/PLang.h"
#include "engine/foundation/PZerkInit.h"
#include "engine/foundation/URegTree.h"
#include "engine/ui/UCredits.h"
#include "engine/ui/UDisplayHelpers.h"
#include "engine/ui/UFrontEndDialogs.h"
#include "engine/ui/UFrontEndFiles.h"
#include "engine/ui/UMainMenu.h"
#include "platform/clock/Clock.h"
#include "platform/fs/FileSystem.h"
#include "platform/text/CodePage.h"

namespace zk {

TDemoMenuHooks DemoMenuHooks;
// Must be set before the outro is created, since TOutroForm::FormInit picks the picture from it
// once.
bool DemoGameWon = false;
std::function<void()> OutroHook = ShowOutro;

// Command picks by index: 933 takes entry 0, 935 entry 1, and 938 entry 2, or entry 3 with Shift.
const char* const kDemoTestMissions[4] = {"SampleWorld", "VeskSample", "__Am\\01", "__Am\\02"};

namespace {

constexpr uint16_t kKeyF1 = 0x70, kKeyF3 = 0x72, kKeyF5 = 0x74;
TDemoMenu* g_demoMenu = nullptr;
// Also the mark that the outro has begun: ShowOutro quits once this is set.
TOutroForm* g_outro = nullptr;
bool g_timedDemoStarted = false;

struct TPlacedButton {
  const char16_t* name;
  int32_t command;
  int left, top, width, height;  // width 0: placed by its layout entry
};
constexpr TPlacedButton kButtons[] = {
    {u"Bt7", 934, 0, 30, 200, 20},
    {u"MainMenuTech1", 933, 0, 0, 0, 0},
    {u"MainMenuTech2", 951, 0, 0, 0, 0},
    {u"Temb", 987, 0, 0, 0, 0},
    {u"Video seq1", 972, 250, 390, 200, 20},
    {u"Video seq2", 973, 250, 410, 200, 20},
    {u"am1", 980, 200, 430, 50, 20},
    {u"am2", 981, 250, 430, 50, 20},
    {u"am3", 982, 300, 430, 50, 20},
    {u"am4", 983, 350, 430, 50, 20},
    {u"am5", 984, 400, 430, 50, 20},
    {u"am6", 985, 450, 430, 50, 20},
    {u"ru1", 974, 200, 450, 50, 20},
    {u"ru2", 975, 250, 450, 50, 20},
    {u"ru3", 976, 300, 450, 50, 20},
    {u"ru4", 977, 350, 450, 50, 20},
    {u"ru5", 978, 400, 450, 50, 20},
    {u"ru6", 979, 450, 450, 50, 20},
    {u"Menu", 493, 250, 500, 200, 25},
    {u"Rebuild img sizes", 970, 250, 550, 200, 25},
    {u"Fonts used", 986, 250, 600, 200, 25},
    {u"Menu2", 969, 0, 500, 200, 25},
    {u"MainMenuQuitBtn", 945, 0, 0, 0, 0},
    {u"MainMenuNewProfBtn", 953, 0, 0, 0, 0},
    {u"MainMenuLoadSavedGame", 936, 0, 0, 0, 0},
    {u"MainMenuLoadGame", 937, 0, 0, 0, 0},
    {u"MainMenuCampaign", 954, 0, 0, 0, 0},
    {u"MainMenuCampaign", 938, 0, 0, 0, 0},
    {u"MainMenuMPLayerBtn", 944, 0, 0, 0, 0},
};

// Brings the selection back into the list: with 3 items, index 7 becomes 2 and -1 becomes 0; an
// empty list gives -1. OnChange runs only when the index really moved.
void ClampListSelection(TDXListBox* list) {
  const int32_t count = int32_t(list->Items.size());
  const int32_t old = list->ItemIndex;
  list->ItemIndex = count == 0 ? -1 : std::clamp(list->ItemIndex, 0, count - 1);
  if (list->ItemIndex != old && list->OnChange) list->OnChange(list);
  list->Invalidate();
}

}  // namespace

THookSlots DemoMenuHookSlots() {
  const TDemoMenuHooks& h = DemoMenuHooks;
  return {{"startGame", HookSet(h.startGame)}, {"command", HookSet(h.command)}, {"key", HookSet(h.key)},
          {"stopAllSounds", HookSet(h.stopAllSounds)}, {"tick", HookSet(h.tick)}};
}

TDemoMenu* DemoMenu() { return g_demoMenu; }

TDemoMenu* CreateDemoMenu() {
  // Both marks are reset so that a new menu may start the timed demo again and its first ShowOutro
  // builds a form instead of quitting.
  g_timedDemoStarted = false;
  g_outro = nullptr;
  g_demoMenu = TDXControl::Create<TDemoMenu>(Desktop, 0, 0, ScreenWidth(), ScreenHeight(), u"DemoMenu");
  g_demoMenu->Hide();
  return g_demoMenu;
}

void TDemoMenu::FormInit() {
  ScreenMode = 1;
  for (const TPlacedButton& b : kButtons) {
    TDXGenericButton* button = b.width ? Create<TDXGenericButton>(this, b.left, b.top, b.width, b.height, b.name)
                                       : CreateNamed<TDXGenericButton>(this, b.name);
    // The caption id is the command number too, so the two fixed captions below must be set after
    // it.
    button->SetCaptionId(b.command);
    if (b.command == 934) button->SetCaption(u"Menu 800 / 1024");
    if (b.command == 986) button->SetCaption(u"Fonts used");
  }
  NewProfileEdit = CreateNamed<TDXEdit>(this, u"MainMenuNewProfEd");
  ProfileList = CreateNamed<TDXListBox>(this, u"MainMenuProfLst");
  ProfileList->OnChange = [this](TDXControl*) { ProfileListChanged(); };
  TestList = CreateNamed<TDXListBox>(this, u"MainMenuTestLst");
  std::vector<uint8_t> bytes;
  // Without the file the list stays empty, and StartListedMission then does nothing.
  if (fs::ReadWholeFile(fs::GameFolder() + "MapList.txt", bytes)) {
    TestList->Items = WideTextLines(bytes);
    if (!TestList->Items.empty()) TestList->ItemIndex = 0;
  }
  Logo = Create<TDXImage>(this, ScreenWidth() - 220, ScreenHeight() - 160, 220, 160, u"LogaImage");
  Logo->SetImage("loga.tga", -1);
}

void TDemoMenu::OnShow() {
  if (DemoMenuHooks.command) DemoMenuHooks.command(0);
  RefreshProfileList();
  // With no focus control, a key press is routed through the control tree instead of being offered
  // first to a focused control such as the name edit.
  SetFocusControl(nullptr);
  ClampListSelection(TestList);
}

void TDemoMenu::RefreshProfileList() {
  ProfileList->Clear();
  ProfileList->Items = ListProfileFolders();
  // Starting from -1 makes the clamp move to entry 0 of a filled list, so OnChange fires and the
  // first profile becomes current. An empty list stays at -1 and leaves the current profile alone.
  ProfileList->ItemIndex = -1;
  ClampListSelection(ProfileList);
}

void TDemoMenu::ProfileListChanged() {
  const int32_t i = ProfileList->ItemIndex;
  if (i >= 0 && i < int32_t(ProfileList->Items.size())) SetCurrentProfile(ProfileList->Items[size_t(i)]);
}

void TDemoMenu::Tick() {
  if (DemoMenuHooks.tick) DemoMenuHooks.tick();
  if (g_timedDemoStarted || !TimeDemo || TimeDemoName.empty()) return;
  // Set before the start: a failed StartGame shows the menu again, and the next tick would
  // otherwise retry without end.
  g_timedDemoStarted = true;
  StartGame(0, TimeDemoName);
}

void TDemoMenu::StartGame(int32_t kind, const std::string& name) {
  Hide();
  // A game that does not start leaves the developer at the demo menu.
  if (!DemoMenuHooks.startGame || !DemoMenuHooks.startGame(kind, name)) Show();
}

void TDemoMenu::StartListedMission() {
  const int32_t i = TestList->ItemIndex;
  if (i >= 0 && i < int32_t(TestList->Items.size())) StartGame(0, WideToAnsi(TestList->Items[size_t(i)]));
}

void TDemoMenu::KeyDown(uint16_t key, uint8_t shift) {
  // Kept for Command 938, which gets no shift state of its own.
  ShiftHeld = (shift & ssShift) != 0;
  if (key == kKeyF3) Command(936);
  else if ((key == kKeyF1 || key == kKeyF5) && DemoMenuHooks.key) DemoMenuHooks.key(key);
}

void TDemoMenu::Command(int32_t id) {
  auto hook = [id] {
    if (DemoMenuHooks.command) DemoMenuHooks.command(id);
  };
  switch (id) {
    case 493:
    case 969:
      Hide();
      if (MainMenu()) MainMenu()->Show();
      break;
    case 933: StartGame(0, kDemoTestMissions[0]); break;
    case 935: StartGame(0, kDemoTestMissions[1]); break;
    case 938: StartGame(0, kDemoTestMissions[ShiftHeld ? 3 : 2]); break;
    case 934:
      // Toggles the mode this form uses: a width of 800 becomes 1024 x 768, any other width goes
      // back to 800 x 600.
      ScreenModes[1] = ScreenModes[1].Width == 800 ? TScreenMode{1024, 768} : TScreenMode{800, 600};
      SetScreenMode(1);
      break;
    case 936: {
      TLoadForm* browser = FrontEndForms().loadForm;
      if (!browser) break;
      // The browser is shared with other callers through FrontEndForms, so both of its modes are
      // set before each showing.
      browser->SetSaveMode(false);
      browser->MapListMode = false;
      const int32_t result = browser->ShowModal();
      const std::string name = browser->ChosenName();
      if (result == 485 && !name.empty()) StartGame(3, name);
      break;
    }
    case 937: StartListedMission(); break;
    case 944:
      Hide();
      if (MainMenu()) {
        MainMenu()->Show();
        MainMenu()->Command(582);
      }
      break;
    // The demo's way out goes through the outro.
    case 945:
      if (OutroHook) OutroHook();
      else QuitGame();
      break;
    case 947: StartGame(0, "__Am\\Technologie1"); break;
    case 948: StartGame(0, "__Am\\Technologies2"); break;
    case 951:
      Hide();
      ShowCredits();
      break;
    case 953:
      if (AddProfileFolder(NewProfileEdit->Text)) RefreshProfileList();
      break;
    case 954:
      Hide();
      hook();
      break;
    case 970:
      // The menu comes back as soon as the hook returns, unlike 954 and 972 to 985, which leave it
      // hidden.
      Hide();
      hook();
      Show();
      break;
    case 987:
      AskQuery(u"Test question: which of the two?", {u"The first", u"The second"}, false);
      break;
    default:
      if (id == 950 || id == 986) hook();
      else if (id >= 972 && id <= 985) {
        Hide();
        hook();
      }
      break;
  }
}

// ---- the outro ------------------------------------------------------------------------------

TOutroForm* OutroForm() { return g_outro; }

// Called both to open the outro and to leave it: input and the timeout in TOutroForm call it
// again, and the set g_outro turns that call into QuitGame.
void ShowOutro() {
  if (g_outro) {
    QuitGame();
    return;
  }
  if (Desktop)
    for (TDXControl* c : Desktop->Children) c->Hide();
  g_outro = TDXControl::Create<TOutroForm>(Desktop, 0, 0, 800, 600, u"OutroForm");
  g_outro->Show();
}

void TOutroForm::FormInit() {
  ScreenMode = 1;
  Picture = Create<TDXImage>(this, 0, 0, 800, 600, u"OutroBkIm");
  Picture->SetImage(DemoGameWon ? "demo-outro-youwon.tga" : "demo-outro.tga", -1);
  StartTime = TickCountMs();
}

void TOutroForm::OnShow() {
  // A picture that fails to activate must not stop the sounds from being silenced below.
  try {
    if (Picture->Picture) Picture->Picture->Activate();
  } catch (const std::exception&) {
    // Without its picture the outro stays black.
  }
  if (DemoMenuHooks.stopAllSounds) DemoMenuHooks.stopAllSounds();
}

// A mouse button press, Enter (13), Escape (27) or Space (32) ends the outro; moves and releases
// do not. The event is reported as unhandled either way.
bool TOutroForm::HandleEvent(const TDXEvent& event) {
  if (event.Kind == evLeftDown || event.Kind == evRightDown ||
      (event.Kind == evKeyDown && (event.Key == 13 || event.Key == 27 || event.Key == 32)))
    ShowOutro();
  return false;
}

void TOutroForm::Tick() {
  // Counted from StartTime, taken in FormInit: exactly 30000 ms still waits, 30001 ms leaves.
  if (TickCountMs() - StartTime > 30000) ShowOutro();
}

}  // namespace zk
