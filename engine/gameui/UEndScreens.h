// The screens at the end of a won mission: the victory form with its medals and the debriefing
// with its picture of the chapter, the mission time and the statistics graphs (drawn by the rules
// of UDebriefGraphs), and the multiplayer debriefing with its pages of graphs and the score table.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/gameui/UDebriefGraphs.h"
#include "engine/ui/UPlainControls.h"
#include "engine/ui/USkinControls.h"

namespace zk {

struct TMissionResultRecord;

// What the victory form shows: the mission's victory text and the four medals.
struct TVictoryResult {
  std::u16string title;
  bool earned[4] = {};
  std::u16string explanations[4];
};
// Medals 1 to 3 from the record's medal lines (gained first, then missing), medal 4 earned when
// the mission was played without loading a saved game.
TVictoryResult VictoryResultOf(const TMissionResultRecord& record);

// Where medal n (1 to 4) stands relative to the "pad" element, and how many frames it has.
void MedalOffset(const std::string& nationFolder, int32_t medal, int32_t& x, int32_t& y);
int32_t MedalFrameCount(const std::string& nationFolder);
extern const char* const kMedalSounds[4];

class TVictoryForm : public TDXForm {
 public:
  const char* ClassName() const override { return "TVictoryForm"; }
  bool HandleEvent(const TDXEvent& event) override;
  void Tick() override;
  void FormInit() override;
  void OnShow() override;
  void KeyDown(uint16_t key, uint8_t shift) override;
  void Command(int32_t id) override;
  // Whether medal n (1 to 4) has played: it left frame 0 and stopped.
  bool MedalDone(int32_t n) const;

  TDXImageButton* Ok = nullptr;
  TDXImageFrame* Frame = nullptr;
  TDXImage* Pad = nullptr;
  TDXAnimPanel* Medals[4] = {};
  int32_t LastEarned = 1;
  TDXLabel *LabMain = nullptr, *LabInfo = nullptr, *VicInfo = nullptr;
  TVictoryResult Result;
  int32_t LayoutLook = -1;
  std::string LayoutNation;
};

// A picture the graph drawers paint into.
class TGraf : public TDXImage {
 public:
  const char* ClassName() const override { return "TGraf"; }
  void SetSize(int32_t width, int32_t height);
  // Filled with the colour key.
  void Clear();
  void PaintItems(const std::vector<TGraphItem>& items, const std::string& section);
};

class TDebrief : public TDXForm {
 public:
  const char* ClassName() const override { return "TDebrief"; }
  void FormInit() override;
  void OnShow() override;
  void Command(int32_t id) override;
  void DrawGraphs();

  TDXImageButton *Continue = nullptr, *Leave = nullptr;
  TDXImageFrame* Frame = nullptr;
  TDXImage* Picture = nullptr;
  TGraf *Graf1 = nullptr, *Graf2 = nullptr;
  int32_t LayoutLook = -1;
  TDXLabel *SubCamp = nullptr, *Camp = nullptr, *Time = nullptr;
  TDebriefLayout Rows;
};

// The multiplayer debriefing's pages: 1 losses and kills, 2 gains and strength, 3 the summary,
// 4 the scores.
class TMultiDebrief : public TDXForm {
 public:
  const char* ClassName() const override { return "TMultiDebrief"; }
  bool HandleEvent(const TDXEvent& event) override;
  void Tick() override;
  void FormInit() override;
  void OnShow() override;
  void Command(int32_t id) override;
  void SelectPage(int32_t page);
  void DrawPage();

  bool Won = false, AutoClose = false;
  TDXImageFrame* Frames[4] = {};
  TDXImageButton* Ok = nullptr;
  TGraf *GrafUp1 = nullptr, *GrafUp2 = nullptr, *GrafDown1 = nullptr, *GrafDown2 = nullptr, *GrafSum = nullptr;
  int32_t LayoutLook = -1;
  TDXImageCheckbox* Up[8] = {};
  TDXImageCheckbox* Down[8] = {};
  TDXImageCheckbox* Tabs[4] = {};
  TDXLabel* Scores[8][3] = {};
  TDXLabel *Map = nullptr, *Game = nullptr, *Time = nullptr;
  int32_t UpperSide = 0, LowerSide = 0, Page = 5;
  TDebriefLayout Rows;
};

// The scores of sides 1 to 8 that the script built-ins keep, and what the form asks of the
// multiplayer layer (each slot may stay empty).
struct TMultiDebriefHooks {
  std::function<int32_t(int32_t side)> score;
  std::function<bool()> withScore;            // the game variable mp_with_score
  std::function<bool()> syncCheckPending;
  std::function<bool()> isLadderGame;
  // The ladder's reply to the end report ("OK" when it took it).
  std::function<std::string(int32_t result, bool syncPending)> reportLadderGameEnd;
  std::function<void()> clearDiplomacySelection;
  std::function<uint32_t(int32_t side)> sideColour;  // RGB
};
extern TMultiDebriefHooks MultiDebriefHooks;
THookSlots MultiDebriefHookSlots();

// What a debriefing answers: 700 leave, 701 continue, 702 continue at the end of the campaign.
int32_t ShowDebrief();
int32_t ShowVictoryForm(const TMissionResultRecord& record);
void ShowMultiDebrief(bool won);
// Whether one of the end screens is up (the game's ticks wait meanwhile).
bool EndScreenShown();

// A picture of the interface folder from the shared cache (release it there), none when missing.
TSurf* CachedInterfacePicture(const std::string& file);

// Creates the three forms on the desktop, hidden ("Victory", "Debriefing", "MultiDebriefing").
void CreateEndScreens();
TVictoryForm* VictoryForm();
TDebrief* DebriefForm();
TMultiDebrief* MultiDebriefForm();

}  // namespace zk
