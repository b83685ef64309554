#include "engine/gameui/UPlacement.h"

#include "engine/behaviour/UOrderTypes.h"
#include "engine/behaviour/UUnitPredicates.h"
#include "engine/behaviour/UWorldQueries.h"
#include "engine/gameui/UGameMouse.h"
#include "engine/graphics/Geometry.h"
#include "engine/world/RuleTables.h"
#include "engine/world/UBases.h"
#include "engine/world/UCreation.h"
#include "engine/world/UHexGeometry.h"
#include "engine/world/UMoveData.h"
#include "engine/world/U_Map.h"

namespace zk {

namespace placement {

int32_t Dir6(int32_t d) { return ((d % 6) + 6) % 6; }

void Step(int32_t& x, int32_t& y, int32_t d) {
  x += HexDX[Dir6(d)];
  y += HexDY[Dir6(d)];
}

bool SiteFits(TPlacement& p) {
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
  return p.type > 0 && CanCreateBuilding(rec, false, code, true);
}

void CheckPlacementHere(TPlacement& p) {
  p.areaFree = IsHexAreaFreeOfBuildings(p.x, p.y, p.dir);
  if (p.kind != 2) return;
  const int32_t probe = LookupBuildingType(16, 1);
  for (int32_t slot = 1; slot <= 5; ++slot) {
    int32_t sx = 0, sy = 0, sd = 0;
    ExtensionSlotHex(p.x, p.y, p.dir, slot, sx, sy, sd);
    auto& e = p.extensions[static_cast<size_t>(slot)];
    if (!IsHexOnMap(sx, sy)) {
      e = {0, sy, 0};
      continue;
    }
    TPlacement ext = p;
    ext.type = probe;
    ext.x = sx;
    ext.y = sy;
    ext.dir = sd;
    bool fits = SiteFits(ext);
    const pjednotka there = HexAt(sx, sy).unit;
    const int32_t k = BuildingKindOf(there);
    if (!fits && there && k >= 16 && k <= 25 && there->x == sx && there->y == sy && there->dir == sd) fits = true;
    e = {sx, sy, fits ? 1 : 0};
  }
}

void ShowText(int32_t text, int32_t frames) {
  if (GameMouseHooks.showText) GameMouseHooks.showText(text, frames);
}

}  // namespace placement

void BeginBuildingPlacement(int32_t kind) {
  TGameMouseState& m = GameMouse();
  const pjednotka actor = ActingUnit(true);
  m.mode = kMousePending;
  m.pendingType = 5;
  TPlacement& p = m.placement;
  p = TPlacement{};
  p.kind = kind;
  p.startedBy = actor;
  p.side = actor ? actor->side : LocalSide();
  p.nation = actor ? actor->nation : 1;
  p.type = LookupBuildingType(kind, p.nation);
  int32_t col = 0, row = 0;
  HexUnderMouse(m.x, m.y, col, row);
  p.x = col;
  p.y = row;
  p.dir = InterfaceRandom(6);
  if (kind >= 6 && kind <= 8) {
    const int32_t lab = LookupBuildingType(9, p.nation);
    p.slots[1][2] = p.slots[2][2] = lab;
  }
  CheckPlacementSite();
}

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

void CheckPlacementSite() {
  TGameMouseState& m = GameMouse();
  TPlacement& p = m.placement;
  p.slots[0] = {p.x, p.y, p.type, p.dir};
  m.placementState = placement::SiteFits(p) ? 1 : 2;
  placement::CheckPlacementHere(p);
  if (p.kind >= 6 && p.kind <= 8) UpdatePlacementCursor();
}

bool PlacementBaseRulesAllow(int32_t kind, int32_t side, int32_t col, int32_t row, int32_t type, int32_t dir) {
  if (kind == 0 || kind == 1 || kind == 35) {
    if (DistanceToNearestBase(side, col, row) < kDepotSpacing) {
      placement::ShowText(kTextDepotTooClose, 200);
      return false;
    }
    return true;
  }
  if (BaseIndexForSite(type, dir, side, row, col) == 0) {
    placement::ShowText(kTextNoBase, 200);
    return false;
  }
  return true;
}

int32_t TargetCursorColour(const tclovek* actor, const tclovek* target) {
  if (!target) return 1;
  if (target->kind == kKindCrate || target->side == 0 || target->side > 8) return 4;
  const int32_t side = actor ? actor->side : LocalSide();
  switch (SideAttitude(side, target->side)) {
    case 1: return 2;
    case 2: return 3;
    default: return 4;
  }
}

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
  for (size_t i = 0; i < m.formation.size() && i < m.previewPoints.size(); ++i) {
    const TFormationMember& f = m.formation[i];
    m.previewPoints[i] = i == 0 ? std::pair<int32_t, int32_t>{m.x, m.y}
                                : std::pair<int32_t, int32_t>{m.x + 28 * f.dx - 14 * f.dy,
                                                              m.y + 18 * f.dy + h0 - height(col + f.dx, row + f.dy)};
  }
}

void UpdateMouseInput() {
  if (InterfaceHiddenNow()) return;
  TGameMouseState& m = GameMouse();
  m.animateCursor = true;
  m.cursorColour = 1;
  m.cursor = 1;
  m.rememberedType = m.pendingType;
  int32_t col = 0, row = 0;
  const bool onMap = HexUnderMouse(m.x, m.y, col, row);
  pjednotka target = onMap ? UnitUnderCursor(m.x, m.y, col, row) : nullptr;
  if (target && !IsUnitShownToLocalSide(target)) target = nullptr;
  const pjednotka actor = ActingUnit(m.mode == kMousePending);
  m.cursorColour = TargetCursorColour(actor, target);
  bool ok = true;
  if (m.mode == kMouseNormal) {
    int32_t x = col, y = row;
    const int32_t d = onMap ? ChooseDefaultAction(actor, target, x, y, m.shiftHeld) : 0;
    m.cursor = DefaultActionCursor(d);
    if (m.cursor == 53 && d != 30 && actor && onMap && !IsBuildingUnit(actor) &&
        UnitHexCost(actor, col, row, 6) < 1)
      m.cursor = 84;
  } else if (m.mode == kMousePending) {
    const int32_t type = m.pendingType;
    int32_t x = col, y = row;
    ok = actor && CanDoAction(actor, target, x, y, type, false, m.shiftHeld);
    if (!ok) m.cursorColour = 1;
    if (type == 1) {
      m.cursor = 3;
      int32_t dx = col, dy = row;
      const int32_t d = onMap ? ChooseDefaultAction(actor, target, dx, dy, m.shiftHeld) : 0;
      if (d != 0) m.rememberedType = d;
    } else if (type == 5 || type == 41) {
      m.cursor = 7;
      m.cursorColour = 0;
      TPlacement& p = m.placement;
      if (actor != p.startedBy) {
        ResetOrderState();
      } else {
        p.x = col;
        p.y = row;
        CheckPlacementSite();
        if (m.placementState == 1 && onMap &&
            !PlacementBaseRulesAllow(p.kind, p.side, p.x, p.y, p.type, p.dir))
          m.placementState = 2;
      }
    } else {
      m.cursor = type == 2 || type == 34 ? 2 : type == 3 ? 4 : type == 4 ? 5 : type == 6 ? 9 : 26;
    }
  } else if (m.mode == kMouseFormation) {
    m.cursor = 3;
    UpdateFormationPreview();
  }
  m.animateCursor = m.cursorColour != 1 || ok;
}

}  // namespace zk
