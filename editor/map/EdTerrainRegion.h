// The terrain analysis of the editor's edits: the heights and grounds as last analysed are kept
// beside the map, and after an edit only the hexes around what changed are analysed again (node
// heights, steepness, slope directions, shading and the movement data). The first edit of a map
// analyses it whole. The game analyses a loaded map whole, so what the editor keeps is its view.
#pragma once

namespace zk::editor {

// Analyses the hexes near every height or ground that changed since the last call.
void AnalyseTerrainChanges();
// The next call analyses the whole map.
void ForgetAnalysedTerrain();

}  // namespace zk::editor
