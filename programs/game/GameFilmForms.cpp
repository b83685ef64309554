#include "programs/game/GameFilmForms.h"

#include <cctype>
#include <stdexcept>

#include "engine/foundation/Global.h"
#include "engine/foundation/PLang.h"
#include "engine/foundation/PZerkInit.h"
#include "engine/gameui/UCampForm.h"
#include "engine/gameui/UQueryDialog.h"
#include "engine/graphics/FontList.h"
#include "engine/graphics/U_textout.h"
#include "engine/media/MMusic.h"
#include "engine/media/MSoundPaks.h"
#include "engine/media/MSoundSystem.h"
#include "engine/session/UCampaignDefinition.h"
#include "engine/ui/UDemoMenu.h"
#include "engine/ui/UDesktopImg.h"
#include "engine/ui/UMouseCursor.h"
#include "platform/dialog/Dialog.h"
#include "platform/fs/FileSystem.h"

namespace zk {

namespace {

TKelSeqForm* g_sequenceForms[3] = {};
TAVI_ALL* g_aviForm = nullptr;

// The sequence forms and the AVI form keep the menu music away and silence the game.
void QuietForFilm() {
  MusicState().menuMusicSuspended = true;
  SoundSystem().StopAll();
  HideMouseCursor();
}

std::string WithoutAviExtension(const std::string& name) {
  if (name.size() < 4) return name;
  std::string tail = name.substr(name.size() - 4);
  for (char& c : tail) c = char(std::tolower(static_cast<unsigned char>(c)));
  return tail == ".avi" ? name.substr(0, name.size() - 4) : name;
}

// The answer to the American campaign's question after the sequence before mission 11.
void AskAmericanQuestion() {
  const tcampsave* node = CampaignScreen().selected;
  if (!node || node->mission != 11 || node->name.size() < 2) return;
  if (std::toupper(static_cast<unsigned char>(node->name[0])) != 'A' ||
      std::toupper(static_cast<unsigned char>(node->name[1])) != 'M')
    return;
  SequenceResult = ShowQueryDialog(GetText(770), {GetText(771), GetText(772)}, false) + 1;
}

}  // namespace

// ---- the sequence forms ----------------------------------------------------------------------

void TKelSeqArea::Paint() {
  if (!Form || !Canvas->LockLayer()) return;
  Form->Sequence.Draw(&Canvas->Layer);
  Canvas->Unlock();
}

void TKelSeqForm::FormInit() {
  InitScreenTextFont();
  if (!PlainLook) {
    Background = Create<TDXImage2>(this, 0, 0, Width, Height, u"AsciiFormBkIm");
    Background->SetImage(EmailLook ? "emailback.tga" : "receiver.tga", -1);
  }
  if (PlainLook)
    SequenceArea = Create<TKelSeqArea>(this, 0, 0, 640, 480, u"KelSeqArea");
  else {
    SequenceArea = CreateNamed<TKelSeqArea>(this, u"AsciiArea");
    SequenceArea->ApplyLayout();
  }
  SequenceArea->Form = this;
  ScreenMode = PlainLook ? 2 : 1;
}

void TKelSeqForm::OnShow() {
  QuietForFilm();
  Sequence.Reset();
}

void TKelSeqForm::OnHide() { ShowMouseCursor(); }

bool TKelSeqForm::HandleEvent(const TDXEvent& event) {
  if (event.Kind == evLeftDown || event.Kind == evRightDown) return true;
  if (event.Kind != evKeyDown) return TDXForm::HandleEvent(event);
  const int32_t key = event.Key;
  if (key == 13 || key == 27 || (key >= 37 && key <= 40)) {
    Sequence.KeyPress(key);
    return true;
  }
  if (key == 35) {
    Finish();
    return true;
  }
  return false;
}

void TKelSeqForm::Tick() {
  Sequence.Step();
  if (Sequence.Ended && Visible) Finish();
  Invalidate();
}

void TKelSeqForm::RunScript(const std::string& file) { Sequence.LoadScript(file); }

void TKelSeqForm::Finish() {
  Sequence.Stop();
  ShowMouseCursor();
  Hide();
  const bool starts = StartsMission;
  auto after = std::move(After);
  StartsMission = false;
  After = nullptr;
  if (starts) AskAmericanQuestion();
  if (after) after();
}

// ---- the AVI form ----------------------------------------------------------------------------

void TAviArea::Paint() {
  if (!Control || !Control->FrameLayer || !Canvas->LockLayer()) return;
  StretchLayerInto(Control->FrameLayer, &Canvas->Layer, 0, 0, Width, Height);
  Canvas->Unlock();
}

void TAVI_ALL::FormInit() {
  Area = Create<TAviArea>(this, 0, 0, Width, Height, u"AVI Control");
  Area->Control = &AviControl;
}

void TAVI_ALL::OnShow() {
  QuietForFilm();
  const std::string folder = ModActive ? fs::GameFolder() + "mods\\" + ModName + "\\" : fs::GameFolder();
  AviControl.Play(folder + WithoutAviExtension(VideoFile), true, false, [this] { FilmEnded(); });
}

void TAVI_ALL::OnHide() { ShowMouseCursor(); }

void TAVI_ALL::KeyDown(uint16_t key, uint8_t) {
  if (key == 27) AviControl.Finish();
}

void TAVI_ALL::Tick() {
  AviControl.Tick();
  Area->Invalidate();
}

void TAVI_ALL::FilmEnded() {
  AviControl.Close();
  Hide();
  if (!After) {
    ShowDesktopImg(true);
    return;
  }
  // The follow-up may play this form again: it runs on a copy.
  auto after = After;
  after();
}

// ---- creation and the joins -------------------------------------------------------------------

void CreateFilmForms() {
  // The e-mail, the receiver and the plain look, made in that order; numbered plain 1, receiver 2,
  // e-mail 3.
  static const std::pair<TKelSeqForm::TLook, int> kMade[] = {
      {TKelSeqForm::kEmailLook, 2}, {TKelSeqForm::kReceiverLook, 1}, {TKelSeqForm::kPlainLook, 0}};
  for (const auto& [look, slot] : kMade) {
    g_sequenceForms[slot] = TDXControl::Create<TKelSeqForm>(Desktop, 0, 0, 800, 600, u"KelSeqForm", look);
    g_sequenceForms[slot]->Hide();
  }
  g_aviForm = TDXControl::Create<TAVI_ALL>(Desktop, 0, 0, 800, 600, u"KelSeqForm");
  g_aviForm->Hide();
}

TKelSeqForm* SequenceForm(int screen) { return screen >= 1 && screen <= 3 ? g_sequenceForms[screen - 1] : nullptr; }
TAVI_ALL* AviForm() { return g_aviForm; }

void PlaySequenceForm(int screen, const std::string& file, bool startsMission, std::function<void()> after) {
  TKelSeqForm* form = SequenceForm(screen);
  if (!form) {
    if (after) after();
    return;
  }
  form->RunScript(file);
  form->StartsMission = startsMission;
  form->After = std::move(after);
  form->Show();
}

void PlayAviForm(const std::string& file, std::function<void()> after) {
  TAVI_ALL* form = AviForm();
  if (!form) {
    if (after) after();
    return;
  }
  form->VideoFile = file;
  form->After = std::move(after);
  form->Show();
}

void InstallFilmFormJoins() {
  CampaignScreenHooks.playAvi = PlayAviForm;
  CampaignScreenHooks.playSequence = PlaySequenceForm;
  CampaignScreenHooks.showDesktopPicture = ShowDesktopImg;
  auto command = DemoMenuHooks.command;
  DemoMenuHooks.command = [command](int32_t id) {
    if (id == 954) {
      // The campaign map with the demo menu to come back to.
      if (TCampForm* form = CampaignForm()) {
        if (CampaignRecord().name.empty()) form->PendingCampaign = "Am";
        form->ReturnForm = DemoMenu();
        form->Show();
      }
    } else if (id == 972 || id == 973) {
      PlaySequenceForm(id - 971, id == 972 ? "videos\\am.seq" : "videos\\ru.seq", false, nullptr);
    } else if (id >= 974 && id <= 979) {
      PlaySequenceForm(2, "videos\\ru\\hmv" + std::to_string(id - 973) + ".seq", false, nullptr);
    } else if (id >= 980 && id <= 985) {
      PlaySequenceForm(1, "videos\\am\\hmv" + std::to_string(id - 979) + ".seq", false, nullptr);
    } else if (id == 986) {
      // The fonts the templates use, listed into the game folder and copied from its "Fonts\".
      try {
        ListUsedFonts(fs::GameFolder() + "Pouzite fonty.txt", fs::GameFolder() + "Fonts\\");
      } catch (const std::exception& e) {
        ShowMessageBox("Information", e.what());
      }
    } else if (command) {
      command(id);
    }
  };
  auto createScreens = RunProgramHooks().createScreens;
  RunProgramHooks().createScreens = [createScreens] {
    if (createScreens) createScreens();
    CreateDesktopImg();
    CreateFilmForms();
  };
}

}  // namespace zk
