// The dialogs of the front end: the profiles and the name editor, the side choice, the skirmish
// maps, the mods, the options, the in-game file menu and the saved-game browser; the mod switch.
// Each is a modal form that answers through its modal result; the main menu and the game act on it.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/foundation/UHookSlots.h"
#include "engine/ui/USkinControls.h"

namespace zk {

// What the dialogs need of the subsystems above the toolkit. Every slot may stay empty: the
// dialog then does without (a query answers 0, a volume stays in memory, no sample plays).
struct TFrontEndHooks {
  // A person's name one part shorter (the first names become initials); the same when it cannot be.
  std::function<std::u16string(const std::u16string&)> shortenName;
  // The query dialog: the chosen choice (0-based), -2 for Esc when cancelling is allowed.
  std::function<int32_t(const std::u16string& text, const std::vector<std::u16string>& choices, bool cancel)>
      showQuery;
  // Starts a game from the menu (kind 0 single mission, 2 campaign, 3 saved game); false when it failed.
  std::function<bool(int32_t kind, const std::string& name)> startGame;
  // The campaign of a nation prefix ("Am", "Ru", "Ar") was chosen.
  std::function<void(const std::string& prefix)> showCampaignMap;
  // The music goes to menu mode: the menu track is kept playing until a game or a film takes over.
  std::function<void()> menuMusic;
  // The three volumes (0 music, 1 effects, 2 speech) in hundredths of a decibel: read, set in
  // memory, applied to the playing music, and a sample played at a volume (effects, speech).
  std::function<int32_t(int which)> volume;
  std::function<void(int which, int32_t value)> setVolume;
  std::function<void()> applyMusicVolume;
  std::function<void(int which, int32_t value)> playSample;
  // The game speed index (0..7).
  std::function<int32_t()> gameSpeed;
  std::function<void(int32_t)> setGameSpeed;
  // The graphics options the dialog shows (0 ground, 1 water, 2 shadows, 7 subtitles) and their store.
  std::function<bool(int option)> drawOption;
  std::function<void(int option, bool on)> setDrawOption;
  std::function<void()> saveDrawOptions;
  // The game options: stored in the profile, and applied to the player's side while a game runs.
  std::function<void()> storeGameOptions;
  std::function<void()> applyGameOptions;
  std::function<bool()> gameRunning;
  // The campaign prefix of a save made now ("Am01 "), empty outside a campaign mission.
  std::function<std::string()> campaignSavePrefix;
  // The mod switch: the sounds stop before the archives close, and the subsystems above reload
  // what comes from the mod's data once it is open (sounds, fonts, choice lists, their forms).
  std::function<void()> releaseSounds;
  std::function<void()> modDataSwitched;
};
extern TFrontEndHooks FrontEndHooks;
THookSlots FrontEndHookSlots();

// The language texts of the standard choices: yes and no (483, 484), OK (485).
std::vector<std::u16string> ChoicesConfirm();
std::vector<std::u16string> ChoicesAcknowledge();
// The query through the hook; 0 when none is installed.
int32_t AskQuery(const std::u16string& text, const std::vector<std::u16string>& choices, bool cancel);

// The list box of a dialog takes the element "window" of its own section, placed where the
// dialog's element (by default "listbox") stands.
void PlaceListBox(TDXImageListBox* list, const std::string& section, const std::string& listSection,
                  const std::string& at = "listbox");
// A skinned button laid out from an element of a dialog's section.
void LayButton(TDXImageButton* button, const std::string& section, const std::string& element);

// ---- profiles ------------------------------------------------------------------------------

class TProfile : public TDXForm {
 public:
  const char* ClassName() const override { return "TProfile"; }
  void Paint() override {}
  void FormInit() override;
  void OnShow() override;
  void Command(int32_t id) override;
  void ListChanged();
  void RefreshList();
  void DeleteCurrentProfile();

  TDXImageFrame* Frame = nullptr;
  TDXImageButton *NewButton = nullptr, *DeleteButton = nullptr, *RenameButton = nullptr, *OkButton = nullptr;
  TDXImageListBox* List = nullptr;
  int32_t LayoutLook = -1;

 private:
  void SelectRow(const std::u16string& name);
};

// The one-line name editor of the profile dialog ("Add player", "Rename player").
class TEditor : public TDXForm {
 public:
  const char* ClassName() const override { return "TEditor"; }
  void Paint() override {}
  void FormInit() override;
  void OnShow() override;
  void Command(int32_t id) override;

  TDXImageFrame* Frame = nullptr;
  TDXImageEdit* Edit = nullptr;
  TDXImageButton* OkButton = nullptr;
  int32_t LayoutLook = -1;
};
// The 14 characters a profile name refuses.
extern const char16_t kProfileNameForbidden[];

// ---- side choice and skirmish --------------------------------------------------------------

// Results: 1 cancel, 2 American, 3 Russian, 4 load a saved game, 5 Arabian.
class TChoiceSide : public TDXForm {
 public:
  const char* ClassName() const override { return "TChoiceSide"; }
  bool HandleEvent(const TDXEvent& event) override;
  void FormInit() override;
  void OnShow() override;
  void Command(int32_t id) override;

  TDXImageFrame* Frame = nullptr;
  TDXImageButton *RussianButton = nullptr, *AmericanButton = nullptr, *ArabianButton = nullptr;
  TDXImageButton *CancelButton = nullptr, *LoadButton = nullptr;
  TDXLabel* WhyLabel = nullptr;
  int32_t LayoutLook = -1;
};
// The profile value that tells whether the Russian question was answered.
std::string RussianQuestionValueName();

// A dialog of one list with a load (1) and a cancel (2) button; the chosen row's text is kept.
// The frame, buttons and list are laid out from the elements "window", "load", "cancel" and
// "listbox" of its section and "window" of its list's section.
class TListDialog : public TDXForm {
 public:
  TListDialog(const char* section, const char16_t* frameName, const char16_t* listName)
      : section_(section), frameName_(frameName), listName_(listName) {}
  void FormInit() override;
  void OnShow() override;
  void Command(int32_t id) override { ModalResult = id; }
  // Enter takes the chosen row (as the load button does), Esc cancels.
  void KeyDown(uint16_t key, uint8_t shift) override;
  virtual void FillList() = 0;
  void ListChanged();

  TDXImageFrame* Frame = nullptr;
  TDXImageButton *LoadButton = nullptr, *CancelButton = nullptr;
  TDXImageListBox* List = nullptr;
  int32_t LayoutLook = -1;
  std::string Chosen;

 protected:
  // Fills the list with the rows and selects one (ChosenMap or ChosenTitle follows it).
  void SetRows(const std::vector<std::string>& rows, int32_t selected);

 private:
  std::string section_;
  std::u16string frameName_, listName_;
};

// The skirmish maps. Results: 1 load, 2 cancel.
class TSkirmish : public TListDialog {
 public:
  TSkirmish() : TListDialog("Skirmish", u"Skirmish:|wind", u"Skirmish listbox:|Lst") {}
  const char* ClassName() const override { return "TSkirmish"; }
  void FillList() override;
  const std::string& ChosenMap() const { return Chosen; }
};

// ---- mods ----------------------------------------------------------------------------------

// The mods: "Default" and one row per mod title. Results: 1 load, 2 cancel.
class TMods : public TListDialog {
 public:
  TMods() : TListDialog("Mods", u"Mods:|wind", u"Mods listbox:|Lst") {}
  const char* ClassName() const override { return "TMods"; }
  void FillList() override;
  const std::string& ChosenTitle() const { return Chosen; }
};

// Switches to the mod of that title ("Default": none); an unknown title switches nothing (false).
bool SwitchModByTitle(const std::string& title);
// Switches to the mod of that folder (empty: none); a folder that is not a plain name or has no
// definition file switches nothing (false).
bool SwitchModByFolder(const std::string& folder);
// The switch itself, once the mod values are set: archives, lists, texts, profile, definitions,
// and the forms laid out again.
void ApplyModData();

// ---- options -------------------------------------------------------------------------------

class TOptiony : public TDXForm {
 public:
  const char* ClassName() const override { return "TOptiony"; }
  void Paint() override {}
  bool HandleEvent(const TDXEvent& event) override;
  void FormInit() override;
  void OnShow() override;
  void KeyDown(uint16_t key, uint8_t shift) override;
  void Command(int32_t id) override;

  enum { kMusic, kEffects, kSpeech, kGamma, kBrightness, kSpeed, kSliders };
  enum { kSubtitles, kGround, kShadows, kWater, kAutoObj, kHoldMode, kWounded, kNonSoldiers, kVehicles, kChecks };
  TDXImageFrame* Frame = nullptr;
  TDXImageButton *OkButton = nullptr, *CancelButton = nullptr;
  TDXImageScrollBar* Sliders[kSliders] = {};
  TDXLabel* SliderCaptions[kSliders] = {};
  TDXLabel* GroupCaptions[4] = {};
  TDXLabel* Note = nullptr;
  TDXImageCheckbox* Checks[kChecks] = {};
  int32_t SavedGamma = 0, SavedBrightness = 0, SavedSpeed = 0, SavedVolumes[3] = {};
  int32_t LayoutMode = -1;
  TDXEvent LastEvent;
  bool Shown = false;

 private:
  void GammaChanged();
  void ShowCheckTip(const TDXEvent& event);
};

// ---- file menu and saved-game browser ------------------------------------------------------

class TMenuFile : public TDXForm {
 public:
  const char* ClassName() const override { return "TMenuFile"; }
  void FormInit() override {}
  void OnShow() override;
  void Command(int32_t id) override { ModalResult = id; }

  // Whether the mission's script saved a restart point (button 5).
  bool RestartPointSaved = false;
  TDXControl* Controls[9] = {};
};
// The buttons the file menu shows: the commands in order from the top.
std::vector<int32_t> FileMenuCommands(bool multiplayer, bool restartPoint);

class TLoadForm : public TDXForm {
 public:
  const char* ClassName() const override { return "TLoadForm"; }
  void FormInit() override;
  void OnShow() override;
  void KeyDown(uint16_t key, uint8_t shift) override;
  void Command(int32_t id) override;
  // Save mode: the name edit is enabled.
  void SetSaveMode(bool save) { Edit->Enabled = save; }
  bool SaveMode() const { return Edit->Enabled; }
  // The name chosen with OK (the full stored name).
  std::string ChosenName() const;
  void FillList();
  void UpdatePreview();
  // Hands the save's preview picture (its picture name) to `use`; false when it has none;
  // throws when the save is damaged.
  bool WithSavePreview(const std::string& name, const std::function<void(const std::string&)>& use);
  // False (and why in the log) when the save's archive or preview cannot be read.
  bool SaveReadable(const std::string& name);
  void UpdateOkButton();

  TDXLabel* CaptionLabel = nullptr;
  TDXImageFrame* Frame = nullptr;
  TDXImageListBox* List = nullptr;
  TDXImageEdit* Edit = nullptr;
  std::string FullName;
  TDXImageButton *OkButton = nullptr, *CancelButton = nullptr, *DeleteButton = nullptr;
  bool MapListMode = false;
  TDXImage* Preview = nullptr;
  TDXImageCheckbox* SortBoxes[3] = {};
  int32_t Sort = 3;
  int32_t LayoutMode = -1;
  std::vector<std::string> Names;  // the stored names of the rows
  std::vector<bool> Damaged;       // per row: the save cannot be read (listed as damaged, not loaded)
  std::string RememberedName;

 private:
  void SortBoxChanged(int index);
  bool settingSort_ = false;
};

// The forms, created once on the desktop (hidden) by CreateFrontEndDialogs.
struct TFrontEndForms {
  TProfile* profile = nullptr;
  TChoiceSide* side = nullptr;
  TSkirmish* skirmish = nullptr;
  TMods* mods = nullptr;
  TOptiony* options = nullptr;
  TMenuFile* fileMenu = nullptr;
  TLoadForm* loadForm = nullptr;
};
TFrontEndForms& FrontEndForms();
void CreateFrontEndDialogs();
// A new side-choice dialog in place of the old one (after a mod switch).
void RecreateSideChoice();

}  // namespace zk
