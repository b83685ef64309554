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
// The vehicle entries by a key (1 speed, 2 defence, 3..5 the weapon's three table values), the
// greatest first, by the same exchange sort as the people's; the current entry does not follow.
void SortVehicleEntries(std::vector<TFaceEntry>& entries, int32_t key);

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
  // Per group: the recall button on a slot with units (the store-over button while Ctrl is
  // held), the store-into-empty button on an empty slot while Ctrl is held; none on the
  // building tab.
  void UpdateGroupButtons();
  // Checks sort box `box` (0-based) of the people (true) or vehicle row: the row's key, the
  // others unchecked, the row sorted again.
  void ChooseSort(bool people, int32_t box);

  TDXImageFrame* Frame = nullptr;
  TDXImageButton* OkButton = nullptr;
  TFacePanel* Panels[3] = {};  // people, vehicles, buildings
  bool RebuildFlag = false;
  int32_t LayoutStamp = -1;
  TDXLabel *CaptionLabel = nullptr, *HintLabel = nullptr;
  TDXImageCheckbox* Filters[16] = {};
  TDXImageCheckbox* Tabs[3] = {};
  TDXImageCheckbox* PeopleSortBoxes[4] = {};
  TDXImageCheckbox* VehicleSortBoxes[5] = {};
  int32_t PeopleSortKey = 1, VehicleSortKey = 1;
  bool SortGuard = false;
  // Per group n: recall (915 + n), store over and store into empty (905 + n).
  TDXImageButton* GroupButtons[10][3] = {};
  TUnitInfoSheet* Info = nullptr;
  int32_t CurrentTab = 1;
  bool Filling = false, StoreMode = false, TabGuard = false;
  std::vector<int32_t> GroupSlots[10];
  std::vector<int32_t> SavedMarks;

 private:
  void FilterChanged(int32_t box);
  void MarksFromNumbers(TFacePanel* panel, const std::vector<int32_t>& numbers);
  void SortChanged(bool people, int32_t box);
  void ShowToolTip(const TDXEvent& e);
};

TReview* ReviewForm();
// "ReviewTeamForm", hidden on the desktop.
void CreateReviewForm();
// The game screen's forces review command: the lists built from the world, the groups loaded,
// the form shown, the groups written back.
void OpenForcesReview();

}  // namespace zk
