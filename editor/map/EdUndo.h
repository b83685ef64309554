// The editor's undo and redo history of map edits: every edit of the heights, the ground kinds,
// the grass or the selection first saves the whole layer (or the selection) as it was. The undo
// list keeps the 20 newest entries; undoing moves the state it replaces onto the redo list, and
// a new edit empties the redo list. Units, environment, sources and areas are not kept; water
// levels only by the edits that lay them with the heights (a paste).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "editor/map/EdHexSets.h"

namespace zk::editor {

enum : uint8_t { kUndoHeights = 1, kUndoTerrain = 2, kUndoGrass = 3, kUndoSelection = 6 };
constexpr size_t kUndoDepth = 20;
constexpr size_t kUndoDescriptionLength = 20;

struct TUndoEntry {
  std::string description;  // at most 20 characters
  uint8_t kind = 0;
  uint8_t layerBit = 0;  // 2 heights, 4 terrain, 8 grass, 64 selection
  // Heights and terrain: the map's bounding rectangle with `onMap` naming the cells that were on
  // the map (a height of 255 is a height like any other). Grass: three bytes per corner node, with
  // the node grid's shape they were taken from. Selection: the selected hexes' rectangle.
  THexSet saved;
  std::vector<uint8_t> onMap;
  std::vector<int16_t> nodeShape;
  // A heights entry of an edit that also lays water levels: the water level of each cell of
  // `saved`, given back with the heights (empty for the others).
  std::vector<uint8_t> water;
};

// Saves the layer before an edit. `clearRedo` empties the redo list (every edit does).
void PushUndo(uint8_t kind, const std::string& description, bool clearRedo = true);
inline void PushHeightsUndo(const std::string& d, bool clearRedo = true) { PushUndo(kUndoHeights, d, clearRedo); }
inline void PushTerrainUndo(const std::string& d, bool clearRedo = true) { PushUndo(kUndoTerrain, d, clearRedo); }
inline void PushGrassUndo(const std::string& d, bool clearRedo = true) { PushUndo(kUndoGrass, d, clearRedo); }
inline void PushSelectionUndo(const std::string& d, bool clearRedo = true) { PushUndo(kUndoSelection, d, clearRedo); }
// A heights entry that keeps the water levels too, for an edit that writes both.
void PushHeightsAndWaterUndo(const std::string& description);

// Edit > Undo and Edit > Redo: false when the list is empty (or its newest entry no longer fits
// the map: a grass entry of another node grid is dropped).
bool UndoLast();
bool RedoLast();
size_t UndoCount();
size_t RedoCount();
// The newest entries (null when none).
const TUndoEntry* UndoTail();
const TUndoEntry* RedoHead();
void ClearUndoHistory();

// Whether the map was edited since it was last saved or opened (MarkMapSaved): an entry pushed,
// undone or redone, or an edit of the tools that keeps no entry (NoteMapEdited, a placed unit).
bool MapEditedSinceSave();
void NoteMapEdited();
void MarkMapSaved();

// The captions of the Edit menu's two items: "&Undo " and the newest entry's description, or
// "&Undo" alone when there is nothing to undo.
std::string UndoItemCaption();
std::string RedoItemCaption();

// What follows a restore: the terrain analysis after heights and terrain, the nodes' redraw after
// grass, the outline after the selection; then the world view is redrawn.
void RefreshAfterRestore(uint8_t kind);

}  // namespace zk::editor
