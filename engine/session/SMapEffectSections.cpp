/*
 * Writes and reads the map sections for dead bodies, objects remembered in the fog, projectiles
 * and four lists of effect records. Each line is a keyword followed by its values without names,
 * so a writer and its reader must agree on their number, order and kind. A section reader starts
 * behind the opening keyword, which its caller has already taken, and consumes everything up to
 * and including the end keyword. Dead bodies go straight to and from the world's linked list, the
 * other sections to and from `EffectRecords`. Every reader that fills one of these empties it
 * first, so loading replaces the old content.
 */
#include "engine/session/SMapEffectSections.h"

#include <algorithm>

#include "engine/foundation/SaveStream.h"
#include "engine/session/SMapKeywords.h"
#include "engine/session/SMapState.h"
#include "engine/session/SMapUnitSection.h"
#include "engine/world/UBases.h"
#include "engine/world/UDestroy.h"

namespace zk {

TEffectRecords EffectRecords;

// Assigning a fresh record also resets any list added to the type later.
void ResetEffectRecords() { EffectRecords = TEffectRecords{}; }

TMapEffectHooks MapEffectHooks;
THookSlots MapEffectHookSlots() { return {{"collect", HookSet(MapEffectHooks.collect)}}; }

namespace map_effect_sections {

// Suits lines made of integers alone; lines that carry booleans or text are written out call by
// call.
void Values(int keyword, std::initializer_list<int32_t> values) {
  SaveWriteKeyword(keyword);
  for (int32_t v : values) SaveWriteInt(v);
  SaveNewLine();
}

// The array's size decides how many integers are taken, so changing a record type's width changes
// the file format with it.
template <size_t N>
void ReadValues(std::array<int32_t, N>& out) {
  for (int32_t& v : out) v = LoadReadInt();
}

void ReadInts(int32_t* out, int n) {
  for (int i = 0; i < n; ++i) out[i] = LoadReadInt();
}

// Takes the next keyword from the stream whether or not it matches, so call it once for each
// expected keyword.
void ExpectEffectKeyword(int keyword) {
  if (ReadSectionKeyword() != keyword) RaiseKeywordExpected(KeywordText(keyword));
}

// A section of "PARAMS" records of N values each; records beyond the capacity are read and dropped.
template <size_t N>
void WriteParamsSection(int keyword, int endKeyword, const std::vector<std::array<int32_t, N>>& list) {
  SaveWriteKeywordLine(keyword);
  // Each indent needs its unindent before the end keyword, or all later lines shift.
  SaveIndent();
  for (const auto& r : list) {
    SaveWriteKeyword(kw::PARAMS);
    for (int32_t v : r) SaveWriteInt(v);
    SaveNewLine();
  }
  SaveUnindent();
  SaveWriteKeywordLine(endKeyword);
}

// N comes from the list's element type and must equal the width the writer used; a different width
// would leave the stream in the middle of a record.
template <size_t N>
void ReadParamsSection(int endKeyword, std::vector<std::array<int32_t, N>>& list, size_t capacity) {
  list.clear();
  for (;;) {
    const int k = ReadSectionKeyword();
    if (k == endKeyword) return;
    if (k != kw::PARAMS) RaiseUnexpectedKeyword(k);
    std::array<int32_t, N> r;
    // The values are taken before the capacity is checked, because the next keyword stands behind
    // them even when the record is dropped.
    ReadValues(r);
    if (list.size() < capacity) list.push_back(r);
  }
}

}  // namespace map_effect_sections

using namespace map_effect_sections;

// ---- COLDMEAT --------------------------------------------------------------------------------

void WriteDeadBodiesSection() {
  // Walks the list from head to tail. The body kind and the screen points are not written, since
  // the reader works them out again.
  SaveWriteKeywordLine(kw::COLDMEAT);
  SaveIndent();
  for (const TDeadBody* b = DeadBodyList; b; b = b->next) {
    SaveWriteKeywordLine(kw::MEAT_DEF);
    SaveIndent();
    Values(kw::SIDE, {b->side});
    Values(kw::NATION, {b->nation});
    Values(kw::SEX, {b->sex});
    Values(kw::CLASS, {b->class_});
    Values(kw::CHASSIS, {b->chassis});
    Values(kw::COLORS, {b->colour1, b->colour2});
    SaveWriteKeyword(kw::COLOR_CODE);
    WriteMapStr(b->colourCode);
    SaveNewLine();
    Values(kw::POS, {b->x, b->y, b->stepDir, b->dir});
    Values(kw::STATE, {b->variant, b->age});
    SaveUnindent();
    SaveWriteKeywordLine(kw::END_OF_MEAT_DEF);
  }
  SaveUnindent();
  SaveWriteKeywordLine(kw::END_OF_COLDMEAT);
}

// Empties the list from its head, which relies on `RemoveDeadBody` unlinking the body it is given.
// Then it gathers one definition at a time and links a copy at the end of the list.
void ReadDeadBodiesSection() {
  while (DeadBodyList) RemoveDeadBody(DeadBodyList);
  // The bodies come back in the saved order, each with its saved picture and age, so that a
  // loaded game ages and removes them as the saved one would have.
  TDeadBody** tail = &DeadBodyList;
  // `body` gathers the definition being read and `open` tells whether one has begun. Its keywords
  // may come in any order, and a missing one leaves the default of a fresh `TDeadBody`.
  TDeadBody body;
  bool open = false;
  for (;;) {
    const int k = ReadSectionKeyword();
    // The section may not end inside a definition, because the half-read body would be lost.
    if (k == kw::END_OF_COLDMEAT) {
      if (open) RaiseKeywordExpected(KeywordText(kw::END_OF_MEAT_DEF));
      return;
    }
    // Outside a definition only MEAT_DEF may follow, so no value lands in a body that was not
    // reset.
    if (k != kw::MEAT_DEF && !open) RaiseKeywordExpected(KeywordText(kw::MEAT_DEF));
    int32_t v[4];
    switch (k) {
      case kw::MEAT_DEF:
        if (open) RaiseUnexpectedKeyword(k);
        body = TDeadBody{};
        open = true;
        break;
      case kw::SIDE: body.side = static_cast<uint8_t>(ReadBoundedInt(0, 8)); break;
      case kw::NATION: body.nation = static_cast<uint8_t>(ReadBoundedInt(0, kLastNation)); break;
      case kw::SEX: body.sex = static_cast<uint8_t>(LoadReadInt()); break;
      case kw::CLASS: body.class_ = static_cast<uint8_t>(LoadReadInt()); break;
      case kw::CHASSIS: body.chassis = static_cast<uint8_t>(LoadReadInt()); break;
      case kw::COLORS:
        body.colour1 = LoadReadInt();
        body.colour2 = LoadReadInt();
        break;
      // Keeps at most the first eight characters.
      case kw::COLOR_CODE: SetShortString(body.colourCode, LoadReadStr().substr(0, 8).c_str()); break;
      case kw::POS:
        ReadInts(v, 4);
        body.x = v[0];
        body.y = v[1];
        body.stepDir = static_cast<uint8_t>(v[2]);
        body.dir = static_cast<uint8_t>(v[3]);
        break;
      case kw::STATE:
        ReadInts(v, 2);
        body.variant = v[0];
        body.age = v[1];
        break;
      case kw::END_OF_MEAT_DEF: {
        // Derived only at the end mark, when the class, position and other values are in whatever
        // their order in the file.
        body.bodyKind = DeadBodyKindOfClass(body.class_);
        SetDeadBodyScreenPoints(body);
        // `body` is reused for the next definition, so the list gets a copy of its own. `tail`
        // holds the address of the last `next` field, at first that of `DeadBodyList` itself, so
        // appending needs no special case for an empty list.
        auto* b = new TDeadBody(body);
        b->next = nullptr;
        *tail = b;
        tail = &b->next;
        open = false;
        break;
      }
      default: RaiseUnexpectedKeyword(k);
    }
  }
}

// ---- FOGOBJ ----------------------------------------------------------------------------------

void WriteFogObjectsSection() {
  SaveWriteKeywordLine(kw::FOGOBJ);
  SaveIndent();
  for (const TFogObject& o : EffectRecords.fogObjects) {
    // Kind 2 is a crate; an object of any other kind is written as a building.
    if (o.kind == 2) {
      SaveWriteKeywordLine(kw::FOG_CRATE);
      SaveIndent();
      Values(kw::POS, {o.x, o.y, o.dir});
      Values(kw::SIZE, {o.amount});
      Values(kw::CRATE_TYPE, {o.material});
      SaveUnindent();
      SaveWriteKeywordLine(kw::END_OF_FOG_CRATE);
      continue;
    }
    const TFogBuilding& b = o.building;
    SaveWriteKeywordLine(kw::FOG_BUILDING);
    SaveIndent();
    SaveWriteKeywordLine(kw::DEFINITION);
    SaveIndent();
    Values(kw::POS, {b.x, b.y, b.dir});
    Values(kw::SIDE, {b.side});
    Values(kw::NATION, {b.nation});
    Values(kw::HP, {b.lives});
    SaveWriteKeywordLine(kw::BUILDING);
    SaveIndent();
    // The reader takes the type, level, base and lab kinds in the same loop as the position and
    // side, so these keywords must stay within DEFINITION.
    WriteBuildingDefinition(b.type, b.level, b.base, b.labKind1, b.labKind2);
    SaveUnindent();
    SaveUnindent();
    SaveWriteKeywordLine(kw::END_OF_DEFINITION);
    SaveWriteKeywordLine(kw::GAME_STATE);
    SaveIndent();
    SaveWriteKeyword(kw::ACTION);
    SaveWriteInt(b.action);
    // Written as a boolean because the reader uses `LoadReadBool` at this place; the same holds
    // for the other flags of this block.
    SaveWriteBool(b.actionFlag);
    SaveWriteInt(b.actionX);
    SaveWriteInt(b.actionY);
    SaveNewLine();
    SaveWriteKeyword(kw::MOVE);
    for (int32_t v : b.move) SaveWriteInt(v);
    SaveWriteBool(b.moving);
    SaveNewLine();
    Values(kw::STATE, {b.state, b.stateValue});
    Values(kw::WEAPON_LOADING, {b.weaponLoad[0], b.weaponLoad[1]});
    SaveWriteKeyword(kw::ATTACK);
    SaveWriteInt(b.attack[0]);
    SaveWriteInt(b.attack[1]);
    SaveWriteBool(b.attackFlag);
    SaveWriteInt(b.attackValue);
    SaveNewLine();
    SaveWriteKeyword(kw::PLAN);
    SaveWriteInt(b.plan);
    SaveWriteBool(b.planFlag);
    SaveNewLine();
    Values(kw::ANIM_STATES, {b.anim[0], b.anim[1], b.anim[2], b.anim[3]});
    Values(kw::DYING, {b.dying});
    Values(kw::DRAW, {b.draw[0], b.draw[1], b.draw[2]});
    // The line is left out for 0, and the reader then keeps the value of a new record.
    if (b.turretWeapon != 0) Values(kw::TURRET_WEAPON, {b.turretWeapon});
    SaveWriteKeyword(kw::FOG_SHAPE);
    // The count is in hexes, not integers: a shape of three hexes writes 3 and then six numbers.
    SaveWriteInt(static_cast<int32_t>(b.shape.size()));
    for (const auto& [x, y] : b.shape) {
      SaveWriteInt(x);
      SaveWriteInt(y);
    }
    SaveNewLine();
    SaveUnindent();
    SaveWriteKeywordLine(kw::END_OF_GAME_STATE);
    SaveUnindent();
    SaveWriteKeywordLine(kw::END_OF_FOG_BUILDING);
  }
  SaveUnindent();
  SaveWriteKeywordLine(kw::END_OF_FOGOBJ);
}

namespace map_effect_sections {

// A direction outside 0 to 5 becomes 0 without an error: 5 stays 5, while 6 and -1 give 0.
int32_t ReadDirection() {
  const int32_t d = LoadReadInt();
  return d >= 0 && d <= 5 ? d : 0;
}

// Expects the DEFINITION block, then the GAME_STATE block, then the closing keyword. The order of
// the blocks is fixed, but the lines within each may come in any order.
void ReadFogBuilding(TFogBuilding& b) {
  ExpectEffectKeyword(kw::DEFINITION);
  // A `break` in the switch leaves only the switch, so `done` is what ends the loop.
  for (bool done = false; !done;) {
    const int k = ReadSectionKeyword();
    switch (k) {
      case kw::END_OF_DEFINITION: done = true; break;
      case kw::POS:
        b.x = LoadReadInt();
        b.y = LoadReadInt();
        b.dir = ReadDirection();
        break;
      case kw::SIDE: b.side = ReadBoundedInt(0, 8); break;
      case kw::NATION: b.nation = ReadBoundedInt(0, kLastNation); break;
      case kw::HP: b.lives = ReadBoundedInt(0, kLivesFull); break;
      case kw::TYPE: b.type = LoadReadInt(); break;
      case kw::LEVEL: b.level = LoadReadInt(); break;
      case kw::BASE: b.base = ReadBoundedInt(0, kMaxBases); break;
      case kw::PARAMS:
        b.labKind1 = LoadReadInt();
        b.labKind2 = LoadReadInt();
        break;
      // A heading without values; the building's fields behind it are handled by the other cases
      // here.
      case kw::BUILDING: break;
      default: RaiseUnexpectedKeyword(k);
    }
  }
  ExpectEffectKeyword(kw::GAME_STATE);
  for (bool done = false; !done;) {
    const int k = ReadSectionKeyword();
    switch (k) {
      case kw::END_OF_GAME_STATE: done = true; break;
      case kw::ACTION:
        b.action = LoadReadInt();
        b.actionFlag = LoadReadBool();
        b.actionX = LoadReadInt();
        b.actionY = LoadReadInt();
        break;
      case kw::MOVE:
        ReadInts(b.move, 4);
        b.moving = LoadReadBool();
        break;
      case kw::STATE:
        b.state = LoadReadInt();
        b.stateValue = LoadReadInt();
        break;
      case kw::WEAPON_LOADING: ReadInts(b.weaponLoad, 2); break;
      case kw::ATTACK:
        ReadInts(b.attack, 2);
        b.attackFlag = LoadReadBool();
        b.attackValue = LoadReadInt();
        break;
      case kw::PLAN:
        b.plan = LoadReadInt();
        b.planFlag = LoadReadBool();
        break;
      case kw::ANIM_STATES: ReadInts(b.anim, 4); break;
      case kw::DYING: b.dying = LoadReadInt(); break;
      case kw::DRAW: ReadInts(b.draw, 3); break;
      case kw::TURRET_WEAPON: b.turretWeapon = LoadReadInt(); break;
      case kw::FOG_SHAPE: {
        // The count is read with a bound before the loop, since it decides how many integers are
        // taken.
        const int32_t n = ReadBoundedInt(0, kMaxFogShapeHexes);
        b.shape.clear();
        for (int32_t i = 0; i < n; ++i) {
          // x is taken in a statement of its own, so it leaves the stream before y. Both are cut
          // to 16 bits.
          const int32_t x = LoadReadInt();
          b.shape.push_back({static_cast<int16_t>(x), static_cast<int16_t>(LoadReadInt())});
        }
        break;
      }
      case kw::BUILDING: break;
      default: RaiseUnexpectedKeyword(k);
    }
  }
  ExpectEffectKeyword(kw::END_OF_FOG_BUILDING);
}

// The caller has taken FOG_CRATE and set the kind; this consumes the lines up to and including the
// end mark.
void ReadFogCrate(TFogObject& o) {
  for (;;) {
    const int k = ReadSectionKeyword();
    switch (k) {
      case kw::END_OF_FOG_CRATE: return;
      case kw::SIZE: o.amount = LoadReadInt(); break;
      case kw::POS:
        o.x = LoadReadInt();
        o.y = LoadReadInt();
        o.dir = ReadDirection();
        break;
      case kw::CRATE_TYPE: o.material = LoadReadInt(); break;
      default: RaiseUnexpectedKeyword(k);
    }
  }
}

}  // namespace map_effect_sections

void ReadFogObjectsSection() {
  auto& list = EffectRecords.fogObjects;
  list.clear();
  for (;;) {
    const int k = ReadSectionKeyword();
    if (k == kw::END_OF_FOGOBJ) return;
    // A new object for each entry, so a keyword missing in one does not inherit the value of the
    // entry before.
    TFogObject o;
    if (k == kw::FOG_BUILDING) {
      o.kind = 1;
      ReadFogBuilding(o.building);
    } else if (k == kw::FOG_CRATE) {
      o.kind = 2;
      ReadFogCrate(o);
    } else {
      RaiseUnexpectedKeyword(k);
    }
    // An object beyond the limit has been read in full by now, so dropping it leaves the stream at
    // the next entry.
    if (list.size() < kMaxFogObjects) list.push_back(std::move(o));
  }
}

// ---- MISSILES --------------------------------------------------------------------------------

void WriteProjectilesSection() {
  SaveWriteKeywordLine(kw::MISSILES);
  SaveIndent();
  for (const TProjectile& p : EffectRecords.projectiles) {
    SaveWriteKeywordLine(kw::ONE_MISSILE);
    SaveIndent();
    SaveWriteKeyword(kw::PARAMS);
    // The PARAMS line holds the 12 numbers the reader takes into `values`, then `value13`, then
    // the flag as 1 or 0.
    for (int32_t v : p.values) SaveWriteInt(v);
    SaveWriteInt(p.value13);
    SaveWriteInt(p.flag ? 1 : 0);
    SaveNewLine();
    SaveWriteKeyword(kw::DRAW);
    for (int32_t v : p.draw) SaveWriteInt(v);
    SaveNewLine();
    SaveWriteKeyword(kw::SMOKE_ELEMENTS);
    // Counts trail elements, not integers; the numbers of all elements follow in one run on the
    // same line.
    SaveWriteInt(static_cast<int32_t>(p.trail.size()));
    for (const auto& t : p.trail)
      for (int32_t v : t) SaveWriteInt(v);
    SaveNewLine();
    SaveUnindent();
    SaveWriteKeywordLine(kw::END_OF_ONE_MISSILE);
  }
  SaveUnindent();
  SaveWriteKeywordLine(kw::END_OF_MISSILES);
}

void ReadProjectilesSection() {
  auto& list = EffectRecords.projectiles;
  list.clear();
  for (;;) {
    const int k = ReadSectionKeyword();
    if (k == kw::END_OF_MISSILES) return;
    if (k != kw::ONE_MISSILE) RaiseUnexpectedKeyword(k);
    TProjectile p;
    for (bool done = false; !done;) {
      const int r = ReadSectionKeyword();
      switch (r) {
        case kw::END_OF_ONE_MISSILE: done = true; break;
        case kw::PARAMS:
          ReadInts(p.values, 12);
          p.value13 = static_cast<uint8_t>(LoadReadInt());
          // Only 1 sets the flag; any other number, such as 2, reads as false.
          p.flag = LoadReadInt() == 1;
          break;
        case kw::DRAW: ReadInts(p.draw, 9); break;
        case kw::SMOKE_ELEMENTS: {
          const int32_t n = ReadBoundedInt(0, kMaxTrailElements);
          // Makes all n elements first, so the loop below can fill each in place with as many
          // integers as its type holds.
          p.trail.assign(static_cast<size_t>(n), {});
          for (auto& t : p.trail) ReadValues(t);
          break;
        }
        default: RaiseUnexpectedKeyword(r);
      }
    }
    // Projectiles beyond the free slots are dropped.
    if (list.size() < kMaxProjectiles) list.push_back(std::move(p));
  }
}

// ---- EXPLOSIONS, CRATERS_NEW, LAPSER_EFECTS, LASER_EFECTS --------------------------------------

void WriteExplosionSlotsSection() {
  WriteParamsSection(kw::EXPLOSIONS, kw::END_OF_EXPLOSIONS, EffectRecords.explosions);
}
// The section's end keyword must be the one its writer uses, since any other keyword but PARAMS is
// reported as unexpected.
void ReadExplosionSlotsSection() {
  ReadParamsSection(kw::END_OF_EXPLOSIONS, EffectRecords.explosions, kMaxExplosionSlots);
}
void WriteGroundSpotsSection() {
  WriteParamsSection(kw::CRATERS_NEW, kw::END_OF_CRATERS_NEW, EffectRecords.groundSpots);
}
void ReadGroundSpotsSection() {
  ReadParamsSection(kw::END_OF_CRATERS_NEW, EffectRecords.groundSpots, kMaxGroundSpots);
}
// Moves past a section of four-number crater records: with a capacity of 0 each record is read and
// none is kept.
void ReadOldCratersSection() {
  std::vector<std::array<int32_t, 4>> dropped;
  ReadParamsSection(kw::END_OF_CRATERS, dropped, 0);
}
void WriteLapserSection() {
  WriteParamsSection(kw::LAPSER_EFECTS, kw::END_OF_LAPSER_EFECTS, EffectRecords.lapserParticles);
}
void ReadLapserSection() {
  ReadParamsSection(kw::END_OF_LAPSER_EFECTS, EffectRecords.lapserParticles, kMaxLapserParticles);
}
void WriteLaserSection() { WriteParamsSection(kw::LASER_EFECTS, kw::END_OF_LASER_EFECTS, EffectRecords.laserBeams); }
// Beams beyond the limit are lost from the end of the list, so the first ones in the file are
// those that stay.
void ReadLaserSection() { ReadParamsSection(kw::END_OF_LASER_EFECTS, EffectRecords.laserBeams, kMaxLaserBeams); }

}  // namespace zk
