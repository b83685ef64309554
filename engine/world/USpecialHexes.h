// The special-hex table: oil and siberite sources, mines and charges, teleport exits and the
// status markers that show what a building lacks. Entries are numbered 1..SpecialHexCount;
// permanent entries (charges, sources, teleport exits) come first and status markers after them.
// A hex leads to its permanent entry through its `specialHex` mark (0 = none).
#pragma once
#include <cstdint>

#include "engine/world/UUnitTable.h"

namespace zk {

constexpr int32_t kMaxSpecialHexes = 400;
// The hex mark is one byte: at most this many permanent entries exist at a time, so that every
// permanent entry keeps a mark that leads to it.
constexpr int32_t kMaxMarkedSpecialHexes = 255;

enum : uint8_t {
  kSpecialFireNow = 0, kSpecialOil = 1, kSpecialSiberite = 2, kSpecialTeleportExit = 10,
  kSpecialTeleportNoExit = 11, kSpecialRemoteCharge = 155, kSpecialDelayedCharge = 156,
};

struct SpecialHexEntry {
  int32_t x = 0, y = 0;
  uint8_t kind = 0;       // the state of a charge: 128..155 armed, 156..255 a running fuse
  uint8_t known[9] = {};  // per sight group
  int16_t owner = 0;      // the unit that laid a mine or charge
};

extern SpecialHexEntry SpecialHexes[kMaxSpecialHexes + 1];  // entry 0 unused
extern int32_t SpecialHexCount;

// Kinds 0, 1, 2, 10 and the charges 128..255 are permanent and mark their hex.
bool IsPermanentSpecialKind(uint8_t kind);
bool IsChargeKind(uint8_t kind);

bool AddSpecialHex(int32_t x, int32_t y, uint8_t kind, int32_t side);
void RemoveSpecialHex(int32_t x, int32_t y, uint8_t kind);
void TrimSpecialHexes();
bool NearestOilSource(int32_t& x, int32_t& y, int32_t side);
bool NearestSiberiteSource(int32_t& x, int32_t& y, int32_t side);
void RebuildStatusMarkers();

// Mines and charges: newest charge first; every renumbering keeps the hex marks and the persons'
// laid-charge references pointing at their entries.
int32_t AddMine(int32_t x, int32_t y, int32_t side, uint8_t state);
int32_t AddTimedCharge(int32_t x, int32_t y, int32_t side);
void LayDelayedCharge(pjednotka person);
void LayRemoteCharge(pjednotka person);
void RemoveMine(int32_t entry);

// Empties the table (the map loader replaces it).
void ResetSpecialHexes();

}  // namespace zk
