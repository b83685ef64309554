#include "engine/gameui/UTeamForms.h"

#include <algorithm>
#include <cmath>

#include "engine/behaviour/UTaskInterpreter.h"
#include "engine/behaviour/UUnitPredicates.h"
#include "engine/foundation/PLang.h"
#include "engine/foundation/SRound.h"
#include "engine/gameui/UGameScreen.h"
#include "engine/session/USessionState.h"
#include "engine/gameui/UQueryDialog.h"
#include "engine/gameui/USelection.h"
#include "engine/gameui/UUnitFaces.h"
#include "engine/gameui/UXichtGallery.h"
#include "engine/graphics/FontList.h"
#include "engine/graphics/PFonts.h"
#include "engine/ui/UDisplayHelpers.h"
#include "engine/ui/UFrontEndDialogs.h"
#include "engine/ui/UHint.h"
#include "engine/ui/UPlainControls.h"
#include "engine/ui/UUIDefinitions.h"
#include "engine/world/RuleTables.h"
#include "engine/world/UExperience.h"
#include "engine/world/UNameLookup.h"
#include "engine/world/UUnitInfo.h"
#include "engine/world/UUnitStats.h"
#include "platform/text/CodePage.h"

namespace zk {

TFacePanel* PressedFacePanel = nullptr;
TUnitInfoSheet* CurrentInfoSheet = nullptr;
int32_t PendingRewardAmount = 0, PendingRewardSkill = 0;

namespace {

TTeamForm* g_teamForm = nullptr;
TSkillsUp* g_skillsUp = nullptr;

const char* const kFaceColourNames[8] = {"SkillsUp aktold", "SkillsUp aktnew", "SkillsUp old",
                                         "SkillsUp oldnew", "SkillsUp oldrel", "Teamform select face",
                                         "Teamform inactive select face", "Teamform unselected face"};
enum { kAktOld, kAktNew, kOld, kOldNew, kOldRel, kSelectFace, kInactiveFace, kUnselectedFace };

std::u16string Decimal(int64_t v) { return AnsiToWide(std::to_string(v)); }

tclovek* UnitAt(int32_t id) { return id >= 1 && id <= std::min(UnitCount, kMaxUnits) ? UnitTable[id] : nullptr; }

std::string ScreenPrefix() { return ScreenWidth() == 640 ? "640_" : ScreenWidth() == 800 ? "800_" : "1024_"; }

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
  TUnitFaceSet& set = UnitFaceSet(unit);
  if (set.copy32.empty()) BuildUnitFaceSet(unit);
  TScaledFace face;
  if (!GetScaledUnitFace(set, std::min(w, set.width), std::min(h, set.height), face) || !face.pixels) return;
  for (int row = 0; row < face.height; ++row)
    for (int col = 0; col < face.width; ++col) c->Canvas->PutPixel(x + col, y + row, face.pixels[row * face.pitch + col]);
}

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
    try {
      Colours[i] = uint32_t(GetUIColor(kFaceColourNames[i]));
    } catch (const std::exception&) {
      // Definitions without the colour keep the panel's own.
    }
  }
}

void TFacePanel::Rebuild() {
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
  Current = Entries.empty() ? -1 : std::clamp(Current, 0, int32_t(Entries.size()) - 1);
  if (!Review) SelectIndex(Current);
  Invalidate();
}

bool TFacePanel::Marked(int32_t index) const { return std::find(Marks.begin(), Marks.end(), index) != Marks.end(); }

void TFacePanel::SelectIndex(int32_t index) {
  if (index < 0 || size_t(index) >= Entries.size() || !CurrentInfoSheet) return;
  const int32_t unit = Entries[size_t(index)].UnitNumber;
  if (unit < 0 || unit > UnitCount) return;
  CurrentInfoSheet->Unit = unit;
  CurrentInfoSheet->Refresh();
  if (g_teamForm && g_teamForm->Visible) g_teamForm->SelectEntry(&Entries[size_t(index)]);
  if (g_skillsUp && g_skillsUp->Visible && g_skillsUp->Panel == this) g_skillsUp->SelectEntry(index);
}

void TFacePanel::PaintCell(TFaceEntry& e, int32_t index, int32_t column, int32_t row) {
  const int32_t left = (FaceWidth + kFaceGapX) * column, top = (FaceHeight + kFaceGapY) * row;
  e.Cell = {left, top, left + FaceWidth + kFaceGapX, top + FaceHeight + kFaceGapY};
  uint32_t frame = Colours[kUnselectedFace];
  if (MultiSelect) {
    if (Marked(index)) frame = Colours[kSelectFace];
  } else if (index == Current) {
    frame = FocusControl == this ? Colours[kSelectFace] : Colours[kInactiveFace];
  }
  Canvas->FrameRect(left + 1, top + 1, FaceWidth + 2, FaceHeight + 2, 1, frame);
  tclovek* u = UnitAt(e.UnitNumber);
  if (!u || (Review && !u->placed)) {
    if (OnUnitGone) OnUnitGone();
    return;
  }
  if (Mode == 1 && IsPersonUnit(u)) {
    if (!Preview) e.Skill = GetHumanClassType(u);
    int32_t withChoice[4] = {}, ifChosen[4][4] = {};
    if (Preview) {
      PreviewLevels(u, e.Skill, e.Amount, withChoice);
      for (int s = 1; s <= 4; ++s) PreviewLevels(u, s, e.Amount, ifChosen[s - 1]);
    }
    const int32_t b = std::min(FaceHeight / 4, 6);
    for (int s = 1; s <= 4; ++s) {
      const int32_t t1 = SkillOf(u, s), t2 = Preview ? withChoice[s - 1] : 0, t3 = Preview ? ifChosen[s - 1][s - 1] : 0;
      for (int k = 1; k <= std::max({t1, t2, t3}); ++k) {
        uint32_t colour = 0;
        bool drawn = false;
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

TDropFace* TFacePanel::DropFace() const {
  if (!Parent) return nullptr;
  for (TDXControl* c : Parent->Children)
    if (auto* face = dynamic_cast<TDropFace*>(c); face && c->Name == u"DropFace") return face;
  return nullptr;
}

bool TFacePanel::HandleDrag(const TDXEvent& e) {
  if (e.Kind == evLeftDown) {
    PressX = e.X, PressY = e.Y;
    if (FocusControl != this) {
      SelectIndex(Current);
      SetFocus();
    }
    for (size_t i = 0; i < Entries.size(); ++i) {
      const TRect& c = Entries[i].Cell;
      if (e.X >= c.Left && e.X < c.Right && e.Y >= c.Top && e.Y < c.Bottom) {
        Current = int32_t(i);
        SelectIndex(Current);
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
    if (!Dragging && (std::abs(e.X - PressX) > 25 || std::abs(e.Y - PressY) > 25)) {
      Dragging = true;
      if (face) {
        face->Unit = Current >= 0 && size_t(Current) < Entries.size() ? Entries[size_t(Current)].UnitNumber : 0;
        face->Show();
      }
    }
    // The picture's top-left corner follows the mouse.
    if (Dragging && face) {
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
    if (DragPartner) {
      const int32_t px = DragPartner->AbsLeft(), py = DragPartner->AbsTop();
      inside = ax >= px && ax < px + DragPartner->Width && ay >= py && ay < py + DragPartner->Height;
    }
    if (Dragging && inside && OnAction) OnAction(this);
    if (face) face->Hide();
    Dragging = false;
    PressedFacePanel = nullptr;
  }
  return false;
}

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
      if (int32_t(i) == Current && hadFocus) continue;
      Current = int32_t(i);
      const bool shift = (e.Shift & ssShift) != 0;
      if (shift) {
        const auto at = std::find(Marks.begin(), Marks.end(), Current);
        if (at == Marks.end()) Marks.push_back(Current);
        else Marks.erase(at);
      } else {
        Marks = {Current};
      }
      if (Review)
        if (tclovek* u = UnitAt(Entries[i].UnitNumber); u && u->placed) ClickSelectUnit(u, shift ? ssShift : 0, false);
      SelectIndex(Current);
    }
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

void TUnitInfoSheet::Init() {
  TDXControl::Init();
  for (int i = 0; i < 5; ++i) {
    Hints[i] = Create<TDXLabel>(this, 0, 0, 0, 0, u"Tev-InfoPanel Hint" + Decimal(i + 1));
    Hints[i]->UseStyle = false;
    Hints[i]->Canvas->Font = StyleFont("Label text", Hints[i]->TextColour);
    HintNums[i] = Create<TDXLabel>(this, 0, 0, 0, 0, u"Tev-InfoPanel HintNum" + Decimal(i + 1));
    HintNums[i]->UseStyle = false;
    HintNums[i]->Canvas->Font = StyleFont("Label text", HintNums[i]->TextColour);
  }
  static const int32_t kSkillTexts[4] = {666, 668, 667, 669};
  for (int k = 0; k < 4; ++k) {
    SkillButtons[k] = Create<TDXImageButton>(this, 0, 0, 0, 0, u"Tev-InfoPanel:|" + GetText(kSkillTexts[k]) + u"$S" + Decimal(k + 1));
    SkillButtons[k]->SetCommand(390 + k);
    SkillButtons[k]->Hide();
  }
  SkillMode = false;
}

void TUnitInfoSheet::Clear() {
  Unit = LastUnit = 0;
  for (TDXImageButton* b : SkillButtons) b->Hide();
  for (TDXLabel* l : Hints) l->SetCaption(u"");
  for (TDXLabel* l : HintNums) l->SetCaption(u"");
}

void TUnitInfoSheet::FillSummary() {
  const tclovek* u = UnitAt(Unit);
  std::u16string lines[5];
  if (IsPersonUnit(u)) {
    lines[0] = GetUnitDisplayName(u);
    lines[1] = GetHumanClassText(u);
  } else if (u && u->kind == 2) {
    lines[0] = GetChassisName(u);
    lines[1] = GetEngineName(u);
    lines[2] = GetWeaponName(u);
    lines[3] = BuildControlStatusText(u);
  } else if (u && u->kind == 3) {
    lines[0] = GetBuildingKindName(u);
  }
  for (int i = 0; i < 5; ++i) {
    Hints[i]->SetCaption(lines[i]);
    HintNums[i]->SetCaption(u"");
  }
}

namespace {

// The picture's size on the sheet for a unit, and where its skill rows stand.
int32_t SheetPictureWidth(const tclovek* u) { return IsPersonUnit(u) ? 52 : u && u->kind == 2 ? 80 : 64; }
constexpr int32_t kSkillRowTop = 8, kSkillRowHeight = 12, kSkillRowWidth = 40;

}  // namespace

int32_t TUnitInfoSheet::SkillRowAt(int32_t x, int32_t y) const {
  const tclovek* u = UnitAt(Unit);
  if (!IsPersonUnit(u)) return 0;
  const int32_t left = SheetPictureWidth(u) + 10;
  if (x < left || x >= left + kSkillRowWidth || y < kSkillRowTop) return 0;
  const int32_t row = (y - kSkillRowTop) / kSkillRowHeight + 1;
  return row <= 4 ? row : 0;
}

bool TUnitInfoSheet::HandleEvent(const TDXEvent& e) {
  const tclovek* u = UnitAt(Unit);
  if (!u) return false;
  if (e.Kind == evLeftDown && SkillMode) {
    const int32_t row = SkillRowAt(e.X, e.Y);
    if (row > 0 && SkillButtons[row - 1]->Enabled) SkillButtons[row - 1]->Click();
  } else if (e.Kind == evMouseMove) {
    FillSummary();
    if (const int32_t row = SkillRowAt(e.X, e.Y)) {
      // The skill's three explanation lines below the name.
      Hints[0]->SetCaption(u"");
      for (int32_t line = 1; line <= 3; ++line) {
        const TInfoPair p = BuildSkillInfoText(u, row, line);
        Hints[line]->SetCaption(p.caption);
        HintNums[line]->SetCaption(p.value);
      }
    }
    static const int32_t kSkillTips[4] = {666, 668, 667, 669};
    for (int k = 0; k < 4; ++k) {
      const TDXImageButton* b = SkillButtons[k];
      if (b->Visible && e.X >= b->Left && e.X < b->Right() && e.Y >= b->Top && e.Y < b->Bottom())
        ShowHint(SkillButtons[k], GetText(kSkillTips[k]));
    }
  }
  return false;
}

void TUnitInfoSheet::ShowChosenSkill(int32_t skill) {
  for (int k = 0; k < 4; ++k) {
    SkillButtons[k]->Down = k + 1 == skill;
    SkillButtons[k]->Enabled = k + 1 != skill;
    SkillButtons[k]->Invalidate();
  }
}

void TUnitInfoSheet::Paint() {
  tclovek* u = UnitAt(Unit);
  Canvas->FillRect(0, 0, Width, Height, 0x182838);
  Canvas->FrameRect(0, 0, Width, Height, 1, 0x8090A0);
  if (!u) return;
  const bool person = IsPersonUnit(u);
  const int32_t pw = SheetPictureWidth(u), ph = person ? 65 : 64;
  if (Unit != LastUnit) {
    // The summary beside the picture with its values at the right, the skill buttons along the
    // bottom in skill mode.
    const int32_t x = pw + 60, w = std::max(0, Width - x - 4), valueWidth = w / 4;
    for (int i = 0; i < 5; ++i) {
      Hints[i]->SetBounds(x, 6 + 16 * i, w - valueWidth, 16);
      HintNums[i]->SetBounds(x + w - valueWidth, 6 + 16 * i, valueWidth, 16);
    }
    FillSummary();
    for (int k = 0; k < 4; ++k) {
      OElement e;
      e.Kind = "Button";
      e.PictureSet = "small button";
      e.FontStyle = "Button text";
      ComputeElementSize(e, true);
      e.X = 4 + k * (std::max(e.Width, 40) + 4);
      e.Y = Height - std::max(e.Height, 16) - 4;
      SkillButtons[k]->Section = "Tev-InfoPanel";
      SkillButtons[k]->SetElement(e, true);
      SkillButtons[k]->SetVisible(SkillMode && person);
    }
    if (SkillMode && person && PendingRewardSkill >= 1 && PendingRewardSkill <= 4) ShowChosenSkill(PendingRewardSkill);
    LastUnit = Unit;
  }
  if (Canvas->Lock()) {
    PasteFace(this, Unit, pw, ph, 4, 4);
    Canvas->Unlock();
  }
  if (u->maxLives > 0) {
    const double ratio = double(u->lives) / double(u->maxLives);
    const uint32_t colour = ratio > 0.5 ? 0x40C040 : ratio > 0.25 ? 0xE0C040 : 0xC04040;
    Canvas->FillRect(4, ph + 8, int(std::lround(pw * std::clamp(ratio, 0.0, 1.0))), 4, colour);
  }
  if (!person) return;
  // The skill bars: ten steps each, the person's own profession in the bright colour.
  const int32_t own = GetHumanClassType(u);
  int32_t preview[4] = {};
  const bool previewing = SkillMode && PendingRewardAmount >= 0 && PendingRewardSkill >= 1 && PendingRewardSkill <= 4;
  if (previewing) PreviewLevels(u, PendingRewardSkill, PendingRewardAmount, preview);
  for (int k = 1; k <= 4; ++k) {
    const int32_t y = kSkillRowTop + (k - 1) * kSkillRowHeight, level = SkillOf(u, k);
    if (previewing && preview[k - 1] > level)
      Canvas->FillRect(pw + 10, y, preview[k - 1] * 4, 8, k == PendingRewardSkill ? 0xFFD060 : 0x40A040);
    if (level > 0) Canvas->FillRect(pw + 10, y, level * 4, 8, k == own ? 0xC08020 : 0x808080);
  }
}

// ---- the team selection -------------------------------------------------------------------

std::u16string FillPlaceholders(const std::u16string& text, const std::vector<std::u16string>& values) {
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
  for (int32_t c = 1; c <= 21 && lines.size() < 6; ++c) {
    const int32_t m = l.classMin[c], x = l.classMax[c], k = count[c];
    const std::u16string name = className(c);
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
  for (size_t i = 0; i < entries.size(); ++i)
    for (size_t j = 0; j < entries.size(); ++j)
      if (before(entries[i], entries[j])) {
        std::swap(entries[i], entries[j]);
        if (current == int32_t(i)) current = int32_t(j);
        else if (current == int32_t(j)) current = int32_t(i);
      }
}

namespace {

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
  CaptionLabel = Create<TDXLabel>(this, 0, 0, 0, 0, u"TeamFormCaption");
  HintLabel = Create<TDXLabel>(this, 0, 0, 0, 0, u"TeamFormHint");
  TeamLabel = Create<TDXLabel>(this, 0, 0, 0, 0, u"MyTeam");
  CandidatesLabel = Create<TDXLabel>(this, 0, 0, 0, 0, u"ToMyTeam");
  static const int kGroups[4] = {2, 5, 3, 4};
  for (int g : kGroups) Panels[g - 2] = Create<TFacePanel>(this, 0, 0, 0, 0, u"TeamFormPanel" + Decimal(g));
  for (int n = 0; n < 5; ++n) {
    SortBoxes[n] = Create<TDXImageCheckbox>(this, 0, 0, 0, 0, u"TeamForm:|$M" + Decimal(n + 1));
    SortBoxes[5 + n] = Create<TDXImageCheckbox>(this, 0, 0, 0, 0, u"TeamForm:|$A" + Decimal(n + 1));
  }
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

void TTeamForm::Reset() {
  if (Info) Info->Clear();
  for (TFacePanel* p : Panels) {
    p->Entries.clear();
    p->Current = -1;
  }
  Limits = TTeamLimits{};
  std::fill(std::begin(ClassAllowed), std::end(ClassAllowed), false);
  SelectedUnit = 0;
}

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
  for (TFacePanel* p : Panels) {
    p->Current = -1;
    p->Rebuild();
  }
  SortGuard = true;
  for (int n = 0; n < 10; ++n) SortBoxes[n]->SetChecked(n == 0 || n == 5);
  SortGuard = false;
  TeamSortKey = CandidateSortKey = 1;
  Sort(true);
  Sort(false);
  SelectEntry(nullptr);
}

void TTeamForm::SelectEntry(const TFaceEntry* entry) {
  SelectedUnit = entry ? entry->UnitNumber : 0;
  for (int k = 0; k < 7; ++k)
    ClassButtons[k]->SetVisible(entry && entry->ChangeClass && ClassAllowed[kClassButtonClasses[k]]);
  int group = 0;
  for (int g = 2; g <= 5 && entry; ++g)
    for (const TFaceEntry& e : Panel(g)->Entries)
      if (&e == entry) group = g;
  HireButton->SetVisible(group == 4 && entry->Changeable);
  RemoveButton->SetVisible(group == 3 && entry->Changeable);
  CheckTeam();
}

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
  SetHumanClass(p, cls);
  for (int g = 2; g <= 5; ++g)
    for (const TFaceEntry& e : Panel(g)->Entries)
      if (e.UnitNumber == SelectedUnit) return SelectEntry(&e), Invalidate();
}

void TTeamForm::CheckTeam() {
  int32_t count[22] = {};
  for (int g : {2, 3})
    for (const TFaceEntry& e : Panel(g)->Entries)
      if (const tclovek* p = UnitAt(e.UnitNumber); IsPersonUnit(p) && p->person.class_ <= 21) ++count[p->person.class_];
  CheckTexts = TeamCheckLines(Limits, int32_t(Panel(3)->Entries.size()), count, [](int32_t c) {
    return decltype(peopleNames)::Contains(c) ? peopleNames[c] : std::u16string();
  });
  int32_t top = CheckLabels[0]->Top;
  for (int i = 0; i < 6; ++i) {
    TDXLabel* l = CheckLabels[i];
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
  for (int i = 0; i < 5; ++i)
    if (first + i != index) SortBoxes[first + i]->SetChecked(false);
  SortGuard = false;
  Sort(team);
}

void TTeamForm::Command(int32_t id) {
  switch (id) {
    case 485:
      if (CheckTexts.empty()) ModalResult = 485;
      else ShowQueryDialog(CheckTexts.front(), ChoicesAcknowledge(), true);
      break;
    case 486:
      if (ShowQueryDialog(GetText(600), ChoicesConfirm(), false) == 0) {
        // The player leaves the campaign's mission rather than choose.
        GameSession().missionEndCode = -4;
        ModalResult = 486;
      }
      break;
    case 716:
    case 717: {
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
  PendingRewardAmount = amount;
  TFaceEntry e;
  e.UnitNumber = unit;
  e.Amount = amount;
  e.Skill = GetHumanClassType(p);
  Panel->Entries.push_back(e);
}

int32_t SkillChoiceFor(const std::vector<TFaceEntry>& entries, int32_t unit) {
  if (unit < 0) return 0;
  for (const TFaceEntry& e : entries)
    if (e.UnitNumber == unit) return e.Skill;
  return 0;
}

int32_t TSkillsUp::ResultFor(int32_t unit) const { return SkillChoiceFor(Panel->Entries, unit); }

void TSkillsUp::SelectEntry(int32_t index) {
  Selected = index >= 0 && size_t(index) < Panel->Entries.size() ? index : -1;
  PendingRewardAmount = Selected >= 0 ? Panel->Entries[size_t(Selected)].Amount : 0;
  if (Selected >= 0) PendingRewardSkill = Panel->Entries[size_t(Selected)].Skill;
}

void TSkillsUp::ChooseSkill(int32_t skill) {
  if (Selected < 0) return;
  Panel->Entries[size_t(Selected)].Skill = skill;
  Info->ShowChosenSkill(skill);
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
  if (id >= 390 && id <= 393) ChooseSkill(id - 389);
  else if (id == 485) ModalResult = 485;
}

// ---- the forms and the script's questions -------------------------------------------------

TTeamForm* TeamForm() { return g_teamForm; }
TSkillsUp* SkillsUpForm() { return g_skillsUp; }

void CreateTeamForms() {
  g_teamForm = TDXControl::Create<TTeamForm>(Desktop, 0, 0, 0, 0, u"TeamForm");
  g_teamForm->Hide();
  g_skillsUp = TDXControl::Create<TSkillsUp>(Desktop, 0, 0, 0, 0, u"SkillsUpForm");
  g_skillsUp->Hide();
}

std::vector<int32_t> RunTeamSelection(const TPendingScriptDialog& pending, bool& cancelled) {
  const TOpenPeopleChoice& d = pending.choice;
  cancelled = false;
  TTeamForm* form = g_teamForm;
  if (!form) {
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
    form->ClassAllowed[c] = d.classes[c].marked;
    if (!d.classes[c].marked) continue;
    form->Limits.classMin[c] = d.classes[c].least;
    form->Limits.classMax[c] = d.classes[c].most;
  }
  const int32_t result = form->ShowModal();
  cancelled = result == 486;
  return form->Team();
}

std::vector<int32_t> RunSkillsUp(const TPendingScriptDialog& pending) {
  const TOpenPeopleChoice& d = pending.choice;
  TSkillsUp* form = g_skillsUp;
  std::vector<int32_t> skills;
  if (!form) return std::vector<int32_t>(d.people.size(), 1);
  form->Reset();
  for (int32_t id : d.people) form->AddPerson(id, d.points);
  form->ShowModal();
  // A person without a choice (a class of no skill) is answered outside 1..4: a quarter in every skill.
  for (int32_t id : d.people) skills.push_back(form->ResultFor(id) >= 1 ? form->ResultFor(id) : 5);
  return skills;
}

}  // namespace zk
