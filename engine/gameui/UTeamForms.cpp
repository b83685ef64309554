/*
 * Runs the two modal screens a script can open about people: choosing a team and distributing
 * experience. RunTeamSelection and RunSkillsUp reset a form, fill its face panels with entries,
 * show it and read the answer back from those same entries. A face panel reports the chosen entry
 * through SelectIndex to CurrentInfoSheet and to whichever form is visible, and the form then sets
 * its buttons and checks. The pending reward amount and skill are shared globals, written by the
 * experience form and read by the sheet when it draws its preview. Each form must make its own
 * sheet the current one before its panels are rebuilt.
 */
#include "engine/gameui/UTeamForms.h"

#include <algorithm>
#include <cmath>

#include "engine/behaviour/UTaskInterpreter.h"
#include "engine/behaviour/UUpgrades.h"
#include "engine/behaviour/UUnitPredicates.h"
#include "engine/foundation/PLang.h"
#include "engine/foundation/SRound.h"
#include "engine/gameui/UForcesReview.h"
#include "engine/gameui/UGameScreen.h"
#include "engine/session/USessionState.h"
#include "engine/gameui/UQueryDialog.h"
#include "engine/gameui/USelection.h"
#include "engine/gameui/UUnitFaces.h"
#include "engine/gameui/UXichtGallery.h"
#include "engine/graphics/FontList.h"
#include "engine/graphics/GrFiles.h"
#include "engine/graphics/MissingPictures.h"
#include "engine/graphics/PFonts.h"
#include "engine/graphics/Tga.h"
#include "engine/ui/UDisplayHelpers.h"
#include "engine/ui/UFrontEndDialogs.h"
#include "engine/ui/UHint.h"
#include "engine/ui/UPlainControls.h"
#include "engine/ui/UUIDefinitions.h"
#include "engine/world/RuleTables.h"
#include "engine/world/UBases.h"
#include "engine/world/UExperience.h"
#include "engine/world/UNameLookup.h"
#include "engine/world/UUnitInfo.h"
#include "engine/world/UUnitStats.h"
#include "platform/text/CodePage.h"

namespace zk {

// The panel in which the mouse button went down. Mouse moves count as part of a press or drag only
// for this panel, until the release sets it back to null.
TFacePanel* PressedFacePanel = nullptr;
// The sheet that face panels fill. Each form sets it in OnShow; while it is null, SelectIndex does
// nothing.
TUnitInfoSheet* CurrentInfoSheet = nullptr;
// The reward being previewed, written by TSkillsUp and read by the sheet in Paint and DrawPerson.
// They must be set before the sheet is refreshed, or it draws the preview of the previous choice.
int32_t PendingRewardAmount = 0, PendingRewardSkill = 0;

namespace {

TTeamForm* g_teamForm = nullptr;
TSkillsUp* g_skillsUp = nullptr;

// Indexed by the enum below, which also indexes TFacePanel::Colours, so the two lists must keep
// the same order.
const char* const kFaceColourNames[8] = {"SkillsUp aktold", "SkillsUp aktnew", "SkillsUp old",
                                         "SkillsUp oldnew", "SkillsUp oldrel", "Teamform select face",
                                         "Teamform inactive select face", "Teamform unselected face"};
enum { kAktOld, kAktNew, kOld, kOldNew, kOldRel, kSelectFace, kInactiveFace, kUnselectedFace };

std::u16string Decimal(int64_t v) { return AnsiToWide(std::to_string(v)); }

// Maps any number outside the table to null, so 0 and stale numbers behave like an empty slot.
// Callers still have to test the result, as a slot inside the range may be empty too.
tclovek* UnitAt(int32_t id) { return id >= 1 && id <= std::min(UnitCount, kMaxUnits) ? UnitTable[id] : nullptr; }

std::string ScreenPrefix() { return ScreenWidth() == 640 ? "640_" : ScreenWidth() == 800 ? "800_" : "1024_"; }

// One number made from screen width and interface look, for example 800 * (1 + 1) = 1600. Forms
// and sheets compare it with the stamp of their last layout; the -1 given at creation makes the
// first showing do the layout.
int32_t LayoutStampNow() { return ScreenWidth() * (int32_t(InterfaceLook) + 1); }

void PlaceAt(TDXControl* c, const std::string& section, const std::string& element) {
  OElement e;
  FindUIElement(section, element, e);
  c->SetBounds(e.X, e.Y, e.Width, e.Height);
}

void PlaceLabel(TDXLabel* label, const std::string& section, const std::string& element, uint16_t alignment) {
  OElement e;
  FindUIElement(section, element, e);
  label->SetBounds(e.X, e.Y, e.Width, e.Height);
  label->UseStyle = false;
  label->Canvas->Font = StyleFont(e.FontStyle.empty() ? "Label text" : e.FontStyle, label->TextColour);
  label->Alignment = alignment;
}

// The window's own position is dropped so that the frame starts at the form's corner, and the form
// takes the frame's size. CenterOnScreen therefore has to come after this call.
void PlaceFrame(TDXImageFrame* frame, TDXForm* form, const std::string& section) {
  OElement w;
  FindUIElement(section, "window", w);
  w.X = w.Y = 0;
  frame->SetElement(w, true);
  form->Width = frame->Width;
  form->Height = frame->Height;
}

void PlaceCheckbox(TDXImageCheckbox* box, const std::string& section, const std::string& element) {
  OElement e;
  FindUIElement(section, element, e);
  box->SetElement(e, true);
}

// The face of a unit at w x h, pasted with its top-left corner at (x, y) of the control.
void PasteFace(TDXControl* c, int32_t unit, int w, int h, int x, int y) {
  // Writes pixels straight to the canvas, so every caller locks it first. The requested size is
  // limited to the set's own, so a face is never asked for larger than it is; a smaller one leaves
  // the rest of its box as it was.
  TUnitFaceSet& set = BuiltUnitFaceSet(unit);
  TScaledFace face;
  if (!GetScaledUnitFace(set, std::min(w, set.width), std::min(h, set.height), face) || !face.pixels) return;
  const int stride = face.pitch / int(sizeof(uint16_t));  // the pitch counts bytes
  for (int row = 0; row < face.height; ++row)
    for (int col = 0; col < face.width; ++col) c->Canvas->PutPixel(x + col, y + row, face.pixels[row * stride + col]);
}

// Skills are numbered from 1 to 4. Any other number reads as level 0 instead of reaching past
// them.
int32_t SkillOf(const tclovek* p, int s) { return s >= 1 && s <= 4 ? p->person.skill[s] : 0; }

// The levels each skill would reach with the full amount in `chosen` (the others a quarter).
void PreviewLevels(tclovek* p, int32_t chosen, int32_t amount, int32_t (&levels)[4]) {
  int32_t experience[4] = {};
  PreviewExperienceGain(p, chosen, amount, levels, experience);
}

}  // namespace

// ---- the face panel -----------------------------------------------------------------------

void TFacePanel::Init() {
  TDXControl::Init();
  MultiSelect = false;
  DragEnabled = false;
  Mode = 1;
  for (int i = 0; i < 8; ++i) {
    // Each colour is looked up separately, so one missing name does not keep the later ones from
    // being read.
    try {
      Colours[i] = uint32_t(GetUIColor(kFaceColourNames[i]));
    } catch (const std::exception&) {
      // Definitions without the colour keep the panel's own.
    }
  }
}

void TFacePanel::Rebuild() {
  // The largest face size for each Mode. The clamp below keeps the mode within 1 to 3, so the
  // first row only fills index 0.
  static constexpr int32_t kLargest[4][2] = {{52, 65}, {52, 65}, {80, 64}, {64, 64}};
  const int m = std::clamp(int(Mode), 1, 3);
  const TFaceGrid g = Entries.empty()
                          ? TFaceGrid{}
                          : FitFaceGrid(int(Entries.size()), Width, Height, kFaceGapX, kFaceGapY, kLargest[m][0],
                                        kLargest[m][1]);
  Columns = g.columns;
  Rows = g.rows;
  FaceWidth = g.width;
  FaceHeight = g.height;
  // Brings the current index back into the list after entries were added or removed. With five
  // entries, -1 becomes 0 and 7 becomes 4, so a filled panel ends up with a current face; an empty
  // one gets -1, which SelectIndex ignores.
  Current = Entries.empty() ? -1 : std::clamp(Current, 0, int32_t(Entries.size()) - 1);
  if (!Review) SelectIndex(Current);
  Invalidate();
}

bool TFacePanel::Marked(int32_t index) const { return std::find(Marks.begin(), Marks.end(), index) != Marks.end(); }

// Passes a choice on: first the sheet gets the unit, then the visible form gets the entry. The
// form may hide or show buttons and run its checks, so this does more than change a highlight.
void TFacePanel::SelectIndex(int32_t index) {
  if (index < 0 || size_t(index) >= Entries.size() || !CurrentInfoSheet) return;
  const int32_t unit = Entries[size_t(index)].UnitNumber;
  if (unit < 0 || unit > UnitCount) return;
  CurrentInfoSheet->Unit = unit;
  CurrentInfoSheet->Refresh();
  // The form receives the address of the entry itself, because SelectEntry finds the entry's panel
  // by comparing addresses. A copy would match no group and hide both move buttons.
  if (g_teamForm && g_teamForm->Visible) g_teamForm->SelectEntry(&Entries[size_t(index)]);
  if (g_skillsUp && g_skillsUp->Visible && g_skillsUp->Panel == this) g_skillsUp->SelectEntry(index);
}

void TFacePanel::PaintCell(TFaceEntry& e, int32_t index, int32_t column, int32_t row) {
  const int32_t left = (FaceWidth + kFaceGapX) * column, top = (FaceHeight + kFaceGapY) * row;
  // The cell includes the gap to the right and below, so neighbouring cells touch without
  // overlapping. Hit tests use this rectangle, and it is only set here: a face can be clicked once
  // it has been painted.
  e.Cell = {left, top, left + FaceWidth + kFaceGapX, top + FaceHeight + kFaceGapY};
  uint32_t frame = Colours[kUnselectedFace];
  // With MultiSelect the highlight comes from the marks. Otherwise only the current face stands
  // out, in a second colour while the focus is elsewhere, so that of two panels side by side the
  // active one can be told.
  if (MultiSelect) {
    if (Marked(index)) frame = Colours[kSelectFace];
  } else if (index == Current) {
    frame = FocusControl == this ? Colours[kSelectFace] : Colours[kInactiveFace];
  }
  Canvas->FrameRect(left + 1, top + 1, FaceWidth + 2, FaceHeight + 2, 1, frame);
  tclovek* u = UnitAt(e.UnitNumber);
  // The unit may have vanished since the list was built, or in the review have left the map. The
  // owner is told through OnUnitGone and the rest of the cell stays undrawn.
  if (!u || (Review && !u->placed)) {
    if (OnUnitGone) OnUnitGone();
    return;
  }
  if (Mode == 1 && IsPersonUnit(u)) {
    // Without a preview the highlighted skill follows the person's class on every paint. In a
    // preview e.Skill holds the player's choice and must not be overwritten.
    if (!Preview) e.Skill = GetHumanClassType(u);
    int32_t withChoice[4] = {}, ifChosen[4][4] = {};
    // withChoice holds the four levels if the reward goes to the chosen skill. Each row of
    // ifChosen holds the levels if it went to skill s instead, and only the value for s itself is
    // used from that row.
    if (Preview) {
      PreviewLevels(u, e.Skill, e.Amount, withChoice);
      for (int s = 1; s <= 4; ++s) PreviewLevels(u, s, e.Amount, ifChosen[s - 1]);
    }
    // The height of one skill row: a quarter of the face, at most 6 pixels. A face 65 high gives 6
    // and marks 5 high; one 20 high gives 5 and marks 4 high.
    const int32_t b = std::min(FaceHeight / 4, 6);
    for (int s = 1; s <= 4; ++s) {
      const int32_t t1 = SkillOf(u, s), t2 = Preview ? withChoice[s - 1] : 0, t3 = Preview ? ifChosen[s - 1][s - 1] : 0;
      for (int k = 1; k <= std::max({t1, t2, t3}); ++k) {
        uint32_t colour = 0;
        bool drawn = false;
        // The tests run from the farthest level to the present one, and the last that holds sets
        // the colour. For a skill not chosen with t1 = 2, t2 = 3 and t3 = 4, marks 1 and 2 show
        // the present level, mark 3 the gain from the current choice, and mark 4 what choosing
        // this skill would give.
        if (s == e.Skill) {
          if (k <= t3) colour = Colours[kAktNew], drawn = true;
          if (k <= t1) colour = Colours[kAktOld], drawn = true;
        } else {
          if (k <= t3) colour = Colours[kOldRel], drawn = true;
          if (k <= t2) colour = Colours[kOldNew], drawn = true;
          if (k <= t1) colour = Colours[kOld], drawn = true;
        }
        if (drawn) Canvas->FillRect(left + FaceWidth + 4 + (k - 1) * 4, top + (s - 1) * b + 2, 3, b - 1, colour);
      }
    }
  }
  if (!Canvas->Lock()) return;
  PasteFace(this, e.UnitNumber, FaceWidth, FaceHeight, left + 2, top + 2);
  if (Mode == 1 && IsPersonUnit(u)) {
    uint32_t colour = 0xFFFFFF;
    const TDXFont* font = StyleFont("Teamform face text", colour);
    std::u16string name = TranslateObjectName(u->person.name);
    if (name.empty()) name = GetText(708);
    // Shortens the name step by step until it fits the cell. When ShortPersonName returns the same
    // text there is nothing left to cut, and without that test the loop would not end.
    while (FontTextWidth(font, name) > FaceWidth + kFaceGapX) {
      const std::u16string shorter = ShortPersonName(name);
      if (shorter == name) break;
      name = shorter;
    }
    Canvas->Font = font;
    Canvas->TextOut(left + 1, top + FaceHeight + (kFaceGapY - FontHeight(font)) / 2, e.Cell.Right, 0, 0, name, colour);
  }
  Canvas->Unlock();
}

void TFacePanel::Paint() {
  for (int32_t row = 0; row < Rows; ++row)
    for (int32_t column = 0; column < Columns; ++column) {
      const int32_t index = row * Columns + column;
      // The last row may be only partly filled. Seven entries in three columns stop at row 2,
      // column 1, where the index would be 7.
      if (index >= int32_t(Entries.size())) return;
      PaintCell(Entries[size_t(index)], index, column, row);
    }
}

void TDropFace::Paint() {
  if (Unit <= 0) return;
  if (Canvas->Lock()) {
    PasteFace(this, Unit, 40, 50, 0, 0);
    Canvas->Unlock();
  }
  Width = 40;
  Height = 50;
  // The picture moves: the desktop under it is drawn again, so that it leaves no trail.
  if (Parent && Parent->Parent) Parent->Parent->Invalidate();
}

// Looks for the drag picture among the panel's siblings, by type and by name. It gives null in a
// form that has none; dragging then still works, with the mouse position deciding where the face
// is dropped.
TDropFace* TFacePanel::DropFace() const {
  if (!Parent) return nullptr;
  for (TDXControl* c : Parent->Children)
    if (auto* face = dynamic_cast<TDropFace*>(c); face && c->Name == u"DropFace") return face;
  return nullptr;
}

// Handles panels whose faces can be dragged to a partner. A press selects a face, a long enough
// move starts the drag, and a release over DragPartner runs OnAction, as a double click does.
bool TFacePanel::HandleDrag(const TDXEvent& e) {
  if (e.Kind == evLeftDown) {
    PressX = e.X, PressY = e.Y;
    // Coming from another panel, the sheet still shows that panel's unit. Selecting this panel's
    // current face first brings the sheet and the form's buttons over even if the press hits no
    // face.
    if (FocusControl != this) {
      SelectIndex(Current);
      SetFocus();
    }
    for (size_t i = 0; i < Entries.size(); ++i) {
      const TRect& c = Entries[i].Cell;
      if (e.X >= c.Left && e.X < c.Right && e.Y >= c.Top && e.Y < c.Bottom) {
        Current = int32_t(i);
        SelectIndex(Current);
        // OnAction may move the entry to another panel and so change Entries, which is why the
        // loop is left at once. Returning before PressedFacePanel is set also keeps the second
        // press from starting a drag.
        if ((e.Shift & ssDouble) && OnAction) {
          OnAction(this);
          return false;
        }
        break;
      }
    }
    if (Current >= 0) PressedFacePanel = this;
    Invalidate();
  } else if (e.Kind == evMouseMove && PressedFacePanel == this) {
    TDropFace* face = DropFace();
    // The drag starts when the mouse is more than 25 pixels from the press on either axis: 25 is
    // still a click, 26 is a drag.
    if (!Dragging && (std::abs(e.X - PressX) > 25 || std::abs(e.Y - PressY) > 25)) {
      Dragging = true;
      if (face) {
        // Unit 0 stands for no face, and TDropFace::Paint draws nothing for it.
        face->Unit = Current >= 0 && size_t(Current) < Entries.size() ? Entries[size_t(Current)].UnitNumber : 0;
        face->Show();
      }
    }
    // The picture's top-left corner follows the mouse.
    if (Dragging && face) {
      // Mouse positions are relative to this panel, while the picture is placed relative to the
      // parent. With the panel at 300 and the parent at 100 on the screen, a mouse x of 20 gives
      // Left = 220.
      face->Left = AbsLeft() + e.X - Parent->AbsLeft();
      face->Top = AbsTop() + e.Y - Parent->AbsTop();
      face->Invalidate();
    }
  } else if (e.Kind == evLeftUp) {
    // The face is dropped where its picture's corner lies (where the mouse lets go of it).
    TDropFace* face = DropFace();
    const int32_t ax = face && Dragging ? face->AbsLeft() : AbsLeft() + e.X;
    const int32_t ay = face && Dragging ? face->AbsTop() : AbsTop() + e.Y;
    bool inside = false;
    // Both points are compared in screen coordinates, since panel and partner each have their own
    // origin. The right and bottom edges lie outside; without a partner a drop does nothing.
    if (DragPartner) {
      const int32_t px = DragPartner->AbsLeft(), py = DragPartner->AbsTop();
      inside = ax >= px && ax < px + DragPartner->Width && ay >= py && ay < py + DragPartner->Height;
    }
    // The action runs while Current still names the dragged face, because MoveEntry takes the
    // entry at that index.
    if (Dragging && inside && OnAction) OnAction(this);
    if (face) face->Hide();
    Dragging = false;
    PressedFacePanel = nullptr;
  }
  return false;
}

// Panels without dragging select on a press and go on selecting while the pressed mouse moves over
// other faces. Current is the face shown in the sheet; Marks holds the indices picked together.
bool TFacePanel::HandleEvent(const TDXEvent& e) {
  if (DragEnabled) return HandleDrag(e);
  const bool press = e.Kind == evLeftDown || e.Kind == evRightDown;
  if (press || (e.Kind == evMouseMove && PressedFacePanel == this)) {
    PressedFacePanel = this;
    const bool hadFocus = FocusControl == this;
    if (!hadFocus) SetFocus();
    bool hit = false;
    for (size_t i = 0; i < Entries.size(); ++i) {
      const TRect& c = Entries[i].Cell;
      if (e.X < c.Left || e.X >= c.Right || e.Y < c.Top || e.Y >= c.Bottom) continue;
      hit = true;
      // Moves within the current face are skipped. Without this, each small move with Shift held
      // would switch its mark on and off again.
      if (int32_t(i) == Current && hadFocus) continue;
      Current = int32_t(i);
      const bool shift = (e.Shift & ssShift) != 0;
      // With Shift a face is added to the marks or taken out of them; without it, it becomes the
      // only mark.
      if (shift) {
        const auto at = std::find(Marks.begin(), Marks.end(), Current);
        if (at == Marks.end()) Marks.push_back(Current);
        else Marks.erase(at);
      } else {
        Marks = {Current};
      }
      // In the review a click also selects the unit in the game, with Shift passed on. This is
      // done only for units still on the map.
      if (Review)
        if (tclovek* u = UnitAt(Entries[i].UnitNumber); u && u->placed) ClickSelectUnit(u, shift ? ssShift : 0, false);
      SelectIndex(Current);
    }
    // A press beside the faces clears the choice. Dragging the pressed mouse across an empty spot
    // does not, because press is false for a move.
    if (!hit && press) {
      Marks.clear();
      Current = -1;
    }
    if (press && (e.Shift & ssDouble) && OnAction) OnAction(this);
    Invalidate();
  } else if ((e.Kind == evLeftUp || e.Kind == evRightUp) && PressedFacePanel == this) {
    PressedFacePanel = nullptr;
    Invalidate();
  }
  return false;
}

// ---- the info sheet -----------------------------------------------------------------------

namespace {

// The sheet's drawing layer: above the frames, below the labels, icons and buttons.
class TInfoSheetArt : public TDXControl {
 public:
  const char* ClassName() const override { return "TInfoArt"; }
  void Paint() override {
    if (auto* sheet = dynamic_cast<TUnitInfoSheet*>(Parent)) sheet->DrawUnit();
  }
};

// The index is also the number of the frame: 0 person, 1 vehicle, 2 building, 3 person with skill
// choice. LayoutSection and the end of LayOut both work out this number and must agree, or texts
// and frame would come from different sections.
const char* const kSheetSections[4] = {"_InfoHuman", "_InfoVehicle", "_InfoBuilding", "_InfoHumanSkill"};
const char* const kSheetSkillBars[6] = {"human skillbardoubleaktold.tga", "human skillbardoubleaktnew.tga",
                                        "human skillbardoubleold.tga",    "human skillbardoubleoldnew.tga",
                                        "human skillbardoubleoldrel.tga", "human skillBar.tga"};
enum { kBarAktOld, kBarAktNew, kBarOld, kBarOldNew, kBarOldRel, kBarPlain };
const int32_t kSkillTips[4] = {666, 668, 667, 669};

OElement SheetElement(const std::string& section, const std::string& name) {
  OElement e;
  FindUIElement(section, name, e);
  return e;
}

bool SheetContains(const TDXControl* c, int32_t x, int32_t y) {
  return c->Visible && x >= c->Left && x < c->Right() && y >= c->Top && y < c->Bottom();
}

std::string SpecialFolder() {
  std::string nation;
  GetNationFolder(nation);
  return nation + "\\edit\\special\\";
}

// The old layer is freed first, so pictures can be loaded again after a change of resolution or
// look without piling up. The drawing methods test a layer for null before using it.
void ReplaceLayer(TLayer*& layer, const std::string& file) {
  FreeLayer(layer);
  layer = LoadLayerFromImage(file);
}

}  // namespace

void TUnitInfoSheet::Init() {
  TDXControl::Init();
  for (int k = 0; k < 4; ++k) {
    Frames[k] = Create<TDXImageFrame>(this, 0, 0, 0, 0, u"Tev-InfoPanel" + Decimal(k + 1));
    Frames[k]->Hide();
  }
  // The place of this line matters: created after the frames and before the icons and labels, the
  // faces and bars lie over the background but do not cover the texts.
  Art = Create<TInfoSheetArt>(this, 0, 0, 0, 0, u"Tev-InfoPanel Art");
  for (int k = 0; k < 4; ++k) {
    ProfIcons[k] = Create<TDXImage>(this, 0, 0, 0, 0, u"Tev-InfoPanel Prof" + Decimal(k + 1));
    ProfIcons[k]->Hide();
  }
  auto label = [this](const std::u16string& name, bool autoSize) {
    TDXLabel* l = Create<TDXLabel>(this, 0, 0, 0, 0, name);
    l->UseStyle = false;
    l->AutoSize = autoSize;
    l->Canvas->Font = StyleFont("Label text", l->TextColour);
    return l;
  };
  for (int n = 0; n < 5; ++n) Nums[n] = label(u"Tev-InfoPanel Num" + Decimal(n + 1), false);
  for (int k = 0; k < 4; ++k) {
    LivePlus[k] = label(u"Tev-InfoPanel LivePlus" + Decimal(k + 1), true);
    LiveNums[k] = label(u"Tev-InfoPanel LiveNum" + Decimal(k + 1), true);
  }
  for (int n = 0; n < 5; ++n) {
    Hints[n] = label(u"Tev-InfoPanel Hint" + Decimal(n + 1), true);
    HintNums[n] = label(u"Tev-InfoPanel HintNum" + Decimal(n + 1), true);
  }
  for (int k = 0; k < 4; ++k) {
    SkillButtons[k] = Create<TDXImageButton>(this, 0, 0, 0, 0, u"Tev-InfoPanel:|" + GetText(kSkillTips[k]) + u"$S" + Decimal(k + 1));
    // Commands 390 to 393 stand for skills 1 to 4; TSkillsUp::Command subtracts 389 to get the
    // skill back.
    SkillButtons[k]->SetCommand(390 + k);
    SkillButtons[k]->Hide();
  }
  SkillMode = false;
  LayoutStamp = -1;
}

// The bar layers were loaded by LoadPictures and belong to the sheet, so they are freed here
// before the control itself is closed.
void TUnitInfoSheet::Done() {
  for (TLayer*& l : SkillBars) FreeLayer(l);
  for (TLayer*& l : LifeBars) FreeLayer(l);
  FreeLayer(LevelBar);
  FreeLayer(LevelBarEmpty);
  TDXControl::Done();
}

// Unit and LastUnit are both reset, so that a unit set afterwards differs from LastUnit and the
// next Paint lays the sheet out again.
void TUnitInfoSheet::Clear() {
  Unit = LastUnit = 0;
  for (TDXImageFrame* f : Frames) f->Hide();
  for (TDXImage* i : ProfIcons) i->Hide();
  for (TDXImageButton* b : SkillButtons) b->Hide();
  for (TDXLabel* l : LivePlus) l->SetCaption(u"");
  for (TDXLabel* l : LiveNums) l->SetCaption(u"");
  for (TDXLabel* l : Nums) l->SetCaption(u"");
  for (TDXLabel* l : Hints) l->SetCaption(u"");
  for (TDXLabel* l : HintNums) l->SetCaption(u"");
}

int32_t TUnitInfoSheet::ShownClass(const tclovek* u) const {
  if (!IsPersonUnit(u)) return 0;
  // A class chosen in the team screen but not yet applied takes precedence over the person's own.
  // Without a map the iterator is only a filler and is never compared, because ShownClasses is
  // tested first in the next line.
  const auto it = ShownClasses ? ShownClasses->find(u->id) : std::map<int32_t, int32_t>::const_iterator{};
  return ShownClasses && it != ShownClasses->end() ? it->second : u->person.class_;
}

// Fills the hint lines with the general description of the unit. HandleEvent calls it on every
// mouse move as well, to remove the details of whatever the mouse pointed at before. Lines without
// content are set to empty text, so nothing of the previous unit stays.
void TUnitInfoSheet::FillSummary() {
  const tclovek* u = UnitAt(Unit);
  std::u16string lines[5], values[5];
  if (IsPersonUnit(u)) {
    lines[0] = GetUnitDisplayName(u);
    lines[1] = GetHumanClassText(u, ShownClass(u));
  } else if (IsVehicleUnit(u)) {
    lines[0] = GetChassisName(u);
    lines[1] = GetEngineName(u);
    lines[2] = GetWeaponName(u);
    lines[3] = BuildControlStatusText(u);
    lines[4] = BuildVehicleCrewText(u);
  } else if (IsBuildingUnit(u)) {
    lines[0] = GetBuildingKindName(u);
    values[0] = Decimal(u->building.level);
    // The upgrade is written behind the level only when it is not zero: level 3 with a value of 1
    // reads "3+1", without one just "3".
    if (const int32_t up = GetTechUpgradedValue(7, u->side)) values[0] += u"+" + Decimal(up);
    values[1] = Decimal(u->armour);
    const int32_t t = u->building.btype;
    // A building type outside the table gives null, and the power and crew lines stay empty. A
    // negative power marks a supplier, shown as present supply over full supply; a positive one
    // marks a consumer, shown as demand over need. With power 0 no line is shown.
    const tdefbuilding* type = decltype(defbuildings.buildings)::Contains(t) ? &defbuildings.buildings[t] : nullptr;
    if (type && type->power < 0)
      values[2] = Decimal(BuildingPowerSupplyNow(u)) + u"/" + Decimal(BuildingPowerSupply(u));
    else if (type && type->power > 0)
      values[2] = Decimal(BuildingPowerDemand(const_cast<tclovek*>(u))) + u"/" + Decimal(BuildingPowerNeed(u));
    if (type && type->humans > 0) values[3] = Decimal(u->building.insideCount) + u"/" + Decimal(type->humans);
  }
  for (int i = 0; i < 5; ++i) {
    Hints[i]->SetCaption(lines[i]);
    HintNums[i]->SetCaption(values[i]);
  }
}

std::string TUnitInfoSheet::LayoutSection() const {
  const tclovek* u = UnitAt(Unit);
  const int kind = IsPersonUnit(u) ? (SkillMode ? 3 : 0) : IsVehicleUnit(u) ? 1 : IsBuildingUnit(u) ? 2 : -1;
  return kind < 0 ? std::string() : Prefix + kSheetSections[kind];
}

void TUnitInfoSheet::SetUpProfessionIcons() {
  static const char* const kIcons[4] = {"infoiconcmb.tga", "infoiconeng.tga", "infoiconmch.tga", "infoiconsci.tga"};
  for (int k = 0; k < 4; ++k) {
    const std::string prof = "prof" + std::to_string(k + 1);
    // With skill choice the clickable buttons take the places of the icons, from another section.
    // The icons stay hidden, and DrawPerson does not look at them in that mode.
    if (SkillMode) {
      ProfIcons[k]->Hide();
      SkillButtons[k]->SetElement(SheetElement(Prefix + "_InfoHumanSkill", prof), true);
      continue;
    }
    const OElement e = SheetElement(Prefix + "_InfoHuman", prof);
    // A look without the icon shows none.
    const std::string file = SpecialFolder() + Prefix + kIcons[k];
    const bool present = InterfacePictureThere(file);
    if (present) ProfIcons[k]->SetImage(file, 255);
    // Without a picture the icon gets no size. Its zero height also means HandleEvent never finds
    // the mouse over it, although Paint may still mark it visible to colour the skill bar.
    ProfIcons[k]->SetBounds(e.X, e.Y, present ? ProfIcons[k]->PictureWidth() : 0, present ? ProfIcons[k]->PictureHeight() : 0);
    ProfIcons[k]->Hide();
  }
}

// Loads everything that depends on resolution and look. SkillMode must be set before the first
// Paint, because SetUpProfessionIcons prepares either the icons or the buttons, and this method
// runs again only when the stamp changes.
void TUnitInfoSheet::LoadPictures() {
  Prefix = ScreenWidth() == 640 ? "640" : ScreenWidth() == 800 ? "800" : "1024";
  for (int k = 0; k < 4; ++k) {
    OElement w = SheetElement(Prefix + kSheetSections[k], "window");
    w.X = w.Y = 0;
    Frames[k]->SetElement(w, true);
    Frames[k]->Hide();
  }
  const std::string special = SpecialFolder();
  ReplaceLayer(LifeBars[0], special + "lifeg.tga");
  ReplaceLayer(LifeBars[1], special + "lifey.tga");
  ReplaceLayer(LifeBars[2], special + "lifer.tga");
  ReplaceLayer(LevelBar, special + Prefix + "levelbar.tga");
  ReplaceLayer(LevelBarEmpty, special + Prefix + "levelbarempty.tga");
  SetUpProfessionIcons();
  for (TDXImageButton* b : SkillButtons) b->Hide();
  for (int i = 0; i < 6; ++i) ReplaceLayer(SkillBars[i], special + kSheetSkillBars[i]);
  LayoutStamp = LayoutStampNow();
}

void TUnitInfoSheet::LayOut(const tclovek* u) {
  const std::string section = LayoutSection();
  const bool person = IsPersonUnit(u), building = IsBuildingUnit(u);
  for (int n = 0; n < 5; ++n) {
    const std::string number = std::to_string(n + 1);
    PlaceLabel(Hints[n], section, "hint" + number, 0);
    PlaceLabel(HintNums[n], section, "hintnum" + number, 0);
    // Buildings have no figures of this kind; Paint hides the five labels for them, so they are
    // not placed.
    if (!building) PlaceLabel(Nums[n], section, "number" + number, 144);
  }
  Picture1 = SheetElement(section, "picture1");
  Lives1 = SheetElement(section, "lives1");
  Picture2 = SheetElement(section, "picture2");
  Lives2 = SheetElement(section, "lives2");
  Skill = SheetElement(section, "skill");
  ExpBar = SheetElement(section, "expbar");
  const bool rows = person && SkillMode;
  for (int k = 0; k < 4; ++k) {
    // All four pairs are first put on the place of the first row and then moved down by k row
    // heights. With a row height of 40 they stand 0, 40, 80 and 120 pixels lower, so Skill has to
    // be read from the definitions before this loop.
    PlaceLabel(LivePlus[k], section, "exp+", 144);
    PlaceLabel(LiveNums[k], section, "expvalue", 144);
    for (TDXLabel* l : {LivePlus[k], LiveNums[k]}) {
      l->SetBounds(l->Left, l->Top + k * Skill.Height, l->Width, l->Height);
      l->SetVisible(rows);
    }
  }
  const int shown = person ? (SkillMode ? 3 : 0) : building ? 2 : 1;
  for (int k = 0; k < 4; ++k) Frames[k]->SetVisible(k == shown);
  Art->SetBounds(0, 0, Width, Height);
}

void TUnitInfoSheet::Paint() {
  // New pictures and positions are needed after a change of resolution or look. Clearing LastUnit
  // makes the test below let the same unit through, so that it is laid out anew.
  if (LayoutStamp != LayoutStampNow()) {
    LoadPictures();
    LastUnit = 0;
  }
  tclovek* u = UnitAt(Unit);
  if (!u || Unit == LastUnit) return;
  LayOut(u);
  if (IsPersonUnit(u) || IsVehicleUnit(u)) {
    const bool person = IsPersonUnit(u);
    // Speed and armour come first, then three values that depend on the unit: skills 1 to 3 for a
    // person, weapon values 1 to 3 for a vehicle.
    const int32_t values[5] = {u->speed, u->armour, person ? EffectiveHumanSkill(u, 1) : VehicleWeaponValue(u, 1),
                               person ? EffectiveHumanSkill(u, 2) : VehicleWeaponValue(u, 2),
                               person ? EffectiveHumanSkill(u, 3) : VehicleWeaponValue(u, 3)};
    for (int n = 0; n < 5; ++n) {
      Nums[n]->SetCaption(Decimal(values[n]));
      Nums[n]->Show();
    }
  } else {
    for (TDXLabel* l : Nums) l->Hide();
  }
  const int32_t shown = ShownClass(u);
  // A class outside the table, and any unit that is not a person, gives 0, so none of the four
  // icons is shown.
  const int32_t own = IsPersonUnit(u) && decltype(defhuman.classes)::Contains(shown) ? defhuman.classes[shown].classType : 0;
  for (int k = 0; k < 4; ++k) ProfIcons[k]->SetVisible(!SkillMode && k + 1 == own);
  for (TDXImageButton* b : SkillButtons) b->SetVisible(SkillMode && IsPersonUnit(u));
  // Shows the pending skill by clicking its button from code. A value outside 1 to 4, as for a
  // class without a skill, clicks none.
  if (SkillMode && IsPersonUnit(u) && PendingRewardSkill >= 1 && PendingRewardSkill <= 4)
    SkillButtons[PendingRewardSkill - 1]->Click();
  FillSummary();
  LastUnit = Unit;
}

void TUnitInfoSheet::DrawFaceAndLife(const tclovek* u, const OElement& picture, const OElement& life) {
  // A missing unit here means that the review's list may be out of date, so a visible review is
  // told to build it again.
  if (!u || u->id < 1) {
    if (TReview* review = ReviewForm(); review && review->Visible) review->RebuildFlag = true;
    return;
  }
  PasteFace(Art, u->id, picture.Width, picture.Height, picture.X, picture.Y);
  // Guards the division below; such a unit shows its face without a bar.
  if (u->maxLives <= 0) return;
  const double ratio = double(u->lives) / double(u->maxLives);
  // Exactly half counts as the middle colour and exactly a quarter as the last: 600 of 1000 lives
  // uses the first bar, 500 the second, 250 the third.
  const TLayer* bar = LifeBars[ratio > 0.5 ? 0 : ratio > 0.25 ? 1 : 2];
  if (!bar) return;
  // The bar is cut off, not squeezed: a life element 50 wide at 60 percent shows the left 30
  // pixels. The limits keep the cut inside the picture even if lives exceed the maximum or fall
  // below zero.
  const int w = std::clamp(int(std::lround(life.Width * ratio)), 0, bar->width);
  if (w > 0) Art->Canvas->PasteLayer(bar, life.X, life.Y, 0, 0, w, bar->height, 0, 0);
}

void TUnitInfoSheet::DrawBar(const TLayer* bar, int32_t row, int32_t level) {
  if (!bar || level <= 0) return;
  // A level is a tenth of the picture in whole pixels. A bar 104 wide gives 10 pixels a level, so
  // level 3 shows 30 pixels, and levels above 10 stay at 100.
  const int w = std::min(bar->width / 10 * std::min(level, 10), bar->width);
  Art->Canvas->PasteLayer(bar, Skill.X, Skill.Y + (row - 1) * Skill.Height, 0, 0, w, bar->height, 0, 0);
}

void TUnitInfoSheet::DrawPerson(tclovek* u) {
  DrawFaceAndLife(u, Picture1, Lives1);
  if (!SkillMode) {
    // Outside skill choice only present levels are shown, and the visible profession icon decides
    // which row gets the highlighted bar. Paint must therefore have set the icons for this unit.
    for (int k = 1; k <= 4; ++k)
      DrawBar(ProfIcons[k - 1]->Visible ? SkillBars[kBarAktOld] : SkillBars[kBarPlain], k, SkillOf(u, k));
    return;
  }
  const int32_t chosen = PendingRewardSkill;
  if (PendingRewardAmount < 0 && chosen >= 1 && chosen <= 4) return;
  int32_t potential[4] = {}, levels[4] = {}, experience[4] = {};
  // Works out for each skill the level it would reach if it were the chosen one. The call after
  // the loop gives the levels for the actual choice; both are needed to show what another choice
  // would bring.
  for (int k = 1; k <= 4; ++k) {
    int32_t l[4] = {}, x[4] = {};
    PreviewExperienceGain(u, k, PendingRewardAmount, l, x);
    potential[k - 1] = l[k - 1];
  }
  PreviewExperienceGain(u, chosen, PendingRewardAmount, levels, experience);
  for (int k = 1; k <= 4; ++k) {
    const int32_t current = SkillOf(u, k), next = levels[k - 1];
    const bool mine = k == chosen;
    // The longest bar is drawn first and shorter ones cover its left part. A skill not chosen at
    // level 2, with 3 after this choice and 5 if chosen itself, ends as three stretches: up to 2,
    // 2 to 3 and 3 to 5.
    if (!mine && potential[k - 1] != current && potential[k - 1] != next) DrawBar(SkillBars[kBarOldRel], k, potential[k - 1]);
    if (next != current) DrawBar(SkillBars[mine ? kBarAktNew : kBarOldNew], k, next);
    DrawBar(SkillBars[mine ? kBarAktOld : kBarOld], k, current);
    // Thirty units of stored experience make one shown point. Going from 900 to 1350 shows "+15"
    // and 45 points; remainders are dropped.
    const int32_t points = experience[k - 1] / 30;
    int32_t lower = 0, upper = 0;
    ExperienceLevelRange(points, lower, upper);
    LivePlus[k - 1]->SetCaption(u"+" + Decimal((experience[k - 1] - u->person.experience[k]) / 30));
    LiveNums[k - 1]->SetCaption(Decimal(points) + u"/" + Decimal(upper));
    const int y = ExpBar.Y + (k - 1) * Skill.Height;
    if (upper != lower) {
      if (LevelBarEmpty) Art->Canvas->PasteLayer(LevelBarEmpty, ExpBar.X, y, 0, 0, LevelBarEmpty->width, LevelBarEmpty->height, 0, 0);
      // The progress within the present level: 45 points between 30 and 60 fill half of the bar's
      // width. Equal limits are handled in the other branch, which shows a full bar and avoids
      // dividing by zero.
      const int w = int(std::lround(double(ExpBar.Width) * (points - lower) / std::abs(upper - lower)));
      if (LevelBar && w > 0) Art->Canvas->PasteLayer(LevelBar, ExpBar.X, y, 0, 0, std::min(w, LevelBar->width), LevelBar->height, 0, 0);
    } else if (LevelBar) {
      Art->Canvas->PasteLayer(LevelBar, ExpBar.X, y, 0, 0, LevelBar->width, LevelBar->height, 0, 0);
    }
  }
}

void TUnitInfoSheet::DrawUnit() {
  tclovek* u = UnitAt(Unit);
  if (!u || !Art->Canvas->Lock()) return;
  if (IsPersonUnit(u)) {
    DrawPerson(u);
  } else if (IsVehicleUnit(u)) {
    DrawFaceAndLife(u, Picture1, Lives1);
    // A vehicle with a driver shows that person's face and lives in the second place; without one
    // the place stays free.
    if (u->vehicle.driver) DrawFaceAndLife(u->vehicle.driver, Picture2, Lives2);
  } else {
    DrawFaceAndLife(u, Picture1, Lives1);
  }
  Art->Canvas->Unlock();
}

// Gives the skill row under a point, or 0 when there is none. With Skill.Y = 100 and a row height
// of 40, y = 185 lies in row 3; y = 260 would be row 5 and gives 0. The height test guards the
// division.
int32_t TUnitInfoSheet::SkillRowAt(int32_t x, int32_t y) const {
  if (!SkillMode || !IsPersonUnit(UnitAt(Unit)) || Skill.Height <= 0) return 0;
  if (x < Skill.X || x >= Skill.X + Skill.Width || y < Skill.Y) return 0;
  const int32_t row = (y - Skill.Y) / Skill.Height + 1;
  return row <= 4 ? row : 0;
}

void TUnitInfoSheet::ShowLines(const tclovek* u, int32_t kind, int32_t item) {
  // kind 1: the skill lines of skill `item`; kind 2: the info lines of number `item`.
  if (kind == 2 && IsBuildingUnit(u)) return;
  Hints[0]->SetCaption(u"");
  HintNums[0]->SetCaption(u"");
  const int32_t lines = kind == 1 ? 3 : 4;
  for (int32_t line = 1; line <= lines; ++line) {
    const TInfoPair p = kind == 1            ? BuildSkillInfoText(u, item, line)
                        : IsPersonUnit(u) ? BuildHumanInfoLine(u, item, line)
                                          : BuildVehicleInfoLine(u, item, line);
    Hints[line]->SetCaption(p.caption);
    HintNums[line]->SetCaption(p.value);
  }
}

bool TUnitInfoSheet::HandleEvent(const TDXEvent& e) {
  const tclovek* u = UnitAt(Unit);
  if (!u) return false;
  if (e.Kind == evLeftDown && SkillMode) {
    const int32_t row = SkillRowAt(e.X, e.Y);
    // Only the part of a row covered by the bar can be clicked; the experience line below it
    // belongs to the row but does not choose the skill. Without a loaded bar the whole row counts.
    const int32_t barHeight = SkillBars[kBarAktOld] ? SkillBars[kBarAktOld]->height : Skill.Height;
    if (row > 0 && e.Y < Skill.Y + (row - 1) * Skill.Height + barHeight && SkillButtons[row - 1]->Enabled)
      SkillButtons[row - 1]->Click();
  } else if (e.Kind == evMouseMove) {
    // Each move starts from the general lines, and one of the tests below may replace them. So
    // when the mouse leaves a figure or skill, its details disappear without a separate event.
    FillSummary();
    for (int k = 0; k < 4; ++k) {
      const TDXImage* icon = ProfIcons[k];
      // The zone reaches from the icon across the width of the skill bar, so pointing at the bar
      // explains the profession as well.
      if (icon->Visible && e.X >= icon->Left && e.X < icon->Right() + Skill.Width && e.Y >= icon->Top &&
          e.Y < icon->Bottom())
        return ShowLines(u, 1, k + 1), false;
    }
    if (const int32_t row = SkillRowAt(e.X, e.Y)) return ShowLines(u, 1, row), false;
    for (int n = 0; n < 5; ++n)
      if (SheetContains(Nums[n], e.X, e.Y)) return ShowLines(u, 2, n + 1), false;
    for (int k = 0; k < 4; ++k)
      if (SheetContains(SkillButtons[k], e.X, e.Y)) return ShowHint(SkillButtons[k], GetText(kSkillTips[k])), false;
    for (int k = 0; SkillMode && k < 4; ++k) {
      if (SheetContains(LivePlus[k], e.X, e.Y)) return ShowHint(LivePlus[k], GetText(670)), false;
      if (SheetContains(LiveNums[k], e.X, e.Y)) return ShowHint(LiveNums[k], GetText(671)), false;
    }
  }
  return false;
}

// Shows the chosen button pressed and disables it, so that HandleEvent passes over a second click
// on the same skill. The other three become available again.
void TUnitInfoSheet::ShowChosenSkill(int32_t skill) {
  for (int k = 0; k < 4; ++k) {
    SkillButtons[k]->Down = k + 1 == skill;
    SkillButtons[k]->Enabled = k + 1 != skill;
    SkillButtons[k]->Invalidate();
  }
}

// ---- the team selection -------------------------------------------------------------------

std::u16string FillPlaceholders(const std::u16string& text, const std::vector<std::u16string>& values) {
  // Replaces up to three "%s" from left to right. The search goes on behind the inserted value, so
  // a "%s" inside a name is not taken for a placeholder. "%s to %s" with 3 and 6 gives "3 to 6";
  // surplus values are ignored.
  std::u16string out = text;
  size_t from = 0;
  for (size_t i = 0; i < values.size() && i < 3; ++i) {
    const size_t at = out.find(u"%s", from);
    if (at == std::u16string::npos) break;
    out.replace(at, 2, values[i]);
    from = at + values[i].size();
  }
  return out;
}

std::vector<std::u16string> TeamCheckLines(const TTeamLimits& l, int32_t n, const int32_t (&count)[22],
                                           const std::function<std::u16string(int32_t cls)>& className) {
  // Each broken rule gives one line, and an empty result means that the team may be confirmed. An
  // upper limit of 1000 or more counts as no limit and picks the texts without a maximum: a team
  // of 2 with limits 3 and 6 gets text 729, with limits 3 and 1000 text 721.
  std::vector<std::u16string> lines;
  if (l.teamMin == l.teamMax && n != l.teamMax) {
    lines.push_back(FillPlaceholders(GetText(728), {Decimal(l.teamMax)}));
  } else if (n < l.teamMin) {
    lines.push_back(l.teamMax >= 1000 ? FillPlaceholders(GetText(721), {Decimal(l.teamMin)})
                                      : FillPlaceholders(GetText(729), {Decimal(l.teamMin), Decimal(l.teamMax)}));
  } else if (n > l.teamMax) {
    lines.push_back(l.teamMin > 0 ? FillPlaceholders(GetText(729), {Decimal(l.teamMin), Decimal(l.teamMax)})
                                  : FillPlaceholders(GetText(722), {Decimal(l.teamMax)}));
  }
  // Stops at six lines, the number of labels on the form. The team size was checked first, so its
  // line takes precedence over those for the classes.
  for (int32_t c = 1; c <= 21 && lines.size() < 6; ++c) {
    const int32_t m = l.classMin[c], x = l.classMax[c], k = count[c];
    const std::u16string name = className(c);
    // Equal limits mean an exact number, and twice 0 means that the class is forbidden. With 2 and
    // 2 a single person gets text 727, with 0 and 0 the same person gets text 726.
    if (m == x && m != 0 && k != m) lines.push_back(FillPlaceholders(GetText(727), {Decimal(m), name}));
    else if (m == x && m == 0 && k > 0) lines.push_back(FillPlaceholders(GetText(726), {name}));
    else if (m > 0 && k < m)
      lines.push_back(x >= 1000 ? FillPlaceholders(GetText(723), {Decimal(m), name})
                                : FillPlaceholders(GetText(725), {Decimal(m), Decimal(x), name}));
    else if (x < 1000 && k > x)
      lines.push_back(m < 1 ? FillPlaceholders(GetText(724), {Decimal(x), name})
                            : FillPlaceholders(GetText(725), {Decimal(m), Decimal(x), name}));
  }
  return lines;
}

int32_t SkillLevelSum(const tclovek* p) {
  if (!IsPersonUnit(p)) return 0;
  return p->person.skill[1] + p->person.skill[2] + p->person.skill[3] + p->person.skill[4];
}

void SortTeamEntries(std::vector<TFaceEntry>& entries, int32_t key, int32_t& current) {
  // Tells whether a belongs before b. Key 5 sorts by class number upwards, keys 1 to 4 by that
  // skill downwards, and the sum of all skills decides ties. Equal entries give false both ways,
  // so they are not exchanged with each other directly.
  auto before = [key](const TFaceEntry& a, const TFaceEntry& b) {
    const tclovek* p = UnitAt(a.UnitNumber);
    const tclovek* q = UnitAt(b.UnitNumber);
    if (!IsPersonUnit(p) || !IsPersonUnit(q)) return false;
    if (key == 5) {
      if (p->person.class_ != q->person.class_) return p->person.class_ < q->person.class_;
    } else {
      const int s = std::clamp(int(key), 1, 4);
      if (p->person.skill[s] != q->person.skill[s]) return p->person.skill[s] > q->person.skill[s];
    }
    return SkillLevelSum(p) > SkillLevelSum(q);
  };
  // Both loops run over the whole list, and this form does sort into the order of before: skills
  // 2, 5, 3 stay as they are for i = 0, become 5, 2, 3 for i = 1 and 5, 3, 2 for i = 2. Starting j
  // at i + 1 with the same test would reverse the order.
  for (size_t i = 0; i < entries.size(); ++i)
    for (size_t j = 0; j < entries.size(); ++j)
      if (before(entries[i], entries[j])) {
        std::swap(entries[i], entries[j]);
        // The current index follows its entry through every exchange, so the same person stays
        // selected after sorting.
        if (current == int32_t(i)) current = int32_t(j);
        else if (current == int32_t(j)) current = int32_t(i);
      }
}

namespace {

// Runs parallel to the element names below and to the commands in FormInit, where each command is
// the class number plus 997: 998 is class 1, 1005 is class 8. A change in one list needs the same
// change in the others.
constexpr int32_t kClassButtonClasses[7] = {1, 2, 3, 4, 5, 8, 9};
const char* const kClassButtonElements[7] = {"vojak", "inzenyr", "mechanik", "vedec", "sniper", "mortarer", "bazuker"};
const char* const kSortElements[5] = {"sold", "eng", "mech", "sci", "prof"};

}  // namespace

void TTeamForm::FormInit() {
  Frame = Create<TDXImageFrame>(this, 0, 0, 0, 0, u"TeamForm");
  HireButton = CreateCommandButton(this, u"TeamForm", 716, u"Hire");
  RemoveButton = CreateCommandButton(this, u"TeamForm", 717, u"Remo");
  OkButton = CreateCommandButton(this, u"TeamForm", 485, u"2");
  CancelButton = CreateCommandButton(this, u"TeamForm", 486, u"3");
  static constexpr int32_t kClassCommands[7] = {998, 999, 1000, 1001, 1002, 1005, 1006};
  for (int k = 0; k < 7; ++k) {
    ClassButtons[k] = Create<TDXImageButton>(this, 0, 0, 0, 0, u"TeamForm:|$S" + Decimal(k + 1));
    ClassButtons[k]->SetCommand(kClassCommands[k]);
    ClassButtons[k]->Hide();
  }
  Info = Create<TUnitInfoSheet>(this, 0, 0, 0, 0, u"TeamFormInfoPanel");
  // The sheet reads the form's own map, so it shows a newly chosen class at once although the unit
  // itself still has its old one.
  Info->ShownClasses = &ChosenClasses;
  CaptionLabel = Create<TDXLabel>(this, 0, 0, 0, 0, u"TeamFormCaption");
  HintLabel = Create<TDXLabel>(this, 0, 0, 0, 0, u"TeamFormHint");
  TeamLabel = Create<TDXLabel>(this, 0, 0, 0, 0, u"MyTeam");
  CandidatesLabel = Create<TDXLabel>(this, 0, 0, 0, 0, u"ToMyTeam");
  // Groups are numbered 2 to 5 and stored from index 0. The order here is the order of creation
  // and does not affect which panel belongs to which group.
  static const int kGroups[4] = {2, 5, 3, 4};
  for (int g : kGroups) Panels[g - 2] = Create<TFacePanel>(this, 0, 0, 0, 0, u"TeamFormPanel" + Decimal(g));
  for (int n = 0; n < 5; ++n) {
    SortBoxes[n] = Create<TDXImageCheckbox>(this, 0, 0, 0, 0, u"TeamForm:|$M" + Decimal(n + 1));
    SortBoxes[5 + n] = Create<TDXImageCheckbox>(this, 0, 0, 0, 0, u"TeamForm:|$A" + Decimal(n + 1));
  }
  // Boxes 0 to 4 sort the team and 5 to 9 the candidates; the captured index tells SortBoxChanged
  // which one was meant.
  for (int i = 0; i < 10; ++i) SortBoxes[i]->OnChange = [this, i](TDXControl*) { SortBoxChanged(i); };
  // Over the panels it is dragged across.
  DropFace = Create<TDropFace>(this, 0, 0, 40, 50, u"DropFace");
  DropFace->Hide();
  for (int n = 0; n < 6; ++n) {
    CheckLabels[n] = Create<TDXLabel>(this, 0, 0, 0, 0, u"TeamForm Test" + Decimal(n + 1));
    CheckLabels[n]->UseStyle = false;
  }
  LayoutStamp = -1;
  SortGuard = false;
}

// Empties what the previous question left behind. It has to run before AddEntry and before the
// limits are set, as it clears both.
void TTeamForm::Reset() {
  if (Info) Info->Clear();
  for (TFacePanel* p : Panels) {
    p->Entries.clear();
    p->Current = -1;
  }
  Limits = TTeamLimits{};
  std::fill(std::begin(ClassAllowed), std::end(ClassAllowed), false);
  SelectedUnit = 0;
  ChosenClasses.clear();
}

// Silently leaves out unknown groups and numbers that do not name a person, so the later code can
// expect people in the panels.
void TTeamForm::AddEntry(int32_t group, int32_t unit, bool changeClass, bool changeable) {
  TFacePanel* panel = Panel(group);
  if (!panel || unit == 0 || !IsPersonUnit(UnitAt(unit))) return;
  TFaceEntry e;
  e.UnitNumber = unit;
  e.ChangeClass = changeClass;
  e.Changeable = changeable;
  panel->Entries.push_back(e);
}

void TTeamForm::OnShow() {
  const std::string section = ScreenPrefix() + "Teamform";
  if (LayoutStamp != LayoutStampNow()) {
    PlaceFrame(Frame, this, section);
    LayButton(HireButton, section, "select");
    LayButton(RemoveButton, section, "unselect");
    LayButton(OkButton, section, "ok");
    LayButton(CancelButton, section, "cancel");
    // The class buttons carry the class names of the rule tables.
    for (int k = 0; k < 7; ++k)
      ClassButtons[k]->SetElementByName(section, kClassButtonElements[k], peopleNames[kClassButtonClasses[k]]);
    PlaceAt(Info, section, "info");
    Info->SkillMode = false;
    PlaceLabel(HintLabel, section, "hint", 16);
    for (TDXLabel* l : CheckLabels) PlaceLabel(l, section, "why", 4);
    static const char* const kPanelElements[4] = {"non-unselectable", "selected", "selectable", "unselectable"};
    for (int g = 0; g < 4; ++g) PlaceAt(Panels[g], section, kPanelElements[g]);
    PlaceLabel(CaptionLabel, section, "caption", 20);
    PlaceLabel(TeamLabel, section, "selected_people", 16);
    TeamLabel->SetCaption(GetText(719));
    PlaceLabel(CandidatesLabel, section, "to_select", 16);
    CandidatesLabel->SetCaption(GetText(720));
    for (int n = 0; n < 5; ++n) {
      PlaceCheckbox(SortBoxes[n], section, std::string("sortmyteam ") + kSortElements[n]);
      PlaceCheckbox(SortBoxes[5 + n], section, std::string("sortapeople ") + kSortElements[n]);
    }
    // A panel runs its action on a double click or when a face is dropped on the partner: out of
    // the team with 717, into it with 716. The partners are set both ways, as each panel only
    // knows where its own faces may be dropped.
    Panel(3)->OnAction = [this](TDXControl*) { Command(717); };
    Panel(4)->OnAction = [this](TDXControl*) { Command(716); };
    Panel(3)->SetDragPartner(true, Panel(4));
    Panel(4)->SetDragPartner(true, Panel(3));
    CenterOnScreen();
    LayoutStamp = LayoutStampNow();
  }
  CaptionLabel->SetCaption(Title.empty() ? GetText(715) : Title);
  Info->Show();
  CurrentInfoSheet = Info;
  // Rebuild turns the -1 into the first face of each filled panel and sends it to the sheet, so
  // CurrentInfoSheet has to be set before this loop.
  for (TFacePanel* p : Panels) {
    p->Current = -1;
    p->Rebuild();
  }
  // SetChecked would otherwise be taken for a click and start a sort through SortBoxChanged. The
  // boxes 0 and 5 match the sort key 1 set below.
  SortGuard = true;
  for (int n = 0; n < 10; ++n) SortBoxes[n]->SetChecked(n == 0 || n == 5);
  SortGuard = false;
  TeamSortKey = CandidateSortKey = 1;
  Sort(true);
  Sort(false);
  // Starts with no entry chosen in the form, which hides the class and move buttons and runs the
  // first check of the team.
  SelectEntry(nullptr);
}

void TTeamForm::SelectEntry(const TFaceEntry* entry) {
  SelectedUnit = entry ? entry->UnitNumber : 0;
  for (int k = 0; k < 7; ++k)
    ClassButtons[k]->SetVisible(entry && entry->ChangeClass && ClassAllowed[kClassButtonClasses[k]]);
  int group = 0;
  // The entry is found by its address, not by its unit number. The group stays 0 without an entry,
  // and that keeps the two lines below from reading through a null pointer.
  for (int g = 2; g <= 5 && entry; ++g)
    for (const TFaceEntry& e : Panel(g)->Entries)
      if (&e == entry) group = g;
  HireButton->SetVisible(group == 4 && entry->Changeable);
  RemoveButton->SetVisible(group == 3 && entry->Changeable);
  CheckTeam();
}

// Copies the entry before erasing it and makes it the current one in its new panel. That panel is
// rebuilt last, so the sheet and the form's buttons end up on the person just moved.
void TTeamForm::MoveEntry(TFacePanel* from, TFacePanel* to) {
  if (from->Current < 0 || size_t(from->Current) >= from->Entries.size()) return;
  to->Entries.push_back(from->Entries[size_t(from->Current)]);
  to->Current = int32_t(to->Entries.size()) - 1;
  from->Entries.erase(from->Entries.begin() + from->Current);
  from->Rebuild();
  to->Rebuild();
}

void TTeamForm::ChangeClass(int32_t cls) {
  tclovek* p = UnitAt(SelectedUnit);
  if (!IsPersonUnit(p)) return;
  // Only the choice is recorded; the unit keeps its class. RunTeamSelection returns the
  // differences, and until then ClassOf and the sheet read them from this map.
  ChosenClasses[SelectedUnit] = cls;
  for (int g = 2; g <= 5; ++g)
    for (const TFaceEntry& e : Panel(g)->Entries)
      if (e.UnitNumber == SelectedUnit) return SelectEntry(&e), Invalidate();
}

int32_t TTeamForm::ClassOf(const tclovek* person) const {
  if (!IsPersonUnit(person)) return 0;
  const auto it = ChosenClasses.find(person->id);
  return it == ChosenClasses.end() ? person->person.class_ : it->second;
}

void TTeamForm::CheckTeam() {
  int32_t count[22] = {};
  // People of group 2 count towards the class limits together with the chosen team. The team size
  // passed on below counts group 3 alone.
  for (int g : {2, 3})
    for (const TFaceEntry& e : Panel(g)->Entries)
      if (const tclovek* p = UnitAt(e.UnitNumber); IsPersonUnit(p) && ClassOf(p) >= 0 && ClassOf(p) <= 21)
        ++count[ClassOf(p)];
  CheckTexts = TeamCheckLines(Limits, int32_t(Panel(3)->Entries.size()), count, [](int32_t c) {
    return decltype(peopleNames)::Contains(c) ? peopleNames[c] : std::u16string();
  });
  int32_t top = CheckLabels[0]->Top;
  for (int i = 0; i < 6; ++i) {
    TDXLabel* l = CheckLabels[i];
    // The labels are stacked with 2 pixels between them. The bottom is read after the caption is
    // set, so a change of height by the text moves the labels below it.
    if (i > 0) l->Top = top;
    l->SetCaption(size_t(i) < CheckTexts.size() ? CheckTexts[size_t(i)] : std::u16string());
    top = l->Bottom() + 2;
  }
}

std::vector<int32_t> TTeamForm::Team() const {
  std::vector<int32_t> team;
  for (const TFaceEntry& e : Panel(3)->Entries) team.push_back(e.UnitNumber);
  return team;
}

void TTeamForm::Sort(bool team) {
  TFacePanel* p = Panel(team ? 3 : 4);
  SortTeamEntries(p->Entries, team ? TeamSortKey : CandidateSortKey, p->Current);
  Invalidate();
}

void TTeamForm::SortBoxChanged(int32_t index) {
  const bool team = index < 5;
  // Index 7 belongs to the candidates: n = 7 % 5 + 1 = 3, and the row starts at box 5.
  const int32_t n = index % 5 + 1, first = team ? 0 : 5;
  int32_t& key = team ? TeamSortKey : CandidateSortKey;
  TDXImageCheckbox* box = SortBoxes[index];
  if (SortGuard) return;
  if (!box->Checked) {
    // The row's checked box stays checked: one key always sorts the row.
    if (n == key) {
      SortGuard = true;
      box->SetChecked(true);
      SortGuard = false;
    }
    return;
  }
  key = n;
  SortGuard = true;
  // Unticks the other boxes of the same row only. The guard keeps these changes from coming back
  // here as clicks.
  for (int i = 0; i < 5; ++i)
    if (first + i != index) SortBoxes[first + i]->SetChecked(false);
  SortGuard = false;
  Sort(team);
}

void TTeamForm::Command(int32_t id) {
  switch (id) {
    case 485:
      // The team is accepted only when the last CheckTeam found nothing wrong. Otherwise the first
      // line is shown as a message and the form stays open, which is why CheckTeam has to follow
      // every change of team or class.
      if (CheckTexts.empty()) ModalResult = 485;
      else ShowQueryDialog(CheckTexts.front(), ChoicesAcknowledge(), true);
      break;
    case 486:
      // The player leaves the campaign's mission rather than choose (by the order sent when the
      // screen has closed).
      if (ShowQueryDialog(GetText(600), ChoicesConfirm(), false) == 0) ModalResult = 486;
      break;
    case 716:
    case 717: {
      // Hiring moves the current face from panel 4 to panel 3, removing goes the other way, and
      // the panel that received it is sorted again. If the source is now empty, its button is
      // hidden.
      const bool hire = id == 716;
      MoveEntry(Panel(hire ? 4 : 3), Panel(hire ? 3 : 4));
      Sort(hire);
      Info->Refresh();
      CheckTeam();
      if (Panel(hire ? 4 : 3)->Entries.empty()) (hire ? HireButton : RemoveButton)->Hide();
      break;
    }
    case 998: case 999: case 1000: case 1001: case 1002:
      ChangeClass(id - 997);
      Info->Refresh();
      break;
    case 1005: case 1006:
      ChangeClass(id - 997);
      Info->Refresh();
      break;
    default: break;
  }
}

bool TTeamForm::HandleEvent(const TDXEvent& e) {
  if (e.Kind != evMouseMove) return TDXForm::HandleEvent(e);
  HintLabel->SetCaption(u"");
  static const int32_t kSortTips[5] = {647, 648, 650, 649, 755};
  auto over = [&](const TDXControl* c) {
    return c->Visible && e.X >= c->Left && e.X < c->Right() && e.Y >= c->Top && e.Y < c->Bottom();
  };
  for (int i = 0; i < 10; ++i)
    if (over(SortBoxes[i])) ShowHint(SortBoxes[i], GetText(kSortTips[i % 5]));
  for (int k = 0; k < 7; ++k)
    if (over(ClassButtons[k])) ShowHint(ClassButtons[k], GetText(731 + k));
  return TDXForm::HandleEvent(e);
}

// ---- the experience distribution ----------------------------------------------------------

std::u16string RewardExplanation(const std::u16string& text, int32_t amount) {
  // The chosen skill gets the full amount and each of the other three a quarter, together 1.75
  // times the amount. For 600 that is 1050, or 35 points after the division by 30.
  const int32_t points = RoundHalfEven(double(amount) * 1.75) / 30;
  return FillPlaceholders(text, {Decimal(points)});
}

void TSkillsUp::FormInit() {
  Frame = Create<TDXImageFrame>(this, 0, 0, 0, 0, u"TeamSkillsUp");
  OkButton = CreateCommandButton(this, u"TeamSkillsUp", 485, u"1");
  Info = Create<TUnitInfoSheet>(this, 0, 0, 0, 0, u"TeamSkillsUpInfoPanel");
  CaptionLabel = Create<TDXLabel>(this, 0, 0, 0, 0, u"TeamSkillsUpCaption");
  ExplanationLabel = Create<TDXLabel>(this, 0, 0, 0, 0, u"TeamSkillsUpExp");
  HintLabel = Create<TDXLabel>(this, 0, 0, 0, 0, u"TeamSkillsHint");
  Panel = Create<TFacePanel>(this, 0, 0, 0, 0, u"TeamSkillsUpPanel");
  LayoutStamp = -1;
}

void TSkillsUp::Reset() {
  if (Info) Info->Clear();
  Panel->Entries.clear();
  Panel->Current = -1;
  Selected = -1;
}

void TSkillsUp::AddPerson(int32_t unit, int32_t amount) {
  const tclovek* p = UnitAt(unit);
  if (unit == 0 || !IsPersonUnit(p)) return;
  // Also sets the shared amount, because OnShow reads it for the explanation before any person has
  // been selected by hand.
  PendingRewardAmount = amount;
  TFaceEntry e;
  e.UnitNumber = unit;
  e.Amount = amount;
  // The skill of the person's class is the starting choice, so a player who only confirms still
  // gives a sensible answer for people whose class has one.
  e.Skill = GetHumanClassType(p);
  Panel->Entries.push_back(e);
}

// Gives the skill noted for the unit, or 0 when the unit is not listed. RunSkillsUp reads the
// answers through this after the form has closed.
int32_t SkillChoiceFor(const std::vector<TFaceEntry>& entries, int32_t unit) {
  if (unit < 0) return 0;
  for (const TFaceEntry& e : entries)
    if (e.UnitNumber == unit) return e.Skill;
  return 0;
}

int32_t TSkillsUp::ResultFor(int32_t unit) const { return SkillChoiceFor(Panel->Entries, unit); }

void TSkillsUp::SelectEntry(int32_t index) {
  // An index outside the list means no selection. The amount then becomes 0 and ChooseSkill
  // ignores clicks until a person is selected.
  Selected = index >= 0 && size_t(index) < Panel->Entries.size() ? index : -1;
  PendingRewardAmount = Selected >= 0 ? Panel->Entries[size_t(Selected)].Amount : 0;
  if (Selected >= 0) PendingRewardSkill = Panel->Entries[size_t(Selected)].Skill;
}

void TSkillsUp::ChooseSkill(int32_t skill) {
  if (Selected < 0) return;
  Panel->Entries[size_t(Selected)].Skill = skill;
  Info->ShowChosenSkill(skill);
  // Set before Refresh, since the sheet draws its preview from this value. The panel is redrawn as
  // well, because its small marks show the same preview.
  PendingRewardSkill = skill;
  Info->Refresh();
  Panel->Invalidate();
}

void TSkillsUp::OnShow() {
  const std::string section = ScreenPrefix() + "TeamSkillsUp";
  if (LayoutStamp != LayoutStampNow()) {
    PlaceFrame(Frame, this, section);
    LayButton(OkButton, section, "ok");
    PlaceAt(Panel, section, "people");
    PlaceAt(Info, section, "current");
    PlaceLabel(CaptionLabel, section, "caption", 20);
    CaptionLabel->SetCaption(GetText(738));
    PlaceLabel(ExplanationLabel, section, "explanation", 4);
    PlaceLabel(HintLabel, section, "hint", 4);
    CenterOnScreen();
    LayoutStamp = LayoutStampNow();
  }
  // Both switches must be set before the first painting: the sheet then loads buttons instead of
  // icons, and the panel keeps the chosen skill instead of taking it from the class.
  Info->SkillMode = true;
  Panel->Preview = true;
  ExplanationLabel->SetCaption(RewardExplanation(GetText(741), PendingRewardAmount));
  HintLabel->SetCaption(GetText(742));
  Info->Show();
  CurrentInfoSheet = Info;
  Panel->Current = -1;
  Panel->Rebuild();
  for (size_t i = 0; i < Panel->Entries.size(); ++i) {
    Info->Clear();
    Info->Unit = Panel->Entries[i].UnitNumber;
    SelectEntry(int32_t(i));
  }
}

void TSkillsUp::Command(int32_t id) {
  // Closing needs no check here, as every person already has an entry with a starting choice.
  if (id >= 390 && id <= 393) ChooseSkill(id - 389);
  else if (id == 485) ModalResult = 485;
}

// ---- the forms and the script's questions -------------------------------------------------

TTeamForm* TeamForm() { return g_teamForm; }
TSkillsUp* SkillsUpForm() { return g_skillsUp; }

// Both forms are made once, hidden, and used again for each question. Until this has run, the two
// functions below answer without showing anything.
void CreateTeamForms() {
  g_teamForm = TDXControl::Create<TTeamForm>(Desktop, 0, 0, 0, 0, u"TeamForm");
  g_teamForm->Hide();
  g_skillsUp = TDXControl::Create<TSkillsUp>(Desktop, 0, 0, 0, 0, u"SkillsUpForm");
  g_skillsUp->Hide();
}

std::vector<int32_t> RunTeamSelection(const TPendingScriptDialog& pending, bool& cancelled,
                                      std::vector<std::pair<int32_t, int32_t>>* classes) {
  const TOpenPeopleChoice& d = pending.choice;
  cancelled = false;
  TTeamForm* form = g_teamForm;
  if (!form) {
    // Without a form the people already placed in the team are the answer, so the script still
    // gets a result.
    std::vector<int32_t> given;
    for (const auto& e : d.entries)
      if (e.group == 3) given.push_back(e.id);
    return given;
  }
  form->Reset();
  for (const auto& e : d.entries) form->AddEntry(e.group, e.id, e.changeClass, e.changeable);
  form->Title = AnsiToWide(d.title);
  form->Limits.teamMin = d.least;
  form->Limits.teamMax = d.most;
  for (int c = 1; c <= 21; ++c) {
    // A marked class gets its button and its limits. The others keep the values from Reset and
    // cannot be chosen.
    form->ClassAllowed[c] = d.classes[c].marked;
    if (!d.classes[c].marked) continue;
    form->Limits.classMin[c] = d.classes[c].least;
    form->Limits.classMax[c] = d.classes[c].most;
  }
  const int32_t result = form->ShowModal();
  cancelled = result == 486;
  // Reports only people whose chosen class differs from their present one; choosing another class
  // and then the old one again reports nothing.
  if (classes)
    for (const auto& [unit, cls] : form->ChosenClasses)
      if (const tclovek* p = UnitAt(unit); IsPersonUnit(p) && p->person.class_ != cls) classes->emplace_back(unit, cls);
  // The team is returned after a cancel too, so the caller has to look at cancelled first.
  return form->Team();
}

std::vector<int32_t> RunSkillsUp(const TPendingScriptDialog& pending) {
  const TOpenPeopleChoice& d = pending.choice;
  TSkillsUp* form = g_skillsUp;
  std::vector<int32_t> skills;
  // Without a form each person gets skill 1, so the answer still has one value for each person in
  // the same order.
  if (!form) return std::vector<int32_t>(d.people.size(), 1);
  form->Reset();
  for (int32_t id : d.people) form->AddPerson(id, d.points);
  form->ShowModal();
  // A person without a choice (a class of no skill) is answered outside 1..4: a quarter in every skill.
  for (int32_t id : d.people) skills.push_back(form->ResultFor(id) >= 1 ? form->ResultFor(id) : 5);
  return skills;
}

}  // namespace zk
