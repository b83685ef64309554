/*
 * Runs full-screen films, title slides and scripted sequences as forms that exist hidden on the
 * desktop until someone shows them. OnShow starts the media and its clock, Tick moves it on and
 * notices the end, and the small area controls paint the current frame from the form's state.
 * Input mostly sets a mark that the next Tick acts on. At the end a form hides itself first and
 * then starts what follows: a stored callback, a campaign or mission, or the main menu.
 * CreateFilmForms must have run before the forms can play, and InstallFilmFormJoins connects them
 * to the campaign screen and the demo menu.
 */
#include "programs/game/GameFilmForms.h"

#include <cctype>
#include <stdexcept>

#include "engine/foundation/Global.h"
#include "engine/foundation/URegTree.h"
#include "engine/foundation/SRound.h"
#include "engine/foundation/ULog.h"
#include "engine/gameui/UGameScreen.h"
#include "engine/gameui/UGameScreenStart.h"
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
#include "engine/ui/UDisplayHelpers.h"
#include "engine/ui/UMainMenu.h"
#include "engine/ui/UMouseCursor.h"
#include "platform/clock/Clock.h"
#include "platform/dialog/Dialog.h"
#include "platform/fs/FileSystem.h"

namespace zk {

namespace {

// Indexed by screen number minus one. These pointers, like those below, are null until
// CreateFilmForms sets them.
TKelSeqForm* g_sequenceForms[3] = {};
TAVI_ALL* g_aviForm = nullptr;
TSlideForm* g_slideForm = nullptr;
TAsciiForm* g_asciiForm = nullptr;
TKelXForm* g_kelXForm = nullptr;

// The sequence forms and the AVI form keep the menu music away and silence the game.
void QuietForFilm() {
  MusicState().menuMusicSuspended = true;
  SoundSystem().StopAll();
  HideMouseCursor();
}

// The ending is compared in lower case, so "Film.AVI" gives "Film", while a name with another
// ending comes back whole. Names under four characters return early because size() - 4 would wrap
// around. TAVI_ALL::OnShow needs the bare name: it adds ".avi" itself to look for a mod's file and
// hands Play the name without it.
std::string WithoutAviExtension(const std::string& name) {
  if (name.size() < 4) return name;
  std::string tail = name.substr(name.size() - 4);
  for (char& c : tail) c = char(std::tolower(static_cast<unsigned char>(c)));
  return tail == ".avi" ? name.substr(0, name.size() - 4) : name;
}

// The answer to the American campaign's question after the sequence before mission 11.
void AskAmericanQuestion() {
  // Asks only when the selected node is mission 11 and its name begins with "AM" in either case;
  // otherwise SequenceResult keeps its earlier value.
  const tcampsave* node = CampaignScreen().selected;
  if (!node || node->mission != 11 || node->name.size() < 2) return;
  if (std::toupper(static_cast<unsigned char>(node->name[0])) != 'A' ||
      std::toupper(static_cast<unsigned char>(node->name[1])) != 'M')
    return;
  // One is added to the dialog's return value, so 0 is stored as 1 and 1 as 2.
  SequenceResult = ShowQueryDialog(GetText(770), {GetText(771), GetText(772)}, false) + 1;
}

// A button press, Enter or Escape: what ends a slide or skips a film.
bool IsFilmSkip(const TDXEvent& event) {
  return event.Kind == evLeftDown || event.Kind == evRightDown ||
         (event.Kind == evKeyDown && (event.Key == 13 || event.Key == 27));
}

// A picture's surface made now, so that the first frame does not wait for it; a missing picture
// leaves a log line and an empty control.
void ActivatePicture(TDXImage* image) {
  if (!image || !image->Picture) return;
  try {
    image->Picture->Activate();
  } catch (const std::exception& e) {
    LogWrite(LogUsedFiles, e.what());
  }
}

// What follows the slides and the ASCII film: the campaign they were shown for, or the main menu
// when there is none or it does not start.
void StartCampaignAfterFilm(const std::string& campaign) {
  // An empty name never reaches StartGameFromMenu; TKelXForm passes one to get straight to the
  // desktop picture and the main menu.
  if (!campaign.empty() && StartGameFromMenu(kStartCampaign, campaign)) return;
  ShowDesktopImg(true);
  ReturnToMainMenu();
}

}  // namespace

// ---- the slides, the ASCII film and the frame films ------------------------------------------

const int32_t SlideDurations[5] = {4000, 4000, 4000, 4000, 4000};
const char* const IntroVideoLists[2] = {"intro\\denik", "intro\\reject"};

void TSlideForm::FormInit() {
  SlideImage = Create<TDXImage>(this, 0, 0, Width, Height, u"SlideDXImage");
  ScreenMode = 3;
}

void TSlideForm::ShowSlide(const std::string& file) {
  SlideImage->SetImage(file, -1);
  ActivatePicture(SlideImage);
}

// The bounds are set again at each show, since those from creation are of the screen size at that
// time. The state chosen here decides how Tick goes on: 1 leads through the numbered slides, 0
// ends after the one shown.
void TSlideForm::OnShow() {
  SetBounds(0, 0, ScreenWidth(), ScreenHeight());
  SlideImage->SetBounds(0, 0, Width, Height);
  if (SlideSet == 1) {
    ShowSlide("Amer\\Titulky\\titulky_00.tga");
    SlideState = 1;
  } else {
    ShowSlide("Amer\\Titulky\\titulky 8-10.tga");
    SlideState = 0;
  }
  // Taken after the picture is loaded, so that loading does not shorten the first slide's time.
  SlideStart = TickCountMs();
}

bool TSlideForm::HandleEvent(const TDXEvent& event) {
  if (!IsFilmSkip(event)) return TDXForm::HandleEvent(event);
  // Zero marks the slide's time as used up. The next Tick then does the change, so one press skips
  // one slide and not the whole set.
  SlideStart = 0;
  return true;
}

// SlideState is the number of the next slide to load. Set 1 starts with picture 00 in state 1;
// when its time is over, state 1 loads 01 and becomes 2, state 2 loads 02, and state 3 loads 03
// and becomes 4. States 4 and 0 have no next slide, so the form hides and the campaign starts.
void TSlideForm::Tick() {
  const int32_t duration = SlideDurations[SlideState >= 1 && SlideState <= 4 ? SlideState - 1 : 4];
  const uint32_t now = TickCountMs();
  // The unsigned difference stays right when the millisecond counter wraps past its 32 bits. With
  // a duration of 4000 the slide changes once more than 4000 ms have passed.
  if (SlideStart != 0 && int64_t(now - SlideStart) <= duration) return;
  if (SlideState >= 1 && SlideState <= 3) {
    ShowSlide("Amer\\Titulky\\titulky_0" + std::to_string(SlideState) + ".tga");
    SlideStart = now;
    ++SlideState;
    return;
  }
  Hide();
  StartCampaignAfterFilm(NextCampaign);
}

bool TTimedFilmForm::HandleEvent(const TDXEvent& event) {
  if (!IsFilmSkip(event)) return TDXForm::HandleEvent(event);
  // Only noted here; the derived form's Tick sees StepFrames return false and does the stopping
  // and hiding in one place.
  Skipped = true;
  return true;
}

// The end is found one call late, because the check uses the frame set by the call before. With
// 100 frames of 40 ms, frame 101 is set just past 4020 ms and still returns true; the next call
// returns false. A count of 0 ends the same way, after frame 1 is set just past 20 ms. Frames are
// skipped when ticks come slowly, so the picture keeps to the clock.
bool TTimedFilmForm::StepFrames(int32_t frameCount, double frameMs) {
  if (Skipped || frameCount < CurrentFrame) return false;
  const int32_t frame = RoundHalfEven(double(TickCountMs() - StartTime) / frameMs);
  if (frame != CurrentFrame) {
    CurrentFrame = frame;
    Invalidate();
  }
  return true;
}

// Clears Skipped too, so a skip of an earlier film does not end the new one at once.
void TTimedFilmForm::RestartClock(int32_t firstFrame) {
  StartTime = TickCountMs();
  CurrentFrame = firstFrame;
  Skipped = false;
}

void TAsciiArea::Paint() {
  // The lock is tried last, so it is taken only when there is something to draw, and each
  // successful lock reaches the Unlock below. The other area controls follow the same order.
  if (!Form || !Form->AsciiPlayer || !Canvas->LockLayer()) return;
  Form->AsciiPlayer->DrawFrame(Form->CurrentFrame, &Canvas->Layer);
  Canvas->Unlock();
}

void TAsciiForm::FormInit() {
  Background = Create<TDXImage>(this, 0, 0, Width, Height, u"AsciiFormBkIm");
  Background->SetImage("receiver.tga", -1);
  VideoArea = CreateNamed<TAsciiArea>(this, u"AsciiArea");
  VideoArea->ApplyLayout();
  VideoArea->Form = this;
  ScreenMode = 0;
}

void TAsciiForm::OnShow() {
  ActivatePicture(Background);
  // The player and its film are loaded at the first show and kept for later ones; only the sound
  // and the clock start anew each time.
  if (!AsciiPlayer) {
    AsciiPlayer = std::make_unique<TAsciiPlayer>();
    AsciiPlayer->LoadFont("font.bmp");
    if (!AsciiPlayer->Load(fs::GameFolder() + "videos\\RusIntro.frm"))
      LogWrite(LogUsedFiles, AsciiPlayer->Error.empty() ? "Film missing: " + AsciiPlayer->FileName : AsciiPlayer->Error);
  }
  SoundHandle = SoundSystem().PlaySound(fs::GameFolder() + "videos\\RusIntro.wav", false, 0, false);
  // Comes after the loading and right after the sound starts, so that picture and sound run from
  // the same moment.
  RestartClock(0);
}

void TAsciiForm::Tick() {
  if (StepFrames(AsciiPlayer ? AsciiPlayer->FrameCount() : 0, 40)) return;
  SoundSystem().Stop(SoundHandle, false);
  Hide();
  StartCampaignAfterFilm(NextCampaign);
}

void TKelXArea::Paint() {
  if (!Form || !Form->Video || !Canvas->LockLayer()) return;
  Form->Video->DrawFrame(Form->CurrentFrame, &Canvas->Layer);
  Canvas->Unlock();
}

void TKelXForm::FormInit() {
  VideoArea = Create<TKelXArea>(this, 0, 0, 640, 480, u"KelXArea");
  VideoArea->Form = this;
  ScreenMode = 2;
}

// OpenNextFilm relies on both zeros: the count makes it begin with film 1, and the empty handle
// makes it start the sound.
void TKelXForm::OnShow() {
  SoundHandle = 0;
  VideoCount = 0;
  if (!Video) Video = std::make_unique<TKelVideo>();
  OpenNextFilm();
  HideMouseCursor();
}

void TKelXForm::OnHide() { ShowMouseCursor(); }

void TKelXForm::OpenNextFilm() {
  ++VideoCount;
  // List 2 takes the second prefix and any other value the first, so the third film of list 1 is
  // "intro\denik3".
  const std::string name = std::string(IntroVideoLists[VideoList == 2 ? 1 : 0]) + std::to_string(VideoCount);
  if (!Video->Load(name + ".klx")) LogWrite(LogUsedFiles, Video->Error.empty() ? "Film missing: " + name + ".klx" : Video->Error);
  // A handle other than 0 means the sound is already playing, so later films leave it alone.
  if (SoundHandle == 0) SoundHandle = SoundSystem().PlaySound(name + ".wav", false, 0, false);
  // Starting at -1 makes the first StepFrames see frame 0 as a change and redraw, replacing the
  // last picture of the film before.
  RestartClock(-1);
}

// List 2 ends after one film, list 1 after film 10 or a skip; between the films of list 1 the form
// stays shown and the sound goes on. Skipped is read here before OpenNextFilm could clear it.
void TKelXForm::Tick() {
  if (StepFrames(Video ? Video->FrameCount() : 0, 1000.0 / 19)) return;
  if (VideoList == 2 || Skipped || VideoCount == 10) {
    SoundSystem().Stop(SoundHandle, false);
    Hide();
  }
  if (VideoList == 2) {
    // The screen that asked for the film, or the main menu without one.
    if (ReturnControl)
      ReturnControl->Show();
    else
      StartCampaignAfterFilm("");
  } else if (Skipped || VideoCount == 10) {
    // If the mission does not start, the main menu comes back, so the player is not left without a
    // screen.
    if (!StartGameFromMenu(kStartMission, "__am\\01")) StartCampaignAfterFilm("");
  } else {
    OpenNextFilm();
  }
}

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

// Enter, Escape and the arrow keys (37 to 40) go to the script, which decides what they do. End
// (35) finishes the form at once. Mouse presses are swallowed, and other keys are reported as not
// handled without asking the base class.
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
  // The Visible test keeps a form that is already hidden from finishing a second time.
  if (Sequence.Ended && Visible) Finish();
  Invalidate();
}

void TKelSeqForm::RunScript(const std::string& file) { Sequence.LoadScript(file); }

void TKelSeqForm::Finish() {
  // What the script could not do goes to the log, for whoever wrote it.
  for (const std::string& error : Sequence.Errors) LogWrite(LogEngine, "Sequence " + Sequence.FileName + ": " + error);
  Sequence.Stop();
  ShowMouseCursor();
  Hide();
  const bool starts = StartsMission;
  // The follow-up is moved out and the fields cleared before it runs, because it may call
  // PlaySequenceForm on this same form; clearing them afterwards would wipe the new sequence's
  // follow-up. Hiding comes earlier for the same reason.
  auto after = std::move(After);
  StartsMission = false;
  After = nullptr;
  // Asked before the follow-up runs, so the answer is already in SequenceResult by then.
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
  // Points at a member of the form, so the area must not outlive the form.
  Area->Control = &AviControl;
}

void TAVI_ALL::OnShow() {
  QuietForFilm();
  // The active mod's own film first (its folder is the one named on the command line), then the
  // game's.
  const std::string film = WithoutAviExtension(VideoFile);
  std::string folder = fs::GameFolder();
  if (ModActive) {
    const std::string mod = fs::GameFolder() + "mods\\" + ModDir + "\\";
    if (fs::FileExists(mod + film + ".avi")) folder = mod;
  }
  AviControl.Play(folder + film, true, false, [this] { FilmEnded(); });
}

void TAVI_ALL::OnHide() { ShowMouseCursor(); }

void TAVI_ALL::KeyDown(uint16_t key, uint8_t) {
  // Escape only tells the player to finish; closing it, hiding the form and the follow-up belong
  // to FilmEnded, the callback given to Play.
  if (key == 27) AviControl.Finish();
}

void TAVI_ALL::Tick() {
  AviControl.Tick();
  Area->Invalidate();
}

// The film is closed and the form hidden before the follow-up, which may show the form again with
// another film. Without a follow-up the desktop picture is shown.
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
  g_slideForm = TDXControl::Create<TSlideForm>(Desktop, 0, 0, ScreenWidth(), ScreenHeight(), u"SlideForm");
  g_asciiForm = TDXControl::Create<TAsciiForm>(Desktop, 0, 0, ScreenWidth(), ScreenHeight(), u"AsciiForm");
  g_kelXForm = TDXControl::Create<TKelXForm>(Desktop, 0, 0, 800, 600, u"KelXForm");
  for (TDXForm* form : std::initializer_list<TDXForm*>{g_slideForm, g_asciiForm, g_kelXForm}) form->Hide();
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

// Screen 1 is slot 0. Callers must expect null, both for a number outside 1 to 3 and before the
// forms are made.
TKelSeqForm* SequenceForm(int screen) { return screen >= 1 && screen <= 3 ? g_sequenceForms[screen - 1] : nullptr; }
TAVI_ALL* AviForm() { return g_aviForm; }
TSlideForm* SlideForm() { return g_slideForm; }
TAsciiForm* AsciiForm() { return g_asciiForm; }
TKelXForm* KelXForm() { return g_kelXForm; }

void PlaySequenceForm(int screen, const std::string& file, bool startsMission, std::function<void()> after) {
  TKelSeqForm* form = SequenceForm(screen);
  // Without a form the follow-up still runs, so the caller's chain goes on as if the sequence had
  // ended.
  if (!form) {
    if (after) after();
    return;
  }
  // The script, the flag and the follow-up are all set before Show, since OnShow resets the loaded
  // sequence and a later Finish uses the other two.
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
  // The handler set before is kept for ids not taken here. InstallExtraScreenJoins assigns this
  // hook without keeping the old one, so it has to run first or the film commands are lost.
  auto command = DemoMenuHooks.command;
  DemoMenuHooks.command = [command](int32_t id) {
    if (id == 954) {
      // The campaign map with the demo menu to come back to.
      if (TCampForm* form = CampaignForm()) {
        // "Am" is only the choice when no campaign is current; a current one is left as it is.
        if (CampaignRecord().name.empty()) form->PendingCampaign = "Am";
        form->ReturnForm = DemoMenu();
        form->Show();
      }
    } else if (id == 972 || id == 973) {
      // 972 gives screen 1, the plain form, and 973 gives screen 2, the receiver.
      PlaySequenceForm(id - 971, id == 972 ? "videos\\am.seq" : "videos\\ru.seq", false, nullptr);
    } else if (id >= 974 && id <= 979) {
      // 974 to 979 play hmv1 to hmv6 on the receiver form; 980 to 985 below do the same for the
      // other folder on the plain form.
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
  // Copied before the hook is replaced, so the new function calls the earlier one and not itself.
  // Screens installed earlier are made first.
  auto createScreens = RunProgramHooks().createScreens;
  RunProgramHooks().createScreens = [createScreens] {
    if (createScreens) createScreens();
    CreateDesktopImg();
    CreateFilmForms();
  };
}

}  // namespace zk
