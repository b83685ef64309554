/*
 * Keeps the faces of the game screen's face panel in step with the local side's units. UpdateFaces
 * collects the numbers of the units that deserve a face and, when that list differs from the last
 * one or a rebuild was asked for, frees the old faces, creates new ones, sorts the people and lays
 * out each box. It then copies the state of each unit into its face, and TDXFace::Paint draws from
 * those fields. Faces and boxes refer to each other by index into the shared FaceTable, so the
 * table and the boxes' index lists must be changed together.
 */
#include "engine/gameui/UFaceBoxes.h"

#include <algorithm>
#include <cmath>

#include "engine/behaviour/UUnitPredicates.h"
#include "engine/gameui/UGameMouse.h"
#include "engine/gameui/UInfoPanel.h"
#include "engine/gameui/USelection.h"
#include "engine/gameui/UUnitFaces.h"
#include "engine/graphics/MainWindow.h"
#include "engine/graphics/Surfaces.h"
#include "engine/ui/UButtonDefs.h"
#include "engine/ui/USkinControls.h"
#include "engine/ui/UUIDefinitions.h"
#include "engine/world/UUnitInfo.h"
#include "engine/world/UUnitStats.h"
#include "platform/clock/Clock.h"
#include "platform/text/CodePage.h"

namespace zk {

TFaceTable& FaceTable() {
  static TFaceTable table;
  return table;
}

namespace {

// These gaps are added to the size of a face in FacePlaceInBox and taken off again in
// TDXFace::Paint, where the portrait measures W - 6 by H - 12. The margin holds the frame and the
// two bars, so both places must change together.
constexpr int32_t kFaceGapX = 6, kFaceGapY = 12;
constexpr uint32_t kFlashMs = 1000, kBlinkMs = 400;

// Looks the unit up by its number at each call instead of keeping a pointer, so a face whose unit
// is gone gets null. An index outside the table also gives null.
const tclovek* FaceUnit(int32_t faceIndex) {
  const auto& e = FaceTable().entries;
  return faceIndex >= 0 && faceIndex < int32_t(e.size()) ? UnitById(e[size_t(faceIndex)].unit) : nullptr;
}

int32_t ContainerNumber(const tclovek* p) {
  const tclovek* c = IsPersonUnit(p) ? p->person.container : nullptr;
  return c ? c->id : p->id;
}

// A person inside a vehicle or building is not placed itself but keeps its face through its
// container. The unit must also belong to the local side and have a button menu that lacks button
// 37.
bool HasFace(const tclovek* u) {
  if (!u || u->id <= 0 || !(u->placed || (IsPersonUnit(u) && u->person.container))) return false;
  if (!IsOwnedByLocalSide(u)) return false;
  const int32_t menu = ButtonMenuForUnit(u);
  return menu != 0 && !IsButtonInMenu(menu, 37);
}

// The actions during which a building's second gauge shows actionDone against actionTotal.
bool WorkingBuilding(const tclovek* b) {
  switch (b->action) {
    case 18: case 22: case 23: case 26: case 37: case 48: case 52: case 58: return true;
    default: return false;
  }
}

}  // namespace

// A person outside any container counts with their own number: at equal importance and stamps,
// person 40 on foot comes before person 12 sitting in vehicle 30. Two people in the same container
// compare equal.
bool CompareFaces(const tclovek* a, const tclovek* b) {
  const bool ia = a->person.importance >= 100, ib = b->person.importance >= 100;
  if (ia != ib) return ia;
  if (a->sortNum != b->sortNum) return a->sortNum < b->sortNum;
  return ContainerNumber(a) > ContainerNumber(b);
}

int32_t FaceBoxOfUnit(const tclovek* u) {
  if (!HasFace(u)) return 0;
  return u->kind <= kKindBuilding ? u->kind : 0;
}

TFacePlace FacePlaceInBox(int32_t k, int32_t n, int32_t box, int32_t boxWidth, int32_t boxHeight) {
  // The largest portrait, width then height, for people, vehicles and buildings.
  static const int32_t kLargest[3][2] = {{40, 50}, {50, 40}, {50, 50}};
  const int32_t b = std::clamp(box, 0, 2);
  const TFaceGrid g = FitFaceGrid(n, boxWidth, boxHeight, kFaceGapX, kFaceGapY, kLargest[b][0], kLargest[b][1]);
  // Without columns there is no grid to divide by, and the face gets an empty rectangle, which
  // Paint skips.
  if (g.columns <= 0) return {0, 0, 0, 0};
  const int32_t column = k % g.columns, row = k / g.columns;
  TFacePlace p{column * (g.width + kFaceGapX), row * (g.height + kFaceGapY), g.width + kFaceGapX,
               g.height + kFaceGapY};
  // There is one share of spare width before each column and one after the last. With a box 200
  // wide and 4 columns of 40, the cells take 4 * 46 = 184 and the share is 16 / 5 = 3.2, so column
  // 1 starts at 46 + 6 = 52.
  const double spare = double(boxWidth - (g.width + kFaceGapX) * g.columns) / (g.columns + 1);
  p.left += int32_t(std::lround(spare * (column + 1)));
  return p;
}

// The 10 added for engine 2 is a marker, not a quantity: 30 of 60 gives 10.5, while engine 1 would
// give 0.5. A maximum or total of zero yields an empty gauge instead of a division by zero.
double FaceSecondGauge(const tclovek* u, bool& single) {
  single = true;
  if (IsBuildingUnit(u) && WorkingBuilding(u)) {
    single = false;
    return u->actionTotal > 0 ? double(u->actionDone) / u->actionTotal : 0;
  }
  if (IsVehicleUnit(u) && (u->vehicle.engine == 1 || u->vehicle.engine == 2)) {
    single = false;
    const double ratio = u->vehicle.fuelMax > 0 ? double(u->vehicle.fuel) / u->vehicle.fuelMax : 0;
    return u->vehicle.engine == 2 ? ratio + 10 : ratio;
  }
  return 0;
}

// ---- boxes and faces -----------------------------------------------------------------------

void TFaceBox::ApplyLook() {
  const int32_t n = int32_t(Faces.size());
  for (int32_t k = 0; k < n; ++k) {
    const auto& e = FaceTable().entries;
    if (Faces[size_t(k)] < 0 || Faces[size_t(k)] >= int32_t(e.size())) continue;
    TDXFace* face = e[size_t(Faces[size_t(k)])].face;
    // The place depends on the position k in the display order and on the total n, not on the
    // face's index in the table.
    const TFacePlace p = FacePlaceInBox(k, n, Number, Width, Height);
    if (face) face->SetBounds(p.left, p.top, p.width, p.height);
  }
  Invalidate();
}

void TFaceBox::Paint() {
  if (LayoutEditMode) Canvas->FillRect(0, 0, Width, Height, 0xFFFFFF);
}

// Paints from back to front: the panel's picture, the flash colour, the frame, the portrait, the
// bars, the count and the icons. A later step covers an earlier one, so the order matters.
void TDXFace::Paint() {
  const int32_t W = Width, H = Height;
  if (W <= 0 || H <= 0) return;
  const tclovek* unit = FaceUnit(FaceIndex);
  // A negative value means that no frame is drawn.
  int32_t frame = -1;
  if (SelectionState == 2) frame = GetUIColor("FacePanel Selection Frame2");
  if (SelectionState == 1) frame = GetUIColor("FacePanel Selection Frame1");
  // The face panel's picture under the face.
  if (Parent && Parent->Parent)
    if (auto* panel = dynamic_cast<TDXImage*>(Parent->Parent); panel && panel->Picture && panel->HasImage &&
                                                               panel->Picture->Activate())
      Canvas->BltSurface(panel->Picture, 0, 0, AbsLeft() - panel->AbsLeft(), AbsTop() - panel->AbsTop(), W, H, 0);
  const uint32_t now = TickCountMs();
  // Order target state 2 replaces the selection frame by a pulsing one. The phase p advances by
  // one every 2 ms and wraps at 255, a cycle of 510 ms, in which the sine moves the middle colour
  // byte between 1 and 255.
  if (OrderTarget == 2) {
    const double p = (now / 2) % 255;
    frame = int32_t(std::lround(std::sin(p * 2 * 3.14159265358979 / 255) * 127 + 128)) << 8;
  }
  // Only one flash colour can show at a time; the lowest lit slot wins.
  int32_t lit = -1;
  for (int32_t i = 0; i < 4 && lit < 0; ++i)
    if (Flashes[size_t(i)]) lit = i;
  if (lit >= 0)
    Canvas->FillRect(3, 3, W - 6, H - 12,
                     lit == 3 ? 0xFFFF00u : uint32_t(GetUIColor("FacePanel Flash" + std::to_string(lit + 1))));
  if (frame >= 0) Canvas->FrameRect(1, 1, W - 2, H - 8, 1, uint32_t(frame));
  const bool portrait = unit && PasteUnitPortrait(this, unit, 3, 3, W - 6, H - 12, OrderTarget == 1 || lit >= 0 ? 8 : 0);
  // Without a portrait the face area is filled with 0, which also covers a flash colour drawn
  // above.
  if (!portrait) Canvas->FillRect(3, 3, W - 6, H - 12, 0);
  Canvas->DrawBar(1, H - 7, LivesRatio, 4, W - 2);
  // The second gauge is passed negated, unlike the health ratio, so a marked 10.5 arrives at
  // DrawBar as -10.5.
  if (!SingleGauge) Canvas->DrawBar(1, H - 2, -SecondGauge, 2, W - 2);
  // The lock is tried last, so it is taken only when there is text to draw and released only when
  // it was obtained.
  if (portrait && ShowCount && Canvas->Lock()) {
    Canvas->TextOut(3, 3, W - 3, 0, 0, AnsiToWide(CountText), 0xFFFFFF);
    Canvas->Unlock();
  }
  // The two state icons, cells of 8 x 20 of the shared face icons.
  if (TSurf* icons = FindDisplaySurface("FaceIconsSurf"); icons && !icons->imageFile.empty() && icons->Activate())
    for (int32_t i = 0; i < 2; ++i)
      if (Icons[size_t(i)] >= 0) Canvas->BltSurface(icons, W - 16 + 8 * i, 0, Icons[size_t(i)] * 8, 0, 8, 20, 0);
}

// The base control sees the event first, but its answer does not stop the selection. Either button
// selects, and the press counts as handled even when the unit no longer exists.
bool TDXFace::HandleEvent(const TDXEvent& e) {
  const bool result = TDXControl::HandleEvent(e);
  if (e.Kind == evLeftDown || e.Kind == evRightDown)
    if (const tclovek* u = FaceUnit(FaceIndex)) SelectByInfoClick(const_cast<pjednotka>(u), e.Shift);
  return result || e.Kind == evLeftDown || e.Kind == evRightDown;
}

void TDXFace::CaptureLost() { GameMouse().faceUnit = nullptr; }

// The entry stays in the table with a null face, so the indices of the other faces remain valid
// until the requested rebuild.
void TDXFace::Done() {
  TFaceTable& t = FaceTable();
  for (TFaceBoxEntry& e : t.entries)
    if (e.face == this) {
      e.face = nullptr;
      t.rebuild = true;
    }
  TDXControl::Done();
}

// ---- upkeep ------------------------------------------------------------------------------

void ClearFaces(std::array<TFaceBox*, 3>& boxes) {
  // Out of the table first: a face freed from it is no face freed with its screen.
  std::vector<TFaceBoxEntry> old;
  old.swap(FaceTable().entries);
  for (TFaceBoxEntry& e : old)
    if (e.face) e.face->Free();
  for (TFaceBox* b : boxes)
    if (b) b->Faces.clear();
}

bool FaceShowsCount(const tclovek* u) {
  if (!IsPersonUnit(u)) return false;
  const TGameMouseState& m = GameMouse();
  const bool linking = m.mode == kMousePending && m.pendingType == 9;
  return u->person.remoteCount > 0 || (linking && CanControlMoreVehicles(u));
}

void UpdateFaces(std::array<TFaceBox*, 3>& boxes, TDXControl* facePanel, bool logShown) {
  TFaceTable& t = FaceTable();
  std::vector<int32_t> signature;
  // Unit numbers are collected in ascending order, so two lists differ exactly when a unit has
  // gained or lost its face.
  for (int32_t i = 1; i <= UnitCount; ++i)
    if (FaceBoxOfUnit(UnitTable[i]) != 0) signature.push_back(i);
  if (signature != t.signature) t.rebuild = true;
  if (t.rebuild) {
    t.rebuild = false;
    t.signature = signature;
    ClearFaces(boxes);
    std::vector<int32_t> people;
    for (int32_t id : signature) {
      const tclovek* u = UnitTable[id];
      const int32_t box = FaceBoxOfUnit(u);
      // The index is taken just before the entry is appended, so FaceIndex equals the position in
      // the table. A unit whose box is missing is skipped before that and uses up no index.
      const int32_t index = int32_t(t.entries.size());
      TFaceBox* parent = boxes[size_t(box - 1)];
      if (!parent) continue;
      auto* face = TDXControl::Create<TDXFace>(parent, 0, 0, 0, 0,
                                               AnsiToWide("Face " + std::to_string(index) + ", FaceType " +
                                                          std::to_string(box)));
      face->FaceIndex = index;
      // The handler captures the unit's number and looks it up when the mouse enters, so it holds
      // no pointer that could outlive the unit.
      face->OnMouse = [id](TDXControl*, TDXEvent& e) {
        if (e.Kind == evMouseEnter) GameMouse().faceUnit = UnitById(id);
        if (e.Kind == evMouseLeave) GameMouse().faceUnit = nullptr;
      };
      t.entries.push_back({id, box, face});
      // People wait in a list of their own because they still have to be sorted; vehicles and
      // buildings stay in the order of their unit numbers.
      if (box == 1) people.push_back(index);
      else parent->Faces.push_back(index);
    }
    // The sort is stable, so people who compare equal keep the order of their unit numbers.
    std::stable_sort(people.begin(), people.end(), [&](int32_t a, int32_t b) {
      return CompareFaces(UnitTable[t.entries[size_t(a)].unit], UnitTable[t.entries[size_t(b)].unit]);
    });
    if (boxes[0]) boxes[0]->Faces = people;
    // Layout has to wait until the lists are complete, since the size of a face depends on how
    // many share its box.
    for (TFaceBox* b : boxes)
      if (b) b->ApplyLook();
    if (facePanel) facePanel->Invalidate();
  }
  const uint32_t now = TickCountMs();
  const pjednotka current = Selection().leader;
  // This part runs on every call, with or without a rebuild. Entries without a face or a living
  // table slot are passed over.
  for (TFaceBoxEntry& e : t.entries) {
    TDXFace* f = e.face;
    pjednotka u = UnitById(e.unit);
    if (!f || !u) continue;
    f->CanControlMore = IsPersonUnit(u) && CanControlMoreVehicles(u);
    f->OrderTarget = PendingOrderTargetState(u);
    f->LivesRatio = u->maxLives > 0 ? double(u->lives) / u->maxLives : 0;
    f->SelectionState = u == current ? 2 : u->selected ? 1 : 0;
    f->SecondGauge = FaceSecondGauge(u, f->SingleGauge);
    GetUnitStatusIcons(u, f->Icons[0], f->Icons[1]);
    f->ShowCount = FaceShowsCount(u);
    if (f->ShowCount) f->CountText = std::to_string(u->person.remoteCount) + "/" + std::to_string(u->person.skill[3]);
    f->Inside = IsPersonUnit(u) && u->person.container;
    // Flash i is driven by uiTimes[i + 1], where 0 means no flash. The unsigned subtraction stays
    // right when the millisecond counter wraps.
    for (size_t i = 0; i < 4; ++i) {
      // A flash older than a second has gone out (the unit's record is the world's, left as it is).
      const uint32_t time = u->uiTimes[i + 1];
      const bool set = time != 0 && now - time <= kFlashMs;
      // A flash is lit for the first 200 ms of each 400 ms, counted from its start. Started at
      // 1000, it is lit until 1199 and dark until 1399; when it lights again, the start moves to
      // that moment.
      const bool lit = set && (now - f->FlashStarts[i]) % kBlinkMs < kBlinkMs / 2;
      if (lit && !f->Flashes[i]) f->FlashStarts[i] = now;
      f->Flashes[i] = lit;
    }
    f->SetVisible(!logShown);
  }
}

}  // namespace zk
