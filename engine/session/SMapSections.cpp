/*
 * Writes the map file's sections for size and settings, hexes, environment objects, random seeds
 * and wind, areas, special hexes, battle flags and attacks, and reads them back into the same
 * global state. A writer puts out an opening keyword, its records and a closing keyword. Its
 * reader starts after the opening keyword and loops over records until the closing one, raising an
 * error on a keyword it does not know. The size must come before hex or node rows, because these
 * go straight into CurrentMap. References to units are settled after the whole file is read.
 * Writer and reader of a section must change together, since values are told apart by their order
 * alone.
 */
#include "engine/session/SMapSections.h"

#include <algorithm>

#include "engine/foundation/SaveStream.h"
#include "engine/foundation/UGameState.h"
#include "engine/foundation/URandom.h"
#include "engine/session/SMapKeywords.h"
#include "engine/session/SMapState.h"
#include "engine/session/SMapValues.h"
#include "engine/world/GameInit.h"
#include "engine/world/RuleTables.h"
#include "engine/world/UAreas.h"
#include "engine/world/UDestroy.h"
#include "engine/world/UExplosions.h"
#include "engine/world/UHexGeometry.h"
#include "engine/world/UPlacement.h"
#include "engine/world/USight.h"
#include "engine/world/USpecialHexes.h"
#include "engine/world/UTerrain.h"
#include "engine/world/U_Map.h"

namespace zk {

namespace map_sections {

// Called by the row readers before they touch the grid, so that a file whose rows come before its
// SIZE record ends in a load error and not in a null CurrentMap being used.
void RequireMap() {
  if (!CurrentMap) LoadError("Map size not defined");
}

// Both sizes are inclusive counts, so columns 0 to 79 give 80. The width is taken from row 0
// alone, though other rows have their own first and last column. CurrentMap must exist.
int MapWidth() { return CurrentMap->lastCol[0] - CurrentMap->firstCol[0] + 1; }
int MapHeight() { return CurrentMap->lastRow - CurrentMap->firstRow + 1; }

// A stored name that is used to find a file: only a plain name is kept.
std::string PlainFileNameOrEmpty(const std::string& name) {
  // A separator, a colon or two dots in a row anywhere drop the whole name: "maps/a" and "a..b"
  // both become empty, while "a.b" is kept. The caller then stores an empty name, which the writer
  // treats as no image at all.
  if (name.find_first_of("/\\:") != std::string::npos || name.find("..") != std::string::npos) return {};
  return name;
}

// A row record "LINE" row, first, last: the row must be one of the grid's and the columns must lie
// inside it.
void ReadRowRange(int loRow, int hiRow, const int16_t* firstCols, const int16_t* lastCols, int& row,
                  int& first, int& last) {
  // The row is checked first because it then indexes the two column tables. The last column may be
  // one less than the first, which stands for an empty row: first 5 and last 4 pass, and the
  // caller's loop from 5 to 4 reads nothing.
  row = ReadBoundedInt(loRow, hiRow);
  first = ReadBoundedInt(firstCols[row], lastCols[row]);
  last = ReadBoundedInt(first - 1, lastCols[row]);
}

}  // namespace map_sections

using namespace map_sections;

// ---- MAIN_DEFINITIONS ----------------------------------------------------------------------------

void WriteMainDefinitionsSection() {
  // Optional records are left out when they hold nothing, and the reader's reset supplies their
  // empty state again. The size goes first, since later sections need the map it creates.
  SaveWriteKeywordLine(kw::MAIN_DEFINITIONS);
  SaveIndent();
  if (CurrentMap) {
    SaveWriteKeyword(kw::SIZE);
    SaveWriteInt(MapWidth());
    SaveWriteInt(MapHeight());
    SaveNewLine();
  }
  SaveWriteKeyword(kw::TICK);
  SaveWriteInt(MapValues.tick);
  SaveNewLine();
  SaveWriteKeyword(kw::PLAYER_NUMBER);
  SaveWriteInt(LocalPlayerSide);
  SaveNewLine();
  // The fog of war as the game runs it (a script may have switched it since the map was read).
  SaveWriteKeyword(kw::FOG_TYPE);
  // The reader passes this number through FogModeOfType, so the mode written here has to be one
  // which that function turns back into the same mode.
  SaveWriteInt(fogOff);
  SaveNewLine();
  SaveWriteKeyword(kw::FOGSIDES);
  for (int s = 1; s <= 8; ++s) SaveWriteInt(MapValues.fogSides[s]);
  SaveNewLine();
  if (!MapValues.animGround.empty()) {
    SaveWriteKeyword(kw::ANIMGROUND);
    // The count goes ahead of the items because the reader loops by it and then takes exactly one
    // keyword as the closing one.
    SaveWriteInt(static_cast<int32_t>(MapValues.animGround.size()));
    SaveNewLine();
    SaveIndent();
    for (const TAnimGroundItem& a : MapValues.animGround) {
      SaveWriteInt(a.slot);
      WriteMapStr(a.pictures);
      SaveWriteInt(a.x);
      SaveWriteInt(a.y);
      SaveNewLine();
    }
    SaveUnindent();
    SaveWriteKeywordLine(kw::END_OF_ANIMGROUND);
  }
  if (MapValues.mouseTexts) SaveWriteKeywordLine(kw::MOUSE_TEXTS);
  if (!MapValues.groundImage.empty()) {
    SaveWriteKeyword(kw::MAP_GBI);
    WriteMapStr(MapValues.groundImage);
    SaveNewLine();
  }
  SaveWriteKeyword(kw::MUCHY_RECT);
  // With the flies switched off the rectangle is written as zeros, but the record itself stays, as
  // the reader takes a full set of numbers after the keyword.
  for (int32_t v : MapValues.fliesRect) SaveWriteInt(FliesOn() ? v : 0);
  SaveNewLine();
  SaveWriteKeyword(kw::EAGLES);
  SaveWriteInt(MapValues.birds[0]);
  SaveWriteInt(MapValues.birds[1]);
  SaveNewLine();
  SaveWriteKeyword(kw::WAVES);
  SaveWriteInt(MapValues.waves);
  SaveNewLine();
  SaveWriteKeyword(kw::WATER_COLORS);
  SaveWriteHex(MapValues.waterColour, 4);
  SaveWriteInt(MapValues.waterValue2);
  SaveWriteHex(MapValues.waterColour2, 6);
  SaveWriteInt(MapValues.waterValue3);
  SaveWriteHex(MapValues.waterColour3, 6);
  SaveNewLine();
  SaveUnindent();
  SaveWriteKeywordLine(kw::END_OF_MAIN_DEFINITIONS);
}

void ReadMainDefinitionsSection() {
  // These values are put back to their defaults before the first record, so that a file without
  // one of the keywords does not inherit the setting of the map loaded before it. A new optional
  // record needs its reset here too.
  LocalPlayerSide = 0;
  MapValues.mouseTexts = false;
  MapValues.groundImage.clear();
  MapValues.groundBitmap.clear();
  MapValues.waterImage.clear();
  MapValues.waves = 0;
  MapValues.fogType = 0;
  fogOff = 0;
  MapValues.waterColour = ColourRef(96, 232, 232);
  MapValues.waterColour2 = MapValues.waterColour3 = ColourRef(208, 224, 255);
  MapValues.waterValue2 = MapValues.waterValue3 = 3;
  std::fill(std::begin(MapValues.fliesRect), std::end(MapValues.fliesRect), 0);
  MapValues.animGround.clear();
  MapValues.smallVersion = false;
  for (;;) {
    const int k = ReadSectionKeyword();
    switch (k) {
      case kw::END_OF_MAIN_DEFINITIONS: return;
      case kw::SIZE: {
        const int32_t w = LoadReadInt();
        const int32_t h = LoadReadInt();
        if (!IsMapSizeAllowed(w, h)) LoadError("Map too large");
        // Everything read after the first size lies on that map: a second size is refused.
        if (CurrentMap) RaiseUnexpectedKeyword(kw::SIZE);
        CreateHexMap(w, h);
        break;
      }
      // A game goes on for a long time from the tick of its file: one near the counter's end
      // would wrap it.
      case kw::TICK: MapValues.tick = ReadBoundedInt(0, kMaxMapTick); break;
      case kw::PLAYER_NUMBER: LocalPlayerSide = ReadBoundedInt(0, 8); break;
      case kw::FOG_TYPE:
        // The map's fog type is the game's fog of war from here on.
        MapValues.fogType = LoadReadInt();
        // Both values are set together: the type as the file gave it, and the mode the game runs
        // with. Without the second, the fog would stay at the 0 set at the start of this reader.
        fogOff = FogModeOfType(MapValues.fogType);
        break;
      case kw::FOGSIDES:
        for (int s = 1; s <= 8; ++s) MapValues.fogSides[s] = LoadReadInt();
        break;
      case kw::ANIMGROUND: {
        const int32_t n = ReadBoundedInt(0, kAnimGroundSlots);
        MapValues.animGround.clear();
        for (int32_t i = 0; i < n; ++i) {
          TAnimGroundItem a;
          a.slot = ReadBoundedInt(0, kAnimGroundSlots - 1);
          a.pictures = LoadReadStr();
          a.x = LoadReadInt();
          a.y = LoadReadInt();
          // A slot is kept once. If slot 3 comes twice, the second record replaces the first in
          // its place in the list, so the list never grows past the number of slots.
          auto same = std::find_if(MapValues.animGround.begin(), MapValues.animGround.end(),
                                   [&a](const TAnimGroundItem& b) { return b.slot == a.slot; });
          if (same != MapValues.animGround.end())
            *same = a;
          else
            MapValues.animGround.push_back(a);
        }
        ReadSectionKeyword();  // the closing keyword
        break;
      }
      case kw::MOUSE_TEXTS: MapValues.mouseTexts = true; break;
      case kw::MAP_GBI:
        LoadingStatusHook(424, {});
        // The name comes from the file and is later used to find an image, so it goes through the
        // plain-name check before it is stored.
        MapValues.groundImage = PlainFileNameOrEmpty(LoadReadStr());
        break;
      case kw::MUCHY_RECT:
        for (int32_t& v : MapValues.fliesRect) v = LoadReadInt();
        break;
      case kw::EAGLES:
        // The wanted bird count and the percentage of birds of the second kind.
        MapValues.birds[0] = ReadBoundedInt(0, 50);
        MapValues.birds[1] = ReadBoundedInt(0, 100);
        break;
      // Larger counts are cut down here and do not stop the load: 80 becomes 50. The bird values
      // above are refused instead when out of range.
      case kw::WAVES: MapValues.waves = std::min<int32_t>(LoadReadInt(), 50); break;
      case kw::WATER_COLORS:
        MapValues.waterColour = LoadReadHex();
        MapValues.waterValue2 = LoadReadInt();
        MapValues.waterColour2 = LoadReadHex();
        MapValues.waterValue3 = LoadReadInt();
        MapValues.waterColour3 = LoadReadHex();
        break;
      // From here on several keywords are accepted without keeping their values. Their arguments
      // must still be read, or the next keyword read would land on a leftover number or string.
      case kw::IS_LAKE: break;
      case kw::GRASS_COLOR: LoadReadHex(); break;
      case kw::GROUND_BMP:
        LoadingStatusHook(424, {});
        LoadReadStr();
        MapValues.groundBitmap.clear();
        break;
      case kw::WATER_BINIMAGE:
        LoadReadStr();
        MapValues.waterImage.clear();
        break;
      case kw::WATERFALL:
        LoadReadInt();
        LoadReadInt();
        break;
      case kw::SMALL_VERSION: MapValues.smallVersion = true; break;
      default: RaiseUnexpectedKeyword(k);
    }
  }
}

// ---- HEXES -----------------------------------------------------------------------------------

std::string PackedHexText(int x, int y) {
  // Builds the text of one hex in the shared pack buffer, leaving out fields that hold their usual
  // value. Zone 3 and height 2 with the rest as usual give just a 't' pair with 3 and a 'v' pair
  // with 2. Zone and ground are usually 1, the others 0. The comparisons must agree with what a
  // newly created grid holds, because the reader does not touch a field whose letter is absent.
  const HexRecord& h = HexAt(x, y);
  PackBufClear();
  if (h.zone != 1) PackBufAddPair('t', h.zone);
  if (h.ground != 1) PackBufAddPair('r', h.ground);
  if (h.height != 0) PackBufAddPair('v', h.height);
  if (h.slope != 0) PackBufAddPair('s', h.slope);
  if (h.coverHeight != 0) PackBufAddPair('h', h.coverHeight);
  if (h.explored != 0) PackBufAddPair('f', h.explored);
  if (h.blocked != 0) PackBufAddPair('u', h.blocked);
  if (h.keptFlag > 0) PackBufAddChar('S');
  return GetSaveStream().PackBuffer;
}

void WriteHexesSection() {
  SaveWriteKeywordLine(kw::HEXES);
  const HexGrid* g = CurrentMap;
  if (g) {
    SaveIndent();
    for (int y = g->firstRow; y <= g->lastRow; ++y) {
      SaveWriteKeyword(kw::LINE);
      SaveWriteInt(y);
      SaveWriteInt(g->firstCol[y]);
      SaveWriteInt(g->lastCol[y]);
      SaveNewLine();
      SaveIndent();
      for (int x = g->firstCol[y]; x <= g->lastCol[y]; ++x) {
        // The returned text is not used: the call is made for what it leaves in the pack buffer,
        // which the flush then writes. A hex with nothing to say is flushed as well, since hexes
        // are told apart by their place in the row.
        PackedHexText(x, y);
        PackBufFlush();
      }
      SaveNewLine();
      SaveUnindent();
    }
    SaveUnindent();
  }
  SaveWriteKeywordLine(kw::END_OF_HEXES);
}

namespace map_sections {

// Packed numbers are cut to a byte here, so a field wider than 8 bits cannot be read through this
// helper.
uint8_t DigitByte() { return static_cast<uint8_t>(PackBufReadDigit()); }

// Letters may come in any order, and the last one wins if repeated. The letters must match those
// of PackedHexText, upper and lower case being different keys: 's' carries a number, while 'S' is
// a bare flag.
void ReadPackedHex(HexRecord& h) {
  PackBufLoad();
  while (!PackBufAtEnd()) {
    switch (PackBufNextChar()) {
      case 't': h.zone = DigitByte(); break;
      case 'r': h.ground = DigitByte(); break;
      case 'v': h.height = DigitByte(); break;
      case 's': h.slope = DigitByte(); break;
      case 'h': h.coverHeight = DigitByte(); break;
      case 'f': h.explored = DigitByte(); break;
      case 'u': h.blocked = DigitByte(); break;
      case 'S': h.keptFlag = 1; break;
      // The number is read and dropped, so that its digits are not taken for the next key. An
      // unknown letter skips just itself.
      case 'p': PackBufReadDigit(); break;
      default: break;
    }
  }
}

// The same scheme as for hexes with its own letters: 'v' and 't' mean other fields here than in
// ReadPackedHex. The shade and height offset are signed, so a stored byte of 255 comes back as -1.
void ReadPackedNode(FogNodeRecord& n) {
  PackBufLoad();
  while (!PackBufAtEnd()) {
    switch (PackBufNextChar()) {
      case 'v': n.height = DigitByte(); break;
      case 'c': n.shade = static_cast<int8_t>(DigitByte()); break;
      case 'h': n.heightOffset = static_cast<int8_t>(DigitByte()); break;
      // The drawn cover is set along with the real one, so that a loaded node starts with both in
      // agreement.
      case 't': n.cover = n.drawnCover = DigitByte(); break;
      // The two top bits are forced on whatever the file holds: a stored 5 becomes 0xC5, which is
      // 197.
      case '~': n.cover2 = n.drawnCover2 = static_cast<uint8_t>(DigitByte() | 0xC0); break;
      // The changed bit is dropped, so a node does not come out of the file marked as changed; the
      // other flag bits are kept.
      case 'o': n.flags = static_cast<uint8_t>(DigitByte() & ~kNodeChanged); break;
      case 'x': n.worldValue = DigitByte(); break;
      default: break;
    }
  }
}

}  // namespace map_sections

// Rows may come in any order, and a row that is missing leaves its hexes as the grid has them. The
// map is checked at each row and not at the start, so an empty section passes without a map.
void ReadHexesSection() {
  for (;;) {
    const int k = ReadSectionKeyword();
    if (k == kw::END_OF_HEXES) return;
    if (k != kw::LINE) RaiseUnexpectedKeyword(k);
    RequireMap();
    const HexGrid* g = CurrentMap;
    int row, first, last;
    ReadRowRange(g->firstRow, g->lastRow, g->firstCol, g->lastCol, row, first, last);
    for (int x = first; x <= last; ++x) ReadPackedHex(HexAt(x, row));
  }
}

void ReadOldNodesSection() {
  for (;;) {
    const int k = ReadSectionKeyword();
    if (k == kw::END_OF_NODES) return;
    if (k != kw::LINE) RaiseUnexpectedKeyword(k);
    RequireMap();
    const HexGrid* g = CurrentMap;
    int row, first, last;
    // Nodes have a grid of their own, so the range is checked against the node rows and columns
    // and not against those of the hexes.
    ReadRowRange(g->firstNodeRow, g->lastNodeRow, g->nodeRowFirstCol, g->nodeRowLastCol, row, first, last);
    for (int c = first; c <= last; ++c) ReadPackedNode(g->nodeRows[row][c]);
  }
}

// ---- ENVIROMENT ------------------------------------------------------------------------------

void WriteEnvironmentSection() {
  SaveWriteKeywordLine(kw::ENVIROMENT);
  SaveIndent();
  int sets = 0;
  // Finds the highest set number in use. Gaps below it are written with an empty name: names at 1
  // and 4 give four SET records.
  for (int n = 1; n <= 100; ++n)
    if (!defenviroments.setNames[n].empty()) sets = n;
  for (int n = 1; n <= sets; ++n) {
    SaveWriteKeyword(kw::SET);
    SaveWriteInt(n);
    WriteMapStr(defenviroments.setNames[n]);
    SaveNewLine();
  }
  ForEachMapHex([](int x, int y) {
    const HexRecord& h = HexAt(x, y);
    const ObstacleRecord* o = h.environment;
    // An object can be referred to by more than one hex, so it is written just from the hex that
    // matches its own position. Without that test a large object would be saved once for each such
    // hex and created again as often on load.
    if (!o || !(h.occupancy & kBodyObjectHex) || o->x != x || o->y != y) return;
    SaveWriteKeyword(kw::ON_HEX);
    SaveWriteInt(x);
    SaveWriteInt(y);
    SaveNewLine();
    SaveIndent();
    PackBufClear();
    PackBufAddPair('s', o->type);
    PackBufAddPair('i', o->variant);
    PackBufFlush();
    SaveNewLine();
    SaveUnindent();
  });
  SaveUnindent();
  SaveWriteKeywordLine(kw::END_OF_ENVIROMENT);
}

void ReadEnvironmentSection() {
  for (;;) {
    const int k = ReadSectionKeyword();
    switch (k) {
      case kw::END_OF_ENVIROMENT: return;
      case kw::SET:
        // The set number and name are read to get past them and then dropped; objects find their
        // set by the number in their own record.
        LoadReadInt();
        LoadReadStr();
        break;
      case kw::ON_HEX: {
        TEnvironmentCreate rec;
        rec.x = LoadReadInt();
        rec.y = LoadReadInt();
        PackBufLoad();
        while (!PackBufAtEnd()) {
          switch (PackBufNextChar()) {
            case 's': rec.set = DigitByte(); break;
            // Two letters lead to the same field, so a record with either one gives the element.
            // The writer uses 'i'.
            case 'i':
            case 'c': rec.element = DigitByte(); break;
            case 'o': PackBufReadDigit(); break;
            default: break;
          }
        }
        // An object that fails the creation test is tried once more as element 1 of set 1 at the
        // same place. The test is then repeated, because the place itself may be what failed; in
        // that case the object is reported and skipped, and the load goes on.
        if (!CanCreateEnvironment(rec)) {
          rec.set = 1;
          rec.element = 1;
        }
        if (CanCreateEnvironment(rec))
          CreateObstacle(rec);
        else
          ReportMapSkip("environment element at " + std::to_string(rec.x) + "," + std::to_string(rec.y) +
                        " not created: its creation test failed");
        break;
      }
      case kw::TREE: LoadReadStr(); break;
      default: RaiseUnexpectedKeyword(k);
    }
  }
}

// ---- RANDOMS ---------------------------------------------------------------------------------

void WriteRandomsSection() {
  SaveWriteKeywordLine(kw::RANDOMS);
  SaveIndent();
  SaveWriteKeyword(kw::MICROLOGIC);
  // The number of values that follow. The reader loops by it, so it must be raised if a value is
  // added.
  SaveWriteInt(2);
  SaveWriteInt(MapValues.pathBudget);
  SaveWriteInt(MapValues.unitLoopStart);
  SaveNewLine();
  // Must come before the loop below: it brings the stream in use up to date in RandomSeeds, from
  // which the loop writes.
  SaveCurrentRandSeed();
  for (int i = 1; i <= RandomStreamCount; ++i) {
    SaveWriteKeyword(kw::RANDOM_SEED);
    SaveWriteInt(i);
    SaveWriteInt(RandomSeeds[i]);
    SaveNewLine();
  }
  SaveWriteKeyword(kw::WIND_TIME);
  SaveWriteInt(MapValues.windStartTick);
  SaveWriteInt(MapValues.windTick);
  SaveWriteInt(MapValues.windEndTick);
  SaveNewLine();
  SaveWriteKeyword(kw::WIND_STRENGTH);
  SaveWriteFloat(MapValues.windPrevious);
  SaveWriteFloat(MapValues.windCurrent);
  SaveWriteFloat(MapValues.windTarget);
  SaveNewLine();
  SaveWriteKeyword(kw::WIND_SCATTER);
  SaveWriteFloat(MapValues.windScatter);
  SaveNewLine();
  SaveUnindent();
  SaveWriteKeywordLine(kw::END_OF_RANDOMS);
}

void ReadRandomsSection() {
  for (;;) {
    const int k = ReadSectionKeyword();
    switch (k) {
      // The counterpart of the call made before saving. It waits for the end of the section, when
      // the seeds have been read and the stream in use can take up its own again.
      case kw::END_OF_RANDOMS: RestoreCurrentRandSeed(); return;
      case kw::MICROLOGIC: {
        // The first two values are used and further ones dropped. With a count of 1 just the path
        // budget is set, and the loop start keeps its value.
        const int32_t n = ReadBoundedInt(0, 100);
        for (int32_t i = 1; i <= n; ++i) {
          const int32_t v = LoadReadInt();
          if (i == 1) MapValues.pathBudget = v;
          if (i == 2) MapValues.unitLoopStart = v;
        }
        break;
      }
      case kw::RANDOM_SEED: {
        const int32_t stream = ReadBoundedInt(1, RandomStreamCount);
        SetRandomStreamSeed(stream, LoadReadInt());
        break;
      }
      case kw::WIND_TIME:
        MapValues.windStartTick = LoadReadInt();
        MapValues.windTick = LoadReadInt();
        MapValues.windEndTick = LoadReadInt();
        break;
      // The wind comes back as it was saved, so that a loaded game blows as the saved one did.
      case kw::WIND_STRENGTH:
        MapValues.windPrevious = LoadReadFloat();
        MapValues.windCurrent = LoadReadFloat();
        MapValues.windTarget = LoadReadFloat();
        break;
      case kw::WIND_SCATTER: MapValues.windScatter = LoadReadFloat(); break;
      default: RaiseUnexpectedKeyword(k);
    }
  }
}

// ---- AREAS -----------------------------------------------------------------------------------

void WriteAreasSection() {
  SaveWriteKeywordLine(kw::AREAS);
  SaveIndent();
  SaveWriteKeyword(kw::ACTIVE);
  SaveWriteInt(MapValues.activeArea);
  SaveNewLine();
  SaveWriteKeyword(kw::LAST);
  SaveWriteInt(MapValues.lastArea);
  SaveNewLine();
  for (int n = 1; n <= AreaCount; ++n) {
    // Every number from 1 to AreaCount must have an area, as the pointer is used unchecked.
    // ReadAreasSection keeps this true by filling gaps with empty areas.
    const tarea& a = *Areas[n];
    SaveWriteKeyword(kw::AREA);
    SaveWriteInt(n);
    SaveNewLine();
    SaveIndent();
    SaveWriteKeyword(kw::NAME);
    WriteMapStr(a.name);
    SaveNewLine();
    SaveWriteKeyword(kw::COLOR);
    SaveWriteHex(a.colour, 6);
    SaveNewLine();
    if (a.mapColour != 0) {
      SaveWriteKeyword(kw::COLOR_MINIMAP);
      SaveWriteInt(a.mapColour);
      SaveNewLine();
    }
    if (a.visible) SaveWriteKeywordLine(kw::VISIBLE);
    if (a.shortcut != ' ') {
      SaveWriteKeyword(kw::SHORTCUT);
      WriteMapStr(std::string(1, a.shortcut));
      SaveNewLine();
    }
    // An area without cells is written from an empty bitmap, so that the LINES record has the same
    // shape for every area.
    const TAreaBitmap empty;
    const TAreaBitmap& b = a.cells ? *a.cells : empty;
    SaveWriteKeyword(kw::LINES);
    SaveWriteInt(b.x0);
    SaveWriteInt(b.y0);
    SaveWriteInt(b.width);
    SaveWriteInt(b.height);
    SaveNewLine();
    SaveIndent();
    for (int j = 0; j < b.height; ++j) {
      std::string row;
      for (int i = 0; i < b.width; ++i) row += b.Contains(b.x0 + i, b.y0 + j) ? '+' : '-';
      // A row of no width is written as "-" to keep one string for each row. Width 0 and height 3
      // give three such strings, which ReadAreaCells reads and drops.
      WriteMapStr(row.empty() ? "-" : row);
      SaveNewLine();
    }
    SaveUnindent();
    SaveUnindent();
  }
  SaveUnindent();
  SaveWriteKeywordLine(kw::END_OF_AREAS);
}

namespace map_sections {

// Area properties apply to the last AREA record read. Before the first one the number is still 0,
// and the property is refused.
tarea& CurrentArea(int n) {
  if (n < 1) LoadError("Keyword 'AREA' expected");
  return *Areas[n];
}

// Reads an area's cells in one of two forms: a string for each row, or one string with the rows
// end to end. The caller owns the returned bitmap. If reading fails, the bitmap is deleted here
// and the error passed on.
TAreaBitmap* ReadAreaCells(int32_t x, int32_t y, int32_t w, int32_t h, bool oneString) {
  auto* b = new TAreaBitmap{};
  b->x0 = x;
  b->y0 = y;
  try {
    std::vector<std::string> rows;
    if (oneString) {
      if (w > 0 && h > 0) rows.push_back(LoadReadStr());
    } else {
      // A rectangle without width still carries its rows ("-" each); they are read and dropped.
      for (int32_t j = 0; j < h; ++j) rows.push_back(LoadReadStr());
    }
    b->width = w;
    b->height = h;
    if (w > 0 && h > 0) {
      b->cells.assign(static_cast<size_t>(w) * h, 0);
      for (int32_t j = 0; j < h; ++j)
        for (int32_t i = 0; i < w; ++i) {
          const std::string& s = oneString ? rows[0] : rows[j];
          // In the single string, row 2 and column 1 of a rectangle 4 wide are at 2 * 4 + 1 = 9. A
          // string that is too short is no error: the cells past its end stay outside the area.
          const size_t at = oneString ? static_cast<size_t>(j) * w + i : static_cast<size_t>(i);
          if (at < s.size() && s[at] == '+') b->cells[static_cast<size_t>(j) * w + i] = 1;
        }
    }
  } catch (...) {
    delete b;
    throw;
  }
  return b;
}

}  // namespace map_sections

void ReadAreasSection() {
  ResetAreas();
  int current = 0;
  for (;;) {
    const int k = ReadSectionKeyword();
    switch (k) {
      case kw::END_OF_AREAS: {
        // Closes the remaining gaps in the numbering before the areas are walked below, where each
        // number is used without a null check.
        for (int n = 1; n <= AreaCount; ++n)
          if (!Areas[n]) Areas[n] = new tarea{};
        RestoreCurrentRandSeed();
        // Areas can be read without a map, but fitting them to the hexes needs one. The bounds are
        // recomputed for all areas before any is marked.
        if (CurrentMap) {
          for (int n = 1; n <= AreaCount; ++n) RecomputeAreaBounds(n);
          MarkAllAreas();
        }
        return;
      }
      case kw::ACTIVE: MapValues.activeArea = LoadReadInt(); break;
      case kw::LAST: MapValues.lastArea = LoadReadInt(); break;
      case kw::AREA: {
        current = ReadBoundedInt(1, kMaxAreas);
        // A number that comes twice replaces the earlier area, so its cells and the area are freed
        // here. The shortcuts still leading to that number are cleared below, or a digit would go
        // on selecting the new area without its having asked for it.
        if (Areas[current]) {
          delete Areas[current]->cells;
          delete Areas[current];
        }
        Areas[current] = new tarea{};
        // VISIBLE is a bare keyword written for visible areas alone, so its absence has to mean
        // hidden.
        Areas[current]->visible = false;
        Areas[current]->bounds = {0, 0, -1, -1};
        for (int& s : AreaShortcuts)
          if (s == current) s = 0;
        // Numbers may skip: with AreaCount 2 and area 5 read, 3 and 4 are filled with empty areas
        // and the count becomes 5.
        if (current > AreaCount) {
          for (int n = AreaCount + 1; n < current; ++n)
            if (!Areas[n]) Areas[n] = new tarea{};
          AreaCount = current;
        }
        break;
      }
      case kw::NAME: CurrentArea(current).name = LoadReadStr(); break;
      case kw::COLOR: CurrentArea(current).colour = LoadReadHex(); break;
      case kw::COLOR_MINIMAP: CurrentArea(current).mapColour = static_cast<uint8_t>(ReadBoundedInt(0, 10)); break;
      case kw::VISIBLE: CurrentArea(current).visible = true; break;
      case kw::SHORTCUT: {
        tarea& a = CurrentArea(current);
        const std::string s = LoadReadStr();
        const char c = s.empty() ? ' ' : s[0];
        // The digit is turned into an index of AreaShortcuts, so '7' fills entry 7 and other
        // characters must not get through. If two areas name the same digit, the later one takes
        // the entry. A blank or empty string means no shortcut.
        if (c != ' ' && (c < '0' || c > '9')) LoadError("Area shortcut must be a digit");
        a.shortcut = c;
        if (c != ' ') AreaShortcuts[c - '0'] = current;
        break;
      }
      case kw::LINES:
      case kw::DATA: {
        tarea& a = CurrentArea(current);
        const int32_t x = ReadBoundedInt(-kMaxHexCols, 2 * kMaxHexCols);
        const int32_t y = ReadBoundedInt(-kMaxHexRows, 2 * kMaxHexRows);
        const int32_t w = ReadBoundedInt(0, kMaxHexCols);
        const int32_t h = ReadBoundedInt(0, kMaxHexRows);
        delete a.cells;
        // The pointer is cleared before the new cells are read, because that reading can throw.
        // The area would otherwise be left pointing at the bitmap just deleted.
        a.cells = nullptr;
        a.cells = ReadAreaCells(x, y, w, h, k == kw::DATA);
        break;
      }
      default: RaiseUnexpectedKeyword(k);
    }
  }
}

// ---- SPECS -----------------------------------------------------------------------------------

void WriteSpecsSection() {
  // Trimming can change SpecialHexCount, so it comes before the count is written and the loops
  // run.
  TrimSpecialHexes();
  SaveWriteKeywordLine(kw::SPECS);
  SaveIndent();
  SaveWriteKeyword(kw::PARAMS);
  SaveWriteInt(SpecialHexCount);
  // The highest side number, not the number of flags: the reader takes flags 0 to 8, nine for each
  // entry.
  SaveWriteInt(8);
  SaveNewLine();
  int lastCounting = 0;
  for (int n = 1; n <= SpecialHexCount; ++n) {
    const SpecialHexEntry& e = SpecialHexes[n];
    SaveIndent();
    SaveWriteInt(e.x);
    SaveWriteInt(e.y);
    SaveWriteInt(static_cast<int8_t>(e.kind));
    SaveNewLine();
    for (uint8_t k : e.known) SaveWriteBool(k != 0);
    SaveNewLine();
    SaveUnindent();
    // Owners matter up to the last entry whose kind, read as signed, is 0 or less. Kinds 2, 0, 3
    // give 2, so two owners are written: the first is there just to keep the positions right. If
    // there is no such entry, the whole UNITS record is left out.
    if (static_cast<int8_t>(e.kind) <= 0) lastCounting = n;
  }
  if (lastCounting > 0) {
    SaveWriteKeyword(kw::UNITS);
    SaveWriteInt(lastCounting);
    SaveNewLine();
    SaveIndent();
    for (int n = 1; n <= lastCounting; ++n) SaveWriteInt(SpecialHexes[n].owner);
    SaveNewLine();
    SaveUnindent();
  }
  for (int n = 1; n <= BattleFlagCount; ++n) {
    const BattleFlagRecord& f = BattleFlags[n];
    SaveWriteKeyword(kw::FLAG);
    SaveWriteInt(n);
    SaveNewLine();
    SaveWriteInt(f.x);
    SaveWriteInt(f.y);
    for (int16_t v : {f.side, f.flagId, f.factorHuman, f.factorVehicle, f.factorBuilding, f.range, f.height})
      SaveWriteInt(v);
    SaveNewLine();
  }
  SaveWriteKeyword(kw::FLAG);
  // Flag number 0 is no flag: it marks the record that carries the next free id. Real flags count
  // from 1.
  SaveWriteInt(0);
  SaveWriteInt(BattleFlagNextId);
  SaveNewLine();
  SaveUnindent();
  SaveWriteKeywordLine(kw::END_OF_SPECS);
}

namespace map_sections {

// Refuses a number that does not fit in 16 bits, where a plain cast would silently turn 40000 into
// -25536.
int16_t ReadShort() { return static_cast<int16_t>(ReadBoundedInt(-32768, 32767)); }

}  // namespace map_sections

void ReadSpecsSection() {
  for (;;) {
    const int k = ReadSectionKeyword();
    switch (k) {
      case kw::END_OF_SPECS: return;
      case kw::PARAMS: {
        const int32_t count = ReadBoundedInt(0, kMaxSpecialHexes);
        const int32_t sides = ReadBoundedInt(0, 8);
        ResetSpecialHexes();
        for (int32_t n = 1; n <= count; ++n) {
          SpecialHexEntry& e = SpecialHexes[n];
          e = SpecialHexEntry{};
          e.x = LoadReadInt();
          e.y = LoadReadInt();
          // Both spellings of a byte are accepted: -1, as the writer puts it, and 255 are stored
          // as the same 255.
          e.kind = static_cast<uint8_t>(ReadBoundedInt(-128, 255));
          for (int32_t s = 0; s <= sides; ++s) e.known[s] = LoadReadBool() ? 1 : 0;
          // The count grows with each entry, so it covers just those already read if a later one
          // fails.
          SpecialHexCount = n;
          // The hex keeps the entry's number in a byte, hence the limit on n. Entries past the
          // limit, off the map or of a kind that is not permanent stay in the list without a mark
          // on their hex.
          if (CurrentMap && !IsHexOutsideMap(e.x, e.y) && IsPermanentSpecialKind(e.kind) &&
              n <= kMaxMarkedSpecialHexes)
            HexAt(e.x, e.y).specialHex = static_cast<uint8_t>(n);
        }
        break;
      }
      case kw::UNITS: {
        // Bounded by the entries already read, so PARAMS has to come before UNITS. Entries past c
        // keep the owner they were reset to.
        const int32_t c = ReadBoundedInt(0, SpecialHexCount);
        for (int32_t n = 1; n <= c; ++n) SpecialHexes[n].owner = ReadShort();
        break;
      }
      case kw::FLAG: {
        const int32_t n = ReadBoundedInt(0, kMaxBattleFlags);
        if (n == 0) {
          BattleFlagNextId = LoadReadInt();
          break;
        }
        BattleFlagRecord& f = BattleFlags[n];
        f = BattleFlagRecord{};
        f.x = LoadReadInt();
        f.y = LoadReadInt();
        for (int16_t* v : {&f.side, &f.flagId, &f.factorHuman, &f.factorVehicle, &f.factorBuilding, &f.range,
                           &f.height})
          *v = ReadShort();
        // Flags may come in any order: reading 3 and then 1 leaves the count at 3. The pictures
        // are set up after the fields have been read.
        BattleFlagCount = std::max(BattleFlagCount, n);
        InitBattleFlagPictures(n);
        break;
      }
      default: RaiseUnexpectedKeyword(k);
    }
  }
}

// ---- ATTACKS ---------------------------------------------------------------------------------

void WriteAttacksSection() { WriteExplosionList(); }

// Each pending attacker is noted with the address of the field to fill, so the explosions in the
// list must stay where they are until the units have been read. An id of 0 or less means no
// attacker to look up.
void ReadAttacksSection() {
  ReadExplosionList();
  // The units are read later in the file: the attackers are found once the whole file is read.
  for (TExplosion* e = ExplosionList; e; e = e->next)
    if (e->attackerId > 0) AddUnitFixup(e->attackerId, &e->attacker);
}

}  // namespace zk
