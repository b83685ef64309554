/*
 * Asks units to leave hexes that another unit needs. The Clear functions each build a hex list
 * with the place of the request in entry 0, then run AskToClear on the entries after it. Occupants
 * that qualify get one shared TUnitLink, created when the first of them is found; others may be
 * reported to the commander hook instead. A record has two kinds of user, the requester's list and
 * the holders' serveFor, so ReleaseLink, DetachUnitLinks and UnlinkLinkRecord have to keep the
 * list, the requester pointer and the reference count in step.
 */
#include "engine/behaviour/UUnitLink.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "engine/behaviour/UOrderExecution.h"
#include "engine/behaviour/UUnitPredicates.h"
#include "engine/world/RuleTables.h"
#include "engine/world/UCreation.h"
#include "engine/world/UHexGeometry.h"
#include "engine/world/U_Map.h"

namespace zk {

namespace unitlink {

// Returns a reference into the unit itself, so assigning to the result changes the head of its
// record list.
TUnitLink*& ListOf(pjednotka u) { return reinterpret_cast<TUnitLink*&>(u->request); }

// Reports an occupant that got no link, but just for one in state 4 and a requester with a
// positive mcId.
void TellCommander(pjednotka r, pjednotka o) {
  if (o->state == 4 && r->mcId > 0 && OrderHooks.commanderBlocker) OrderHooks.commanderBlocker(r->mcId, r, o);
}

void Link(pjednotka r, pjednotka o, TUnitLink*& link, const int32_t (*hexes)[2], int32_t n) {
  // The record is made on the first occupant that qualifies, so a request that finds nobody
  // allocates nothing. Later occupants of the same request find link set and only raise the count.
  if (!link) {
    link = AddUnitLinkRecord(r);
    link->count = static_cast<uint8_t>(std::clamp(n, 0, 30));
    for (int i = 0; i <= link->count; ++i) {
      link->hexes[i][0] = hexes[i][0];
      link->hexes[i][1] = hexes[i][1];
    }
  }
  ++link->references;
  o->serveFor = link;
}

// A neighbour of a large body: linked when held, holding nothing and not hostile.
void AskNeighbour(pjednotka r, int32_t x, int32_t y, TUnitLink*& link, const int32_t (*hexes)[2], int32_t n) {
  if (!HexOnMap(x, y)) return;
  const pjednotka p = HexAt(x, y).unit;
  if (!p || p == r) return;
  if (p->state == 3 && !p->serveFor && !IsHostileUnit(r, p))
    Link(r, p, link, hexes, n);
  else
    TellCommander(r, p);
}

// Asks every listed hex, all sharing one link record; entry 0 is the place of the request.
void AskAll(pjednotka r, const int32_t (*hexes)[2], int32_t n) {
  // Passed by reference through the whole loop: the first link made here serves the remaining
  // hexes too.
  TUnitLink* link = nullptr;
  for (int i = 1; i <= n; ++i) AskToClear(r, hexes[i][0], hexes[i][1], link, hexes, n, true);
}

}  // namespace unitlink

TUnitLink* HeldLink(const tclovek* u) { return u ? static_cast<TUnitLink*>(u->serveFor) : nullptr; }

void FreeAllUnitLinks() {
  std::vector<TUnitLink*> records;
  // Collects a unit's own records and the one it holds, and clears both pointers so that nothing
  // points at a record once it is deleted.
  auto take = [&records](pjednotka u) {
    for (TUnitLink* l = unitlink::ListOf(u); l; l = l->next) records.push_back(l);
    unitlink::ListOf(u) = nullptr;
    if (TUnitLink* held = HeldLink(u)) records.push_back(held);
    u->serveFor = nullptr;
  };
  for (int32_t id = 1; id <= kMaxUnits; ++id)
    if (UnitTable[id]) take(UnitTable[id]);
  for (TCrateNode* c = CrateList; c; c = c->next) take(c->unit);
  // A record may turn up several times, in its requester's list and again at each holder; sorting
  // brings equal pointers together so that unique leaves one of each to delete.
  std::sort(records.begin(), records.end());
  records.erase(std::unique(records.begin(), records.end()), records.end());
  for (TUnitLink* l : records) delete l;
}

TUnitLink* AddUnitLinkRecord(pjednotka requester) {
  auto* link = new TUnitLink{};
  link->requester = requester;
  if (requester) {
    link->next = unitlink::ListOf(requester);
    unitlink::ListOf(requester) = link;
  }
  return link;
}

// Takes a record out of its requester's list and, if asked, deletes it. A record whose requester
// is already gone is in no list and goes straight to the delete.
void UnlinkLinkRecord(TUnitLink* record, bool free) {
  if (!record) return;
  if (pjednotka r = record->requester) {
    for (TUnitLink** p = &unitlink::ListOf(r); *p; p = &(*p)->next)
      if (*p == record) {
        *p = record->next;
        record->next = nullptr;
        record->requester = nullptr;
        break;
      }
    if (record->requester) return;  // not in its requester's list
  }
  if (free) delete record;
}

void ReleaseLink(pjednotka u) {
  TUnitLink* link = HeldLink(u);
  if (!link) return;
  // Cleared before the count drops, as the record may be deleted on the next line.
  u->serveFor = nullptr;
  if (--link->references <= 0) UnlinkLinkRecord(link, true);
}

void DetachUnitLinks(pjednotka u) {
  if (!u) return;
  // Records that are still held outlive the requester: they lose their requester pointer and are
  // deleted by ReleaseLink when the last holder lets go.
  for (TUnitLink* l = unitlink::ListOf(u); l;) {
    TUnitLink* next = l->next;
    l->requester = nullptr;
    l->next = nullptr;
    // Nobody holds it any more: nothing would ever free it.
    if (l->references <= 0) delete l;
    l = next;
  }
  unitlink::ListOf(u) = nullptr;
  ReleaseLink(u);
}

void AskToClear(pjednotka r, int32_t column, int32_t row, TUnitLink*& link, const int32_t (*hexes)[2], int32_t n,
                bool forBuilding) {
  if (!r || IsHexOutsideOrUnusable(column, row)) return;
  const pjednotka o = HexAt(column, row).unit;
  if (o && o != r) {
    // For building requests an occupant of nation 0 qualifies whatever its state or side.
    // Otherwise it must not be hostile and must be in state 3, or in state 4 if the requester is a
    // building.
    const bool eligible = (forBuilding && o->nation == 0) ||
                          (!IsHostileUnit(r, o) && (o->state == 3 || (IsBuildingUnit(r) && o->state == 4)));
    // The target of the requester's first task is not asked to move away from it.
    const bool aimedAt = r->tasks && r->tasks->target == o;
    if (eligible && !o->serveFor && !aimedAt)
      unitlink::Link(r, o, link, hexes, n);
    else
      unitlink::TellCommander(r, o);
  }
  // Bit d tells whether to look at the neighbour in direction d, so bits 0 and 2 set (value 5)
  // means directions 0 and 2 are asked.
  const uint8_t bits = HexAt(column, row).nearUnitDirs;
  if (r->footprintKind == 3 || r->footprintKind == 4) {
    for (int d = 0; d < 6; ++d)
      if (bits & (1u << d)) unitlink::AskNeighbour(r, column + HexDX[d], row + HexDY[d], link, hexes, n);
  } else if (r->footprintKind == 5) {
    // The largest footprint looks one ring further: around each neighbouring hex whose direction
    // bits are not all zero. Units met twice do no harm, since the second time they already hold a
    // link.
    for (int e = 0; e < 6; ++e) {
      const int32_t nx = column + HexDX[e], ny = row + HexDY[e];
      if (!HexOnMap(nx, ny) || !HexAt(nx, ny).nearUnitDirs) continue;
      for (int d = 0; d < 6; ++d) unitlink::AskNeighbour(r, nx + HexDX[d], ny + HexDY[d], link, hexes, n);
    }
  }
}

void ClearPathAhead(pjednotka u) {
  if (!u || u->footprintKind < 1 || u->footprintKind > 5) return;
  int32_t hexes[31][2] = {{u->x, u->y}};
  int32_t n = 0;
  int32_t x = u->x, y = u->y, facing = u->dir % 6;
  for (int i = 0; i < 8; ++i) {
    // The plan packs up to eight steps, lowest four bits first. 0x21 gives step 1, then step 2,
    // then a 0 that ends the path.
    const int32_t nibble = (static_cast<uint32_t>(u->plan) >> (4 * i)) & 0xF;
    if (nibble == 0 || nibble > 6) break;
    int32_t d;
    if (u->footprintKind <= 2) {
      d = nibble - 1;
    } else {
      // For footprints 3 to 5 the step is relative to the facing. With facing 1, step 2 adds (2 +
      // 4) % 6 = 0 and goes straight on in direction 1, while step 5 adds 3 and goes the opposite
      // way, in direction 4.
      d = (facing + (nibble + 4) % 6) % 6;
      if (nibble == 5 || nibble == 6) facing = (d + 3) % 6;
    }
    x += HexDX[d];
    y += HexDY[d];
    ++n;
    hexes[n][0] = x;
    hexes[n][1] = y;
  }
  TUnitLink* link = nullptr;
  for (int i = 1; i <= n; ++i) AskToClear(u, hexes[i][0], hexes[i][1], link, hexes, n, false);
}

void ClearBuildingEntrances(pjednotka u) {
  if (!u) return;
  if (u->kind == kKindVehicle) throw std::runtime_error("Vehicle not supported in 'vyklidit_vstupy'");
  // A person stands for the building it is in, but stays the requester of the links.
  pjednotka b = IsBuildingUnit(u) ? u : (IsPersonUnit(u) ? u->person.container : nullptr);
  if (!IsBuildingUnit(b) || !b->building.entrance) return;
  int32_t hexes[31][2] = {{b->x, b->y}};
  int32_t n = 0;
  for (const HexOffset& o : b->building.entrance->pairs) {
    if (n >= 30) break;
    ++n;
    hexes[n][0] = b->x + o.x;
    hexes[n][1] = b->y + o.y;
  }
  unitlink::AskAll(u, hexes, n);
}

void ClearBuildingExit(pjednotka b, int32_t length) {
  if (!IsBuildingUnit(b)) throw std::runtime_error("Nikdo jiny nez budova nema vyjezd, aby ho vyklidil");
  const int32_t f = b->dir % 6;
  // Starting points of the three lines, which all run in direction f from k = 2. Length 3 gives k
  // = 2, 3, 4 on each line, 9 hexes in all; beyond length 10 the limit of 30 cuts the last lines
  // short.
  const int32_t starts[3][2] = {{b->x + HexDX[(f + 4) % 6], b->y + HexDY[(f + 4) % 6]},
                                {b->x, b->y},
                                {b->x + HexDX[(f + 2) % 6], b->y + HexDY[(f + 2) % 6]}};
  int32_t hexes[31][2] = {{b->x, b->y}};
  int32_t n = 0;
  for (const auto& s : starts)
    for (int32_t k = 2; k <= length + 1 && n < 30; ++k) {
      ++n;
      hexes[n][0] = s[0] + k * HexDX[f];
      hexes[n][1] = s[1] + k * HexDY[f];
    }
  unitlink::AskAll(b, hexes, n);
}

void ClearBuildingSite(pjednotka requester, int32_t type, int32_t dir, int32_t column, int32_t row) {
  if (!requester || !defbuildings.buildings.Contains(type)) return;
  // The extra + 6 keeps a negative direction in range: -1 becomes 5. The turned list belongs to
  // this function and is freed below.
  HexList* shape = RotateHexList(&defbuildings.buildings[type].shape, ((dir % 6) + 6) % 6);
  int32_t hexes[31][2] = {{column, row}};
  int32_t n = 0;
  if (shape)
    for (const HexOffset& o : shape->pairs) {
      if (n >= 30) break;
      ++n;
      hexes[n][0] = column + o.x;
      hexes[n][1] = row + o.y;
    }
  FreeHexList(shape);
  unitlink::AskAll(requester, hexes, n);
}

}  // namespace zk
