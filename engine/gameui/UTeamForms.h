// The team screens between and inside missions: the face panel (a grid of unit pictures with the
// people's skill bars and names), the unit info sheet, the team selection (who goes along, with
// the script's limits) and the experience distribution (which skill each rewarded person's
// experience goes to). The script asks for them; their answers go back as orders (UScriptDialogs).
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/gameui/UScriptDialogs.h"
#include "engine/graphics/Layers.h"
#include "engine/ui/USkinControls.h"
#include "engine/world/UUnitTable.h"

namespace zk {

struct TFaceEntry {
  int32_t UnitNumber = 0;
  TRect Cell{};
  bool ChangeClass = false;
  bool Changeable = false;
  int32_t Amount = 0;  // experience distribution: thirtieths of a point
  int32_t Skill = 0;   // experience distribution: the skill 1..4 that gets the full amount
};

// The portrait cell's gaps beside (skill bars) and below (name) each face.
constexpr int32_t kFaceGapX = 42, kFaceGapY = 22;

// The drag picture of the team selection ("DropFace", hidden on its form): the dragged person's
// face at 40 x 50 with its top-left corner under the mouse.
class TDropFace : public TDXControl {
 public:
  const char* ClassName() const override { return "TFace"; }
  void Paint() override;
  int32_t Unit = 0;  // none: nothing is drawn
};

class TFacePanel : public TDXControl {
 public:
  const char* ClassName() const override { return "TFacePanel"; }
  void Init() override;
  void Paint() override;
  bool HandleEvent(const TDXEvent& event) override;
  void ApplyLook() override { Rebuild(); }
  // The grid fitted again, `Current` kept within the entries, the current entry shown.
  void Rebuild();
  void SelectIndex(int32_t index);
  void SetDragPartner(bool enabled, TFacePanel* partner) {
    DragEnabled = enabled;
    DragPartner = partner;
  }
  bool Marked(int32_t index) const;

  int32_t Current = -1;
  int32_t FaceWidth = 0, FaceHeight = 0, Columns = 0, Rows = 0;
  std::vector<TFaceEntry> Entries;
  Notify OnAction;
  bool MultiSelect = false;
  std::vector<int32_t> Marks;
  int32_t Mode = 1;  // 1 people, 2 vehicles, 3 buildings
  int32_t PressX = 0, PressY = 0;
  bool Dragging = false, DragEnabled = false;
  TFacePanel* DragPartner = nullptr;
  // The drop face of the parent form, nullptr when it has none.
  TDropFace* DropFace() const;
  // The experience distribution is shown: the bars preview the entries' choices.
  bool Preview = false;
  // A panel of the forces review: clicked faces become the game's selection, and a listed unit
  // that went asks the review to build its lists again.
  bool Review = false;
  std::function<void()> OnUnitGone;
  uint32_t Colours[8] = {0x806020, 0xFFD060, 0x606060, 0x40A040, 0x305030, 0xFFFFFF, 0x808080, 0x404040};

 private:
  void PaintCell(TFaceEntry& e, int32_t index, int32_t column, int32_t row);
  bool HandleDrag(const TDXEvent& event);
};
// The face panel that took the last press (none otherwise).
extern TFacePanel* PressedFacePanel;

// The unit info sheet of the team screens: the unit's picture and life, its skill bars and
// profession icon (people), its number column and its summary lines; in skill mode the four skill
// buttons (commands 390..393 to the form) and the preview of the pending reward. The skin lays it
// out: the sections "<width>_InfoHuman", "_InfoVehicle", "_InfoBuilding" and "_InfoHumanSkill".
class TUnitInfoSheet : public TDXControl {
 public:
  const char* ClassName() const override { return "TInfo"; }
  void Init() override;
  void Done() override;
  void Paint() override;
  // A press on a skill row clicks its skill button (skill mode); the mouse over a profession
  // icon, a skill row or a number explains it in the summary lines, over a skill button or an
  // experience number it shows a tool tip.
  bool HandleEvent(const TDXEvent& event) override;
  void Refresh() { LastUnit = 0; }
  void Clear();
  void FillSummary();
  // The skill row (1..4) under a point of the sheet, 0 for none (skill mode and people only).
  int32_t SkillRowAt(int32_t x, int32_t y) const;
  // Shows skill button k (1..4) chosen (pushed down and disabled), the others free.
  void ShowChosenSkill(int32_t skill);
  // The section the sheet lays out the current unit from ("" for none).
  std::string LayoutSection() const;
  // The person's class as the sheet shows it: the one the team screen has chosen for it, which the
  // world takes on only when the screen's orders are carried out; else the world's.
  int32_t ShownClass(const tclovek* person) const;

  // Classes chosen on the team screen but not yet given (unit number to class), or none.
  const std::map<int32_t, int32_t>* ShownClasses = nullptr;

  bool SkillMode = false;
  int32_t Unit = 0, LastUnit = 0;
  std::string Prefix = "800";
  // Frames: a person, a vehicle, a building, a person in skill mode.
  TDXImageFrame* Frames[4] = {};
  TDXImage* ProfIcons[4] = {};  // combat, engineering, mechanical, scientific
  TDXLabel* Nums[5] = {};
  TDXLabel* LivePlus[4] = {};
  TDXLabel* LiveNums[4] = {};
  TDXLabel* Hints[5] = {};
  TDXLabel* HintNums[5] = {};  // the values beside the summary lines
  TDXImageButton* SkillButtons[4] = {};
  // aktold, aktnew, old, oldnew, oldrel, plain; life green, yellow, red; level bar, empty.
  TLayer* SkillBars[6] = {};
  TLayer* LifeBars[3] = {};
  TLayer* LevelBar = nullptr;
  TLayer* LevelBarEmpty = nullptr;
  OElement Skill, Lives1, Lives2, ExpBar, Picture1, Picture2;
  int32_t LayoutStamp = -1;
  // Above the frames and below the labels: the pictures and bars the sheet draws.
  TDXControl* Art = nullptr;
  void DrawUnit();

 private:

  void LoadPictures();
  void SetUpProfessionIcons();
  void LayOut(const tclovek* u);
  void DrawFaceAndLife(const tclovek* u, const OElement& picture, const OElement& life);
  void DrawBar(const TLayer* bar, int32_t row, int32_t level);
  void DrawPerson(tclovek* u);
  void ShowLines(const tclovek* u, int32_t kind, int32_t item);
};
extern TUnitInfoSheet* CurrentInfoSheet;
// The reward being distributed: the selected person's amount and chosen skill.
extern int32_t PendingRewardAmount, PendingRewardSkill;

// ---- the team selection -------------------------------------------------------------------

// The language text with its first, second and third "%s" replaced by the values in order.
std::u16string FillPlaceholders(const std::u16string& text, const std::vector<std::u16string>& values);

// The script's limits on a team: its size (people taken, group 3) and each class (fixed members
// and the people taken count).
struct TTeamLimits {
  int32_t teamMin = 0, teamMax = 1000;
  int32_t classMin[22] = {}, classMax[22] = {};
  TTeamLimits() {
    for (int32_t& m : classMax) m = 1000;
  }
};
// The lines that say which limits the team breaks, at most six: the team line first, then a line
// per class 1..21 in order. `classCount` holds the people of each class in groups 2 and 3.
std::vector<std::u16string> TeamCheckLines(const TTeamLimits& limits, int32_t teamSize, const int32_t (&classCount)[22],
                                           const std::function<std::u16string(int32_t cls)>& className);

// The exchange sort of a team list by key 1..4 (that skill's level, highest first, ties by the sum
// of the four levels) or 5 (class, lowest first, ties by the sum); `current` follows its entry.
void SortTeamEntries(std::vector<TFaceEntry>& entries, int32_t key, int32_t& current);
int32_t SkillLevelSum(const tclovek* person);

class TTeamForm : public TDXForm {
 public:
  const char* ClassName() const override { return "TTeamForm"; }
  void Paint() override {}
  bool HandleEvent(const TDXEvent& event) override;
  void ApplyLook() override { CenterOnScreen(); }
  void FormInit() override;
  void OnShow() override;
  void Command(int32_t id) override;

  void Reset();
  void AddEntry(int32_t group, int32_t unit, bool changeClass, bool changeable);
  void SelectEntry(const TFaceEntry* entry);
  void MoveEntry(TFacePanel* from, TFacePanel* to);
  // Chooses the class for the selected person; the world changes by the order sent when the
  // screen closes with OK.
  void ChangeClass(int32_t cls);
  // The person's class as the screen shows it (the chosen one, else the world's).
  int32_t ClassOf(const tclovek* person) const;
  void CheckTeam();
  TFacePanel* Panel(int32_t group) const { return group >= 2 && group <= 5 ? Panels[group - 2] : nullptr; }
  // The people of group 3 in panel order.
  std::vector<int32_t> Team() const;

  TDXImageFrame* Frame = nullptr;
  TDropFace* DropFace = nullptr;
  TDXImageButton* ClassButtons[7] = {};
  TDXImageButton *OkButton = nullptr, *HireButton = nullptr, *RemoveButton = nullptr, *CancelButton = nullptr;
  std::vector<std::u16string> CheckTexts;
  TDXLabel* CheckLabels[6] = {};
  bool SortGuard = false;
  int32_t LayoutStamp = -1;
  TUnitInfoSheet* Info = nullptr;
  TFacePanel* Panels[4] = {};  // groups 2, 3, 4, 5
  TDXLabel *CaptionLabel = nullptr, *HintLabel = nullptr, *TeamLabel = nullptr, *CandidatesLabel = nullptr;
  int32_t SelectedUnit = 0;
  TTeamLimits Limits;
  bool ClassAllowed[22] = {};
  TDXImageCheckbox* SortBoxes[10] = {};  // team 1..5, candidates 1..5
  int32_t TeamSortKey = 1, CandidateSortKey = 1;
  std::u16string Title;
  // The classes chosen since the last Reset, by unit number.
  std::map<int32_t, int32_t> ChosenClasses;

 private:
  void Sort(bool team);
  void SortBoxChanged(int32_t index);
};

// ---- the experience distribution ----------------------------------------------------------

// The chosen skill of the first entry of that person; 0 when the number is negative or not listed.
int32_t SkillChoiceFor(const std::vector<TFaceEntry>& entries, int32_t unit);

// The explanation: language text 741 with the points a person gains over the four skills,
// round(amount x 1.75) / 30.
std::u16string RewardExplanation(const std::u16string& text, int32_t amount);

class TSkillsUp : public TDXForm {
 public:
  const char* ClassName() const override { return "TSkillsUp"; }
  void Paint() override {}
  void FormInit() override;
  void OnShow() override;
  void Command(int32_t id) override;

  void Reset();
  void AddPerson(int32_t unit, int32_t amount);
  // The chosen skill of the first entry of that person; 0 when it is not listed.
  int32_t ResultFor(int32_t unit) const;
  void SelectEntry(int32_t index);
  void ChooseSkill(int32_t skill);

  int32_t LayoutStamp = -1;
  TDXImageFrame* Frame = nullptr;
  TDXImageButton* OkButton = nullptr;
  TFacePanel* Panel = nullptr;
  TDXLabel *CaptionLabel = nullptr, *ExplanationLabel = nullptr, *HintLabel = nullptr;
  int32_t Selected = -1;
  TUnitInfoSheet* Info = nullptr;
};

TTeamForm* TeamForm();
TSkillsUp* SkillsUpForm();
// "TeamForm" and "SkillsUpForm", hidden on the desktop.
void CreateTeamForms();
// Shows a script's team selection modally: the people of group 3 when OK closed it, with the
// classes chosen for people whose class differs from the world's (unit number, class); `cancelled`
// when the player ended the mission instead.
std::vector<int32_t> RunTeamSelection(const TPendingScriptDialog& d, bool& cancelled,
                                      std::vector<std::pair<int32_t, int32_t>>* classes = nullptr);
// Shows a script's experience distribution modally: the skill chosen for each person in order.
std::vector<int32_t> RunSkillsUp(const TPendingScriptDialog& d);

}  // namespace zk
