// The sections of the map-state file that carry the map itself: the main definitions, the hexes,
// the old text form of the corner nodes, the environment elements, the random streams with the
// wind, the map areas, the special hexes with the battle flags, and the scheduled hits. Each
// writer writes its section with its keyword; each reader is called after its keyword was read.
#pragma once
#include <string>

namespace zk {

void WriteMainDefinitionsSection();
void ReadMainDefinitionsSection();
void WriteHexesSection();
void ReadHexesSection();
void ReadOldNodesSection();
void WriteEnvironmentSection();
void ReadEnvironmentSection();
void WriteRandomsSection();
void ReadRandomsSection();
void WriteAreasSection();
void ReadAreasSection();
void WriteSpecsSection();
void ReadSpecsSection();
void WriteAttacksSection();
void ReadAttacksSection();

// The packed hex string of a hex, as the hex section writes it.
std::string PackedHexText(int x, int y);

}  // namespace zk
