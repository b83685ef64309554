// The forces review: everything the local side owns on the map as faces on three tabs (people,
// vehicles, buildings), filtered by category; the clicked faces become the game's selection and
// the marked ones are stored into the ten selection groups (Ctrl and a digit) or marked again
// from them (the digit alone). The game screen goes on ticking under it as under any form.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/gameui/UTeamForms.h"

namespace zk {

// The filter box (0..15: class filters 0..7, building filters 8..11, vehicle filters 12..15) a
// unit of the side falls under; -1 for a unit the review never lists.
int32_t ReviewCategory(const tclovek* u);

class TReview : public TDXForm {
 public:
  const char* ClassName() const override { return "TReview"; }
  void Paint() override {}
  bool HandleEvent(const TDXEvent& event) override;
  void Tick() override;
  void FormInit() override;
  void OnShow() override;
  void Command(int32_t id) override;

  void ClearLists();
  void BuildLists(bool people, bool vehicles, bool buildings);
  void LoadGroups();
  void SaveGroups();
  void StoreMarks(int32_t slot);
  void RecallMarks(int32_t slot);
  void MarkGameSelection();
  void ShowTab(int32_t tab);
  TFacePanel* Panel(int32_t tab) const { return tab >= 1 && tab <= 3 ? Panels[tab - 1] : nullptr; }

  TDXImageFrame* Frame = nullptr;
  TDXImageButton* OkButton = nullptr;
  TFacePanel* Panels[3] = {};  // people, vehicles, buildings
  bool RebuildFlag = false;
  int32_t LayoutStamp = -1;
  TDXLabel *CaptionLabel = nullptr, *HintLabel = nullptr;
  TDXImageCheckbox* Filters[16] = {};
  TDXImageCheckbox* Tabs[3] = {};
  TUnitInfoSheet* Info = nullptr;
  int32_t CurrentTab = 1;
  bool Filling = false, StoreMode = false, TabGuard = false;
  std::vector<int32_t> GroupSlots[10];
  std::vector<int32_t> SavedMarks;

 private:
  void FilterChanged(int32_t box);
  void MarksFromNumbers(TFacePanel* panel, const std::vector<int32_t>& numbers);
};

TReview* ReviewForm();
// "ReviewTeamForm", hidden on the desktop.
void CreateReviewForm();
// The game screen's forces review command: the lists built from the world, the groups loaded,
// the form shown, the groups written back.
void OpenForcesReview();

}  // namespace zk
