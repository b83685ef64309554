// The options dialog: the volumes, gamma and brightness take effect (and are stored) while the
// sliders move; the check boxes and the game speed are taken over with OK. Cancel puts back what
// the sliders changed, in memory and in the settings.
#include "engine/foundation/PLang.h"
#include "engine/foundation/UGameState.h"
#include "engine/foundation/URegTree.h"
#include "engine/graphics/FontList.h"
#include "engine/graphics/MainWindow.h"
#include "engine/ui/UDisplayHelpers.h"
#include "engine/ui/UFrontEndDialogs.h"
#include "engine/ui/UHint.h"

namespace zk {

namespace {

// One slider: the tail of its control name, its element in the layout section "Options", the text
// number of its caption, and its range, which starts at 0.
struct TSliderDef {
  const char16_t* name;
  const char* element;
  int32_t caption;
  int32_t max, step;
};
// A row's place is its index in Sliders, so the order must agree with the constants from kMusic to
// kSpeed. The first three rows also share their index with kVolumeNames.
constexpr TSliderDef kSliderDefs[TOptiony::kSliders] = {
    {u"ScVolMusic", "music", 547, 5000, 100}, {u"ScVolEffects", "effects", 549, 5000, 100},
    {u"ScVolSpeech", "speech", 548, 5000, 100}, {u"ScGamma", "gamma", 553, 30, 1},
    {u"ScBri", "bri", 554, 60, 1},              {u"ScSpeed", "speed", 562, 7, 1},
};

// tipOn and tipOff are the text numbers of the hint for a checked and an unchecked box.
struct TCheckDef {
  const char16_t* id;
  const char* element;
  int32_t caption, tipOn, tipOff;
};
// The first four rows are drawing options, reached through kDrawOptionOf; the rest are fields of
// GameOptions, reached through GameOptionOf. A new row has to go into the right group, because the
// loops split at kWater and kAutoObj.
constexpr TCheckDef kCheckDefs[TOptiony::kChecks] = {
    {u"$Sub", "subtitles", 550, 551, 551},
    {u"$Ground", "ground", 557, 558, 558},
    {u"$Shadow", "shadows", 559, 560, 560},
    {u"$Water", "water", 555, 556, 556},
    {u"$AutoObj", "automission objectives", 563, 564, 565},
    {u"$Hold_Mode", "permanent sg", 566, 567, 568},
    {u"$Wounded", "runawaywounded", 574, 576, 575},
    {u"$NonSoldiers", "runawaynoncombat", 571, 573, 572},
    {u"$Vehicles", "runawayvehicles", 577, 579, 578},
};
// The graphics option of each of the first four boxes (ground 0, water 1, shadows 2, subtitles 7).
constexpr int kDrawOptionOf[4] = {7, 0, 2, 1};
// The profile settings of the volumes, indexed by slider number.
constexpr const char* kVolumeNames[3] = {"VolumeMusic", "VolumeEffects", "VolumeSpeech"};
constexpr const char* kGroupElements[4] = {"Soundopts", "Graficopts", "Gameopts", "Unitopts"};
constexpr int32_t kGroupTexts[4] = {546, 552, 561, 569};

// Gives the field itself, so that OnShow reads and Command writes through the same mapping. The
// drawing options have no field here and yield null; callers dereference the result unchecked and
// so must start at kAutoObj.
bool* GameOptionOf(int check) {
  TGameOptions& o = GameOptions;
  switch (check) {
    case TOptiony::kAutoObj: return &o.autoMissionObjectives;
    case TOptiony::kHoldMode: return &o.permanentStandGround;
    case TOptiony::kWounded: return &o.runAwayWounded;
    case TOptiony::kNonSoldiers: return &o.runAwayNonCombat;
    case TOptiony::kVehicles: return &o.runAwayVehicles;
    default: return nullptr;
  }
}

// Without a hook the volume counts as 0, which is the top end of the slider (position 5000).
int32_t CurrentVolume(int which) { return FrontEndHooks.volume ? FrontEndHooks.volume(which) : 0; }

// Runs for every step of a moving slider, so the profile is already up to date before OK; Cancel
// therefore has to store the old values again.
void StoreVolume(int which, int32_t value) {
  if (FrontEndHooks.setVolume) FrontEndHooks.setVolume(which, value);
  if (ProfileKey) ProfileKey->WriteInt(kVolumeNames[which], value);
}

// The font comes first, because the text width and the line height are measured with it. An
// element of width 0 makes the label as wide as its text.
void LayLabel(TDXLabel* label, const OElement& e, const std::u16string& text) {
  label->Canvas->Font = StyleFont(e.FontStyle, label->TextColour);
  label->SetCaption(text);
  label->SetBounds(e.X, e.Y, e.Width ? e.Width : label->Canvas->TextWidth(text), FontHeight(label->Canvas->Font));
}

}  // namespace

// Creates the controls without bounds; OnShow gives them their places, since these depend on the
// screen and the mod.
void TOptiony::FormInit() {
  Frame = Create<TDXImageFrame>(this, 0, 0, 0, 0, u"Options:|wind");
  OkButton = CreateCommandButton(this, u"Options", 485, u"1");
  CancelButton = CreateCommandButton(this, u"Options", 486, u"2");
  CancelButton->IsCancel = true;
  for (int i = 0; i < kChecks; ++i) {
    Checks[i] = TDXImageCheckbox::CreateWithCaption(this, u"Options:|", GetText(kCheckDefs[i].caption),
                                                    kCheckDefs[i].id, 0, 0, 0, 0);
    // These boxes mostly have different tips for on and off, so a toggle must renew the hint. The
    // mouse position comes from LastEvent, as the change itself carries none.
    if (i >= kAutoObj) Checks[i]->OnChange = [this](TDXControl*) { ShowCheckTip(LastEvent); };
  }
  for (int i = 0; i < kSliders; ++i) {
    SliderCaptions[i] = Create<TDXLabel>(this, 0, 0, 0, 0, u"Options caption");
    // Otherwise TDXLabel::ApplyLook would replace the font and colour that OnShow takes from the
    // layout.
    SliderCaptions[i]->UseStyle = false;
  }
  for (TDXLabel*& g : GroupCaptions) {
    g = Create<TDXLabel>(this, 0, 0, 0, 0, u"Options group");
    g->UseStyle = false;
  }
  Note = Create<TDXLabel>(this, 0, 0, 0, 0, u"Options note");
  Note->UseStyle = false;
  for (int i = 0; i < kSliders; ++i) {
    TDXImageScrollBar* s = Create<TDXImageScrollBar>(this, 0, 0, 0, 0, u"Options:|" + std::u16string(kSliderDefs[i].name));
    s->Min = 0;
    s->Max = kSliderDefs[i].max;
    s->Step = kSliderDefs[i].step;
    Sliders[i] = s;
  }
  for (int i = kMusic; i <= kSpeech; ++i)
    Sliders[i]->OnChange = [this, i](TDXControl*) {
      // Volumes run from -5000 to 0 and positions from 0 to 5000: position 3500 is volume -1500.
      const int32_t value = Sliders[i]->Position - 5000;
      StoreVolume(i, value);
      if (i == kMusic) {
        if (FrontEndHooks.applyMusicVolume) FrontEndHooks.applyMusicVolume();
      } else if (Shown && FrontEndHooks.playSample) {
        FrontEndHooks.playSample(i, value);
      }
    };
  // The speed slider shares this handler, which reads gamma and brightness alone; the speed is
  // read in Command on OK.
  for (int i = kGamma; i <= kSpeed; ++i) Sliders[i]->OnChange = [this](TDXControl*) { GammaChanged(); };
}

// Reads both sliders whichever one moved, because the ramp is built from the pair.
void TOptiony::GammaChanged() {
  const int32_t gamma = Sliders[kGamma]->Position, brightness = Sliders[kBrightness]->Position;
  DisplaySettings.gamma = gamma;
  DisplaySettings.brightness = brightness;
  MakeGammaRamp(brightness, gamma);
  if (ProfileKey) {
    ProfileKey->WriteInt("Gamma", gamma);
    ProfileKey->WriteInt("Brightness", brightness);
  }
}

void TOptiony::OnShow() {
  Shown = false;
  // Both values are saved before either slider is set. Moving the gamma slider can run
  // GammaChanged, which would overwrite DisplaySettings.brightness with the old position of the
  // other slider.
  SavedGamma = DisplaySettings.gamma;
  SavedBrightness = DisplaySettings.brightness;
  Sliders[kGamma]->SetPosition(SavedGamma);
  Sliders[kBrightness]->SetPosition(SavedBrightness);
  const int32_t mode = ScreenWidth();
  // The layout is kept until the screen width changes; ApplyModData sets LayoutMode to -1 to force
  // a new one after a mod switch.
  if (mode != LayoutMode) {
    OElement w;
    FindUIElement("Options", "window", w);
    // The frame sits at the form's origin. The form takes its size from the frame below and is
    // then placed by CenterForNation.
    w.X = w.Y = 0;
    Frame->SetElement(w, true);
    for (auto [button, element] : {std::pair{OkButton, "ok"}, std::pair{CancelButton, "cancel"}}) {
      OElement b;
      FindUIElement("Options", element, b);
      button->Section = "Options";
      button->SetElement(b, true);
    }
    OElement captionStyle;
    FindUIElement("Options", "scrolltext", captionStyle);
    std::string nation;
    GetNationFolder(nation);
    for (int i = 0; i < kSliders; ++i) {
      OElement e;
      FindUIElement("Options", kSliderDefs[i].element, e);
      // Read before SetElement and put back after it, so the new layout cannot change the value.
      const int32_t position = Sliders[i]->Position;
      Sliders[i]->SetElement(e, 0);
      Sliders[i]->SetPosition(position);
      TDXLabel* c = SliderCaptions[i];
      c->Canvas->Font = StyleFont(captionStyle.FontStyle, c->TextColour);
      c->SetCaption(GetText(kSliderDefs[i].caption));
      const int32_t height = FontHeight(c->Canvas->Font);
      const bool alien = nation == "Alien";
      // The caption stands above its slider. With the slider's top at 100 and a font height of 12
      // it starts at 83, or at 87 for "Alien", which also moves it 5 pixels right.
      c->SetBounds(Sliders[i]->Left + (alien ? 5 : 0), Sliders[i]->Top - height - (alien ? 1 : 5),
                   std::max(Sliders[i]->Width, c->Canvas->TextWidth(c->Text)), height);
    }
    for (int g = 0; g < 4; ++g) {
      OElement e;
      FindUIElement("Options", kGroupElements[g], e);
      LayLabel(GroupCaptions[g], e, GetText(kGroupTexts[g]));
    }
    OElement note;
    FindUIElement("Options", "unitlabel", note);
    LayLabel(Note, note, GetText(570));
    // LayLabel made the note one line high. It is a wrapped text (alignment 4), so it gets the
    // full height of its element.
    Note->Height = note.Height;
    Note->Alignment = 4;
    for (int i = 0; i < kChecks; ++i) {
      OElement e;
      FindUIElement("Options", kCheckDefs[i].element, e);
      Checks[i]->SetElement(e, true);
      Checks[i]->SetCaption(GetText(kCheckDefs[i].caption));
    }
    LayoutMode = mode;
  }
  Width = Frame->Width;
  Height = Frame->Height;
  const bool multiplayer = ToolkitHooks.isMultiplayer && ToolkitHooks.isMultiplayer();
  // A multiplayer game runs on while the dialog is open, and its speed slider is disabled below.
  if (!multiplayer) GamePaused = true;
  for (int i = kMusic; i <= kSpeech; ++i) {
    SavedVolumes[i] = CurrentVolume(i);
    Sliders[i]->SetPosition(SavedVolumes[i] + 5000);
  }
  SavedSpeed = FrontEndHooks.gameSpeed ? FrontEndHooks.gameSpeed() : 4;
  Sliders[kSpeed]->SetPosition(SavedSpeed);
  Sliders[kSpeed]->Enabled = !multiplayer;
  for (int i = kSubtitles; i <= kWater; ++i)
    Checks[i]->SetChecked(FrontEndHooks.drawOption ? FrontEndHooks.drawOption(kDrawOptionOf[i]) : true);
  for (int i = kAutoObj; i < kChecks; ++i) Checks[i]->SetChecked(*GameOptionOf(i));
  CenterForNation();
  // Set last: until now the effects and speech sliders moved without playing a sample.
  Shown = true;
}

bool TOptiony::HandleEvent(const TDXEvent& event) {
  // Stored before the controls see the event, since a click may toggle a box whose OnChange reads
  // LastEvent.
  LastEvent = event;
  if (event.IsMouse) ShowCheckTip(event);
  return TDXForm::HandleEvent(event);
}

// Finds the box under the mouse and shows the tip for its state. A hint that already has this
// owner and text stays, so mouse moves within a box do not restart it.
void TOptiony::ShowCheckTip(const TDXEvent& e) {
  for (int i = 0; i < kChecks; ++i) {
    const TDXImageCheckbox* c = Checks[i];
    if (!PointInBounds(e.X, e.Y, c->Left, c->Top, c->Width, c->Height)) continue;
    const TCheckDef& d = kCheckDefs[i];
    const std::u16string tip = GetText(c->Checked ? d.tipOn : d.tipOff);
    if (!CurrentHint || CurrentHint->OwnerControl != c || CurrentHint->Text != tip) {
      HideHint();
      ShowHint(Checks[i], tip);
    }
    return;
  }
}

void TOptiony::KeyDown(uint16_t key, uint8_t) {
  if (key == 27) {
    Command(486);
    KeyHandled = true;
  }
}

void TOptiony::Command(int32_t id) {
  if (id == 485) {
    if (FrontEndHooks.setDrawOption)
      for (int i = kSubtitles; i <= kWater; ++i) FrontEndHooks.setDrawOption(kDrawOptionOf[i], Checks[i]->Checked);
    const int32_t speed = Sliders[kSpeed]->Position;
    // The slider reaches down to 0, which is no speed: at 0 the current speed stays.
    if (speed >= 1 && speed <= 7 && FrontEndHooks.setGameSpeed) FrontEndHooks.setGameSpeed(speed);
    // The options must be in GameOptions before the store and apply hooks below are called.
    for (int i = kAutoObj; i < kChecks; ++i) *GameOptionOf(i) = Checks[i]->Checked;
    if (FrontEndHooks.saveDrawOptions) FrontEndHooks.saveDrawOptions();
    if (FrontEndHooks.storeGameOptions) FrontEndHooks.storeGameOptions();
    if (FrontEndHooks.gameRunning && FrontEndHooks.gameRunning() && FrontEndHooks.applyGameOptions)
      FrontEndHooks.applyGameOptions();
    ModalResult = 485;
  } else if (id == 486) {
    // What the sliders changed goes back, in memory and in the settings alike.
    for (int i = kMusic; i <= kSpeech; ++i) StoreVolume(i, SavedVolumes[i]);
    // The volumes went back without touching the sliders, which would play samples while Shown is
    // set; OnShow sets those sliders again from the stored volumes.
    if (FrontEndHooks.applyMusicVolume) FrontEndHooks.applyMusicVolume();
    Sliders[kGamma]->SetPosition(SavedGamma);
    Sliders[kBrightness]->SetPosition(SavedBrightness);
    Sliders[kSpeed]->SetPosition(SavedSpeed);
    // Called once more with both sliders back, so that the ramp and the profile hold the saved
    // pair.
    GammaChanged();
    OkButton->Down = CancelButton->Down = false;
    ModalResult = 486;
  }
}

}  // namespace zk
