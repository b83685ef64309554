/*
 * Lists the local side's units in a modal form and copies the ten selection groups in before it
 * opens and out after it closes. A pass over the unit table turns a unit into a filter box number,
 * the box into a tab and the tab into a panel; people and vehicles are then sorted by their row's
 * key. Marks are positions in a panel's entries, so the sort and filter handlers save them as unit
 * numbers before refilling a list and look the positions up again afterwards. Setting a checkbox
 * from code runs its change handler too, and the guard flags make the handlers ignore such
 * changes.
 */
#include "engine/gameui/UForcesReview.h"

#include <algorithm>

#include "engine/behaviour/UUnitPredicates.h"
#include "engine/foundation/PLang.h"
#include "engine/gameui/USelection.h"
#include "engine/graphics/FontList.h"
#include "engine/ui/UDisplayHelpers.h"
#include "engine/ui/UFrontEndDialogs.h"
#include "engine/ui/UHint.h"
#include "engine/ui/UPlainControls.h"
#include "engine/ui/UUIDefinitions.h"
#include "engine/world/UUnitStats.h"
#include "platform/text/CodePage.h"

namespace zk {

namespace {

// Null until CreateReviewForm has run; OpenForcesReview does nothing until then.
TReview* g_review = nullptr;

// Indexed by the box number ReviewCategory returns, as are kFilterTips and Filters; a change of
// order in one has to be made in all of them.
const char* const kFilterElements[16] = {"show ape",      "show eng",     "show mech",      "show sci",
                                         "show sold",     "show snip",    "show mort",      "show baz",
                                         "show mainbldg", "show defence", "show resources", "show special",
                                         "show people",   "show remote",  "show computer",  "show apecar"};
const char* const kTabElements[3] = {"zalozka lidi", "zalozka auta", "zalozka budovy"};
const char* const kPeopleSortElements[4] = {"sort sold", "sort eng", "sort mech", "sort sci"};
const char* const kVehicleSortElements[5] = {"sort speed", "sort defence", "sort sort", "sort veh", "sort bldg"};
const int32_t kFilterTips[16] = {642, 637, 636, 638, 635, 639, 641, 640, 660, 661, 662, 663, 651, 652, 653, 654};
const int32_t kPeopleSortTips[4] = {647, 648, 650, 649};
const int32_t kVehicleSortTips[5] = {655, 656, 657, 658, 659};
const int32_t kTabTips[3] = {643, 644, 645};
constexpr int32_t kGroupTip = 646;
// The group buttons: recall, store over, store into empty; their names and picture sets.
const char16_t* const kGroupNames[3] = {u"$GD", u"$GRD", u"$GNRD"};
const char* const kGroupPictures[3] = {"def", "redef", "nredef"};

// The right and bottom edges are outside, so controls that touch do not both claim a point. A
// hidden control holds nothing.
bool Holds(const TDXControl* c, int32_t x, int32_t y) {
  return c && c->Visible && x >= c->Left && y >= c->Top && x < c->Left + c->Width && y < c->Top + c->Height;
}

// Keys 3..5 become table values 1..3, so key 4 asks WeaponTableValue for value 2. A unit that is
// gone counts as 0 and sorts behind any positive value.
int32_t VehicleSortValue(const tclovek* v, int32_t key) {
  if (!v) return 0;
  if (key == 1) return v->speed;
  if (key == 2) return v->armour;
  return WeaponTableValue(v, std::clamp(key - 2, 1, 3));
}

// The tab (1..3) of a filter box.
int32_t TabOfFilter(int32_t box) { return box < 8 ? 1 : box < 12 ? 3 : 2; }

// Unit ids start at 1. The result may still be null for an id in range, which Listable and
// VehicleSortValue both check.
tclovek* ReviewUnit(int32_t id) { return id >= 1 && id <= std::min(UnitCount, kMaxUnits) ? UnitTable[id] : nullptr; }

bool Listable(const tclovek* u) { return u && u->placed && IsOwnedByLocalSide(u); }

}  // namespace

// The number returned is an index into Filters and decides the tab through TabOfFilter. For
// example, a vehicle with control 5 gives 15 and so tab 2, while control 4 gives -1 and is left
// out. Building kinds 9..25 and 35 have no box either.
int32_t ReviewCategory(const tclovek* u) {
  if (!u) return -1;
  if (u->kind == 1) {
    switch (u->person.class_) {
      case 12: case 15: case 16: case 17: return 0;
      case 2: return 1;
      case 3: return 2;
      case 4: return 3;
      case 1: return 4;
      case 5: return 5;
      case 8: return 6;
      case 9: return 7;
      default: return -1;
    }
  }
  if (u->kind == 2) {
    switch (u->vehicle.control) {
      case 1: return 12;
      case 2: return 13;
      case 3: return 14;
      case 5: return 15;
      default: return -1;
    }
  }
  if (u->kind == 3) {
    const int32_t k = GetBuildingKind(u->building.btype);
    if (k >= 0 && k <= 8) return 8;
    if (k >= 31 && k <= 33) return 9;
    if (k >= 26 && k <= 30) return 10;
    if (k == 34 || k == 36) return 11;
  }
  return -1;
}

// The inner loop runs over the whole list, not just the part after i, and this is what makes the
// strict "greater" put the greatest first: 1, 3, 2 becomes 3, 1, 2 at i = 1 and 3, 2, 1 at i = 2.
// Equal values can change places: 2a, 2b, 3 ends as 3, 2b, 2a.
void SortVehicleEntries(std::vector<TFaceEntry>& entries, int32_t key) {
  for (size_t i = 0; i < entries.size(); ++i)
    for (size_t j = 0; j < entries.size(); ++j)
      if (VehicleSortValue(ReviewUnit(entries[i].UnitNumber), key) > VehicleSortValue(ReviewUnit(entries[j].UnitNumber), key))
        std::swap(entries[i], entries[j]);
}

void TReview::FormInit() {
  Frame = Create<TDXImageFrame>(this, 0, 0, 0, 0, u"ReviewTeamForm");
  OkButton = CreateCommandButton(this, u"ReviewTeamForm", 485, u"1");
  OkButton->IsCancel = true;
  CaptionLabel = Create<TDXLabel>(this, 0, 0, 0, 0, u"ReviewTeamFormCaption");
  HintLabel = Create<TDXLabel>(this, 0, 0, 0, 0, u"ReviewTeamFormHint");
  for (int t = 0; t < 3; ++t) {
    Panels[t] = Create<TFacePanel>(this, 0, 0, 0, 0, u"ReviewTeamFormPanel" + AnsiToWide(std::to_string(t + 1)));
    // Only notes the loss; the lists are rebuilt later in Tick, not while the panel is still in
    // its own callback.
    Panels[t]->OnUnitGone = [this] { RebuildFlag = true; };
  }
  static const char16_t* const kFilterNames[3] = {u"$Prof", u"$Build", u"$Cars"};
  for (int i = 0; i < 16; ++i) {
    // The box number split into a name group and a number from 1 within it: box 9 gives group 1
    // and k = 2, so "$Build2"; box 12 gives "$Cars1".
    const int group = i < 8 ? 0 : i < 12 ? 1 : 2, k = i < 8 ? i + 1 : i < 12 ? i - 7 : i - 11;
    Filters[i] = Create<TDXImageCheckbox>(this, 0, 0, 0, 0,
                                          u"ReviewTeamForm:|" + std::u16string(kFilterNames[group]) + AnsiToWide(std::to_string(k)));
    Filters[i]->OnChange = [this, i](TDXControl*) { FilterChanged(i); };
  }
  Info = Create<TUnitInfoSheet>(this, 0, 0, 0, 0, u"InfoPanelReviewTeamForm");
  for (int t = 0; t < 3; ++t) {
    Tabs[t] = Create<TDXImageCheckbox>(this, 0, 0, 0, 0, u"ReviewTeamForm:|$Z" + AnsiToWide(std::to_string(t + 1)));
    Tabs[t]->OnChange = [this, t](TDXControl*) {
      if (TabGuard) return;
      // The checked tab stays checked; checking another one shows it.
      if (!Tabs[t]->Checked && CurrentTab == t + 1) {
        // Checking the box again calls this handler again; the guard makes that inner call return
        // at once.
        TabGuard = true;
        Tabs[t]->SetChecked(true);
        TabGuard = false;
      } else if (Tabs[t]->Checked) {
        ShowTab(t + 1);
      }
    };
  }
  for (int k = 0; k < 4; ++k) {
    PeopleSortBoxes[k] = Create<TDXImageCheckbox>(this, 0, 0, 0, 0, u"ReviewTeamForm:|$SortLide" + AnsiToWide(std::to_string(k + 1)));
    PeopleSortBoxes[k]->OnChange = [this, k](TDXControl*) { SortChanged(true, k); };
  }
  for (int k = 0; k < 5; ++k) {
    VehicleSortBoxes[k] = Create<TDXImageCheckbox>(this, 0, 0, 0, 0, u"ReviewTeamForm:|$SortAuta" + AnsiToWide(std::to_string(k + 1)));
    VehicleSortBoxes[k]->OnChange = [this, k](TDXControl*) { SortChanged(false, k); };
  }
  for (int n = 0; n < 10; ++n)
    for (int b = 0; b < 3; ++b) {
      TDXImageButton* button =
          Create<TDXImageButton>(this, 0, 0, 0, 0, u"ReviewTeamForm:|" + std::u16string(kGroupNames[b]) + AnsiToWide(std::to_string(n)));
      // Both store buttons send 905 + n, since storing replaces the slot whether it held units or
      // not.
      button->SetCommand((b == 0 ? 915 : 905) + n);
      button->Hide();
      GroupButtons[n][b] = button;
    }
  StoreMode = false;
  UpdateGroupButtons();
  // Makes the first OnShow lay the form out.
  LayoutStamp = -1;
}

// Reads the panels' visibility, so in OnShow it has to come after ShowTab. At most one of a
// group's three buttons is shown at a time, which lets them share one place on the form.
void TReview::UpdateGroupButtons() {
  const bool facesTab = (Panels[0] && Panels[0]->Visible) || (Panels[1] && Panels[1]->Visible);
  for (int n = 0; n < 10; ++n) {
    const bool held = !GroupSlots[n].empty();
    const bool shown[3] = {facesTab && held && !StoreMode, facesTab && held && StoreMode,
                           facesTab && !held && StoreMode};
    for (int b = 0; b < 3; ++b) {
      TDXImageButton* button = GroupButtons[n][b];
      if (!button) continue;
      // A button about to be hidden must not stay the hovered control.
      if (!shown[b] && HoverControl == button) HoverControl = nullptr;
      button->SetVisible(shown[b]);
    }
  }
  if (!facesTab) {
    SetFocus();
    PressedFacePanel = nullptr;
  }
}

// Sets no key itself: checking the box runs SortChanged, which does the rest. A box number outside
// the row is ignored.
void TReview::ChooseSort(bool people, int32_t box) {
  TDXImageCheckbox* const* boxes = people ? PeopleSortBoxes : VehicleSortBoxes;
  const int32_t count = people ? 4 : 5;
  if (box < 0 || box >= count || !boxes[box]) return;
  boxes[box]->SetChecked(true);
}

void TReview::SortChanged(bool people, int32_t box) {
  if (SortGuard) return;
  TDXImageCheckbox* const* boxes = people ? PeopleSortBoxes : VehicleSortBoxes;
  const int32_t count = people ? 4 : 5;
  int32_t& key = people ? PeopleSortKey : VehicleSortKey;
  // A row behaves like radio buttons: the current key's box stays checked.
  if (!boxes[box]->Checked) {
    if (key == box + 1) {
      SortGuard = true;
      boxes[box]->SetChecked(true);
      SortGuard = false;
    }
    return;
  }
  // Set before BuildLists, which sorts by this key.
  key = box + 1;
  SortGuard = true;
  for (int32_t k = 0; k < count; ++k)
    if (k != box) boxes[k]->SetChecked(false);
  SortGuard = false;
  TFacePanel* p = Panel(people ? 1 : 2);
  // Slot 10 is SavedMarks. The marks have to be taken as unit numbers before the entries are
  // cleared, because the new order gives the same units other positions.
  StoreMarks(10);
  p->Entries.clear();
  // Refills just the one list. With a single flag set the filter boxes are left as the player has
  // them.
  BuildLists(people, !people, false);
  MarksFromNumbers(p, SavedMarks);
  // The old position would now point at some other unit.
  p->Current = -1;
  p->Rebuild();
  Invalidate();
}

// Both go together, since a mark means nothing without the entry it points to.
void TReview::ClearLists() {
  for (TFacePanel* p : Panels) {
    p->Entries.clear();
    p->Marks.clear();
  }
}

// Appends to the panels, so the caller must clear the entries first or units are listed twice.
// With all three flags set it also starts the filters afresh: a box is checked when a listed unit
// falls under it, and filters the player had switched off come back on. With fewer flags the boxes
// are read and not changed.
void TReview::BuildLists(bool people, bool vehicles, bool buildings) {
  // Checking the boxes below would otherwise run FilterChanged, which clears a list and calls this
  // function again.
  Filling = true;
  const bool full = people && vehicles && buildings;
  if (full)
    for (TDXImageCheckbox* f : Filters) f->SetChecked(false);
  for (int32_t id = 1; id <= std::min(UnitCount, kMaxUnits); ++id) {
    const tclovek* u = ReviewUnit(id);
    if (!Listable(u)) continue;
    const int32_t box = ReviewCategory(u);
    if (box < 0) continue;
    const int32_t tab = TabOfFilter(box);
    if ((tab == 1 && !people) || (tab == 2 && !vehicles) || (tab == 3 && !buildings)) continue;
    // Checked just before the test on the next line, so a full build lists each unit that has a
    // category.
    if (full) Filters[box]->SetChecked(true);
    if (Filters[box]->Checked) Panel(tab)->Entries.push_back(TFaceEntry{id});
  }
  Filling = false;
  if (full)
    for (TDXImageCheckbox* f : Filters) {
      // This shows the boxes of all three tabs together; ShowTab must follow to hide those of the
      // other tabs. It relies on Enabled to tell which categories have units.
      f->SetVisible(f->Checked);
      f->Enabled = f->Checked;
    }
  // Sorted by the rows' keys, the best first; the panel's current entry stays where it is.
  if (people) {
    int32_t unused = -1;
    SortTeamEntries(Panel(1)->Entries, std::clamp(PeopleSortKey, 1, 4), unused);
  }
  if (vehicles) SortVehicleEntries(Panel(2)->Entries, std::clamp(VehicleSortKey, 1, 5));
}

// Numbers without an entry in this panel are skipped, so a list holding people and vehicles can be
// given to both panels and each takes its own.
void TReview::MarksFromNumbers(TFacePanel* panel, const std::vector<int32_t>& numbers) {
  panel->Marks.clear();
  for (int32_t n : numbers)
    for (size_t i = 0; i < panel->Entries.size(); ++i)
      if (panel->Entries[i].UnitNumber == n) {
        if (!panel->Marked(int32_t(i))) panel->Marks.push_back(int32_t(i));
        break;
      }
}

// Marks go through SavedMarks as in SortChanged. A unit that is filtered out loses its mark, and
// showing it again does not bring the mark back, since SavedMarks is overwritten at each change.
// StoreMarks does not read the building panel, so a building filter clears the marks there.
void TReview::FilterChanged(int32_t box) {
  if (Filling) return;
  const int32_t tab = TabOfFilter(box);
  TFacePanel* p = Panel(tab);
  StoreMarks(10);
  p->Entries.clear();
  BuildLists(tab == 1, tab == 2, tab == 3);
  MarksFromNumbers(p, SavedMarks);
  p->Rebuild();
  Invalidate();
}

// Works on copies, so storing in the form does not touch the game's groups until SaveGroups. Ids
// above UnitCount and repeats within a group are dropped here.
void TReview::LoadGroups() {
  for (auto& slot : GroupSlots) slot.clear();
  const auto& groups = Selection().groups;
  for (int n = 0; n < 10; ++n)
    for (int16_t id : groups[size_t(n)].units)
      if (id >= 0 && id <= UnitCount &&
          std::find(GroupSlots[n].begin(), GroupSlots[n].end(), id) == GroupSlots[n].end())
        GroupSlots[n].push_back(id);
}

// Replaces all ten groups, changed or not. The number field must match the size of units, and the
// recalled flag is reset.
void TReview::SaveGroups() {
  auto& groups = Selection().groups;
  for (int n = 0; n < 10; ++n) {
    TSelectionGroup& g = groups[size_t(n)];
    g.units.clear();
    for (int32_t id : GroupSlots[n]) g.units.push_back(int16_t(id));
    g.number = int32_t(g.units.size());
    g.recalled = false;
  }
}

// Replaces what the slot held; with nothing marked the slot becomes empty. People come first, then
// vehicles; buildings are not stored. Slots other than 10 are clamped, so -1 would write slot 0.
void TReview::StoreMarks(int32_t slot) {
  std::vector<int32_t>& into = slot == 10 ? SavedMarks : GroupSlots[std::clamp(slot, 0, 9)];
  into.clear();
  for (TFacePanel* p : {Panels[0], Panels[1]})
    for (int32_t m : p->Marks)
      if (m >= 0 && size_t(m) < p->Entries.size()) into.push_back(p->Entries[size_t(m)].UnitNumber);
}

// Replaces the marks on both tabs, also the one not in view. Stored units that a filter hides at
// the moment get no mark, but stay in the slot.
void TReview::RecallMarks(int32_t slot) {
  if (slot < 0 || slot > 9) return;
  MarksFromNumbers(Panels[0], GroupSlots[slot]);
  MarksFromNumbers(Panels[1], GroupSlots[slot]);
  Invalidate();
}

// Needs the entries in their final order, since it stores positions. The sheet shows the selected
// person with the lowest id who has an entry, or else the first face of the people tab; a selected
// vehicle does not count for it. With no people listed the sheet stays cleared.
void TReview::MarkGameSelection() {
  Info->Clear();
  Panels[0]->Marks.clear();
  Panels[1]->Marks.clear();
  // The selected people and vehicles are shown marked; the game's selection stays as it was,
  // so opening and closing the review changes nothing of it.
  bool shown = false;
  for (int32_t id = 1; id <= std::min(UnitCount, kMaxUnits); ++id) {
    const tclovek* u = ReviewUnit(id);
    if (!Listable(u) || !u->selected || (u->kind != 1 && u->kind != 2)) continue;
    // Kind 1 (people) is panel 0 and kind 2 (vehicles) panel 1.
    TFacePanel* p = Panels[u->kind - 1];
    for (size_t i = 0; i < p->Entries.size(); ++i)
      if (p->Entries[i].UnitNumber == id) {
        if (!p->Marked(int32_t(i))) p->Marks.push_back(int32_t(i));
        if (!shown && u->kind == 1) Info->Unit = id, shown = true;
      }
  }
  if (!shown && !Panels[0]->Entries.empty()) Info->Unit = Panels[0]->Entries.front().UnitNumber;
  Info->Refresh();
}

// The guard keeps the tab boxes' handlers from calling this again while they are set. A filter box
// appears only if the last full build found units for it.
void TReview::ShowTab(int32_t tab) {
  CurrentTab = std::clamp(tab, 1, 3);
  TabGuard = true;
  for (int t = 0; t < 3; ++t) Tabs[t]->SetChecked(t + 1 == CurrentTab);
  TabGuard = false;
  for (int i = 0; i < 16; ++i) Filters[i]->SetVisible(TabOfFilter(i) == CurrentTab && Filters[i]->Enabled);
  for (TDXImageCheckbox* b : PeopleSortBoxes) b->SetVisible(CurrentTab == 1);
  for (TDXImageCheckbox* b : VehicleSortBoxes) b->SetVisible(CurrentTab == 2);
  for (int t = 0; t < 3; ++t) Panels[t]->SetVisible(t + 1 == CurrentTab);
  Invalidate();
}

void TReview::OnShow() {
  const std::string section = std::string(ScreenWidth() == 640 ? "640" : ScreenWidth() == 800 ? "800" : "1024") +
                              "_Reviewteam";
  // The layout is done again only when this number differs from the last one, so opening the form
  // again at the same width and look keeps the chosen sort keys.
  const int32_t stamp = ScreenWidth() * (int32_t(InterfaceLook) + 1);
  if (LayoutStamp != stamp) {
    OElement w;
    FindUIElement(section, "window", w);
    // Only the window's size is used here: the frame sits at the form's corner, the form takes the
    // frame's size, and CenterOnScreen places it once that size is known.
    w.X = w.Y = 0;
    Frame->SetElement(w, true);
    Width = Frame->Width;
    Height = Frame->Height;
    LayButton(OkButton, section, "ok");
    auto layBoxes = [&section](TDXImageCheckbox* const* boxes, const char* const* elements, int count) {
      for (int i = 0; i < count; ++i) {
        OElement e;
        FindUIElement(section, elements[i], e);
        boxes[i]->SetElement(e, true);
      }
    };
    layBoxes(Filters, kFilterElements, 16);
    layBoxes(Tabs, kTabElements, 3);
    layBoxes(PeopleSortBoxes, kPeopleSortElements, 4);
    layBoxes(VehicleSortBoxes, kVehicleSortElements, 5);
    // A group's three buttons stand on its element, each with its own pictures ("3def").
    for (int n = 0; n < 10; ++n) {
      OElement g;
      FindUIElement(section, "g" + std::to_string(n), g);
      for (int b = 0; b < 3; ++b) {
        OElement e = g;
        e.PictureSet = std::to_string(n) + kGroupPictures[b];
        // The sample's pictures are plain: the digit is the caption.
        GroupButtons[n][b]->Text = AnsiToWide(std::to_string(n));
        GroupButtons[n][b]->Section = "ReviewTeamForm";
        GroupButtons[n][b]->SetElement(e, true);
      }
    }
    // Runs SortChanged, which refills the people and vehicle lists by the first key.
    ChooseSort(true, 0);
    ChooseSort(false, 0);
    OElement r, c;
    FindUIElement(section, "review", r);
    for (TFacePanel* p : Panels) p->SetBounds(r.X, r.Y, r.Width, r.Height);
    FindUIElement(section, "current", c);
    Info->SetBounds(c.X, c.Y, c.Width, c.Height);
    for (auto [label, element] : {std::pair{CaptionLabel, "caption"}, std::pair{HintLabel, "hint"}}) {
      OElement e;
      FindUIElement(section, element, e);
      label->SetBounds(e.X, e.Y, e.Width, e.Height);
      label->UseStyle = false;
      label->Canvas->Font = StyleFont(e.FontStyle.empty() ? "Label text" : e.FontStyle, label->TextColour);
      label->Alignment = 20;
    }
    CaptionLabel->SetCaption(GetText(634));
    CenterOnScreen();
    LayoutStamp = stamp;
  }
  Info->Show();
  CurrentInfoSheet = Info;
  for (int t = 0; t < 3; ++t) {
    Panels[t]->Current = -1;
    Panels[t]->Mode = t + 1;
    // People and vehicles can be marked in numbers, buildings not.
    Panels[t]->MultiSelect = t < 2;
    Panels[t]->Review = true;
    Panels[t]->Rebuild();
  }
  // The people tab comes first at each opening. UpdateGroupButtons depends on it, and
  // MarkGameSelection comes last because it needs the sorted entries.
  ShowTab(1);
  UpdateGroupButtons();
  SetFocus();
  MarkGameSelection();
}

void TReview::Tick() {
  // The game screen, a visible form of the desktop, ticks on by itself: only the lists follow
  // the units that went.
  if (!RebuildFlag) return;
  // BuildLists appends, hence the clearing. As this is a full build, filters are reset and marks
  // set by hand are lost; MarkGameSelection then marks what the game has selected.
  ClearLists();
  Info->Clear();
  BuildLists(true, true, true);
  for (TFacePanel* p : Panels) p->Rebuild();
  // Hides the filter boxes of the other tabs, which the full build has just shown.
  ShowTab(CurrentTab);
  MarkGameSelection();
  RebuildFlag = false;
}

void TReview::ShowToolTip(const TDXEvent& e) {
  TDXImageButton* group = nullptr;
  for (auto& buttons : GroupButtons)
    for (TDXImageButton* b : buttons)
      if (Holds(b, e.X, e.Y)) group = b;
  if (group) {
    // A hint already up is kept while the mouse moves over the group buttons, and is told not to
    // hide by itself. For the other controls the hint is taken down and shown anew at each move.
    if (!CurrentHint) ShowHint(group, GetText(kGroupTip));
    if (CurrentHint) CurrentHint->AutoHide = false;
    return;
  }
  if (CurrentHint) HideHint();
  for (int t = 0; t < 3; ++t)
    if (Holds(Tabs[t], e.X, e.Y)) {
      ShowHint(Tabs[t], GetText(kTabTips[t]));
      return;
    }
  for (int i = 0; i < 16; ++i)
    if (TabOfFilter(i) == CurrentTab && Filters[i]->Enabled && Holds(Filters[i], e.X, e.Y)) {
      ShowHint(Filters[i], GetText(kFilterTips[i]));
      return;
    }
  for (int k = 0; k < 4; ++k)
    if (CurrentTab == 1 && Holds(PeopleSortBoxes[k], e.X, e.Y)) {
      ShowHint(PeopleSortBoxes[k], GetText(kPeopleSortTips[k]));
      return;
    }
  for (int k = 0; k < 5; ++k)
    if (CurrentTab == 2 && Holds(VehicleSortBoxes[k], e.X, e.Y)) {
      ShowHint(VehicleSortBoxes[k], GetText(kVehicleSortTips[k]));
      return;
    }
}

bool TReview::HandleEvent(const TDXEvent& e) {
  if (e.Kind == evKeyDown || e.Kind == evKeyUp) {
    // Taken from key releases as well, so letting go of Ctrl brings the recall buttons back.
    StoreMode = (e.Shift & ssCtrl) != 0;
    UpdateGroupButtons();
    if (e.Kind == evKeyDown && StoreMode && e.Key == 'A') {
      // Ctrl+A marks the people and the vehicles together, whichever tab is in view.
      for (TFacePanel* p : {Panels[0], Panels[1]}) {
        p->Marks.clear();
        for (size_t i = 0; i < p->Entries.size(); ++i) p->Marks.push_back(int32_t(i));
      }
      Invalidate();
      return true;
    }
    if (e.Kind == evKeyDown && e.Key >= '0' && e.Key <= '9') {
      // Ctrl and 3 gives 908 and stores into slot 3; 3 alone gives 918 and recalls slot 3. The
      // buttons send the same numbers.
      Command((StoreMode ? 905 : 915) + (e.Key - '0'));
      return true;
    }
    if (e.Kind == evKeyDown && e.Key == 27) {
      Command(485);
      return true;
    }
  }
  if (e.Kind == evMouseMove) {
    if (!Panels[2]->Visible && FocusControl != this) SetFocus();
    HintLabel->SetCaption(u"");
    ShowToolTip(e);
  }
  return TDXForm::HandleEvent(e);
}

// 485 (the OK button or Esc) and 486 set the modal result; neither undoes what was stored in the
// groups.
void TReview::Command(int32_t id) {
  if (id == 485 || id == 486) ModalResult = id;
  else if (id >= 905 && id <= 914) StoreMarks(id - 905);
  else if (id >= 915 && id <= 924) RecallMarks(id - 915);
}

TReview* ReviewForm() { return g_review; }

void CreateReviewForm() {
  g_review = TDXControl::Create<TReview>(Desktop, 0, 0, 0, 0, u"ReviewTeamForm");
  g_review->Hide();
}

// The groups must be loaded before the form is shown, because OnShow picks the group buttons by
// which slots hold units. They are written back however the form was closed.
void OpenForcesReview() {
  TReview* r = g_review;
  if (!r) return;
  r->ClearLists();
  r->BuildLists(true, true, true);
  r->LoadGroups();
  r->ShowModal();
  r->SaveGroups();
}

}  // namespace zk
