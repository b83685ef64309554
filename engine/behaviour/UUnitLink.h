// Blocked moves: a unit that needs hexes cleared (a walker's path, a building's entrances) hands
// the units standing there a shared, reference-counted link record; while a unit holds one it
// gets out of the way. The requester keeps its records in a list (`request`), a holder its link
// in `serveFor`.
#pragma once
#include <cstdint>

#include "engine/world/UUnitTable.h"

namespace zk {

struct TUnitLink {
  pjednotka requester = nullptr;  // none once it is gone
  int32_t references = 0;
  uint8_t count = 0;              // hexes to clear, entries 1..count
  int32_t hexes[31][2] = {};      // entry 0 the place the request comes from
  TUnitLink* next = nullptr;      // the next record of the same requester
};

TUnitLink* AddUnitLinkRecord(pjednotka requester);
void UnlinkLinkRecord(TUnitLink* record, bool free);
void ReleaseLink(pjednotka u);
void DetachUnitLinks(pjednotka u);
TUnitLink* HeldLink(const tclovek* u);
// Takes every link record off the units and crates that made or hold it and frees each once,
// whatever its count says (a loaded game's records are made again).
void FreeAllUnitLinks();
// Asks the occupant of one hex (and for large requesters the units beside it) to step aside;
// hexes holds up to 31 entries (column, row), n the number of hexes to clear after entry 0.
void AskToClear(pjednotka requester, int32_t column, int32_t row, TUnitLink*& link, const int32_t (*hexes)[2],
                int32_t n, bool forBuilding);
// Asks every hex of the unit's planned path (at most 8).
void ClearPathAhead(pjednotka u);
// A fresh plan is made known to the units standing on it: the held friends there step aside.
inline void AnnouncePlannedPath(pjednotka u) { ClearPathAhead(u); }
// Asks every entrance hex of the building (u itself, or the building the person u is in).
// Raises std::runtime_error "Vehicle not supported in 'vyklidit_vstupy'" for a vehicle.
void ClearBuildingEntrances(pjednotka u);
// Asks the three lines of length hexes in front of a building, where its vehicles come out.
// Raises std::runtime_error "Nikdo jiny nez budova nema vyjezd, aby ho vyklidil" for anything
// but a building.
void ClearBuildingExit(pjednotka b, int32_t length);
// Asks every hex (at most 30) of the site of a planned building: its type's shape turned to
// its direction, laid at its hex.
void ClearBuildingSite(pjednotka requester, int32_t type, int32_t dir, int32_t column, int32_t row);

}  // namespace zk
