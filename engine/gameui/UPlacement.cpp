/*
 * Turns the mouse position and pending order into a cursor picture, its colour and a yes-or-no
 * answer for a building site, then adds preview marks to the frame overlay. State lives in the
 * record from GameMouse(): UpdateMouseInput writes the cursor and moves the placement record to
 * the hex under the mouse, and the preview functions read both back. A placement must be started
 * by BeginBuildingPlacement, which fills the record before its first check. A site passes the
 * world's building check first and the base-distance rules second, because the second can only
 * turn a fitting site into a refused one.
 */
#include "engine/gameui/UPlacement.h"

#include "engine/behaviour/UOrderTypes.h"
#include "engine/behaviour/UUnitPredicates.h"
#include "engine/behaviour/UWorldQueries.h"
#include "engine/foundation/PLang.h"
#include "engine/gameui/UGameMouse.h"
#include "engine/gameui/USelection.h"
#include "engine/render/UFogNodes.h"
#include "engine/render/UStatusMarks.h"
#include "engine/graphics/UGr.h"
#include "engine/foundation/UGameState.h"
#include "engine/graphics/Geometry.h"
#include "engine/world/RuleTables.h"
#include "engine/world/UBases.h"
#include "engine/world/UCreation.h"
#include "engine/world/UHexGeometry.h"
#include "engine/world/UMoveData.h"
#include "engine/world/USight.h"
#include "engine/world/U_Map.h"

namespace zk {

namespace placement {

// Folds any direction into 0..5. The second remainder is needed because % keeps the sign in C++:
// -1 gives -1, then 5, while 7 gives 1, then 7, then 1.
int32_t Dir6(int32_t d) { return ((d % 6) + 6) % 6; }

void Step(int32_t& x, int32_t& y, int32_t d) {
  x += HexDX[Dir6(d)];
  y += HexDY[Dir6(d)];
}

// True when the site takes the building; otherwise the record keeps the reason's text.
bool SiteFits(TPlacement& p) {
  // Cleared first so that a site which fits never keeps the reason of an earlier refusal;
  // PlacementSiteAccepted relies on 0 meaning that no reason was given.
  p.refusalText = 0;
  if (p.type <= 0) {
    p.refusalText = kTextSiteUnfit;
    return false;
  }
  TBuildingCreate rec;
  rec.place = true;
  rec.type = p.type;
  rec.side = static_cast<uint8_t>(p.side);
  rec.nation = static_cast<uint8_t>(p.nation);
  rec.lives = 1000;
  rec.x = p.x;
  rec.y = p.y;
  rec.dir = static_cast<uint8_t>(p.dir);
  int32_t code = 0;
  if (CanCreateBuilding(rec, false, code, true)) return true;
  // Code 444 decides the text by itself. Otherwise CreationErrorText is read, which is shared
  // state, so no other creation check may run between the call above and this line.
  p.refusalText = code == 444 ? kTextSiteExtensionExists : SiteRefusalText(CreationErrorText);
  return false;
}

// Fills the facts that do not decide the placement state: the free area and, for kind 2, the five
// extension slots. An extension slot that does not fit therefore never refuses the main building.
void CheckPlacementHere(TPlacement& p) {
  p.areaFree = IsHexAreaFreeOfBuildings(p.x, p.y, p.dir);
  if (p.kind != 2) return;
  const int32_t probe = LookupBuildingType(16, 1);
  for (int32_t slot = 1; slot <= 5; ++slot) {
    int32_t sx = 0, sy = 0, sd = 0;
    ExtensionSlotHex(p.x, p.y, p.dir, slot, sx, sy, sd);
    auto& e = p.extensions[static_cast<size_t>(slot)];
    if (!IsHexOnMap(sx, sy)) {
      // An x of 0 marks a slot off the map; CurrentPlacementPreview skips such entries.
      e = {0, sy, 0};
      continue;
    }
    TPlacement ext = p;  // the probe's refusal stays its own
    ext.type = probe;
    ext.x = sx;
    ext.y = sy;
    ext.dir = sd;
    bool fits = SiteFits(ext);
    const pjednotka there = HexAt(sx, sy).unit;
    const int32_t k = BuildingKindOf(there);
    // The probe is refused where an extension already stands, yet that slot is usable. A unit of
    // building kind 16 to 25 counts as fitting only if its own hex and direction equal the slot's;
    // one that merely covers the hex, or faces another way, leaves the slot unfit.
    if (!fits && there && k >= 16 && k <= 25 && there->x == sx && there->y == sy && there->dir == sd) fits = true;
    e = {sx, sy, fits ? 1 : 0};
  }
}

void ShowText(int32_t text, int32_t frames) {
  if (GameMouseHooks.showText) GameMouseHooks.showText(text, frames);
}

void ShowValueText(int32_t text, int32_t value, int32_t frames) {
  if (GameMouseHooks.showFormattedText)
    GameMouseHooks.showFormattedText(FormatText(text, {FormatArg(int64_t(value))}), frames);
}

// A hex or unit the acting unit's queued tasks already aim at (only with two marks or more).
bool QueuedTarget(const tclovek* target, int32_t col, int32_t row) {
  // A mark (-1, 17) matches when unit 17 is under the cursor; a mark (12, 8) matches hex 12, 8
  // only when no unit is there. The loop stops at ownCount, so the marks and separators of other
  // units are never compared.
  const TTaskTargetMarks& t = TaskTargetMarks();
  if (t.count < 2) return false;
  for (int32_t i = 0; i < t.ownCount && i < int32_t(t.marks.size()); ++i) {
    const auto& [x, y] = t.marks[size_t(i)];
    if (x == -1 ? target && target->id == y : x == col && y == row && !target) return true;
  }
  return false;
}

}  // namespace placement

int32_t SiteRefusalText(const std::string& creationError) {
  // Errors are compared whole and case-sensitively, so each entry must be spelled exactly as the
  // creation check writes it. Both missing-source errors share one text, and an error absent from
  // the table ends as kTextSiteUnfit.
  static const struct {
    const char* error;
    int32_t text;
  } kReasons[] = {
      {"", kTextSitePeople},
      {"Cannot build on map border", kTextSiteOffMap},
      {"Cannot build on another unit", kTextSiteOccupied},
      {"Cannot build on uknown", kTextSiteUnexplored},
      {"Cannot build on environment", kTextSiteEnvironment},
      {"Cannot build on water", kTextSiteWater},
      {"Cannot build on this terrain", kTextSiteTerrain},
      {"Entrance cannot be on blocking hex", kTextSiteEntrance},
      {"Cannot link extension to factory", kTextSiteNoFactory},
      {"Extension already exist", kTextSiteExtensionExists},
      {"Oil source not found", kTextSiteNoDeposit},
      {"Siberium source not found", kTextSiteNoDeposit},
      {"Too many bases!", kTextSiteTooManyBases},
  };
  for (const auto& r : kReasons)
    if (creationError == r.error) return r.text;
  return kTextSiteUnfit;
}

bool PlacementStartsRandom(int32_t type) {
  // The Contains test must come first so that a type without a row is never looked up; such a type
  // starts in a random direction.
  return !defbuildings.buildings.Contains(type) || defbuildings.buildings[type].animValue < 1;
}

TTaskTargetMarks& TaskTargetMarks() {
  static TTaskTargetMarks marks;
  return marks;
}

void BeginBuildingPlacement(int32_t kind) {
  TGameMouseState& m = GameMouse();
  const pjednotka actor = ActingUnit(true);
  m.mode = kMousePending;
  m.pendingType = 5;
  TPlacement& p = m.placement;
  // Resetting the whole record drops the slots, extensions and refusal text of the previous
  // placement. Side and nation have to be set before the type lookup, which depends on the nation.
  p = TPlacement{};
  p.kind = kind;
  // UpdateMouseInput compares this with the current acting unit and resets the order state when
  // they differ.
  p.startedBy = actor;
  p.side = actor ? actor->side : LocalSide();
  p.nation = actor ? actor->nation : 1;
  p.type = LookupBuildingType(kind, p.nation);
  int32_t col = 0, row = 0;
  HexUnderMouse(m.x, m.y, col, row);
  p.x = col;
  p.y = row;
  p.dir = PlacementStartsRandom(p.type) ? InterfaceRandom(6) : 2;
  if (kind >= 6 && kind <= 8) {
    const int32_t lab = LookupBuildingType(9, p.nation);
    // Only the types are set here. UpdatePlacementCursor, reached through the check below, keeps
    // them and fills in hex and direction, so this must come before that call.
    p.slots[1][2] = p.slots[2][2] = lab;
  }
  CheckPlacementSite();
}

// Each side slot lies two steps from the centre, on opposite sides. With direction 2, slot 1 is
// reached by steps 3 and 4 and faces 5; slot 2 is reached by steps 0 and 1 and faces 2. The slot
// types are carried over unchanged.
void UpdatePlacementCursor() {
  using namespace placement;
  TPlacement& p = GameMouse().placement;
  const int32_t d = p.dir;
  int32_t x = p.x, y = p.y;
  Step(x, y, d + 1);
  Step(x, y, d + 2);
  p.slots[1] = {x, y, p.slots[1][2], Dir6(d + 3)};
  x = p.x, y = p.y;
  Step(x, y, d + 4);
  Step(x, y, d + 5);
  p.slots[2] = {x, y, p.slots[2][2], d};
}

// Judges the site by the world's check alone; callers that need the base rules apply them
// afterwards. Slot 0 is refreshed from the record each time, so change the record and not the
// slot.
void CheckPlacementSite() {
  TGameMouseState& m = GameMouse();
  TPlacement& p = m.placement;
  p.slots[0] = {p.x, p.y, p.type, p.dir};
  m.placementState = placement::SiteFits(p) ? 1 : 2;
  placement::CheckPlacementHere(p);
  if (p.kind >= 6 && p.kind <= 8) UpdatePlacementCursor();
}

namespace placement {

// The text of the base-distance rule the site breaks; 0 when it keeps them.
int32_t BaseRuleText(int32_t kind, int32_t side, int32_t col, int32_t row, int32_t type, int32_t dir) {
  // These kinds need distance from other bases: 25 hexes is refused, 26 is allowed. Other kinds
  // need the opposite, a base that covers the site, where index 0 means none. BaseIndexForSite
  // takes the row before the column, unlike the distance call.
  if (kind == 0 || kind == 1 || kind == 35)
    return DistanceToNearestBase(side, col, row) < kDepotSpacing ? kTextDepotTooClose : 0;
  return BaseIndexForSite(type, dir, side, row, col) == 0 ? kTextNoBase : 0;
}

// The check of the cursor update: the site, then, when it fits on the map, the base rules.
bool CheckSiteWithBaseRules(bool show) {
  TGameMouseState& m = GameMouse();
  TPlacement& p = m.placement;
  CheckPlacementSite();
  // The base rules are asked only for a fitting site on the map, so the world's own refusal text
  // is never overwritten by a base text. A fitting result off the map still returns true here;
  // PlacementSiteAccepted tests the map itself.
  if (m.placementState != 1 || !IsHexOnMap(p.x, p.y)) return m.placementState == 1;
  const int32_t text = BaseRuleText(p.kind, p.side, p.x, p.y, p.type, p.dir);
  if (text == 0) return true;
  m.placementState = 2;
  p.refusalText = text;
  if (show) ShowText(text, 200);
  return false;
}

}  // namespace placement

bool PlacementBaseRulesAllow(int32_t kind, int32_t side, int32_t col, int32_t row, int32_t type, int32_t dir) {
  const int32_t text = placement::BaseRuleText(kind, side, col, row, type, dir);
  if (text != 0) placement::ShowText(text, 200);
  return text == 0;
}

bool PlacementSiteAccepted() {
  TGameMouseState& m = GameMouse();
  if (placement::CheckSiteWithBaseRules(false) && IsHexOnMap(m.placement.x, m.placement.y)) return true;
  m.placementState = 2;
  // The text is still 0 only when the world's check passed but the hex is off the map, since every
  // other refusal has set its own.
  if (m.placement.refusalText == 0) m.placement.refusalText = kTextSiteOffMap;
  return false;
}

int32_t TargetCursorColour(const tclovek* actor, const tclovek* target) {
  if (!target) return 1;
  // Crates, side 0 and sides above 8 are settled here, so SideAttitude is never asked about them.
  if (target->kind == kKindCrate || target->side == 0 || target->side > 8) return 4;
  const int32_t side = actor ? actor->side : LocalSide();
  switch (SideAttitude(side, target->side)) {
    case 1: return 2;
    case 2: return 3;
    default: return 4;
  }
}

// UpdateMouseInput tests the results 52 and 53 by number to refine them further, so changing
// either here means changing those tests too.
int32_t DefaultActionCursor(int32_t action) {
  switch (action) {
    case 1:
    case 30: return 53;
    case 2: return 52;
    case 3: return 54;
    case 4: return 55;
    case 6: return 59;
    case 11: return 60;
    case 18:
    case 35: return 61;
    case 19: return 67;
    case 20:
    case 23: return 62;
    case 21: return 57;
    case 22: return 68;
    case 24:
    case 42: return 82;
    case 25: return 65;
    case 28: return 72;
    case 31: return 83;
    default: return 1;
  }
}

int32_t CursorAnimationFrame(bool animate, uint32_t nowMs) {
  if (!animate) return 1;
  // Six steps of 160 ms share five frames: steps 0 and 1 both show frame 2, step 2 shows 3 and
  // step 5 shows 6. Frame 2 thus lasts 320 ms of the 960 ms cycle, and frame 1 is kept for the
  // still cursor.
  const uint32_t t = (nowMs / 160) % 6;
  return t != 0 ? static_cast<int32_t>(t) + 1 : 2;
}

void UpdateFormationPreview() {
  TGameMouseState& m = GameMouse();
  if (m.mode != kMouseFormation) return;
  if (m.formation.empty()) {
    m.mode = kMouseNormal;
    return;
  }
  int32_t col = 0, row = 0;
  HexUnderMouse(m.x, m.y, col, row);
  const auto height = [](int32_t x, int32_t y) { return IsHexOnMap(x, y) ? 3 * HexAt(x, y).height : 0; };
  const int32_t h0 = height(col, row);
  // With the mouse at (400, 300), a member at dx 1, dy 2, leader height 5 and member height 3, the
  // point is x = 400 + 28 - 28 = 400 and y = 300 + 36 + 15 - 9 = 342. Members beyond the size of
  // previewPoints get no point.
  for (size_t i = 0; i < m.formation.size() && i < m.previewPoints.size(); ++i) {
    const TFormationMember& f = m.formation[i];
    m.previewPoints[i] = i == 0 ? std::pair<int32_t, int32_t>{m.x, m.y}
                                : std::pair<int32_t, int32_t>{m.x + 28 * f.dx - 14 * f.dy,
                                                              m.y + 18 * f.dy + h0 - height(col + f.dx, row + f.dy)};
  }
}

bool CurrentPlacementPreview(TPlacementPreview& out) {
  const TGameMouseState& m = GameMouse();
  // Emptied before the tests, so a caller that gets false holds no parts from an earlier frame.
  // Placement state 0 means the site has not been checked yet.
  out = TPlacementPreview{};
  if (m.mode != kMousePending || (m.pendingType != 5 && m.pendingType != 41) || m.placementState == 0) return false;
  const TPlacement& p = m.placement;
  out.fits = m.placementState == 1;
  out.parts.push_back({p.x, p.y, p.type, p.dir});
  if (p.kind >= 6 && p.kind <= 8)
    for (size_t i = 1; i <= 2; ++i)
      if (p.slots[i][2] > 0) out.parts.push_back({p.slots[i][0], p.slots[i][1], p.slots[i][2], p.slots[i][3]});
  if (p.kind == 2)
    for (size_t i = 1; i <= 5; ++i)
      if (p.extensions[i][0] != 0) out.extensionHexes.push_back({{p.extensions[i][0], p.extensions[i][1]}, p.extensions[i][2] != 0});
  return true;
}

void AddFormationPreviewMarks(int32_t viewX, int32_t viewY, std::vector<TMarkItem>& out) {
  const TGameMouseState& m = GameMouse();
  // The range test guards the index into CursorSlots below.
  if (m.mode != kMouseFormation || m.cursor < 1 || m.cursor > 100) return;
  const std::string& name = CursorSlots[size_t(m.cursor)].name;
  if (name.empty()) return;
  const size_t n = std::min(m.formation.size(), m.previewPoints.size());
  for (size_t i = 1; i < n; ++i) {
    TMarkItem item;
    item.set = "cursors\\" + name;
    item.picture = std::max(m.cursorFrame, 1);
    item.x = m.previewPoints[i].first - viewX;
    item.y = m.previewPoints[i].second - viewY;
    out.push_back(std::move(item));
  }
}

void AddPlacementOverlayItems(TRegBack& overlay) {
  const TMarkContext c = LoadedSpriteMarkContext(0, 0);
  TMarkList marks;
  TPlacementPreview preview;
  if (CurrentPlacementPreview(preview)) {
    // a building's sets are loaded when it is first shown
    for (const TPlacementPreviewPart& part : preview.parts) {
      const std::string base = BuildingSpriteBase(part.type, 0);
      // Sets must be loaded before AddPlacementPreview builds the marks. The slot lookup keeps a
      // set that is already present from being loaded again each frame.
      if (!base.empty() && !FindSpriteSlot(base)) LoadBuildingTypePicSets(part.type, 0);
      const std::string place = PlacementSpriteBase(part.type);
      if (!place.empty() && !FindSpriteSlot(place)) LoadPlacementPicSet(part.type);
    }
    AddPlacementPreview(preview, ViewOrigin.x, ViewOrigin.y, c, marks);
  }
  AddFormationPreviewMarks(ViewOrigin.x, ViewOrigin.y, marks);
  AddMarkItemsToOverlay(overlay, marks);
}

namespace placement {

// The cursor of a pending order (mode 2) before the placement and route rules.
int32_t PendingCursor(TGameMouseState& m, const tclovek* actor, const tclovek* target, const ObstacleRecord* env,
                      bool ok, bool hidden) {
  // Besides returning the picture, several cases overwrite the cursor colour or stop the animation
  // in m, so this must run after UpdateMouseInput has set their defaults.
  const int32_t type = m.pendingType;
  const auto usableOther = [&](const tclovek* t) {
    return t && t != actor && IsUnitUsable(t) && (IsPersonUnit(t) || IsVehicleUnit(t));
  };
  switch (type) {
    case 1: return usableOther(target) ? 23 : 3;
    case 2:
    case 34:
      // The type range is tested before it indexes the environment table. Colour 4 set here is
      // also a signal: UpdateMouseInput reads it to treat the order as possible although
      // CanDoAction refused it.
      if (!target && env && env->type >= 1 && env->type <= 100 && defenviroments.sets[env->type].destroy &&
          HasWeaponClass12(actor)) {
        m.cursorColour = 4;
      }
      return 2;
    case 3: return 4;
    case 4: return 5;
    case 6: return 9;
    case 7:
    case 8: return ok ? 8 : 19;
    case 9: return ok ? 26 : 29;
    case 11: return 10;
    case 12:
    case 13:
    case 14:
    case 15:
    case 49: return ok ? 26 : IsBuildingUnit(actor) ? 27 : 26;
    case 16:
    case 17: m.cursorColour = 4; return 2;
    case 25: return 15;
    case 26:
    case 40: return target && target->state != 3 ? 19 : 21;
    case 27:
    case 38: return ok ? 26 : 27;
    case 29: return 14;
    case 32:
      if (!ok || hidden) m.animateCursor = false;
      if (ok) m.cursorColour = 4;
      return 25;
    case 33:
      if (ok && !target) m.cursorColour = 4;
      return 24;
    case 37:
      if (ok && target && IsBuildingUnit(target)) {
        const int32_t value = static_cast<int32_t>(BuildingTotalCost(target, 1.0).total);
        // Rounds to the nearest ten, halves upwards: 1234 shows 1230 and 1235 shows 1240.
        ShowValueText(kTextBuildingValue, (value + 5) / 10 * 10, 100);
      }
      return ok ? 26 : 27;
    case 39: return ok ? 26 : 29;
    case 43:
    case 44: m.cursorColour = 3; return 2;
    case 45: m.cursorColour = 1; return 2;
    case 46:
    case 47: return ok ? 26 : 28;
    case 48: return 26;
    case 51: m.cursorColour = 3; return 12;
    default: return 26;
  }
}

}  // namespace placement

// Works in stages, each overriding the one before: find the target, hide what fog covers, choose a
// cursor by mouse mode, correct it for the outside view, then decide on animation.
void UpdateMouseInput() {
  if (InterfaceHiddenNow()) return;
  TGameMouseState& m = GameMouse();
  if (m.reviewPreparing) {
    if (m.cursor != 85) m.cursor = 1;
    return;
  }
  m.animateCursor = true;
  m.cursorColour = 1;
  m.cursor = 1;
  m.rememberedType = m.pendingType;
  int32_t col = 0, row = 0;
  const bool onMap = HexUnderMouse(m.x, m.y, col, row) && IsHexOnMap(col, row);
  pjednotka target = nullptr;
  if (m.outsideView) target = m.faceUnit;
  else if (onMap) target = UnitUnderCursor(m.x, m.y, col, row);
  const ObstacleRecord* env = !target && onMap && !m.outsideView ? HexAt(col, row).environment : nullptr;
  bool hidden = false;
  // A unit the local side may not see is dropped before any cursor is chosen, and the obstacle is
  // dropped below for a hidden hex, so the cursor cannot give away what the fog covers.
  if (target && !IsUnitShownToLocalSide(target)) {
    target = nullptr;
    hidden = !m.outsideView && onMap && FogIsOn();
  }
  // Pending mode asks with the same argument as BeginBuildingPlacement, which keeps the startedBy
  // comparison meaningful.
  const pjednotka actor = ActingUnit(m.mode == kMousePending);
  if (!m.outsideView && onMap && FogIsOn() && !target && GetHexVisibility(col, row) != 0) hidden = true;
  if (hidden) env = nullptr;
  m.cursorColour = TargetCursorColour(actor, target);
  bool ok = true;
  if (m.mode == kMouseNormal) {
    int32_t x = col, y = row;
    const int32_t d = onMap ? ChooseDefaultAction(actor, target, x, y, m.shiftHeld) : 0;
    // On a hidden hex most actions show the plain move cursor 53, so the picture does not tell
    // what the action found there; only the few listed actions keep their own.
    if (hidden) {
      m.cursor = actor ? 53 : 1;
      if (d == 0) m.cursor = 1;
      else if (d == 22) m.cursor = 68;
      else if (d == 43 || d == 44) {
        m.cursor = 52;
        m.cursorColour = 3;
      } else if (d == 51) m.cursor = 62;
    } else {
      m.cursor = DefaultActionCursor(d);
    }
    // The next steps each test for 53, so the first that changes it wins: no route, then a queued
    // target, then another usable person or vehicle. A building has no route of its own, so the
    // first unit inside is tried instead, and an empty building gets cursor 1.
    if (m.cursor == 53 && d != 30 && actor && onMap) {
      if (!IsBuildingUnit(actor)) {
        if (UnitHexCost(actor, col, row, 6) < 1) m.cursor = 84;
      } else {
        const pjednotka first = actor->building.insideCount > 0 ? actor->building.inside[0] : nullptr;
        if (!first || UnitHexCost(first, col, row, 6) < 1) m.cursor = 1;
      }
    }
    if (m.cursor == 52 && env) m.cursorColour = 4;
    if (m.cursor == 53 && placement::QueuedTarget(target, col, row)) m.cursor = 66;
    if (m.cursor == 53 && target && target != actor && !hidden && IsUnitUsable(target) &&
        (IsPersonUnit(target) || IsVehicleUnit(target)))
      m.cursor = 73;
  } else if (m.mode == kMousePending) {
    const int32_t type = m.pendingType;
    int32_t x = col, y = row;
    ok = actor && CanDoAction(actor, target, x, y, type, false, m.shiftHeld);
    if (!ok) m.cursorColour = 1;
    if (type == 5 || type == 41) {
      m.cursor = 7;
      m.cursorColour = 0;
      TPlacement& p = m.placement;
      // A changed acting unit ends the order instead of checking the site, because the record's
      // side, nation and type were taken from the unit that started it.
      if (actor != p.startedBy) {
        ResetOrderState();
      } else {
        p.x = col;
        p.y = row;
        placement::CheckSiteWithBaseRules(true);
      }
    } else {
      if (type == 1) {
        int32_t dx = col, dy = row;
        const int32_t d = onMap ? ChooseDefaultAction(actor, target, dx, dy, m.shiftHeld) : 0;
        // Pending type 1 remembers the action the hex would get by default; the route test below
        // is skipped when that is 30.
        if (d != 0) m.rememberedType = d;
      }
      m.cursor = placement::PendingCursor(m, actor, target, env, ok, hidden);
      if (type == 2 || type == 34)
        ok = ok || (m.cursorColour == 4 && !target && env);
    }
    if (type != 32 && m.cursor == 3) {
      if (m.rememberedType != 30 && actor && !IsBuildingUnit(actor) && onMap && UnitHexCost(actor, col, row, 6) < 1 &&
          (!target || target->state == 4))
        m.cursor = 19;
      else if (placement::QueuedTarget(target, col, row))
        m.cursor = 16;
    }
  } else if (m.mode == kMouseFormation) {
    m.cursor = 3;
    UpdateFormationPreview();
  }
  if (m.outsideView) {
    if (m.cursor == 53) m.cursor = 1;
    const TSelectionState& s = Selection();
    const pjednotka face = m.faceUnit;
    if (m.mode == kMouseNormal && face && actor &&
        (face == actor || (IsPersonUnit(face) && face->person.container == actor) || face == s.sole))
      m.cursor = 74;
    else if (m.mode == kMouseNormal && face && !actor && face == s.sole)
      m.cursor = 74;
    if (m.mode == kMousePending) {
      const int32_t c = m.cursor;
      // These pictures stay even with no face under the mouse or an impossible order; any other
      // pending cursor falls back to 1.
      const bool keep = c == 20 || (c >= 26 && c <= 29) || c == 85;
      if (!keep && (!face || !ok)) m.cursor = 1;
    }
  }
  const bool stillKind = m.cursor == 3 || m.cursor == 8 || m.cursor == 20 || m.cursor == 21 || m.cursor == 27 ||
                         m.cursor == 28 || m.cursor == 29;
  // A cursor of colour 1 stands still when the order is impossible, unless its picture is one of
  // the listed kinds. Outside pending mode ok stays true, so this rule stops nothing there. The
  // queued-target cursors are set moving afterwards, whatever the result.
  m.animateCursor = m.animateCursor && (m.cursorColour != 1 || ok || stillKind);
  if (m.cursor == 66 || m.cursor == 16) m.animateCursor = true;
}

}  // namespace zk
