// The campaign screen: the player's progress through the campaign as a tree of campaign saves
// (each drawn in the row of its mission with its difficulty, medals and star), the list of the
// missions beside it, the difficulty choice, and the buttons that open a node (play what leads
// into the next mission, or start it), delete a node with what grew out of it, or go back.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/session/UCampaignDefinition.h"
#include "engine/session/UCampaignSaves.h"
#include "engine/ui/UPlainControls.h"
#include "engine/ui/USkinControls.h"

namespace zk {

// What the screen asks of the game screen, the films and the front end. Every slot may stay
// empty: an empty film slot goes straight to what follows the film.
struct TCampaignScreenHooks {
  // The game screen starts the campaign save (name + ".txt") and is shown; `returnTo` is the
  // procedure it calls when the game ends without an end screen.
  std::function<void(const std::string& saveFile, std::function<void()> returnTo)> startCampaignSave;
  // The AVI screen plays a film; the sequence screen 1 to 3 plays a sequence script. Each calls
  // `after` when it ends; `startsMission` tells the sequence that `after` starts the next mission.
  std::function<void(const std::string& file, std::function<void()> after)> playAvi;
  std::function<void(int32_t screen, const std::string& file, bool startsMission, std::function<void()> after)>
      playSequence;
  std::function<void(bool shown)> showDesktopPicture;
  std::function<void(int32_t ms)> wait;
  // The menu music goes over to the automatic choice when the music countdown runs in menu mode.
  std::function<void()> leaveMenuMusic;
  // A yes/no question: true for yes.
  std::function<bool(const std::u16string& text)> askYesNo;
  // The first existing file of the language's video folder + name and "Videos" + suffix + name.
  std::function<std::string(const std::string& name)> findVideoFile;
};
extern TCampaignScreenHooks CampaignScreenHooks;
THookSlots CampaignScreenHookSlots();

// What opening a node does: play a film or a sequence (then start the save or come back), start
// the save at once, or show the screen again.
struct TOpenNodePlan {
  enum Kind : uint8_t { kAvi, kSequence, kStart, kReshow } kind = kReshow;
  std::string file;          // the film or the sequence
  int32_t screen = 0;        // the sequence screen, 1 to 3
  bool startAfter = false;   // after the film or sequence: start the save, else back to the screen
};
TOpenNodePlan PlanOpenNode(const tcampsave& node, const tcampaign& campaign);

// One picture of the tree: the picture's name under "<nation>\Tree\" and its top left.
struct TTreePicture {
  std::string picture;
  int32_t x = 0, y = 0;
};
struct TTreeDrawing {
  std::vector<TTreePicture> shadow, normal;  // the two passes in drawing order
  bool rowUsed[kCampaignMaxMission + 1] = {};
  int32_t width = 0, height = 0;
};
// Node x = round(position * 40 + 20), y = row * 35 + 20; the picture is as wide as the largest x
// + 50 and as high as the largest y + 100. A node outside the rows 0 to 30 is left out with its
// subtree.
TTreeDrawing DrawCampaignTree(const tcampsave* root, const tcampsave* selected, const tcampsave* placeholder);
// The node a click on the tree picture (scroll included) hits, or none.
tcampsave* CampaignTreeHit(int32_t x, int32_t y);

// The names of the node and all its descendants but the placeholder.
std::vector<std::string> CampaignSubtreeTitles(const tcampsave* node, const tcampsave* placeholder);
// The campaign title a saved game's description names: the second blank-separated word after
// "CAMPAIGN " on the first line that holds "CAMPAIGN", "CHYBA" without one.
std::string SavedGameCampaignTitle(const std::string& description);

class TCampForm;

class TDiffPanel : public TDXControl {
 public:
  void Paint() override;
  const char* ClassName() const override { return "TDiffPanel"; }
  TCampForm* Form = nullptr;
};

class TRad : public TDXControl {
 public:
  const char* ClassName() const override { return "TRad"; }
  void Build(TCampForm* form);
  void Check(int32_t k);
  void Layout();
  TDXImageCheckbox* Boxes[3] = {};
  TDXImage* Picture = nullptr;
  TCampForm* Form = nullptr;
  bool Horizontal = false;
  int32_t Current = 3;
};

// The tree picture and the mission list picture, drawn from the form's scroll origin.
class TCampTree : public TDXImage {
 public:
  void Paint() override;
  bool HandleEvent(const TDXEvent& event) override;
  const char* ClassName() const override { return "TCampTree"; }
  TCampForm* Form = nullptr;
  bool ListOnly = false;  // the mission list: scrolled only vertically, takes no clicks
};

class TCampForm : public TDXForm {
 public:
  const char* ClassName() const override { return "TCampForm"; }
  void Paint() override {}
  void Tick() override;
  void FormInit() override;
  void OnShow() override;
  void Command(int32_t id) override;

  void OpenNode(tcampsave* node);
  void DrawTree();
  void SetDifficulty(int32_t d);
  void UpdateButtons();
  void DeleteSelectedSaves();
  void ClickTree(int32_t x, int32_t y);
  void ScrollTree(int32_t x, int32_t y);

  TCampTree* ListImage = nullptr;
  TCampTree* Tree = nullptr;
  int32_t Difficulty = 2;
  TDiffPanel* DiffPanel = nullptr;
  int32_t LayoutLook = -1;
  TDXImageFrame* Frame = nullptr;
  TDXImageButton *OpenButton = nullptr, *DeleteButton = nullptr, *CancelButton = nullptr;
  TDXLabel* Explanation = nullptr;
  TRad* DifficultyGroup = nullptr;
  TDXControl* ReturnForm = nullptr;
  std::string PendingCampaign;
  uint32_t TextColour = 0xFFFFFF;
  int32_t ScrollX = 0, ScrollY = 0;
  TTreeDrawing LastDrawing;
};

// The shared state of the campaign screen.
struct TCampaignScreenState {
  tcampsave* selected = nullptr;
  tcampsave* placeholder = nullptr;
  int32_t gameDifficulty = 2;
  bool rejected = false;
  bool started = false;
  int32_t characterFlags[3] = {1, 1, 1};
};
TCampaignScreenState& CampaignScreen();

// Creates the screen on the desktop, hidden ("CampForm").
TCampForm* CreateCampaignForm();
TCampForm* CampaignForm();
// Whether the reject sequence started (it comes back to `form`).
bool PlayCampaignRejectVideo(TDXControl* form);
// A film of the campaign ended: unless the reject sequence starts, the screen is shown again.
void CampaignVideoDone();
void LoadCampaignCharacterFlags(const tcampsave* node);

}  // namespace zk
