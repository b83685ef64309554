// The multiplayer forms over the game screen: the in-game chat ("ChatForm": a line to the sides
// chosen as recipients), the diplomacy form ("DiplomacyForm": a row per side with the local
// side's attitude to it, its attitude to the local side, and whether it hears the local player's
// messages) and the per-frame work of a running multiplayer game (the loading phase, the waiting
// form, the server messages as lines of the game screen). Attitudes change only by the attitude
// order, which every machine applies at the same tick.
#pragma once
#include "engine/multiplayer/MLobby.h"
#include "engine/ui/USkinControls.h"

#include <array>
#include <vector>

namespace zk::mp {

class TWaitFor;

// The waiting form is shown only while this is set (the lobby sets it; the quit question of the
// game screen clears it while it asks).
extern bool WaitFormAllowed;
// The per-side flag the scripts read (set by the attitude order of a side to itself).
extern std::array<uint8_t, 9> SideScriptFlags;

// The rows of the diplomacy form in their order: the local side first (when it has players), then
// every other side with players; in a team game the local side's team first (the local side
// first in it), then the other teams, each under its name.
struct TDiplomacyRow {
  int32_t side = 0;
  int32_t team = 0;          // 0 without teams
  bool teamHeading = false;  // a team's name stands above this row
  bool attitudes = true;     // the two attitude boxes are shown
  bool messageBox = true;
};
struct TDiplomacyLayout {
  std::vector<TDiplomacyRow> rows;
  bool teamButton = true;  // "team" (689): the local team has other members
  bool sideButton = true;  // "side" (690): the local side has other players
  bool flagBox = true;     // the script-flag box (games without teams)
};
bool DiplomacyHasTeams(const TMultiDef& def);
TDiplomacyLayout DiplomacyRows(const TMultiDef& def);
// The message boxes after a group button (687 all others, 688 friends, 689 the local team, 690 the
// local side's co-players, 691 none): `boxes` by side, `friends` the sides the local side calls
// friends.
void ApplyDiplomacyGroup(int32_t command, const TMultiDef& def, const std::array<bool, 9>& friends,
                         std::array<bool, 9>& boxes);

// The side colours of the diplomacy rows' names (0x00RRGGBB, sides 0..8).
uint32_t DiplomacySideColour(int32_t side);

class TDiplomacyPlayer : public TDXForm {
 public:
  const char* ClassName() const override { return "TDiplomacyPlayer"; }
  void Paint() override {}
  void FormInit() override;
  void Tick() override;
  void Build(int32_t side);
  void SetAttitudeDisplay(int32_t yours, int32_t theirs);
  void YourAttitudeChanged();

  int32_t Side = 0;
  int32_t IconCount = 1;
  uint32_t NameColour = 0xFFFFFF;
  TDXImageFrame* Frame = nullptr;
  TDXImageComboBox *Yours = nullptr, *Theirs = nullptr;
  TDXColorPanel* Icons = nullptr;
  TDXImageCheckbox* MessageBox = nullptr;
  TDXLabel* NameLabel = nullptr;
  std::array<std::u16string, 3> AttitudeTexts;  // neutral, friend, enemy
  std::array<int32_t, 3> AttitudeColours{};
  bool Guard = false;
};

class TDiplomacyForm : public TDXForm {
 public:
  ~TDiplomacyForm() override;
  const char* ClassName() const override { return "TDiplomacyForm"; }
  void Paint() override {}
  void FormInit() override;
  void OnShow() override;
  void Tick() override;
  void Command(int32_t id) override;

  TDXImageFrame* Frame = nullptr;
  TDXImageButton* OkButton = nullptr;
  TDXImageCheckbox* FlagBox = nullptr;
  TDXLabel *CaptionLabel = nullptr, *TheirsLabel = nullptr, *YoursLabel = nullptr, *HintLabel = nullptr,
           *SendLabel = nullptr;
  std::array<TDXLabel*, 9> TeamLabels{};
  std::array<TDiplomacyPlayer*, 9> Rows{};  // sides 1..8
  std::array<TDXImageButton*, 5> GroupButtons{};
  int32_t LayoutLook = -1;
  bool Filling = false;
};

class TChatForm : public TDXForm {
 public:
  ~TChatForm() override;
  const char* ClassName() const override { return "TChatForm"; }
  void Paint() override {}
  void FormInit() override;
  void OnShow() override;
  void Command(int32_t id) override;

  TDXImageFrame* Frame = nullptr;
  TDXImageEdit* Edit = nullptr;
  TDXLabel* CaptionLabel = nullptr;
  TDXImageButton *SendButton = nullptr, *ChangeButton = nullptr, *CancelButton = nullptr;
  int32_t LayoutLook = -1;
};

// The forms on the desktop (made once, hidden).
TChatForm* InGameChatForm();
TDiplomacyForm* DiplomacyForm();
void CreateMultiplayerGameForms();
// Runs the diplomacy form modally.
void ShowDiplomacy();

// The game screen's multiplayer frame: the loading phase, the waiting form in its mode, the
// server messages as the screen's lines. `wait` is the lobby's waiting form (may be nil).
void MultiFrameHook(TWaitFor* wait);
// The game starts: the lobby's messages are not shown again, the first game frame hides the
// waiting form.
void MultiGameBegins(TMultiSession& session);
// Whether the game is still in its loading phase.
bool MultiGameStarting();

}  // namespace zk::mp
