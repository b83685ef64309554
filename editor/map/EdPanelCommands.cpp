/*
 * Carries out panel commands on the open map: height and grass edits over the selected hexes,
 * recalculation of sight, fog and screen sectors, and the text rows that describe one hex. The
 * edits change map records in place and then call the refresh functions for what depends on them.
 * Without a loaded map every command returns with nothing done. TrampleSelectionGrass records an
 * undo step and then hands over to GrassBrushOverSelection, which records none itself.
 */
#include "editor/map/EdPanelCommands.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "editor/map/EdDrawing.h"
#include "editor/map/EdGrass.h"
#include "editor/map/EdHexSets.h"
#include "editor/map/EdMapView.h"
#include "editor/map/EdTools.h"
#include "editor/map/EdUndo.h"
#include "editor/map/EdWorld.h"
#include "engine/behaviour/TTaskNode.h"
#include "engine/behaviour/USearchContext.h"
#include "engine/foundation/SRound.h"
#include "engine/graphics/Geometry.h"
#include "engine/render/UFogNodes.h"
#include "engine/render/UGroundLayer.h"
#include "engine/render/UScreenSectors.h"
#include "engine/world/UHexGeometry.h"
#include "engine/world/UMoveData.h"
#include "engine/world/USight.h"
#include "engine/world/UUnitTable.h"
#include "engine/world/U_Map.h"

namespace zk::editor {

namespace {

template <typename F>
void ForEachSelected(F&& f) {
  ForEachMapHex([&f](int c, int r) {
    if (IsHexSelected(c, r)) f(c, r);
  });
}

// The nodes of the selected hexes (each once), as node column and row.
std::vector<std::pair<int, int>> SelectedGrassNodes() {
  std::vector<std::pair<int, int>> nodes;
  ForEachSelected([&nodes](int c, int r) {
    int nx = 0, ny = 0;
    HexToNodeXY(c, r, nx, ny);
    // Slots 0 to 6 are the hex's seven nodes. Neighbouring hexes can yield the same node, and
    // positions where NodeAt finds none are left out, so callers may look up each returned node
    // without a null test.
    for (int slot = 0; slot < 7; ++slot)
      if (NodeAt(nx + HexDX[slot], ny + HexDY[slot])) nodes.emplace_back(nx + HexDX[slot], ny + HexDY[slot]);
  });
  // unique only drops adjacent duplicates, so the sort must come first. GrassBrushOverSelection
  // also relies on this order for its binary search.
  std::sort(nodes.begin(), nodes.end());
  nodes.erase(std::unique(nodes.begin(), nodes.end()), nodes.end());
  return nodes;
}

}  // namespace

void StepSelectionHeights(int delta) {
  if (!CurrentMap) return;
  ForEachSelected([delta](int c, int r) {
    HexRecord& h = HexAt(c, r);
    // Computed as int and clamped before narrowing: 250 plus 10 gives 255 instead of wrapping to
    // 4. A clamped step isn't reversible, as stepping back by 10 then gives 245.
    h.height = uint8_t(std::clamp(int(h.height) + delta, 0, 255));
  });
  RefreshAfterHeightEdit();
  RebuildGround();
  InvalidateWorldView();
}

// Each selected node in turn is the brush's centre, and the brush acts on the selected nodes
// around it. A node is therefore changed once for every centre that reaches it, and the effects
// add up within one call. Returns false when nothing was touched.
bool GrassBrushOverSelection() {
  if (!CurrentMap) return false;
  const TGrassBrushSettings& s = GrassBrush();
  const std::vector<TGrassMixEntry>& mix = GrassBrushComposition();
  const std::vector<std::pair<int, int>> nodes = SelectedGrassNodes();
  if (nodes.empty()) return false;
  // The brush reaches the nodes within its radius: 14 pixels a node column, 12 a node row (and
  // 6 more a column away).
  const int reachColumns = s.radius / 14 + 1;
  bool changed = false;
  for (const auto& [col, row] : nodes) {
    int cx = 0, cy = 0;
    NodeToScreenPos(col, row, cx, cy);
    for (int dc = -reachColumns; dc <= reachColumns; ++dc) {
      // The rows grow with the column distance because of the 6-pixel shift. With radius 30,
      // reachColumns is 3, and two columns away reachRows is (30 + 12) / 12 + 2 = 5. This box only
      // limits the search; GrassBrushValue decides which nodes count.
      const int reachRows = (s.radius + 6 * std::abs(dc)) / 12 + 2;
      for (int dr = -reachRows; dr <= reachRows; ++dr) {
        const int mc = col + dc, mr = row + dr;
        FogNodeRecord* n = NodeAt(mc, mr);
        // Keeps the brush inside the selection, even where its radius extends past the edge.
        if (!n || !std::binary_search(nodes.begin(), nodes.end(), std::make_pair(mc, mr))) continue;
        int mx = 0, my = 0;
        NodeToScreenPos(mc, mr, mx, my);
        double v = 0;
        if (!GrassBrushValue(s, double(cx - mx), double(cy - my), v)) continue;
        switch (s.change) {
          case 0:
            AddNodeGrass(mc, mr, RoundHalfEven(v), mix.empty() ? s.grassType : DrawCompositionType(mix));
            break;
          case 1:
            // Rises by one per centre up to 3, so overlapping centres can take a node to the limit
            // in a single call.
            if (n->heightOffset < 3) ++n->heightOffset;
            n->flags |= kNodeChanged;
            break;
          default:
            // The type sits in the upper four bits and the lower four are kept: cover 0x25 with
            // type 7 becomes 0x75. The clamp keeps the type within its four bits.
            n->cover = uint8_t((n->cover & 0x0F) | (std::clamp(s.grassType, 0, 15) << 4));
            n->flags |= kNodeChanged;
            break;
        }
        changed = true;
      }
    }
  }
  if (changed) RefreshAfterGrassEdit();
  return changed;
}

void TrampleSelectionGrass() {
  if (!CurrentMap) return;
  // Must come before the first change, so that the undo step holds the grass as it was.
  PushGrassUndo("Remove grass");
  for (const auto& [col, row] : SelectedGrassNodes()) {
    FogNodeRecord* n = NodeAt(col, row);
    SetNodeCoverHeight(*n, 0);
    n->flags |= kNodeChanged;
    RefreshFogNode(col, row);
  }
  RefreshAfterGrassEdit();
  // Runs after the clearing, so the brush starts from nodes whose cover height is zero.
  GrassBrushOverSelection();
}

void ResetLineOfSight() {
  if (!CurrentMap) return;
  RecomputeAllSight();
  InvalidateWorldView();
}

void ResetFogOfWarCommand() {
  if (!CurrentMap) return;
  ResetFogOfWar();
  InvalidateWorldView();
}

void ResetFogGrass() {
  if (!CurrentMap) return;
  RefreshFogDisplay();
  InvalidateWorldView();
}

void UpdateHexes() {
  if (!CurrentMap) return;
  RebuildScreenSectors();
  InvalidateWorldView();
}

void RecountFogMask() {
  if (!CurrentMap) return;
  BuildFogShapes();
  InvalidateFogMasks();
  InvalidateWorldView();
}

// Returns label and value pairs, or no rows for a hex outside the map. The goal rows are present
// for every map hex, with empty values off the search grid; the later rows need a unit, and the
// last one a task.
std::vector<std::pair<std::string, std::string>> HexInfoRows(int c, int r) {
  std::vector<std::pair<std::string, std::string>> rows;
  if (!CurrentMap || IsHexOutsideMap(c, r)) return rows;
  rows.emplace_back("X,Y", std::to_string(c) + ", " + std::to_string(r));
  const SearchContext& search = TheSearchContext;
  const bool onGrid = IsOnSearchGrid(c, r);
  rows.emplace_back("Goals1", onGrid ? std::to_string(search.goalMarks[SearchCellIndex(c, r)]) : "");
  std::string goals;
  // onGrid is part of the loop condition so that no index is computed for a hex off the search
  // grid.
  for (int h = 0; onGrid && h < kSearchHeadings; ++h)
    goals += std::to_string(search.goalMarks[VehicleStateIndex(c, r, h)]) + " ";
  rows.emplace_back("Goals7", goals);
  if (const tclovek* u = HexAt(c, r).unit) {
    std::string unsuitable;
    for (int i = 0; i < 9; ++i) unsuitable += std::to_string(u->unsuitable[i]) + " ";
    rows.emplace_back("Nevh.cile", unsuitable);
    if (const TTaskNode* t = u->tasks) {
      std::string task = TaskCodeName(char(t->code)) + ": cx:" + std::to_string(t->x) + ",cy:" + std::to_string(t->y);
      if (t->target) task += "  ocx:" + std::to_string(t->target->x) + ",ocy:" + std::to_string(t->target->y);
      rows.emplace_back("Task", task);
    }
  }
  return rows;
}

}  // namespace zk::editor
