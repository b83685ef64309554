/*
 * Carries out the editor's commands on terrain, water, grass, sources, obstacles and units, for
 * one hex or for the selection. A selection command usually pushes an undo step, changes the
 * selected hexes, recomputes what depends on them and invalidates the view; the single-hex ones
 * leave the redraw to their caller. Units are removed through DestroyUnitInEditor, which first
 * drops the editor's own references to them. Refusals meant for the user go through
 * ShowErrorMessage, which also keeps the text for LastEditorError.
 */
#include "editor/map/EdMapOps.h"

#include <algorithm>
#include <random>

#include "editor/map/EdClipboard.h"
#include "editor/map/EdDrawing.h"
#include "editor/map/EdHexSets.h"
#include "editor/map/EdUndo.h"
#include "editor/map/EdUnitTab.h"
#include "editor/map/EdWorld.h"
#include "engine/world/UCreation.h"
#include "engine/world/UDestroy.h"
#include "engine/world/UHexGeometry.h"
#include "engine/world/UMoveData.h"
#include "engine/world/USpecialHexes.h"
#include "engine/world/U_Map.h"

namespace zk::editor {

std::function<void()> UnitsChangedHook;
std::function<void(const std::string&)> ShowErrorMessageHook;
// The greatest depth of water over the ground that still gives ground 5 in CorrectWaterAndTerrain;
// deeper water gives 4.
int WaterDepthLimit = 8;

namespace {

std::string& LastError() {
  static std::string e;
  return e;
}

bool AnySelected() {
  bool any = false;
  ForEachMapHex([&any](int c, int r) { any = any || IsHexSelected(c, r); });
  return any;
}

template <typename F>
void ForEachSelectedHex(F&& f) {
  ForEachMapHex([&f](int c, int r) {
    if (IsHexSelected(c, r)) f(c, r);
  });
}


// Clears both cover bytes completely, unlike RemoveGrassAtHex, which keeps their upper bits. A
// slot without a node is skipped, so callers can work right at the map's edge.
void ClearGrassSlot(int c, int r, int slot) {
  int nx = 0, ny = 0;
  HexToNodeXY(c, r, nx, ny);
  if (FogNodeRecord* n = NodeAt(nx + HexDX[slot], ny + HexDY[slot])) {
    n->cover = 0;
    n->cover2 = 0;
    n->flags |= kNodeChanged;
  }
}

}  // namespace

TEditorUnitRefs& EditorUnitRefs() {
  static TEditorUnitRefs refs;
  return refs;
}

const std::string& LastEditorError() { return LastError(); }

void ShowErrorMessage(const std::string& text) {
  LastError() = text;
  if (ShowErrorMessageHook) ShowErrorMessageHook(text);
}

// Returns a copy of the pointers, table first and crates after, so that callers can destroy units
// while walking it. An entry may be gone by the time it is reached; check it with EditorUnitExists
// before reading it.
std::vector<pjednotka> EditorUnits() {
  std::vector<pjednotka> units;
  for (int32_t id = 1; id <= UnitCount; ++id)
    if (UnitTable[id]) units.push_back(UnitTable[id]);
  for (const TCrateNode* n = CrateList; n; n = n->next)
    if (n->unit) units.push_back(n->unit);
  return units;
}

bool EditorUnitExists(const tclovek* unit) {
  // By the pointer alone: a unit that is gone must not be read.
  if (!unit) return false;
  for (int32_t id = 1; id <= UnitCount; ++id)
    if (UnitTable[id] == unit) return true;
  for (const TCrateNode* n = CrateList; n; n = n->next)
    if (n->unit == unit) return true;
  return false;
}

// Whatever compares or reads the unit has to come before destroy_unit, since the pointer must not
// be used afterwards.
void DestroyUnitInEditor(pjednotka unit) {
  if (!unit) return;
  TEditorUnitRefs& refs = EditorUnitRefs();
  if (refs.marked == unit) refs.marked = nullptr;
  if (refs.edited == unit) refs.edited = nullptr;
  // The Units page's Modify must not act on a unit already gone.
  if (unit->id != 0 && UnitEdit().editedId == unit->id) CancelUnitEdit();
  ForgetClipboardUnit(unit);
  destroy_unit(unit, false, true);
}

void ApplyTerraforming() {
  AnalyseTerrainAfterHeightEdit();
  InvalidateWorldView();
}

void RaiseSelectionWater() {
  // Stops at 255; without the limit the byte would wrap to 0 and the hex would fall dry.
  ForEachSelectedHex([](int c, int r) { SetHexWaterLevel(c, r, uint8_t(std::min(255, HexWaterLevel(c, r) + 1))); });
  InvalidateWorldView();
}

void BulldozeSelection() {
  // Above any height a byte can hold, so it is still 256 after the loop only when nothing was
  // selected.
  int lowest = 256;
  ForEachSelectedHex([&lowest](int c, int r) {
    lowest = std::min(lowest, int(HexAt(c, r).height));
    HexAt(c, r).ground = 1;
  });
  PushHeightsUndo("Bulldozer selection");
  if (lowest > 255) return;
  // Levels down, never up: heights 12, 9 and 15 all become 9. The height analysis and the redraw
  // are not done here; ApplyTerraforming does both.
  ForEachSelectedHex([lowest](int c, int r) { HexAt(c, r).height = uint8_t(lowest); });
}

void SetSelectionTerrain(int ground) {
  // Checked before the undo step is pushed, so a refused value leaves no step behind.
  if (ground < 1 || ground > 255) return;
  PushTerrainUndo("Change Terrain Value");
  ForEachSelectedHex([ground](int c, int r) { HexAt(c, r).ground = uint8_t(ground); });
  // Ground 5 is a water ground, so the water level goes up by one as well, and by one more on each
  // repeat.
  if (ground == 5) RaiseSelectionWater();
  AnalyseTerrainAfterEdit();
  InvalidateWorldView();
}

bool CreateSource(int c, int r, int kind) {
  if (!CurrentMap || !HexOnMap(c, r)) return false;
  HexRecord& h = HexAt(c, r);
  if (h.specialHex != 0) {
    ShowErrorMessage("Can't create source on another source !");
    return false;
  }
  if (h.unit) {
    ShowErrorMessage("Can't create source on unit ! Create source first,\r\n if you want to build a drilling tower or a mine.");
    return false;
  }
  // The hex's mark is one byte: the table holds as many sources as marks can name.
  const int limit = std::min(kMaxSpecialHexes, kMaxMarkedSpecialHexes);
  if (SpecialHexCount >= limit) {
    ShowErrorMessage("Too many sources! Maxspecs " + std::to_string(limit));
    return false;
  }
  // Entries are numbered from 1, because a mark of 0 on a hex means it has no source.
  SpecialHexEntry& e = SpecialHexes[++SpecialHexCount];
  e = SpecialHexEntry{};
  e.x = c;
  e.y = r;
  e.kind = uint8_t(kind);
  h.specialHex = uint8_t(SpecialHexCount);
  return true;
}

// Only building kinds 29 and 30 need a source. One of the same kind up to 4 hexes away is enough;
// at distance 5 a new one is made. CreateSource refuses a hex with a unit on it, so this has to
// run before the building is placed.
void CreateSourceForMine(int buildingKind, int c, int r) {
  const int kind = buildingKind == 29 ? kSpecialOil : buildingKind == 30 ? kSpecialSiberite : 0;
  if (!kind) return;
  for (int i = 1; i <= SpecialHexCount; ++i)
    if (SpecialHexes[i].kind == kind && HexDistance(c, r, SpecialHexes[i].x, SpecialHexes[i].y) < 5) return;
  CreateSource(c, r, kind);
}

// Moves the later entries down by one and renumbers their hexes' marks. Deleting source 2 of 4
// turns 3 and 4 into 2 and 3, so an index above n that a caller kept is no longer valid.
void DeleteSpecialHex(int c, int r, int n) {
  if (n < 1 || n > SpecialHexCount) return;
  for (int i = n; i < SpecialHexCount; ++i) SpecialHexes[i] = SpecialHexes[i + 1];
  SpecialHexes[SpecialHexCount] = SpecialHexEntry{};
  // The coordinates are copies, so this clears the right hex even when the caller read them from
  // the entry just overwritten.
  if (HexOnMap(c, r)) HexAt(c, r).specialHex = 0;
  --SpecialHexCount;
  for (int j = 1; j <= SpecialHexCount; ++j) {
    const SpecialHexEntry& e = SpecialHexes[j];
    if (HexOnMap(e.x, e.y) && HexAt(e.x, e.y).specialHex != 0) HexAt(e.x, e.y).specialHex = uint8_t(j);
  }
}

bool DeleteUnitAtHex(int c, int r) {
  const bool done = CurrentMap && HexOnMap(c, r) && HexAt(c, r).unit;
  if (done) DestroyUnitInEditor(HexAt(c, r).unit);
  if (UnitsChangedHook) UnitsChangedHook();
  return done;
}

bool DeleteEnvironmentAtHex(int c, int r) {
  if (!CurrentMap || !HexOnMap(c, r) || !HexAt(c, r).environment) return false;
  ObstacleRecord* o = HexAt(c, r).environment;
  // The position is read before the obstacle is destroyed. The recomputing centres on the
  // obstacle's own hex, which need not be the one given.
  const int ox = o->x, oy = o->y;
  DestroyObstacle(o);
  RecomputeBlockFlagsInSquare(ox, oy, 3);
  RecomputeMoveDataInSquare(ox, oy, 3);
  return true;
}

bool RemoveGrassAtHex(int c, int r) {
  if (!CurrentMap || !HexOnMap(c, r)) return false;
  int nx = 0, ny = 0;
  HexToNodeXY(c, r, nx, ny);
  for (int slot = 0; slot < 7; ++slot)
    if (FogNodeRecord* n = NodeAt(nx + HexDX[slot], ny + HexDY[slot])) {
      // Clears the low four bits of one byte and the low three of the other: 0xA7 becomes 0xA0 and
      // 0x2D becomes 0x28.
      n->cover &= 0xF0;
      n->cover2 &= 0xF8;
      n->flags |= kNodeChanged;
    }
  return true;
}

bool DeleteWaterAtHex(int c, int r) {
  if (!CurrentMap || !HexOnMap(c, r)) return false;
  HexRecord& h = HexAt(c, r);
  // Other grounds stay as they are, but the water level is cleared whatever the ground.
  if (h.ground == 4 || h.ground == 5) h.ground = 1;
  SetHexWaterLevel(c, r, 0);
  return true;
}

bool DeleteSourceAtHex(int c, int r) {
  if (!CurrentMap || !HexOnMap(c, r) || HexAt(c, r).specialHex == 0) return false;
  DeleteSpecialHex(c, r, HexAt(c, r).specialHex);
  // DeleteSpecialHex returns early for a number beyond the table; the hex still loses its mark
  // here.
  HexAt(c, r).specialHex = 0;
  return true;
}

void DeleteUnitsOfSelection() {
  ForEachSelectedHex([](int c, int r) {
    if (CurrentMap && HexAt(c, r).unit) DestroyUnitInEditor(HexAt(c, r).unit);
  });
  if (UnitsChangedHook) UnitsChangedHook();
  InvalidateWorldView();
}

void DeleteEnvironmentOfSelection() {
  ForEachSelectedHex([](int c, int r) { DeleteEnvironmentAtHex(c, r); });
  InvalidateWorldView();
}

void RemoveGrassOfSelection() {
  PushGrassUndo("Remove grass");
  ForEachSelectedHex([](int c, int r) {
    RemoveGrassAtHex(c, r);
    // Corner nodes are shared with the neighbouring hexes, so their move data is recomputed too.
    RecomputeMoveDataAround(c, r, 1);
  });
  InvalidateWorldView();
}

void DeleteWaterOfSelection() {
  PushTerrainUndo("Remove water terrain");
  ForEachSelectedHex([](int c, int r) { DeleteWaterAtHex(c, r); });
  AnalyseTerrainAfterEdit();
  InvalidateWorldView();
}

void CorrectWaterAndTerrain() {
  // With nothing selected the whole map is corrected.
  const bool onlySelected = AnySelected();
  ForEachMapHex([onlySelected](int c, int r) {
    if (onlySelected && !IsHexSelected(c, r)) return;
    HexRecord& h = HexAt(c, r);
    if (HexWaterLevel(c, r) < h.height) SetHexWaterLevel(c, r, 0);
    const int water = HexWaterLevel(c, r);
    // With the limit at 8 and a height of 10, water at 19 is 9 deep and gives 4, while 18 gives 5.
    // Water level with the ground changes nothing.
    if (h.height < water) h.ground = water - h.height > WaterDepthLimit ? 4 : 5;
  });
  AnalyseTerrainAfterEdit();
  InvalidateWorldView();
}

void RemoveBorderGrass() {
  const HexGrid* g = CurrentMap;
  if (!g) return;
  for (int c = g->firstCol[g->firstRow]; c <= g->lastCol[g->firstRow]; ++c) {
    if (!HexOnMap(c, g->firstRow)) continue;
    for (int slot : {0, 1, 6}) {
      ClearGrassSlot(c, g->firstRow, slot);
      // The top edge is cleared two rows deep, the second row shifted one column to the right.
      ClearGrassSlot(c + 1, g->firstRow + 1, slot);
    }
  }
  for (int c = g->firstCol[g->lastRow]; c <= g->lastCol[g->lastRow]; ++c)
    if (HexOnMap(c, g->lastRow))
      for (int slot : {3, 2, 6}) ClearGrassSlot(c, g->lastRow, slot);
  for (int r = g->firstRow; r <= g->lastRow; ++r) {
    if (HexOnMap(g->firstCol[r], r))
      for (int slot : {5, 4, 6}) ClearGrassSlot(g->firstCol[r], r, slot);
    if (HexOnMap(g->lastCol[r], r))
      for (int slot : {1, 2, 6}) ClearGrassSlot(g->lastCol[r], r, slot);
  }
  InvalidateWorldView();
}

void SetSelectionUnreachable(bool unreachable) {
  ForEachSelectedHex([unreachable](int c, int r) {
    HexAt(c, r).blocked = unreachable ? 1 : 0;
    RecomputeMoveDataInSquare(c, r, 1);
  });
  InvalidateWorldView();
}

int GiveRandomFaces(uint64_t clockSeed) {
  std::mt19937_64 gen(clockSeed);
  std::uniform_int_distribution<int32_t> seeds(0, 2147483646);
  int given = 0;
  for (int id = 1; id <= UnitCount; ++id) {
    pjednotka u = UnitTable[id];
    // Units skipped here draw no number, so they don't shift the faces of the others. The same
    // seed and units give the same seeds again.
    if (!IsPersonUnit(u) || u->person.portraitMode == 1) continue;
    RemakePersonFace(u, seeds(gen));
    ++given;
  }
  InvalidateWorldView();
  return given;
}

int RemoveUnitsMatching(const TRemoveUnitsFilter& f) {
  int removed = 0;
  for (pjednotka u : EditorUnits()) {
    if (!EditorUnitExists(u)) continue;
    // Item 0 stands for every side and the others are one above the side number: item 3 matches
    // side 2.
    if (f.sideItem != 0 && f.sideItem != u->side + 1) continue;
    // Units with a nation above 3 have no entry in the filter and pass this test.
    if (u->nation <= 3 && !f.nations[u->nation]) continue;
    if (f.typeItem != 0 && f.typeItem != u->kind) continue;
    DestroyUnitInEditor(u);
    ++removed;
  }
  // After a deletion the next source has moved into slot i, so i advances only when the entry
  // stays. Removed sources are not part of the returned count.
  for (int i = 1; i <= SpecialHexCount;) {
    const SpecialHexEntry& e = SpecialHexes[i];
    if ((e.kind == kSpecialOil && f.oil) || (e.kind == kSpecialSiberite && f.siberite))
      DeleteSpecialHex(e.x, e.y, i);
    else
      ++i;
  }
  if (UnitsChangedHook) UnitsChangedHook();
  InvalidateWorldView();
  return removed;
}

// Sources stay on the map; only units from the table and the crates go.
int RemoveAllUnits() {
  int removed = 0;
  for (pjednotka u : EditorUnits())
    if (EditorUnitExists(u)) DestroyUnitInEditor(u), ++removed;
  if (UnitsChangedHook) UnitsChangedHook();
  InvalidateWorldView();
  return removed;
}

}  // namespace zk::editor
