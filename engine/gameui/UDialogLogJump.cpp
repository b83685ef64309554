/*
 * Moves the view from a row of the dialogue log to the unit or hex that row is about, after
 * showing a hint's text where there is one.
 */
#include "engine/gameui/UDialogLogJump.h"

#include "engine/foundation/UGameState.h"
#include "engine/gameui/UQueryDialog.h"
#include "engine/gameui/USelection.h"
#include "engine/graphics/Geometry.h"
#include "engine/session/USaveLists.h"
#include "engine/ui/UFrontEndDialogs.h"
#include "engine/world/UHexGeometry.h"
#include "engine/world/UUnitTable.h"

namespace zk {

void JumpToDialogLogEntry(int32_t index) {
  const std::vector<TDialogLog>& log = DialogLog();
  if (index < 0 || size_t(index) >= log.size()) return;
  const TDialogLog entry = log[size_t(index)];  // the dialog below may change the log
  if (entry.kind == 1) {
    const size_t colon = entry.text.find(u':');
    ShowQueryDialog(u"\r" + (colon == std::u16string::npos ? entry.text : entry.text.substr(colon + 1)),
                    ChoicesAcknowledge(), true);
  }
  int32_t hx = 0, hy = 0;
  if (entry.flag == 1 || entry.flag == 3) {
    // For jump kinds 1 and 3 y holds a unit number, not a coordinate. The numbers run from 1 to
    // UnitCount inclusive, and a slot may be null.
    if (entry.y < 1 || entry.y > UnitCount) return;
    tclovek* u = UnitTable[entry.y];
    if (!u || !u->placed) return;
    hx = u->x, hy = u->y;
    if (entry.flag == 3) {
      DeselectAllUnits();
      ClickSelectUnit(u, 0, false);
    }
  } else if (entry.flag == 2) {
    if (IsHexOutsideMap(entry.unitOrX, entry.y)) return;
    hx = entry.unitOrX, hy = entry.y;
  } else {
    return;
  }
  int sx = 0, sy = 0;
  HexToScreen(hx, hy, sx, sy);
  // Puts the point in the middle of the view: sx 1000 in a view 800 wide gives a left edge of 600,
  // which ClampViewport may still move.
  ViewOrigin = {sx - ViewSize.width / 2, sy - ViewSize.height / 2};
  ClampViewport();
}

}  // namespace zk
