// Terrain sections: the whole map pre-rendered as a grid of 56 x 48 pixel sections of 8-bit
// colour indices through one 256-colour palette, each section in one of several encodings, some
// with a water plane that also gives every pixel a depth value; after them the water paths.
//
// The file ("groundbi\" + the map's ground name), little-endian: version 1, section width 56,
// section height 48, columns, rows (32-bit each), 256 colours (565), then columns x rows records
// (a kind byte, the block of the kind, a 32-bit value read and ignored), a 32-bit end mark, and
// the water paths (UWater.h).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/graphics/Geometry.h"
#include "engine/graphics/Layers.h"

namespace zk {

constexpr int kSectionW = 56;
constexpr int kSectionH = 48;
constexpr int kSectionLimit = 65536;
constexpr int kSectionPlaneBytes = kSectionW * kSectionH;

// The block size of a section kind; 0 for kinds without a block (4 holds a 16-bit index).
int SectionBlockSize(uint8_t kind);

struct TSectionEntry {
  uint8_t kind = 0;
  int32_t block = -1;       // index into the store's blocks, -1 none
  uint16_t reference = 0;   // kind 4: the section drawn in its place
};

struct TSectionStore {
  int32_t columns = 0, rows = 0;
  std::vector<TSectionEntry> table;
  std::vector<std::vector<uint8_t>> blocks;
  std::vector<uint16_t> palette;  // 512 entries while sections are held
  int64_t bytes = 0;
};
const TSectionStore& TerrainSections();

// Reads a section file from memory; false with the reason, naming the file, when it is damaged
// (the store is then left empty). The water paths after the sections go to the water loader.
bool ParseTerrainSections(const std::string& name, const std::vector<uint8_t>& bytes, std::string& error);
// The file from the archives; a missing file leaves the map without sections (true), a damaged
// one too but reports why (false, the reason logged on the graphics error channel).
bool LoadTerrainSections(const std::string& name, std::string& error);
void SetTerrainSectionsFile(const std::string& name);
const std::string& TerrainSectionsFile();
// The reason the last file could not be used, empty when it was read or simply missing.
const std::string& TerrainSectionsError();
void FreeTerrainSections();
// Frees the sections and forgets the file's name (a map without a section file).
void ForgetTerrainSections();
bool HasTerrainSections();
inline bool GroundSectionsNotReady() { return !HasTerrainSections(); }
const uint16_t* GetTerrainPalette();
uint8_t GetGroundWaterByte(int32_t x, int32_t y);
// rect in view pixels.
void DrawSections(TLayer* layer, const TRect& rect);
// The depth value of a water-plane byte.
inline uint16_t WaterPlaneDepth(uint8_t b) { return uint16_t(((uint32_t(b) * 257u) & 0xC03Fu) + 32u); }

// Whether a section file was chosen for the current map (cleared by the animated ground's reset).
extern bool TerrainSectionsChosen;

}  // namespace zk
