/*
 * Turns the world into a map image and a separate node image, in memory or as files in a folder,
 * and reads them back. Writing runs kMapSectionWriters in order through the shared save stream.
 * Reading clears the world, dispatches each section by its keyword, resolves the queued unit
 * references and then rebuilds what is derived, in that order. When a read fails, the world is
 * cleared again, the old stream mode comes back and the error goes on to the caller. Fixups,
 * report and node source are globals, so only one read may run at a time.
 */
#include "engine/session/SMapState.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>

#include "engine/foundation/SaveStream.h"
#include "engine/foundation/UGameState.h"
#include "engine/session/SMapKeywords.h"
#include "engine/session/SMapSections.h"
#include "engine/session/SMapEffectSections.h"
#include "engine/session/SMapSideSections.h"
#include "engine/session/SMapUnitSection.h"
#include "engine/session/SSessionRecords.h"
#include "engine/session/SMapValues.h"
#include "engine/world/GameInit.h"
#include "engine/world/UBases.h"
#include "engine/world/UMoveData.h"
#include "engine/world/USight.h"
#include "engine/world/USpecialHexes.h"
#include "engine/world/UTerrain.h"
#include "engine/world/U_Map.h"
#include "engine/world/UWorldState.h"
#include "engine/world/U_Map.h"

namespace zk {

// When set, a read puts the explored flags back as the hexes section gave them, after the units'
// sight has been worked out.
bool MapReadKeepsExplored = false;

// Emptied at the start of each read and left standing after a failure, so it then shows how far
// the read got.
TMapReadReport LastMapRead;
// True only while a read rebuilds derived data, after MapLoadingFlag has been dropped.
bool MapLoadingAfterLoad = false;

namespace {

// The hexes' explored flags as the file gave them, while a read keeps them.
std::vector<uint8_t> ExploredAsRead;

// An open unit reference: the id read and the pointer that will receive the unit. The place must
// keep its address until ResolveUnitFixups, so a container holding such pointers must not move its
// elements in the meantime.
struct TUnitFixup {
  int32_t id;
  pjednotka* place;
  std::string at;  // the place in the file
};
std::vector<TUnitFixup> MapStateFixups;

// Where the reader finds the node file that "EXTERNAL_NODES" names.
std::function<bool(const std::string& name, std::vector<uint8_t>& bytes)> MapStateNodesSource;

// ---- the sections in the order they are written ------------------------------------------------

void WriteExternalNodesSection() {
  // Only the name goes into the map file; the node bytes travel on their own, in TMapImage or in a
  // second file.
  SaveWriteKeyword(kw::EXTERNAL_NODES);
  WriteMapStr(kNodesFileName);
  SaveNewLine();
}

// Screen sectors are rebuilt after loading; the section only names a file that nobody writes.
void WriteExternalSectorsSection() {
  SaveWriteKeyword(kw::EXTERNAL_SECTORS);
  WriteMapStr(kSectorsFileName);
  SaveNewLine();
}

using TSectionWriter = void (*)();
// The order matters on loading too, since sections are read as they come: reading the node file
// needs CurrentMap, so its name has to follow the sections that set up the map.
const TSectionWriter kMapSectionWriters[] = {
    WriteMainDefinitionsSection, WriteHexesSection,        WriteExternalNodesSection,
    WriteEnvironmentSection,     WriteExternalSectorsSection, WriteAttitudesSection,
    WriteTechsSection,           WriteRestrictsSection,    WriteObjectivesSection,
    WriteSpecsSection,           WriteBasesSection,        WriteSightSourcesSection,
    WriteAttacksSection,         WriteRandomsSection,      WriteUnitsSection,
    WriteDeadBodiesSection,      WriteFogObjectsSection,   WriteProjectilesSection,
    WriteExplosionSlotsSection,  WriteGroundSpotsSection,  WriteLapserSection,
    WriteLaserSection,           WriteUserInterfaceSection,
    WriteCommandersSection,      WriteDebriefingSection,   WriteAreasSection,
};

// ---- the sections the reader takes ------------------------------------------------------------

// A node file is named by the map file; only a plain name beside the map is followed.
bool IsPlainMapFileName(const std::string& name) {
  // "n.dat" passes, while "sub/n.dat", "..", or a name with a colon does not.
  if (name.empty() || name == "." || name == "..") return false;
  return name.find_first_of("/\\:") == std::string::npos;
}

// A name that is refused or not found is no error: the load goes on and nodesLoaded is simply not
// set.
void ReadExternalNodesSection() {
  const std::string name = LoadReadStr();
  std::vector<uint8_t> bytes;
  if (IsPlainMapFileName(name) && MapStateNodesSource && MapStateNodesSource(name, bytes))
    LastMapRead.nodesLoaded = ReadNodesBytes(bytes);
}

void ReadExternalSectorsSection() {
  LoadingStatusHook(427, {});
  // The name is not used, but it must be read to reach the next keyword.
  LoadReadStr();
}

using TSectionReader = void (*)();
struct TMapSectionEntry {
  int keyword;
  TSectionReader read;
};
// Also holds entries for old forms that no writer above produces, such as the plain mission
// objectives. The order here is free, as the lookup goes by keyword.
const TMapSectionEntry kMapSectionReaders[] = {
    {kw::MAIN_DEFINITIONS, ReadMainDefinitionsSection},
    {kw::HEXES, ReadHexesSection},
    {kw::NODES, ReadOldNodesSection},
    {kw::ENVIROMENT, ReadEnvironmentSection},
    {kw::RANDOMS, ReadRandomsSection},
    {kw::AREAS, ReadAreasSection},
    {kw::SPECS, ReadSpecsSection},
    {kw::ATTACKS, ReadAttacksSection},
    {kw::ATTITUDES, ReadAttitudesSection},
    {kw::TECHS, ReadTechsSection},
    {kw::RESTRICTS, ReadRestrictsSection},
    {kw::MISSION_OBJECTIVES_FULL, ReadObjectivesSection},
    {kw::MISSION_OBJECTIVES, ReadOldObjectivesSection},
    {kw::BASES, ReadBasesSection},
    {kw::SEE_AREA, ReadSightSourcesSection},
    {kw::USER_INTERFACE, ReadUserInterfaceSection},
    {kw::MC_COMMANDS, ReadCommandersSection},
    {kw::DEBRIEFING, ReadDebriefingSection},
    {kw::NEW_UNITS, ReadUnitsSection},
    {kw::COLDMEAT, ReadDeadBodiesSection},
    {kw::FOGOBJ, ReadFogObjectsSection},
    {kw::MISSILES, ReadProjectilesSection},
    {kw::EXPLOSIONS, ReadExplosionSlotsSection},
    {kw::CRATERS_NEW, ReadGroundSpotsSection},
    {kw::CRATERS, ReadOldCratersSection},
    {kw::LAPSER_EFECTS, ReadLapserSection},
    {kw::LASER_EFECTS, ReadLaserSection},
    {kw::EXTERNAL_NODES, ReadExternalNodesSection},
    {kw::EXTERNAL_SECTORS, ReadExternalSectorsSection},
};

void ReadAllSections() {
  for (;;) {
    const int k = LoadReadKeyword();
    if (k == kw::END_MARKER) return;
    // The old unit section cannot be read any more: it counts as a word that is no keyword.
    if (k == kw::UNITS || k == UnknownKeywordCode || k > LastMapKeyword) RaiseUnknownKeyword();
    const auto* e = std::find_if(std::begin(kMapSectionReaders), std::end(kMapSectionReaders),
                                 [k](const TMapSectionEntry& s) { return s.keyword == k; });
    // The word is a valid keyword but opens no section, for instance one that belongs inside a
    // section, so it gets a different error from an unknown word.
    if (e == std::end(kMapSectionReaders)) RaiseUnexpectedKeyword(k);
    // Every section comes once: a second one would replace records that references already
    // point into.
    if (std::find(LastMapRead.sections.begin(), LastMapRead.sections.end(), k) != LastMapRead.sections.end())
      RaiseUnexpectedKeyword(k);
    // Noted before the section is read, so that after a failure the report ends with the section
    // at fault.
    LastMapRead.sections.push_back(k);
    e->read();
    // Placing the units that follow draws their sight, which explores hexes.
    if (k == kw::HEXES && MapReadKeepsExplored && CurrentMap) {
      ExploredAsRead.clear();
      ForEachMapHex([](int x, int y) { ExploredAsRead.push_back(HexAt(x, y).explored); });
    }
  }
}

// Runs after the last section because a reference may name a unit that comes later in the file. An
// unknown id leaves a null pointer and an entry in the report; id 0 stands for no unit and is
// passed over in silence.
void ResolveUnitFixups() {
  for (const TUnitFixup& f : MapStateFixups) {
    *f.place = UnitById(f.id);
    if (!*f.place && f.id != 0)
      LastMapRead.skipped.push_back("unit reference " + std::to_string(f.id) + " names no unit " + f.at);
  }
  MapStateFixups.clear();
  MapStateFixups.shrink_to_fit();
}

// What the file does not store is derived again.
void RebuildWorldAfterLoad() {
  // Only the low byte is taken: 0x0103 gives 3. Without a player side of 1 to 8 the value stays as
  // it was read.
  if (LocalPlayerSide >= 1 && LocalPlayerSide <= 8)
    MapValues.playerFogSide = MapValues.fogSides[LocalPlayerSide] & 0xFF;
  MapLoadingFlag = false;
  MapLoadingAfterLoad = true;
  if (!CurrentMap) return;
  // The units come first, because the steps after them work from the units.
  RebuildUnitsAfterLoad();
  RecomputeMapMoveData();
  // Base membership, power and sight are derived from the units.
  RecomputeBasePower(0);
  RecomputeAllSight();
  if (MapReadKeepsExplored && !ExploredAsRead.empty()) {
    size_t i = 0;
    // Walks the hexes in the same way as when the flags were gathered, so the running index alone
    // matches each flag to its hex.
    ForEachMapHex([&i](int x, int y) {
      if (i < ExploredAsRead.size()) HexAt(x, y).explored = ExploredAsRead[i++];
    });
  }
  ExploredAsRead.clear();
}

// The common path of both read functions. The old stream mode is remembered first and restored on
// success and on failure, as the stream is shared with other code.
void RunMapRead(const std::vector<uint8_t>& bytes, bool binary, const std::string& name) {
  const bool oldMode = GetSaveStream().BinaryMode;
  ClearMapState();
  LastMapRead = TMapReadReport{};
  MapStateFixups.clear();
  SetSaveBinaryMode(binary);
  LoadStreamOpenBuffer(bytes, name);
  MapLoadingFlag = true;
  try {
    // The inner block gives other exceptions a position in the file through LoadError, while an
    // EReadException passes unchanged. The outer block cleans up after both.
    try {
      ReadAllSections();
      ResolveUnitFixups();
      RebuildWorldAfterLoad();
    } catch (const EReadException&) {
      throw;
    } catch (const std::exception& e) {
      // Range and size faults of the world model get the position in the file as well.
      LoadError(e.what());
    }
  } catch (...) {
    // The fixups point into records that ClearMapState is about to reset, so they are dropped
    // first.
    MapStateFixups.clear();
    LoadStreamClose();
    ClearMapState();
    MapLoadingAfterLoad = false;
    SetSaveBinaryMode(oldMode);
    throw;
  }
  LoadStreamClose();
  MapLoadingAfterLoad = false;
  SetSaveBinaryMode(oldMode);
}

std::string PlacedMapPath(const std::string& name) {
  auto& place = GetDataFileHooks().PlaceDataFile;
  return PlainPath(place ? place(name) : name);
}

bool LoadMapFileBytes(const std::string& name, std::vector<uint8_t>& bytes) {
  std::string data;
  auto& load = GetDataFileHooks().LoadGameFile;
  // Without a hook the file is read directly from the plain path.
  const bool found = load ? load(name, data) : LoadPlainFile(PlainPath(name), data);
  if (!found) return false;
  bytes.assign(data.begin(), data.end());
  return true;
}

void WriteMapFileBytes(const std::string& name, const std::vector<uint8_t>& bytes) {
  const std::string path = PlacedMapPath(name);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw EInOutError("Cannot create file " + path);
  WriteBlockChecked(out, bytes.data(), bytes.size());
  out.close();
  // Checked again after closing, because buffered bytes are written only then and a full disk may
  // not show earlier.
  if (!out) throw EInOutError("Cannot write to file. Disk full ?");
}

// Low byte first, and only the lower 16 bits: 300 becomes 2C 01.
void PutNodeWord(std::vector<uint8_t>& out, int32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

// The eight bytes of a node that the node file keeps.
void StoreNodeBytes(const FogNodeRecord& n, uint8_t* b) {
  // The order of these bytes is the file format and must match LoadNodeBytes. Signed fields keep
  // their bit pattern: -1 is stored as 255 and read back as -1.
  b[0] = n.height;
  b[1] = static_cast<uint8_t>(n.shade);
  b[2] = static_cast<uint8_t>(n.heightOffset);
  b[3] = n.cover;
  b[4] = n.cover2;
  // The changed mark only tells the drawing what to redo; the reader drops it, so it is not kept.
  b[5] = static_cast<uint8_t>(n.flags & ~kNodeChanged);
  b[6] = n.grassColour;
  b[7] = n.gradient;
}

void LoadNodeBytes(FogNodeRecord& n, const uint8_t* b) {
  n.height = b[0];
  n.shade = static_cast<int8_t>(b[1]);
  n.heightOffset = static_cast<int8_t>(b[2]);
  n.cover = b[3];
  n.cover2 = b[4];
  n.flags = static_cast<uint8_t>(b[5] & ~kNodeChanged);
  n.grassColour = b[6];
  n.gradient = b[7];
  // The drawn copies start equal to the loaded values, so a fresh node shows no difference between
  // the two.
  n.drawnCover = n.cover;
  n.drawnCover2 = n.cover2;
  n.drawnFlags = n.flags;
}

// Needs a current map. A row whose last column lies before its first counts as empty; columns 2 to
// 5 count as four nodes.
size_t NodeGridCount() {
  size_t count = 0;
  const HexGrid* g = CurrentMap;
  for (int r = g->firstNodeRow; r <= g->lastNodeRow; ++r)
    if (g->nodeRowLastCol[r] >= g->nodeRowFirstCol[r])
      count += static_cast<size_t>(g->nodeRowLastCol[r] - g->nodeRowFirstCol[r] + 1);
  return count;
}

}  // namespace

// ---- public ---------------------------------------------------------------------------------

bool IsBinaryMapName(const std::string& name) {
  // Shorter names must leave here, as the subtraction below would wrap around.
  if (name.size() < 4) return false;
  std::string tail = name.substr(name.size() - 4);
  // The cast to unsigned char is needed because tolower is undefined for negative values. "A.BIN"
  // counts as binary as well.
  for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return tail == ".bin";
}

// Brings world, sides, session and effects back to their reset state. RunMapRead relies on it
// twice: before reading, so nothing old mixes in, and after a failure, so no half-read world
// remains.
void ClearMapState() {
  ResetWorldModel();
  ResetSpecialHexes();
  ResetBases();
  ResetMapValues();
  ResetSessionRecords();
  ResetEffectRecords();
  ResetSideRelations();
  ResetSideFlagTables();
  ResetSideSlots();
  ViewOrigin = TPointI{};
  LocalPlayerSide = 0;
}

TMapImage WriteMapImage(bool binary) {
  const bool oldMode = GetSaveStream().BinaryMode;
  SetSaveBinaryMode(binary);
  TMapImage image;
  // Runs before the first section so that the effect records are gathered when their writers need
  // them.
  if (MapEffectHooks.collect) MapEffectHooks.collect();
  SaveStreamCreateInMemory();
  try {
    for (TSectionWriter w : kMapSectionWriters) {
      w();
      // Takes the node bytes right after the hexes section; the writer list thus decides the
      // moment.
      if (w == WriteHexesSection) image.nodes = NodesFileBytes();
    }
  } catch (...) {
    SaveStreamClose();
    SetSaveBinaryMode(oldMode);
    throw;
  }
  SaveStreamClose();
  image.map = SaveStreamBytes();
  SetSaveBinaryMode(oldMode);
  return image;
}

// The node source ignores the name in the file and hands out the nodes of the image. It refers to
// the caller's image, so it must be cleared on both ways out.
void ReadMapImage(const TMapImage& image, bool binary, const std::string& name) {
  MapStateNodesSource = [&image](const std::string&, std::vector<uint8_t>& bytes) {
    if (image.nodes.empty()) return false;
    bytes = image.nodes;
    return true;
  };
  try {
    RunMapRead(image.map, binary, name);
  } catch (...) {
    MapStateNodesSource = nullptr;
    throw;
  }
  MapStateNodesSource = nullptr;
}

// The folder and the names are joined as they are, so the folder must end with its separator. The
// format follows the current mode of the save stream.
void WriteMapSections(const std::string& folder, const std::string& fileName) {
  const TMapImage image = WriteMapImage(GetSaveStream().BinaryMode);
  WriteMapFileBytes(folder + kNodesFileName, image.nodes);
  WriteMapFileBytes(folder + fileName, image.map);
}

void ReadMapSections(const std::string& folder, const std::string& fileName) {
  std::vector<uint8_t> bytes;
  // Thrown before RunMapRead clears anything, so a missing map file leaves the present world as it
  // was.
  if (!LoadMapFileBytes(folder + fileName, bytes)) throw EInOutError("Cannot open file " + folder + fileName);
  MapStateNodesSource = [&folder](const std::string& name, std::vector<uint8_t>& nodes) {
    return LoadMapFileBytes(folder + name, nodes);
  };
  try {
    RunMapRead(bytes, GetSaveStream().BinaryMode, folder + fileName);
  } catch (...) {
    MapStateNodesSource = nullptr;
    throw;
  }
  MapStateNodesSource = nullptr;
}

// Layout: a word with the signature length 12, the signature, the first and last row, then eight
// bytes per node. The head takes 2 + 12 + 2 + 2 = 18 bytes, so ten nodes give 98. Without a map
// the result is empty.
std::vector<uint8_t> NodesFileBytes() {
  std::vector<uint8_t> out;
  const HexGrid* g = CurrentMap;
  if (!g) return out;
  out.reserve(18 + 8 * NodeGridCount());
  PutNodeWord(out, 12);
  out.insert(out.end(), kNodesSignature, kNodesSignature + 12);
  PutNodeWord(out, g->firstNodeRow);
  PutNodeWord(out, g->lastNodeRow);
  uint8_t b[8];
  for (int r = g->firstNodeRow; r <= g->lastNodeRow; ++r)
    for (int c = g->nodeRowFirstCol[r]; c <= g->nodeRowLastCol[r]; ++c) {
      StoreNodeBytes(g->nodeRows[r][c], b);
      out.insert(out.end(), b, b + 8);
    }
  return out;
}

void WriteNodesFile(const std::string& folder) { WriteMapFileBytes(folder + kNodesFileName, NodesFileBytes()); }

bool ReadNodesBytes(const std::vector<uint8_t>& bytes) {
  bool ok = false;
  const HexGrid* g = CurrentMap;
  // A file that does not cover the whole node grid of the map is not this map's node file.
  if (g && bytes.size() >= 18 && (bytes[0] | (bytes[1] << 8)) == 12 &&
      std::memcmp(bytes.data() + 2, kNodesSignature, 12) == 0 &&
      bytes.size() >= 18 + 8 * NodeGridCount()) {
    const uint8_t* p = bytes.data() + 18;
    // The rows and columns come from the current map, not from the row numbers in the file, and
    // must be walked in the order NodesFileBytes uses.
    for (int r = g->firstNodeRow; r <= g->lastNodeRow; ++r)
      for (int c = g->nodeRowFirstCol[r]; c <= g->nodeRowLastCol[r]; ++c, p += 8)
        LoadNodeBytes(g->nodeRows[r][c], p);
    ok = true;
  }
  // Runs for a small-version map even when the bytes were refused.
  if (g && MapValues.smallVersion) AnalyseNodeHeights();
  return ok;
}

bool ReadNodesFile(const std::string& path) {
  std::vector<uint8_t> bytes;
  if (!LoadMapFileBytes(path, bytes)) return false;
  return ReadNodesBytes(bytes);
}

void WriteMapStr(const std::string& text) {
  // The limit counts bytes, not characters. The error quotes only the first 40 bytes.
  if (text.size() > 255) throw EInOutError("Text too long to be saved: \"" + text.substr(0, 40) + "...\"");
  SaveWriteStr(text);
}

// A null pointer is saved as 0, which ResolveUnitFixups turns back into null without a report.
void WriteUnitRef(const tclovek* u) { SaveWriteInt(u ? u->id : 0); }

void AddUnitFixup(int32_t id, pjednotka* place) {
  if (MapStateFixups.size() >= static_cast<size_t>(kMaxUnitFixups)) LoadError("Too many unit references");
  *place = nullptr;
  // The position is noted now, because by the time the reference is resolved the stream has moved
  // on.
  MapStateFixups.push_back({id, place, LoadPositionText()});
}

void ReadUnitRef(pjednotka* place) { AddUnitFixup(LoadReadInt(), place); }

// Both limits are inclusive. Readers use the result directly as an index or a count, so the check
// has to happen here.
int32_t ReadBoundedInt(int32_t lo, int32_t hi) {
  const int32_t v = LoadReadInt();
  if (v < lo || v > hi)
    LoadError("Value out of range: " + std::to_string(v) + " is not in " + std::to_string(lo) + " to " +
              std::to_string(hi));
  return v;
}

void ReportMapSkip(const std::string& what) { LastMapRead.skipped.push_back(what + " " + LoadPositionText()); }

int ReadSectionKeyword() {
  const int k = LoadReadKeyword();
  // The end marker is let through although it lies above the last keyword, so the section's own
  // reader rejects it as unexpected and not as unknown.
  if (k == UnknownKeywordCode || (k > LastMapKeyword && k != kw::END_MARKER)) RaiseUnknownKeyword();
  return k;
}

}  // namespace zk
