/*
 * Keeps undo and redo as full snapshots of one layer each, not as lists of changes. An edit pushes
 * a snapshot before it writes; undo and redo pop an entry, snapshot the present state of the same
 * kind onto the other list, write the entry back and refresh what depends on it. Both lists sit in
 * one shared history and always work on the current map. A separate counter of edits, compared
 * with its value at the last save, tells whether the map has unsaved changes.
 */
#include "editor/map/EdUndo.h"

#include <deque>

#include "editor/map/EdDrawing.h"
#include "editor/map/EdSelection.h"
#include "editor/map/EdTerrainRegion.h"
#include "editor/map/EdWorld.h"
#include "engine/world/UHexGeometry.h"
#include "engine/world/UMoveData.h"
#include "engine/world/U_Map.h"

namespace zk::editor {
namespace {

struct THistory {
  std::deque<TUndoEntry> undo;  // oldest first
  std::vector<TUndoEntry> redo;  // top last
};
THistory& History() {
  static THistory h;
  return h;
}

// Each bit is 1 shifted left by the kind, so selection, kind 6, gives 64. The 0 for other values
// is what Known uses to turn them away.
uint8_t LayerBit(uint8_t kind) {
  switch (kind) {
    case kUndoHeights: return 2;
    case kUndoTerrain: return 4;
    case kUndoGrass: return 8;
    case kUndoSelection: return 64;
    default: return 0;
  }
}

// Lists the first and last node row, then the first and last column of each row, so three rows
// give 8 numbers. Equal lists mean the same node grid; without a map the list is empty.
std::vector<int16_t> NodeShape() {
  std::vector<int16_t> s;
  const HexGrid* g = CurrentMap;
  if (!g) return s;
  s.push_back(g->firstNodeRow);
  s.push_back(g->lastNodeRow);
  for (int r = g->firstNodeRow; r <= g->lastNodeRow; ++r) {
    s.push_back(g->nodeRowFirstCol[r]);
    s.push_back(g->nodeRowLastCol[r]);
  }
  return s;
}

// The layer's snapshot (CaptureHeights / CaptureTerrain: 255 for a cell off the map) with the
// cells that were on the map, so that a hex of the value 255 comes back too.
void SaveLayer(TUndoEntry& e, bool heights) {
  if (!CurrentMap) return;
  e.saved = heights ? CaptureHeights() : CaptureTerrain();
  const THexSet& s = e.saved;
  e.onMap.assign(s.cells.size(), 0);
  for (int r = 0; r < s.height; ++r)
    for (int c = 0; c < s.width; ++c) e.onMap[size_t(r) * size_t(s.width) + size_t(c)] = HexOnMap(c, r) ? 1 : 0;
}

// Needs the saved layer in place first, because its size and row order set those of the water
// levels.
void SaveWater(TUndoEntry& e) {
  const THexSet& s = e.saved;
  e.water.assign(s.cells.size(), 0);
  for (int r = 0; r < s.height; ++r)
    for (int c = 0; c < s.width; ++c) e.water[size_t(r) * size_t(s.width) + size_t(c)] = HexWaterLevel(c, r);
}

void RestoreWater(const TUndoEntry& e) {
  const THexSet& s = e.saved;
  // Entries without water levels have an empty list and end here, so Restore can call this for
  // every heights entry.
  if (e.water.size() != s.cells.size()) return;
  for (int r = 0; r < s.height; ++r)
    for (int c = 0; c < s.width; ++c) {
      const size_t at = size_t(r) * size_t(s.width) + size_t(c);
      if (e.onMap[at] && HexOnMap(c, r)) SetHexWaterLevel(c, r, e.water[at]);
    }
}

// Works in two passes: the general restore first, then the on-map cells it skipped because 255
// also stands for a cell off the map.
void RestoreLayer(const TUndoEntry& e, bool heights) {
  const THexSet& s = e.saved;
  if (heights)
    RestoreHeights(s);
  else
    RestoreTerrain(s);
  // The restores leave out the value 255, which a hex on the map may have had.
  for (int r = 0; r < s.height; ++r)
    for (int c = 0; c < s.width; ++c) {
      const size_t at = size_t(r) * size_t(s.width) + size_t(c);
      if (at < e.onMap.size() && e.onMap[at] && s.cells[at] == 255 && HexOnMap(c, r)) {
        if (heights)
          HexAt(c, r).height = 255;
        else
          HexAt(c, r).ground = 255;
      }
    }
}

// Reads the map as it is now, so it has to run before the change it protects against. Descriptions
// longer than 20 characters are cut, not refused.
TUndoEntry Take(uint8_t kind, const std::string& description, bool withWater = false) {
  TUndoEntry e;
  e.description = description.substr(0, kUndoDescriptionLength);
  e.kind = kind;
  e.layerBit = LayerBit(kind);
  switch (kind) {
    case kUndoHeights:
      SaveLayer(e, true);
      if (withWater) SaveWater(e);
      break;
    case kUndoTerrain: SaveLayer(e, false); break;
    case kUndoGrass:
      e.saved = CaptureNodeGrass();
      e.nodeShape = NodeShape();
      break;
    case kUndoSelection: e.saved = CaptureSelection(); break;
    default: break;
  }
  return e;
}

// False when the entry no longer fits the map (a grass entry of another node grid).
bool Fits(const TUndoEntry& e) { return e.kind != kUndoGrass || e.nodeShape == NodeShape(); }

void Restore(const TUndoEntry& e) {
  switch (e.kind) {
    case kUndoHeights:
      RestoreLayer(e, true);
      RestoreWater(e);
      break;
    case kUndoTerrain: RestoreLayer(e, false); break;
    case kUndoGrass: RestoreNodeGrass(e.saved); break;
    case kUndoSelection: ApplyToSelection(e.saved); break;
    default: break;
  }
}

bool Known(uint8_t kind) { return LayerBit(kind) != 0; }

// Runs after a push, so a 21st entry drops the oldest one.
void Trim() {
  auto& undo = History().undo;
  while (undo.size() > kUndoDepth) undo.pop_front();
}

// Edits counted since the program started, and their count at the last save.
uint64_t& MapEdits() {
  static uint64_t n = 0;
  return n;
}
uint64_t& SavedMapEdits() {
  static uint64_t n = 0;
  return n;
}

}  // namespace

// Undo and redo raise the count as well, so undoing back to the saved state still reads as edited.
bool MapEditedSinceSave() { return MapEdits() != SavedMapEdits(); }
void NoteMapEdited() { ++MapEdits(); }
void MarkMapSaved() { SavedMapEdits() = MapEdits(); }

namespace {

// The snapshot comes first and the caller edits afterwards. Without a map or with an unknown kind
// nothing happens, and the redo list survives. Selection entries count as map edits too.
void Push(uint8_t kind, const std::string& description, bool clearRedo, bool withWater) {
  if (!CurrentMap || !Known(kind)) return;
  History().undo.push_back(Take(kind, description, withWater));
  if (clearRedo) History().redo.clear();
  Trim();
  NoteMapEdited();
}

}  // namespace

void PushUndo(uint8_t kind, const std::string& description, bool clearRedo) {
  Push(kind, description, clearRedo, false);
}
void PushHeightsAndWaterUndo(const std::string& description) { Push(kUndoHeights, description, true, true); }

bool UndoLast() {
  auto& h = History();
  while (!h.undo.empty() && !Fits(h.undo.back())) h.undo.pop_back();
  if (h.undo.empty() || !CurrentMap) return false;
  // The entry is moved out before the pop, which destroys the slot it sat in.
  TUndoEntry e = std::move(h.undo.back());
  h.undo.pop_back();
  // Must precede Restore, which overwrites the state that redo has to bring back. If the entry
  // held water levels, the present ones are saved too, so a redone paste gets back both heights
  // and water.
  h.redo.push_back(Take(e.kind, e.description, !e.water.empty()));
  Restore(e);
  RefreshAfterRestore(e.kind);
  NoteMapEdited();
  return true;
}

bool RedoLast() {
  auto& h = History();
  while (!h.redo.empty() && !Fits(h.redo.back())) h.redo.pop_back();
  if (h.redo.empty() || !CurrentMap) return false;
  TUndoEntry e = std::move(h.redo.back());
  h.redo.pop_back();
  // Goes straight to the list instead of through Push, which could empty the redo list and lose
  // the remaining steps.
  h.undo.push_back(Take(e.kind, e.description, !e.water.empty()));
  Trim();
  Restore(e);
  RefreshAfterRestore(e.kind);
  NoteMapEdited();
  return true;
}

size_t UndoCount() { return History().undo.size(); }
size_t RedoCount() { return History().redo.size(); }
// These point into the lists themselves, so use them before the next push, undo, redo or clear.
const TUndoEntry* UndoTail() { return History().undo.empty() ? nullptr : &History().undo.back(); }
const TUndoEntry* RedoHead() { return History().redo.empty() ? nullptr : &History().redo.back(); }

// Leaves the edit counts alone: a map with unsaved changes still reads as edited afterwards.
void ClearUndoHistory() {
  History().undo.clear();
  History().redo.clear();
}

// With a lasso as the newest entry this gives "&Undo Lasso".
std::string UndoItemCaption() { return UndoTail() ? "&Undo " + UndoTail()->description : "&Undo"; }
std::string RedoItemCaption() { return RedoHead() ? "&Redo " + RedoHead()->description : "&Redo"; }

// Restored heights take the same route as ground kinds and not the height-edit analysis, which
// levels heights. A grass snapshot covers the whole node grid, so movement is recomputed for the
// whole map. An unknown kind only redraws.
void RefreshAfterRestore(uint8_t kind) {
  switch (kind) {
    case kUndoHeights:
    case kUndoTerrain:
      // The whole map, as the game analyses it at load: undoing every edit gives the map's
      // analysis back as it was.
      ForgetAnalysedTerrain();
      AnalyseTerrainAfterEdit();
      break;
    case kUndoGrass: RecomputeMapMoveData(); break;
    case kUndoSelection: UpdateSelectionOutline(); break;
    default: break;
  }
  InvalidateWorldView();
}

}  // namespace zk::editor
