// The map-state file: the whole state of a world in one file of sections, in the text form
// ("map.txt") or the binary form ("map.bin") of the save stream, with the fog corner nodes in
// "nodes.bin" beside it. This module fixes the framing: the order in which the sections are
// written, the sections the reader takes, the unit references resolved after reading and what is
// rebuilt after loading. The sections themselves live in the SMap*Sections modules.
//
// Every fault of a file (a word that is no keyword, a keyword a section does not take, a value out
// of range, a file that ends early) raises EReadException with the line or the byte position; the
// reader then leaves no half-read world behind: the world is cleared before the error goes on.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/world/UUnitTable.h"

namespace zk {

constexpr int kMaxUnitFixups = 10000;
constexpr const char* kNodesFileName = "nodes.bin";
constexpr const char* kSectorsFileName = "sectors.bin";
constexpr const char* kNodesSignature = "VySvOdT1T2Oj";

// ---- the two forms in memory -----------------------------------------------------------------

struct TMapImage {
  std::vector<uint8_t> map;    // the map-state file
  std::vector<uint8_t> nodes;  // its "nodes.bin"
};

// What a read met, for the tools.
struct TMapReadReport {
  std::vector<int> sections;  // the keyword of every section in the order read
  bool nodesLoaded = false;
  // What the reader passed over as the file format has it (a unit or an environment element whose
  // creation test fails, a unit reference that names no unit), each with its place in the file.
  std::vector<std::string> skipped;
};
extern TMapReadReport LastMapRead;

// True for a name that ends in ".bin" (any case): such a file is in the binary form.
bool IsBinaryMapName(const std::string& name);

// While set, a read keeps the hexes' explored flags as the file has them: a saved game's world.
// Otherwise (a mission's map) drawing the units' sight anew at loading explores what they see.
extern bool MapReadKeepsExplored;

// Writes the current world in the given form.
TMapImage WriteMapImage(bool binary);
// Reads a world from the image into the cleared world and rebuilds what is derived from it.
void ReadMapImage(const TMapImage& image, bool binary, const std::string& name = "map");

// ---- files -----------------------------------------------------------------------------------

// Writes folder + fileName in the current form of the save stream and "nodes.bin" in the folder.
// EInOutError when a file cannot be written ("Cannot write to file. Disk full ?").
void WriteMapSections(const std::string& folder, const std::string& fileName);
// Reads folder + fileName (through the archive set) in the current form of the save stream.
void ReadMapSections(const std::string& folder, const std::string& fileName);
void WriteNodesFile(const std::string& folder);
// False (the nodes keep their values) when the file is missing or not a node file.
bool ReadNodesFile(const std::string& path);

// The node file of the current map as bytes, and its reading from bytes.
std::vector<uint8_t> NodesFileBytes();
bool ReadNodesBytes(const std::vector<uint8_t>& bytes);

// ---- for the section readers and writers -------------------------------------------------------

// A string value; one longer than 255 characters is refused (EInOutError) rather than cut short.
void WriteMapStr(const std::string& text);
// A unit reference: the identifier, 0 for none.
void WriteUnitRef(const tclovek* u);
// Reads an identifier and records that *place receives the unit once the whole file is read.
// More than kMaxUnitFixups references are a load error.
void ReadUnitRef(pjednotka* place);
void AddUnitFixup(int32_t id, pjednotka* place);
// The last nation a unit may have: nations 1 to 3 (0 none) have their rows in the rule tables.
constexpr int32_t kLastNation = 3;
// Reads a count or an index and checks it against lo..hi ("Value out of range" otherwise).
int32_t ReadBoundedInt(int32_t lo, int32_t hi);
// The latest tick a map-state file may give: the counter still has 2^27 ticks to go.
constexpr int32_t kMaxMapTick = INT32_MAX - (1 << 27);
// Records in LastMapRead that the reader passed over something, with the place in the file.
void ReportMapSkip(const std::string& what);
// Reads the next keyword; the end of the data inside a section is a load error.
int ReadSectionKeyword();

// True while a file is being read, and while the world is rebuilt after reading.
extern bool MapLoadingAfterLoad;

// Clears everything a map-state file fills: the world model, special hexes and the map values.
void ClearMapState();

}  // namespace zk
