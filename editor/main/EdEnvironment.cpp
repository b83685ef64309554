/*
 * Places and removes environment elements on the hex under a map point. Placement turns the point
 * into a hex, then Alt removes what stands there and Shift creates a new element; with neither key
 * nothing happens. Both changes redraw the view and recompute the move data, and a creation also
 * recomputes sight.
 */
#include "editor/main/EdEnvironment.h"

#include <algorithm>

#include "editor/main/EdDrawing.h"
#include "editor/main/EdMapView.h"
#include "editor/main/EdWorld.h"
#include "engine/foundation/URandom.h"
#include "engine/world/RuleTables.h"
#include "engine/world/UCreation.h"
#include "engine/world/UDestroy.h"
#include "engine/world/UHexGeometry.h"
#include "engine/world/UMoveData.h"
#include "engine/world/USight.h"
#include "engine/world/U_Map.h"

namespace zk::editor {

TEnvironmentSettings& EnvironmentTab() {
  static TEnvironmentSettings s;
  return s;
}

int EnvironmentSetCount() { return std::clamp<int>(highestEnviroment, 0, 100); }

// Valid set numbers start at 1; a number out of range or an undefined set counts as empty.
int EnvironmentElementCount(int set) {
  if (set < 1 || set > 100 || !defenviroments.sets[set].defined) return 0;
  return std::max(0, defenviroments.sets[set].count);
}

bool PlaceEnvironment(int32_t x, int32_t y, uint32_t shift, const TEnvironmentSettings& s) {
  int32_t c = 0, r = 0;
  if (!ScreenPointToHex(x, y, c, r)) return false;
  if (shift & kAltKey) {
    if (IsHexOutsideMap(c, r) || !HexAt(c, r).environment) return false;
    DestroyObstacle(HexAt(c, r).environment);
    InvalidateWorldView();
    RecomputeMapMoveData();
    return true;
  }
  if (!(shift & kShiftKey)) return false;
  const int count = EnvironmentElementCount(s.set);
  TEnvironmentCreate rec;
  rec.x = c;
  rec.y = r;
  rec.set = uint8_t(std::clamp(s.set, 0, 255));
  // The random draw is shifted to number elements from 1; an empty set falls back to the chosen
  // element.
  const int element = s.random && count > 0 ? RandomStream2(count) + 1 : s.Chosen(s.set);
  rec.element = uint8_t(std::clamp(element, 0, 255));
  // This keeps the unclamped number: 300 is stored as 255 in element but stays 300 here.
  rec.checkElement = int16_t(element);
  if (!CanCreateEnvironment(rec)) return false;
  if (!CreateObstacle(rec)) {
    CreationErrorText = "The map holds as many environment elements as it can.";
    return false;
  }
  RecomputeAllSight();
  InvalidateWorldView();
  RecomputeMapMoveData();
  return true;
}

}  // namespace zk::editor
