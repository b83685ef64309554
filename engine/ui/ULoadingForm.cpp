// The loading form and the pause form.
#include "engine/ui/ULoadingForm.h"

#include "engine/foundation/PLang.h"
#include "engine/graphics/FontList.h"
#include "engine/graphics/GrFiles.h"
#include "engine/graphics/MissingPictures.h"
#include "engine/graphics/Tga.h"
#include "engine/ui/UDisplayHelpers.h"
#include "engine/ui/UPlainControls.h"
#include "engine/ui/USkinControls.h"
#include "engine/ui/UUIDefinitions.h"
#include "engine/world/GameInit.h"

namespace zk {

TDebriefingTexts DebriefingTexts;
TLoadingFormHooks LoadingFormHooks;

namespace {

// Set while the form lives and cleared by its Done, so code that uses it must expect null.
TLoadingForm* g_loadingForm = nullptr;
TPauseForm* g_pauseForm = nullptr;

// The loaders report through the world's loading hook; the loading form shows each phase.
void LoadingPhaseReported(int32_t textNumber, const std::string&) {
  // Reports that come when there is no form are dropped.
  if (g_loadingForm) g_loadingForm->OnLoadProgress(textNumber);
}

bool InterfaceFileExists(const std::string& name) { return InterfacePictureThere(name); }

// "novej font 640 text" and its siblings: the phase line's font by the screen width.
std::string PhaseStyle(int width) {
  // Any width other than 640 or 800, smaller or larger, takes the 1024 style.
  if (width == 640) return "novej font 640 text";
  if (width == 800) return "novej font 800 text";
  return "novej font 1024 text";
}

}  // namespace

THookSlots LoadingFormHookSlots() {
  const TLoadingFormHooks& h = LoadingFormHooks;
  return {{"enterGameMusic", HookSet(h.enterGameMusic)},
          {"setDebriefMissionLabel", HookSet(h.setDebriefMissionLabel)},
          {"gamePaused", HookSet(h.gamePaused)},
          {"phaseShown", HookSet(h.phaseShown)}};
}

TLoadingForm* LoadingForm() { return g_loadingForm; }
TPauseForm* PauseForm() { return g_pauseForm; }

void CreateLoadingForms() {
  g_loadingForm = TDXControl::Create<TLoadingForm>(Desktop, 0, 0, ScreenWidth(), ScreenHeight(), u"LoadingForm");
  g_loadingForm->Hide();
  // Half of the space left over goes on each side: on a 1024 x 768 screen the 200 x 40 form sits
  // at 412, 364.
  g_pauseForm = TDXControl::Create<TPauseForm>(Desktop, (ScreenWidth() - 200) / 2, (ScreenHeight() - 40) / 2, 200, 40,
                                                 u"PauseForm");
  g_pauseForm->Hide();
}

void TLoadingForm::FormInit() {
  Background = Create<TDXImage>(this, 0, 0, 0, 0, u"LoadingBkIm");
  PhaseLabel = Create<TDXLabel>(this, 0, Height - 50, 0, 50, u"PhaseLabel");
  PhaseLabel->Alignment = 16;
  PhaseLabel->StylePrefix = "Loading ";
  // From here on the loaders' reports reach OnLoadProgress through g_loadingForm; Done takes the
  // hook back.
  LoadingStatusHook = LoadingPhaseReported;
  Progress = Create<TDXLoadProgress>(this, 0, 0, 0, 0, u"LoadProgress");
  ScreenMode = 3;
  for (auto [label, name] : {std::pair{&NameLabel, u"Lname"}, {&CoordLabel, u"Lcoord"}, {&BriefLabel, u"Lbrief"}}) {
    *label = Create<TDXLabel>(this, 0, 0, 0, 0, name);
    (*label)->UseStyle = false;
    (*label)->Alignment = 4;
  }
  PictureName.clear();
  g_loadingForm = this;
}

// The loaders report to nobody once the form is gone.
void TLoadingForm::Done() {
  // A form that has already been replaced must not clear its successor's pointer. The hook is
  // reset only if it is still the one FormInit put there, so a listener installed later stays.
  if (g_loadingForm != this) return;
  g_loadingForm = nullptr;
  if (LoadingStatusHook == LoadingPhaseReported) LoadingStatusHook = LoadingStatusNoop;
}

void TLoadingForm::OnShow() {
  if (LoadingFormHooks.enterGameMusic) LoadingFormHooks.enterGameMusic();
  Width = ScreenWidth();
  Height = ScreenHeight();
  // The form does not grow past 1024 x 768: on a 1280 x 1024 screen it keeps that size and
  // CenterOnScreen places it. The picture folder is chosen by this limited width.
  if (Width > 1024) Width = 1024, Height = 768;
  Background->Width = Width;
  Background->Height = Height;
  PhaseLabel->Width = Width;
  const std::string w = std::to_string(Width);
  // The default picture; a game folder without it shows the form's background colour.
  const std::string first = Width < 1024 ? "LoadImgs\\" + w + "\\Am01.tga" : "Loading.tga";
  // The default goes in only when no picture is set yet, so a later show does not flash it before
  // the mission's own.
  if (!Background->HasImage && InterfaceFileExists(first)) Background->SetImage(first, -1);
  const std::string fallback = "LoadImgs\\" + w + "\\Am01_cont.tga";
  // With width 800 and PictureName "X" this asks for LoadImgs\800\X.tga, then for Am01_cont.tga in
  // the same folder. If neither is there, the picture already set stays.
  const std::string wanted = PictureName.empty() ? fallback : "LoadImgs\\" + w + "\\" + PictureName + ".tga";
  if (InterfaceFileExists(wanted))
    Background->SetImage(wanted, -1);
  else if (InterfaceFileExists(fallback))
    Background->SetImage(fallback, -1);
  PhaseLabel->Top = Height - 50;
  PhaseLabel->Canvas->Font = GetStyleFont(PhaseStyle(Width), PhaseLabel->TextColour);
  // The bar takes its size from its picture, which is known once Activate succeeds. The centring
  // below depends on it, so it must come after.
  if (Progress->Picture->Activate()) {
    Progress->Width = Progress->Picture->width;
    Progress->Height = Progress->Picture->height;
  }
  Progress->Left = (Width - Progress->Width) / 2;
  Progress->Top = Height - Progress->Height - 10;
  Progress->Hide();
  CenterOnScreen();
  // Frames are pumped here so that the form is on the screen before loading starts to keep the
  // thread busy.
  PumpIdleFrames();
}

void TLoadingForm::SetMissionTexts(const std::u16string& name, const std::u16string& coordinates,
                                   const std::u16string& briefing) {
  // The width is that of mode 3, the form's own ScreenMode, and not of the present screen, so the
  // texts can be laid out before the form is shown. A width of 1280 gives "1024_Loading", and 800
  // gives "800_Loading".
  const int gameWidth = ScreenModes[3].Width;
  const std::string section = (gameWidth >= 1024 ? std::string("1024") : std::to_string(gameWidth)) + "_Loading";
  const struct {
    TDXLabel* label;
    const char* element;
    const std::u16string& text;
  } labels[] = {{NameLabel, "name", name}, {CoordLabel, "coordinate", coordinates}, {BriefLabel, "briefing", briefing}};
  for (const auto& l : labels) {
    OElement e;
    // The label's present place goes in first, so a lookup that leaves these fields alone also
    // leaves the label where it is.
    e.X = l.label->Left, e.Y = l.label->Top, e.Width = l.label->Width;
    FindUIElement(section, l.element, e);
    if (!e.FontStyle.empty()) l.label->Canvas->Font = GetStyleFont(e.FontStyle, l.label->TextColour);
    l.label->Left = e.X;
    l.label->Top = e.Y;
    l.label->Width = e.Width;
  }
  NameLabel->Alignment = 4;
  CoordLabel->Alignment = 4;
  // A blank first, so that the word-wrapped height is measured again.
  for (const auto& l : labels) {
    l.label->SetCaption(u" ");
    l.label->SetCaption(l.text);
  }
  if (LoadingFormHooks.setDebriefMissionLabel) {
    LoadingFormHooks.setDebriefMissionLabel(u"");
    LoadingFormHooks.setDebriefMissionLabel(name);
  }
  // An empty name clears the mission line alone; the coordinates and the briefing keep their last
  // values.
  if (name.empty()) {
    DebriefingTexts.mission.clear();
    return;
  }
  DebriefingTexts.mission = GetText(417) + u": " + name;
  DebriefingTexts.coordinates = GetText(418) + u": " + coordinates;
  DebriefingTexts.briefing = briefing;
}

void TLoadingForm::OnLoadProgress(int32_t textNumber) {
  PhaseLabel->SetCaption(GetText(textNumber));
  // The form is raised and drawn with the new text before phaseShown runs, so a listener sees the
  // phase already on the screen.
  BringToFront();
  PumpIdleFrames();
  if (LoadingFormHooks.phaseShown) LoadingFormHooks.phaseShown(textNumber);
}

void TPauseForm::FormInit() {
  StatusLabel = Create<TDXLabel>(this, 0, 0, Width, Height, u"PauseFormStatusLabel");
  StatusLabel->SetCaption(u"Paused");
  // The font slot may be empty; the label then keeps the font it was created with.
  if (InterfaceFonts[4]) StatusLabel->Canvas->Font = InterfaceFonts[4].get();
}

void TPauseForm::Done() {
  if (g_pauseForm == this) g_pauseForm = nullptr;
}

void TPauseForm::KeyDown(uint16_t key, uint8_t) {
  if (key != 32) return;
  // The reference binds to the session's flag or to the toolkit's own, so the toggle below changes
  // the real flag and not a copy. Space (32) pauses and resumes, and the form is visible exactly
  // when that flag is set.
  bool& paused = LoadingFormHooks.gamePaused ? LoadingFormHooks.gamePaused() : GamePaused;
  paused = !paused;
  SetVisible(paused);
}

}  // namespace zk
