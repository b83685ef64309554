// Terrain analysis at map load: node heights, hex steepness and uphill directions, node shading,
// then the movement data of the whole map. Runs once per load of a mission or a save.
#pragma once
#include <cstdint>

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
// The first look at a sloped hex's uphill direction: flags[l] := 1 for each neighbour l one
// steepness above it whose opposite side does not rise over it. When exactly one does, the hex
// faces it. (The remaining hexes take the commonest direction of their neighbours.)
void MarkSlopeDirectionCandidates(int x, int y, uint8_t flags[6]);
// One round for a hex whose slope has no direction yet: each sloped neighbour with a direction adds
// a vote for it to `votes`, and the hex takes the first direction with the most votes (at least 2).
// True when it took one.
bool TakeSlopeDirectionFromNeighbours(int x, int y, uint8_t votes[6]);
// A steepness above 6 is counted as 6, the direction kept.
void CapSlopeSteepness(int x, int y);

}  // namespace zk
