// The commands of the selection panel that change heights and grass of the selected hexes, and
// the Modify and View commands that recompute the map's derived data (sight, fog of war, the
// nodes' fog drawing, the screen sectors, the fog shapes of the corner nodes). None of them pushes
// an undo entry unless said.
#pragma once
#include <string>
#include <utility>
#include <vector>

namespace zk::editor {

// Every selected hex one step higher (delta 1, 255 stays) or lower (delta -1, 0 stays); the
// heights are then levelled, the terrain analysed and the world redrawn.
void StepSelectionHeights(int delta);
// The Grass page's brush with its "Change:" kind applied, growing, centred on every grass node of
// the selected hexes; only the selected hexes' nodes change. True when a node changed.
bool GrassBrushOverSelection();
// Undo entry "Remove grass"; the grass of the seven nodes of every selected hex trampled to 0;
// then the brush as GrassBrushOverSelection.
void TrampleSelectionGrass();

// Modify > Reset LoS: every side's sight counted again from its units.
void ResetLineOfSight();
// Modify > Reset FoW: the fog of war back to its start (nothing explored but what is seen now).
void ResetFogOfWarCommand();
// Modify > Reset FoW grass: every corner node's grass and fog drawn again.
void ResetFogGrass();
// Modify > Update hexes: the screen sectors and their hex lists made again.
void UpdateHexes();
// View > Fog recount mask: every corner node's fog shape counted again from the heights.
void RecountFogMask();

// The hex information window's rows (name, value) for a hex on the map: "X,Y"; "Goals1" (the
// people's goal mark of the hex); "Goals7" (the vehicles' marks, one a heading); with a unit on
// the hex "Nevh.cile" (its nine unsuitability entries) and, with a head task, "Task" (its name,
// place and target's place). Empty for a hex outside the map.
std::vector<std::pair<std::string, std::string>> HexInfoRows(int column, int row);

}  // namespace zk::editor
