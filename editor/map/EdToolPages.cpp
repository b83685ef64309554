/*
 * Answers map clicks that create units, place environment objects and brush grass, with the
 * choices read from settings structs. Unit and environment settings live in single shared
 * instances, so what a page writes there is what the next click reads, while the grass brush gets
 * its settings as an argument. A right click of the unit tool creates nothing: it wipes the old
 * range marks and draws new ones for the hovered hex. The placing and brushing code refuses hexes
 * off the map before it touches any record.
 */
#include "editor/map/EdToolPages.h"

#include <algorithm>
#include <cstdlib>

#include "editor/map/EdDrawing.h"
#include "editor/map/EdHexSets.h"
#include "editor/map/EdMapView.h"
#include "engine/foundation/URandom.h"
#include "engine/world/UDestroy.h"
#include "engine/world/UHexGeometry.h"
#include "engine/world/UMoveData.h"
#include "engine/world/UPlacement.h"
#include "engine/world/U_Map.h"

namespace zk::editor {

// Built on the first call and returned by reference, so a copy of the result would miss later page
// changes.
TUnitToolSettings& UnitToolSettings() {
  static TUnitToolSettings s;
  return s;
}
TEnvToolSettings& EnvToolSettings() {
  static TEnvToolSettings s;
  return s;
}
TGrassToolSettings& GrassToolSettings() {
  static TGrassToolSettings s;
  return s;
}

void ClearRangeMarks() {
  ForEachMapHex([](int c, int r) { SetHexRangeMark(c, r, 0); });
}

void MarkBaseAreaPreview(int c0, int r0) {
  ForEachMapHex([c0, r0](int c, int r) {
    const int d = HexDistance(c0, r0, c, r);
    if (d <= 26)
      SetHexRangeMark(c, r, 16);
    else if (d <= 34)
      SetHexRangeMark(c, r, 32);
  });
}

void MarkSightPreview(int sight, int c0, int r0) {
  if (sight == -1 || !HexOnMap(c0, r0)) return;
  // The near limit is two thirds of the sight rounded up: sight 10 gives 22 / 3 = 7. Every 6
  // levels the viewer stands above a hex add 1 to the near limit and 2 to the far one, so 13
  // levels give limits of 9 and 14. A higher target counts as 0, never as a penalty.
  const int s = std::abs(sight), nearLimit = (2 * s + 2) / 3;
  ForEachMapHex([&](int c, int r) {
    const int d = HexDistance(c0, r0, c, r);
    const int advantage = std::max(0, int(HexAt(c0, r0).height) - int(HexAt(c, r).height)) / 6;
    if (d <= nearLimit + advantage)
      SetHexRangeMark(c, r, 2);
    else if (d <= s + 2 * advantage)
      SetHexRangeMark(c, r, 1);
  });
}

void MarkWeaponRangePreview(int minRange, int maxRange, int c0, int r0) {
  ForEachMapHex([&](int c, int r) {
    const int d = HexDistance(c0, r0, c, r);
    if (d >= minRange && d <= maxRange) SetHexRangeMark(c, r, 4);
  });
}

bool CreateUnitToolClick(int c, int r, uint32_t shift, int button) {
  const TUnitToolSettings& s = UnitToolSettings();
  if (button == 2) {
    // Leaves before the marks are cleared, so an earlier preview stays as it is.
    if (shift & (kShiftKey | kAltKey)) return false;
    ClearRangeMarks();
    const bool weapon = (shift & kCtrlKey) != 0;
    if (s.page == 3 && (s.buildingKind == 0 || s.buildingKind == 1)) {
      if (weapon) MarkBaseAreaPreview(c, r);
    } else if (s.page != 3 || s.buildingKind == 32 || s.buildingKind == 33) {
      if (!weapon)
        MarkSightPreview(s.sight, c, r);
      else if (s.minRange > 0 && s.maxRange > 0)
        MarkWeaponRangePreview(s.minRange, s.maxRange, c, r);
    }
    RequestViewRedraw();
    return true;
  }
  // An unset creation callback has to be tested first, because calling an empty std::function
  // throws.
  return s.create && s.create(c, r, shift);
}

bool PlaceEnvironmentToolClick(int c, int r, uint32_t) {
  const TEnvToolSettings& s = EnvToolSettings();
  if (s.set <= 0 || !CurrentMap || !HexOnMap(c, r)) return false;
  TEnvironmentCreate rec;
  rec.x = c;
  rec.y = r;
  rec.set = uint8_t(s.set);
  rec.element = uint8_t(s.element);
  if (!CanCreateEnvironment(rec)) return false;
  ObstacleRecord* o = CreateObstacle(rec);
  if (!o) return false;
  PlaceMapObjectOnHex(o);
  RecomputeBlockFlagsInSquare(c, r, 3);
  RecomputeMoveDataInSquare(c, r, 3);
  return true;
}

bool ApplyGrassBrush(int c, int r, uint32_t shift, const TGrassToolSettings& s) {
  if (!CurrentMap || !HexOnMap(c, r)) return false;
  int cx = 0, cy = 0;
  HexToNodeXY(c, r, cx, cy);
  const int radius = std::clamp(s.radius, 0, 20);
  const bool take = (shift & kAltKey) != 0;
  for (int dy = -radius; dy <= radius; ++dy)
    for (int dx = -radius; dx <= radius; ++dx) {
      // Distance on the skewed node grid, where (1, 1) is one step but (1, -1) is two. Radius 1
      // therefore paints 7 of the 9 nodes in the square.
      const int dist = std::max({std::abs(dx), std::abs(dy), std::abs(dx - dy)});
      if (dist > radius) continue;
      FogNodeRecord* n = NodeAt(cx + dx, cy + dy);
      if (!n) continue;
      // With hardness on, strength 8 and radius 3 give 8 at the centre and 8 * 1 / 4 = 2 at the
      // edge; integer division can bring a weak brush to 0 there.
      const int amount = s.hardness > 0 && radius > 0 ? s.strength * (radius + 1 - dist) / (radius + 1) : s.strength;
      if (s.change == 1) {
        n->grassColour = uint8_t(std::clamp(int(n->grassColour) + (take ? -amount : amount), 0, 255));
      } else if (s.change == 2) {
        n->cover = uint8_t((n->cover & 0x0F) | ((s.type & 15) << 4));
      } else {
        int h = NodeCoverHeight(*n);
        // The type sits in the high four bits and the low four are kept. Grass already at 8 or
        // more keeps its type, judged by the height before this stroke.
        if (!take && h < 8) n->cover = uint8_t((n->cover & 0x0F) | ((s.type & 15) << 4));
        h = std::clamp(h + (take ? -amount : amount), 0, 127);
        SetNodeCoverHeight(*n, h);
      }
      n->flags |= kNodeChanged;
    }
  return true;
}

}  // namespace zk::editor
