// Terrain analysis at map load: node heights, hex steepness and uphill directions, node shading,
// then the movement data of the whole map. Runs once per load of a mission or a save.
#pragma once

namespace zk {

void AnalyseTerrainAfterLoad();
void AnalyseNodeHeights();
void AnalyseSteepness();
void AnalyseSlopeDirections();
void AnalyseNodeShading();
// At the start of a mission: every node's negative height offset becomes 0.
void AnalyseCornerNodes();

// The lowest and highest height of the hex and its on-map neighbours.
void HexHeightRange(int x, int y, int& lo, int& hi);
// The highest height of the hex and its on-map neighbours in directions d - 1 and d.
int CornerHeight(int x, int y, int d);

}  // namespace zk
